// The screen conventions: design points, the three scales, touch points and the cache purge.

#include "GameTest.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/Texture.h"
#include "engine/assets/TextureCache.h"
#include "engine/input/Touch.h"

namespace {

using gametest::expectNear;
using gametest::GameTest;

// Checks how Layout turns design points and touch pixels into window points, and what its purge
// leaves in the sprite frame and texture caches. Each test launches the game first, then calls
// Layout directly and compares the result with worked-out values.
TEST_F(GameTest, DesignPointsMapTheCanvasOntoTheWindow) {
    launch();
    struct Case {
        engine::Vec2 design;
        engine::Vec2 window;
    } cases[] = {
        {{0, 0}, {0, 0}},       {{768, 1024}, {320, 480}}, {{384, 512}, {160, 240}},
        {{100, 100}, {41.6667f, 46.875f}}, {{-100, 1200}, {-41.6667f, 562.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.design.x << ", " << c.design.y);
        expectNear(Layout::designPoint(c.design.x, c.design.y), c.window, 1e-3f);
        expectNear(Layout::designOffset(c.design.x, c.design.y), c.window, 1e-3f);
    }
    // The canvas is stretched separately on each axis: 320 / 768 gives 0.41667 and 480 / 1024
    // gives 0.46875. The base scale is the mean of the two, 0.44271.
    EXPECT_NEAR(Layout::scaleX(), 0.41667f, 1e-5);
    EXPECT_NEAR(Layout::scaleY(), 0.46875f, 1e-5);
    EXPECT_NEAR(Layout::baseScale(), 0.44271f, 1e-5);
}

TEST_F(GameTest, TouchPointsComeFromViewPixelsInWindowPointsWithYUp) {
    launch();  // 640 x 960 pixels: two pixels a point
    auto* touch = new engine::Touch(1, engine::Vec2{100, 200});
    touch->autorelease();
    // Halving the pixels gives (50, 100) counted from the top; turning y over in the 480-point
    // window gives 480 - 100 = 380.
    expectNear(Layout::touchPoint(touch), engine::Vec2{50, 380});
    std::set<engine::Touch*> one{touch};
    expectNear(Layout::touchPoint(one, {7, 7}), engine::Vec2{50, 380});
    // The second argument is the fallback, returned here because the set is empty.
    expectNear(Layout::touchPoint(std::set<engine::Touch*>{}, {7, 7}), engine::Vec2{7, 7});
}

TEST_F(GameTest, ThePurgeDropsOnlyWhatNothingUses) {
    launch();
    auto& frames = engine::SpriteFrameCache::instance();
    auto& textures = engine::TextureCache::instance();
    Layout::purgeCaches();  // the title holds its sheet; anything else goes
    ASSERT_TRUE(frames.addSpriteFramesWithFile("MainScreen.plist"));
    engine::Texture* held = textures.addImage("menu.png");
    // This extra reference stands for a user outside the cache, so the purge must keep the
    // texture. The release at the end balances it.
    held->retain();
    textures.addImage("sound-off.png");
    ASSERT_NE(textures.textureForKey("sound-off.png"), nullptr);

    Layout::purgeCaches();
    EXPECT_NE(textures.textureForKey("menu.png"), nullptr) << "still used";
    EXPECT_EQ(textures.textureForKey("sound-off.png"), nullptr) << "only the cache held it";
    EXPECT_NE(frames.spriteFrameByName("BtnPlay.png"), nullptr) << "the title's sheet is in use";
    held->release();
}

}  // namespace
