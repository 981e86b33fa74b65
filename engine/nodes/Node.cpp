/*
 * Nodes form a tree in which a parent retains its children and each child holds a plain pointer
 * back to its parent. The child list stays sorted by z and then by arrival, and drawing and tag
 * lookup rely on that order. The running flag links the tree to time: entering resumes a node's
 * timers and actions, exiting pauses them, and adding or removing a child under a running node
 * sends the matching calls at once. Transforms are composed on demand from a node up through its
 * parents, while drawing carries them downwards.
 */
#include "engine/nodes/Node.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/nodes/ActionRunner.h"
#include "engine/nodes/Grid.h"
#include "engine/nodes/Scheduler.h"

namespace engine {

namespace {
uint64_t g_nextArrival = 0;

Scheduler& scheduler() { return Scheduler::shared(); }

// Stands in until the director installs its action manager: nothing can be running yet.
class NoActionRunner final : public ActionRunner {
public:
    void addAction(Action*, Node*, bool) override { log("Node: no action manager is installed; the action does not run"); }
    void removeAllActionsFromTarget(Node*) override {}
    void removeAction(Action*) override {}
    void removeActionByTag(int, Node*) override {}
    Action* actionByTag(int, const Node*) const override { return nullptr; }
    unsigned numberOfRunningActionsInTarget(const Node*) const override { return 0; }
    void pauseTarget(Node*) override {}
    void resumeTarget(Node*) override {}
};

// The runner is looked up on every call, so one installed later is used from then on without nodes
// having to be told.
ActionRunner& actions() {
    static NoActionRunner none;
    ActionRunner* runner = ActionRunner::current();
    return runner ? *runner : none;
}

// Runs fn on a snapshot of the children, each retained, so that fn may remove any of them.
template <class Fn>
void forEachChildSafely(const std::vector<Node*>& children, Fn fn) {
    // Erasing from or inserting into the live vector would invalidate an iteration over it. A
    // child that fn removes midway is still visited, and one added meanwhile is not.
    std::vector<RefPtr<Node>> snapshot(children.begin(), children.end());
    for (auto& child : snapshot) fn(child.get());
}
}  // namespace

Node* Node::create() { return createAutoreleased<Node>(); }

Node::Node() = default;

Node::~Node() {
    // A child that someone else still retains outlives this node, so its parent pointer is cleared
    // before the release. No exit or cleanup calls are sent from here.
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
    assignRetained(grid_, static_cast<GridBase*>(nullptr));
    // A node destroyed while timers still name it must not be called again.
    scheduler().unscheduleAllForTarget(this);
    scheduler().unscheduleUpdate(this);
}

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

Vec2 Node::anchorPointInPoints() const {
    return {anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height};
}

// Tree ------------------------------------------------------------------------------------------

void Node::insertChildSorted(Node* child) {
    // The list must already be sorted and the child's z and arrival already set. With (z, arrival)
    // pairs (0, 1), (0, 2), (5, 3), a new child (0, 4) goes in before (5, 3).
    auto pos = std::upper_bound(children_.begin(), children_.end(), child, [](Node* a, Node* b) {
        return a->zOrder_ < b->zOrder_ ||
               (a->zOrder_ == b->zOrder_ && a->orderOfArrival_ < b->orderOfArrival_);
    });
    children_.insert(pos, child);
}

void Node::addChild(Node* child, int z, int tag) {
    ENGINE_ASSERT(child != nullptr, "addChild of a null node");
    if (!child) return;
    ENGINE_ASSERT(child->parent_ == nullptr, "addChild of a node that already has a parent");
    if (child->parent_) return;
    // A node under itself or under one of its own descendants would close a loop in the tree.
    for (const Node* n = this; n; n = n->parent_) {
        if (n == child) {
            log("Node::addChild: a %s refused under itself or its own descendant", child->kind());
            return;
        }
    }
    child->retain();
    child->zOrder_ = z;
    child->tag_ = tag;
    child->orderOfArrival_ = ++g_nextArrival;
    child->parent_ = this;
    insertChildSorted(child);
    // The child is fully linked before its handlers run, so they can use its parent. Under a node
    // that is not running it stays dormant until this node's own onEnter reaches it.
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

Node* Node::childByTag(int tag) const {
    // Only direct children are searched; if several share the tag, the first in draw order is
    // returned.
    for (Node* child : children_)
        if (child->tag_ == tag) return child;
    return nullptr;
}

void Node::removeChild(Node* child, bool cleanup) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    if (running_) {
        // Before any handler of the subtree unregisters: they hear of their touches' end.
        child->cancelHeldTouches();
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup, the timers and actions paused by onExit are kept, and they resume if the
    // node is added to a running parent again.
    if (cleanup) child->cleanup();
    // The child may have been removed already from inside its own onExit.
    it = std::find(children_.begin(), children_.end(), child);
    // The handlers may also have added or removed siblings, which invalidates the earlier
    // iterator, hence the second search.
    if (it == children_.end()) return;
    children_.erase(it);
    child->parent_ = nullptr;
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = childByTag(tag)) removeChild(child, cleanup);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    // Each removal goes through the virtual removeChild, so a subclass that overrides it, as Menu
    // does, sees every child leave.
    forEachChildSafely(children_, [&](Node* child) { removeChild(child, cleanup); });
}

void Node::reorderChild(Node* child, int z) {
    auto it = std::find(children_.begin(), children_.end(), child);
    ENGINE_ASSERT(it != children_.end(), "reorderChild of a node that is not a child");
    if (it == children_.end()) return;
    // The child is taken out before its keys change, because the sorted insert needs the rest in
    // order. The parent's reference simply carries over, and no enter or exit calls are sent.
    children_.erase(it);
    child->zOrder_ = z;
    child->orderOfArrival_ = ++g_nextArrival;
    insertChildSorted(child);
}

// Life cycle ------------------------------------------------------------------------------------

void Node::onEnter() {
    // Set before the children enter: a child added by one of their handlers is not in the
    // snapshot, and addChild enters it only if this flag is already true.
    running_ = true;
    forEachChildSafely(children_, [](Node* child) { child->onEnter(); });
    resumeSchedulerAndActions();
}

void Node::onEnterTransitionDidFinish() {
    forEachChildSafely(children_, [](Node* child) { child->onEnterTransitionDidFinish(); });
}

void Node::onExitTransitionDidStart() {
    forEachChildSafely(children_, [](Node* child) { child->onExitTransitionDidStart(); });
}

void Node::onExit() {
    pauseSchedulerAndActions();
    // Cleared before the children exit, so that a child removed by a handler during the loop is
    // not sent onExit a second time by removeChild.
    running_ = false;
    forEachChildSafely(children_, [](Node* child) { child->onExit(); });
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllSelectors();
    unscheduleUpdate();
    forEachChildSafely(children_, [](Node* child) { child->cleanup(); });
}

void Node::cancelHeldTouches() {
    TouchDispatcher& touches = Input::instance().touchDispatcher();
    if (touches.heldTouchCount() == 0) return;
    RefPtr<Node> keep(this);  // a handler's cancel may remove this subtree
    // An owner that is not a node casts to null, which isAncestorOf answers with false, so its
    // touches are left alone.
    touches.cancelHeldTouches([this](const Ref* owner) { return isAncestorOf(dynamic_cast<const Node*>(owner)); });
}

bool Node::isAncestorOf(const Node* node) const {
    // Climbing from the node costs its depth, not the size of this subtree.
    for (; node; node = node->parent_)
        if (node == this) return true;
    return false;
}

// Transforms ------------------------------------------------------------------------------------

AffineTransform Node::nodeToParentTransform() const {
    const Vec2 a = anchorPointInPoints();
    Vec2 origin = position_;
    if (ignoreAnchorForPosition_) origin += a;
    // The anchor is moved to the origin first so that scaling and rotation pivot on it. With size
    // 100 x 50, anchor (0.5, 0.5), scale 2 and position (200, 100), corner (0, 0) goes to (-50,
    // -25), then (-100, -50), then (100, 50). Ignoring the anchor at scale 1 puts that corner
    // exactly on the position.
    return AffineTransform::translation(-a.x, -a.y)
        .then(AffineTransform::scaling(scaleX_, scaleY_))
        .then(AffineTransform::rotationDegrees(rotation_))
        .then(AffineTransform::translation(origin.x, origin.y));
}

AffineTransform Node::parentToNodeTransform() const { return nodeToParentTransform().inverted(); }

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    // Nothing is cached, so a change to any ancestor shows in the next call, at the cost of one
    // product per level.
    for (const Node* p = parent_; p; p = p->parent_) t = t.then(p->nodeToParentTransform());
    return t;
}

AffineTransform Node::worldToNodeTransform() const { return nodeToWorldTransform().inverted(); }

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return worldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return nodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - anchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + anchorPointInPoints());
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return convertToNodeSpace(touch->location());
}

Rect Node::boundingBox() const {
    return nodeToParentTransform().apply(Rect{0, 0, contentSize_.width, contentSize_.height});
}

// Actions ---------------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    ENGINE_ASSERT(action != nullptr, "runAction of a null action");
    if (!action) return nullptr;
    // The last argument is true while the node is outside a running scene; onEnter later resumes
    // the target.
    actions().addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() { actions().removeAllActionsFromTarget(this); }

// No node is passed along, so the request is not limited to actions of this node.
void Node::stopAction(Action* action) { actions().removeAction(action); }

void Node::stopActionByTag(int tag) { actions().removeActionByTag(tag, this); }

Action* Node::actionByTag(int tag) const { return actions().actionByTag(tag, this); }

unsigned Node::numberOfRunningActions() const { return actions().numberOfRunningActionsInTarget(this); }

// Timers ----------------------------------------------------------------------------------------

void Node::schedule(TickSelector selector, float interval, unsigned repeat, float delay) {
    scheduler().schedule(selector, this, interval, repeat, delay, !running_);
}

void Node::scheduleOnce(TickSelector selector, float delay) { schedule(selector, 0, 0, delay); }

void Node::unschedule(TickSelector selector) { scheduler().unschedule(selector, this); }

void Node::unscheduleAllSelectors() { scheduler().unscheduleAllForTarget(this); }

void Node::scheduleUpdate(int priority) { scheduler().scheduleUpdate(this, priority, !running_); }

void Node::unscheduleUpdate() { scheduler().unscheduleUpdate(this); }

void Node::pauseSchedulerAndActions() {
    // This affects only the node itself; onEnter and onExit carry the change to the children.
    scheduler().pauseTarget(this);
    actions().pauseTarget(this);
}

void Node::resumeSchedulerAndActions() {
    scheduler().resumeTarget(this);
    actions().resumeTarget(this);
}

// Drawing ---------------------------------------------------------------------------------------

void Node::setGrid(GridBase* grid) { assignRetained(grid_, grid); }

void Node::visit(Renderer& renderer, const AffineTransform& parentToWindow) {
    if (!visible_) return;
    // The grid takes over the whole subtree. It has to draw the node through visitWithoutGrid, as
    // visit would lead back here while the grid is active.
    if (grid_ && grid_->isActive()) return grid_->drawNode(*this, renderer, parentToWindow);
    visitWithoutGrid(renderer, parentToWindow);
}

void Node::visitWithoutGrid(Renderer& renderer, const AffineTransform& parentToWindow) {
    if (!visible_) return;
    const AffineTransform toWindow = nodeToParentTransform().then(parentToWindow);
    size_t i = 0;
    // The sort lets one index serve both loops: with z values -2, -1, 0 and 3, the first two draw
    // behind the node, and 0 and 3 over it.
    for (; i < children_.size() && children_[i]->zOrder_ < 0; ++i)
        children_[i]->visit(renderer, toWindow);
    draw(renderer, toWindow);
    for (; i < children_.size(); ++i) children_[i]->visit(renderer, toWindow);
}

}  // namespace engine
