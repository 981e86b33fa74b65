#pragma once
// The game started headless inside the benchmark program, as splashkin-headless starts it, with
// every frame drawn and timed.

#include <memory>
#include <string>
#include <vector>

#include "ScriptRunner.h"
#include "engine/platform/headless/HeadlessDriver.h"

namespace goals {

/// One run of the game: a fresh engine, a writable folder of its own, the title launched.
class GameRun {
public:
    /// drawFrames: every frame drawn (on the renderer SPLASHKIN_RENDERER names, else the
    /// default); every frame's seconds on the engine's thread are kept from then on. Frames run
    /// back to back, but at 60 a second while pictures decode (a display's pace).
    explicit GameRun(bool drawFrames = true);
    ~GameRun();
    bool started() const { return started_; }

    engine::HeadlessDriver& driver() { return driver_; }
    headless::ScriptRunner& runner() { return *runner_; }
    /// Every frame's seconds on the engine's thread so far.
    const std::vector<double>& frameSeconds() const { return frames_; }
    /// Every frame's processor seconds on the engine's thread (what the machine's other work
    /// took from it does not count).
    const std::vector<double>& frameCpuSeconds() const { return frameCpu_; }

    /// Plays a script file (its shots go to a folder of the run); false with a line on error.
    bool play(const std::string& scriptPath);

private:
    engine::HeadlessDriver driver_;
    std::unique_ptr<headless::ScriptRunner> runner_;
    std::string folder_;
    std::vector<double> frames_;
    std::vector<double> frameCpu_;
    bool started_ = false;
};

/// The folder of the generated asset pack.
std::string assetFolder();
/// The repository's scripts folder.
std::string scriptFolder();

}  // namespace goals
