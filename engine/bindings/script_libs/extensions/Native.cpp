/*
 * Backs the scripts' busy indicator and system alert with one lazily made object, and forwards the
 * device queries to the installed natives and the platform. An alert is created, given buttons,
 * then shown with a Lua listener or a native delegate. A tap comes back through the click
 * receiver, reaches the delegate first and the listener second, and then the alert goes together
 * with its listener and delegate.
 */
#include "script_libs/extensions/Native.h"

#include "platform/AppLifecycle.h"
#include "platform/DeviceServices.h"
#include "platform/NativeDialogs.h"
#include "scripting/lua-bindings/manual/GameGlobalsNatives.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"

namespace cairn {

namespace native_cpp {
NativeIOS* g_shared = nullptr;
// The phone's vibration sound.
constexpr int kVibrateSystemSound = 4095;
}  // namespace native_cpp

// Created on first use; after destroyInstance the next call makes a fresh one.
NativeIOS* NativeIOS::sharedInstance() {
    if (!native_cpp::g_shared) native_cpp::g_shared = new NativeIOS();
    return native_cpp::g_shared;
}

void NativeIOS::destroyInstance() {
    delete native_cpp::g_shared;
    native_cpp::g_shared = nullptr;
}

NativeIOS::~NativeIOS() {
    hideActivityIndicator();
    removeAlertView();
    removeAlertViewLuaListener();
}

void NativeIOS::showActivityIndicator(int style) {
    // The flag pairs the calls: two shows and one hide reach the platform as one show and one
    // hide.
    if (_indicatorShown) return;
    _indicatorShown = true;
    os::ActivityIndicator::show(style);
}

void NativeIOS::hideActivityIndicator() {
    if (!_indicatorShown) return;
    _indicatorShown = false;
    os::ActivityIndicator::hide();
}

void NativeIOS::createAlertView(const std::string& title, const std::string& message, const std::string& cancelTitle) {
    if (_alertView) return;
    _alertView.reset(new os::AlertView(title, message, cancelTitle));
    // Numbers the alerts: if a tap on alert 3 leads to alert 4 being made, the tap handler sees
    // the difference and leaves 4 open.
    ++_alertGeneration;
    _alertView->setClickReceiver([this](os::AlertView*, int index) { alertViewClickedButtonAtIndex(index); });
}

int NativeIOS::addAlertButton(const std::string& title) { return _alertView ? _alertView->addButton(title) : 0; }

void NativeIOS::showAlertViewWithLuaListener(int listener) {
    if (!_alertView) {
        // Nobody else holds the id: drop it rather than leak the function.
        if (listener) {
            if (LuaEngine* engine = LuaEngine::getInstance()) engine->removeScriptHandler(listener);
        }
        return;
    }
    // Showing the same alert again replaces its listener, so the earlier one is released before
    // its id is overwritten.
    removeAlertViewLuaListener();
    _alertViewLuaListener = listener;
    _alertViewDelegate = nullptr;
    _alertView->show();
}

void NativeIOS::showAlertViewWithDelegate(AlertViewDelegate* delegate) {
    if (!_alertView) return;
    _alertViewDelegate = delegate;
    removeAlertViewLuaListener();
    _alertView->show();
}

void NativeIOS::alertViewClickedButtonAtIndex(int buttonIndex) {
    const unsigned tapped = _alertGeneration;
    if (_alertViewDelegate) _alertViewDelegate->alertViewClickedButtonAtIndex(buttonIndex);
    // Read after the delegate has run: if the delegate removed the alert, the id is 0 by now and
    // no script is called.
    const int listener = _alertViewLuaListener;
    if (listener) {
        LuaValueDict event;
        event["action"] = LuaValue::stringValue("clicked");
        // Scripts count buttons from 1: the cancel button, 0 here, arrives as 1.
        event["buttonIndex"] = LuaValue::intValue(buttonIndex + 1);
        if (LuaEngine* engine = LuaEngine::getInstance()) {
            LuaStack* stack = engine->getLuaStack();
            stack->pushLuaValueDict(event);
            stack->executeFunctionByHandler(listener, 1);
        }
    }
    // The receivers may have cancelled the alert and made a new one: only
    // the alert that was tapped goes.
    if (_alertGeneration == tapped) removeAlertView();
}

void NativeIOS::removeAlertView() {
    if (!_alertView) return;
    _alertView.reset();
    removeAlertViewLuaListener();
    _alertViewDelegate = nullptr;
}

void NativeIOS::cancelAlertView() {
    if (!_alertView) return;
    _alertView->dismiss(0);
    removeAlertView();
}

void NativeIOS::removeAlertViewLuaListener() {
    if (!_alertViewLuaListener) return;
    const int id = _alertViewLuaListener;
    // Cleared before the engine is asked, so a nested call finds 0 and the id is released once.
    _alertViewLuaListener = 0;
    if (LuaEngine* engine = LuaEngine::getInstance()) engine->removeScriptHandler(id);
}

std::string Native::getOpenUDID() { return GameGlobalsNatives::get()->getMachineCode(); }

std::string Native::getDeviceName() { return GameGlobalsNatives::get()->getPhoneName(); }

void Native::openURL(const std::string& url) { os::AppLifecycle::shared().openURL(url); }

void Native::vibrate() { os::playSystemSound(native_cpp::kVibrateSystemSound); }

}  // namespace cairn
