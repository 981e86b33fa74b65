// Sound, timer and navigation wrappers: each forwards to its engine service.

#include <string>
#include <vector>

#include "ToolkitTest.h"
#include "ZebNavigation.h"
#include "ZebSound.h"
#include "ZebTimer.h"
#include "engine/director/Transition.h"
#include "engine/director/Transitions.h"
#include "engine/nodes/Layer.h"
#include "engine/services/SoundEngine.h"

namespace {

using engine::Director;
using engine::SoundEngine;
using toolkittest::ToolkitTest;

// Sound -------------------------------------------------------------------------------------------

using ZebSoundTest = ToolkitTest;

// Volume zero must not suppress the start: each call still returns its own non-zero id, and the
// engine records both effects. The looping one then serves for the pause, resume and stop checks,
// since it does not end by itself.
TEST_F(ZebSoundTest, EffectsStartEvenAtVolumeZero) {
    ZebSound::applyEffectsVolume(0);
    EXPECT_EQ(ZebSound::fetchEffectsVolume(), 0);
    const unsigned once = ZebSound::playEffect("play button.ogg");
    const unsigned looping = ZebSound::playEffect("play button.ogg", true);
    EXPECT_NE(once, 0u);
    EXPECT_NE(looping, once);
    // Listed in the order of the calls: first the one without the loop argument, then the looping
    // one.
    const auto started = SoundEngine::instance().startedEffects();
    ASSERT_EQ(started.size(), 2u);
    EXPECT_FALSE(started[0].loop);
    EXPECT_TRUE(started[1].loop);
    // An assertion rather than an expectation, because the lines below dereference this pointer.
    ASSERT_NE(SoundEngine::instance().effect(looping), nullptr);

    ZebSound::pauseEffect(looping);
    EXPECT_TRUE(SoundEngine::instance().effect(looping)->paused);
    ZebSound::resumeEffect(looping);
    EXPECT_FALSE(SoundEngine::instance().effect(looping)->paused);
    ZebSound::pauseAllEffects();
    EXPECT_TRUE(SoundEngine::instance().effect(looping)->paused);
    ZebSound::resumeAllEffects();
    EXPECT_FALSE(SoundEngine::instance().effect(looping)->paused);
    ZebSound::stopEffect(looping);
    // A stopped effect is forgotten, so looking up its id gives null.
    EXPECT_EQ(SoundEngine::instance().effect(looping), nullptr);
    // The earlier looping effect is gone; a new one makes sure stopAllEffects has something to
    // stop.
    ZebSound::playEffect("play button.ogg", true);
    ZebSound::stopAllEffects();
    EXPECT_TRUE(SoundEngine::instance().effects().empty());

    ZebSound::preloadEffect("play button.ogg");
    EXPECT_EQ(SoundEngine::instance().preloadedEffects().count("play button.ogg"), 1u);
    ZebSound::unloadEffect("play button.ogg");
    EXPECT_EQ(SoundEngine::instance().preloadedEffects().count("play button.ogg"), 0u);
}

// Two questions are kept apart here: checkPlayMusic tells whether a track is loaded and could
// play, checkMusicPlaying whether it is sounding now. Preloading turns on the first only, and
// pausing turns off the second only.
TEST_F(ZebSoundTest, MusicLifeCycle) {
    EXPECT_FALSE(ZebSound::checkPlayMusic());
    ZebSound::applyPreloadMusic("BGM.ogg");
    EXPECT_TRUE(ZebSound::checkPlayMusic());
    EXPECT_FALSE(ZebSound::checkMusicPlaying());

    ZebSound::playMusic("BGM.ogg", true);
    EXPECT_TRUE(ZebSound::checkMusicPlaying());
    EXPECT_TRUE(SoundEngine::instance().music().loop);
    ZebSound::pauseMusic();
    EXPECT_FALSE(ZebSound::checkMusicPlaying());
    EXPECT_TRUE(SoundEngine::instance().music().paused);
    ZebSound::resumeMusic();
    EXPECT_TRUE(ZebSound::checkMusicPlaying());
    // Rewinding a playing track leaves it playing; no new playMusic is needed.
    ZebSound::rewindMusic();
    EXPECT_TRUE(ZebSound::checkMusicPlaying());

    ZebSound::applyMusicVolume(0.8f);
    EXPECT_FLOAT_EQ(ZebSound::fetchMusicVolume(), 0.8f);

    // Without an argument the track stops and stays loaded, as with false.
    ZebSound::stopMusic();
    EXPECT_FALSE(ZebSound::checkMusicPlaying());
    EXPECT_TRUE(ZebSound::checkPlayMusic());
    EXPECT_EQ(SoundEngine::instance().music().file, "BGM.ogg");
    // Without the second argument the track plays once, although the same file looped before.
    ZebSound::playMusic("BGM.ogg");
    EXPECT_FALSE(SoundEngine::instance().music().loop);
    ZebSound::stopMusic(false);
    EXPECT_EQ(SoundEngine::instance().music().file, "BGM.ogg");
    // Only true also unloads the track, which is why checkPlayMusic turns false here and stayed
    // true after the two calls above.
    ZebSound::stopMusic(true);
    EXPECT_FALSE(ZebSound::checkPlayMusic());
    EXPECT_EQ(SoundEngine::instance().music().file, "");
}

// Timers ------------------------------------------------------------------------------------------

/// A layer counting its callbacks.
class Ticker : public engine::Layer {
public:
    static Ticker* create() { return engine::createAutoreleased<Ticker>(); }
    // Keeps the time passed to each call, so a test can check both the number of calls and their
    // intervals.
    void tick(float dt) { ticks.push_back(dt); }
    void other(float) { ++others; }
    void update(float dt) override { updates.push_back(dt); }
    std::vector<float> ticks;
    std::vector<float> updates;
    int others = 0;
};

// Gives each test a Ticker that is already a child of the fixture's scene, so running frames
// drives its timers. The scene holds the ticker; the pointer here is a plain one.
class ZebTimerTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        ticker = Ticker::create();
        scene->addChild(ticker);
    }
    Ticker* ticker = nullptr;
};

TEST_F(ZebTimerTest, EveryFrameAndUnschedule) {
    // With no interval the callback runs once a frame, so five frames give five entries.
    ZebTimer::ZebSchedule(ticker, &Ticker::tick);
    frames(5);
    EXPECT_EQ(ticker->ticks.size(), 5u);
    ZebTimer::ZebUnschedule(ticker, &Ticker::tick);
    frames(3);
    EXPECT_EQ(ticker->ticks.size(), 5u);
}

TEST_F(ZebTimerTest, IntervalRepeatDelayAndOnce) {
    ZebTimer::ZebSchedule(ticker, &Ticker::tick, 0.5f);
    ZebTimer::ZebSchedule(ticker, &Ticker::other, 0.1f, 2, 1.0f);  // after 1 s, three calls in all
    frames(60);  // 1 s
    EXPECT_EQ(ticker->ticks.size(), 2u);
    // The callback gets the time since its last call, not the length of one frame. The tolerance
    // of 0.02 s leaves room for one frame of 1/60 s.
    EXPECT_NEAR(ticker->ticks[0], 0.5f, 0.02f);
    frames(60);
    EXPECT_EQ(ticker->ticks.size(), 4u);
    EXPECT_EQ(ticker->others, 3);

    Ticker* once = Ticker::create();
    scene->addChild(once);
    ZebTimer::ZebScheduleOnce(once, &Ticker::tick, 0.25f);
    // 0.25 s are 15 frames, so after 14 nothing may have happened. The 60 frames that follow show
    // both that the call comes and that it is not repeated.
    frames(14);
    EXPECT_TRUE(once->ticks.empty());
    frames(60);
    EXPECT_EQ(once->ticks.size(), 1u);
}

TEST_F(ZebTimerTest, UnscheduleAllPauseResumeAndUpdate) {
    ZebTimer::ZebSchedule(ticker, &Ticker::tick);
    ZebTimer::ZebSchedule(ticker, &Ticker::other);
    ZebTimer::ZebScheduleUpdate(ticker);
    frames(2);
    EXPECT_EQ(ticker->updates.size(), 2u);

    // Pausing holds back the scheduled callbacks and update() alike: three frames pass and the
    // counts stay at 2.
    ZebTimer::ZebPauseSchedulerAndActions(ticker);
    frames(3);
    EXPECT_EQ(ticker->ticks.size(), 2u);
    EXPECT_EQ(ticker->updates.size(), 2u);
    ZebTimer::ZebResumeSchedulerAndActions(ticker);
    frames(1);
    // Two calls before the pause and one after resuming make 3; the paused frames are not made up
    // for.
    EXPECT_EQ(ticker->ticks.size(), 3u);

    ZebTimer::ZebUnscheduleAllSelectors(ticker);
    frames(2);
    EXPECT_EQ(ticker->ticks.size(), 3u);
    EXPECT_EQ(ticker->others, 3);
    ZebTimer::ZebUnscheduleUpdate(ticker);
    // The count is read here instead of being written as a number, so the test does not fix
    // whether ZebUnscheduleAllSelectors had already stopped update().
    const size_t updates = ticker->updates.size();
    frames(2);
    EXPECT_EQ(ticker->updates.size(), updates);

    // Calls update() directly, with no frame run. 0.125 is exact in binary, so the value can be
    // compared with plain equality.
    ZebTimer::ZebUpdate(ticker, 0.125f);
    ASSERT_EQ(ticker->updates.size(), updates + 1);
    EXPECT_EQ(ticker->updates.back(), 0.125f);
}

TEST_F(ZebTimerTest, NullNodeIsLoggedAndIgnored) {
    // A typed null pointer, as the first two calls take a node together with a member function of
    // its class.
    Ticker* none = nullptr;
    ZebTimer::ZebSchedule(none, &Ticker::tick);
    ZebTimer::ZebScheduleOnce(none, &Ticker::tick, 1);
    ZebTimer::ZebUpdate(nullptr, 1);
    ZebTimer::ZebPauseSchedulerAndActions(nullptr);
    // Four calls with null, one log line for each.
    EXPECT_EQ(logCount("ZebTimer::"), 4);
}

// Navigation --------------------------------------------------------------------------------------

using ZebNavigationTest = ToolkitTest;

TEST_F(ZebNavigationTest, FadeReplacesThroughTheTransition) {
    engine::Scene* next = engine::Scene::create();
    ZebNavigation::presentView(next, ZebTransition::TransitionFade, 0.5f);
    frames(1);
    // While the transition lasts, it is itself the running scene, and the new scene is reached
    // through inScene().
    auto* fade = dynamic_cast<engine::TransitionFade*>(Director::instance().runningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->inScene(), next);
    EXPECT_FLOAT_EQ(fade->duration(), 0.5f);
    // 40 frames are about 0.67 s, more than the 0.5 s asked for. A depth of 1 afterwards shows
    // that the old scene was replaced and not kept below the new one.
    frames(40);
    EXPECT_EQ(Director::instance().runningScene(), next);
    EXPECT_EQ(Director::instance().sceneStackDepth(), 1u);
}

TEST_F(ZebNavigationTest, NumbersPastTheTableChangeNothing) {
    // 33 is the last valid number, so 34 is the first one past the table; -1 tests the lower side.
    for (int value : {34, 35, 1000, -1}) {
        ZebNavigation::presentView(engine::Scene::create(), value, 0.5f);
        frames(2);
        EXPECT_EQ(Director::instance().runningScene(), scene) << value;
        // Checked as well as the running scene, so that a change merely put off to a later frame
        // would be noticed.
        EXPECT_FALSE(Director::instance().hasPendingSceneChange()) << value;
    }
}

TEST_F(ZebNavigationTest, EachNumberMakesItsTransition) {
    // The position in this list is the transition's number, so the order matters. A new transition
    // needs its name at the matching place.
    const char* names[] = {
        "TransitionCrossFade", "TransitionFade", "TransitionFadeBL", "TransitionFadeDown", "TransitionFadeTR",
        "TransitionFadeUp", "TransitionFlipAngular", "TransitionFlipX", "TransitionFlipY", "TransitionJumpZoom",
        "TransitionMoveInB", "TransitionMoveInL", "TransitionMoveInR", "TransitionMoveInT", "TransitionPageTurn",
        "TransitionProgress", "TransitionProgressHorizontal", "TransitionProgressInOut", "TransitionProgressOutIn",
        "TransitionProgressRadialCCW", "TransitionProgressRadialCW", "TransitionProgressVertical",
        "TransitionRotoZoom", "TransitionShrinkGrow", "TransitionSlideInB", "TransitionSlideInL",
        "TransitionSlideInR", "TransitionSlideInT", "TransitionSplitCols", "TransitionSplitRows",
        "TransitionTurnOffTiles", "TransitionZoomFlipAngular", "TransitionZoomFlipX", "TransitionZoomFlipY",
    };
    // Must hold before the loop, which reads names[n] up to kLastTransition.
    ASSERT_EQ(std::size(names), size_t(ZebNavigation::kLastTransition + 1));
    for (int n = 0; n <= ZebNavigation::kLastTransition; ++n) {
        engine::Scene* next = engine::Scene::create();
        engine::TransitionScene* t = ZebNavigation::transitionFor(next, static_cast<ZebTransition>(n), 0.5f);
        ASSERT_NE(t, nullptr) << n;
        EXPECT_EQ(t->inScene(), next) << n;
        EXPECT_FLOAT_EQ(t->duration(), 0.5f) << n;
        // Most numbers give a TransitionEffect, which can tell its name; TransitionFade is a class
        // of its own and is recognised by its type. Anything else becomes "?", which matches no
        // entry of the list.
        const auto* effect = dynamic_cast<engine::TransitionEffect*>(t);
        const std::string made = effect ? engine::TransitionEffect::name(effect->effect())
                                        : dynamic_cast<engine::TransitionFade*>(t) ? "TransitionFade" : "?";
        EXPECT_EQ(made, names[n]) << n;
    }
    EXPECT_EQ(ZebNavigation::transitionFor(nullptr, ZebTransition::TransitionFlipX, 0.5f), nullptr);
}

TEST_F(ZebNavigationTest, StackOperations) {
    engine::Scene* a = engine::Scene::create();
    ZebNavigation::presentView(a);
    frames(1);
    EXPECT_EQ(Director::instance().runningScene(), a);

    engine::Scene* b = engine::Scene::create();
    engine::Scene* c = engine::Scene::create();
    // Both pushes are asked for within one frame and both must count: a, b and c make a depth of
    // 3.
    ZebNavigation::pushView(b);
    ZebNavigation::pushView(c);
    frames(1);
    EXPECT_EQ(Director::instance().sceneStackDepth(), 3u);
    ZebNavigation::popView();
    frames(1);
    EXPECT_EQ(Director::instance().runningScene(), b);
    // Again two requests in one frame: the pushed scene goes together with b, and only a remains.
    ZebNavigation::pushView(engine::Scene::create());
    ZebNavigation::popToRootView();
    frames(1);
    EXPECT_EQ(Director::instance().runningScene(), a);
    EXPECT_EQ(Director::instance().sceneStackDepth(), 1u);

    // Pausing and resuming show at once, while the end is checked after one more frame.
    ZebNavigation::pause();
    EXPECT_TRUE(Director::instance().isPaused());
    ZebNavigation::resume();
    EXPECT_FALSE(Director::instance().isPaused());
    ZebNavigation::end();
    frames(1);
    EXPECT_TRUE(Director::instance().hasEnded());
}

// A null scene must leave both the running scene and the stack depth alone, with or without a
// transition number.
TEST_F(ZebNavigationTest, NullScenesAreIgnored) {
    ZebNavigation::presentView(nullptr);
    ZebNavigation::presentView(nullptr, 1, 0.5f);
    ZebNavigation::pushView(nullptr);
    frames(1);
    EXPECT_EQ(Director::instance().runningScene(), scene);
    EXPECT_EQ(Director::instance().sceneStackDepth(), 1u);
}

}  // namespace
