// Interval actions: timing, stacking of moves, end states, and the composites.

#include <cstdarg>
#include <string>
#include <vector>

#include "actions_fixture.h"
#include "engine/actions/Eases.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Value.h"

namespace enginetest {
namespace {

using namespace engine;

using ActionsIntervalTest = ActionsTest;

// Timing ----------------------------------------------------------------------------------------

TEST_F(ActionsIntervalTest, FirstStepAppliesTheStartAndTimeCountsFromTheNext) {
    Node* n = makeNode();
    ProbeAction* p = run(n, ProbeAction::create(1));
    step(0.5f);  // this frame's dt does not count
    // A single 0, not 0.5: the first step only shows the start state, whatever its dt.
    EXPECT_EQ(p->updates, (std::vector<float>{0}));
    step(0.5f);
    step(0.5f);
    EXPECT_EQ(p->updates, (std::vector<float>{0, 0.5f, 1}));
    EXPECT_EQ(p->stops, 1);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

TEST_F(ActionsIntervalTest, ZeroTinyAndNegativeDurationsCompleteOnTheFirstStep) {
    // One duration for each way of having no usable length: zero, too short to matter, and below
    // zero.
    for (float d : {0.0f, 1e-7f, -1.0f}) {
        SCOPED_TRACE(d);
        Node* n = makeNode();
        ProbeAction* p = run(n, ProbeAction::create(d));
        step(kFrame);
        // The only update is 1. No 0 comes before it, unlike an action with a real length, whose
        // first step gives 0.
        EXPECT_EQ(p->updates, (std::vector<float>{1}));
        EXPECT_EQ(n->numberOfRunningActions(), 0u);
    }
}

// Stackable moves -------------------------------------------------------------------------------

TEST_F(ActionsIntervalTest, MoveToAndEasedJumpByTogetherAddUp) {
    // The drawer: each button moves to its slot and gets a back-in nudge of +10 at once.
    struct Case { Vec2 from, to; };
    for (const Case& c : {Case{{650, 920}, {640, 640}}, Case{{650, 640}, {640, 920}}}) {
        Node* n = makeNode(c.from);
        run(n, MoveTo::create(0.3f, c.to));
        run(n, EaseBackIn::create(JumpBy::create(0.3f, {10, 0}, 0, 1)));
        // The first step counts no time, so 25 frames give 24/60 = 0.4 s, enough for both 0.3 s
        // actions to finish.
        step(kFrame, 25);
        // Both actions change the same position in the same frames, so each has to add its own
        // share. If one wrote an absolute position, the other's share would be lost; the first
        // case must end at 640 + 10 = 650.
        EXPECT_NEAR(n->positionX(), c.to.x + 10, 1e-3f);
        EXPECT_NEAR(n->positionY(), c.to.y, 1e-3f);
        EXPECT_EQ(n->numberOfRunningActions(), 0u);
    }
}

TEST_F(ActionsIntervalTest, MovesKeepChangesMadeByOthersMeanwhile) {
    Node* n = makeNode({0, 0});
    run(n, MoveBy::create(1, {10, 0}));
    step(0);
    step(0.5f);
    EXPECT_FLOAT_EQ(n->positionX(), 5);
    n->setPosition(105, 7);  // someone else moves the node half-way
    step(0.5f);
    // Only the remaining half of the move is added to where the node now stands: 105 + 5 = 110.
    // The y of 7 stays, as the move has no change in y.
    EXPECT_FLOAT_EQ(n->positionX(), 110);
    EXPECT_FLOAT_EQ(n->positionY(), 7);
}

TEST_F(ActionsIntervalTest, JumpHopsAndBezierFollowTheirCurves) {
    Node* jumper = makeNode({0, 0});
    // Two hops of height 20 over a distance of 40, so each hop takes half a second and covers 20.
    run(jumper, JumpBy::create(1, {40, 0}, 20, 2));
    Node* by = makeNode({0, 0});
    // The first point is the end of the curve, the other two are its control points. BezierBy
    // counts them from the node's start.
    run(by, BezierBy::create(1, {{100, 0}, {0, 100}, {100, 100}}));
    Node* to = makeNode({10, 10});
    // The same curve as above with every point shifted by the start (10, 10), because BezierTo
    // takes absolute points. Its expected values are therefore those of the other node plus 10.
    run(to, BezierTo::create(1, {{110, 10}, {10, 110}, {110, 110}}));
    step(0);
    step(0.25f);  // the top of the first hop
    EXPECT_NEAR(jumper->positionX(), 10, 1e-4f);
    EXPECT_NEAR(jumper->positionY(), 20, 1e-4f);
    step(0.25f);  // between the hops: on the ground
    EXPECT_NEAR(jumper->positionY(), 0, 1e-4f);
    // At t = 0.5 the two control points weigh 3/8 each and the end 1/8: x = 37.5 + 12.5 = 50 and y
    // = 37.5 + 37.5 = 75.
    EXPECT_NEAR(by->positionX(), 50, 1e-4f);
    EXPECT_NEAR(by->positionY(), 75, 1e-4f);
    EXPECT_NEAR(to->positionX(), 60, 1e-4f);
    EXPECT_NEAR(to->positionY(), 85, 1e-4f);
    step(0.5f);
    EXPECT_NEAR(jumper->positionX(), 40, 1e-4f);
    EXPECT_NEAR(jumper->positionY(), 0, 1e-4f);
    EXPECT_NEAR(to->positionX(), 110, 1e-4f);
    EXPECT_NEAR(to->positionY(), 10, 1e-4f);
}

// Rotation --------------------------------------------------------------------------------------

TEST_F(ActionsIntervalTest, RotateToTurnsTheShortWayRound) {
    // The end is listed apart from the destination because they may differ by whole turns: 350 to
    // 10 turns by +20 and stops at 370, which is not wrapped back.
    struct Case { float from, to, halfway, end; };
    const Case cases[] = {
        {350, 10, 360, 370},    // +20, not -340
        {10, 350, 0, -10},      // -20
        {0, 180, 90, 180},      // exactly half a turn keeps its sign
        {0, -180, -90, -180},
        {750, 0, 15, 0},        // whole turns of the start are dropped
        {170, -170, 180, 190},
        {-90, 45, -22.5f, 45},
        // The destination is used as given; only the difference is brought into [-180, 180].
        {-180, -360, -270, -360},  // a spin's second half goes on the same way
        {-360, -180, -90, -180},   // and its next first half too
        {300, -300, 360, 420},     // -600 is +120 by whole turns
        {-300, 300, -360, -420},
        {0, 540, 90, 180},         // whole turns off the difference; half a turn keeps its sign
        {0, -540, -90, -180},
        {-370, 370, 0, 10},
        {0, 3600 + 90, 45, 90},
    };
    // Two reductions are at work. From 750 to 0 the start first drops to 30, so half-way is 15.
    // From 300 to -300 the difference of -600 becomes +120, so half-way is 360 and the end 420.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        Node* n = makeNode();
        n->setRotation(c.from);
        run(n, RotateTo::create(1, c.to));
        step(0);
        step(0.5f);
        EXPECT_NEAR(n->rotation(), c.halfway, 1e-3f);
        step(0.5f);
        EXPECT_NEAR(n->rotation(), c.end, 1e-3f);
    }
}

TEST_F(ActionsIntervalTest, TwoFullTurnsInASequenceGiveSevenHundredTwenty) {
    Node* n = makeNode();
    run(n, Sequence::createWithTwoActions(RotateBy::create(1.5f, 360), RotateBy::create(1.5f, 360)));
    // 200 frames are 199/60, about 3.32 s of counted time, which is past the 3 s of the sequence.
    step(kFrame, 200);
    // The second turn builds on the 360 left by the first, and the rotation is not wrapped to a
    // single turn.
    EXPECT_NEAR(n->rotation(), 720, 1e-3f);
}

// Other properties ------------------------------------------------------------------------------

TEST_F(ActionsIntervalTest, ScaleFadeAndTintGoFromTheStartValue) {
    Node* n = makeNode();
    // Unequal scales show that each axis is scaled from its own start: by a factor of 2 they go to
    // 4 and 2, passing 3 and 1.5 half-way.
    n->setScale(2, 1);
    n->setOpacity(100);
    n->setColor({250, 10, 100});
    Node* m = makeNode();
    m->setScale(2);
    run(n, ScaleBy::create(1, 2));
    run(m, ScaleTo::create(1, 1, 3));
    run(n, FadeTo::create(1, 200));
    run(n, TintBy::create(1, 20, -20, 50));  // clamps at 255 and 0
    step(0);
    step(0.5f);
    EXPECT_FLOAT_EQ(n->scaleX(), 3);
    EXPECT_FLOAT_EQ(n->scaleY(), 1.5f);
    EXPECT_FLOAT_EQ(m->scaleX(), 1.5f);
    EXPECT_FLOAT_EQ(m->scaleY(), 2.5f);
    EXPECT_EQ(n->opacity(), 150);
    // Half the tint is (10, -10, 25), which makes (260, 0, 125), and red is held at 255. The full
    // tint would make (270, -10, 150), held to (255, 0, 150).
    EXPECT_EQ(n->color(), (Color3B{255, 0, 125}));
    step(0.5f);
    EXPECT_FLOAT_EQ(n->scaleX(), 4);
    EXPECT_FLOAT_EQ(n->scaleY(), 2);
    EXPECT_EQ(n->opacity(), 200);
    EXPECT_EQ(n->color(), (Color3B{255, 0, 150}));

    // The first round has finished, so these actions start from the values it left, such as the
    // opacity of 200 that fades to 0 here.
    run(n, FadeOut::create(0.5f));
    run(m, FadeIn::create(0.5f));
    run(m, TintTo::create(0.5f, 1, 2, 3));
    m->setOpacity(0);
    step(0);  // FadeIn took its start (255) when it was added, so it stays at 255
    step(0.5f);
    EXPECT_EQ(n->opacity(), 0);
    EXPECT_EQ(m->opacity(), 255);
    EXPECT_EQ(m->color(), (Color3B{1, 2, 3}));
}

TEST_F(ActionsIntervalTest, BlinkTogglesAndRestoresVisibility) {
    Node* n = makeNode();
    // Two blinks in 1 s take 0.5 s each, first hidden and then shown. The samples at 0.1 and 0.6 s
    // fall in a hidden part, those at 0.3 and 0.4 s in a shown one.
    run(n, Blink::create(1, 2));
    step(0);
    step(0.1f);
    EXPECT_FALSE(n->isVisible());
    step(0.2f);
    EXPECT_TRUE(n->isVisible());
    step(0.1f);
    EXPECT_TRUE(n->isVisible());
    step(0.2f);  // 0.6: second blink, hidden part
    EXPECT_FALSE(n->isVisible());
    n->setVisible(false);  // hidden from outside while blinking
    // This passes the end at 1 s, so Blink finishes and writes back the visibility.
    step(0.5f);
    EXPECT_TRUE(n->isVisible());  // the visibility Blink found at its start
}

// Sequences and spawns --------------------------------------------------------------------------

TEST_F(ActionsIntervalTest, ZeroDurationSequenceRunsEverythingOnItsFirstStep) {
    Node* n = makeNode({1, 1});
    // Nested sequences, an instant action and a move of no length together, so that no level may
    // put off its children to a later step.
    auto* inner = Sequence::create({mark("b"), Sequence::create({mark("c"), Hide::create()}),
                                    MoveBy::create(0, {5, 0})});
    run(n, Sequence::create({mark("a"), Place::create({10, 10}), inner, mark("d")}));
    step(kFrame);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_FALSE(n->isVisible());
    // Place overwrites the start (1, 1) with (10, 10), then the inner move adds 5. In the other
    // order Place would wipe out the move.
    EXPECT_EQ(n->position(), (Vec2{15, 10}));
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
    step(kFrame, 3);
    EXPECT_EQ(calls.size(), 4u);  // nothing runs twice
}

TEST_F(ActionsIntervalTest, TinyDurationChildrenAllCompleteOnTheFirstStep) {
    Node* n = makeNode();
    run(n, Sequence::create({MoveBy::create(1e-7f, {10, 0}), mark("mid"),
                             MoveBy::create(1e-7f, {0, 10})}));
    step(kFrame);
    // Each move must arrive whole within the one step, although a call-back sits between them.
    EXPECT_EQ(n->position(), (Vec2{10, 10}));
    EXPECT_EQ(calls, (std::vector<std::string>{"mid"}));
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

TEST_F(ActionsIntervalTest, InstantChildrenRunWhenReachedAndOnlyOnce) {
    Node* n = makeNode();
    // A value the node never has here, so that it means the call-back has not run yet.
    float xAtCall = -1;
    // The call-backs take no time, so the sequence lasts 2 s and all the middle ones are due at
    // exactly 1 s.
    run(n, Sequence::create({MoveBy::create(1, {10, 0}),
                             CallFunc::create([&] { xAtCall = n->positionX(); }),
                             Sequence::create({mark("nested"), Sequence::create({mark("deeper")})}),
                             MoveBy::create(1, {10, 0}), mark("end")}));
    step(0);
    step(0.5f);
    EXPECT_EQ(xAtCall, -1);
    step(0.5f);
    // The first move is brought to its full change before the call-back runs, so the call-back
    // sees 10.
    EXPECT_FLOAT_EQ(xAtCall, 10);
    EXPECT_EQ(calls, (std::vector<std::string>{"nested", "deeper"}));
    step(0.5f);
    // The second move is half done at 1.5 s, and the call-backs already passed are not run again.
    EXPECT_FLOAT_EQ(n->positionX(), 15);
    step(0.5f);
    EXPECT_FLOAT_EQ(n->positionX(), 20);
    EXPECT_EQ(calls, (std::vector<std::string>{"nested", "deeper", "end"}));
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

TEST_F(ActionsIntervalTest, SpawnRunsChildrenTogetherAndShorterOnesEndEarly) {
    Node* n = makeNode();
    auto* spawn = Spawn::create({MoveBy::create(1, {10, 0}), RotateBy::create(0.5f, 90), mark("now")});
    // A spawn lasts as long as its longest child, where a sequence would add the lengths up.
    EXPECT_FLOAT_EQ(spawn->duration(), 1);
    run(n, spawn);
    step(0);
    // An instant child does not wait for time to pass: it runs on the first step, even with a dt
    // of 0.
    EXPECT_EQ(calls.size(), 1u);
    step(0.5f);
    EXPECT_FLOAT_EQ(n->rotation(), 90);
    EXPECT_FLOAT_EQ(n->positionX(), 5);
    step(0.25f);
    EXPECT_FLOAT_EQ(n->rotation(), 90);
    step(0.25f);
    EXPECT_FLOAT_EQ(n->positionX(), 10);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);

    run(n, Spawn::createWithTwoActions(mark("x"), Sequence::create({mark("y"), mark("z")})));
    step(kFrame);
    EXPECT_EQ(calls, (std::vector<std::string>{"now", "x", "y", "z"}));
}

// Variable arguments can only be handed on as a va_list, so this small function stands in for a
// variadic caller. The first action is a named parameter because va_start needs one, and the list
// is closed by a null pointer.
Sequence* sequenceOfList(FiniteTimeAction* first, ...) {
    va_list args;
    va_start(args, first);
    Sequence* s = Sequence::createWithVariableList(first, args);
    va_end(args);
    return s;
}

TEST_F(ActionsIntervalTest, SequenceAndSpawnFromArraysListsAndBadInput) {
    Array* array = Array::createWithObjects({MoveBy::create(1, {1, 0}), engine::String::create("not an action"),
                                             MoveBy::create(2, {2, 0})});
    Sequence* fromArray = Sequence::createWithArray(array);
    // The string in the middle is left out with a log line and both moves are kept: 1 + 2 = 3 s.
    // The spawn of the same array lasts 2 s.
    EXPECT_FLOAT_EQ(fromArray->duration(), 3);
    EXPECT_EQ(fromArray->actions().size(), 2u);
    EXPECT_TRUE(logContains("not a finite-time action"));
    EXPECT_FLOAT_EQ(Spawn::createWithArray(array)->duration(), 2);

    Sequence* fromList = sequenceOfList(DelayTime::create(1), DelayTime::create(0.5f), nullptr);
    EXPECT_FLOAT_EQ(fromList->duration(), 1.5f);
    // A null ends the list rather than being skipped, so the delay of 5 after it is dropped too.
    EXPECT_EQ(Sequence::create({DelayTime::create(1), nullptr, DelayTime::create(5)})->actions().size(), 1u);

    // Empty or null-holding input gives an action that does nothing, not a crash.
    Node* n = makeNode({3, 3});
    run(n, Sequence::create(std::vector<FiniteTimeAction*>{}));
    // Here a null child does not take the other one with it: the move still runs and brings x from
    // 3 to 4.
    run(n, Spawn::createWithTwoActions(nullptr, MoveBy::create(0, {1, 0})));
    step(kFrame);
    EXPECT_EQ(n->position(), (Vec2{4, 3}));
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

// Repeats ---------------------------------------------------------------------------------------

TEST_F(ActionsIntervalTest, RepeatEndsAtExactlyNTimesTheChange) {
    Node* n = makeNode();
    run(n, Repeat::create(RotateBy::create(1, 90), 3));
    step(0.7f);
    // Each step turns by 0.7 * 90 = 63, also across the end of a lap, where the rest of the step
    // goes into the next one. The fifth step would reach 315 but is held at 3 * 90 = 270.
    const float expected[] = {63, 126, 189, 252, 270};
    for (float e : expected) {
        step(0.7f);
        EXPECT_NEAR(n->rotation(), e, 1e-3f);
    }
    EXPECT_EQ(n->numberOfRunningActions(), 0u);

    Node* m = makeNode();
    run(m, Repeat::create(Sequence::create({MoveBy::create(0.1f, {1, 0}), mark("lap")}), 4));
    // 39/60 = 0.65 s of counted time for 0.4 s of laps, so a fifth lap would show up if it were
    // run.
    step(kFrame, 40);
    EXPECT_FLOAT_EQ(m->positionX(), 4);
    EXPECT_EQ(calls.size(), 4u);

    run(m, Repeat::create(mark("instant"), 3));  // zero length: all on the first step
    step(kFrame);
    EXPECT_EQ(calls.size(), 7u);
}

TEST_F(ActionsIntervalTest, RepeatForeverCarriesExcessTimeOver) {
    Node* n = makeNode();
    run(n, RepeatForever::create(RotateBy::create(1, 360)));
    step(0.75f);  // first step: the start state
    EXPECT_FLOAT_EQ(n->rotation(), 0);
    const float expected[] = {270, 540, 810};  // 0.75, 1.5, 2.25 s of turning at 360 per second
    // At 1.5 s the first turn ended half a second ago, and that excess already gives 180 of the
    // second: 360 + 180 = 540. Dropping it at each loop would make the rotation lag behind.
    for (float e : expected) {
        step(0.75f);
        EXPECT_NEAR(n->rotation(), e, 1e-3f);
    }
    EXPECT_EQ(n->numberOfRunningActions(), 1u);

    Node* m = makeNode();
    run(m, RepeatForever::create(Sequence::create({DelayTime::create(1), mark("loop")})));
    step(0);
    step(2.5f);  // one long frame: two whole loops, half of the third
    EXPECT_EQ(calls.size(), 2u);
    // Completes the third loop at 3 s, which shows that the half loop from the long frame was
    // kept.
    step(0.5f);
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(ActionsIntervalTest, RepeatForeverOfAZeroLengthActionRunsOncePerStep) {
    Node* n = makeNode();
    run(n, RepeatForever::create(Sequence::create({mark("tick")})));
    // An action of no length uses up none of the step's time, so looping until the time is spent
    // would never end. One run per step is the rule instead.
    step(kFrame, 3);
    EXPECT_EQ(calls.size(), 3u);
}

// Reuse -----------------------------------------------------------------------------------------

TEST_F(ActionsIntervalTest, ActionsAreReusableAndClonesIndependent) {
    Node* n = makeNode();
    // The references keep both actions alive after the manager has let go of them, so they can be
    // run a second time.
    RefPtr<MoveBy> move(MoveBy::create(0.5f, {10, 0}));
    RefPtr<Sequence> seq(Sequence::create({MoveBy::create(0.5f, {0, 5}), mark("s")}));
    // The name has an underscore because a local called run would hide the fixture's run method
    // used in the loop.
    for (int run_ = 0; run_ < 2; ++run_) {
        run(n, move.get());
        run(n, seq.get());
        // Long enough for both 0.5 s actions to finish, as an action that is still running cannot
        // be started again.
        step(kFrame, 40);
    }
    EXPECT_NEAR(n->positionX(), 20, 1e-4f);
    EXPECT_NEAR(n->positionY(), 10, 1e-4f);
    EXPECT_EQ(calls.size(), 2u);

    Node* m = makeNode();
    run(m, seq->clone());
    // The clone and the reverse run side by side: +5 and -5 cancel out in y, and each calls the
    // mark once, which takes the count from 2 to 4.
    run(m, seq->reverse());  // the reverse of a sequence with a call-back: call, then move back
    step(kFrame, 40);
    EXPECT_NEAR(m->positionY(), 0, 1e-4f);
    EXPECT_EQ(calls.size(), 4u);
}

TEST_F(ActionsIntervalTest, ReversesUndoTheirAction) {
    Node* n = makeNode({5, 5});
    n->setScale(2);
    FiniteTimeAction* forward[] = {MoveBy::create(1, {10, -3}), JumpBy::create(1, {7, 0}, 9, 2),
                                   BezierBy::create(1, {{20, 0}, {5, 30}, {15, 30}}),
                                   RotateBy::create(1, 45), ScaleBy::create(1, 4, 0.5f)};
    // All five pairs run at the same time, three of them on the position, so each must undo just
    // its own change for the node to come back to its start.
    for (FiniteTimeAction* a : forward) {
        run(n, Sequence::createWithTwoActions(a, a->reverse()));
    }
    // 129/60 = 2.15 s of counted time, which covers the 2 s of each pair.
    step(kFrame, 130);
    EXPECT_NEAR(n->positionX(), 5, 1e-3f);
    EXPECT_NEAR(n->positionY(), 5, 1e-3f);
    EXPECT_NEAR(n->rotation(), 0, 1e-3f);
    // The scale goes from (2, 2) by the factors 4 and 0.5 to (8, 1), and the reverse applies the
    // inverse factors.
    EXPECT_NEAR(n->scaleX(), 2, 1e-5f);
    EXPECT_NEAR(n->scaleY(), 2, 1e-5f);
    // A move to an absolute point knows only its destination, not a way back, so it has no
    // reverse.
    EXPECT_EQ(MoveTo::create(1, {0, 0})->reverse(), nullptr);
}

}  // namespace
}  // namespace enginetest
