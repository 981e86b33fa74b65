/*
 * Builds the dress-up scene: scene() wraps a new layer whose init() prepares play and feedback,
 * then the chrome.
 */
#include "Splashkin_DressUpPhase.h"

#include "Layout.h"
#include "engine/nodes/Scene.h"

Splashkin_DressUpPhase* Splashkin_DressUpPhase::create() { return engine::createAutoreleased<Splashkin_DressUpPhase>(); }

engine::Scene* Splashkin_DressUpPhase::scene() {
    engine::Scene* scene = engine::Scene::create();
    if (Splashkin_DressUpPhase* layer = create()) scene->addChild(layer);
    return scene;
}

ChromeStyle Splashkin_DressUpPhase::chrome() {
    // This phase keeps every default of ChromeStyle.
    return ChromeStyle{};
}

bool Splashkin_DressUpPhase::init() {
    if (!SceneChrome::init()) return false;
    beginPlayScene();
    addFeedbackTrigger(this);
    // Runs before buildChrome, so art left unused is dropped before the chrome is built.
    Layout::purgeCaches();
    buildChrome(chrome());
    return true;
}
