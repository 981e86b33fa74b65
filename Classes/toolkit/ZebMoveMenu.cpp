/*
 * Builds a touch-down menu from a null-terminated argument list, places it in a parent, and
 * instantiates the shared menu templates for it.
 */
#include "ZebMoveMenu.h"

template class ZebMenuForms<ZebMoveMenu>;
template class ZebTouchDownMenu<ZebMoveMenu>;

ZebMoveMenu* ZebMoveMenu::btnAdd(engine::MenuItem* first, engine::Node* parent, double x, double y, ...) {
    va_list args;
    va_start(args, y);
    // args begins after y, so first has to be handed over separately.
    ZebMoveMenu* menu = createWithItems(first, args);
    va_end(args);
    return place(menu, parent, static_cast<float>(x), static_cast<float>(y));
}
