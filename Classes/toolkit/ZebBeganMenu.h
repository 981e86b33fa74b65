#pragma once
// A menu that fires on touch-down without taking the touch away from the scene.

#include "ZebMenuForms.h"

/// A touch-down menu: fires an item as a finger lands on it and shares the touch with the
/// other handlers (targeted, priority 0, not swallowing).
class ZebBeganMenu : public ZebTouchDownMenu<ZebBeganMenu> {
public:
    static constexpr const char* kMenuName = "ZebBeganMenu";
};
