#pragma once
// Eases: wrappers that map an interval action's progress t through a curve before the inner
// update. Back and elastic curves leave 0..1 on the way (overshoot) but all end at exactly 1.

#include "engine/actions/Action.h"
#include "engine/base/Ref.h"

namespace engine {

/// Base of the eases: runs an inner interval action over the same duration with t mapped by
/// ease(t). The base class itself is linear.
class ActionEase : public ActionInterval {
public:
    bool init(ActionInterval* inner);
    ~ActionEase() override;

    ActionInterval* clone() const override = 0;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    /// The curve: progress in, progress handed to the inner action out.
    virtual float ease(float t) const { return t; }

    ActionInterval* innerAction() const { return inner_.get(); }

protected:
    RefPtr<ActionInterval> inner_;
};

/// An ease whose curve depends only on t: create and clone come from here.
template <class Self>
class SimpleEase : public ActionEase {
public:
    static Self* create(ActionInterval* inner) { return createAutoreleased<Self>(inner); }
    ActionInterval* clone() const override;
};

/// An ease with a rate (the power of the power eases).
template <class Self>
class RateEase : public ActionEase {
public:
    static Self* create(ActionInterval* inner, float rate) {
        return createAutoreleased<Self>(inner, rate);
    }
    bool init(ActionInterval* inner, float rate) {
        rate_ = rate;
        return ActionEase::init(inner);
    }
    ActionInterval* clone() const override;
    float rate() const { return rate_; }

protected:
    float rate_ = 2;
};

/// Default period of the elastic eases.
inline constexpr float kElasticPeriod = 0.3f;

/// An ease with an oscillation period (the elastic eases).
template <class Self>
class PeriodEase : public ActionEase {
public:
    static Self* create(ActionInterval* inner, float period = kElasticPeriod) {
        return createAutoreleased<Self>(inner, period);
    }
    bool init(ActionInterval* inner, float period) {
        period_ = period;
        return ActionEase::init(inner);
    }
    ActionInterval* clone() const override;
    float period() const { return period_; }

protected:
    float period_ = kElasticPeriod;
};

/// t^rate: starts slowly.
class EaseIn : public RateEase<EaseIn> {
public:
    float ease(float t) const override;
    ActionInterval* reverse() const override;
};
/// t^(1/rate): ends slowly.
class EaseOut : public RateEase<EaseOut> {
public:
    float ease(float t) const override;
    ActionInterval* reverse() const override;
};
/// The power curve on both halves.
class EaseInOut : public RateEase<EaseInOut> {
public:
    float ease(float t) const override;
    ActionInterval* reverse() const override;
};

/// 2^(10 (t - 1)), exactly 0 at 0.
class EaseExponentialIn : public SimpleEase<EaseExponentialIn> {
public:
    float ease(float t) const override;
    ActionInterval* reverse() const override;
};
/// 1 - 2^(-10 t), exactly 1 at 1.
class EaseExponentialOut : public SimpleEase<EaseExponentialOut> {
public:
    float ease(float t) const override;
    ActionInterval* reverse() const override;
};
class EaseExponentialInOut : public SimpleEase<EaseExponentialInOut> {
public:
    float ease(float t) const override;
    ActionInterval* reverse() const override;
};

/// 1 - cos(t * pi / 2).
class EaseSineIn : public SimpleEase<EaseSineIn> {
public:
    float ease(float t) const override;
    ActionInterval* reverse() const override;
};
/// sin(t * pi / 2).
class EaseSineOut : public SimpleEase<EaseSineOut> {
public:
    float ease(float t) const override;
    ActionInterval* reverse() const override;
};
class EaseSineInOut : public SimpleEase<EaseSineInOut> {
public:
    float ease(float t) const override;
    ActionInterval* reverse() const override;
};

/// Overshoot of the back eases; the in-out form uses kBackOvershoot * 1.525.
inline constexpr float kBackOvershoot = 1.70158f;

/// Pulls back below 0 before going to 1.
class EaseBackIn : public SimpleEase<EaseBackIn> {
public:
    float ease(float t) const override;
    ActionInterval* reverse() const override;
};
/// Overshoots past 1 and comes back.
class EaseBackOut : public SimpleEase<EaseBackOut> {
public:
    float ease(float t) const override;
    ActionInterval* reverse() const override;
};
class EaseBackInOut : public SimpleEase<EaseBackInOut> {
public:
    float ease(float t) const override;
    ActionInterval* reverse() const override;
};

/// The base bounce ease: linear (t unchanged); the In/Out/InOut forms bounce.
class EaseBounce : public SimpleEase<EaseBounce> {
public:
    ActionInterval* reverse() const override;
    /// The four-segment bounce curve that EaseBounceOut applies.
    static float bounceTime(float t);
};
class EaseBounceIn : public SimpleEase<EaseBounceIn> {
public:
    float ease(float t) const override;
    ActionInterval* reverse() const override;
};
class EaseBounceOut : public SimpleEase<EaseBounceOut> {
public:
    float ease(float t) const override;
    ActionInterval* reverse() const override;
};
class EaseBounceInOut : public SimpleEase<EaseBounceInOut> {
public:
    float ease(float t) const override;
    ActionInterval* reverse() const override;
};

/// The base elastic ease: linear (t unchanged); the In/Out/InOut forms oscillate.
class EaseElastic : public PeriodEase<EaseElastic> {
public:
    ActionInterval* reverse() const override;
};
class EaseElasticIn : public PeriodEase<EaseElasticIn> {
public:
    float ease(float t) const override;
    ActionInterval* reverse() const override;
};
class EaseElasticOut : public PeriodEase<EaseElasticOut> {
public:
    float ease(float t) const override;
    ActionInterval* reverse() const override;
};
class EaseElasticInOut : public PeriodEase<EaseElasticInOut> {
public:
    float ease(float t) const override;
    ActionInterval* reverse() const override;
};

template <class Self>
ActionInterval* SimpleEase<Self>::clone() const {
    return Self::create(inner_->clone());
}
template <class Self>
ActionInterval* RateEase<Self>::clone() const {
    return Self::create(inner_->clone(), rate_);
}
template <class Self>
ActionInterval* PeriodEase<Self>::clone() const {
    return Self::create(inner_->clone(), period_);
}

}  // namespace engine
