#pragma once
// The receiver's HTTP/1.1 server, bounded for a service that faces the open network: every body
// counted against a limit however it is sent, a deadline for each whole request, connections
// read without a thread each (so slow clients hold no worker), and a listen queue sized for
// bursts. What to answer is the handler's business; it answers from any thread.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace reportserver {

struct HttpRequest {
    std::string method;
    std::string target;  ///< as sent: the path and the query
    std::string path;    ///< the target up to "?"
    std::string query;   ///< after "?", still percent-encoded
    std::vector<std::pair<std::string, std::string>> headers;  ///< names in lower case
    std::string body;
    /// When the request must have been answered; work that ends later is not worth doing.
    std::chrono::steady_clock::time_point deadline;

    /// The first value of a header ("" when absent); `name` in lower case.
    std::string header(const std::string& name) const;
    size_t headerCount(const std::string& name) const;
};

struct HttpResponse {
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;

    static HttpResponse text(int status, std::string body);
};

struct HttpLimits {
    size_t maxBodyBytes = 16 * 1024 * 1024;  ///< a larger body, however sent, is answered 413
    size_t maxHeaderBytes = 16 * 1024;       ///< larger request headers are answered 431
    /// From a request's first byte to its answer written; a request still arriving then is cut.
    std::chrono::milliseconds requestTime{20000};
    /// How long a kept-alive connection may wait for its next request.
    std::chrono::milliseconds idleTime{10000};
    size_t maxConnections = 1024;  ///< beyond that, new connections are answered 503
    unsigned ioThreads = 2;
};

class HttpServer {
public:
    using Respond = std::function<void(HttpResponse)>;
    /// Called for every whole request, on a thread of the server; it calls `respond` once, from
    /// any thread, at once or later.
    using Handler = std::function<void(HttpRequest&&, Respond)>;

    HttpServer(HttpLimits limits, Handler handler);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    /// Binds and listens (port 0: any free one); false with the reason when it cannot.
    bool listen(const std::string& host, int port, std::string& error);
    /// Serves on threads of its own until stop().
    void start();
    /// Stops accepting and serving; answers still being made are dropped.
    void stop();
    int port() const;
    /// The address bound, as text ("127.0.0.1", "::").
    std::string address() const;
    /// Whether the address bound is the unspecified one (every interface).
    bool listensEverywhere() const;

    struct Impl;  ///< the implementation's, which its connections share

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace reportserver
