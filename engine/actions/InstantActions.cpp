/*
 * Applies one-off changes to a node, its visibility or position, or calls back into other code.
 * The work is done in update, which ignores the progress and does nothing to a missing target. The
 * call-back classes share CallFunc::update, which holds references and then runs the virtual
 * execute; the derived ones replace only execute and keep their own selector beside the target
 * stored in CallFunc. Clones are built through create from the stored values, so they refer to the
 * same target, data and object.
 */
#include "engine/actions/InstantActions.h"

#include "engine/base/Log.h"

namespace engine {

// Show / Hide / ToggleVisibility / Place --------------------------------------------------------

Show* Show::create() { return createAutoreleased<Show>(); }
Show* Show::clone() const { return create(); }
// The reverse is a fixed hide and does not restore an earlier state: a node that was visible
// before the show ends up hidden too.
ActionInstant* Show::reverse() const { return Hide::create(); }
void Show::update(float) {
    if (target_) target_->setVisible(true);
}

Hide* Hide::create() { return createAutoreleased<Hide>(); }
Hide* Hide::clone() const { return create(); }
ActionInstant* Hide::reverse() const { return Show::create(); }
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

ToggleVisibility* ToggleVisibility::create() { return createAutoreleased<ToggleVisibility>(); }
ToggleVisibility* ToggleVisibility::clone() const { return create(); }
void ToggleVisibility::update(float) {
    // The state is read when the action runs, so two runs in a row leave the node as it was.
    if (target_) target_->setVisible(!target_->isVisible());
}

Place* Place::create(const Vec2& position) { return createAutoreleased<Place>(position); }
bool Place::init(const Vec2& position) {
    position_ = position;
    return true;
}
Place* Place::clone() const { return create(position_); }
void Place::update(float) {
    // The position is absolute, so running the action again has no further effect.
    if (target_) target_->setPosition(position_);
}

// CallFunc --------------------------------------------------------------------------------------

CallFunc* CallFunc::create(Ref* target, CallSelector selector) {
    return createAutoreleased<CallFunc>(target, selector);
}

CallFunc* CallFunc::create(std::function<void()> function) {
    return createAutoreleased<CallFunc>(std::move(function));
}

bool CallFunc::init(Ref* target, CallSelector selector) {
    setCallbackTarget(target);
    selector_ = selector;
    return true;
}

// Leaves the call-back target and the selector null; execute and clone recognise this form by the
// stored function.
bool CallFunc::init(std::function<void()> function) {
    function_ = std::move(function);
    return true;
}

void CallFunc::setCallbackTarget(Ref* target) { callTarget_ = target; }

CallFunc* CallFunc::clone() const {
    // An action made from an empty function is cloned in the selector form with a null target,
    // which likewise does nothing when run.
    return function_ ? create(function_) : create(callTarget_.get(), selector_);
}

void CallFunc::update(float) {
    // The call may stop this action or drop the last other reference to its objects.
    RefPtr<CallFunc> keepAlive(this);
    // A second reference is needed because the call may give this action another target, which
    // would release the one whose method is still running.
    RefPtr<Ref> keepTarget(callTarget_);
    execute();
}

void CallFunc::execute() {
    // The function takes precedence over the selector. It is tested first because calling an empty
    // std::function throws.
    if (function_) function_();
    else if (callTarget_ && selector_) (callTarget_.get()->*selector_)();
}

// CallFuncN -------------------------------------------------------------------------------------

CallFuncN* CallFuncN::create(Ref* target, NodeSelector selector) {
    return createAutoreleased<CallFuncN>(target, selector);
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> function) {
    return createAutoreleased<CallFuncN>(std::move(function));
}

// The selector goes into this class's own field and CallFunc's stays null, so the overridden
// execute is what makes the call.
bool CallFuncN::init(Ref* target, NodeSelector selector) {
    setCallbackTarget(target);
    nodeSelector_ = selector;
    return true;
}

bool CallFuncN::init(std::function<void(Node*)> function) {
    nodeFunction_ = std::move(function);
    return true;
}

CallFuncN* CallFuncN::clone() const {
    return nodeFunction_ ? create(nodeFunction_) : create(callbackTarget(), nodeSelector_);
}

void CallFuncN::execute() {
    // The node is read before the call: the call may stop the action, which clears target_.
    Node* node = target_;
    // The node is passed on even when it is null, so a function used without a running target must
    // cope with that.
    if (nodeFunction_) nodeFunction_(node);
    else if (Ref* target = callbackTarget(); target && nodeSelector_) (target->*nodeSelector_)(node);
}

// CallFuncND ------------------------------------------------------------------------------------

CallFuncND* CallFuncND::create(Ref* target, NodeDataSelector selector, void* data) {
    return createAutoreleased<CallFuncND>(target, selector, data);
}

bool CallFuncND::init(Ref* target, NodeDataSelector selector, void* data) {
    setCallbackTarget(target);
    nodeDataSelector_ = selector;
    // Only the pointer is stored. The caller must keep the data valid for as long as this action
    // or a clone of it can still run.
    data_ = data;
    return true;
}

CallFuncND* CallFuncND::clone() const { return create(callbackTarget(), nodeDataSelector_, data_); }

void CallFuncND::execute() {
    Node* node = target_;
    // Without a target or a selector the call is skipped silently. The node may be null here as
    // well.
    if (Ref* target = callbackTarget(); target && nodeDataSelector_) (target->*nodeDataSelector_)(node, data_);
}

// CallFuncO -------------------------------------------------------------------------------------

CallFuncO* CallFuncO::create(Ref* target, ObjectSelector selector, Ref* object) {
    return createAutoreleased<CallFuncO>(target, selector, object);
}

bool CallFuncO::init(Ref* target, ObjectSelector selector, Ref* object) {
    setCallbackTarget(target);
    objectSelector_ = selector;
    object_ = object;
    return true;
}

CallFuncO::~CallFuncO() = default;

// The clone shares the object instead of copying it, so changes made through one action's call are
// seen by the other's.
CallFuncO* CallFuncO::clone() const { return create(callbackTarget(), objectSelector_, object_.get()); }

void CallFuncO::execute() {
    // Holds the object for the length of the call, even if the called method makes this action let
    // go of it. The running node is not passed on in this form.
    RefPtr<Ref> keepObject(object_.get());
    if (Ref* target = callbackTarget(); target && objectSelector_) (target->*objectSelector_)(object_.get());
}

}  // namespace engine
