#pragma once
#include "core/EventAcceleration.h"
#include "core/EventListener.h"

namespace cairn {

class EventListenerAcceleration : public EventListener {
public:
    static const std::string LISTENER_ID;

    static EventListenerAcceleration* create(const std::function<void(Acceleration*, Event*)>& callback);
    ~EventListenerAcceleration() override;

    EventListenerAcceleration* clone() override;
    bool checkAvailable() override;

public:
    // Public for the script bindings, which construct and initialise
    // listeners in two steps.
    EventListenerAcceleration() = default;
    bool init(const std::function<void(Acceleration*, Event*)>& callback);

protected:
    std::function<void(Acceleration*, Event*)> onAccelerationEvent;
};

}  // namespace cairn
