#pragma once
// Delivers the back key to registered handlers.

#include "engine/input/DelegateList.h"

namespace engine {

/// Receives the back key (Android back button, Escape on desktop).
class KeypadDelegate {
public:
    virtual ~KeypadDelegate() = default;
    virtual void keyBackClicked() {}
};

/// Calls handlers in registration order; owners are retained while registered. While a
/// transition runs, handlers owned by nodes of the outgoing scene are passed over (the
/// audience the director sets).
class KeypadDispatcher : public DelegateList<KeypadDelegate> {
public:
    void dispatchBackClicked();
};

}  // namespace engine
