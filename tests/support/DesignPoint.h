#pragma once
// Where a point of the game's 768 x 1024 design canvas lands in the window: the one design-point
// helper of every label's tests.

#include "engine/base/Geometry.h"
#include "engine/director/Director.h"

namespace testsupport {

/// The window point of design point (x, y): each axis scaled by the window over the canvas.
inline engine::Vec2 designPoint(float x, float y) {
    const engine::Size win = engine::Director::instance().winSize();
    return {x * (win.width / 768.0f), y * (win.height / 1024.0f)};
}

}  // namespace testsupport

using testsupport::designPoint;
