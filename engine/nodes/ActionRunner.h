#pragma once
// What runs a node's actions, as the node tree sees it. The action manager implements it and
// the director installs its own when it is made, so nodes never reach up to the actions.

namespace engine {

class Action;
class Node;

class ActionRunner {
public:
    virtual ~ActionRunner() = default;

    /// Starts the action on the target (both retained while it runs); paused targets wait.
    virtual void addAction(Action* action, Node* target, bool paused) = 0;
    virtual void removeAllActionsFromTarget(Node* target) = 0;
    virtual void removeAction(Action* action) = 0;
    virtual void removeActionByTag(int tag, Node* target) = 0;
    virtual Action* actionByTag(int tag, const Node* target) const = 0;
    virtual unsigned numberOfRunningActionsInTarget(const Node* target) const = 0;
    virtual void pauseTarget(Node* target) = 0;
    virtual void resumeTarget(Node* target) = 0;

    /// The one nodes use; null until installed (no action can then have been started, so a
    /// node has none to stop, and one it is asked to run is refused with a log line).
    static ActionRunner* current();
    /// Not owned: it lives for the process or until replaced.
    static void install(ActionRunner* runner);
};

}  // namespace engine
