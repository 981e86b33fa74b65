#pragma once
// What the toolkit's touch menus share: their creation forms and the fire-on-touch-down handling.

#include <cstdarg>
#include <string>
#include <vector>

#include "ZebButton.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/director/Director.h"
#include "engine/input/TouchDispatcher.h"

namespace engine {
class Touch;
}

namespace zeb {

/// Registers the menu as a targeted handler of priority 0 that does not swallow, so every
/// touch it claims also reaches the other handlers (the scene's own among them).
void registerSharedTouches(engine::Menu* menu);

}  // namespace zeb

/// Creation forms of a touch menu class Self (every menu autoreleased).
template <class Self>
class ZebMenuForms : public ZebButton {
public:
    /// The menu items of the array; null if the menu cannot be initialised.
    static Self* createWithArray(engine::Array* items) {
        return engine::createAutoreleased<Self>(
            zeb::menuItemsOf(items, std::string(Self::kMenuName) + "::createWithArray"));
    }
    /// `first` and the items of the list up to a null.
    static Self* createWithItems(engine::MenuItem* first, va_list args) {
        return engine::createAutoreleased<Self>(zeb::menuItemsOf(first, args));
    }
    /// `first` and the further items up to a null, which must end the list.
    [[gnu::sentinel]] static Self* create(engine::MenuItem* first, ...) {
        va_list args;
        va_start(args, first);
        Self* menu = createWithItems(first, args);
        va_end(args);
        return menu;
    }
    /// An empty menu.
    static Self* create() { return engine::createAutoreleased<Self>(std::vector<engine::MenuItem*>{}); }
    /// A menu of `first` and the further items up to a null, at (x, y), added to the parent at z 0.
    [[gnu::sentinel]] static Self* btnAdd(engine::Node* parent, float x, float y, engine::MenuItem* first,
                                          ...) {
        va_list args;
        va_start(args, first);
        Self* menu = createWithItems(first, args);
        va_end(args);
        return place(menu, parent, x, y);
    }

protected:
    static Self* place(Self* menu, engine::Node* parent, float x, float y) {
        if (!menu) return nullptr;
        menu->setPosition(x, y);
        zebAddToParent(parent, menu, 0, (std::string(Self::kMenuName) + "::btnAdd").c_str());
        return menu;
    }
};

/// A menu that fires an item the moment a finger lands on it and shares the touch with the
/// other handlers; sliding onto another item only highlights it, lifting fires nothing.
template <class Self>
class ZebTouchDownMenu : public ZebMenuForms<Self> {
public:
    void registerWithTouchDispatcher() override { zeb::registerSharedTouches(this); }

    /// The engine menu's refusals and hit test; the item found fires before the touch is claimed.
    bool touchBegan(engine::Touch* touch) override {
        if (!engine::Menu::touchBegan(touch)) return false;
        // The item's action may remove the menu or the item; both stay alive until it returns.
        engine::RefPtr<engine::Menu> keepMenu(this);
        engine::RefPtr<engine::MenuItem> keepItem(this->selectedItem_);
        keepItem->activate();
        return true;
    }

    /// Highlights the item under the finger, fires nothing.
    void touchMoved(engine::Touch* touch) override {
        ENGINE_ASSERT(this->state_ == engine::MenuState::Tracking,
                      engine::format("[%s touchMoved] -- invalid state", Self::kMenuName));
        // A move without a press of ours must not highlight anything: no end would clear it.
        if (this->state_ != engine::MenuState::Tracking) return letGo();
        engine::Menu::touchMoved(touch);
    }

    void touchEnded(engine::Touch*) override {
        ENGINE_ASSERT(this->state_ == engine::MenuState::Tracking,
                      engine::format("[%s touchEnded] -- invalid state", Self::kMenuName));
        letGo();
    }

    void touchCancelled(engine::Touch*) override {
        ENGINE_ASSERT(this->state_ == engine::MenuState::Tracking,
                      engine::format("[%s touchCancelled] -- invalid state", Self::kMenuName));
        letGo();
    }

private:
    void letGo() {
        if (this->selectedItem_) this->selectedItem_->unselected();
        this->selectedItem_ = nullptr;
        this->state_ = engine::MenuState::Waiting;
    }
};
