#pragma once
// The GL objects of one GL ES 2 context (program, buffers, textures, framebuffers) and the batch
// of draws waiting to go to it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "engine/assets/Image.h"
#include "engine/base/Types.h"
#include "engine/platform/gles2/AtlasPacker.h"
#include "engine/platform/gles2/Gles2Api.h"

namespace engine {

class Texture;

/// Where a batch draws: a framebuffer (0: the default one) of that size in pixels.
struct Gles2Surface {
    GLuint framebuffer = 0;
    int width = 0, height = 0;
    bool operator==(const Gles2Surface&) const = default;
};

/// One corner as the shader takes it: target pixels, texture fractions, colour.
struct Gles2Vertex {
    float x = 0, y = 0, u = 0, v = 0;
    uint8_t r = 255, g = 255, b = 255, a = 255;
};

/// How one blend function is drawn: GL factors for colour and for alpha, as the SDL renderers
/// blend (their built-in modes where the function is one of them, else its colour factors with
/// alpha accumulating as "over", or adding for additive colour, so render targets keep a sane
/// coverage channel).
struct Gles2Blend {
    GLenum srcRgb = GL_ONE, dstRgb = GL_ONE_MINUS_SRC_ALPHA, srcAlpha = GL_ONE, dstAlpha = GL_ONE_MINUS_SRC_ALPHA;

    static Gles2Blend of(const BlendFunc& f);
    bool operator==(const Gles2Blend&) const = default;
};

/// A picture as drawn: its GL texture and where it lies in it (texture fraction = u0 + u *
/// uScale across, v0 + v * vScale down).
struct Gles2Picture {
    GLuint texture = 0;
    float u0 = 0, v0 = 0, uScale = 1, vScale = 1;
    bool shared = false;  // on an atlas page: fractions must stay within the picture
    bool opaque = false;  // every texel has full alpha
    explicit operator bool() const { return texture != 0; }
    float u(float across) const { return u0 + (shared ? clamp01(across) : across) * uScale; }
    float v(float down) const { return v0 + (shared ? clamp01(down) : down) * vScale; }

private:
    static float clamp01(float f) { return f < 0 ? 0 : f > 1 ? 1 : f; }
};

/// What a device has done so far (benchmarks, tests).
struct Gles2Stats {
    uint64_t drawCalls = 0;   // draw calls sent
    uint64_t unblended = 0;   // of them, those that replace what is there (no blending)
    uint64_t uploads = 0;     // texture pictures sent to the GPU
};

/// The GL objects of one context and the draws waiting for it. Every call needs that context
/// current on the calling thread; nothing here creates, binds to a thread or swaps a context.
///
/// Pictures of at most AtlasPacker::kMaxSide texels a side share atlas pages (textures of
/// 2048 x 2048, or the GPU's largest side if smaller), so that sprites of different pictures
/// draw in one call; the white texel of untextured drawing lives there too. Bigger pictures get
/// a texture of their own.
///
/// Draws are appended to one batch and sent at flush(): one buffer upload, then one draw call
/// per run of draws sharing a texture and a blend state. Triangles go in as three corners each,
/// unindexed, and the shader is texel times colour and nothing more: the simplest work a GPU
/// (or Mesa's rasteriser, which has fast paths for just that) can be given. The batch is sent
/// before anything that must see it (a clear, a read, another surface, a changed picture of a
/// texture in it).
///
/// When the context is lost (contextLost) every GL name is forgotten, never deleted (a new
/// context may hand the same numbers out again), and all is made again on the next use: the
/// program and buffers by ready(), each texture at its next draw. Names of objects that die
/// (a texture, a render target) are deleted at the next flush, when the context is current.
class Gles2Device : public std::enable_shared_from_this<Gles2Device> {
public:
    static std::shared_ptr<Gles2Device> create();
    /// Deletes every GL object it made; the context must be current (or already lost).
    ~Gles2Device();
    Gles2Device(const Gles2Device&) = delete;
    Gles2Device& operator=(const Gles2Device&) = delete;

    /// Makes the program, the vertex buffer and the first atlas page (with the white texel) for
    /// a new context. False (logged once per context) when no context is current or they cannot
    /// be made; tried again on the next call.
    bool ready();
    /// The context is gone with all its objects: forget them; everything is made again on use.
    void contextLost();
    /// Changes with every context (unique across devices), so names of an older one are known.
    uint64_t generation() const { return generation_; }

    // Textures and framebuffers ---------------------------------------------------------------
    /// The texture's picture here, uploaded on first use and again when its pixels changed;
    /// empty when it cannot be made.
    Gles2Picture pictureFor(const Texture& texture);
    /// A white picture, for untextured drawing (sample it anywhere).
    const Gles2Picture& white() const { return white_; }
    /// An RGBA texture of that size (its content undefined) and a framebuffer drawing into it,
    /// made for others (render targets, frames); false (logged) when they cannot be made. Both
    /// go back with releaseTexture and releaseFramebuffer.
    bool makeFramebuffer(int width, int height, GLuint* texture, GLuint* framebuffer);
    /// Gives a texture or framebuffer name back; deleted at the next flush when it belongs to
    /// the current context, forgotten when to an older one.
    void releaseTexture(GLuint name, uint64_t generation);
    /// Gives a place on an atlas page back (the page goes when nothing is left on it).
    void releasePlace(const AtlasPlace& place, uint64_t generation);
    void releaseFramebuffer(GLuint name, uint64_t generation);
    /// Uploads a whole picture into a texture made by makeFramebuffer (after a lost context).
    void fillTexture(GLuint texture, const Image& picture);
    /// Pictures of engine textures held right now (on pages, the white texel aside, or on their
    /// own).
    size_t pictureTextures() const { return pictures_.size() + (atlas_ ? size_t(atlas_->pictures()) - 1 : 0); }

    // The batch --------------------------------------------------------------------------------
    /// Triangles drawn on the surface with the texture and blend: each index (checked by the
    /// caller) picks one of the corners; without indices the corners go three by three. orBlend,
    /// when given, gives the same pixels too (an opaque draw unblended or blended): the draw takes
    /// it where that lets it join the run of draws beside it instead of splitting it.
    void appendTriangles(const Gles2Surface& surface, GLuint texture, const Gles2Blend& blend,
                         const Gles2Vertex* corners, size_t cornerCount, const int* indices, size_t indexCount,
                         const Gles2Blend* orBlend = nullptr);
    /// Sends what waits.
    void flush();
    /// Fills the surface with the colour (components 0 to 1), after what waits.
    void clear(const Gles2Surface& surface, float r, float g, float b, float a);
    /// The surface's pixels, rows in the order GL keeps them (bottom row first) or flipped.
    std::optional<Image> readPixels(const Gles2Surface& surface, bool flipRows);

    /// While a frame is drawn the frame's renderer puts its framebuffer back at the end; outside
    /// one, whatever the host had bound is put back after each flush, clear and read. Either
    /// way the host may have bound anything since, so what is bound is not taken as known.
    void setInFrame(bool inFrame) {
        inFrame_ = inFrame;
        bound_.reset();
    }

    const Gles2Stats& stats() const { return stats_; }

private:
    Gles2Device() = default;
    bool makeObjects();
    void forgetObjects();
    void deleteObjects();
    void deleteReleased();
    bool pendingUses(GLuint texture) const;
    GLuint upload(GLuint existing, bool sameSize, const Image& picture);
    /// Binds the surface's framebuffer and viewport, unless our last bind left them so.
    void bindSurface(const Gles2Surface& surface);
    /// A place on a page for the picture, with its gutter filled; nothing when no page has room.
    std::optional<AtlasPlace> placeOnPage(const Image& picture);
    void fillPlace(const AtlasPlace& place, const Image& picture);
    Gles2Picture pictureAt(const AtlasPlace& place) const;
    void applyState(const Gles2Surface& surface);
    /// Outside a frame: what the host had bound, put back by restoreOuter.
    struct OuterBinding {
        bool saved = false;
        GLint framebuffer = 0;
        GLint viewport[4] = {0, 0, 0, 0};
    };
    OuterBinding saveOuter() const;
    void restoreOuter(const OuterBinding& b);

    struct Command {
        GLuint texture;
        Gles2Blend blend;
        std::optional<Gles2Blend> orBlend;  // another blend every draw of the run may take
        size_t firstVertex, vertexCount;
    };

    uint64_t generation_ = 0;
    bool ready_ = false;
    bool failureLogged_ = false;
    int maxTextureSide_ = 0;
    GLuint program_ = 0, vertexBuffer_ = 0;
    Gles2Picture white_;
    std::optional<AtlasPacker> atlas_;
    std::vector<GLuint> pages_;  // by page number; 0 for one given back
    GLint scaleUniform_ = -1;
    std::unordered_set<GLuint> textures_, framebuffers_;  // made in this context
    std::unordered_set<GLuint> pictures_;                  // those of textures_ that are pictures
    std::vector<GLuint> releasedTextures_, releasedFramebuffers_;

    Gles2Surface pendingSurface_;
    std::vector<Gles2Vertex> vertices_;
    std::vector<Command> commands_;
    std::optional<Gles2Surface> bound_;  // what our last bind left bound, while it is known
    bool inFrame_ = false;
    Gles2Stats stats_;
};

}  // namespace engine
