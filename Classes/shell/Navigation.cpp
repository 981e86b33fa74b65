// The fade between scenes and the destinations the application fills at launch.
#include "Navigation.h"

#include "ZebNavigation.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/nodes/Scene.h"

namespace {

// Holds the one table of destinations as a function-local static, built on the first call. Until
// setDestinations overwrites it, its three pointers are null, which the callers below check for.
Navigation::Destinations& filled() {
    static Navigation::Destinations destinations;
    return destinations;
}

// Calls the maker afresh each time, so two requests run it twice. An unset maker is logged under
// `which` and gives null, which fadeTo accepts as no change.
engine::Scene* make(Navigation::SceneMaker maker, const char* which) {
    if (!maker) {
        engine::log("Navigation: no %s destination set; the scene is not changed", which);
        return nullptr;
    }
    return maker();
}

}  // namespace

void Navigation::setDestinations(const Destinations& destinations) { filled() = destinations; }
const Navigation::Destinations& Navigation::destinations() { return filled(); }

void Navigation::fadeTo(engine::Scene* scene) {
    ZebNavigation::presentView(scene, ZebTransition::TransitionFade, kFadeSeconds);
}

engine::Scene* Navigation::titleScene() { return make(filled().title, "title"); }
engine::Scene* Navigation::phaseSelectionScene() { return make(filled().phaseSelection, "phase selection"); }

bool Navigation::titleOnItsWay() {
    const engine::Scene* next = engine::Director::instance().incomingScene();
    if (!next || !filled().isTitleLayer) return false;
    // Looks at direct children only; a title layer nested deeper would not be found.
    for (const engine::Node* child : next->children())
        if (filled().isTitleLayer(child)) return true;
    return false;
}
