// The bounded HTTP/1.1 server: asynchronous connections on a few I/O threads, each request read
// whole under one deadline and one body limit before the handler sees it.
#include "HttpServer.h"

#include <sys/socket.h>

#include <array>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <optional>
#include <thread>

namespace reportserver {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

namespace {

/// Bytes asked of the socket at once while waiting for a request to begin.
constexpr size_t kReadChunk = 16 * 1024;
/// After an answer that leaves a body unread, what the client still sends is read and dropped
/// for a little while, so that it gets the answer rather than a reset.
constexpr auto kLingerTime = std::chrono::seconds(2);
// Compared with a session's running total in drain(), which checks after each read, so up to one
// kReadChunk more may be taken: at most 8388608 + 16384 bytes.
constexpr size_t kLingerBytes = 8 * 1024 * 1024;
/// After a failed accept (no descriptors left, say), the pause before the next.
constexpr auto kAcceptPause = std::chrono::milliseconds(100);
/// Connections waiting to be accepted: what the system allows, for bursts of uploads.
constexpr int kListenBacklog = SOMAXCONN;

// Sent as it stands, without a Session, so Content-Length must be kept in step with the text by
// hand: 38 is the 37 characters of the sentence and its newline.
const std::string kBusy =
    "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 38\r\n"
    "Connection: close\r\n\r\nthe receiver is busy; try again later\n";

// Beast's HTTP errors share one category, so any of them serves for the comparison. This parts a
// malformed request from a socket error or a timeout.
bool isHttpError(const beast::error_code& ec) {
    return ec.category() == beast::error_code(http::error::bad_method).category();
}

}  // namespace

std::string HttpRequest::header(const std::string& name) const {
    for (const auto& [n, v] : headers) {
        if (n == name) return v;
    }
    return {};
}

size_t HttpRequest::headerCount(const std::string& name) const {
    size_t count = 0;
    for (const auto& h : headers) count += h.first == name;
    return count;
}

HttpResponse HttpResponse::text(int status, std::string body) {
    HttpResponse r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

// The order of the members matters. They are destroyed from the last to the first, so the
// io_context drops its pending handlers, and the sessions these hold, while the connection count
// that ~Session lowers still exists.
struct HttpServer::Impl {
    HttpLimits limits;
    Handler handler;
    std::atomic<size_t> connections{0};
    net::io_context ioc;
    tcp::acceptor acceptor{ioc};
    net::steady_timer acceptPause{ioc};
    std::vector<std::thread> threads;
    std::atomic<bool> stopped{false};

    Impl(HttpLimits l, Handler h) : limits(l), handler(std::move(h)), ioc(static_cast<int>(l.ioThreads)) {}
    void accept();
};

namespace {

// One connection, kept alive by the shared pointer that each pending operation or unanswered
// Respond holds. When the last of these goes, the session is destroyed and its place in the
// connection count is freed. Its steps run on the socket's strand, one at a time, so its fields
// need no lock.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket&& socket, HttpServer::Impl& server) : stream_(std::move(socket)), server_(server) {
        ++server_.connections;
    }
    ~Session() { --server_.connections; }

    // Called from the accept handler, which is not on this connection's strand; dispatch moves the
    // first step there. It cannot be done in the constructor, where shared_from_this() does not
    // work yet.
    void start() { net::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->awaitRequest(); }); }

private:
    /// A kept-alive connection waits (not long) for its next request's first byte; the
    /// request's deadline runs from there.
    void awaitRequest() {
        // The last read may have taken in the start of the next request as well. Those bytes are
        // served first, for waiting on the socket could then stall until the idle time ran out.
        if (buffer_.size() > 0) return beginRequest();
        stream_.expires_after(server_.limits.idleTime);
        stream_.async_read_some(buffer_.prepare(kReadChunk), [self = shared_from_this()](beast::error_code ec, size_t n) {
            if (ec) return self->close();
            self->buffer_.commit(n);
            self->beginRequest();
        });
    }

    void beginRequest() {
        // One absolute time covers the header, the interim 100 answer and the body, so a client
        // that sends a byte now and then gains nothing by it. The handler receives the same time
        // in HttpRequest::deadline.
        deadline_ = std::chrono::steady_clock::now() + server_.limits.requestTime;
        stream_.expires_at(deadline_);
        // A parser serves one message only, so each request gets a new one, with its limits set
        // before any reading.
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(server_.limits.maxHeaderBytes));
        // Counted on the bytes of the body, whether announced or chunked.
        parser_->body_limit(server_.limits.maxBodyBytes);
        http::async_read_header(stream_, buffer_, *parser_,
                                [self = shared_from_this()](beast::error_code ec, size_t) { self->onHeader(ec); });
    }

    void onHeader(beast::error_code ec) {
        if (ec) return refuse(ec);
        // A request without a body is complete after its header, so there is nothing more to read.
        if (parser_->is_done()) return onRequest({});
        // Such a client holds its body back until it is told to go on. The text is static because
        // the write goes on after this function has returned.
        if (beast::iequals(parser_->get()[http::field::expect], "100-continue")) {
            static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
            net::async_write(stream_, net::buffer(kContinue), [self = shared_from_this()](beast::error_code ec, size_t) {
                if (ec) return self->close();
                self->readBody();
            });
            return;
        }
        readBody();
    }

    void readBody() {
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code ec, size_t) { self->onRequest(ec); });
    }

    // Turns a failed read into an answer where the client can still use one: 413, 431 or 400. Each
    // passes false for readWhole, since the unread rest of the request would otherwise be taken
    // for the start of the next.
    void refuse(beast::error_code ec) {
        if (ec == http::error::body_limit) {
            return answer(HttpResponse::text(413, "the request body is larger than the receiver takes (" +
                                                      std::to_string(server_.limits.maxBodyBytes) + " bytes)\n"),
                          false);
        }
        if (ec == http::error::header_limit) return answer(HttpResponse::text(431, "the request's header is too large\n"), false);
        // These two errors mean that the client ended the connection between requests or in the
        // middle of one, so they get no 400, though they are HTTP errors too.
        if (ec != http::error::end_of_stream && ec != http::error::partial_message && isHttpError(ec)) {
            return answer(HttpResponse::text(400, "not an HTTP request the receiver can read: " + ec.message() + "\n"), false);
        }
        close();  // the client went, or its deadline passed (the stream is closed then)
    }

    void onRequest(beast::error_code ec) {
        if (ec) return refuse(ec);
        // A reference into parser_: whatever is needed from it must be copied or moved out before
        // the reset below.
        http::request<http::string_body>& req = parser_->get();
        HttpRequest r;
        r.method = std::string(req.method_string());
        r.target = std::string(req.target());
        const size_t mark = r.target.find('?');
        // For "/list?from=5" the path is "/list" and the query "from=5". Without a "?" the mark is
        // npos and substr takes the whole target.
        r.path = r.target.substr(0, mark);
        if (mark != std::string::npos) r.query = r.target.substr(mark + 1);
        for (const auto& field : req) {
            std::string name(field.name_string());
            // HttpRequest::header compares names exactly, so they are stored in lower case. The
            // cast to unsigned char is needed because tolower is undefined for negative values.
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            r.headers.emplace_back(std::move(name), std::string(field.value()));
        }
        r.body = std::move(req.body());
        r.deadline = deadline_;
        keepAlive_ = req.keep_alive();
        version_ = req.version();
        parser_.reset();
        auto self = shared_from_this();
        // The handler may call this from any thread, so the answer is posted to the strand rather
        // than written directly. The captured pointer keeps the session alive until then.
        HttpServer::Respond respond = [self](HttpResponse response) {
            net::post(self->stream_.get_executor(),
                      [self, response = std::move(response)]() mutable { self->answer(std::move(response), true); });
        };
        try {
            // Runs on an I/O thread, and with the default of two a slow handler would hold up
            // other connections. Long work belongs on another thread, which calls respond when it
            // is done.
            server_.handler(std::move(r), std::move(respond));
        } catch (const std::exception& e) {
            answer(HttpResponse::text(500, std::string("the receiver failed: ") + e.what() + "\n"), false);
        }
    }

    /// Writes the answer; the connection stays for the next request only when both sides want
    /// that and the request was read whole (`readWhole`).
    void answer(HttpResponse r, bool readWhole) {
        response_.emplace(static_cast<http::status>(r.status), version_ ? version_ : 11);
        response_->set(http::field::content_type, r.contentType);
        // insert keeps fields of the same name side by side, where set would replace the earlier
        // one, so a handler can send a header twice.
        for (const auto& [name, value] : r.headers) response_->insert(name, value);
        response_->body() = std::move(r.body);
        // Must come before the write, whose completion reads the same flag to choose between the
        // next request and closing.
        response_->keep_alive(readWhole && keepAlive_);
        // Works out Content-Length from the body, so the body has to be in place first.
        response_->prepare_payload();
        // The write gets a full requestTime of its own, counted from here.
        stream_.expires_after(server_.limits.requestTime);
        http::async_write(stream_, *response_, [self = shared_from_this()](beast::error_code ec, size_t) {
            if (ec) return self->close();
            if (!self->response_->keep_alive()) return self->lingerThenClose();
            // The response is a member because async_write uses it until it completes; only now
            // may it go.
            self->response_.reset();
            self->awaitRequest();
        });
    }

    void lingerThenClose() {
        beast::error_code ec;
        // Closes the sending side only: the client sees the end of the answer while its own bytes
        // are still taken in.
        stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
        // Set once for the whole drain and not renewed in drain(), so a client that keeps sending
        // cannot stretch it.
        stream_.expires_after(kLingerTime);
        drain();
    }

    void drain() {
        stream_.async_read_some(net::buffer(drained_), [self = shared_from_this()](beast::error_code ec, size_t n) {
            self->drainedBytes_ += n;
            if (ec || self->drainedBytes_ > kLingerBytes) return self->close();
            self->drain();
        });
    }

    void close() {
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
        stream_.close();
    }

    beast::tcp_stream stream_;
    HttpServer::Impl& server_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::optional<http::response<http::string_body>> response_;
    std::chrono::steady_clock::time_point deadline_;
    bool keepAlive_ = false;
    unsigned version_ = 11;
    std::array<char, kReadChunk> drained_{};
    size_t drainedBytes_ = 0;
};

}  // namespace

void HttpServer::Impl::accept() {
    acceptor.async_accept(net::make_strand(ioc), [this](beast::error_code ec, tcp::socket socket) {
        // A handler may still be run around stop(); returning without another accept() ends the
        // chain.
        if (stopped || !acceptor.is_open()) return;
        if (ec) {
            // Without the pause a lasting error, such as having no descriptors left, would fail
            // again at once and keep a thread spinning.
            acceptPause.expires_after(kAcceptPause);
            acceptPause.async_wait([this](beast::error_code) { accept(); });
            return;
        }
        // With the default limit of 1024, a connection that arrives while 1024 sessions live gets
        // the ready-made 503. The send neither blocks the accept loop nor raises SIGPIPE if the
        // client has gone.
        if (connections >= limits.maxConnections) {
            ::send(socket.native_handle(), kBusy.data(), kBusy.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            beast::error_code ignored;
            socket.close(ignored);
        } else {
            // The socket was accepted on a strand of its own, so a connection's handlers never
            // overlap, whichever I/O threads run them.
            std::make_shared<Session>(std::move(socket), *this)->start();
        }
        // One accept is pending at a time; each completion starts the next.
        accept();
    });
}

HttpServer::HttpServer(HttpLimits limits, Handler handler) : impl_(std::make_unique<Impl>(limits, std::move(handler))) {}

HttpServer::~HttpServer() { stop(); }

bool HttpServer::listen(const std::string& host, int port, std::string& error) {
    beast::error_code ec;
    tcp::endpoint endpoint;
    const net::ip::address address = net::ip::make_address(host, ec);
    // A literal address is used directly; anything else is looked up as a name, and the first
    // address found is taken.
    if (!ec) {
        endpoint = tcp::endpoint(address, static_cast<unsigned short>(port));
    } else {
        tcp::resolver resolver(impl_->ioc);
        const auto found = resolver.resolve(host, std::to_string(port), ec);
        if (ec || found.empty()) {
            error = "cannot find the address " + host + (ec ? ": " + ec.message() : "");
            return false;
        }
        endpoint = found.begin()->endpoint();
    }
    tcp::acceptor& a = impl_->acceptor;
    a.open(endpoint.protocol(), ec);
    // Lets a restarted server bind its port while connections of the previous run still linger in
    // the system. It has no effect unless set before bind.
    if (!ec) a.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) a.bind(endpoint, ec);
    if (!ec) a.listen(kListenBacklog, ec);
    if (ec) {
        error = "cannot listen on " + host + ":" + std::to_string(port) + ": " + ec.message();
        // The message is built first, because close overwrites ec. Closing lets listen() be tried
        // again, as open fails on an acceptor that is already open.
        a.close(ec);
        return false;
    }
    return true;
}

void HttpServer::start() {
    // Must precede the threads: run() returns at once when the context has no work, and the
    // pending accept is that work.
    impl_->accept();
    for (unsigned i = 0; i < std::max(1u, impl_->limits.ioThreads); ++i) {
        impl_->threads.emplace_back([this] { impl_->ioc.run(); });
    }
}

void HttpServer::stop() {
    // The exchange lets the first call alone do the work, so the destructor may follow an explicit
    // stop(). It must not be called from the handler on a server thread, which would then join
    // itself.
    if (impl_->stopped.exchange(true)) return;
    impl_->ioc.stop();
    for (std::thread& t : impl_->threads) t.join();
    impl_->threads.clear();
    // No thread runs the connections any more; they close when the context goes.
    beast::error_code ec;
    impl_->acceptor.close(ec);
    impl_->acceptPause.cancel();
}

// After listen() with port 0 this gives the port the system chose; on an acceptor that is not open
// it gives 0.
int HttpServer::port() const {
    beast::error_code ec;
    return impl_->acceptor.local_endpoint(ec).port();
}

std::string HttpServer::address() const {
    beast::error_code ec;
    return impl_->acceptor.local_endpoint(ec).address().to_string();
}

bool HttpServer::listensEverywhere() const {
    beast::error_code ec;
    return impl_->acceptor.local_endpoint(ec).address().is_unspecified();
}

}  // namespace reportserver
