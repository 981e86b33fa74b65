#pragma once
// Menus: the touchable holders of the game's buttons.

#include "engine/actions/Action.h"
#include "engine/nodes/Menu.h"

namespace engine {
class Array;
}

/// A menu with the toolkit's setters, getters and creators; base of the toolkit's touch menus.
class ZebButton : public engine::Menu {
public:
    /// A menu holding only `item`, at (x, y), added to the parent at z 0. Further arguments are
    /// accepted and not read (so they need no terminator): this is how a single button is placed.
    static ZebButton* btnAdd(engine::MenuItem* item, engine::Node* parent, float x, float y, ...);
    /// The same, left at the menu's default position (the window centre).
    static ZebButton* btnAdd(engine::MenuItem* item, engine::Node* parent, ...);
    /// The same with the first two arguments swapped.
    static ZebButton* btnAdd(engine::Node* parent, engine::MenuItem* item, ...);
    /// A menu of every menu item of the array (other objects skipped), not added anywhere.
    static ZebButton* btnAddWithArray(engine::Array* items);

    void applyPosition(float x, float y) { setPosition(x, y); }
    /// Puts the menu where the other node is.
    void applyPosition(const engine::Node* other);
    void applyPositionX(float x) { setPositionX(x); }
    void applyPositionY(float y) { setPositionY(y); }
    void applyRotation(float degrees) { setRotation(degrees); }
    void applyScale(float s) { setScale(s); }
    void applyScaleX(float s) { setScaleX(s); }
    void applyScaleY(float s) { setScaleY(s); }
    void applyHidden(bool hidden) { setVisible(!hidden); }
    /// Opacity = the value as an unsigned integer, low 8 bits (256.0 gives 0).
    void applyAlpha(float alpha);
    void applyTag(int tag) { setTag(tag); }
    void applyAnchorPoint(float x, float y) { setAnchorPoint(engine::Vec2{x, y}); }
    /// Sets the engine's ignore-anchor-for-position flag to the negation of the argument.
    void applyIgnoreAnchorePoint(bool value) { ignoreAnchorPointForPosition(!value); }
    void applyReorder(engine::Node* child, int z) { reorderChild(child, z); }
    void applyAction(engine::Action* action) { runAction(action); }
    void addObject(engine::Node* child) { addChild(child, 0); }
    /// The menu's own switch: a disabled menu ignores touches.
    void applyEnabled(bool enabled) { setEnabled(enabled); }
    void applyTouchEnabled(bool enabled) { setTouchEnabled(enabled); }

    /// One row centred on the menu's origin, children `padding` points apart.
    void alignItemsHorizontallyWithPadding(float padding);
    /// One column centred on the menu's origin, from the top down.
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(5); }
    void alignItemsVertically() { alignItemsVerticallyWithPadding(5); }

    float fetchPositionX() const { return positionX(); }
    float fetchPositionY() const { return positionY(); }
    float fetchRotation() const { return rotation(); }
    float fetchScale() const { return scale(); }
    float fetchScaleX() const { return scaleX(); }
    float fetchScaleY() const { return scaleY(); }
    int fetchTag() const { return tag(); }
    float fetchAlpha() const { return opacity(); }
    unsigned fetchRunAction() const { return numberOfRunningActions(); }
    bool fetchEnable() const { return isEnabled(); }
    bool fetchTouchEnable() const { return isTouchEnabled(); }
    float fetchWidth() const { return contentSize().width; }
    float fetchHeight() const { return contentSize().height; }
    bool fetchIgnoreAnchorePoint() const { return ignoresAnchorPointForPosition(); }

protected:
    /// A menu of `item` alone added to the parent (shared by the btnAdd forms).
    static ZebButton* single(engine::MenuItem* item, engine::Node* parent);
};
