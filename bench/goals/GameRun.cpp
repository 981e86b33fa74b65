/*
 * Runs the game inside the benchmark's own process and records what each frame costs. The
 * constructor prepares a temporary folder, the process-wide settings and the driver, then hangs an
 * observer on the driver that stores the wall and processor seconds of each frame. play() sends a
 * script's commands through the runner, which drives that same driver, so the times gather as the
 * script plays. Check that the game started before calling play(), because the runner is not made
 * if the folder cannot be.
 */
#include "GameRun.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "AppDelegate.h"
#include "GameState.h"
#include "NDKHelper.h"
#include "Script.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/Texture.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/director/Director.h"

namespace goals {

namespace fs = std::filesystem;

constexpr double kDisplayFrameSeconds = 1.0 / 60;

std::string assetFolder() { return SPLASHKIN_DEFAULT_ASSET_DIR; }
std::string scriptFolder() { return SPLASHKIN_SCRIPT_DIR; }

GameRun::GameRun(bool drawFrames) {
    char pattern[] = "/tmp/splashkin-goals-XXXXXX";
    if (!mkdtemp(pattern)) return;
    folder_ = pattern;
    engine::setLogSink([](const std::string&) {});  // the game's lines are not the benchmark's
    engine::FileUtils::instance().setAssetDirectory(assetFolder());
    engine::FileUtils::instance().setWritablePath(folder_ + "/writable");
    // A fixed seed and a restored game state give each run the same beginning, even when several
    // follow one another in one process.
    engine::seedRandom(1);
    restoreInitialGameState();
    driver_.setDrawEveryFrame(drawFrames);
    driver_.setLanguage("en");
    started_ = driver_.start([] { return std::make_unique<AppDelegate>(); }, engine::Size{640, 960});
    // Attached after the start, so the lists hold only frames that come later.
    driver_.setFrameObserver([this](const engine::HeadlessDriver::FrameTime& time) {
        const double seconds = time.seconds;
        // Both lists grow together, so an index means the same frame in each. The time was taken
        // before the sleep below, which therefore does not count towards this frame.
        frames_.push_back(seconds);
        frameCpu_.push_back(time.processorSeconds);
        // While pictures decode, frames come at the display's pace, as on a device: the
        // headless driver would otherwise run through the frames a decode takes in no time.
        if (engine::Texture::decodingTextures() > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(kDisplayFrameSeconds - seconds));
    });
    headless::GameHooks hooks;
    hooks.bridgeMessage = [](const std::string& json) { NDKHelper::HandleMessage(json); };
    runner_ = std::make_unique<headless::ScriptRunner>(driver_, hooks, folder_ + "/shots", stdout);
}

GameRun::~GameRun() {
    // The observer captures this object, so it is detached before stopping; no late frame can add
    // to the lists.
    driver_.setFrameObserver(nullptr);
    driver_.stop();
    restoreInitialGameState();
    engine::setLogSink(nullptr);
    std::error_code ec;
    // The folder name is empty if the constructor could not make one, and then there is nothing to
    // remove.
    if (!folder_.empty()) fs::remove_all(folder_, ec);
}

bool GameRun::play(const std::string& scriptPath) {
    std::ifstream in(scriptPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    headless::ParsedScript script = headless::parseScript(text.str());
    // A file that cannot be opened leaves the text empty, which need not be a parse error, so the
    // stream is tested as well.
    if (!in || !script.ok()) {
        std::fprintf(stderr, "goals: cannot play %s: %s\n", scriptPath.c_str(), script.error.c_str());
        return false;
    }
    // State lines are not wanted here: the script's "state" commands are skipped.
    std::vector<headless::Command> commands;
    for (const headless::Command& c : script.commands)
        if (c.op != headless::Op::State) commands.push_back(c);
    std::string error;
    if (!runner_->runAll(commands, error)) {
        std::fprintf(stderr, "goals: %s: %s\n", scriptPath.c_str(), error.c_str());
        return false;
    }
    return true;
}

}  // namespace goals
