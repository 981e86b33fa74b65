#include "engine/input/TouchDispatcher.h"

#include <algorithm>

#include "engine/input/Touch.h"

namespace engine {

struct TouchDispatcher::Handler {
    const void* key;  // the delegate, for lookups
    TargetedTouchDelegate* targeted = nullptr;
    StandardTouchDelegate* standard = nullptr;
    Ref* owner = nullptr;
    int priority = 0;
    unsigned long order = 0;
    bool swallows = false;
    bool removed = false;
    std::vector<Touch*> claimed;  // few at a time; a vector beats a set here

    bool claims(Touch* t) const { return std::find(claimed.begin(), claimed.end(), t) != claimed.end(); }
    void unclaim(Touch* t) {
        auto it = std::find(claimed.begin(), claimed.end(), t);
        if (it != claimed.end()) claimed.erase(it);
    }
};

TouchDispatcher::TouchDispatcher() = default;

TouchDispatcher::~TouchDispatcher() {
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
        delete h;
        return;
    }
    h->order = nextOrder_++;
    if (h->owner) h->owner->retain();
    if (dispatching_ > 0) {
        pending_.push_back(h);
        return;
    }
    auto& list = targeted ? targeted_ : standard_;
    list.push_back(h);
    sortHandlers(list);
}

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
        h->removed = true;
        h->claimed.clear();
        dirty_ = true;
    }
    if (dispatching_ == 0) settle();
}

void TouchDispatcher::removeAllDelegates() {
    for (auto* list : {&targeted_, &standard_, &pending_})
        for (Handler* h : *list) {
            h->removed = true;
            h->claimed.clear();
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
    dirty_ = true;
    if (dispatching_ == 0) settle();
}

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
    const bool ending = phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;

    if (!targeted_.empty()) {
        const size_t count = targeted_.size();  // the list does not change during a dispatch
        for (Touch* touch : touches) {
            if (!touch) continue;
            for (size_t i = 0; i < count; ++i) {
                Handler* h = targeted_[i];
                if (h->removed) continue;
                bool claimed = false;
                if (phase == TouchPhase::Began) {
                    if (h->targeted->touchBegan(touch) && !h->removed) {
                        h->claimed.push_back(touch);
                        claimed = true;
                    }
                } else if (h->claims(touch)) {
                    claimed = true;
                    if (ending) h->unclaim(touch);
                    if (phase == TouchPhase::Moved) h->targeted->touchMoved(touch);
                    else if (phase == TouchPhase::Ended) h->targeted->touchEnded(touch);
                    else h->targeted->touchCancelled(touch);
                }
                if (claimed && h->swallows) {
                    remaining.erase(std::remove(remaining.begin(), remaining.end(), touch), remaining.end());
                    break;
                }
            }
        }
    }

    if (!standard_.empty() && !remaining.empty()) {
        const std::set<Touch*> set(remaining.begin(), remaining.end());
        const size_t count = standard_.size();
        for (size_t i = 0; i < count; ++i) {
            Handler* h = standard_[i];
            if (h->removed) continue;
            switch (phase) {
                case TouchPhase::Began: h->standard->touchesBegan(set); break;
                case TouchPhase::Moved: h->standard->touchesMoved(set); break;
                case TouchPhase::Ended: h->standard->touchesEnded(set); break;
                case TouchPhase::Cancelled: h->standard->touchesCancelled(set); break;
            }
        }
    }

    if (--dispatching_ == 0) settle();
}

}  // namespace engine
