/*
 * Opens a WebGL 1 context on the page's canvas and builds the GL ES 2 renderer on it. The context
 * is made current before the renderer is used, and the renderer then becomes the user data of the
 * loss and restore callbacks, so it must live as long as they can fire. When a lost context
 * returns, the callback makes it current again before the textures are reloaded.
 */
#include "engine/platform/web/WebRenderer.h"

#include <emscripten/html5.h>

#include "engine/base/Log.h"
#include "engine/platform/gles2/Gles2Renderer.h"
#include "engine/platform/web/WebPage.h"

namespace engine::web {

namespace {

EMSCRIPTEN_WEBGL_CONTEXT_HANDLE pageContext = 0;

EM_BOOL onContextLost(int, const void*, void*) {
    log("web: the WebGL context was lost; nothing is drawn until it comes back");
    // Taken, so that the browser may give the context back.
    return EM_TRUE;
}

EM_BOOL onContextRestored(int, const void*, void* renderer) {
    emscripten_webgl_make_context_current(pageContext);
    // Every GL name of the old context is forgotten; the next frame makes them again.
    static_cast<Gles2Renderer*>(renderer)->reloadTextures();
    log("web: the WebGL context is back; the pictures go up again");
    return EM_TRUE;
}

}  // namespace

std::unique_ptr<Renderer> createPageRenderer(const std::string& canvas, Size framePixels) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = EM_FALSE;  // the frame is opaque; the page's black shows around it
    attributes.depth = EM_FALSE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    // The browser may discard the picture once it is shown, so a frame cannot build on the pixels
    // of the last.
    attributes.preserveDrawingBuffer = EM_FALSE;
    attributes.majorVersion = 1;
    attributes.minorVersion = 0;
    pageContext = emscripten_webgl_create_context(canvas.c_str(), &attributes);
    // Failure comes back as zero or a negative code, so both are tested.
    if (pageContext <= 0) {
        log("web: no WebGL context on %s (%d); the game cannot be drawn here", canvas.c_str(), int(pageContext));
        splashkin_web_status("This browser cannot draw the game: it gives the page no WebGL.");
        return nullptr;
    }
    // GL calls act on the current context, so this precedes the renderer's first.
    emscripten_webgl_make_context_current(pageContext);
    auto renderer = std::make_unique<Gles2Renderer>(int(framePixels.width), int(framePixels.height),
                                                    Gles2Renderer::Options{});
    renderer->ready();
    renderer->installRenderTargets();
    emscripten_set_webglcontextlost_callback(canvas.c_str(), renderer.get(), EM_FALSE, onContextLost);
    emscripten_set_webglcontextrestored_callback(canvas.c_str(), renderer.get(), EM_FALSE, onContextRestored);
    log("web: drawing with %s", renderer->driverName().c_str());
    return renderer;
}

void resizePageRenderer(Renderer& renderer, int widthPixels, int heightPixels) {
    // The cast is unchecked: the renderer must be one that createPageRenderer() made.
    static_cast<Gles2Renderer&>(renderer).setTargetSize(widthPixels, heightPixels);
}

}  // namespace engine::web
