#include "engine/director/ScreenCapture.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/assets/PictureHeader.h"
#include "engine/director/Director.h"
#include "engine/input/View.h"
#include "engine/nodes/Renderer.h"
#include "engine/nodes/Scene.h"

namespace engine {

namespace {

/// The running scene drawn into a new picture of that size through the transform.
std::optional<Image> drawRunningScene(int width, int height, const AffineTransform& windowToPicture) {
    Scene* scene = Director::instance().runningScene();
    if (!scene) return std::nullopt;
    auto target = createRenderTarget(width, height);
    if (!target) return std::nullopt;
    target->clear(Color4B{0, 0, 0, 255});
    scene->visit(target->renderer(), windowToPicture);
    return target->pixels();
}

/// Each picture pixel's span [first, last) of frame pixels along one axis: the window's
/// extent there mapped through scale and offset, at least the one frame pixel nearest.
std::vector<std::pair<int, int>> spans(int pixels, float windowExtent, float scale, float offset) {
    std::vector<std::pair<int, int>> out(static_cast<size_t>(pixels));
    for (int i = 0; i < pixels; ++i) {
        const float a = offset + scale * windowExtent * float(i) / float(pixels);
        const float b = offset + scale * windowExtent * float(i + 1) / float(pixels);
        int first = int(std::lround(std::min(a, b))), last = int(std::lround(std::max(a, b)));
        if (last <= first) first = int(std::floor((a + b) / 2)), last = first + 1;
        out[size_t(i)] = {first, last};
    }
    return out;
}

/// The window's area of a frame averaged down (or up) to width x height.
Image windowOfFrame(const Image& frame, const View& view, Size win, int width, int height) {
    const AffineTransform m = view.windowToFrameTransform();  // frame pixels, origin bottom left
    const Vec2 origin = m.apply(Vec2{0, 0}), corner = m.apply(Vec2{win.width, win.height});
    const float sx = (corner.x - origin.x) / win.width, sy = (corner.y - origin.y) / win.height;
    const int fw = frame.width(), fh = frame.height();
    // Columns from the window's left; rows from its top, which is frame row fh - y in pixels.
    const auto columns = spans(width, win.width, sx, origin.x);
    const auto rows = spans(height, win.height, sy, float(fh) - corner.y);
    std::vector<uint8_t> out(size_t(width) * size_t(height) * 4);
    const uint8_t* px = frame.pixels().data();
    uint8_t* to = out.data();
    for (int y = 0; y < height; ++y) {
        const auto [y0, y1] = rows[size_t(y)];
        for (int x = 0; x < width; ++x, to += 4) {
            const auto [x0, x1] = columns[size_t(x)];
            unsigned sum[3] = {0, 0, 0}, count = 0;
            for (int fy = y0; fy < y1; ++fy) {
                for (int fx = x0; fx < x1; ++fx, ++count) {
                    if (fx < 0 || fy < 0 || fx >= fw || fy >= fh) continue;  // cropped away: black
                    const uint8_t* p = px + (size_t(fy) * size_t(fw) + size_t(fx)) * 4;
                    sum[0] += p[0], sum[1] += p[1], sum[2] += p[2];
                }
            }
            for (int k = 0; k < 3; ++k) to[k] = uint8_t((sum[k] + count / 2) / count);
            to[3] = 255;
        }
    }
    return Image(width, height, std::move(out));
}

}  // namespace

std::optional<Image> captureScreen() {
    Director& director = Director::instance();
    if (Renderer* renderer = director.renderer()) {
        if (auto frame = renderer->captureFrame()) return frame;
    }
    View* view = director.openGLView();
    const Size frame = view ? view->frameSize() : director.winSize();
    return drawRunningScene(int(frame.width), int(frame.height),
                            view ? view->windowToFrameTransform() : AffineTransform::identity());
}

std::optional<Image> captureWindow(int widthPixels, int heightPixels) {
    if (!pictureSizeAllowed(widthPixels, heightPixels)) return std::nullopt;
    Director& director = Director::instance();
    if (!director.runningScene()) return std::nullopt;
    const Size win = director.winSize();
    View* view = director.openGLView();
    if (Renderer* renderer = director.renderer(); renderer && view && win.width > 0 && win.height > 0) {
        if (auto frame = renderer->captureFrame()) return windowOfFrame(*frame, *view, win, widthPixels, heightPixels);
    }
    const float sx = win.width > 0 ? float(widthPixels) / win.width : 1;
    const float sy = win.height > 0 ? float(heightPixels) / win.height : 1;
    auto picture = drawRunningScene(widthPixels, heightPixels, AffineTransform::scaling(sx, sy));
    if (!picture) return std::nullopt;
    return picture;  // drawn over opaque black, it is opaque
}

}  // namespace engine
