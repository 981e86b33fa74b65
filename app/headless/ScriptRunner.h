#pragma once
// Plays parsed script commands on a headless game.

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HomeMessage.h"
#include "Script.h"
#include "engine/base/Geometry.h"

namespace engine {
class HeadlessDriver;
}  // namespace engine

namespace headless {

using app::kHomeMessage;

/// What the runner needs from the game beyond the engine. Each hook may be empty.
struct GameHooks {
    /// Hands a message text to the game's Java bridge (home, bridge JSON).
    std::function<void(const std::string&)> bridgeMessage;
    /// Every global of the game state as one JSON object.
    std::function<std::string()> globalsJson;
    /// True while an HTTP request is in flight or its completion has not been delivered yet.
    std::function<bool()> httpBusy;
    /// The HTTP requests sent so far as a JSON array.
    std::function<std::string()> httpJson;
};

/// Runs commands one by one on a started driver. State lines go to the given stream; notes
/// (shots written, text typed nowhere) go to the log.
class ScriptRunner {
public:
    ScriptRunner(engine::HeadlessDriver& driver, GameHooks hooks, std::string outDir, std::FILE* stateOut);
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    /// Runs one command; false with the reason when it could not be done (a shot not written).
    bool run(const Command& command, std::string& error);
    /// Runs them in order and stops at the first failure ("line N: ...").
    bool runAll(const std::vector<Command>& commands, std::string& error);

    /// The full paths of the shots written so far.
    const std::vector<std::string>& shots() const { return shots_; }
    /// A design point of the 768 x 1024 canvas in window points.
    engine::Vec2 designToWindow(engine::Vec2 design) const;

private:
    bool shoot(const std::string& name, std::string& error);
    void waitForNetwork(double seconds);

    engine::HeadlessDriver& driver_;
    GameHooks hooks_;
    std::string outDir_;
    std::FILE* stateOut_;
    std::vector<std::string> shots_;
};

}  // namespace headless
