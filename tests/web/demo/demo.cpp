// The browser harness's own test page: a WebGL canvas cleared to one colour of a fixed cycle.
// A touch start moves to the next colour, a shake (the device's motion, or the S key) shows the
// shake colour, and the page counts its loads in localStorage. Every event is told on the console
// in one line ("demo: ...") that tests/web/harness.test.mjs waits for.
#include <GLES2/gl2.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstdio>

namespace {

struct Colour {
    const char* name;
    float r, g, b;
};

// The cycle a touch start steps through, and the shake's own colour.
constexpr Colour kCycle[] = {{"blue", 0.1f, 0.3f, 0.8f}, {"green", 0.1f, 0.7f, 0.2f}, {"red", 0.8f, 0.1f, 0.1f}};
constexpr int kCycleLength = sizeof(kCycle) / sizeof(kCycle[0]);
constexpr Colour kShake = {"purple", 0.6f, 0.1f, 0.7f};
// A shake is more than this acceleration, gravity included, in metres per second squared (1.5 g).
constexpr double kShakeThreshold = 1.5 * 9.81;

int cycleIndex = 0;
const Colour* shown = &kCycle[0];

void show(const Colour* c) {
    shown = c;
    std::printf("demo: colour %s\n", c->name);
}

void shake(const char* source) {
    std::printf("demo: shake from %s\n", source);
    show(&kShake);
}

void frame() {
    // The drawing buffer follows the canvas's size on the page at the device's density.
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    double ratio = emscripten_get_device_pixel_ratio();
    int w = int(std::lround(cssW * ratio)), h = int(std::lround(cssH * ratio));
    int curW = 0, curH = 0;
    emscripten_get_canvas_element_size("#canvas", &curW, &curH);
    if (w != curW || h != curH) {
        emscripten_set_canvas_element_size("#canvas", w, h);
        std::printf("demo: canvas %dx%d\n", w, h);
    }
    glViewport(0, 0, w, h);
    glClearColor(shown->r, shown->g, shown->b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

// The fingers still down after the event, and each finger that changed in it (id@x,y;).
void tellTouches(const char* kind, const EmscriptenTouchEvent* e, bool changedLift) {
    int down = 0;
    for (int i = 0; i < e->numTouches; ++i) down += !(changedLift && e->touches[i].isChanged);
    std::printf("demo: %s down=%d changed=", kind, down);
    for (int i = 0; i < e->numTouches; ++i)
        if (e->touches[i].isChanged) std::printf("%ld@%ld,%ld;", e->touches[i].identifier, e->touches[i].targetX, e->touches[i].targetY);
    std::printf("\n");
}

EM_BOOL onTouchStart(int, const EmscriptenTouchEvent* e, void*) {
    tellTouches("touchstart", e, false);
    cycleIndex = (cycleIndex + 1) % kCycleLength;
    show(&kCycle[cycleIndex]);
    return EM_TRUE;  // no mouse events made up from it, no scrolling
}

EM_BOOL onTouchMove(int, const EmscriptenTouchEvent* e, void*) {
    tellTouches("touchmove", e, false);
    return EM_TRUE;
}

EM_BOOL onTouchEnd(int type, const EmscriptenTouchEvent* e, void*) {
    bool cancel = type == EMSCRIPTEN_EVENT_TOUCHCANCEL;
    tellTouches(cancel ? "touchcancel" : "touchend", e, true);
    return !cancel;  // a cancel cannot be refused
}

EM_BOOL onMotion(int, const EmscriptenDeviceMotionEvent* e, void*) {
    double x = e->accelerationIncludingGravityX, y = e->accelerationIncludingGravityY,
           z = e->accelerationIncludingGravityZ;
    double g = std::sqrt(x * x + y * y + z * z);
    static bool first = true, shaking = false;
    if (first) std::printf("demo: motion %.2f %.2f %.2f\n", x, y, z);
    first = false;
    // One shake per rise over the threshold, however many samples it lasts.
    if (g > kShakeThreshold && !shaking) shake("motion");
    shaking = g > kShakeThreshold;
    return EM_FALSE;
}

EM_BOOL onKey(int, const EmscriptenKeyboardEvent* e, void*) {
    if (e->keyCode == 'S') shake("key");
    return EM_FALSE;
}

}  // namespace

int main() {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.alpha = EM_FALSE;
    attrs.antialias = EM_FALSE;
    // Kept after presenting, so a screenshot taken between frames shows the last one.
    attrs.preserveDrawingBuffer = EM_TRUE;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gl = emscripten_webgl_create_context("#canvas", &attrs);
    if (gl <= 0 || emscripten_webgl_make_context_current(gl) != EMSCRIPTEN_RESULT_SUCCESS) {
        std::printf("demo: no WebGL context (%d)\n", int(gl));
        return 1;
    }
    std::printf("demo: WebGL %s\n", reinterpret_cast<const char*>(glGetString(GL_VERSION)));

    int visits = EM_ASM_INT({
        var n = parseInt(localStorage.getItem("splashkin-demo-visits") || "0", 10) + 1;
        localStorage.setItem("splashkin-demo-visits", String(n));
        return n;
    });
    std::printf("demo: visits %d\n", visits);

    emscripten_set_touchstart_callback("#canvas", nullptr, EM_TRUE, onTouchStart);
    emscripten_set_touchmove_callback("#canvas", nullptr, EM_TRUE, onTouchMove);
    emscripten_set_touchend_callback("#canvas", nullptr, EM_TRUE, onTouchEnd);
    emscripten_set_touchcancel_callback("#canvas", nullptr, EM_TRUE, onTouchEnd);
    emscripten_set_devicemotion_callback(nullptr, EM_TRUE, onMotion);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKey);

    show(shown);
    std::printf("demo: ready\n");
    emscripten_set_main_loop(frame, 0, EM_FALSE);
    return 0;
}
