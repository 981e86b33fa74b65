// The bath as it opens: a fresh bath, each way of resuming a half-finished one from the
// completion flags, and the completion check that opens the drawer.

#include "bath_fixture.h"

#include "engine/nodes/ParticleSystem.h"

namespace {

using bathtest::BathTest;
using bathtest::d;
using bathtest::expectNear;

constexpr const char* kDirtyVoice = "Hey while returning back i have got Dirty.ogg";

TEST_F(BathTest, AFreshBathOpensDirtyWithTheHandOnTheClothesAndThePanelAway) {
    launch();
    selected_character = 3;
    startedEffects();
    bath = open<BathView>();
    ASSERT_NE(bath, nullptr);
    EXPECT_EQ(selected_character, 1) << "the bath always shows the first character";
    EXPECT_EQ(count(startedEffects(), kDirtyVoice), 1);
    EXPECT_EQ(bath->bathStage, kStageClothesOn);
    EXPECT_TRUE(bath->cloth->isVisible());
    EXPECT_EQ(bath->cloth->pictureName(), "Wash-Cloth_char1.png");
    EXPECT_EQ(bath->faceSprite->pictureName(), "char1_sad_face.png");
    expectNear(bath->handIndicator->position(), d(480, 360));
    expectNear(bath->panelLayer->position(), d(1000, 0));
    EXPECT_FALSE(bath->nextButton->isVisible());
    EXPECT_FALSE(bath->prevButton->isVisible());
    EXPECT_TRUE(parked(bath->combUse));
    expectNear(bath->combUse->position(), d(20000, 20000));
    EXPECT_FALSE(bath->toolTip->isVisible()) << "only its box is used";
    // Thorns 1, 3 and 5 grow the other way.
    for (int k = 0; k < 5; ++k) EXPECT_EQ(bath->thorns[k]->isFlipX(), k % 2 == 0) << "thorn " << k + 1;
    // The body breathes, the hints pulse, the hand points, page 2 shrinks away.
    EXPECT_EQ(bath->bodyLayer->fetchRunAction(), 1u);
    EXPECT_EQ(bath->iceHint->fetchRunAction(), 1u);
    EXPECT_EQ(bath->handIndicator->fetchRunAction(), 1u);
    driver.advance(0.4);
    for (int n = 1; n <= 11; ++n) {
        SCOPED_TRACE(n);
        EXPECT_FLOAT_EQ(bath->toolMenus[n - 1]->scaleX(), BathView::tool(n).page == 1 ? 1.0f : 0.0f);
        EXPECT_EQ(bath->toolItems[n - 1]->fetchTag(), 1000 + n);
        EXPECT_TRUE(bath->toolMenus[n - 1]->isVisible());
    }
    // Design x 20000 exactly, the value the rules compare a parked node with.
    EXPECT_EQ(bath->combUse->positionX(), BathView::atX(20000));
}

TEST_F(BathTest, AHalfFinishedBathResumesFromTheCompletionFlags) {
    struct Case {
        const char* name;
        std::vector<int> done;
        int stage;
        bool voice;
        bool panelIn;
        bool tubGone;
    };
    const Case cases[] = {
        {"nothing done", {}, kStageClothesOn, true, false, false},
        {"clothes washed", {11}, kStageShowerReady, true, false, true},
        {"first shower over", {11, 12}, kStagePanel, true, true, true},
        {"first shower flag alone", {12}, kStagePanel, true, true, false},
        {"body tasks without the close-ups", {1, 2, 3, 4, 5, 6, 7, 11, 12}, kStagePanel, false, true, true},
        {"one tool task alone", {8}, kStagePanel, true, true, false},
        {"all ten", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, kStagePanel, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        launch();
        for (int entry : c.done) fully_finished_tool[entry] = 1;
        startedEffects();
        bath = open<BathView>();
        ASSERT_NE(bath, nullptr);
        auto isDone = [&](int entry) { return std::find(c.done.begin(), c.done.end(), entry) != c.done.end(); };
        EXPECT_EQ(bath->bathStage, c.stage);
        EXPECT_EQ(count(startedEffects(), kDirtyVoice), c.voice ? 1 : 0);
        EXPECT_EQ(bath->cloth->isVisible(), c.done.empty());
        EXPECT_EQ(parked(bath->tub), c.tubGone);
        expectNear(bath->panelLayer->position(), d(c.panelIn ? 600 : 1000, 0));
        EXPECT_EQ(bath->nextButton->isVisible(), c.panelIn);
        EXPECT_EQ(parked(bath->washingMachine), c.panelIn);
        EXPECT_EQ(parked(bath->machineDoor), c.panelIn);
        if (c.stage == kStageShowerReady) {
            // Wiggling beside the shower button.
            expectNear(bath->handIndicator->position(), d(460, 980));
            EXPECT_EQ(bath->handIndicator->rotation(), 0);
        }
        if (c.panelIn) EXPECT_TRUE(parked(bath->handIndicator));
        // Each finished task's dirt is gone.
        EXPECT_EQ(bath->hairDirt[0]->positionX() <= -BathView::atX(20000), isDone(1));
        EXPECT_EQ(bath->hairDirtMain->opacity(), isDone(1) ? 0 : 255);
        for (ZebImage* insect : bath->insects) EXPECT_EQ(parked(insect), isDone(2));
        for (ZebImage* thorn : bath->thorns) EXPECT_EQ(parked(thorn), isDone(3));
        for (ZebImage* spot : bath->soapDirt) EXPECT_EQ(parked(spot), isDone(4));
        for (ZebImage* spot : bath->spongeDirt) EXPECT_EQ(parked(spot), isDone(5));
        EXPECT_EQ(bath->iceInjury->opacity(), isDone(6) ? 0 : 255);
        driver.frame();
        for (ZebImage* cut : bath->tubeInjury) EXPECT_EQ(cut->opacity(), isDone(7) ? 0 : 255);
        TearDown();
    }
}

TEST_F(BathTest, WithAllTenTasksDoneTheDrawerOpensOnTheFirstFrameAndTheMenuButtonPulsesOnce) {
    launch();
    for (int entry = 1; entry <= 12; ++entry) fully_finished_tool[entry] = 1;
    engine::Director::instance().replaceScene(BathView::scene());
    driver.frame();
    bath = screen<BathView>();
    ASSERT_NE(bath, nullptr);
    driver.frame();
    EXPECT_EQ(bath->levelCompleteShown, 1);
    EXPECT_EQ(bath->menuItem->fetchRunAction(), 1u);
    driver.advance(0.4);
    EXPECT_EQ(bath->isSettingOpen, 1);
    expectNear(bath->menuButton->position(), d(130, 780));
    const float m = Layout::baseScale();
    float smallest = m, largest = 0;
    for (int i = 0; i < 60; ++i) {
        driver.frame();
        smallest = std::min(smallest, bath->menuItem->scale());
        largest = std::max(largest, bath->menuItem->scale());
    }
    EXPECT_NEAR(smallest, 0.9f * m, 0.01f * m) << "pulsing down to 0.9";
    EXPECT_NEAR(largest, m, 0.01f * m) << "and back";
    driver.advance(3);
    EXPECT_EQ(bath->menuItem->fetchRunAction(), 1u) << "started once";
    EXPECT_EQ(bath->isSettingOpen, 1);
    EXPECT_NE(screen<BathView>(), nullptr) << "the scene waits for the player";
}

TEST_F(BathTest, WithTheSoundOffEvenTheEntryVoiceIsSilent) {
    launch();
    status_sound = 0;
    bath = open<BathView>();
    ASSERT_NE(bath, nullptr);
    EXPECT_EQ(driver.sound().effectsVolume(), 0.0f);
    EXPECT_TRUE(driver.sound().music().paused);
    bool voiceStarted = false;
    for (const auto& [id, e] : driver.sound().effects()) voiceStarted = voiceStarted || e.file == kDirtyVoice;
    EXPECT_TRUE(voiceStarted) << "started, only silent";
}

}  // namespace
