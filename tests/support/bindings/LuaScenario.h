#pragma once
// Lua scenario files: tests written in Lua beside their C++ fixtures in
// tests/bindings/<area>/, run in the Lua state of a C++ fixture. A file
// declares its tests and pieces:
//
//     case("ChildrenFollowTheirParent", function() ... end)  -- a test of its own
//     step("BuildTree", function() ... end)                   -- run from C++ only
//
// and checks with expect_eq(actual, expected [, note]), expect_true(value
// [, note]), expect_error(message, fn [, note]) (message true: any error)
// and expect_error_with(fragment, fn [, note]) (an error holding fragment);
// near(a, b [, eps]) tells whether two numbers, or two points or vectors
// field by field, are within eps (1e-4 by default), and
// expect_near(actual, expected [, eps [, note]]) checks it.
// error_of(fn, ...) gives the error text of a call, or nil when it succeeded;
// texts lose the position that luaL_error puts in front when it points into
// the scenario file itself. logged(fn) runs fn and gives what the engine
// logged meanwhile, one line per line. member(name, argc, expected),
// static(...) and wrong_count(...) give the wrong-count texts of a bound
// member function, of a static one and the sentence both start with;
// invalid(wrapper) the text of arguments of no form. wait_until(done, step
// [, seconds]) calls step until done() is true or the wall-clock bound (10 s)
// passed, and answers whether it is done: what waits on a thread waits so,
// never for a count of frames. A failed check is reported at the file and
// line it was written on and the case goes on; an error ends the case and is
// reported where it was raised.
//
// CAIRN_LUA_SCENARIOS(Fixture, "area/name.lua") registers every case of the
// file as the test Fixture.<case>, run in a fresh Fixture: the fixture's
// SetUp prepares the Lua state (its member L) and any functions the file
// calls back into C++.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

struct lua_State;

namespace cairn {
namespace test {

struct LuaScenarioCase {
    std::string name;
    int line = 0;
};

// Path under the source tree of a scenario file named relative to tests/bindings.
std::string luaScenarioPath(const std::string& file);

// The cases a scenario file declares, in order, read from its text: a line
// that starts with case("Name". A file that cannot be read gives one case
// named NoScenarioFile, which fails when run.
std::vector<LuaScenarioCase> luaScenarioCases(const std::string& file);

// Loads the scenario file into L and runs its case or step `name`, reporting
// failures to the running test. The stack is left as found.
void runLuaScenario(lua_State* L, const std::string& file, const std::string& name);

// Makes `fn` the Lua global `name` in L, for scenario files that need a hand
// from native code (events only C++ can make, state only C++ can see).
void setLuaFunction(lua_State* L, const char* name, std::function<int(lua_State*)> fn);

// Lua snippets, for the tests that need C++ on both sides of a call (native
// state set up or read back, a loopback peer, a fake GL read); everything
// else is a scenario file. runLua runs `code` as the chunk "=t" and answers
// "" when it succeeded, else the error text without the "t:<line>: " that
// luaL_error puts in front. evalLua runs `setup`, then answers
// tostring(`expr`) with its zero bytes kept, or "error: " and the text. Both
// leave the stack as they found it.
std::string runLua(lua_State* L, const std::string& code);
std::string evalLua(lua_State* L, const std::string& setup, const std::string& expr);

// Makes `name` the Lua global pumpUntil(fn) of a fixture whose work
// arrives on other threads: `pump` runs the test's loop until fn() answers
// true or the pump's own time bound passes, and the call answers which. An
// error raised by fn ends the wait and is raised again by the call.
void setLuaPumpUntil(lua_State* L, const char* name, std::function<bool(const std::function<bool()>&)> pump);

// How many Lua functions the binding's handler ids hold now.
int luaHandlerFunctionCount(lua_State* L);

template <class Fixture>
class LuaScenarioTest : public Fixture {
public:
    LuaScenarioTest(std::string file, std::string name) : _file(std::move(file)), _name(std::move(name)) {}
    void TestBody() override { runLuaScenario(this->L, _file, _name); }

private:
    std::string _file;
    std::string _name;
};

template <class Fixture>
bool registerLuaScenarios(const char* suite, const char* file) {
    static const std::string path = luaScenarioPath(file);
    for (const LuaScenarioCase& c : luaScenarioCases(file)) {
        const std::string f = file, n = c.name;
        // Declared as the fixture itself, so that these tests share a suite
        // with the fixture's TEST_F tests.
        ::testing::RegisterTest(suite, c.name.c_str(), nullptr, nullptr, path.c_str(), c.line,
                                [f, n]() -> Fixture* { return new LuaScenarioTest<Fixture>(f, n); });
    }
    return true;
}

}  // namespace test
}  // namespace cairn

#define CAIRN_LUA_SCENARIOS(Fixture, file)                             \
    static const bool cairn_lua_scenarios_##Fixture [[maybe_unused]] = \
        ::cairn::test::registerLuaScenarios<Fixture>(#Fixture, file)
