/*
 * Declares an event listener that carries one callback taking an Acceleration and its Event. The
 * constructor is protected, so outside code gets instances from create() or clone(), while init()
 * takes the callback.
 */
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

protected:
    EventListenerAcceleration() = default;
    bool init(const std::function<void(Acceleration*, Event*)>& callback);

    std::function<void(Acceleration*, Event*)> onAccelerationEvent;
};

}  // namespace cairn
