/*
 * Runs tests written in Lua inside the Lua state of a C++ fixture and turns their failures into
 * gtest failures. Registration scans a scenario's text for case names. Running one compiles a Lua
 * runner and the scenario, then hands the scenario to the runner in one protected call, together
 * with a report closure and the declared names. C++ callables enter Lua as closures over a
 * userdata that destroys them on collection. The entry points called from C++ leave the Lua stack
 * at the height they found.
 */
#include "LuaScenario.h"

#include <unistd.h>

#include <chrono>
#include <new>
#include <regex>
#include <sstream>
#include <thread>
#include <utility>

#include "TestSupport.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace cairn {
namespace test {

namespace luascenario_cpp {

using Function = std::function<int(lua_State*)>;

const char* const kFunctionMeta = "cairn.test.function";

// report(line, message): a failure of the running test at that line of the
// scenario file (the upvalue).
int report(lua_State* L) {
    const char* path = lua_tostring(L, lua_upvalueindex(1));
    const int line = static_cast<int>(lua_tointeger(L, 1));
    const char* message = lua_tostring(L, 2);
    ADD_FAILURE_AT(path, line) << (message ? message : "(no message)");
    return 0;
}

// logged(fn): the lines logged while fn ran. An error of fn goes on up once
// the capture is over.
int logged(lua_State* L) {
    luaL_checktype(L, 1, LUA_TFUNCTION);
    std::string text;
    int status = 0;
    {
        LogCapture capture;
        lua_pushvalue(L, 1);
        // The protected call keeps an error from jumping past the capture's destructor. On failure
        // the error value stays on top of the stack, where lua_error takes it up below.
        status = lua_pcall(L, 0, 0, 0);
        for (const std::string& line : capture.lines()) text += line + "\n";
    }
    if (status != 0) return lua_error(L);
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

// wait_until(done, step [, seconds]): calls step (a frame, say) until done()
// answers true or the wall-clock bound (default 10 s) has passed, resting a
// millisecond between steps so that the threads it waits on get on; true
// when done. Waiting on a thread by counting frames fails once frames are
// fast enough.
int waitUntil(lua_State* L) {
    luaL_checktype(L, 1, LUA_TFUNCTION);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    const double seconds = luaL_optnumber(L, 3, 10.0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        lua_pushvalue(L, 1);
        // This call and the one to step are unprotected, so an error in either ends the wait and
        // reaches the caller of wait_until.
        lua_call(L, 0, 1);
        const bool done = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
        // The clock is read only after done() has answered, so a bound of 0 still asks once and
        // then returns without calling step.
        if (done || std::chrono::steady_clock::now() >= deadline) {
            lua_pushboolean(L, done);
            return 1;
        }
        lua_pushvalue(L, 2);
        lua_call(L, 0, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The userdata is an upvalue of the closure, which keeps it from being collected as long as Lua
// can still call the function.
int callFunction(lua_State* L) {
    auto* fn = static_cast<Function*>(lua_touserdata(L, lua_upvalueindex(1)));
    return (*fn)(L);
}

// Lua owns and frees the userdata block, so only the destructor runs here; a delete would free the
// memory twice.
int collectFunction(lua_State* L) {
    static_cast<Function*>(lua_touserdata(L, 1))->~Function();
    return 0;
}

}  // namespace luascenario_cpp

// Scenario files sit beside their programs: those of the bindings tier, or
// of the app's folders (what only the shell holds).
std::string luaScenarioPath(const std::string& file) {
    // A name present in both folders resolves to the bindings one. When neither is readable the
    // bindings path comes back, and the later read failure names it.
    const std::string bindings = std::string(CAIRN_SOURCE_DIR) + "/tests/bindings/" + file;
    if (access(bindings.c_str(), R_OK) == 0) return bindings;
    const std::string app = std::string(CAIRN_SOURCE_DIR) + "/tests/app/" + file;
    return access(app.c_str(), R_OK) == 0 ? app : bindings;
}

std::vector<LuaScenarioCase> luaScenarioCases(const std::string& file) {
    std::vector<LuaScenarioCase> cases;
    const std::string text = readFile(luaScenarioPath(file));
    // An empty file counts as unreadable too. runLuaScenario stops on empty text before it looks
    // at the name, so the placeholder case cannot pass.
    if (text.empty()) return {{"NoScenarioFile", 0}};
    // The anchor leaves out indented and commented-out declarations. The closing quote must follow
    // the word characters directly, so case("Foo" gives Foo while case("Foo bar" gives nothing.
    static const std::regex declaration(R"re(^case\s*\(\s*"(\w+)")re");
    std::istringstream lines(text);
    std::string line;
    for (int n = 1; std::getline(lines, line); ++n) {
        std::smatch m;
        if (std::regex_search(line, m, declaration)) cases.push_back({m[1].str(), n});
    }
    return cases;
}

void runLuaScenario(lua_State* L, const std::string& file, const std::string& name) {
    ASSERT_NE(L, nullptr) << "no Lua state to run " << file << " in";
    const std::string path = luaScenarioPath(file);
    const std::string text = readFile(path);
    ASSERT_FALSE(text.empty()) << "cannot read the scenario file " << path;
    const std::string runnerPath = std::string(CAIRN_SOURCE_DIR) + "/tests/support/bindings/scenario.lua";
    const std::string runner = readFile(runnerPath);
    ASSERT_FALSE(runner.empty()) << "cannot read " << runnerPath;

    const int top = lua_gettop(L);
    lua_register(L, "logged", luascenario_cpp::logged);
    lua_register(L, "wait_until", luascenario_cpp::waitUntil);
    // The chunk names are paths from the source root: short enough that Lua
    // never cuts them, and what its messages and tracebacks show.
    const std::string chunk = "@" + path.substr(std::string(CAIRN_SOURCE_DIR).size() + 1);
    if (luaL_loadbuffer(L, runner.data(), runner.size(), "@tests/support/bindings/scenario.lua") != 0) {
        ADD_FAILURE() << lua_tostring(L, -1);
        lua_settop(L, top);
        return;
    }
    // gtest gets the full path through this upvalue, while Lua's own messages use the shorter
    // chunk name.
    lua_pushstring(L, path.c_str());
    lua_pushcclosure(L, luascenario_cpp::report, 1);
    // Skips the '@', giving the name in the form Lua puts in front of its messages.
    lua_pushstring(L, chunk.c_str() + 1);
    if (luaL_loadbuffer(L, text.data(), text.size(), chunk.c_str()) != 0) {
        // A syntax error: "<file>:<line>: <message>".
        const std::string message = lua_tostring(L, -1);
        std::smatch m;
        const std::regex position("^[^:]*:(\\d+): ");
        const int line = std::regex_search(message, m, position) ? std::stoi(m[1].str()) : 0;
        ADD_FAILURE_AT(path.c_str(), line) << message;
        lua_settop(L, top);
        return;
    }
    lua_pushstring(L, name.c_str());
    lua_newtable(L);
    int i = 0;
    // Fills the table from index 1 in declaration order, so a file that declares no case passes an
    // empty table.
    for (const LuaScenarioCase& c : luaScenarioCases(file)) {
        lua_pushstring(L, c.name.c_str());
        lua_rawseti(L, -2, ++i);
    }
    // The five arguments are the report closure, the chunk name, the compiled scenario, the wanted
    // name and the table of declared names. An error that escapes the runner is reported here
    // without a scenario line.
    if (lua_pcall(L, 5, 0, 0) != 0) ADD_FAILURE() << lua_tostring(L, -1);
    lua_settop(L, top);
}

std::string runLua(lua_State* L, const std::string& code) {
    const int top = lua_gettop(L);
    // A failed load and a failed call both leave one error value on top, so they share the
    // handling below.
    if (luaL_loadbuffer(L, code.data(), code.size(), "=t") != 0 || lua_pcall(L, 0, 0, 0) != 0) {
        // The text is copied before the stack is cut, since Lua may collect the string afterwards.
        // An error value that is neither string nor number has no text.
        std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(no message)";
        lua_settop(L, top);
        if (message.compare(0, 2, "t:") == 0) {
            // "t:3: bad value" becomes "bad value". Messages that start with another chunk's
            // position are kept whole.
            const size_t end = message.find(": ");
            if (end != std::string::npos) message.erase(0, end + 2);
        }
        return message;
    }
    lua_settop(L, top);
    return "";
}

std::string evalLua(lua_State* L, const std::string& setup, const std::string& expr) {
    // Setup and expression form one chunk, so the expression sees the setup's locals. The newline
    // keeps a trailing comment in the setup from swallowing the assignment.
    const std::string error = runLua(L, setup + "\n__result = tostring(" + expr + ")");
    if (!error.empty()) return "error: " + error;
    const int top = lua_gettop(L);
    lua_getglobal(L, "__result");
    size_t n = 0;
    const char* s = lua_tolstring(L, -1, &n);
    std::string out = s ? std::string(s, n) : "";
    lua_settop(L, top);
    return out;
}

void setLuaPumpUntil(lua_State* L, const char* name, std::function<bool(const std::function<bool()>&)> pump) {
    setLuaFunction(L, name, [pump = std::move(pump)](lua_State* S) {
        luaL_checktype(S, 1, LUA_TFUNCTION);
        bool failed = false;
        const bool done = pump([&] {
            lua_pushvalue(S, 1);
            // An error must not jump through the pump's C++ frames, so it is caught here.
            // Answering true stops the pump, and the error value stays on the stack until the pump
            // has returned.
            if (lua_pcall(S, 0, 1, 0) != 0) {
                failed = true;
                return true;
            }
            const bool answer = lua_toboolean(S, -1) != 0;
            lua_pop(S, 1);
            return answer;
        });
        // Tested before done, because a failed call also made the pump see true.
        if (failed) return lua_error(S);
        lua_pushboolean(S, done);
        return 1;
    });
}

int luaHandlerFunctionCount(lua_State* L) {
    lua_pushstring(L, TOLUA_REFID_FUNCTION_MAPPING);
    lua_rawget(L, LUA_REGISTRYINDEX);
    int n = 0;
    if (lua_istable(L, -1)) {
        lua_pushnil(L);
        while (lua_next(L, -2) != 0) {
            ++n;
            // Drops the value but keeps the key, which lua_next needs to find the following entry.
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    return n;
}

void setLuaFunction(lua_State* L, const char* name, std::function<int(lua_State*)> fn) {
    using luascenario_cpp::Function;
    void* memory = lua_newuserdata(L, sizeof(Function));
    // The object is built before the metatable is attached, so __gc never meets raw memory.
    new (memory) Function(std::move(fn));
    // True only the first time in a given state. Later calls push the existing metatable, so one
    // value is there for lua_setmetatable either way.
    if (luaL_newmetatable(L, luascenario_cpp::kFunctionMeta)) {
        lua_pushcfunction(L, luascenario_cpp::collectFunction);
        lua_setfield(L, -2, "__gc");
    }
    lua_setmetatable(L, -2);
    lua_pushcclosure(L, luascenario_cpp::callFunction, 1);
    lua_setglobal(L, name);
}

}  // namespace test
}  // namespace cairn
