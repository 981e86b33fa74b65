// Every action the toolkit builds, run on a node for one second: the state it shows on its first
// frame, half-way through and at the end.

#include <cctype>
#include <functional>
#include <ostream>
#include <string>

#include "actions_fixture.h"
#include "engine/actions/Eases.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"

namespace enginetest {
namespace {

using namespace engine;

/// What the actions change, as read from the node.
struct Look {
    // These defaults match the point the test passes to makeNode(), so the two must change
    // together.
    float x = 10, y = 20;
    float scaleX = 1, scaleY = 1;
    float rotation = 0;
    int opacity = 255;
    bool visible = true;

    // Each helper returns a changed copy, so calls chain: kAt.at(18, 20).turned(90) is both moved
    // and turned, and kAt stays as it was. The arguments are absolute values, not offsets from the
    // current ones.
    Look at(float nx, float ny) const { Look l = *this; l.x = nx; l.y = ny; return l; }
    Look scaled(float sx, float sy) const { Look l = *this; l.scaleX = sx; l.scaleY = sy; return l; }
    Look turned(float r) const { Look l = *this; l.rotation = r; return l; }
    Look faded(int o) const { Look l = *this; l.opacity = o; return l; }
    Look shown(bool v) const { Look l = *this; l.visible = v; return l; }
};

std::ostream& operator<<(std::ostream& os, const Look& l) {
    return os << "pos (" << l.x << ", " << l.y << ") scale (" << l.scaleX << ", " << l.scaleY << ") rot "
              << l.rotation << " opacity " << l.opacity << (l.visible ? " shown" : " hidden");
}

Look lookOf(const Node* n) {
    // Filled by position, so the order here must follow the order of Look's fields.
    return {n->positionX(), n->positionY(), n->scaleX(), n->scaleY(), n->rotation(), n->opacity(), n->isVisible()};
}

// Every field is checked even after one fails, and the trace adds both complete looks to each
// failure message.
void expectLook(const Node* n, const Look& want, const char* when) {
    const Look got = lookOf(n);
    SCOPED_TRACE(testing::Message() << when << ": got " << got << ", want " << want);
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
    EXPECT_NEAR(got.scaleX, want.scaleX, 1e-4f);
    EXPECT_NEAR(got.scaleY, want.scaleY, 1e-4f);
    // Angles are compared as plain numbers, not modulo 360: the endless rotation must read 360
    // after two half-second turns, and rotating to 270 must read -90.
    EXPECT_NEAR(got.rotation, want.rotation, 1e-3f);
    // Compared exactly, so rounding matters: a fade that is half done stands at 127.5 and must
    // show 128.
    EXPECT_EQ(got.opacity, want.opacity);
    EXPECT_EQ(got.visible, want.visible);
}

struct CatalogueCase {
    const char* name;
    // A factory, because the table is built during static initialisation while the action has to
    // be created inside the running test.
    std::function<Action*()> make;
    // The looks expected after the first frame, after half a second of action time and after the
    // full second.
    Look start, half, end;
    // Nonzero marks an action that never finishes; the test then skips its check that the node has
    // come to rest.
    unsigned runningAtEnd = 0;
    std::function<void(Node*)> setup = nullptr;  // before the action runs (the node is at its defaults)
};

// Shown by name when a case fails, not as bytes.
void PrintTo(const CatalogueCase& c, std::ostream* os) { *os << c.name; }

const Look kAt;  // the node as every case finds it: (10, 20), unscaled, upright, opaque, shown

// The shared move for eases and spawns. At 16 units, x shows the eased fraction plainly: a
// fraction of 0.25 puts the node at 10 + 4 = 14.
MoveBy* move16() { return MoveBy::create(1, {16, 0}); }

// Expected values are worked out by hand from x = 10, y = 20. The jump of (20, 0) with height 10
// is half-way at x = 10 + 10 and y = 20 + 10. The bezier lists its end point first, then two
// control points: half-way, x gains 0.375 * 0 + 0.375 * 40 + 0.125 * 40 = 20 and y gains 0.375 *
// 40 + 0.375 * 40 = 30, giving (30, 50). Ease out at rate 2 gives 0.5 to the power 1/2, about
// 0.7071. Instant actions already show their effect in the first look.
const CatalogueCase kCatalogue[] = {
    {"move by", [] { return MoveBy::create(1, {10, -4}); }, kAt, kAt.at(15, 18), kAt.at(20, 16)},
    {"move to", [] { return MoveTo::create(1, {30, 40}); }, kAt, kAt.at(20, 30), kAt.at(30, 40)},
    {"jump by: the hop tops out half-way", [] { return JumpBy::create(1, {20, 0}, 10, 1); }, kAt,
     kAt.at(20, 30), kAt.at(30, 20)},
    {"jump to: on the ground between two hops", [] { return JumpTo::create(1, {0, 0}, 8, 2); }, kAt,
     kAt.at(5, 10), kAt.at(0, 0)},
    {"bezier by", [] { return BezierBy::create(1, {{40, 0}, {0, 40}, {40, 40}}); }, kAt, kAt.at(30, 50),
     kAt.at(50, 20)},
    {"bezier to", [] { return BezierTo::create(1, {{50, 20}, {10, 60}, {50, 60}}); }, kAt, kAt.at(30, 50),
     kAt.at(50, 20)},
    {"scale to", [] { return ScaleTo::create(1, 3); }, kAt, kAt.scaled(2, 2), kAt.scaled(3, 3)},
    {"scale to per axis", [] { return ScaleTo::create(1, 2, 0); }, kAt, kAt.scaled(1.5f, 0.5f), kAt.scaled(2, 0)},
    {"scale by from 2", [] { return ScaleBy::create(1, 3); }, kAt.scaled(2, 2), kAt.scaled(4, 4),
     kAt.scaled(6, 6), 0, [](Node* n) { n->setScale(2); }},
    {"scale by per axis", [] { return ScaleBy::create(1, 3, 0.5f); }, kAt, kAt.scaled(2, 0.75f),
     kAt.scaled(3, 0.5f)},
    {"rotate by", [] { return RotateBy::create(1, 90); }, kAt, kAt.turned(45), kAt.turned(90)},
    {"rotate to 270 goes back 90", [] { return RotateTo::create(1, 270); }, kAt, kAt.turned(-45), kAt.turned(-90)},
    {"fade to", [] { return FadeTo::create(1, 55); }, kAt, kAt.faded(155), kAt.faded(55)},
    {"fade in from 0", [] { return FadeIn::create(1); }, kAt.faded(0), kAt.faded(128), kAt.faded(255), 0,
     [](Node* n) { n->setOpacity(0); }},
    {"fade out", [] { return FadeOut::create(1); }, kAt, kAt.faded(128), kAt.faded(0)},
    {"delay", [] { return DelayTime::create(1); }, kAt, kAt, kAt},
    {"empty interval", [] { return ActionInterval::create(1); }, kAt, kAt, kAt},
    {"empty action", [] { return Action::create(); }, kAt, kAt, kAt},
    {"sequence", [] { return Sequence::createWithTwoActions(MoveBy::create(0.5f, {10, 0}), MoveBy::create(0.5f, {0, 10})); },
     kAt, kAt.at(20, 20), kAt.at(20, 30)},
    {"sequence hide, wait, show", [] { return Sequence::create({Hide::create(), DelayTime::create(1), Show::create()}); },
     kAt.shown(false), kAt.shown(false), kAt},
    {"spawn: the short child ends early", [] { return Spawn::createWithTwoActions(move16(), RotateBy::create(0.5f, 90)); },
     kAt, kAt.at(18, 20).turned(90), kAt.at(26, 20).turned(90)},
    {"spawn of moves adds them", [] { return Spawn::createWithTwoActions(move16(), JumpBy::create(1, {0, 8}, 4, 1)); },
     kAt, kAt.at(18, 28), kAt.at(26, 28)},
    {"repeat 4", [] { return Repeat::create(MoveBy::create(0.25f, {4, 0}), 4); }, kAt, kAt.at(18, 20), kAt.at(26, 20)},
    {"repeat forever", [] { return RepeatForever::create(RotateBy::create(0.5f, 180)); }, kAt, kAt.turned(180),
     kAt.turned(360), 1},
    {"speed 2", [] { return Speed::create(MoveBy::create(2, {20, 0}), 2); }, kAt, kAt.at(20, 20), kAt.at(30, 20)},
    {"show", [] { return Show::create(); }, kAt, kAt, kAt, 0, [](Node* n) { n->setVisible(false); }},
    {"hide", [] { return Hide::create(); }, kAt.shown(false), kAt.shown(false), kAt.shown(false)},
    {"toggle visibility", [] { return ToggleVisibility::create(); }, kAt.shown(false), kAt.shown(false),
     kAt.shown(false)},
    {"place", [] { return Place::create({1, 2}); }, kAt.at(1, 2), kAt.at(1, 2), kAt.at(1, 2)},
    {"call-back with the node", [] { return CallFuncN::create([](Node* n) { n->setRotation(33); }); },
     kAt.turned(33), kAt.turned(33), kAt.turned(33)},
    {"ease in rate 2", [] { return EaseIn::create(move16(), 2); }, kAt, kAt.at(14, 20), kAt.at(26, 20)},
    {"ease out rate 2", [] { return EaseOut::create(move16(), 2); }, kAt, kAt.at(10 + 16 * 0.70710678f, 20),
     kAt.at(26, 20)},
    {"ease in-out rate 2", [] { return EaseInOut::create(move16(), 2); }, kAt, kAt.at(18, 20), kAt.at(26, 20)},
    {"back in", [] { return EaseBackIn::create(MoveBy::create(1, {100, 0})); }, kAt, kAt.at(10 - 8.76975f, 20),
     kAt.at(110, 20)},
    {"back out", [] { return EaseBackOut::create(MoveBy::create(1, {100, 0})); }, kAt, kAt.at(10 + 108.76975f, 20),
     kAt.at(110, 20)},
    {"back in-out", [] { return EaseBackInOut::create(move16()); }, kAt, kAt.at(18, 20), kAt.at(26, 20)},
    {"base bounce is linear", [] { return EaseBounce::create(move16()); }, kAt, kAt.at(18, 20), kAt.at(26, 20)},
    {"bounce in", [] { return EaseBounceIn::create(move16()); }, kAt, kAt.at(10 + 16 * 0.234375f, 20),
     kAt.at(26, 20)},
    {"bounce out", [] { return EaseBounceOut::create(move16()); }, kAt, kAt.at(10 + 16 * 0.765625f, 20),
     kAt.at(26, 20)},
    {"bounce in-out", [] { return EaseBounceInOut::create(move16()); }, kAt, kAt.at(18, 20), kAt.at(26, 20)},
    {"base elastic is linear", [] { return EaseElastic::create(move16(), 0.45f); }, kAt, kAt.at(18, 20),
     kAt.at(26, 20)},
    {"elastic in", [] { return EaseElasticIn::create(move16()); }, kAt, kAt.at(10 - 16 * 0.015625f, 20),
     kAt.at(26, 20)},
    {"elastic out", [] { return EaseElasticOut::create(move16()); }, kAt, kAt.at(10 + 16 * 1.015625f, 20),
     kAt.at(26, 20)},
    {"elastic in-out", [] { return EaseElasticInOut::create(move16()); }, kAt, kAt.at(18, 20), kAt.at(26, 20)},
    {"eased sequence: the ease spans the whole", [] {
         // Half-way, the ease turns 0.5 into 0.25 of the whole sequence, which is half of the
         // first move: 10 + 4 = 14. Were each move eased on its own, the first would be complete
         // by then and x would be 18.
         return EaseIn::create(Sequence::createWithTwoActions(MoveBy::create(0.5f, {8, 0}), MoveBy::create(0.5f, {8, 0})), 2);
     },
     kAt, kAt.at(14, 20), kAt.at(26, 20)},
};

class ActionCatalogueTest : public ActionsTest, public testing::WithParamInterface<CatalogueCase> {};

// Runs one table row through four frames. The first frame's 0.25 s does not count towards the
// action, so the two half-second steps after it land exactly on 0.5 s and 1 s.
TEST_P(ActionCatalogueTest, StartHalfWayAndEnd) {
    const CatalogueCase& c = GetParam();
    Node* n = makeNode({10, 20});
    // Has to happen before runAction(), as relative actions build on the state they find: scaling
    // by 3 from 2 passes 4 and ends at 6.
    if (c.setup) c.setup(n);
    Action* action = c.make();
    // Stops the case here, since the lines below would use the null action.
    ASSERT_NE(action, nullptr);
    n->onEnter();  // running: its actions are not paused
    n->runAction(action);
    step(0.25f);  // the first frame shows the start, whatever its length
    expectLook(n, c.start, "first frame");
    step(0.5f);
    expectLook(n, c.half, "half-way");
    step(0.5f);
    expectLook(n, c.end, "end");
    // A finished action must also have left the node, not merely stopped changing it; the endless
    // one must still be counted.
    EXPECT_EQ(n->numberOfRunningActions(), c.runningAtEnd);
    step(0.5f);  // nothing moves once it is over
    if (c.runningAtEnd == 0) expectLook(n, c.end, "after the end");
    n->onExit();
    // The endless case still has its action at this point, so it is removed explicitly.
    n->stopAllActions();
}

INSTANTIATE_TEST_SUITE_P(Actions, ActionCatalogueTest, testing::ValuesIn(kCatalogue),
                         [](const testing::TestParamInfo<CatalogueCase>& info) {
                             // Test names may hold only letters, digits and underscores, so "speed
                             // 2" becomes "speed_2". Two case names that differ only in
                             // punctuation or spaces would collide, and the suite needs unique
                             // names.
                             std::string name;
                             // The cast below matters because isalnum() is undefined for negative
                             // char values.
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

}  // namespace
}  // namespace enginetest
