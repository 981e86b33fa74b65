// The bath's stage machine played through the headless driver: a fresh bath to the pulsing menu
// button, the clothes' drop windows and let-go, the shower, the rinse and turning it off.

#include "bath_fixture.h"

#include "Level_Selection_Screen.h"
#include "engine/nodes/ParticleSystem.h"

namespace {

using bathtest::BathTest;
using bathtest::expectNear;
using bathtest::isFault;

TEST_F(BathTest, AFreshBathPlaysThroughToThePulsingMenuButton) {
    openBath();
    ASSERT_EQ(bath->bathStage, kStageClothesOn);

    clothesIntoMachine();
    EXPECT_EQ(bath->bathStage, kStageBusy);
    EXPECT_EQ(loopsPlaying(), std::vector<std::string>{"washing machine.ogg"});
    driver.advance(4.2);
    EXPECT_EQ(bath->bathStage, kStageClothesWashed);
    EXPECT_TRUE(loopsPlaying().empty()) << "the wash ends with its sound";
    drag(610, 280, 170, 120, 1);
    EXPECT_EQ(bath->bathStage, kStageShowerReady);
    EXPECT_EQ(fully_finished_tool[kTaskClothesInTub], 1);
    driver.advance(1);

    firstShower();
    EXPECT_EQ(bath->bathStage, kStagePanel);
    EXPECT_EQ(fully_finished_tool[kTaskFirstShower], 1);

    combAll();
    pluckAll(kToolInsectTweezers, insectGrabs());
    pluckAll(kToolThornTweezers, thornGrabs());
    washWith(kToolSoap, soapSpots());
    washWith(kToolSponge, spongeSpots());
    iceAll();
    creamAll();
    earAll();
    nailsAll();
    teethAll();
    for (int entry = kTaskHair; entry <= kLastTask; ++entry) EXPECT_EQ(fully_finished_tool[entry], 1) << "entry " << entry;
    EXPECT_TRUE(loopsPlaying().empty());

    // The drawer is open and the menu button pulses; the scene itself stays.
    driver.advance(0.5);
    EXPECT_EQ(bath->levelCompleteShown, 1);
    EXPECT_EQ(bath->isSettingOpen, 1);
    EXPECT_EQ(bath->menuItem->fetchRunAction(), 1u);
    ASSERT_NE(screen<BathView>(), nullptr);
    tapNode(bath->menuItem);
    EXPECT_NE(waitFor<Level_Selection_Screen>(2), nullptr);

    for (const std::string& line : logs) EXPECT_FALSE(isFault(line)) << line;
}

struct DropCase {
    const char* name;
    bool tub;          // dropped on the tub, else on the machine's ring
    engine::Vec2 off;  // design offset from the target
    bool taken;
};

class ClothesDrop : public BathTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(ClothesDrop, TheClothesGoInOnlyThroughTheMachinesTightWindowAndTheTubsWideOne) {
    const DropCase& c = GetParam();
    openBath();
    if (c.tub) {
        clothesIntoMachine();
        driver.advance(4.2);
        ASSERT_EQ(bath->bathStage, kStageClothesWashed);
    }
    // One jump from the clothes to the drop point, so that no move on the way passes the target.
    const engine::Vec2 target = c.tub ? engine::Vec2{170, 120} : engine::Vec2{610, 280};
    const engine::Vec2 from = c.tub ? engine::Vec2{610, 280} : engine::Vec2{318, 370};
    down(from.x, from.y);
    move(target.x + c.off.x, target.y + c.off.y);
    up(target.x + c.off.x, target.y + c.off.y);
    const int wanted = c.taken ? (c.tub ? kStageShowerReady : kStageBusy)
                               : (c.tub ? kStageClothesWashed : kStageClothesOn);
    EXPECT_EQ(bath->bathStage, wanted);
    EXPECT_EQ(fully_finished_tool[kTaskClothesInTub], c.tub && c.taken ? 1 : 0);
}

// The machine's window is 10 design x-units on both axes: 10 x-units are 8.9 y-units here.
const DropCase kDropCases[] = {
    {"machine, 9 right", false, {9, 0}, true},      {"machine, 9 left", false, {-9, 0}, true},
    {"machine, 11 right", false, {11, 0}, false},   {"machine, 8.5 up", false, {0, 8.5f}, true},
    {"machine, 9.5 up", false, {0, 9.5f}, false},   {"machine, 9.5 down", false, {0, -9.5f}, false},
    {"tub, 49 right", true, {49, 0}, true},         {"tub, 51 right", true, {51, 0}, false},
    {"tub, 49 up", true, {0, 49}, true},            {"tub, 51 down", true, {0, -51}, false},
};

INSTANTIATE_TEST_SUITE_P(Drops, ClothesDrop, ::testing::ValuesIn(kDropCases), gametest::ByName());

TEST_F(BathTest, ClothesLetGoElsewhereFlyBackAndComeBackHalfASecondLater) {
    openBath();
    // Across the door, and let go beside the machine: the door stays open.
    drag(318, 370, 560, 420, 0.5);
    EXPECT_EQ(bath->machineDoor->pictureName(), "washing_machine_open.png");
    EXPECT_TRUE(bath->cloth->fetchHidden());
    EXPECT_FALSE(bath->isTouchEnabled());
    EXPECT_TRUE(bath->settingButton->isVisible()) << "the chrome comes back with the drop";
    driver.advance(0.3);
    EXPECT_FALSE(bath->cloth->isVisible());
    driver.advance(0.3);
    EXPECT_TRUE(bath->isTouchEnabled());
    EXPECT_TRUE(bath->cloth->isVisible());
    EXPECT_TRUE(parked(bath->clothDrag));
    expectNear(bath->handIndicator->position(), designPoint(480, 360));
    EXPECT_EQ(bath->bathStage, kStageClothesOn);
    EXPECT_EQ(bath->machineDoor->pictureName(), "washing_machine_open.png");

    // Washed clothes let go on the way fly back into the machine and the hand shows the way again.
    clothesIntoMachine();
    driver.advance(4.2);
    drag(610, 280, 400, 200, 0.5);
    EXPECT_TRUE(bath->machinePart2->fetchHidden());
    driver.advance(0.6);
    EXPECT_TRUE(bath->machinePart2->isVisible());
    EXPECT_TRUE(parked(bath->clothDrag));
    EXPECT_EQ(bath->handIndicator->rotation(), -90);
    EXPECT_EQ(bath->handIndicator->fetchRunAction(), 1u) << "the traced way, forever";
    EXPECT_EQ(bath->bathStage, kStageClothesWashed);
}

TEST_F(BathTest, TheShowerRunsFourSecondsThenATapBringsThePanelAndAsksForTheAdOnce) {
    openBath({kTaskClothesInTub});
    ASSERT_EQ(bath->bathStage, kStageShowerReady);
    tapDesign(330, 1000);
    EXPECT_EQ(bath->bathStage, kStageBusy);
    EXPECT_FALSE(bath->isTouchEnabled());
    EXPECT_EQ(loopsPlaying(), std::vector<std::string>{"Shower.m4a"});
    expectNear(bath->showerParticle->position(), designPoint(330, 915));
    driver.advance(3.9);
    EXPECT_EQ(bath->bathStage, kStageBusy);
    driver.advance(0.2);
    EXPECT_EQ(bath->bathStage, kStageShowerRunning);
    EXPECT_EQ(loopsPlaying(), std::vector<std::string>{"Shower.m4a"}) << "the water runs until tapped";

    javaCalls();
    tapDesign(330, 1000);
    driver.advance(0.3);
    tapDesign(330, 1000);  // again before the panel settles
    EXPECT_EQ(count(javaCalls(), "showAdDialog"), 1);
    EXPECT_EQ(fully_finished_tool[kTaskFirstShower], 1);
    EXPECT_TRUE(loopsPlaying().empty());
    expectNear(bath->showerParticle->position(), designPoint(33000, 91500));
    EXPECT_FALSE(bath->nextButton->isVisible());
    // The second tap started the slide again: it settles 0.8 s after it.
    driver.advance(0.85);
    EXPECT_EQ(bath->bathStage, kStagePanel);
    EXPECT_TRUE(bath->nextButton->isVisible());
    expectNear(bath->panelLayer->position(), designPoint(600, 0));
    EXPECT_TRUE(parked(bath->washingMachine));

    // A tap on the shower with the panel in use does nothing.
    startedEffects();
    tapDesign(330, 1000);
    EXPECT_TRUE(startedEffects().empty());
    EXPECT_EQ(bath->bathStage, kStagePanel);
}

TEST_F(BathTest, TheRinseFinishesTheSoapAndTheShowerRunsUntilTappedOff) {
    openPanel();
    useTool(kToolSoap, soapSpots());
    ASSERT_EQ(bath->bathStage, kStageBubbles);
    expectNear(bath->handIndicator->position(), designPoint(460, 980));
    showerTap();
    EXPECT_EQ(fully_finished_tool[kTaskSoap], 1);
    EXPECT_EQ(bath->bathStage, kStageBusy);
    EXPECT_EQ(bath->rinseRunning, 1);
    EXPECT_FALSE(bath->isTouchEnabled());
    driver.advance(3.1);
    EXPECT_EQ(bath->bathStage, kStageRinsed);
    for (ZebImage* bubble : bath->soapBubbles) {
        EXPECT_FALSE(bubble->isVisible());
        EXPECT_EQ(bubble->opacity(), 255) << "ready for the next wash";
    }
    EXPECT_EQ(loopsPlaying(), std::vector<std::string>{"Shower.m4a"});
    startedEffects();
    showerTap();
    const auto heard = startedEffects();
    EXPECT_EQ(count(heard, "great job.ogg") + count(heard, "you did a wonderful work.ogg"), 1);
    EXPECT_EQ(count(heard, "Partical.ogg"), 1);
    EXPECT_TRUE(loopsPlaying().empty());
    EXPECT_EQ(bath->bathStage, kStagePanel);
}

TEST_F(BathTest, ARinseOfHalfTheSpotsLeavesTheTaskOpenAndTheShowerStillGoesOff) {
    openPanel();
    useTool(kToolSponge, {{230, 460}, {395, 500}});
    ASSERT_EQ(bath->bathStage, kStageBubbles);
    showerTap();
    driver.advance(3.1);
    EXPECT_EQ(fully_finished_tool[kTaskSponge], 0);
    showerTap();
    EXPECT_EQ(bath->bathStage, kStagePanel);
    // The rest, and the task is done at the next rinse.
    washWith(kToolSponge, {{320, 500}, {340, 450}, {290, 390}, {350, 370}, {290, 250}, {300, 180}, {370, 230}});
    EXPECT_EQ(fully_finished_tool[kTaskSponge], 1);
}

}  // namespace
