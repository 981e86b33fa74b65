#pragma once
// Menus that live on scrolling pages: a tap fires an item, a sideways swipe over it does not.

#include <cstdarg>

#include "engine/nodes/Menu.h"

namespace engine {
class Array;
class Touch;
}

/// A menu that fires an item when the finger lifts, unless the finger slid sideways by
/// kSlideThreshold window points or more (the swipe belongs to the page under the menu). It keeps
/// the engine menu's own touch registration: menu priority, swallowing the touches it claims.
class ZebScrollingMenu : public engine::Menu {
public:
    /// The menu items of the array, in order (other objects skipped, logged); null if the menu
    /// cannot be initialised.
    static ZebScrollingMenu* createWithArray(engine::Array* items);
    /// `first` and the MenuItem* arguments of the list up to a null.
    static ZebScrollingMenu* createWithItems(engine::MenuItem* first, va_list args);
    /// `first` and the further items up to a null, which must end the list.
    [[gnu::sentinel]] static ZebScrollingMenu* create(engine::MenuItem* first, ...);
    /// An empty menu.
    static ZebScrollingMenu* create();

    /// A horizontal slide of this many window points or more cancels the tap.
    static constexpr float kSlideThreshold = 15;

    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;
    void touchCancelled(engine::Touch* touch) override;

private:
    /// Whether a touch that began at startX, last moved to moveX and ended at endX is a tap.
    static bool isTap(float startX, float moveX, float endX);
    void letGo();

    float startX_ = 0;
    float moveX_ = 0;  // the start x until the finger moves
};
