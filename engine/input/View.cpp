/*
 * Converts between frame pixels and design points, and carries input from the platform to the
 * dispatchers. The handle functions pack each report into an event and append it to a queue under
 * queueMutex_; deliverQueuedEvents takes the whole queue and dispatches it in arrival order. down_
 * ties a finger id to one Touch from its begin to its end or cancel, so handlers see the same
 * object in each phase. The mutex guards the queue but not down_, so delivery and resetInput must
 * not run at the same time.
 */
#include "engine/input/View.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/input/Accelerometer.h"
#include "engine/input/Input.h"
#include "engine/input/KeypadDispatcher.h"
#include "engine/input/Letterbox.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"

namespace engine {

View::~View() {
    Input& input = Input::instance();
    // Another view may have taken over since, and its registration must stay.
    if (input.view() == this) input.setView(nullptr);
}

// Geometry ------------------------------------------------------------------------------------

void View::setFrameSize(Size pixels) {
    ENGINE_ASSERT(pixels.width > 0 && pixels.height > 0, "frame size must be positive");
    // The negated form also refuses NaN; the earlier frame and scale are kept.
    if (!(pixels.width > 0 && pixels.height > 0)) return;
    frame_ = pixels;
    updateScale();
}

void View::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    ENGINE_ASSERT(width > 0 && height > 0, "design resolution must be positive");
    if (!(width > 0 && height > 0)) return;
    design_ = {width, height};
    policy_ = policy;
    // Must be set before updateScale, which otherwise puts both scales back to 1.
    hasDesign_ = true;
    updateScale();
}

void View::updateScale() {
    if (!hasDesign_) {
        scaleX_ = scaleY_ = 1;
        return;
    }
    switch (policy_) {
        case ResolutionPolicy::ExactFit:
            // The axes scale apart, so the picture may stretch: a 320 x 480 design in a 640 x 1136
            // frame gets 2 across and about 2.37 down.
            scaleX_ = frame_.width / design_.width;
            scaleY_ = frame_.height / design_.height;
            break;
        // For those sizes cover takes about 2.37 and the width overflows, while fit in the next
        // case takes 2 and leaves bars above and below.
        case ResolutionPolicy::NoBorder: scaleX_ = scaleY_ = Letterbox::cover(design_, frame_).scale; break;
        case ResolutionPolicy::ShowAll: scaleX_ = scaleY_ = Letterbox::fit(design_, frame_).scale; break;
    }
}

Vec2 View::viewportOffset() const {
    const Size d = designResolutionSize();
    // Positive where bars remain and negative where the design overflows. In that example ShowAll
    // gives (0, 88) and NoBorder about (-58.7, 0).
    return {(frame_.width - d.width * scaleX_) / 2, (frame_.height - d.height * scaleY_) / 2};
}

Rect View::viewportRect() const {
    const Size d = designResolutionSize();
    return {viewportOffset(), Size{d.width * scaleX_, d.height * scaleY_}};
}

Rect View::visibleRect() const {
    const Vec2 off = viewportOffset();
    // The frame's own area taken back to design points, so bars count as visible. The ShowAll
    // example gives origin (0, -44) and size 320 x 568.
    return {Vec2{-off.x / scaleX_, -off.y / scaleY_}, Size{frame_.width / scaleX_, frame_.height / scaleY_}};
}

Vec2 View::convertToGL(Vec2 viewPixel) const {
    const Vec2 off = viewportOffset();
    const Size d = designResolutionSize();
    // Takes off the offset, divides by the scale, then flips y. In the ShowAll example pixel (0,
    // 88) becomes (0, 480), the design's top left corner.
    return {(viewPixel.x - off.x) / scaleX_, d.height - (viewPixel.y - off.y) / scaleY_};
}

Vec2 View::convertToUI(Vec2 glPoint) const {
    const Vec2 off = viewportOffset();
    const Size d = designResolutionSize();
    // The same steps undone in reverse order: (0, 480) goes back to pixel (0, 88).
    return {glPoint.x * scaleX_ + off.x, (d.height - glPoint.y) * scaleY_ + off.y};
}

AffineTransform View::windowToFrameTransform() const {
    const Vec2 off = viewportOffset();
    // Scales and shifts without flipping y, unlike convertToUI. The design is centred, so the same
    // offset holds whether both sides count from the top or from the bottom.
    return {scaleX_, 0, 0, scaleY_, off.x, off.y};
}

// Input ---------------------------------------------------------------------------------------

void View::queueTouches(EventKind kind, int count, const int ids[], const float xs[],
                        const float ys[]) {
    if (count <= 0 || !ids || !xs || !ys) return;
    Event e{kind, {}, {}};
    e.ids.assign(ids, ids + count);
    e.points.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) e.points.emplace_back(xs[i], ys[i]);
    // The event is built before the lock is taken, which keeps the locked part to the push.
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back(std::move(e));
}

void View::handleTouchesBegin(int count, const int ids[], const float xs[], const float ys[]) {
    queueTouches(EventKind::TouchBegan, count, ids, xs, ys);
}

void View::handleTouchesMove(int count, const int ids[], const float xs[], const float ys[]) {
    queueTouches(EventKind::TouchMoved, count, ids, xs, ys);
}

void View::handleTouchesEnd(int count, const int ids[], const float xs[], const float ys[]) {
    queueTouches(EventKind::TouchEnded, count, ids, xs, ys);
}

void View::handleTouchesCancel(int count, const int ids[], const float xs[], const float ys[]) {
    queueTouches(EventKind::TouchCancelled, count, ids, xs, ys);
}

void View::handleTouches(TouchPhase phase, int count, const int ids[], const float xs[], const float ys[]) {
    switch (phase) {
        case TouchPhase::Began: handleTouchesBegin(count, ids, xs, ys); break;
        case TouchPhase::Moved: handleTouchesMove(count, ids, xs, ys); break;
        case TouchPhase::Ended: handleTouchesEnd(count, ids, xs, ys); break;
        case TouchPhase::Cancelled: handleTouchesCancel(count, ids, xs, ys); break;
    }
}

void View::handleTouches(TouchPhase phase, const std::vector<std::pair<int, Vec2>>& fingers) {
    if (fingers.empty()) return;
    std::vector<int> ids;
    std::vector<float> xs, ys;
    for (const auto& [id, p] : fingers) {
        // One bad point refuses the whole event, so its other fingers are not queued either.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            log("View: touch of finger %d refused: not a finite point", id);
            return;
        }
        ids.push_back(id);
        xs.push_back(p.x);
        ys.push_back(p.y);
    }
    handleTouches(phase, static_cast<int>(ids.size()), ids.data(), xs.data(), ys.data());
}

void View::handleBackKey() {
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back(Event{EventKind::Back, {}, {}});
}

void View::handleAcceleration(double x, double y, double z, double timestamp) {
    Event e{EventKind::Acceleration, {}, {}};
    e.accel[0] = x;
    e.accel[1] = y;
    e.accel[2] = z;
    e.accel[3] = timestamp;
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back(std::move(e));
}

size_t View::queuedEventCount() const {
    std::lock_guard<std::mutex> lock(queueMutex_);
    return queue_.size();
}

void View::resetInput() {
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        queue_.clear();
    }
    // Later moves and ends of these fingers find no entry and are skipped until the finger begins
    // again.
    down_.clear();
}

void View::deliverTouches(const Event& event, TouchDispatcher& dispatcher) {
    // Held for the whole dispatch: an ended touch leaves down_ before handlers are done with it.
    std::vector<RefPtr<Touch>> held;
    std::vector<Touch*> touches;
    for (size_t i = 0; i < event.ids.size(); ++i) {
        const int id = event.ids[i];
        const Vec2 p = event.points[i];
        auto it = down_.find(id);
        if (event.kind == EventKind::TouchBegan) {
            // A repeated begin for a finger already down is dropped, and its first Touch carries
            // on.
            if (it != down_.end()) continue;
            auto* touch = new Touch(id, p);
            RefPtr<Touch> ref(touch);
            touch->release();  // ref holds the only reference
            down_.emplace(id, ref);
            held.push_back(ref);
        } else {
            // Not known to be down, for example because resetInput came after its begin.
            if (it == down_.end()) continue;
            RefPtr<Touch> ref = it->second;
            ref->moveTo(p);
            // Erased before the dispatch, so the id is free for a new Touch; the local ref and
            // held keep this one alive.
            if (event.kind != EventKind::TouchMoved) down_.erase(it);
            held.push_back(ref);
        }
        touches.push_back(held.back().get());
    }
    if (touches.empty()) return;
    TouchPhase phase = TouchPhase::Began;
    switch (event.kind) {
        case EventKind::TouchMoved: phase = TouchPhase::Moved; break;
        case EventKind::TouchEnded: phase = TouchPhase::Ended; break;
        case EventKind::TouchCancelled: phase = TouchPhase::Cancelled; break;
        // A begin keeps the phase set above.
        default: break;
    }
    dispatcher.dispatch(phase, touches);
}

void View::deliverQueuedEvents(TouchDispatcher& touches, KeypadDispatcher& keypad,
                               Accelerometer& accelerometer) {
    std::vector<Event> batch;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        // Swapping lets handlers run without the mutex, which an event queued from inside a
        // handler would otherwise wait on forever. Such an event stays in queue_ for the next
        // call.
        batch.swap(queue_);
    }
    for (const Event& e : batch) {
        switch (e.kind) {
            case EventKind::Back: keypad.dispatchBackClicked(); break;
            case EventKind::Acceleration:
                accelerometer.dispatch(Acceleration{e.accel[0], e.accel[1], e.accel[2], e.accel[3]});
                break;
            default: deliverTouches(e, touches); break;
        }
    }
}

}  // namespace engine
