#pragma once
// The input side every layer above reaches: the surface in use, the window it shows in points,
// and the touch, back-key and accelerometer dispatchers. The director drives them each frame.

#include <memory>

#include "engine/base/Geometry.h"

namespace engine {

class Accelerometer;
class KeypadDispatcher;
class TouchDispatcher;
class View;

/// Lives for the process, like the director that feeds it.
class Input {
public:
    static Input& instance();

    /// The platform's surface; null until one is given (then the window is 320 x 480 points,
    /// one point a pixel).
    View* view() const { return view_; }
    void setView(View* view) { view_ = view; }
    /// The window size in points: the design resolution once the view has one.
    Size winSize() const;
    /// What the screen shows, in window points: the window itself without a view.
    Rect visibleRect() const;
    /// View pixels (origin top left) to window points (origin bottom left), and back.
    Vec2 convertToGL(Vec2 viewPoint) const;
    Vec2 convertToUI(Vec2 glPoint) const;

    TouchDispatcher& touchDispatcher();
    KeypadDispatcher& keypadDispatcher();
    Accelerometer& accelerometer();

    /// Drops every handler and queued event and lets touches through again; the view stays.
    void reset();

private:
    Input();
    ~Input();
    View* view_ = nullptr;
    std::unique_ptr<TouchDispatcher> touches_;
    std::unique_ptr<KeypadDispatcher> keypad_;
    std::unique_ptr<Accelerometer> accelerometer_;
};

}  // namespace engine
