#include "engine/platform/gles2/Gles2Renderer.h"

#include <algorithm>
#include <vector>

#include "engine/assets/PictureHeader.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/input/View.h"
#include "engine/platform/gles2/Gles2RenderTarget.h"

namespace engine {

namespace {

/// Renderers that installed their render targets, the latest last; targets come from it.
std::vector<Gles2Renderer*>& targetRenderers() {
    static std::vector<Gles2Renderer*> installed;
    return installed;
}
RenderTargetFactory g_factoryBefore = nullptr;

std::unique_ptr<RenderTarget> makeTarget(int widthPixels, int heightPixels) {
    if (targetRenderers().empty()) {
        log("GL ES 2 renderer: no renderer to make a render target with");
        return nullptr;
    }
    Gles2Renderer* renderer = targetRenderers().back();
    // A host with no context current (a Java VM that only plays the game's logic) still gets
    // pictures to draw into, in memory, from the factory there was before.
    if (!renderer->ready() && g_factoryBefore) return g_factoryBefore(widthPixels, heightPixels);
    return renderer->createTarget(widthPixels, heightPixels);
}

}  // namespace

Gles2Renderer::Gles2Renderer(int widthPixels, int heightPixels, Options options)
    : device_(Gles2Device::create()),
      width_(std::max(1, widthPixels)),
      height_(std::max(1, heightPixels)),
      options_(options) {}

Gles2Renderer::~Gles2Renderer() {
    auto& installed = targetRenderers();
    if (installedTargets_) {
        installed.erase(std::remove(installed.begin(), installed.end(), this), installed.end());
        if (installed.empty()) installRenderTargetFactory(g_factoryBefore);
    }
    releaseOwnFrame();
    device_->flush();  // deletes what was released
}

void Gles2Renderer::setTargetSize(int widthPixels, int heightPixels) {
    width_ = std::max(1, widthPixels);
    height_ = std::max(1, heightPixels);
}

std::string Gles2Renderer::driverName() {
    if (!device_->ready()) return "gles2 (no context)";
    const GLubyte* name = glGetString(GL_RENDERER);
    return std::string("gles2 (") + (name ? reinterpret_cast<const char*>(name) : "unknown") + ")";
}

void Gles2Renderer::contextLost() {
    device_->contextLost();
    ownTexture_ = ownFramebuffer_ = 0;
    frameDepth_ = 0;
    frame_ = {};
    clearPending_ = false;
    device_->setInFrame(false);
}

// Mapping and surfaces -----------------------------------------------------------------------

AffineTransform Gles2Renderer::windowToFrame() const {
    if (options_.useView) {
        if (View* view = Director::instance().openGLView()) return view->windowToFrameTransform();
    }
    return AffineTransform::identity();
}

AffineTransform Gles2Renderer::windowToPixels() const {
    return windowToFrame().then(AffineTransform{1, 0, 0, -1, 0, float(height_)});
}

bool Gles2Renderer::frameSurface(Gles2Surface* surface, AffineTransform* toPixels) {
    if (frameDepth_ > 0) {
        clearIfPending();
        *surface = frame_;
        *toPixels = toPixels_;
        return frame_.width > 0;
    }
    return surfaceNow(surface, toPixels);
}

bool Gles2Renderer::surfaceNow(Gles2Surface* surface, AffineTransform* toPixels) {
    if (!device_->ready()) return false;
    if (options_.ownFrame) {
        if (!ensureOwnFrame()) return false;
        *surface = Gles2Surface{ownFramebuffer_, width_, height_};
        *toPixels = windowToPixels();  // kept top row first, as read back
        return true;
    }
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    *surface = Gles2Surface{GLuint(bound), width_, height_};
    // The host's framebuffer is shown as GL keeps it: bottom row first.
    *toPixels = windowToFrame();
    return true;
}

Gles2Device* Gles2Renderer::surfaceFor(Gles2Surface* surface, AffineTransform* toPixels) {
    return frameSurface(surface, toPixels) ? device_.get() : nullptr;
}

void Gles2Renderer::drawn() {
    if (frameDepth_ == 0) device_->flush();
}

bool Gles2Renderer::ensureOwnFrame() {
    if (ownFramebuffer_ && ownGeneration_ == device_->generation() && ownWidth_ == width_ && ownHeight_ == height_)
        return true;
    releaseOwnFrame();
    if (!device_->makeFramebuffer(width_, height_, &ownTexture_, &ownFramebuffer_)) return false;
    // Black until drawn: a frame held before any was drawn shows that, not what the memory had.
    device_->clear(Gles2Surface{ownFramebuffer_, width_, height_}, 0, 0, 0, 1);
    ownGeneration_ = device_->generation();
    ownWidth_ = width_;
    ownHeight_ = height_;
    return true;
}

void Gles2Renderer::releaseOwnFrame() {
    device_->releaseFramebuffer(ownFramebuffer_, ownGeneration_);
    device_->releaseTexture(ownTexture_, ownGeneration_);
    ownTexture_ = ownFramebuffer_ = 0;
}

// Frames -------------------------------------------------------------------------------------

void Gles2Renderer::beginFrame(Color4B clearColor) {
    if (frameDepth_++ > 0) return;
    frameStartDrawCalls_ = device_->stats().drawCalls;
    frame_ = {};
    if (!device_->ready()) return;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &hostFramebuffer_);
    glGetIntegerv(GL_VIEWPORT, hostViewport_);
    if (!surfaceNow(&frame_, &toPixels_)) {
        frame_ = {};
        return;
    }
    device_->setInFrame(true);
    // Cleared when the first draw comes or the frame ends: a held frame is not cleared at all.
    clearColor_ = clearColor;
    clearPending_ = true;
}

bool Gles2Renderer::canHoldFrame() const {
    // The own frame keeps its pixels between frames; the host's framebuffer is gone once swapped.
    return options_.ownFrame;
}

void Gles2Renderer::holdFrame() {
    if (frameDepth_ > 0) clearPending_ = false;
}

void Gles2Renderer::clearIfPending() {
    if (!clearPending_) return;
    clearPending_ = false;
    if (frame_.width > 0)
        device_->clear(frame_, clearColor_.r / 255.0f, clearColor_.g / 255.0f, clearColor_.b / 255.0f,
                       clearColor_.a / 255.0f);
}

void Gles2Renderer::endFrame() {
    if (frameDepth_ == 0 || --frameDepth_ > 0) return;
    if (frame_.width > 0) {
        clearIfPending();  // nothing was drawn: the frame is the clear colour
        device_->flush();
        // The host finds its framebuffer and viewport as it left them.
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(hostFramebuffer_));
        glViewport(hostViewport_[0], hostViewport_[1], hostViewport_[2], hostViewport_[3]);
        device_->setInFrame(false);
        // A frame nobody swaps must be flushed, or the driver keeps every draw's memory.
        if (options_.ownFrame) glFlush();
    }
    frame_ = {};
    lastFrameDrawCalls_ = device_->stats().drawCalls - frameStartDrawCalls_;
}

void Gles2Renderer::clear(Color4B c) {
    if (frameDepth_ > 0) clearPending_ = false;  // this clear stands for the frame's
    Gles2Surface surface;
    AffineTransform toPixels;
    if (frameSurface(&surface, &toPixels)) device_->clear(surface, c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}

std::optional<Image> Gles2Renderer::captureFrame() {
    std::string why;
    if (!pictureSizeAllowed(width_, height_, &why)) {
        log("GL ES 2 renderer: the frame is not read back: %s", why.c_str());
        return std::nullopt;
    }
    if (!device_->ready()) return std::nullopt;
    if (frameDepth_ > 0) clearIfPending();
    if (options_.ownFrame) {
        if (!ownFramebuffer_ || ownGeneration_ != device_->generation() || ownWidth_ != width_ ||
            ownHeight_ != height_) {
            log("GL ES 2 renderer: no frame drawn yet to read back");
            return std::nullopt;
        }
        return device_->readPixels(Gles2Surface{ownFramebuffer_, width_, height_}, false);
    }
    if (!options_.hostKeepsFrame) return std::nullopt;
    Gles2Surface surface;
    AffineTransform toPixels;
    if (!frameSurface(&surface, &toPixels)) return std::nullopt;
    return device_->readPixels(surface, true);
}

void Gles2Renderer::present(int windowWidth, int windowHeight, const Rect& where) {
    if (!options_.ownFrame || windowWidth < 1 || windowHeight < 1 || !device_->ready()) return;
    if (!ownFramebuffer_ || ownGeneration_ != device_->generation()) return;
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    const Gles2Surface window{GLuint(bound), windowWidth, windowHeight};
    device_->clear(window, 0, 0, 0, 1);
    // The window counts rows from the bottom; the frame is kept top row first.
    const float left = where.minX(), right = where.maxX();
    const float top = float(windowHeight) - where.minY(), bottom = float(windowHeight) - where.maxY();
    const Gles2Vertex corners[4] = {{left, top, 0, 0}, {right, top, 1, 0}, {right, bottom, 1, 1}, {left, bottom, 0, 1}};
    static const int kQuad[6] = {0, 1, 2, 0, 2, 3};
    device_->appendTriangles(window, ownTexture_, Gles2Blend::of(BlendFunc{BlendFunc::kOne, BlendFunc::kZero}),
                             corners, 4, kQuad, 6);
    device_->flush();
}

// Render targets -----------------------------------------------------------------------------

std::unique_ptr<RenderTarget> Gles2Renderer::createTarget(int widthPixels, int heightPixels) {
    return Gles2RenderTarget::create(device_, widthPixels, heightPixels);
}

void Gles2Renderer::installRenderTargets() {
    auto& installed = targetRenderers();
    if (installedTargets_) {  // again: this one is the latest
        installed.erase(std::remove(installed.begin(), installed.end(), this), installed.end());
    } else if (installed.empty()) {
        g_factoryBefore = installedRenderTargetFactory();
    }
    installed.push_back(this);
    installedTargets_ = true;
    installRenderTargetFactory(&makeTarget);
}

}  // namespace engine
