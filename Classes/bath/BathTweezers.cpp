// Both pairs of tweezers: three insects and five thorns picked off the body and carried to a
// plate that comes in from the left. One set of rules with the pairs' differences as data.
#include <span>
#include <string>

#include "BathView.h"
#include "GameState.h"
#include "Layout.h"
#include "ZebActions.h"
#include "ZebImage.h"
#include "ZebSound.h"
#include "engine/base/Log.h"

/// What differs between the insect tweezers and the thorn tweezers.
struct BathView::Plucking {
    std::span<ZebImage*> items;
    std::span<ZebImage*> hints;
    BathTask entry;
    ZebImage* tweezers;
    const char* closedPicture;
    const char* openPicture;
    /// The held item's picture; "%d" is the item's number.
    const char* heldPicture;
    /// Where the held item hangs from the finger, in design units.
    engine::Vec2 heldOffset;
    /// Insects jump and buzz, and their buzzing stops with the task.
    bool insects;
    /// How long the plate takes to leave when the tweezers go back with an item held.
    float plateLeaveSeconds;
};

BathView::Plucking BathView::plucking(int n) {
    if (n == kToolInsectTweezers) {
        return {.items = insects, .hints = insectHints, .entry = kTaskInsects, .tweezers = tweezers1Use,
                .closedPicture = "Pluckr1-Use-1.png", .openPicture = "Pluckr1-Use-2.png",
                .heldPicture = "Pluckr1-Remove-%d.png", .heldOffset = {50, 40}, .insects = true,
                .plateLeaveSeconds = 0.0001f};
    }
    return {.items = thorns, .hints = thornHints, .entry = kTaskThorns, .tweezers = tweezers2Use,
            .closedPicture = "Pluckr2-Use-1.png", .openPicture = "Pluckr2-Use-2.png",
            .heldPicture = "Pluckr2-Remove-.png", .heldOffset = {50, 20}, .insects = false, .plateLeaveSeconds = 0.3f};
}

void BathView::tweezers1FirstMove() { pluckFirstMove(plucking(kToolInsectTweezers)); }
void BathView::tweezers1Work() { pluckWork(plucking(kToolInsectTweezers)); }
void BathView::tweezers1PutBack() { pluckPutBack(plucking(kToolInsectTweezers)); }
void BathView::tweezers2FirstMove() { pluckFirstMove(plucking(kToolThornTweezers)); }
void BathView::tweezers2Work() { pluckWork(plucking(kToolThornTweezers)); }
void BathView::tweezers2PutBack() { pluckPutBack(plucking(kToolThornTweezers)); }

namespace {

bool onScreen(const engine::Node* node) {
    const engine::Size win = Layout::winSize();
    const engine::Vec2 p = node->position();
    return p.x > 0 && p.x < win.width && p.y > 0 && p.y < win.height;
}

bool allParked(std::span<ZebImage*> items) {
    for (ZebImage* item : items)
        if (!BathView::isParked(item)) return false;
    return true;
}

/// Strictly between low and high.
bool between(float value, float low, float high) { return value > low && value < high; }

}  // namespace

void BathView::pluckFirstMove(const Plucking& p) {
    if (fully_finished_tool[p.entry] != 0) return;
    if (p.insects) {
        ZebSound::playEffect("get rid of them.ogg");
    } else if (thornsVoicePlayed == 0) {
        ZebSound::playEffect("remove the throns plz.ogg");
        thornsVoicePlayed = 1;
    }
    const engine::Vec2 hop = at(0, 5);
    for (size_t k = 0; k < p.items.size(); ++k) {
        if (!onScreen(p.items[k])) continue;
        if (p.insects) {
            ZebSound::playEffect("tool_pickup.ogg");
            playLoop("insect 2.ogg");
            p.items[k]->applyAction(ZebRepeatForever::applyRepeatForever(ZebJumpBy::applyJump(1.0f, 0, 0, hop.y, 1)));
        }
        p.hints[k]->applyHidden(false);
    }
}

void BathView::pluckWork(const Plucking& p) {
    if (holdingItem == 0) {
        // The tips close slightly left of and around the item.
        for (size_t k = 0; k < p.items.size(); ++k) {
            if (p.hints[k]->fetchHidden()) continue;
            const engine::Vec2 item = p.items[k]->position();
            if (!between(touchPoint.x, item.x - atX(50), item.x - atX(20)) ||
                !between(touchPoint.y, item.y - at(0, 40).y, item.y + at(0, 20).y))
                continue;
            if (!p.insects && dragSoundStarted == 0) {
                ZebSound::playEffect("it hurts.ogg");
                dragSoundStarted = 1;
            }
            ZebSound::playEffect("twizzer.ogg");
            p.hints[k]->applyHidden(true);
            p.tweezers->imageChange(p.closedPicture);
            park(p.items[k]);
            // The plate comes in from the left.
            handPlate->applyFlipX(true);
            handPlate->stopAllActions();
            handPlate->setPosition(at(-600, 600));
            const engine::Vec2 plateIn = at(100, 600);
            handPlate->applyAction(ZebMoveTo::applyMove(0.5f, plateIn.x, plateIn.y));
            heldItem->stopAllActions();
            park(heldItem);
            holdingItem = 1;
            heldIndex = static_cast<int>(k) + 1;
            break;
        }
    }
    if (holdingItem != 1) return;

    std::string picture = p.heldPicture;
    if (const auto slot = picture.find("%d"); slot != std::string::npos)
        picture.replace(slot, 2, std::to_string(heldIndex));
    heldItem->imageChange(picture);
    heldItem->setPosition(touchPoint + at(p.heldOffset.x, p.heldOffset.y));
    const engine::Vec2 plate = handPlate->position();
    if (!between(touchPoint.x, plate.x - atX(50), plate.x + atX(80)) ||
        !between(touchPoint.y, plate.y - at(0, 80).y, plate.y + at(0, 80).y))
        return;

    // Dropped on the plate, which carries it away.
    p.tweezers->imageChange(p.openPicture);
    heldItem->setPosition(at(150, 550));
    const engine::Vec2 gone = at(-600, 600);
    for (ZebImage* node : {handPlate, heldItem}) {
        node->applyAction(ZebSequence::applyWithTwoActions(ZebDelayTime::applyDelayTime(0.3f),
                                                           ZebMoveTo::applyMove(0.5f, gone.x, gone.y)));
    }
    if (allParked(p.items)) {
        if (p.insects) stopAllEffects();
        tool_finish_prtcl();
        fully_finished_tool[p.entry] = 1;
    }
    holdingItem = 0;
}

void BathView::pluckPutBack(const Plucking& p) {
    if (p.insects) stopAllEffects();
    for (ZebImage* hint : p.hints) hint->applyHidden(true);
    if (p.insects)
        for (ZebImage* insect : p.items) insect->stopAllActions();
    if (holdingItem != 1) return;

    // Let go while holding: the item drops off the screen and counts as removed.
    if (allParked(p.items)) {
        tool_finish_prtcl();
        fully_finished_tool[p.entry] = 1;
    }
    p.tweezers->imageChange(p.openPicture);
    const engine::Vec2 below = at(-bathpark::kAway, -bathpark::kAway);
    heldItem->applyAction(ZebSequence::applyWithTwoActions(
        ZebMoveTo::applyMove(0.5f, heldItem->fetchPositionX(), heldItem->fetchPositionY() - at(0, 1100).y),
        ZebMoveTo::applyMove(0.00001f, below.x, below.y)));
    handPlate->stopAllActions();
    const engine::Vec2 gone = at(-600, 600);
    handPlate->applyAction(ZebMoveTo::applyMove(p.plateLeaveSeconds, gone.x, gone.y));
    holdingItem = 0;
}
