/*
 * Gives the layers above one process-wide way to reach the view, the window geometry and the three
 * dispatchers. Geometry questions go to the view when it can answer them and otherwise fall back
 * to a fixed 320 x 480 window. The dispatchers are created with the singleton and are not replaced
 * here, so references to them stay valid across reset.
 */
#include "engine/input/Input.h"

#include "engine/input/Accelerometer.h"
#include "engine/input/KeypadDispatcher.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/input/View.h"

namespace engine {

namespace {
constexpr Size kDefaultWinSize{320, 480};
}  // namespace

Input& Input::instance() {
    // Never destroyed: handlers released during static destruction still unregister here.
    static Input* input = new Input();
    return *input;
}

Input::Input()
    : touches_(std::make_unique<TouchDispatcher>()),
      keypad_(std::make_unique<KeypadDispatcher>()),
      accelerometer_(std::make_unique<Accelerometer>()) {}

Input::~Input() = default;

Size Input::winSize() const {
    if (view_ && view_->hasDesignResolution()) return view_->designResolutionSize();
    return kDefaultWinSize;
}

Rect Input::visibleRect() const {
    if (view_ && view_->hasDesignResolution()) return view_->visibleRect();
    return {Vec2{}, winSize()};
}

Vec2 Input::convertToGL(Vec2 viewPoint) const {
    if (view_) return view_->convertToGL(viewPoint);
    // Without a view only y flips: 100 from the top becomes 380 from the bottom.
    return {viewPoint.x, kDefaultWinSize.height - viewPoint.y};
}

Vec2 Input::convertToUI(Vec2 glPoint) const {
    if (view_) return view_->convertToUI(glPoint);
    return {glPoint.x, kDefaultWinSize.height - glPoint.y};
}

TouchDispatcher& Input::touchDispatcher() { return *touches_; }

KeypadDispatcher& Input::keypadDispatcher() { return *keypad_; }

Accelerometer& Input::accelerometer() { return *accelerometer_; }

void Input::reset() {
    touches_->removeAllDelegates();
    touches_->setDispatchEvents(true);
    keypad_->removeAllDelegates();
    accelerometer_->removeAllDelegates();
    // The view also forgets its fingers, so a touch begun before the reset delivers no later move
    // or end.
    if (view_) view_->resetInput();
}

}  // namespace engine
