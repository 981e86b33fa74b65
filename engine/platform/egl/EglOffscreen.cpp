#include "engine/platform/egl/EglOffscreen.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL2/SDL.h>

#include <cstring>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/platform/gles2/Gles2Api.h"
#include "engine/platform/sdl/SdlRenderer.h"

namespace engine {

namespace {

/// Largest frame side, as the SDL frames have.
constexpr int kMaxFrameSide = kMaxTargetSide;

struct Display {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    bool surfaceless = false;  // contexts may be current without a surface
    // Fences (EGL_KHR_fence_sync), where the display has them.
    PFNEGLCREATESYNCKHRPROC createSync = nullptr;
    PFNEGLCLIENTWAITSYNCKHRPROC waitSync = nullptr;
    PFNEGLDESTROYSYNCKHRPROC destroySync = nullptr;
};

/// Longest wait for a frame: one that takes longer is let go rather than stalling the game.
constexpr EGLTimeKHR kFrameWaitNanoseconds = 1'000'000'000;

bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    const size_t n = std::strlen(name);
    for (const char* p = std::strstr(list, name); p; p = std::strstr(p + n, name))
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

/// The process's one display, set up on first use and kept: terminating it would take every
/// context made on it along.
const Display& display() {
    static Display d;
    static bool tried = false;
    if (tried) return d;
    tried = true;
    // No X server, no GPU: Mesa's surfaceless platform, asked for by name so that neither
    // $DISPLAY nor $EGL_PLATFORM can send it elsewhere. Without it, EGL's default display.
    if (hasExtension(eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS), "EGL_MESA_platform_surfaceless")) {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay) d.display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    }
    if (d.display == EGL_NO_DISPLAY) d.display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    EGLint major = 0, minor = 0;
    if (d.display == EGL_NO_DISPLAY || !eglInitialize(d.display, &major, &minor)) {
        log("EGL: no display to draw with (error 0x%x)", unsigned(eglGetError()));
        d.display = EGL_NO_DISPLAY;
        return d;
    }
    const EGLint attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                 EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_NONE};
    EGLint count = 0;
    if (!eglChooseConfig(d.display, attributes, &d.config, 1, &count) || count < 1) {
        log("EGL %d.%d: no configuration for GL ES 2 with 8-bit RGBA", int(major), int(minor));
        d.display = EGL_NO_DISPLAY;
        return d;
    }
    const char* extensions = eglQueryString(d.display, EGL_EXTENSIONS);
    d.surfaceless = hasExtension(extensions, "EGL_KHR_surfaceless_context");
    if (hasExtension(extensions, "EGL_KHR_fence_sync")) {
        d.createSync = reinterpret_cast<PFNEGLCREATESYNCKHRPROC>(eglGetProcAddress("eglCreateSyncKHR"));
        d.waitSync = reinterpret_cast<PFNEGLCLIENTWAITSYNCKHRPROC>(eglGetProcAddress("eglClientWaitSyncKHR"));
        d.destroySync = reinterpret_cast<PFNEGLDESTROYSYNCKHRPROC>(eglGetProcAddress("eglDestroySyncKHR"));
    }
    return d;
}

/// SDL remembers which of its GL contexts is current and skips making it current again: one of
/// ours made current behind its back would get SDL's drawing. Told first, SDL makes its own
/// current again when it next draws.
void releaseSdlContext() {
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GL_GetCurrentContext())
        SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr);
}

}  // namespace

std::unique_ptr<EglOffscreen> EglOffscreen::create(int widthPixels, int heightPixels) {
    if (widthPixels <= 0 || heightPixels <= 0 || widthPixels > kMaxFrameSide || heightPixels > kMaxFrameSide) {
        log("renderer: no frame of %d x %d pixels", widthPixels, heightPixels);
        return nullptr;
    }
    if (glWouldBeSoftwareRasterizer()) capSoftwareRasteriserThreads();
    std::unique_ptr<EglOffscreen> frame(new EglOffscreen());
    if (!frame->openContext()) return nullptr;
    Gles2Renderer::Options options;
    options.ownFrame = true;  // a surfaceless context has no framebuffer of its own
    frame->renderer_ = std::make_unique<Gles2Renderer>(widthPixels, heightPixels, options);
    if (!frame->renderer_->ready()) {
        log("renderer: the GL ES 2 renderer cannot start in the EGL context");
        return nullptr;
    }
    frame->driver_ = frame->renderer_->driverName();
    return frame;
}

EglOffscreen::~EglOffscreen() {
    if (renderer_) {
        makeCurrent();
        if (Director::instance().renderer() == renderer_.get()) Director::instance().setRenderer(nullptr);
        renderer_.reset();  // deletes its GL objects while the context is current
    }
    closeContext();
}

bool EglOffscreen::openContext() {
    const Display& d = display();
    if (d.display == EGL_NO_DISPLAY) return false;
    releaseSdlContext();
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(d.display, d.config, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) {
        log("EGL: cannot make a GL ES 2 context (error 0x%x)", unsigned(eglGetError()));
        return false;
    }
    EGLSurface surface = EGL_NO_SURFACE;
    if (!d.surfaceless) {
        const EGLint size[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        surface = eglCreatePbufferSurface(d.display, d.config, size);
    }
    if ((!d.surfaceless && surface == EGL_NO_SURFACE) || !eglMakeCurrent(d.display, surface, surface, context)) {
        log("EGL: cannot make the GL ES 2 context current (error 0x%x)", unsigned(eglGetError()));
        if (surface != EGL_NO_SURFACE) eglDestroySurface(d.display, surface);
        eglDestroyContext(d.display, context);
        return false;
    }
    context_ = context;
    surface_ = surface;
    keepGraphicsDriverLoaded();
    return true;
}

void EglOffscreen::closeContext() {
    if (!context_) return;
    forgetFence();
    const Display& d = display();
    if (eglGetCurrentContext() == context_) eglMakeCurrent(d.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface_) eglDestroySurface(d.display, surface_);
    eglDestroyContext(d.display, context_);
    context_ = surface_ = nullptr;
}

void EglOffscreen::makeCurrent() {
    if (!context_ || eglGetCurrentContext() == context_) return;
    releaseSdlContext();
    if (!eglMakeCurrent(display().display, surface_, surface_, context_))
        log("EGL: cannot make the GL ES 2 context current again (error 0x%x)", unsigned(eglGetError()));
}

std::optional<Image> EglOffscreen::captureFrame() {
    makeCurrent();
    return renderer_->captureFrame();
}

void EglOffscreen::setFrameSize(int widthPixels, int heightPixels) {
    if (widthPixels <= 0 || heightPixels <= 0 || widthPixels > kMaxFrameSide || heightPixels > kMaxFrameSide) return;
    renderer_->setTargetSize(widthPixels, heightPixels);
}

bool EglOffscreen::recreateSurface() {
    // As a device loses it: every GL object goes with the context, and the renderer makes all
    // it needs again in the new one.
    makeCurrent();
    renderer_->contextLost();
    closeContext();
    if (!openContext()) {
        log("renderer: cannot make the GL ES 2 context again");
        return false;
    }
    return renderer_->ready();
}

void EglOffscreen::installRenderTargets() {
    makeCurrent();
    renderer_->installRenderTargets();
}

void EglOffscreen::waitForFrame() {
    makeCurrent();
    glFinish();
}

void EglOffscreen::paceFrame() {
    const Display& d = display();
    if (!context_ || !d.createSync || !d.waitSync || !d.destroySync) return;
    makeCurrent();
    EGLSyncKHR drawn = d.createSync(d.display, EGL_SYNC_FENCE_KHR, nullptr);
    if (lastFrameFence_) {
        d.waitSync(d.display, static_cast<EGLSyncKHR>(lastFrameFence_), EGL_SYNC_FLUSH_COMMANDS_BIT_KHR,
                   kFrameWaitNanoseconds);
        d.destroySync(d.display, static_cast<EGLSyncKHR>(lastFrameFence_));
    }
    lastFrameFence_ = drawn == EGL_NO_SYNC_KHR ? nullptr : drawn;
}

void EglOffscreen::forgetFence() {
    const Display& d = display();
    if (lastFrameFence_ && d.destroySync) d.destroySync(d.display, static_cast<EGLSyncKHR>(lastFrameFence_));
    lastFrameFence_ = nullptr;
}

}  // namespace engine
