/*
 * Offers each touch to the targeted handlers in order, then hands what they did not swallow to the
 * standard handlers as sets. While dispatching_ is above zero the two handler lists keep their
 * entries and order: additions wait in pending_, removals only set a flag, and a priority change
 * waits for the re-sort. The outermost dispatch or cancel calls settle to apply all this, so
 * callbacks may register, unregister or dispatch again. Each handler's held list decides which
 * later phases reach it.
 */
#include "engine/input/TouchDispatcher.h"

#include <algorithm>

#include "engine/input/Touch.h"

namespace engine {

// One registration. Either targeted or standard is set, and that choice decides which list it
// belongs to. The lists hold plain pointers: settle deletes a handler after taking it out of its
// list, and add deletes a duplicate that never got in.
struct TouchDispatcher::Handler {
    const void* key;  // the delegate, for lookups
    TargetedTouchDelegate* targeted = nullptr;
    StandardTouchDelegate* standard = nullptr;
    // May be null; otherwise retained in add and released in settle.
    Ref* owner = nullptr;
    int priority = 0;
    unsigned long order = 0;
    bool swallows = false;
    bool removed = false;
    // The touches it saw begin, kept alive while held: an end it does not hear (a transition, a
    // scene on its way out) must not leave a pointer that a new touch could come to match.
    std::vector<RefPtr<Touch>> held;  // few at a time; a vector beats a set here

    bool holds(const Touch* t) const {
        return std::any_of(held.begin(), held.end(), [t](const RefPtr<Touch>& h) { return h.get() == t; });
    }
    void hold(Touch* t) {
        // letGo erases a single match, so a touch held twice would stay held after its end.
        if (!holds(t)) held.emplace_back(t);
    }
    void letGo(const Touch* t) {
        auto it = std::find_if(held.begin(), held.end(), [t](const RefPtr<Touch>& h) { return h.get() == t; });
        if (it != held.end()) held.erase(it);
    }
};

TouchDispatcher::TouchDispatcher() = default;

TouchDispatcher::~TouchDispatcher() {
    // With the count at zero removeAllDelegates settles at once, which deletes the handlers and
    // releases their owners.
    dispatching_ = 0;
    removeAllDelegates();
}

void TouchDispatcher::addTargetedDelegate(TargetedTouchDelegate* delegate, Ref* owner, int priority,
                                          bool swallows) {
    if (!delegate) return;
    auto* h = new Handler;
    h->key = delegate;
    h->targeted = delegate;
    h->owner = owner;
    h->priority = priority;
    h->swallows = swallows;
    add(h);
}

void TouchDispatcher::addStandardDelegate(StandardTouchDelegate* delegate, Ref* owner, int priority) {
    if (!delegate) return;
    auto* h = new Handler;
    h->key = delegate;
    h->standard = delegate;
    h->owner = owner;
    h->priority = priority;
    add(h);
}

void TouchDispatcher::add(Handler* h) {
    const bool targeted = h->targeted != nullptr;
    if (find(h->key, targeted)) {  // registering twice would deliver every touch twice
        // The owner has not been retained yet, so deleting the record is enough. The earlier
        // registration keeps its priority and swallow flag.
        delete h;
        return;
    }
    h->order = nextOrder_++;
    // Comes before the pending check, so a handler waiting in pending_ keeps its owner alive too.
    if (h->owner) h->owner->retain();
    if (dispatching_ > 0) {
        pending_.push_back(h);
        return;
    }
    auto& list = targeted ? targeted_ : standard_;
    list.push_back(h);
    sortHandlers(list);
}

// Skips removed handlers, so a delegate removed during a dispatch can be added again before the
// old record is swept out. Searching pending_ as well makes an addition count as registered from
// the moment it is made.
TouchDispatcher::Handler* TouchDispatcher::find(const void* delegate, bool targeted) const {
    for (Handler* h : targeted ? targeted_ : standard_)
        if (h->key == delegate && !h->removed) return h;
    for (Handler* h : pending_)
        if (h->key == delegate && !h->removed && (h->targeted != nullptr) == targeted) return h;
    return nullptr;
}

void TouchDispatcher::removeDelegate(TargetedTouchDelegate* delegate) { remove(delegate, true); }
void TouchDispatcher::removeDelegate(StandardTouchDelegate* delegate) { remove(delegate, false); }

void TouchDispatcher::remove(const void* delegate, bool targeted) {
    if (Handler* h = find(delegate, targeted)) {
        // Only flagged here, because a dispatch may be walking the list or be inside this
        // handler's own callback. The flag stops further calls at once; the record goes in settle.
        h->removed = true;
        h->held.clear();
        dirty_ = true;
    }
    if (dispatching_ == 0) settle();
}

void TouchDispatcher::removeAllDelegates() {
    for (auto* list : {&targeted_, &standard_, &pending_})
        for (Handler* h : *list) {
            h->removed = true;
            h->held.clear();
        }
    dirty_ = true;
    if (dispatching_ == 0) settle();
}

void TouchDispatcher::setPriority(TargetedTouchDelegate* delegate, int priority) {
    changePriority(delegate, true, priority);
}
void TouchDispatcher::setPriority(StandardTouchDelegate* delegate, int priority) {
    changePriority(delegate, false, priority);
}

void TouchDispatcher::changePriority(const void* delegate, bool targeted, int priority) {
    Handler* h = find(delegate, targeted);
    if (!h || h->priority == priority) return;
    h->priority = priority;
    // The new value is stored at once, but a dispatch in progress keeps walking the old order
    // until settle sorts again.
    dirty_ = true;
    if (dispatching_ == 0) settle();
}

// The filter is given the owner as registered, which can be null. It is asked at delivery, so a
// changed audience takes effect in the middle of an event.
bool TouchDispatcher::hears(const Handler* h) const { return !h->removed && (!hears_ || hears_(h->owner)); }

bool TouchDispatcher::isRegistered(const TargetedTouchDelegate* d) const { return find(d, true); }
bool TouchDispatcher::isRegistered(const StandardTouchDelegate* d) const { return find(d, false); }

size_t TouchDispatcher::targetedCount() const {
    size_t n = 0;
    for (Handler* h : targeted_) n += h->removed ? 0 : 1;
    for (Handler* h : pending_) n += (h->targeted && !h->removed) ? 1 : 0;
    return n;
}

size_t TouchDispatcher::standardCount() const {
    size_t n = 0;
    for (Handler* h : standard_) n += h->removed ? 0 : 1;
    for (Handler* h : pending_) n += (h->standard && !h->removed) ? 1 : 0;
    return n;
}

void TouchDispatcher::sortHandlers(std::vector<Handler*>& list) {
    // std::sort does not keep equal elements in place, so the unique order number breaks ties.
    // Priority 0 with order 5 comes before priority 1 with order 2.
    std::sort(list.begin(), list.end(), [](const Handler* a, const Handler* b) {
        return a->priority != b->priority ? a->priority < b->priority : a->order < b->order;
    });
}

// Applies what a dispatch deferred: drops removed handlers (releasing their owners last, since a
// release may run a destructor that calls back into the dispatcher), inserts added ones, re-sorts.
void TouchDispatcher::settle() {
    if (!dirty_ && pending_.empty()) return;
    std::vector<Handler*> dead;
    for (Handler* h : pending_) (h->targeted ? targeted_ : standard_).push_back(h);
    pending_.clear();
    for (auto* list : {&targeted_, &standard_}) {
        auto keep = std::stable_partition(list->begin(), list->end(), [](Handler* h) { return !h->removed; });
        dead.insert(dead.end(), keep, list->end());
        list->erase(keep, list->end());
        sortHandlers(*list);
    }
    // The lists are final and the flag is down before an owner is released, since a destructor
    // that calls back may start a nested settle.
    dirty_ = false;
    for (Handler* h : dead) {
        Ref* owner = h->owner;
        delete h;
        if (owner) owner->release();
    }
}

void TouchDispatcher::dispatch(TouchPhase phase, const std::vector<Touch*>& touches) {
    if (!dispatchEvents_ || touches.empty()) return;
    ++dispatching_;

    // Touches no swallowing handler took; standard handlers see these.
    std::vector<Touch*> remaining(touches.begin(), touches.end());
    const bool began = phase == TouchPhase::Began;
    const bool ending = phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;

    if (!targeted_.empty()) {
        const size_t count = targeted_.size();  // the list does not change during a dispatch
        for (Touch* touch : touches) {
            if (!touch) continue;
            for (size_t i = 0; i < count; ++i) {
                Handler* h = targeted_[i];
                // Checked for each touch anew, as a callback for an earlier touch may have removed
                // this handler.
                if (!hears(h)) continue;
                bool claimed = false;
                if (began) {
                    // A handler that removes itself inside touchBegan claims nothing, so the touch
                    // goes on to the handlers after it.
                    if (h->targeted->touchBegan(touch) && !h->removed) {
                        h->hold(touch);
                        claimed = true;
                    }
                } else if (h->holds(touch)) {
                    claimed = true;
                    // Let go before the callback, so that a cancelHeldTouches made from inside it
                    // does not report this touch a second time.
                    if (ending) h->letGo(touch);
                    if (phase == TouchPhase::Moved) h->targeted->touchMoved(touch);
                    else if (phase == TouchPhase::Ended) h->targeted->touchEnded(touch);
                    else h->targeted->touchCancelled(touch);
                }
                // Applies to later phases as well as to the start: handlers further down the order
                // and the standard ones do not get the touch. A claim without swallowing lets it
                // travel on.
                if (claimed && h->swallows) {
                    remaining.erase(std::remove(remaining.begin(), remaining.end(), touch), remaining.end());
                    break;
                }
            }
        }
    }

    if (!standard_.empty() && !remaining.empty()) {
        const size_t count = standard_.size();
        for (size_t i = 0; i < count; ++i) {
            Handler* h = standard_[i];
            if (!hears(h)) continue;
            // A began set is all the remaining touches; later phases only those the handler holds.
            std::set<Touch*> set;
            for (Touch* t : remaining)
                if (t && (began || h->holds(t))) set.insert(t);
            if (set.empty()) continue;
            // As with targeted handlers, the touches are let go before the callback hears of their
            // end.
            if (ending)
                for (Touch* t : set) h->letGo(t);
            switch (phase) {
                case TouchPhase::Began: h->standard->touchesBegan(set); break;
                case TouchPhase::Moved: h->standard->touchesMoved(set); break;
                case TouchPhase::Ended: h->standard->touchesEnded(set); break;
                case TouchPhase::Cancelled: h->standard->touchesCancelled(set); break;
            }
            // A removed handler has already had its held list cleared and must not start holding
            // again.
            if (began && !h->removed)
                for (Touch* t : set) h->hold(t);
        }
    }

    // A nested dispatch leaves the lists alone, since the outer loops still index into them.
    if (--dispatching_ == 0) settle();
}

void TouchDispatcher::cancelHeldTouches(const std::function<bool(const Ref* owner)>& whose) {
    // Counts as a dispatch, so cancel callbacks cannot change the lists under the loops below.
    ++dispatching_;
    for (auto* list : {&targeted_, &standard_}) {
        const size_t count = list->size();  // handlers added meanwhile wait in pending_
        for (size_t i = 0; i < count; ++i) {
            Handler* h = (*list)[i];
            // The audience filter is not asked, so a handler it has silenced still gets its
            // cancel.
            if (h->removed || h->held.empty() || !whose(h->owner)) continue;
            // Let go first: whatever the handler does on a cancel, it hears of these touches once.
            std::vector<RefPtr<Touch>> held;
            held.swap(h->held);
            if (h->targeted) {
                for (const RefPtr<Touch>& t : held) {
                    if (h->removed) break;  // removed by its own cancel: not called again
                    h->targeted->touchCancelled(t.get());
                }
            } else {
                std::set<Touch*> set;
                for (const RefPtr<Touch>& t : held) set.insert(t.get());
                h->standard->touchesCancelled(set);
            }
        }
    }
    if (--dispatching_ == 0) settle();
}

size_t TouchDispatcher::heldTouchCount() const {
    size_t n = 0;
    // Handlers in pending_ have not been offered a touch yet and so hold none.
    for (const auto* list : {&targeted_, &standard_})
        for (const Handler* h : *list) n += h->removed ? 0 : h->held.size();
    return n;
}

}  // namespace engine
