/*
 * Runs the GL ES 2 renderer on a window the caller owns. The context made in create() stays
 * current for later drawing, and the destructor still uses the window, so the window must outlive
 * this object.
 */
#include "engine/platform/sdl/SdlGles2Window.h"

#include <SDL2/SDL.h>

#include "engine/base/Log.h"
#include "engine/platform/sdl/SdlRenderer.h"

namespace engine {

void SdlGles2Window::requestContext() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

std::unique_ptr<SdlGles2Window> SdlGles2Window::create(SDL_Window* window, int frameWidth, int frameHeight) {
    std::unique_ptr<SdlGles2Window> w(new SdlGles2Window());
    w->window_ = window;
    w->context_ = SDL_GL_CreateContext(window);
    SDL_GL_ResetAttributes();  // later windows and SDL's own renderers ask for what they need
    if (!w->context_) {
        log("desktop: no GL ES 2 context on the window (%s)", SDL_GetError());
        return nullptr;
    }
    // Marks only libraries already loaded, so it has to follow context creation, which brings the
    // driver in.
    keepGraphicsDriverLoaded();
    SDL_GL_SetSwapInterval(0);  // the platform paces its frames itself
    Gles2Renderer::Options options;
    options.ownFrame = true;
    w->renderer_ = std::make_unique<Gles2Renderer>(frameWidth, frameHeight, options);
    // Returning here destroys w, whose destructor releases the renderer and then the context.
    if (!w->renderer_->ready()) return nullptr;
    w->renderer_->installRenderTargets();
    return w;
}

SdlGles2Window::~SdlGles2Window() {
    // Without a context no renderer was made either, so nothing needs releasing.
    if (!context_) return;
    SDL_GL_MakeCurrent(window_, context_);
    renderer_.reset();  // its GL objects go while the context is current
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(context_);
}

void SdlGles2Window::present(const Rect& where) {
    int width = 0, height = 0;
    // Queried on each call in pixels, which can differ from the window's size on high-DPI displays
    // and change when it is resized.
    SDL_GL_GetDrawableSize(window_, &width, &height);
    renderer_->present(width, height, where);
    SDL_GL_SwapWindow(window_);
}

}  // namespace engine
