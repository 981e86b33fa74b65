#pragma once
// Servers on an ephemeral loopback port for the feedback tests: the real receiver, one with a
// fixed answer, and (from support/) raw ones that never answer, reset the connection or speak
// no HTTP at all.

#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

#include "game/feedback_support.h"
#include "support/loopback_servers.h"

namespace feedbacktest {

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
