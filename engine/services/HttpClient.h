#pragma once
// The asynchronous HTTP client: requests are handed to the platform's transport (libcurl on a
// worker thread, or the browser's fetch), and each completion is delivered on the engine's thread.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/services/HttpTransport.h"

namespace engine {

class HttpClient;
class HttpResponse;

/// Completion call-back: the client and the response (which names its request).
using HttpSelector = void (Ref::*)(HttpClient*, HttpResponse*);
template <class T>
constexpr HttpSelector httpSelector(void (T::*m)(HttpClient*, HttpResponse*)) {
    return static_cast<HttpSelector>(m);
}

/// What to send and whom to tell. The request retains its completion target until the
/// completion has been delivered, so the target outlives the transfer.
class HttpRequest : public Ref {
public:
    static HttpRequest* create();
    bool init() { return true; }
    ~HttpRequest() override;

    const std::string& url() const { return url_; }
    void setUrl(const std::string& url) { url_ = url; }
    HttpMethod method() const { return method_; }
    void setRequestType(HttpMethod method) { method_ = method; }
    /// Header lines as sent ("Name: value").
    const std::vector<std::string>& headers() const { return headers_; }
    void setHeaders(const std::vector<std::string>& headers) { headers_ = headers; }
    const std::string& requestData() const { return body_; }
    void setRequestData(const char* data, size_t length) { body_.assign(data ? data : "", data ? length : 0); }
    const std::string& tag() const { return tag_; }
    void setTag(const std::string& tag) { tag_ = tag; }

    /// The target is retained until the completion runs (or the request goes).
    void setResponseCallback(Ref* target, HttpSelector selector);
    Ref* target() const { return target_.get(); }
    HttpSelector selector() const { return selector_; }

private:
    std::string url_;
    HttpMethod method_ = HttpMethod::Get;
    std::vector<std::string> headers_;
    std::string body_;
    std::string tag_;
    RefPtr<Ref> target_;
    HttpSelector selector_ = nullptr;
};

/// What came back. `succeeded` is true only when the transfer worked and the status is 200.
class HttpResponse : public Ref {
public:
    static HttpResponse* create(HttpRequest* request);
    ~HttpResponse() override;

    HttpRequest* request() const { return request_.get(); }
    /// The HTTP status; 0 when no reply arrived (refused, timed out, reset before the status).
    long responseCode() const { return code_; }
    bool isSucceed() const { return succeeded_; }
    const std::string& responseData() const { return body_; }
    /// Why the transfer failed, empty when it worked.
    const std::string& errorBuffer() const { return error_; }

    void setResponseCode(long code) { code_ = code; }
    void setSucceed(bool ok) { succeeded_ = ok; }
    void setResponseData(std::string body) { body_ = std::move(body); }
    void setErrorBuffer(std::string error) { error_ = std::move(error); }

private:
    RefPtr<HttpRequest> request_;
    long code_ = 0;
    bool succeeded_ = false;
    std::string body_;
    std::string error_;
};

/// A request as it was handed to the client (for the headless runner's state line).
struct SentHttpRequest {
    std::string url;
    std::string method;
    std::vector<std::string> headers;
    std::string body;
};

/// One shared client (HttpClient::instance()). send() and the completions run on the engine's
/// thread; the transport only sees copies of the request's plain data. Natively that is libcurl
/// (https verified against the system's certificates, peer and host name; only http and https);
/// a platform without libcurl installs its own transport at start-up.
class HttpClient {
public:
    static HttpClient& instance();

    /// Queues the request; its completion call runs on the engine's thread in a later frame,
    /// exactly once, whatever happens to the transfer.
    void send(HttpRequest* request);

    /// Requests queued or in transfer, or whose completion has not been delivered yet.
    size_t pendingCount() const;
    bool isBusy() const { return pendingCount() > 0; }

    HttpLimits limits() const;
    void setLimits(const HttpLimits& limits);

    /// The requests sent since the last reset, oldest first (the latest kSentKept of them).
    std::vector<SentHttpRequest> sentRequests() const;
    static constexpr size_t kSentKept = 32;

    /// Replaces the transport (null: none, every request then fails in its completion). Transfers
    /// under way on the old one are abandoned and complete as failed.
    void setTransport(std::unique_ptr<HttpTransport> transport);
    bool hasTransport() const;

    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

private:
    HttpClient();
    struct State;
    void deliver(unsigned long id, unsigned long generation, HttpOutcome outcome);
    void reset();

    std::unique_ptr<State> s_;
};

}  // namespace engine
