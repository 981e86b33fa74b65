#pragma once
// The dress-up phase: the kid is dressed from an overlay of thumbnails and the cap can be dragged, pinched and twisted.

#include "SceneChrome.h"

namespace engine {
class Scene;
}

class Splashkin_DressUpPhase : public SceneChrome {
public:
    static Splashkin_DressUpPhase* create();
    /// A new scene holding a new Splashkin_DressUpPhase layer.
    static engine::Scene* scene();

    bool init() override;
    const char* kind() const override { return "Splashkin_DressUpPhase"; }

    /// Where this scene's chrome differs from the others'.
    static ChromeStyle chrome();
};
