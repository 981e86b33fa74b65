#pragma once
// The runner's `state` line: what the game shows and did, as one JSON object.

#include <string>

namespace engine {
class HeadlessDriver;
}  // namespace engine

namespace headless {

/// What the state line takes from outside the engine (the game's globals, the HTTP log).
struct StateInputs {
    /// Every global of the game state as one JSON object; empty gives {}.
    std::string globalsJson;
    /// The HTTP requests sent so far as a JSON array; empty gives [].
    std::string httpJson;
};

/// The state line (no line end): scene, depth, globals, music, effectsVolume, effects, playing,
/// java, urls, messages, http, defaults, tree. Takes the effects and Java calls since the last
/// one; playing lists the effects sounding now.
std::string stateLine(engine::HeadlessDriver& driver, const StateInputs& inputs);

/// The text as it shows in a state line: valid UTF-8 as it is, every other byte (and NUL) as
/// the four characters \xNN.
std::string visibleText(const std::string& text);

}  // namespace headless
