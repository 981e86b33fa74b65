// Touch dispatch order, claims, swallowing and changes made from inside a dispatch.

#include <algorithm>
#include <functional>
#include <ostream>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"

namespace {

using engine::Ref;
using engine::StandardTouchDelegate;
using engine::TargetedTouchDelegate;
using engine::Touch;
using engine::TouchDispatcher;
using engine::TouchPhase;

/// Shared record of what every probe saw, in order: "name:phase:touchIds".
using Journal = std::vector<std::string>;

// The set is ordered by pointer, which says nothing about ids, so they are sorted to make the text
// repeatable. They are joined without a separator, touches 1 and 2 giving "12", so ids in these
// tests should stay at one digit.
std::string ids(const std::set<Touch*>& touches) {
    std::vector<int> v;
    for (Touch* t : touches) v.push_back(t->id());
    std::sort(v.begin(), v.end());
    std::string s;
    for (int id : v) s += std::to_string(id);
    return s;
}

/// A handler of both kinds that writes what it sees to a journal; began decides claims.
class Probe : public Ref, public TargetedTouchDelegate, public StandardTouchDelegate {
public:
    // The journal is borrowed and shared by the probes of a test, so the order between handlers
    // shows up in it. The destroyed flag is optional and outlives the probe.
    Probe(std::string name, Journal* journal, bool* destroyed = nullptr)
        : name_(std::move(name)), journal_(journal), destroyed_(destroyed) {}
    ~Probe() override {
        if (destroyed_) *destroyed_ = true;
    }

    // By default a probe claims each touch it is offered. Tests replace this with a refusal when a
    // touch has to travel on to later handlers.
    std::function<bool(Touch*)> claim = [](Touch*) { return true; };
    std::function<void()> onBegan;  // run inside the first began this probe sees

    bool touchBegan(Touch* t) override {
        note("began", std::to_string(t->id()));
        // The hook is taken out before it runs, so it works once, for the first touch only. It
        // runs before claim answers, so registrations can change while the dispatcher is still
        // waiting for the result.
        if (onBegan) std::exchange(onBegan, nullptr)();
        return claim(t);
    }
    void touchMoved(Touch* t) override { note("moved", std::to_string(t->id())); }
    void touchEnded(Touch* t) override { note("ended", std::to_string(t->id())); }
    void touchCancelled(Touch* t) override { note("cancelled", std::to_string(t->id())); }
    void touchesBegan(const std::set<Touch*>& ts) override {
        // A standard handler gets the whole set in one call and returns nothing, so it cannot
        // claim a touch.
        note("began", ids(ts));
        if (onBegan) std::exchange(onBegan, nullptr)();
    }
    void touchesMoved(const std::set<Touch*>& ts) override { note("moved", ids(ts)); }
    void touchesEnded(const std::set<Touch*>& ts) override { note("ended", ids(ts)); }
    void touchesCancelled(const std::set<Touch*>& ts) override { note("cancelled", ids(ts)); }

    // A probe is a delegate of both kinds, and the dispatcher's removeDelegate and isRegistered
    // are overloaded on them; these two methods name the registration that is meant.
    TargetedTouchDelegate* targeted() { return this; }
    StandardTouchDelegate* standard() { return this; }

private:
    void note(const char* phase, const std::string& what) { journal_->push_back(name_ + ":" + phase + ":" + what); }
    std::string name_;
    Journal* journal_;
    bool* destroyed_;
};

class TouchDispatcherTest : public enginetest::EngineTest {
protected:
    void TearDown() override {
        // The dispatcher lets go of the probes first, so the releases below drop the fixture's own
        // references while the journal still exists.
        dispatcher.removeAllDelegates();
        for (Probe* p : probes_) p->release();
        for (Touch* t : touches_) t->release();
        EngineTest::TearDown();
    }

    // The fixture keeps the reference that comes with new, so a probe made here outlives its
    // registration. Tests about freeing must create theirs by hand.
    Probe* probe(const std::string& name) {
        probes_.push_back(new Probe(name, &journal));
        return probes_.back();
    }
    Touch* touch(int id) {
        // The place follows from the id, so touch(2) is at 20, 20. These tests tell touches apart
        // by id alone.
        touches_.push_back(new Touch(id, engine::Vec2{10.f * id, 10.f * id}));
        return touches_.back();
    }

    // A dispatcher of the test's own, separate from the director's, so only the handlers
    // registered here are called.
    TouchDispatcher dispatcher;
    Journal journal;

private:
    std::vector<Probe*> probes_;
    std::vector<Touch*> touches_;
};

// --- order ------------------------------------------------------------------------------------

struct Registration {
    const char* name;
    bool targeted;
    // Lower values are called earlier, and negative ones are allowed.
    int priority;
};

struct OrderCase {
    const char* title;
    std::vector<Registration> registrations;  // in order of registration
    Journal expected;                         // the began calls for touch 1
};

// gtest finds this function by its name and signature and uses it to print the case title in
// messages instead of raw bytes.
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.title; }

class DispatchOrder : public TouchDispatcherTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(DispatchOrder, BeganReachesHandlersInOrder) {
    for (const Registration& r : GetParam().registrations) {
        Probe* p = probe(r.name);
        p->claim = [](Touch*) { return false; };  // nobody claims: every handler sees the touch
        // The targeted handlers are registered as swallowing, yet the touch still travels on,
        // because swallowing takes effect only for a touch that was claimed.
        if (r.targeted) dispatcher.addTargetedDelegate(p, p, r.priority, true);
        else dispatcher.addStandardDelegate(p, p, r.priority);
    }
    dispatcher.dispatch(TouchPhase::Began, {touch(1)});
    EXPECT_EQ(journal, GetParam().expected);
}

// In the Mixed case the targeted handlers come first, sorted by priority: t2 at -1, then t1 and
// t3, both at 1 and in order of registration. The standard handler s follows, although its 0 is
// lower than 1.
INSTANTIATE_TEST_SUITE_P(
    Table, DispatchOrder,
    ::testing::Values(
        OrderCase{"LowerPriorityValueFirst",
                  {{"a", true, 5}, {"b", true, -128}, {"c", true, 0}},
                  {"b:began:1", "c:began:1", "a:began:1"}},
        OrderCase{"EqualPriorityInRegistrationOrder",
                  {{"a", true, 0}, {"b", true, 0}, {"c", true, 0}},
                  {"a:began:1", "b:began:1", "c:began:1"}},
        OrderCase{"TargetedBeforeStandardWhateverThePriority",
                  {{"s", false, -500}, {"t", true, 500}},
                  {"t:began:1", "s:began:1"}},
        OrderCase{"StandardByPriorityThenRegistration",
                  {{"s1", false, 3}, {"s2", false, -3}, {"s3", false, 3}},
                  {"s2:began:1", "s1:began:1", "s3:began:1"}},
        OrderCase{"Mixed",
                  {{"s", false, 0}, {"t1", true, 1}, {"t2", true, -1}, {"t3", true, 1}},
                  {"t2:began:1", "t1:began:1", "t3:began:1", "s:began:1"}}),
    [](const auto& info) { return std::string(info.param.title); });

TEST_F(TouchDispatcherTest, SetPriorityReordersButKeepsRegistrationOrderAmongEquals) {
    Probe* a = probe("a");
    Probe* b = probe("b");
    Probe* c = probe("c");
    for (Probe* p : {a, b, c}) {
        p->claim = [](Touch*) { return false; };
        dispatcher.addTargetedDelegate(p, p, 0, false);
    }
    dispatcher.setPriority(c->targeted(), -1);
    // The order is now c at -1, b at 0, a at 1. Putting a back to 0 must give c, a, b; if a
    // priority change counted as a new registration, it would give c, b, a.
    dispatcher.setPriority(a->targeted(), 1);
    dispatcher.setPriority(a->targeted(), 0);  // back to b's priority: a was registered first
    dispatcher.dispatch(TouchPhase::Began, {touch(1)});
    EXPECT_EQ(journal, (Journal{"c:began:1", "a:began:1", "b:began:1"}));
}

// --- claims and swallowing --------------------------------------------------------------------

TEST_F(TouchDispatcherTest, LaterPhasesReachOnlyTheHandlersThatClaimedTheTouch) {
    Probe* claimer = probe("claimer");
    Probe* refuser = probe("refuser");
    refuser->claim = [](Touch*) { return false; };
    // The refuser has the lower priority value, so it is asked first, and its refusal must neither
    // stop the touch nor earn it the later phases.
    dispatcher.addTargetedDelegate(refuser, refuser, 0, false);
    dispatcher.addTargetedDelegate(claimer, claimer, 1, false);
    // One Touch object goes through the phases, so the claim made at Began can be matched later.
    Touch* t = touch(1);
    for (TouchPhase phase : {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended, TouchPhase::Moved})
        dispatcher.dispatch(phase, {t});
    // The last move comes after the end: the claim is over, nobody hears it.
    EXPECT_EQ(journal, (Journal{"refuser:began:1", "claimer:began:1", "claimer:moved:1", "claimer:ended:1"}));
}

TEST_F(TouchDispatcherTest, CancelEndsTheClaim) {
    Probe* claimer = probe("claimer");
    dispatcher.addTargetedDelegate(claimer, claimer, 0, true);
    Touch* t = touch(1);
    dispatcher.dispatch(TouchPhase::Began, {t});
    dispatcher.dispatch(TouchPhase::Cancelled, {t});
    // The cancel already closed the claim, so this end finds nobody to tell.
    dispatcher.dispatch(TouchPhase::Ended, {t});
    EXPECT_EQ(journal, (Journal{"claimer:began:1", "claimer:cancelled:1"}));
}

TEST_F(TouchDispatcherTest, SwallowedTouchIsHiddenFromLaterHandlersWhileOthersPassThrough) {
    // A menu takes touch 1 only; a shared (non-swallowing) targeted handler and a standard
    // handler see touch 2 in every phase, the standard one also seeing it in one set.
    Probe* menu = probe("menu");
    // Refusing touch 2 lets it pass on, even though the menu is registered as swallowing.
    menu->claim = [](Touch* t) { return t->id() == 1; };
    Probe* shared = probe("shared");
    Probe* scene = probe("scene");
    dispatcher.addStandardDelegate(scene, scene, 0);
    dispatcher.addTargetedDelegate(shared, shared, 0, false);
    // Registered last but called first, because -128 is below the shared handler's 0.
    dispatcher.addTargetedDelegate(menu, menu, -128, true);
    Touch* t1 = touch(1);
    Touch* t2 = touch(2);
    dispatcher.dispatch(TouchPhase::Began, {t1, t2});
    dispatcher.dispatch(TouchPhase::Moved, {t1, t2});
    dispatcher.dispatch(TouchPhase::Ended, {t1, t2});
    // Touch 1 stops at the menu in each phase. Touch 2 is offered to the menu once, at Began, and
    // after the refusal only shared and scene hear its later phases.
    EXPECT_EQ(journal, (Journal{"menu:began:1", "menu:began:2", "shared:began:2", "scene:began:2",
                                "menu:moved:1", "shared:moved:2", "scene:moved:2",
                                "menu:ended:1", "shared:ended:2", "scene:ended:2"}));
}

TEST_F(TouchDispatcherTest, NonSwallowingClaimStillReachesStandardHandlers) {
    Probe* button = probe("button");
    Probe* scene = probe("scene");
    dispatcher.addTargetedDelegate(button, button, 0, false);
    dispatcher.addStandardDelegate(scene, scene, 0);
    Touch* t1 = touch(1);
    Touch* t2 = touch(2);
    dispatcher.dispatch(TouchPhase::Began, {t1, t2});
    // The targeted handler is called once per touch and the standard one once for the whole set,
    // hence "12" in a single entry.
    EXPECT_EQ(journal, (Journal{"button:began:1", "button:began:2", "scene:began:12"}));
}

TEST_F(TouchDispatcherTest, StandardHandlersGetNothingWhenEveryTouchIsSwallowed) {
    Probe* menu = probe("menu");
    Probe* scene = probe("scene");
    dispatcher.addTargetedDelegate(menu, menu, 0, true);
    dispatcher.addStandardDelegate(scene, scene, 0);
    dispatcher.dispatch(TouchPhase::Began, {touch(1)});
    // With its only touch swallowed, the standard handler is not called at all, not even with an
    // empty set.
    EXPECT_EQ(journal, (Journal{"menu:began:1"}));
}

TEST_F(TouchDispatcherTest, NothingIsDispatchedWhileEventsAreOff) {
    Probe* t = probe("t");
    Probe* s = probe("s");
    dispatcher.addTargetedDelegate(t, t, 0, false);
    dispatcher.addStandardDelegate(s, s, 0);
    // Events arriving while this is off are dropped, not queued: touch 1 does not turn up after
    // the switch is turned on again.
    dispatcher.setDispatchEvents(false);
    dispatcher.dispatch(TouchPhase::Began, {touch(1)});
    EXPECT_TRUE(journal.empty());
    dispatcher.setDispatchEvents(true);
    dispatcher.dispatch(TouchPhase::Began, {touch(2)});
    EXPECT_EQ(journal, (Journal{"t:began:2", "s:began:2"}));
}

// --- registration and ownership ---------------------------------------------------------------

TEST_F(TouchDispatcherTest, OwnerIsRetainedWhileRegisteredAndRegisteringTwiceIsIgnored) {
    Probe* p = probe("p");
    const unsigned before = p->referenceCount();
    dispatcher.addTargetedDelegate(p, p, 0, false);
    // The second call must not retain the owner again or add an entry, even though it asks for
    // another priority.
    dispatcher.addTargetedDelegate(p, p, 3, false);
    EXPECT_EQ(p->referenceCount(), before + 1);
    EXPECT_EQ(dispatcher.targetedCount(), 1u);
    dispatcher.addStandardDelegate(p, p, 0);  // the other kind is a separate registration
    EXPECT_EQ(p->referenceCount(), before + 2);
    // The probe claims the touch as a targeted handler, and because that registration does not
    // swallow, the same touch reaches its standard side as well.
    dispatcher.dispatch(TouchPhase::Began, {touch(1)});
    EXPECT_EQ(journal, (Journal{"p:began:1", "p:began:1"}));  // once as targeted, once as standard
    // Each registration holds its own reference, so both must be removed before the count is back
    // at the baseline.
    dispatcher.removeDelegate(p->targeted());
    dispatcher.removeDelegate(p->standard());
    EXPECT_EQ(p->referenceCount(), before);
    EXPECT_FALSE(dispatcher.isRegistered(p->targeted()));
}

TEST_F(TouchDispatcherTest, RemovedHandlerLosesItsClaims) {
    Probe* p = probe("p");
    dispatcher.addTargetedDelegate(p, p, 0, true);
    Touch* t = touch(1);
    dispatcher.dispatch(TouchPhase::Began, {t});
    dispatcher.removeDelegate(p->targeted());
    // The same object comes back as a new registration with no claims. The end of touch 1 is
    // therefore not delivered, although this probe once claimed that touch.
    dispatcher.addTargetedDelegate(p, p, 0, true);
    dispatcher.dispatch(TouchPhase::Ended, {t});
    EXPECT_EQ(journal, (Journal{"p:began:1"}));
}

// --- changes during a dispatch ----------------------------------------------------------------

TEST_F(TouchDispatcherTest, HandlerAddedDuringDispatchWaitsForTheNextEvent) {
    Probe* adder = probe("adder");
    Probe* late = probe("late");
    Probe* lateStd = probe("lateStd");
    // Both targeted probes refuse, so the touch is passed along and a handler called too early
    // would show up in the journal.
    adder->claim = [](Touch*) { return false; };
    late->claim = [](Touch*) { return false; };
    adder->onBegan = [&] {
        dispatcher.addTargetedDelegate(late, late, -10, false);  // would run before adder's successors
        dispatcher.addStandardDelegate(lateStd, lateStd, 0);
        // A handler waiting to be added already counts as registered, although it is not called
        // until the next event.
        EXPECT_TRUE(dispatcher.isRegistered(late->targeted()));
    };
    dispatcher.addTargetedDelegate(adder, adder, 0, false);
    dispatcher.dispatch(TouchPhase::Began, {touch(1)});
    EXPECT_EQ(journal, (Journal{"adder:began:1"}));
    journal.clear();
    dispatcher.dispatch(TouchPhase::Began, {touch(2)});
    // On the second event the new handlers take their sorted places: late at -10 before adder at
    // 0, and the standard handler after both.
    EXPECT_EQ(journal, (Journal{"late:began:2", "adder:began:2", "lateStd:began:2"}));
}

TEST_F(TouchDispatcherTest, HandlerAddedAndRemovedDuringOneDispatchNeverRuns) {
    Probe* adder = probe("adder");
    Probe* ghost = probe("ghost");
    adder->onBegan = [&] {
        dispatcher.addStandardDelegate(ghost, ghost, 0);
        // The handler is still waiting to be added here, so the removal has to cancel that pending
        // entry.
        dispatcher.removeDelegate(ghost->standard());
    };
    dispatcher.addTargetedDelegate(adder, adder, 0, false);
    dispatcher.dispatch(TouchPhase::Began, {touch(1)});
    // The second event matters: an addition that had survived its removal would only be called
    // now.
    dispatcher.dispatch(TouchPhase::Began, {touch(2)});
    EXPECT_EQ(dispatcher.standardCount(), 0u);
    EXPECT_EQ(journal, (Journal{"adder:began:1", "adder:began:2"}));
}

TEST_F(TouchDispatcherTest, HandlerRemovedDuringDispatchIsNotCalledAgainInIt) {
    Probe* remover = probe("remover");
    Probe* victimT = probe("victimT");
    Probe* victimS = probe("victimS");
    remover->claim = [](Touch*) { return false; };
    // The removals cover a targeted handler still to come, a standard handler whose turn is later,
    // and the running handler itself.
    remover->onBegan = [&] {
        dispatcher.removeDelegate(victimT->targeted());
        dispatcher.removeDelegate(victimS->standard());
        dispatcher.removeDelegate(remover->targeted());  // itself, while running
    };
    dispatcher.addTargetedDelegate(remover, remover, 0, false);
    dispatcher.addTargetedDelegate(victimT, victimT, 1, false);
    dispatcher.addStandardDelegate(victimS, victimS, 0);
    // Two touches: the second one must not reach the removed handlers either.
    dispatcher.dispatch(TouchPhase::Began, {touch(1), touch(2)});
    // The remover hears touch 1 only, since its own removal also holds for touch 2 in the same
    // dispatch.
    EXPECT_EQ(journal, (Journal{"remover:began:1"}));
    EXPECT_EQ(dispatcher.targetedCount() + dispatcher.standardCount(), 0u);
}

TEST_F(TouchDispatcherTest, OwnerRemovedDuringDispatchIsFreedOnlyAfterIt) {
    bool destroyed = false;
    auto* victim = new Probe("victim", &journal, &destroyed);
    // Priority 1 puts the victim after the remover at 0, so it is removed before its turn and must
    // not be called.
    dispatcher.addTargetedDelegate(victim, victim, 1, false);
    victim->release();  // only the dispatcher holds it now
    Probe* remover = probe("remover");
    remover->claim = [](Touch*) { return false; };
    bool aliveAfterRemoval = false;
    remover->onBegan = [&] {
        dispatcher.removeDelegate(victim->targeted());
        // Read inside the dispatch, just after the removal: the last reference must still be held
        // at this point.
        aliveAfterRemoval = !destroyed;
    };
    dispatcher.addTargetedDelegate(remover, remover, 0, false);
    dispatcher.dispatch(TouchPhase::Began, {touch(1)});
    EXPECT_TRUE(aliveAfterRemoval);
    // Once dispatch has returned, the held reference is gone and the destructor has run.
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(journal, (Journal{"remover:began:1"}));
}

TEST_F(TouchDispatcherTest, RemoveAllDuringDispatchStopsTheRestAndReleasesAfterwards) {
    bool destroyed = false;
    auto* other = new Probe("other", &journal, &destroyed);
    // A standard handler runs after the targeted ones, so this one is still waiting when first
    // removes everything.
    dispatcher.addStandardDelegate(other, other, 0);
    other->release();
    Probe* first = probe("first");
    first->claim = [](Touch*) { return false; };
    first->onBegan = [&] {
        // This also removes first, whose method is running. The fixture holds a reference to
        // first, so the destroyed flag is watched on the other probe.
        dispatcher.removeAllDelegates();
        EXPECT_FALSE(destroyed);
    };
    dispatcher.addTargetedDelegate(first, first, 0, false);
    dispatcher.dispatch(TouchPhase::Began, {touch(1)});
    // The release is put off until the dispatch ends but not beyond it; no second event is needed
    // to free the owner.
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(journal, (Journal{"first:began:1"}));
}

}  // namespace
