/*
 * Keeps an offscreen picture usable across lost GL contexts. Clearing, reading, restoring and
 * drawing through the canvas all go through ensure(), which makes the framebuffer again when the
 * device's generation has moved on. The device is held weakly, so a target may outlive it.
 */
#include "engine/platform/gles2/Gles2RenderTarget.h"

#include "engine/assets/PictureHeader.h"
#include "engine/base/Log.h"

namespace engine {

std::unique_ptr<Gles2RenderTarget> Gles2RenderTarget::create(const std::shared_ptr<Gles2Device>& device,
                                                             int widthPixels, int heightPixels) {
    std::string why;
    if (!pictureSizeAllowed(widthPixels, heightPixels, &why)) {
        log("GL ES 2 renderer: no picture of %d x %d pixels to draw into: %s", widthPixels, heightPixels, why.c_str());
        return nullptr;
    }
    std::unique_ptr<Gles2RenderTarget> target(new Gles2RenderTarget(device, widthPixels, heightPixels));
    // Made now, so that a failure shows here and not at the first draw.
    if (!target->ensure()) return nullptr;
    return target;
}

Gles2RenderTarget::Gles2RenderTarget(const std::shared_ptr<Gles2Device>& device, int widthPixels, int heightPixels)
    : device_(device), width_(widthPixels), height_(heightPixels), canvas_(*this) {}

// The device ignores names of another generation, so a number reused in a newer context is not
// deleted by mistake.
Gles2RenderTarget::~Gles2RenderTarget() {
    if (auto device = device_.lock()) {
        device->releaseFramebuffer(framebuffer_, generation_);
        device->releaseTexture(texture_, generation_);
    }
}

// The pointer returned does not keep the device alive; another owner must.
Gles2Device* Gles2RenderTarget::ensure() {
    auto device = device_.lock();
    if (!device || !device->ready()) return nullptr;
    if (framebuffer_ && generation_ == device->generation()) return device.get();
    // Never made, or made in a context that is gone (its names went with it).
    const bool hadPicture = framebuffer_ != 0;
    // Cleared together with the generation change, or names of the old context would pass for
    // current ones.
    texture_ = framebuffer_ = 0;
    generation_ = device->generation();
    if (!device->makeFramebuffer(width_, height_, &texture_, &framebuffer_)) return nullptr;
    device->clear(surface(), 0, 0, 0, 0);  // a new framebuffer's content is undefined
    lost_ = hadPicture;
    return device.get();
}

// Covers both a picture already made again and one whose context is gone but which nobody has used
// since.
bool Gles2RenderTarget::contentLost() const {
    auto device = device_.lock();
    return lost_ || (device && framebuffer_ && generation_ != device->generation());
}

void Gles2RenderTarget::clear(Color4B c) {
    Gles2Device* device = ensure();
    if (!device) return;
    const float a = c.a / 255.0f;
    // Premultiplied: red 200 at alpha 128 becomes 0.784 * 0.502, about 0.394.
    device->clear(surface(), c.r / 255.0f * a, c.g / 255.0f * a, c.b / 255.0f * a, a);
    lost_ = false;
}

std::optional<Image> Gles2RenderTarget::pixels() {
    Gles2Device* device = ensure();
    if (!device) return std::nullopt;
    return device->readPixels(surface(), false);
}

void Gles2RenderTarget::restore(const Image& picture) {
    Gles2Device* device = ensure();
    // The upload covers the picture's own size, so another size is ignored and lost_ stays as it
    // is.
    if (!device || picture.width() != width_ || picture.height() != height_) return;
    // Draws still waiting go first, or they would land on top of the restored pixels.
    device->flush();
    device->fillTexture(texture_, picture);
    lost_ = false;
}

// The outputs are set only when a device is returned. With a height of 100, a point at y 30 maps
// to row position 70.
Gles2Device* Gles2RenderTarget::Canvas::surfaceFor(Gles2Surface* surface, AffineTransform* toPixels) {
    Gles2Device* device = target_.ensure();
    if (!device) return nullptr;
    *surface = target_.surface();
    // Window points one to one, kept top row first.
    *toPixels = AffineTransform{1, 0, 0, -1, 0, float(target_.height_)};
    return device;
}

}  // namespace engine
