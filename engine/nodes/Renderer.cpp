#include "engine/nodes/Renderer.h"

#include "engine/base/Log.h"

namespace engine {

namespace {
RenderTargetFactory g_factory = nullptr;
}  // namespace

void installRenderTargetFactory(RenderTargetFactory factory) { g_factory = factory; }

RenderTargetFactory installedRenderTargetFactory() { return g_factory; }

std::unique_ptr<RenderTarget> createRenderTarget(int widthPixels, int heightPixels) {
    if (!g_factory) {
        log("createRenderTarget: no render target factory is installed; nothing to draw into");
        return nullptr;
    }
    return g_factory(widthPixels, heightPixels);
}

}  // namespace engine
