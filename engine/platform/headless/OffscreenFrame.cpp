#include "engine/platform/headless/OffscreenFrame.h"

#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/nodes/Renderer.h"
#include "engine/platform/egl/EglOffscreen.h"
#include "engine/platform/sdl/OffscreenRenderer.h"

namespace engine {

namespace {
struct Named {
    OffscreenBackend backend;
    const char* name;
};
constexpr Named kNames[] = {{OffscreenBackend::Automatic, "automatic"},
                            {OffscreenBackend::OpenGL, "opengl"},
                            {OffscreenBackend::Software, "software"},
                            {OffscreenBackend::Gles2, "gles2"}};
}  // namespace

const char* offscreenBackendName(OffscreenBackend backend) {
    for (const Named& n : kNames)
        if (n.backend == backend) return n.name;
    return "automatic";
}

std::optional<OffscreenBackend> offscreenBackendNamed(const std::string& name) {
    for (const Named& n : kNames)
        if (name == n.name) return n.backend;
    return std::nullopt;
}

OffscreenBackend offscreenBackendFromEnvironment() {
    const char* env = std::getenv("SPLASHKIN_RENDERER");
    if (!env || !*env) return OffscreenBackend::Automatic;
    const auto named = offscreenBackendNamed(env);
    if (!named) log("renderer: $SPLASHKIN_RENDERER=\"%s\" names no renderer; choosing one", env);
    return named.value_or(OffscreenBackend::Automatic);
}

bool OffscreenFrame::saveFrame(const std::string& path, bool withAlpha) {
    auto frame = captureFrame();
    return frame && frame->savePNG(path, withAlpha);
}

std::unique_ptr<OffscreenFrame> createOffscreenFrame(int widthPixels, int heightPixels, OffscreenBackend backend) {
    if (backend == OffscreenBackend::Automatic) backend = offscreenBackendFromEnvironment();
    if (backend == OffscreenBackend::Gles2) return EglOffscreen::create(widthPixels, heightPixels);
    return OffscreenRenderer::create(widthPixels, heightPixels, backend);
}

void runFrame(Director& director, Renderer& renderer, float dt) {
    renderer.beginFrame(Color4B{0, 0, 0, 255});
    director.mainLoop(dt);
    renderer.endFrame();
}

}  // namespace engine
