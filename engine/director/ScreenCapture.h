#pragma once
// A picture of the whole frame, or of the window, as it shows now.

#include <optional>

#include "engine/assets/Image.h"

namespace engine {

/// The whole frame as it shows now (frame pixels, rows top to bottom, opaque): the renderer's
/// last drawn frame when it can be read back, else the running scene drawn afresh at the
/// view's frame size through the no-border mapping. Nothing when there is no scene to draw.
std::optional<Image> captureScreen();

/// The window (its W x H points) as it shows now, in a picture of width x height pixels (rows
/// top to bottom, opaque). From the renderer's last drawn frame when it can be read back,
/// the frame's pixels over each picture pixel averaged (what the no-border mapping crops
/// away is black); else the running scene drawn afresh into a picture of that size. Nothing
/// when there is no scene to draw.
std::optional<Image> captureWindow(int widthPixels, int heightPixels);

}  // namespace engine
