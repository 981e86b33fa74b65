// The cap under the fingers: grabbing, one-finger drags (not the first of a visit), pinches within
// their bounds, twists that continue from the scene's own angle, lifted and cancelled fingers.

#include <cmath>

#include "dressup_support.h"

namespace {

using dressuptest::DressUpTest;
using engine::Finger;
using engine::TouchPhase;
using gametest::expectNear;

class CapTest : public DressUpTest {
protected:
    void SetUp() override {
        DressUpTest::SetUp();
        scene = enterFromTitle();
        ASSERT_NE(scene, nullptr);
        cap = scene->capSprite;
        centre = cap->position();
    }

    /// One finger from `from` to `to` in `steps` moves, each move its own frame.
    void dragFinger(int id, engine::Vec2 from, engine::Vec2 to, int steps = 6) {
        driver.down(id, from);
        driver.frame();
        for (int i = 1; i <= steps; ++i) {
            driver.move(id, from + (to - from) * (float(i) / float(steps)));
            driver.frame();
        }
        driver.up(id, to);
        driver.frame();
    }

    /// Two fingers in one event each time, as a device reports a pinch.
    void both(TouchPhase phase, engine::Vec2 a, engine::Vec2 b) {
        driver.touch(phase, {Finger{1, a}, Finger{2, b}});
        driver.frame();
    }

    /// Two fingers opposite each other around the cap's place, `radius` window points out, at
    /// `degrees` (counter-clockwise from the x axis).
    engine::Vec2 around(float radius, float degrees, bool opposite = false) const {
        const float rad = (degrees + (opposite ? 180 : 0)) * 3.14159265f / 180;
        return centre + engine::Vec2{radius * std::cos(rad), radius * std::sin(rad)};
    }
    /// Puts two fingers down around the cap and turns them by `turn` degrees in small steps.
    void twist(float fromDegrees, float turn, bool lift = true) {
        const float r = 20;
        both(TouchPhase::Began, around(r, fromDegrees), around(r, fromDegrees, true));
        const int steps = 6;
        for (int i = 1; i <= steps; ++i) {
            const float a = fromDegrees + turn * float(i) / float(steps);
            both(TouchPhase::Moved, around(r, a), around(r, a, true));
        }
        if (lift) both(TouchPhase::Ended, around(r, fromDegrees + turn), around(r, fromDegrees + turn, true));
    }

    Splashkin_DressUpPhase* scene = nullptr;
    engine::Sprite* cap = nullptr;
    engine::Vec2 centre;
};

TEST_F(CapTest, TheFirstOneFingerDragOfAVisitGrabsTheCapWithoutMovingItAndLaterOnesMoveIt) {
    const engine::Vec2 grab = centre + engine::Vec2{10, -5};
    const engine::Vec2 shift{-40, -30};
    startedEffects();
    driver.down(1, grab);
    driver.frame();
    EXPECT_TRUE(scene->capGrabbed);
    EXPECT_EQ(count(startedEffects(), "setting button.ogg"), 1);
    EXPECT_FALSE(scene->settingButton->isVisible());
    EXPECT_FALSE(scene->menuButton->isVisible());
    driver.move(1, grab + shift);
    driver.frame();
    expectNear(cap->position(), centre);  // not yet
    driver.up(1, grab + shift);
    driver.frame();
    EXPECT_FALSE(scene->capGrabbed);
    EXPECT_TRUE(scene->settingButton->isVisible());
    EXPECT_TRUE(scene->singleDragAllowed);

    dragFinger(1, grab, grab + shift);
    expectNear(cap->position(), centre + shift);
    expectNear(scene->capDragPos, centre + shift);

    // A drag that does not start on the cap leaves it where it is, and still shows the buttons.
    dragFinger(1, {20, 20}, {60, 40});
    expectNear(cap->position(), centre + shift);
    EXPECT_TRUE(scene->settingButton->isVisible());
}

TEST_F(CapTest, APinchScalesTheCapWithinItsBounds) {
    const float m = Layout::baseScale();
    struct Case {
        float fromHalfSpread, toHalfSpread;  // window points either side of the cap's middle
        float wantedScale;                   // times the base scale
        float further;                       // the next move's spread, times toHalfSpread
        float thenScale;
    };
    const Case cases[] = {
        {20, 24, 1.2f, 1.5f, 1.7f},  // free, then held at the top bound
        {10, 50, 1.7f, 1.5f, 1.7f},  // spread too far at once
        {40, 2, 0.7f, 0.5f, 0.7f},   // squeezed too far, and further still
        {20, 20, 1.0f, 1.0f, 1.0f},  // no change of distance
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fromHalfSpread << " -> " << c.toHalfSpread);
        cap->setScale(m);
        auto spread = [&](TouchPhase phase, float half) {
            both(phase, centre - engine::Vec2{half, 0}, centre + engine::Vec2{half, 0});
        };
        spread(TouchPhase::Began, c.fromHalfSpread);
        spread(TouchPhase::Moved, c.toHalfSpread);
        EXPECT_NEAR(cap->scale(), c.wantedScale * m, 1e-4);
        spread(TouchPhase::Moved, c.toHalfSpread * c.further);
        EXPECT_NEAR(cap->scale(), c.thenScale * m, 1e-4);
        both(TouchPhase::Ended, centre, centre);
        expectNear(cap->position(), centre);  // a pinch never drags
    }
}

TEST_F(CapTest, ATwistTurnsTheCapFromTheScenesOwnAngleEvenAfterANewCapStoodItUpright) {
    twist(0, 30);
    EXPECT_NEAR(scene->twistAngle, -30, 0.05);  // counter-clockwise fingers, counter-clockwise cap
    EXPECT_NEAR(cap->rotation(), -30, 0.05);
    EXPECT_NEAR(cap->scale(), Layout::baseScale(), 1e-4);

    // Across the negative x axis the turn is small, not nearly a whole one.
    twist(170, 20);
    EXPECT_NEAR(scene->twistAngle, -50, 0.05);

    pick(scene, kCapCategory, 6);
    driver.advance(1.1);
    EXPECT_NEAR(cap->rotation(), 0, 1e-3);  // the bounce stands the new cap upright
    twist(0, -10);
    EXPECT_NEAR(cap->rotation(), -40, 0.05);  // from -50, not from upright
}

TEST_F(CapTest, LiftingOneOfTwoFingersDoesNotLetTheOtherDrag) {
    dragFinger(1, {20, 20}, {30, 20});  // the visit's first drag is spent
    ASSERT_TRUE(scene->singleDragAllowed);
    twist(0, 15, false);
    const engine::Vec2 placed = cap->position();
    driver.up(2, around(20, 15, true));
    driver.frame();
    EXPECT_EQ(scene->touchCount, 1);
    EXPECT_FALSE(scene->singleDragAllowed);
    driver.move(1, around(20, 15) + engine::Vec2{-50, -40});
    driver.frame();
    expectNear(cap->position(), placed);
    driver.up(1, around(20, 15) + engine::Vec2{-50, -40});
    driver.frame();
    EXPECT_EQ(scene->touchCount, 0);
    EXPECT_TRUE(scene->singleDragAllowed);

    dragFinger(3, centre, centre + engine::Vec2{-50, -40});
    expectNear(cap->position(), placed + engine::Vec2{-50, -40});
}

TEST_F(CapTest, ACancelledTouchLeavesTheCapGrabbedAndTheButtonsHiddenUntilTheNextTouchEnds) {
    dragFinger(1, {20, 20}, {30, 20});
    driver.down(1, centre);
    driver.frame();
    driver.cancel(1, centre);
    driver.frame();
    EXPECT_TRUE(scene->capGrabbed);
    EXPECT_EQ(scene->touchCount, 0);
    EXPECT_FALSE(scene->settingButton->isVisible());

    // The next finger lands beside the cap, yet the grab still holds: the cap follows it.
    const engine::Vec2 beside{40, 60};
    driver.down(2, beside);
    driver.frame();
    EXPECT_TRUE(scene->capGrabbed);
    driver.move(2, beside + engine::Vec2{10, 10});
    driver.frame();
    expectNear(cap->position(), beside + engine::Vec2{10, 10});  // the old grab's offset was none
    driver.up(2, beside + engine::Vec2{10, 10});
    driver.frame();
    EXPECT_FALSE(scene->capGrabbed);
    EXPECT_TRUE(scene->settingButton->isVisible());
}

TEST_F(CapTest, AFingerTheSceneNeverSawGoDownDoesNotUpsetTheCount) {
    // Leave for the selection and come back with a finger held down through both fades.
    tapNode(scene->settingItem);
    driver.advance(0.4);
    tapNode(scene->menuItem);
    Level_Selection_Screen* selection = waitFor<Level_Selection_Screen>();
    ASSERT_NE(selection, nullptr);
    driver.advance(1.1);
    driver.down(7, {300, 20});
    driver.frame();
    tapNode(selection->dressUpItem);
    scene = waitFor<Splashkin_DressUpPhase>(4);
    ASSERT_NE(scene, nullptr);
    driver.advance(1.1);
    driver.up(7, {300, 20});
    driver.frame();
    EXPECT_EQ(scene->touchCount, 0);

    cap = scene->capSprite;
    centre = cap->position();
    dragFinger(1, {20, 20}, {30, 20});
    dragFinger(1, centre, centre + engine::Vec2{30, -30});
    expectNear(cap->position(), centre + engine::Vec2{30, -30});
}

TEST_F(CapTest, TheCapIgnoresFingersWhileItIsNotWorn) {
    dragFinger(1, {20, 20}, {30, 20});
    pick(scene, kCapCategory, kNoneButton);
    driver.frame();
    ASSERT_FALSE(cap->isVisible());
    const engine::Vec2 placed = cap->position();
    startedEffects();
    dragFinger(1, centre, centre + engine::Vec2{30, 30});
    both(TouchPhase::Began, centre - engine::Vec2{10, 0}, centre + engine::Vec2{10, 0});
    both(TouchPhase::Moved, centre - engine::Vec2{40, 0}, centre + engine::Vec2{40, 0});
    both(TouchPhase::Ended, centre, centre);
    expectNear(cap->position(), placed);
    EXPECT_NEAR(cap->scale(), Layout::baseScale(), 1e-4);
    EXPECT_EQ(count(startedEffects(), "setting button.ogg"), 0);
}

}  // namespace
