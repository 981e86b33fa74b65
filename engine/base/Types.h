#pragma once
// Colours and blend functions shared by nodes and the renderer.

#include <cstdint>

namespace engine {

/// An 8-bit RGB colour.
struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr bool operator==(const Color3B&) const = default;
};

/// An 8-bit RGBA colour.
struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr bool operator==(const Color4B&) const = default;
};

/// A floating-point RGBA colour, components 0 to 1.
struct Color4F {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color4F&) const = default;
};

/// Source and destination blend factors, as the GL enums used by particle files.
struct BlendFunc {
    static constexpr unsigned kZero = 0, kOne = 1, kSrcAlpha = 0x302, kOneMinusSrcAlpha = 0x303,
                              kDstColor = 0x306, kOneMinusDstColor = 0x307, kSrcColor = 0x300,
                              kOneMinusSrcColor = 0x301, kDstAlpha = 0x304, kOneMinusDstAlpha = 0x305;
    unsigned src = kOne, dst = kOneMinusSrcAlpha;
    static constexpr BlendFunc alphaPremultiplied() { return {kOne, kOneMinusSrcAlpha}; }
    static constexpr BlendFunc alphaNonPremultiplied() { return {kSrcAlpha, kOneMinusSrcAlpha}; }
    static constexpr BlendFunc additive() { return {kSrcAlpha, kOne}; }
    constexpr bool operator==(const BlendFunc&) const = default;
};

}  // namespace engine
