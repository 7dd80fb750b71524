#pragma once
// Factories of engine listeners whose one callback forwards to the Lua
// handler registered for the listener (custom events: kind 37,
// acceleration: kind 36). They build plain engine listeners.
#include <string>

#include "core/EventListenerAcceleration.h"
#include "core/EventListenerCustom.h"

namespace cairn {

class LuaEventListenerCustom {
public:
    // Autoreleased; null when the listener cannot be made.
    static EventListenerCustom* create(const std::string& eventName);
};

class LuaEventListenerAcceleration {
public:
    static EventListenerAcceleration* create();
};

}  // namespace cairn
