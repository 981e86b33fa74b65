#pragma once
// A touch-down menu whose btnAdd takes the first item first.

#include "ZebMenuForms.h"

/// Fires an item as a finger lands on it and shares the touch with the other handlers
/// (targeted, priority 0, not swallowing).
class ZebMoveMenu : public ZebTouchDownMenu<ZebMoveMenu> {
public:
    static constexpr const char* kMenuName = "ZebMoveMenu";

    /// A menu of `first` and the further items up to a null, at (x, y), added to the parent at z 0.
    /// x and y are doubles: the last named parameter of a variadic function must not be a float.
    [[gnu::sentinel]] static ZebMoveMenu* btnAdd(engine::MenuItem* first, engine::Node* parent, double x,
                                                 double y, ...);
};
