#include "engine/director/ScreenCapture.h"

#include "engine/director/Director.h"
#include "engine/input/View.h"
#include "engine/nodes/Renderer.h"
#include "engine/nodes/Scene.h"

namespace engine {

std::optional<Image> captureScreen() {
    Director& director = Director::instance();
    if (Renderer* renderer = director.renderer()) {
        if (auto frame = renderer->captureFrame()) return frame;
    }
    Scene* scene = director.runningScene();
    if (!scene) return std::nullopt;
    View* view = director.openGLView();
    const Size win = director.winSize();
    const Size frame = view ? view->frameSize() : win;
    auto target = createRenderTarget(int(frame.width), int(frame.height));
    if (!target) return std::nullopt;
    target->clear(Color4B{0, 0, 0, 255});
    scene->visit(target->renderer(), view ? view->windowToFrameTransform() : AffineTransform::identity());
    return target->pixels();
}

}  // namespace engine
