#pragma once
// Menus: layers of items that select under the finger and fire on release.

#include <initializer_list>
#include <vector>

#include "engine/nodes/Layer.h"
#include "engine/nodes/MenuItem.h"

namespace engine {

class Array;

/// Priority of menus among targeted touch handlers: ahead of ordinary handlers.
inline constexpr int kMenuHandlerPriority = -128;

/// Whether a menu is idle or following the finger that pressed one of its items.
enum class MenuState { Waiting, Tracking };

/// A window-sized layer of menu items, placed at the window centre; it claims and swallows the
/// touches that land on an enabled, visible item and fires the item when the finger lifts on it,
/// provided the menu is still enabled and visible in the tree then.
class Menu : public Layer {
public:
    static Menu* create();
    static Menu* createWithItem(MenuItem* item);
    /// Null entries are skipped.
    static Menu* createWithItems(std::initializer_list<MenuItem*> items);
    static Menu* createWithItems(const std::vector<MenuItem*>& items);
    /// Objects of the array that are not menu items are skipped (logged).
    static Menu* createWithArray(Array* items);

    bool init() override;
    bool init(const std::vector<MenuItem*>& items);

    const char* kind() const override { return "Menu"; }

    /// The menu's own switch: a disabled menu ignores touches (items keep their own flags).
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    MenuState state() const { return state_; }
    MenuItem* selectedItem() const { return selectedItem_; }

    /// Rows and columns centred on the menu's origin, items spaced by padding points.
    void alignItemsVertically();
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontally();
    void alignItemsHorizontallyWithPadding(float padding);

    /// Targeted, priority -128, swallowing; subclasses change it here.
    void registerWithTouchDispatcher() override;

    bool touchBegan(Touch* touch) override;
    void touchMoved(Touch* touch) override;
    void touchEnded(Touch* touch) override;
    void touchCancelled(Touch* touch) override;

    /// Also drops a press in progress: once unregistered, the menu gets no end for it.
    void unregisterWithTouchDispatcher() override;
    void removeChild(Node* child, bool cleanup = true) override;
    using Node::removeChild;

protected:
    /// The first visible, enabled item whose (0, 0, content size) box holds the touch.
    virtual MenuItem* itemForTouch(Touch* touch);
    /// Whether a press may fire as its finger lifts: the menu is still enabled and shown (a
    /// menu switched off or hidden meanwhile lets the finger go without firing).
    bool mayFireOnRelease() const { return enabled_ && isVisibleInTree(); }

    bool enabled_ = true;
    MenuState state_ = MenuState::Waiting;
    MenuItem* selectedItem_ = nullptr;  // a child; cleared when it is removed
};

}  // namespace engine
