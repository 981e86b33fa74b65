#include "engine/director/KeypadDispatcher.h"

namespace engine {

KeypadDispatcher::~KeypadDispatcher() { removeAllDelegates(); }

void KeypadDispatcher::addDelegate(KeypadDelegate* delegate, Ref* owner) {
    if (!delegate || isRegistered(delegate)) return;
    if (owner) owner->retain();
    entries_.push_back(Entry{delegate, owner, false});
}

void KeypadDispatcher::removeDelegate(KeypadDelegate* delegate) {
    for (auto& e : entries_) {
        if (e.delegate != delegate || e.removed) continue;
        e.removed = true;
    }
    if (dispatching_ == 0) compact();
}

void KeypadDispatcher::removeAllDelegates() {
    for (auto& e : entries_) e.removed = true;
    if (dispatching_ == 0) compact();
}

bool KeypadDispatcher::isRegistered(const KeypadDelegate* delegate) const {
    for (const auto& e : entries_)
        if (e.delegate == delegate && !e.removed) return true;
    return false;
}

size_t KeypadDispatcher::delegateCount() const {
    size_t n = 0;
    for (const auto& e : entries_) n += e.removed ? 0 : 1;
    return n;
}

// Owners of removed entries are released only once no dispatch is running, so a handler that
// removes itself (or whose owner is removed) is never freed while it may still be executing.
void KeypadDispatcher::compact() {
    std::vector<Ref*> toRelease;
    size_t out = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].removed) {
            if (entries_[i].owner) toRelease.push_back(entries_[i].owner);
        } else {
            entries_[out++] = entries_[i];
        }
    }
    entries_.resize(out);
    // Releasing may run destructors that unregister again; the list is already consistent.
    for (Ref* r : toRelease) r->release();
}

void KeypadDispatcher::dispatchBackClicked() {
    ++dispatching_;
    // Handlers added during this dispatch sit past 'count' and wait for the next one.
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        if (entries_[i].removed) continue;
        entries_[i].delegate->keyBackClicked();
    }
    if (--dispatching_ == 0) compact();
}

}  // namespace engine
