// The desktop window on a private X server: F2 shakes the form open over the running screen, the
// mouse draws on the picture, and Send stores the report in the receiver.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "AppDelegate.h"
#include "FeedBack.h"
#include "GameState.h"
#include "ReportServer.h"
#include "ReportSettings.h"
#include "engine/assets/FileUtils.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/director/Director.h"
#include "engine/nodes/EditBox.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/sdl/DesktopPlatform.h"
#include "engine/services/HttpClient.h"
#include "game/feedback_support.h"
#include "media/desktop_xvfb.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
// Plays one report through the real desktop loop: the platform's frame callback works through a
// list of step functions that queue SDL events, then watch the running scene and the HTTP client
// for the effect. The steps share a frame counter and a screenshot with the test body, so they run
// strictly in order and only while those locals live. The receiver must be started and its address
// set before the loop runs; its store is read once the loop is over.
constexpr bool kSanitized = true;  // X11 and GL keep memory of their own at exit
#else
constexpr bool kSanitized = false;
#endif

// Looks only at the first child of the running scene. No scene, an empty one and a first child of
// another type all give null, so a null result also serves as the sign that the form has closed.
FeedBack* runningForm() {
    engine::Scene* scene = engine::Director::instance().runningScene();
    if (!scene || scene->children().empty()) return nullptr;
    return dynamic_cast<FeedBack*>(scene->children().front());
}

void push(SDL_Event e) { SDL_PushEvent(&e); }

void mouse(engine::DesktopPlatform& p, Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    // SDL_Event is a union, so only the member that matches the type may be filled in. The motion
    // branch carries the left button's mask, which marks the move as a drag.
    if (type == SDL_MOUSEMOTION) {
        e.motion.windowID = p.windowId();
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.windowID = p.windowId();
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
    }
    push(e);
}

void key(engine::DesktopPlatform& p, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = p.windowId();
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    push(e);
}

TEST(FeedbackDesktop, F2OpensTheFormTheMouseDrawsAndSendStoresTheReport) {
    if (kSanitized) GTEST_SKIP() << "the window's libraries are not checked under the sanitizers";
    feedbacktest::WritableFolder writable;
    ASSERT_TRUE(writable.use());
    setenv("ALSOFT_DRIVERS", "null", 1);
    desktoptest::Xvfb xvfb;
    ASSERT_TRUE(xvfb.ok()) << xvfb.error();
    // The director and the game state outlive a single test, so both are put back before the run
    // and again at its end.
    engine::Director::reset();
    restoreInitialGameState();

    reportserver::ServerOptions serverOptions;
    // Port 0 lets the system pick a free port, so the address is known only after start() and the
    // endpoint is set after it.
    serverOptions.port = 0;
    serverOptions.storeFolder = writable.path() + "/received";
    reportserver::ReportServer server(serverOptions);
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    setReportEndpointUrl(server.serviceUrl());

    engine::DesktopOptions options;
    options.frameSize = {320, 480};
    options.sound = false;
    options.showHelpHint = false;
    options.assetDirectory = SPLASHKIN_DEFAULT_ASSET_DIR;
    options.writableDirectory = writable.path();

    // Steps, each after a frame has been shown; a step returning false is tried again next frame.
    using Step = std::function<bool(engine::DesktopPlatform&)>;
    // The first step adds one per frame and lets the play go on at the 91st call.
    int waited = 0;
    std::optional<engine::Image> shot;
    std::vector<Step> steps = {
        [&](engine::DesktopPlatform&) { return ++waited > 90; },  // the title's intro
        [&](engine::DesktopPlatform& p) { key(p, SDLK_F2); return true; },
        [&](engine::DesktopPlatform&) { return runningForm() != nullptr; },
        [&](engine::DesktopPlatform& p) {
            mouse(p, SDL_MOUSEBUTTONDOWN, 60, 150);
            // Each move adds 20 and 12: i = 1 gives (80, 162) and i = 10 gives (260, 270), exactly
            // where the button is let go.
            for (int i = 1; i <= 10; ++i) mouse(p, SDL_MOUSEMOTION, 60 + 20 * i, 150 + 12 * i);
            mouse(p, SDL_MOUSEBUTTONUP, 260, 270);
            return true;
        },
        [&](engine::DesktopPlatform& p) {
            shot = desktoptest::screenshotWindow(p.window());
            FeedBack* form = runningForm();
            // Without a form the step passes and nothing is sent; the count of stored reports
            // fails later, instead of a null pointer ending the run here.
            if (!form) return true;
            EXPECT_EQ(form->stampsDrawn() > 200, true) << form->stampsDrawn();
            form->emailBox->setText("desk@example.org");
            form->descriptionBox->setText("from the window");
            form->Call_FeedBack_Send();
            return true;
        },
        [&](engine::DesktopPlatform&) { return !engine::HttpClient::instance().isBusy(); },
        [&](engine::DesktopPlatform&) { return runningForm() == nullptr; },
    };
    size_t next = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    options.onFrame = [&](engine::DesktopPlatform& p) {
        // At most one step succeeds per frame, and a false result leaves next in place for another
        // try.
        if (next < steps.size() && steps[next](p)) ++next;
        return next < steps.size() && std::chrono::steady_clock::now() < deadline;
    };
    {
        // The inner scope destroys the platform before the store is read and the director is
        // reset.
        engine::DesktopPlatform platform(options);
        EXPECT_EQ(platform.run([] { return std::make_unique<AppDelegate>(); }), 0);
    }
    EXPECT_EQ(next, steps.size()) << "the run stopped at step " << next;
    EXPECT_EQ(Check_Open, 1);

    const auto reports = server.store().list();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].report.email, "desk@example.org");
    EXPECT_EQ(reports[0].report.description, "from the window");
    EXPECT_TRUE(reports[0].hasPicture);
    if (const char* keep = std::getenv("SPLASHKIN_KEEP_SHOT"); keep && shot) shot->savePNG(keep, false);

    server.stop();
    setReportEndpointUrl("");
    engine::Director::reset();
    engine::AutoreleasePool::current().drain();
    restoreInitialGameState();
    writable.restore();
}

}  // namespace
