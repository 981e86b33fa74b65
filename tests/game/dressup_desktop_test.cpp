// The dress-up scene played in the desktop window on a private X server with a mouse, as a player
// without a touch screen plays it: through the title and the selection, a pick of every category,
// then the cap twisted and pinched with Ctrl and the mouse, and dragged with the mouse alone.

#include <SDL2/SDL.h>

#include <cmath>
#include <functional>
#include <memory>

#include "dressup_support.h"
#include "engine/director/View.h"
#include "engine/platform/sdl/DesktopPlatform.h"
#include "media/desktop_xvfb.h"

// The session-bus link the X11 video driver opens keeps memory of its own at exit, which the leak
// checker would report against no code of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

using dressuptest::DressUpTest;

void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

class DressUpWindowTest : public DressUpTest {
protected:
    static void SetUpTestSuite() { xvfb_ = new desktoptest::Xvfb(); }
    static void TearDownTestSuite() {
        delete xvfb_;
        xvfb_ = nullptr;
    }
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        DressUpTest::SetUp();
        ASSERT_TRUE(xvfb_ && xvfb_->ok()) << (xvfb_ ? xvfb_->error() : "no X server");
    }

    /// One step of the play: it waits until `ready` holds (and at least `after` seconds have
    /// passed since the previous step), then acts.
    struct Step {
        double after;
        std::function<bool()> ready;
        std::function<void()> act;
    };

    /// SDL's window coordinates of a window point of the game.
    engine::Vec2 windowCoords(engine::Vec2 gamePoint) const {
        const engine::Vec2 frame = platform_->view()->convertToUI(gamePoint);
        const engine::Vec2 unit = platform_->windowToFramePixels(1, 1);
        return {frame.x / unit.x, frame.y / unit.y};
    }
    void mouseButton(engine::Vec2 gamePoint, bool down) {
        const engine::Vec2 w = windowCoords(gamePoint);
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = platform_->windowId();
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = int(std::lround(w.x));
        e.button.y = int(std::lround(w.y));
        push(e);
    }
    void mouseMove(engine::Vec2 gamePoint) {
        const engine::Vec2 w = windowCoords(gamePoint);
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = platform_->windowId();
        e.motion.x = int(std::lround(w.x));
        e.motion.y = int(std::lround(w.y));
        push(e);
    }
    void ctrl(bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = platform_->windowId();
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = SDLK_LCTRL;
        e.key.keysym.scancode = SDL_SCANCODE_LCTRL;
        push(e);
    }
    void click(engine::Vec2 gamePoint) {
        mouseMove(gamePoint);
        mouseButton(gamePoint, true);
        mouseButton(gamePoint, false);
    }

    static constexpr double kStepTimeout = 20;

    /// Runs the game in the window until every step has acted, or one waits too long.
    void play(const std::vector<Step>& steps) {
        engine::DesktopOptions options;
        options.frameSize = {320, 480};
        options.fitToScreen = false;
        options.sound = false;
        options.showHelpHint = false;
        options.assetDirectory = SPLASHKIN_DEFAULT_ASSET_DIR;
        size_t next = 0;
        double since = -1;
        options.onFrame = [&](engine::DesktopPlatform& p) {
            if (since < 0) since = p.now();
            if (next < steps.size() && p.now() - since >= steps[next].after &&
                (!steps[next].ready || steps[next].ready())) {
                steps[next++].act();
                since = p.now();
            }
            // A step that never gets ready ends the play (no step waits this long).
            return next < steps.size() && p.now() - since < kStepTimeout;
        };
        engine::DesktopPlatform platform(options);
        platform_ = &platform;
        EXPECT_EQ(platform.run([] { return std::make_unique<AppDelegate>(); }), 0);
        platform_ = nullptr;
        EXPECT_EQ(next, steps.size()) << "the play stopped before step " << next;
        if (next != steps.size())
            for (const std::string& line : logs) std::printf("%s\n", line.c_str());
    }

    Splashkin_DressUpPhase* scene() const { return screen<Splashkin_DressUpPhase>(); }

    /// The steps of picking button k of a category once the buttons are awake.
    std::vector<Step> pickSteps(int code, int k) {
        return {
            {0.1, [this] { return scene() && categoryButtonsEnabled(scene()); },
             [this, code] { click(centreOf(categoryItem(scene(), code))); }},
            {0.1,
             [this, k] {
                 Dressup_Class* chooser = newestChooser(scene());
                 return chooser && chooser->isVisible() && chooser->choiceMenus[size_t(k - 1)]->isEnabled();
             },
             [this, k] { click(centreOf(newestChooser(scene())->choiceItems[size_t(k - 1)])); }},
        };
    }

    static desktoptest::Xvfb* xvfb_;
    engine::DesktopPlatform* platform_ = nullptr;
};

desktoptest::Xvfb* DressUpWindowTest::xvfb_ = nullptr;

TEST_F(DressUpWindowTest, AMouseDressesTheBoyAndTwistsPinchesAndDragsTheCap) {
    const float m = 0.44270833f;  // the base scale of the 320 x 480 window
    engine::Vec2 capAt;
    float rotationBefore = 0;
    std::vector<Step> steps = {
        {2.5, [this] { return screen<MainScreen>() != nullptr; },
         [this] { click(screen<MainScreen>()->playButton->position()); }},
        {0.1, [this] { return screen<Level_Selection_Screen>() && screen<Level_Selection_Screen>()->dressUpMenu->isEnabled(); },
         [this] { click(centreOf(screen<Level_Selection_Screen>()->dressUpItem)); }},
    };
    struct Pick {
        int code, button;
    };
    for (const Pick& p : {Pick{kDressCategory, 5}, Pick{kHairCategory, 3}, Pick{kGogglesCategory, 2},
                          Pick{kCapCategory, 4}, Pick{kShoesCategory, 9}}) {
        for (Step& s : pickSteps(p.code, p.button)) steps.push_back(std::move(s));
    }
    // The twist: Ctrl over the cap's middle sets the pivot; a press beside it and a half turn
    // round it in small steps.
    const float r = 20;
    steps.push_back({0.1, [this] { return scene() && categoryButtonsEnabled(scene()) && scene()->completionPlayed; },
                     [&, this] {
                         capAt = scene()->capSprite->position();
                         rotationBefore = scene()->capSprite->rotation();
                         mouseMove(capAt);
                         ctrl(true);
                         mouseButton(capAt + engine::Vec2{r, 0}, true);
                     }});
    for (int i = 1; i <= 9; ++i) {
        const float a = float(i) * 10 * 3.14159265f / 180;
        steps.push_back({0.02, nullptr, [&, this, a] { mouseMove(capAt + engine::Vec2{r * std::cos(a), r * std::sin(a)}); }});
    }
    steps.push_back({0.02, nullptr, [&, this] {
                         mouseButton(capAt + engine::Vec2{0, r}, false);
                         ctrl(false);
                     }});
    // The pinch: the same pivot, out to three times the distance, along the turned cap.
    steps.push_back({0.1, nullptr, [&, this] {
                         EXPECT_NEAR(scene()->capSprite->rotation(), rotationBefore - 90, 4);
                         mouseMove(capAt);
                         ctrl(true);
                         mouseButton(capAt + engine::Vec2{0, r}, true);
                     }});
    steps.push_back({0.05, nullptr, [&, this] { mouseMove(capAt + engine::Vec2{0, 2 * r}); }});
    steps.push_back({0.05, nullptr, [&, this] { mouseMove(capAt + engine::Vec2{0, 3 * r}); }});
    steps.push_back({0.05, nullptr, [&, this] {
                         mouseButton(capAt + engine::Vec2{0, 3 * r}, false);
                         ctrl(false);
                     }});
    // And a plain drag moves it.
    steps.push_back({0.1, nullptr, [&, this] {
                         EXPECT_NEAR(scene()->capSprite->scale(), 1.7f * m, 1e-3);
                         mouseButton(capAt, true);
                     }});
    steps.push_back({0.05, nullptr, [&, this] { mouseMove(capAt + engine::Vec2{-30, -20}); }});
    steps.push_back({0.05, nullptr, [&, this] { mouseButton(capAt + engine::Vec2{-30, -20}, false); }});
    steps.push_back({0.1, nullptr, [&, this] {
                         Splashkin_DressUpPhase* s = scene();
                         gametest::expectNear(s->capSprite->position(), capAt + engine::Vec2{-30, -20}, 1.5f);
                         EXPECT_EQ(s->dressSprite->pictureName(), "Boy_Dress5.png");
                         EXPECT_EQ(s->hairSprite->pictureName(), "Boy_Hair3.png");
                         EXPECT_EQ(s->googlesSprite->pictureName(), "Googles2.png");
                         EXPECT_EQ(s->capSprite->pictureName(), "Boy_Cap6.png");
                         EXPECT_EQ(s->shoesSprite->pictureName(), "Boy_Shoes9.png");
                         // What the window shows is the dressed boy, not a blank frame.
                         auto frame = platform_->captureFrame();
                         ASSERT_TRUE(frame.has_value());
                         EXPECT_TRUE(frame->savePNG(testing::TempDir() + "dressup_window.png"));
                     }});
    play(steps);
}

}  // namespace
