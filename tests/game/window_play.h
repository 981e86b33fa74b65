#pragma once
// The game played in the desktop window on a private X server with a synthesized mouse: a list
// of steps, each waiting for a condition read from the game's nodes before it clicks, presses,
// moves or lets go, and pictures of the window along the way.

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "engine/assets/Image.h"
#include "engine/input/View.h"
#include "engine/platform/sdl/DesktopPlatform.h"
#include "media/desktop_xvfb.h"

namespace windowplay {

/// Adds the window, the mouse and the step runner to a game fixture (a GameTest or one of its
/// scene fixtures). Without an Xvfb program the tests are skipped.
template <class Base>
class WindowPlay : public Base {
protected:
    static void SetUpTestSuite() {
        if (desktoptest::Xvfb::installed()) xvfb_ = new desktoptest::Xvfb();
    }
    static void TearDownTestSuite() {
        delete xvfb_;
        xvfb_ = nullptr;
    }
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 1);
        Base::SetUp();
        if (!xvfb_) GTEST_SKIP() << "no Xvfb on the PATH: the window cannot be opened here";
        ASSERT_TRUE(xvfb_->ok()) << xvfb_->error();
    }

    /// One step of the play: it waits until `ready` holds (and at least `after` seconds have
    /// passed since the previous step), then acts. Steps act at most one a frame; `what` names
    /// the step in the report of a play that stopped.
    struct Step {
        double after;
        std::function<bool()> ready;
        std::function<void()> act;
        const char* what = "";
    };
    using Steps = std::vector<Step>;

    static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

    /// SDL's window coordinates of a window point of the game.
    engine::Vec2 windowCoords(engine::Vec2 gamePoint) const {
        const engine::Vec2 frame = platform_->view()->convertToUI(gamePoint);
        const engine::Vec2 unit = platform_->windowToFramePixels(1, 1);
        return {frame.x / unit.x, frame.y / unit.y};
    }
    void mouseButton(engine::Vec2 gamePoint, bool down) {
        pointer_ = gamePoint;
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
        pointer_ = gamePoint;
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

    /// A point of the game resolved when the step that uses it acts (nodes move, and design
    /// points need the running director).
    using Where = std::function<engine::Vec2()>;

    /// Once `ready` holds, the button goes down on `where`.
    Step press(std::function<bool()> ready, Where where, const char* what = "") {
        return {0.05, std::move(ready),
                [this, where] {
                    const engine::Vec2 p = where();
                    mouseMove(p);
                    mouseButton(p, true);
                },
                what};
    }
    /// The pointer glides with the button held from where it is to `to`, as a hand moves a
    /// mouse: `moves` even moves, one a frame, the last exactly on `to` (resolved at the first).
    Steps glideTo(Where to, int moves = 12, const char* what = "") {
        auto target = std::make_shared<std::optional<engine::Vec2>>();
        Steps steps;
        for (int i = 1; i <= moves; ++i) {
            const int left = moves - i + 1;
            steps.push_back({0, nullptr,
                             [this, to, target, left] {
                                 if (!*target) *target = to();
                                 mouseMove(pointer_ + (**target - pointer_) / float(left));
                             },
                             what});
        }
        return steps;
    }
    /// The button comes up where the pointer is.
    Step release(const char* what = "") {
        return {0, nullptr, [this] { mouseButton(pointer_, false); }, what};
    }
    /// A whole drag once `ready` holds: down on `from`, a glide through each point, up on the last.
    Steps mouseDrag(std::function<bool()> ready, Where from, const std::vector<Where>& through, int movesEach = 12,
                    const char* what = "") {
        Steps steps = {press(std::move(ready), std::move(from), what)};
        for (const Where& p : through) append(steps, glideTo(p, movesEach, what));
        steps.push_back(release(what));
        return steps;
    }
    static void append(Steps& to, Steps more) {
        for (Step& s : more) to.push_back(std::move(s));
    }

    /// What the X server shows of the window now, saved as a PNG in the test's temporary
    /// folder; nothing when it cannot be read.
    std::optional<engine::Image> screenshot(const std::string& name) {
        std::optional<engine::Image> image = desktoptest::screenshotWindow(platform_->window());
        if (image) image->savePNG(testing::TempDir() + name);
        return image;
    }

    static constexpr double kStepTimeout = 20;

    /// Runs the game in a 320 x 480 window until every step has acted, or one waits too long.
    void play(const Steps& steps) {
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
        EXPECT_EQ(next, steps.size()) << "the play stopped before step " << next << " "
                                      << (next < steps.size() ? steps[next].what : "");
        if (next != steps.size())
            for (const std::string& line : this->logs) std::printf("%s\n", line.c_str());
    }

    inline static desktoptest::Xvfb* xvfb_ = nullptr;
    engine::DesktopPlatform* platform_ = nullptr;
    /// Where the mouse was last sent, in game points.
    engine::Vec2 pointer_;
};

}  // namespace windowplay
