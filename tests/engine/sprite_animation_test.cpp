// Frame animation: which frame shows at which time, the duration, the end state, and frames
// made from whole picture files.

#include "assets_fixture.h"
#include "engine/actions/Animation.h"
#include "engine/assets/SpriteFrame.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Value.h"
#include "engine/nodes/Sprite.h"

namespace enginetest {
namespace {

using engine::Animate;
using engine::Animation;
using engine::RefPtr;
using engine::Sprite;
using engine::SpriteFrame;
using engine::SpriteFrameCache;

// The fixture builds a sheet of four frames side by side and hands out the cached frame objects,
// so tests can compare frames by pointer.
class SpriteAnimationTest : public AssetTest {
protected:
    void SetUp() override {
        AssetTest::SetUp();
        writePNG("anim.png", 64, 16);
        std::string entries;
        // Frame i is 16 x 16 and starts at x = (i - 1) * 16, so anim_3.png begins at 32 and the
        // four together fill the 64 pixel width.
        for (int i = 1; i <= 4; ++i)
            entries += frameEntry("anim_" + std::to_string(i) + ".png",
                                  "{{" + std::to_string((i - 1) * 16) + ",0},{16,16}}");
        writeText("anim.plist", sheetPlist(entries, "anim.png"));
        ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("anim.plist"));
    }
    static SpriteFrame* frame(int i) {
        return SpriteFrameCache::instance().spriteFrameByName("anim_" + std::to_string(i) + ".png");
    }
    // All four frames get the same delay, so each takes a quarter of the running time. At 0.1 the
    // whole animation lasts 0.4 seconds.
    static Animation* fourFrames(float delay) {
        engine::Array* frames = engine::Array::create();
        for (int i = 1; i <= 4; ++i) frames->addObject(frame(i));
        return Animation::createWithSpriteFrames(frames, delay);
    }
};

TEST_F(SpriteAnimationTest, ShowsTheFrameWhoseSlotHoldsT) {
    RefPtr<Sprite> sprite = Sprite::create("anim.png");
    Animate* animate = Animate::create(fourFrames(0.1f));
    ASSERT_NE(animate, nullptr);
    EXPECT_FLOAT_EQ(animate->duration(), 0.4f);
    animate->startWithTarget(sprite.get());
    // t is a share of the duration, not seconds. The slot is t times 4, rounded down and held
    // within the four frames: 0.24 gives 0.96 and so the first, 0.25 gives exactly 1 and so the
    // second. 1.0 and 1.3 stay on the last frame, -0.2 on the first.
    struct Case {
        float t;
        int frame;
    } cases[] = {{0.0f, 1}, {0.1f, 1}, {0.24f, 1}, {0.25f, 2}, {0.49f, 2}, {0.5f, 3},
                 {0.74f, 3}, {0.75f, 4}, {0.99f, 4}, {1.0f, 4}, {1.3f, 4}, {-0.2f, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        animate->update(c.t);
        EXPECT_EQ(sprite->displayFrame(), frame(c.frame));
        EXPECT_EQ(sprite->pictureName(), "anim_" + std::to_string(c.frame) + ".png");
    }
}

TEST_F(SpriteAnimationTest, LastOneToSetAFrameWinsForThatFrameOnly) {
    RefPtr<Sprite> sprite = Sprite::create("anim.png");
    Animate* animate = Animate::create(fourFrames(0.1f));
    animate->startWithTarget(sprite.get());
    animate->update(0.3f);
    // Another user of the sprite changes its frame between two updates. 0.3 and 0.35 give 1.2 and
    // 1.4, both in the second slot, so an update that skipped an unchanged slot would leave frame
    // 4 showing.
    sprite->setDisplayFrame(frame(4));  // a second animation (the gaze) shows its own frame
    animate->update(0.35f);              // same slot: the expression shows its frame again
    EXPECT_EQ(sprite->displayFrame(), frame(2));
}

TEST_F(SpriteAnimationTest, RunningEndsOnTheLastFrame) {
    RefPtr<Sprite> sprite = Sprite::create("anim.png");
    const std::string before = sprite->pictureName();
    Animate* animate = Animate::create(fourFrames(0.1f));
    animate->startWithTarget(sprite.get());
    animate->step(1.0f / 60);  // the first step shows the start
    EXPECT_EQ(sprite->displayFrame(), frame(1));
    // 0.4 seconds take about 24 steps of 1/60. The limit of 40 only keeps the test from hanging if
    // the action never finishes.
    for (int i = 0; i < 40 && !animate->isDone(); ++i) animate->step(1.0f / 60);
    EXPECT_TRUE(animate->isDone());
    // Stopping does not bring back the earlier picture unless the animation asks for it, as the
    // next test does.
    animate->stop();
    EXPECT_EQ(sprite->displayFrame(), frame(4)) << "the original frame is not restored";
    EXPECT_NE(before, sprite->pictureName());
}

TEST_F(SpriteAnimationTest, RestoresTheOriginalFrameWhenAsked) {
    RefPtr<Sprite> sprite = Sprite::createWithSpriteFrameName("anim_3.png");
    Animation* animation = fourFrames(0.1f);
    animation->setRestoreOriginalFrame(true);
    Animate* animate = Animate::create(animation);
    // The frame shown at this moment, anim_3.png, is the one that stop puts back, so the action
    // must be started while the original is still on display.
    animate->startWithTarget(sprite.get());
    animate->update(1.0f);
    EXPECT_EQ(sprite->displayFrame(), frame(4));
    animate->stop();
    EXPECT_EQ(sprite->displayFrame(), frame(3));
}

TEST_F(SpriteAnimationTest, FramesFromPictureFiles) {
    writePNG("cut1.png", 10, 12);
    writePNG("cut2.png", 20, 22);
    RefPtr<Sprite> sprite = Sprite::create("anim.png");
    Animation* animation = Animation::create();
    animation->setDelayPerUnit(0.1f);
    for (const char* f : {"cut1.png", "cut2.png", "cut1.png"}) EXPECT_TRUE(animation->addSpriteFrameWithFileName(f));
    // A file that cannot be loaded is logged and adds no frame, so the count stays at three and
    // the duration at 0.3.
    EXPECT_FALSE(animation->addSpriteFrameWithFileName("absent.png"));
    EXPECT_TRUE(logContains("absent.png"));
    ASSERT_EQ(animation->frames().size(), 3u);
    EXPECT_FLOAT_EQ(animation->duration(), 0.3f);

    Animate* animate = Animate::create(animation);
    animate->startWithTarget(sprite.get());
    const char* expected[] = {"cut1.png", "cut2.png", "cut1.png"};
    // With three frames, 0.1 gives 0.3 and the first slot, 0.5 gives 1.5 and the second, and 1.0
    // gives 3, which is held at the last. The same file may fill more than one slot.
    float ts[] = {0.1f, 0.5f, 1.0f};
    for (int i = 0; i < 3; ++i) {
        animate->update(ts[i]);
        EXPECT_EQ(sprite->pictureName(), expected[i]);
    }
    // The sprite takes over the size of each frame it shows, so after the last update it has that
    // of cut1.png and not of the larger cut2.png.
    EXPECT_EQ(sprite->contentSize(), engine::Size(10, 12)) << "the frame's whole picture";
}

TEST_F(SpriteAnimationTest, UnevenDelayUnitsAndReverse) {
    Animation* animation = Animation::create();
    animation->setDelayPerUnit(0.5f);
    animation->addSpriteFrame(frame(1));
    animation->addSpriteFrame(frame(2));
    EXPECT_FLOAT_EQ(animation->duration(), 1.0f);
    Animate* animate = Animate::create(animation);
    // With two frames 0.49 gives 0.98 and stays in slot 0, while 0.5 gives exactly 1. A boundary
    // belongs to the later frame.
    EXPECT_EQ(animate->frameIndexAt(0.49f), 0);
    EXPECT_EQ(animate->frameIndexAt(0.5f), 1);

    RefPtr<Sprite> sprite = Sprite::create("anim.png");
    // Reversing turns the order of the frames round, so the start of the new action shows the
    // second frame.
    Animate* back = animate->reverse();
    back->startWithTarget(sprite.get());
    back->update(0);
    EXPECT_EQ(sprite->displayFrame(), frame(2));
}

TEST_F(SpriteAnimationTest, EmptyAnimationAndNonSpriteTarget) {
    EXPECT_EQ(Animate::create(nullptr), nullptr);
    // A null animation gives no action, but one without frames does. It reports index -1, for no
    // frame, and leaves the sprite's picture alone.
    Animate* empty = Animate::create(Animation::create());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->frameIndexAt(0.5f), -1);
    RefPtr<Sprite> sprite = Sprite::create("anim.png");
    empty->startWithTarget(sprite.get());
    empty->update(1);
    EXPECT_EQ(sprite->pictureName(), "anim.png");

    RefPtr<engine::Node> node = engine::Node::create();
    Animate* animate = Animate::create(fourFrames(0.1f));
    animate->startWithTarget(node.get());
    animate->update(0.5f);  // nothing to show it on; no crash
    EXPECT_TRUE(logContains("not a sprite"));
}

TEST_F(SpriteAnimationTest, AnimationHoldsItsFramesThroughAPurge) {
    Animate* animate = Animate::create(fourFrames(0.1f));
    // Keeps the action alive when the pool is drained below. It is now the only thing holding the
    // animation and, through it, the frames.
    RefPtr<Animate> keep = animate;
    engine::AutoreleasePool::current().drain();
    // Frames are purged before textures because a frame keeps its texture in use. The second purge
    // of frames shows that dropping textures did not free any either.
    SpriteFrameCache::instance().removeUnusedSpriteFrames();
    engine::TextureCache::instance().removeUnusedTextures();
    SpriteFrameCache::instance().removeUnusedSpriteFrames();
    EXPECT_EQ(SpriteFrameCache::instance().count(), 4u);
    // Letting go of the action releases the animation and its frames, so the same purge that kept
    // all four before now removes them all.
    keep.reset();
    engine::AutoreleasePool::current().drain();
    SpriteFrameCache::instance().removeUnusedSpriteFrames();
    EXPECT_EQ(SpriteFrameCache::instance().count(), 0u);
}

}  // namespace
}  // namespace enginetest
