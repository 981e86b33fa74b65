#pragma once
// Delivers the back key to registered handlers.

#include <cstddef>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

/// Receives the back key (Android back button, Escape on desktop).
class KeypadDelegate {
public:
    virtual ~KeypadDelegate() = default;
    virtual void keyBackClicked() {}
};

/// Calls handlers in registration order; owners are retained while registered.
class KeypadDispatcher {
public:
    KeypadDispatcher() = default;
    ~KeypadDispatcher();
    KeypadDispatcher(const KeypadDispatcher&) = delete;
    KeypadDispatcher& operator=(const KeypadDispatcher&) = delete;

    void addDelegate(KeypadDelegate* delegate, Ref* owner);
    void removeDelegate(KeypadDelegate* delegate);
    void removeAllDelegates();
    bool isRegistered(const KeypadDelegate* delegate) const;
    size_t delegateCount() const;

    void dispatchBackClicked();

private:
    struct Entry {
        KeypadDelegate* delegate;
        Ref* owner;
        bool removed;
    };
    void compact();
    std::vector<Entry> entries_;
    int dispatching_ = 0;
};

}  // namespace engine
