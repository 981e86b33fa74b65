// Every ease at a few points of its curve, as the inner action receives it.

#include <functional>
#include <string>

#include "actions_fixture.h"
#include "engine/actions/Eases.h"
#include "engine/actions/IntervalActions.h"

namespace enginetest {
namespace {

using namespace engine;

// A row pairs a way of wrapping an inner action with the values that inner action should then
// receive. One test body walks all rows, so another ease is covered by adding a row.
struct EaseCase {
    const char* name;
    // Takes the inner action as an argument so the test can slip in a probe; the lambdas hide that
    // some create calls also want a rate.
    std::function<ActionInterval*(ActionInterval*)> wrap;
    // For EaseIn with rate 3 the curve is t^3, so 0.25 gives 0.015625 and 0.5 gives 0.125. Values
    // may leave the range 0 to 1, as the back and elastic rows do.
    float at25, at50;  // expected eased value at t = 0.25 and 0.5 (0 -> 0 and 1 -> 1 for all)
};

// Values from the curves' formulas, worked out by hand.
const EaseCase kCases[] = {
    {"EaseIn rate 3", [](ActionInterval* a) { return EaseIn::create(a, 3); }, 0.015625f, 0.125f},
    {"EaseOut rate 2", [](ActionInterval* a) { return EaseOut::create(a, 2); }, 0.5f, 0.70710678f},
    {"EaseInOut rate 3", [](ActionInterval* a) { return EaseInOut::create(a, 3); }, 0.0625f, 0.5f},
    {"EaseExponentialIn", [](ActionInterval* a) { return EaseExponentialIn::create(a); },
     0.0055242717f, 0.03125f},
    {"EaseExponentialOut", [](ActionInterval* a) { return EaseExponentialOut::create(a); },
     0.8232233f, 0.96875f},
    {"EaseExponentialInOut", [](ActionInterval* a) { return EaseExponentialInOut::create(a); },
     0.015625f, 0.5f},
    {"EaseSineIn", [](ActionInterval* a) { return EaseSineIn::create(a); }, 0.07612047f,
     0.29289322f},
    {"EaseSineOut", [](ActionInterval* a) { return EaseSineOut::create(a); }, 0.38268343f,
     0.70710678f},
    {"EaseSineInOut", [](ActionInterval* a) { return EaseSineInOut::create(a); }, 0.14644661f,
     0.5f},
    {"EaseBackIn", [](ActionInterval* a) { return EaseBackIn::create(a); }, -0.06413656f,
     -0.0876975f},
    {"EaseBackOut", [](ActionInterval* a) { return EaseBackOut::create(a); }, 0.81740969f,
     1.0876975f},
    {"EaseBackInOut", [](ActionInterval* a) { return EaseBackInOut::create(a); }, -0.09968184f,
     0.5f},
    {"EaseBounce (linear)", [](ActionInterval* a) { return EaseBounce::create(a); }, 0.25f, 0.5f},
    {"EaseBounceIn", [](ActionInterval* a) { return EaseBounceIn::create(a); }, 0.02734375f,
     0.234375f},
    {"EaseBounceOut", [](ActionInterval* a) { return EaseBounceOut::create(a); }, 0.47265625f,
     0.765625f},
    {"EaseBounceInOut", [](ActionInterval* a) { return EaseBounceInOut::create(a); }, 0.1171875f,
     0.5f},
    {"EaseElastic (linear)", [](ActionInterval* a) { return EaseElastic::create(a); }, 0.25f, 0.5f},
    {"EaseElasticIn", [](ActionInterval* a) { return EaseElasticIn::create(a); }, -0.00552427f,
     -0.015625f},
    {"EaseElasticOut", [](ActionInterval* a) { return EaseElasticOut::create(a); }, 0.91161165f,
     1.015625f},
    {"EaseElasticInOut", [](ActionInterval* a) { return EaseElasticInOut::create(a); },
     -0.0078125f, 0.5f},
};

class ActionsEaseTest : public ActionsTest {};

TEST_F(ActionsEaseTest, EveryEaseMapsProgressByItsCurve) {
    Node* n = makeNode();
    for (const EaseCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // A new probe for each row, because its counters and its list of updates only ever grow.
        ProbeAction* probe = ProbeAction::create(1);
        ActionInterval* ease = c.wrap(probe);
        ASSERT_NE(ease, nullptr);
        EXPECT_FLOAT_EQ(ease->duration(), 1);
        // The ease is driven by hand, without the manager, so the exact t values below reach the
        // curve and no frame timing comes between.
        ease->startWithTarget(n);
        EXPECT_EQ(probe->starts, 1);
        for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) ease->update(t);
        ease->stop();
        EXPECT_EQ(probe->stops, 1);
        // Stops the test here if an update was lost or doubled, since the fixed indexes below rely
        // on one entry per t.
        ASSERT_EQ(probe->updates.size(), 4u);
        // The ends must be met closely, which a bare formula need not do: 2^(10(t - 1)) is still
        // about 0.00098 at t = 0 and would fail this tolerance.
        EXPECT_NEAR(probe->updates[0], 0.0f, 1e-6f);
        EXPECT_NEAR(probe->updates[1], c.at25, 1e-5f);
        EXPECT_NEAR(probe->updates[2], c.at50, 1e-5f);
        EXPECT_NEAR(probe->updates[3], 1.0f, 1e-6f);
    }
}

TEST_F(ActionsEaseTest, ClonesKeepTheirParameters) {
    Node* n = makeNode();
    struct Pair {
        ActionInterval* original;
        float at50;
    };
    // A clone that lost its parameter would follow another curve. With period 0.5 the elastic
    // curve at t = 0.5 is 1 - 2^-5 = 0.96875.
    const Pair pairs[] = {
        {EaseIn::create(ProbeAction::create(1), 3), 0.125f},
        {EaseElasticOut::create(ProbeAction::create(1), 0.5f), 0.96875f},  // not 1.015625 (period 0.3)
    };
    for (const Pair& p : pairs) {
        auto* copy = static_cast<ActionEase*>(p.original->clone());
        copy->startWithTarget(n);
        copy->update(0.5f);
        // The value is read from the action the copy drives; the cast holds because both originals
        // wrap a ProbeAction.
        auto* probe = static_cast<ProbeAction*>(copy->innerAction());
        ASSERT_EQ(probe->updates.size(), 1u);
        EXPECT_NEAR(probe->updates[0], p.at50, 1e-5f);
        copy->stop();
    }
}

TEST_F(ActionsEaseTest, BackInEasedMoveOvershootsBackwardThenEndsExactly) {
    Node* n = makeNode({100, 0});
    run(n, EaseBackIn::create(MoveBy::create(1, {100, 0})));
    step(0);                    // first tick
    step(0.5f);
    // The back-in curve is about -0.0877 at half time, so the node stands near 100 - 8.77 = 91.23.
    EXPECT_LT(n->positionX(), 100);  // the pull away before the move
    step(0.5f);
    EXPECT_FLOAT_EQ(n->positionX(), 200);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

TEST_F(ActionsEaseTest, ReverseOfAnEaseEasesTheReversedInnerAction) {
    Node* n = makeNode({0, 0});
    ActionInterval* r = EaseBackIn::create(MoveBy::create(1, {50, 0}))->reverse();
    // The reverse swaps the curve as well as the move: in becomes out. ASSERT keeps a null action
    // from being run below.
    ASSERT_NE(dynamic_cast<EaseBackOut*>(r), nullptr);
    run(n, r);
    step(0);
    step(1);
    EXPECT_FLOAT_EQ(n->positionX(), -50);
    // An inner action without a reverse gives none, with a log line instead of a crash.
    EXPECT_EQ(EaseSineIn::create(MoveTo::create(1, {1, 1}))->reverse(), nullptr);
    EXPECT_TRUE(logContains("no reverse"));
}

}  // namespace
}  // namespace enginetest
