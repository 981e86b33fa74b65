#pragma once
// Drawing with no window on screen: headless runs, tests and CI.

#include <memory>
#include <optional>
#include <string>

#include "engine/platform/headless/OffscreenFrame.h"
#include "engine/platform/sdl/SdlRenderer.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Window;

namespace engine {

/// A frame of W x H pixels drawn off screen.
///
/// Two back ends: SDL's OpenGL renderer on a hidden window of SDL's "offscreen" video driver (no
/// display is needed, as the driver is chosen here unless $SDL_VIDEODRIVER names one), and SDL's
/// software renderer over a surface, which needs no video driver at all. On a machine without a
/// GPU, OpenGL is Mesa's software rasteriser (llvmpipe), which draws a frame of the game for
/// about twice the CPU of SDL's software renderer (spread over its threads) and keeps about
/// 140 MB more: there the automatic choice is the software renderer (said once per run), unless
/// $SDL_VIDEODRIVER names a video driver. Elsewhere it is OpenGL, falling back, with a log line
/// (once per run), to the software renderer when no GL can be had. OpenGL asked for on a machine
/// without a GPU gets a few rasteriser threads (capSoftwareRasteriserThreads). The view's
/// no-border mapping places the design area in the frame. Once started, the video subsystem and
/// the GL driver stay loaded for the process. Render targets are software canvases
/// (OffscreenCanvas).
class OffscreenRenderer final : public OffscreenFrame {
public:
    using Backend = OffscreenBackend;

    /// Null (logged) when not even the software renderer can be made, or Gles2 is asked for
    /// (createOffscreenFrame makes that one).
    static std::unique_ptr<OffscreenRenderer> create(int widthPixels, int heightPixels,
                                                     Backend backend = Backend::Automatic);
    ~OffscreenRenderer() override;
    OffscreenRenderer(const OffscreenRenderer&) = delete;
    OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

    SdlRenderer& renderer() override { return *renderer_; }
    Backend backend() const override { return backend_; }
    /// "opengl", "opengles2" or "software".
    std::string driverName() const override { return renderer_->driverName(); }
    int widthPixels() const override { return width_; }
    int heightPixels() const override { return height_; }
    AffineTransform windowToPixels() const override { return renderer_->windowToPixels(); }

    std::optional<Image> captureFrame() override { return renderer_->captureFrame(); }
    void setFrameSize(int widthPixels, int heightPixels) override;
    bool recreateSurface() override;
    void installRenderTargets() override;
    uint64_t uploadCount() const override { return renderer_->uploadCount(); }
    size_t uploadedTextures() const override { return renderer_->uploadedTextures(); }
    uint64_t drawCallsLastFrame() const override { return renderer_->drawCallsLastFrame(); }
    void waitForFrame() override;
    /// On OpenGL, with a fence a frame (where the driver has them); nothing on software.
    void paceFrame() override;

private:
    OffscreenRenderer() = default;
    bool open(Backend backend);
    bool openGL();
    bool openSoftware();
    void closeSdl();
    void forgetFence();

    int width_ = 0, height_ = 0;
    std::string glDriver_;
    Backend backend_ = Backend::Software;
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    struct GlSync;
    std::unique_ptr<GlSync> sync_;  // the fence functions, found once the context is made
    void* lastFrameFence_ = nullptr;  // GLsync of the frame drawn last
};

}  // namespace engine
