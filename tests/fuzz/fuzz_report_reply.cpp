// The form's reading of the reply to a sent report. Each input is the raw bytes a loopback server
// answers the upload with (a status line, headers and a body, or anything at all). The game is
// launched once per process; for each input a form is shaken open, filled in and sent through the
// real HTTP client, and the form's reply handler reads what the client makes of those bytes.
// After each input the form must be gone once with one notice that fits the reply, the trigger
// armed again, the stored address kept, and the form's log lines single lines of text.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AppDelegate.h"
#include "FeedBack.h"
#include "FeedBackForm.h"
#include "FeedBackTexts.h"
#include "FuzzSupport.h"
#include "GameState.h"
#include "ReportSettings.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/services/HttpClient.h"
#include "engine/services/UserDefaults.h"
#include "support/feedback_session.h"
#include "support/loopback_servers.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kAddress = "kid@example.org";
/// How long one input may take before it counts as hung (far beyond any normal reply).
constexpr std::chrono::seconds kHang{15};

[[noreturn]] void fail(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "report reply: %s%s%s\n", what, detail.empty() ? "" : ": ", detail.c_str());
    std::abort();
}

/// The reply the server gives to the next upload, and how many it has given.
struct Reply {
    std::mutex mutex;
    std::condition_variable served;
    std::string bytes;
    unsigned long count = 0;
};

class Session {
public:
    Session()
        : server_([this](int connection) {
              std::string bytes;
              {
                  std::lock_guard<std::mutex> lock(reply_.mutex);
                  bytes = reply_.bytes;
              }
              feedbacktest::RawServer::write(connection, bytes);
              // The orderly close right after the reply ends every transfer at once.
              ::shutdown(connection, SHUT_WR);
              {
                  std::lock_guard<std::mutex> lock(reply_.mutex);
                  ++reply_.count;
              }
              reply_.served.notify_all();
          }) {
        const char* show = std::getenv("SPLASHKIN_FUZZ_LOG");
        const bool echo = show && std::string(show) == "1";
        engine::setLogSink([this, echo](const std::string& line) {
            if (echo) std::fprintf(stderr, "%s\n", line.c_str());
            std::lock_guard<std::mutex> lock(logMutex_);
            if (recording_) lines_.push_back(line);
        });
        if (!writable_.use()) fail("no writable folder");
        engine::FileUtils::instance().setAssetDirectory(SPLASHKIN_DEFAULT_ASSET_DIR);
        if (server_.port() <= 0) fail("the loopback server has no port");
        setReportEndpointUrl(feedbacktest::serviceUrl(server_.port()));
        // The server closes after every reply, so these bound only a client that would wait.
        engine::HttpLimits limits;
        limits.connectTimeoutMs = 2000;
        limits.transferTimeoutMs = 5000;
        engine::HttpClient::instance().setLimits(limits);
        driver_.setLanguage("en");
        if (!driver_.start([] { return std::make_unique<AppDelegate>(); }, engine::Size{640, 960}))
            fail("the game did not start");
        // The form opens over a screen with nothing on it but the feedback trigger: the pictures
        // it captures and sends are then the same every time and quick to write.
        engine::Scene* scene = engine::Scene::create();
        engine::Layer* screen = engine::Layer::create();
        scene->addChild(screen);
        FeedBackForm::addTo(screen);
        engine::Director::instance().replaceScene(scene);
        driver_.frame();
        screen_ = screen;
    }

    void run(const std::string& bytes) {
        unsigned long before;
        {
            std::lock_guard<std::mutex> lock(reply_.mutex);
            reply_.bytes = bytes;
            before = reply_.count;
        }
        engine::RefPtr<FeedBack> form(feedbacktest::shakeFormOpen(driver_));
        if (!form) fail("the shake opened no form");
        driver_.appBackend()->clearRecords();
        driver_.java()->takeCalls();
        record(true);
        feedbacktest::fillInAndSend(driver_, form.get(), kAddress, "the bath tap drips");
        awaitReply(before);
        driver_.frame();  // the pop the reply asked for
        record(false);
        check(*form);
    }

    /// Puts the writable folder back and removes it (at the end of the process).
    void removeWritableFolder() { writable_.restore(); }

private:
    /// Starts (afresh) or stops keeping the log lines.
    void record(bool on) {
        std::lock_guard<std::mutex> lock(logMutex_);
        if (on) lines_.clear();
        recording_ = on;
    }

    /// Waits for the server to have answered the upload, then runs frames until the completion
    /// has been delivered (a few at most: the transfer ends with the server's close). The reply
    /// may have come already within the frames of the tap on Send.
    void awaitReply(unsigned long before) {
        const auto deadline = Clock::now() + kHang;
        {
            std::unique_lock<std::mutex> lock(reply_.mutex);
            if (!reply_.served.wait_until(lock, deadline, [&] { return reply_.count > before; }))
                fail("the report never reached the server");
        }
        while (engine::HttpClient::instance().isBusy()) {
            if (Clock::now() > deadline) fail("no reply was delivered");
            driver_.frame();
            std::this_thread::yield();
        }
    }

    void check(const FeedBack& form) {
        const FeedBackTexts& texts = feedBackTexts();
        const auto& messages = driver_.appBackend()->messageBoxes();
        if (messages.size() != 1) fail("not one notice for the reply", std::to_string(messages.size()));
        const bool thanked = messages[0].text == texts.thanks && messages[0].title == texts.thanksTitle;
        const bool failed = messages[0].text == texts.failure && messages[0].title == texts.alertTitle;
        if (!thanked && !failed) fail("a notice that is neither thanks nor failure", messages[0].text);

        engine::Director& director = engine::Director::instance();
        if (director.hasEnded()) fail("the reply ended the game");
        if (director.sceneStackDepth() != 1 || runningLayer() != screen_)
            fail("the form was not closed back to the screen under it");
        if (Check_Open != 1) fail("the trigger was not armed again");
        if (form.isLocked()) fail("the form stayed locked");
        if (form.loadingSpinner && form.loadingSpinner->isVisible()) fail("the spinner still shows");
        if (engine::UserDefaults::instance().stringForKey(FeedBack::kEmailKey) != kAddress)
            fail("the stored address changed");
        int adshows = 0;
        for (const auto& call : driver_.java()->takeCalls()) adshows += call.method == "adshow";
        if (adshows != 1) fail("the banner was not shown again once", std::to_string(adshows));

        // What the form logged: the status, then on failure why; every line one line of text.
        long code = -1;
        bool sawFailure = false, sawBody = false;
        std::string error;
        for (const std::string& line : lines_) {
            for (unsigned char c : line) {
                if (c < 0x20 || c == 0x7f) fail("a log line with a control character", line);
            }
            if (line.rfind("response code: ", 0) == 0) code = std::strtol(line.c_str() + 15, nullptr, 10);
            if (line == "response failed") sawFailure = true;
            if (line.rfind("reply body: ", 0) == 0) sawBody = true;
            if (line.rfind("error buffer: ", 0) == 0) error = line.substr(14);
        }
        if (code < 0) fail("the status was not logged");
        if (thanked && (code != 200 || sawFailure)) fail("thanks for a reply that failed", std::to_string(code));
        if (thanked && !sawBody) fail("the body of a reply that worked was not logged");
        if (failed && (!sawFailure || error.empty())) fail("a failure without its reason");
    }

    engine::Node* runningLayer() const {
        engine::Scene* scene = driver_.runningScene();
        return scene && !scene->children().empty() ? scene->children().front() : nullptr;
    }

    feedbacktest::WritableFolder writable_;
    Reply reply_;
    feedbacktest::RawServer server_;
    engine::HeadlessDriver driver_;
    engine::Node* screen_ = nullptr;  // the screen the form opens over
    std::mutex logMutex_;  // guards the two below: any thread may log
    std::vector<std::string> lines_;
    bool recording_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Made once and kept for the process: the game, the loopback server and a writable folder,
    // which goes when the process ends.
    static Session* session = [] {
        static Session* made = new Session;
        std::atexit([] { made->removeWritableFolder(); });
        return made;
    }();
    fuzzsupport::Drain drain;
    session->run(fuzzsupport::text(data, size));
    return 0;
}
