#pragma once
// Delivers touches to registered handlers: targeted ones (one touch at a time, may claim and
// swallow) first, then standard ones (the remaining touches of an event as one set).

#include <cstddef>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Touch;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

/// Receives touches one at a time; returning true from touchBegan claims the touch for later phases.
class TargetedTouchDelegate {
public:
    virtual ~TargetedTouchDelegate() = default;
    virtual bool touchBegan(Touch* touch) = 0;
    virtual void touchMoved(Touch* /*touch*/) {}
    virtual void touchEnded(Touch* /*touch*/) {}
    virtual void touchCancelled(Touch* /*touch*/) {}
};

/// Receives every unswallowed touch of an event together.
class StandardTouchDelegate {
public:
    virtual ~StandardTouchDelegate() = default;
    virtual void touchesBegan(const std::set<Touch*>& /*touches*/) {}
    virtual void touchesMoved(const std::set<Touch*>& /*touches*/) {}
    virtual void touchesEnded(const std::set<Touch*>& /*touches*/) {}
    virtual void touchesCancelled(const std::set<Touch*>& /*touches*/) {}
};

/// Routes touch events to handlers by priority (lowest value first), then registration order.
/// Each handler's owner is retained while registered, so a handler never outlives its object.
///
/// A handler holds the touches it saw begin (a targeted one those it claimed, a standard one those
/// of its began sets) and hears their moves, end or cancel only, so a finger that went down
/// elsewhere, or while the handler was off, never reaches it. A removed handler forgets what it
/// held; cancelHeldTouches ends them to it instead. Held touches are kept alive until let go.
class TouchDispatcher {
public:
    TouchDispatcher();
    ~TouchDispatcher();
    TouchDispatcher(const TouchDispatcher&) = delete;
    TouchDispatcher& operator=(const TouchDispatcher&) = delete;

    /// owner is the Ref that holds the delegate (usually the same object); it is retained.
    void addTargetedDelegate(TargetedTouchDelegate* delegate, Ref* owner, int priority, bool swallows);
    void addStandardDelegate(StandardTouchDelegate* delegate, Ref* owner, int priority);
    /// Removes every registration of the delegate (targeted or standard).
    void removeDelegate(TargetedTouchDelegate* delegate);
    void removeDelegate(StandardTouchDelegate* delegate);
    void removeAllDelegates();
    void setPriority(TargetedTouchDelegate* delegate, int priority);
    void setPriority(StandardTouchDelegate* delegate, int priority);

    bool isRegistered(const TargetedTouchDelegate* delegate) const;
    bool isRegistered(const StandardTouchDelegate* delegate) const;
    size_t targetedCount() const;
    size_t standardCount() const;

    void dispatch(TouchPhase phase, const std::vector<Touch*>& touches);

    /// Every touch held by a handler whose owner passes `whose` is cancelled to it, once, with its
    /// last location (touchCancelled, or one touchesCancelled with all of them), and is held no
    /// longer: the finger's later moves and end do not reach that handler.
    void cancelHeldTouches(const std::function<bool(const Ref* owner)>& whose);
    /// Touches held, counted once for each handler holding them.
    size_t heldTouchCount() const;

    /// Which owners hear touches (all, by default). A layer above input decides: the director
    /// lets no node of a scene on its way out hear any more.
    void setAudience(std::function<bool(const Ref* owner)> hears) { hears_ = std::move(hears); }

    /// Off during transitions: events are dropped, not queued.
    void setDispatchEvents(bool on) { dispatchEvents_ = on; }
    bool isDispatchEvents() const { return dispatchEvents_; }

private:
    struct Handler;
    void add(Handler* h);
    void remove(const void* delegate, bool targeted);
    void changePriority(const void* delegate, bool targeted, int priority);
    void settle();
    Handler* find(const void* delegate, bool targeted) const;
    bool hears(const Handler* h) const;
    static void sortHandlers(std::vector<Handler*>& list);

    std::vector<Handler*> targeted_;   // sorted by (priority, registration order)
    std::vector<Handler*> standard_;
    std::vector<Handler*> pending_;    // added during a dispatch; inserted after it
    unsigned long nextOrder_ = 0;
    int dispatching_ = 0;
    bool dirty_ = false;               // a removal or a priority change waits for the dispatch end
    bool dispatchEvents_ = true;
    std::function<bool(const Ref*)> hears_;
};

}  // namespace engine
