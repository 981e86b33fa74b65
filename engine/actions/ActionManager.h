#pragma once
// Runs the actions of every node, frame by frame.

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "engine/nodes/ActionRunner.h"

namespace engine {

class Action;
class Node;

/// Owns the running actions: steps them each frame in the order they were added, per target.
class ActionManager final : public ActionRunner {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    /// Starts the action on the target (both retained while it runs); paused targets wait.
    /// The entry of a target is paused or not when it is created; later adds keep its state.
    void addAction(Action* action, Node* target, bool paused) override;
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target) override;
    void removeAction(Action* action) override;
    void removeActionByTag(int tag, Node* target) override;
    Action* actionByTag(int tag, const Node* target) const override;
    unsigned numberOfRunningActionsInTarget(const Node* target) const override;
    void pauseTarget(Node* target) override;
    void resumeTarget(Node* target) override;
    bool isTargetPaused(const Node* target) const;
    /// Total running actions over all targets.
    size_t size() const;

    /// Steps every action of every unpaused target by dt; finished actions are removed.
    void update(float dt);

private:
    struct Entry;
    Entry* find(const Node* target) const;
    Entry& entryFor(Node* target, bool paused);
    /// Removes the action at index i (a hole while the entry is being stepped), drops the entry
    /// once it is empty, then stops and releases the action.
    void removeAt(Entry& entry, size_t i);
    /// Forgets an entry. The entry object is freed later, in bulk (at the end of an update, or
    /// once dead entries are half of the list), so dropping many targets stays linear.
    void dropEntry(Entry* entry);
    void sweepDeadEntries();
    /// Stops and releases removed actions once the bookkeeping is consistent again.
    static void finishRemoved(std::vector<Action*>& removed);

    std::vector<Entry*> entries_;                        // in order of first action
    std::unordered_map<const Node*, Entry*> byTarget_;
    size_t deadEntries_ = 0;                             // dropped entries still in entries_
    bool updating_ = false;                              // inside update(): entries are not erased
};

}  // namespace engine
