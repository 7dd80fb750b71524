#pragma once
#include "base/Ref.h"
#include "base/WeakPtr.h"

namespace cairn {

class Node;

// Base of everything the event dispatcher delivers. Senders usually build
// events on the stack for one dispatch; the dispatcher never keeps one.
class Event : public Ref {
public:
    enum class Type {
        TOUCH = 0,
        KEYBOARD = 1,
        ACCELERATION = 2,
        MOUSE = 3,
        FOCUS = 4,
        GAME_CONTROLLER = 5,
        CUSTOM = 6,
    };

    explicit Event(Type type);
    ~Event() override;

    Type getType() const { return _type; }

    // Stops the dispatch in progress after the listener that calls it. The
    // flag stays set: a sender that reuses the event clears it itself.
    void stopPropagation() { _isStopped = true; }
    bool isStopped() const { return _isStopped; }

    // The node of the listener being called; null for fixed-priority
    // listeners. Not retained, and null once that node is gone: a script
    // may keep the event.
    Node* getCurrentTarget() { return _currentTarget; }

protected:
    // `asRef` is `target` as a Ref (this tier cannot convert it).
    void setCurrentTarget(Node* target, Ref* asRef) { _currentTarget.reset(target, asRef); }

    Type _type;
    bool _isStopped;
    WeakPtr<Node> _currentTarget;

    friend class EventDispatcher;
};

}  // namespace cairn
