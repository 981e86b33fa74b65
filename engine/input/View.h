#pragma once
// The platform's drawing surface: its size, how the design resolution maps onto it, and the
// input the platform feeds in.

#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"

namespace engine {

class Accelerometer;
class KeypadDispatcher;
class TouchDispatcher;

/// How the design resolution is fitted to the frame.
enum class ResolutionPolicy {
    ExactFit,  // stretched to the frame, each axis on its own
    NoBorder,  // one scale, the larger of the two: fills the frame, the overflow is cropped
    ShowAll,   // one scale, the smaller of the two: all shows, the frame's margins lie outside
               // the design area (drawing may reach there; see visibleRect)
};

/// A surface of frameSize pixels (origin top left for input) showing the design resolution in
/// points (origin bottom left). Platforms own it and give it to the director; input entry points
/// may be called from any thread: events are queued and delivered by the director each frame.
class View {
public:
    View() = default;
    explicit View(Size frameSize) : frame_(frameSize) {}
    /// Leaves the input without a view if it still points here.
    ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    void setFrameSize(Size pixels);
    Size frameSize() const { return frame_; }

    /// The point space the game draws in; without it the frame is used one point per pixel.
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size designResolutionSize() const { return hasDesign_ ? design_ : frame_; }
    bool hasDesignResolution() const { return hasDesign_; }
    ResolutionPolicy resolutionPolicy() const { return policy_; }

    /// Pixels per point on each axis.
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    /// Where the scaled design area starts in the frame, in pixels: (frame - design * scale) / 2.
    /// Negative under no-border when the design area overflows the frame.
    Vec2 viewportOffset() const;
    /// The scaled design area in frame pixels, origin bottom left.
    Rect viewportRect() const;
    /// What the frame shows, in window points (origin bottom left): the design area less what
    /// no-border crops, or more, the margins that show-all leaves around it.
    Rect visibleRect() const;

    /// View pixels (origin top left) to design points (origin bottom left), and back.
    Vec2 convertToGL(Vec2 viewPixel) const;
    Vec2 convertToUI(Vec2 glPoint) const;
    /// Window points to frame pixels (origin bottom left): what a renderer back end applies last.
    AffineTransform windowToFrameTransform() const;

    // Input from the platform (any thread), in view pixels ---------------------------------------
    void handleTouchesBegin(int count, const int ids[], const float xs[], const float ys[]);
    void handleTouchesMove(int count, const int ids[], const float xs[], const float ys[]);
    void handleTouchesEnd(int count, const int ids[], const float xs[], const float ys[]);
    void handleTouchesCancel(int count, const int ids[], const float xs[], const float ys[]);
    /// One of the four above, by phase.
    void handleTouches(TouchPhase phase, int count, const int ids[], const float xs[], const float ys[]);
    /// The same for fingers as (id, point) pairs; none does nothing, and an event with a point
    /// that is not finite is refused whole (logged).
    void handleTouches(TouchPhase phase, const std::vector<std::pair<int, Vec2>>& fingers);
    void handleBackKey();
    /// Acceleration in g along x, y and z; timestamp in seconds.
    void handleAcceleration(double x, double y, double z, double timestamp);

    /// Delivers the queued events in order (main thread; the director calls it at frame start).
    /// Touches persist by id from began to ended or cancelled; a began for an id already down and
    /// a move, end or cancel for an id not down are ignored.
    void deliverQueuedEvents(TouchDispatcher& touches, KeypadDispatcher& keypad,
                             Accelerometer& accelerometer);
    size_t queuedEventCount() const;
    /// Fingers down right now (after the delivered events).
    size_t touchesDown() const { return down_.size(); }
    /// Drops queued events and forgets the fingers down (engine reset).
    void resetInput();

private:
    enum class EventKind { TouchBegan, TouchMoved, TouchEnded, TouchCancelled, Back, Acceleration };
    struct Event {
        EventKind kind;
        std::vector<int> ids;
        std::vector<Vec2> points;
        double accel[4] = {0, 0, 0, 0};
    };
    void queueTouches(EventKind kind, int count, const int ids[], const float xs[], const float ys[]);
    void deliverTouches(const Event& event, TouchDispatcher& dispatcher);
    void updateScale();

    Size frame_{320, 480};
    Size design_{320, 480};
    bool hasDesign_ = false;
    ResolutionPolicy policy_ = ResolutionPolicy::NoBorder;
    float scaleX_ = 1, scaleY_ = 1;

    mutable std::mutex queueMutex_;
    std::vector<Event> queue_;
    std::map<int, RefPtr<Touch>> down_;  // main thread only
};

}  // namespace engine
