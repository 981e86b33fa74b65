/*
 * Turns browser events into calls on the platform object. One function registers handlers for
 * touch, mouse, key, motion and visibility events, each given the platform as its user pointer; a
 * second group, exported to the page, reaches the platform through its current instance instead
 * and copes with there being none. Handlers return EM_TRUE for input they consume, which stops the
 * browser's default action, and EM_FALSE to leave it to the browser.
 */
#include "engine/platform/web/WebEvents.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstring>
#include <vector>

#include "engine/base/Log.h"
#include "engine/nodes/EditBox.h"
#include "engine/platform/web/WebPage.h"
#include "engine/platform/web/WebPlatform.h"

namespace engine::web {

namespace {

WebPlatform& platformOf(void* user) { return *static_cast<WebPlatform*>(user); }

TouchPhase phaseOf(int type) {
    switch (type) {
        case EMSCRIPTEN_EVENT_TOUCHSTART: return TouchPhase::Began;
        case EMSCRIPTEN_EVENT_TOUCHMOVE: return TouchPhase::Moved;
        case EMSCRIPTEN_EVENT_TOUCHEND: return TouchPhase::Ended;
        // Only the four touch types are registered with onTouch, so this is touchcancel.
        default: return TouchPhase::Cancelled;
    }
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* user) {
    WebPlatform& platform = platformOf(user);
    std::vector<std::pair<int64_t, Vec2>> changed;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        // The event lists fingers that merely rest on the screen as well; only those that changed
        // belong to this phase. Positions are relative to the canvas in CSS pixels and are
        // converted to the frame's.
        if (t.isChanged) changed.emplace_back(int64_t(t.identifier), platform.cssToFrame(double(t.targetX), double(t.targetY)));
    }
    platform.screenTouch(phaseOf(type), changed);
    // Taken: no scrolling, no zoom, and no mouse events made up from the touch.
    return EM_TRUE;
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* user) {
    WebPlatform& platform = platformOf(user);
    const Vec2 p = platform.cssToFrame(double(e->targetX), double(e->targetY));
    MouseTouches& mouse = platform.mouse();
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            // Buttons other than the main one stay with the browser.
            if (e->button != 0) return EM_FALSE;
            platform.mouseTouches(mouse.press(p, e->ctrlKey));
            return EM_TRUE;
        case EMSCRIPTEN_EVENT_MOUSEUP:
            // A release without a press seen here, such as a button pressed elsewhere and let go
            // over the canvas, or one already ended by leaving it, must not end a touch twice.
            if (e->button != 0 || !mouse.buttonDown()) return EM_FALSE;
            platform.mouseTouches(mouse.release(p));
            return EM_TRUE;
        case EMSCRIPTEN_EVENT_MOUSELEAVE:
            // Let go outside the canvas is let go where it left.
            if (mouse.buttonDown()) platform.mouseTouches(mouse.release(p));
            return EM_FALSE;
        default:
            // Passed on with the button up too; MouseTouches decides which touches, if any, a move
            // makes.
            platform.mouseTouches(mouse.move(p));
            return EM_FALSE;
    }
}

bool keyIs(const EmscriptenKeyboardEvent* e, const char* name) { return std::strcmp(e->key, name) == 0; }

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
    WebPlatform& platform = platformOf(user);
    // Handled ahead of the filter below, which drops key releases: the mouse must learn that Ctrl
    // was let go as well as pressed.
    if (keyIs(e, "Control")) {
        platform.mouseTouches(platform.mouse().setCtrl(type == EMSCRIPTEN_EVENT_KEYDOWN));
        return EM_FALSE;
    }
    // Auto-repeat is ignored, so holding a key acts once.
    if (type != EMSCRIPTEN_EVENT_KEYDOWN || e->repeat) return EM_FALSE;
    const bool typing = EditBox::focused() != nullptr;
    // What is typed goes through the hidden text field; only the keys below are the game's.
    if (keyIs(e, "Escape") || (keyIs(e, "Backspace") && !typing)) {
        platform.backKey();
        return EM_TRUE;
    }
    // F2 works at any time. The letter S counts only when nothing is being typed, and without Ctrl
    // or Meta, so that Ctrl+S stays a browser shortcut.
    if (keyIs(e, "F2") || (!typing && !e->ctrlKey && !e->metaKey && (keyIs(e, "s") || keyIs(e, "S")))) {
        platform.shake();
        return EM_TRUE;
    }
    if (keyIs(e, "Home") || keyIs(e, "F3")) {
        platform.home();
        return EM_TRUE;
    }
    return EM_FALSE;
}

EM_BOOL onMotion(int, const EmscriptenDeviceMotionEvent* e, void* user) {
    // A browser with no sensor sends one event without readings, which arrive as NaN (this
    // Emscripten leaves supportedFields unset, so the readings themselves tell).
    constexpr double g = WebPlatform::kStandardGravity;
    // Readings are divided into multiples of standard gravity, so one equal to kStandardGravity
    // becomes 1. The clock is turned from milliseconds into seconds: 1500 becomes 1.5.
    platformOf(user).accelerate(e->accelerationIncludingGravityX / g, e->accelerationIncludingGravityY / g,
                                e->accelerationIncludingGravityZ / g, emscripten_get_now() / 1000);
    return EM_FALSE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    platformOf(user).visibility(e->hidden != 0);
    return EM_FALSE;
}

}  // namespace

// The platform's address is kept by every handler registered here, so the platform must outlive
// them. Touch and mouse are heard on the canvas alone, keys on the whole window, so they arrive
// whether or not the canvas has focus.
void listenToPage(WebPlatform& platform, const std::string& canvas) {
    const char* c = canvas.c_str();
    void* p = &platform;
    emscripten_set_touchstart_callback(c, p, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback(c, p, EM_TRUE, onTouch);
    emscripten_set_touchend_callback(c, p, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback(c, p, EM_TRUE, onTouch);
    emscripten_set_mousedown_callback(c, p, EM_TRUE, onMouse);
    emscripten_set_mouseup_callback(c, p, EM_TRUE, onMouse);
    emscripten_set_mousemove_callback(c, p, EM_TRUE, onMouse);
    emscripten_set_mouseleave_callback(c, p, EM_TRUE, onMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, p, EM_TRUE, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, p, EM_TRUE, onKey);
    // A failure here is only logged, as the keys handled in onKey can shake instead.
    if (emscripten_set_devicemotion_callback(p, EM_TRUE, onMotion) != EMSCRIPTEN_RESULT_SUCCESS)
        log("web: no motion sensor here; S or F2 shakes");
    emscripten_set_visibilitychange_callback(p, EM_FALSE, onVisibility);
    splashkin_web_watch_history();
    splashkin_web_watch_gestures();
}

}  // namespace engine::web

// What the page calls back ------------------------------------------------------------------------

extern "C" {

EMSCRIPTEN_KEEPALIVE void splashkin_web_back() {
    if (auto* p = engine::WebPlatform::current()) p->backKey();
}

EMSCRIPTEN_KEEPALIVE void splashkin_web_typed(const char* text) {
    // A null text is ignored, as is a call made while there is no platform.
    if (auto* p = engine::WebPlatform::current(); p && text) p->typed(text);
}

EMSCRIPTEN_KEEPALIVE void splashkin_web_erased() {
    if (auto* p = engine::WebPlatform::current()) p->erased();
}

EMSCRIPTEN_KEEPALIVE void splashkin_web_returned() {
    if (auto* p = engine::WebPlatform::current()) p->returned();
}

/// The platform's state as JSON (tests, the figures); the string lives until the next call.
EMSCRIPTEN_KEEPALIVE const char* splashkin_web_state() {
    // Static so that the returned pointer stays valid after the function ends.
    static std::string last;
    auto* p = engine::WebPlatform::current();
    // Without a platform the answer is the text null, which is still valid JSON.
    last = p ? p->stateJson() : "null";
    return last.c_str();
}

/// Frames stop advancing at that frame (0: they go on).
EMSCRIPTEN_KEEPALIVE void splashkin_web_hold_at(double frame) {
    // Fractions are cut off, so 12.7 holds at frame 12; negative numbers and NaN fail the
    // comparison and count as 0.
    if (auto* p = engine::WebPlatform::current()) p->holdAt(frame > 0 ? static_cast<unsigned long>(frame) : 0);
}

}  // extern "C"
