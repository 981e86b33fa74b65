#include "engine/platform/web/WebRenderer.h"

#include "engine/base/Log.h"
#include "engine/nodes/Renderer.h"

namespace engine::web {

std::unique_ptr<Renderer> createPageRenderer(const std::string& canvas, Size framePixels) {
    log("web: no GL ES 2 renderer in this build; frames of %s only update", canvas.c_str());
    return nullptr;
}

void resizePageRenderer(Renderer&, int, int) {}

}  // namespace engine::web
