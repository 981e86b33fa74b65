// The headless driver: start-up, frames, input through the whole conversion path, life cycle.

#include <cmath>

#include "EngineTest.h"
#include "engine/director/Director.h"
#include "engine/input/Touch.h"
#include "engine/input/View.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/headless/HeadlessDriver.h"
#include "engine/services/NotificationCenter.h"

namespace {

using engine::Finger;
using engine::HeadlessDriver;
using engine::TouchPhase;
using engine::TouchSpace;
using engine::Vec2;

/// One touch as the layer saw it, in window points.
struct SeenTouch {
    TouchPhase phase;
    int id;
    Vec2 location;
    // Every entry from one event carries the same value: two fingers sent together give two
    // entries of 2, while two separate events give two entries of 1.
    size_t eventSize;  // fingers in the same event
};

/// Records every touch, back key and accelerometer sample it gets.
class RecordingLayer : public engine::Layer {
public:
    static RecordingLayer* create() { return engine::createAutoreleased<RecordingLayer>(); }
    // The base class is set up first and its failure is passed on, so input is switched on only
    // for a layer that is ready. Without these three switches the overrides below would not be
    // reached.
    bool init() override {
        if (!Layer::init()) return false;
        setTouchEnabled(true);
        setKeypadEnabled(true);
        setAccelerometerEnabled(true);
        return true;
    }
    void touchesBegan(const std::set<engine::Touch*>& t) override { record(TouchPhase::Began, t); }
    void touchesMoved(const std::set<engine::Touch*>& t) override { record(TouchPhase::Moved, t); }
    void touchesEnded(const std::set<engine::Touch*>& t) override { record(TouchPhase::Ended, t); }
    void touchesCancelled(const std::set<engine::Touch*>& t) override { record(TouchPhase::Cancelled, t); }
    void keyBackClicked() override { ++backKeys; }
    void didAccelerate(const engine::Acceleration& a) override { samples.push_back(a); }

    std::vector<SeenTouch> touches;
    int backKeys = 0;
    std::vector<engine::Acceleration> samples;

private:
    // Adds one entry per finger, copying the position because the Touch moves on with later
    // events. Within one event the order follows the pointers in the set, not the ids.
    void record(TouchPhase phase, const std::set<engine::Touch*>& set) {
        for (engine::Touch* t : set) touches.push_back({phase, t->id(), t->location(), set.size()});
    }
};

/// The smallest application a game could be: 320 x 480 no-border and one recording layer.
class TestApp : public engine::Application {
public:
    // The director must already have its view when this runs, since the design resolution is set
    // through it. That comes before the scene is built, so nodes that ask for the window size get
    // 320 x 480. The scene takes hold of the layer, which create hands out autoreleased.
    bool applicationDidFinishLaunching() override {
        ++launches;
        auto& director = engine::Director::instance();
        director.setProjection(engine::Projection::TwoD);
        director.openGLView()->setDesignResolutionSize(320, 480, engine::ResolutionPolicy::NoBorder);
        engine::Scene* scene = engine::Scene::create();
        layer = RecordingLayer::create();
        scene->addChild(layer);
        director.runWithScene(scene);
        return true;
    }
    // Stopping the loop is the application's own job, not the driver's. The foreground handler
    // undoes both steps, and the life cycle test below depends on this pairing.
    void applicationDidEnterBackground() override {
        ++backgrounds;
        engine::Director::instance().stopAnimation();
        engine::SoundEngine::instance().pauseBackgroundMusic();
    }
    void applicationWillEnterForeground() override {
        ++foregrounds;
        engine::Director::instance().startAnimation();
        engine::SoundEngine::instance().resumeBackgroundMusic();
    }

    RecordingLayer* layer = nullptr;  // held by the running scene
    int launches = 0, backgrounds = 0, foregrounds = 0;
};

class HeadlessDriverTest : public enginetest::EngineTest {
protected:
    // The default frame is exactly twice the design size, so tests that don't name a frame work at
    // scale 2 with nothing cropped.
    void start(engine::Size frame = {640, 960}) { ASSERT_TRUE(driver.start(app, frame)); }
    RecordingLayer& layer() { return *app.layer; }

    TestApp app;            // declared first: outlives the driver's run
    HeadlessDriver driver;
};

// The tolerance is in window points and leaves room for the rounding of a trip to pixels and back.
void expectNear(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 0.01f);
    EXPECT_NEAR(actual.y, expected.y, 0.01f);
}

TEST_F(HeadlessDriverTest, StartRunsTheLaunchHandlerOnceAndTheFirstSceneRuns) {
    start();
    EXPECT_EQ(app.launches, 1);
    ASSERT_NE(driver.runningScene(), nullptr);
    EXPECT_TRUE(driver.runningScene()->isRunning());
    EXPECT_EQ(driver.view()->frameSize(), (engine::Size{640, 960}));
    EXPECT_EQ(engine::Director::instance().winSize(), (engine::Size{320, 480}));
    EXPECT_FALSE(driver.start(app));  // a second start is refused, the launch not repeated
    EXPECT_EQ(app.launches, 1);
}

// A started sixtieth counts as a whole frame: 1/120 s is half a frame and runs 1, and 1.5/60 s
// runs 2. Exact multiples must not gain one, so 0.1 s stays at 6. Zero, negative and NaN durations
// run none.
TEST_F(HeadlessDriverTest, AdvanceRunsOneFramePerSixtiethRoundedUp) {
    start();
    struct Case { double seconds; int frames; } cases[] = {
        {1.0, 60}, {0, 0}, {-1, 0}, {NAN, 0}, {0.1, 6}, {0.5, 30}, {1.0 / 120, 1}, {1.5 / 60, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        // The counter carries on from case to case, so each case is measured as a difference.
        const unsigned long before = driver.director().frameCount();
        EXPECT_EQ(driver.advance(c.seconds), c.frames);
        EXPECT_EQ(driver.director().frameCount() - before, static_cast<unsigned long>(c.frames));
    }
    // Time is counted in frames run, not in seconds asked for. The table adds up to 99 frames, so
    // the request for 1/120 s moves the clock by a full 1/60.
    EXPECT_NEAR(driver.elapsedSeconds(), driver.framesRun() / 60.0, 1e-9);
}

TEST_F(HeadlessDriverTest, EveryFrameIsTimedForWhoeverWatches) {
    start();
    std::vector<HeadlessDriver::FrameTime> times;
    driver.setFrameObserver([&times](const HeadlessDriver::FrameTime& t) { times.push_back(t); });
    driver.advance(0.1);
    driver.tap({160, 240});
    ASSERT_EQ(times.size(), 8u) << "six frames, and the tap's two";
    for (const auto& t : times) {
        // Zero is allowed, because a headless frame can be shorter than a tick of the clock.
        EXPECT_GE(t.seconds, 0);
        EXPECT_GE(t.processorSeconds, 0);
        EXPECT_LT(t.seconds, 1) << "a frame, not the run";
    }
    // The observer holds a reference to the local vector, while the driver belongs to the fixture
    // and outlives it. The frame that follows shows that a cleared observer is no longer called.
    driver.setFrameObserver(nullptr);
    driver.frame();
    EXPECT_EQ(times.size(), 8u);
}

// A tap at a window point arrives at that point whatever the frame size (the view's scale and
// crop offset are applied on the way in and undone on the way to the layer).
class HeadlessFrameSizeTest : public HeadlessDriverTest,
                              public ::testing::WithParamInterface<engine::Size> {};

// Traced for (40, 60) on 768 x 1024, where the scale is 2.4 and the offset -64: the tap goes in at
// pixel x = 96, y = (480 - 60) * 2.4 - 64 = 944. It comes back as x = 40, y = 480 - (944 + 64) /
// 2.4 = 60.
TEST_P(HeadlessFrameSizeTest, TapAtAWindowPointArrivesThere) {
    start(GetParam());
    // The points stay inside the visible part on every frame in the list. The tightest limits are
    // x from 25 to 295 on 1080 x 1920 and y from about 26.7 to 453.3 on 768 x 1024.
    const Vec2 points[] = {{160, 240}, {40, 60}, {280, 420}};
    for (Vec2 p : points) {
        // Cleared for each point, so that entries 0 and 1 are this tap's began and ended.
        layer().touches.clear();
        driver.tap(p, 3);
        ASSERT_EQ(layer().touches.size(), 2u);
        EXPECT_EQ(layer().touches[0].phase, TouchPhase::Began);
        EXPECT_EQ(layer().touches[1].phase, TouchPhase::Ended);
        EXPECT_EQ(layer().touches[0].id, 3);
        expectNear(layer().touches[0].location, p);
        expectNear(layer().touches[1].location, p);
    }
    // The centre pixel of the frame is the centre of the design area (it is cropped evenly).
    layer().touches.clear();
    driver.tap({GetParam().width / 2, GetParam().height / 2}, 1, TouchSpace::ViewPixels);
    ASSERT_FALSE(layer().touches.empty());
    expectNear(layer().touches[0].location, {160, 240});
}

// The last size does not divide evenly: 799 / 480 is about 1.6646 and wins over 481 / 320, so
// scale and offset are both fractions there.
INSTANTIATE_TEST_SUITE_P(FrameSizes, HeadlessFrameSizeTest,
                         ::testing::Values(engine::Size{320, 480}, engine::Size{640, 960},
                                           engine::Size{768, 1024}, engine::Size{1080, 1920},
                                           engine::Size{1536, 2048}, engine::Size{481, 799}),
                         [](const auto& info) {
                             return std::to_string(int(info.param.width)) + "x" + std::to_string(int(info.param.height));
                         });

TEST_F(HeadlessDriverTest, ViewPixelsAreScaledAndOffset) {
    start({1080, 1920});  // scale 4, the design area 1280 px wide: 100 px cropped on each side
    // The first 25 points of the window are cropped: 25 * 4 - 100 = 0, and y = 480 is the top
    // edge, so this point is the frame's first pixel.
    Vec2 topLeftPixel = driver.windowToViewPixels({25, 480});
    expectNear(topLeftPixel, {0, 0});
    // Back from pixels: x = (100 + 100) / 4 = 50, and y = 480 - 1520 / 4 = 100.
    driver.tap({100, 1920 - 400}, 1, TouchSpace::ViewPixels);
    expectNear(layer().touches.at(0).location, {50, 100});
}

TEST_F(HeadlessDriverTest, SeveralFingersInOneEventAndEveryPhase) {
    start();
    // Both fingers go in one call and must reach the layer as one event, which the entries show
    // with an event size of 2.
    driver.touch(TouchPhase::Began, {{1, {100, 100}}, {2, {200, 300}}});
    driver.frame();
    driver.touch(TouchPhase::Moved, {{1, {110, 120}}, {2, {190, 280}}});  // a pinch
    driver.frame();
    // Two separate events in the same frame, delivered in the order they were sent: the cancel
    // becomes entry 4 and the lift entry 5.
    driver.cancel(2, {190, 280});
    driver.up(1, {110, 120});
    driver.frame();

    const auto& t = layer().touches;
    ASSERT_EQ(t.size(), 6u);
    EXPECT_EQ(t[0].phase, TouchPhase::Began);
    EXPECT_EQ(t[0].eventSize, 2u);
    // Entries 2 and 3 are the two moved fingers. Their order within the event is not fixed, so the
    // phase and the event size are checked here and not the id.
    EXPECT_EQ(t[2].phase, TouchPhase::Moved);
    EXPECT_EQ(t[2].eventSize, 2u);
    EXPECT_EQ(t[4].phase, TouchPhase::Cancelled);
    EXPECT_EQ(t[4].id, 2);
    expectNear(t[4].location, {190, 280});
    EXPECT_EQ(t[5].phase, TouchPhase::Ended);
    EXPECT_EQ(t[5].id, 1);
    EXPECT_EQ(driver.view()->touchesDown(), 0u);
}

TEST_F(HeadlessDriverTest, InputWaitsForTheNextFrame) {
    start();
    driver.down(1, {50, 50});
    driver.backKey();
    driver.accelerate(0.1, -0.2, -0.98);
    EXPECT_TRUE(layer().touches.empty());
    EXPECT_EQ(layer().backKeys, 0);
    // One frame drains all three kinds of input. The samples reach the layer as given, with no
    // scaling by the view.
    driver.frame();
    EXPECT_EQ(layer().touches.size(), 1u);
    EXPECT_EQ(layer().backKeys, 1);
    ASSERT_EQ(layer().samples.size(), 1u);
    EXPECT_DOUBLE_EQ(layer().samples[0].x, 0.1);
    EXPECT_DOUBLE_EQ(layer().samples[0].y, -0.2);
    EXPECT_DOUBLE_EQ(layer().samples[0].z, -0.98);
}

TEST_F(HeadlessDriverTest, NonFiniteTouchesAndSamplesAreRefusedWithALine) {
    start();
    const float nan = std::nanf(""), inf = INFINITY;
    // 3e38 still fits in a float, whose limit is about 3.4e38, but at scale 2 it overflows to
    // infinity. The check therefore has to look at the point after conversion to pixels, not just
    // at the argument.
    const Vec2 points[] = {{nan, 10}, {10, nan}, {inf, 10}, {10, -inf}, {3e38f, 10}};  // the last overflows in pixels
    for (Vec2 p : points) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
        // Cleared for each point, so that a line logged for an earlier one cannot satisfy the
        // check.
        logs_.clear();
        // Finger 1 is valid on purpose: one bad finger must sink the event for both, rather than
        // let half of it through.
        driver.touch(TouchPhase::Began, {{1, {20, 20}}, {2, p}});
        driver.frame();
        EXPECT_TRUE(layer().touches.empty()) << "the whole event is refused";
        EXPECT_TRUE(logContains("not a finite point"));
    }
    // One bad axis at a time, so each of the three has to be checked.
    const double samples[][3] = {{NAN, 0, 0}, {0, INFINITY, 0}, {0, 0, -INFINITY}};
    for (const auto& s : samples) {
        logs_.clear();
        driver.accelerate(s[0], s[1], s[2]);
        driver.frame();
        EXPECT_TRUE(layer().samples.empty());
        EXPECT_TRUE(logContains("not finite"));
    }
    // Finite input still passes.
    driver.tap({20, 20});
    driver.accelerate(0, 0, -1);
    // The tap runs its own frames, but the sample is queued after it and needs this one. The lists
    // were not cleared, so the totals of 2 and 1 also confirm that nothing refused above slipped
    // in.
    driver.frame();
    EXPECT_EQ(layer().touches.size(), 2u);
    EXPECT_EQ(layer().samples.size(), 1u);
}

TEST_F(HeadlessDriverTest, DragMovesEveryFrameAndEndsOnTheTarget) {
    start();
    // Half a second is 30 frames with one move each, in steps of 8 points across and 13.33 up.
    // Move 15 is halfway at (160, 240), move 30 is already on the target, and the end repeats that
    // point.
    driver.drag({40, 40}, {280, 440}, 0.5);
    const auto& t = layer().touches;
    ASSERT_EQ(t.size(), 32u);  // began, 30 moves, ended
    EXPECT_EQ(t.front().phase, TouchPhase::Began);
    expectNear(t.front().location, {40, 40});
    for (size_t i = 1; i <= 30; ++i) {
        EXPECT_EQ(t[i].phase, TouchPhase::Moved);
        expectNear(t[i].location, Vec2{40, 40} + Vec2{240, 400} * (static_cast<float>(i) / 30));
    }
    EXPECT_EQ(t.back().phase, TouchPhase::Ended);
    expectNear(t.back().location, {280, 440});
}

TEST_F(HeadlessDriverTest, BackgroundAndForegroundCallTheHandlers) {
    start();
    driver.sound().playBackgroundMusic("BGM.ogg", true);
    driver.enterBackground();
    driver.enterBackground();  // sent once by a platform; a repeat is not passed on
    EXPECT_EQ(app.backgrounds, 1);
    EXPECT_TRUE(driver.isInBackground());
    EXPECT_TRUE(driver.sound().music().paused);

    const unsigned long before = driver.director().frameCount();
    driver.advance(1.0);  // the game stopped the loop: no frame reaches the director
    EXPECT_EQ(driver.director().frameCount(), before);

    driver.enterForeground();
    EXPECT_EQ(app.foregrounds, 1);
    EXPECT_TRUE(driver.sound().isBackgroundMusicPlaying());
    // Exactly 60 frames are added after the return, so the second spent in the background is not
    // made up for.
    driver.advance(1.0);
    EXPECT_EQ(driver.director().frameCount(), before + 60);
}

/// Counts the foreground notification.
class SurfaceWatcher : public engine::Ref {
public:
    void seen(engine::Ref*) { ++count; }
    int count = 0;
};

TEST_F(HeadlessDriverTest, RecreatingTheSurfacePostsTheForegroundNotification) {
    start();
    // The watcher lives on this test's stack while the notification centre is shared, so it has to
    // be removed before the test ends.
    SurfaceWatcher watcher;
    engine::NotificationCenter::instance().addObserver(&watcher, engine::objectSelector(&SurfaceWatcher::seen),
                                                       engine::kEventComeToForeground);
    driver.recreateSurface();
    EXPECT_EQ(watcher.count, 1);
    // A new surface is not a new launch: the notification is posted, but the launch handler does
    // not run again.
    EXPECT_EQ(app.launches, 1);
    engine::NotificationCenter::instance().removeAllObservers(&watcher);
}

TEST_F(HeadlessDriverTest, SnapshotTakesEffectsAndJavaCallsSinceTheLastOne) {
    driver.setLanguage("es");
    start();
    EXPECT_EQ(engine::Application::currentLanguage(), 5);
    driver.sound().setBackgroundMusicVolume(0.8f);
    driver.sound().playBackgroundMusic("BGM.ogg", true);
    driver.sound().playEffect("play button.ogg");
    engine::JavaSide::callStaticObjectMethod("com/quorvel/splashkin/splashkin", "mainScreenFalse",
                                             "()Lcom/quorvel/splashkin/splashkin;");
    engine::Application::openURL("admob1/2");
    engine::Application::messageBox("text", "title");

    // Taking a snapshot empties the lists of effects and Java calls, while the opened URLs keep
    // growing over the run. A caller that wants only the new URLs has to compare with the previous
    // snapshot.
    engine::ServiceSnapshot s = driver.takeSnapshot();
    EXPECT_EQ(s.music.file, "BGM.ogg");
    EXPECT_TRUE(s.music.playing);
    EXPECT_FLOAT_EQ(s.music.volume, 0.8f);
    EXPECT_EQ(s.effects, (std::vector<engine::StartedEffect>{{"play button.ogg", false}}));
    ASSERT_EQ(s.java.size(), 1u);
    EXPECT_EQ(s.java[0].method, "mainScreenFalse");
    EXPECT_EQ(s.urls, (std::vector<std::string>{"admob1/2"}));
    EXPECT_EQ(s.messages.size(), 1u);

    engine::ServiceSnapshot next = driver.takeSnapshot();
    EXPECT_TRUE(next.effects.empty());
    EXPECT_TRUE(next.java.empty());
    EXPECT_EQ(next.urls.size(), 1u);  // everything so far
}

using HeadlessOwnedAppTest = enginetest::EngineTest;

TEST_F(HeadlessOwnedAppTest, StopTearsTheRunDownAndTheOwnedApplicationGoes) {
    HeadlessDriver owned;
    TestApp* created = nullptr;
    // This form of start takes a factory and keeps the application it returns. The raw pointer is
    // noted before ownership moves to the driver, so it can be compared while the run lasts; stop
    // destroys the object, and the pointer is not used after that.
    ASSERT_TRUE(owned.start([&] {
        auto a = std::make_unique<TestApp>();
        created = a.get();
        return a;
    }, {320, 480}));
    EXPECT_EQ(engine::Application::instance(), created);
    owned.frame();
    ASSERT_NE(owned.runningScene(), nullptr);
    // Stop has to clear every shared trace of the run: the running scene, the application instance
    // and the director's view. Anything left would carry over into the next run in the same
    // process.
    owned.stop();
    EXPECT_EQ(owned.runningScene(), nullptr);
    EXPECT_EQ(engine::Application::instance(), nullptr);
    EXPECT_EQ(engine::Director::instance().openGLView(), nullptr);
    owned.stop();  // twice is fine
    owned.frame();  // and input or frames after it are ignored with a log line
    EXPECT_TRUE(logContains("frame before start ignored"));
}

}  // namespace
