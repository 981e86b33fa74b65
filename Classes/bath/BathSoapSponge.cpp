// The soap (the dirt on the head) and the sponge (the dirt on the body): each scrubbed spot
// leaves bubbles for the shower to rinse, and the rinse finishes the task.
#include <span>

#include "BathView.h"
#include "GameState.h"
#include "ZebImage.h"
#include "ZebSound.h"

namespace {

bool allParkedExactly(std::span<ZebImage*> spots) {
    for (ZebImage* spot : spots)
        if (!BathView::isParkedExactly(spot)) return false;
    return true;
}

/// The hand points at the shower: the bubbles are to be rinsed.
void pointAtShower(BathView& view) {
    view.handIndicator->applyFlipX(false);
    engine::Vec2 shower = BathView::at(460, 980);
    shower.y += view.tallOffset;
    view.handIndicator->setPosition(shower);
}

}  // namespace

// Soap -------------------------------------------------------------------------------------------

void BathView::soapFirstMove() {
    if (fully_finished_tool[kTaskSoap] != 0) return;
    soapWorkPending = 0;
    for (ZebImage* spot : soapDirt) {
        if (spot->fetchPositionX() < atX(bathpark::kAway)) {
            soapWorkPending = 1;
            handIndicator->applyFlipX(true);
            handIndicator->setPosition(at(200, 590));
            return;
        }
    }
}

void BathView::soapWork() {
    // Picked after the head was already clean, the soap does nothing.
    if (soapWorkPending != 1) return;
    for (int k = 0; k < 8; ++k) {
        if (k < 4 && soapDirt[k]->boundingBox().containsPoint(touchPoint)) park(soapDirt[k]);
        if (!soapBubbles[k]->boundingBox().containsPoint(touchPoint)) continue;
        if (dragSoundStarted == 0) {
            playLoop("Soap.ogg");
            dragSoundStarted = 1;
        }
        handIndicator->setPosition(at(20000, 59000));
        soapBubbles[k]->applyHidden(false);
        break;
    }
    if (!allParkedExactly(soapDirt)) return;
    stopAllEffects();
    finishBurst();
    dragSoundStarted = 0;
    // Moved on from the exact park: the burst plays once, the rinse still sees the spot gone.
    soapDirt[3]->applyPositionX(atX(bathpark::kDisarmed));
}

void BathView::soapPutBack() {
    for (ZebImage* bubble : soapBubbles) {
        if (bubble->fetchHidden()) continue;
        pointAtShower(*this);
        stopAllEffects();
        bathStage = kStageBubbles;
        return;
    }
    handIndicator->applyFlipX(false);
    handIndicator->setPosition(at(46000, 98000));
}

// Sponge -----------------------------------------------------------------------------------------

void BathView::spongeWork() {
    for (int k = 0; k < 9; ++k)
        if (spongeDirt[k]->fetchPositionX() < atX(bathpark::kAway)) spongeHints[k]->applyHidden(false);
    // Every spot under the sponge goes at once.
    for (int k = 0; k < 9; ++k) {
        if (!spongeDirt[k]->boundingBox().containsPoint(touchPoint)) continue;
        if (dragSoundStarted == 0) {
            playLoop("scrubber.ogg");
            dragSoundStarted = 1;
        }
        spongeBubbles[k]->applyHidden(false);
        spongeHints[k]->applyHidden(true);
        park(spongeDirt[k]);
    }
    if (!allParkedExactly(spongeDirt)) return;
    finishBurst();
    dragSoundStarted = 0;
    spongeDirt[8]->applyPositionX(atX(bathpark::kDisarmed));
}

void BathView::spongePutBack() {
    for (int k = 0; k < 9; ++k) {
        if (!spongeBubbles[k]->fetchHidden()) {
            pointAtShower(*this);
            bathStage = kStageBubbles;
            stopAllEffects();
        }
        if (!spongeHints[k]->fetchHidden()) spongeHints[k]->applyHidden(true);
    }
}
