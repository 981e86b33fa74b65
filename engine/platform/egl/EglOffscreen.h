#pragma once
// The GL ES 2 renderer drawing off screen: a GL ES 2 context of EGL with no display (Mesa's
// surfaceless platform) and a framebuffer object for the frame.

#include <memory>
#include <optional>
#include <string>

#include "engine/platform/gles2/Gles2Renderer.h"
#include "engine/platform/headless/OffscreenFrame.h"

namespace engine {

/// A frame of W x H pixels drawn by Gles2Renderer into its own framebuffer object, in a GL ES 2
/// context made here (current on the creating thread; makeCurrent() makes it so again). The
/// display is EGL's surfaceless platform, so no X server or GPU is needed (Mesa draws with its
/// software rasteriser); the context needs no surface where EGL allows that, else it gets a
/// 1 x 1 pbuffer. recreateSurface() throws the context away and makes a new one, as a device
/// loses it. Main thread only.
class EglOffscreen final : public OffscreenFrame {
public:
    /// Null (logged) when EGL or a GL ES 2 context cannot be had.
    static std::unique_ptr<EglOffscreen> create(int widthPixels, int heightPixels);
    ~EglOffscreen() override;
    EglOffscreen(const EglOffscreen&) = delete;
    EglOffscreen& operator=(const EglOffscreen&) = delete;

    Gles2Renderer& renderer() override { return *renderer_; }
    OffscreenBackend backend() const override { return OffscreenBackend::Gles2; }
    std::string driverName() const override { return driver_; }
    int widthPixels() const override { return renderer_->widthPixels(); }
    int heightPixels() const override { return renderer_->heightPixels(); }
    AffineTransform windowToPixels() const override { return renderer_->windowToPixels(); }

    std::optional<Image> captureFrame() override;
    void setFrameSize(int widthPixels, int heightPixels) override;
    bool recreateSurface() override;
    void installRenderTargets() override;
    void makeCurrent() override;
    uint64_t uploadCount() const override { return renderer_->uploadCount(); }
    size_t uploadedTextures() const override { return renderer_->uploadedTextures(); }
    uint64_t drawCallsLastFrame() const override { return renderer_->drawCallsLastFrame(); }
    void waitForFrame() override;
    /// With an EGL fence a frame, where the display has them (EGL_KHR_fence_sync).
    void paceFrame() override;

private:
    EglOffscreen() = default;
    bool openContext();
    void closeContext();
    void forgetFence();

    void* context_ = nullptr;  // EGLContext
    void* surface_ = nullptr;  // EGLSurface: a pbuffer where the context cannot go without one
    void* lastFrameFence_ = nullptr;  // EGLSyncKHR of the frame drawn last
    std::string driver_;
    std::unique_ptr<Gles2Renderer> renderer_;
};

}  // namespace engine
