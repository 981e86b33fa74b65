#pragma once
// What nodes draw through. The back ends (a GPU renderer, an offscreen one, none at all) implement it.

#include "engine/base/Geometry.h"
#include "engine/base/Types.h"

namespace engine {

class Texture;

/// One textured quad: the texture's pixel rectangle drawn over (0, 0, size) of a node's space.
struct TexturedQuad {
    const Texture* texture = nullptr;
    Rect pixelRect;          // in the texture's pixels, origin top left
    bool rotated = false;    // the picture is stored turned 90 degrees clockwise in the texture
    Size size;               // the quad in the node's points
    Vec2 offset;             // where the quad starts inside the node's space
    bool flipX = false, flipY = false;
    Color4B tint;            // colour and opacity
    BlendFunc blend = BlendFunc::alphaNonPremultiplied();
};

/// The drawing back end seen by the node tree; transforms map node space to window points.
class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void drawQuad(const AffineTransform& toWindow, const TexturedQuad& quad) = 0;
    virtual void fillRect(const AffineTransform& toWindow, const Rect& rect, Color4B color) = 0;
};

}  // namespace engine
