/*
 * Keeps the one process-wide factory that render targets come from, and works out where a textured
 * quad's corners lie and which texels they show. createRenderTarget hands the size to the
 * installed factory as given.
 */
#include "engine/nodes/Renderer.h"

#include "engine/base/Log.h"

namespace engine {

namespace {
RenderTargetFactory g_factory = nullptr;
}  // namespace

void installRenderTargetFactory(RenderTargetFactory factory) { g_factory = factory; }

RenderTargetFactory installedRenderTargetFactory() { return g_factory; }

std::unique_ptr<RenderTarget> createRenderTarget(int widthPixels, int heightPixels) {
    if (!g_factory) {
        log("createRenderTarget: no render target factory is installed; nothing to draw into");
        return nullptr;
    }
    return g_factory(widthPixels, heightPixels);
}

QuadCorners quadCorners(const TexturedQuad& q) {
    const float x0 = q.offset.x, y0 = q.offset.y;
    const float x1 = x0 + q.size.width, y1 = y0 + q.size.height;
    // The picture's own (u right, v down) fractions at each corner.
    const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    const Rect& r = q.pixelRect;
    QuadCorners c{{{x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}}, {}};
    for (int i = 0; i < 4; ++i) {
        const float u = q.flipX ? 1 - us[i] : us[i];
        const float v = q.flipY ? 1 - vs[i] : vs[i];
        if (q.rotated) {  // upright (U, V) sits at (height - V, U) of the stored region
            // pixelRect's size is the upright one, so width and height swap here. An upright 10 x
            // 4 picture at (0, 0) is stored 4 x 10, and its top left corner (u 0, v 0) reads texel
            // (4, 0).
            c.texel[i] = Vec2{r.origin.x + (1 - v) * r.size.height, r.origin.y + u * r.size.width};
        } else {
            c.texel[i] = Vec2{r.origin.x + u * r.size.width, r.origin.y + v * r.size.height};
        }
    }
    return c;
}

}  // namespace engine
