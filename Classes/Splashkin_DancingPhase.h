#pragma once
// The dance phase: the kid dances to one of five tracks; a tap on the radio changes dance and track.

#include "SceneChrome.h"

namespace engine {
class Scene;
}

class Splashkin_DancingPhase : public SceneChrome {
public:
    static Splashkin_DancingPhase* create();
    /// A new scene holding a new Splashkin_DancingPhase layer.
    static engine::Scene* scene();

    bool init() override;
    const char* kind() const override { return "Splashkin_DancingPhase"; }

    /// Where this scene's chrome differs from the others'.
    static ChromeStyle chrome();
};
