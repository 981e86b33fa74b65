#pragma once
// Instant actions: visibility, placement and call-backs.
//
// Call-backs retain their target from creation until the action is destroyed, so a pending
// call-back never reaches a destroyed object. A call-back may stop every action of its node
// (even the sequence running it) or remove the node from its parent: the action manager keeps
// the running action and its node alive until the step returns.

#include <functional>

#include "engine/actions/Action.h"
#include "engine/base/Geometry.h"
#include "engine/base/Selectors.h"

namespace engine {

/// Makes the target visible.
class Show : public ActionInstant {
public:
    static Show* create();
    Show* clone() const override;
    ActionInstant* reverse() const override;  // a hide
    void update(float t) override;
};

/// Makes the target invisible.
class Hide : public ActionInstant {
public:
    static Hide* create();
    Hide* clone() const override;
    ActionInstant* reverse() const override;  // a show
    void update(float t) override;
};

/// Flips the target's visibility.
class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    ToggleVisibility* clone() const override;
    void update(float t) override;
};

/// Puts the target at a position.
class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    bool init(const Vec2& position);
    Place* clone() const override;
    void update(float t) override;

private:
    Vec2 position_;
};

/// Calls a method without arguments on a target, or a function.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(Ref* target, CallSelector selector);
    static CallFunc* create(std::function<void()> function);
    bool init(Ref* target, CallSelector selector);
    bool init(std::function<void()> function);
    CallFunc* clone() const override;
    void update(float t) override;

    /// The object whose method is called (retained by the action), or null.
    Ref* callbackTarget() const { return callTarget_.get(); }

protected:
    /// Retains the new call-back target, releasing the old one.
    void setCallbackTarget(Ref* target);
    /// Runs the call; the action and its target stay alive during it.
    virtual void execute();

private:
    RefPtr<Ref> callTarget_;
    CallSelector selector_ = nullptr;
    std::function<void()> function_;
};

/// Calls a method with the node that runs the action.
class CallFuncN : public CallFunc {
public:
    static CallFuncN* create(Ref* target, NodeSelector selector);
    static CallFuncN* create(std::function<void(Node*)> function);
    bool init(Ref* target, NodeSelector selector);
    bool init(std::function<void(Node*)> function);
    CallFuncN* clone() const override;

protected:
    void execute() override;

private:
    NodeSelector nodeSelector_ = nullptr;
    std::function<void(Node*)> nodeFunction_;
};

/// Calls a method with the node that runs the action and a data pointer (not owned).
class CallFuncND : public CallFunc {
public:
    static CallFuncND* create(Ref* target, NodeDataSelector selector, void* data);
    bool init(Ref* target, NodeDataSelector selector, void* data);
    CallFuncND* clone() const override;

protected:
    void execute() override;

private:
    NodeDataSelector nodeDataSelector_ = nullptr;
    void* data_ = nullptr;
};

/// Calls a method with an object, which the action retains.
class CallFuncO : public CallFunc {
public:
    static CallFuncO* create(Ref* target, ObjectSelector selector, Ref* object);
    bool init(Ref* target, ObjectSelector selector, Ref* object);
    ~CallFuncO() override;
    CallFuncO* clone() const override;

protected:
    void execute() override;

private:
    ObjectSelector objectSelector_ = nullptr;
    RefPtr<Ref> object_;
};

}  // namespace engine
