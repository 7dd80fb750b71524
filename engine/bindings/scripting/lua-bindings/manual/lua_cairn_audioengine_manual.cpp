// The hand-written part of module "ccexp": the fields of ccexp.AudioProfile
// as Lua properties, the functions of ccexp.AudioEngine that take a Lua
// function (finish and preload callbacks), and getProfile, whose two forms
// are told apart by the argument's Lua type.
#include <memory>
#include <string>

#include "audio/AudioEngine.h"
#include "base/Log.h"
#include "core/ScriptSupport.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"

int register_all_cairn_audioengine(lua_State* L);

namespace cairn {
namespace lua_cairn_audioengine_manual {

using experimental::AudioEngine;
using experimental::AudioProfile;

const char* const kProfileType = "ccexp.AudioProfile";
const char* const kEngineType = "ccexp.AudioEngine";

// The Lua engine whose main state is `L`, or null when that engine is gone.
LuaEngine* engineFor(lua_State* L) {
    auto* engine = dynamic_cast<LuaEngine*>(ScriptEngineManager::getInstance()->getScriptEngine());
    if (!engine || !engine->getLuaStack() || engine->getLuaStack()->getLuaState() != L) return nullptr;
    return engine;
}

// A Lua function held by its handler id for one call. The id is released
// after that call, or, when the engine drops the callback unrun (a second
// setFinishCallback for the same id, an unknown id, end or uncache), when
// the last copy of the callback goes; so no function is kept for ever.
class OneShotHandler {
public:
    OneShotHandler(lua_State* L, int handler) : _state(L), _handler(handler) {}
    ~OneShotHandler() { release(); }
    OneShotHandler(const OneShotHandler&) = delete;
    OneShotHandler& operator=(const OneShotHandler&) = delete;

    // The engine's stack to push the arguments on; null once the handler
    // ran or its engine is gone.
    LuaStack* stack() {
        if (_handler == 0) return nullptr;
        LuaEngine* engine = engineFor(_state);
        return engine ? engine->getLuaStack() : nullptr;
    }
    void call(int numArgs) {
        LuaStack* s = stack();
        if (!s) return;
        const int handler = _handler;
        // Released before the call returns to us: the function may set a new
        // callback, and a nested release must not find this id again.
        _handler = 0;
        s->executeFunctionByHandler(handler, numArgs);
        if (LuaEngine* engine = engineFor(_state)) engine->removeScriptHandler(handler);
    }

private:
    void release() {
        if (_handler == 0) return;
        if (LuaEngine* engine = engineFor(_state)) engine->removeScriptHandler(_handler);
        _handler = 0;
    }
    lua_State* _state;
    int _handler;
};

// The main state of the engine: callbacks run there even when the function
// was given from a coroutine.
lua_State* mainState(lua_State* L) {
    auto* engine = dynamic_cast<LuaEngine*>(ScriptEngineManager::getInstance()->getScriptEngine());
    return engine && engine->getLuaStack() ? engine->getLuaStack()->getLuaState() : L;
}

AudioProfile* profileSelf(lua_State* L) {
    if (!luaval_is_usertype(L, 1, kProfileType, 0) || lua_isnil(L, 1)) return nullptr;
    return static_cast<AudioProfile*>(tolua_tousertype(L, 1, nullptr));
}

int nameGet(lua_State* L) {
    AudioProfile* p = profileSelf(L);
    if (!p) return 0;
    lua_pushlstring(L, p->name.data(), p->name.size());
    return 1;
}

int nameSet(lua_State* L) {
    AudioProfile* p = profileSelf(L);
    if (!p || lua_gettop(L) != 2) return 0;
    if (!lua_isstring(L, 2)) {
        log("ccexp.AudioProfile.name: a %s is no text; the name is left as it is", luaL_typename(L, 2));
        return 0;
    }
    luaval_to_std_string(L, 2, &p->name, "ccexp.AudioProfile.name");
    return 0;
}

int maxInstancesGet(lua_State* L) {
    AudioProfile* p = profileSelf(L);
    if (!p) return 0;
    lua_pushnumber(L, static_cast<lua_Number>(p->maxInstances));
    return 1;
}

int maxInstancesSet(lua_State* L) {
    AudioProfile* p = profileSelf(L);
    if (!p || lua_gettop(L) != 2) return 0;
    unsigned int value = 0;
    if (luaval_to_uint32(L, 2, &value, "ccexp.AudioProfile.maxInstances")) p->maxInstances = value;
    return 0;
}

int minDelayGet(lua_State* L) {
    AudioProfile* p = profileSelf(L);
    if (!p) return 0;
    lua_pushnumber(L, p->minDelay);
    return 1;
}

int minDelaySet(lua_State* L) {
    AudioProfile* p = profileSelf(L);
    if (!p || lua_gettop(L) != 2) return 0;
    double value = 0.0;
    if (luaval_to_number(L, 2, &value, "ccexp.AudioProfile.minDelay")) p->minDelay = value;
    return 0;
}

// ccexp.AudioEngine:setFinishCallback(audioID, function)
int setFinishCallback(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 2)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Static, "ccexp.AudioEngine:setFinishCallback",
                                           argc, 2);
    int audioID = 0;
    if (!luaval_to_int32(L, 2, &audioID, "ccexp.AudioEngine:setFinishCallback"))
        return bindings::invalidArguments(L, "lua_cairn_audioengine_AudioEngine_setFinishCallback");
    const int handler = toluafix_ref_function(L, 3, 0);
    if (handler == 0) {
        // Not a function: the id keeps no callback at all.
        AudioEngine::setFinishCallback(audioID, nullptr);
        return 0;
    }
    auto once = std::make_shared<OneShotHandler>(mainState(L), handler);
    AudioEngine::setFinishCallback(audioID, [once](int id, const std::string& path) {
        LuaStack* stack = once->stack();
        if (!stack) return;
        stack->pushInt(id);
        stack->pushString(path.c_str(), static_cast<int>(path.size()));
        once->call(2);
    });
    return 0;
}

}  // namespace lua_cairn_audioengine_manual
}  // namespace cairn

namespace audiomanual = cairn::lua_cairn_audioengine_manual;
using AudioEngineForLua = cairn::experimental::AudioEngine;

// ccexp.AudioEngine:preload(path [, anything]). The second argument is
// counted and never read: a script function passed there is not called.
int lua_cairn_audioengine_AudioEngine_preload(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    std::string path;
    if ((argc != 1 && argc != 2) || !luaval_to_std_string(L, 2, &path, "ccexp.AudioEngine:preload"))
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::StaticOverload, "ccexp.AudioEngine:preload",
                                           argc, 1);
    AudioEngineForLua::preload(path);
    lua_settop(L, 1);
    return 1;
}

// ccexp.AudioEngine:getProfile(name or audio id): the name form is tried
// first, and the string conversion takes numbers (and nil) too, so 5 is the
// profile named "5"; only what that conversion refuses and the number
// conversion takes would reach the id form.
int lua_cairn_audioengine_AudioEngine_getProfile(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    cairn::experimental::AudioProfile* profile = nullptr;
    bool matched = false;
    if (argc == 1) {
        std::string name;
        int audioID = 0;
        if (luaval_to_std_string(L, 2, &name, "ccexp.AudioEngine:getProfile")) {
            matched = true;
            profile = AudioEngineForLua::getProfile(name);
        } else if (luaval_to_int32(L, 2, &audioID, "ccexp.AudioEngine:getProfile")) {
            matched = true;
            profile = AudioEngineForLua::getProfile(audioID);
        }
    }
    if (!matched)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::StaticOverload,
                                           "ccexp.AudioEngine:getProfile", argc, 1);
    cairn::bindings::pushPlainObject(L, audiomanual::kProfileType, profile);
    return 1;
}

int register_audioengine_module(lua_State* L) {
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1)) {
        register_all_cairn_audioengine(L);

        lua_pushstring(L, audiomanual::kProfileType);
        lua_rawget(L, LUA_REGISTRYINDEX);
        if (lua_istable(L, -1)) {
            tolua_variable(L, "name", audiomanual::nameGet, audiomanual::nameSet);
            tolua_variable(L, "maxInstances", audiomanual::maxInstancesGet, audiomanual::maxInstancesSet);
            tolua_variable(L, "minDelay", audiomanual::minDelayGet, audiomanual::minDelaySet);
        }
        lua_pop(L, 1);

        lua_pushstring(L, audiomanual::kEngineType);
        lua_rawget(L, LUA_REGISTRYINDEX);
        if (lua_istable(L, -1)) tolua_function(L, "setFinishCallback", audiomanual::setFinishCallback);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return 1;
}
