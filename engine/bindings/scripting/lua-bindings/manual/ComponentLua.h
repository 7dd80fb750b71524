#pragma once
// A component whose behaviour is a Lua script. The script runs once, when
// the component is made, and returns a table; its functions onEnter(self),
// onExit(self) and update(self, dt) run when the owner enters, leaves and
// steps. The tables live in the Lua registry table "component", each under
// its component's running number ("1", "2", ...), for the component's life.
//
// Each component calls the functions of its own table. The table's other
// entries become fields of that component's Lua object (so the script's
// helpers are methods of that object), except names the class already
// binds, which stay the class's.
//
// A script that is missing, does not load, fails or returns no table gives a
// component that is not loaded and does nothing; the Lua stack is left as
// it was and nothing is logged. Main thread only.
#include <string>

#include "scene2d/Component.h"

struct lua_State;

namespace cairn {

class ComponentLua : public Component {
public:
    // A name whose file does not exist is tried with the other of the two
    // suffixes ".lua" and ".luac" (a name too short for the suffix is kept).
    static ComponentLua* create(const std::string& scriptFileName);

    explicit ComponentLua(const std::string& scriptFileName);
    ~ComponentLua() override;

    void update(float dt) override;
    void onEnter() override;
    void onExit() override;

    // Leaves the registry table "component" and, above it, this component's
    // script table (nil when it never loaded) on the Lua stack; returns null.
    void* getScriptObject() const;

    bool isLoaded() const { return _loaded; }
    const std::string& getRegistryKey() const { return _registryKey; }

    // Creates the registry table once per Lua state.
    static void initClass();

private:
    bool loadAndExecuteScript();
    void storeLuaTable();
    bool getLuaFunction(const char* name) const;
    void pushScriptTable() const;
    void removeLuaTable();
    void callScript(const char* name, bool withDt, float dt);
    // The engine's Lua state when it is still the one the script ran in.
    lua_State* liveState() const;

    std::string _scriptFileName;
    bool _loaded = false;
    std::string _registryKey;
    lua_State* _state = nullptr;
};

}  // namespace cairn
