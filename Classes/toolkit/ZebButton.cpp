/*
 * Wraps menu items in ZebButton menus and, in the btnAdd forms, adds the menu to a parent. Those
 * forms all go through single(), while array and variadic input is first turned into a vector by
 * one of the menuItemsOf overloads, which keep the order of the input.
 */
#include "ZebButton.h"

#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Value.h"

ZebButton* ZebButton::single(engine::MenuItem* item, engine::Node* parent) {
    if (!item) engine::log("ZebButton::btnAdd: no menu item; the menu is empty");
    auto* menu = engine::createAutoreleased<ZebButton>(std::vector<engine::MenuItem*>{item});
    zebAddToParent(parent, menu, 0, "ZebButton::btnAdd");
    return menu;
}

ZebButton* ZebButton::btnAdd(engine::MenuItem* item, engine::Node* parent, float x, float y, ...) {
    ZebButton* menu = single(item, parent);
    if (menu) menu->setPosition(x, y);
    return menu;
}

// A call that also passes x and y still picks the positioned overload above, because a conversion
// to a named parameter beats the ellipsis.
ZebButton* ZebButton::btnAdd(engine::MenuItem* item, engine::Node* parent, ...) { return single(item, parent); }

ZebButton* ZebButton::btnAdd(engine::Node* parent, engine::MenuItem* item, ...) { return single(item, parent); }

ZebButton* ZebButton::btnAddWithArray(engine::Array* items) {
    return engine::createAutoreleased<ZebButton>(zeb::menuItemsOf(items, "ZebButton::btnAddWithArray"));
}

namespace zeb {

std::vector<engine::MenuItem*> menuItemsOf(engine::Array* items, const std::string& who) {
    std::vector<engine::MenuItem*> list;
    if (!items) return list;
    for (engine::Ref* object : *items) {
        if (auto* item = dynamic_cast<engine::MenuItem*>(object)) list.push_back(item);
        else engine::log("%s: skipped an object that is not a menu item", who.c_str());
    }
    return list;
}

std::vector<engine::MenuItem*> menuItemsOf(engine::MenuItem* first, va_list args) {
    std::vector<engine::MenuItem*> list;
    // A null first item ends the list before args is read.
    if (!first) return list;
    list.push_back(first);
    // Reading through a copy leaves the caller's args where it stood, so the caller can still end
    // it with its own va_end.
    va_list copy;
    va_copy(copy, args);
    while (engine::MenuItem* item = va_arg(copy, engine::MenuItem*)) list.push_back(item);
    va_end(copy);
    return list;
}

}  // namespace zeb
