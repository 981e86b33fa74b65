// What a GLSurfaceView does for the Java host's drawing tests: an EGL pbuffer with a GL ES 2
// context, made current on the thread that asks (the host's renderer thread), swapped after each
// frame and read back. Test-only; the library under test never sees it, only its context.
//
// Java class: com.quorvel.hosttest.TestSurface (create, swap, readPixels, destroy).

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <jni.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct Surface {
    EGLDisplay display;
    EGLContext context;
    EGLSurface pbuffer;
    int width, height;
};

/// No X server here: Mesa's surfaceless platform (pbuffers work on it).
EGLDisplay display() {
    static EGLDisplay d = [] {
        EGLDisplay found = EGL_NO_DISPLAY;
        const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        auto get = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (client && std::strstr(client, "EGL_MESA_platform_surfaceless") && get)
            found = get(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (found == EGL_NO_DISPLAY) found = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (found != EGL_NO_DISPLAY && !eglInitialize(found, nullptr, nullptr)) found = EGL_NO_DISPLAY;
        return found;
    }();
    return d;
}

void fail(const char* what) { std::fprintf(stderr, "TestSurface: %s (EGL error 0x%x)\n", what, unsigned(eglGetError())); }

}  // namespace

extern "C" {

/// A width x height pbuffer and a GL ES 2 context, current on the calling thread; 0 on failure.
JNIEXPORT jlong JNICALL Java_com_quorvel_hosttest_TestSurface_create(JNIEnv*, jclass, jint width, jint height) {
    EGLDisplay d = display();
    if (d == EGL_NO_DISPLAY) {
        fail("no EGL display");
        return 0;
    }
    const EGLint want[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RED_SIZE, 8,
                           EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(d, want, &config, 1, &count) || count < 1) {
        fail("no pbuffer configuration for GL ES 2");
        return 0;
    }
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint version[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(d, config, EGL_NO_CONTEXT, version);
    const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface pbuffer = context != EGL_NO_CONTEXT ? eglCreatePbufferSurface(d, config, size) : EGL_NO_SURFACE;
    if (pbuffer == EGL_NO_SURFACE || !eglMakeCurrent(d, pbuffer, pbuffer, context)) {
        fail("cannot make a current GL ES 2 context on a pbuffer");
        if (pbuffer != EGL_NO_SURFACE) eglDestroySurface(d, pbuffer);
        if (context != EGL_NO_CONTEXT) eglDestroyContext(d, context);
        return 0;
    }
    // As a GLSurfaceView leaves it for onSurfaceCreated: the default framebuffer, full viewport.
    glViewport(0, 0, width, height);
    return reinterpret_cast<jlong>(new Surface{d, context, pbuffer, width, height});
}

JNIEXPORT void JNICALL Java_com_quorvel_hosttest_TestSurface_swap(JNIEnv*, jclass, jlong handle) {
    auto* s = reinterpret_cast<Surface*>(handle);
    if (s) eglSwapBuffers(s->display, s->pbuffer);
}

/// The pbuffer's pixels as RGBA bytes, rows top to bottom, read on the calling thread.
JNIEXPORT jbyteArray JNICALL Java_com_quorvel_hosttest_TestSurface_readPixels(JNIEnv* env, jclass, jlong handle) {
    auto* s = reinterpret_cast<Surface*>(handle);
    if (!s) return nullptr;
    const size_t row = size_t(s->width) * 4;
    std::vector<unsigned char> gl(row * size_t(s->height));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, s->width, s->height, GL_RGBA, GL_UNSIGNED_BYTE, gl.data());
    jbyteArray out = env->NewByteArray(jsize(gl.size()));
    if (!out) return nullptr;
    for (int y = 0; y < s->height; ++y)  // GL keeps the bottom row first
        env->SetByteArrayRegion(out, jsize(size_t(y) * row), jsize(row),
                                reinterpret_cast<const jbyte*>(&gl[size_t(s->height - 1 - y) * row]));
    return out;
}

/// Releases the context from the calling thread and destroys it with its pbuffer, as the view
/// does when its surface goes away.
JNIEXPORT void JNICALL Java_com_quorvel_hosttest_TestSurface_destroy(JNIEnv*, jclass, jlong handle) {
    auto* s = reinterpret_cast<Surface*>(handle);
    if (!s) return;
    eglMakeCurrent(s->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroySurface(s->display, s->pbuffer);
    eglDestroyContext(s->display, s->context);
    delete s;
}

}  // extern "C"
