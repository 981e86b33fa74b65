// Leaving the bath in the middle of each stage, through the home message or the menu button,
// leaves no looping sound behind; a touch taken away by the system ends like a lifted finger.

#include <functional>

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

TEST_F(BathExitTest, LeavingMidStageLeavesNoLoopingSoundBehind) {
    // Each moment with the loop that sounds there.
    struct Moment {
        const char* name;
        std::vector<BathTask> done;
        std::function<void()> reach;
        const char* loop;
        bool fingerDown;
        engine::Vec2 nextMove;
    };
    const Moment moments[] = {
        {"the wash", {}, [&] { clothesIntoMachine(); driver.advance(1); }, "washing machine.ogg", false, {}},
        {"the first shower", {kTaskClothesInTub}, [&] { showerTap(); driver.advance(1); }, "Shower.m4a", false, {}},
        {"the shower left on", {kTaskClothesInTub}, [&] { showerTap(); driver.advance(4.2); }, "Shower.m4a", false, {}},
        {"the rinse", {kTaskFirstShower},
         [&] {
             driver.advance(0.4);
             useTool(kToolSoap, soapSpots());
             showerTap();
             driver.advance(1);
         },
         "Shower.m4a", false, {}},
        {"the rinsed shower", {kTaskFirstShower},
         [&] {
             driver.advance(0.4);
             useTool(kToolSponge, {{230, 460}});
             showerTap();
             driver.advance(3.2);
         },
         "Shower.m4a", false, {}},
        {"the insects buzzing", {kTaskFirstShower},
         [&] {
             driver.advance(0.4);
             pressTool(kToolInsectTweezers);
             move(500, 700);
         },
         "insect 2.ogg", true, {510, 700}},
        // The first move comes only after the home message: the buzzing starts in the leaving bath.
        {"the tweezers just picked", {kTaskFirstShower},
         [&] {
             driver.advance(0.4);
             pressTool(kToolInsectTweezers);
         },
         nullptr, true, {500, 700}},
        {"the soap", {kTaskFirstShower},
         [&] {
             driver.advance(0.4);
             pressTool(kToolSoap);
             move(340, 650);
         },
         "Soap.ogg", true, {400, 590}},
        {"the sponge", {kTaskFirstShower},
         [&] {
             driver.advance(0.4);
             pressTool(kToolSponge);
             move(230, 460);
         },
         "scrubber.ogg", true, {395, 500}},
        {"the ice", {kTaskFirstShower},
         [&] {
             driver.advance(0.4);
             pressTool(kToolIceCube);
             move(250, 580);
         },
         "ice_sfx.ogg", true, {252, 580}},
        {"the ear", {kTaskFirstShower},
         [&] {
             driver.advance(0.4);
             pressTool(kToolEarStick);
             move(200, 635);
             up(200, 635);
             down(200, 635);
             move(255, 530);
         },
         "Ear Buds.ogg", true, {257, 530}},
        {"the teeth", {kTaskFirstShower},
         [&] {
             driver.advance(0.4);
             pressTool(kToolToothBrush);
             move(345, 575);
             up(345, 575);
             down(384, 700);
             move(400, 570);
         },
         "teeth brush.ogg", true, {402, 570}},
    };
    for (const Moment& m : moments) {
        for (bool home : {true, false}) {
            // With a finger on the screen the drawer is hidden: only the home message can come.
            if (!home && m.fingerDown) continue;
            SCOPED_TRACE(testing::Message() << m.name << (home ? ", home" : ", menu"));
            SetUp();
            launch();
            for (int entry : m.done) fully_finished_tool[entry] = 1;
            bath = open<BathView>();
            ASSERT_NE(bath, nullptr);
            m.reach();
            const auto before = loopsPlaying();
            if (m.loop) {
                ASSERT_FALSE(before.empty());
                for (const std::string& loop : before) EXPECT_EQ(loop, m.loop);
            } else {
                ASSERT_TRUE(before.empty());
            }
            if (home) {
                sendHome();
                driver.frame();
                // A finger still moving as the bath goes: its move reaches the leaving scene.
                if (m.fingerDown) driver.move(1, designPoint(m.nextMove.x, m.nextMove.y));
            } else {
                leaveThroughMenu();
            }
            driver.advance(1);
            EXPECT_TRUE(home ? screen<MainScreen>() != nullptr : screen<Level_Selection_Screen>() != nullptr);
            EXPECT_TRUE(loopsPlaying().empty()) << loopsPlaying().front();
            TearDown();
        }
    }
}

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

    // A tool whose touch is cancelled flies back to the panel.
    TearDown();
    SetUp();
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
