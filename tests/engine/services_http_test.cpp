// The HTTP client over a transport of the test's own: what reaches the transport, one completion
// per request in a later frame whatever the transport does, and resets and replaced transports.

#include <memory>
#include <optional>

#include "EngineTest.h"
#include "engine/services/CurlTransport.h"
#include "engine/services/HttpClient.h"

namespace {

using engine::HttpClient;
using engine::HttpOutcome;
using engine::HttpRequest;
using engine::HttpResponse;
using engine::HttpTransfer;
using engine::HttpTransport;

/// Keeps what it is given; the test ends each transfer when it likes.
class HeldTransport : public HttpTransport {
public:
    struct Held {
        HttpTransfer transfer;
        Done done;
    };
    explicit HeldTransport(std::vector<Held>* held, int* abandoned) : held_(held), abandoned_(abandoned) {}
    void start(HttpTransfer transfer, Done done) override { held_->push_back({std::move(transfer), std::move(done)}); }
    void abandonAll() override { ++*abandoned_; }

private:
    std::vector<Held>* held_;
    int* abandoned_;
};

class Listener : public engine::Ref {
public:
    bool init() { return true; }
    void done(HttpClient*, HttpResponse* r) {
        ++calls;
        code = r->responseCode();
        ok = r->isSucceed();
        body = r->responseData();
        error = r->errorBuffer();
    }
    int calls = 0;
    long code = 0;
    bool ok = false;
    std::string body, error;
};

class HttpClientSeamTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        client().setTransport(std::make_unique<HeldTransport>(&held_, &abandoned_));
    }
    void TearDown() override {
        client().setTransport(engine::makeCurlTransport());
        client().setLimits(engine::HttpLimits{});
        engine::Director::reset();
        listener_.reset();
        EngineTest::TearDown();
    }
    static HttpClient& client() { return HttpClient::instance(); }

    /// Sends a POST whose completion goes to the test's listener.
    void send(const std::string& url = "http://127.0.0.1:9/QuorvelService.asmx") {
        if (!listener_) listener_ = engine::createAutoreleased<Listener>();
        HttpRequest* r = HttpRequest::create();
        r->setUrl(url);
        r->setRequestType(engine::HttpMethod::Post);
        r->setHeaders({"Content-Type: text/xml; charset=utf-8", "SOAPAction: \"x\""});
        r->setRequestData("<a/>", 4);
        r->setResponseCallback(listener_.get(), engine::httpSelector(&Listener::done));
        client().send(r);
    }
    Listener& listener() { return *listener_; }

    std::vector<HeldTransport::Held> held_;
    int abandoned_ = 0;
    engine::RefPtr<Listener> listener_;
};

TEST_F(HttpClientSeamTest, TheTransportGetsThePlainRequestAndTheLimits) {
    client().setLimits(engine::HttpLimits{1500, 4000, 2048});
    send();
    ASSERT_EQ(held_.size(), 1u);
    const HttpTransfer& t = held_[0].transfer;
    EXPECT_EQ(t.url, "http://127.0.0.1:9/QuorvelService.asmx");
    EXPECT_EQ(t.method, engine::HttpMethod::Post);
    EXPECT_EQ(t.headers, (std::vector<std::string>{"Content-Type: text/xml; charset=utf-8", "SOAPAction: \"x\""}));
    EXPECT_EQ(t.body, "<a/>");
    EXPECT_EQ(t.limits.connectTimeoutMs, 1500);
    EXPECT_EQ(t.limits.transferTimeoutMs, 4000);
    EXPECT_EQ(t.limits.maxResponseBytes, 2048u);
    EXPECT_EQ(client().pendingCount(), 1u);
}

// Only a whole reply of status 200 succeeds; the completion comes on the next frame, once, even
// when the transport reports twice.
TEST_F(HttpClientSeamTest, EachOutcomeCompletesOnceInALaterFrame) {
    struct Case {
        const char* what;
        HttpOutcome outcome;
        bool ok;
        const char* body;
        const char* error;
    } cases[] = {
        {"status 200", {true, 200, "<done/>", ""}, true, "<done/>", ""},
        {"status 500", {true, 500, "<fault/>", ""}, false, "<fault/>", "the server answered with status 500"},
        {"no reply", {false, 0, "", "Connection refused"}, false, "", "Connection refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        held_.clear();
        listener_.reset();
        send();
        ASSERT_EQ(held_.size(), 1u);
        held_[0].done(c.outcome);
        held_[0].done(HttpOutcome{true, 200, "again", ""});
        EXPECT_EQ(listener().calls, 0) << "never inside the transport's report";
        frames(1);
        EXPECT_EQ(listener().calls, 1);
        EXPECT_EQ(listener().ok, c.ok);
        EXPECT_EQ(listener().code, c.outcome.code);
        EXPECT_EQ(listener().body, c.body);
        EXPECT_EQ(listener().error, c.error);
        frames(2);
        EXPECT_EQ(listener().calls, 1);
        EXPECT_EQ(client().pendingCount(), 0u);
    }
}

TEST_F(HttpClientSeamTest, ResetAbandonsTheTransfersAndDropsTheirLateOutcomes) {
    send();
    ASSERT_EQ(held_.size(), 1u);
    engine::Director::reset();
    EXPECT_EQ(abandoned_, 1);
    EXPECT_EQ(client().pendingCount(), 0u);
    held_[0].done(HttpOutcome{true, 200, "late", ""});
    frames(2);
    EXPECT_EQ(listener().calls, 0);
}

TEST_F(HttpClientSeamTest, WithoutATransportTheRequestFailsInItsCompletion) {
    client().setTransport(nullptr);
    EXPECT_FALSE(client().hasTransport());
    send();
    EXPECT_EQ(listener().calls, 0);
    frames(1);
    EXPECT_EQ(listener().calls, 1);
    EXPECT_FALSE(listener().ok);
    EXPECT_EQ(listener().error, "no HTTP transport on this platform");
    EXPECT_TRUE(logContains("no HTTP transport"));
}

// A request whose transport is replaced under it still gets its one completion, as a failure,
// and the old transport's report that comes after is ignored.
TEST_F(HttpClientSeamTest, ATransportReplacedMidTransferFailsWhatItCarried) {
    send();
    ASSERT_EQ(held_.size(), 1u);
    std::vector<HeldTransport::Held> second;
    int secondAbandoned = 0;
    client().setTransport(std::make_unique<HeldTransport>(&second, &secondAbandoned));
    EXPECT_EQ(abandoned_, 1);
    held_[0].done(HttpOutcome{true, 200, "late", ""});
    frames(1);
    EXPECT_EQ(listener().calls, 1);
    EXPECT_FALSE(listener().ok);
    EXPECT_NE(listener().error.find("replaced"), std::string::npos) << listener().error;
    frames(1);
    EXPECT_EQ(listener().calls, 1);
    // The new one carries the next request.
    send();
    EXPECT_EQ(second.size(), 1u);
}

}  // namespace
