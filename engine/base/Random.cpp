#include "engine/base/Random.h"

#include <random>

namespace engine {

namespace {
std::mt19937& source() {
    static std::mt19937 gen(0x5EED5EEDu);
    return gen;
}
}  // namespace

uint32_t random32() { return static_cast<uint32_t>(source()()); }

void seedRandom(uint32_t seed) { source().seed(seed); }

float randomUnit() { return static_cast<float>(random32() >> 8) * (1.0f / 16777216.0f); }

float randomMinus1To1() { return randomUnit() * 2.0f - 1.0f; }

}  // namespace engine
