#pragma once
// What every fuzz target shares: a quiet log, and the engine's autoreleased objects drained
// after each input so that one input's garbage is not the next one's.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"

namespace fuzzsupport {

/// Drops log lines (an input that is refused logs why, a million times a run). Set
/// SPLASHKIN_FUZZ_LOG=1 to see them while looking at one input.
void quietLog();

inline std::string text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

/// Drains the autorelease pool at the end of an input.
struct Drain {
    ~Drain() { engine::AutoreleasePool::current().drain(); }
};

}  // namespace fuzzsupport
