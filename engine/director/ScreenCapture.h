#pragma once
// A picture of the whole frame as it shows now.

#include <optional>

#include "engine/assets/Image.h"

namespace engine {

/// The whole frame as it shows now (frame pixels, rows top to bottom, opaque): the renderer's
/// last drawn frame when it can be read back, else the running scene drawn afresh at the
/// view's frame size through the no-border mapping. Nothing when there is no scene to draw.
std::optional<Image> captureScreen();

}  // namespace engine
