#pragma once
// What nodes draw through. The back ends (a GPU renderer, an offscreen one, none at all) implement it.

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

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

/// A quad's four corners, top left, top right, bottom right, bottom left (drawn as the triangles
/// 0 1 2 and 0 2 3): where each sits in the node's points and the texel it shows, in the
/// texture's pixels (origin top left), with the flips and a turned picture applied.
struct QuadCorners {
    Vec2 position[4];
    Vec2 texel[4];
};
QuadCorners quadCorners(const TexturedQuad& quad);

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

    /// True when the frame shown last can be shown again in place of a new one (the renderer
    /// keeps its frame between frames).
    virtual bool canHoldFrame() const { return false; }
    /// Inside a frame bracket, before anything is drawn: this frame draws nothing and the last
    /// one shows again (a frame whose pictures are still being decoded, where it can).
    virtual void holdFrame() {}
    /// Uploads some of these textures (pixels in memory, no copy here yet) ahead of their first
    /// draw, as much as one frame's share allows, so that a new scene's pictures go up over the
    /// frames before it shows rather than all in its first.
    virtual void prepareTextures(const std::vector<Texture*>& textures) {}
};

/// A picture of its own that nodes can be drawn into (what a render texture draws in).
///
/// Its renderer maps window points one to one onto its pixels, origin bottom left, so a node
/// visited with the identity transform lands where it would in a window of the target's size.
/// Colours accumulate premultiplied by alpha, as "over" blending onto a transparent picture
/// leaves them.
class RenderTarget {
public:
    virtual ~RenderTarget() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual Renderer& renderer() = 0;
    /// Fills every pixel with the colour (straight alpha; stored premultiplied).
    virtual void clear(Color4B color) = 0;
    /// The pixels as drawn: premultiplied RGBA, rows top to bottom.
    virtual std::optional<Image> pixels() = 0;
    /// True when the picture went with a lost drawing surface (a GPU target whose context was
    /// made again): its owner puts back the last pixels it read, with restore.
    virtual bool contentLost() const { return false; }
    virtual void restore(const Image& pixels) {}
};

/// Makes render targets; a platform installs one at start-up, as it gives the director its
/// renderer and installs the text rasterizer.
using RenderTargetFactory = std::unique_ptr<RenderTarget> (*)(int widthPixels, int heightPixels);
/// Null takes it away.
void installRenderTargetFactory(RenderTargetFactory factory);
/// The factory installed now (null if none), so a platform can put it back.
RenderTargetFactory installedRenderTargetFactory();

/// A new W x H target from the installed factory; null (logged) when none is installed, the
/// size is not positive or too large, or the memory cannot be had.
std::unique_ptr<RenderTarget> createRenderTarget(int widthPixels, int heightPixels);

}  // namespace engine
