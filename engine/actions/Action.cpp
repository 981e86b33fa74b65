/*
 * Turns frame time into progress: an interval's step adds up seconds, divides by the duration and
 * hands the fraction to update, where subclasses do their work. startWithTarget has to come first,
 * because it rewinds the elapsed time and first-tick flag that step and isDone share. Speed keeps
 * no clock of its own and passes a scaled dt to its inner action.
 */
#include "engine/actions/Action.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace engine {

// Action ----------------------------------------------------------------------------------------

Action* Action::create() { return createAutoreleased<Action>(); }

Action* Action::clone() const { return create(); }

Action* Action::reverse() const {
    log("Action: this action has no reverse");
    return nullptr;
}

void Action::startWithTarget(Node* target) {
    target_ = target;
    originalTarget_ = target;
}

// originalTarget_ stays set because ActionManager::removeAction finds its entry by it. The null
// target_ is what lets addAction accept the action for another run.
void Action::stop() { target_ = nullptr; }

void Action::step(float) {}

void Action::update(float) {}

bool Action::isDone() const { return true; }

// FiniteTimeAction ------------------------------------------------------------------------------

FiniteTimeAction* FiniteTimeAction::reverse() const {
    log("FiniteTimeAction: this action has no reverse");
    return nullptr;
}

// ActionInterval --------------------------------------------------------------------------------

ActionInterval* ActionInterval::create(float duration) {
    return createAutoreleased<ActionInterval>(duration);
}

bool ActionInterval::init(float duration) {
    // Negative durations are treated as zero so that the action still completes.
    duration_ = std::max(0.0f, duration);
    elapsed_ = 0;
    firstTick_ = true;
    return true;
}

ActionInterval* ActionInterval::clone() const { return create(duration_); }

ActionInterval* ActionInterval::reverse() const { return create(duration_); }

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    firstTick_ = true;
}

void ActionInterval::step(float dt) {
    if (firstTick_) {
        firstTick_ = false;
        elapsed_ = 0;
    } else {
        elapsed_ += dt;
    }
    // With a 2 s duration and 0.5 s frames, t runs 0, 0.25, 0.5, 0.75, 1. The clamp holds a late
    // last frame at 1.
    const float t = duration_ < kActionEpsilon ? 1.0f : std::clamp(elapsed_ / duration_, 0.0f, 1.0f);
    update(t);
}

bool ActionInterval::isDone() const {
    // Otherwise a zero-length action would count as done before its update(1) had run.
    if (firstTick_) return false;
    return duration_ < kActionEpsilon || elapsed_ >= duration_;
}

// ActionInstant ---------------------------------------------------------------------------------

ActionInstant* ActionInstant::reverse() const { return clone(); }

void ActionInstant::step(float) { update(1); }

// Speed -----------------------------------------------------------------------------------------

Speed* Speed::create(ActionInterval* inner, float speed) {
    return createAutoreleased<Speed>(inner, speed);
}

bool Speed::init(ActionInterval* inner, float speed) {
    ENGINE_ASSERT(inner != nullptr, "Speed needs an action");
    if (!inner) return false;
    inner_ = inner;
    speed_ = speed;
    return true;
}

Speed::~Speed() = default;

// The inner action is cloned too, since two wrappers sharing it would advance the same elapsed
// time.
Speed* Speed::clone() const { return create(inner_->clone(), speed_); }

Speed* Speed::reverse() const {
    ActionInterval* r = inner_->reverse();
    return r ? create(r, speed_) : nullptr;
}

void Speed::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void Speed::stop() {
    inner_->stop();
    Action::stop();
}

// Only new time is scaled, so a speed change causes no jump: at speed 2, a 0.1 s frame after the
// first adds 0.2 s.
void Speed::step(float dt) { inner_->step(dt * speed_); }

bool Speed::isDone() const { return inner_->isDone(); }

}  // namespace engine
