// The bath played roughly: a shake in the middle of each drag, many washes in a row, the menu
// button at the end of the wash, slow passes of the nail cutter. (A tool button touched while
// another tool flies back is a case of the panel's tests.)

#include "FeedBack.h"
#include "Level_Selection_Screen.h"
#include "bath_fixture.h"
#include "engine/nodes/ParticleSystem.h"
#include "support/feedback_session.h"

namespace {

using bathtest::BathTest;
using gametest::expectNear;

class RoughBathTest : public BathTest {
protected:
    void SetUp() override {
        BathTest::SetUp();
        ASSERT_TRUE(writable.use());  // the shake's capture goes there
    }
    void TearDown() override {
        BathTest::TearDown();
        writable.restore();
    }

    /// A shake opens the form over the bath; the finger still down goes on a little over the
    /// form and lifts there, and Cancel brings the bath back.
    void shakeLiftAndCancel(engine::Vec2 lift, int id = 1) {
        driver.accelerate(2, 0, 0);
        driver.frame();
        FeedBack* form = feedbacktest::runningForm(driver);
        ASSERT_NE(form, nullptr) << "the shake opened no form";
        move(lift.x + 30, lift.y - 30, id);
        up(lift.x + 30, lift.y - 30, id);
        tapNode(form->cancelItem);
        driver.frame();
        ASSERT_EQ(screen<BathView>(), bath) << "Cancel did not bring the bath back";
    }

    /// Counts the bath's particle systems of one file.
    int particleSystems(const std::string& file) const {
        int n = 0;
        for (engine::Node* child : bath->children()) {
            auto* system = dynamic_cast<engine::ParticleSystem*>(child);
            n += system && system->pictureName() == file;
        }
        return n;
    }

    feedbacktest::WritableFolder writable;
};

// --- a shake in the middle of a drag --------------------------------------------------------------

struct ShakenDrag {
    const char* name;
    int tool;                  // 0: the clothes of stage 0
    std::vector<engine::Vec2> moves;
    const char* loop;          // the loop sounding when the shake comes, if any
    bool inZoom;               // the drag is the ear stick's, in its close-up
};

void PrintTo(const ShakenDrag& c, std::ostream* os) { *os << c.name; }

class ShakeMidDrag : public RoughBathTest, public ::testing::WithParamInterface<ShakenDrag> {};

TEST_P(ShakeMidDrag, TheDragEndsAsIfTheFingerHadLiftedWhenTheFormCovers) {
    const ShakenDrag& c = GetParam();
    if (c.tool == 0) {
        openBath();
        down(318, 370);
    } else if (c.inZoom) {
        openPanel();
        pressTool(c.tool);
        move(200, 635);
        up(200, 635);
        down(200, 635);
    } else {
        openPanel();
        pressTool(c.tool);
    }
    for (engine::Vec2 p : c.moves) move(p.x, p.y);
    if (c.loop) {
        ASSERT_FALSE(loopsPlaying().empty());
        for (const std::string& loop : loopsPlaying()) ASSERT_EQ(loop, c.loop);
    }
    const engine::Vec2 last = c.moves.back();
    shakeLiftAndCancel(last);
    driver.advance(1.0);  // the flight back and the button's return

    EXPECT_TRUE(loopsPlaying().empty()) << loopsPlaying().front();
    EXPECT_EQ(bath->dragStarted, 0) << "the drag is still armed";
    EXPECT_EQ(bath->pickedTool, 0);
    // In a close-up the chrome stays hidden until its work is done, lifted finger or not.
    EXPECT_EQ(bath->settingButton->isVisible(), !c.inZoom) << "the settings button stayed hidden";
    ZebImage* dragged = c.tool == 0 ? bath->clothDrag : (bath->*BathView::tool(c.tool).inHand);
    if (c.inZoom) {
        // The stick stays lying in the close-up where the finger left it.
        expectNear(bath->earStickUse->position(), designPoint(last.x, last.y), 0.5f);
    } else {
        EXPECT_TRUE(parked(dragged)) << "the dragged picture stayed where the finger was";
    }
    if (c.tool == 0) {
        EXPECT_TRUE(bath->cloth->isVisible());
    }
    if (c.tool != 0 && !c.inZoom) {
        EXPECT_TRUE(bath->toolMenus[BathView::tool(c.tool).menuInUse - 1]->isVisible()) << "its slot stays empty";
    }

    // A later touch far from what was dragged moves nothing.
    const engine::Vec2 before = dragged->position();
    drag(700, 100, 600, 300, 0.3);
    expectNear(dragged->position(), before);
    EXPECT_TRUE(loopsPlaying().empty());
}

const ShakenDrag kShakenDrags[] = {
    {"the clothes", 0, {{400, 340}, {450, 320}}, nullptr, false},
    {"the sponge", kToolSponge, {{230, 460}}, "scrubber.ogg", false},
    {"the soap", kToolSoap, {{340, 650}}, "Soap.ogg", false},
    {"the ice", kToolIceCube, {{250, 580}}, "ice_sfx.ogg", false},
    {"the insect tweezers", kToolInsectTweezers, {{500, 700}}, "insect 2.ogg", false},
    {"the comb", kToolComb, {{500, 700}}, nullptr, false},
    {"the ear stick", kToolEarStick, {{255, 530}}, "Ear Buds.ogg", true},
};

INSTANTIATE_TEST_SUITE_P(Drags, ShakeMidDrag, ::testing::ValuesIn(kShakenDrags), gametest::ByName());

TEST_F(RoughBathTest, TheFormsShutterIsNotCutShortByTheDragItEnds) {
    openPanel();
    pressTool(kToolSponge);
    move(230, 460);
    driver.accelerate(2, 0, 0);
    driver.frame();
    ASSERT_NE(feedbacktest::runningForm(driver), nullptr);
    bool shutter = false;
    for (const auto& [id, e] : engine::SoundEngine::instance().effects())
        shutter = shutter || e.file == "Instabug-ShutterSound.ogg";
    EXPECT_TRUE(shutter) << "the shutter stopped with the bath's loops";
    EXPECT_TRUE(loopsPlaying().empty());
}

TEST_F(RoughBathTest, AFingerThatWentDownOnTheBathDrawsNothingOnTheForm) {
    openBath();
    down(318, 370);
    move(350, 360);
    driver.accelerate(2, 0, 0);
    driver.frame();
    FeedBack* form = feedbacktest::runningForm(driver);
    ASSERT_NE(form, nullptr);
    for (float x = 100; x <= 600; x += 100) move(x, 300);
    EXPECT_TRUE(form->cancelMenu->isVisible()) << "the bars hid for a stroke that is not the form's";
    up(600, 300);
    EXPECT_EQ(form->stampsDrawn(), 0u) << "the finger of the bath drew on the report's picture";
}

// --- many washes in a row --------------------------------------------------------------------------

TEST_F(RoughBathTest, FinishedTaskBurstsLeaveTheScene) {
    openPanel();
    // A bubble of the soap's that lies on no dirt, so that each wash leaves dirt for the next.
    engine::Vec2 bubble{};
    for (int k = 4; k < 8 && bubble == engine::Vec2{}; ++k) {
        const engine::Vec2 p = bath->soapBubbles[k]->position();
        bool onDirt = false;
        for (ZebImage* dirt : bath->soapDirt) onDirt = onDirt || dirt->boundingBox().containsPoint(p);
        if (!onDirt) bubble = p;
    }
    ASSERT_NE(bubble, (engine::Vec2{})) << "every spare bubble lies on dirt";
    const engine::Vec2 at{bubble.x / Layout::scaleX(), bubble.y / Layout::scaleY()};
    for (int cycle = 0; cycle < 20; ++cycle) {
        SCOPED_TRACE(cycle);
        useTool(kToolSoap, {at});
        ASSERT_EQ(bath->bathStage, kStageBubbles);
        showerTap();
        driver.advance(3.3);
        showerTap();  // the shower off: a voice line and a burst
        ASSERT_EQ(bath->bathStage, kStagePanel);
        driver.advance(0.6);
    }
    driver.advance(3);  // the last burst has had its time
    EXPECT_EQ(particleSystems("ToolFinish_phase1.plist"), 0) << "finished bursts stay in the bath";
    EXPECT_EQ(particleSystems("ShowerPrtcl.plist"), 1) << "the shower's water runs all the time";
}

// --- the menu button at the end of the wash ---------------------------------------------------------

TEST_F(RoughBathTest, TheWashEndingDuringTheFadeToTheSelectionMakesNoSound) {
    openBath();
    clothesIntoMachine();
    driver.advance(3.0);  // the wash ends 4 s after the drop, half a second from now
    tapNode(bath->settingItem);
    driver.advance(0.4);
    ASSERT_EQ(bath->isSettingOpen, 1);
    startedEffects();
    tapNode(bath->menuItem);
    driver.advance(1.5);
    ASSERT_NE(screen<Level_Selection_Screen>(), nullptr);
    EXPECT_EQ(count(startedEffects(), "washing machine door open.ogg"), 0)
        << "the wash's last step ran in the leaving bath";
    EXPECT_TRUE(loopsPlaying().empty());
}

// --- slow passes of the nail cutter -----------------------------------------------------------------

TEST_F(RoughBathTest, ANailFollowedAsItsTipFallsIsCutOnce) {
    openPanel();
    pressTool(kToolNailCutter);
    move(200, 420);
    up(200, 420);
    startedEffects();
    // Down onto each tip, then along with it as it falls.
    const engine::Vec2 tips[] = {{145, 500}, {345, 330}, {470, 355}, {550, 420}, {595, 510}};
    engine::Vec2 cutter{384, 512};
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        drag(cutter.x, cutter.y, tips[k].x, tips[k].y, 0.3);
        drag(tips[k].x, tips[k].y, tips[k].x, tips[k].y - 300, 0.4);
        EXPECT_EQ(count(startedEffects(), "nail cut.ogg"), 1);
        cutter = {tips[k].x, tips[k].y - 300};
    }
}

}  // namespace
