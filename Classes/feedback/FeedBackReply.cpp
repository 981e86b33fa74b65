// What the reply to a sent report does: one outcome per reply, each closing the form once.

#include <string>

#include "FeedBack.h"
#include "FeedBackForm.h"
#include "FeedBackTexts.h"
#include "GameState.h"
#include "engine/base/Log.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "engine/services/Application.h"
#include "engine/services/HttpClient.h"

namespace {

/// Text from the server as one line of the log: control characters and the backslash are
/// written as \xNN, so that a reply can neither add lines of its own to the log nor cut its own
/// line short with a zero byte.
std::string asOneLogLine(const std::string& text) {
    static const char* const kHex = "0123456789abcdef";
    std::string line;
    line.reserve(text.size());
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f || c == '\\') {
            line += "\\x";
            line += kHex[c >> 4];
            line += kHex[c & 15];
        } else {
            line += char(c);
        }
    }
    return line;
}

}  // namespace

void FeedBack::onHttpRequestCompleted(engine::HttpClient*, engine::HttpResponse* response) {
    if (!response) return;
    if (engine::HttpRequest* request = response->request(); request && !request->tag().empty()) {
        engine::log("%s completed", request->tag().c_str());
    }
    engine::log("response code: %ld", response->responseCode());
    callBannerAd("adshow");
    locked_ = false;
    const FeedBackTexts& texts = feedBackTexts();

    // The thank-you needs a transfer that worked with status 200 (the success flag); anything
    // else, a 200 whose transfer broke included, is a failure. Either way the form closes once.
    if (response->isSucceed()) {
        Check_Open = 1;
        engine::Application::messageBox(texts.thanks, texts.thanksTitle);
        closeForm();
        if (loadingSpinner) loadingSpinner->setVisible(false);
        // The body is diagnostics only; it goes to the log, never into the runners' output.
        engine::log("reply body: %s", asOneLogLine(response->responseData()).c_str());
        return;
    }
    engine::Application::messageBox(texts.failure, texts.alertTitle);
    engine::log("response failed");
    engine::log("error buffer: %s", asOneLogLine(response->errorBuffer()).c_str());
    if (closeTextMenu) closeTextMenu->setEnabled(true);
    if (loadingSpinner) loadingSpinner->setVisible(false);
    setFormTouchable(true);
    Check_Open = 1;
    closeForm();
}
