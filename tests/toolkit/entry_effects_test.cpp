// The preset entry, exit and attention effects: where the node starts, where it ends and how
// long each takes, for every preset and every form.

#include <cmath>
#include <ostream>
#include <string>

#include "ToolkitTest.h"
#include "ZebActionEffects.h"
#include "ZebButton.h"
#include "ZebButtonImage.h"
#include "ZebImage.h"

namespace {

using engine::Vec2;
using toolkittest::ToolkitTest;

constexpr float kFrame = 1.0f / 60;
// With the 320 x 480 window: one window is 320 x 480 points; the base scale is
// (320 / 768 + 480 / 1024) / 2.
constexpr float kBase = (320.0f / 768 + 480.0f / 1024) / 2;
const Vec2 kStart{100, 200};

class EntryEffectTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        node = ZebImage::imageAdd(scene, "setting.png", kStart.x, kStart.y);
        ASSERT_NE(node, nullptr);
        node->setScale(2);  // the scale presets end at the base scale whatever the scale was
    }

    /// Frames until the node has no action left (at most `limit`).
    int framesUntilIdle(int limit = 600) {
        int n = 0;
        while (node->numberOfRunningActions() > 0 && n < limit) {
            frames(1);
            ++n;
        }
        return n;
    }
    /// Frames an action of that length takes: the first frame applies its start state, time
    /// counts from the next one.
    static int framesFor(float seconds) { return 1 + static_cast<int>(std::ceil(seconds / kFrame - 1e-3f)); }

    ZebImage* node = nullptr;
};

void expectNear(Vec2 actual, Vec2 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 0.01f) << what;
    EXPECT_NEAR(actual.y, expected.y, 0.01f) << what;
}

struct PresetCase {
    int effect;
    const char* name;
    Vec2 startAt;      // where the call puts the node
    Vec2 endAt;        // where it ends
    float endScaleX;   // 0: the scale is not touched
    float endScaleY;
    float seconds;     // with duration 0.3 and delay 0.2
};

void PrintTo(const PresetCase& c, std::ostream* os) { *os << c.name; }

class PresetTable : public EntryEffectTest, public ::testing::WithParamInterface<PresetCase> {};

TEST_P(PresetTable, StartEndAndDuration) {
    const PresetCase& c = GetParam();
    ZebActionEffects::ZebEntryAction(node, 0.3f, 0.2f, c.effect);
    expectNear(node->position(), c.startAt, "start");
    EXPECT_EQ(node->numberOfRunningActions(), 1u);

    const int taken = framesUntilIdle();
    EXPECT_NEAR(taken, framesFor(c.seconds), 1) << "frames taken";
    expectNear(node->position(), c.endAt, "end");
    if (c.endScaleX > 0) {
        EXPECT_NEAR(node->scaleX(), c.endScaleX, 1e-4f);
        EXPECT_NEAR(node->scaleY(), c.endScaleY, 1e-4f);
    } else {
        EXPECT_EQ(node->scaleX(), 2);
        EXPECT_EQ(node->scaleY(), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryPreset, PresetTable,
    ::testing::Values(PresetCase{EnterFromTop, "EnterFromTop", {100, 680}, kStart, 0, 0, 0.5f},
                      PresetCase{EnterFromBottom, "EnterFromBottom", {100, -280}, kStart, 0, 0, 0.5f},
                      PresetCase{EnterFromLeft, "EnterFromLeft", {-220, 200}, kStart, 0, 0, 0.5f},
                      PresetCase{EnterFromRight, "EnterFromRight", {420, 200}, kStart, 0, 0, 0.5f},
                      PresetCase{ExitToTop, "ExitToTop", kStart, {100, 680}, 0, 0, 0.5f},
                      PresetCase{ExitToBottom, "ExitToBottom", kStart, {100, -280}, 0, 0, 0.5f},
                      PresetCase{ExitToLeft, "ExitToLeft", kStart, {-220, 200}, 0, 0, 0.5f},
                      PresetCase{ExitToRight, "ExitToRight", kStart, {420, 200}, 0, 0, 0.5f},
                      PresetCase{Pulse, "Pulse", kStart, kStart, kBase, kBase, 0.2f + 0.6f},
                      PresetCase{Shake, "Shake", kStart, kStart, 0, 0, 0.2f + 0.48f},
                      PresetCase{Squash, "Squash", kStart, kStart, kBase, kBase, 0.9f}),
    [](const auto& info) { return std::string(info.param.name); });

// The eases: the entries overshoot (back out) except the one from the right, which bounces and
// never passes its target; the exits first pull back (back in).
TEST_F(EntryEffectTest, EntriesOvershootExitsPullBackTheRightEntryBounces) {
    auto extremes = [&](int effect, bool horizontal) {
        node->setPosition(kStart);
        ZebActionEffects::ZebEntryAction(node, 0.5f, effect);
        float lo = 1e9f, hi = -1e9f;
        while (node->numberOfRunningActions() > 0) {
            frames(1);
            const float v = horizontal ? node->positionX() : node->positionY();
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        return std::pair<float, float>{lo, hi};
    };
    EXPECT_LT(extremes(EnterFromTop, false).first, kStart.y - 1);     // passes below its target
    EXPECT_GT(extremes(EnterFromLeft, true).second, kStart.x + 1);    // passes right of it
    auto right = extremes(EnterFromRight, true);
    EXPECT_GE(right.first, kStart.x - 0.01f);                          // never passes it
    EXPECT_GT(extremes(ExitToBottom, false).second, kStart.y + 1);    // first goes up a little
    EXPECT_LT(extremes(ExitToRight, true).first, kStart.x - 1);       // first goes left a little
}

TEST_F(EntryEffectTest, PulseShrinksToEightTenthsThenBack) {
    ZebActionEffects::ZebEntryAction(node, 0.3f, 0.2f, Pulse);
    frames(framesFor(0.2f));
    EXPECT_NEAR(node->scaleX(), 2, 0.05f);  // still waiting
    frames(18);                              // end of the first half
    EXPECT_NEAR(node->scaleX(), 0.8f * kBase, 0.01f);
    EXPECT_NEAR(node->scaleY(), 0.8f * kBase, 0.01f);
    framesUntilIdle();
    EXPECT_NEAR(node->scaleX(), kBase, 1e-4f);
}

// With 0.03 s frames each frame after the first ends one of the sixteen steps; the delay and the
// duration argument change nothing of the path.
TEST_F(EntryEffectTest, ShakeVisitsItsSixteenOffsetsInOrder) {
    const Vec2 offsets[16] = {{3, 3},  {0, -4}, {-5, 0}, {3, 1}, {3, 3},  {0, -5}, {-5, 0}, {3, 3},
                              {0, -4}, {-5, 0}, {3, 3},  {3, 3}, {0, -4}, {-5, 0}, {3, 3},  {0, 0}};
    ZebActionEffects::ZebEntryAction(node, 5.0f, Shake);
    frames(1, 0.03f);
    expectNear(node->position(), kStart, "first frame");
    for (int i = 0; i < 16; ++i) {
        frames(1, 0.03f);
        const Vec2 expected{kStart.x + offsets[i].x * 320 / 768, kStart.y + offsets[i].y * 480 / 1024};
        expectNear(node->position(), expected, "step " + std::to_string(i + 1));
    }
    frames(1, 0.03f);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    expectNear(node->position(), kStart, "end");
}

TEST_F(EntryEffectTest, ShakeKeepsItsStepTimeInTheShortForm) {
    ZebActionEffects::ZebEntryAction(node, Shake);
    EXPECT_NEAR(framesUntilIdle(), framesFor(0.48f), 1);
    expectNear(node->position(), kStart, "end");
}

TEST_F(EntryEffectTest, SquashSquashesEachWayWithoutWaitingForTheDelay) {
    ZebActionEffects::ZebEntryAction(node, 0.5f, 10.0f, Squash);
    frames(framesFor(0.5f));
    EXPECT_NEAR(node->scaleX(), 0.9f * kBase, 0.01f);
    EXPECT_NEAR(node->scaleY(), kBase, 0.01f);
    frames(30);
    EXPECT_NEAR(node->scaleX(), kBase, 0.01f);
    EXPECT_NEAR(node->scaleY(), 0.9f * kBase, 0.01f);
    frames(31);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    EXPECT_NEAR(node->scaleX(), kBase, 1e-4f);
    EXPECT_NEAR(node->scaleY(), kBase, 1e-4f);
}

// The short form (no duration, no delay) reaches the end state on the first frame.
TEST_F(EntryEffectTest, ShortFormEndsAtOnce) {
    struct Case { int effect; Vec2 end; float scale; };
    const Case cases[] = {{EnterFromTop, kStart, 2},        {EnterFromBottom, kStart, 2},
                          {EnterFromLeft, kStart, 2},       {EnterFromRight, kStart, 2},
                          {ExitToTop, {100, 680}, 2},       {ExitToBottom, {100, -280}, 2},
                          {ExitToLeft, {-220, 200}, 2},     {ExitToRight, {420, 200}, 2},
                          {Pulse, kStart, kBase},           {Squash, kStart, kBase}};
    for (const Case& c : cases) {
        node->setPosition(kStart);
        node->setScale(2);
        ZebActionEffects::ZebEntryAction(node, c.effect);
        frames(1);
        const std::string what = "effect " + std::to_string(c.effect);
        EXPECT_EQ(node->numberOfRunningActions(), 0u) << what;
        expectNear(node->position(), c.end, what);
        EXPECT_NEAR(node->scaleX(), c.scale, 1e-4f) << what;
    }
}

TEST_F(EntryEffectTest, ValuesOutsideTheTableDoNothing) {
    for (int effect : {-1, 11, 42}) {
        ZebActionEffects::ZebEntryAction(node, 0.3f, 0.1f, effect);
        ZebActionEffects::ZebEntryAction(node, 0.3f, effect);
        ZebActionEffects::ZebEntryAction(node, effect);
        EXPECT_EQ(node->numberOfRunningActions(), 0u) << effect;
        EXPECT_EQ(node->position(), kStart) << effect;
        EXPECT_EQ(node->scaleX(), 2) << effect;
    }
}

// All nine forms: three kinds of node, each with the full, the no-delay and the short form.
TEST_F(EntryEffectTest, EveryFormOnEveryKindOfNode) {
    ZebButtonImage* item = ZebButtonImage::imageAdd("menu.png", "menu.png");
    ZebButton* menu = ZebButton::btnAdd(item, scene, kStart.x, kStart.y);
    ASSERT_NE(menu, nullptr);
    item->setPosition(kStart);

    struct Form { const char* name; std::function<void()> run; engine::Node* target; int seconds; };
    const Form forms[] = {
        {"sprite full", [&] { ZebActionEffects::ZebEntryAction(node, 0.3f, 0.2f, EnterFromTop); }, node, 30},
        {"sprite no delay", [&] { ZebActionEffects::ZebEntryAction(node, 0.3f, EnterFromTop); }, node, 18},
        {"sprite short", [&] { ZebActionEffects::ZebEntryAction(node, EnterFromTop); }, node, 0},
        {"item full", [&] { ZebActionEffects::ZebEntryAction(item, 0.3f, 0.2f, EnterFromTop); }, item, 30},
        {"item no delay", [&] { ZebActionEffects::ZebEntryAction(item, 0.3f, EnterFromTop); }, item, 18},
        {"item short", [&] { ZebActionEffects::ZebEntryAction(item, EnterFromTop); }, item, 0},
        {"menu full", [&] { ZebActionEffects::ZebEntryAction(menu, 0.3f, 0.2f, EnterFromTop); }, menu, 30},
        {"menu no delay", [&] { ZebActionEffects::ZebEntryAction(menu, 0.3f, EnterFromTop); }, menu, 18},
        {"menu short", [&] { ZebActionEffects::ZebEntryAction(menu, EnterFromTop); }, menu, 0},
    };
    for (const Form& f : forms) {
        f.run();
        expectNear(f.target->position(), {100, 680}, f.name);
        int n = 0;
        while (f.target->numberOfRunningActions() > 0 && n < 600) {
            frames(1);
            ++n;
        }
        EXPECT_NEAR(n, 1 + f.seconds, 1) << f.name;
        expectNear(f.target->position(), kStart, f.name);
    }
}

TEST_F(EntryEffectTest, NoNodeIsLogged) {
    ZebActionEffects::ZebEntryAction(static_cast<engine::Sprite*>(nullptr), 0.3f, Pulse);
    EXPECT_TRUE(logContains("ZebActionEffects::ZebEntryAction: no node"));
}

}  // namespace
