// The bath's stage machine: clothes into the washing machine and the tub, the shower, the rinse
// of soap and sponge bubbles, and turning the shower off.
#include <cmath>
#include <span>

#include "BathView.h"
#include "GameState.h"
#include "Layout.h"
#include "ZebActions.h"
#include "ZebButton.h"
#include "ZebImage.h"
#include "ZebLayer.h"
#include "ZebSound.h"
#include "ZebTimer.h"
#include "engine/nodes/ParticleSystem.h"

namespace {

constexpr const char* kClick = "tool_pickup.ogg";
/// The washing machine takes the clothes within this many design x-units of its ring, on both
/// axes (the vertical window is measured with the width's factor too).
constexpr float kMachineWindow = 10;
/// The tub takes them within this many design units on each axis.
constexpr float kTubWindow = 50;

}  // namespace

// Touch began: one branch by stage ---------------------------------------------------------------

void BathView::beganInStage() {
    // Tested once for all stages: the shower stages act on a press here, while the zoom stages
    // refuse one.
    const bool onShower = showerButton->boundingBox().containsPoint(touchPoint);
    switch (bathStage) {
        case kStageClothesOn:
            // The press just marks the drag. dragClothesToMachine takes the mark back to 0 once
            // the clothes reach the ring.
            if (cloth->boundingBox().containsPoint(touchPoint)) dragStarted = 10;
            return;
        case kStageClothesWashed:
            if (machinePart2->boundingBox().containsPoint(touchPoint)) dragStarted = 10;
            return;
        case kStageShowerReady:
            if (!onShower) return;
            startShower();
            // Touch stays off and the stage busy until stop_Shower runs. The 3 s fade of the head
            // dust is over before these 4 s end.
            ZebTimer::ZebScheduleOnce(this, &BathView::stop_Shower, 4.0f);
            park(handIndicator);
            headDust->applyAction(ZebFadeOut::applyFadeOut(3.0f));
            setTouchEnabled(false);
            bathStage = kStageBusy;
            return;
        case kStageShowerRunning: {
            if (!onShower) return;
            // The second tap ends the first shower. With this entry at 1, applyResumeRules opens
            // the panel at once on a later visit.
            fully_finished_tool[kTaskFirstShower] = 1;
            stopAllEffects();
            ZebSound::playEffect(kClick);
            const engine::Vec2 away = at(33000, 91500);
            // The particle system is not stopped, just moved: the point lies far outside the 768
            // by 1024 design area.
            showerParticle->setPosition(away);
            const engine::Vec2 handAway = at(56000, 78000);
            handIndicator->applyPosition(handAway.x, handAway.y);
            handIndicator->applyFlipX(true);
            show_Panel();
            pickedTool = 0;
            return;
        }
        case kStageBubbles:
            if (onShower) rinse();
            return;
        case kStageRinsed:
            if (onShower) turnShowerOff();
            return;
        case kStageEarZoom:
        case kStageNailZoom:
        case kStageTeethZoom: {
            // A press on the shower button starts no drag, even where the zoomed tool overlaps it.
            if (onShower) return;
            ZebImage* inZoom = bathStage == kStageEarZoom ? earStickUse
                               : bathStage == kStageNailZoom ? nailCutterUse : brushUse;
            if (inZoom->boundingBox().containsPoint(touchPoint)) dragStarted = 10;
            return;
        }
        default: return;
    }
}

// The shower -------------------------------------------------------------------------------------

void BathView::startShower() {
    ZebSound::playEffect(kClick);
    playLoop("Shower.m4a");
    engine::Vec2 water = at(330, 915);
    // The shower button is raised by the same offset on tall screens, so the water stays under it.
    water.y += tallOffset;
    showerParticle->setPosition(water);
}

// The water and its sound go on after this. Touch comes back and the hand points at the shower
// button, where the next tap, now in kStageShowerRunning, turns the water off.
void BathView::stop_Shower(float) {
    setTouchEnabled(true);
    engine::Vec2 where = at(460, 980);
    where.y += tallOffset;
    handIndicator->applyPosition(where.x, where.y);
    bathStage = kStageShowerRunning;
}

void BathView::show_Panel() {
    // The flag keeps the dialog to one request for as long as it stays 1.
    if (adDialogShown == 0) {
        callActivityMethod("showAdDialog");
        adDialogShown = 1;
    }
    // Off screen to the left, where the tweezers bring it in from.
    handPlate->applyFlipX(true);
    const engine::Vec2 plate = at(-600, 600);
    handPlate->applyPosition(plate.x, plate.y);
    for (ZebImage* part : {washingMachine, machineDoor, machinePart1, machinePart2}) {
        part->applyHidden(true);
        park(part);
    }
    // A second tap before the panel settles starts its slide again rather than adding to it.
    panelLayer->stopAllActions();
    const engine::Vec2 over = at(570, 0);
    const engine::Vec2 in = at(600, 0);
    // The panel comes from design x 1000, runs 30 units past its resting place to 570 and settles
    // back at 600.
    panelLayer->applyAction(ZebSequence::applyWithTwoActions(ZebMoveTo::applyMove(0.5f, over.x, over.y),
                                                             ZebMoveTo::applyMove(0.3f, in.x, in.y)));
    // 0.5 s and 0.3 s of sliding make 0.8 s, so the next button appears and the stage becomes
    // kStagePanel as the panel comes to rest. Until then the stage still takes shower taps.
    ZebTimer::ZebScheduleOnce(this, &BathView::show_panel_buttons, 0.8f);
}

void BathView::show_panel_buttons(float) {
    nextButton->applyHidden(false);
    bathStage = kStagePanel;
}

// Washes off the bubbles of the last tool used. With a tool other than soap or sponge the span
// stays empty, so no water starts and the stage is kept.
void BathView::rinse() {
    std::span<ZebImage*> bubbles;
    if (lastTool == kToolSoap) bubbles = soapBubbles;
    else if (lastTool == kToolSponge) bubbles = spongeBubbles;
    for (ZebImage* bubble : bubbles) {
        if (bubble->fetchHidden()) continue;
        // The first shown bubble starts the water and the timer; the others just join in with
        // their fades. Three shown bubbles give one shower, one timer and three fades.
        if (rinseRunning == 0) {
            startShower();
            setTouchEnabled(false);
            ZebTimer::ZebScheduleOnce(this, &BathView::stop_Shower_After_Soap, 3.0f);
            park(handIndicator);
            rinseRunning = 1;
        }
        // 1 s of waiting and 2 s of fading end together with the 3 s timer of
        // stop_Shower_After_Soap.
        bubble->applyAction(
            ZebSequence::applyWithTwoActions(ZebDelayTime::applyDelayTime(1.0f), ZebFadeOut::applyFadeOut(2.0f)));
        // Set inside the loop, so that with no bubble to rinse the stage stays as it was and the
        // next tap is still heard.
        bathStage = kStageBusy;
    }
    // Every shower tap here checks whether the dirt under the bubbles is all gone.
    auto allGone = [](std::span<ZebImage*> spots) {
        for (ZebImage* spot : spots)
            if (!isParked(spot)) return false;
        return true;
    };
    if (lastTool == kToolSoap && allGone(soapDirt)) fully_finished_tool[kTaskSoap] = 1;
    if (lastTool == kToolSponge && allGone(spongeDirt)) fully_finished_tool[kTaskSponge] = 1;
}

// Ends the rinse but not the water, which runs on until the tap that calls turnShowerOff in
// kStageRinsed. Clearing rinseRunning lets the next wash start its own shower.
void BathView::stop_Shower_After_Soap(float) {
    engine::Vec2 where = at(460, 980);
    where.y += tallOffset;
    handIndicator->applyPosition(where.x, where.y);
    rinseRunning = 0;
    std::span<ZebImage*> bubbles;
    if (lastTool == kToolSoap) bubbles = soapBubbles;
    else if (lastTool == kToolSponge) bubbles = spongeBubbles;
    for (ZebImage* bubble : bubbles) {
        // Hidden before the fade-in below, which would otherwise bring the rinsed bubble back into
        // view.
        bubble->applyHidden(true);
        // Full opacity again for the next wash.
        bubble->applyAction(ZebFadeIn::applyFadeIn(0.00001f));
    }
    setTouchEnabled(true);
    bathStage = kStageRinsed;
}

// The panel is already in place after a rinse, so the stage goes straight to kStagePanel, without
// the slide that show_Panel makes after the first shower.
void BathView::turnShowerOff() {
    stopAllEffects();
    ZebSound::playEffect(kClick);
    showerParticle->setPosition(at(33000, 91500));
    const engine::Vec2 away = at(56000, 78000);
    handIndicator->applyPosition(away.x, away.y);
    handIndicator->applyFlipX(true);
    tool_finish_prtcl();
    bathStage = kStagePanel;
    pickedTool = 0;
}

// The clothes ------------------------------------------------------------------------------------

void BathView::dragClothesToMachine() {
    hide_setting_button();
    park(handIndicator);
    // The clothes on the body are hidden while their small copy, clothDrag, follows the finger. If
    // the drag fails, setTouchOn shows them again.
    cloth->applyHidden(true);
    clothDrag->setPosition(touchPoint);
    // This runs on each move of the drag; the flag keeps the click to the first one.
    if (dragSoundStarted == 0) {
        ZebSound::playEffect(kClick);
        dragSoundStarted = 1;
    }
    // The door opens as the clothes pass over it, and stays open.
    if (clothDrag->boundingBox().intersects(machineDoor->boundingBox()))
        machineDoor->imageChange("washing_machine_open.png");

    // On a screen 1536 wide the factor is 2 and the window 20: a finger 19 away on both axes is
    // taken, one 20 away on either is not.
    const float window = kMachineWindow * Layout::scaleX();
    const engine::Vec2 ring = machinePart1->position();
    if (std::fabs(touchPoint.x - ring.x) >= window || std::fabs(touchPoint.y - ring.y) >= window) return;

    show_setting_button();
    dragSoundStarted = 0;
    finishBurst();
    ZebSound::playEffect("remove cloths.ogg");
    ZebSound::playEffect("here they go in machine.ogg");
    playLoop("washing machine.ogg");
    machineDoor->imageChange("washing_machine_door_close.png");
    park(clothDrag);
    clothDragDust->applyHidden(true);
    // machinePart2, hidden since the scene was built, now shows as the turning load. It is also
    // what the finger presses for the next drag.
    machinePart2->applyHidden(false);
    machinePart2->applyAction(ZebRepeatForever::applyRepeatForever(ZebRotateTo::applyRotate(1.5f, 360)));
    // The hand's idle turning repeats forever and would override the rotation set next.
    handIndicator->stopAllActions();
    handIndicator->applyRotation(180);
    // The stage is busy for these 4 s, so a press starts nothing until putOut_Cloth_From_Machine
    // opens the door.
    ZebTimer::ZebScheduleOnce(this, &BathView::putOut_Cloth_From_Machine, 4.0f);
    bathStage = kStageBusy;
    dragStarted = 0;
}

void BathView::putOut_Cloth_From_Machine(float) {
    stopAllEffects();
    ZebSound::playEffect("washing machine door open.ogg");
    machinePart2->stopAllActions();
    machineDoor->imageChange("washing_machine_open.png");
    const engine::Vec2 plate = at(1200, 600);
    handPlate->applyAction(ZebMoveTo::applyMove(0.3f, plate.x, plate.y));
    traceMachineToTub();
    bathStage = kStageClothesWashed;
}

// Leads the hand from the machine towards the tub, over and over. The near-instant move puts it
// back at the start, without which the second round would set out from where the first one ended.
void BathView::traceMachineToTub() {
    const engine::Vec2 from = at(600, 400);
    handIndicator->applyRotation(-90);
    handIndicator->applyPosition(from.x, from.y);
    engine::BezierConfig path{at(150, 200), at(600, 400), at(350, 450)};
    handIndicator->applyAction(ZebRepeatForever::applyRepeatForever(ZebSequence::applyWithTwoActions(
        engine::BezierTo::create(2.0f, path), ZebMoveTo::applyMove(0.00001f, from.x, from.y))));
}

void BathView::dragClothesToTub() {
    hide_setting_button();
    if (dragSoundStarted == 0) {
        ZebSound::playEffect(kClick);
        dragSoundStarted = 1;
    }
    park(handIndicator);
    handIndicator->stopAllActions();
    machinePart2->applyHidden(true);
    clothDrag->setPosition(touchPoint);

    const engine::Vec2 window = at(kTubWindow, kTubWindow);
    const engine::Vec2 bath = tub->position();
    // The tub stands at design (170, 120), so the finger must be between 120 and 220 across and
    // between 70 and 170 up, the limits themselves excluded.
    if (std::fabs(touchPoint.x - bath.x) >= window.x || std::fabs(touchPoint.y - bath.y) >= window.y) return;

    // From here on a later visit finds the clothes gone and starts at the shower, through
    // applyResumeRules.
    fully_finished_tool[kTaskClothesInTub] = 1;
    show_setting_button();
    dragSoundStarted = 0;
    finishBurst();
    machineDoor->imageChange("washing_machine_door_close.png");
    clothDrag->applyScaleX(0.2f * Layout::scaleX());
    clothDrag->applyScaleY(0.2f * Layout::scaleY());
    clothDrag->setPosition(at(150, 150));
    // The tub slides out to the left with the clothes in it.
    const engine::Vec2 out{atX(-500), tub->fetchPositionY()};
    // Both get the same wait, time and target, so they leave the screen together.
    for (ZebImage* node : {tub, clothDrag}) {
        node->applyAction(ZebSequence::applyWithTwoActions(ZebDelayTime::applyDelayTime(0.3f),
                                                           ZebMoveTo::applyMove(0.5f, out.x, out.y)));
    }
    ZebSound::playEffect("hey need to freshen up.ogg");
    wiggleAtShower();
    bathStage = kStageShowerReady;
    dragStarted = 0;
}

// The finger lifted before the goal. The copy flies back to where this stage's drag began, the
// body or the machine, then jumps off screen. Touch is off for the 0.5 s flight, so no second drag
// can start meanwhile.
void BathView::letGoOfClothes() {
    show_setting_button();
    const engine::Vec2 back = bathStage == kStageClothesOn ? at(clothPosition.x, clothPosition.y)
                                                           : machinePart2->position();
    const engine::Vec2 away = at(bathpark::kAway, bathpark::kAway);
    clothDrag->applyAction(ZebSequence::applyWithTwoActions(ZebMoveTo::applyMove(0.5f, back.x, back.y),
                                                            ZebMoveTo::applyMove(0.0001f, away.x, away.y)));
    setTouchEnabled(false);
    ZebTimer::ZebScheduleOnce(this, &BathView::setTouchOn, 0.5f);
}

void BathView::setTouchOn(float) {
    setTouchEnabled(true);
    // The stage did not change during the flight, so it tells what to bring back: the clothes on
    // the body, the load in the machine or the tool menu.
    switch (bathStage) {
        case kStageClothesOn:
            cloth->applyHidden(false);
            handIndicator->setPosition(at(480, 360));
            break;
        case kStageClothesWashed:
            machinePart2->applyHidden(false);
            // traceMachineToTub starts a new endless action, so an older one must not go on beside
            // it.
            handIndicator->stopAllActions();
            traceMachineToTub();
            break;
        case kStagePanel:
        case kStageBubbles: showToolMenu(lastTool); break;
        default: break;
    }
}
