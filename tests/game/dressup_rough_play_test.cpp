// The dress-up played roughly: a shake in the middle of a pinch or a twist of the cap, the home
// message while the scene still checks its picks, two fingers lifting from the menu button and a
// category button together, and whatever registers during the fade out.

#include <cmath>

#include "FeedBack.h"
#include "dressup_support.h"
#include "support/feedback_session.h"

namespace {

using dressuptest::DressUpTest;
using engine::Finger;
using engine::TouchPhase;

class RoughDressUpTest : public DressUpTest {
protected:
    void SetUp() override {
        DressUpTest::SetUp();
        ASSERT_TRUE(writable.use());  // the shake's capture goes there
        scene = enterFromTitle();
        ASSERT_NE(scene, nullptr);
        centre = scene->capSprite->position();
    }
    void TearDown() override {
        DressUpTest::TearDown();
        writable.restore();
    }

    void both(TouchPhase phase, engine::Vec2 a, engine::Vec2 b) {
        driver.touch(phase, {Finger{1, a}, Finger{2, b}});
        driver.frame();
    }
    engine::Vec2 around(float radius, float degrees) const {
        const float rad = degrees * 3.14159265f / 180;
        return centre + engine::Vec2{radius * std::cos(rad), radius * std::sin(rad)};
    }
    /// Opens the drawer and waits until its buttons are awake.
    void openDrawer() {
        tapNode(scene->settingItem);
        driver.advance(0.4);
        ASSERT_EQ(scene->isSettingOpen, 1);
    }

    Splashkin_DressUpPhase* scene = nullptr;
    engine::Vec2 centre;
    feedbacktest::WritableFolder writable;
};

// --- a shake in the middle of a gesture ------------------------------------------------------------

struct Gesture {
    const char* name;
    float spreadTo;   // half the fingers' distance at the last move (pinch)
    float turnTo;     // the fingers' angle at the last move (twist)
};

void PrintTo(const Gesture& g, std::ostream* os) { *os << g.name; }

class ShakeMidGesture : public RoughDressUpTest, public ::testing::WithParamInterface<Gesture> {};

TEST_P(ShakeMidGesture, TheFingersCountEndsWithTheFormAndTheCapAnswersOneFingerAgain) {
    const Gesture& g = GetParam();
    // The visit's first one-finger drag is spent.
    driver.down(1, {20, 20});
    driver.frame();
    driver.up(1, {20, 20});
    driver.frame();
    both(TouchPhase::Began, around(20, 0), around(20, 180));
    both(TouchPhase::Moved, around(g.spreadTo, g.turnTo), around(g.spreadTo, g.turnTo + 180));
    ASSERT_EQ(scene->touchCount, 2);

    driver.accelerate(2, 0, 0);
    driver.frame();
    FeedBack* form = feedbacktest::runningForm(driver);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(scene->touchCount, 0) << "the covered scene still counts the fingers down";
    both(TouchPhase::Ended, {30, 30}, {60, 30});
    tapNode(form->cancelItem);
    driver.frame();
    ASSERT_EQ(screen<Splashkin_DressUpPhase>(), scene);

    // One finger again: a grab, then a drag that moves the cap.
    const engine::Vec2 from = scene->capSprite->position();
    driver.down(3, from);
    driver.frame();
    driver.up(3, from);
    driver.frame();
    EXPECT_EQ(scene->touchCount, 0);
    EXPECT_TRUE(scene->singleDragAllowed);
    driver.down(4, from);
    driver.frame();
    driver.move(4, from + engine::Vec2{-30, -20});
    driver.frame();
    driver.up(4, from + engine::Vec2{-30, -20});
    driver.frame();
    gametest::expectNear(scene->capSprite->position(), from + engine::Vec2{-30, -20});
    EXPECT_TRUE(scene->settingButton->isVisible());
}

const Gesture kGestures[] = {
    {"a pinch", 30, 0},
    {"a twist", 20, 25},
};

INSTANTIATE_TEST_SUITE_P(Gestures, ShakeMidGesture, ::testing::ValuesIn(kGestures),
                         [](const ::testing::TestParamInfo<Gesture>& info) {
                             return std::string(info.param.name + 2);
                         });

// --- the home message while the scene checks its picks -------------------------------------------------

TEST_F(RoughDressUpTest, TheHomeMessageAfterAChooserClosedWithNoChangePlaysNothingOverTheTitle) {
    pick(scene, kDressCategory, 3);
    Dressup_Class* chooser = openCategory(scene, kHairCategory);
    ASSERT_NE(chooser, nullptr);
    tapNode(chooser->closeItem);
    driver.advance(dressuptest::kApplied);  // the scene now checks every frame, finding no change
    startedEffects();
    sendHome();
    driver.advance(1);
    ASSERT_NE(screen<MainScreen>(), nullptr);
    EXPECT_EQ(count(startedEffects(), "cloth wear.ogg"), 0) << "the left scene put a dress on over the title";
}

TEST_F(RoughDressUpTest, TheHomeMessageAfterAPickOfNoneBringsNoPraise) {
    pick(scene, kDressCategory, 3);
    pick(scene, kHairCategory, 4);
    pick(scene, kCapCategory, 2);
    pick(scene, kShoesCategory, 5);
    pick(scene, kGogglesCategory, 7);  // no goggles: the outfit is not whole
    ASSERT_FALSE(scene->completionPlayed);
    startedEffects();
    sendHome();
    driver.advance(1);
    ASSERT_NE(screen<MainScreen>(), nullptr);
    const auto played = startedEffects();
    EXPECT_EQ(count(played, "thank you i am highly .ogg"), 0) << "the left scene praised an outfit over the title";
    EXPECT_EQ(count(played, "cloth wear.ogg"), 0);
    EXPECT_EQ(count(played, "glares select.ogg"), 0);
}

// --- two fingers lifting together from the menu button and a category button -------------------------

TEST_F(RoughDressUpTest, OnceTheMenuButtonHasFiredNoCategoryOpensAndTheSelectionAnswersHome) {
    openDrawer();
    const engine::Vec2 menu = centreOf(scene->menuItem), cloth = centreOf(scene->clothItem);
    driver.touch(TouchPhase::Began, {Finger{1, menu}, Finger{2, cloth}});
    driver.frame();
    driver.touch(TouchPhase::Ended, {Finger{1, menu}, Finger{2, cloth}});
    driver.frame();
    EXPECT_TRUE(choosers(scene).empty()) << "a chooser opened in the scene that is fading out";
    ASSERT_NE(waitFor<Level_Selection_Screen>(), nullptr);
    sendHome();
    driver.advance(0.05);
    EXPECT_NE(screen<MainScreen>(), nullptr) << "the home message did nothing on the phase selection";
}

TEST_F(RoughDressUpTest, WhateverRegistersDuringTheFadeTheSelectionAnswersHomeWhenItEnds) {
    openDrawer();
    tapNode(scene->menuItem);
    driver.advance(0.2);
    ASSERT_NE(engine::Director::instance().runningTransition(), nullptr);
    scene->DressupClass_Call();  // a chooser opening in the scene that fades out takes the home message
    ASSERT_NE(waitFor<Level_Selection_Screen>(), nullptr);
    sendHome();
    driver.advance(0.05);
    EXPECT_NE(screen<MainScreen>(), nullptr) << "the home message did nothing on the phase selection";
}

}  // namespace
