#include "core/Event.h"

namespace cairn {

Event::Event(Type type) : _type(type), _isStopped(false), _currentTarget(nullptr) {}

Event::~Event() = default;

}  // namespace cairn
