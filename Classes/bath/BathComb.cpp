// The comb: six pieces of dirt combed out of the hair, the main patch fading with each.
#include "BathView.h"
#include "GameState.h"
#include "ZebActions.h"
#include "ZebImage.h"
#include "ZebSound.h"

void BathView::combFirstMove() {
    if (fully_finished_tool[kTaskHair] != 0) return;
    for (int removed : hairDirtRemoved) {
        if (removed <= 0) {
            // Point at the hair.
            handIndicator->setPosition(at(135, 790));
            return;
        }
    }
}

void BathView::combFollow() { toolTip->setPosition(touchPoint); }

void BathView::combWork() {
    // At most one piece per move; one already on its way down lets the next one under the
    // finger go instead.
    for (int k = 0; k < 6; ++k) {
        ZebImage* piece = hairDirt[k];
        if (!piece->boundingBox().containsPoint(touchPoint)) continue;
        parkHand();
        if (hairDirtRemoved[k] == 1) continue;
        ZebSound::playEffect("comb.ogg");
        const engine::Vec2 below = at(bathpark::kAway, bathpark::kAway) * -1;
        piece->applyAction(ZebSequence::applyWithTwoActions(
            ZebMoveTo::applyMove(0.2f, piece->fetchPositionX(), piece->fetchPositionY() - at(0, 1000).y),
            ZebMoveTo::applyMove(0.0001f, below.x, below.y)));
        const float opacity = hairDirtMain->fetchAlpha();
        hairDirtMain->applyAlpha(opacity <= 20 ? 0 : opacity - 40);
        hairDirtRemoved[k] = 1;
        break;
    }
    for (int removed : hairDirtRemoved)
        if (removed != 1) return;
    tool_finish_prtcl();
    fully_finished_tool[kTaskHair] = 1;
    // Marks the task as reported, so that it is not finished twice.
    hairDirtRemoved[5] = 2;
}
