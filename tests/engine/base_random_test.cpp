// The seedable random source: repeatable sequences, ranges, and a fresh start on an engine reset.

#include <algorithm>
#include <vector>

#include "EngineTest.h"
#include "engine/base/Random.h"

namespace enginetest {
namespace {

// Takes runs of numbers from the engine's one shared generator and compares them whole. Each draw
// moves the sequence on, so a test seeds the generator or resets the engine before a run it wants
// to compare.
std::vector<uint32_t> draw(int n) {
    std::vector<uint32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(engine::random32());
    return out;
}

class RandomTest : public EngineTest {};

TEST_F(RandomTest, TheSameSeedGivesTheSameSequenceAndAnotherSeedAnother) {
    engine::seedRandom(7);
    const auto first = draw(16);
    engine::seedRandom(7);
    EXPECT_EQ(draw(16), first);
    engine::seedRandom(8);
    EXPECT_NE(draw(16), first);
}

TEST_F(RandomTest, AnEngineResetStartsFromTheDefaultSeedWhateverWasDrawnBefore) {
    engine::Director::reset();
    const auto fresh = draw(16);
    engine::seedRandom(12345);
    // Moves the generator on from its new seed, so the reset has both a seed and a position to
    // undo.
    draw(3);
    engine::Director::reset();
    EXPECT_EQ(draw(16), fresh);
}

TEST_F(RandomTest, UnitValuesStayInTheirRanges) {
    engine::seedRandom(1);
    // Each starts at the far end of the range, so the first sample already replaces the starting
    // values.
    float lowest = 1, highest = -1;
    for (int i = 0; i < 10000; ++i) {
        const float u = engine::randomUnit();
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 1.0f);
        const float s = engine::randomMinus1To1();
        ASSERT_GE(s, -1.0f);
        ASSERT_LT(s, 1.0f);
        lowest = std::min(lowest, s);
        highest = std::max(highest, s);
    }
    // Both halves of the signed range are reached.
    EXPECT_LT(lowest, -0.9f);
    EXPECT_GT(highest, 0.9f);
}

}  // namespace
}  // namespace enginetest
