// Timed calls and per-frame updates of the scheduler, driven frame by frame.

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "EngineTest.h"
#include "engine/director/Director.h"
#include "engine/nodes/Scheduler.h"
#include "engine/nodes/Node.h"

using namespace engine;

namespace {

// One timer call as it happened. The frame number is copied at call time, so later frames do not
// change it.
struct Call {
    int frame;
    float elapsed;
};

/// A node whose timers record the frame they ran in and the elapsed time they received.
class Clock : public Node {
public:
    static Clock* make() { return createAutoreleased<Clock>(); }

    // Records the call before running the hook, so inside onTick calls.size() already counts the
    // call in progress; hooks that stop or reschedule at a given count rely on this order. It
    // dereferences frame, which must be set before the timer can fire.
    void tick(float dt) { calls.push_back({*frame, dt}); if (onTick) onTick(this); }
    // A second selector on the same target, with its own list and no hook, so a test can tell two
    // timers of one node apart.
    void other(float dt) { otherCalls.push_back({*frame, dt}); }
    // Reads neither frame nor the call lists, so a node that gets just per-frame updates may leave
    // frame null.
    void update(float dt) override { if (onUpdate) onUpdate(this); }

    std::vector<Call> calls;
    std::vector<Call> otherCalls;
    // Points at the fixture's live counter instead of holding a copy, so a call reads the number
    // of the frame in progress.
    const int* frame = nullptr;
    std::function<void(Clock*)> onTick;
    std::function<void(Clock*)> onUpdate;
};

class SchedulerTest : public enginetest::EngineTest {
protected:
    Scheduler& sched() { return Director::instance().scheduler(); }

    // The node is autoreleased, so tests do not release it. Where a test must destroy a node at a
    // chosen moment it uses new and release instead.
    Clock* clock() {
        Clock* c = Clock::make();
        c->frame = &frame_;
        return c;
    }

    // Drives the scheduler directly with an exact dt. The counter goes up before update, so calls
    // in the first step carry frame 1, and the numbering runs on when a test calls step several
    // times.
    void step(int n, float dt) {
        for (int i = 0; i < n; ++i) {
            ++frame_;
            sched().update(dt);
        }
    }

    int frame_ = 0;
};

std::vector<int> framesOf(const std::vector<Call>& calls) {
    std::vector<int> out;
    for (const auto& c : calls) out.push_back(c.frame);
    return out;
}

// One schedule and the calls it must produce. An interval of 0 means every frame; repeat counts
// the calls after the first, so a finite timer makes repeat + 1 calls; a nonzero delay takes the
// place of the first interval.
struct TimerCase {
    const char* name;
    float interval;
    unsigned repeat;
    float delay;
    float dt;
    int frames;
    std::vector<int> expectedFrames;
    // Time since the previous call, or since scheduling for the first one. Needs as many values as
    // expectedFrames.
    std::vector<float> expectedElapsed;
};

const float kFrame = 1.0f / 60;

const TimerCase kTimerCases[] = {
    {"every frame", 0, kRepeatForever, 0, kFrame, 4, {1, 2, 3, 4}, {kFrame, kFrame, kFrame, kFrame}},
    {"interval without delay waits one interval", 0.1f, kRepeatForever, 0, kFrame, 19, {6, 12, 18},
     {0.1f, 0.1f, 0.1f}},
    {"repeat 2 makes three calls", 0.1f, 2, 0, kFrame, 40, {6, 12, 18}, {0.1f, 0.1f, 0.1f}},
    {"delay comes first, then the interval", 0.1f, 1, 0.5f, kFrame, 60, {30, 36}, {0.5f, 0.1f}},
    {"schedule once", 0, 0, 0.25f, kFrame, 40, {15}, {0.25f}},
    {"every frame, repeat 3", 0, 3, 0, kFrame, 8, {1, 2, 3, 4}, {kFrame, kFrame, kFrame, kFrame}},
    {"every frame after a delay", 0, kRepeatForever, 0.05f, kFrame, 5, {3, 4, 5},
     {0.05f, kFrame, kFrame}},
    {"long frames give one call each, no burst", 0.1f, kRepeatForever, 0, 1.0f, 3, {1, 2, 3},
     {1.0f, 1.0f, 1.0f}},
    {"overshoot carries into the next period", 0.25f, kRepeatForever, 0, 0.1f, 8, {3, 5, 8},
     {0.3f, 0.2f, 0.3f}},
};

}  // namespace

class SchedulerTimerTable : public SchedulerTest, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(SchedulerTimerTable, CallsOnItsTimetable) {
    const TimerCase& c = GetParam();
    Clock* target = clock();
    sched().schedule(tickSelector(&Clock::tick), target, c.interval, c.repeat, c.delay, false);
    step(c.frames, c.dt);
    EXPECT_EQ(framesOf(target->calls), c.expectedFrames);
    // Stops the test on a mismatch, because the loop below indexes the recorded calls by the
    // expected count.
    ASSERT_EQ(target->calls.size(), c.expectedElapsed.size());
    for (size_t i = 0; i < c.expectedElapsed.size(); ++i)
        EXPECT_NEAR(target->calls[i].elapsed, c.expectedElapsed[i], 1e-4) << "call " << i;
    // Finite rows run for more frames than their last call needs, such as 40 frames for a last
    // call in frame 18, so by now the timer must have removed itself.
    const bool finite = c.repeat != kRepeatForever;
    if (finite) {
        EXPECT_FALSE(sched().isScheduled(tickSelector(&Clock::tick), target));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SchedulerTimerTable, ::testing::ValuesIn(kTimerCases),
                         [](const auto& info) {
                             // Test names may hold just letters, digits and underscores, so
                             // "schedule once" becomes "schedule_once". Names must still differ
                             // after the replacement.
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST_F(SchedulerTest, ALongFrameDoesNotLeaveCallsOwedToTheFollowingFrames) {
    Clock* target = clock();
    sched().schedule(tickSelector(&Clock::tick), target, 0.1f, kRepeatForever, 0, false);
    step(1, 1.0f);       // ten intervals in one frame: one call
    step(12, kFrame);    // then the normal rhythm, a full interval later
    // Had the nine skipped intervals stayed owed, frames 2, 3 and on would have calls too. The
    // next one comes 6 frames after frame 1, in frame 7.
    EXPECT_EQ(framesOf(target->calls), (std::vector<int>{1, 7, 13}));
}

TEST_F(SchedulerTest, SchedulingAgainRetunesTheIntervalAndKeepsOneSchedule) {
    Clock* target = clock();
    sched().schedule(tickSelector(&Clock::tick), target, 1.0f, kRepeatForever, 0, false);
    // Same selector and target as above, so this changes the existing timer. The 12 frames below
    // last 0.2 s, too short for the first interval of 1 s, so calls in frames 6 and 12 can come
    // just from the new one.
    sched().schedule(tickSelector(&Clock::tick), target, 0.1f, kRepeatForever, 0, false);
    EXPECT_EQ(sched().timerCount(), 1u);
    step(12, kFrame);
    EXPECT_EQ(framesOf(target->calls), (std::vector<int>{6, 12}));
}

TEST_F(SchedulerTest, UnschedulingItselfFromInsideTheCallStopsIt) {
    Clock* target = clock();
    target->onTick = [this](Clock* c) {
        // True during the second call, since tick records before it runs the hook; the remaining
        // three frames must add nothing.
        if (c->calls.size() == 2) sched().unschedule(tickSelector(&Clock::tick), c);
    };
    sched().schedule(tickSelector(&Clock::tick), target, 0, kRepeatForever, 0, false);
    step(5, kFrame);
    EXPECT_EQ(target->calls.size(), 2u);
    EXPECT_EQ(sched().timerCount(), 0u);
}

TEST_F(SchedulerTest, UnschedulingAnotherTimerFromInsideTheCallSkipsItThisFrame) {
    Clock* a = clock();
    Clock* b = clock();
    // Runs in three frames, but b has a timer just the first time; unscheduling what is already
    // gone must do no harm.
    a->onTick = [this, b](Clock*) { sched().unschedule(tickSelector(&Clock::tick), b); };
    // a has to be scheduled before b: timers run in the order they were scheduled, and the test
    // needs a's call to come while b's is still due in the same frame.
    sched().schedule(tickSelector(&Clock::tick), a, 0, kRepeatForever, 0, false);
    sched().schedule(tickSelector(&Clock::tick), b, 0, kRepeatForever, 0, false);
    step(3, kFrame);
    EXPECT_EQ(a->calls.size(), 3u);
    EXPECT_TRUE(b->calls.empty());
}

TEST_F(SchedulerTest, UnschedulingAllOfTheTargetFromInsideTheCall) {
    Clock* target = clock();
    // The call drops the timer that is running and the one for other, which is still due in this
    // frame. Neither may run again, and the count must fall to 0.
    target->onTick = [this](Clock* c) { sched().unscheduleAllForTarget(c); };
    sched().schedule(tickSelector(&Clock::tick), target, 0, kRepeatForever, 0, false);
    sched().schedule(tickSelector(&Clock::other), target, 0, kRepeatForever, 0, false);
    step(3, kFrame);
    EXPECT_EQ(target->calls.size(), 1u);
    EXPECT_TRUE(target->otherCalls.empty());
    EXPECT_EQ(sched().timerCount(), 0u);
}

TEST_F(SchedulerTest, ATimerScheduledFromInsideACallStartsOnTheNextFrame) {
    Clock* a = clock();
    Clock* b = clock();
    a->onTick = [this, b](Clock*) {
        sched().schedule(tickSelector(&Clock::tick), b, 0, kRepeatForever, 0, false);
    };
    // Interval, repeat and delay of 0 give a single call in frame 1. The timer it adds for b must
    // wait although the loop of frame 1 is still running, so b's calls start in frame 2.
    sched().schedule(tickSelector(&Clock::tick), a, 0, 0, 0, false);
    step(3, kFrame);
    EXPECT_EQ(framesOf(b->calls), (std::vector<int>{2, 3}));
}

TEST_F(SchedulerTest, AScheduleOnceTimerMayScheduleItselfAgain) {
    Clock* target = clock();
    target->onTick = [this](Clock* c) {
        // Reuses the selector and target of a timer that is making its last call, so finishing
        // that call must not remove the new schedule. Each delay of 0.05 s is 3 frames counted
        // from the call, giving 3, 6 and 9; the third call sees a size of 3 and stops.
        if (c->calls.size() < 3) sched().schedule(tickSelector(&Clock::tick), c, 0, 0, 0.05f, false);
    };
    sched().schedule(tickSelector(&Clock::tick), target, 0, 0, 0.05f, false);
    step(12, kFrame);
    EXPECT_EQ(framesOf(target->calls), (std::vector<int>{3, 6, 9}));
}

TEST_F(SchedulerTest, ATargetDestroyedDuringTheLoopIsNotCalledAfterwards) {
    Clock* killer = clock();
    auto* victim = new Clock();  // owned here; the killer's call destroys it mid-loop
    victim->frame = &frame_;
    bool victimCalled = false;
    victim->onTick = [&victimCalled](Clock*) { victimCalled = true; };
    Clock* victimPtr = victim;
    // Takes victimPtr by reference and clears it after the release, so the second frame does not
    // release the victim again.
    killer->onTick = [&victimPtr](Clock*) {
        if (victimPtr) { victimPtr->release(); victimPtr = nullptr; }
    };
    sched().schedule(tickSelector(&Clock::tick), killer, 0, kRepeatForever, 0, false);
    // Scheduling does not keep the victim alive: the release destroys it, and its timer goes with
    // it. Coming after the killer in the order, it is destroyed while its call is still due.
    sched().schedule(tickSelector(&Clock::tick), victim, 0, kRepeatForever, 0, false);
    step(2, kFrame);
    EXPECT_FALSE(victimCalled);
    EXPECT_EQ(sched().timerCount(), 1u);

    // Same for a per-frame update destroyed by an earlier update.
    Clock* updKiller = clock();
    // No frame is set here because this node gets updates but no timer.
    auto* updVictim = new Clock();
    updVictim->onUpdate = [&victimCalled](Clock*) { victimCalled = true; };
    Clock* updPtr = updVictim;
    updKiller->onUpdate = [&updPtr](Clock*) {
        if (updPtr) { updPtr->release(); updPtr = nullptr; }
    };
    // The lower priority runs first, which puts the killer ahead of the victim in the same pass.
    sched().scheduleUpdate(updKiller, -1, false);
    sched().scheduleUpdate(updVictim, 0, false);
    step(2, kFrame);
    EXPECT_FALSE(victimCalled);
}

TEST_F(SchedulerTest, ADestroyedNodeLeavesNoTimerOrUpdate) {
    auto* node = new Clock();
    sched().schedule(tickSelector(&Clock::tick), node, 0.5f, kRepeatForever, 0, false);
    sched().scheduleUpdate(node, 0, false);
    node->release();
    // timerCount covers timers but not per-frame updates, which is why the frames below are run as
    // well.
    EXPECT_EQ(sched().timerCount(), 0u);
    step(2, kFrame);  // would touch freed memory under the sanitizers if the update were kept
}

TEST_F(SchedulerTest, APausedTargetKeepsItsProgress) {
    Clock* target = clock();
    int updates = 0;
    target->onUpdate = [&updates](Clock*) { ++updates; };
    sched().schedule(tickSelector(&Clock::tick), target, 0.1f, kRepeatForever, 0, false);
    sched().scheduleUpdate(target, 0, false);
    step(3, kFrame);                 // half an interval
    sched().pauseTarget(target);
    EXPECT_TRUE(sched().isTargetPaused(target));
    step(30, kFrame);
    EXPECT_TRUE(target->calls.empty());
    EXPECT_EQ(updates, 3);
    sched().resumeTarget(target);
    step(3, kFrame);                 // the other half
    // Frames 1 to 3 give 0.05 s, the pause covers 4 to 33, and 34 to 36 add the other 0.05 s. The
    // elapsed time is 0.1 s, so the 0.5 s of pause is not counted.
    EXPECT_EQ(framesOf(target->calls), (std::vector<int>{36}));
    EXPECT_NEAR(target->calls[0].elapsed, 0.1f, 1e-4);
    EXPECT_EQ(updates, 6);
}

TEST_F(SchedulerTest, ANewTimerJoinsItsTargetsPausedState) {
    Clock* target = clock();
    sched().schedule(tickSelector(&Clock::tick), target, 0, kRepeatForever, 0, false);
    sched().pauseTarget(target);
    // Added while its target is paused, so it must stay silent until the resume, which wakes it
    // together with the older timer.
    sched().schedule(tickSelector(&Clock::other), target, 0, kRepeatForever, 0, false);
    step(2, kFrame);
    EXPECT_TRUE(target->otherCalls.empty());
    sched().resumeTarget(target);
    step(1, kFrame);
    EXPECT_EQ(target->otherCalls.size(), 1u);
}

TEST_F(SchedulerTest, UpdatesRunByPriorityThenOrderAndBeforeTimers) {
    std::vector<std::string> order;
    struct Entry { const char* name; int priority; };
    // Listed out of priority order on purpose for the check: the run order must come from the
    // numbers, and z1 before z2 from the order of scheduling. The timer comes last, even after
    // priority 5.
    const Entry entries[] = {{"p5", 5}, {"m1", -1}, {"z1", 0}, {"z2", 0}};
    for (const Entry& e : entries) {
        Clock* c = clock();
        std::string name = e.name;
        c->onUpdate = [&order, name](Clock*) { order.push_back(name); };
        sched().scheduleUpdate(c, e.priority, false);
    }
    Clock* timer = clock();
    timer->onTick = [&order](Clock*) { order.push_back("timer"); };
    sched().schedule(tickSelector(&Clock::tick), timer, 0, kRepeatForever, 0, false);
    step(1, kFrame);
    EXPECT_EQ(order, (std::vector<std::string>{"m1", "z1", "z2", "p5", "timer"}));
}

TEST_F(SchedulerTest, AnUpdateUnscheduledByAnEarlierOneIsSkipped) {
    Clock* first = clock();
    Clock* second = clock();
    int secondCalls = 0;
    second->onUpdate = [&secondCalls](Clock*) { ++secondCalls; };
    // Runs in both frames, so the second time there is no update left to remove.
    first->onUpdate = [this, second](Clock*) { sched().unscheduleUpdate(second); };
    sched().scheduleUpdate(first, 0, false);
    sched().scheduleUpdate(second, 1, false);
    step(2, kFrame);
    EXPECT_EQ(secondCalls, 0);
}

// Many targets coming and going (a scene of many nodes built and torn down): the survivors keep
// their order, their timetables and their paused state, and a target can schedule again.
TEST_F(SchedulerTest, ManyTargetsComingAndGoingKeepTheirOrderAndTimetables) {
    constexpr int kCount = 100;
    std::vector<int> ticks, updates;
    std::vector<Clock*> clocks;
    for (int i = 0; i < kCount; ++i) {
        Clock* c = clock();
        c->onTick = [&ticks, i](Clock*) { ticks.push_back(i); };
        c->onUpdate = [&updates, i](Clock*) { updates.push_back(i); };
        sched().schedule(tickSelector(&Clock::tick), c, 0, kRepeatForever, 0, false);
        // The parity serves as priority, so updates run in a different order from ticks, which
        // follow the order of scheduling.
        sched().scheduleUpdate(c, i % 2, false);  // odd ones after the even ones
        clocks.push_back(c);
    }
    // Four in five go, outside an update.
    for (int i = 0; i < kCount; ++i) {
        // Keeps the multiples of 5 from 0 to 95, 20 of the 100.
        if (i % 5 == 0) continue;
        sched().unscheduleAllForTarget(clocks[size_t(i)]);
        sched().unscheduleUpdate(clocks[size_t(i)]);
    }
    EXPECT_EQ(sched().timerCount(), size_t(kCount / 5));
    step(1, kFrame);
    std::vector<int> survivors, survivorUpdates;
    // Expected ticks are 0, 5, 10 up to 95. Expected updates are the even survivors 0, 10 up to
    // 90, then the odd ones 5, 15 up to 95.
    for (int i = 0; i < kCount; i += 5) survivors.push_back(i);
    for (int parity : {0, 1})
        for (int i : survivors)
            if (i % 2 == parity) survivorUpdates.push_back(i);
    EXPECT_EQ(ticks, survivors);
    EXPECT_EQ(updates, survivorUpdates);

    // A pause reaches only its target; a target that went can schedule again, and runs last.
    ticks.clear();
    sched().pauseTarget(clocks[0]);
    sched().schedule(tickSelector(&Clock::tick), clocks[1], 0, kRepeatForever, 0, false);
    EXPECT_TRUE(sched().isTargetPaused(clocks[0]));
    EXPECT_FALSE(sched().isTargetPaused(clocks[5]));
    EXPECT_FALSE(sched().isTargetPaused(clocks[1]));
    step(1, kFrame);
    // Clock 0 is paused and drops out; clock 1 lost its old place when it was unscheduled, so it
    // joins at the end.
    std::vector<int> expected(survivors.begin() + 1, survivors.end());
    expected.push_back(1);
    EXPECT_EQ(ticks, expected);

    // From inside a call: the first survivor stops all the others; they are not called again.
    ticks.clear();
    sched().resumeTarget(clocks[0]);
    // Clock 0 is still first in the order after its pause, so it removes the others before their
    // turn in the same frame. That leaves one tick in each of the two frames.
    clocks[0]->onTick = [&](Clock*) {
        ticks.push_back(0);
        for (Clock* c : clocks)
            if (c != clocks[0]) sched().unscheduleAllForTarget(c);
    };
    step(2, kFrame);
    EXPECT_EQ(ticks, (std::vector<int>{0, 0}));
    EXPECT_EQ(sched().timerCount(), 1u);
}

TEST_F(SchedulerTest, FunctionsPostedFromAnotherThreadRunOnTheNextFrame) {
    std::atomic<int> ran{0};
    std::thread worker([this, &ran] {
        for (int i = 0; i < 100; ++i) sched().performInMainThread([&ran] { ++ran; });
    });
    // Joining first makes sure the 100 functions are queued before the frame runs, and that none
    // ran on the worker itself.
    worker.join();
    EXPECT_EQ(ran.load(), 0);
    frames(1);
    EXPECT_EQ(ran.load(), 100);
    // A second frame shows that functions leave the queue once run; otherwise the count would
    // reach 200.
    frames(1);
    EXPECT_EQ(ran.load(), 100);
}

TEST_F(SchedulerTest, AFunctionPostedWhileRunningWaitsForTheFollowingFrame) {
    int outer = 0, inner = 0;
    sched().performInMainThread([&] {
        ++outer;
        // Posts to the queue while it is being worked through. The new function must wait a frame,
        // so a function that keeps posting itself cannot hold up the current one.
        sched().performInMainThread([&] { ++inner; });
    });
    frames(1);
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(inner, 0);
    frames(1);
    EXPECT_EQ(inner, 1);
}
