#pragma once
// Timed calls and per-frame updates.

#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "engine/base/Selectors.h"

namespace engine {

class Node;

/// Calls selectors on targets on a timetable and runs the per-frame updates of nodes.
class Scheduler {
public:
    /// The one of the frame loop, which nodes schedule on and the director runs (never destroyed:
    /// nodes released during static destruction still reach it).
    static Scheduler& shared();

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    /// First call after delay (after interval when delay is 0), then every interval, repeat + 1
    /// calls in all (kRepeatForever: until unscheduled). Scheduling a (target, selector) pair that
    /// is already scheduled only updates its interval.
    void schedule(TickSelector selector, Ref* target, float interval, unsigned repeat, float delay,
                  bool paused);
    void unschedule(TickSelector selector, Ref* target);
    void unscheduleAllForTarget(Ref* target);
    bool isScheduled(TickSelector selector, const Ref* target) const;

    /// Per-frame update of a node (its virtual update(dt)); lower priority values run first.
    void scheduleUpdate(Node* target, int priority, bool paused);
    void unscheduleUpdate(Node* target);

    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);
    bool isTargetPaused(const Ref* target) const;

    /// Queues a function to run on the main thread at the start of the next frame (any thread).
    void performInMainThread(std::function<void()> fn);
    /// Runs the queued functions (the director calls it once per frame).
    void runPendingFunctions();

    /// Per-frame updates, then timed calls, with dt seconds of game time.
    void update(float dt);
    /// Drops every timer, update and queued function.
    void unscheduleAll();
    size_t timerCount() const;

private:
    struct Timer;
    struct UpdateEntry {
        Node* target;
        int priority;
        unsigned long order;   // ties between equal priorities: first scheduled runs first
        bool paused;
        bool removed;          // unscheduled; dropped when the lists are compacted
    };
    /// What one target has scheduled, so that finding, pausing and dropping a target's entries
    /// costs what it has, not what every target has.
    struct TargetSlot {
        std::vector<Timer*> timers;     // live timers, in order of scheduling
        UpdateEntry* update = nullptr;  // its live per-frame update, if any
    };
    TargetSlot* slotOf(const Ref* target);
    const TargetSlot* slotOf(const Ref* target) const;
    void dropSlotIfEmpty(const Ref* target);
    Timer* findTimer(TickSelector selector, const Ref* target) const;
    /// The paused state a new entry of this target joins: that of its existing entries, if any.
    bool inheritedPause(const Ref* target, bool requested) const;
    void retireTimer(Timer* timer);
    void retireUpdate(UpdateEntry* entry);
    void insertUpdate(std::unique_ptr<UpdateEntry> entry);
    /// Drops retired entries: always after an update, otherwise once they are half the lists.
    void compact();
    void compactIfWorthIt();

    std::vector<std::unique_ptr<Timer>> timers_;          // in order of scheduling
    std::vector<std::unique_ptr<UpdateEntry>> updates_;   // sorted by (priority, order)
    std::vector<std::unique_ptr<UpdateEntry>> addedUpdates_;  // scheduled during the loop; merged after it
    std::unordered_map<const Ref*, TargetSlot> targets_;
    size_t retiredTimers_ = 0;    // removed entries still in timers_
    size_t retiredUpdates_ = 0;   // removed entries still in updates_ and addedUpdates_
    unsigned long nextOrder_ = 0;
    bool updating_ = false;
    mutable std::mutex pendingMutex_;
    std::vector<std::function<void()>> pending_;
};

}  // namespace engine
