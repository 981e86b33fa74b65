/*
 * Turns a request for an off-screen renderer into a frame object and holds helpers that headless
 * runs share. An Automatic request is resolved through the environment first; then Gles2 goes to
 * EglOffscreen and whatever is left, Automatic included, to OffscreenRenderer. One name table
 * serves lookups in both directions. The rasteriser's thread cap works through an environment
 * variable, so it has to be set before a GL driver starts.
 */
#include "engine/platform/headless/OffscreenFrame.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/nodes/Renderer.h"
#include "engine/platform/egl/EglOffscreen.h"
#include "engine/platform/sdl/OffscreenRenderer.h"

namespace engine {

namespace {
constexpr unsigned kSoftwareRasteriserThreads = 4;

// Unset, empty, "0" and "false" count as off. The comparison is exact, so "False" or "no" counts
// as on.
bool isSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v && std::strcmp(v, "0") != 0 && std::strcmp(v, "false") != 0;
}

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
    // Matching is case-sensitive: "OpenGL" is logged here and then treated like an unset variable.
    if (!named) log("renderer: $SPLASHKIN_RENDERER=\"%s\" names no renderer; choosing one", env);
    return named.value_or(OffscreenBackend::Automatic);
}

bool OffscreenFrame::saveFrame(const std::string& path, bool withAlpha) {
    auto frame = captureFrame();
    return frame && frame->savePNG(path, withAlpha);
}

std::unique_ptr<OffscreenFrame> createOffscreenFrame(int widthPixels, int heightPixels, OffscreenBackend backend) {
    // Only Automatic consults the environment, so a back end named by the caller wins over the
    // variable.
    if (backend == OffscreenBackend::Automatic) backend = offscreenBackendFromEnvironment();
    if (backend == OffscreenBackend::Gles2) return EglOffscreen::create(widthPixels, heightPixels);
    return OffscreenRenderer::create(widthPixels, heightPixels, backend);
}

bool glWouldBeSoftwareRasterizer() {
    if (isSet("LIBGL_ALWAYS_SOFTWARE")) return true;
    if (const char* g = std::getenv("GALLIUM_DRIVER"))
        if (std::strcmp(g, "llvmpipe") == 0 || std::strcmp(g, "softpipe") == 0) return true;
    // Mesa draws on a GPU through a render node it can open; with none, its GL is software.
    std::error_code ec;
    // With the error code a missing directory yields an empty walk instead of an exception, and
    // the answer is true.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        const std::string name = entry.path().filename().string();
        // rfind at position 0 is a prefix test: "renderD128" passes, "card0" does not.
        if (name.rfind("renderD", 0) == 0 && ::access(entry.path().c_str(), R_OK | W_OK) == 0) return false;
    }
    return true;
}

void capSoftwareRasteriserThreads() {
    if (std::getenv("LP_NUM_THREADS")) return;
    // hardware_concurrency may return 0 when the count is unknown: 0 gives 1 thread, 2 gives 2, 16
    // gives 4.
    const unsigned threads = std::min(kSoftwareRasteriserThreads, std::max(1u, std::thread::hardware_concurrency()));
    setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 0);  // read when the driver starts
}

void runFrame(Director& director, Renderer& renderer, float dt) {
    renderer.beginFrame(Color4B{0, 0, 0, 255});
    director.mainLoop(dt);
    renderer.endFrame();
}

}  // namespace engine
