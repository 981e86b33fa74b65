#pragma once
// The node tree drawn through SDL's 2D renderer (OpenGL, OpenGL ES or SDL's software renderer).

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/nodes/Renderer.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;

namespace engine {

class SdlTextureHandle;
class View;

/// Largest side, in pixels, of a frame or a canvas drawn through SDL.
constexpr int kMaxTargetSide = 16384;

/// Draws into one SDL renderer: either into a frame texture of its own (so the frame can be read
/// back and, for a window, copied to the screen at endFrame) or straight into the renderer's
/// current target (a software renderer over a surface, an offscreen canvas).
///
/// Window points map to target pixels through the view's scale and offset (y flipped, origin top
/// left in pixels); without a view, or with a fixed point-to-pixel mapping, one point is one pixel.
/// Each engine texture gets one SDL texture per renderer, uploaded on first use and again when
/// its pixels change. Main thread only.
class SdlRenderer : public Renderer {
public:
    struct Options {
        /// Draw into a frame texture of the target size (needed to read frames back from a GPU).
        bool frameTexture = true;
        /// Copy the frame to the renderer's window and present it at endFrame.
        bool present = false;
        /// Map window points to pixels with the director's view; else one point per pixel.
        bool useView = true;
        /// Once uploaded, a file's texture lets its pixels go (it reads them again when they
        /// are wanted): the renderer of the frames does, a canvas keeps them.
        bool releasesPixels = false;
    };
    /// Most bytes of pixels prepareTextures uploads in one frame (at least one texture goes).
    static constexpr size_t kUploadBytesPerFrame = size_t(8) << 20;

    /// The renderer is not owned and must outlive this object (or be declared lost first).
    SdlRenderer(SDL_Renderer* renderer, int widthPixels, int heightPixels, Options options);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    SDL_Renderer* sdlRenderer() const { return renderer_; }
    /// The SDL driver's name ("opengl", "software", ...).
    std::string driverName() const;
    /// True for SDL's software renderer, which has no custom blend modes and mishandles turned
    /// texture coordinates on upright rectangles, so those quads go through its copy path.
    bool isSoftware() const { return software_; }
    int widthPixels() const { return width_; }
    int heightPixels() const { return height_; }
    /// A new target size (a resized window or frame); the frame texture is made again.
    void setTargetSize(int widthPixels, int heightPixels);
    /// Where a presented frame goes on the renderer's window, in its output pixels (a
    /// letterbox: the rest is cleared to black); empty: the whole window.
    void setPresentArea(const Rect& outputPixels) { presentArea_ = outputPixels; }
    const Rect& presentArea() const { return presentArea_; }

    // Renderer --------------------------------------------------------------------------------
    void drawQuad(const AffineTransform& toWindow, const TexturedQuad& quad) override;
    void fillRect(const AffineTransform& toWindow, const Rect& rect, Color4B color) override;
    void drawTriangles(const AffineTransform& toWindow, const Texture* texture, const BlendFunc& blend,
                       const Vertex2D* vertices, size_t vertexCount, const int* indices,
                       size_t indexCount) override;
    void beginFrame(Color4B clearColor) override;
    void endFrame() override;
    /// The last frame drawn, or held: inside a frame before anything is drawn, the one before.
    std::optional<Image> captureFrame() override;
    void reloadTextures() override;
    bool canHoldFrame() const override;
    void holdFrame() override;
    void prepareTextures(const std::vector<Texture*>& textures) override;

    /// Clears the whole target to the colour (outside any frame bracket too).
    void clear(Color4B color);
    /// Reads the target's pixels (RGBA, rows top to bottom).
    std::optional<Image> readPixels();
    /// The window-points-to-target-pixels transform used now.
    AffineTransform windowToPixels() const;

    /// The drawing surface is gone with all its textures (a lost GPU context): forget them
    /// without freeing. Call before Texture::invalidateAllRendererHandles and before destroying
    /// the SDL renderer; then rebind to the new one.
    void surfaceLost();
    void rebind(SDL_Renderer* renderer);

    /// SDL textures held right now (diagnostics and tests).
    size_t uploadedTextures() const { return handles_.size(); }
    /// Uploads made so far (tests: a texture is uploaded once per change, not per draw).
    uint64_t uploadCount() const { return uploads_; }
    /// The GL draw calls SDL made of the last whole frame (benchmarks). SDL 2's GL renderers
    /// merge consecutive geometry of one texture and blend mode into one draw call, so that is
    /// what is counted: a call per run of those (a software renderer counts the same way).
    uint64_t drawCallsLastFrame() const { return lastFrameDraws_; }

private:
    friend class SdlTextureHandle;
    SDL_Texture* textureFor(const Texture& texture);
    bool uploadsStraight(const Texture& texture) const;
    void forget(SdlTextureHandle* handle) { handles_.erase(handle); }
    /// Lets go of every texture uploaded through this renderer, freeing them or not.
    void dropAllTextures(bool destroy);
    /// Window points to target pixels: the frame's mapping inside a frame, else the current one.
    AffineTransform currentToPixels() const;
    bool applyBlend(SDL_Texture* texture, const BlendFunc& blend);
    void ensureFrameTexture();
    /// The frame as the target, as it stands.
    void bindTarget();
    /// The frame as the target to draw into: the frame's clear is made now, at the first draw,
    /// so that until then the last frame is still there to be read or shown again.
    void bindFrameTarget();
    void drawQuadGeometry(SDL_Texture* tex, const TexturedQuad& quad, const AffineTransform& toPixels,
                          int texW, int texH);
    bool drawQuadCopy(SDL_Texture* tex, const TexturedQuad& quad, const AffineTransform& toPixels);
    /// Whether SDL's copy path can take a quad of that centre and (largest) side in pixels.
    bool copyFits(Vec2 centre, float side, bool plain) const;
    /// SDL_RenderGeometry, with what the software rasteriser cannot take cut to the target first.
    bool renderGeometry(SDL_Texture* tex, int texW, int texH, const SDL_Vertex* vertices, size_t vertexCount,
                        const int* indices, size_t indexCount);

    SDL_Renderer* renderer_ = nullptr;
    int width_ = 0, height_ = 0;
    Options options_;
    bool software_ = false;
    SDL_Texture* frame_ = nullptr;
    int frameDepth_ = 0;
    bool clearPending_ = false;
    Color4B clearColor_;
    AffineTransform toPixels_;  // fixed for the frame being drawn
    Rect presentArea_;
    std::unordered_set<SdlTextureHandle*> handles_;
    uint64_t uploads_ = 0;
    std::vector<SDL_Vertex> vertexScratch_;  // drawTriangles' vertices in SDL's form
    void (*glFlush_)() = nullptr;  // a GL driver's, for frames that are not presented
    std::vector<SDL_Vertex> clippedScratch_;  // triangles cut for the software rasteriser
    /// Counts a draw call when this geometry cannot join the run before it.
    void countDraw(SDL_Texture* texture);
    void endRun() { runOpen_ = false; }
    uint64_t draws_ = 0, frameStartDraws_ = 0, lastFrameDraws_ = 0;
    bool runOpen_ = false;
    SDL_Texture* runTexture_ = nullptr;
    int runBlend_ = 0;
};

/// Keeps the GL driver libraries now loaded mapped until the process ends (done for every GL
/// renderer). Unloading them (SDL's video shutdown, EGL at exit) leaves what the driver never
/// freed unreachable and stale thread-local blocks behind, which the leak checker of the
/// sanitizer builds reports as leaks or trips over; and a later renderer would load it all again.
void keepGraphicsDriverLoaded();

/// Destroys an SDL renderer (and the textures it made). The render target goes back to the
/// screen first: SDL 2.26 queues commands for that while tearing down, after it freed its
/// command list, and they would leak.
void destroySdlRenderer(SDL_Renderer* renderer);

}  // namespace engine
