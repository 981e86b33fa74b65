// The bath's tool panel: the tool table, paging, and the pick-up, put-back and task-finished
// effect that every tool shares.
#include "BathToolPanel.h"

#include <iterator>
#include <span>

#include "BathView.h"
#include "GameState.h"
#include "ZebActions.h"
#include "ZebBeganMenu2.h"
#include "ZebButton.h"
#include "ZebButtonImage.h"
#include "ZebImage.h"
#include "ZebSound.h"
#include "ZebTimer.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"

namespace {

constexpr const char* kClick = "tool_pickup.ogg";
constexpr float kFlightSeconds = 0.5f;

}  // namespace

const BathTool& BathView::tool(int n) {
    using B = BathView;
    static const BathTool table[] = {
        {.number = kToolComb, .button = "Comb-Button.png", .page = 1, .offsetFromTop = 235, .fit = Fit::Base,
         .inHand = &B::combUse, .putBackTarget = {670, 780}, .entry = kTaskHair, .menuInUse = kToolComb,
         .recordedAs = kToolComb, .clears = BubbleClear::Both, .firstMove = &B::combFirstMove, .follow = &B::combFollow,
         .work = &B::combWork},
        {.number = kToolInsectTweezers, .button = "Pluckr1-Button.png", .page = 1, .offsetFromTop = 360,
         .fit = Fit::PerAxis, .inHand = &B::tweezers1Use, .putBackTarget = {650, 660}, .entry = kTaskInsects,
         .menuInUse = kToolInsectTweezers, .recordedAs = kToolInsectTweezers, .clears = BubbleClear::Both,
         .firstMove = &B::tweezers1FirstMove, .work = &B::tweezers1Work, .putBack = &B::tweezers1PutBack},
        {.number = kToolThornTweezers, .button = "Pluckr2-Button.png", .page = 1, .offsetFromTop = 490,
         .fit = Fit::Base, .inHand = &B::tweezers2Use, .putBackTarget = {650, 530}, .entry = kTaskThorns,
         .menuInUse = kToolThornTweezers, .recordedAs = kToolThornTweezers, .clears = BubbleClear::Both,
         .firstMove = &B::tweezers2FirstMove, .work = &B::tweezers2Work, .putBack = &B::tweezers2PutBack},
        {.number = kToolSoap, .button = "Soap-Button.png", .page = 1, .offsetFromTop = 620, .fit = Fit::PerAxis,
         .inHand = &B::soapUse, .putBackTarget = {650, 400}, .entry = kTaskSoap, .menuInUse = kToolSoap,
         .recordedAs = kToolSoap, .clears = BubbleClear::Sponge, .firstMove = &B::soapFirstMove, .work = &B::soapWork,
         .putBack = &B::soapPutBack},
        {.number = kToolSponge, .button = "Spanch-Button.png", .page = 1, .offsetFromTop = 750, .fit = Fit::Base,
         .inHand = &B::spongeUse, .putBackTarget = {650, 280}, .entry = kTaskSponge, .menuInUse = kToolSponge,
         .recordedAs = kToolSponge, .clears = BubbleClear::Soap, .work = &B::spongeWork, .putBack = &B::spongePutBack},
        // Both ice buttons pick the ice; only the cube on the plate leaves the panel.
        {.number = kToolIcePlate, .button = "ICE_PLATE.png", .page = 2, .offsetFromTop = 250, .fit = Fit::PerAxis,
         .inHand = &B::iceUse, .putBackTarget = {650, 780}, .entry = kTaskIce, .menuInUse = kToolIceCube,
         .recordedAs = kToolIcePlate, .clears = BubbleClear::None, .firstMove = &B::iceFirstMove, .work = &B::iceWork,
         .putBack = &B::icePutBack},
        {.number = kToolIceCube, .button = "ICE_in_plate.png", .page = 2, .offsetFromTop = 240, .fit = Fit::PerAxis,
         .inHand = &B::iceUse, .putBackTarget = {650, 780}, .entry = kTaskIce, .menuInUse = kToolIceCube,
         .recordedAs = kToolIcePlate, .clears = BubbleClear::None, .firstMove = &B::iceFirstMove, .work = &B::iceWork,
         .putBack = &B::icePutBack},
        {.number = kToolTube, .button = "Tube-Button.png", .page = 2, .offsetFromTop = 350, .fit = Fit::Base,
         .inHand = &B::tubeUse, .putBackTarget = {650, 680}, .entry = kTaskCream, .menuInUse = kToolTube,
         .recordedAs = kToolTube, .clears = BubbleClear::None, .firstMove = &B::tubeFirstMove, .follow = &B::tubeFollow,
         .work = &B::tubeWork, .putBack = &B::tubePutBack},
        {.number = kToolEarStick, .button = "Ear-Cleaner-Stick-Button.png", .page = 2, .offsetFromTop = 510,
         .fit = Fit::PerAxis, .inHand = &B::earStickUse, .putBackTarget = {650, 540}, .entry = kTaskEar,
         .menuInUse = kToolEarStick, .recordedAs = kToolEarStick, .clears = BubbleClear::None,
         .firstMove = &B::earFirstMove, .work = &B::earWork},
        {.number = kToolNailCutter, .button = "Nial-Cutter-Button.png", .page = 2, .offsetFromTop = 620,
         .fit = Fit::Base, .inHand = &B::nailCutterBefore, .putBackTarget = {650, 400}, .entry = kTaskNails,
         .menuInUse = kToolNailCutter, .recordedAs = kToolNailCutter, .clears = BubbleClear::None,
         .firstMove = &B::nailFirstMove, .work = &B::nailWork},
        {.number = kToolToothBrush, .button = "Tooth-Brushing-Button.png", .page = 2, .offsetFromTop = 740,
         .fit = Fit::PerAxis, .inHand = &B::toothBrushBefore, .putBackTarget = {650, 270}, .entry = kTaskTeeth,
         .menuInUse = kToolToothBrush, .recordedAs = kToolToothBrush, .clears = BubbleClear::None,
         .firstMove = &B::brushFirstMove, .work = &B::brushWork},
    };
    static_assert(std::size(table) == kToolCount, "one row per tool button");
    if (n < 1 || n > kToolCount) {
        engine::log("BathView::tool: no tool %d; the comb's row is used", n);
        n = 1;
    }
    return table[n - 1];
}

int BathView::fetch_tool_tag(ZebButtonImage* item) {
    const int n = item ? item->fetchTag() - kToolTagBase : 0;
    // Only the panel in use hands out tools. A button tapped while the panel slides in, while
    // bubbles wait for the shower or during a close-up would stay picked, and the next drag
    // anywhere on the kid would pull that tool out of the panel.
    if (bathStage != kStagePanel) return 0;
    // Nor while the bath does not hear touches (a tool flying back, a rinse): it would never see
    // this finger move or lift, and the tool would stay picked for the next drag.
    if (!isTouchEnabled()) return 0;
    // A second finger on a button while a tool is out of the panel changes nothing: taking the
    // new one would leave the tool in the hand lying where it is, its button gone for good.
    if (pickedTool >= 1 && pickedTool <= kToolCount && !menuInUse(tool(pickedTool))->isVisible()) return pickedTool;
    pickedTool = n >= 1 && n <= kToolCount ? n : 0;
    return pickedTool;
}

ZebBeganMenu2* BathView::menuInUse(const BathTool& row) const { return toolMenus[row.menuInUse - 1]; }

// Paging -----------------------------------------------------------------------------------------

namespace {

/// The other page's menus are only shrunk to nothing: neither hidden nor disabled.
void showPage(ZebBeganMenu2* const* menus, int page) {
    for (int n = 1; n <= kToolCount; ++n) menus[n - 1]->applyScale(BathView::tool(n).page == page ? 1.0f : 0.0f);
}

}  // namespace

void BathView::panel_next() {
    ZebSound::playEffect(kClick);
    nextButton->applyHidden(true);
    prevButton->applyHidden(false);
    showPage(toolMenus, 2);
}

void BathView::panel_prev() {
    ZebSound::playEffect(kClick);
    nextButton->applyHidden(false);
    prevButton->applyHidden(true);
    showPage(toolMenus, 1);
}

// Pick-up and put-back ---------------------------------------------------------------------------

void BathView::moveTool() {
    if (pickedTool < 1 || pickedTool > kToolCount) return;
    const BathTool& row = tool(pickedTool);
    ZebBeganMenu2* menu = menuInUse(row);
    if (menu->isVisible()) {
        // The first move since the tool was picked: it leaves the panel.
        hide_setting_button();
        if (row.number == kToolComb) handIndicator->applyFlipX(true);
        park(handIndicator);
        ZebSound::playEffect(kClick);
        auto clear = [](std::span<ZebImage*> bubbles) {
            for (ZebImage* bubble : bubbles)
                if (!bubble->fetchHidden()) bubble->applyHidden(true);
        };
        if (row.clears == BubbleClear::Both || row.clears == BubbleClear::Sponge) clear(spongeBubbles);
        if (row.clears == BubbleClear::Both || row.clears == BubbleClear::Soap) clear(soapBubbles);
        if (row.firstMove) (this->*row.firstMove)();
        menu->applyHidden(true);
    }
    (this->*row.inHand)->setPosition(touchPoint);
    if (row.follow) (this->*row.follow)();
    // A finished tool only follows the finger.
    if (fully_finished_tool[row.entry] == 1) return;
    if (row.work) (this->*row.work)();
}

void BathView::putToolBack() {
    const BathTool& row = tool(pickedTool);
    dragSoundStarted = 0;
    show_setting_button();
    if (row.putBack) (this->*row.putBack)();
    else parkHand();
    const engine::Vec2 target = at(row.putBackTarget.x, row.putBackTarget.y);
    const engine::Vec2 away = at(bathpark::kAway, bathpark::kAway);
    (this->*row.inHand)
        ->applyAction(ZebSequence::applyWithTwoActions(ZebMoveTo::applyMove(kFlightSeconds, target.x, target.y),
                                                       ZebMoveTo::applyMove(0.00001f, away.x, away.y)));
    setTouchEnabled(false);
    lastTool = row.recordedAs;
    ZebTimer::ZebScheduleOnce(this, &BathView::setTouchOn, kFlightSeconds);
    pickedTool = 0;
}

void BathView::showToolMenu(int n) {
    if (n < 1 || n > kToolCount || n == kToolIceCube) return;
    menuInUse(tool(n))->applyHidden(false);
}

void BathView::parkHand() { park(handIndicator); }

void BathView::tool_finish_prtcl() {
    ZebSound::playEffect(engine::random32() % 2 == 1 ? "great job.ogg" : "you did a wonderful work.ogg");
    finishBurst();
}
