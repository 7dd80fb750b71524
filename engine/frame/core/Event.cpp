/*
 * A new event carries the type its subclass passes in and starts unstopped.
 */
#include "core/Event.h"

namespace cairn {

Event::Event(Type type) : _type(type), _isStopped(false) {}

Event::~Event() = default;

}  // namespace cairn
