/*
 * Wraps the engine's action constructors so that scenes can build actions from plain numbers. Each
 * operation forwards to one engine create call, packing x and y into a vector where needed, and
 * holds no state. The results are meant to be nested: moves, scalings and fades go into eases,
 * repeats, sequences or spawns, and the outermost action is run on a node. As they are
 * autoreleased, a caller that keeps one for later must retain it.
 */
#include "ZebActions.h"

#include "engine/base/Value.h"

engine::Action* ZebAction::create() { return engine::Action::create(); }

engine::ActionInterval* ZebActionInterval::applyActionInterval(float duration) {
    return engine::ActionInterval::create(duration);
}

// The offset counts from wherever the node is when the action starts: from (10, 20), an offset of
// (5, 0) ends at (15, 20).
engine::MoveBy* ZebMoveBy::applyMove(float duration, float dx, float dy) {
    return engine::MoveBy::create(duration, engine::Vec2{dx, dy});
}

// Here x and y are the end point itself, so the same action ends in the same place from any start.
engine::MoveTo* ZebMoveTo::applyMove(float duration, float x, float y) {
    return engine::MoveTo::create(duration, engine::Vec2{x, y});
}

// The factor multiplies the scale the node has at the start: from 0.5, a factor of 2 ends at 1.
engine::ScaleBy* ZebScaleBy::applyScale(float duration, float factor) {
    return engine::ScaleBy::create(duration, factor);
}
engine::ScaleBy* ZebScaleBy::applyScale(float duration, float factorX, float factorY) {
    return engine::ScaleBy::create(duration, factorX, factorY);
}

// The end scale is absolute: from 0.5, a scale of 2 ends at 2.
engine::ScaleTo* ZebScaleTo::applyScale(float duration, float scale) {
    return engine::ScaleTo::create(duration, scale);
}
engine::ScaleTo* ZebScaleTo::applyScale(float duration, float scaleX, float scaleY) {
    return engine::ScaleTo::create(duration, scaleX, scaleY);
}

engine::RotateBy* ZebRotateBy::applyRotate(float duration, float angle) {
    return engine::RotateBy::create(duration, angle);
}

// Creates a RotateBy, as the return type shows: a node at 90 degrees given 360 ends at 450, not at
// 360.
engine::RotateBy* ZebRotateTo::applyRotate(float duration, float angle) {
    return engine::RotateBy::create(duration, angle);
}

// x and y are the landing point, while height and jumps shape the path towards it.
engine::JumpTo* ZebJumpTo::applyJump(float duration, float x, float y, float height, int jumps) {
    return engine::JumpTo::create(duration, engine::Vec2{x, y}, height, jumps);
}

// dx and dy give the landing point relative to the start.
engine::JumpBy* ZebJumpBy::applyJump(float duration, float dx, float dy, float height, int jumps) {
    return engine::JumpBy::create(duration, engine::Vec2{dx, dy}, height, jumps);
}

// Variable arguments are not converted to the parameter type, so each one must already be a
// pointer to an action and the list must end in a null pointer; a plain 0 may be too narrow to
// serve as one.
engine::Sequence* ZebSequence::applySequence(engine::FiniteTimeAction* first, ...) {
    va_list args;
    va_start(args, first);
    // The result is kept in a local because va_end has to run before the function returns.
    engine::Sequence* sequence = engine::Sequence::createWithVariableList(first, args);
    va_end(args);
    return sequence;
}
engine::Sequence* ZebSequence::applyWithTwoActions(engine::FiniteTimeAction* first,
                                                   engine::FiniteTimeAction* second) {
    return engine::Sequence::createWithTwoActions(first, second);
}
engine::Sequence* ZebSequence::applyWithArray(engine::Array* actions) {
    return engine::Sequence::createWithArray(actions);
}
// The caller owns the list: it calls va_start before and va_end after, and must not read further
// arguments from the list once this call has consumed it.
engine::Sequence* ZebSequence::applyWithVariableList(engine::FiniteTimeAction* first, va_list args) {
    return engine::Sequence::createWithVariableList(first, args);
}

// Takes the same null-ended list as applySequence, but the actions run side by side instead of one
// after another.
engine::Spawn* ZebSpawn::applySpawn(engine::FiniteTimeAction* first, ...) {
    va_list args;
    va_start(args, first);
    engine::Spawn* spawn = engine::Spawn::createWithVariableList(first, args);
    va_end(args);
    return spawn;
}
engine::Spawn* ZebSpawn::applyWithTwoActions(engine::FiniteTimeAction* first, engine::FiniteTimeAction* second) {
    return engine::Spawn::createWithTwoActions(first, second);
}
engine::Spawn* ZebSpawn::applyWithArray(engine::Array* actions) { return engine::Spawn::createWithArray(actions); }
engine::Spawn* ZebSpawn::applyWithVariableList(engine::FiniteTimeAction* first, va_list args) {
    return engine::Spawn::createWithVariableList(first, args);
}

// Accepts only interval actions, whereas applyRepeat takes any finite-time action.
engine::RepeatForever* ZebRepeatForever::applyRepeatForever(engine::ActionInterval* action) {
    return engine::RepeatForever::create(action);
}

// The count is unsigned, so a negative argument turns into a huge one: -1 becomes 4294967295 where
// unsigned has 32 bits.
engine::Repeat* ZebRepeat::applyRepeat(engine::FiniteTimeAction* action, unsigned times) {
    return engine::Repeat::create(action, times);
}

// The back eases overshoot: this one first pulls back behind the start, the Out form runs past the
// end and returns, and the InOut form does both.
engine::EaseBackIn* ZebEaseBackIn::applyAction(engine::ActionInterval* action) {
    return engine::EaseBackIn::create(action);
}
engine::EaseBackOut* ZebEaseBackOut::applyAction(engine::ActionInterval* action) {
    return engine::EaseBackOut::create(action);
}
engine::EaseBackInOut* ZebEaseBackInOut::applyAction(engine::ActionInterval* action) {
    return engine::EaseBackInOut::create(action);
}

// The rate is handed on unchanged and has no default, unlike the period of the elastic eases.
engine::EaseIn* ZebEaseIn::applyEaseIn(engine::ActionInterval* action, float rate) {
    return engine::EaseIn::create(action, rate);
}
engine::EaseOut* ZebEaseOut::applyEaseOut(engine::ActionInterval* action, float rate) {
    return engine::EaseOut::create(action, rate);
}
engine::EaseInOut* ZebEaseInOut::applyEaseInOut(engine::ActionInterval* action, float rate) {
    return engine::EaseInOut::create(action, rate);
}

// The default period stands only in the header, since C++ does not allow a default argument to be
// given again in the definition.
engine::EaseElasticIn* ZebEaseElasticIn::applyEaseElasticIn(engine::ActionInterval* action, float period) {
    return engine::EaseElasticIn::create(action, period);
}
engine::EaseElasticOut* ZebEaseElasticOut::applyEaseElasticOut(engine::ActionInterval* action, float period) {
    return engine::EaseElasticOut::create(action, period);
}
engine::EaseElasticInOut* ZebEaseElasticInOut::applyEaseElasticInOut(engine::ActionInterval* action,
                                                                     float period) {
    return engine::EaseElasticInOut::create(action, period);
}
engine::EaseElastic* ZebEaseElastic::applyEaseElastic(engine::ActionInterval* action, float period) {
    return engine::EaseElastic::create(action, period);
}

engine::EaseBounceIn* ZebEaseBounceIn::applyEaseBounceIn(engine::ActionInterval* action) {
    return engine::EaseBounceIn::create(action);
}
engine::EaseBounceOut* ZebEaseBounceOut::applyEaseBounceOut(engine::ActionInterval* action) {
    return engine::EaseBounceOut::create(action);
}
engine::EaseBounceInOut* ZebEaseBounceInOut::applyEaseBounceInOut(engine::ActionInterval* action) {
    return engine::EaseBounceInOut::create(action);
}
engine::EaseBounce* ZebEaseBounce::applyEaseBounce(engine::ActionInterval* action) {
    return engine::EaseBounce::create(action);
}

engine::DelayTime* ZebDelayTime::applyDelayTime(float duration) { return engine::DelayTime::create(duration); }

// Hide and Show take no duration because they are instant actions; a pause between them needs a
// delay in the sequence.
engine::Hide* ZebHide::create() { return engine::Hide::create(); }
engine::Show* ZebShow::create() { return engine::Show::create(); }

engine::FadeIn* ZebFadeIn::applyFadeIn(float duration) { return engine::FadeIn::create(duration); }
engine::FadeOut* ZebFadeOut::applyFadeOut(float duration) { return engine::FadeOut::create(duration); }
// The opacity is one byte, so values beyond 255 wrap: 256 would arrive as 0.
engine::FadeTo* ZebFadeTo::applyFade(float duration, uint8_t opacity) {
    return engine::FadeTo::create(duration, opacity);
}

engine::CallFunc* ZebCallFunc::create(engine::Ref* target, engine::CallSelector selector) {
    return engine::CallFunc::create(target, selector);
}
engine::CallFuncN* ZebCallFuncN::create(engine::Ref* target, engine::NodeSelector selector) {
    return engine::CallFuncN::create(target, selector);
}
// The pointer carries no type, so the handler must cast it back to the type passed here, and what
// it points to must still exist when the action fires.
engine::CallFuncND* ZebCallFuncND::create(engine::Ref* target, engine::NodeDataSelector selector, void* data) {
    return engine::CallFuncND::create(target, selector, data);
}
// Choose this over the ND form when the argument is an engine object that has to live until the
// call.
engine::CallFuncO* ZebCallFuncO::create(engine::Ref* target, engine::ObjectSelector selector, engine::Ref* object) {
    return engine::CallFuncO::create(target, selector, object);
}
