#include "engine/base/Random.h"

#include <random>

#include "engine/base/EngineReset.h"

namespace engine {

namespace {
constexpr uint32_t kDefaultSeed = 0x5EED5EEDu;

std::mt19937& source() {
    static std::mt19937* gen = [] {
        auto* g = new std::mt19937(kDefaultSeed);  // never destroyed
        // Every run (every test) after an engine reset draws the same sequence unless it seeds.
        onEngineReset([g] { g->seed(kDefaultSeed); });
        return g;
    }();
    return *gen;
}
}  // namespace

uint32_t random32() { return static_cast<uint32_t>(source()()); }

void seedRandom(uint32_t seed) { source().seed(seed); }

float randomUnit() { return static_cast<float>(random32() >> 8) * (1.0f / 16777216.0f); }

float randomMinus1To1() { return randomUnit() * 2.0f - 1.0f; }

}  // namespace engine
