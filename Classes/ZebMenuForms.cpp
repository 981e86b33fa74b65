/*
 * Collects the items for the touch menus' creation forms, from an array or an argument list, and
 * registers a menu for touches.
 */
#include "ZebMenuForms.h"

namespace zeb {

std::vector<engine::MenuItem*> menuItemsOf(engine::Array* items, const char* who) {
    std::vector<engine::MenuItem*> list;
    if (!items) return list;
    for (engine::Ref* object : *items) {
        if (auto* item = dynamic_cast<engine::MenuItem*>(object)) list.push_back(item);
        else engine::log("%s::createWithArray: skipped an object that is not a menu item", who);
    }
    return list;
}

std::vector<engine::MenuItem*> menuItemsOf(engine::MenuItem* first, va_list args) {
    std::vector<engine::MenuItem*> list;
    // A null first item already ends the list, so args is not read.
    if (!first) return list;
    list.push_back(first);
    va_list copy;
    // Reading a copy leaves the caller's args where it was, and the caller still ends it with its
    // own va_end.
    va_copy(copy, args);
    while (engine::MenuItem* item = va_arg(copy, engine::MenuItem*)) list.push_back(item);
    va_end(copy);
    return list;
}

void registerSharedTouches(engine::Menu* menu) {
    engine::Director::instance().touchDispatcher().addTargetedDelegate(menu, menu, 0, false);
}

}  // namespace zeb
