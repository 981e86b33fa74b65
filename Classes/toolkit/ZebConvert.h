#pragma once
// Value conversions the node wrappers share.

#include <cmath>
#include <cstdint>

/// A float converted to an unsigned integer, keeping its low 8 bits (256.0 wraps to 0).
/// Out-of-range values saturate first, as the devices' float-to-unsigned conversion does
/// (negative and NaN give 0), instead of the undefined behaviour of a plain cast.
inline uint8_t zebLowByte(float value) {
    if (!(value > 0)) return 0;
    if (value >= 4294967295.0f) return 0xFF;
    return static_cast<uint8_t>(static_cast<uint32_t>(value) & 0xFFu);
}

/// An int's low 8 bits.
inline uint8_t zebLowByte(int value) { return static_cast<uint8_t>(static_cast<unsigned>(value) & 0xFFu); }
