// The bath kid's face: a random expression every 5 s from the seeded random source, and the
// gaze that follows the finger.

#include <set>

#include "bath_fixture.h"

#include "engine/assets/TextureCache.h"
#include "engine/base/Random.h"

namespace {

using bathtest::BathTest;

std::string lookFrame(int n) { return "char1_looking_around_exp" + std::to_string(n) + ".png"; }

TEST_F(BathTest, TheFaceLooksTowardsTheFingerAndStraightAgainWhenItLifts) {
    openBath();
    struct Case {
        const char* name;
        engine::Vec2 finger;  // design point
        int frame;            // 0: the face stays as it was
    };
    // The lines are x 384, y 300 and y 560; a finger exactly on one changes nothing.
    const Case cases[] = {
        {"left, middle", {200, 400}, 9}, {"on x 384", {384, 400}, 0},   {"left, low", {200, 200}, 8},
        {"on y 300", {200, 300}, 0},     {"left, high", {200, 700}, 2}, {"right, middle", {600, 400}, 5},
        {"on y 560", {600, 560}, 0},     {"right, low", {600, 200}, 6}, {"right, high", {600, 700}, 4},
    };
    down(700, 980);
    std::string shown = bath->faceSprite->pictureName();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        move(c.finger.x, c.finger.y);
        if (c.frame != 0) shown = lookFrame(c.frame);
        EXPECT_EQ(bath->faceSprite->pictureName(), shown);
    }
    up(600, 700);
    EXPECT_EQ(bath->faceSprite->pictureName(), lookFrame(1));
}

TEST_F(BathTest, TheFaceFollowsTheFingerInTheMiddleOfAToolsWorkToo) {
    openPanel();
    pressTool(kToolComb);
    move(220, 750);
    EXPECT_EQ(bath->faceSprite->pictureName(), lookFrame(2));
    up(220, 750);
    EXPECT_EQ(bath->faceSprite->pictureName(), lookFrame(1));
}

TEST_F(BathTest, EveryExpressionComesUpFromTheSeededRandomSource) {
    openBath();
    struct Expression {
        const char* first;
        const char* last;
    };
    const Expression expressions[] = {
        {"char1_confuse_exp1.png", "char1_confuse_exp4.png"},
        {"char1_eye_blink_n_smile_exp1.png", "char1_eye_blink_n_smile_exp4.png"},
        {"char1_happy_exp1.png", "char1_happy_exp5.png"},
        {"char1_looking_around_exp1.png", "char1_looking_around_exp9.png"},
        {"char1_sad_exp1.png", "char1_sad_exp5.png"},
        {"char1_weard_exp1.png", "char1_weard_exp4.png"},
    };
    engine::seedRandom(2024);
    std::set<int> seen;
    bool repeated = false;
    int previous = 0;
    for (int i = 0; i < 40; ++i) {
        // Every 5 s, the first time 5 s after the scene was built.
        driver.advance(i == 0 ? 4.9 : 4.8);
        const int before = bath->expressionId;
        driver.advance(0.2);
        const int id = bath->expressionId;
        ASSERT_GE(id, 1);
        ASSERT_LE(id, 6);
        if (i == 0) {
            EXPECT_EQ(before, 0) << "not before 5 s";
        }
        EXPECT_EQ(bath->faceSprite->pictureName(), expressions[id - 1].first) << "expression " << id;
        repeated = repeated || id == previous;
        previous = id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 6u);
    EXPECT_TRUE(repeated) << "the same one may come twice in a row";
    // Each runs to its last frame, 0.3 s a frame.
    driver.advance(3);
    EXPECT_EQ(bath->faceSprite->pictureName(), expressions[previous - 1].last);
}

TEST_F(BathTest, EachExpressionsSheetIsDecodedDuringTheFiveSecondsBeforeIt) {
    openBath();
    engine::TextureCache& cache = engine::TextureCache::instance();
    EXPECT_EQ(cache.prefetchedCount(), 1u) << "the first one's, from the start";
    for (int i = 0; i < 12; ++i) {
        const int coming = bath->nextExpressionId;
        driver.advance(5);
        ASSERT_EQ(bath->expressionId, coming) << "drawn a change ahead";
        // Its sheet was taken from what was prefetched, and the next one's is on its way: one
        // prefetch at a time (an unclaimed one would stay beside the next).
        ASSERT_EQ(cache.prefetchedCount(), 1u) << "change " << i;
    }
}

}  // namespace
