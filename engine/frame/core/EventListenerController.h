#pragma once
#include "core/EventListener.h"

namespace cairn {

// The listener kind reserved for game controllers. None is built: the class
// exists so that the scripts see its type in the listener family, and it
// stays abstract, so no object of it is ever made.
class EventListenerController : public EventListener {};

}  // namespace cairn
