#include "engine/platform/gles2/Gles2Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Texture.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

constexpr int kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

Color4B quadColor(Color4B c, const BlendFunc& blend) {
    // Premultiplied pictures need the opacity in their colour too, or fading them brightens.
    if (blend.src == BlendFunc::kOne && c.a != 255) {
        auto pm = [&](uint8_t v) { return uint8_t((v * c.a + 127) / 255); };
        return Color4B{pm(c.r), pm(c.g), pm(c.b), c.a};
    }
    return c;
}

Gles2Vertex corner(Vec2 p, float u, float t, Color4B c) { return Gles2Vertex{p.x, p.y, u, t, c.r, c.g, c.b, c.a}; }

/// Drawing over what is there with nothing of it showing through: an opaque picture of its own
/// (a background; one on a shared page would leave its page's run), at full opacity, under an
/// "over" blend function. Such a draw goes without blending, which gives the same pixels and
/// spares the GPU reading the frame.
bool hidesWhatIsBeneath(const Gles2Picture& picture, Color4B tint, const BlendFunc& blend) {
    return picture.opaque && !picture.shared && tint.a == 255 &&
           (blend == BlendFunc::alphaNonPremultiplied() || blend == BlendFunc::alphaPremultiplied());
}

const BlendFunc kReplace{BlendFunc::kOne, BlendFunc::kZero};

bool finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

void Gles2Canvas::drawQuad(const AffineTransform& toWindow, const TexturedQuad& q) {
    if (!q.texture || q.tint.a == 0 || !(q.size.width > 0 && q.size.height > 0)) return;
    Gles2Surface surface;
    AffineTransform toPixels;
    Gles2Device* device = surfaceFor(&surface, &toPixels);
    if (!device) return;
    const Gles2Picture picture = device->pictureFor(*q.texture);
    if (!picture) return;
    const AffineTransform m = toWindow.then(toPixels);
    const QuadCorners corners = quadCorners(q);
    Vec2 at[4];
    for (int i = 0; i < 4; ++i)
        if (!finite(at[i] = m.apply(corners.position[i]))) return;
    const float texW = float(q.texture->pixelsWide()), texH = float(q.texture->pixelsHigh());
    const Color4B color = quadColor(q.tint, q.blend);
    Gles2Vertex v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = corner(at[i], picture.u(corners.texel[i].x / texW), picture.v(corners.texel[i].y / texH), color);
    const Gles2Blend blend = Gles2Blend::of(q.blend);
    if (hidesWhatIsBeneath(picture, q.tint, q.blend)) {
        device->appendTriangles(surface, picture.texture, Gles2Blend::of(kReplace), v, 4, kQuadIndices, 6, &blend);
    } else {
        device->appendTriangles(surface, picture.texture, blend, v, 4, kQuadIndices, 6);
    }
    drawn();
}

void Gles2Canvas::fillRect(const AffineTransform& toWindow, const Rect& rect, Color4B color) {
    if (color.a == 0) return;
    Gles2Surface surface;
    AffineTransform toPixels;
    Gles2Device* device = surfaceFor(&surface, &toPixels);
    if (!device || !device->ready()) return;
    const AffineTransform m = toWindow.then(toPixels);
    const Vec2 corners[4] = {m.apply(Vec2{rect.minX(), rect.maxY()}), m.apply(Vec2{rect.maxX(), rect.maxY()}),
                             m.apply(Vec2{rect.maxX(), rect.minY()}), m.apply(Vec2{rect.minX(), rect.minY()})};
    for (const Vec2& p : corners)
        if (!finite(p)) return;
    const Gles2Picture& white = device->white();
    Gles2Vertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = corner(corners[i], white.u(0.5f), white.v(0.5f), color);
    device->appendTriangles(surface, white.texture, Gles2Blend::of(BlendFunc::alphaNonPremultiplied()), v, 4,
                            kQuadIndices, 6);
    drawn();
}

void Gles2Canvas::drawTriangles(const AffineTransform& toWindow, const Texture* texture, const BlendFunc& blendFunc,
                                const Vertex2D* vertices, size_t vertexCount, const int* indices,
                                size_t indexCount) {
    if (!vertices || vertexCount == 0) return;
    const size_t triangles = (indices ? indexCount : vertexCount) / 3;
    if (triangles == 0) return;
    if (indices) {
        for (size_t i = 0; i < triangles * 3; ++i) {
            if (indices[i] < 0 || size_t(indices[i]) >= vertexCount) {
                log("GL ES 2 renderer: %zu triangles not drawn: index %d is past their %zu corners", triangles,
                    indices[i], vertexCount);
                return;
            }
        }
    }
    Gles2Surface surface;
    AffineTransform toPixels;
    Gles2Device* device = surfaceFor(&surface, &toPixels);
    if (!device || !device->ready()) return;
    const Gles2Picture picture = texture ? device->pictureFor(*texture) : device->white();
    if (!picture) return;
    const AffineTransform m = toWindow.then(toPixels);
    cornerScratch_.resize(vertexCount);
    for (size_t i = 0; i < vertexCount; ++i) {
        const Vertex2D& in = vertices[i];
        const Vec2 p = m.apply(in.position);
        // A corner that is not a number takes its triangles to nowhere rather than to chance.
        cornerScratch_[i] = corner(finite(p) ? p : Vec2{-1e30f, -1e30f}, picture.u(in.texCoord.x),
                                   picture.v(in.texCoord.y), in.color);
    }
    // Under a blend that weighs the colour by its alpha, a triangle of no alpha at any corner
    // changes nothing (particles fading in and out): it is left out.
    const bool weighted = blendFunc.src == BlendFunc::kSrcAlpha &&
                          (blendFunc.dst == BlendFunc::kOneMinusSrcAlpha || blendFunc.dst == BlendFunc::kOne);
    const int* drawnIndices = indices;
    size_t drawnCount = triangles * 3;
    if (weighted) {
        indexScratch_.clear();
        for (size_t t = 0; t < triangles; ++t) {
            const size_t k[3] = {t * 3, t * 3 + 1, t * 3 + 2};
            int corner3[3];
            bool seen = false;
            for (int j = 0; j < 3; ++j) {
                corner3[j] = indices ? indices[k[j]] : int(k[j]);
                seen = seen || vertices[corner3[j]].color.a != 0;
            }
            if (seen) indexScratch_.insert(indexScratch_.end(), corner3, corner3 + 3);
        }
        drawnIndices = indexScratch_.data();
        drawnCount = indexScratch_.size();
    }
    if (drawnCount == 0) return;
    device->appendTriangles(surface, picture.texture, Gles2Blend::of(blendFunc), cornerScratch_.data(), vertexCount,
                            drawnIndices, drawnCount);
    drawn();
}

}  // namespace engine
