#include "scripting/lua-bindings/manual/ComponentLua.h"

#include <new>

#include "base/Data.h"
#include "files/FileUtils.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaManualSupport.h"
#include "scripting/lua-bindings/manual/LuaStack.h"

namespace cairn {
namespace componentlua {

constexpr const char* kRegistryName = "component";
const std::string kOnEnter = "onEnter";
const std::string kOnExit = "onExit";
const std::string kUpdate = "update";
int s_lastNumber = 0;

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// registry["component"], made when missing; left on the stack.
void pushRegistryTable(lua_State* L) {
    lua_pushstring(L, kRegistryName);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushstring(L, kRegistryName);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// (object, script table): the table's string keys other than the three
// script steps, and other than names the object already answers, become
// fields of the object.
int copyFields(lua_State* L) {
    if (lua_type(L, 1) != LUA_TUSERDATA || !lua_istable(L, 2)) return 0;
    lua_pushnil(L);
    while (lua_next(L, 2) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING) {
            size_t length = 0;
            const char* bytes = lua_tolstring(L, -2, &length);
            const std::string key(bytes, length);
            const bool scriptStep = key == kOnEnter || key == kOnExit || key == kUpdate;
            lua_pushvalue(L, -2);
            lua_gettable(L, 1);
            const bool taken = !lua_isnil(L, -1);
            lua_pop(L, 1);
            if (!scriptStep && !taken) {
                lua_pushvalue(L, -2);
                lua_pushvalue(L, -2);
                lua_settable(L, 1);
            }
        }
        lua_pop(L, 1);
    }
    return 0;
}

}  // namespace componentlua

ComponentLua* ComponentLua::create(const std::string& scriptFileName) {
    initClass();
    std::string name = scriptFileName;
    if (!FileUtils::getInstance()->isFileExist(name)) {
        if (componentlua::endsWith(name, ".lua"))
            name += "c";
        else if (name.size() >= 5)
            name = name.substr(0, name.size() - 5) + ".lua";
    }
    auto* component = new (std::nothrow) ComponentLua(name);
    if (!component) return nullptr;
    component->autorelease();
    return component;
}

ComponentLua::ComponentLua(const std::string& scriptFileName) : _scriptFileName(scriptFileName) {
    _loaded = loadAndExecuteScript();
}

ComponentLua::~ComponentLua() { removeLuaTable(); }

void ComponentLua::initClass() {
    lua_State* L = LuaEngine::getInstance()->getLuaStack()->getLuaState();
    componentlua::pushRegistryTable(L);
    lua_pop(L, 1);
}

lua_State* ComponentLua::liveState() const {
    LuaEngine* engine = manual::currentLuaEngine();
    if (!engine || !_state) return nullptr;
    lua_State* L = engine->getLuaStack()->getLuaState();
    return L == _state ? L : nullptr;
}

bool ComponentLua::loadAndExecuteScript() {
    LuaStack* stack = LuaEngine::getInstance()->getLuaStack();
    lua_State* L = stack->getLuaState();
    _state = L;
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(_scriptFileName);
    const Data data = files->getDataFromFile(fullPath);
    if (data.isNull() || data.getSize() == 0) return false;
    const int top = lua_gettop(L);
    if (stack->luaLoadBuffer(L, reinterpret_cast<const char*>(data.getBytes()), static_cast<int>(data.getSize()),
                             fullPath.c_str()) != 0) {
        lua_settop(L, top);
        return false;
    }
    // The script's table is kept while the stack still holds it.
    bool table = false;
    stack->callFunction(
        0, 1,
        [this, &table](lua_State* S, int) {
            if (lua_type(S, -1) != LUA_TTABLE) return;
            table = true;
            storeLuaTable();
        },
        LuaStack::CallReport::Quiet);
    lua_settop(L, top);
    return table;
}

void ComponentLua::storeLuaTable() {
    lua_State* L = _state;
    const int table = lua_gettop(L);
    _registryKey += std::to_string(++componentlua::s_lastNumber);

    // A component made by the Lua constructor never ran initClass.
    componentlua::pushRegistryTable(L);
    lua_pushstring(L, _registryKey.c_str());
    lua_pushvalue(L, table);
    lua_rawset(L, -3);
    lua_pop(L, 1);

    // The script's other entries become fields of this object only; a name
    // the class binds keeps the class's function. Copying them into the one
    // class table all components share would let a later script's functions
    // replace an earlier component's, and a script's name replace a bound
    // function for every component. Run protected: setting a field goes
    // through the object's metamethods.
    lua_pushcfunction(L, componentlua::copyFields);
    object_to_luaval(L, "cc.ComponentLua", this);
    lua_pushvalue(L, table);
    if (LuaStack* stack = LuaStack::stackOf(L)) stack->callFunction(2, 0, nullptr, LuaStack::CallReport::Quiet);
    lua_settop(L, table);
}

void ComponentLua::pushScriptTable() const {
    lua_State* L = _state;
    componentlua::pushRegistryTable(L);
    lua_pushstring(L, _registryKey.c_str());
    lua_rawget(L, -2);
}

void* ComponentLua::getScriptObject() const {
    if (liveState()) {
        pushScriptTable();
    } else if (LuaEngine* engine = manual::currentLuaEngine()) {
        // Made in a Lua state that has gone: no table to give.
        lua_State* L = engine->getLuaStack()->getLuaState();
        componentlua::pushRegistryTable(L);
        lua_pushnil(L);
    }
    return nullptr;
}

bool ComponentLua::getLuaFunction(const char* name) const {
    lua_State* L = _state;
    pushScriptTable();
    if (lua_istable(L, -1)) {
        lua_pushstring(L, name);
        lua_rawget(L, -2);
    } else {
        lua_pushnil(L);
    }
    lua_remove(L, -2);
    lua_remove(L, -2);
    if (lua_type(L, -1) == LUA_TFUNCTION) return true;
    lua_pop(L, 1);
    return false;
}

void ComponentLua::callScript(const char* name, bool withDt, float dt) {
    if (!_loaded || !liveState()) return;
    // Keep the component alive through its own script, which may remove it.
    retain();
    if (getLuaFunction(name)) {
        LuaStack* stack = LuaEngine::getInstance()->getLuaStack();
        object_to_luaval(_state, "cc.ComponentLua", this);
        if (withDt) lua_pushnumber(_state, dt);
        stack->executeFunction(withDt ? 2 : 1);
    }
    release();
}

void ComponentLua::update(float dt) { callScript(componentlua::kUpdate.c_str(), true, dt); }
void ComponentLua::onEnter() { callScript(componentlua::kOnEnter.c_str(), false, 0); }
void ComponentLua::onExit() { callScript(componentlua::kOnExit.c_str(), false, 0); }

void ComponentLua::removeLuaTable() {
    if (!_loaded) return;
    lua_State* L = liveState();
    if (!L) return;
    lua_pushstring(L, componentlua::kRegistryName);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        lua_pushstring(L, _registryKey.c_str());
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

}  // namespace cairn
