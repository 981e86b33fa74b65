#include "BathView.h"

#include "engine/nodes/Scene.h"

BathView* BathView::create() { return engine::createAutoreleased<BathView>(); }

engine::Scene* BathView::scene() {
    engine::Scene* scene = engine::Scene::create();
    // A null layer is left out, and the caller still gets a scene, just an empty one.
    if (BathView* layer = create()) scene->addChild(layer);
    return scene;
}

ChromeStyle BathView::chrome() {
    ChromeStyle style;
    // Top left (the tool panel comes in on the right), drawn among the bath's own nodes.
    style.home = {130, 920};
    style.moveTargetX = 120;
    style.settingZ = style.menuZ = style.soundZ = 8;
    style.clickBeforeToggle = false;
    return style;
}

bool BathView::init() {
    if (!SceneChrome::init()) return false;
    beginPlayScene();
    addFeedbackTrigger(this);
    buildChrome(chrome());
    return true;
}
