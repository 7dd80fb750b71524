#pragma once
#include <vector>

#include "core/EventListener.h"

namespace cairn {

class Touch;

// Offered each touch separately. A listener that answers true from
// onTouchBegan claims the touch and then receives its moves and its end; a
// swallowing listener keeps a claimed touch from every later listener.
class EventListenerTouchOneByOne : public EventListener {
public:
    static const std::string LISTENER_ID;

    typedef std::function<bool(Touch*, Event*)> ccTouchBeganCallback;
    typedef std::function<void(Touch*, Event*)> ccTouchCallback;

    static EventListenerTouchOneByOne* create();
    ~EventListenerTouchOneByOne() override;

    void setSwallowTouches(bool needSwallow) { _needSwallow = needSwallow; }
    bool isSwallowTouches() const { return _needSwallow; }

    EventListenerTouchOneByOne* clone() override;
    bool checkAvailable() override;

    ccTouchBeganCallback onTouchBegan;
    ccTouchCallback onTouchMoved;
    ccTouchCallback onTouchEnded;
    ccTouchCallback onTouchCancelled;

public:
    // Public for the script bindings, which construct and initialise
    // listeners in two steps.
    EventListenerTouchOneByOne();
    bool init();

protected:
    // Compared by identity, not retained.
    std::vector<Touch*> _claimedTouches;
    bool _needSwallow;

    friend class EventDispatcher;
};

// Offered the whole list of touches that no one-by-one listener swallowed.
class EventListenerTouchAllAtOnce : public EventListener {
public:
    static const std::string LISTENER_ID;

    typedef std::function<void(const std::vector<Touch*>&, Event*)> ccTouchesCallback;

    static EventListenerTouchAllAtOnce* create();
    ~EventListenerTouchAllAtOnce() override;

    EventListenerTouchAllAtOnce* clone() override;
    bool checkAvailable() override;

    ccTouchesCallback onTouchesBegan;
    ccTouchesCallback onTouchesMoved;
    ccTouchesCallback onTouchesEnded;
    ccTouchesCallback onTouchesCancelled;

public:
    // Public for the script bindings, which construct and initialise
    // listeners in two steps.
    EventListenerTouchAllAtOnce();
    bool init();

protected:
    friend class EventDispatcher;
};

}  // namespace cairn
