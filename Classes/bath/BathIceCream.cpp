// The ice (a bump that fades under it) and the cream tube (four cuts, one cream each).
#include "BathView.h"
#include "GameState.h"
#include "Layout.h"
#include "ZebActions.h"
#include "ZebImage.h"
#include "ZebSound.h"

// Ice --------------------------------------------------------------------------------------------

void BathView::iceFirstMove() {
    if (fully_finished_tool[kTaskIce] != 0) return;
    ZebSound::playEffect("ice.ogg");
    // A bump that is already clear gets no hint.
    if (iceInjury->fetchAlpha() > 0) iceHint->applyHidden(false);
}

void BathView::iceWork() {
    const float opacity = iceInjury->fetchAlpha();
    // Opacity 0 also stands for a finished task, so more rubbing neither plays the loop nor
    // finishes it again.
    if (opacity <= 0 || !iceInjury->boundingBox().containsPoint(touchPoint)) return;
    if (dragSoundStarted == 0) {
        playLoop("ice_sfx.ogg");
        dragSoundStarted = 1;
    }
    iceHint->applyHidden(true);
    // 5 less a move: from 255, 49 moves reach 10 and the 50th finishes.
    if (opacity > 10) {
        iceInjury->applyAlpha(opacity - 5);
        return;
    }
    stopAllEffects();
    finishBurst();
    fully_finished_tool[kTaskIce] = 1;
    iceInjury->applyAlpha(0);
}

void BathView::icePutBack() {
    stopAllEffects();
    iceHint->applyHidden(true);
}

// Cream tube -------------------------------------------------------------------------------------

void BathView::tubeFirstMove() {
    if (fully_finished_tool[kTaskCream] != 0) return;
    // Just the cuts without cream get a hint. The cream's hidden flag serves as the record of
    // that.
    for (int k = 0; k < 4; ++k)
        if (tubeCream[k]->fetchHidden()) tubeHints[k]->applyHidden(false);
}

// Shrinks the tip to half size and holds it 40 design units above the finger. tubeWork tests this
// box, so the tube's end and not the finger has to meet a cut.
void BathView::tubeFollow() {
    toolTip->applyScaleX(0.5f * Layout::scaleX());
    toolTip->applyScaleY(0.5f * Layout::scaleY());
    toolTip->setPosition(touchPoint + at(0, 40));
}

void BathView::tubeWork() {
    // One cream a cut: a cut whose cream has faded stays creamed.
    for (int k = 0; k < 4; ++k) {
        // The fades below change the opacity and not the hidden flag, so a treated cut is passed
        // over from then on.
        if (!tubeCream[k]->fetchHidden() || !tubeInjury[k]->boundingBox().intersects(toolTip->boundingBox())) continue;
        ZebSound::playEffect("tube drop press.ogg");
        tubeHints[k]->applyHidden(true);
        tubeCream[k]->applyHidden(false);
        tubeCream[k]->applyAction(ZebFadeOut::applyFadeOut(1.0f));
        tubeInjury[k]->applyAction(ZebFadeOut::applyFadeOut(1.0f));
        ++creamCount;
        // One cut a move, even when the tip touches two.
        break;
    }
    if (creamCount != 4) return;
    tool_finish_prtcl();
    fully_finished_tool[kTaskCream] = 1;
    // Past 4, so that later moves return at the check above and the task is finished once.
    creamCount = 5;
}

void BathView::tubePutBack() {
    for (ZebImage* hint : tubeHints) hint->applyHidden(true);
    // The tip is shared with other tools, so the half size from tubeFollow must not outlast the
    // tube.
    toolTip->applyScaleX(Layout::scaleX());
    toolTip->applyScaleY(Layout::scaleY());
}
