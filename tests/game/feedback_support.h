#pragma once
// Helpers of the feedback tests: a game test with a writable folder of its own, and the facts
// of a PNG file. The loopback servers and the steps of a report are shared with the fuzz
// targets in support/.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "GameTest.h"
#include "engine/assets/Image.h"
#include "support/feedback_session.h"
#include "support/loopback_servers.h"

namespace feedbacktest {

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

/// A game test with a writable folder of its own for the capture, the report picture and the
/// stored address.
class FeedbackGameTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        ASSERT_TRUE(writable.use());
    }
    void TearDown() override {
        GameTest::TearDown();
        writable.restore();
    }

    WritableFolder writable;
};

}  // namespace feedbacktest
