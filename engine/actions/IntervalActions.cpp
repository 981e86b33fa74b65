/*
 * Changes a node's position, scale, rotation, opacity, colour or visibility over a span of time,
 * and combines such changes into larger actions. Creation fixes the parameters, startWithTarget
 * records the node's state at that moment, and update(t) works out the new state from that record
 * and the progress t, so a start has to come before the updates. Progress normally runs from 0 to
 * 1 but may overshoot under an ease. The composites drive their children through the same start,
 * update and stop calls. Because a child can stop its parent from inside an update, they check
 * target_ again before going on.
 */
#include "engine/actions/IntervalActions.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/Value.h"

namespace engine {

namespace {

// Stackable position changes: what other actions moved since our previous update is kept, and
// our own offset from the start is applied on top.
void moveStacked(Node* target, Vec2& start, Vec2& previous, const Vec2& offset) {
    // Whatever the node moved beyond our last written position came from elsewhere, so it shifts
    // the start. With start 0, previous 10 and the node now at 13, start becomes 3, and an offset
    // of 20 puts the node at 23. This relies on previous being exactly what was last set;
    // otherwise our own movement would count as foreign and be added twice.
    start += target->position() - previous;
    previous = start + offset;
    target->setPosition(previous);
}

// Rounds to the nearest integer before clamping, so an overshooting ease cannot wrap round in the
// 8-bit cast: 306 becomes 255 and -20 becomes 0.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

// Passes the null on, so that a composite with one irreversible child gives up its own reverse
// instead of building a partial one.
FiniteTimeAction* reverseOrLog(const FiniteTimeAction* a, const char* owner) {
    FiniteTimeAction* r = a->reverse();
    if (!r) log("%s: a child has no reverse, so neither has the whole", owner);
    return r;
}

// Collects the actions of a list up to its first null.
std::vector<FiniteTimeAction*> untilNull(std::initializer_list<FiniteTimeAction*> list) {
    std::vector<FiniteTimeAction*> out;
    for (FiniteTimeAction* a : list) {
        if (!a) break;
        out.push_back(a);
    }
    return out;
}

// A null array gives an empty list, not an error, so the caller still builds a composite, one
// without children. The dynamic_cast also filters out null entries, which are logged like objects
// of another type.
std::vector<FiniteTimeAction*> fromArray(const Array* array, const char* owner) {
    std::vector<FiniteTimeAction*> out;
    if (!array) {
        log("%s: no array of actions", owner);
        return out;
    }
    for (Ref* obj : *array) {
        if (auto* a = dynamic_cast<FiniteTimeAction*>(obj)) {
            out.push_back(a);
        } else {
            log("%s: skipped an array entry that is not a finite-time action", owner);
        }
    }
    return out;
}

// The arguments must end with a null pointer, or reading runs past the last one. A null first
// gives an empty list without touching args. Pairing va_start with va_end is left to the caller.
std::vector<FiniteTimeAction*> fromVaList(FiniteTimeAction* first, va_list args) {
    std::vector<FiniteTimeAction*> out;
    for (FiniteTimeAction* a = first; a; a = va_arg(args, FiniteTimeAction*)) out.push_back(a);
    return out;
}

// Null entries are dropped (logged) so that a composite never holds a hole.
std::vector<FiniteTimeAction*> withoutNulls(const std::vector<FiniteTimeAction*>& in,
                                            const char* owner) {
    std::vector<FiniteTimeAction*> out;
    out.reserve(in.size());
    for (FiniteTimeAction* a : in) {
        if (a) out.push_back(a);
        else log("%s: skipped a null action", owner);
    }
    return out;
}

// Composites copy their children as well as themselves because a child keeps per-run state such as
// its target and start values, which two running composites could not share.
std::vector<FiniteTimeAction*> cloneAll(const std::vector<FiniteTimeAction*>& in) {
    std::vector<FiniteTimeAction*> out;
    out.reserve(in.size());
    for (FiniteTimeAction* a : in) out.push_back(a->clone());
    return out;
}

// Gives back one reference per entry. Clearing the list afterwards keeps a later call, from init
// or a destructor, from releasing the same entries again.
void releaseAll(std::vector<FiniteTimeAction*>& v) {
    for (FiniteTimeAction* a : v) a->release();
    v.clear();
}

}  // namespace

// MoveBy ----------------------------------------------------------------------------------------

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    return createAutoreleased<MoveBy>(duration, delta);
}

bool MoveBy::init(float duration, const Vec2& delta) {
    delta_ = delta;
    return ActionInterval::init(duration);
}

MoveBy* MoveBy::clone() const { return create(duration_, delta_); }

MoveBy* MoveBy::reverse() const { return create(duration_, -delta_); }

// Start and previous begin equal to the node's position, so the first update counts just the
// movement that others made after this point.
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startPosition_ = previousPosition_ = target->position();
}

void MoveBy::update(float t) {
    if (!target_) return;
    moveStacked(target_, startPosition_, previousPosition_, delta_ * t);
}

// MoveTo ----------------------------------------------------------------------------------------

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    return createAutoreleased<MoveTo>(duration, position);
}

// The delta given here is a placeholder: the real displacement depends on where the node stands
// when the action starts.
bool MoveTo::init(float duration, const Vec2& position) {
    endPosition_ = position;
    return MoveBy::init(duration, Vec2{});
}

MoveTo* MoveTo::clone() const { return create(duration_, endPosition_); }

MoveTo* MoveTo::reverse() const {
    log("MoveTo: a move to a position has no reverse");
    return nullptr;
}

// Taking the displacement at each start lets the same action run again from another place. It is
// still applied as a stacked move, so if another action shifts the node by 5 meanwhile, the end
// lies 5 beyond endPosition_.
void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    delta_ = endPosition_ - target->position();
}

// JumpBy ----------------------------------------------------------------------------------------

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    return createAutoreleased<JumpBy>(duration, delta, height, jumps);
}

// A negative count is logged and becomes 0. With 0 jumps the hop term in update stays at zero and
// the node moves in a straight line.
bool JumpBy::init(float duration, const Vec2& delta, float height, int jumps) {
    delta_ = delta;
    height_ = height;
    if (jumps < 0) log("JumpBy: %d jumps makes no sense; using 0", jumps);
    jumps_ = std::max(0, jumps);
    return ActionInterval::init(duration);
}

JumpBy* JumpBy::clone() const { return create(duration_, delta_, height_, jumps_); }

JumpBy* JumpBy::reverse() const { return create(duration_, -delta_, height_, jumps_); }

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startPosition_ = previousPosition_ = target->position();
}

void JumpBy::update(float t) {
    if (!target_) return;
    // f is the progress within the current hop. With 2 jumps, t = 0.25 gives f = 0.5, the top of
    // the first hop, and t = 0.5 gives f = 0, back on the line between the hops.
    const float f = std::fmod(t * static_cast<float>(jumps_), 1.0f);
    // The parabola 4f(1 - f) is 0 at both ends of a hop and 1 in the middle, so the peak is
    // exactly height_. At t = 1 f wraps to 0, and the node ends on delta_ with no height left
    // over.
    const float hop = height_ * 4 * f * (1 - f);
    moveStacked(target_, startPosition_, previousPosition_, Vec2{delta_.x * t, delta_.y * t + hop});
}

// JumpTo ----------------------------------------------------------------------------------------

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    return createAutoreleased<JumpTo>(duration, position, height, jumps);
}

bool JumpTo::init(float duration, const Vec2& position, float height, int jumps) {
    endPosition_ = position;
    return JumpBy::init(duration, Vec2{}, height, jumps);
}

JumpTo* JumpTo::clone() const { return create(duration_, endPosition_, height_, jumps_); }

JumpTo* JumpTo::reverse() const {
    log("JumpTo: a jump to a position has no reverse");
    return nullptr;
}

// The base start has to record the start position; the displacement passed to init was a
// placeholder and is replaced here.
void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    delta_ = endPosition_ - target->position();
}

// BezierBy / BezierTo ---------------------------------------------------------------------------

namespace {
// Cubic Bernstein form for one axis: a and d are the end points, b and c the control points. The
// weights add up to 1, giving a at t = 0 and d at t = 1.
float bezierAt(float a, float b, float c, float d, float t) {
    const float u = 1 - t;
    return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}
}  // namespace

BezierBy* BezierBy::create(float duration, const BezierConfig& config) {
    return createAutoreleased<BezierBy>(duration, config);
}

// config_ keeps the points as given for clone, reverse and later starts, while relative_ is the
// working copy that a start may rewrite.
bool BezierBy::init(float duration, const BezierConfig& config) {
    config_ = relative_ = config;
    return ActionInterval::init(duration);
}

BezierBy* BezierBy::clone() const { return create(duration_, config_); }

BezierBy* BezierBy::reverse() const {
    // The same path walked from its end back to the start, relative to the end.
    const BezierConfig r{-config_.endPosition, config_.controlPoint2 - config_.endPosition,
                         config_.controlPoint1 - config_.endPosition};
    // The control points swap roles. For an end of (10, 0) with controls (2, 5) and (8, 5), the
    // reverse ends at (-10, 0) with controls (-2, 5) and (-8, 5).
    return create(duration_, r);
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    relative_ = config_;
    startPosition_ = previousPosition_ = target->position();
}

void BezierBy::update(float t) {
    if (!target_) return;
    // The path begins at 0 on both axes because its points are offsets from the start; moveStacked
    // adds the start position.
    const Vec2 offset{bezierAt(0, relative_.controlPoint1.x, relative_.controlPoint2.x,
                               relative_.endPosition.x, t),
                      bezierAt(0, relative_.controlPoint1.y, relative_.controlPoint2.y,
                               relative_.endPosition.y, t)};
    moveStacked(target_, startPosition_, previousPosition_, offset);
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
    return createAutoreleased<BezierTo>(duration, config);
}

BezierTo* BezierTo::clone() const { return create(duration_, config_); }

BezierTo* BezierTo::reverse() const {
    log("BezierTo: a path to a position has no reverse");
    return nullptr;
}

// The base start copies config_ into relative_, so the conversion has to come after it. config_
// itself stays in the parent's coordinates, which lets a clone or a second start convert from a
// different position.
void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    const Vec2 s = target->position();
    relative_ = {config_.endPosition - s, config_.controlPoint1 - s, config_.controlPoint2 - s};
}

// ScaleTo / ScaleBy -----------------------------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return createAutoreleased<ScaleTo>(duration, scaleX, scaleY);
}

bool ScaleTo::init(float duration, float scaleX, float scaleY) {
    endScaleX_ = scaleX;
    endScaleY_ = scaleY;
    return ActionInterval::init(duration);
}

ScaleTo* ScaleTo::clone() const { return create(duration_, endScaleX_, endScaleY_); }

ScaleTo* ScaleTo::reverse() const {
    log("ScaleTo: a scale to a value has no reverse");
    return nullptr;
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startScaleX_ = target->scaleX();
    startScaleY_ = target->scaleY();
    deltaX_ = endScaleX_ - startScaleX_;
    deltaY_ = endScaleY_ - startScaleY_;
}

// Computes from the recorded start and writes the result outright, so unlike the moves it does not
// stack: a scale that another action set since the last update is overwritten.
void ScaleTo::update(float t) {
    if (!target_) return;
    target_->setScaleX(startScaleX_ + deltaX_ * t);
    target_->setScaleY(startScaleY_ + deltaY_ * t);
}

ScaleBy* ScaleBy::create(float duration, float factor) { return create(duration, factor, factor); }

ScaleBy* ScaleBy::create(float duration, float factorX, float factorY) {
    return createAutoreleased<ScaleBy>(duration, factorX, factorY);
}

ScaleBy* ScaleBy::clone() const { return create(duration_, endScaleX_, endScaleY_); }

// The reverse uses reciprocal factors, so scaling by 4 is undone by 0.25. A zero factor on either
// axis rules this out, since its reciprocal would be a division by zero.
ScaleBy* ScaleBy::reverse() const {
    if (endScaleX_ == 0 || endScaleY_ == 0) {
        log("ScaleBy: a scale by 0 has no reverse");
        return nullptr;
    }
    return create(duration_, 1 / endScaleX_, 1 / endScaleY_);
}

// The base start records the current scale, which the deltas below need, and its own deltas treat
// endScale as a target value, so they are replaced. From a scale of 2 with a factor of 1.5 the
// delta is 1 and the scale ends at 3.
void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // endScale holds the factors here.
    deltaX_ = startScaleX_ * endScaleX_ - startScaleX_;
    deltaY_ = startScaleY_ * endScaleY_ - startScaleY_;
}

// RotateTo / RotateBy ---------------------------------------------------------------------------

RotateTo* RotateTo::create(float duration, float angle) {
    return createAutoreleased<RotateTo>(duration, angle);
}

bool RotateTo::init(float duration, float angle) {
    endAngle_ = angle;
    return ActionInterval::init(duration);
}

RotateTo* RotateTo::clone() const { return create(duration_, endAngle_); }

RotateTo* RotateTo::reverse() const {
    log("RotateTo: a rotation to an angle has no reverse");
    return nullptr;
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The start into (-360, 360) keeping its sign, the destination as given, and the difference
    // into [-180, 180] by whole turns, so that a turn to -180 then to -360 goes on the same way
    // round. Exactly half a turn keeps its sign.
    startAngle_ = std::fmod(target->rotation(), 360.0f);
    // From 350 to 10 the difference is -340, which becomes +20, so the node turns forward and ends
    // at 370, the same direction as 10. The final rotation may thus differ from endAngle_ by whole
    // turns.
    diff_ = std::fmod(endAngle_ - startAngle_, 360.0f);
    if (diff_ > 180) diff_ -= 360;
    else if (diff_ < -180) diff_ += 360;
}

void RotateTo::update(float t) {
    if (target_) target_->setRotation(startAngle_ + diff_ * t);
}

RotateBy* RotateBy::create(float duration, float angle) {
    return createAutoreleased<RotateBy>(duration, angle);
}

bool RotateBy::init(float duration, float angle) {
    angle_ = angle;
    return ActionInterval::init(duration);
}

RotateBy* RotateBy::clone() const { return create(duration_, angle_); }

RotateBy* RotateBy::reverse() const { return create(duration_, -angle_); }

// The start angle is kept as it is and the turn is not shortened, so an angle of 720 makes two
// full turns.
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startAngle_ = target->rotation();
}

void RotateBy::update(float t) {
    if (target_) target_->setRotation(startAngle_ + angle_ * t);
}

// FadeTo / FadeIn / FadeOut ---------------------------------------------------------------------

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    return createAutoreleased<FadeTo>(duration, opacity);
}

bool FadeTo::init(float duration, uint8_t opacity) {
    toOpacity_ = opacity;
    return ActionInterval::init(duration);
}

FadeTo* FadeTo::clone() const { return create(duration_, toOpacity_); }

FadeTo* FadeTo::reverse() const {
    log("FadeTo: a fade to a value has no reverse");
    return nullptr;
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    fromOpacity_ = target->opacity();
}

void FadeTo::update(float t) {
    if (!target_) return;
    // Working in float lets the difference be negative: from 200 to 100, t = 0.25 gives 175.
    // toByte takes care of rounding and overshoot.
    target_->setOpacity(toByte(fromOpacity_ + (float(toOpacity_) - float(fromOpacity_)) * t));
}

// The starting opacity is whatever the node has when the action starts; it is not set to 0 first.
// A node that is already opaque therefore shows no change.
FadeIn* FadeIn::create(float duration) { return createAutoreleased<FadeIn>(duration, uint8_t{255}); }
FadeIn* FadeIn::clone() const { return create(duration_); }
// A fade-in does have a reverse, because its counterpart has a fixed end. It fades to 0, not to
// the opacity the node had before the fade-in.
FadeTo* FadeIn::reverse() const { return FadeOut::create(duration_); }

FadeOut* FadeOut::create(float duration) { return createAutoreleased<FadeOut>(duration, uint8_t{0}); }
FadeOut* FadeOut::clone() const { return create(duration_); }
FadeTo* FadeOut::reverse() const { return FadeIn::create(duration_); }

// TintTo / TintBy -------------------------------------------------------------------------------

TintTo* TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) {
    return createAutoreleased<TintTo>(duration, r, g, b);
}

bool TintTo::init(float duration, uint8_t r, uint8_t g, uint8_t b) {
    to_ = {r, g, b};
    return ActionInterval::init(duration);
}

TintTo* TintTo::clone() const { return create(duration_, to_.r, to_.g, to_.b); }

TintTo* TintTo::reverse() const {
    log("TintTo: a tint to a colour has no reverse");
    return nullptr;
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->color();
}

void TintTo::update(float t) {
    if (!target_) return;
    // Each component is interpolated from its own start, with the casts to float allowing a
    // falling value.
    auto mix = [t](uint8_t a, uint8_t b) { return toByte(a + (float(b) - float(a)) * t); };
    target_->setColor({mix(from_.r, to_.r), mix(from_.g, to_.g), mix(from_.b, to_.b)});
}

TintBy* TintBy::create(float duration, int16_t dr, int16_t dg, int16_t db) {
    return createAutoreleased<TintBy>(duration, dr, dg, db);
}

bool TintBy::init(float duration, int16_t dr, int16_t dg, int16_t db) {
    dr_ = dr;
    dg_ = dg;
    db_ = db;
    return ActionInterval::init(duration);
}

TintBy* TintBy::clone() const { return create(duration_, dr_, dg_, db_); }

// Negating the amounts undoes the tint unless a component was clamped on the way: red 200 plus 100
// stops at 255, and the reverse then leads to 155.
TintBy* TintBy::reverse() const {
    return create(duration_, int16_t(-dr_), int16_t(-dg_), int16_t(-db_));
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->color();
}

void TintBy::update(float t) {
    if (!target_) return;
    // The sum always starts from the recorded colour, not from the last result, so clamping or
    // rounding in one update does not carry into the next.
    auto add = [t](uint8_t a, int16_t d) { return toByte(a + d * t); };
    target_->setColor({add(from_.r, dr_), add(from_.g, dg_), add(from_.b, db_)});
}

// Blink -----------------------------------------------------------------------------------------

Blink* Blink::create(float duration, unsigned times) {
    return createAutoreleased<Blink>(duration, times);
}

bool Blink::init(float duration, unsigned times) {
    times_ = times;
    return ActionInterval::init(duration);
}

Blink* Blink::clone() const { return create(duration_, times_); }

// A blink has no direction, so the reverse is a plain copy that also begins hidden.
Blink* Blink::reverse() const { return clone(); }

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    originalVisible_ = target->isVisible();
}

// Visibility has to be restored before the base stop, which may drop the target. This covers a
// blink cut short during a hidden half.
void Blink::stop() {
    if (target_) target_->setVisible(originalVisible_);
    ActionInterval::stop();
}

void Blink::update(float t) {
    // Without the check for 0 blinks the slice below would divide by zero; such an action just
    // lets its time pass.
    if (!target_ || times_ == 0) return;
    if (t >= 1) {
        target_->setVisible(originalVisible_);
        return;
    }
    // Each blink: hidden for the first half of its slot, shown for the second.
    const float slice = 1.0f / static_cast<float>(times_);
    // m is the position inside the current slot. With 2 blinks a slot is 0.5 long, so t = 0.2 is
    // hidden, t = 0.3 is shown and t = 0.6, with m = 0.1, is hidden again.
    const float m = std::fmod(t, slice);
    target_->setVisible(m > slice / 2);
}

// DelayTime -------------------------------------------------------------------------------------

DelayTime* DelayTime::create(float duration) { return createAutoreleased<DelayTime>(duration); }
DelayTime* DelayTime::clone() const { return create(duration_); }
DelayTime* DelayTime::reverse() const { return create(duration_); }

// Sequence --------------------------------------------------------------------------------------

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    // Goes through the vector overload on purpose of null handling: a null first is dropped and
    // second still runs, whereas the initializer-list overload would end at that null.
    return create(std::vector<FiniteTimeAction*>{first, second});
}

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(untilNull(actions));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return createAutoreleased<Sequence>(actions);
}

Sequence* Sequence::createWithArray(const Array* actions) {
    return create(fromArray(actions, "Sequence"));
}

Sequence* Sequence::createWithVariableList(FiniteTimeAction* first, va_list args) {
    return create(fromVaList(first, args));
}

bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    releaseAll(actions_);
    actions_ = withoutNulls(actions, "Sequence");
    if (actions_.empty()) log("Sequence: no actions; the sequence does nothing");
    double total = 0;
    for (FiniteTimeAction* a : actions_) {
        a->retain();
        // A negative duration counts as 0 here and in the loop below; otherwise the ends would not
        // be in rising order, which the search in update depends on.
        total += std::max(0.0f, a->duration());
    }
    ends_.clear();
    double sum = 0;
    for (FiniteTimeAction* a : actions_) {
        sum += std::max(0.0f, a->duration());
        // Durations 1, 0 and 3 give ends 0.25, 0.25 and 1. Both loops add the same numbers in the
        // same order, so with a positive total the last end is exactly 1 and a t below 1 always
        // falls into some slot. With a total of 0 the ends are all 0.
        ends_.push_back(total > 0 ? static_cast<float>(sum / total) : 0.0f);
    }
    states_.assign(actions_.size(), ChildState::Idle);
    current_ = -1;
    return ActionInterval::init(static_cast<float>(total));
}

Sequence::~Sequence() { releaseAll(actions_); }

Sequence* Sequence::clone() const { return create(cloneAll(actions_)); }

// Children are reversed one by one and also taken in the opposite order. One child without a
// reverse makes the whole result null.
Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
        FiniteTimeAction* r = reverseOrLog(*it, "Sequence");
        if (!r) return nullptr;
        reversed.push_back(r);
    }
    return create(reversed);
}

// Children are not started here but when their turn comes, so that each records the node as its
// predecessors left it. A MoveTo after a MoveBy, for example, measures its displacement from where
// that move ended.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    states_.assign(actions_.size(), ChildState::Idle);
    current_ = -1;
}

void Sequence::stop() {
    // Only a child still in progress has anything to stop.
    if (current_ >= 0 && states_[current_] == ChildState::Running) {
        // The state changes before the call, so that a nested stop of this sequence finds nothing
        // running and does not stop the child twice.
        states_[current_] = ChildState::Finished;
        actions_[current_]->stop();
    }
    ActionInterval::stop();
}

// Brings a child to its end state whatever its state is now. One that was skipped within a long
// frame is still started, updated to 1 and stopped, so its effect is not lost; a finished one is
// left alone, so an instant child does not fire again.
void Sequence::finishChild(size_t i) {
    FiniteTimeAction* a = actions_[i];
    if (states_[i] == ChildState::Idle) {
        a->startWithTarget(target_);
        states_[i] = ChildState::Running;
    }
    if (states_[i] == ChildState::Running) {
        a->update(1);
        states_[i] = ChildState::Finished;
        a->stop();
    }
}

void Sequence::update(float t) {
    if (actions_.empty() || !target_) return;
    // A call-back child may stop this sequence (and drop its target) while we run; keep what we
    // need on the stack and check the target after each child.
    RefPtr<Sequence> keepAlive(this);
    const size_t n = actions_.size();

    // The child whose slot holds t: the first one ending after t; the last one from t = 1 on.
    size_t found = n - 1;
    if (t < 1) {
        for (size_t i = 0; i < n; ++i) {
            // The strict comparison passes over zero-length slots. With ends 0.25, 0.25 and 1, t =
            // 0.25 selects the third child, and the instant second one is run by the forward loop
            // below.
            if (t < ends_[i]) {
                found = i;
                break;
            }
        }
    }

    // When the found child is the current one, neither branch applies and it simply gets its next
    // update. The forward loop begins at the current child itself, since that one still has to
    // reach its end.
    if (current_ < 0 || found > static_cast<size_t>(current_)) {
        // Forward: everything between the last child and the found one runs to its end.
        for (size_t i = current_ < 0 ? 0 : static_cast<size_t>(current_); i < found; ++i) {
            finishChild(i);
            if (!target_) return;
        }
    } else if (found < static_cast<size_t>(current_)) {
        // Backward (an ease overshooting below a boundary): later children go back to their start.
        for (size_t i = static_cast<size_t>(current_); i > found; --i) {
            if (states_[i] == ChildState::Running) {
                actions_[i]->update(0);
                actions_[i]->stop();
            }
            states_[i] = ChildState::Idle;
            if (!target_) return;
        }
        if (states_[found] == ChildState::Finished) states_[found] = ChildState::Idle;
    }
    current_ = static_cast<long>(found);

    FiniteTimeAction* child = actions_[found];
    if (states_[found] == ChildState::Finished) return;  // an instant child already ran
    if (states_[found] == ChildState::Idle) {
        child->startWithTarget(target_);
        states_[found] = ChildState::Running;
    }
    // The slot begins where the previous child's ends. With ends 0.25, 0.25 and 1, t = 0.5 gives
    // the third child (0.5 - 0.25) / 0.75, about 0.33. A slot without length gets 1, the end
    // state, and avoids a division by zero.
    const float begin = found == 0 ? 0.0f : ends_[found - 1];
    const float span = ends_[found] - begin;
    const float local = span > 0 ? (t - begin) / span : 1.0f;
    child->update(local);
    // The child may have stopped this sequence during its update; stop has then already dealt with
    // the child's state.
    if (!target_) return;
    if (child->duration() < kActionEpsilon && states_[found] == ChildState::Running) {
        // A zero-length child is complete once applied; it must not run again.
        states_[found] = ChildState::Finished;
        child->stop();
    }
}

// Spawn -----------------------------------------------------------------------------------------

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    return create(std::vector<FiniteTimeAction*>{first, second});
}

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(untilNull(actions));
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    return createAutoreleased<Spawn>(actions);
}

Spawn* Spawn::createWithArray(const Array* actions) { return create(fromArray(actions, "Spawn")); }

Spawn* Spawn::createWithVariableList(FiniteTimeAction* first, va_list args) {
    return create(fromVaList(first, args));
}

bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    // Both lists hold references of their own, so both are emptied before a repeated init fills
    // them again.
    releaseAll(actions_);
    releaseAll(padded_);
    actions_ = withoutNulls(actions, "Spawn");
    if (actions_.empty()) log("Spawn: no actions; the spawn does nothing");
    float longest = 0;
    for (FiniteTimeAction* a : actions_) {
        a->retain();
        longest = std::max(longest, a->duration());
    }
    for (FiniteTimeAction* a : actions_) {
        FiniteTimeAction* p = a;
        // update hands the same t to each child, so they must be equally long. With children of 2
        // and 5 seconds, the first becomes a sequence with a 3-second delay; at t = 0.2, one
        // second in, that sequence gives it 0.2 / 0.4 = 0.5. Differences up to kActionEpsilon are
        // left unpadded.
        if (longest - a->duration() > kActionEpsilon) {
            p = Sequence::createWithTwoActions(a, DelayTime::create(longest - a->duration()));
        }
        p->retain();
        padded_.push_back(p);
    }
    return ActionInterval::init(longest);
}

Spawn::~Spawn() {
    releaseAll(padded_);
    releaseAll(actions_);
}

// Copies the children as given, not the padded ones; init of the new spawn works out the delays
// again.
Spawn* Spawn::clone() const { return create(cloneAll(actions_)); }

Spawn* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (FiniteTimeAction* a : actions_) {
        FiniteTimeAction* r = reverseOrLog(a, "Spawn");
        if (!r) return nullptr;
        reversed.push_back(r);
    }
    return create(reversed);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    for (FiniteTimeAction* a : padded_) a->startWithTarget(target);
}

void Spawn::stop() {
    for (FiniteTimeAction* a : padded_) a->stop();
    ActionInterval::stop();
}

void Spawn::update(float t) {
    // A call-back child could cause the last outside reference to be released; this one keeps
    // padded_ alive until the loop has ended.
    RefPtr<Spawn> keepAlive(this);
    for (FiniteTimeAction* a : padded_) {
        if (!target_) return;  // a call-back stopped us
        a->update(t);
    }
}

// Repeat ----------------------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    return createAutoreleased<Repeat>(action, times);
}

bool Repeat::init(FiniteTimeAction* action, unsigned times) {
    ENGINE_ASSERT(action != nullptr, "Repeat needs an action");
    if (!action) return false;
    inner_ = action;
    times_ = times;
    // The duration covers the runs together, so a t of 1 / times_ corresponds to one full run of
    // the inner action.
    return ActionInterval::init(action->duration() * static_cast<float>(times));
}

Repeat::~Repeat() = default;

Repeat* Repeat::clone() const { return create(inner_->clone(), times_); }

Repeat* Repeat::reverse() const {
    FiniteTimeAction* r = reverseOrLog(inner_.get(), "Repeat");
    return r ? create(r, times_) : nullptr;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    // innerRunning_ records whether a start of the inner action still awaits its stop. With 0
    // times it is never started, and stop leaves it alone.
    innerRunning_ = times_ > 0;
    if (innerRunning_) inner_->startWithTarget(target);
}

void Repeat::stop() {
    if (innerRunning_) {
        innerRunning_ = false;
        inner_->stop();
    }
    ActionInterval::stop();
}

// With 0 times this is true at once. Otherwise the count of completed runs can end the action
// without waiting for the elapsed time to reach the duration.
bool Repeat::isDone() const { return completed_ >= times_ || ActionInterval::isDone(); }

void Repeat::update(float t) {
    if (!target_ || completed_ >= times_) return;
    RefPtr<Repeat> keepAlive(this);
    const float runs = t * static_cast<float>(times_);
    // Runs wholly inside t are completed, each ending at exactly its end state.
    const unsigned whole = t >= 1 ? times_ : static_cast<unsigned>(std::max(0.0f, std::floor(runs)));
    // A long frame may complete several runs. With 3 times, going from t = 0.2 to t = 0.9 gives
    // runs = 2.7, so two runs are finished in turn and the third gets about 0.7.
    while (completed_ < whole) {
        inner_->update(1);
        // If the inner action stopped us, Repeat::stop has already stopped it, so going on would
        // stop it a second time.
        if (!target_) return;
        inner_->stop();
        innerRunning_ = false;
        ++completed_;
        // After the last run the inner action is not restarted, which would otherwise record a new
        // start and leave it running after the end.
        if (completed_ < times_) {
            inner_->startWithTarget(target_);
            innerRunning_ = true;
        }
    }
    if (completed_ < times_) inner_->update(runs - static_cast<float>(completed_));
}

// RepeatForever ---------------------------------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action) {
    return createAutoreleased<RepeatForever>(action);
}

bool RepeatForever::init(ActionInterval* action) {
    ENGINE_ASSERT(action != nullptr, "RepeatForever needs an action");
    if (!action) return false;
    inner_ = action;
    return ActionInterval::init(action->duration());
}

RepeatForever::~RepeatForever() = default;

RepeatForever* RepeatForever::clone() const { return create(inner_->clone()); }

RepeatForever* RepeatForever::reverse() const {
    ActionInterval* r = inner_->reverse();
    if (!r) log("RepeatForever: the inner action has no reverse");
    return r ? create(r) : nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    inner_->stop();
    ActionInterval::stop();
}

// Overrides step instead of update because there is no overall progress to compute: the inner
// action keeps its own time, and this class just restarts it.
void RepeatForever::step(float dt) {
    if (!target_) return;
    RefPtr<RepeatForever> keepAlive(this);
    firstTick_ = false;
    inner_->step(dt);
    // Each completed run restarts at once with the time left over, so a loop never drifts;
    // the bound keeps a tiny inner duration from spinning a whole frame away.
    for (int runs = 0; target_ && inner_->isDone() && runs < 1000; ++runs) {
        // Has to be read before the restart begins a new run. An inner action of 0.5 seconds that
        // has reached 0.7 leaves 0.2 for the next run; a surplus longer than the inner duration is
        // used up over several rounds of the loop.
        const float excess = inner_->elapsed() - inner_->duration();
        inner_->stop();
        inner_->startWithTarget(target_);
        // A zero-length inner action runs again on the next step, not twice in this one.
        if (inner_->duration() < kActionEpsilon) break;
        inner_->step(0);  // the restart's first step: t = 0
        // Either the inner action stopped us during its first step, or the run ended exactly on
        // time and nothing is left to pass on.
        if (!target_ || excess <= 0) break;
        inner_->step(excess);
    }
}

}  // namespace engine
