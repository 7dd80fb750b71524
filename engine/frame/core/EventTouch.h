#pragma once
#include <vector>

#include "core/Event.h"

namespace cairn {

class Touch;

// One platform report of changed fingers: the code says what happened to
// every touch in the list. Touches are not retained.
class EventTouch : public Event {
public:
    static const int MAX_TOUCHES = 15;

    enum class EventCode {
        BEGAN = 0,
        MOVED = 1,
        ENDED = 2,
        CANCELLED = 3,
    };

    EventTouch();

    EventCode getEventCode() const { return _eventCode; }
    void setEventCode(EventCode eventCode) { _eventCode = eventCode; }

    const std::vector<Touch*>& getTouches() const { return _touches; }
    void setTouches(const std::vector<Touch*>& touches) { _touches = touches; }

private:
    EventCode _eventCode;
    std::vector<Touch*> _touches;
};

}  // namespace cairn
