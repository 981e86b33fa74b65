#pragma once
// Lets process-wide services return to their initial state when the engine is reset.

#include <functional>

namespace engine {

/// Registers a function that empties one service (a cache, a back end's records). Services
/// register once, when they are first created.
void onEngineReset(std::function<void()> hook);
/// Runs every registered hook in registration order (the director's reset calls it).
void runEngineResetHooks();

}  // namespace engine
