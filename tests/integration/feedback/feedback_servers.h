#pragma once
// Servers on an ephemeral loopback port for the feedback tests: the real receiver, and small
// ones that answer wrongly, never answer, reset the connection or speak no HTTP at all.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "game/feedback_support.h"

namespace feedbacktest {

inline std::string serviceUrl(int port) {
    return "http://127.0.0.1:" + std::to_string(port) + "/QuorvelService.asmx";
}

/// Accepts connections, reads the request head, then does what it is told with the socket.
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
                readHead(c);
                behaviour_(c);
                ::close(c);
            }
        });
    }
    ~RawServer() {
        stopping_ = true;
        thread_.join();
    }
    int port() const { return socket_.port(); }

    /// Closes with a reset (RST) instead of an orderly end.
    static void reset(int connection) {
        linger l{1, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }
    static void write(int connection, const std::string& text) {
        ::send(connection, text.data(), text.size(), MSG_NOSIGNAL);
    }

private:
    static void readHead(int c) {
        std::string head;
        char buffer[4096];
        timeval limit{5, 0};
        ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < (1 << 20)) {
            const ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            head.append(buffer, size_t(n));
        }
    }

    ListeningSocket socket_;
    Behaviour behaviour_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

/// An HTTP server whose one answer to every POST is given.
class FixedAnswerServer {
public:
    FixedAnswerServer(int status, std::string body) {
        server_.Post(".*", [status, body](const httplib::Request&, httplib::Response& res) {
            res.status = status;
            res.set_content(body, "text/plain");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        for (int i = 0; i < 500 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~FixedAnswerServer() {
        server_.stop();
        thread_.join();
    }
    int port() const { return port_; }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace feedbacktest
