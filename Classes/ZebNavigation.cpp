/*
 * Changes scenes through the engine's one director. Each way in that takes a scene checks it
 * first: a null scene is logged and the director is left alone. When the engine has the wanted
 * transition, the director is handed the transition, which wraps the new scene; otherwise it gets
 * the scene itself.
 */
#include "ZebNavigation.h"

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/Transition.h"

namespace {

engine::Director& director() { return engine::Director::instance(); }

/// The transition of that number over `scene`, or null when the engine has none of that kind.
engine::Scene* transitionFor(ZebTransition kind, engine::Scene* scene, float duration) {
    switch (kind) {
        case ZebTransition::TransitionFade: return engine::TransitionFade::create(duration, scene);
        default: return nullptr;
    }
}

}  // namespace

void ZebNavigation::presentView(engine::Scene* scene, int transition, float duration) {
    // The raw number is checked before the cast below, so that just 0 to kLastTransition become a
    // ZebTransition.
    if (transition < 0 || transition > kLastTransition) {
        engine::log("ZebNavigation::presentView: no transition %d; the scene is not changed", transition);
        return;
    }
    if (!scene) {
        engine::log("ZebNavigation::presentView: no scene; the scene is not changed");
        return;
    }
    // A number in range can still give null here: TransitionFade is the one kind built. The scene
    // then changes without an effect and the duration goes unused.
    engine::Scene* shown = transitionFor(static_cast<ZebTransition>(transition), scene, duration);
    if (!shown) {
        engine::log("ZebNavigation::presentView: transition %d is not available; changing the scene at once",
                    transition);
        shown = scene;
    }
    director().replaceScene(shown);
}

// Goes through the int overload, so the range and null checks stay in one place.
void ZebNavigation::presentView(engine::Scene* scene, ZebTransition transition, float duration) {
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

void ZebNavigation::popView() { director().popScene(); }
void ZebNavigation::popToRootView() { director().popToRootScene(); }
void ZebNavigation::end() { director().end(); }
void ZebNavigation::pause() { director().pause(); }
void ZebNavigation::resume() { director().resume(); }
