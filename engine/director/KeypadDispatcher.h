#pragma once
// Delivers the back key to registered handlers.

#include "engine/director/DelegateList.h"

namespace engine {

/// Receives the back key (Android back button, Escape on desktop).
class KeypadDelegate {
public:
    virtual ~KeypadDelegate() = default;
    virtual void keyBackClicked() {}
};

/// Calls handlers in registration order; owners are retained while registered.
class KeypadDispatcher : public DelegateList<KeypadDelegate> {
public:
    void dispatchBackClicked();
};

}  // namespace engine
