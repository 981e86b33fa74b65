// The bath's tool panel: the tool table, paging, and the pick-up, put-back and task-finished
// effect that every tool shares.
#include "BathToolPanel.h"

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
        {1, "Comb-Button.png", 1, 235, false, &B::combUse, {670, 780}, 1, 1, 1, BubbleClear::Both, &B::combFirstMove,
         &B::combFollow, &B::combWork, nullptr},
        {2, "Pluckr1-Button.png", 1, 360, true, &B::tweezers1Use, {650, 660}, 2, 2, 2, BubbleClear::Both,
         &B::tweezers1FirstMove, nullptr, &B::tweezers1Work, &B::tweezers1PutBack},
        {3, "Pluckr2-Button.png", 1, 490, false, &B::tweezers2Use, {650, 530}, 3, 3, 3, BubbleClear::Both,
         &B::tweezers2FirstMove, nullptr, &B::tweezers2Work, &B::tweezers2PutBack},
        {4, "Soap-Button.png", 1, 620, true, &B::soapUse, {650, 400}, 4, 4, 4, BubbleClear::Sponge, &B::soapFirstMove,
         nullptr, &B::soapWork, &B::soapPutBack},
        {5, "Spanch-Button.png", 1, 750, false, &B::spongeUse, {650, 280}, 5, 5, 5, BubbleClear::Soap, nullptr,
         nullptr, &B::spongeWork, &B::spongePutBack},
        // Both ice buttons pick the ice; only the cube on the plate leaves the panel.
        {6, "ICE_PLATE.png", 2, 250, true, &B::iceUse, {650, 780}, 6, 7, 6, BubbleClear::None, &B::iceFirstMove,
         nullptr, &B::iceWork, &B::icePutBack},
        {7, "ICE_in_plate.png", 2, 240, true, &B::iceUse, {650, 780}, 6, 7, 6, BubbleClear::None, &B::iceFirstMove,
         nullptr, &B::iceWork, &B::icePutBack},
        {8, "Tube-Button.png", 2, 350, false, &B::tubeUse, {650, 680}, 7, 8, 8, BubbleClear::None, &B::tubeFirstMove,
         &B::tubeFollow, &B::tubeWork, &B::tubePutBack},
        {9, "Ear-Cleaner-Stick-Button.png", 2, 510, true, &B::earStickUse, {650, 540}, 8, 9, 9, BubbleClear::None,
         &B::earFirstMove, nullptr, &B::earWork, nullptr},
        {10, "Nial-Cutter-Button.png", 2, 620, false, &B::nailCutterBefore, {650, 400}, 9, 10, 10, BubbleClear::None,
         &B::nailFirstMove, nullptr, &B::nailWork, nullptr},
        {11, "Tooth-Brushing-Button.png", 2, 740, true, &B::toothBrushBefore, {650, 270}, 10, 11, 11,
         BubbleClear::None, &B::brushFirstMove, nullptr, &B::brushWork, nullptr},
    };
    if (n < 1 || n > 11) {
        engine::log("BathView::tool: no tool %d; the comb's row is used", n);
        n = 1;
    }
    return table[n - 1];
}

int BathView::fetch_tool_tag(ZebButtonImage* item) {
    const int n = item ? item->fetchTag() - 1000 : 0;
    // Only the panel in use hands out tools. A button tapped while the panel slides in, while
    // bubbles wait for the shower or during a close-up would stay picked, and the next drag
    // anywhere on the kid would pull that tool out of the panel.
    if (bathStage != kStagePanel) return 0;
    // A second finger on a button while a tool is out of the panel changes nothing: taking the
    // new one would leave the tool in the hand lying where it is, its button gone for good.
    if (pickedTool >= 1 && pickedTool <= 11 && !menuInUse(tool(pickedTool))->isVisible()) return pickedTool;
    pickedTool = n >= 1 && n <= 11 ? n : 0;
    return pickedTool;
}

ZebBeganMenu2* BathView::menuInUse(const BathTool& row) const { return toolMenus[row.menuInUse - 1]; }

// Paging -----------------------------------------------------------------------------------------

namespace {

/// The other page's menus are only shrunk to nothing: neither hidden nor disabled.
void showPage(ZebBeganMenu2* const* menus, int page) {
    for (int n = 1; n <= 11; ++n) menus[n - 1]->applyScale(BathView::tool(n).page == page ? 1.0f : 0.0f);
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
    if (pickedTool < 1 || pickedTool > 11) return;
    const BathTool& row = tool(pickedTool);
    ZebBeganMenu2* menu = menuInUse(row);
    if (menu->isVisible()) {
        // The first move since the tool was picked: it leaves the panel.
        hide_setting_button();
        if (row.number == 1) handIndicator->applyFlipX(true);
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
    if (n < 1 || n > 11 || n == 7) return;
    menuInUse(tool(n))->applyHidden(false);
}

void BathView::parkHand() { park(handIndicator); }

void BathView::tool_finish_prtcl() {
    ZebSound::playEffect(engine::random32() % 2 == 1 ? "great job.ogg" : "you did a wonderful work.ogg");
    finishBurst();
}
