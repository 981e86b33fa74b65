#pragma once
// The bath phase: the kid is undressed, showered and cleaned with the panel's tools.

#include "SceneChrome.h"

namespace engine {
class Scene;
}

class BathView : public SceneChrome {
public:
    static BathView* create();
    /// A new scene holding a new BathView layer.
    static engine::Scene* scene();

    bool init() override;
    const char* kind() const override { return "BathView"; }

    /// Where this scene's chrome differs from the others'.
    static ChromeStyle chrome();
};
