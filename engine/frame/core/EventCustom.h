#pragma once
#include <string>

#include "core/Event.h"

namespace cairn {

// A named event; the name is also the listener ID it is delivered under.
class EventCustom : public Event {
public:
    explicit EventCustom(const std::string& eventName);

    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }

    const std::string& getEventName() const { return _eventName; }

protected:
    void* _userData;
    std::string _eventName;
};

}  // namespace cairn
