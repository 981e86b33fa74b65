/*
 * Registers menus for touches that other handlers also receive.
 */
#include "ZebMenuForms.h"

namespace zeb {

void registerSharedTouches(engine::Menu* menu) {
    engine::Director::instance().touchDispatcher().addTargetedDelegate(menu, menu, 0, false);
}

}  // namespace zeb
