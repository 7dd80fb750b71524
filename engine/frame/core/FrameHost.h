#pragma once
// What code below the scene graph asks of the frame that drives it: the
// scheduler of the main thread, the event dispatcher, and the conversion of
// view points to the scene's coordinates. The Director implements it and
// installs itself as the host when the program starts; a program without a
// Director (a lower tier's own tests) has no host, and each caller then
// does without.
#include "base/Vec2.h"

namespace cairn {

class Event;
class EventListener;
class Scheduler;

class FrameHost {
public:
    // The installed host, or null.
    static FrameHost* get() { return s_host; }
    static void install(FrameHost* host) { s_host = host; }

    // The scheduler of the frame (the Director's, made on first use).
    virtual Scheduler* getScheduler() = 0;
    virtual void dispatchEvent(Event* event) = 0;
    virtual void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) = 0;
    virtual void removeEventListener(EventListener* listener) = 0;
    // A point of the view (top-left origin, points) in the scene's coordinates.
    virtual Vec2 convertToGL(const Vec2& point) = 0;

protected:
    virtual ~FrameHost() = default;

private:
    static FrameHost* s_host;
};

}  // namespace cairn
