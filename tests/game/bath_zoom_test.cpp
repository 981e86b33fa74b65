// The close-ups: the ear cleaner, the nail cutter and the tooth brush open their zoom view on
// the move that reaches their spot, work there with a new touch, and close when done.

#include "bath_fixture.h"

namespace {

using bathtest::BathTest;
using bathtest::expectNear;

// One tool's way into its view. The two points lie one design unit apart on one axis, so a case
// pins the exact edge: for the ear x 250 stays on the panel and x 249 opens the view.
struct ZoomCase {
    const char* name;
    BathToolButton tool;
    engine::Vec2 outside, inside;  // design points just out of and inside the target area
    int stage;
    // A pointer to member lets the static table name a layer before a BathView exists; the test
    // reads it through the fixture's view as bath->*c.layer.
    ZebLayer* BathView::*layer;
    const char* line;
    engine::Vec2 magnifier;
};

class ZoomOpening : public BathTest, public ::testing::WithParamInterface<ZoomCase> {};

// The finger goes down on the tool's button and never lifts until the view is open, so the opening
// is tied to the move itself and not to a release.
TEST_P(ZoomOpening, EachZoomViewOpensOnTheMoveThatEntersItsSpot) {
    const ZoomCase& c = GetParam();
    openPanel();
    pressTool(c.tool);
    move(c.outside.x, c.outside.y);
    EXPECT_EQ(bath->bathStage, kStagePanel);
    EXPECT_FLOAT_EQ((bath->*c.layer)->scaleX(), 0);
    // Reading the started effects also empties the list, so the count below covers just the move
    // that enters the spot.
    startedEffects();
    move(c.inside.x, c.inside.y);
    EXPECT_EQ(bath->bathStage, c.stage);
    // Zero means no tool is held: the opening takes the tool from the finger while the finger is
    // still down.
    EXPECT_EQ(bath->pickedTool, 0);
    EXPECT_FLOAT_EQ((bath->*c.layer)->scaleX(), 1);
    EXPECT_FLOAT_EQ((bath->*c.layer)->scaleY(), 1);
    expectNear(bath->magnifier->position(), designPoint(c.magnifier.x, c.magnifier.y));
    EXPECT_FLOAT_EQ(bath->magnifier->scale(), Layout::baseScale());
    EXPECT_EQ(count(startedEffects(), c.line), 1);
    // Tools are numbered from 1 and the menus from 0, hence the minus one.
    EXPECT_TRUE(bath->toolMenus[c.tool - 1]->isVisible()) << "its button is back on the panel";
    EXPECT_TRUE(parked(bath->handIndicator));
    // Lifting this finger puts nothing back: the tool waits in the view.
    up(c.inside.x, c.inside.y);
    driver.advance(0.6);
    EXPECT_EQ(bath->bathStage, c.stage);
    EXPECT_TRUE(bath->isTouchEnabled());
}

const ZoomCase kZoomCases[] = {
    {"the ear", kToolEarStick, {250, 635}, {249, 635}, kStageEarZoom, &BathView::earLayer,
     "auch there is dirt in my ear also.ogg", {384, 505}},
    {"the nails", kToolNailCutter, {200, 460}, {200, 459}, kStageNailZoom, &BathView::nailLayer,
     "my nails are grown bigger.ogg", {384, 530}},
    {"the teeth", kToolToothBrush, {345, 540}, {345, 541}, kStageTeethZoom, &BathView::teethLayer, "brushing time.ogg",
     {384, 530}},
};

INSTANTIATE_TEST_SUITE_P(Spots, ZoomOpening, ::testing::ValuesIn(kZoomCases), gametest::ByName());

TEST_F(BathTest, TheEarNeedsANewTouchOnTheStickAndFiftyMovesASpot) {
    openPanel();
    pressTool(kToolEarStick);
    move(200, 635);
    // Still the same finger: its moves clean nothing.
    move(255, 530);
    // Full opacity means untouched dirt. The finger that opened the view has just passed over this
    // spot.
    EXPECT_EQ(bath->earDust[0]->opacity(), 255);
    up(255, 530);
    // The stick rests where the view opened, not where the finger was lifted.
    expectNear(bath->earStickUse->position(), designPoint(200, 635));
    // Twice the usual scale while the view is open; closing must bring it back to once.
    EXPECT_FLOAT_EQ(bath->earStickUse->scaleX(), 2 * Layout::scaleX());

    // A touch beside the stick, or on the shower button, does nothing.
    for (engine::Vec2 p : {engine::Vec2{500, 200}, engine::Vec2{330, 1000}}) {
        down(p.x, p.y);
        move(255, 530);
        up(255, 530);
        EXPECT_EQ(bath->earDust[0]->opacity(), 255);
        expectNear(bath->earStickUse->position(), designPoint(200, 635));
    }
    EXPECT_TRUE(loopsPlaying().empty());

    // On the stick: the tip rubs the first spot, 5 a move.
    down(200, 635);
    move(255, 530);
    EXPECT_EQ(loopsPlaying(), std::vector<std::string>{"Ear Buds.ogg"});
    // Counting starts at 1 because the move above was the first rub. Swinging x between 255 and
    // 257 gives each move a real change of place while the tip stays on the spot.
    for (int i = 1; i < 49; ++i) move(i % 2 ? 257 : 255, 530);
    // 49 moves at 5 each: 255 - 245 = 10.
    EXPECT_EQ(bath->earDust[0]->opacity(), 10);
    EXPECT_FALSE(parked(bath->earDust[0]));
    // The fiftieth move takes 10 down to 5, and at that point the spot is parked and its opacity
    // set to 0 instead of fading on to nothing.
    move(255, 530);
    EXPECT_TRUE(parked(bath->earDust[0]));
    EXPECT_EQ(bath->earDust[0]->opacity(), 0);
    up(255, 530);
    EXPECT_TRUE(loopsPlaying().empty()) << "the rubbing stops with the finger";
    EXPECT_EQ(bath->bathStage, kStageEarZoom);

    // The other three, and the view closes at once with the task done.
    down(255, 530);
    // The stick was left at (255, 530), so the touch above has to start there to pick it up again.
    move(365, 380);
    EXPECT_EQ(loopsPlaying(), std::vector<std::string>{"Ear Buds.ogg"}) << "and starts with the next drag";
    up(365, 380);
    for (engine::Vec2 s : {engine::Vec2{365, 380}, {515, 380}, {515, 650}}) {
        // The first drag starts from the stick's present position so that it catches it, then
        // carries it to the spot. The second stays within 2 design units for a whole second, which
        // gives the spot its fifty moves. Unlike down and move, the driver takes converted points.
        driver.drag(bath->earStickUse->position(), designPoint(s.x, s.y), 0.2);
        driver.drag(designPoint(s.x, s.y), designPoint(s.x + 2, s.y), 1);
    }
    EXPECT_EQ(fully_finished_tool[kTaskEar], 1);
    EXPECT_EQ(bath->bathStage, kStagePanel);
    EXPECT_TRUE(parked(bath->earStickUse));
    EXPECT_FLOAT_EQ(bath->earStickUse->scaleX(), Layout::scaleX());
    // The stage changes at once, but the layer and the magnifier need this time to shrink to
    // nothing.
    driver.advance(0.4);
    EXPECT_FLOAT_EQ(bath->earLayer->scaleX(), 0);
    EXPECT_FLOAT_EQ(bath->magnifier->scaleX(), 0);
}

TEST_F(BathTest, EachNailIsCutByOnePassAndTheViewClosesASecondAfterTheLast) {
    openPanel();
    pressTool(kToolNailCutter);
    move(200, 420);
    up(200, 420);
    // The cutter waits at a fixed place in the view, whatever point the finger opened it from.
    expectNear(bath->nailCutterUse->position(), designPoint(384, 512));
    EXPECT_TRUE(parked(bath->nailCutterBefore));
    // One end point for each nail, in the order of bigNails and cutNails.
    const engine::Vec2 passes[] = {{145, 500}, {345, 330}, {470, 355}, {550, 420}, {595, 510}};
    engine::Vec2 cutter{384, 512};
    for (int k = 0; k < 5; ++k) {
        // Each pass must start where the last one left the cutter, or the touch would miss it.
        down(cutter.x, cutter.y);
        move(passes[k].x, passes[k].y);
        EXPECT_TRUE(parked(bath->bigNails[k]));
        EXPECT_TRUE(bath->cutNails[k]->isVisible());
        EXPECT_EQ(count(startedEffects(), "nail cut.ogg"), 1);
        up(passes[k].x, passes[k].y);
        driver.advance(0.5);  // the tip has fallen away
        cutter = passes[k];
    }
    // The last cut blocks the view until it closes, so the touch that follows cannot cut again.
    EXPECT_EQ(bath->bathStage, kStageBusy);
    EXPECT_EQ(fully_finished_tool[kTaskNails], 0) << "set when the view closes";
    down(595, 510);
    move(145, 500);  // back over the first tip: it has fallen
    up(145, 500);
    EXPECT_EQ(count(startedEffects(), "nail cut.ogg"), 0);
    // Together with the 0.5 seconds after the last cut this makes 1.1, just past the one second
    // delay.
    driver.advance(0.6);
    EXPECT_EQ(fully_finished_tool[kTaskNails], 1);
    EXPECT_EQ(bath->bathStage, kStagePanel);
    EXPECT_TRUE(parked(bath->nailCutterUse));
}

TEST_F(BathTest, BrushingOffTheTeethSilencesTheEffectsButStillFoams) {
    openPanel();
    pressTool(kToolToothBrush);
    move(345, 575);
    up(345, 575);
    expectNear(bath->brushUse->position(), designPoint(384, 700));
    down(384, 700);
    move(400, 570);  // on the teeth
    EXPECT_EQ(loopsPlaying(), std::vector<std::string>{"teeth brush.ogg"});
    // Right of the teeth, yet the tip (20 left and 50 above the finger) is on the top row's last foam.
    move(660, 570);
    // The sound follows the finger and the foam follows the tip: the finger at (660, 570) is off
    // the teeth, while the tip at (640, 620) still reaches the foam.
    EXPECT_TRUE(loopsPlaying().empty());
    // The flag has to be cleared with the loop, so that the next move onto the teeth can start the
    // sound again.
    EXPECT_EQ(bath->dragSoundStarted, 0);
    EXPECT_TRUE(bath->toothBubbles[14]->isVisible());
    move(400, 570);
    EXPECT_EQ(loopsPlaying(), std::vector<std::string>{"teeth brush.ogg"});
    up(400, 570);
    EXPECT_TRUE(loopsPlaying().empty());
}

TEST_F(BathTest, ThirtyFoamsCleanTheTeethAndTheViewClosesTwoSecondsLater) {
    openPanel();
    teethAll();
    EXPECT_EQ(fully_finished_tool[kTaskTeeth], 1);
    // The counter ends one above the thirty foams.
    EXPECT_EQ(bath->teethBubbleCount, 31);
    // The same node gets a new picture, so dirtyTeeth is also what shows the clean teeth.
    EXPECT_EQ(bath->dirtyTeeth->pictureName(), "Clean-Teeth.png");
    EXPECT_EQ(bath->bathStage, kStagePanel);
    EXPECT_TRUE(parked(bath->brushUse));
    EXPECT_TRUE(loopsPlaying().empty());
    for (ZebImage* bubble : bath->toothBubbles) EXPECT_EQ(bubble->opacity(), 0);
}

TEST_F(BathTest, AFinishedZoomToolNoLongerOpensItsView) {
    openPanel({kTaskEar});
    pressTool(kToolEarStick);
    // This point opens the ear view while the task is open; here it is done beforehand, so the
    // stage stays on the panel.
    move(200, 635);
    EXPECT_EQ(bath->bathStage, kStagePanel);
    EXPECT_FLOAT_EQ(bath->earLayer->scaleX(), 0);
    up(200, 635);
    driver.advance(0.6);
    EXPECT_TRUE(parked(bath->earStickUse));
}

TEST_F(BathTest, PanelTouchesDuringAZoomViewDoNothingThere) {
    openPanel();
    pressTool(kToolNailCutter);
    move(200, 420);
    up(200, 420);
    // The checks below mean nothing unless the nail view is really open, so the test stops here
    // otherwise.
    ASSERT_EQ(bath->bathStage, kStageNailZoom);
    pressTool(kToolToothBrush);
    move(345, 575);
    up(345, 575);
    EXPECT_EQ(bath->bathStage, kStageNailZoom);
    EXPECT_FLOAT_EQ(bath->teethLayer->scaleX(), 0);
    // A picked tool would have hidden its button, so a visible one shows that the press was not
    // taken.
    EXPECT_TRUE(bath->toolMenus[kToolToothBrush - 1]->isVisible());
}

}  // namespace
