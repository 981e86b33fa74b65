#include "engine/platform/sdl/OffscreenRenderer.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>

#include "engine/base/EngineReset.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/platform/sdl/OffscreenCanvas.h"

namespace engine {

namespace {
/// Whether this run has said that it draws without OpenGL. An engine reset starts a new run (a
/// test, in a test program), which says it again.
bool& toldNoOpenGL() {
    static bool* told = [] {
        auto* flag = new bool(false);
        onEngineReset([flag] { *flag = false; });
        return flag;
    }();
    return *told;
}

}  // namespace

std::unique_ptr<OffscreenRenderer> OffscreenRenderer::create(int widthPixels, int heightPixels,
                                                             Backend backend) {
    if (widthPixels <= 0 || heightPixels <= 0 || widthPixels > kMaxTargetSide || heightPixels > kMaxTargetSide) {
        log("renderer: no frame of %d x %d pixels", widthPixels, heightPixels);
        return nullptr;
    }
    if (backend == Backend::Gles2) {
        log("renderer: SDL has no GL ES 2 renderer of ours; createOffscreenFrame makes that one");
        return nullptr;
    }
    std::unique_ptr<OffscreenRenderer> r(new OffscreenRenderer());
    r->width_ = widthPixels;
    r->height_ = heightPixels;
    if (!r->open(backend)) return nullptr;
    return r;
}

OffscreenRenderer::~OffscreenRenderer() {
    if (Director::instance().renderer() == renderer_.get()) Director::instance().setRenderer(nullptr);
    renderer_.reset();  // frees its textures while the SDL renderer still exists
    closeSdl();
}

bool OffscreenRenderer::open(Backend backend) {
    if (backend != Backend::Software) {
        if (openGL()) return true;
        if (backend == Backend::OpenGL) {
            log("renderer: OpenGL was asked for and cannot be had (%s)", SDL_GetError());
            return false;
        }
        // Said once per run: every later renderer would only repeat it.
        if (!toldNoOpenGL()) {
            toldNoOpenGL() = true;
            log("renderer: no OpenGL off screen (%s); using SDL's software renderer", SDL_GetError());
        }
    }
    return openSoftware();
}

bool OffscreenRenderer::openGL() {
    // The video driver is chosen once per process; a desktop build that already opened a real
    // driver gets a hidden window of that one instead.
    if (!SDL_WasInit(SDL_INIT_VIDEO) && !std::getenv("SDL_VIDEODRIVER"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // The video subsystem stays up for the rest of the process once started: shutting it down
    // unloads the GL driver, which then leaks what it allocated, and the next renderer would
    // load it all again.
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    window_ = SDL_CreateWindow("splashkin", 0, 0, width_, height_, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    for (const char* driver : {"opengl", "opengles2"}) {
        if (!window_) break;
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, driver);
        sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        if (sdl_) {
            SDL_RendererInfo info;
            if (SDL_GetRendererInfo(sdl_, &info) == 0 && std::strcmp(info.name, driver) == 0) {
                glDriver_ = driver;
                break;
            }
            SDL_DestroyRenderer(sdl_);  // SDL picked another driver than asked for
            sdl_ = nullptr;
        }
    }
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, nullptr);
    if (!sdl_) {
        closeSdl();
        return false;
    }
    backend_ = Backend::OpenGL;
    renderer_ = std::make_unique<SdlRenderer>(sdl_, width_, height_, SdlRenderer::Options{});
    return true;
}

bool OffscreenRenderer::openSoftware() {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface_) sdl_ = SDL_CreateSoftwareRenderer(surface_);
    if (!sdl_) {
        log("renderer: cannot make a software renderer (%s)", SDL_GetError());
        closeSdl();
        return false;
    }
    backend_ = Backend::Software;
    SdlRenderer::Options options;
    options.frameTexture = false;  // the surface is the frame
    renderer_ = std::make_unique<SdlRenderer>(sdl_, width_, height_, options);
    return true;
}

void OffscreenRenderer::closeSdl() {
    if (sdl_) destroySdlRenderer(sdl_);
    sdl_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = nullptr;
}

void OffscreenRenderer::setFrameSize(int widthPixels, int heightPixels) {
    if (widthPixels <= 0 || heightPixels <= 0 || (widthPixels == width_ && heightPixels == height_)) return;
    width_ = widthPixels;
    height_ = heightPixels;
    if (backend_ == Backend::OpenGL) {
        SDL_SetWindowSize(window_, width_, height_);
        renderer_->setTargetSize(width_, height_);
        return;
    }
    recreateSurface();
}

bool OffscreenRenderer::recreateSurface() {
    renderer_->surfaceLost();
    if (sdl_) destroySdlRenderer(sdl_);
    sdl_ = nullptr;
    if (backend_ == Backend::OpenGL) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, glDriver_.c_str());
        sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, nullptr);
    } else {
        if (surface_) SDL_FreeSurface(surface_);
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
        if (surface_) sdl_ = SDL_CreateSoftwareRenderer(surface_);
    }
    if (!sdl_) {
        log("renderer: cannot make the drawing surface again (%s)", SDL_GetError());
        return false;
    }
    renderer_->rebind(sdl_);
    renderer_->setTargetSize(width_, height_);
    return true;
}

void OffscreenRenderer::installRenderTargets() { OffscreenCanvas::installForNodes(); }

void OffscreenRenderer::waitForFrame() {
    // Reading a pixel waits for the drawing to finish (a GPU queues it).
    SDL_Rect one{0, 0, 1, 1};
    uint32_t pixel = 0;
    SDL_RenderReadPixels(renderer_->sdlRenderer(), &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
}

}  // namespace engine
