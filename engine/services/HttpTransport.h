#pragma once
// What carries the HTTP client's transfers: libcurl on a worker thread natively, the browser's
// fetch in the web build. The client keeps the requests, the limits and the delivery; a
// transport only moves plain data.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class HttpMethod { Get, Post, Put, Delete };
const char* httpMethodName(HttpMethod method);

/// Limits of every transfer. Time-outs are finite so that a silent server always ends in a reply.
struct HttpLimits {
    long connectTimeoutMs = 10000;      ///< to open the connection (with fetch: until the reply's headers)
    long transferTimeoutMs = 30000;     ///< for the whole transfer, connection included
    size_t maxResponseBytes = 1 << 20;  ///< a longer reply body fails the transfer
};

/// One transfer as a transport sees it.
struct HttpTransfer {
    std::string url;
    HttpMethod method = HttpMethod::Get;
    std::vector<std::string> headers;  ///< "Name: value"
    std::string body;
    HttpLimits limits;
};

/// How a transfer ended. `replied` is true when a whole reply arrived (any status); otherwise
/// `error` says why not (refused, timed out, too large, reset).
struct HttpOutcome {
    bool replied = false;
    long code = 0;  ///< the status, 0 when none arrived
    std::string body;
    std::string error;
};

class HttpTransport {
public:
    /// Called exactly once per transfer, from any thread (the client moves the outcome to the
    /// engine's thread).
    using Done = std::function<void(HttpOutcome)>;
    virtual ~HttpTransport() = default;
    virtual void start(HttpTransfer transfer, Done done) = 0;
    /// Nobody waits for the transfers under way any more (engine reset): they may end early,
    /// and their done calls may or may not come.
    virtual void abandonAll() {}
};

}  // namespace engine
