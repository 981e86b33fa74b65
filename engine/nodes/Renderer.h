#pragma once
// What nodes draw through. The back ends (a GPU renderer, an offscreen one, none at all) implement it.

#include <cstddef>
#include <optional>

#include "engine/assets/Image.h"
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

/// A corner of a triangle batch (particles and other many-quad drawing).
struct Vertex2D {
    Vec2 position;   // in the node's points
    Vec2 texCoord;   // 0 to 1 across the texture, origin top left
    Color4B color;   // multiplies the texel, as given (no premultiplication is added)
};

/// The drawing back end seen by the node tree; transforms map node space to window points.
class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void drawQuad(const AffineTransform& toWindow, const TexturedQuad& quad) = 0;
    virtual void fillRect(const AffineTransform& toWindow, const Rect& rect, Color4B color) = 0;

    /// Indexed triangles of one texture (null: untextured) and one blend function.
    virtual void drawTriangles(const AffineTransform& toWindow, const Texture* texture,
                               const BlendFunc& blend, const Vertex2D* vertices, size_t vertexCount,
                               const int* indices, size_t indexCount) {}

    /// Frame brackets: beginFrame clears the frame to the colour, endFrame finishes (and shows)
    /// it. Nested pairs count as one frame, so a caller may bracket a director step that
    /// brackets its own drawing.
    virtual void beginFrame(Color4B clearColor) {}
    virtual void endFrame() {}

    /// The last drawn frame (origin top left), when the back end can read it back.
    virtual std::optional<Image> captureFrame() { return std::nullopt; }

    /// The drawing surface was re-created: every texture is uploaded again on its next draw.
    virtual void reloadTextures() {}
};

}  // namespace engine
