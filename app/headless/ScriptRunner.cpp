/*
 * Turns parsed commands into calls on the headless driver and on the game's hooks. runAll passes
 * commands to run in order and puts the line number in front of the first failure; run does the
 * work itself or hands it to waitForNetwork or shoot. Script points are in design space and go
 * through designToWindow before the driver sees them. An empty hook fails a home or bridge
 * command, but just leaves its part of a state line empty or ends a net wait at once.
 */
#include "ScriptRunner.h"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include "StateLine.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/input/View.h"
#include "engine/nodes/EditBox.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/headless/HeadlessDriver.h"

namespace headless {

namespace fs = std::filesystem;

namespace {

constexpr float kDesignWidth = 768;
constexpr float kDesignHeight = 1024;
/// A shake as the feedback trigger expects it: one sample of 2 g on x.
constexpr double kShakeG = 2.0;

}  // namespace

ScriptRunner::ScriptRunner(engine::HeadlessDriver& driver, GameHooks hooks, std::string outDir, std::FILE* stateOut)
    : driver_(driver), hooks_(std::move(hooks)), outDir_(std::move(outDir)), stateOut_(stateOut) {}

ScriptRunner::~ScriptRunner() = default;

engine::Vec2 ScriptRunner::designToWindow(engine::Vec2 design) const {
    // The window size is read anew at each call, so a resize between two commands is respected.
    // The axes scale separately: in a 320 x 480 window the design point (384, 512) becomes (160,
    // 240).
    const engine::Size win = driver_.director().winSize();
    return {design.x * win.width / kDesignWidth, design.y * win.height / kDesignHeight};
}

bool ScriptRunner::runAll(const std::vector<Command>& commands, std::string& error) {
    for (const Command& c : commands) {
        if (!run(c, error)) {
            error = "line " + std::to_string(c.line) + ": " + error;
            return false;
        }
    }
    return true;
}

bool ScriptRunner::run(const Command& c, std::string& error) {
    switch (c.op) {
        case Op::Wait: driver_.advance(c.seconds); return true;
        case Op::Touch: {
            std::vector<engine::Finger> fingers;
            for (const ScriptFinger& f : c.fingers) fingers.push_back({f.id, designToWindow(f.point)});
            driver_.touch(c.phase, fingers);
            return true;
        }
        case Op::Tap: driver_.tap(designToWindow(c.from)); return true;
        case Op::Drag: driver_.drag(designToWindow(c.from), designToWindow(c.to), c.seconds); return true;
        case Op::Back: driver_.backKey(); return true;
        // Home is a bridge command with a fixed text, so both need the hook and fail alike without
        // it.
        case Op::Home:
        case Op::Bridge: {
            const std::string message = c.op == Op::Home ? std::string(kHomeMessage) : c.text;
            if (!hooks_.bridgeMessage) {
                error = "this game has no message bridge";
                return false;
            }
            hooks_.bridgeMessage(message);
            return true;
        }
        case Op::Accel: driver_.accelerate(c.x, c.y, c.z); return true;
        case Op::Shake: driver_.accelerate(kShakeG, 0, 0); return true;
        case Op::Pause: driver_.enterBackground(); return true;
        case Op::Resume: driver_.enterForeground(); return true;
        case Op::Surface:
            driver_.recreateSurface();
            return true;
        case Op::Type:
            if (engine::EditBox* box = engine::EditBox::focused()) {
                box->insertText(c.text);
            } else {
                // Typing without a focused box is logged but still counts as done, so the script
                // goes on.
                engine::log("type: no edit box has the focus; \"%s\" goes nowhere", c.text.c_str());
            }
            return true;
        case Op::Net: waitForNetwork(c.seconds); return true;
        case Op::Shot: return shoot(c.text, error);
        case Op::State: {
            StateInputs inputs;
            // An unset hook leaves its text empty, which stateLine turns into {} or [].
            if (hooks_.globalsJson) inputs.globalsJson = hooks_.globalsJson();
            if (hooks_.httpJson) inputs.httpJson = hooks_.httpJson();
            const std::string line = stateLine(driver_, inputs);
            std::fwrite(line.data(), 1, line.size(), stateOut_);
            std::fputc('\n', stateOut_);
            // Flushed per line, so a program reading the stream sees the state before the next
            // command runs.
            std::fflush(stateOut_);
            return true;
        }
    }
    error = "unknown command";
    return false;
}

void ScriptRunner::waitForNetwork(double seconds) {
    using clock = std::chrono::steady_clock;
    const auto frame = std::chrono::duration_cast<clock::duration>(
        std::chrono::duration<double>(engine::HeadlessDriver::kFrameSeconds));
    const auto deadline = clock::now() + std::chrono::duration_cast<clock::duration>(
                                             std::chrono::duration<double>(seconds));
    // Game time follows real time here: one frame each 1/60 s, so the worker thread of the
    // HTTP client gets the time it needs and its completion is delivered in a frame.
    while (hooks_.httpBusy && hooks_.httpBusy()) {
        // Taken before the frame, so the frame's own cost counts towards its 1/60 s: after 10 ms
        // of work the sleep lasts about 6.7 ms, and after an overrun there is none. The busy hook
        // is asked before the deadline is checked, so requests that have just finished are not
        // logged as late. Running out of time is no failure of the command.
        const auto start = clock::now();
        if (start >= deadline) {
            engine::log("net: requests still in flight after %g s; going on", seconds);
            return;
        }
        driver_.frame();
        std::this_thread::sleep_until(start + frame);
    }
}

bool ScriptRunner::shoot(const std::string& name, std::string& error) {
    if (!driver_.view()) {
        error = "no game is running, so there is nothing to shoot";
        return false;
    }
    // The name may hold subfolders, which are created below; an absolute name replaces outDir_
    // altogether.
    const fs::path path = fs::path(outDir_) / name;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec) {
        error = "cannot make the folder " + path.parent_path().string() + " for the shot: " + ec.message();
        return false;
    }
    // Input given since the last frame reaches the game only at the next one: that frame runs
    // first, or a shot right after a touch would not show it.
    if (driver_.view()->queuedEventCount() > 0) {
        engine::log("shot: one frame first, to deliver the input given before it");
        driver_.frame();
    }
    // The frame as the game shows it now: the running scene drawn once more.
    if (!driver_.saveScreenshot(path.string())) {
        error = "cannot write the shot " + path.string();
        return false;
    }
    // The picture is already written here, so failing to make the path absolute does not fail the
    // shot; the path as built is recorded instead.
    const fs::path shown = fs::absolute(path, ec);
    shots_.push_back(ec ? path.string() : shown.lexically_normal().string());
    engine::log("shot: %s", shots_.back().c_str());
    return true;
}

}  // namespace headless
