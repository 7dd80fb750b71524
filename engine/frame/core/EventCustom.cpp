/*
 * Copies the name; the user data starts null and is never freed here.
 */
#include "core/EventCustom.h"

namespace cairn {

EventCustom::EventCustom(const std::string& eventName)
    : Event(Type::CUSTOM), _userData(nullptr), _eventName(eventName) {}

}  // namespace cairn
