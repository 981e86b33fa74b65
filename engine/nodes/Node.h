#pragma once
// The scene-graph node: transform, children in z order, tags, life cycle, actions and timers.

#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/Selectors.h"
#include "engine/base/Types.h"

namespace engine {

class Action;
class Renderer;
class Touch;

/// Repeat count meaning "until unscheduled".
inline constexpr unsigned kRepeatForever = 0xFFFFFFFEu;
/// Tag of a node or action that was given none.
inline constexpr int kInvalidTag = -1;

/// A node of the scene graph: placed in its parent's space, drawing its children in z order.
class GridBase;

class Node : public Ref {
public:
    static Node* create();
    Node();
    virtual bool init() { return true; }
    ~Node() override;

    /// The node's kind as shown in diagnostics and state dumps ("Node", "Sprite", ...).
    virtual const char* kind() const { return "Node"; }
    /// The picture or frame the node shows, when it shows one (diagnostics).
    virtual std::string pictureName() const { return {}; }

    // Placement ---------------------------------------------------------------------------------
    const Vec2& position() const { return position_; }
    virtual void setPosition(const Vec2& p) { position_ = p; }
    void setPosition(float x, float y) { setPosition(Vec2{x, y}); }
    float positionX() const { return position_.x; }
    float positionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2{x, position_.y}); }
    void setPositionY(float y) { setPosition(Vec2{position_.x, y}); }

    const Vec2& anchorPoint() const { return anchorPoint_; }
    virtual void setAnchorPoint(const Vec2& a) { anchorPoint_ = a; }
    /// The anchor in points: anchor point * content size.
    Vec2 anchorPointInPoints() const;
    const Size& contentSize() const { return contentSize_; }
    virtual void setContentSize(const Size& s) { contentSize_ = s; }
    bool ignoresAnchorPointForPosition() const { return ignoreAnchorForPosition_; }
    void ignoreAnchorPointForPosition(bool ignore) { ignoreAnchorForPosition_ = ignore; }

    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    /// The x scale (the uniform scale when both axes agree).
    float scale() const { return scaleX_; }
    virtual void setScaleX(float s) { scaleX_ = s; }
    virtual void setScaleY(float s) { scaleY_ = s; }
    void setScale(float s) { setScaleX(s); setScaleY(s); }
    void setScale(float sx, float sy) { setScaleX(sx); setScaleY(sy); }
    /// Degrees, clockwise on screen.
    float rotation() const { return rotation_; }
    virtual void setRotation(float degrees) { rotation_ = degrees; }

    bool isVisible() const { return visible_; }
    virtual void setVisible(bool v) { visible_ = v; }
    /// False when the node or any ancestor is hidden (what a tap on it should respect).
    bool isVisibleInTree() const;
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    void* userData() const { return userData_; }
    void setUserData(void* data) { userData_ = data; }

    /// Opacity and colour tint of the node's own drawing (not its children's).
    uint8_t opacity() const { return opacity_; }
    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    const Color3B& color() const { return color_; }
    virtual void setColor(const Color3B& c) { color_ = c; }

    // Tree --------------------------------------------------------------------------------------
    Node* parent() const { return parent_; }
    const std::vector<Node*>& children() const { return children_; }
    size_t childrenCount() const { return children_.size(); }
    int zOrder() const { return zOrder_; }

    virtual void addChild(Node* child, int z, int tag);
    void addChild(Node* child, int z) { addChild(child, z, child ? child->tag_ : kInvalidTag); }
    void addChild(Node* child) { addChild(child, child ? child->zOrder_ : 0); }
    Node* childByTag(int tag) const;
    /// Removes a child; with cleanup its actions and timers stop for good.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeFromParentAndCleanup(bool cleanup = true);
    virtual void removeAllChildren(bool cleanup = true);
    /// Moves a child to another z; it then draws after the others of that z.
    virtual void reorderChild(Node* child, int z);

    // Life cycle --------------------------------------------------------------------------------
    bool isRunning() const { return running_; }
    /// The node joined a running scene: resumes its actions and timers, then its children's.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    /// The node left the running scene: pauses its actions and timers and its children's.
    virtual void onExit();
    /// Stops every action and timer of the node and its subtree for good.
    virtual void cleanup();
    /// The subtree is leaving the running tree: every touch held by a handler of it (a node of
    /// it registered as the handler's owner) is cancelled to that handler, once.
    void cancelHeldTouches();
    /// True for this node and every node under it.
    bool isAncestorOf(const Node* node) const;

    // Transforms --------------------------------------------------------------------------------
    AffineTransform nodeToParentTransform() const;
    AffineTransform parentToNodeTransform() const;
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    /// Relative to the anchor point instead of the bottom-left corner.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    /// (0, 0, content size) through the node-to-parent transform, in the parent's space.
    Rect boundingBox() const;

    // Actions -----------------------------------------------------------------------------------
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* actionByTag(int tag) const;
    unsigned numberOfRunningActions() const;

    // Timers ------------------------------------------------------------------------------------
    void schedule(TickSelector selector, float interval = 0, unsigned repeat = kRepeatForever,
                  float delay = 0);
    void scheduleOnce(TickSelector selector, float delay);
    void unschedule(TickSelector selector);
    void unscheduleAllSelectors();
    void scheduleUpdate(int priority = 0);
    void unscheduleUpdate();
    /// Called every frame once scheduleUpdate was called.
    virtual void update(float dt) {}
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    // Drawing -----------------------------------------------------------------------------------
    /// Draws the subtree: children with negative z first, then the node itself, then the rest;
    /// through the node's grid while one is active.
    virtual void visit(Renderer& renderer, const AffineTransform& parentToWindow);
    /// The same drawing, never through the grid (what the grid captures).
    void visitWithoutGrid(Renderer& renderer, const AffineTransform& parentToWindow);
    /// The grid the node draws through while it is active (grid effects set it); retained.
    GridBase* grid() const { return grid_; }
    void setGrid(GridBase* grid);
    /// The node's own drawing; plain nodes draw nothing.
    virtual void draw(Renderer& renderer, const AffineTransform& toWindow) {}

protected:
    /// Keeps children ordered by (z, order of arrival).
    void insertChildSorted(Node* child);

    Vec2 position_;
    Vec2 anchorPoint_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1, rotation_ = 0;
    bool visible_ = true;
    bool ignoreAnchorForPosition_ = false;
    bool running_ = false;
    int zOrder_ = 0;
    int tag_ = kInvalidTag;
    uint64_t orderOfArrival_ = 0;
    uint8_t opacity_ = 255;
    Color3B color_;
    void* userData_ = nullptr;
    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    GridBase* grid_ = nullptr;  // retained
};

}  // namespace engine
