/*
 * Builds the two forms of controller event, told apart only by the type of the third argument.
 */
#include "core/EventController.h"

namespace cairn {

EventController::EventController(int controllerEventType, Controller* controller, bool isConnected)
    : Event(Type::GAME_CONTROLLER),
      _controllerEventType(controllerEventType),
      _controller(controller),
      _keyCode(0),
      _isConnected(isConnected) {}

// A plain 0 or 1 selects this overload; true or false selects the connection one.
EventController::EventController(int controllerEventType, Controller* controller, int keyCode)
    : Event(Type::GAME_CONTROLLER),
      _controllerEventType(controllerEventType),
      _controller(controller),
      _keyCode(keyCode),
      _isConnected(true) {}

}  // namespace cairn
