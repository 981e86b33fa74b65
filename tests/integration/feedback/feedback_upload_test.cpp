// A report sent from the game to servers on this machine: stored by the receiver, and every kind
// of reply closing the form once, with the right notice and the trigger armed again.

#include <pugixml.hpp>

#include <chrono>
#include <memory>
#include <thread>

#include "FeedBack.h"
#include "MainScreen.h"
#include "ReportServer.h"
#include "ReportSettings.h"
#include "engine/assets/Image.h"
#include "engine/nodes/EditBox.h"
#include "engine/nodes/MenuItem.h"
#include "engine/services/HttpClient.h"
#include "feedback_servers.h"
#include "game/GameTest.h"
#include "game/feedback_support.h"

namespace {

using gametest::GameTest;

// Sends reports from a form opened over the title to servers on this machine and checks what is
// left on screen, in the log and in the store. A test starts its server, then sendReport() points
// the game at it, draws, fills in and sends; awaitReply() turns frames until the HTTP client is
// idle, and expectClosedWith() examines the result. That order matters, because the records are
// cleared just before Send and counted after the reply. Endpoint and client limits are shared by
// the whole process.
constexpr const char* kThanks = "Your feedback has been received. Thank you for helping us to improve.";
// Both notices are compared character for character with the message box, so a new wording in the
// game needs the same change here.
constexpr const char* kFailure = "Something is wrong, Please try again letter!!";

class FeedbackUploadTest : public feedbacktest::FeedbackGameTest {
protected:
    // Runs after a failed assertion too, so a shortened timeout or the address of a stopped server
    // does not reach the next test.
    void TearDown() override {
        FeedbackGameTest::TearDown();
        setReportEndpointUrl("");
        engine::HttpClient::instance().setLimits(engine::HttpLimits{});
    }

    /// Shakes a form open over the title, fills it in and presses Send.
    FeedBack* sendReport(const std::string& url, const std::string& description) {
        setReportEndpointUrl(url);
        launch();
        FeedBack* form = feedbacktest::openFormOverTitle(driver);
        if (!form) return nullptr;
        // Draws a stroke from (60, 120) to (260, 360), with a frame after each touch event so that
        // the game handles them one by one.
        driver.down(1, {60, 120});
        driver.frame();
        driver.move(1, {260, 360});
        driver.frame();
        driver.up(1, {260, 360});
        driver.frame();
        // Emptied after the form has opened and before Send, so that the later checks see just
        // what sending and its reply caused. The result of javaCalls() is dropped on purpose.
        driver.appBackend()->clearRecords();
        javaCalls();
        feedbacktest::fillInAndSend(driver, form, "kid@example.org", description);
        return form;
    }

    /// Frames in real time until the reply has been delivered (bounded), then one more so that
    /// the scene change it asked for applies. False when no reply came.
    bool awaitReply(double seconds = 60) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // An idle client ends the loop at once, so a call made before Send would report success
        // without any reply. The sleep gives the transfer real time to proceed between frames.
        while (engine::HttpClient::instance().isBusy()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            driver.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        driver.frame();
        return true;
    }

    /// The form is gone once, the title runs again, the notice was shown and the trigger re-armed.
    void expectClosedWith(const char* notice, const char* title) {
        EXPECT_EQ(engine::Director::instance().sceneStackDepth(), 1u);
        EXPECT_FALSE(engine::Director::instance().hasEnded()) << "a second pop would end the game";
        EXPECT_NE(screen<MainScreen>(), nullptr);
        EXPECT_EQ(Check_Open, 1);
        const auto& messages = driver.appBackend()->messageBoxes();
        // A failed ASSERT leaves only this helper: it guards messages[0] below, while the calling
        // test carries on.
        ASSERT_EQ(messages.size(), 1u) << "one notice per reply";
        EXPECT_EQ(messages[0].text, notice);
        EXPECT_EQ(messages[0].title, title);
        EXPECT_EQ(javaCalls(), (std::vector<std::string>{"getAd", "adshow"}));
        // The shake comes last because it opens another form, which would upset the scene checks
        // above.
        driver.accelerate(0, 2, 0);
        driver.frame();
        EXPECT_NE(screen<FeedBack>(), nullptr) << "a new shake opens a new form";
    }

};

TEST_F(FeedbackUploadTest, TheReceiverStoresTheReportWithItsPictureAndTheTextEscapedIntact) {
    const std::string store = writable.path() + "/received";
    reportserver::ServerOptions options;
    options.port = 0;
    options.storeFolder = store;
    reportserver::ReportServer server(options);
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;

    // Holds XML's special characters, a line break and text outside ASCII, so the comparison below
    // fails if escaping or encoding changes anything.
    const std::string description = "It broke <here> & \"there\"\nПривет, 日本語";
    ASSERT_NE(sendReport(server.serviceUrl(), description), nullptr);
    ASSERT_TRUE(awaitReply());
    expectClosedWith(kThanks, "Thank You");

    const auto reports = server.store().list();
    ASSERT_EQ(reports.size(), 1u);
    const reportserver::StoredReport& r = reports[0];
    EXPECT_EQ(r.report.email, "kid@example.org");
    EXPECT_EQ(r.report.description, description);
    EXPECT_EQ(r.report.osData, "Android");
    EXPECT_EQ(r.report.gameVersion, "1.0");
    EXPECT_EQ(r.report.namespaceUri, reportNamespaceUri());
    // The time itself varies, so just its length is compared: 33 characters, which takes a
    // seven-digit fraction and a signed offset.
    EXPECT_EQ(r.report.deviceDateTime.size(), std::string("2027-01-05T03:04:09.0000000-05:00").size());
    ASSERT_TRUE(r.hasPicture);

    const auto png = server.store().picture(r.id);
    ASSERT_TRUE(png);
    const auto image = engine::Image::decode(reinterpret_cast<const uint8_t*>(png->data()), png->size());
    ASSERT_TRUE(image) << "the stored picture decodes as a PNG";
    EXPECT_EQ(image->width(), 320);
    EXPECT_EQ(image->height(), 480);
    // The XML as it came is kept: well formed, the description escaped in it.
    const auto xml = server.store().xml(r.id);
    ASSERT_TRUE(xml);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml->c_str()));
    // Searches the raw text, since a parser would already have undone the escapes. The quotes stay
    // as they are, which XML allows in element text.
    EXPECT_NE(xml->find("It broke &lt;here&gt; &amp; \"there\""), std::string::npos);
}

// Each reply, whatever went wrong, pops the form exactly once with one notice.
TEST_F(FeedbackUploadTest, EveryReplyClosesTheFormOnceWithItsNotice) {
    using Make = std::function<std::shared_ptr<void>(int& port)>;
    struct Case {
        const char* name;
        // Starts the server and writes its port. The returned pointer keeps it running for the
        // case; shared_ptr<void> remembers the real type's deleter, so different servers fit one
        // table.
        Make server;
        const char* notice;
        // Stays below the 60 seconds of awaitReply(), so the client gives up before the test does.
        // The silent server's case cuts it to 1500 to end sooner.
        long transferTimeoutMs = 30000;
    } cases[] = {
        {"200 with any body", [](int& port) {
             auto s = std::make_shared<feedbacktest::FixedAnswerServer>(200, "no XML at all");
             port = s->port();
             return std::shared_ptr<void>(s);
         }, kThanks},
        {"500", [](int& port) {
             auto s = std::make_shared<feedbacktest::FixedAnswerServer>(500, "boom");
             port = s->port();
             return std::shared_ptr<void>(s);
         }, kFailure},
        {"refused connection", [](int& port) {
             // The socket goes out of scope on return, before the game connects; just its port
             // number is left, and the empty pointer means there is no server to keep.
             feedbacktest::ListeningSocket gone;
             port = gone.port();
             return std::shared_ptr<void>();
         }, kFailure},
        {"a server that never answers", [](int& port) {
             auto s = std::make_shared<feedbacktest::ListeningSocket>();
             port = s->port();
             return std::shared_ptr<void>(s);
         }, kFailure, 1500},
        {"a reset", [](int& port) {
             auto s = std::make_shared<feedbacktest::RawServer>([](int c) { feedbacktest::RawServer::reset(c); });
             port = s->port();
             return std::shared_ptr<void>(s);
         }, kFailure},
        {"no HTTP at all", [](int& port) {
             auto s = std::make_shared<feedbacktest::RawServer>(
                 [](int c) { feedbacktest::RawServer::write(c, "garbage, not a status line\r\n\r\n"); });
             port = s->port();
             return std::shared_ptr<void>(s);
         }, kFailure},
        // A 200 whose transfer broke carries no success flag: the failure alone, one pop.
        {"200 then a reset mid-body", [](int& port) {
             auto s = std::make_shared<feedbacktest::RawServer>([](int c) {
                 // Promises 5000 bytes and delivers five before the reset, so a good status line
                 // comes with an incomplete transfer.
                 feedbacktest::RawServer::write(c, "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\nshort");
                 feedbacktest::RawServer::reset(c);
             });
             port = s->port();
             return std::shared_ptr<void>(s);
         }, kFailure},
        {"200 with a body beyond the limit", [](int& port) {
             // 2 << 20 is 2,097,152 bytes. The loop below changes the transfer timeout alone, so
             // the client's default body limit applies.
             auto s = std::make_shared<feedbacktest::FixedAnswerServer>(200, std::string(2 << 20, 'x'));
             port = s->port();
             return std::shared_ptr<void>(s);
         }, kFailure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int port = 0;
        std::shared_ptr<void> server = c.server(port);
        ASSERT_GT(port, 0);
        engine::HttpLimits limits;
        limits.transferTimeoutMs = c.transferTimeoutMs;
        engine::HttpClient::instance().setLimits(limits);
        ASSERT_NE(sendReport(feedbacktest::serviceUrl(port), "report"), nullptr);
        ASSERT_TRUE(awaitReply()) << "no reply was delivered";
        // Compares pointers, not text. It works because the table stores the constants themselves;
        // a case with its own copy of the wording could be given the wrong title.
        expectClosedWith(c.notice, c.notice == kThanks ? "Thank You" : "Alert");
        // sendReport() launches the game anew for each case, so this run, with the form opened by
        // the last shake, is ended first.
        driver.stop();
        restoreInitialGameState();
        engine::HttpClient::instance().setLimits(engine::HttpLimits{});
    }
}

// The body goes to the log, but as one line: a server cannot write lines of its own into it.
TEST_F(FeedbackUploadTest, TheBodyOfAReplyIsLoggedAsOneLineWhateverItHolds) {
    const char body[] = "fine\r\nAssert failed: forged \x1b[2J\\n\0tail";
    // The explicit length keeps the zero byte inside the body and drops the literal's own
    // terminator; a plain C string would end before "tail".
    feedbacktest::FixedAnswerServer server(200, std::string(body, sizeof body - 1));
    ASSERT_NE(sendReport(feedbacktest::serviceUrl(server.port()), "report"), nullptr);
    ASSERT_TRUE(awaitReply());
    expectClosedWith(kThanks, "Thank You");
    // The backslash is escaped as well: a literal \n in the body turns into \x5cn and cannot be
    // mistaken for an escaped line break.
    EXPECT_TRUE(logContains("reply body: fine\\x0d\\x0aAssert failed: forged \\x1b[2J\\x5cn\\x00tail"));
    for (const std::string& line : logs) {
        // rfind() from position 0 can match only at the start, so a result of 0 means the line
        // begins with the forged text.
        EXPECT_NE(line.rfind("Assert failed", 0), 0u) << line;
        EXPECT_EQ(line.find_first_of(std::string("\r\n\x1b\0", 4)), std::string::npos) << line;
    }
}

// The silent server makes the reply a timeout after 1000 ms, which leaves time to swap the scene
// while the request is still open.
TEST_F(FeedbackUploadTest, AReplyAfterTheFormWasReplacedPopsNothingElse) {
    feedbacktest::ListeningSocket silent;
    engine::HttpLimits limits;
    limits.transferTimeoutMs = 1000;
    engine::HttpClient::instance().setLimits(limits);
    ASSERT_NE(sendReport(feedbacktest::serviceUrl(silent.port()), "report"), nullptr);
    // Another scene takes the form's place while the report is in flight.
    engine::Director::instance().replaceScene(MainScreen::scene());
    driver.frame();
    MainScreen* replacement = screen<MainScreen>();
    ASSERT_NE(replacement, nullptr);
    const size_t depth = engine::Director::instance().sceneStackDepth();
    ASSERT_TRUE(awaitReply());
    EXPECT_EQ(engine::Director::instance().sceneStackDepth(), depth);
    // Compares the object, not just its type: the title beneath is a MainScreen too, so a wrong
    // pop could otherwise go unnoticed.
    EXPECT_EQ(screen<MainScreen>(), replacement);
    EXPECT_FALSE(engine::Director::instance().hasEnded());
    EXPECT_EQ(Check_Open, 1);
    EXPECT_TRUE(logContains("no longer the running scene"));
}

}  // namespace
