#pragma once
// Runs the actions of every node, frame by frame.

#include <unordered_map>
#include <vector>

namespace engine {

class Action;
class Node;

/// Owns the running actions: steps them each frame in the order they were added, per target.
class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    /// Starts the action on the target (both retained while it runs); paused targets wait.
    void addAction(Action* action, Node* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    Action* actionByTag(int tag, const Node* target) const;
    unsigned numberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;
    /// Total running actions over all targets.
    size_t size() const;

    /// Steps every action of every unpaused target by dt; finished actions are removed.
    void update(float dt);

private:
    struct Entry;
    Entry* find(const Node* target) const;
    Entry& entryFor(Node* target, bool paused);
    void dropEntry(Node* target);

    std::vector<Entry*> entries_;                        // in order of first action
    std::unordered_map<const Node*, Entry*> byTarget_;
    Entry* current_ = nullptr;                           // target being stepped
    bool currentSalvaged_ = false;
};

}  // namespace engine
