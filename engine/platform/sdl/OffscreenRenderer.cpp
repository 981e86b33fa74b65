#include "engine/platform/sdl/OffscreenRenderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>

#include <cstdlib>
#include <cstring>

#include "engine/base/EngineReset.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/platform/sdl/OffscreenCanvas.h"

namespace engine {

/// GL's fences, where the context has them (GL 3.2, or ARB_sync).
struct OffscreenRenderer::GlSync {
    PFNGLFENCESYNCPROC fence = nullptr;
    PFNGLCLIENTWAITSYNCPROC wait = nullptr;
    PFNGLDELETESYNCPROC remove = nullptr;
};

namespace {
/// Longest wait for a frame: one that takes longer is let go rather than stalling the game.
constexpr uint64_t kFrameWaitNanoseconds = 1'000'000'000;

/// What this run has said about the renderer it draws with: each once. An engine reset starts a
/// new run (a test, in a test program), which says it again.
struct Told {
    bool noOpenGL = false;
    bool softwareRasteriser = false;
};
Told& told() {
    static Told* flags = [] {
        auto* t = new Told();
        onEngineReset([t] { *t = Told(); });
        return t;
    }();
    return *flags;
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
    // The director must not keep pointing at a renderer about to be freed; if it has been given a
    // different one since, that one is left in place.
    if (Director::instance().renderer() == renderer_.get()) Director::instance().setRenderer(nullptr);
    renderer_.reset();  // frees its textures while the SDL renderer still exists
    closeSdl();
}

bool OffscreenRenderer::open(Backend backend) {
    // Unless a video driver is named, a machine without a GPU draws headless frames with SDL's
    // software renderer: Mesa's software GL takes about twice its CPU and memory for them
    // (the tour: 23 s and 220 MB against 12 s and 80 MB).
    const bool softwareGl = backend != Backend::Software && !std::getenv("SDL_VIDEODRIVER") && glWouldBeSoftwareRasterizer();
    if (backend == Backend::Automatic && softwareGl) {
        if (!told().softwareRasteriser) {
            told().softwareRasteriser = true;
            log("renderer: no GPU here, so OpenGL would be Mesa's software rasteriser; SDL's software renderer "
                "draws the frames instead, for half the CPU and memory (SPLASHKIN_RENDERER=opengl asks for OpenGL)");
        }
        return openSoftware();
    }
    if (backend == Backend::OpenGL && softwareGl) capSoftwareRasteriserThreads();
    if (backend != Backend::Software) {
        if (openGL()) return true;
        if (backend == Backend::OpenGL) {
            log("renderer: OpenGL was asked for and cannot be had (%s)", SDL_GetError());
            return false;
        }
        // Said once per run: every later renderer would only repeat it.
        if (!told().noOpenGL) {
            told().noOpenGL = true;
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
    SdlRenderer::Options options;
    options.releasesPixels = true;
    renderer_ = std::make_unique<SdlRenderer>(sdl_, width_, height_, options);
    // SDL made its context current with the renderer: the fences are looked up in it.
    sync_ = std::make_unique<GlSync>();
    if (SDL_GL_ExtensionSupported("GL_ARB_sync")) {
        sync_->fence = reinterpret_cast<PFNGLFENCESYNCPROC>(SDL_GL_GetProcAddress("glFenceSync"));
        sync_->wait = reinterpret_cast<PFNGLCLIENTWAITSYNCPROC>(SDL_GL_GetProcAddress("glClientWaitSync"));
        sync_->remove = reinterpret_cast<PFNGLDELETESYNCPROC>(SDL_GL_GetProcAddress("glDeleteSync"));
    }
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
    options.releasesPixels = true;
    renderer_ = std::make_unique<SdlRenderer>(sdl_, width_, height_, options);
    return true;
}

void OffscreenRenderer::closeSdl() {
    forgetFence();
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
        // The hidden window can change size under the same SDL renderer, so textures stay loaded.
        // A software surface has a fixed size and has to be replaced.
        SDL_SetWindowSize(window_, width_, height_);
        renderer_->setTargetSize(width_, height_);
        return;
    }
    recreateSurface();
}

bool OffscreenRenderer::recreateSurface() {
    forgetFence();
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

void OffscreenRenderer::paceFrame() {
    if (backend_ != Backend::OpenGL || !sync_ || !sync_->fence || !sync_->wait || !sync_->remove) return;
    // Only in SDL's context, which another renderer's (EGL's) may have replaced on this thread.
    if (!SDL_GL_GetCurrentContext() || SDL_GL_GetCurrentWindow() != window_) return;
    GLsync drawn = sync_->fence(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (lastFrameFence_) {
        GLsync before = static_cast<GLsync>(lastFrameFence_);
        sync_->wait(before, GL_SYNC_FLUSH_COMMANDS_BIT, kFrameWaitNanoseconds);
        sync_->remove(before);
    }
    lastFrameFence_ = drawn;
}

void OffscreenRenderer::forgetFence() {
    // It goes with the context: deleted while that is still current.
    if (lastFrameFence_ && sync_ && sync_->remove && SDL_GL_GetCurrentContext() && SDL_GL_GetCurrentWindow() == window_)
        sync_->remove(static_cast<GLsync>(lastFrameFence_));
    lastFrameFence_ = nullptr;
}

}  // namespace engine
