#pragma once
// Interval actions: moves, jumps, Bezier paths, scale, rotation, opacity, colour, blinking,
// delays, and the composites (sequence, spawn, repeat).
//
// Moves, jumps and Bezier moves are stackable: each update adds its own change on top of
// whatever other actions did to the position since its previous update, so several of them
// running together on one node add their displacements.

#include <cstdarg>
#include <initializer_list>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/Geometry.h"
#include "engine/base/Types.h"

namespace engine {

class Array;

/// Moves the target by a displacement (stackable with other moves).
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    bool init(float duration, const Vec2& delta);
    MoveBy* clone() const override;
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 delta_;
    Vec2 startPosition_;
    Vec2 previousPosition_;
};

/// Moves the target to a position; the displacement is taken when the action starts.
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    bool init(float duration, const Vec2& position);
    MoveTo* clone() const override;
    MoveTo* reverse() const override;  // none: logs and returns null
    void startWithTarget(Node* target) override;

private:
    Vec2 endPosition_;
};

/// Moves the target by a displacement along `jumps` parabolic hops of the given height.
class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
    bool init(float duration, const Vec2& delta, float height, int jumps);
    JumpBy* clone() const override;
    JumpBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 delta_;
    float height_ = 0;
    int jumps_ = 1;
    Vec2 startPosition_;
    Vec2 previousPosition_;
};

/// Jumps to a position; the displacement is taken when the action starts.
class JumpTo : public JumpBy {
public:
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
    bool init(float duration, const Vec2& position, float height, int jumps);
    JumpTo* clone() const override;
    JumpTo* reverse() const override;  // none: logs and returns null
    void startWithTarget(Node* target) override;

private:
    Vec2 endPosition_;
};

/// End point and two control points of a cubic Bezier path.
struct BezierConfig {
    Vec2 endPosition;
    Vec2 controlPoint1;
    Vec2 controlPoint2;
};

/// Moves the target along a cubic Bezier path whose points are relative to the start.
class BezierBy : public ActionInterval {
public:
    static BezierBy* create(float duration, const BezierConfig& config);
    bool init(float duration, const BezierConfig& config);
    BezierBy* clone() const override;
    BezierBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    BezierConfig config_;        // as given
    BezierConfig relative_;      // relative to the start, for the current run
    Vec2 startPosition_;
    Vec2 previousPosition_;
};

/// Moves the target along a cubic Bezier path given in the parent's coordinates.
class BezierTo : public BezierBy {
public:
    static BezierTo* create(float duration, const BezierConfig& config);
    BezierTo* clone() const override;
    BezierTo* reverse() const override;  // none: logs and returns null
    void startWithTarget(Node* target) override;
};

/// Scales the target from its scale at the start to the given scale, per axis.
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    bool init(float duration, float scaleX, float scaleY);
    ScaleTo* clone() const override;
    ScaleTo* reverse() const override;  // none: logs and returns null
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float endScaleX_ = 1, endScaleY_ = 1;
    float startScaleX_ = 1, startScaleY_ = 1;
    float deltaX_ = 0, deltaY_ = 0;
};

/// Multiplies the target's scale by a factor (per axis): it ends at start * factor.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float factor);
    static ScaleBy* create(float duration, float factorX, float factorY);
    ScaleBy* clone() const override;
    ScaleBy* reverse() const override;
    void startWithTarget(Node* target) override;
};

/// Turns the target to an absolute angle the short way round (a difference of -180..180).
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float angle);
    bool init(float duration, float angle);
    RotateTo* clone() const override;
    RotateTo* reverse() const override;  // none: logs and returns null
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float endAngle_ = 0;
    float startAngle_ = 0;
    float diff_ = 0;
};

/// Adds angle * t to the target's rotation at the start.
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float angle);
    bool init(float duration, float angle);
    RotateBy* clone() const override;
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float angle_ = 0;
    float startAngle_ = 0;
};

/// Changes the target's opacity from its value at the start to the given one.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    bool init(float duration, uint8_t opacity);
    FadeTo* clone() const override;
    FadeTo* reverse() const override;  // none: logs and returns null
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t toOpacity_ = 255;
    uint8_t fromOpacity_ = 255;
};

/// Fades the target to full opacity (255).
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
    FadeTo* reverse() const override;  // a fade-out
};

/// Fades the target to zero opacity.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
    FadeTo* reverse() const override;  // a fade-in
};

/// Changes the target's colour from its value at the start to the given one.
class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b);
    bool init(float duration, uint8_t r, uint8_t g, uint8_t b);
    TintTo* clone() const override;
    TintTo* reverse() const override;  // none: logs and returns null
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Color3B to_;
    Color3B from_;
};

/// Adds a signed amount to each colour component (clamped to 0..255).
class TintBy : public ActionInterval {
public:
    static TintBy* create(float duration, int16_t dr, int16_t dg, int16_t db);
    bool init(float duration, int16_t dr, int16_t dg, int16_t db);
    TintBy* clone() const override;
    TintBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    int16_t dr_ = 0, dg_ = 0, db_ = 0;
    Color3B from_;
};

/// Blinks the target `times` times; its visibility is restored when the action stops.
class Blink : public ActionInterval {
public:
    static Blink* create(float duration, unsigned times);
    bool init(float duration, unsigned times);
    Blink* clone() const override;
    Blink* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    unsigned times_ = 1;
    bool originalVisible_ = true;
};

/// Waits for its duration and changes nothing.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    DelayTime* clone() const override;
    DelayTime* reverse() const override;
};

/// Runs its children one after another; each gets time in proportion to its duration.
/// Instant children run when reached; a sequence whose whole duration is 0 runs everything on
/// its first update.
class Sequence : public ActionInterval {
public:
    static Sequence* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);
    /// The actions in order; the list ends at its first null, so {a, b, nullptr} is fine.
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    /// The finite-time actions of the array, in order (other objects are skipped and logged).
    static Sequence* createWithArray(const Array* actions);
    /// `first`, then the FiniteTimeAction* arguments of the list up to a null.
    static Sequence* createWithVariableList(FiniteTimeAction* first, va_list args);

    bool init(const std::vector<FiniteTimeAction*>& actions);
    ~Sequence() override;
    Sequence* clone() const override;
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    const std::vector<FiniteTimeAction*>& actions() const { return actions_; }

private:
    enum class ChildState : uint8_t { Idle, Running, Finished };
    void finishChild(size_t i);

    std::vector<FiniteTimeAction*> actions_;  // retained
    std::vector<float> ends_;                 // end of each child as a fraction of the whole
    std::vector<ChildState> states_;
    long current_ = -1;                       // the child updated last, -1 before the first
};

/// Runs its children together; its duration is the longest, shorter children end early.
class Spawn : public ActionInterval {
public:
    static Spawn* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);
    /// The actions; the list ends at its first null.
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    static Spawn* createWithArray(const Array* actions);
    static Spawn* createWithVariableList(FiniteTimeAction* first, va_list args);

    bool init(const std::vector<FiniteTimeAction*>& actions);
    ~Spawn() override;
    Spawn* clone() const override;
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    std::vector<FiniteTimeAction*> actions_;  // retained, as given
    std::vector<FiniteTimeAction*> padded_;   // retained: shorter ones followed by a delay
};

/// Runs an action `times` times in a row, restarting it each time; excess time carries over.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    bool init(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;
    Repeat* clone() const override;
    Repeat* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    bool isDone() const override;

    FiniteTimeAction* innerAction() const { return inner_.get(); }
    unsigned times() const { return times_; }

private:
    RefPtr<FiniteTimeAction> inner_;
    unsigned times_ = 1;
    unsigned completed_ = 0;
    bool innerRunning_ = false;
};

/// Runs an interval action again and again, carrying the excess time of each run into the
/// next; never done. An inner action shorter than kActionEpsilon runs once per step.
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    bool init(ActionInterval* action);
    ~RepeatForever() override;
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }

    ActionInterval* innerAction() const { return inner_.get(); }

private:
    RefPtr<ActionInterval> inner_;
};

}  // namespace engine
