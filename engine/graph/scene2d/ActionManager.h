#pragma once
// Runs the actions of every node, once per frame, ahead of all other
// scheduled updates (the Director schedules update at system priority).
//
// Targets are kept in a hash table keyed by node address whose entries are
// visited in the order they were added; each entry retains its node and
// holds its actions, retained, in the order they were added. Actions may
// add and remove actions and nodes from inside their own step:
// - an action removed while it is being stepped is kept alive (salvaged)
//   until its step returns, and is then released without stop;
// - the action count and the following entry are read again after each
//   step, so actions and targets added during the pass run in the same pass;
// - an entry whose node has no other owner left is dropped at the end of its
//   turn, which releases the node and its remaining actions.
// An update called from inside an update (a script stepping the manager
// from an action's callback) is ignored: the outer pass holds the entries.
// Nothing is locked: main thread only.

#include "base/Ref.h"
#include "base/Vector.h"

namespace cairn {

class Action;
class Node;
namespace actionmanager {
struct HashElement;
}

class ActionManager : public Ref {
public:
    ActionManager() = default;
    ~ActionManager() override;

    // Starts the action on the target. The paused flag counts only for a
    // target that has no entry yet. Null action or target: nothing.
    virtual void addAction(Action* action, Node* target, bool paused);
    virtual void removeAllActions();
    // Removes (without stop) every action of the target.
    virtual void removeAllActionsFromTarget(Node* target);
    virtual void removeAction(Action* action);
    // The first action with the tag whose original target is the target.
    virtual void removeActionByTag(int tag, Node* target);
    virtual void removeAllActionsByTag(int tag, Node* target);
    // Actions whose flags share a bit with `flags`; flags 0 removes nothing.
    virtual void removeActionsByFlags(unsigned int flags, Node* target);
    // Compares the tag only.
    virtual Action* getActionByTag(int tag, const Node* target) const;
    // Paused actions count too.
    virtual ssize_t getNumberOfRunningActionsInTarget(const Node* target) const;
    virtual ssize_t getNumberOfRunningActions() const;
    virtual size_t getNumberOfRunningActionsInTargetByTag(const Node* target, int tag);
    virtual void pauseTarget(Node* target);
    virtual void resumeTarget(Node* target);
    // The targets it paused, in visiting order.
    virtual Vector<Node*> pauseAllRunningActions();
    virtual void resumeTargets(const Vector<Node*>& targetsToResume);
    virtual void update(float dt);

protected:
    void removeActionAtIndex(ssize_t index, actionmanager::HashElement* element);
    void deleteHashElement(actionmanager::HashElement* element);
    void actionAllocWithHashElement(actionmanager::HashElement* element);
    actionmanager::HashElement* findElement(const Node* target) const;

    actionmanager::HashElement* _targets = nullptr;
    actionmanager::HashElement* _currentTarget = nullptr;
    bool _currentTargetSalvaged = false;
    bool _updating = false;
};

}  // namespace cairn
