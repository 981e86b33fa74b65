#pragma once
// Scene transitions: a scene that shows the old and the new scene for a while, then gives way.

#include "engine/base/Types.h"
#include "engine/nodes/Scene.h"

namespace engine {

/// A timed change from the running scene (out) to a new one (in). The director runs it in place of
/// a scene and drives its life cycle: the in-scene enters when it starts, the out-scene exits when
/// it ends, and touches are not dispatched in between.
class TransitionScene : public Scene {
public:
    static TransitionScene* create(float duration, Scene* scene);
    using Scene::init;
    bool init(float duration, Scene* scene);
    const char* kind() const override { return "TransitionScene"; }

    Scene* inScene() const { return in_.get(); }
    /// The scene that was running when the transition started (null before it starts).
    Scene* outScene() const { return out_.get(); }
    float duration() const { return duration_; }
    float elapsed() const { return elapsed_; }
    /// Elapsed over duration, 0 to 1 (1 for a zero duration once stepped).
    float progress() const;
    bool isDone() const { return done_; }
    /// Started by the director once; a transition runs only once and cannot be given again.
    bool hasBegun() const { return started_; }
    /// The scene on screen now; the base transition shows the in-scene throughout.
    virtual Scene* showingScene() const { return in_.get(); }

    void visit(Renderer& renderer, const AffineTransform& parentToWindow) override;

    // Driven by the director --------------------------------------------------------------------
    /// Starts with the given out-scene (retained until the end). replacing: the out-scene leaves
    /// the stack for good (cleanup at the end) rather than staying under a pushed in-scene.
    void begin(Scene* outScene, bool replacing);
    bool replacesOutScene() const { return replacing_; }
    /// Advances by dt. Like an action, the first step after the start holds time at 0.
    void step(float dt);
    /// Lets go of both scenes once the director has finished their life cycle.
    void releaseScenes();

protected:
    virtual void onProgress(float t) {}

private:
    RefPtr<Scene> in_;
    RefPtr<Scene> out_;
    float duration_ = 0;
    float elapsed_ = 0;
    bool started_ = false;
    bool firstStep_ = true;
    bool done_ = false;
    bool replacing_ = true;
};

/// Fades a full-window colour in over the old scene during the first half, then out over the new.
class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(float duration, Scene* scene, Color3B color = Color3B{0, 0, 0});
    using TransitionScene::init;
    bool init(float duration, Scene* scene, Color3B color);
    const char* kind() const override { return "TransitionFade"; }

    Color3B color() const { return fadeColor_; }
    /// The colour's opacity now: 0 to 255 over the first half, 255 to 0 over the second.
    uint8_t fadeOpacity() const;
    /// The out-scene before half time, the in-scene from half time on.
    Scene* showingScene() const override;

    /// Draws the showing scene, then the colour over the whole window.
    void visit(Renderer& renderer, const AffineTransform& parentToWindow) override;

private:
    Color3B fadeColor_{0, 0, 0};
};

}  // namespace engine
