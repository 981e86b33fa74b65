#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/nodes/Node.h"

namespace engine {

// The actions of one target. While the entry is being stepped, removed actions leave null holes
// (compacted afterwards) so that the loop over it stays valid whatever a call-back does.
struct ActionManager::Entry {
    Node* target = nullptr;          // retained
    std::vector<Action*> actions;    // retained; null = removed while stepping
    size_t live = 0;                 // non-null actions
    bool paused = false;
    bool stepping = false;
    bool dead = false;               // dropped during update; freed at its end
};

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    removeAllActions();
    sweepDeadEntries();
}

ActionManager::Entry* ActionManager::find(const Node* target) const {
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? nullptr : it->second;
}

ActionManager::Entry& ActionManager::entryFor(Node* target, bool paused) {
    if (Entry* e = find(target)) return *e;
    auto* e = new Entry;
    e->target = target;
    target->retain();
    e->paused = paused;
    entries_.push_back(e);
    byTarget_[target] = e;
    return *e;
}

void ActionManager::removeAt(Entry& entry, size_t i) {
    Action* a = entry.actions[i];
    if (entry.stepping) entry.actions[i] = nullptr;
    else entry.actions.erase(entry.actions.begin() + static_cast<long>(i));
    --entry.live;
    if (entry.live == 0 && !entry.stepping) dropEntry(&entry);
    // Stopped and released once the bookkeeping is consistent again.
    a->stop();
    a->release();
}

void ActionManager::dropEntry(Entry* entry) {
    byTarget_.erase(entry->target);
    entry->dead = true;
    ++deadEntries_;
    if (updating_) return;  // update() releases the target and frees the entry once its loop is over
    // Autoreleased, not released: the caller may be a method of the target itself (cleanup,
    // stopAllActions) that must not see its object deleted under it.
    entry->target->autorelease();
    entry->target = nullptr;
    // Erasing each entry at once would make stopping n targets cost n * n; sweep in bulk.
    if (deadEntries_ > 32 && deadEntries_ * 2 > entries_.size()) sweepDeadEntries();
}

void ActionManager::sweepDeadEntries() {
    // Entries dropped during an update still hold their target; everything is consistent
    // before the first release, which may destroy a target.
    std::vector<Entry*> dead;
    dead.reserve(deadEntries_);
    std::erase_if(entries_, [&dead](Entry* e) {
        if (e->dead) dead.push_back(e);
        return e->dead;
    });
    deadEntries_ = 0;
    for (Entry* e : dead) {
        if (e->target) e->target->release();
        delete e;
    }
}

void ActionManager::finishRemoved(std::vector<Action*>& removed) {
    for (Action* a : removed) a->stop();
    for (Action* a : removed) a->release();
    removed.clear();
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    ENGINE_ASSERT(action != nullptr, "addAction of a null action");
    ENGINE_ASSERT(target != nullptr, "addAction without a target");
    if (!action || !target) return;
    // An action keeps the state of one run; a second target would corrupt the first run.
    if (action->target() != nullptr) {
        log("ActionManager: the action is already running on a node; run a clone instead");
        return;
    }
    Entry& e = entryFor(target, paused);
    action->retain();
    e.actions.push_back(action);
    ++e.live;
    action->startWithTarget(target);
}

void ActionManager::removeAllActions() {
    std::vector<Node*> targets;
    targets.reserve(entries_.size());
    for (Entry* e : entries_)
        if (!e->dead) targets.push_back(e->target);
    for (Node* t : targets) removeAllActionsFromTarget(t);
    if (!updating_ && deadEntries_ > 0) sweepDeadEntries();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Entry* e = find(target);
    if (!e) return;
    std::vector<Action*> removed;
    removed.reserve(e->live);
    for (Action*& a : e->actions) {
        if (a) removed.push_back(a);
        a = nullptr;
    }
    e->live = 0;
    if (!e->stepping) {
        e->actions.clear();
        dropEntry(e);  // a stepped entry is dropped by update() when it stays empty
    }
    finishRemoved(removed);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Entry* e = find(action->originalTarget());
    if (!e) return;
    auto it = std::find(e->actions.begin(), e->actions.end(), action);
    if (it == e->actions.end()) return;
    removeAt(*e, static_cast<size_t>(it - e->actions.begin()));
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    ENGINE_ASSERT(tag != kInvalidTag, "removeActionByTag with the invalid tag");
    Entry* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i) {
        Action* a = e->actions[i];
        if (a && a->tag() == tag) {
            removeAt(*e, i);
            return;
        }
    }
}

Action* ActionManager::actionByTag(int tag, const Node* target) const {
    ENGINE_ASSERT(tag != kInvalidTag, "actionByTag with the invalid tag");
    const Entry* e = find(target);
    if (!e) return nullptr;
    for (Action* a : e->actions)
        if (a && a->tag() == tag) return a;
    return nullptr;
}

unsigned ActionManager::numberOfRunningActionsInTarget(const Node* target) const {
    const Entry* e = find(target);
    return e ? static_cast<unsigned>(e->live) : 0u;
}

void ActionManager::pauseTarget(Node* target) {
    if (Entry* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Entry* e = find(target)) e->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    const Entry* e = find(target);
    return e && e->paused;
}

size_t ActionManager::size() const {
    size_t n = 0;
    for (const Entry* e : entries_)
        if (!e->dead) n += e->live;
    return n;
}

void ActionManager::update(float dt) {
    if (updating_) {
        log("ActionManager: update called from inside update; ignored");
        return;
    }
    updating_ = true;
    // Entries and actions added by call-backs during this update wait for the next frame.
    const size_t entryCount = entries_.size();
    for (size_t ei = 0; ei < entryCount; ++ei) {
        Entry* e = entries_[ei];
        if (e->dead || e->paused) continue;
        e->stepping = true;
        const size_t count = e->actions.size();
        for (size_t i = 0; i < count; ++i) {
            if (e->paused) break;  // paused by a call-back: the rest waits where it is
            Action* a = e->actions[i];
            if (!a) continue;
            RefPtr<Action> keep(a);  // a call-back may remove the action during its own step
            a->step(dt);
            if (e->actions[i] == a && a->isDone()) removeAt(*e, i);
        }
        e->stepping = false;
        std::erase(e->actions, nullptr);
        if (e->live == 0 && !e->dead) dropEntry(e);
    }

    updating_ = false;
    // Free the entries dropped during the loop (and any left from earlier removals).
    if (deadEntries_ > 0) sweepDeadEntries();
}

}  // namespace engine
