#pragma once
// The 768 x 1024 design canvas mapped onto the window, and the base scale of ordinary art.

#include "engine/base/Geometry.h"

/// Window size, per-axis factors and the base scale, each read fresh from the director.
class ZebLayout {
public:
    static engine::Size windowSize();
    /// W / 768: design x-distances to window points.
    static float scaleX();
    /// H / 1024 (computed as H * 0.0009765625): design y-distances to window points.
    static float scaleY();
    /// (W / 768 + H / 1024) / 2: the uniform scale of buttons, small pictures and particles.
    static float baseScale();
    /// A design point (X, Y) as a window point.
    static engine::Vec2 designPoint(float x, float y);
    /// A design offset (DX, DY) in window points; the same factors as designPoint.
    static engine::Vec2 designOffset(float dx, float dy) { return designPoint(dx, dy); }
};
