#pragma once
// Menus: the touchable holders of the game's buttons.

#include <cstdarg>
#include <string>
#include <vector>

#include "ZebNodeOps.h"
#include "engine/nodes/Menu.h"

namespace engine {
class Array;
}

namespace zeb {

/// The menu items of an array, in order; other objects are skipped (logged as `who`).
std::vector<engine::MenuItem*> menuItemsOf(engine::Array* items, const std::string& who);
/// `first` and the MenuItem* arguments of the list up to a null.
std::vector<engine::MenuItem*> menuItemsOf(engine::MenuItem* first, va_list args);

}  // namespace zeb

/// A menu with the toolkit's setters, getters and creators (the shared ones from ZebVisualOps);
/// base of the toolkit's touch menus.
class ZebButton : public ZebVisualOps<engine::Menu> {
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

    using ZebVisualOps<engine::Menu>::applyPosition;
    /// Puts the menu where the other node is.
    void applyPosition(const engine::Node* other) { zebPlaceAt(this, other, "ZebButton::applyPosition"); }
    void applyRotation(float degrees) { setRotation(degrees); }
    /// The menu's own switch: a disabled menu ignores touches.
    void applyEnabled(bool enabled) { setEnabled(enabled); }
    void applyTouchEnabled(bool enabled) { setTouchEnabled(enabled); }

    // alignItemsHorizontally / Vertically (padding 5) and ...WithPadding are the engine menu's:
    // one row (column) centred on the menu's origin, left to right (top down), each child's
    // scaled size plus the padding apart.

    float fetchRotation() const { return rotation(); }
    bool fetchEnable() const { return isEnabled(); }
    bool fetchTouchEnable() const { return isTouchEnabled(); }

protected:
    /// A menu of `item` alone added to the parent (shared by the btnAdd forms).
    static ZebButton* single(engine::MenuItem* item, engine::Node* parent);
};
