/*
 * Keeps at most one listener each for touch, keyboard and accelerometer, and forwards their events
 * to the delegate's handler methods. Switching an input on builds a listener and registers it at a
 * fixed priority; switching it off removes it. The listeners' lambdas capture a raw this, so the
 * destructor has to remove whatever is still registered before the object goes. Touch mode and
 * priority are read while a listener is being built, so their setters rebuild a live one.
 */
#include "editor-support/studio/InputDelegate.h"

#include "director/Director.h"
#include "scene2d/EventDispatcher.h"
#include "core/EventListenerAcceleration.h"
#include "core/EventListenerKeyboard.h"
#include "core/EventListenerTouch.h"
#include "image/Device.h"

namespace studio {

namespace inputdelegate {

cairn::EventDispatcher* dispatcher() { return cairn::Director::getInstance()->getEventDispatcher(); }

// Takes the listener off the dispatcher before giving up the reference; with no dispatcher left
// the reference is just released.
void drop(cairn::RefPtr<cairn::EventListener>& listener) {
    if (listener) {
        if (auto* d = dispatcher()) d->removeEventListener(listener);
    }
    listener = nullptr;
}

}  // namespace inputdelegate

using inputdelegate::dispatcher;
using inputdelegate::drop;

InputDelegate::~InputDelegate() {
    drop(_touchListener);
    drop(_keyboardListener);
    drop(_accelerometerListener);
    // Only a delegate that switched the device on switches it off again.
    if (_accelerometerEnabled) cairn::Device::setAccelerometerEnabled(false);
}

void InputDelegate::setTouchEnabled(bool enabled) {
    // Returning on an unchanged state keeps a repeated call from replacing the listener.
    if (_touchEnabled == enabled) return;
    _touchEnabled = enabled;
    drop(_touchListener);
    if (!enabled) return;
    cairn::EventListener* listener = nullptr;
    if (_touchMode == cairn::Touch::DispatchMode::ONE_BY_ONE) {
        auto* one = cairn::EventListenerTouchOneByOne::create();
        one->setSwallowTouches(true);
        // Of the four handlers set here, this one alone returns a value, which goes back to the
        // listener's caller.
        one->onTouchBegan = [this](cairn::Touch* t, cairn::Event* e) { return onTouchBegan(t, e); };
        one->onTouchMoved = [this](cairn::Touch* t, cairn::Event* e) { onTouchMoved(t, e); };
        one->onTouchEnded = [this](cairn::Touch* t, cairn::Event* e) { onTouchEnded(t, e); };
        one->onTouchCancelled = [this](cairn::Touch* t, cairn::Event* e) { onTouchCancelled(t, e); };
        listener = one;
    } else {
        auto* all = cairn::EventListenerTouchAllAtOnce::create();
        using Touches = const std::vector<cairn::Touch*>&;
        all->onTouchesBegan = [this](Touches t, cairn::Event* e) { onTouchesBegan(t, e); };
        all->onTouchesMoved = [this](Touches t, cairn::Event* e) { onTouchesMoved(t, e); };
        all->onTouchesEnded = [this](Touches t, cairn::Event* e) { onTouchesEnded(t, e); };
        all->onTouchesCancelled = [this](Touches t, cairn::Event* e) { onTouchesCancelled(t, e); };
        listener = all;
    }
    dispatcher()->addEventListenerWithFixedPriority(listener, _touchPriority);
    _touchListener = listener;
}

// Off then on is needed because setTouchEnabled(true) returns at once while touch is already
// enabled. With touch off, the mode is just stored for the next enabling.
void InputDelegate::setTouchMode(cairn::Touch::DispatchMode mode) {
    if (_touchMode == mode) return;
    _touchMode = mode;
    if (_touchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void InputDelegate::setTouchPriority(int priority) {
    if (_touchPriority == priority) return;
    _touchPriority = priority;
    if (_touchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

// The device follows the flag in both directions, and the flag also tells the destructor whether
// the device is still to be switched off.
void InputDelegate::setAccelerometerEnabled(bool enabled) {
    if (_accelerometerEnabled == enabled) return;
    _accelerometerEnabled = enabled;
    drop(_accelerometerListener);
    cairn::Device::setAccelerometerEnabled(enabled);
    if (!enabled) return;
    auto* listener = cairn::EventListenerAcceleration::create(
        [this](cairn::Acceleration* a, cairn::Event* e) { onAcceleration(a, e); });
    // Registered at a fixed -1; _touchPriority has no effect here.
    dispatcher()->addEventListenerWithFixedPriority(listener, -1);
    _accelerometerListener = listener;
}

void InputDelegate::setKeypadEnabled(bool enabled) {
    if (_keypadEnabled == enabled) return;
    _keypadEnabled = enabled;
    drop(_keyboardListener);
    if (!enabled) return;
    auto* listener = cairn::EventListenerKeyboard::create();
    listener->onKeyPressed = [this](cairn::EventKeyboard::KeyCode k, cairn::Event* e) { onKeyPressed(k, e); };
    listener->onKeyReleased = [this](cairn::EventKeyboard::KeyCode k, cairn::Event* e) { onKeyReleased(k, e); };
    dispatcher()->addEventListenerWithFixedPriority(listener, -1);
    _keyboardListener = listener;
}

}  // namespace studio
