#pragma once
// The mouse as a touch screen: one finger, and with Ctrl a second one mirrored around a pivot.

#include <utility>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/input/TouchDispatcher.h"

namespace engine {

/// Turns mouse and Ctrl events (in frame pixels) into the touches a device would send. The left
/// button is one finger (kMouseFinger); with Ctrl held a second finger (kMirrorFinger) mirrors it
/// around a pivot, so dragging pinches and twists: the pivot is where the pointer was when Ctrl
/// went down, or where the drag began when Ctrl comes during a drag (the frame's centre before
/// the pointer is seen). Pressing or letting go of Ctrl during a drag puts the second finger down
/// or lifts it. Pure: no window, no clock.
class MouseTouches {
public:
    static constexpr int kMouseFinger = 1;
    static constexpr int kMirrorFinger = 2;
    using Fingers = std::vector<std::pair<int, Vec2>>;
    /// One touch event: a phase and the fingers it carries.
    struct Event {
        TouchPhase phase;
        Fingers fingers;
    };
    using Events = std::vector<Event>;

    /// The point a mirrored second finger takes: p reflected through the pivot.
    static Vec2 mirrored(Vec2 p, Vec2 pivot) { return {2 * pivot.x - p.x, 2 * pivot.y - p.y}; }

    /// A frame of that size, the pointer not seen yet: the pivot goes to its centre.
    void newFrame(Size frame);
    /// The left button went down; ctrlDown is the keyboard's Ctrl state at that moment (Ctrl may
    /// have gone down before the window had the focus).
    Events press(Vec2 pixel, bool ctrlDown);
    Events release(Vec2 pixel);
    /// The pointer moved, button down or up.
    Events move(Vec2 pixel);
    Events setCtrl(bool held);
    /// The fingers down now, which are forgotten (to be sent as cancelled).
    Fingers liftAll();
    /// Forgets the button and Ctrl (the window closed).
    void clear();

    bool ctrlHeld() const { return ctrlHeld_; }
    bool buttonDown() const { return buttonDown_; }
    /// The point the second finger mirrors around now.
    Vec2 pivot() const { return pivot_; }
    /// The fingers now down: the mouse's own, and the mirrored one while that is down.
    Fingers fingersDown() const;

private:
    bool buttonDown_ = false, mirrorDown_ = false, ctrlHeld_ = false;
    Vec2 mouse_;  // where the button-down finger is
    Vec2 hover_;  // the pointer's last place, button up or down
    Vec2 press_;  // where the button went down
    Vec2 pivot_;  // what the mirrored finger mirrors around
};

}  // namespace engine
