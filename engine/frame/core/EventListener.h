#pragma once
#include <functional>
#include <string>

#include "base/Ref.h"

namespace cairn {

class Event;
class Node;

// The receiving end of events: callbacks, the listener ID that selects the
// events, and the flags through which the dispatcher orders, pauses and skips
// the listener. One subclass per event kind.
class EventListener : public Ref {
public:
    enum class Type {
        UNKNOWN = 0,
        TOUCH_ONE_BY_ONE = 1,
        TOUCH_ALL_AT_ONCE = 2,
        KEYBOARD = 3,
        MOUSE = 4,
        ACCELERATION = 5,
        FOCUS = 6,
        GAME_CONTROLLER = 7,
        CUSTOM = 8,
    };

    typedef std::string ListenerID;

    bool init(Type t, const ListenerID& listenerID, const std::function<void(Event*)>& callback);

    ~EventListener() override;

    // Whether the listener is complete enough to be registered. The base
    // body answers whether the general callback is set.
    virtual bool checkAvailable() = 0;
    // A new listener of the same kind, unregistered, autoreleased; null on
    // failure.
    virtual EventListener* clone() = 0;

    // A disabled listener is skipped by every delivery; it stays registered.
    void setEnabled(bool enabled) { _isEnabled = enabled; }
    bool isEnabled() const { return _isEnabled; }

protected:
    EventListener();

    void setPaused(bool paused) { _paused = paused; }
    bool isPaused() const { return _paused; }

    void setRegistered(bool registered) { _isRegistered = registered; }
    bool isRegistered() const { return _isRegistered; }

    Type getType() const { return _type; }
    const ListenerID& getListenerID() const { return _listenerID; }

    void setFixedPriority(int fixedPriority) { _fixedPriority = fixedPriority; }
    int getFixedPriority() const { return _fixedPriority; }

    void setAssociatedNode(Node* node) { _node = node; }
    Node* getAssociatedNode() const { return _node; }

    std::function<void(Event*)> _onEvent;
    Type _type;
    ListenerID _listenerID;
    bool _isRegistered;
    // 0 for a scene-graph listener.
    int _fixedPriority;
    // Scene-graph listeners only; not retained.
    Node* _node;
    bool _paused;
    bool _isEnabled;

    friend class EventDispatcher;
};

}  // namespace cairn
