#pragma once
// Delivers touches to registered handlers: targeted ones (one touch at a time, may claim and
// swallow) first, then standard ones (the remaining touches of an event as one set).

#include <set>
#include <cstddef>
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
    static void sortHandlers(std::vector<Handler*>& list);

    std::vector<Handler*> targeted_;   // sorted by (priority, registration order)
    std::vector<Handler*> standard_;
    std::vector<Handler*> pending_;    // added during a dispatch; inserted after it
    unsigned long nextOrder_ = 0;
    int dispatching_ = 0;
    bool dirty_ = false;               // a removal or a priority change waits for the dispatch end
    bool dispatchEvents_ = true;
};

}  // namespace engine
