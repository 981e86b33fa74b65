#pragma once
// The action bases: what runs on a node over time.
//
// Timing rule: the first step an interval action receives after it starts (runAction, or a
// restart inside a repeat) applies t = 0 whatever dt the frame had; elapsed time counts from the
// following step. So a 1 s action run in frame n shows its start state in frame n and its end
// state once a further second of frames has passed. An action whose duration is 0 (or below
// kActionEpsilon) applies t = 1 on that first step and is done at once.

#include "engine/base/Ref.h"
#include "engine/nodes/Node.h"

namespace engine {

/// Durations below this count as zero: such actions complete on their first step.
inline constexpr float kActionEpsilon = 1e-6f;

/// Base of every action: something that a target node runs until it is done.
///
/// An action is reusable: startWithTarget resets whatever it keeps from a previous run. The
/// target is not retained by the action; the action manager keeps it alive while it runs.
class Action : public Ref {
public:
    /// The empty action: its step does nothing and it is done at once.
    static Action* create();
    virtual bool init() { return true; }

    /// A fresh, not running copy with the same settings (autoreleased).
    virtual Action* clone() const;
    /// The action that undoes this one, when there is one; null (and a log line) otherwise.
    virtual Action* reverse() const;

    /// Binds the action to a target and resets its progress.
    virtual void startWithTarget(Node* target);
    /// Called when the action finishes or is removed; it leaves the target untouched.
    virtual void stop();
    /// Advances by dt seconds (the action manager calls it once per frame).
    virtual void step(float dt);
    /// Applies progress t (0 at the start, 1 at the end; eases may pass values outside).
    virtual void update(float t);
    virtual bool isDone() const;

    /// The node being changed (null when not running).
    Node* target() const { return target_; }
    void setTarget(Node* target) { target_ = target; }
    /// The node that ran the action (kept when a wrapper redirects target()).
    Node* originalTarget() const { return originalTarget_; }
    void setOriginalTarget(Node* target) { originalTarget_ = target; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = kInvalidTag;
};

/// An action with a known duration in seconds (interval and instant actions).
class FiniteTimeAction : public Action {
public:
    float duration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }
    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override;

protected:
    float duration_ = 0;
};

/// An action spread over a duration: each step advances elapsed time and applies
/// t = min(1, elapsed / duration). See the timing rule at the top of this file.
///
/// ActionInterval itself is the empty interval action: it changes nothing for its duration.
class ActionInterval : public FiniteTimeAction {
public:
    static ActionInterval* create(float duration);
    bool init(float duration);

    ActionInterval* clone() const override;
    ActionInterval* reverse() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void update(float t) override {}
    bool isDone() const override;

    /// Seconds since the first step (0 until the second step).
    float elapsed() const { return elapsed_; }
    /// True until the first step after a start has been taken.
    bool isFirstTick() const { return firstTick_; }

protected:
    float elapsed_ = 0;
    bool firstTick_ = true;
};

/// An action with no duration: its effect happens once, on its first step (or when a sequence
/// reaches it).
class ActionInstant : public FiniteTimeAction {
public:
    ActionInstant* clone() const override = 0;
    ActionInstant* reverse() const override;
    void step(float dt) override;
    bool isDone() const override { return true; }
};

/// Runs an inner action at a multiple of real time (2 = twice as fast).
class Speed : public Action {
public:
    static Speed* create(ActionInterval* inner, float speed);
    bool init(ActionInterval* inner, float speed);
    ~Speed() override;

    Speed* clone() const override;
    Speed* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override;

    float speed() const { return speed_; }
    void setSpeed(float s) { speed_ = s; }
    ActionInterval* innerAction() const { return inner_.get(); }

private:
    RefPtr<ActionInterval> inner_;
    float speed_ = 1;
};

}  // namespace engine
