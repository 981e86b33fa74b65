// Action factories: what each builds, checked by running it on a sprite.

#include <cstdarg>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "ToolkitTest.h"
#include "ZebActions.h"
#include "ZebArray.h"
#include "ZebImage.h"

namespace {

using engine::Vec2;
using toolkittest::ToolkitTest;

// Builds actions through the factories and judges them by what a real sprite does once frames are
// stepped. The fixture puts a sprite at (10, 20) with opacity 100, and runToEnd drives an action
// on it until nothing is running. The EndStates table pairs a factory call with a check of the
// final state. The tests after it step frames by hand to look at the middle of a run, or read
// durations and periods from actions that are not run at all. Calls is the target for the
// call-back factories and logs what reaches it.
class ActionFactoryTest : public ToolkitTest {
protected:
    // The base SetUp goes first, since the sprite is added to the scene this fixture inherits.
    void SetUp() override {
        ToolkitTest::SetUp();
        sprite = ZebImage::imageAdd(scene, "setting.png", 10, 20);
        ASSERT_NE(sprite, nullptr);
        // 100 differs from the end values of the fade cases (255, 0 and 30), so a fade that did
        // nothing would fail its check.
        sprite->setOpacity(100);
    }
    /// Runs the action to its end (frames of 1/60 s, at most 10 s).
    void runToEnd(engine::Action* action) {
        // An ASSERT leaves only this helper, not the test that called it, so the caller's own
        // checks still run after a failure here.
        ASSERT_NE(action, nullptr);
        sprite->runAction(action);
        // Stops as soon as the sprite is idle. The cap of 600 frames keeps an endless action from
        // hanging the test; the count below then reports it.
        for (int i = 0; i < 600 && sprite->numberOfRunningActions() > 0; ++i) frames(1);
        ASSERT_EQ(sprite->numberOfRunningActions(), 0u) << "the action did not end";
    }
    ZebImage* sprite = nullptr;
};

/// Records call-backs for the call-back factories.
class Calls : public engine::Node {
public:
    // The result is autoreleased, so a test gives it a parent before running frames.
    static Calls* create() { return engine::createAutoreleased<Calls>(); }
    void plain() { log.push_back("plain"); }
    // Logs the picture name, which tells the nodes apart: "setting.png" shows that the sprite
    // running the action was passed, not the target of the call.
    void withNode(engine::Node* node) { log.push_back(node ? node->pictureName() : "null"); }
    // The cast is unchecked: the data must point to a std::string that is still alive when the
    // action fires.
    void withData(engine::Node*, void* data) { log.push_back(*static_cast<std::string*>(data)); }
    void withObject(engine::Ref* object) { log.push_back(object ? "object" : "null"); }
    std::vector<std::string> log;
};

// One row of the table. The action is built by a function, not stored ready made, because the
// table is set up before a test's SetUp has run; the action is then created inside the test that
// runs it.
struct EndStateCase {
    // Also becomes part of the test's name, so it must be unique in the table and hold only
    // letters, digits or underscores.
    const char* name;
    std::function<engine::Action*()> make;
    std::function<void(ZebImage*)> check;
};
// GoogleTest finds this by overload and prints the name in failure messages; without it the row
// would be shown as raw bytes.
void PrintTo(const EndStateCase& c, std::ostream* os) { *os << c.name; }

class EndStates : public ActionFactoryTest, public ::testing::WithParamInterface<EndStateCase> {};

// Rows for "By" factories expect the start plus the change, those for "To" factories the given
// target. MoveBy(5, -5) from (10, 20) thus ends at (15, 15), while MoveTo(50, 60) ends at (50,
// 60).
TEST_P(EndStates, FromPositionTenTwentyScaleOneOpacityHundred) {
    runToEnd(GetParam().make());
    GetParam().check(sprite);
}

// Compares with a small tolerance, because a position reached over many frames carries float
// rounding.
void at(ZebImage* s, float x, float y) {
    EXPECT_NEAR(s->positionX(), x, 1e-3f);
    EXPECT_NEAR(s->positionY(), y, 1e-3f);
}

// Expected values follow from the start (10, 20). JumpBy adds (40, 20) and lands at (50, 40),
// where JumpTo lands at (40, 20) itself. Three repeats of 10 give x = 40. The spawn lasts as long
// as its longer part, so both the move and the scale are complete. The eased sequence holds twelve
// moves of 10, and an ease changes the path but not the arrival: 10 + 120 = 130. The NULL ends the
// variable argument list and must stay last.
INSTANTIATE_TEST_SUITE_P(
    Factories, EndStates,
    ::testing::Values(
        EndStateCase{"MoveBy", [] { return ZebMoveBy::applyMove(0.2f, 5, -5); }, [](ZebImage* s) { at(s, 15, 15); }},
        EndStateCase{"MoveTo", [] { return ZebMoveTo::applyMove(0.2f, 50, 60); }, [](ZebImage* s) { at(s, 50, 60); }},
        EndStateCase{"JumpTo", [] { return ZebJumpTo::applyJump(0.3f, 40, 20, 30, 2); },
                     [](ZebImage* s) { at(s, 40, 20); }},
        EndStateCase{"JumpBy", [] { return ZebJumpBy::applyJump(0.3f, 40, 20, 30, 2); },
                     [](ZebImage* s) { at(s, 50, 40); }},
        EndStateCase{"ScaleToUniform", [] { return ZebScaleTo::applyScale(0.2f, 3); },
                     [](ZebImage* s) { EXPECT_FLOAT_EQ(s->scaleX(), 3); EXPECT_FLOAT_EQ(s->scaleY(), 3); }},
        EndStateCase{"ScaleToPerAxis", [] { return ZebScaleTo::applyScale(0.2f, 2, 0.5f); },
                     [](ZebImage* s) { EXPECT_FLOAT_EQ(s->scaleX(), 2); EXPECT_FLOAT_EQ(s->scaleY(), 0.5f); }},
        EndStateCase{"ScaleByUniform", [] { return ZebScaleBy::applyScale(0.2f, 1.5f); },
                     [](ZebImage* s) { EXPECT_FLOAT_EQ(s->scaleX(), 1.5f); EXPECT_FLOAT_EQ(s->scaleY(), 1.5f); }},
        EndStateCase{"ScaleByPerAxis", [] { return ZebScaleBy::applyScale(0.2f, 2, 3); },
                     [](ZebImage* s) { EXPECT_FLOAT_EQ(s->scaleX(), 2); EXPECT_FLOAT_EQ(s->scaleY(), 3); }},
        EndStateCase{"RotateBy", [] { return ZebRotateBy::applyRotate(0.2f, 270); },
                     [](ZebImage* s) { EXPECT_FLOAT_EQ(s->rotation(), 270); }},
        EndStateCase{"FadeIn", [] { return ZebFadeIn::applyFadeIn(0.2f); },
                     [](ZebImage* s) { EXPECT_EQ(s->opacity(), 255); }},
        EndStateCase{"FadeOut", [] { return ZebFadeOut::applyFadeOut(0.2f); },
                     [](ZebImage* s) { EXPECT_EQ(s->opacity(), 0); }},
        EndStateCase{"FadeTo", [] { return ZebFadeTo::applyFade(0.2f, 30); },
                     [](ZebImage* s) { EXPECT_EQ(s->opacity(), 30); }},
        EndStateCase{"Hide", [] { return ZebHide::create(); }, [](ZebImage* s) { EXPECT_FALSE(s->isVisible()); }},
        EndStateCase{"HideThenShow", [] { return ZebSequence::applyWithTwoActions(ZebHide::create(), ZebShow::create()); },
                     [](ZebImage* s) { EXPECT_TRUE(s->isVisible()); }},
        EndStateCase{"RepeatThreeTimes", [] { return ZebRepeat::applyRepeat(ZebMoveBy::applyMove(0.1f, 10, 0), 3); },
                     [](ZebImage* s) { at(s, 40, 20); }},
        EndStateCase{"SpawnOfTwo",
                     [] { return ZebSpawn::applyWithTwoActions(ZebMoveBy::applyMove(0.2f, 10, 0),
                                                               ZebScaleTo::applyScale(0.1f, 2)); },
                     [](ZebImage* s) { at(s, 20, 20); EXPECT_FLOAT_EQ(s->scaleX(), 2); }},
        EndStateCase{"EasedMovesStillArrive",
                     [] { return ZebSequence::applySequence(
                              ZebEaseBackIn::applyAction(ZebMoveBy::applyMove(0.1f, 10, 0)),
                              ZebEaseBackOut::applyAction(ZebMoveBy::applyMove(0.1f, 10, 0)),
                              ZebEaseBackInOut::applyAction(ZebMoveBy::applyMove(0.1f, 10, 0)),
                              ZebEaseIn::applyEaseIn(ZebMoveBy::applyMove(0.1f, 10, 0), 2),
                              ZebEaseOut::applyEaseOut(ZebMoveBy::applyMove(0.1f, 10, 0), 2),
                              ZebEaseInOut::applyEaseInOut(ZebMoveBy::applyMove(0.1f, 10, 0), 2),
                              ZebEaseElasticIn::applyEaseElasticIn(ZebMoveBy::applyMove(0.1f, 10, 0)),
                              ZebEaseElasticOut::applyEaseElasticOut(ZebMoveBy::applyMove(0.1f, 10, 0), 0.4f),
                              ZebEaseElasticInOut::applyEaseElasticInOut(ZebMoveBy::applyMove(0.1f, 10, 0)),
                              ZebEaseBounceIn::applyEaseBounceIn(ZebMoveBy::applyMove(0.1f, 10, 0)),
                              ZebEaseBounceOut::applyEaseBounceOut(ZebMoveBy::applyMove(0.1f, 10, 0)),
                              ZebEaseBounceInOut::applyEaseBounceInOut(ZebMoveBy::applyMove(0.1f, 10, 0)),
                              NULL); },
                     [](ZebImage* s) { at(s, 130, 20); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActionFactoryTest, TwoRotateTosOf360SpinTwice) {
    // The angle is added to the current rotation: the first turn ends at 360 and the second at
    // 720. A turn to an absolute 360 would leave the second action nothing to do.
    runToEnd(ZebSequence::applyWithTwoActions(ZebRotateTo::applyRotate(1.5f, 360),
                                              ZebRotateTo::applyRotate(1.5f, 360)));
    EXPECT_FLOAT_EQ(sprite->rotation(), 720);
}

TEST_F(ActionFactoryTest, RotateToTurnsByTheAngleFromWhereverItIs) {
    sprite->setRotation(45);
    sprite->runAction(ZebRotateTo::applyRotate(1, 90));
    // One frame applies the start state and 30 more make 0.5 s, so half of the 90 degrees is
    // added: 45 + 45 = 90.
    frames(31);  // half way
    EXPECT_NEAR(sprite->rotation(), 90, 0.5f);
    // 71 frames in total, past the 61 that a 1 s action needs. The end is 45 + 90 = 135, not the
    // 90 that was passed in.
    frames(40);
    EXPECT_FLOAT_EQ(sprite->rotation(), 135);
}

// The base elastic and bounce eases pass time through: a 1 s move of 120 points is at 30 points
// after each quarter, as without an ease; the shaped ones are not.
TEST_F(ActionFactoryTest, BaseElasticAndBaseBounceAreLinear) {
    struct Case {
        const char* name;
        // Takes the move to be wrapped, so that every case eases the same motion.
        std::function<engine::ActionInterval*(engine::ActionInterval*)> wrap;
        bool linear;
    };
    const Case cases[] = {
        {"elastic", [](engine::ActionInterval* a) { return ZebEaseElastic::applyEaseElastic(a); }, true},
        {"elastic with period", [](engine::ActionInterval* a) { return ZebEaseElastic::applyEaseElastic(a, 0.7f); },
         true},
        {"bounce", [](engine::ActionInterval* a) { return ZebEaseBounce::applyEaseBounce(a); }, true},
        {"bounce out", [](engine::ActionInterval* a) { return ZebEaseBounceOut::applyEaseBounceOut(a); }, false},
        {"elastic out", [](engine::ActionInterval* a) { return ZebEaseElasticOut::applyEaseElasticOut(a); }, false},
    };
    for (const Case& c : cases) {
        // The case before was stopped on its way, so the sprite must return to 0 for the expected
        // 30, 60 and 90 to hold.
        sprite->setPosition(0, 0);
        sprite->runAction(c.wrap(ZebMoveTo::applyMove(1, 120, 0)));
        // This frame only applies the start state; the quarters are counted from the next one.
        frames(1);
        bool allLinear = true;
        for (int quarter = 1; quarter <= 3; ++quarter) {
            // 15 frames of 1/60 s are a quarter of the 1 s move.
            frames(15);
            const float expected = 30.0f * quarter;
            if (c.linear) {
                EXPECT_NEAR(sprite->positionX(), expected, 0.01f) << c.name << " quarter " << quarter;
            }
            // Turns false for good once a quarter is more than half a point off the straight line.
            allLinear = allLinear && std::abs(sprite->positionX() - expected) < 0.5f;
        }
        // One quarter off the line is enough here, since a shaped curve may cross the straight
        // line at another one.
        if (!c.linear) {
            EXPECT_FALSE(allLinear) << c.name;
        }
        // A quarter of the move is still to come; left running, it would go on pulling the sprite
        // during the next case.
        sprite->stopAllActions();
    }
}

TEST_F(ActionFactoryTest, ElasticPeriodDefaultsToTheEngines) {
    // These actions are not run: the period can be read as soon as the ease is built.
    auto* byDefault = ZebEaseElasticIn::applyEaseElasticIn(ZebMoveBy::applyMove(1, 1, 0));
    auto* given = ZebEaseElasticInOut::applyEaseElasticInOut(ZebMoveBy::applyMove(1, 1, 0), 0.45f);
    EXPECT_FLOAT_EQ(byDefault->period(), engine::kElasticPeriod);
    EXPECT_FLOAT_EQ(ZebEaseElastic::applyEaseElastic(ZebMoveBy::applyMove(1, 1, 0))->period(),
                    engine::kElasticPeriod);
    EXPECT_FLOAT_EQ(given->period(), 0.45f);
}

// Only a variadic function can make a va_list, so this wrapper stands in for a caller that has
// one. The list starts after first, which is why first is passed separately, and callers must end
// their arguments with NULL.
engine::Sequence* sequenceOf(engine::FiniteTimeAction* first, ...) {
    va_list args;
    va_start(args, first);
    engine::Sequence* s = ZebSequence::applyWithVariableList(first, args);
    va_end(args);
    return s;
}

// The same bridge as sequenceOf, for spawns; va_end has to come before the return here too.
engine::Spawn* spawnOf(engine::FiniteTimeAction* first, ...) {
    va_list args;
    va_start(args, first);
    engine::Spawn* s = ZebSpawn::applyWithVariableList(first, args);
    va_end(args);
    return s;
}

TEST_F(ActionFactoryTest, SequencesAndSpawnsFromEveryKindOfList) {
    // A function and not a shared object, so that every list below gets actions of its own.
    auto move = [] { return ZebMoveBy::applyMove(0.5f, 1, 0); };
    auto wait = [] { return ZebDelayTime::applyDelayTime(0.25f); };
    // A sequence adds its parts up: 0.5 + 0.25 + 0.5 = 1.25.
    EXPECT_FLOAT_EQ(ZebSequence::applySequence(move(), wait(), move(), NULL)->duration(), 1.25f);
    EXPECT_FLOAT_EQ(ZebSequence::applyWithTwoActions(move(), wait())->duration(), 0.75f);
    EXPECT_FLOAT_EQ(ZebSequence::applyWithArray(ZebArray::setObjects(move(), move(), wait(), NULL))->duration(), 1.25f);
    EXPECT_FLOAT_EQ(sequenceOf(wait(), wait(), NULL)->duration(), 0.5f);

    // A spawn runs its parts side by side and lasts as long as the longest: the larger of 0.5 and
    // 0.25.
    EXPECT_FLOAT_EQ(ZebSpawn::applySpawn(move(), wait(), NULL)->duration(), 0.5f);
    EXPECT_FLOAT_EQ(ZebSpawn::applyWithTwoActions(wait(), wait())->duration(), 0.25f);
    EXPECT_FLOAT_EQ(ZebSpawn::applyWithArray(ZebArray::setObjects(wait(), move(), NULL))->duration(), 0.5f);
    // A list of a single action still gives a spawn, with that action's duration.
    EXPECT_FLOAT_EQ(spawnOf(move(), NULL)->duration(), 0.5f);

    // Running it shows that both moves of 1 are applied and the wait adds nothing: 10 + 2 = 12.
    runToEnd(ZebSequence::applySequence(move(), wait(), move(), NULL));
    EXPECT_NEAR(sprite->positionX(), 12, 1e-4f);
}

TEST_F(ActionFactoryTest, EmptyActionsAndRepeatForever) {
    ASSERT_NE(ZebAction::create(), nullptr);
    engine::ActionInterval* idle = ZebActionInterval::applyActionInterval(0.5f);
    ASSERT_NE(idle, nullptr);
    EXPECT_FLOAT_EQ(idle->duration(), 0.5f);
    // An interval without behaviour only takes up time: it must end by itself and leave the sprite
    // where it was.
    runToEnd(idle);
    at(sprite, 10, 20);

    sprite->runAction(ZebRepeatForever::applyRepeatForever(ZebMoveBy::applyMove(0.1f, 1, 0)));
    // One start frame and 120 more make 2 s, or 20 repeats of 0.1 s with 1 point each: 10 + 20 =
    // 30. The tolerance leaves room for a repeat that is just ending. runToEnd cannot be used, as
    // this action never finishes.
    frames(121);
    EXPECT_EQ(sprite->numberOfRunningActions(), 1u);
    EXPECT_NEAR(sprite->positionX(), 30, 0.2f);
}

TEST_F(ActionFactoryTest, CallBacksReachTheirTargets) {
    Calls* calls = Calls::create();
    // The target gets a parent, so that it does not depend on the autorelease pool alone while
    // frames run.
    scene->addChild(calls);
    // A local is enough for the data pointer, because runToEnd finishes the sequence before this
    // test returns.
    std::string data = "data";
    runToEnd(ZebSequence::applySequence(
        ZebCallFunc::create(calls, engine::callSelector(&Calls::plain)),
        ZebCallFuncN::create(calls, engine::nodeSelector(&Calls::withNode)),
        ZebCallFuncND::create(calls, engine::nodeDataSelector(&Calls::withData), &data),
        ZebCallFuncO::create(calls, engine::objectSelector(&Calls::withObject), engine::Node::create()), NULL));
    // The log order is the order of the sequence; the second entry is the sprite's picture name,
    // as the sprite runs the action.
    EXPECT_EQ(calls->log, (std::vector<std::string>{"plain", "setting.png", "data", "object"}));
}

}  // namespace
