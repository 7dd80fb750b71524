#include "scene2d/ActionManager.h"

#include <uthash.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "scene2d/Action.h"
#include "base/Log.h"
#include "base/ccCArray.h"
#include "scene2d/Node.h"

namespace cairn {
namespace actionmanager {

// Allocated zero-filled with the C allocator and freed with it. The action
// list and its first slots live in the entry: the pass goes from the entry
// to its actions without two more pointers to follow.
struct HashElement {
    static constexpr ssize_t kLocalSlots = 4;

    ccArray* actions;
    Node* target;
    int actionIndex;
    Action* currentAction;
    bool currentActionSalvaged;
    bool paused;
    UT_hash_handle hh;
    ccArray list;
    Ref* localSlots[kLocalSlots];
};

namespace {

HashElement* newHashElement() {
    auto* element = static_cast<HashElement*>(std::calloc(1, sizeof(HashElement)));
    if (!element) return nullptr;
    element->list.arr = element->localSlots;
    element->list.max = HashElement::kLocalSlots;
    element->actions = &element->list;
    return element;
}

// Room for one more action; false when there is none (out of memory).
bool makeRoom(HashElement* element) {
    ccArray* list = element->actions;
    if (list->num < list->max) return true;
    const ssize_t max = list->max * 2;
    Ref** slots = nullptr;
    if (list->arr == element->localSlots) {
        slots = static_cast<Ref**>(std::malloc(static_cast<size_t>(max) * sizeof(Ref*)));
        if (slots) std::copy(list->arr, list->arr + list->num, slots);
    } else {
        slots = static_cast<Ref**>(std::realloc(list->arr, static_cast<size_t>(max) * sizeof(Ref*)));
    }
    if (!slots) return false;
    std::fill(slots + list->num, slots + max, nullptr);
    list->arr = slots;
    list->max = max;
    return true;
}

void freeHashElement(HashElement* element) {
    ccArrayRemoveAllObjects(element->actions);
    if (element->actions->arr != element->localSlots) std::free(element->actions->arr);
    std::free(element);
}

}  // namespace

}  // namespace actionmanager

using actionmanager::HashElement;
using actionmanager::freeHashElement;
using actionmanager::makeRoom;
using actionmanager::newHashElement;

ActionManager::~ActionManager() { removeAllActions(); }

HashElement* ActionManager::findElement(const Node* target) const {
    HashElement* element = nullptr;
    HASH_FIND_PTR(_targets, &target, element);
    return element;
}

void ActionManager::deleteHashElement(HashElement* element) {
    // The actions go first, as before with the list's own free: releasing
    // one may still find the entry.
    ccArrayRemoveAllObjects(element->actions);
    HASH_DEL(_targets, element);
    element->target->release();
    freeHashElement(element);
}

void ActionManager::actionAllocWithHashElement(HashElement* element) { makeRoom(element); }

void ActionManager::removeActionAtIndex(ssize_t index, HashElement* element) {
    Action* action = static_cast<Action*>(element->actions->arr[index]);
    if (action == element->currentAction && !element->currentActionSalvaged) {
        element->currentAction->retain();
        element->currentActionSalvaged = true;
    }
    // The action is let go of once the entry is in order: it may end what
    // comes back here (see removeAllActionsFromTarget).
    Node* target = element->target;
    target->retain();
    ccArrayRemoveObjectAtIndex(element->actions, index, false);
    if (element->actionIndex >= index) element->actionIndex--;
    if (element->actions->num == 0) {
        if (_currentTarget == element)
            _currentTargetSalvaged = true;
        else
            deleteHashElement(element);
    }
    action->release();
    target->release();
}

void ActionManager::pauseTarget(Node* target) {
    if (HashElement* element = findElement(target)) element->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (HashElement* element = findElement(target)) element->paused = false;
}

Vector<Node*> ActionManager::pauseAllRunningActions() {
    Vector<Node*> paused;
    for (HashElement* element = _targets; element; element = static_cast<HashElement*>(element->hh.next)) {
        if (!element->paused) {
            element->paused = true;
            paused.pushBack(element->target);
        }
    }
    return paused;
}

void ActionManager::resumeTargets(const Vector<Node*>& targetsToResume) {
    for (Node* node : targetsToResume) resumeTarget(node);
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    HashElement* element = findElement(target);
    if (!element) {
        element = newHashElement();
        if (!element) return;
        element->paused = paused;
        target->retain();
        element->target = target;
        HASH_ADD_PTR(_targets, target, element);
    }
    actionAllocWithHashElement(element);
    // Appended only where there is room: the list's own growth would
    // reallocate the entry's slots. Out of memory, the action still starts.
    ccArray* list = element->actions;
    if (list->num < list->max) {
        action->retain();
        list->arr[list->num++] = action;
    }
    action->startWithTarget(target);
}

void ActionManager::removeAllActions() {
    // One target's actions may end another target and its entry with it:
    // the targets are gathered, and held, first.
    std::vector<Node*> targets;
    for (HashElement* element = _targets; element; element = static_cast<HashElement*>(element->hh.next)) {
        element->target->retain();
        targets.push_back(element->target);
    }
    for (Node* target : targets) {
        removeAllActionsFromTarget(target);
        target->release();
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (!target) return;
    HashElement* element = findElement(target);
    if (!element) return;
    if (element->currentAction && !element->currentActionSalvaged &&
        ccArrayContainsObject(element->actions, element->currentAction)) {
        element->currentAction->retain();
        element->currentActionSalvaged = true;
    }
    // Letting go of an action may end what it held (a forced target, the
    // target's own container), and that one's cleanup may come back here
    // for this target: the entry is emptied, and gone, before any action is
    // let go of. The entry's reference kept the target alive until now.
    std::vector<Ref*> actions(element->actions->arr, element->actions->arr + element->actions->num);
    std::fill(element->actions->arr, element->actions->arr + element->actions->num, nullptr);
    element->actions->num = 0;
    target->retain();
    if (_currentTarget == element)
        _currentTargetSalvaged = true;
    else
        deleteHashElement(element);
    for (auto it = actions.rbegin(); it != actions.rend(); ++it)
        if (*it) (*it)->release();
    target->release();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    HashElement* element = findElement(action->getOriginalTarget());
    if (!element) return;
    const ssize_t i = ccArrayGetIndexOfObject(element->actions, action);
    if (i != -1) removeActionAtIndex(i, element);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (!target) return;
    HashElement* element = findElement(target);
    if (!element) return;
    const ssize_t limit = element->actions->num;
    for (ssize_t i = 0; i < limit; ++i) {
        auto* action = static_cast<Action*>(element->actions->arr[i]);
        if (action->getTag() == tag && action->getOriginalTarget() == target) {
            removeActionAtIndex(i, element);
            break;
        }
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    if (!target) return;
    HashElement* element = findElement(target);
    if (!element) return;
    // Removing the last action may delete the entry: stop looking then.
    for (ssize_t i = 0; findElement(target) == element && i < element->actions->num;) {
        auto* action = static_cast<Action*>(element->actions->arr[i]);
        if (action->getTag() == tag && action->getOriginalTarget() == target)
            removeActionAtIndex(i, element);
        else
            ++i;
    }
}

void ActionManager::removeActionsByFlags(unsigned int flags, Node* target) {
    if (flags == 0 || !target) return;
    HashElement* element = findElement(target);
    if (!element) return;
    for (ssize_t i = 0; findElement(target) == element && i < element->actions->num;) {
        auto* action = static_cast<Action*>(element->actions->arr[i]);
        if ((action->getFlags() & flags) != 0 && action->getOriginalTarget() == target)
            removeActionAtIndex(i, element);
        else
            ++i;
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    HashElement* element = findElement(target);
    if (!element || !element->actions) return nullptr;
    for (ssize_t i = 0; i < element->actions->num; ++i) {
        auto* action = static_cast<Action*>(element->actions->arr[i]);
        if (action->getTag() == tag) return action;
    }
    return nullptr;
}

ssize_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    HashElement* element = findElement(target);
    return element && element->actions ? element->actions->num : 0;
}

ssize_t ActionManager::getNumberOfRunningActions() const {
    ssize_t count = 0;
    for (HashElement* element = _targets; element; element = static_cast<HashElement*>(element->hh.next))
        count += element->actions ? element->actions->num : 0;
    return count;
}

size_t ActionManager::getNumberOfRunningActionsInTargetByTag(const Node* target, int tag) {
    HashElement* element = findElement(target);
    if (!element || !element->actions) return 0;
    size_t count = 0;
    for (ssize_t i = 0; i < element->actions->num; ++i)
        if (static_cast<Action*>(element->actions->arr[i])->getTag() == tag) ++count;
    return count;
}

void ActionManager::update(float dt) {
    if (_updating) {
        log("ActionManager::update: already updating; the nested update is ignored");
        return;
    }
    _updating = true;
    for (HashElement* element = _targets; element;) {
        _currentTarget = element;
        _currentTargetSalvaged = false;

        if (!element->paused) {
            for (element->actionIndex = 0; element->actionIndex < element->actions->num; element->actionIndex++) {
                element->currentAction = static_cast<Action*>(element->actions->arr[element->actionIndex]);
                if (!element->currentAction) continue;
                element->currentActionSalvaged = false;
                element->currentAction->step(dt);
                if (element->currentActionSalvaged) {
                    // Removed during its own step: the manager's extra
                    // reference is the last one it may hold.
                    element->currentAction->release();
                } else if (element->currentAction->isDone()) {
                    element->currentAction->stop();
                    Action* action = element->currentAction;
                    element->currentAction = nullptr;
                    if (element->currentActionSalvaged) {
                        // Its stop removed it: the salvage reference is ours.
                        action->release();
                    } else {
                        // Looked up in this entry, not by original target,
                        // so an action restarted elsewhere still leaves.
                        const ssize_t i = ccArrayGetIndexOfObject(element->actions, action);
                        if (i != -1) removeActionAtIndex(i, element);
                    }
                }
                element->currentAction = nullptr;
            }
        }

        // Read only now: entries deleted during the step are already out of
        // the list, entries added during it are still ahead.
        HashElement* next = static_cast<HashElement*>(element->hh.next);
        if (_currentTargetSalvaged && element->actions->num == 0)
            deleteHashElement(element);
        else if (element->target->getReferenceCount() == 1)
            deleteHashElement(element);
        element = next;
    }
    _currentTarget = nullptr;
    _updating = false;
}

}  // namespace cairn
