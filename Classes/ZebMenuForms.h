#pragma once
// What the toolkit's touch menus share: their creation forms and the fire-on-touch-down handling.

#include <cstdarg>
#include <vector>

#include "ZebButton.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/director/Director.h"
#include "engine/director/TouchDispatcher.h"

namespace engine {
class Touch;
}

namespace zeb {

/// The menu items of an array, in order; other objects are skipped (logged).
std::vector<engine::MenuItem*> menuItemsOf(engine::Array* items, const char* who);
/// `first` and the MenuItem* arguments of the list up to a null.
std::vector<engine::MenuItem*> menuItemsOf(engine::MenuItem* first, va_list args);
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
        return engine::createAutoreleased<Self>(zeb::menuItemsOf(items, Self::kMenuName));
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
        if (parent) parent->addChild(menu, 0);
        else engine::log("%s::btnAdd: no parent; the menu is not added", Self::kMenuName);
        return menu;
    }
};

/// A menu that fires an item the moment a finger lands on it and shares the touch with the
/// other handlers; sliding onto another item only highlights it, lifting fires nothing.
template <class Self>
class ZebTouchDownMenu : public ZebMenuForms<Self> {
public:
    void registerWithTouchDispatcher() override { zeb::registerSharedTouches(this); }

    bool touchBegan(engine::Touch* touch) override {
        if (this->state_ != engine::MenuState::Waiting || !this->enabled_ || !this->isVisibleInTree())
            return false;
        engine::MenuItem* item = this->itemForTouch(touch);
        if (!item) return false;
        this->selectedItem_ = item;
        this->state_ = engine::MenuState::Tracking;
        item->selected();
        // The item's action may remove the menu or the item; both stay alive until it returns.
        engine::RefPtr<engine::Menu> keepMenu(this);
        engine::RefPtr<engine::MenuItem> keepItem(item);
        item->activate();
        return true;
    }

    void touchMoved(engine::Touch* touch) override {
        ENGINE_ASSERT(this->state_ == engine::MenuState::Tracking,
                      engine::format("[%s touchMoved] -- invalid state", Self::kMenuName));
        // A move without a press of ours must not highlight anything: no end would clear it.
        if (this->state_ != engine::MenuState::Tracking) return letGo();
        engine::MenuItem* item = this->itemForTouch(touch);
        if (item == this->selectedItem_) return;
        if (this->selectedItem_) this->selectedItem_->unselected();
        this->selectedItem_ = item;
        if (item) item->selected();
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
