#include "engine/input/MouseTouches.h"

namespace engine {

void MouseTouches::newFrame(Size frame) { hover_ = pivot_ = Vec2{frame.width / 2, frame.height / 2}; }

MouseTouches::Fingers MouseTouches::fingersDown() const {
    Fingers fingers;
    if (!buttonDown_) return fingers;
    fingers.emplace_back(kMouseFinger, mouse_);
    if (mirrorDown_) fingers.emplace_back(kMirrorFinger, mirrored(mouse_, pivot_));
    return fingers;
}

MouseTouches::Events MouseTouches::press(Vec2 pixel, bool ctrlDown) {
    mouse_ = pixel;
    if (buttonDown_) return {};
    press_ = pixel;
    buttonDown_ = true;
    mirrorDown_ = ctrlHeld_ || ctrlDown;
    // Ctrl held since before it could be seen going down: the pivot is where the pointer was.
    if (mirrorDown_ && !ctrlHeld_) pivot_ = hover_;
    hover_ = pixel;
    return {{TouchPhase::Began, fingersDown()}};
}

MouseTouches::Events MouseTouches::release(Vec2 pixel) {
    if (!buttonDown_) return {};
    mouse_ = pixel;
    Events events{{TouchPhase::Ended, fingersDown()}};
    buttonDown_ = mirrorDown_ = false;
    return events;
}

MouseTouches::Events MouseTouches::move(Vec2 pixel) {
    hover_ = pixel;
    if (!buttonDown_) return {};
    mouse_ = pixel;
    return {{TouchPhase::Moved, fingersDown()}};
}

MouseTouches::Events MouseTouches::setCtrl(bool held) {
    if (held == ctrlHeld_) return {};
    ctrlHeld_ = held;
    // The pivot: the pointer's place now; during a drag, where the drag began, so that the
    // second finger does not land on the first.
    if (held) pivot_ = buttonDown_ ? press_ : hover_;
    if (!buttonDown_) return {};
    const Vec2 mirror = mirrored(mouse_, pivot_);
    if (held && !mirrorDown_) {
        mirrorDown_ = true;
        return {{TouchPhase::Began, {{kMirrorFinger, mirror}}}};
    }
    if (!held && mirrorDown_) {
        mirrorDown_ = false;
        return {{TouchPhase::Ended, {{kMirrorFinger, mirror}}}};
    }
    return {};
}

MouseTouches::Fingers MouseTouches::liftAll() {
    Fingers down = fingersDown();
    buttonDown_ = mirrorDown_ = false;
    return down;
}

void MouseTouches::clear() { buttonDown_ = mirrorDown_ = ctrlHeld_ = false; }

}  // namespace engine
