// The HTTP client against servers on this machine: completions on the engine's thread, once,
// with the target held until then; nothing delivered after a reset; https verified.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/services/HttpClient.h"
#include "feedback_servers.h"

namespace {

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;

// The defaults mean "never called": the callback overwrites them all, so a test that finds calls
// at 0 knows the other fields say nothing. It is a Ref because the request holds its target by
// reference count, which the tests read.
class Listener : public engine::Ref {
public:
    bool init() { return true; }
    // Everything is copied out by value, so the tests can still look at it after the request and
    // response have gone back to the pool. Counting calls, rather than setting a flag, makes a
    // second delivery show up as 2.
    void done(HttpClient*, HttpResponse* r) {
        ++calls;
        thread = std::this_thread::get_id();
        code = r->responseCode();
        ok = r->isSucceed();
        body = r->responseData();
        error = r->errorBuffer();
        tag = r->request() ? r->request()->tag() : "";
    }
    int calls = 0;
    std::thread::id thread;
    long code = 0;
    bool ok = false;
    std::string body, error, tag;
};

class HttpClientTest : public ::testing::Test {
protected:
    // The reset and the drain come before the count, so that objects left over from an earlier
    // test do not end up in the baseline.
    void SetUp() override {
        engine::Director::reset();
        engine::AutoreleasePool::current().drain();
        baseline_ = engine::Ref::liveObjects();
    }
    // Reset and drain again before counting, or objects merely waiting in the pool would look like
    // leaks. The client is shared by all tests, so its limits go back to the defaults here. A test
    // must have released its listeners by now.
    void TearDown() override {
        engine::Director::reset();
        engine::AutoreleasePool::current().drain();
        HttpClient::instance().setLimits(engine::HttpLimits{});
        EXPECT_EQ(engine::Ref::liveObjects(), baseline_);
    }
    /// Sends a POST to the url with the listener as its target; the request is the client's.
    Listener* send(const std::string& url) {
        Listener* l = engine::createAutoreleased<Listener>();
        // This reference belongs to the test. Without it the drain below would leave the listener
        // to the request alone, and it could be gone before the test reads it. Each caller has to
        // release it.
        l->retain();
        HttpRequest* r = HttpRequest::create();
        r->setUrl(url);
        r->setRequestType(engine::HttpMethod::Post);
        r->setHeaders({"Content-Type: text/xml"});
        r->setRequestData("<a/>", 4);
        r->setTag("probe");
        r->setResponseCallback(l, engine::httpSelector(&Listener::done));
        HttpClient::instance().send(r);
        // Draining now drops the pool's references, so the listener's count is exact: one for the
        // test and one for the request.
        engine::AutoreleasePool::current().drain();
        return l;
    }
    /// Runs frames here (the engine's thread) until the client is idle, in real time (bounded).
    bool pump(double seconds = 60) {
        // The limit is wall-clock time, because the transfer does not follow the frame time passed
        // to mainLoop. Running out gives false instead of hanging the test.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (HttpClient::instance().isBusy()) {
            if (std::chrono::steady_clock::now() > end) return false;
            engine::Director::instance().mainLoop(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    long baseline_ = 0;
};

TEST_F(HttpClientTest, TheCompletionRunsOnceOnTheEngineThreadWithTheTargetHeldTillThen) {
    feedbacktest::FixedAnswerServer server(200, "hello");
    Listener* l = send(feedbacktest::serviceUrl(server.port()));
    EXPECT_EQ(l->referenceCount(), 2u) << "the request holds the target";
    EXPECT_EQ(HttpClient::instance().pendingCount(), 1u);
    ASSERT_TRUE(pump());
    EXPECT_EQ(l->calls, 1);
    EXPECT_EQ(l->thread, std::this_thread::get_id());
    EXPECT_EQ(l->code, 200);
    EXPECT_TRUE(l->ok);
    EXPECT_EQ(l->body, "hello");
    EXPECT_EQ(l->tag, "probe");
    // References left to the pool during the frames are dropped first; only then does the count
    // show whether the request let go.
    engine::AutoreleasePool::current().drain();
    EXPECT_EQ(l->referenceCount(), 1u) << "let go after the completion";
    for (int i = 0; i < 5; ++i) engine::Director::instance().mainLoop(1.0f / 60);
    EXPECT_EQ(l->calls, 1);
    l->release();
}

TEST_F(HttpClientTest, ASilentServerEndsInATimeOutAndAResetDropsWhatIsInFlight) {
    feedbacktest::ListeningSocket silent;
    engine::HttpLimits limits;
    // Far below the 60 seconds pump allows, so the client's own time-out has to end the wait. The
    // limit stays in force for the second request too.
    limits.transferTimeoutMs = 800;
    HttpClient::instance().setLimits(limits);
    Listener* l = send(feedbacktest::serviceUrl(silent.port()));
    ASSERT_TRUE(pump());
    EXPECT_EQ(l->calls, 1);
    EXPECT_FALSE(l->ok);
    EXPECT_EQ(l->code, 0);
    // Leaving out the first letter matches both "Timeout" and "timeout".
    EXPECT_NE(l->error.find("imeout"), std::string::npos) << l->error;

    // In flight when the engine is reset: never called, nothing held.
    Listener* dropped = send(feedbacktest::serviceUrl(silent.port()));
    engine::Director::reset();
    EXPECT_EQ(HttpClient::instance().pendingCount(), 0u);
    EXPECT_EQ(dropped->referenceCount(), 1u);
    // Longer than the 800 ms transfer limit, so a transfer surviving the reset would have ended by
    // now, and the frames below would deliver it.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    for (int i = 0; i < 5; ++i) engine::Director::instance().mainLoop(1.0f / 60);
    EXPECT_EQ(dropped->calls, 0);
    l->release();
    dropped->release();
}

TEST_F(HttpClientTest, HttpsToAServerWhoseCertificateIsNotTrustedFails) {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
    char templ[] = "/tmp/splashkin-tls-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    const std::string dir = templ;
    const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " + dir +
                             "/key.pem -out " + dir + "/cert.pem >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) {
        std::filesystem::remove_all(dir);
        GTEST_SKIP() << "no openssl command to make a certificate";
    }
    httplib::SSLServer server((dir + "/cert.pem").c_str(), (dir + "/key.pem").c_str());
    ASSERT_TRUE(server.is_valid());
    server.Post(".*", [](const httplib::Request&, httplib::Response& res) { res.set_content("secret", "text/plain"); });
    const int port = server.bind_to_any_port("127.0.0.1");
    // listen_after_bind blocks until the server is stopped, hence a thread of its own. The loop
    // after it waits at most 500 x 10 ms, or 5 seconds, for the server to run.
    std::thread serving([&] { server.listen_after_bind(); });
    for (int i = 0; i < 500 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));

    Listener* l = send("https://127.0.0.1:" + std::to_string(port) + "/QuorvelService.asmx");
    // The result is kept and asserted only after the join: an ASSERT returns from the test at
    // once, and destroying a thread that is still joinable ends the whole program.
    const bool replied = pump();
    server.stop();
    serving.join();
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(replied);
    EXPECT_EQ(l->calls, 1);
    EXPECT_FALSE(l->ok);
    EXPECT_EQ(l->body, "") << "nothing is read from an unverified peer";
    EXPECT_NE(l->error.find("certificate"), std::string::npos) << l->error;
    l->release();
}

}  // namespace
