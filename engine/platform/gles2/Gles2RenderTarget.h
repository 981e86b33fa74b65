#pragma once
// A picture nodes draw into on the GPU: a GL ES 2 framebuffer object (render textures, captures).

#include <memory>
#include <optional>

#include "engine/platform/gles2/Gles2Canvas.h"

namespace engine {

/// W x H pixels in a framebuffer object of a device's context, one pixel per window point,
/// origin bottom left; kept top row first, as read back. Colours accumulate premultiplied, as
/// on the SDL canvases. When the context is lost the picture goes with it: the framebuffer is
/// made again (transparent) on next use and contentLost() says so until it is cleared or
/// restored. Does nothing once its device is gone.
class Gles2RenderTarget final : public RenderTarget {
public:
    /// Null (logged) when the framebuffer cannot be made.
    static std::unique_ptr<Gles2RenderTarget> create(const std::shared_ptr<Gles2Device>& device, int widthPixels,
                                                     int heightPixels);
    ~Gles2RenderTarget() override;
    Gles2RenderTarget(const Gles2RenderTarget&) = delete;
    Gles2RenderTarget& operator=(const Gles2RenderTarget&) = delete;

    int width() const override { return width_; }
    int height() const override { return height_; }
    Renderer& renderer() override { return canvas_; }
    void clear(Color4B color) override;
    std::optional<Image> pixels() override;
    bool contentLost() const override;
    void restore(const Image& pixels) override;

private:
    class Canvas final : public Gles2Canvas {
    public:
        explicit Canvas(Gles2RenderTarget& target) : target_(target) {}

    protected:
        Gles2Device* surfaceFor(Gles2Surface* surface, AffineTransform* toPixels) override;

    private:
        Gles2RenderTarget& target_;
    };

    Gles2RenderTarget(const std::shared_ptr<Gles2Device>& device, int widthPixels, int heightPixels);
    /// The device, with this target's framebuffer made in its current context; null if none.
    Gles2Device* ensure();
    Gles2Surface surface() const { return Gles2Surface{framebuffer_, width_, height_}; }

    std::weak_ptr<Gles2Device> device_;
    int width_ = 0, height_ = 0;
    GLuint texture_ = 0, framebuffer_ = 0;
    uint64_t generation_ = 0;  // of the context the framebuffer was made in
    bool lost_ = false;
    Canvas canvas_;
};

}  // namespace engine
