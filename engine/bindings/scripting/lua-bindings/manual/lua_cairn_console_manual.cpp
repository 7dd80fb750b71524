// The debug console from scripts: blocking waits, raw replies to a client,
// and commands whose work is a Lua function.
#include <sys/socket.h>
#include <sys/types.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "base/Value.h"
#include "core/Console.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaManualSupport.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/lua_cairn_manual.h"
#include "base/MathBase.h"

namespace cairn {
namespace console_manual {

// A wait blocks the engine thread, frames included; longer than this is a
// script gone wrong, not a pause anybody waits for.
constexpr double kMaxWaitSeconds = 60;

std::string mapString(const ValueMap& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? std::string() : it->second.asString();
}

// On the engine thread: the handler is called only while it is still the
// one filed under the console (the console, and with it the handler, may be
// gone by the time the queue runs) and in the Lua state it was made in.
void runCommand(lua_State* state, void* console, ScriptHandlerMgr::HandlerType kind, int handler, int fd,
                const std::string& args) {
    if (handler == 0) return;
    LuaEngine* engine = manual::currentLuaEngine();
    if (!engine || engine->getLuaStack()->getLuaState() != state) return;
    if (ScriptHandlerMgr::getInstance()->getObjectHandler(console, kind) != handler) return;
    LuaStack* stack = engine->getLuaStack();
    const int top = lua_gettop(state);
    lua_pushnumber(state, fd);
    lua_pushlstring(state, args.data(), args.size());
    stack->executeFunctionByHandler(handler, 2);
    lua_settop(state, top);
}

}  // namespace console_manual
}  // namespace cairn

int lua_cairn_Console_wait(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::StaticOverload, "cc.Console:wait", argc, 1);
    double seconds = 0;
    if (!luaval_to_number(L, 2, &seconds)) return 0;
    if (seconds > cairn::console_manual::kMaxWaitSeconds)
        return cairn::bindings::outOfRange(L, "cc.Console:wait", 1, -HUGE_VAL, cairn::console_manual::kMaxWaitSeconds);
    if (seconds >= 1) std::this_thread::sleep_for(std::chrono::seconds(cairn::saturatingCast<long>(seconds)));
    return 0;
}

// A peer that has gone must not end the process with SIGPIPE.
int lua_cairn_Console_send(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 2)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::StaticOverload, "cc.Console:send", argc, 2);
    int fd = -1;
    if (!luaval_to_int32(L, 2, &fd) || !lua_isstring(L, 3)) return 0;
    size_t length = 0;
    const char* bytes = lua_tolstring(L, 3, &length);
    if (fd >= 0) {
        const ssize_t sent = ::send(fd, bytes, length, MSG_NOSIGNAL);
        static_cast<void>(sent);
    }
    return 0;
}

int lua_cairn_Console_addCommand(lua_State* L) {
    auto* console = cairn::bindings::self<cairn::Console>(L, "cc.Console", "lua_cairn_Console_addCommand");
    const int argc = lua_gettop(L) - 1;
    if (argc != 2)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::StaticOverload, "cc.Console:addCommand", argc,
                                           2);
    cairn::ValueMap table;
    if (luaval_to_ccvaluemap(L, 2, &table)) {
        const std::string name = cairn::console_manual::mapString(table, "name");
        const std::string help = cairn::console_manual::mapString(table, "help");
        const int handler = toluafix_ref_function(L, 3, 0);
        const auto kind = cairn::ScriptHandlerMgr::getInstance()->addCustomHandler(console, handler);
        cairn::LuaEngine* engine = cairn::manual::currentLuaEngine();
        lua_State* state = engine ? engine->getLuaStack()->getLuaState() : L;
        // Runs on the console's thread, which the console joins before it
        // goes, so the console is alive here; Lua is reached only from the
        // engine thread.
        console->addCommand(
            cairn::Console::Command(name, help, [console, state, kind, handler](int fd, const std::string& args) {
                console->runOnEngineThread([state, console, kind, handler, fd, args]() {
                    cairn::console_manual::runCommand(state, console, kind, handler, fd, args);
                });
            }));
    }
    lua_settop(L, 1);
    return 1;
}

void register_cairn_console_manual(lua_State* L) {
    cairn::manual::installFunctions(L, "cc.Console",
                                    {
                                        {"wait", lua_cairn_Console_wait},
                                        {"send", lua_cairn_Console_send},
                                        {"addCommand", lua_cairn_Console_addCommand},
                                    });
}
