#include "engine/nodes/Scheduler.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/nodes/Node.h"

namespace engine {

Scheduler& Scheduler::shared() {
    static Scheduler* scheduler = new Scheduler();
    return *scheduler;
}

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

// Targets -------------------------------------------------------------------------------------

Scheduler::TargetSlot* Scheduler::slotOf(const Ref* target) {
    auto it = targets_.find(target);
    return it == targets_.end() ? nullptr : &it->second;
}

const Scheduler::TargetSlot* Scheduler::slotOf(const Ref* target) const {
    auto it = targets_.find(target);
    return it == targets_.end() ? nullptr : &it->second;
}

void Scheduler::dropSlotIfEmpty(const Ref* target) {
    auto it = targets_.find(target);
    if (it != targets_.end() && it->second.timers.empty() && !it->second.update) targets_.erase(it);
}

bool Scheduler::inheritedPause(const Ref* target, bool requested) const {
    const TargetSlot* slot = slotOf(target);
    if (!slot) return requested;
    if (!slot->timers.empty()) return slot->timers.front()->paused;
    if (slot->update) return slot->update->paused;
    return requested;
}

void Scheduler::retireTimer(Timer* timer) {
    if (timer->removed) return;
    timer->removed = true;
    ++retiredTimers_;
}

void Scheduler::retireUpdate(UpdateEntry* entry) {
    if (entry->removed) return;
    entry->removed = true;
    ++retiredUpdates_;
}

// Timers --------------------------------------------------------------------------------------

Scheduler::Timer* Scheduler::findTimer(TickSelector selector, const Ref* target) const {
    if (const TargetSlot* slot = slotOf(target))
        for (Timer* t : slot->timers)
            if (t->selector == selector) return t;
    return nullptr;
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
    targets_[target].timers.push_back(t.get());
    timers_.push_back(std::move(t));
}

void Scheduler::unschedule(TickSelector selector, Ref* target) {
    TargetSlot* slot = slotOf(target);
    if (!slot) return;
    for (auto it = slot->timers.begin(); it != slot->timers.end(); ++it) {
        if ((*it)->selector != selector) continue;
        retireTimer(*it);
        slot->timers.erase(it);
        dropSlotIfEmpty(target);
        compactIfWorthIt();
        return;
    }
}

void Scheduler::unscheduleAllForTarget(Ref* target) {
    TargetSlot* slot = slotOf(target);
    if (!slot || slot->timers.empty()) return;
    for (Timer* t : slot->timers) retireTimer(t);
    slot->timers.clear();
    dropSlotIfEmpty(target);
    compactIfWorthIt();
}

bool Scheduler::isScheduled(TickSelector selector, const Ref* target) const {
    return findTimer(selector, target) != nullptr;
}

size_t Scheduler::timerCount() const { return timers_.size() - retiredTimers_; }

// Per-frame updates ---------------------------------------------------------------------------

void Scheduler::insertUpdate(std::unique_ptr<UpdateEntry> entry) {
    auto pos = std::upper_bound(updates_.begin(), updates_.end(), entry,
                                [](const auto& a, const auto& b) {
                                    return a->priority < b->priority ||
                                           (a->priority == b->priority && a->order < b->order);
                                });
    updates_.insert(pos, std::move(entry));
}

void Scheduler::scheduleUpdate(Node* target, int priority, bool paused) {
    ENGINE_ASSERT(target != nullptr, "scheduleUpdate without a target");
    if (!target) return;
    const Ref* key = target;
    if (TargetSlot* slot = slotOf(key); slot && slot->update) {
        if (slot->update->priority == priority) return;
        paused = slot->update->paused;
        unscheduleUpdate(target);  // re-queued below at its new priority
    }
    auto entry = std::make_unique<UpdateEntry>(
        UpdateEntry{target, priority, nextOrder_++, inheritedPause(key, paused), false});
    targets_[key].update = entry.get();
    if (updating_) addedUpdates_.push_back(std::move(entry));  // the loop's indices must not shift
    else insertUpdate(std::move(entry));
}

void Scheduler::unscheduleUpdate(Node* target) {
    const Ref* key = target;
    TargetSlot* slot = slotOf(key);
    if (!slot || !slot->update) return;
    retireUpdate(slot->update);
    slot->update = nullptr;
    dropSlotIfEmpty(key);
    compactIfWorthIt();
}

// Pausing -------------------------------------------------------------------------------------

void Scheduler::pauseTarget(Ref* target) {
    TargetSlot* slot = slotOf(target);
    if (!slot) return;
    for (Timer* t : slot->timers) t->paused = true;
    if (slot->update) slot->update->paused = true;
}

void Scheduler::resumeTarget(Ref* target) {
    TargetSlot* slot = slotOf(target);
    if (!slot) return;
    for (Timer* t : slot->timers) t->paused = false;
    if (slot->update) slot->update->paused = false;
}

bool Scheduler::isTargetPaused(const Ref* target) const {
    return inheritedPause(target, false);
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
        const UpdateEntry& u = *updates_[i];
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
        Ref* target = t->target;
        TickSelector selector = t->selector;
        // Retired before the call: it may schedule itself again.
        if (t->finished()) unschedule(selector, target);

        (target->*selector)(passed);
        // The call may have unscheduled or destroyed anything, this timer included: t stays valid
        // (removals are deferred) but the target must not be touched again.
    }

    updating_ = false;
    compact();
}

void Scheduler::compact() {
    if (updating_) return;
    if (retiredTimers_ > 0) {
        std::erase_if(timers_, [](const auto& t) { return t->removed; });
        retiredTimers_ = 0;
    }
    if (retiredUpdates_ > 0) std::erase_if(updates_, [](const auto& u) { return u->removed; });
    std::vector<std::unique_ptr<UpdateEntry>> added;
    added.swap(addedUpdates_);
    for (auto& u : added)
        if (!u->removed) insertUpdate(std::move(u));
    retiredUpdates_ = 0;
}

void Scheduler::compactIfWorthIt() {
    // Removal marks entries; sweeping each time would make tearing down n targets cost n * n.
    constexpr size_t kMinimum = 32;
    const bool timers = retiredTimers_ > kMinimum && retiredTimers_ * 2 > timers_.size();
    const bool updates = retiredUpdates_ > kMinimum && retiredUpdates_ * 2 > updates_.size();
    if (timers || updates) compact();
}

void Scheduler::unscheduleAll() {
    for (auto& t : timers_) retireTimer(t.get());
    for (auto* list : {&updates_, &addedUpdates_})
        for (auto& u : *list) retireUpdate(u.get());
    targets_.clear();
    compact();
    std::lock_guard<std::mutex> lock(pendingMutex_);
    pending_.clear();
}

}  // namespace engine
