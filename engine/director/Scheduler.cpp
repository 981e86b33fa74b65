#include "engine/director/Scheduler.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/nodes/Node.h"

namespace engine {

namespace {
// Sums of 1/60 s in float fall a hair short of round intervals (6 frames = 0.0999999 s);
// without slack a 0.1 s timer would fire every 7th frame.
constexpr float kTimeSlack = 1e-5f;
}  // namespace

struct Scheduler::Timer {
    Ref* target;
    TickSelector selector;
    float interval;
    unsigned repeat;
    float delay;
    bool paused;
    bool removed = false;
    bool delayPending;          // the first call waits for the delay rather than the interval
    float elapsed = 0;          // towards the next call
    float sinceLastCall = 0;    // what the call receives
    unsigned calls = 0;

    float threshold() const { return delayPending ? delay : interval; }
    bool finished() const { return repeat != kRepeatForever && calls > repeat; }
};

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() = default;

// Timers --------------------------------------------------------------------------------------

Scheduler::Timer* Scheduler::findTimer(TickSelector selector, const Ref* target) const {
    for (const auto& t : timers_)
        if (!t->removed && t->target == target && t->selector == selector) return t.get();
    return nullptr;
}

bool Scheduler::inheritedPause(const Ref* target, bool requested) const {
    for (const auto& t : timers_)
        if (!t->removed && t->target == target) return t->paused;
    for (const auto* list : {&updates_, &addedUpdates_})
        for (const auto& u : *list)
            if (!u.removed && u.key == target) return u.paused;
    return requested;
}

void Scheduler::schedule(TickSelector selector, Ref* target, float interval, unsigned repeat,
                         float delay, bool paused) {
    ENGINE_ASSERT(target != nullptr && selector != nullptr, "schedule without a target or method");
    if (!target || !selector) return;
    interval = std::max(0.0f, interval);
    delay = std::max(0.0f, delay);
    if (Timer* existing = findTimer(selector, target)) {
        // One schedule per (target, method): a second request only retunes it.
        existing->interval = interval;
        return;
    }
    auto t = std::make_unique<Timer>();
    t->target = target;
    t->selector = selector;
    t->interval = interval;
    t->repeat = repeat;
    t->delay = delay;
    t->paused = inheritedPause(target, paused);
    t->delayPending = delay > 0;
    timers_.push_back(std::move(t));
}

void Scheduler::unschedule(TickSelector selector, Ref* target) {
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        Timer& t = **it;
        if (t.removed || t.target != target || t.selector != selector) continue;
        if (updating_) t.removed = true;
        else timers_.erase(it);
        return;
    }
}

void Scheduler::unscheduleAllForTarget(Ref* target) {
    if (updating_) {
        for (auto& t : timers_)
            if (t->target == target) t->removed = true;
        return;
    }
    std::erase_if(timers_, [target](const auto& t) { return t->target == target; });
}

bool Scheduler::isScheduled(TickSelector selector, const Ref* target) const {
    return findTimer(selector, target) != nullptr;
}

size_t Scheduler::timerCount() const {
    return static_cast<size_t>(
        std::count_if(timers_.begin(), timers_.end(), [](const auto& t) { return !t->removed; }));
}

// Per-frame updates ---------------------------------------------------------------------------

Scheduler::UpdateEntry* Scheduler::findUpdate(const Ref* target) {
    for (auto* list : {&updates_, &addedUpdates_})
        for (auto& u : *list)
            if (!u.removed && u.key == target) return &u;
    return nullptr;
}

const Scheduler::UpdateEntry* Scheduler::findUpdate(const Ref* target) const {
    return const_cast<Scheduler*>(this)->findUpdate(target);
}

void Scheduler::insertUpdate(const UpdateEntry& entry) {
    auto pos = std::upper_bound(updates_.begin(), updates_.end(), entry,
                                [](const UpdateEntry& a, const UpdateEntry& b) {
                                    return a.priority < b.priority ||
                                           (a.priority == b.priority && a.order < b.order);
                                });
    updates_.insert(pos, entry);
}

void Scheduler::scheduleUpdate(Node* target, int priority, bool paused) {
    ENGINE_ASSERT(target != nullptr, "scheduleUpdate without a target");
    if (!target) return;
    if (UpdateEntry* existing = findUpdate(target)) {
        if (existing->priority == priority) return;
        paused = existing->paused;
        unscheduleUpdate(target);  // re-queued below at its new priority
    }
    UpdateEntry entry{target, target, priority, nextOrder_++, inheritedPause(target, paused), false};
    if (updating_) addedUpdates_.push_back(entry);  // the loop's indices must not shift
    else insertUpdate(entry);
}

void Scheduler::unscheduleUpdate(Node* target) {
    for (auto* list : {&updates_, &addedUpdates_}) {
        for (auto it = list->begin(); it != list->end(); ++it) {
            if (it->removed || it->key != target) continue;
            if (updating_) it->removed = true;
            else list->erase(it);
            return;
        }
    }
}

// Pausing -------------------------------------------------------------------------------------

void Scheduler::pauseTarget(Ref* target) {
    for (auto& t : timers_)
        if (t->target == target) t->paused = true;
    for (auto* list : {&updates_, &addedUpdates_})
        for (auto& u : *list)
            if (u.key == target) u.paused = true;
}

void Scheduler::resumeTarget(Ref* target) {
    for (auto& t : timers_)
        if (t->target == target) t->paused = false;
    for (auto* list : {&updates_, &addedUpdates_})
        for (auto& u : *list)
            if (u.key == target) u.paused = false;
}

bool Scheduler::isTargetPaused(const Ref* target) const {
    for (const auto& t : timers_)
        if (!t->removed && t->target == target) return t->paused;
    if (const UpdateEntry* u = findUpdate(target)) return u->paused;
    return false;
}

// Functions from other threads ----------------------------------------------------------------

void Scheduler::performInMainThread(std::function<void()> fn) {
    if (!fn) return;
    std::lock_guard<std::mutex> lock(pendingMutex_);
    pending_.push_back(std::move(fn));
}

void Scheduler::runPendingFunctions() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(pendingMutex_);
        batch.swap(pending_);
    }
    // Run outside the lock: a function may post another one (it runs next frame).
    for (auto& fn : batch) fn();
}

// The frame -----------------------------------------------------------------------------------

void Scheduler::update(float dt) {
    ENGINE_ASSERT(!updating_, "Scheduler::update called from inside an update");
    if (updating_) return;
    updating_ = true;

    // Entries added during the loop wait for the next frame; removed ones are skipped, so a
    // target destroyed by an earlier call (its destructor unschedules it) is never reached.
    for (size_t i = 0; i < updates_.size(); ++i) {
        const UpdateEntry& u = updates_[i];
        if (u.removed || u.paused) continue;
        u.target->update(dt);
    }

    const size_t count = timers_.size();
    for (size_t i = 0; i < count; ++i) {
        Timer* t = timers_[i].get();
        if (t->removed || t->paused) continue;
        t->elapsed += dt;
        t->sinceLastCall += dt;
        const float due = t->threshold();
        if (t->elapsed + kTimeSlack < due) continue;

        const float passed = t->sinceLastCall;
        t->sinceLastCall = 0;
        t->delayPending = false;
        ++t->calls;
        // Carry the overshoot into the next period, but never a whole period: a long frame gives
        // one call, not a burst over the following frames.
        t->elapsed = std::max(0.0f, t->elapsed - due);
        if (t->interval <= 0 || t->elapsed >= t->interval) t->elapsed = 0;
        if (t->finished()) t->removed = true;  // before the call: it may schedule itself again

        Ref* target = t->target;
        TickSelector selector = t->selector;
        (target->*selector)(passed);
        // The call may have unscheduled or destroyed anything, this timer included: t stays valid
        // (removals are deferred) but the target must not be touched again.
    }

    updating_ = false;
    compact();
}

void Scheduler::compact() {
    std::erase_if(timers_, [](const auto& t) { return t->removed; });
    std::erase_if(updates_, [](const UpdateEntry& u) { return u.removed; });
    std::vector<UpdateEntry> added;
    added.swap(addedUpdates_);
    for (const auto& u : added)
        if (!u.removed) insertUpdate(u);
}

void Scheduler::unscheduleAll() {
    if (updating_) {
        for (auto& t : timers_) t->removed = true;
        for (auto* list : {&updates_, &addedUpdates_})
            for (auto& u : *list) u.removed = true;
    } else {
        timers_.clear();
        updates_.clear();
        addedUpdates_.clear();
    }
    std::lock_guard<std::mutex> lock(pendingMutex_);
    pending_.clear();
}

}  // namespace engine
