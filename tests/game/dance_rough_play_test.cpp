// The dance floor played roughly: a shake while a finger holds the settings button or the radio.

#include "FeedBack.h"
#include "GameState.h"
#include "ZebButtonImage.h"
#include "dance_fixture.h"
#include "support/feedback_session.h"

namespace {

using dancetest::DanceTest;

class RoughDanceTest : public DanceTest {
protected:
    void SetUp() override {
        DanceTest::SetUp();
        ASSERT_TRUE(writable.use());  // the shake's capture goes there
    }
    void TearDown() override {
        DanceTest::TearDown();
        writable.restore();
    }

    /// A shake opens the form; the finger down lifts on it, and Cancel brings the floor back.
    void shakeLiftAndCancel(engine::Vec2 finger) {
        driver.accelerate(2, 0, 0);
        driver.frame();
        FeedBack* form = feedbacktest::runningForm(driver);
        ASSERT_NE(form, nullptr);
        driver.move(1, finger + engine::Vec2{5, 5});
        driver.frame();
        driver.up(1, finger + engine::Vec2{5, 5});
        driver.frame();
        tapNode(form->cancelItem);
        driver.frame();
    }

    feedbacktest::WritableFolder writable;
};

TEST_F(RoughDanceTest, ASettingsButtonHeldThroughAShakeNeitherFiresNorSticks) {
    Splashkin_DancingPhase* dance = openDance();
    const engine::Vec2 at = centreOf(dance->settingItem);
    driver.down(1, at);
    driver.frame();
    shakeLiftAndCancel(at);
    ASSERT_EQ(screen<Splashkin_DancingPhase>(), dance);
    driver.advance(0.5);
    EXPECT_EQ(dance->isSettingOpen, 0) << "the button fired for a finger lifted on the form";
    tapNode(dance->settingItem);
    driver.advance(0.4);
    EXPECT_EQ(dance->isSettingOpen, 1) << "the button no longer answers";
}

TEST_F(RoughDanceTest, ARadioHeldThroughAShakeChangesTheDanceOnce) {
    Splashkin_DancingPhase* dance = openDance();
    const int step = Step_No;
    const engine::Vec2 at = centreOf(dance->radio);
    driver.down(1, at);
    driver.frame();
    EXPECT_EQ(Step_No, step % 3 + 1);
    shakeLiftAndCancel(at);
    ASSERT_EQ(screen<Splashkin_DancingPhase>(), dance);
    EXPECT_EQ(Step_No, step % 3 + 1);
    tapRadio(dance);
    EXPECT_EQ(Step_No, (step % 3 + 1) % 3 + 1);
}

}  // namespace
