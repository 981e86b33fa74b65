#pragma once
// The page's renderer: a WebGL 1 context on the canvas and the GL ES 2 renderer drawing into it.

#include <memory>
#include <string>

#include "engine/base/Geometry.h"

namespace engine {
class Renderer;
}

namespace engine::web {

/// The renderer of the canvas at the frame size in pixels, its render targets installed for
/// nodes; null (logged) when the page cannot draw: frames then only update.
std::unique_ptr<Renderer> createPageRenderer(const std::string& canvas, Size framePixels);
/// The canvas's drawing buffer changed size.
void resizePageRenderer(Renderer& renderer, int widthPixels, int heightPixels);

}  // namespace engine::web
