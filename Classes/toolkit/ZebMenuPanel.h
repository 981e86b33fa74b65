#pragma once
// A menu that fires on release, as the engine's does, but shares its touches.

#include "ZebMenuForms.h"

/// The engine menu's select-follow-fire-on-release handling, registered as a targeted handler
/// of priority 0 that does not swallow, so the touches also reach the other handlers.
class ZebMenuPanel : public ZebMenuForms<ZebMenuPanel> {
public:
    static constexpr const char* kMenuName = "ZebMenuPanel";

    void registerWithTouchDispatcher() override;
};
