// The close-ups: the ear cleaner, the nail cutter and the tooth brush open a zoom view when they
// reach their spot on the kid, and do their work there with a new touch.
#include "BathToolPanel.h"
#include "BathView.h"
#include "GameState.h"
#include "Layout.h"
#include "ZebActions.h"
#include "ZebArray.h"
#include "ZebBeganMenu2.h"
#include "ZebFrameAnimation.h"
#include "ZebImage.h"
#include "ZebLayer.h"
#include "ZebSound.h"
#include "ZebString.h"
#include "ZebTimer.h"
#include "engine/actions/Animation.h"

namespace {

/// One zoom tool: where it opens its view and what it shows there.
struct ZoomTool {
    BathToolButton tool;
    BathStage stage;
    ZebLayer* BathView::*layer;
    /// The target area on the kid, design units, strict bounds.
    float minX, maxX, minY, maxY;
    const char* line;
    engine::Vec2 magnifierAt;
};

const ZoomTool kZoomTools[] = {
    {.tool = kToolEarStick, .stage = kStageEarZoom, .layer = &BathView::earLayer, .minX = 150, .maxX = 250, .minY = 570,
     .maxY = 700, .line = "auch there is dirt in my ear also.ogg", .magnifierAt = {384, 505}},
    {.tool = kToolNailCutter, .stage = kStageNailZoom, .layer = &BathView::nailLayer, .minX = 150, .maxX = 250,
     .minY = 380, .maxY = 460, .line = "my nails are grown bigger.ogg", .magnifierAt = {384, 530}},
    {.tool = kToolToothBrush, .stage = kStageTeethZoom, .layer = &BathView::teethLayer, .minX = 280, .maxX = 410,
     .minY = 540, .maxY = 610, .line = "brushing time.ogg", .magnifierAt = {384, 530}},
};

/// The zoom tools are the panel's last three, in order.
const ZoomTool& zoomTool(int n) { return kZoomTools[n - kToolEarStick]; }

}  // namespace

// Pointing the way on the first move ---------------------------------------------------------------

void BathView::earFirstMove() {
    if (fully_finished_tool[kTaskEar] != 0) return;
    for (ZebImage* spot : earDust)
        if (spot->fetchAlpha() <= 0) return;
    handIndicator->applyFlipX(true);
    handIndicator->setPosition(at(140, 630));
}

void BathView::nailFirstMove() {
    if (fully_finished_tool[kTaskNails] != 0) return;
    for (ZebImage* nail : bigNails) {
        if (nail->fetchPositionX() < atX(bathpark::kAway)) {
            handIndicator->applyFlipX(true);
            handIndicator->setPosition(at(80, 410));
            return;
        }
    }
}

void BathView::brushFirstMove() {
    if (fully_finished_tool[kTaskTeeth] != 0) return;
    handIndicator->applyFlipX(true);
    handIndicator->setPosition(at(250, 580));
}

// Bringing the tool to its spot ------------------------------------------------------------------------

void BathView::earWork() { zoomFollow(); }
void BathView::nailWork() { zoomFollow(); }
void BathView::brushWork() { zoomFollow(); }

void BathView::zoomFollow() {
    const ZoomTool& zoom = zoomTool(pickedTool);
    const engine::Vec2 p = (this->*tool(pickedTool).inHand)->position();
    const engine::Vec2 low = at(zoom.minX, zoom.minY);
    const engine::Vec2 high = at(zoom.maxX, zoom.maxY);
    if (p.x > low.x && p.x < high.x && p.y > low.y && p.y < high.y) openZoom(pickedTool);
}

void BathView::openZoom(int n) {
    const ZoomTool& zoom = zoomTool(n);
    ZebSound::playEffect(zoom.line);
    parkHand();
    ZebLayer* layer = this->*zoom.layer;
    layer->applyScaleX(1);
    layer->applyScaleY(1);
    magnifier->setPosition(at(zoom.magnifierAt.x, zoom.magnifierAt.y));
    magnifier->applyScale(Layout::baseScale());
    switch (n) {
        case kToolEarStick:
            // The enlarged stick stays under the finger.
            earStickUse->applyScaleX(2 * Layout::scaleX());
            earStickUse->applyScaleY(2 * Layout::scaleY());
            break;
        case kToolNailCutter:
            park(nailCutterBefore);
            nailCutterUse->setPosition(at(384, 512));
            break;
        default:
            park(toothBrushBefore);
            brushUse->setPosition(at(384, 700));
            break;
    }
    toolMenus[n - 1]->applyHidden(false);
    // No put-back when this finger lifts: the tool waits in the view for a new touch.
    pickedTool = 0;
    bathStage = zoom.stage;
}

void BathView::closeZoomLayer(ZebLayer* layer) {
    layer->applyAction(ZebScaleTo::applyScale(0.3f, 0));
    magnifier->applyAction(ZebScaleTo::applyScale(0.3f, 0));
}

// Ear ------------------------------------------------------------------------------------------------

void BathView::cleanEar() {
    hide_setting_button();
    earStickUse->setPosition(touchPoint);
    toolTip->setPosition(touchPoint + at(-15, 80));
    if (dragSoundStarted == 0) {
        playLoop("Ear Buds.ogg");
        dragSoundStarted = 1;
    }
    // At most one spot a move, 5 less each: from 255, the 50th move takes it away.
    for (ZebImage* spot : earDust) {
        if (!spot->boundingBox().intersects(toolTip->boundingBox())) continue;
        const float opacity = spot->fetchAlpha();
        if (opacity > 10) spot->applyAlpha(opacity - 5);
        else if (opacity != 0) {
            park(spot);
            spot->applyAlpha(0);
        }
        break;
    }
    for (ZebImage* spot : earDust)
        if (spot->fetchAlpha() > 0) return;
    show_setting_button();
    stopAllEffects();
    tool_finish_prtcl();
    fully_finished_tool[kTaskEar] = 1;
    closeZoomLayer(earLayer);
    park(earStickUse);
    earStickUse->applyScaleX(Layout::scaleX());
    earStickUse->applyScaleY(Layout::scaleY());
    park(toolTip);
    bathStage = kStagePanel;
    dragSoundStarted = 0;
}

// Nails ----------------------------------------------------------------------------------------------

void BathView::cutNail() {
    hide_setting_button();
    nailCutterUse->setPosition(touchPoint);
    toolTip->setPosition(touchPoint + at(0, 80));
    for (int k = 0; k < 5; ++k) {
        // A cut nail's tip falls for a while under the cutter that follows it: one cut a nail.
        if (isParked(bigNails[k]) || !cutNails[k]->boundingBox().intersects(toolTip->boundingBox())) continue;
        ZebSound::playEffect("nail cut.ogg");
        ZebArray* frames = ZebArray::setObjects(ZebString::stringWithFormat("Nial-Cutter-Use-1.png"),
                                                ZebString::stringWithFormat("Nial-Cutter-Use-2.png"),
                                                ZebString::stringWithFormat("Nial-Cutter-Use-1.png"), nullptr);
        nailCutterUse->applyAction(ZebFrameAnimation::applyFrame(0.1f, frames));
        // The tip falls away and the long nail is gone.
        cutNails[k]->applyHidden(false);
        const engine::Vec2 fall = at(0, -500);
        const engine::Vec2 below = at(-bathpark::kAway, -bathpark::kAway);
        cutNails[k]->applyAction(ZebSequence::applyWithTwoActions(ZebMoveBy::applyMove(0.4f, fall.x, fall.y),
                                                                  ZebMoveTo::applyMove(0.0001f, below.x, below.y)));
        park(bigNails[k]);
        break;
    }
    for (ZebImage* nail : bigNails)
        if (!isParked(nail)) return;
    tool_finish_prtcl();
    bathStage = kStageBusy;
    ZebTimer::ZebScheduleOnce(this, &BathView::hide_nail_cut_layer, 1.0f);
}

void BathView::hide_nail_cut_layer(float) {
    show_setting_button();
    fully_finished_tool[kTaskNails] = 1;
    closeZoomLayer(nailLayer);
    park(nailCutterUse);
    park(toolTip);
    bathStage = kStagePanel;
}

// Teeth ----------------------------------------------------------------------------------------------

void BathView::brushTeeth() {
    hide_setting_button();
    brushUse->setPosition(touchPoint);
    toolTip->setPosition(touchPoint + at(-20, 50));
    // The brushing sound lasts only while the brush is on the teeth.
    if (dirtyTeeth->boundingBox().containsPoint(touchPoint)) {
        if (dragSoundStarted == 0) {
            playLoop("teeth brush.ogg");
            dragSoundStarted = 1;
        }
    } else {
        stopAllEffects();
        dragSoundStarted = 0;
    }
    for (ZebImage* bubble : toothBubbles) {
        if (!bubble->fetchHidden() || !bubble->boundingBox().intersects(toolTip->boundingBox())) continue;
        bubble->applyHidden(false);
        ++teethBubbleCount;
        break;
    }
    if (teethBubbleCount != 30) return;
    stopAllEffects();
    tool_finish_prtcl();
    dirtyTeeth->imageChange("Clean-Teeth.png");
    for (ZebImage* bubble : toothBubbles) bubble->applyAction(ZebFadeOut::applyFadeOut(2.0f));
    ZebTimer::ZebScheduleOnce(this, &BathView::hide_big_teeth_layer, 2.0f);
    bathStage = kStageBusy;
    teethBubbleCount = 31;
}

void BathView::hide_big_teeth_layer(float) {
    show_setting_button();
    fully_finished_tool[kTaskTeeth] = 1;
    closeZoomLayer(teethLayer);
    park(brushUse);
    bathStage = kStagePanel;
}
