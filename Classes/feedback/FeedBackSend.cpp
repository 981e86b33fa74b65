// Sending a report: the checks of the e-mail address, locking the form, the flattened picture
// in base64, the SOAP message and its post.

#include <string>

#include "DateStamp.h"
#include "FeedBack.h"
#include "FeedBackReport.h"
#include "ReportSettings.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "engine/services/HttpClient.h"
#include "engine/services/UserDefaults.h"

namespace {

constexpr const char* kRequestTag = "POST test1";
constexpr const char* kContentType = "Content-Type: text/xml";

}  // namespace

void FeedBack::Call_FeedBack_Send(engine::Ref*) {
    // Once locked or closed (two fingers on Cancel and Send at once) nothing more is sent.
    if (locked_ || closed_ || !emailBox || !descriptionBox) return;
    const bool valid = isValidEmailAddress(emailBox->text());
    const bool storedEmpty = engine::UserDefaults::instance().stringForKey(kEmailKey).empty();
    const bool hidden = descriptionBox->positionY() < 0;
    if (!valid && hidden && storedEmpty) {
        // Nothing typed yet: the panel opens so that an address can be.
        openTextPanel();
        return;
    }
    if (!valid) {
        // The panel open with nothing stored, or any other invalid address: nothing is sent.
        showInvalidEmail();
        tintEmailBox(false, true);
        return;
    }

    lockForm();
    BugReport report;
    report.email = emailBox->text();
    report.description = descriptionBox->text();
    report.screenshotBase64 = flattenedPictureBase64();
    if (DateStamp* now = DateStamp::createWithCurrentTime()) report.deviceDateTime = deviceDateTimeText(*now);
    postReport(bugReportXml(report, reportNamespaceUri()));
}

void FeedBack::setFormTouchable(bool touchable) {
    if (emailBox) emailBox->setTouchEnabled(touchable);
    if (descriptionBox) descriptionBox->setTouchEnabled(touchable);
    if (sendMenu) sendMenu->setTouchEnabled(touchable);
    if (cancelMenu) cancelMenu->setTouchEnabled(touchable);
}

void FeedBack::lockForm() {
    storeEmail(emailBox->text());
    if (loadingSpinner) loadingSpinner->setVisible(true);
    setFormTouchable(false);
    if (closeTextMenu) closeTextMenu->setEnabled(false);
    locked_ = true;
}

Base64Text FeedBack::flattenedPictureBase64() {
    // Both pictures are rewritten under fixed names: nothing cached may stand in for them.
    engine::TextureCache::instance().removeAllTextures();
    if (engine::RenderTexture* flat = engine::RenderTexture::create(int(winSize.width), int(winSize.height))) {
        flat->setPosition(winSize.width / 2, winSize.height / 2);
        addChild(flat);
        flat->begin();
        if (screenshotSprite) flat->visitNode(screenshotSprite);
        if (drawingCanvas) flat->visitNode(drawingCanvas);
        flat->end();
        if (!flat->saveToFile(kReportPictureFile, true)) engine::log("FeedBack: the report picture was not saved");
    }
    // Without a picture file the report still goes, with an empty picture and the rest intact.
    const auto bytes = engine::FileUtils::instance().readWritableFile(kReportPictureFile);
    if (!bytes) {
        engine::log("FeedBack: the report picture could not be read; the report goes without it");
        return {};
    }
    return Base64Text::encode(bytes->data(), static_cast<unsigned int>(bytes->size()));
}

void FeedBack::postReport(const std::string& xml) {
    engine::HttpRequest* request = engine::HttpRequest::create();
    request->setUrl(reportEndpointUrl());
    request->setRequestType(engine::HttpMethod::Post);
    request->setHeaders({kContentType});
    request->setRequestData(xml.data(), xml.size());
    request->setTag(kRequestTag);
    request->setResponseCallback(this, engine::httpSelector(&FeedBack::onHttpRequestCompleted));
    engine::HttpClient::instance().send(request);
}
