#pragma once
// Owns a controller's touch, accelerometer and keyboard listeners and
// registers them with the Director's event dispatcher as each input kind is
// switched on. Derived controllers override the on... handlers; the cc...
// handlers and didAccelerate are kept for old controllers and never called.
#include <vector>

#include "base/RefPtr.h"
#include "core/EventKeyboard.h"
#include "core/Touch.h"

namespace cairn {
class Acceleration;
class Event;
class EventListener;
}  // namespace cairn

namespace studio {

class InputDelegate {
public:
    virtual ~InputDelegate();

    virtual bool isTouchEnabled() const { return _touchEnabled; }
    virtual void setTouchEnabled(bool value);
    virtual bool isAccelerometerEnabled() const { return _accelerometerEnabled; }
    virtual void setAccelerometerEnabled(bool value);
    virtual bool isKeypadEnabled() const { return _keypadEnabled; }
    virtual void setKeypadEnabled(bool value);
    virtual void setTouchMode(cairn::Touch::DispatchMode mode);
    virtual cairn::Touch::DispatchMode getTouchMode() const { return _touchMode; }
    virtual void setTouchPriority(int priority);
    virtual int getTouchPriority() const { return _touchPriority; }

    virtual void didAccelerate(cairn::Acceleration*) {}
    virtual bool ccTouchBegan(cairn::Touch*, cairn::Event*) { return false; }
    virtual void ccTouchMoved(cairn::Touch*, cairn::Event*) {}
    virtual void ccTouchEnded(cairn::Touch*, cairn::Event*) {}
    virtual void ccTouchCancelled(cairn::Touch*, cairn::Event*) {}
    virtual void ccTouchesBegan(const std::vector<cairn::Touch*>&, cairn::Event*) {}
    virtual void ccTouchesMoved(const std::vector<cairn::Touch*>&, cairn::Event*) {}
    virtual void ccTouchesEnded(const std::vector<cairn::Touch*>&, cairn::Event*) {}
    virtual void ccTouchesCancelled(const std::vector<cairn::Touch*>&, cairn::Event*) {}

    virtual void onAcceleration(cairn::Acceleration*, cairn::Event*) {}
    virtual void onKeyPressed(cairn::EventKeyboard::KeyCode, cairn::Event*) {}
    virtual void onKeyReleased(cairn::EventKeyboard::KeyCode, cairn::Event*) {}
    virtual bool onTouchBegan(cairn::Touch*, cairn::Event*) { return true; }
    virtual void onTouchMoved(cairn::Touch*, cairn::Event*) {}
    virtual void onTouchEnded(cairn::Touch*, cairn::Event*) {}
    virtual void onTouchCancelled(cairn::Touch*, cairn::Event*) {}
    virtual void onTouchesBegan(const std::vector<cairn::Touch*>&, cairn::Event*) {}
    virtual void onTouchesMoved(const std::vector<cairn::Touch*>&, cairn::Event*) {}
    virtual void onTouchesEnded(const std::vector<cairn::Touch*>&, cairn::Event*) {}
    virtual void onTouchesCancelled(const std::vector<cairn::Touch*>&, cairn::Event*) {}

    // The registered listeners, null while their input kind is off.
    cairn::EventListener* touchListener() const { return _touchListener; }
    cairn::EventListener* keyboardListener() const { return _keyboardListener; }
    cairn::EventListener* accelerometerListener() const { return _accelerometerListener; }

protected:
    InputDelegate() = default;

private:
    // The listeners are retained: a script can take every listener off the
    // dispatcher, and the delegate still removes the ones it made.
    bool _touchEnabled = false;
    cairn::RefPtr<cairn::EventListener> _touchListener;
    bool _accelerometerEnabled = false;
    cairn::RefPtr<cairn::EventListener> _accelerometerListener;
    bool _keypadEnabled = false;
    cairn::RefPtr<cairn::EventListener> _keyboardListener;
    int _touchPriority = -1;
    cairn::Touch::DispatchMode _touchMode = cairn::Touch::DispatchMode::ALL_AT_ONCE;
};

}  // namespace studio
