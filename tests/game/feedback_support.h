#pragma once
// Helpers of the feedback tests: a writable folder of the test's own (and a game test that uses
// one), the facts of a PNG file, and a loopback socket that listens and never answers.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "GameTest.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/Image.h"

namespace feedbacktest {

/// A fresh writable directory for the test, the previous one put back afterwards.
class WritableFolder {
public:
    void use() {
        char templ[] = "/tmp/splashkin-feedback-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir_ = templ;
        previous_ = engine::FileUtils::instance().writableDirectory();
        engine::FileUtils::instance().setWritablePath(dir_);
    }
    void restore() {
        if (dir_.empty()) return;
        engine::FileUtils::instance().setWritablePath(previous_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        dir_.clear();
    }
    const std::string& path() const { return dir_; }

private:
    std::string dir_;
    std::string previous_;
};

/// The colour type of a PNG file's header: 2 RGB, 6 RGBA; -1 when it is no PNG.
inline int pngColourType(const std::vector<uint8_t>& bytes) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < 26 || !std::equal(signature, signature + 8, bytes.begin())) return -1;
    return bytes[25];
}

/// How many different colours a picture holds (a blank one holds one).
inline size_t distinctColours(const engine::Image& image) {
    std::set<uint32_t> colours;
    const auto& p = image.pixels();
    for (size_t i = 0; i + 3 < p.size(); i += 4)
        colours.insert(uint32_t(p[i]) << 24 | uint32_t(p[i + 1]) << 16 | uint32_t(p[i + 2]) << 8 | p[i + 3]);
    return colours.size();
}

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

/// A game test with a writable folder of its own for the capture, the report picture and the
/// stored address.
class FeedbackGameTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        writable.use();
    }
    void TearDown() override {
        GameTest::TearDown();
        writable.restore();
    }

    WritableFolder writable;
};

}  // namespace feedbacktest
