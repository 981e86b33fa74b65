// The bath as it opens: a fresh bath, each way of resuming a half-finished one from the
// completion flags, and the completion check that opens the drawer.

#include "bath_fixture.h"

#include "engine/nodes/ParticleSystem.h"

namespace {

using bathtest::BathTest;
using bathtest::expectNear;

// The tests find the entry voice by comparing file names, so this string has to match the name the
// scene plays character for character.
constexpr const char* kDirtyVoice = "Hey while returning back i have got Dirty.ogg";

TEST_F(BathTest, AFreshBathOpensDirtyWithTheHandOnTheClothesAndThePanelAway) {
    launch();
    // Character 3 is chosen before the bath opens, so the check for 1 further down proves that the
    // scene overwrites the choice instead of finding 1 there by chance.
    selected_character = 3;
    // startedEffects() reports what has started since its last call. Calling it here and dropping
    // the result clears the launch sounds, so the next count covers the opening of the bath alone.
    startedEffects();
    bath = open<BathView>();
    ASSERT_NE(bath, nullptr);
    EXPECT_EQ(selected_character, 1) << "the bath always shows the first character";
    EXPECT_EQ(count(startedEffects(), kDirtyVoice), 1);
    EXPECT_EQ(bath->bathStage, kStageClothesOn);
    EXPECT_TRUE(bath->cloth->isVisible());
    EXPECT_EQ(bath->cloth->pictureName(), "Wash-Cloth_char1.png");
    EXPECT_EQ(bath->faceSprite->pictureName(), "char1_sad_face.png");
    expectNear(bath->handIndicator->position(), designPoint(480, 360));
    // The view is 768 design units wide, so a panel at x 1000 stands wholly beyond the right edge.
    // Slid in, it stands at 600.
    expectNear(bath->panelLayer->position(), designPoint(1000, 0));
    EXPECT_FALSE(bath->nextButton->isVisible());
    EXPECT_FALSE(bath->prevButton->isVisible());
    EXPECT_TRUE(parked(bath->combUse));
    expectNear(bath->combUse->position(), designPoint(20000, 20000));
    EXPECT_FALSE(bath->toolTip->isVisible()) << "only its box is used";
    // Thorns 1, 3 and 5 grow the other way.
    for (int k = 0; k < 5; ++k) EXPECT_EQ(bath->thorns[k]->isFlipX(), k % 2 == 0) << "thorn " << k + 1;
    // The body breathes, the hints pulse, the hand points, page 2 shrinks away.
    EXPECT_EQ(bath->bodyLayer->fetchRunAction(), 1u);
    EXPECT_EQ(bath->iceHint->fetchRunAction(), 1u);
    EXPECT_EQ(bath->handIndicator->fetchRunAction(), 1u);
    // Page 2 shrinks by an action, so its scales can be read only after that has run out; 0.4 s is
    // enough for it.
    driver.advance(0.4);
    for (int n = 1; n <= kToolCount; ++n) {
        SCOPED_TRACE(n);
        EXPECT_FLOAT_EQ(bath->toolMenus[n - 1]->scaleX(), BathView::tool(n).page == 1 ? 1.0f : 0.0f);
        // Tools are numbered from 1 while the arrays start at 0. Tool n therefore sits at index n
        // - 1 but carries the tag kToolTagBase + n.
        EXPECT_EQ(bath->toolItems[n - 1]->fetchTag(), kToolTagBase + n);
        EXPECT_TRUE(bath->toolMenus[n - 1]->isVisible());
    }
    // Design x 20000 exactly, the value the rules compare a parked node with.
    EXPECT_EQ(bath->combUse->positionX(), BathView::atX(20000));
}

TEST_F(BathTest, TheNodesStandWhereTheSceneDrawsThem) {
    openBath();
    // Says how a row's factors turn into the expected scale. Axis multiplies x by the width scale
    // and y by the height scale, Base multiplies both by the one base scale, and One takes the
    // factors as they are.
    enum Scale { Axis, Base, One };
    // One node and what it should look like in a freshly opened bath. The position is relative to
    // the row's parent, so nodes in the body, ear, nail or teeth layer are given in that layer's
    // space.
    struct Row {
        const char* name;
        engine::Node* node;
        const char* picture;
        engine::Node* parent;
        engine::Vec2 at;  // design point
        Scale scale;
        float factorX, factorY;
        int z;
        bool visible;
    };
    // The expected scales come from Layout rather than from fixed numbers, so the table holds for
    // whatever window size the driver runs with.
    const float w = Layout::scaleX(), h = Layout::scaleY(), m = Layout::baseScale();
    const Row rows[] = {
        {"background", bath->background, "Bathview_bg.jpg", bath, {384, 512}, Axis, 1, 1, 0, true},
        {"drum", bath->machinePart2, "washing_machine_part2.png", bath, {610, 280}, Base, 1, 1, 0, false},
        {"door", bath->machineDoor, "washing_machine_door_close.png", bath, {610, 280}, Base, 1, 1, 2, true},
        {"body", bath->bodySprite, "CHARACTER_1_BODY.png", bath->bodyLayer, {300, 350}, Axis, 1, 1, 0, true},
        {"sponge spot 3", bath->spongeDirt[2], "soap_Dust-1.png", bath->bodyLayer, {320, 500}, Axis, 1, 1, 0, true},
        {"sponge hint 9", bath->spongeHints[8], "hint_image.png", bath->bodyLayer, {370, 230}, Base, 1, 1, 10, false},
        {"sponge bubble 1", bath->spongeBubbles[0], "soap_Bubbles.png", bath, {230, 460}, Base, 1, 1, 0, false},
        {"cut hint 4", bath->tubeHints[3], "hint_image.png", bath->bodyLayer, {360, 270}, Base, 0.8f, 0.8f, 10, false},
        {"thorn 4", bath->thorns[3], "Pluckr2-Remove-.png", bath->bodyLayer, {380, 270}, Axis, 1, 1, 0, true},
        {"face", bath->faceSprite, "char1_sad_face.png", bath, {340, 700}, Base, 1, 1, 0, true},
        {"hair dirt 5", bath->hairDirt[4], "Dirt-Hair-4.png", bath, {400, 820}, Axis, 1, 1, 0, true},
        {"soap bubble 8", bath->soapBubbles[7], "soap_Bubbles.png", bath, {360, 605}, Axis, 0.6f, 0.6f, 0, false},
        {"clothes to drag", bath->clothDrag, "Wash-Cloth_char1.png", bath, {20000, 2000}, Axis, 0.3f, 0.3f, 20, true},
        {"ear zoom", bath->earZoomView, "Ear-Zoom-View.png", bath->earLayer, {384, 620}, Axis, 1.1f, 1, 0, true},
        {"ear spot 1", bath->earDust[0], "Ear_Dust-4.png", bath->earLayer, {240, 610}, Axis, 1, 1, 0, true},
        {"nail tip 5", bath->cutNails[4], "Cut Nail 5.png", bath->nailLayer, {595, 590}, Axis, 1, 1, 0, false},
        {"cutter in the view", bath->nailCutterUse, "Nial-Cutter-Use-1.png", bath, {20000, 20000}, Axis, 1, 1, 4, true},
        {"mouth", bath->mouth, "Mouth.png", bath->teethLayer, {370, 640}, Base, 1, 1, 0, true},
        {"foam 16", bath->toothBubbles[15], "tooth_brush_Bubbles.png", bath->teethLayer, {130, 545}, Axis, 1, 1, 0,
         false},
        {"foam 15", bath->toothBubbles[14], "tooth_brush_Bubbles.png", bath->teethLayer, {620, 620}, Axis, 1, 1, 0,
         false},
        {"plate", bath->handPlate, "Hand_Plate.png", bath, {1200, 600}, Axis, 1, 1, 9, true},
        {"tub", bath->tub, "Tub.png", bath, {170, 120}, Axis, 1, 1, 9, true},
        {"hand", bath->handIndicator, "Hand-Indicator.png", bath, {480, 360}, Axis, 1, 1, 15, true},
        {"magnifier", bath->magnifier, "Magnifying-Glass.png", bath, {384, 530}, One, 0, 0, 11, true},
    };
    // The trace names the row in a failure message. The null check is an ASSERT because the lines
    // after it dereference the node; an EXPECT would go on and crash.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_NE(r.node, nullptr);
        EXPECT_EQ(r.node->pictureName(), r.picture);
        EXPECT_EQ(r.node->parent(), r.parent);
        expectNear(r.node->position(), designPoint(r.at.x, r.at.y));
        // Worked for the ear zoom, an Axis row with factors 1.1 and 1: x must be 1.1 * w and y
        // must be h. Cut hint 4 is a Base row with 0.8, so both axes must be 0.8 * m.
        const float sx = r.scale == Axis ? w : r.scale == Base ? m : 1;
        const float sy = r.scale == Axis ? h : r.scale == Base ? m : 1;
        EXPECT_FLOAT_EQ(r.node->scaleX(), r.factorX * sx);
        EXPECT_FLOAT_EQ(r.node->scaleY(), r.factorY * sy);
        EXPECT_EQ(r.node->zOrder(), r.z);
        EXPECT_EQ(r.node->isVisible(), r.visible);
    }
    // The clothes' dust sits in the clothes' own pixels.
    expectNear(bath->clothDust->position(), {130, 180});
    // With the clothes as its parent the dust moves, scales and hides along with them, which is
    // why its position above is given without designPoint.
    EXPECT_EQ(bath->clothDust->parent(), bath->cloth);
    // The close-ups start shrunk to nothing; the panel is 60 design units wide, full height.
    EXPECT_FLOAT_EQ(bath->earLayer->scaleX(), 0);
    EXPECT_EQ(bath->earLayer->zOrder(), 10);
    EXPECT_FLOAT_EQ(bath->nailLayer->scaleY(), 0);
    // designPoint turns the 60 design units into window units, so the panel's width follows the
    // horizontal scale while its height is the window's own.
    EXPECT_FLOAT_EQ(bath->panelLayer->contentSize().width, designPoint(60, 0).x);
    EXPECT_FLOAT_EQ(bath->panelLayer->contentSize().height, Layout::winSize().height);
    // Buttons are placed down from the top of the panel. The insect tweezers are 360 design units
    // below it, which in a view 1024 high is y 664. Their x of 30 inside a panel slid in to 600
    // puts them at 630 on the screen.
    expectNear(bath->toolMenus[kToolInsectTweezers - 1]->position(), {designPoint(30, 0).x, Layout::winSize().height - designPoint(0, 360).y});
    EXPECT_EQ(bath->showerParticle->zOrder(), 8);
    expectNear(bath->showerParticle->position(), designPoint(33000, 91500));
}

// One set of completion flags and the state the bath must open in. The last four fields are
// expectations; which dirt must be gone is not stored here but worked out from the done list.
struct ResumeCase {
    const char* name;
    std::vector<BathTask> done;
    int stage;
    bool voice;
    bool panelIn;
    bool tubGone;
};

class BathResume : public BathTest, public ::testing::WithParamInterface<ResumeCase> {};

// Runs once for each row of kResumeCases. Everything is read straight after opening, before any
// touch, so it checks what the scene builds from the flags and not what play does later.
TEST_P(BathResume, AHalfFinishedBathResumesFromTheCompletionFlags) {
    const ResumeCase& c = GetParam();
    launch();
    // The flags have to be set before the scene opens, because it picks its stage and clears
    // finished dirt while it is being set up.
    for (int entry : c.done) fully_finished_tool[entry] = 1;
    startedEffects();
    bath = open<BathView>();
    ASSERT_NE(bath, nullptr);
    // Tells whether the case has this entry done. The dirt checks below use it for both
    // directions: finished dirt must be gone, and unfinished dirt must still be there.
    auto isDone = [&](int entry) { return std::find(c.done.begin(), c.done.end(), entry) != c.done.end(); };
    EXPECT_EQ(bath->bathStage, c.stage);
    EXPECT_EQ(count(startedEffects(), kDirtyVoice), c.voice ? 1 : 0);
    // A single flag of any kind is enough to take the clothes off, even that of a lone tool task
    // such as the ear.
    EXPECT_EQ(bath->cloth->isVisible(), c.done.empty());
    // The tub goes with the clothes-in-tub flag, not with the stage: with the first shower's flag
    // alone the panel is in and the tub still stands there.
    EXPECT_EQ(parked(bath->tub), c.tubGone);
    expectNear(bath->panelLayer->position(), designPoint(c.panelIn ? 600 : 1000, 0));
    EXPECT_EQ(bath->nextButton->isVisible(), c.panelIn);
    // The machine and the panel exclude each other. In the shower-ready case the clothes are
    // washed, yet the machine stays because the panel is still out.
    EXPECT_EQ(parked(bath->washingMachine), c.panelIn);
    EXPECT_EQ(parked(bath->machineDoor), c.panelIn);
    if (c.stage == kStageShowerReady) {
        // Wiggling beside the shower button.
        expectNear(bath->handIndicator->position(), designPoint(460, 980));
        EXPECT_EQ(bath->handIndicator->rotation(), 0);
    }
    if (c.panelIn) {
        EXPECT_TRUE(parked(bath->handIndicator));
    }
    // Each finished task's dirt is gone.
    EXPECT_EQ(bath->hairDirt[0]->positionX() <= -BathView::atX(20000), isDone(1));
    // The large hair picture is cleared by opacity, not by moving it away like the single pieces,
    // so it needs a check of its own. The ice bump and the cuts are cleared the same way.
    EXPECT_EQ(bath->hairDirtMain->opacity(), isDone(1) ? 0 : 255);
    for (ZebImage* insect : bath->insects) EXPECT_EQ(parked(insect), isDone(2));
    for (ZebImage* thorn : bath->thorns) EXPECT_EQ(parked(thorn), isDone(3));
    for (ZebImage* spot : bath->soapDirt) EXPECT_EQ(parked(spot), isDone(4));
    for (ZebImage* spot : bath->spongeDirt) EXPECT_EQ(parked(spot), isDone(5));
    EXPECT_EQ(bath->iceInjury->opacity(), isDone(6) ? 0 : 255);
    // The checks above hold as soon as the scene is open; the cuts are read one frame later.
    driver.frame();
    for (ZebImage* cut : bath->tubeInjury) EXPECT_EQ(cut->opacity(), isDone(7) ? 0 : 255);
}

// The stage follows from the flags: none gives clothes on, the clothes alone give shower ready,
// and the first shower or a tool task gives the panel. The voice is silent in the two rows where
// all seven body tasks are done, even when the ear, nails and teeth are still open; one finished
// tool does not silence it.
const ResumeCase kResumeCases[] = {
    {"nothing done", {}, kStageClothesOn, true, false, false},
    {"clothes washed", {kTaskClothesInTub}, kStageShowerReady, true, false, true},
    {"first shower over", {kTaskClothesInTub, kTaskFirstShower}, kStagePanel, true, true, true},
    {"first shower flag alone", {kTaskFirstShower}, kStagePanel, true, true, false},
    {"body tasks without the close-ups", {kTaskHair, kTaskInsects, kTaskThorns, kTaskSoap, kTaskSponge, kTaskIce, kTaskCream, kTaskClothesInTub, kTaskFirstShower}, kStagePanel, false, true, true},
    {"one tool task alone", {kTaskEar}, kStagePanel, true, true, false},
    {"all ten", {kTaskHair, kTaskInsects, kTaskThorns, kTaskSoap, kTaskSponge, kTaskIce, kTaskCream, kTaskEar, kTaskNails, kTaskTeeth, kTaskClothesInTub, kTaskFirstShower}, kStagePanel, false, true, true},
};

// gtest rejects two instances with the same name within a suite, so a new row needs a name of its
// own.
INSTANTIATE_TEST_SUITE_P(Flags, BathResume, ::testing::ValuesIn(kResumeCases), gametest::ByName());

TEST_F(BathTest, WithAllTenTasksDoneTheDrawerOpensOnTheFirstFrameAndTheMenuButtonPulsesOnce) {
    launch();
    for (int entry = kTaskHair; entry <= kLastTask; ++entry) fully_finished_tool[entry] = 1;
    // The scene is put in by hand, not through open<BathView>(), so that the frames can be
    // counted: after the first one the bath is the running scene, and after the second the
    // completion check must have fired.
    engine::Director::instance().replaceScene(BathView::scene());
    driver.frame();
    bath = screen<BathView>();
    ASSERT_NE(bath, nullptr);
    driver.frame();
    EXPECT_EQ(bath->levelCompleteShown, 1);
    EXPECT_EQ(bath->menuItem->fetchRunAction(), 1u);
    // Gives the drawer time to slide out; its final place is checked only after that.
    driver.advance(0.4);
    EXPECT_EQ(bath->isSettingOpen, 1);
    expectNear(bath->menuButton->position(), designPoint(130, 780));
    const float m = Layout::baseScale();
    // The limits start at the wrong ends on purpose, the smallest at full size and the largest at
    // 0, so the samples themselves must pull them to the true extremes. The 60 frames have to
    // cover at least one whole pulse.
    float smallest = m, largest = 0;
    for (int i = 0; i < 60; ++i) {
        driver.frame();
        smallest = std::min(smallest, bath->menuItem->scale());
        largest = std::max(largest, bath->menuItem->scale());
    }
    // Scale is sampled once a frame and can miss the exact turning point, hence the slack of one
    // hundredth of the base scale.
    EXPECT_NEAR(smallest, 0.9f * m, 0.01f * m) << "pulsing down to 0.9";
    EXPECT_NEAR(largest, m, 0.01f * m) << "and back";
    driver.advance(3);
    // The completion check goes on holding true after the drawer opens. If it started the pulse
    // again, more than one action would be running on the item by now.
    EXPECT_EQ(bath->menuItem->fetchRunAction(), 1u) << "started once";
    EXPECT_EQ(bath->isSettingOpen, 1);
    EXPECT_NE(screen<BathView>(), nullptr) << "the scene waits for the player";
}

TEST_F(BathTest, WithTheSoundOffEvenTheEntryVoiceIsSilent) {
    launch();
    // Sound is switched off before the scene opens, so the setting must already count for the very
    // first effect.
    status_sound = 0;
    bath = open<BathView>();
    ASSERT_NE(bath, nullptr);
    // Sound off means effects at volume 0 and paused music, not skipped calls. An effect still
    // appears in the engine's list, which is why the voice can be looked for below.
    EXPECT_EQ(driver.sound().effectsVolume(), 0.0f);
    EXPECT_TRUE(driver.sound().music().paused);
    bool voiceStarted = false;
    for (const auto& [id, e] : driver.sound().effects()) voiceStarted = voiceStarted || e.file == kDirtyVoice;
    EXPECT_TRUE(voiceStarted) << "started, only silent";
}

}  // namespace
