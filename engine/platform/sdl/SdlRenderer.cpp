#include "engine/platform/sdl/SdlRenderer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#if defined(__linux__)
#include <dlfcn.h>
#include <link.h>
#endif

#include "engine/assets/PictureHeader.h"
#include "engine/assets/Texture.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/input/View.h"
#include "engine/platform/sdl/TriangleClipper.h"

namespace engine {

/// The SDL textures made from one engine texture, one per renderer that drew it.
class SdlTextureHandle final : public TextureHandle {
public:
    struct Entry {
        SdlRenderer* owner;
        SDL_Texture* texture;
        uint64_t version;  // the engine texture's version its pixels came from
        int w, h;
        bool straightened;  // premultiplied pixels uploaded as straight alpha (software renderer)
    };

    ~SdlTextureHandle() override {
        for (Entry& e : entries_) {
            e.owner->forget(this);
            if (e.texture) SDL_DestroyTexture(e.texture);
        }
    }

    Entry* find(const SdlRenderer* owner) {
        for (Entry& e : entries_)
            if (e.owner == owner) return &e;
        return nullptr;
    }

    /// Takes over the entries of a handle the texture is about to drop (its pixels changed), so
    /// same-sized textures are updated in place rather than made again.
    void adopt(SdlTextureHandle& old) {
        for (Entry& e : old.entries_) {
            e.owner->forget(&old);
            e.owner->handles_.insert(this);
            entries_.push_back(e);
        }
        old.entries_.clear();
    }

    void drop(SdlRenderer* owner, bool destroy) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->owner != owner) continue;
            if (destroy && it->texture) SDL_DestroyTexture(it->texture);
            entries_.erase(it);
            owner->forget(this);
            return;
        }
    }

    std::vector<Entry> entries_;
};

namespace {

SDL_BlendFactor toSdlFactor(unsigned gl) {
    switch (gl) {
        case BlendFunc::kZero: return SDL_BLENDFACTOR_ZERO;
        case BlendFunc::kOne: return SDL_BLENDFACTOR_ONE;
        case BlendFunc::kSrcColor: return SDL_BLENDFACTOR_SRC_COLOR;
        case BlendFunc::kOneMinusSrcColor: return SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR;
        case BlendFunc::kSrcAlpha: return SDL_BLENDFACTOR_SRC_ALPHA;
        case BlendFunc::kOneMinusSrcAlpha: return SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
        case BlendFunc::kDstColor: return SDL_BLENDFACTOR_DST_COLOR;
        case BlendFunc::kOneMinusDstColor: return SDL_BLENDFACTOR_ONE_MINUS_DST_COLOR;
        case BlendFunc::kDstAlpha: return SDL_BLENDFACTOR_DST_ALPHA;
        case BlendFunc::kOneMinusDstAlpha: return SDL_BLENDFACTOR_ONE_MINUS_DST_ALPHA;
        default: return SDL_BLENDFACTOR_ONE;
    }
}

// The built-in mode equal to the function, else the closest one (for back ends without custom
// modes). exact tells which it was.
SDL_BlendMode builtinBlend(const BlendFunc& f, bool* exact) {
    using B = BlendFunc;
    *exact = true;
    if (f.src == B::kSrcAlpha && f.dst == B::kOneMinusSrcAlpha) return SDL_BLENDMODE_BLEND;
    if (f.src == B::kSrcAlpha && f.dst == B::kOne) return SDL_BLENDMODE_ADD;
    if (f.src == B::kDstColor && f.dst == B::kZero) return SDL_BLENDMODE_MOD;
    if (f.src == B::kOne && f.dst == B::kZero) return SDL_BLENDMODE_NONE;
    *exact = false;
    if (f.dst == B::kOne) return SDL_BLENDMODE_ADD;
    if (f.src == B::kDstColor || f.dst == B::kSrcColor) return SDL_BLENDMODE_MOD;
    return SDL_BLENDMODE_BLEND;
}

SDL_BlendMode customBlend(const BlendFunc& f) {
    // Alpha accumulates as "over" (or adds, for additive colour) so render targets keep a sane
    // coverage channel whatever the colour factors are.
    const SDL_BlendFactor alphaDst =
        f.dst == BlendFunc::kOne ? SDL_BLENDFACTOR_ONE : SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
    return SDL_ComposeCustomBlendMode(toSdlFactor(f.src), toSdlFactor(f.dst), SDL_BLENDOPERATION_ADD,
                                      SDL_BLENDFACTOR_ONE, alphaDst, SDL_BLENDOPERATION_ADD);
}

SDL_Color vertexColor(Color4B c, const BlendFunc& blend) {
    // Premultiplied pictures need the opacity in their colour too, or fading them brightens.
    if (blend.src == BlendFunc::kOne && c.a != 255) {
        auto pm = [&](uint8_t v) { return static_cast<Uint8>((v * c.a + 127) / 255); };
        return SDL_Color{pm(c.r), pm(c.g), pm(c.b), c.a};
    }
    return SDL_Color{c.r, c.g, c.b, c.a};
}

SDL_FPoint toPoint(Vec2 v) { return SDL_FPoint{v.x, v.y}; }

// a, b, c, d in order round a parallelogram (up to rounding).
bool isParallelogram(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, const SDL_Vertex& d) {
    const double dx = double(b.position.x) + d.position.x - a.position.x - c.position.x;
    const double dy = double(b.position.y) + d.position.y - a.position.y - c.position.y;
    const double size = std::fabs(double(b.position.x) - a.position.x) + std::fabs(double(b.position.y) - a.position.y) +
                        std::fabs(double(d.position.x) - a.position.x) + std::fabs(double(d.position.y) - a.position.y);
    return std::fabs(dx) + std::fabs(dy) <= 1e-4 * size;
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, int widthPixels, int heightPixels, Options options)
    : width_(std::max(1, widthPixels)), height_(std::max(1, heightPixels)), options_(options) {
    rebind(renderer);
}

SdlRenderer::~SdlRenderer() {
    dropAllTextures(true);
    if (frame_) SDL_DestroyTexture(frame_);
}

void SdlRenderer::dropAllTextures(bool destroy) {
    // Dropping an entry takes its handle out of handles_.
    const std::vector<SdlTextureHandle*> held(handles_.begin(), handles_.end());
    for (SdlTextureHandle* h : held) h->drop(this, destroy);
}

void SdlRenderer::rebind(SDL_Renderer* renderer) {
    renderer_ = renderer;
    software_ = false;
    glFlush_ = nullptr;
    SDL_RendererInfo info;
    if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0) return;
    software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0 || std::strcmp(info.name, "software") == 0;
    if (software_) return;
    keepGraphicsDriverLoaded();
    if (std::strncmp(info.name, "opengl", 6) == 0)
        glFlush_ = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFlush"));
}

std::string SdlRenderer::driverName() const {
    SDL_RendererInfo info;
    if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0) return info.name;
    return "none";
}

void SdlRenderer::setTargetSize(int widthPixels, int heightPixels) {
    widthPixels = std::max(1, widthPixels);
    heightPixels = std::max(1, heightPixels);
    if (widthPixels == width_ && heightPixels == height_) return;
    width_ = widthPixels;
    height_ = heightPixels;
    if (frame_) SDL_DestroyTexture(frame_);
    frame_ = nullptr;
}

void SdlRenderer::surfaceLost() {
    glFlush_ = nullptr;
    dropAllTextures(false);
    frame_ = nullptr;
    frameDepth_ = 0;
    renderer_ = nullptr;
}

void SdlRenderer::reloadTextures() {
    dropAllTextures(true);
    if (frame_) SDL_DestroyTexture(frame_);
    frame_ = nullptr;
    frameDepth_ = 0;
}

// Targets and frames -------------------------------------------------------------------------

AffineTransform SdlRenderer::windowToPixels() const {
    AffineTransform toFrame = AffineTransform::identity();
    if (options_.useView) {
        if (View* view = Director::instance().openGLView()) toFrame = view->windowToFrameTransform();
    }
    // Pixels count rows from the top.
    const AffineTransform toPixels = toFrame.then(AffineTransform{1, 0, 0, -1, 0, float(height_)});
    // Without a frame texture a presented frame is drawn straight into its place on the window.
    if (!options_.present || options_.frameTexture || !(presentArea_.size.width > 0 && presentArea_.size.height > 0))
        return toPixels;
    return toPixels.then(AffineTransform{presentArea_.size.width / float(width_), 0, 0,
                                         presentArea_.size.height / float(height_), presentArea_.minX(),
                                         presentArea_.minY()});
}

AffineTransform SdlRenderer::currentToPixels() const { return frameDepth_ > 0 ? toPixels_ : windowToPixels(); }

void SdlRenderer::ensureFrameTexture() {
    if (!options_.frameTexture || frame_ || !renderer_) return;
    frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width_, height_);
    if (!frame_) {
        log("renderer: cannot make a %d x %d frame texture (%s); drawing to the screen directly",
            width_, height_, SDL_GetError());
        options_.frameTexture = false;
        return;
    }
    SDL_SetTextureBlendMode(frame_, SDL_BLENDMODE_NONE);
    // Black until the first frame is drawn: a held frame may show it.
    SDL_SetRenderTarget(renderer_, frame_);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
}

void SdlRenderer::bindTarget() {
    if (!renderer_) return;
    ensureFrameTexture();
    if (frame_ && SDL_GetRenderTarget(renderer_) != frame_) {
        SDL_SetRenderTarget(renderer_, frame_);
        endRun();
    }
}

void SdlRenderer::countDraw(SDL_Texture* texture) {
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    if (texture) SDL_GetTextureBlendMode(texture, &blend);
    else SDL_GetRenderDrawBlendMode(renderer_, &blend);
    if (!runOpen_ || texture != runTexture_ || int(blend) != runBlend_) ++draws_;
    runOpen_ = true;
    runTexture_ = texture;
    runBlend_ = int(blend);
}

void SdlRenderer::bindFrameTarget() {
    bindTarget();
    if (!clearPending_ || !renderer_) return;
    clearPending_ = false;
    SDL_SetRenderDrawColor(renderer_, clearColor_.r, clearColor_.g, clearColor_.b, clearColor_.a);
    SDL_RenderClear(renderer_);
}

void SdlRenderer::clear(Color4B color) {
    if (!renderer_) return;
    bindTarget();
    clearPending_ = false;
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
    SDL_RenderClear(renderer_);
    endRun();
}

void SdlRenderer::beginFrame(Color4B clearColor) {
    if (frameDepth_++ > 0) return;
    frameStartDraws_ = draws_;
    toPixels_ = windowToPixels();
    clearColor_ = clearColor;
    clearPending_ = true;
}

bool SdlRenderer::canHoldFrame() const {
    // A frame texture, or a surface that is the frame, keeps its pixels; a window's back
    // buffer after it was shown does not.
    return renderer_ && (frame_ || options_.frameTexture || !options_.present);
}

void SdlRenderer::holdFrame() {
    if (frameDepth_ > 0) clearPending_ = false;
}

void SdlRenderer::endFrame() {
    if (frameDepth_ == 0) return;
    if (--frameDepth_ > 0) return;
    lastFrameDraws_ = draws_ - frameStartDraws_;
    endRun();
    if (!renderer_) return;
    if (clearPending_) bindFrameTarget();  // nothing was drawn: the frame is the clear colour
    if (options_.present && frame_) {
        SDL_SetRenderTarget(renderer_, nullptr);
        if (presentArea_.size.width > 0 && presentArea_.size.height > 0) {
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            SDL_RenderClear(renderer_);
            const SDL_Rect area{int(std::lround(presentArea_.minX())), int(std::lround(presentArea_.minY())),
                                int(std::lround(presentArea_.size.width)), int(std::lround(presentArea_.size.height))};
            SDL_RenderCopy(renderer_, frame_, nullptr, &area);
        } else {
            SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
        }
        SDL_RenderPresent(renderer_);
    } else if (options_.present) {
        SDL_RenderPresent(renderer_);
    } else {
        SDL_RenderFlush(renderer_);
        // SDL's flush only hands its queue to the driver. A GL frame that is never shown must
        // be flushed in GL too: Mesa keeps the memory of every draw since the last flush (about
        // half a megabyte per frame of the title) until one comes, and nothing else sends it.
        if (glFlush_) glFlush_();
    }
}

std::optional<Image> SdlRenderer::readPixels() {
    if (!renderer_) return std::nullopt;
    std::string why;
    if (!pictureSizeAllowed(width_, height_, &why)) {
        log("renderer: the frame is not read back: %s", why.c_str());
        return std::nullopt;
    }
    bindTarget();
    endRun();
    std::vector<uint8_t> rgba(size_t(width_) * size_t(height_) * 4);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width_ * 4) != 0) {
        log("renderer: cannot read the frame back (%s)", SDL_GetError());
        return std::nullopt;
    }
    return Image(width_, height_, std::move(rgba));
}

std::optional<Image> SdlRenderer::captureFrame() {
    if (options_.present && !frame_) {
        log("renderer: the frame cannot be read back once shown");
        return std::nullopt;
    }
    return readPixels();
}

// Textures -------------------------------------------------------------------------------------

bool SdlRenderer::uploadsStraight(const Texture& texture) const {
    // SDL's software renderer has no custom blend modes, so "one, one minus source alpha" for
    // premultiplied pictures cannot be asked of it; the same result comes from the straight
    // picture under its built-in blending.
    return software_ && texture.hasPremultipliedAlpha();
}

SDL_Texture* SdlRenderer::textureFor(const Texture& texture) {
    if (!renderer_ || texture.pixelsWide() <= 0 || texture.pixelsHigh() <= 0) return nullptr;
    // The slot is a cache of the texture's pixels on the GPU; filling it does not change the picture.
    auto& mutableTexture = const_cast<Texture&>(texture);
    auto* handle = dynamic_cast<SdlTextureHandle*>(texture.rendererHandle());
    if (!handle || !texture.handleIsCurrent()) {
        auto fresh = std::make_unique<SdlTextureHandle>();
        if (handle) fresh->adopt(*handle);
        handle = fresh.get();
        mutableTexture.setRendererHandle(std::move(fresh));
    }
    SdlTextureHandle::Entry* entry = handle->find(this);
    const int w = texture.pixelsWide(), h = texture.pixelsHigh();
    const bool straighten = uploadsStraight(texture);
    if (entry && entry->version == texture.version() && entry->straightened == straighten) return entry->texture;
    if (entry && (entry->w != w || entry->h != h || !entry->texture)) {
        handle->drop(this, true);
        entry = nullptr;
    }
    if (!entry) {
        SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
        if (!t) {
            log("renderer: cannot make a %d x %d texture for '%s' (%s)", w, h, texture.fileName().c_str(),
                SDL_GetError());
            return nullptr;
        }
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        handle->entries_.push_back({this, t, 0, w, h, false});
        handles_.insert(handle);
        entry = &handle->entries_.back();
    }
    if (texture.pixels().size() < size_t(w) * size_t(h) * 4) return nullptr;
    int rc;
    if (straighten) {
        const Image straight = texture.image().straightAlpha();
        rc = SDL_UpdateTexture(entry->texture, nullptr, straight.pixels().data(), w * 4);
    } else {
        rc = SDL_UpdateTexture(entry->texture, nullptr, texture.pixels().data(), w * 4);
    }
    if (rc != 0) {
        log("renderer: cannot upload '%s' (%s)", texture.fileName().c_str(), SDL_GetError());
        return nullptr;
    }
    entry->version = texture.version();
    entry->straightened = straighten;
    ++uploads_;
    if (options_.releasesPixels) mutableTexture.releasePixels();
    return entry->texture;
}

void SdlRenderer::prepareTextures(const std::vector<Texture*>& textures) {
    if (!renderer_) return;
    size_t budget = kUploadBytesPerFrame;
    bool first = true;
    for (Texture* t : textures) {
        const size_t bytes = t->memoryBytes();
        if (!first && bytes > budget) continue;
        textureFor(*t);
        first = false;
        budget -= std::min(budget, bytes);
        if (budget == 0) break;
    }
}

bool SdlRenderer::applyBlend(SDL_Texture* texture, const BlendFunc& blend) {
    bool exact = false;
    SDL_BlendMode mode = builtinBlend(blend, &exact);
    if (!exact && !software_) {
        const SDL_BlendMode custom = customBlend(blend);
        const int ok = texture ? SDL_SetTextureBlendMode(texture, custom) : SDL_SetRenderDrawBlendMode(renderer_, custom);
        if (ok == 0) return true;
    }
    return (texture ? SDL_SetTextureBlendMode(texture, mode) : SDL_SetRenderDrawBlendMode(renderer_, mode)) == 0;
}

// Drawing --------------------------------------------------------------------------------------

void SdlRenderer::drawQuad(const AffineTransform& toWindow, const TexturedQuad& quad) {
    if (!renderer_ || !quad.texture || quad.tint.a == 0) return;
    if (!(quad.size.width > 0 && quad.size.height > 0)) return;
    SDL_Texture* tex = textureFor(*quad.texture);
    if (!tex) return;
    bindFrameTarget();
    const AffineTransform toPixels = toWindow.then(currentToPixels());
    const TexturedQuad* q = &quad;
    TexturedQuad adjusted;
    if (uploadsStraight(*quad.texture) && quad.blend == BlendFunc::alphaPremultiplied()) {
        adjusted = quad;
        adjusted.blend = BlendFunc::alphaNonPremultiplied();
        q = &adjusted;
    } else if (quad.texture->isOpaque() && quad.tint.a == 255 &&
               (quad.blend == BlendFunc::alphaNonPremultiplied() || quad.blend == BlendFunc::alphaPremultiplied())) {
        // An opaque picture at full opacity covers what is under it: "over" is a plain copy,
        // which every back end does faster (a full-screen background is most of a frame).
        adjusted = quad;
        adjusted.blend = BlendFunc{BlendFunc::kOne, BlendFunc::kZero};
        q = &adjusted;
    }
    applyBlend(tex, q->blend);
    if (software_ && drawQuadCopy(tex, *q, toPixels)) return;
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    drawQuadGeometry(tex, *q, toPixels, q->texture->pixelsWide(), q->texture->pixelsHigh());
}

void SdlRenderer::drawQuadGeometry(SDL_Texture* tex, const TexturedQuad& q, const AffineTransform& m,
                                   int texW, int texH) {
    const QuadCorners corners = quadCorners(q);
    const SDL_Color color = vertexColor(q.tint, q.blend);
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        v[i].position = toPoint(m.apply(corners.position[i]));
        v[i].color = color;
        v[i].tex_coord = SDL_FPoint{corners.texel[i].x / texW, corners.texel[i].y / texH};
    }
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    if (!renderGeometry(tex, texW, texH, v, 4, indices, 6)) log("renderer: cannot draw a quad (%s)", SDL_GetError());
}

bool SdlRenderer::renderGeometry(SDL_Texture* tex, int texW, int texH, const SDL_Vertex* vertices,
                                 size_t vertexCount, const int* indices, size_t indexCount) {
    countDraw(tex);
    if (!software_) {
        return SDL_RenderGeometry(renderer_, tex, vertices, int(vertexCount), indices, int(indexCount)) == 0;
    }
    // The software rasteriser crashes on triangles too big for its fixed-point arithmetic (see
    // TriangleClipper): those are cut to the target first. The common case passes untouched.
    const TriangleClipper clipper(width_, height_, tex ? texW : 0, tex ? texH : 0);
    const size_t triangles = (indices ? indexCount : vertexCount) / 3;
    auto corner = [&](size_t t, int k) -> const SDL_Vertex* {
        const size_t i = indices ? size_t(indices[t * 3 + k]) : t * 3 + k;
        return i < vertexCount ? &vertices[i] : nullptr;
    };
    bool safe = true;
    for (size_t t = 0; t < triangles && safe; ++t) {
        const SDL_Vertex *a = corner(t, 0), *b = corner(t, 1), *c = corner(t, 2);
        safe = a && b && c && clipper.isSafe(*a, *b, *c);
    }
    if (safe) return SDL_RenderGeometry(renderer_, tex, vertices, int(vertexCount), indices, int(indexCount)) == 0;
    clippedScratch_.clear();
    for (size_t t = 0; t < triangles; ++t) {
        const SDL_Vertex *a = corner(t, 0), *b = corner(t, 1), *c = corner(t, 2);
        if (!a || !b || !c) continue;  // an index past the vertices: SDL would refuse the batch
        if (clipper.isSafe(*a, *b, *c)) {
            clippedScratch_.insert(clippedScratch_.end(), {*a, *b, *c});
            continue;
        }
        // Quads (two triangles a b c, a c d of a parallelogram) are cut as one grid, which
        // leaves no crack along their diagonal.
        const SDL_Vertex* d = t + 1 < triangles && corner(t + 1, 0) == a && corner(t + 1, 1) == c ? corner(t + 1, 2)
                                                                                                 : nullptr;
        if (d && isParallelogram(*a, *b, *c, *d)) {
            const SDL_Vertex quad[4] = {*a, *b, *c, *d};
            clipper.appendParallelogram(quad, clippedScratch_);
            ++t;
        } else {
            const SDL_Vertex tri[3] = {*a, *b, *c};
            clipper.appendPolygon(tri, 3, clippedScratch_);
        }
    }
    bool ok = true;
    const size_t pieces = clippedScratch_.size() / 3;
    for (size_t first = 0; first < pieces;) {
        const size_t end = TriangleClipper::batchEnd(clippedScratch_, first);
        ok = SDL_RenderGeometry(renderer_, tex, &clippedScratch_[first * 3], int((end - first) * 3), nullptr, 0) == 0 && ok;
        first = end;
    }
    return ok;
}

bool SdlRenderer::copyFits(Vec2 centre, float side, bool plain) const {
    // A plain copy is clipped by SDL, but its rectangle must stay in int range; a turned or
    // mirrored one is first drawn whole into a picture of its own size (a quad a few screens
    // wide takes gigabytes). Bigger or farther ones go through the clipped triangle path.
    const float mx = plain ? float(width_) : width_ / 4.0f, my = plain ? float(height_) : height_ / 4.0f;
    const float half = side / 2;
    return std::isfinite(centre.x) && std::isfinite(centre.y) && std::isfinite(side) &&
           centre.x - half >= -mx && centre.x + half <= width_ + mx && centre.y - half >= -my &&
           centre.y + half <= height_ + my;
}

bool SdlRenderer::drawQuadCopy(SDL_Texture* tex, const TexturedQuad& q, const AffineTransform& m) {
    // Upright and quarter-turned quads (with any scale and mirror) go through SDL's copy path:
    // exact texels, and it takes a pair of triangles that covers an upright rectangle for a
    // plain copy anyway, dropping turned texture coordinates. False for the rest.
    const float x0 = q.offset.x, y0 = q.offset.y;
    const float x1 = x0 + q.size.width, y1 = y0 + q.size.height;
    const Vec2 tl = m.apply(Vec2{x0, y1}), tr = m.apply(Vec2{x1, y1}), bl = m.apply(Vec2{x0, y0});
    const Vec2 ex = tr - tl, ey = bl - tl;
    const float w = ex.length(), h = ey.length();
    if (w < 1e-4f || h < 1e-4f) return true;  // scaled to nothing
    if (std::fabs(ex.x * ey.x + ex.y * ey.y) > 1e-3f * w * h) return false;
    // A mirrored placement (a negative scale) is an unmirrored one of the picture flipped across.
    const bool mirrored = ex.x * ey.y - ex.y * ey.x < 0;
    const Vec2 across = mirrored ? Vec2{-ex.x, -ex.y} : ex;
    double angle = std::atan2(across.y, across.x) * 180.0 / M_PI;
    // Any angle but a whole quarter turn goes through triangles: the software renderer's turned
    // copy makes a scaled and turned picture on every call, several times slower.
    const double quarters = std::round(angle / 90.0);
    if (std::fabs(angle - quarters * 90.0) >= 1e-3) return false;
    const bool flipAcross = q.flipX != mirrored, flipDown = q.flipY;  // of the upright picture
    int flip = SDL_FLIP_NONE;
    float dw = w, dh = h;
    int srcW = int(std::lround(q.pixelRect.size.width)), srcH = int(std::lround(q.pixelRect.size.height));
    if (q.rotated) {
        // The stored picture is the upright one turned a quarter clockwise: copy it turned a
        // quarter back. Its x axis runs down the upright picture, its y axis across it.
        std::swap(dw, dh);
        std::swap(srcW, srcH);
        if (flipDown) flip ^= SDL_FLIP_HORIZONTAL;
        if (flipAcross) flip ^= SDL_FLIP_VERTICAL;
    } else {
        if (flipAcross) flip ^= SDL_FLIP_HORIZONTAL;
        if (flipDown) flip ^= SDL_FLIP_VERTICAL;
    }
    // Quarter turns come out exact only as the angles 0, 90, 180 and 270 exactly.
    angle = std::fmod(quarters * 90.0 + (q.rotated ? 270.0 : 360.0), 360.0);
    const Vec2 centre = (tr + bl) * 0.5f;
    const SDL_FRect dst{centre.x - dw / 2, centre.y - dh / 2, dw, dh};
    if (!copyFits(centre, std::max(dw, dh), flip == SDL_FLIP_NONE && angle == 0)) return false;
    const SDL_Rect src{int(std::lround(q.pixelRect.origin.x)), int(std::lround(q.pixelRect.origin.y)), srcW, srcH};
    SDL_SetTextureColorMod(tex, q.tint.r, q.tint.g, q.tint.b);
    SDL_SetTextureAlphaMod(tex, q.tint.a);
    countDraw(tex);
    int rc;
    if (flip == SDL_FLIP_NONE && angle == 0)
        rc = SDL_RenderCopyF(renderer_, tex, &src, &dst);
    else
        rc = SDL_RenderCopyExF(renderer_, tex, &src, &dst, angle, nullptr, SDL_RendererFlip(flip));
    if (rc != 0) log("renderer: cannot copy a quad (%s)", SDL_GetError());
    return true;
}

void SdlRenderer::fillRect(const AffineTransform& toWindow, const Rect& rect, Color4B color) {
    if (!renderer_ || color.a == 0) return;
    bindFrameTarget();
    const AffineTransform m = toWindow.then(currentToPixels());
    applyBlend(nullptr, BlendFunc::alphaNonPremultiplied());
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
    if (std::fabs(m.b) < 1e-6f && std::fabs(m.c) < 1e-6f) {
        const Vec2 p = m.apply(rect.origin);
        const Vec2 q = m.apply(Vec2{rect.maxX(), rect.maxY()});
        // Cut to the target (and a pixel around it): SDL takes the rectangle in ints.
        const float x0 = std::max(std::min(p.x, q.x), -1.0f), x1 = std::min(std::max(p.x, q.x), width_ + 1.0f);
        const float y0 = std::max(std::min(p.y, q.y), -1.0f), y1 = std::min(std::max(p.y, q.y), height_ + 1.0f);
        if (!(x1 > x0 && y1 > y0)) return;  // off the target, or not a number
        const SDL_FRect r{x0, y0, x1 - x0, y1 - y0};
        countDraw(nullptr);
        SDL_RenderFillRectF(renderer_, &r);
        return;
    }
    const Vec2 corners[4] = {{rect.minX(), rect.maxY()}, {rect.maxX(), rect.maxY()},
                             {rect.maxX(), rect.minY()}, {rect.minX(), rect.minY()}};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = SDL_Vertex{toPoint(m.apply(corners[i])), {color.r, color.g, color.b, color.a}, {0, 0}};
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    renderGeometry(nullptr, 0, 0, v, 4, indices, 6);
}

void SdlRenderer::drawTriangles(const AffineTransform& toWindow, const Texture* texture,
                                const BlendFunc& blend, const Vertex2D* vertices, size_t vertexCount,
                                const int* indices, size_t indexCount) {
    if (!renderer_ || !vertices || vertexCount == 0) return;
    SDL_Texture* tex = nullptr;
    if (texture) {
        tex = textureFor(*texture);
        if (!tex) return;
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
    }
    bindFrameTarget();
    const AffineTransform m = toWindow.then(currentToPixels());
    applyBlend(tex, blend);
    // Kept between calls: particle systems draw through here every frame.
    vertexScratch_.resize(vertexCount);
    for (size_t i = 0; i < vertexCount; ++i) {
        const Vertex2D& s = vertices[i];
        vertexScratch_[i] = SDL_Vertex{toPoint(m.apply(s.position)), {s.color.r, s.color.g, s.color.b, s.color.a},
                                       {s.texCoord.x, s.texCoord.y}};
    }
    if (!renderGeometry(tex, texture ? texture->pixelsWide() : 0, texture ? texture->pixelsHigh() : 0,
                        vertexScratch_.data(), vertexCount, indices, indexCount))
        log("renderer: cannot draw %zu triangles (%s)", indexCount / 3, SDL_GetError());
}

void keepGraphicsDriverLoaded() {
#if defined(__linux__)
    // Marks the libraries no-delete: nothing is loaded and their reference counts stay as
    // they are, but closing them no longer unmaps them.
    static const char* const kDriverParts[] = {"libGL", "libEGL", "libglapi", "_dri.so", "libgallium", "libLLVM"};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* name = info->dlpi_name;
            if (!name || !*name) return 0;
            for (const char* part : kDriverParts)
                if (std::strstr(name, part)) {
                    if (void* h = dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(h);
                    break;
                }
            return 0;
        },
        nullptr);
#endif
}

void destroySdlRenderer(SDL_Renderer* renderer) {
    if (!renderer) return;
    if (SDL_GetRenderTarget(renderer)) SDL_SetRenderTarget(renderer, nullptr);
    SDL_RenderFlush(renderer);
    SDL_DestroyRenderer(renderer);
}

}  // namespace engine
