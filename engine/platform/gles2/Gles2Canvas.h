#pragma once
// The node tree's quads, colour fills and triangle batches turned into batched GL ES 2 corners.

#include <cstdint>
#include <vector>

#include "engine/nodes/Renderer.h"
#include "engine/platform/gles2/Gles2Device.h"

namespace engine {

/// What the frame and every render target draw through: each draw becomes corners in the
/// device's batch, in the surface's pixels. Colours follow the SDL renderers' rules: a quad
/// drawn with a premultiplied blend function gets its tint premultiplied by its opacity, and
/// triangle colours go as given. Two draws are spared work that changes no pixel: an opaque
/// background picture goes without blending, and triangles of no alpha under a blend weighing
/// colour by alpha are left out.
class Gles2Canvas : public Renderer {
public:
    void drawQuad(const AffineTransform& toWindow, const TexturedQuad& quad) override;
    void fillRect(const AffineTransform& toWindow, const Rect& rect, Color4B color) override;
    void drawTriangles(const AffineTransform& toWindow, const Texture* texture, const BlendFunc& blend,
                       const Vertex2D* vertices, size_t vertexCount, const int* indices,
                       size_t indexCount) override;

protected:
    /// Where the next draw goes and how window points map to that surface's pixels; null when
    /// there is nowhere to draw.
    virtual Gles2Device* surfaceFor(Gles2Surface* surface, AffineTransform* toPixels) = 0;
    /// Called after each draw (a canvas outside a frame sends it at once).
    virtual void drawn() {}

private:
    // Kept between calls: particles draw here every frame.
    std::vector<Gles2Vertex> cornerScratch_;
    std::vector<int> indexScratch_;
};

}  // namespace engine
