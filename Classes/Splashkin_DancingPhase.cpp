/*
 * Builds the dance scene: scene() wraps a new layer, and init() starts the play scene, hooks up
 * feedback, purges caches and then builds the chrome from chrome().
 */
#include "Splashkin_DancingPhase.h"

#include "Layout.h"
#include "engine/nodes/Scene.h"

Splashkin_DancingPhase* Splashkin_DancingPhase::create() { return engine::createAutoreleased<Splashkin_DancingPhase>(); }

engine::Scene* Splashkin_DancingPhase::scene() {
    engine::Scene* scene = engine::Scene::create();
    // If the layer cannot be created, the caller still gets the scene, just without a layer in it.
    if (Splashkin_DancingPhase* layer = create()) scene->addChild(layer);
    return scene;
}

ChromeStyle Splashkin_DancingPhase::chrome() {
    ChromeStyle style;
    // The dance plays its own tracks: leaving brings the title music back.
    style.restoreTitleMusic = true;
    return style;
}

bool Splashkin_DancingPhase::init() {
    if (!SceneChrome::init()) return false;
    beginPlayScene();
    addFeedbackTrigger(this);
    Layout::purgeCaches();
    buildChrome(chrome());
    return true;
}
