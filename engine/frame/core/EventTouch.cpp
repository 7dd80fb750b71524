/*
 * Starts events as BEGAN, with list capacity reserved up front.
 */
#include "core/EventTouch.h"

namespace cairn {

EventTouch::EventTouch() : Event(Type::TOUCH), _eventCode(EventCode::BEGAN) { _touches.reserve(MAX_TOUCHES); }

}  // namespace cairn
