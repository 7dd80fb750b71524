#pragma once
#include "base/Ref.h"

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
    // listeners. Not retained.
    Node* getCurrentTarget() { return _currentTarget; }

protected:
    void setCurrentTarget(Node* target) { _currentTarget = target; }

    Type _type;
    bool _isStopped;
    Node* _currentTarget;

    friend class EventDispatcher;
};

}  // namespace cairn
