#pragma once
// A registration list of handlers of one kind, safe to change while it is being called.

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

/// Handlers in registration order, each at most once. The owner given with a handler (the Ref
/// that holds it, usually the handler itself) is retained while the handler is registered.
/// During a call of the list, removed handlers are skipped at once and added ones wait for the
/// next call; the bookkeeping, and the release of removed owners, happen once no call runs.
template <class Delegate>
class DelegateList {
public:
    DelegateList(const DelegateList&) = delete;
    DelegateList& operator=(const DelegateList&) = delete;

    void addDelegate(Delegate* delegate, Ref* owner) {
        if (!delegate || isRegistered(delegate)) return;
        if (owner) owner->retain();
        entries_.push_back(Entry{delegate, owner, false});
    }

    void removeDelegate(Delegate* delegate) {
        for (auto& e : entries_)
            if (e.delegate == delegate) e.removed = true;
        if (calling_ == 0) compact();
    }

    void removeAllDelegates() {
        for (auto& e : entries_) e.removed = true;
        if (calling_ == 0) compact();
    }

    bool isRegistered(const Delegate* delegate) const {
        for (const auto& e : entries_)
            if (e.delegate == delegate && !e.removed) return true;
        return false;
    }

    /// Which owners hear the list's calls (all, by default). A layer above input decides: the
    /// director lets no node of a leaving scene hear any more.
    void setAudience(std::function<bool(const Ref*)> hears) { hears_ = std::move(hears); }

    size_t delegateCount() const {
        size_t n = 0;
        for (const auto& e : entries_) n += e.removed ? 0 : 1;
        return n;
    }

protected:
    DelegateList() = default;
    ~DelegateList() { removeAllDelegates(); }

    /// Calls call(delegate) for each handler registered when the call starts, still registered
    /// and in the audience.
    template <class Call>
    void callEach(Call&& call) {
        callEachWhere([this](const Ref* owner) { return !hears_ || hears_(owner); }, call);
    }

    /// The same, only for the handlers whose owner passes `wanted(owner)` when its turn comes.
    template <class Wanted, class Call>
    void callEachWhere(Wanted&& wanted, Call&& call) {
        ++calling_;
        // Handlers added during this call sit past 'count' and wait for the next one.
        const size_t count = entries_.size();
        for (size_t i = 0; i < count; ++i) {
            if (entries_[i].removed || !wanted(entries_[i].owner)) continue;
            call(entries_[i].delegate);
        }
        if (--calling_ == 0) compact();
    }

private:
    struct Entry {
        Delegate* delegate;
        Ref* owner;
        bool removed;
    };
    std::function<bool(const Ref*)> hears_;

    // Owners of removed entries are released only once no call is running, so a handler that
    // removes itself (or whose owner is removed) is never freed while it may still be executing.
    void compact() {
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

    std::vector<Entry> entries_;
    int calling_ = 0;
};

}  // namespace engine
