#pragma once
#include "core/Event.h"

namespace cairn {

// One accelerometer sample: x, y, z in g, timestamp in seconds.
class Acceleration : public Ref {
public:
    Acceleration() = default;
    // Copies are new objects: only the sample is copied, never the
    // reference count or the script identity of the source.
    Acceleration(const Acceleration& other) : Ref(), x(other.x), y(other.y), z(other.z), timestamp(other.timestamp) {}
    Acceleration& operator=(const Acceleration& other) {
        x = other.x;
        y = other.y;
        z = other.z;
        timestamp = other.timestamp;
        return *this;
    }

    double x = 0;
    double y = 0;
    double z = 0;
    double timestamp = 0;
};

class EventAcceleration : public Event {
public:
    explicit EventAcceleration(const Acceleration& acc);

private:
    Acceleration _acc;

    friend class EventListenerAcceleration;
};

}  // namespace cairn
