// Leaving the bath in the middle of each stage, through the home message or the menu button,
// leaves no looping sound behind; a touch taken away by the system ends like a lifted finger.

#include "bath_fixture.h"

#include "Level_Selection_Screen.h"
#include "MainScreen.h"

namespace {

using bathtest::BathTest;

class BathExitTest : public BathTest {
protected:
    /// Opens the drawer and taps its menu button.
    void leaveThroughMenu() {
        tapNode(bath->settingItem);
        driver.advance(0.4);
        ASSERT_EQ(bath->isSettingOpen, 1);
        tapNode(bath->menuItem);
    }
};

class LeavingMidStage;

/// A moment of the bath, with the loop that sounds there, left through the home message or the
/// menu button.
struct Moment {
    const char* name;
    std::vector<BathTask> done;
    void (LeavingMidStage::*reach)();
    const char* loop;
    bool fingerDown;
    engine::Vec2 nextMove;
    bool home = true;
};

class LeavingMidStage : public BathExitTest, public ::testing::WithParamInterface<Moment> {
public:
    void theWash() {
        clothesIntoMachine();
        driver.advance(1);
    }
    void theFirstShower() {
        showerTap();
        driver.advance(1);
    }
    void theShowerLeftOn() {
        showerTap();
        driver.advance(4.2);
    }
    void theRinse() {
        driver.advance(0.4);
        useTool(kToolSoap, soapSpots());
        showerTap();
        driver.advance(1);
    }
    void theRinsedShower() {
        driver.advance(0.4);
        useTool(kToolSponge, {{230, 460}});
        showerTap();
        driver.advance(3.2);
    }
    void theInsectsBuzzing() {
        driver.advance(0.4);
        pressTool(kToolInsectTweezers);
        move(500, 700);
    }
    void theTweezersJustPicked() {
        driver.advance(0.4);
        pressTool(kToolInsectTweezers);
    }
    void theSoap() {
        driver.advance(0.4);
        pressTool(kToolSoap);
        move(340, 650);
    }
    void theSponge() {
        driver.advance(0.4);
        pressTool(kToolSponge);
        move(230, 460);
    }
    void theIce() {
        driver.advance(0.4);
        pressTool(kToolIceCube);
        move(250, 580);
    }
    void theEar() {
        driver.advance(0.4);
        pressTool(kToolEarStick);
        move(200, 635);
        up(200, 635);
        down(200, 635);
        move(255, 530);
    }
    void theTeeth() {
        driver.advance(0.4);
        pressTool(kToolToothBrush);
        move(345, 575);
        up(345, 575);
        down(384, 700);
        move(400, 570);
    }
};

TEST_P(LeavingMidStage, LeavingMidStageLeavesNoLoopingSoundBehind) {
    const Moment& m = GetParam();
    launch();
    for (int entry : m.done) fully_finished_tool[entry] = 1;
    bath = open<BathView>();
    ASSERT_NE(bath, nullptr);
    (this->*m.reach)();
    const auto before = loopsPlaying();
    if (m.loop) {
        ASSERT_FALSE(before.empty());
        for (const std::string& loop : before) EXPECT_EQ(loop, m.loop);
    } else {
        ASSERT_TRUE(before.empty());
    }
    if (m.home) {
        sendHome();
        driver.frame();
        // A finger still moving as the bath goes: its move reaches the leaving scene.
        if (m.fingerDown) driver.move(1, designPoint(m.nextMove.x, m.nextMove.y));
    } else {
        leaveThroughMenu();
    }
    driver.advance(1);
    EXPECT_TRUE(m.home ? screen<MainScreen>() != nullptr : screen<Level_Selection_Screen>() != nullptr);
    EXPECT_TRUE(loopsPlaying().empty()) << loopsPlaying().front();
}

/// Each moment left through the home message and, when no finger is down (the drawer is hidden
/// under a finger), through the menu button.
std::vector<Moment> leavingMoments() {
    using L = LeavingMidStage;
    const Moment moments[] = {
        {"the wash", {}, &L::theWash, "washing machine.ogg", false, {}},
        {"the first shower", {kTaskClothesInTub}, &L::theFirstShower, "Shower.m4a", false, {}},
        {"the shower left on", {kTaskClothesInTub}, &L::theShowerLeftOn, "Shower.m4a", false, {}},
        {"the rinse", {kTaskFirstShower}, &L::theRinse, "Shower.m4a", false, {}},
        {"the rinsed shower", {kTaskFirstShower}, &L::theRinsedShower, "Shower.m4a", false, {}},
        {"the insects buzzing", {kTaskFirstShower}, &L::theInsectsBuzzing, "insect 2.ogg", true, {510, 700}},
        // The first move comes only after the home message: the buzzing starts in the leaving bath.
        {"the tweezers just picked", {kTaskFirstShower}, &L::theTweezersJustPicked, nullptr, true, {500, 700}},
        {"the soap", {kTaskFirstShower}, &L::theSoap, "Soap.ogg", true, {400, 590}},
        {"the sponge", {kTaskFirstShower}, &L::theSponge, "scrubber.ogg", true, {395, 500}},
        {"the ice", {kTaskFirstShower}, &L::theIce, "ice_sfx.ogg", true, {252, 580}},
        {"the ear", {kTaskFirstShower}, &L::theEar, "Ear Buds.ogg", true, {257, 530}},
        {"the teeth", {kTaskFirstShower}, &L::theTeeth, "teeth brush.ogg", true, {402, 570}},
    };
    std::vector<Moment> cases;
    for (const Moment& m : moments) {
        cases.push_back(m);
        if (m.fingerDown) continue;
        Moment menu = m;
        menu.home = false;
        cases.push_back(menu);
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Moments, LeavingMidStage, ::testing::ValuesIn(leavingMoments()),
                         [](const ::testing::TestParamInfo<Moment>& info) {
                             return gametest::ByName()(info) + (info.param.home ? "_home" : "_menu");
                         });

TEST_F(BathExitTest, ATouchTakenAwayByTheSystemEndsLikeALiftedFinger) {
    openPanel();
    pressTool(kToolEarStick);
    move(200, 635);
    up(200, 635);
    down(200, 635);
    move(255, 530);
    ASSERT_EQ(loopsPlaying(), std::vector<std::string>{"Ear Buds.ogg"});
    driver.cancel(1, designPoint(255, 530));
    driver.frame();
    EXPECT_TRUE(loopsPlaying().empty());
    EXPECT_EQ(bath->dragStarted, 0);
}

TEST_F(BathExitTest, AToolWhoseTouchIsCancelledFliesBackToThePanel) {
    openPanel();
    pressTool(kToolSponge);
    move(230, 460);
    driver.cancel(1, designPoint(230, 460));
    driver.frame();
    EXPECT_EQ(bath->pickedTool, 0);
    EXPECT_TRUE(loopsPlaying().empty());
    EXPECT_EQ(bath->bathStage, kStageBubbles);
    driver.advance(0.6);
    EXPECT_TRUE(parked(bath->spongeUse));
    EXPECT_TRUE(bath->toolMenus[kToolSponge - 1]->isVisible());
}

}  // namespace
