/*
 * Copies the sample into the event, so the caller's Acceleration need not outlive it.
 */
#include "core/EventAcceleration.h"

namespace cairn {

EventAcceleration::EventAcceleration(const Acceleration& acc) : Event(Type::ACCELERATION), _acc(acc) {}

}  // namespace cairn
