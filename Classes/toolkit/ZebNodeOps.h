#pragma once
// The setters and getters every node wrapper shares, written once over the engine class each
// wrapper derives from, and the placing helpers of the creators.

#include "ZebConvert.h"
#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/nodes/Node.h"

/// Adds `child` to `parent` at z; without a parent the child is left where it is (logged as
/// `who`: no parent).
inline void zebAddToParent(engine::Node* parent, engine::Node* child, int z, const char* who) {
    if (!child) return;
    if (parent) parent->addChild(child, z);
    else engine::log("%s: no parent; nothing added", who);
}

/// Puts `self` where `other` is; without another node the position is unchanged (logged).
inline void zebPlaceAt(engine::Node* self, const engine::Node* other, const char* who) {
    if (!other) {
        engine::log("%s: no node given; the position is unchanged", who);
        return;
    }
    self->setPosition(other->position());
}

/// Position, scale, visibility, tag, anchor, child order and actions: what sprites, image menu
/// items, menus and layers all offer. Adds no data and no virtual operations.
template <class Base>
class ZebNodeOps : public Base {
public:
    void applyPosition(float x, float y) { this->setPosition(x, y); }
    void applyPositionX(float x) { this->setPositionX(x); }
    void applyPositionY(float y) { this->setPositionY(y); }
    void applyScale(float s) { this->setScale(s); }
    void applyScaleX(float s) { this->setScaleX(s); }
    void applyScaleY(float s) { this->setScaleY(s); }
    /// Visible is set to the negation of the argument.
    void applyHidden(bool hidden) { this->setVisible(!hidden); }
    void applyTag(int tag) { this->setTag(tag); }
    void applyAnchorPoint(float x, float y) { this->setAnchorPoint(engine::Vec2{x, y}); }
    void applyReorder(engine::Node* child, int z) { this->reorderChild(child, z); }
    void applyAction(engine::Action* action) { this->runAction(action); }

    float fetchPositionX() const { return this->positionX(); }
    float fetchPositionY() const { return this->positionY(); }
    float fetchScale() const { return this->scale(); }
    float fetchScaleX() const { return this->scaleX(); }
    float fetchScaleY() const { return this->scaleY(); }
    int fetchTag() const { return this->tag(); }
    unsigned fetchRunAction() const { return this->numberOfRunningActions(); }
};

/// What sprites, image menu items and menus offer on top (layers do not): opacity, the
/// ignore-anchor flag, children and the content size.
template <class Base>
class ZebVisualOps : public ZebNodeOps<Base> {
public:
    /// Opacity = the value as an unsigned integer, low 8 bits (256.0 gives 0).
    void applyAlpha(float alpha) { this->setOpacity(zebLowByte(alpha)); }
    /// Sets the engine's ignore-anchor-for-position flag to the negation of the argument.
    void applyIgnoreAnchorePoint(bool value) { this->ignoreAnchorPointForPosition(!value); }
    /// Adds a child at z 0.
    void addObject(engine::Node* child) { this->addChild(child, 0); }

    /// Opacity as a float 0-255.
    float fetchAlpha() const { return this->opacity(); }
    float fetchWidth() const { return this->contentSize().width; }
    float fetchHeight() const { return this->contentSize().height; }
    /// The engine's flag as it is (not negated back).
    bool fetchIgnoreAnchorePoint() const { return this->ignoresAnchorPointForPosition(); }
};
