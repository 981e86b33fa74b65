// The desktop platform in a real window on a private X server: frames reach the screen, and
// synthetic SDL events come out as the touches, keys, samples and life-cycle calls a device gives.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "desktop_xvfb.h"
#include "engine/EngineTest.h"
#include "engine/director/Director.h"
#include "engine/input/View.h"
#include "engine/nodes/EditBox.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/sdl/DesktopPlatform.h"
#include "engine/platform/openal/OpenAlAudioDevice.h"
#include "engine/platform/sdl/SdlRenderer.h"
#include "engine/services/Application.h"
#include "engine/services/SoundEngine.h"

namespace {

using namespace engine;

// The two colours differ by 160 in red and 180 in blue, far more than the tolerance of near(), so
// a pixel cannot match both and a swapped or mirrored frame is told from a correct one.
constexpr Color4B kRed{200, 40, 40, 255};
constexpr Color4B kBlue{40, 60, 220, 255};

/// What the test scene received, in order. Points are window points.
struct Seen {
    std::string what;
    std::vector<int> ids;
    std::vector<Vec2> points;
};

// Shared between a test, its ProbeApp and its ProbeLayer. The test sets launchResult, music and
// editBox before the run; the application and layer write the rest. The fixture owns it, so it
// outlives the scene that points to it. The platform pointer must be set before the run starts,
// because the life-cycle callbacks dereference it.
struct Probe {
    std::vector<Seen> seen;
    DesktopPlatform* platform = nullptr;
    bool launchResult = true;
    bool music = false;
    bool editBox = false;
    // Filled in by ProbeLayer::init when editBox is set, and null otherwise. The layer holds the
    // box as a child, so use this pointer from steps, while the scene is alive.
    EditBox* box = nullptr;
    int backgrounds = 0, foregrounds = 0;
    // The platform's frame counter as read at the two life-cycle calls. Equal values mean that no
    // frame was shown between them.
    unsigned long framesAtBackground = 0, framesAtForeground = 0;

    // Hands over what was recorded so far and leaves the list empty, so each step judges just the
    // events that arrived since the previous take().
    std::vector<Seen> take() {
        std::vector<Seen> out;
        out.swap(seen);
        return out;
    }
};

/// Red on the right, blue on the left: a frame that is neither blank nor mirrored.
class ProbeLayer : public LayerColor {
public:
    static ProbeLayer* create(Probe* probe) { return createAutoreleased<ProbeLayer>(probe); }
    bool init(Probe* probe) {
        if (!LayerColor::init(kRed)) return false;
        probe_ = probe;
        // The panel covers the left 160 of the 320 design units and the layer itself supplies the
        // red behind it. Hence a 320 pixel wide frame is blue at x = 80 and red at x = 240, the
        // columns the tests sample.
        addChild(LayerColor::create(kBlue, 160, 480));
        // Made on request, so the other tests keep the plain two-colour scene.
        if (probe->editBox) {
            probe->box = EditBox::create(Size(200, 40), nullptr);
            probe->box->setPosition(160, 400);
            probe->box->setInputMode(EditBoxInputMode::SingleLine);
            addChild(probe->box);
        }
        setTouchEnabled(true);
        setKeypadEnabled(true);
        setAccelerometerEnabled(true);
        return true;
    }
    void touchesBegan(const std::set<Touch*>& t) override { record("began", t); }
    void touchesMoved(const std::set<Touch*>& t) override { record("moved", t); }
    void touchesEnded(const std::set<Touch*>& t) override { record("ended", t); }
    void touchesCancelled(const std::set<Touch*>& t) override { record("cancelled", t); }
    void keyBackClicked() override { probe_->seen.push_back({"back", {}, {}}); }
    // Packs the three axes into two points: x and y in the first, z as the x of the second. The
    // shake test unpacks them in the same way.
    void didAccelerate(const Acceleration& a) override {
        probe_->seen.push_back({"accel", {}, {Vec2(float(a.x), float(a.y)), Vec2(float(a.z), 0)}});
    }

private:
    void record(const char* what, const std::set<Touch*>& touches) {
        // The set is ordered by pointer, which changes from run to run. Sorting by id gives a
        // stable order, and ids[i] and points[i] then describe the same finger. One call makes one
        // Seen, so fingers delivered together stay together in the record.
        std::vector<Touch*> sorted(touches.begin(), touches.end());
        std::sort(sorted.begin(), sorted.end(), [](Touch* a, Touch* b) { return a->id() < b->id(); });
        Seen s{what, {}, {}};
        for (Touch* t : sorted) {
            s.ids.push_back(t->id());
            s.points.push_back(t->location());
        }
        probe_->seen.push_back(s);
    }
    Probe* probe_ = nullptr;
};

// Stands in for the game: it builds the probe scene at launch and turns the life-cycle calls into
// counters in the Probe. It keeps a reference, so the Probe must outlive it.
class ProbeApp : public Application {
public:
    explicit ProbeApp(Probe& probe) : probe_(probe) {}
    bool applicationDidFinishLaunching() override {
        Director& d = Director::instance();
        // The design size has the same 2:3 shape as the frames used here, so NoBorder cuts nothing
        // off. A 320x480 frame has one pixel per design unit; a 2000x3000 frame has 6.25 both
        // ways.
        d.openGLView()->setDesignResolutionSize(320, 480, ResolutionPolicy::NoBorder);
        Scene* scene = Scene::create();
        scene->addChild(ProbeLayer::create(&probe_));
        d.runWithScene(scene);
        // Started during launch, so the music can be expected to sound by the first step.
        if (probe_.music) SoundEngine::instance().playBackgroundMusic("BGM.ogg", true);
        // Returned last: a launch told to fail has still built and run its scene.
        return probe_.launchResult;
    }
    void applicationDidEnterBackground() override {
        ++probe_.backgrounds;
        // Read before the animation stops here, and before it starts again in the foreground call,
        // so the difference between the two values is the number of frames shown while in the
        // background.
        probe_.framesAtBackground = probe_.platform->framesShown();
        Director::instance().stopAnimation();
        SoundEngine::instance().pauseBackgroundMusic();
    }
    void applicationWillEnterForeground() override {
        ++probe_.foregrounds;
        probe_.framesAtForeground = probe_.platform->framesShown();
        Director::instance().startAnimation();
        SoundEngine::instance().resumeBackgroundMusic();
    }

private:
    Probe& probe_;
};

// Synthetic events, as SDL would deliver them for this window ----------------------------------

void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

// Queues one button event at a window point, origin top left. SDL_PushEvent copies the event and
// returns 1 when it was added, so nothing reaches the game until the platform next reads the
// queue. The `which` argument lets a test pose as SDL's touch-made mouse.
void mouseButton(DesktopPlatform& p, bool down, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = p.windowId();
    e.button.which = which;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    push(e);
}

// Fills in just the position. The button state in the event stays zero, so a drag has to be
// recognised from an earlier press, not from the motion itself.
void mouseMove(DesktopPlatform& p, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = p.windowId();
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    push(e);
}

// The modifier field stays zero, and a pushed event does not change SDL's own keyboard state. Ctrl
// therefore shows through its own down and up events alone.
void key(DesktopPlatform& p, SDL_Keycode sym, bool down = true, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = p.windowId();
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = sym;
    // Derived from the symbol under the current layout, so the two codes in the event agree
    // whichever one is read.
    e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    push(e);
}

void text(DesktopPlatform& p, const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = p.windowId();
    // The event holds a fixed array; SDL_strlcpy cuts longer text to fit and keeps the terminator.
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    push(e);
}

// Queues the notice without touching the real window: a pushed MINIMIZED leaves the window where
// it is on the X server.
void windowEvent(DesktopPlatform& p, Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = p.windowId();
    e.window.event = what;
    push(e);
}

// SDL gives finger positions as fractions of the window from 0 to 1, so (0.25, 0.5) on a 320x480
// window is the point (80, 240). The device and finger ids are SDL's; the game is expected to see
// small ids of the platform's choosing instead.
void finger(DesktopPlatform& p, Uint32 type, SDL_TouchID device, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.pressure = 1;
    e.tfinger.windowID = p.windowId();
    push(e);
}

/// Where the game sees a window point of SDL's (window coordinates, origin top left).
Vec2 gamePoint(DesktopPlatform& p, float x, float y) {
    // Two stages: the window point goes through the letterbox to a frame pixel, then the view
    // turns that into a game point. Both use the platform's own conversions, so tests built on
    // this check which events arrive and in what order; the letterbox test pins the first stage
    // with plain numbers.
    return p.view()->convertToGL(p.windowToFramePixels(x, y));
}

// For points that are already frame pixels, such as a mirrored finger or one held at the frame's
// edge; sending them through the window stage would scale them twice.
Vec2 gamePointOfFramePixel(DesktopPlatform& p, Vec2 pixel) { return p.view()->convertToGL(pixel); }

/// One expected touch event of the probe.
struct WantTouches {
    const char* what;
    std::vector<int> ids;
    std::vector<Vec2> points;
};

// Compares the record event by event, with ids exact and points within 0.01. The size assertions
// come first because the loops index both lists. A failed ASSERT leaves just this function, so a
// caller that indexes `seen` afterwards needs a check of its own.
void expectTouches(const std::vector<Seen>& seen, const std::vector<WantTouches>& want) {
    ASSERT_EQ(seen.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(seen[i].what, want[i].what) << i;
        EXPECT_EQ(seen[i].ids, want[i].ids) << i;
        ASSERT_EQ(seen[i].points.size(), want[i].points.size()) << i;
        for (size_t k = 0; k < want[i].points.size(); ++k) {
            EXPECT_NEAR(seen[i].points[k].x, want[i].points[k].x, 0.01) << i;
            EXPECT_NEAR(seen[i].points[k].y, want[i].points[k].y, 0.01) << i;
        }
    }
}

// Compares red, green and blue separately and ignores alpha. With the default tolerance a red of
// 200 accepts 188 to 212, which leaves room for rounding in drawing and in the screenshot.
bool near(Color4B c, Color4B want, int tolerance = 12) {
    return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
           std::abs(c.b - want.b) <= tolerance;
}

using Step = std::function<void(DesktopPlatform&)>;

// Runs the probe application on a private X server. The server is shared by a suite, while
// googletest builds a new fixture for each test, so options_ and probe_ start fresh. A test
// adjusts both and then calls run().
class DesktopPlatformTest : public enginetest::EngineTest {
protected:
    // Googletest calls this once for each suite, those of the derived typed fixture included.
    // Suites run one after another, so a single static pointer serves them in turn.
    static void SetUpTestSuite() { xvfb_ = new desktoptest::Xvfb(); }
    static void TearDownTestSuite() {
        delete xvfb_;
        xvfb_ = nullptr;
    }
    void SetUp() override {
        // Has to be set before OpenAL is first used, because OpenAL Soft picks its driver from it.
        // The null driver plays into nothing, so the sound tests need no sound card.
        setenv("ALSOFT_DRIVERS", "null", 1);
        EngineTest::SetUp();
        // A fatal failure in SetUp makes googletest skip the test body, so no test opens a window
        // without a server. The message allows for a null pointer as well as a server that failed
        // to start.
        ASSERT_TRUE(xvfb_ && xvfb_->ok()) << (xvfb_ ? xvfb_->error() : "no X server");
        // Equal to the design size, so unless a test changes it one window point, one frame pixel
        // and one game unit have the same length.
        options_.frameSize = {320, 480};
        // Defaults for tests about neither sound nor the hint. A test that wants them changes the
        // options before run(), which constructs the platform from them.
        options_.sound = false;
        options_.showHelpHint = false;
        options_.assetDirectory = SPLASHKIN_DEFAULT_ASSET_DIR;
    }
    void TearDown() override {
        // The sound engine is a singleton, so a device set during one test would otherwise carry
        // over into the next.
        SoundEngine::instance().setDevice(nullptr);
        EngineTest::TearDown();
    }

    /// Runs the probe application; each step runs after one frame has been shown, so events a
    /// step pushes are handled before the next frame and seen by the step after it.
    int run(std::vector<Step> steps) {
        // The hook below refers to this counter and to the step list, both local to this call, so
        // it serves just the platform.run() made here.
        size_t next = 0;
        options_.onFrame = [&](DesktopPlatform& p) {
            // The return value tells the platform whether to go on. With three steps it is true
            // after the first and second and false after the third, so the run lasts three frames.
            // Events pushed by the last step have no later step to check them.
            if (next < steps.size()) steps[next++](p);
            return next < steps.size();
        };
        DesktopPlatform platform(options_);
        // Set before the run, as the application's callbacks read it, and cleared afterwards
        // because the platform is destroyed when this function returns.
        probe_.platform = &platform;
        // The platform calls the factory and receives ownership of the application, which lets the
        // tests check that it is gone once the run is over.
        const int rc = platform.run([this] { return std::make_unique<ProbeApp>(probe_); });
        probe_.platform = nullptr;
        // Expectations live inside the steps, so a run that stopped early would pass without
        // having checked them. This count turns that into a failure.
        EXPECT_EQ(next, steps.size()) << "the run ended before its steps did";
        return rc;
    }

    static desktoptest::Xvfb* xvfb_;
    DesktopOptions options_;
    Probe probe_;
};

desktoptest::Xvfb* DesktopPlatformTest::xvfb_ = nullptr;

/// The same drawn by SDL's renderer and by the GL ES 2 one (in an ES 2 context on the window).
/// Typed, not value-parameterised, so that the cases run with the other window tests, before
/// any test of the program has started SDL's video off screen.
struct SdlDrawn {
    static constexpr bool kGles2 = false;
};
struct Gles2Drawn {
    static constexpr bool kGles2 = true;
};
// Each typed test runs once per renderer. The base class depends on the template parameter, which
// is why the tests reach its members through `this->`.
template <class Drawn>
class DesktopRendererTest : public DesktopPlatformTest {
protected:
    void SetUp() override {
        DesktopPlatformTest::SetUp();
        // Set after the base SetUp and before the test calls run(), where the platform is
        // constructed from the options.
        options_.gles2 = Drawn::kGles2;
    }
};
// Googletest asks this for the ending of each suite's name, so results read Sdl and Gles2 instead
// of 0 and 1.
struct RendererName {
    template <class Drawn>
    static std::string GetName(int) {
        return Drawn::kGles2 ? "Gles2" : "Sdl";
    }
};
using Renderers = ::testing::Types<SdlDrawn, Gles2Drawn>;
TYPED_TEST_SUITE(DesktopRendererTest, Renderers, RendererName);

// Window and frames ---------------------------------------------------------------------------

TYPED_TEST(DesktopRendererTest, TheWindowShowsTheGameFrameOnTheScreen) {
    // Off by default in the fixture; the search of the bottom rows below needs it.
    this->options_.showHelpHint = true;
    const int rc = this->run({
        [](DesktopPlatform&) {},
        [](DesktopPlatform&) {},
        [&](DesktopPlatform& p) {
            ASSERT_NE(p.window(), nullptr);
            // Exactly one of the two drawing objects may exist, according to the renderer under
            // test.
            EXPECT_EQ(p.gles2Window() != nullptr, TypeParam::kGles2);
            EXPECT_EQ(p.renderer() != nullptr, !TypeParam::kGles2);
            // Steps run after a frame has been shown, so the third step follows at least three
            // frames.
            EXPECT_GE(p.framesShown(), 3u);
            EXPECT_EQ(p.view()->frameSize(), Size(320, 480));
            // The captured frame is checked before the screenshot from the X server. If this
            // passes and the screenshot fails, the game drew correctly and the fault lies in
            // bringing the frame to the window.
            auto frame = p.captureFrame();
            ASSERT_TRUE(frame);
            ASSERT_EQ(frame->width(), 320);
            EXPECT_TRUE(near(frame->pixelAt(80, 240), kBlue));
            EXPECT_TRUE(near(frame->pixelAt(240, 240), kRed));

            auto screen = desktoptest::screenshotWindow(p.window());
            ASSERT_TRUE(screen) << "no screenshot from the X server";
            ASSERT_EQ(screen->width(), 320);
            ASSERT_EQ(screen->height(), 480);
            EXPECT_TRUE(near(screen->pixelAt(80, 240), kBlue)) << "the screen is not showing the frame";
            EXPECT_TRUE(near(screen->pixelAt(240, 240), kRed));
            // The hint at the bottom is drawn over the game.
            bool hint = false;
            // Walks down column 160 through the bottom 80 rows and stops at the first pixel that
            // is neither game colour. One such pixel is enough, since the scene itself has just
            // those two.
            for (int y = 400; y < 480 && !hint; ++y)
                hint = !near(screen->pixelAt(160, y), kRed) && !near(screen->pixelAt(160, y), kBlue);
            EXPECT_TRUE(hint) << "no key hint over the frame";
            EXPECT_TRUE(p.overlay().hintShowing(p.now()));
        },
    });
    EXPECT_EQ(rc, 0);
    // Checked after run() has returned, when the platform object has been destroyed as well.
    EXPECT_EQ(Director::instance().openGLView(), nullptr) << "the view outlived the run";
    EXPECT_EQ(Application::instance(), nullptr) << "the application outlived the run";
}

// The frame is the phone's screen: a window of any size shows all of it, letterboxed, and the
// pointer reaches the frame through the letterbox.
TYPED_TEST(DesktopRendererTest, TheWholeFrameShowsLetterboxedAtAnyWindowSize) {
    // The same 2:3 shape as the design but larger than the X screen, so the window has to be
    // smaller than the frame and the two sizes cannot be mistaken for each other.
    this->options_.frameSize = {2000, 3000};
    // Repeated after each resize: the frame and the drawing size must not follow the window. The
    // samples at x = 500 and 1500 are design columns 80 and 240 times 6.25.
    auto expectFrameUnchanged = [](DesktopPlatform& p) {
        EXPECT_EQ(p.view()->frameSize(), Size(2000, 3000));
        EXPECT_EQ(p.drawingSize(), Size(2000, 3000));
        auto frame = p.captureFrame();
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->width(), 2000);
        EXPECT_TRUE(near(frame->pixelAt(500, 1500), kBlue));
        EXPECT_TRUE(near(frame->pixelAt(1500, 1500), kRed));
    };
    // The window's screenshot: bars of `bar` pixels on the left and right, the frame between.
    auto expectBars = [](DesktopPlatform& p, int w, int h, int bar) {
        auto screen = desktoptest::screenshotWindow(p.window());
        ASSERT_TRUE(screen) << "no screenshot from the X server";
        ASSERT_EQ(screen->width(), w);
        const Color4B black{0, 0, 0, 255};
        // Samples the middle of each bar, then points 4 pixels inside the frame's edges. For a
        // width of 400 and bars of 33 that is x = 16 and 384 for black, 37 for blue and 363 for
        // red. The top and bottom samples lie 8 pixels either side of the middle, where blue meets
        // red.
        EXPECT_TRUE(near(screen->pixelAt(bar / 2, h / 2), black)) << "no bar on the left";
        EXPECT_TRUE(near(screen->pixelAt(w - bar / 2, h / 2), black)) << "no bar on the right";
        EXPECT_TRUE(near(screen->pixelAt(bar + 4, h / 2), kBlue)) << "the frame's left edge is cut";
        EXPECT_TRUE(near(screen->pixelAt(w - bar - 4, h / 2), kRed)) << "the frame's right edge is cut";
        EXPECT_TRUE(near(screen->pixelAt(w / 2 - 8, 2), kBlue)) << "the frame's top is cut";
        EXPECT_TRUE(near(screen->pixelAt(w / 2 + 8, h - 3), kRed)) << "the frame's bottom is cut";
    };
    this->run({
        [&](DesktopPlatform& p) {
            int w = 0, h = 0;
            SDL_GetWindowSize(p.window(), &w, &h);
            EXPECT_LE(h, 768);
            EXPECT_NEAR(double(w) / h, 2.0 / 3.0, 0.01);
            expectFrameUnchanged(p);
            // The X server carries out the resize on its own time, so the result is checked two
            // steps later; the empty step in between gives it another frame to arrive and be
            // drawn.
            SDL_SetWindowSize(p.window(), 400, 500);
        },
        [](DesktopPlatform&) {},
        [&](DesktopPlatform& p) {
            int w = 0, h = 0;
            SDL_GetWindowSize(p.window(), &w, &h);
            ASSERT_EQ(w, 400) << "the X server did not resize the window";
            expectFrameUnchanged(p);
            const Rect area = p.frameArea();
            // The height decides the scale: 500 / 3000 is 1/6, so the frame is 333.33 wide and
            // each bar is (400 - 333.33) / 2 = 33.33. The screenshot check uses the whole number
            // 33.
            EXPECT_NEAR(area.minX(), (400 - 2000.0f / 6) / 2, 0.01);
            EXPECT_NEAR(area.size.height, 500, 0.01);
            expectBars(p, 400, 500, 33);
            // Window points to frame pixels through the letterbox, both ways round the bars.
            const Vec2 middle = p.windowToFramePixels(200, 250);
            EXPECT_NEAR(middle.x, 1000, 0.5);
            EXPECT_NEAR(middle.y, 1500, 0.5);
            // The right end of the frame area, 366.67, must give the frame's full width: 333.33 *
            // 6 = 2000.
            const Vec2 corner = p.windowToFramePixels(area.maxX(), 0);
            EXPECT_NEAR(corner.x, 2000, 0.5);
            EXPECT_NEAR(corner.y, 0, 0.5);
            // A press on a bar is off the phone's screen; a drag from the frame onto one stays on
            // the frame's edge.
            mouseButton(p, true, 10, 250);
            mouseButton(p, false, 10, 250);
            // This press is inside the frame, at frame pixel (100 - 33.33) * 6 = 400. The drag
            // then goes to x = 5, on the bar, where the finger is held at frame pixel 0 until its
            // release.
            mouseButton(p, true, 100, 250);
            mouseMove(p, 5, 250);
            mouseButton(p, false, 5, 250);
            // 0.01 of the 400 wide window is x = 4, on the bar, while the second finger at 0.5
            // lands on frame pixel 1000.
            finger(p, SDL_FINGERDOWN, 3, 7, 0.01f, 0.5f);  // on the left bar
            finger(p, SDL_FINGERUP, 3, 7, 0.01f, 0.5f);
            finger(p, SDL_FINGERDOWN, 3, 8, 0.5f, 0.5f);
            finger(p, SDL_FINGERUP, 3, 8, 0.5f, 0.5f);
        },
        [&](DesktopPlatform& p) {
            // Where the drag onto the bar should stop: the frame's left edge at the height of the
            // press. The five expected events leave no room for the mouse press or the finger that
            // began on the bar, nor for their releases.
            const Vec2 left = gamePointOfFramePixel(p, {0, 1500});
            expectTouches(this->probe_.take(),
                          {
                              {"began", {DesktopPlatform::kMouseFinger}, {gamePoint(p, 100, 250)}},
                              {"moved", {DesktopPlatform::kMouseFinger}, {left}},
                              {"ended", {DesktopPlatform::kMouseFinger}, {left}},
                              {"began", {DesktopPlatform::kFirstScreenFinger}, {gamePointOfFramePixel(p, {1000, 1500})}},
                              {"ended", {DesktopPlatform::kFirstScreenFinger}, {gamePointOfFramePixel(p, {1000, 1500})}},
                          });
            // A wide window, as when maximised: bars on the sides again, the frame whole.
            SDL_SetWindowPosition(p.window(), 0, 0);  // a window reaching past the screen cannot be read
            SDL_SetWindowSize(p.window(), 900, 600);
        },
        [](DesktopPlatform&) {},
        [&](DesktopPlatform& p) {
            int w = 0, h = 0;
            SDL_GetWindowSize(p.window(), &w, &h);
            ASSERT_EQ(w, 900) << "the X server did not resize the window";
            expectFrameUnchanged(p);
            // Now 600 / 3000 gives a scale of 0.2 and a frame 400 wide, so each bar is (900 - 400)
            // / 2 = 250.
            expectBars(p, 900, 600, 250);
        },
    });
}

// Calls static functions, so it needs neither a window nor the fixture.
TEST(DesktopWindowSize, FitsTheUsableScreenKeepingTheAspect) {
    struct Case {
        Size frame, screen, want;
    };
    // The tighter of the two ratios scales both sides, and fractions are dropped: 706 / 960 of 640
    // is 470.67, expected as 470. In the third row the width decides, at 1000 / 2000, so the
    // height halves too. A size of zero on the frame or the screen must not end in an empty
    // window.
    const Case cases[] = {
        {{640, 960}, {1920, 1080}, {640, 960}},    // fits: unchanged
        {{640, 960}, {1024, 706}, {470, 706}},     // too tall
        {{2000, 1000}, {1000, 1000}, {1000, 500}},  // too wide
        {{640, 960}, {0, 0}, {640, 960}},          // no screen known
        {{0, 960}, {1000, 1000}, {640, 960}},      // no frame: the default
    };
    for (const Case& c : cases) {
        const Size got = DesktopPlatform::fitWindowSize(c.frame, c.screen);
        EXPECT_EQ(got, c.want) << c.frame.width << "x" << c.frame.height << " on " << c.screen.width;
    }
    // A mirrored point is twice the pivot minus the point: 2 * 160 - 100 = 220 and 2 * 240 - 50 =
    // 430. A point on the pivot stays where it is.
    EXPECT_EQ(DesktopPlatform::mirrored({100, 50}, {160, 240}), Vec2(220, 430));
    EXPECT_EQ(DesktopPlatform::mirrored({100, 50}, {100, 50}), Vec2(100, 50));
}

TEST_F(DesktopPlatformTest, AFailedLaunchEndsTheRunWithAnError) {
    probe_.launchResult = false;
    // Built here instead of through run(), which would report steps that a failed launch does not
    // reach, and because the same platform is run a second time below.
    DesktopPlatform platform(options_);
    probe_.platform = &platform;
    EXPECT_EQ(platform.run([this] { return std::make_unique<ProbeApp>(probe_); }), 1);
    // An empty factory gives the same code as a failed launch; the log line is what tells the two
    // apart.
    EXPECT_EQ(platform.run(nullptr), 1);
    EXPECT_TRUE(logContains("no application"));
}

TEST_F(DesktopPlatformTest, ClosingTheWindowEndsTheRun) {
    options_.onFrame = [](DesktopPlatform& p) {
        // Pushed from the hook after the second frame. The event must be handled before a third is
        // shown, which the final count of 2 confirms.
        if (p.framesShown() == 2) windowEvent(p, SDL_WINDOWEVENT_CLOSE);
        // An upper limit: if the close were ignored, the run would still end and the frame count
        // would fail, instead of the test hanging.
        return p.framesShown() < 100;
    };
    DesktopPlatform platform(options_);
    probe_.platform = &platform;
    EXPECT_EQ(platform.run([this] { return std::make_unique<ProbeApp>(probe_); }), 0);
    EXPECT_EQ(platform.framesShown(), 2u);
}

// Input ----------------------------------------------------------------------------------------

TEST_F(DesktopPlatformTest, TheLeftMouseButtonIsOneFinger) {
    run({
        [](DesktopPlatform& p) {
            mouseMove(p, 10, 10);  // no button: no touch
            mouseButton(p, true, 80, 120);
            mouseMove(p, 90, 140);
            mouseMove(p, 100, 160);
            // Pushed in the middle of the drag, so it also shows that another button neither ends
            // nor moves the finger.
            mouseButton(p, true, 5, 5, SDL_BUTTON_RIGHT);  // other buttons are not fingers
            mouseButton(p, false, 100, 160);
            // SDL marks a mouse event it made from a touch with this id. The same touch also
            // arrives as a finger event, so counting both would give the game two fingers for one.
            mouseButton(p, true, 50, 50, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);  // a touch SDL turned into a click
        },
        [&](DesktopPlatform& p) {
            const auto seen = probe_.take();
            // Seven events were pushed; the hover, the right button and the touch-made click must
            // leave nothing, which makes four.
            ASSERT_EQ(seen.size(), 4u);
            const char* phases[] = {"began", "moved", "moved", "ended"};
            const Vec2 at[] = {gamePoint(p, 80, 120), gamePoint(p, 90, 140), gamePoint(p, 100, 160),
                               gamePoint(p, 100, 160)};
            for (size_t i = 0; i < 4; ++i) {
                EXPECT_EQ(seen[i].what, phases[i]);
                EXPECT_EQ(seen[i].ids, std::vector<int>{DesktopPlatform::kMouseFinger});
                ASSERT_EQ(seen[i].points.size(), 1u);
                EXPECT_NEAR(seen[i].points[0].x, at[i].x, 0.01);
                EXPECT_NEAR(seen[i].points[0].y, at[i].y, 0.01);
            }
            // Window y runs down, the game's y up.
            EXPECT_GT(seen[0].points[0].y, seen[2].points[0].y);
        },
    });
}

// Traced in window points: with the pivot at the centre (160, 240), the press at (100, 100) puts
// the second finger at (220, 380), and the move to (120, 90) takes it to (200, 390).
TEST_F(DesktopPlatformTest, CtrlWithTheMouseAddsAMirroredSecondFinger) {
    run({
        [](DesktopPlatform& p) {
            key(p, SDLK_LCTRL);  // no pointer seen yet: the pivot is the frame's centre
            mouseButton(p, true, 100, 100);
            mouseMove(p, 120, 90);
            key(p, SDLK_LCTRL, false);  // let go mid-drag: the second finger lifts
            mouseMove(p, 130, 80);
            // In the middle of a drag the pivot is the point of the press, (100, 100), not the
            // pointer's present place. The finger at (130, 80) therefore gets its mirror at (70,
            // 120).
            key(p, SDLK_RCTRL);  // and presses again: it comes back, mirrored around the press
            // Ctrl is still held, so this one release lifts both fingers in a single event.
            mouseButton(p, false, 130, 80);
        },
        [&](DesktopPlatform& p) {
            const Size frame = p.view()->frameSize();
            const Vec2 centre{frame.width / 2, frame.height / 2};
            const Vec2 press = p.windowToFramePixels(100, 100);
            // Mirrors in frame pixels and converts the result to a game point last, so the pivot
            // has to be given in frame pixels too.
            auto mirror = [&](float x, float y, Vec2 pivot) {
                return gamePointOfFramePixel(p, DesktopPlatform::mirrored(p.windowToFramePixels(x, y), pivot));
            };
            const auto seen = probe_.take();
            // Id 1 follows the pointer and id 2 is its mirror. When Ctrl is let go, finger 2 ends
            // where it last was, mirrored from (120, 90), and the next move carries finger 1
            // alone.
            expectTouches(seen, {
                                    {"began", {1, 2}, {gamePoint(p, 100, 100), mirror(100, 100, centre)}},
                                    {"moved", {1, 2}, {gamePoint(p, 120, 90), mirror(120, 90, centre)}},
                                    {"ended", {2}, {mirror(120, 90, centre)}},
                                    {"moved", {1}, {gamePoint(p, 130, 80)}},
                                    {"began", {2}, {mirror(130, 80, press)}},
                                    {"ended", {1, 2}, {gamePoint(p, 130, 80), mirror(130, 80, press)}},
                                });
            // expectTouches returns to this step even after a failed assertion, so the list is
            // checked again before it is indexed.
            ASSERT_FALSE(seen.empty());
            // Mirrored around the centre: the two fingers' midpoint is the window's centre.
            const Vec2 mid = (seen[0].points[0] + seen[0].points[1]) * 0.5f;
            EXPECT_NEAR(mid.x, 160, 0.01);
            EXPECT_NEAR(mid.y, 240, 0.01);
        },
    });
}

TEST_F(DesktopPlatformTest, TheMirroredFingerTurnsAroundWhereThePointerWasWhenCtrlWentDown) {
    // Hold Ctrl over a point, press beside it and go round it: a twist about that point; go out
    // from it: a pinch. The pivot stays while Ctrl is held, and a new Ctrl press sets a new one.
    run({
        [](DesktopPlatform& p) {
            mouseMove(p, 200, 100);  // hovering, no button
            key(p, SDLK_LCTRL);
            // The pivot is (200, 100), so the fingers start at x = 220 and 180, 40 apart. The next
            // move puts them at y = 120 and 80, still 40 apart, and the one after at x = 240 and
            // 160, 80 apart.
            mouseButton(p, true, 220, 100);
            mouseMove(p, 200, 120);  // a quarter turn round the pivot (a twist)
            mouseMove(p, 240, 100);  // and out: twice as far (a pinch)
            mouseButton(p, false, 240, 100);
            key(p, SDLK_LCTRL, false);
            // A move with neither Ctrl nor a button held makes no touch, but it sets where the
            // next Ctrl press takes its pivot. The press at (60, 60) then has its mirror at (40,
            // 60).
            mouseMove(p, 50, 60);
            key(p, SDLK_LCTRL);
            mouseButton(p, true, 60, 60);
            mouseButton(p, false, 60, 60);
            key(p, SDLK_LCTRL, false);
        },
        [&](DesktopPlatform& p) {
            const auto seen = probe_.take();
            // Began, two moves and ended for the first press, then began and ended for the second,
            // so seen[4] is the start of the second press. Ctrl and hovering add nothing by
            // themselves.
            ASSERT_EQ(seen.size(), 6u);
            const Vec2 pivot = gamePoint(p, 200, 100);
            // The 20 point radius, measured in game units so that it can be compared with recorded
            // points. The fingers lie on opposite sides of the pivot, hence twice the radius
            // between them, and four times once the pointer is twice as far out.
            const float r0 = gamePoint(p, 220, 100).x - pivot.x;
            struct Want {
                size_t event;
                float distance;  // between the two fingers, in window points
            };
            for (const Want& w : {Want{0, 2 * r0}, Want{1, 2 * std::abs(gamePoint(p, 200, 120).y - pivot.y)},
                                  Want{2, 4 * r0}}) {
                // Checked before both points are read; an event with one finger would otherwise be
                // indexed past its end.
                ASSERT_EQ(seen[w.event].points.size(), 2u) << w.event;
                const Vec2 a = seen[w.event].points[0], b = seen[w.event].points[1];
                EXPECT_NEAR((a + b).x / 2, pivot.x, 0.01) << w.event;
                EXPECT_NEAR((a + b).y / 2, pivot.y, 0.01) << w.event;
                EXPECT_NEAR((a - b).length(), w.distance, 0.02) << w.event;
            }
            // The quarter turn: the first finger went from the pivot's right to below it (window y
            // runs down), the second from its left to above it.
            EXPECT_NEAR(seen[1].points[0].x, pivot.x, 0.01);
            EXPECT_LT(seen[1].points[0].y, pivot.y);
            EXPECT_GT(seen[1].points[1].y, pivot.y);
            // The second press mirrors around the new pivot.
            const Vec2 second = gamePoint(p, 50, 60);
            ASSERT_EQ(seen[4].points.size(), 2u);
            EXPECT_NEAR((seen[4].points[0] + seen[4].points[1]).x / 2, second.x, 0.01);
            EXPECT_NEAR((seen[4].points[0] + seen[4].points[1]).y / 2, second.y, 0.01);
        },
    });
}

TEST_F(DesktopPlatformTest, TouchScreenFingersAreTouchesOfTheirOwn) {
    run({
        [](DesktopPlatform& p) {
            // The ids 1001 to 1003 are far from the game's, which shows that they are mapped and
            // not passed on.
            finger(p, SDL_FINGERDOWN, 3, 1001, 0.25f, 0.5f);
            finger(p, SDL_FINGERDOWN, 3, 1002, 0.75f, 0.25f);
            finger(p, SDL_FINGERMOTION, 3, 1001, 0.3f, 0.5f);
            finger(p, SDL_FINGERUP, 3, 1001, 0.3f, 0.5f);
            finger(p, SDL_FINGERDOWN, 3, 1003, 0.5f, 0.5f);            // takes the freed id
            finger(p, SDL_FINGERMOTION, 3, 4242, 0.5f, 0.5f);          // never went down
            finger(p, SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 1, 0.1f, 0.1f);  // a click SDL made a touch
        },
        [&](DesktopPlatform& p) {
            const auto seen = probe_.take();
            // Seven events were pushed. The motion of the unknown finger 4242 and the touch SDL
            // made from the mouse must be dropped, the latter because the mouse event already
            // counts.
            ASSERT_EQ(seen.size(), 5u);
            const int first = DesktopPlatform::kFirstScreenFinger;
            EXPECT_EQ(seen[0].what, "began");
            EXPECT_EQ(seen[0].ids, std::vector<int>{first});
            // 0.25 * 320 is 80 and 0.5 * 480 is 240; after the move, 0.3 * 320 is 96.
            EXPECT_NEAR(seen[0].points[0].x, gamePointOfFramePixel(p, {80, 240}).x, 0.01);
            EXPECT_NEAR(seen[0].points[0].y, gamePointOfFramePixel(p, {80, 240}).y, 0.01);
            EXPECT_EQ(seen[1].ids, std::vector<int>{first + 1});
            EXPECT_EQ(seen[2].what, "moved");
            EXPECT_NEAR(seen[2].points[0].x, gamePointOfFramePixel(p, {96, 240}).x, 0.01);
            EXPECT_EQ(seen[3].what, "ended");
            EXPECT_EQ(seen[3].ids, std::vector<int>{first});
            EXPECT_EQ(seen[4].what, "began");
            // Finger 1002 is still down and holds first + 1, so the new finger takes the id that
            // the lift of 1001 gave back, not first + 2.
            EXPECT_EQ(seen[4].ids, std::vector<int>{first});
        },
    });
}

TEST_F(DesktopPlatformTest, ScreenFingersMoveTogetherInOneEventAsOnADevice) {
    // A pinch on a touch screen: SDL reports each finger's motion on its own; the game must see
    // one move holding both fingers, or no two-finger gesture could ever be recognised.
    run({
        [](DesktopPlatform& p) {
            finger(p, SDL_FINGERDOWN, 3, 1001, 0.4f, 0.5f);
            finger(p, SDL_FINGERDOWN, 3, 1002, 0.6f, 0.5f);
            // The two motions stand next to each other in the queue and must come out as one
            // "moved" with both fingers at their new places.
            finger(p, SDL_FINGERMOTION, 3, 1001, 0.3f, 0.5f);
            finger(p, SDL_FINGERMOTION, 3, 1002, 0.7f, 0.5f);
        },
        [](DesktopPlatform& p) {
            // The resting finger is still listed in the move, at its old 0.3, so the game receives
            // the full set of fingers.
            finger(p, SDL_FINGERMOTION, 3, 1002, 0.8f, 0.5f);  // one finger moves, the other rests
            // The lift must push out the waiting motion first. Gathering motions past it would
            // merge the later move of 1001 into the earlier one and report a finger that is
            // already gone.
            finger(p, SDL_FINGERUP, 3, 1002, 0.8f, 0.5f);      // its lift comes after the move
            finger(p, SDL_FINGERMOTION, 3, 1001, 0.25f, 0.5f);
        },
        [&](DesktopPlatform& p) {
            const int first = DesktopPlatform::kFirstScreenFinger;
            const Size frame = p.view()->frameSize();
            auto at = [&](float x, float y) { return gamePointOfFramePixel(p, {x * frame.width, y * frame.height}); };
            expectTouches(probe_.take(), {
                                             {"began", {first}, {at(0.4f, 0.5f)}},
                                             {"began", {first + 1}, {at(0.6f, 0.5f)}},
                                             {"moved", {first, first + 1}, {at(0.3f, 0.5f), at(0.7f, 0.5f)}},
                                             {"moved", {first, first + 1}, {at(0.3f, 0.5f), at(0.8f, 0.5f)}},
                                             {"ended", {first + 1}, {at(0.8f, 0.5f)}},
                                             {"moved", {first}, {at(0.25f, 0.5f)}},
                                         });
        },
    });
}

TEST_F(DesktopPlatformTest, BackShakeAndHomeKeys) {
    int homes = 0;
    // Set before run(), as the platform is constructed from the options. It counts calls, because
    // a home key leaves no trace in the scene.
    options_.onHomeKey = [&] { ++homes; };
    run({
        [](DesktopPlatform& p) {
            key(p, SDLK_ESCAPE);
            key(p, SDLK_ESCAPE, true, true);  // held down: not again
            key(p, SDLK_BACKSPACE);
            key(p, SDLK_F2);
            key(p, SDLK_s);
            key(p, SDLK_HOME);
            key(p, SDLK_F3);
            key(p, SDLK_F3, true, true);
        },
        [&](DesktopPlatform&) {
            const auto seen = probe_.take();
            // Two back keys, from Escape and Backspace, then two shakes, from F2 and S. The
            // repeated Escape adds nothing, and Home and F3 are counted in `homes` instead.
            ASSERT_EQ(seen.size(), 4u);
            EXPECT_EQ(seen[0].what, "back");
            EXPECT_EQ(seen[1].what, "back");
            for (size_t i : {2u, 3u}) {
                EXPECT_EQ(seen[i].what, "accel");
                // An exact comparison will do, as 2 and 0 have exact float values. The next line
                // checks that z, stored as the second point's x, is zero too.
                EXPECT_EQ(seen[i].points[0], Vec2(2, 0)) << "a shake is one 2 g sample on x";
                EXPECT_EQ(seen[i].points[1].x, 0);
            }
            EXPECT_EQ(homes, 2);
        },
    });
}

TEST_F(DesktopPlatformTest, WithoutAHomeHandlerTheHomeKeyIsOnlyLogged) {
    run({
        [](DesktopPlatform& p) { key(p, SDLK_HOME); },
        [&](DesktopPlatform&) {
            // Without a handler the key must not fall back to acting as a back key.
            EXPECT_TRUE(probe_.take().empty());
            EXPECT_TRUE(logContains("home key: nothing to send it to"));
        },
    });
}

TEST_F(DesktopPlatformTest, TypedTextGoesToTheFocusedEditBox) {
    probe_.editBox = true;
    run({
        [&](DesktopPlatform& p) {
            // Text without a focus is dropped, not kept for later: the next step finds the box
            // empty before giving it the focus.
            text(p, "lost");  // no box has the focus yet
        },
        [&](DesktopPlatform& p) {
            EXPECT_EQ(probe_.box->text(), "");
            probe_.box->focus();
            text(p, "ab");
            // The accented letter is two bytes in UTF-8. The Backspace below must take both: "abc"
            // plus that letter becomes "abc", where deleting one byte would leave half a
            // character.
            text(p, "c\xc3\xa9");
            // Just the key event is pushed, without the text event a real keyboard would add, so
            // the box gains no "h" and the check is about the help panel staying closed.
            key(p, SDLK_h);          // a letter while typing: text, not help
            key(p, SDLK_BACKSPACE);  // deletes rather than going back
        },
        [&](DesktopPlatform& p) {
            EXPECT_EQ(probe_.box->text(), "abc");
            EXPECT_FALSE(p.overlay().helpVisible());
            EXPECT_TRUE(probe_.take().empty()) << "no back key while typing";
            key(p, SDLK_RETURN);  // a one-line box: editing ends
            // Handled after Return has taken the focus away, so it must not reach the box; the
            // next step still finds "abc".
            text(p, "x");
        },
        [&](DesktopPlatform& p) {
            EXPECT_FALSE(probe_.box->hasFocus());
            EXPECT_EQ(probe_.box->text(), "abc");
            key(p, SDLK_BACKSPACE);  // no box has the focus: the back key again
        },
        [&](DesktopPlatform&) {
            const auto seen = probe_.take();
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen[0].what, "back");
        },
    });
}

// Life cycle -----------------------------------------------------------------------------------

Uint32 pushFocusBack(Uint32, void* param) {
    // SDL calls this on its timer thread, so it does no more than push an event, which SDL allows
    // from other threads, and touches neither the probe nor the platform. Returning 0 stops the
    // timer after one call.
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = *static_cast<Uint32*>(param);
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&e);
    return 0;
}

TEST_F(DesktopPlatformTest, FocusLossAndMinimisingAreTheBackground) {
    // SDL_AddTimer needs this subsystem. SDL counts the users of a subsystem, and the matching
    // quit at the end of the test gives this one back.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_TIMER), 0);
    // Declared outside the steps because the timer reads it through a pointer 300 ms later, when
    // the step that started the timer has long returned.
    Uint32 windowId = 0;
    run({
        [&](DesktopPlatform& p) {
            mouseButton(p, true, 50, 50);  // a finger down as the window goes
            windowEvent(p, SDL_WINDOWEVENT_FOCUS_LOST);
            windowId = p.windowId();
            // Steps run after shown frames and none are shown in the background, so no step could
            // push the focus back. The timer does it from outside and so lets the run go on.
            SDL_AddTimer(300, pushFocusBack, &windowId);
        },
        [&](DesktopPlatform& p) {
            EXPECT_EQ(probe_.backgrounds, 1);
            EXPECT_EQ(probe_.foregrounds, 1);
            EXPECT_FALSE(p.isInBackground());
            // The counter read on leaving equals the one read on return, although some 300 ms
            // passed between them.
            EXPECT_EQ(probe_.framesAtForeground, probe_.framesAtBackground) << "frames drawn in the background";
            const auto seen = probe_.take();
            ASSERT_EQ(seen.size(), 2u);
            EXPECT_EQ(seen[0].what, "began");
            // Going to the background cancels a finger that is down instead of ending it, so the
            // game does not take it for a finished tap.
            EXPECT_EQ(seen[1].what, "cancelled");
            EXPECT_EQ(seen[1].ids, std::vector<int>{DesktopPlatform::kMouseFinger});

            mouseButton(p, false, 50, 50);  // the lift of a cancelled finger is nothing
            // Four window events make one trip: minimising starts the background, the focus loss
            // repeats it, restoring is not enough while the focus is missing, and the focus ends
            // it. The counts therefore go from 1 to 2, not further.
            windowEvent(p, SDL_WINDOWEVENT_MINIMIZED);
            windowEvent(p, SDL_WINDOWEVENT_FOCUS_LOST);  // already in the background: once only
            windowEvent(p, SDL_WINDOWEVENT_RESTORED);    // still without the focus
            windowEvent(p, SDL_WINDOWEVENT_FOCUS_GAINED);
        },
        [&](DesktopPlatform& p) {
            EXPECT_EQ(probe_.backgrounds, 2);
            EXPECT_EQ(probe_.foregrounds, 2);
            EXPECT_FALSE(p.isInBackground());
            EXPECT_TRUE(probe_.take().empty());
        },
    });
    SDL_QuitSubSystem(SDL_INIT_TIMER);
}

TEST_F(DesktopPlatformTest, SoundGoesThroughOpenAlAndPausesInTheBackground) {
    options_.sound = true;
    probe_.music = true;
    run({
        [&](DesktopPlatform& p) {
            ASSERT_NE(p.audioDevice(), nullptr);
            EXPECT_TRUE(p.audioDevice()->isMusicSounding());
            SoundEngine::instance().playEffect("Shower.m4a");
            windowEvent(p, SDL_WINDOWEVENT_MINIMIZED);
            // The focus was not lost here, so restoring the window is enough to come back. Both
            // events are handled before the next frame, and the second step sees the music
            // sounding again.
            windowEvent(p, SDL_WINDOWEVENT_RESTORED);
        },
        [&](DesktopPlatform& p) {
            EXPECT_EQ(probe_.backgrounds, 1);
            EXPECT_TRUE(p.audioDevice()->isMusicSounding());
            EXPECT_TRUE(p.audioDevice()->isEffectLoaded("Shower.m4a"));
        },
    });
    // The engine is expected to be back on its recording device, which shows that it let go of the
    // platform's OpenAL device.
    EXPECT_EQ(SoundEngine::instance().recordingDevice() != nullptr, true) << "the sound device outlived the run";
}

TEST_F(DesktopPlatformTest, WithoutASoundCardTheGameRunsSilently) {
    // Names an output that does not exist, so opening the sound device fails as it would on a
    // machine without one.
    options_.soundOutput = "no-such-output";
    options_.sound = true;
    probe_.music = true;
    run({
        [&](DesktopPlatform& p) {
            EXPECT_EQ(p.audioDevice(), nullptr);
            // The platform reports no audio device, yet the engine must hold a closed OpenAL one
            // and not its recording device. The cast tells the two apart.
            auto* silent = dynamic_cast<OpenAlAudioDevice*>(&SoundEngine::instance().device());
            ASSERT_NE(silent, nullptr) << "calls would pile up unread in a recording device";
            EXPECT_FALSE(silent->isOpen());
            EXPECT_FALSE(silent->failure().empty());
            // Music counts as playing and an effect gets a non-zero id though nothing sounds, so
            // game code that looks at these results carries on as usual.
            EXPECT_TRUE(SoundEngine::instance().isBackgroundMusicPlaying());
            EXPECT_NE(SoundEngine::instance().playEffect("Shower.m4a"), 0u);
        },
        [&](DesktopPlatform& p) { EXPECT_GE(p.framesShown(), 2u); },
    });
    EXPECT_NE(SoundEngine::instance().recordingDevice(), nullptr) << "the silent device outlived the run";
}

// Notices and help -----------------------------------------------------------------------------

TYPED_TEST(DesktopRendererTest, MessageBoxesAndHelpDrawOverTheFrameWithoutBlocking) {
    this->run({
        [](DesktopPlatform&) { Application::messageBox("Thank you for your feedback", "Feedback"); },
        [](DesktopPlatform& p) {
            ASSERT_EQ(p.overlay().messages().size(), 1u);
            EXPECT_EQ(p.overlay().messages()[0].title, "Feedback");
            auto frame = p.captureFrame();
            ASSERT_TRUE(frame);
            // The notice covers the top of the frame; the middle is still the game.
            int covered = 0;
            // Counts the rows of the top 60 that are not red in a column of the red half. More
            // than 20 are required, so a thin line or a few stray pixels would not pass for a
            // notice.
            for (int y = 0; y < 60; ++y) covered += !near(frame->pixelAt(240, y), kRed);
            EXPECT_GT(covered, 20);
            EXPECT_TRUE(near(frame->pixelAt(240, 300), kRed));
            key(p, SDLK_F1);
        },
        [](DesktopPlatform& p) {
            EXPECT_TRUE(p.overlay().helpVisible());
            auto frame = p.captureFrame();
            ASSERT_TRUE(frame);
            EXPECT_FALSE(near(frame->pixelAt(240, 240), kRed)) << "no help panel in the middle";
            // F1 opened the panel and H closes it: the two keys switch the same panel, and closing
            // it must bring the red middle back.
            key(p, SDLK_h);
        },
        [](DesktopPlatform& p) {
            EXPECT_FALSE(p.overlay().helpVisible());
            auto frame = p.captureFrame();
            ASSERT_TRUE(frame);
            EXPECT_TRUE(near(frame->pixelAt(240, 240), kRed));
        },
    });
}

TEST_F(DesktopPlatformTest, TheLanguageComesFromTheOptionsAndOnlyLinksGoToTheOpener) {
    options_.language = "ja";
    run({
        [&](DesktopPlatform&) {
            EXPECT_EQ(Application::currentLanguage(), 8);
            EXPECT_EQ(Application::currentLanguageCode(), "ja");
            // What could pass as an option of the opener or carries control characters is refused.
            for (const char* url : {"-e rm", "--help", "no scheme here", "http://x\nevil", ":nothing", "1http://x"}) {
                // Cleared on each round, so the message found below was caused by this address and
                // not by an earlier one.
                logs_.clear();
                EXPECT_FALSE(Application::openURL(url)) << url;
                EXPECT_TRUE(logContains("not a link")) << url;
            }
        },
    });
}

// Times are passed in as plain seconds, so the whole life of a notice is checked without a window
// and without waiting.
TEST(DesktopOverlayTimes, NoticesShowThenFadeAndGo) {
    DesktopOverlay overlay;
    overlay.showMessage("one", "A", 0);
    overlay.showMessage("two", "B", 2);
    struct Case {
        double at;
        float first, second;
    };
    // A notice is fully opaque for the show time and then fades evenly to zero, half-way at 0.5.
    // The second one was added 2 seconds later, so its times are all shifted by 2: it is at 0.5 at
    // show + 2 + fade / 2, when the first is already at 0.
    const double show = DesktopOverlay::kMessageSeconds, fade = DesktopOverlay::kFadeSeconds;
    for (Case c : {Case{0, 1, 1}, Case{show, 1, 1}, Case{show + fade / 2, 0.5f, 1}, Case{show + fade, 0, 1},
                   Case{show + 2 + fade / 2, 0, 0.5f}}) {
        EXPECT_NEAR(DesktopOverlay::opacityAt(overlay.messages()[0], c.at), c.first, 1e-4) << c.at;
        EXPECT_NEAR(DesktopOverlay::opacityAt(overlay.messages()[1], c.at), c.second, 1e-4) << c.at;
    }
    // Asking for an opacity removes nothing; update() does. At this time the first notice is 0.1
    // past its end, while the second lasts until show + fade + 2 and goes with the next update.
    overlay.update(show + fade + 0.1);
    ASSERT_EQ(overlay.messages().size(), 1u);
    EXPECT_EQ(overlay.messages()[0].text, "two");
    overlay.update(show + fade + 2.1);
    EXPECT_TRUE(overlay.messages().empty());

    // Ten notices at the same moment, so none can have expired and the limit alone decides what
    // stays. The newest must be among those kept, at the back.
    for (int i = 0; i < 10; ++i) overlay.showMessage(std::to_string(i), "", 10);
    ASSERT_EQ(overlay.messages().size(), DesktopOverlay::kMaxMessages);
    EXPECT_EQ(overlay.messages().back().text, "9");
}

TEST(DesktopKeys, EveryDocumentedKeyIsInTheHelp) {
    std::string all;
    // The line break keeps the end of one entry from joining the start of the next and forming a
    // key name that neither contains.
    for (const KeyBinding& k : DesktopPlatform::keyBindings()) all += k.keys + "\n";
    for (const char* name : {"Escape", "Backspace", "F1", "H", "F2", "S", "Home", "F3", "Ctrl", "mouse"})
        EXPECT_NE(all.find(name), std::string::npos) << name;
}

}  // namespace
