#pragma once
// Loopback servers of the feedback tests and fuzz targets, with no test framework in them: a
// socket that listens on an ephemeral 127.0.0.1 port and never answers, and a raw server that
// reads each request whole and then does what it is told with the connection.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace feedbacktest {

/// A listening TCP socket on 127.0.0.1 with any free port; closed when it goes.
class ListeningSocket {
public:
    ListeningSocket() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 8) != 0) return;
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~ListeningSocket() { close(); }
    ListeningSocket(const ListeningSocket&) = delete;
    ListeningSocket& operator=(const ListeningSocket&) = delete;
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    int fd() const { return fd_; }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

/// Accepts connections one at a time on its own thread, reads the whole request (the head and
/// the body its Content-Length announces), then hands the connection to the behaviour and closes
/// it. Reading the body first matters: closing a socket with unread data resets the connection,
/// and the client could lose the answer to that reset.
class RawServer {
public:
    using Behaviour = std::function<void(int connection)>;
    explicit RawServer(Behaviour behaviour) : behaviour_(std::move(behaviour)) {
        thread_ = std::thread([this] {
            while (!stopping_) {
                timeval wait{0, 100000};
                fd_set set;
                FD_ZERO(&set);
                FD_SET(socket_.fd(), &set);
                if (::select(socket_.fd() + 1, &set, nullptr, nullptr, &wait) <= 0) continue;
                const int c = ::accept(socket_.fd(), nullptr, nullptr);
                if (c < 0) continue;
                readRequest(c);
                behaviour_(c);
                ::close(c);
            }
        });
    }
    ~RawServer() {
        stopping_ = true;
        thread_.join();
    }
    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;
    int port() const { return socket_.port(); }

    /// Closes with a reset (RST) instead of an orderly end.
    static void reset(int connection) {
        linger l{1, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }
    static void write(int connection, const std::string& text) {
        size_t at = 0;
        while (at < text.size()) {
            const ssize_t n = ::send(connection, text.data() + at, text.size() - at, MSG_NOSIGNAL);
            if (n <= 0) return;  // the client went
            at += size_t(n);
        }
    }

private:
    static void readRequest(int c) {
        std::string request;
        char buffer[16384];
        timeval limit{5, 0};
        ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        size_t headEnd = std::string::npos;
        while ((headEnd = request.find("\r\n\r\n")) == std::string::npos && request.size() < (1 << 20)) {
            const ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            request.append(buffer, size_t(n));
        }
        if (headEnd == std::string::npos) return;
        const size_t wanted = headEnd + 4 + contentLength(request.substr(0, headEnd));
        while (request.size() < wanted) {
            const ssize_t n = ::recv(c, buffer, std::min(sizeof buffer, wanted - request.size()), 0);
            if (n <= 0) return;
            request.append(buffer, size_t(n));
        }
    }

    /// The Content-Length of a request head, 0 when it has none.
    static size_t contentLength(std::string head) {
        std::transform(head.begin(), head.end(), head.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
        const size_t at = head.find("\r\ncontent-length:");
        if (at == std::string::npos) return 0;
        return size_t(std::strtoull(head.c_str() + at + 17, nullptr, 10));
    }

    ListeningSocket socket_;
    Behaviour behaviour_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace feedbacktest
