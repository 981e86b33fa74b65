/*
 * Runs a timed change between two scenes and draws whichever one is showing. init fixes the
 * incoming scene and the duration, begin takes the outgoing scene and resets the clock, and step
 * advances it until done; begin and step both report through onProgress. The fade derives its
 * opacity and its choice of scene from the same progress, so the scenes swap where the colour is
 * opaque.
 */
#include "engine/director/Transition.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/nodes/Renderer.h"

namespace engine {

namespace {
constexpr float kMinDuration = 1e-6f;
}

// TransitionScene -----------------------------------------------------------------------------

TransitionScene* TransitionScene::create(float duration, Scene* scene) {
    return createAutoreleased<TransitionScene>(duration, scene);
}

bool TransitionScene::init(float duration, Scene* scene) {
    ENGINE_ASSERT(scene != nullptr, "a transition needs a scene to go to");
    ENGINE_ASSERT(dynamic_cast<TransitionScene*>(scene) == nullptr,
                  "a transition cannot lead to another transition");
    if (!scene || dynamic_cast<TransitionScene*>(scene)) return false;
    if (!Scene::init()) return false;
    in_ = scene;
    // An infinite duration would never finish and NaN would defeat the comparisons in step, so
    // both become 0, as do negative values.
    duration_ = std::isfinite(duration) ? std::max(0.0f, duration) : 0.0f;
    return true;
}

float TransitionScene::progress() const {
    // Avoids dividing by zero: so short a transition jumps from 0 to 1 when step marks it done.
    if (duration_ < kMinDuration) return done_ ? 1.0f : 0.0f;
    return std::clamp(elapsed_ / duration_, 0.0f, 1.0f);
}

void TransitionScene::begin(Scene* outScene, bool replacing) {
    out_ = outScene;
    replacing_ = replacing;
    started_ = true;
    firstStep_ = true;
    elapsed_ = 0;
    done_ = false;
    onProgress(0);
}

void TransitionScene::step(float dt) {
    if (!started_ || done_) return;
    // With a duration of 1, three steps of 0.5 give progress 0, 0.5 and 1.
    if (firstStep_) firstStep_ = false;
    else elapsed_ += std::max(0.0f, dt);
    if (elapsed_ >= duration_ || duration_ < kMinDuration) {
        elapsed_ = duration_;
        done_ = true;
    }
    onProgress(progress());
}

// After this the base visit draws nothing, since showingScene returns null.
void TransitionScene::releaseScenes() {
    in_.reset();
    out_.reset();
}

void TransitionScene::visit(Renderer& renderer, const AffineTransform& parentToWindow) {
    if (!isVisible()) return;
    if (Scene* s = showingScene()) s->visit(renderer, parentToWindow);
}

// TransitionFade ------------------------------------------------------------------------------

TransitionFade* TransitionFade::create(float duration, Scene* scene, Color3B color) {
    return createAutoreleased<TransitionFade>(duration, scene, color);
}

bool TransitionFade::init(float duration, Scene* scene, Color3B color) {
    if (!TransitionScene::init(duration, scene)) return false;
    fadeColor_ = color;
    return true;
}

uint8_t TransitionFade::fadeOpacity() const {
    const float t = progress();
    // Rises to 1 at half time and falls again: t of 0.25 and 0.75 both give 0.5, which rounds to
    // opacity 128.
    const float strength = t < 0.5f ? t * 2 : (1 - t) * 2;
    return static_cast<uint8_t>(std::lround(std::clamp(strength, 0.0f, 1.0f) * 255));
}

Scene* TransitionFade::showingScene() const {
    if (progress() < 0.5f && outScene()) return outScene();
    return inScene();
}

void TransitionFade::visit(Renderer& renderer, const AffineTransform& parentToWindow) {
    if (!isVisible()) return;
    if (Scene* s = showingScene()) s->visit(renderer, parentToWindow);
    // The whole screen fades, the margins around the window included.
    renderer.fillRect(parentToWindow, Director::instance().visibleRect(),
                      Color4B{fadeColor_.r, fadeColor_.g, fadeColor_.b, fadeOpacity()});
}

}  // namespace engine
