#pragma once
// Action factories: one class per kind of action, each with a static operation that returns a
// new autoreleased engine action, not yet running. Times in seconds, angles in degrees,
// positions and offsets in window points.

#include <cstdarg>
#include <cstdint>

#include "engine/actions/Action.h"
#include "engine/actions/Eases.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Selectors.h"

namespace engine {
class Array;
}

class ZebAction {
public:
    /// The empty action.
    static engine::Action* create();
};

class ZebActionInterval {
public:
    /// An interval action that changes nothing for its duration.
    static engine::ActionInterval* applyActionInterval(float duration);
};

class ZebMoveBy {
public:
    static engine::MoveBy* applyMove(float duration, float dx, float dy);
};

class ZebMoveTo {
public:
    static engine::MoveTo* applyMove(float duration, float x, float y);
};

class ZebScaleBy {
public:
    static engine::ScaleBy* applyScale(float duration, float factor);
    static engine::ScaleBy* applyScale(float duration, float factorX, float factorY);
};

class ZebScaleTo {
public:
    static engine::ScaleTo* applyScale(float duration, float scale);
    static engine::ScaleTo* applyScale(float duration, float scaleX, float scaleY);
};

class ZebRotateBy {
public:
    static engine::RotateBy* applyRotate(float duration, float angle);
};

/// Despite its name it rotates BY the angle, as ZebRotateBy does (two 360s spin twice); the
/// scenes rely on that.
class ZebRotateTo {
public:
    static engine::RotateBy* applyRotate(float duration, float angle);
};

class ZebJumpTo {
public:
    static engine::JumpTo* applyJump(float duration, float x, float y, float height, int jumps);
};

class ZebJumpBy {
public:
    static engine::JumpBy* applyJump(float duration, float dx, float dy, float height, int jumps);
};

class ZebSequence {
public:
    /// `first` and the further finite-time actions up to a null, which must end the list.
    static engine::Sequence* applySequence(engine::FiniteTimeAction* first, ...) __attribute__((sentinel));
    static engine::Sequence* applyWithTwoActions(engine::FiniteTimeAction* first,
                                                 engine::FiniteTimeAction* second);
    static engine::Sequence* applyWithArray(engine::Array* actions);
    /// `first`, then the FiniteTimeAction* arguments of the list up to a null.
    static engine::Sequence* applyWithVariableList(engine::FiniteTimeAction* first, va_list args);
};

class ZebSpawn {
public:
    static engine::Spawn* applySpawn(engine::FiniteTimeAction* first, ...) __attribute__((sentinel));
    static engine::Spawn* applyWithTwoActions(engine::FiniteTimeAction* first, engine::FiniteTimeAction* second);
    static engine::Spawn* applyWithArray(engine::Array* actions);
    static engine::Spawn* applyWithVariableList(engine::FiniteTimeAction* first, va_list args);
};

class ZebRepeatForever {
public:
    static engine::RepeatForever* applyRepeatForever(engine::ActionInterval* action);
};

class ZebRepeat {
public:
    static engine::Repeat* applyRepeat(engine::FiniteTimeAction* action, unsigned times);
};

class ZebEaseBackIn {
public:
    static engine::EaseBackIn* applyAction(engine::ActionInterval* action);
};
class ZebEaseBackOut {
public:
    static engine::EaseBackOut* applyAction(engine::ActionInterval* action);
};
class ZebEaseBackInOut {
public:
    static engine::EaseBackInOut* applyAction(engine::ActionInterval* action);
};

class ZebEaseIn {
public:
    static engine::EaseIn* applyEaseIn(engine::ActionInterval* action, float rate);
};
class ZebEaseOut {
public:
    static engine::EaseOut* applyEaseOut(engine::ActionInterval* action, float rate);
};
class ZebEaseInOut {
public:
    static engine::EaseInOut* applyEaseInOut(engine::ActionInterval* action, float rate);
};

class ZebEaseElasticIn {
public:
    static engine::EaseElasticIn* applyEaseElasticIn(engine::ActionInterval* action,
                                                      float period = engine::kElasticPeriod);
};
class ZebEaseElasticOut {
public:
    static engine::EaseElasticOut* applyEaseElasticOut(engine::ActionInterval* action,
                                                        float period = engine::kElasticPeriod);
};
class ZebEaseElasticInOut {
public:
    static engine::EaseElasticInOut* applyEaseElasticInOut(engine::ActionInterval* action,
                                                            float period = engine::kElasticPeriod);
};
/// The base elastic ease: time passes through unchanged (linear).
class ZebEaseElastic {
public:
    static engine::EaseElastic* applyEaseElastic(engine::ActionInterval* action,
                                                  float period = engine::kElasticPeriod);
};

class ZebEaseBounceIn {
public:
    static engine::EaseBounceIn* applyEaseBounceIn(engine::ActionInterval* action);
};
class ZebEaseBounceOut {
public:
    static engine::EaseBounceOut* applyEaseBounceOut(engine::ActionInterval* action);
};
class ZebEaseBounceInOut {
public:
    static engine::EaseBounceInOut* applyEaseBounceInOut(engine::ActionInterval* action);
};
/// The base bounce ease: time passes through unchanged (linear).
class ZebEaseBounce {
public:
    static engine::EaseBounce* applyEaseBounce(engine::ActionInterval* action);
};

class ZebDelayTime {
public:
    static engine::DelayTime* applyDelayTime(float duration);
};

class ZebHide {
public:
    static engine::Hide* create();
};
class ZebShow {
public:
    static engine::Show* create();
};

class ZebFadeIn {
public:
    static engine::FadeIn* applyFadeIn(float duration);
};
class ZebFadeOut {
public:
    static engine::FadeOut* applyFadeOut(float duration);
};
class ZebFadeTo {
public:
    static engine::FadeTo* applyFade(float duration, uint8_t opacity);
};

class ZebCallFunc {
public:
    static engine::CallFunc* create(engine::Ref* target, engine::CallSelector selector);
};
class ZebCallFuncN {
public:
    static engine::CallFuncN* create(engine::Ref* target, engine::NodeSelector selector);
};
class ZebCallFuncND {
public:
    /// The data pointer is passed on as is (not owned).
    static engine::CallFuncND* create(engine::Ref* target, engine::NodeDataSelector selector, void* data);
};
class ZebCallFuncO {
public:
    /// Calls the method with the object, which the action retains.
    static engine::CallFuncO* create(engine::Ref* target, engine::ObjectSelector selector, engine::Ref* object);
};
