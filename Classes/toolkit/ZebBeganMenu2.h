#pragma once
// A menu that fires on touch-down without taking the touch away from the scene.

#include "ZebMenuForms.h"

/// The touch-down menu of the bath scene's tool buttons: fires an item as a finger lands on it
/// and lets the same touch go on to the scene (targeted, priority 0, not swallowing).
class ZebBeganMenu2 : public ZebTouchDownMenu<ZebBeganMenu2> {
public:
    static constexpr const char* kMenuName = "ZebBeganMenu2";
};
