// A touch screen's fingers: small ids reused as fingers come and go, moves carrying every finger,
// and what a screen reports twice or never.

#include <gtest/gtest.h>

#include "engine/input/ScreenFingers.h"

namespace {

using engine::ScreenFingers;
using engine::Vec2;
using Fingers = ScreenFingers::Fingers;

TEST(ScreenFingersTest, IdsAreTheLowestFreeFromTheFirstUp) {
    ScreenFingers s;
    // The screen's own names are large and sparse, as browsers' and drivers' are.
    EXPECT_EQ(s.down({0, 7001}, {1, 1}), 10);
    EXPECT_EQ(s.down({0, 42}, {2, 2}), 11);
    EXPECT_EQ(s.down({3, 42}, {3, 3}), 12) << "the same finger number on another device is another finger";
    EXPECT_EQ(s.up({0, 7001}, {5, 5}), (std::pair<int, Vec2>{10, {5, 5}}));
    EXPECT_EQ(s.down({0, 9}, {4, 4}), 10) << "a lifted finger's id is given again";
    EXPECT_EQ(s.down({0, 9}, {4, 4}), std::nullopt) << "a finger down twice is one finger";
    EXPECT_EQ(s.up({0, 12345}, {0, 0}), std::nullopt) << "a finger never down lifts nothing";
    EXPECT_FALSE(s.move({0, 12345}, {0, 0}));
}

TEST(ScreenFingersTest, AMoveCarriesEveryFingerDownAtItsLastPlace) {
    ScreenFingers s;
    s.down({0, 5}, {10, 10});
    s.down({0, 2}, {20, 20});
    EXPECT_TRUE(s.move({0, 2}, {25, 30}));
    EXPECT_EQ(s.all(), (Fingers{{10, {10, 10}}, {11, {25, 30}}}));
    EXPECT_EQ(s.liftAll(), (Fingers{{10, {10, 10}}, {11, {25, 30}}}));
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(s.all(), Fingers{});
}

}  // namespace
