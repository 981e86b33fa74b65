#pragma once
// The node tree drawn with GL ES 2.0 alone into the context current on the calling thread: the
// renderer of the Android activity's GLSurfaceView, of WebGL 1 and, for tests, of EGL and SDL.

#include <memory>
#include <optional>
#include <string>

#include "engine/platform/gles2/Gles2Canvas.h"

namespace engine {

/// Draws frames into the framebuffer bound when beginFrame is called (the host's: a
/// GLSurfaceView's surface, a WebGL canvas) or, with Options::ownFrame, into a framebuffer
/// object of its own, which can be read back at any time and shown with present(). It never
/// creates, makes current, destroys or swaps a context; every call needs the context current
/// on the calling thread, and with none current nothing is drawn (logged once).
///
/// Draws are batched: one draw call per run of draws sharing a texture and a blend state (see
/// Gles2Blend), one buffer upload per batch. Window points map to frame pixels through the
/// director's view, or one to one without useView.
///
/// When the host's context is lost and made again (a new surface, perhaps on a new thread),
/// call reloadTextures() before the next frame: every GL name is forgotten (never deleted: the
/// new context may hand the same numbers out), and the program, buffers, textures and
/// framebuffers are made again as the next frame needs them. installRenderTargets() makes the
/// render targets of nodes (render textures, captures) framebuffer objects of this context.
class Gles2Renderer final : public Gles2Canvas {
public:
    struct Options {
        /// Draw frames into a framebuffer object of the renderer's own (kept top row first).
        bool ownFrame = false;
        /// Map window points to pixels with the director's view; else one point per pixel.
        bool useView = true;
        /// Whether the host's framebuffer keeps the frame once it is drawn (one the host made
        /// for itself). A window's or a page's does not: the host shows it and its pixels are
        /// gone (a swap, the browser's compositing), so the frame is not read back from there.
        bool hostKeepsFrame = false;
    };

    Gles2Renderer(int widthPixels, int heightPixels, Options options);
    /// Deletes what it made in the context, which must be current (or lost already).
    ~Gles2Renderer() override;
    Gles2Renderer(const Gles2Renderer&) = delete;
    Gles2Renderer& operator=(const Gles2Renderer&) = delete;

    int widthPixels() const { return width_; }
    int heightPixels() const { return height_; }
    /// A new frame size (a resized surface); the own frame is made again at it.
    void setTargetSize(int widthPixels, int heightPixels);
    /// Whether a context is current and the renderer's objects are made in it.
    bool ready() { return device_->ready(); }
    /// "GL ES 2" and the GPU's name, once ready.
    std::string driverName();

    // Renderer --------------------------------------------------------------------------------
    void beginFrame(Color4B clearColor) override;
    void endFrame() override;
    /// With its own frame, which keeps its pixels: a frame whose pictures are still decoding
    /// shows the last one again.
    bool canHoldFrame() const override;
    void holdFrame() override;
    /// The last frame drawn (rows top to bottom): the own frame at any time; the host's
    /// framebuffer only where the host keeps it (Options::hostKeepsFrame), else nothing, and the
    /// capture draws the scene again.
    std::optional<Image> captureFrame() override;
    /// The context was lost and made again: see the class comment.
    void reloadTextures() override { contextLost(); }
    void contextLost();

    /// Fills the frame with the colour (outside a frame too).
    void clear(Color4B color);
    /// Window points to the frame's pixels, rows counted from the top.
    AffineTransform windowToPixels() const;
    /// Shows the own frame in the framebuffer bound now, a window of that size in pixels: black,
    /// with the frame scaled into the rectangle (pixels, origin top left).
    void present(int windowWidth, int windowHeight, const Rect& where);

    // Render targets -------------------------------------------------------------------------
    /// A framebuffer object of this context; null (logged) when it cannot be made.
    std::unique_ptr<RenderTarget> createTarget(int widthPixels, int heightPixels);
    /// createRenderTarget makes targets of this renderer from now on; the factory installed
    /// before comes back when the renderer goes.
    void installRenderTargets();

    // What it has done (benchmarks, tests) ----------------------------------------------------
    const Gles2Stats& stats() const { return device_->stats(); }
    uint64_t uploadCount() const { return device_->stats().uploads; }
    /// Draw calls of the last whole frame.
    uint64_t drawCallsLastFrame() const { return lastFrameDrawCalls_; }
    /// GL textures of pictures held now (not frames or render targets).
    size_t uploadedTextures() const { return device_->pictureTextures(); }

protected:
    Gles2Device* surfaceFor(Gles2Surface* surface, AffineTransform* toPixels) override;
    void drawn() override;

private:
    /// Window points to frame pixels, rows counted from the bottom.
    AffineTransform windowToFrame() const;
    /// The frame's surface and its mapping of window points to GL pixels; false if none.
    bool frameSurface(Gles2Surface* surface, AffineTransform* toPixels);
    /// The same as a frame beginning now would have it.
    bool surfaceNow(Gles2Surface* surface, AffineTransform* toPixels);
    bool ensureOwnFrame();
    void releaseOwnFrame();
    /// The frame's clear, put off until something is drawn or the frame ends.
    void clearIfPending();

    std::shared_ptr<Gles2Device> device_;
    int width_ = 0, height_ = 0;
    Options options_;
    int frameDepth_ = 0;
    Gles2Surface frame_;          // the frame being drawn
    Color4B clearColor_;
    bool clearPending_ = false;   // the frame is not cleared yet
    AffineTransform toPixels_;    // fixed for the frame being drawn
    GLint hostFramebuffer_ = 0;   // bound when the frame began
    GLint hostViewport_[4] = {0, 0, 0, 0};
    GLuint ownTexture_ = 0, ownFramebuffer_ = 0;
    int ownWidth_ = 0, ownHeight_ = 0;
    uint64_t ownGeneration_ = 0;
    uint64_t frameStartDrawCalls_ = 0, lastFrameDrawCalls_ = 0;
    bool installedTargets_ = false;
};

}  // namespace engine
