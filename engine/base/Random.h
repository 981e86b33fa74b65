#pragma once
// The engine's seedable 32-bit random source.

#include <cstdint>

namespace engine {

/// Next value of the process-wide 32-bit random source.
uint32_t random32();
/// Restarts the source from a seed; the same seed gives the same sequence. An engine reset
/// restarts it from the default seed.
void seedRandom(uint32_t seed);
/// A float in [0, 1) from the same source.
float randomUnit();
/// A float in [-1, 1) from the same source.
float randomMinus1To1();

}  // namespace engine
