// The tool panel and the body tools played through the headless driver: paging, pick-up and
// put-back, and each tool's work, completion and the edge cases a child runs into.

#include "bath_fixture.h"

#include "engine/nodes/ParticleSystem.h"

namespace {

using bathtest::BathTest;
using bathtest::expectNear;

/// The task-finished voice lines heard (one of two, at random).
int voiceLines(const std::vector<std::string>& heard) {
    // The line is picked at random, so neither count can be foreseen, but their sum can: 1 for
    // each finished task that speaks. The cast is there because std::count returns a signed
    // difference type wider than int on common platforms.
    return static_cast<int>(std::count(heard.begin(), heard.end(), "great job.ogg") +
                            std::count(heard.begin(), heard.end(), "you did a wonderful work.ogg"));
}

// The panel ----------------------------------------------------------------------------------------

TEST_F(BathTest, PagingShrinksTheOtherPageWithoutHidingOrDisablingIt) {
    openPanel();
    // Set directly, without a touch, so that any change after the paging tap could come only from
    // the paging itself.
    bath->pickedTool = kToolThornTweezers;
    tapNode(bath->nextItem);
    EXPECT_EQ(count(startedEffects(), "tool_pickup.ogg"), 1);
    EXPECT_FALSE(bath->nextButton->isVisible());
    EXPECT_TRUE(bath->prevButton->isVisible());
    EXPECT_EQ(bath->pickedTool, kToolThornTweezers) << "paging picks nothing";
    for (int n = 1; n <= kToolCount; ++n) {
        SCOPED_TRACE(n);
        ZebBeganMenu2* menu = bath->toolMenus[n - 1];
        // Scale is the one thing that tells the pages apart. The menus stay visible and enabled,
        // so code that asks isVisible() cannot learn from it which page is showing.
        EXPECT_FLOAT_EQ(menu->scaleX(), BathView::tool(n).page == 2 ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(menu->scaleY(), BathView::tool(n).page == 2 ? 1.0f : 0.0f);
        EXPECT_TRUE(menu->isVisible());
        EXPECT_TRUE(menu->isEnabled());
    }
    // A shrunk button takes no touch: where the comb was, nothing is picked.
    bath->pickedTool = 0;
    // This is the comb's place on page 1. At scale 0 its button covers no area, so the touch finds
    // nothing although the menu is enabled.
    tapDesign(630, 789);
    EXPECT_EQ(bath->pickedTool, 0);

    tapNode(bath->prevItem);
    EXPECT_TRUE(bath->nextButton->isVisible());
    EXPECT_FALSE(bath->prevButton->isVisible());
    for (int n = 1; n <= kToolCount; ++n) {
        EXPECT_FLOAT_EQ(bath->toolMenus[n - 1]->scaleX(), BathView::tool(n).page == 1 ? 1.0f : 0.0f);
        EXPECT_TRUE(bath->toolMenus[n - 1]->isEnabled());
    }
}

TEST_F(BathTest, ATouchOnAToolAndALiftWithoutAMoveStillFliesItBack) {
    openPanel();
    pressTool(kToolComb);
    // Tool buttons act on the touch going down, not on the lift, so the same finger can go
    // straight on into a drag.
    EXPECT_EQ(bath->pickedTool, kToolComb) << "the button fires as the finger lands";
    up(630, 789);
    EXPECT_EQ(bath->pickedTool, 0);
    // pickedTool is cleared at the lift, before the flight begins. lastTool still names the tool,
    // so the flight knows which picture and button it belongs to.
    EXPECT_EQ(bath->lastTool, kToolComb);
    EXPECT_TRUE(bath->settingButton->isVisible());
    // The bath hears no touches during the flight, and so no second tool can be picked until this
    // one is parked.
    EXPECT_FALSE(bath->isTouchEnabled());
    EXPECT_TRUE(bath->toolMenus[kToolComb - 1]->isVisible()) << "the button never left";
    // The flight lasts half a second. A look at 0.25 s finds the comb under way, and one at 0.6 s
    // in total finds it parked and touches back on.
    driver.advance(0.25);
    EXPECT_FALSE(parked(bath->combUse)) << "on its way to the panel";
    driver.advance(0.35);
    EXPECT_TRUE(parked(bath->combUse));
    EXPECT_TRUE(bath->isTouchEnabled());
}

TEST_F(BathTest, AToolLeavesThePanelOnItsFirstMoveAndItsButtonComesBackAfterTheFlight) {
    openPanel();
    pressTool(kToolInsectTweezers);
    // The first move swaps the button for the picture in the hand: the slot empties, the settings
    // button hides and the picture jumps to the finger.
    move(500, 700);
    EXPECT_FALSE(bath->toolMenus[kToolInsectTweezers - 1]->isVisible());
    EXPECT_FALSE(bath->settingButton->isVisible()) << "the chrome hides while a tool is out";
    expectNear(bath->tweezers1Use->position(), designPoint(500, 700));
    up(500, 700);
    EXPECT_TRUE(bath->settingButton->isVisible());
    // The two steps close in on the half-second flight: at 0.45 s the slot is still empty, at 0.55
    // s the button is back.
    driver.advance(0.45);
    EXPECT_FALSE(bath->toolMenus[kToolInsectTweezers - 1]->isVisible());
    driver.advance(0.1);
    EXPECT_TRUE(bath->toolMenus[kToolInsectTweezers - 1]->isVisible());
    EXPECT_TRUE(parked(bath->tweezers1Use));
    expectNear(bath->tweezers1Use->position(), designPoint(20000, 20000));
}

struct IceButton {
    const char* name;
    int button;
};

class IceButtons : public BathTest, public ::testing::WithParamInterface<IceButton> {};

// Two buttons lead to one tool. Whichever is pressed, the cube's button is hidden during the drag,
// and lastTool afterwards holds the plate's number.
TEST_P(IceButtons, EitherIceButtonPicksTheIceAndOnlyTheCubeLeavesThePanel) {
    openPanel();
    pressTool(GetParam().button);
    move(500, 700);
    EXPECT_TRUE(bath->toolMenus[kToolIcePlate - 1]->isVisible()) << "the plate stays";
    EXPECT_FALSE(bath->toolMenus[kToolIceCube - 1]->isVisible());
    expectNear(bath->iceUse->position(), designPoint(500, 700));
    up(500, 700);
    EXPECT_EQ(bath->lastTool, kToolIcePlate);
    driver.advance(0.6);
    EXPECT_TRUE(bath->toolMenus[kToolIceCube - 1]->isVisible());
}

const IceButton kIceButtons[] = {{"the plate", kToolIcePlate}, {"the cube", kToolIceCube}};

INSTANTIATE_TEST_SUITE_P(Buttons, IceButtons, ::testing::ValuesIn(kIceButtons), gametest::ByName());

TEST_F(BathTest, ASecondFingerOnAnotherButtonLeavesTheToolInTheHandPicked) {
    openPanel();
    pressTool(kToolSoap);
    move(340, 650);
    // Finger 2 lands on a button while finger 1 still holds the soap. The press must not replace
    // pickedTool, or the next move of finger 1 would carry the sponge and leave the soap lying.
    downOn(bath->toolItems[kToolSponge - 1], 2);  // the sponge, with a second finger
    EXPECT_EQ(bath->pickedTool, kToolSoap);
    move(400, 590);
    expectNear(bath->soapUse->position(), designPoint(400, 590));
    EXPECT_TRUE(parked(bath->spongeUse));
    EXPECT_TRUE(bath->toolMenus[kToolSponge - 1]->isVisible()) << "the sponge never left";
    up(400, 590);
    // The second finger lifts on the sponge's button after the soap has started back. This late
    // lift must not disturb the flight, which is checked by the soap's button returning.
    up(630, 274, 2);
    driver.advance(0.6);
    EXPECT_TRUE(parked(bath->soapUse));
    EXPECT_TRUE(bath->toolMenus[kToolSoap - 1]->isVisible()) << "the soap's button came back";
}

class PanelNotInUse;

// A moment at which the panel is closed to touches, told as two steps of play. The steps are
// pointers to member functions of the fixture, which is why that class is declared ahead of this
// struct.
struct NotInUseCase {
    const char* name;
    int tool;
    // Pointer to the BathView member holding the picture the tool would show in the hand. It is
    // applied to the live scene with bath->*, since no scene exists yet when the table is built.
    ZebImage* BathView::*inHand;
    /// The bath opened and played up to the moment of the tap, the panel not in use.
    void (PanelNotInUse::*before)();
    /// From the tap until the panel is in use again.
    void (PanelNotInUse::*after)();
};

// The step methods are public because the table outside the class takes their addresses.
class PanelNotInUse : public BathTest, public ::testing::WithParamInterface<NotInUseCase> {
public:
    // Plays from the clothes through the first shower. The second tap turns the water off and
    // sends the panel in; 0.45 s later it is still sliding, which is the moment wanted.
    // panelSettled() waits out the rest.
    void panelSlidingIn() {
        openBath();
        washAndTub();
        showerTap();
        driver.advance(4.2);
        showerTap();
        driver.advance(0.45);
    }
    void panelSettled() { driver.advance(0.5); }
    // Moving the cutter to this point and lifting opens the nail close-up, so the tap that follows
    // meets a panel covered by unfinished work.
    void nailCloseUp() {
        openPanel();
        pressTool(kToolNailCutter);
        move(200, 420);
        up(200, 420);
    }
    // Cuts the five nails in a chain, each drag starting where the last one left the cutter,
    // beginning from its resting place in the middle of the view. The wait at the end lets the
    // close-up shut and the panel come back.
    void nailsCut() {
        engine::Vec2 cutter{384, 512};
        for (engine::Vec2 p : {engine::Vec2{145, 500}, {345, 330}, {470, 355}, {550, 420}, {595, 510}}) {
            drag(cutter.x, cutter.y, p.x, p.y, 0.5);
            cutter = p;
        }
        driver.advance(1.5);
    }
    /// The comb put back: for half a second it flies to the panel, and the bath hears no touch.
    void combFlyingBack() {
        openPanel();
        pressTool(kToolComb);
        move(500, 700);
        up(500, 700);
        // Just 0.1 s of the half-second flight has passed, so the comb is still in the air when
        // the test taps.
        driver.advance(0.1);
    }
    void combBack() { driver.advance(0.6); }
};

TEST_P(PanelNotInUse, AToolButtonTappedBeforeThePanelIsInUsePicksNothingForLater) {
    const NotInUseCase& c = GetParam();
    (this->*c.before)();
    // Guards the case itself: if a timing shifted and the panel were already in use, the tap would
    // be an ordinary pick and the test would prove nothing.
    ASSERT_TRUE(bath->bathStage != kStagePanel || !bath->isTouchEnabled());
    // The child taps the tool's button while the panel is not in use.
    pressTool(c.tool);
    up(320, 500);
    EXPECT_EQ(bath->pickedTool, 0);
    (this->*c.after)();
    ASSERT_EQ(bath->bathStage, kStagePanel);
    ASSERT_TRUE(bath->isTouchEnabled());
    EXPECT_EQ(bath->pickedTool, 0);
    // A drag that begins on the kid takes no tool out of the panel.
    down(300, 500);
    // A pick remembered from the early tap would show here, because the first move of a drag is
    // what brings the picked tool out of the panel.
    move(350, 450);
    EXPECT_TRUE(parked(bath->*c.inHand));
    EXPECT_TRUE(bath->toolMenus[c.tool - 1]->isVisible());
    up(350, 450);
}

// Each row pairs the step before the tap with the step that ends that same moment. The brush is
// watched through toothBrushBefore, the picture it has in the hand on leaving the panel.
const NotInUseCase kNotInUseCases[] = {
    {"the panel sliding in", kToolComb, &BathView::combUse, &PanelNotInUse::panelSlidingIn,
     &PanelNotInUse::panelSettled},
    {"the nail close-up", kToolToothBrush, &BathView::toothBrushBefore, &PanelNotInUse::nailCloseUp,
     &PanelNotInUse::nailsCut},
    {"another tool flying back", kToolSponge, &BathView::spongeUse, &PanelNotInUse::combFlyingBack,
     &PanelNotInUse::combBack},
};

INSTANTIATE_TEST_SUITE_P(Moments, PanelNotInUse, ::testing::ValuesIn(kNotInUseCases), gametest::ByName());

TEST_F(BathTest, AFinishedToolOnlyFollowsTheFingerAndFliesBack) {
    openPanel();
    // The comb's task counts as done while its dirt is still in the hair.
    fully_finished_tool[kTaskHair] = 1;
    pressTool(kToolComb);
    move(220, 750);
    expectNear(bath->combUse->position(), designPoint(220, 750));
    // The finger is right on the first piece of dirt, so without the task's flag this move would
    // comb it out. Silence, an unset mark and an unmoved piece show that the flag alone stops the
    // work.
    EXPECT_EQ(count(startedEffects(), "comb.ogg"), 0);
    EXPECT_EQ(bath->hairDirtRemoved[0], 0);
    expectNear(bath->hairDirt[0]->position(), designPoint(220, 750));
    up(220, 750);
    driver.advance(0.6);
    EXPECT_TRUE(parked(bath->combUse));
}

TEST_F(BathTest, EachTaskEndMakesItsOwnBurstAndTheSceneKeepsTheLatest) {
    openPanel();
    combAll();
    // A weak reference is taken because the burst removes itself when it ends. It then reads as
    // null, where a plain pointer would dangle and could not be tested.
    engine::WeakRef<engine::ParticleSystem> first = bath->finishParticle;
    ASSERT_NE(first.get(), nullptr);
    EXPECT_EQ(first.get()->parent(), bath);
    EXPECT_EQ(first.get()->zOrder(), 25);
    expectNear(first.get()->position(), designPoint(310, 512));
    // Besides making the second burst, the fifty moves or so of ice take up enough time for the
    // first one to run out.
    iceAll();
    ASSERT_NE(bath->finishParticle.get(), nullptr);
    EXPECT_NE(bath->finishParticle.get(), first.get());
    // The first one ends by itself, and a finished burst leaves the bath.
    EXPECT_EQ(first.get(), nullptr);
}

// Comb -------------------------------------------------------------------------------------------------

TEST_F(BathTest, TheCombTakesOnePieceAMoveAndFinishesAtTheSixth) {
    openPanel();
    pressTool(kToolComb);
    // Takes the comb out over a spot without dirt, so that pick-up effects such as the pointing
    // hand are seen apart from any combing.
    move(500, 700);
    expectNear(bath->handIndicator->position(), designPoint(135, 790));
    EXPECT_TRUE(bath->handIndicator->isFlipX());
    // Every piece combed out takes 40 from the large hair picture: 255 - 40 = 215 after the first,
    // 255 - 240 = 15 after the sixth. It does not reach 0 by this alone.
    const float opacities[] = {215, 175, 135, 95, 55, 15};
    const engine::Vec2 pieces[] = {{220, 750}, {270, 770}, {300, 830}, {350, 820}, {400, 820}, {450, 760}};
    for (int k = 0; k < 6; ++k) {
        move(pieces[k].x, pieces[k].y);
        // A mark of 1 means the piece has been taken. The sixth reads 2 because the finish, which
        // runs in the same move, marks it once more, and this keeps the task from ending twice.
        EXPECT_EQ(bath->hairDirtRemoved[k], k == 5 ? 2 : 1);
        EXPECT_EQ(bath->hairDirtMain->opacity(), opacities[k]);
        EXPECT_EQ(fully_finished_tool[kTaskHair], k == 5 ? 1 : 0);
    }
    const auto heard = startedEffects();
    EXPECT_EQ(count(heard, "comb.ogg"), 6);
    EXPECT_EQ(voiceLines(heard), 1);
    driver.advance(0.3);
    for (ZebImage* piece : bath->hairDirt) EXPECT_LE(piece->positionX(), BathView::atX(-20000));
    // One more move through clean hair, with the earlier sounds already read out: a second voice
    // line here would mean the finish had run again.
    move(300, 800);
    EXPECT_EQ(voiceLines(startedEffects()), 0) << "finished once";
}

TEST_F(BathTest, ThePieceAlreadyFallingIsSkippedForTheNextOneUnderTheFinger) {
    openPanel();
    pressTool(kToolComb);
    move(500, 700);
    // (245, 760) lies on pieces 1 and 2. Two moves in one frame: the first piece is still there,
    // falling, when the second move comes.
    driver.move(1, designPoint(245, 760));
    // driver.move is called directly, with no frame in between, so the falling piece has not moved
    // yet and still lies under the finger. The mark in hairDirtRemoved, not its position, must
    // make the comb pass on to piece 2.
    driver.move(1, designPoint(245, 760));
    driver.frame();
    EXPECT_EQ(bath->hairDirtRemoved[0], 1);
    EXPECT_EQ(bath->hairDirtRemoved[1], 1);
    EXPECT_EQ(count(startedEffects(), "comb.ogg"), 2);
    driver.move(1, designPoint(245, 760));
    driver.frame();
    EXPECT_EQ(count(startedEffects(), "comb.ogg"), 0) << "nothing left under the finger";
}

// Tweezers ---------------------------------------------------------------------------------------------

struct GrabCase {
    const char* name;
    engine::Vec2 off;  // design offset of the finger from the thorn
    bool grabbed;
};

class ThornGrab : public BathTest, public ::testing::WithParamInterface<GrabCase> {};

// Every row starts with a fresh bath, and its first move both brings the tweezers out and tries
// the grab. The thorn is the second one, which the code calls 2 in heldIndex but keeps at index 1
// of the arrays.
TEST_P(ThornGrab, TheTweezersCloseOnlySlightlyLeftOfAndAroundAThorn) {
    const GrabCase& c = GetParam();
    const engine::Vec2 thorn{410, 450};
    openPanel();
    pressTool(kToolThornTweezers);
    move(thorn.x + c.off.x, thorn.y + c.off.y);
    EXPECT_EQ(bath->holdingItem, c.grabbed ? 1 : 0);
    // A grabbed thorn is parked at once, because what is seen in the tweezers from then on is a
    // separate held picture.
    EXPECT_EQ(parked(bath->thorns[1]), c.grabbed);
    if (c.grabbed) {
        EXPECT_EQ(bath->heldIndex, 2);
        EXPECT_EQ(bath->tweezers2Use->pictureName(), "Pluckr2-Use-1.png");
        EXPECT_FALSE(bath->thornHints[1]->isVisible());
    }
}

// The window is x - 50 to x - 20 and y - 40 to y + 20, bounds excluded.
const GrabCase kGrabCases[] = {
    {"35 left 10 below", {-35, -10}, true}, {"49 left", {-49, 0}, true},     {"21 left", {-21, 0}, true},
    {"39 below", {-35, -39}, true},          {"19 above", {-35, 19}, true},   {"51 left", {-51, 0}, false},
    {"19 left", {-19, 0}, false},            {"41 below", {-35, -41}, false}, {"21 above", {-35, 21}, false},
    {"on the thorn", {0, 0}, false},
};

// The rows come in pairs one unit to either side of each bound: 49 left is inside since -50 < -49
// < -20, while 51 left and 19 left are out.
INSTANTIATE_TEST_SUITE_P(Fingers, ThornGrab, ::testing::ValuesIn(kGrabCases), gametest::ByName());

TEST_F(BathTest, ThePlateTakesTheInsectsAndTheLastOneEndsTheBuzzing) {
    openPanel();
    pressTool(kToolInsectTweezers);
    move(500, 700);
    const auto first = startedEffects();
    EXPECT_EQ(count(first, "get rid of them.ogg"), 1);
    // The buzzing is started three times under one file name, so stopping it means ending three
    // loops; a single one left over would fail the final check.
    EXPECT_EQ(count(first, "insect 2.ogg"), 3);
    EXPECT_EQ(loopsPlaying().size(), 3u);
    for (ZebImage* hint : bath->insectHints) EXPECT_TRUE(hint->isVisible());
    const auto grabs = insectGrabs();
    for (size_t k = 0; k < grabs.size(); ++k) {
        move(grabs[k].x, grabs[k].y);
        ASSERT_EQ(bath->holdingItem, 1);
        // The plate waits off the screen and comes in once something is held; after 0.6 s it has
        // reached its place.
        driver.advance(0.6);
        expectNear(bath->handPlate->position(), designPoint(100, 600));
        move(180, 600);  // just outside the plate
        EXPECT_EQ(bath->holdingItem, 1);
        // The held insect rides at an offset of 50 right and 40 up from the finger: 180 + 50 = 230
        // and 600 + 40 = 640.
        expectNear(bath->heldItem->position(), designPoint(230, 640));
        move(120, 600);
        EXPECT_EQ(bath->holdingItem, 0);
        EXPECT_EQ(fully_finished_tool[kTaskInsects], k == 2 ? 1 : 0);
        // Lets the drop finish before the next insect is grabbed, so that each round starts from
        // the same state.
        driver.advance(0.9);
    }
    EXPECT_TRUE(loopsPlaying().empty());
    EXPECT_EQ(voiceLines(startedEffects()), 1);
    up(120, 600);
}

TEST_F(BathTest, LettingGoWhileHoldingTheLastInsectDropsItAndFinishesTheTask) {
    openPanel();
    pressTool(kToolInsectTweezers);
    const auto grabs = insectGrabs();
    for (int k = 0; k < 2; ++k) {
        move(grabs[k].x, grabs[k].y);
        driver.advance(0.6);
        move(120, 600);
        driver.advance(0.9);
    }
    move(grabs[2].x, grabs[2].y);
    ASSERT_EQ(bath->holdingItem, 1);
    // Clears the sounds of the first two insects, so the one voice line counted below belongs to
    // the release.
    startedEffects();
    // The finger lifts at the grab point, far from the plate. A release in the air counts like a
    // delivery, otherwise the insect would be gone from the kid and the task could never be
    // finished.
    up(grabs[2].x, grabs[2].y);
    EXPECT_EQ(fully_finished_tool[kTaskInsects], 1);
    EXPECT_EQ(bath->holdingItem, 0);
    EXPECT_EQ(voiceLines(startedEffects()), 1);
    EXPECT_TRUE(loopsPlaying().empty());
    EXPECT_EQ(bath->tweezers1Use->pictureName(), "Pluckr1-Use-2.png");
    for (ZebImage* insect : bath->insects) EXPECT_EQ(insect->fetchRunAction(), 0u) << "no more jumping";
    driver.advance(0.6);
    EXPECT_LE(bath->heldItem->positionX(), BathView::atX(-20000)) << "it fell off the screen";
}

TEST_F(BathTest, LettingGoWithAnInsectBeforeTheLastCountsItButLeavesTheTaskOpen) {
    openPanel();
    pressTool(kToolInsectTweezers);
    move(insectGrabs()[0].x, insectGrabs()[0].y);
    // The same release with two insects still on the kid: this one is used up, but the task's flag
    // has to wait for the others.
    up(insectGrabs()[0].x, insectGrabs()[0].y);
    EXPECT_TRUE(parked(bath->insects[0]));
    EXPECT_EQ(fully_finished_tool[kTaskInsects], 0);
    EXPECT_TRUE(loopsPlaying().empty()) << "putting the tweezers back stops the buzzing";
    for (ZebImage* hint : bath->insectHints) EXPECT_FALSE(hint->isVisible());
}

TEST_F(BathTest, TheThornVoicePlaysOncePerSceneAndItHurtsOncePerDrag) {
    openPanel();
    for (int drags = 0; drags < 2; ++drags) {
        SCOPED_TRACE(drags);
        pressTool(kToolThornTweezers);
        const auto grabs = thornGrabs();
        // Two thorns in each drag: 0 and 1 in the first, 2 and 3 in the second. The fifth is left
        // over, so the task is still open after the loop.
        for (int k = 2 * drags; k < 2 * drags + 2; ++k) {
            move(grabs[k].x, grabs[k].y);
            driver.advance(0.6);
            move(120, 600);
            driver.advance(0.9);
        }
        up(120, 600);
        driver.advance(0.6);
        const auto heard = startedEffects();
        // Two voices with different memories: the plea is remembered for as long as the scene
        // lives, while the cry is armed again at each new pick-up and so comes once for the two
        // thorns of a drag.
        EXPECT_EQ(count(heard, "remove the throns plz.ogg"), drags == 0 ? 1 : 0);
        EXPECT_EQ(count(heard, "it hurts.ogg"), 1);
        EXPECT_EQ(count(heard, "twizzer.ogg"), 2);
    }
    EXPECT_EQ(fully_finished_tool[kTaskThorns], 0);
    // The remaining thorn closes the task, which shows that thorns plucked in separate drags add
    // up.
    pluckAll(kToolThornTweezers, {thornGrabs()[4]});
    EXPECT_EQ(fully_finished_tool[kTaskThorns], 1);
}

// Soap and sponge ----------------------------------------------------------------------------------

TEST_F(BathTest, TheSoapLeavesBubblesPlaysItsBurstOnceAndPointsAtTheShower) {
    openPanel();
    pressTool(kToolSoap);
    move(500, 700);
    // Set when the soap comes out over a dirty head. It marks that scrubbing can still end in a
    // burst; with a clean head it stays 0.
    EXPECT_EQ(bath->soapWorkPending, 1);
    expectNear(bath->handIndicator->position(), designPoint(200, 590));
    for (engine::Vec2 p : soapSpots()) move(p.x, p.y);
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(bath->soapBubbles[k]->isVisible());
    auto heard = startedEffects();
    EXPECT_EQ(count(heard, "Soap.ogg"), 1);
    EXPECT_EQ(count(heard, "Partical.ogg"), 1);
    EXPECT_EQ(voiceLines(heard), 0) << "the scrubbing's burst has no voice";
    EXPECT_TRUE(loopsPlaying().empty());
    // The finish waits for spots parked at exactly design x 20000. Moving the last one on to 21000
    // makes that test fail from then on, so further moves bring no second burst.
    EXPECT_EQ(bath->soapDirt[3]->positionX(), BathView::atX(21000)) << "disarmed";
    move(340, 650);
    EXPECT_EQ(count(startedEffects(), "Partical.ogg"), 0);
    up(340, 650);
    // The task is not over with the scrubbing. Putting the soap back with bubbles on the head
    // changes the stage, and the hand then points to the shower that has to rinse them off.
    EXPECT_EQ(bath->bathStage, kStageBubbles);
    EXPECT_FALSE(bath->handIndicator->isFlipX());
    expectNear(bath->handIndicator->position(), designPoint(460, 980));
}

TEST_F(BathTest, TheSoapPutBackWithoutBubblesLeavesTheStageAndSendsTheHandAway) {
    openPanel();
    // Soaps a point away from the head. No bubble appears, so there is nothing to rinse: the stage
    // must stay, and the hand goes far off the screen instead of to the shower.
    useTool(kToolSoap, {{600, 200}});
    EXPECT_EQ(bath->bathStage, kStagePanel);
    expectNear(bath->handIndicator->position(), designPoint(46000, 98000));
}

TEST_F(BathTest, TheSoapPickedAfterTheHeadIsCleanDoesNothing) {
    openPanel();
    // The head's four spots gone while the task is still open.
    for (ZebImage* spot : bath->soapDirt) BathView::park(spot);
    // With the spots already parked there is no work left, though the flag still says the task is
    // open. The soap has to judge by the spots when it is picked.
    pressTool(kToolSoap);
    move(500, 700);
    EXPECT_EQ(bath->soapWorkPending, 0);
    move(310, 610);  // on a bubble's place
    EXPECT_FALSE(bath->soapBubbles[4]->isVisible());
    EXPECT_TRUE(loopsPlaying().empty());
    up(310, 610);
    EXPECT_EQ(bath->bathStage, kStagePanel);
}

TEST_F(BathTest, TheSpongeScrubsEverySpotUnderItAndKeepsScrubbingUntilPutBack) {
    openPanel();
    pressTool(kToolSponge);
    move(500, 700);
    for (ZebImage* hint : bath->spongeHints) EXPECT_TRUE(hint->isVisible());
    for (engine::Vec2 p : spongeSpots()) move(p.x, p.y);
    for (int k = 0; k < 9; ++k) {
        EXPECT_TRUE(bath->spongeBubbles[k]->isVisible());
        EXPECT_FALSE(bath->spongeHints[k]->isVisible());
    }
    const auto heard = startedEffects();
    EXPECT_EQ(count(heard, "scrubber.ogg"), 1);
    EXPECT_EQ(count(heard, "Partical.ogg"), 1);
    // Here the sponge differs from the soap, whose loop ends with its burst: scrubbing goes on
    // sounding until the finger lifts.
    EXPECT_EQ(loopsPlaying(), std::vector<std::string>{"scrubber.ogg"}) << "the burst does not stop it";
    // The same guard as with the soap: the ninth spot stands at 21000 instead of 20000, so the
    // finish cannot match again during this drag.
    EXPECT_EQ(bath->spongeDirt[8]->positionX(), BathView::atX(21000));
    up(370, 230);
    EXPECT_TRUE(loopsPlaying().empty());
    EXPECT_EQ(bath->bathStage, kStageBubbles);
}

struct ClearCase {
    const char* name;
    int tool;
    bool clearsSoap, clearsSponge;
};

class BubbleClearing : public BathTest, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(BubbleClearing, CombAndTweezersClearLeftOverBubblesTheSoapAndSpongeOnlyEachOthers) {
    const ClearCase& c = GetParam();
    openPanel();
    // The argument says whether to hide, so false shows the bubble. One of each kind is shown by
    // hand, as if left over from an earlier scrub.
    bath->soapBubbles[0]->applyHidden(false);
    bath->spongeBubbles[0]->applyHidden(false);
    pressTool(c.tool);
    // Clearing happens as the tool comes out. The point lies away from the dirt, so the soap or
    // sponge adds no bubbles of its own that would blur the result.
    move(620, 100);
    EXPECT_EQ(bath->soapBubbles[0]->isVisible(), !c.clearsSoap);
    EXPECT_EQ(bath->spongeBubbles[0]->isVisible(), !c.clearsSponge);
}

// The soap and the sponge each spare their own bubbles, since those still count towards their
// work, and the cream tube clears neither kind.
const ClearCase kClearCases[] = {
    {"the comb", kToolComb, true, true},         {"the insect tweezers", kToolInsectTweezers, true, true},
    {"the thorn tweezers", kToolThornTweezers, true, true}, {"the soap", kToolSoap, false, true},
    {"the sponge", kToolSponge, true, false},    {"the cream tube", kToolTube, false, false},
};

INSTANTIATE_TEST_SUITE_P(Tools, BubbleClearing, ::testing::ValuesIn(kClearCases), gametest::ByName());

// Ice and cream ----------------------------------------------------------------------------------

TEST_F(BathTest, TheBumpTakesFiftyMovesOfIceAndMovesElsewhereDoNothing) {
    openPanel();
    showPageTwo();
    pressTool(kToolIceCube);
    move(600, 300);
    EXPECT_TRUE(bath->iceHint->isVisible());
    EXPECT_EQ(count(startedEffects(), "ice.ogg"), 1);
    move(400, 300);  // off the bump
    EXPECT_EQ(bath->iceInjury->opacity(), 255);
    // Each move over the bump takes 5 from its opacity: 49 * 5 = 245, and 255 - 245 = 10. The
    // moves before, off the bump, must not have counted.
    for (int i = 0; i < 49; ++i) move(i % 2 ? 250 : 252, 580);
    EXPECT_EQ(bath->iceInjury->opacity(), 10);
    EXPECT_EQ(fully_finished_tool[kTaskIce], 0);
    EXPECT_EQ(loopsPlaying(), std::vector<std::string>{"ice_sfx.ogg"});
    EXPECT_FALSE(bath->iceHint->isVisible());
    move(250, 580);
    // The fiftieth move would leave 5 by subtraction alone; the finish brings it down to 0 and
    // ends the task.
    EXPECT_EQ(bath->iceInjury->opacity(), 0);
    EXPECT_EQ(fully_finished_tool[kTaskIce], 1);
    EXPECT_TRUE(loopsPlaying().empty());
    const auto heard = startedEffects();
    EXPECT_EQ(count(heard, "Partical.ogg"), 1);
    EXPECT_EQ(voiceLines(heard), 0);
    up(250, 580);
}

TEST_F(BathTest, LettingGoOfTheIceHalfWayStopsItsSoundAndKeepsTheBumpWhereItWas) {
    openPanel();
    showPageTwo();
    pressTool(kToolIcePlate);
    // The move that brings the ice out lands on the bump and counts as well, so ten moves give 255
    // - 50 = 205.
    for (int i = 0; i < 10; ++i) move(250, i % 2 ? 580 : 582);
    EXPECT_EQ(bath->iceInjury->opacity(), 205);
    up(250, 580);
    EXPECT_TRUE(loopsPlaying().empty());
    EXPECT_FALSE(bath->iceHint->isVisible());
    driver.advance(0.6);
    pressTool(kToolIcePlate);
    // The bump goes on from 205: 39 * 5 = 195 leaves 10, so the task is still open until the next
    // move. Were the opacity reset at the lift, fifty moves would be needed again.
    for (int i = 0; i < 39; ++i) move(250, i % 2 ? 580 : 582);
    EXPECT_EQ(fully_finished_tool[kTaskIce], 0);
    move(250, 580);
    EXPECT_EQ(fully_finished_tool[kTaskIce], 1) << "the 40th move more finishes it";
    up(250, 580);
}

TEST_F(BathTest, EachCutTakesOneCreamOnly) {
    openPanel();
    showPageTwo();
    pressTool(kToolTube);
    move(600, 100);
    for (ZebImage* hint : bath->tubeHints) EXPECT_TRUE(hint->isVisible());
    move(260, 455);
    // Still on the same cut, two units further. A slow finger gives many such moves, and they must
    // not press out more cream.
    move(262, 455);
    EXPECT_EQ(bath->creamCount, 1);
    EXPECT_EQ(count(startedEffects(), "tube drop press.ogg"), 1);
    // After the fade nothing is left to see on the cut, so the move that follows checks that the
    // cut is remembered by its mark and not by what is visible.
    driver.advance(1.2);  // the cream and the cut have faded
    move(260, 455);
    EXPECT_EQ(bath->creamCount, 1) << "a faded cream stays marked";
    for (engine::Vec2 p : {engine::Vec2{320, 340}, {300, 185}, {360, 230}}) move(p.x, p.y);
    EXPECT_EQ(fully_finished_tool[kTaskCream], 1);
    // Four cuts, yet the count is 5: the finish adds one to the four creams, so that a count of
    // exactly 4 cannot end the task a second time.
    EXPECT_EQ(bath->creamCount, 5);
    EXPECT_EQ(voiceLines(startedEffects()), 1);
    up(360, 230);
    for (ZebImage* hint : bath->tubeHints) EXPECT_FALSE(hint->isVisible());
    EXPECT_FLOAT_EQ(bath->toolTip->scaleX(), Layout::scaleX());
}

}  // namespace
