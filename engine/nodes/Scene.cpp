#include "engine/nodes/Scene.h"

#include "engine/input/Input.h"

namespace engine {

Scene* Scene::create() { return createAutoreleased<Scene>(); }

bool Scene::init() {
    if (!Node::init()) return false;
    // Pivot at the centre for scaling and rotating, while position stays the bottom-left corner.
    ignoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Input::instance().winSize());
    return true;
}

}  // namespace engine
