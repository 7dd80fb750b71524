#pragma once
#include "core/Event.h"

namespace cairn {

class Controller;

// A game-controller event as the scripts build it. No listener kind receives
// these; the controller glue reads and writes the fields.
class EventController : public Event {
public:
    // Connection events: the key code is 0.
    EventController(int controllerEventType, Controller* controller, bool isConnected);
    // Button and axis events: the controller counts as connected.
    EventController(int controllerEventType, Controller* controller, int keyCode);

    int getControllerEventType() const { return _controllerEventType; }
    Controller* getController() const { return _controller; }

    int getKeyCode() const { return _keyCode; }
    void setKeyCode(int keyCode) { _keyCode = keyCode; }

    bool isConnected() const { return _isConnected; }
    void setConnectStatus(bool isConnected) { _isConnected = isConnected; }

protected:
    int _controllerEventType;
    Controller* _controller;  // not retained
    int _keyCode;
    bool _isConnected;
};

}  // namespace cairn
