/*
 * Bends the progress of an inner interval action along a curve. The ease is the one that gets
 * stepped: its inherited step computes a linear t, update maps it through the virtual ease
 * function, and the result goes straight to the inner action's update. The inner action's own step
 * and elapsed time therefore play no part, but it must still be started and stopped with the
 * wrapper so that it has a target. Reversing an ease reverses the inner action and wraps it again,
 * with In and Out curves swapped and InOut curves kept.
 */
#include "engine/actions/Eases.h"

#include <cmath>
#include <numbers>

#include "engine/base/Log.h"

namespace engine {

namespace {
constexpr float kPi = std::numbers::pi_v<float>;

// Wraps the reverse of an ease's inner action in another ease (or returns null when the inner
// action has none).
template <class Ease, class... Args>
ActionInterval* reversedInto(const ActionInterval* inner, Args... args) {
    ActionInterval* r = inner->reverse();
    // Checked before create, because an ease refuses a null inner action.
    if (!r) {
        log("Ease: the inner action has no reverse");
        return nullptr;
    }
    return Ease::create(r, args...);
}

// Gives 0 at t = 0 and 1 at t = 1 for any s, but is negative while t is below s / (s + 1). With s
// = 1, t = 0.25 gives -0.03125, so the inner action first moves backwards.
float backIn(float t, float s) { return t * t * ((s + 1) * t - s); }
// Mirror image of backIn, equal to 1 - backIn(1 - t, s): with s = 1, t = 0.75 gives 1.03125, past
// the end, before settling at 1.
float backOut(float t, float s) {
    t -= 1;
    return t * t * ((s + 1) * t + s) + 1;
}

float elasticIn(float t, float period) {
    // The formula leaves a remainder of up to 2^-10 at t = 0, so both ends are pinned to exact
    // values.
    if (t <= 0 || t >= 1) return t <= 0 ? 0.0f : 1.0f;
    const float s = period / 4;
    t -= 1;
    return -std::pow(2.0f, 10 * t) * std::sin((t - s) * 2 * kPi / period);
}
// The quarter-period shift s makes the sine -1 at t = 0, so the curve starts at 0. It then swings
// around 1 with shrinking size: with period 0.3, t = 0.15 gives about 1.35 and t = 0.3 gives
// 0.875.
float elasticOut(float t, float period) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0.0f : 1.0f;
    const float s = period / 4;
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * 2 * kPi / period) + 1;
}
}  // namespace

// ActionEase ------------------------------------------------------------------------------------

bool ActionEase::init(ActionInterval* inner) {
    ENGINE_ASSERT(inner != nullptr, "an ease needs an interval action");
    if (!inner) return false;
    inner_ = inner;
    // The duration is copied here once; changing the inner action's duration later does not change
    // how long the ease runs.
    return ActionInterval::init(inner->duration());
}

ActionEase::~ActionEase() = default;

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    inner_->stop();
    ActionInterval::stop();
}

// The eased value is not clamped, so back and elastic curves can hand the inner action progress
// below 0 or above 1.
void ActionEase::update(float t) { inner_->update(ease(t)); }

// Power -----------------------------------------------------------------------------------------

float EaseIn::ease(float t) const { return std::pow(t, rate_); }
ActionInterval* EaseIn::reverse() const { return reversedInto<EaseOut>(inner_.get(), rate_); }

// The inverse function of EaseIn at the same rate: with rate 2, EaseIn turns 0.5 into 0.25 and
// this turns 0.25 into 0.5.
float EaseOut::ease(float t) const { return std::pow(t, 1 / rate_); }
ActionInterval* EaseOut::reverse() const { return reversedInto<EaseIn>(inner_.get(), rate_); }

// Each half covers half the range and they meet at 0.5. With rate 2, t = 0.25 gives 0.125 and t =
// 0.75 gives 0.875.
float EaseInOut::ease(float t) const {
    t *= 2;
    if (t < 1) return 0.5f * std::pow(t, rate_);
    return 1.0f - 0.5f * std::pow(2 - t, rate_);
}
ActionInterval* EaseInOut::reverse() const { return reversedInto<EaseInOut>(inner_.get(), rate_); }

// Exponential -----------------------------------------------------------------------------------

float EaseExponentialIn::ease(float t) const {
    // 2^-10 is not 0, so without the test the action would start about 0.001 along; t = 1 gives
    // exactly 1 by itself.
    return t <= 0 ? 0.0f : std::pow(2.0f, 10 * (t - 1));
}
ActionInterval* EaseExponentialIn::reverse() const {
    return reversedInto<EaseExponentialOut>(inner_.get());
}

float EaseExponentialOut::ease(float t) const {
    return t >= 1 ? 1.0f : 1 - std::pow(2.0f, -10 * t);
}
ActionInterval* EaseExponentialOut::reverse() const {
    return reversedInto<EaseExponentialIn>(inner_.get());
}

float EaseExponentialInOut::ease(float t) const {
    if (t <= 0 || t >= 1) return t <= 0 ? 0.0f : 1.0f;
    t *= 2;
    if (t < 1) return 0.5f * std::pow(2.0f, 10 * (t - 1));
    return 0.5f * (2 - std::pow(2.0f, -10 * (t - 1)));
}
ActionInterval* EaseExponentialInOut::reverse() const {
    return reversedInto<EaseExponentialInOut>(inner_.get());
}

// Sine ------------------------------------------------------------------------------------------

float EaseSineIn::ease(float t) const { return 1 - std::cos(t * kPi / 2); }
ActionInterval* EaseSineIn::reverse() const { return reversedInto<EaseSineOut>(inner_.get()); }

float EaseSineOut::ease(float t) const { return std::sin(t * kPi / 2); }
ActionInterval* EaseSineOut::reverse() const { return reversedInto<EaseSineIn>(inner_.get()); }

float EaseSineInOut::ease(float t) const { return -0.5f * (std::cos(kPi * t) - 1); }
ActionInterval* EaseSineInOut::reverse() const { return reversedInto<EaseSineInOut>(inner_.get()); }

// Back ------------------------------------------------------------------------------------------

float EaseBackIn::ease(float t) const { return backIn(t, kBackOvershoot); }
ActionInterval* EaseBackIn::reverse() const { return reversedInto<EaseBackOut>(inner_.get()); }

float EaseBackOut::ease(float t) const { return backOut(t, kBackOvershoot); }
ActionInterval* EaseBackOut::reverse() const { return reversedInto<EaseBackIn>(inner_.get()); }

float EaseBackInOut::ease(float t) const {
    // Both halves use this same larger s, and they join at 0.5 because backOut(0, s) is 0.
    const float s = kBackOvershoot * 1.525f;
    t *= 2;
    if (t < 1) return backIn(t, s) / 2;
    return backOut(t - 1, s) / 2 + 0.5f;
}
ActionInterval* EaseBackInOut::reverse() const { return reversedInto<EaseBackInOut>(inner_.get()); }

// Bounce ----------------------------------------------------------------------------------------

float EaseBounce::bounceTime(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}
ActionInterval* EaseBounce::reverse() const { return reversedInto<EaseBounce>(inner_.get()); }

float EaseBounceIn::ease(float t) const { return 1 - EaseBounce::bounceTime(1 - t); }
ActionInterval* EaseBounceIn::reverse() const { return reversedInto<EaseBounceOut>(inner_.get()); }

float EaseBounceOut::ease(float t) const { return EaseBounce::bounceTime(t); }
ActionInterval* EaseBounceOut::reverse() const { return reversedInto<EaseBounceIn>(inner_.get()); }

float EaseBounceInOut::ease(float t) const {
    // The first half plays the bounce backwards and the second plays it forwards, each at half
    // height: t = 0.25 gives about 0.117 and t = 0.75 about 0.883.
    if (t < 0.5f) return (1 - EaseBounce::bounceTime(1 - 2 * t)) * 0.5f;
    return EaseBounce::bounceTime(2 * t - 1) * 0.5f + 0.5f;
}
ActionInterval* EaseBounceInOut::reverse() const { return reversedInto<EaseBounceInOut>(inner_.get()); }

// Elastic ---------------------------------------------------------------------------------------

ActionInterval* EaseElastic::reverse() const { return reversedInto<EaseElastic>(inner_.get(), period_); }

float EaseElasticIn::ease(float t) const { return elasticIn(t, period_); }
ActionInterval* EaseElasticIn::reverse() const {
    return reversedInto<EaseElasticOut>(inner_.get(), period_);
}

float EaseElasticOut::ease(float t) const { return elasticOut(t, period_); }
ActionInterval* EaseElasticOut::reverse() const {
    return reversedInto<EaseElasticIn>(inner_.get(), period_);
}

float EaseElasticInOut::ease(float t) const {
    if (t <= 0 || t >= 1) return t <= 0 ? 0.0f : 1.0f;
    const float s = period_ / 4;
    // Moves t to the range -1 to 1, so its sign picks the half. At 0 the sine is -1 and both
    // formulas give 0.5, which joins the growing swing to the fading one.
    t = t * 2 - 1;
    if (t < 0) return -0.5f * std::pow(2.0f, 10 * t) * std::sin((t - s) * 2 * kPi / period_);
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * 2 * kPi / period_) * 0.5f + 1;
}
ActionInterval* EaseElasticInOut::reverse() const {
    return reversedInto<EaseElasticInOut>(inner_.get(), period_);
}

}  // namespace engine
