/*
 * Forwards scene changes and director control to the engine's single director. The presentView
 * that takes a number checks its arguments, has transitionFor wrap the new scene in a transition
 * and passes that wrapper to replaceScene. The enum overload joins the same path, while the one
 * without a transition passes the scene itself. A null scene given to presentView or pushView is
 * logged and leaves the scene stack as it was.
 */
#include "ZebNavigation.h"

#include <iterator>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/Transition.h"
#include "engine/director/Transitions.h"

namespace {

engine::Director& director() { return engine::Director::instance(); }

/// The engine's transition for each number after the fade (1), in the order of the numbers.
constexpr engine::TransitionKind kKinds[] = {
    engine::TransitionKind::CrossFade,          engine::TransitionKind::CrossFade /* 1: the fade */,
    engine::TransitionKind::FadeBL,             engine::TransitionKind::FadeDown,
    engine::TransitionKind::FadeTR,             engine::TransitionKind::FadeUp,
    engine::TransitionKind::FlipAngular,        engine::TransitionKind::FlipX,
    engine::TransitionKind::FlipY,              engine::TransitionKind::JumpZoom,
    engine::TransitionKind::MoveInB,            engine::TransitionKind::MoveInL,
    engine::TransitionKind::MoveInR,            engine::TransitionKind::MoveInT,
    engine::TransitionKind::PageTurn,           engine::TransitionKind::Progress,
    engine::TransitionKind::ProgressHorizontal, engine::TransitionKind::ProgressInOut,
    engine::TransitionKind::ProgressOutIn,      engine::TransitionKind::ProgressRadialCCW,
    engine::TransitionKind::ProgressRadialCW,   engine::TransitionKind::ProgressVertical,
    engine::TransitionKind::RotoZoom,           engine::TransitionKind::ShrinkGrow,
    engine::TransitionKind::SlideInB,           engine::TransitionKind::SlideInL,
    engine::TransitionKind::SlideInR,           engine::TransitionKind::SlideInT,
    engine::TransitionKind::SplitCols,          engine::TransitionKind::SplitRows,
    engine::TransitionKind::TurnOffTiles,       engine::TransitionKind::ZoomFlipAngular,
    engine::TransitionKind::ZoomFlipX,          engine::TransitionKind::ZoomFlipY,
};
// kLastTransition is 33, so the table needs 34 entries, and a missing or extra one stops the
// build. The order is not checked here: a swapped pair would still compile and show the wrong
// effect.
static_assert(std::size(kKinds) == ZebNavigation::kLastTransition + 1, "one kind per transition number");

}  // namespace

engine::TransitionScene* ZebNavigation::transitionFor(engine::Scene* scene, ZebTransition transition, float duration) {
    const int n = static_cast<int>(transition);
    // The enum can carry any int through a cast, so the range has to be checked before n indexes
    // kKinds.
    if (n < 0 || n > kLastTransition || !scene) return nullptr;
    // The fade is made by a class of its own and returns here, so entry 1 of kKinds only keeps the
    // later numbers in place: 2 reads kKinds[2], FadeBL.
    if (transition == ZebTransition::TransitionFade) return engine::TransitionFade::create(duration, scene);
    return engine::TransitionEffect::create(kKinds[n], duration, scene);
}


void ZebNavigation::presentView(engine::Scene* scene, int transition, float duration) {
    // Tested before the scene, so when both arguments are bad only the number is logged. 33
    // passes, 34 and -1 do not.
    if (transition < 0 || transition > kLastTransition) {
        engine::log("ZebNavigation::presentView: no transition %d; the scene is not changed", transition);
        return;
    }
    if (!scene) {
        engine::log("ZebNavigation::presentView: no scene; the scene is not changed");
        return;
    }
    engine::TransitionScene* shown = transitionFor(scene, static_cast<ZebTransition>(transition), duration);
    // Number and scene have both passed by now, so a null here means that the engine could not
    // create the transition.
    if (!shown) {
        engine::log("ZebNavigation::presentView: no transition %d to that scene; the scene is not changed", transition);
        return;
    }
    director().replaceScene(shown);
}

void ZebNavigation::presentView(engine::Scene* scene, ZebTransition transition, float duration) {
    // The cast selects the int overload. Without it the call would resolve to this same overload
    // and recurse without end.
    presentView(scene, static_cast<int>(transition), duration);
}

void ZebNavigation::presentView(engine::Scene* scene) {
    if (!scene) {
        engine::log("ZebNavigation::presentView: no scene; the scene is not changed");
        return;
    }
    director().replaceScene(scene);
}

void ZebNavigation::pushView(engine::Scene* scene) {
    if (!scene) {
        engine::log("ZebNavigation::pushView: no scene; nothing pushed");
        return;
    }
    director().pushScene(scene);
}

// This call and the four below go straight to the director, with no check or log of their own.
void ZebNavigation::popView() { director().popScene(); }
void ZebNavigation::popToRootView() { director().popToRootScene(); }
void ZebNavigation::end() { director().end(); }
void ZebNavigation::pause() { director().pause(); }
void ZebNavigation::resume() { director().resume(); }
