#pragma once
// Runs the actions of every node, once per frame, ahead of all other
// scheduled updates. This first version carries the frame's side only: the
// Director creates it and schedules update at system priority, and nodes
// pause, resume and clear their actions through it. Action kinds and
// addAction come with the actions themselves; until then no target holds
// any action, so these operations have nothing to touch.

#include "base/Ref.h"

namespace cairn {

class Node;

class ActionManager : public Ref {
public:
    ActionManager() = default;
    ~ActionManager() override = default;

    virtual void removeAllActions() {}
    virtual void removeAllActionsFromTarget(Node*) {}
    virtual void pauseTarget(Node*) {}
    virtual void resumeTarget(Node*) {}
    virtual void update(float dt);
};

}  // namespace cairn
