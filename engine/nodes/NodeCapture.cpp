/*
 * Draws a node into an offscreen target the size of the window times a pixel density, then moves
 * the pixels into a texture that callers can draw. Both the target and the texture are kept
 * between captures, and the target is made anew only when the pixel size changes. A failed capture
 * returns null and is retried on the next call.
 */
#include "engine/nodes/NodeCapture.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Texture.h"
#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/input/View.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Renderer.h"

namespace engine {

namespace {
constexpr float kMaxDensity = 2;
}

NodeCapture::NodeCapture() = default;
NodeCapture::~NodeCapture() = default;

float NodeCapture::density() {
    const View* view = Input::instance().view();
    if (!view) return 1;
    return std::clamp(std::max(view->scaleX(), view->scaleY()), 1.0f, kMaxDensity);
}

Texture* NodeCapture::take(Node& node, const AffineTransform& parentToWindow, bool withoutGrid) {
    const Size win = Input::instance().winSize();
    const float s = density();
    // Rounded up so no edge is cut: 375 points at density 1.5 give 563 pixels. The floor of 1
    // covers an empty window.
    const int w = std::max(1, int(std::ceil(win.width * s)));
    const int h = std::max(1, int(std::ceil(win.height * s)));
    if (!target_ || target_->width() != w || target_->height() != h) target_ = createRenderTarget(w, h);
    std::optional<Image> pixels;
    if (target_) {
        target_->clear(Color4B{0, 0, 0, 0});
        const AffineTransform toPicture = parentToWindow.then(AffineTransform::scaling(s, s));
        if (withoutGrid)
            node.visitWithoutGrid(target_->renderer(), toPicture);
        else
            node.visit(target_->renderer(), toPicture);
        pixels = target_->pixels();
    }
    // texture_ is left alone here, so texture() still returns the former picture after a failure.
    if (!pixels) {
        if (!failureLogged_) log("NodeCapture: no %d x %d picture can be made; the effect is skipped", w, h);
        failureLogged_ = true;
        return nullptr;
    }
    if (!texture_) {
        texture_ = Texture::createWithImage(std::move(*pixels), "screen capture");
        texture_->setPremultipliedAlpha(true);
    } else {
        texture_->setImage(std::move(*pixels));
    }
    return texture_.get();
}

}  // namespace engine
