#pragma once
// A showcase of the toolkit pieces no game screen uses: the scroll pager, the progress timers,
// every grid effect and every scene transition, one after another on a fixed timeline.

#include "engine/nodes/Layer.h"

namespace engine {
class Label;
class Scene;
class Sprite;
}
class ZebProgressTimerMulti;
class ZebScroll;

namespace headless {

/// The timeline, in seconds of game time from the demo's start.
struct DemoTimeline {
    /// The pager and the progress timers alone.
    static constexpr float kOpening = 4;
    /// One grid effect every kEffectStep seconds, each running kEffectSeconds.
    static constexpr float kEffectStep = 1.5f;
    static constexpr float kEffectSeconds = 1.2f;
    /// Then one transition every kTransitionStep seconds, each lasting kTransitionSeconds.
    static constexpr float kTransitionStep = 1.5f;
    static constexpr float kTransitionSeconds = 1.0f;
    /// When transition n starts.
    static float transitionStart(int n);
};

/// The demo's first screen: pager, progress timers, then the grid effects on a picture; then it
/// hands over to the transition cards.
class ToolkitDemo : public engine::Layer {
public:
    static engine::Scene* scene();
    static ToolkitDemo* create();
    bool init() override;
    const char* kind() const override { return "ToolkitDemo"; }

private:
    void tick(float dt);
    void startEffect(int number);

    engine::Label* caption_ = nullptr;
    engine::Sprite* picture_ = nullptr;
    ZebScroll* pager_ = nullptr;
    ZebProgressTimerMulti* bar_ = nullptr;
    ZebProgressTimerMulti* dial_ = nullptr;
    int effect_ = -1;
};

/// One card of the transition sequence: a picture and the name of the transition that brought
/// it in; it asks for the next transition when its time comes.
class TransitionCard : public engine::Layer {
public:
    static engine::Scene* scene(int number);
    static TransitionCard* create(int number);
    bool init(int number);
    const char* kind() const override { return "TransitionCard"; }

private:
    void tick(float dt);
    int number_ = 0;
    bool asked_ = false;
};

}  // namespace headless
