#pragma once
// The contract every action keeps with the action manager: a node it works
// on, a tag and flags to find it by, and the virtual start/step/stop cycle.
// Speed and Follow (actions/ActionSpeedFollow.h) derive from it directly;
// timed actions are in actions/ActionInterval.h, instant ones in
// actions/ActionInstant.h.

#include <new>
#include <string>

#include "base/Geometry.h"
#include "base/Ref.h"
#include "base/Vec2.h"

namespace cairn {

class Node;
class Action;

// One pointer an action holds to a node (its target or its original target),
// threaded into that node's list of them so that the node can clear the
// pointers when it dies. Intrusive: inner actions are started and stopped at
// every restart of what runs them, and that must not allocate.
struct ActionAim {
    ActionAim() = default;
    ActionAim(const ActionAim&) = delete;
    ActionAim& operator=(const ActionAim&) = delete;

    Action* action = nullptr;
    ActionAim* next = nullptr;
    // The pointer that points at this entry: the node's head or the next of
    // the entry before; null while the entry is in no list.
    ActionAim** link = nullptr;
};

class Action : public Ref, public Clonable {
public:
    static const int INVALID_TAG = -1;

    // "<Action | Tag = %d", without the closing bracket.
    virtual std::string description() const;
    Action* clone() const override { return nullptr; }
    virtual Action* reverse() const { return nullptr; }
    virtual bool isDone() const { return true; }
    // Whether `action` is this action or one it runs, at any depth. The
    // actions that run others refuse one that runs them: the engine follows
    // the links without bound.
    virtual bool runsAction(const Action* action) const { return action == this; }
    virtual void startWithTarget(Node* target);
    // Clears the target; the original target stays for the remove calls.
    virtual void stop();
    virtual void step(float dt);
    virtual void update(float time);

    // Neither target is owned (the action manager holds a node while its
    // actions run), but a script may keep an action past its node or hand
    // it any node: a node clears the actions' pointers to it when it dies.
    Node* getTarget() const { return _target; }
    void setTarget(Node* target);
    Node* getOriginalTarget() const { return _originalTarget; }
    void setOriginalTarget(Node* originalTarget);
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }
    unsigned int getFlags() const { return _flags; }
    void setFlags(unsigned int flags) { _flags = flags; }

    Action();
    ~Action() override;

    // Called by a dying node that actions point at.
    static void forgetNode(Node* node);

protected:
    Node* _originalTarget = nullptr;
    Node* _target = nullptr;
    ActionAim _originalTargetAim;
    ActionAim _targetAim;
    int _tag = INVALID_TAG;
    unsigned int _flags = 0;
    int _scriptType = 0;

private:
    static void aim(Node* node, ActionAim& entry);
    static void unaim(ActionAim& entry);
};

// Offers `updated`'s update at progress *t to a script engine that follows
// actions itself (script type 2); true when it took the update, so the
// native update must be skipped. Every other script type gets false.
// Inline, as every step of every timed action asks; 2 is kScriptTypeJavascript
// (checked where the event is sent).
bool sendActionUpdateToScript(Action* updated, float* t);
inline bool actionUpdateTakenByScript(int passerScriptType, Action* updated, float* t) {
    return passerScriptType == 2 && sendActionUpdateToScript(updated, t);
}

// new + init + autorelease; the half-built action is deleted when init
// fails, and the result is null.
template <typename T, typename Init>
T* createAction(Init&& init) {
    T* action = new (std::nothrow) T();
    if (action && init(action)) {
        action->autorelease();
        return action;
    }
    delete action;
    return nullptr;
}

// An action with a duration in seconds.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }

    FiniteTimeAction* clone() const override { return nullptr; }
    FiniteTimeAction* reverse() const override { return nullptr; }

protected:
    float _duration = 0;
};

}  // namespace cairn
