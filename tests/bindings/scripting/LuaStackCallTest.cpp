// Calls from native code into Lua: results, errors, traceback, results
// collected, assertions turned into Lua errors, interruptions.
#include <string>
#include <vector>

#include "BaseSupport.h"
#include "LuaScenario.h"
#include "LuaTestSupport.h"
#include "core/CCArray.h"
#include "core/CCString.h"
#include "scripting/lua-bindings/manual/LuaBoxedValues.h"

namespace cairn {
namespace luatest {
namespace {

using LuaStackCallTest = LuaEngineTest;

// The integer result is the only thing this call form hands back. True counts as 1, numeric
// strings are converted, and fractions are cut toward zero, so -3.9 gives -3 and not the -4 of a
// floor. Of several results the first counts, as 5 in "5, 6". Tables, nil, plain text and no
// result at all give 0, so a caller cannot tell these from a returned 0.
TEST_F(LuaStackCallTest, FirstResultBecomesAnInteger) {
    struct Case {
        const char* body;
        int expected;
    } cases[] = {
        {"return true", 1}, {"return false", 0}, {"return '42'", 42}, {"return 3.9", 3},  {"return -3.9", -3},
        {"return {}", 0},   {"return nil", 0},   {"return 'abc'", 0}, {"return 5, 6", 5}, {"", 0},
    };
    for (const Case& c : cases) {
        // handlerFor empties the stack before it returns, so the height of 0 checked below
        // measures this call alone.
        int h = handlerFor(std::string("function() ") + c.body + " end");
        EXPECT_EQ(_stack->executeFunctionByHandler(h, 0), c.expected) << c.body;
        EXPECT_EQ(lua_gettop(L), 0) << c.body;
    }
}

TEST_F(LuaStackCallTest, StringsAndGlobalFunctions) {
    EXPECT_EQ(_engine->executeString("return 8"), 8);
    EXPECT_EQ(_engine->executeString("return ("), 0) << "a compile error calls nothing";
    EXPECT_EQ(lua_gettop(L), 0);
    run("function answer() return 42 end; notAFunction = 5");
    EXPECT_EQ(_engine->executeGlobalFunction("answer"), 42);
    EXPECT_EQ(_engine->executeGlobalFunction("notAFunction"), 0);
    EXPECT_EQ(_engine->executeGlobalFunction("missing"), 0);
    EXPECT_EQ(lua_gettop(L), 0);
}

// With two arguments the function slot is the third value from the top, which holds 99 here. The
// call drops 99, 2 and 3 and leaves the 1 below them.
TEST_F(LuaStackCallTest, NonFunctionIsPoppedWithItsArguments) {
    lua_pushnumber(L, 1);
    lua_pushnumber(L, 99);
    lua_pushnumber(L, 2);
    lua_pushnumber(L, 3);
    EXPECT_EQ(_stack->executeFunction(2), 0);
    EXPECT_EQ(lua_gettop(L), 1);
    lua_settop(L, 0);
}

TEST_F(LuaStackCallTest, ErrorsGoToTheTracebackAndLeaveTheStackBalanced) {
    // The handler is made before any value is pushed, because handlerFor clears the whole stack
    // and would take the marker value 100 with it.
    int h = handlerFor("function(a, b) error('bad ' .. a .. b) end");
    // Without a traceback function.
    lua_pushnumber(L, 100);
    // luaL_loadstring leaves the compiled chunk on the stack as a function without running it, so
    // the error is raised inside executeFunction. A height of 1 afterwards means only the 100 is
    // left.
    luaL_loadstring(L, "error('x')");
    EXPECT_EQ(_stack->executeFunction(0), 0);
    EXPECT_EQ(lua_gettop(L), 1);
    lua_settop(L, 0);

    run("seen = nil; function __G__TRACKBACK__(msg) seen = msg; return msg end");
    lua_pushnumber(L, 100);
    luaL_loadstring(L, "error('y')");
    EXPECT_EQ(_stack->executeFunction(0), 0);
    EXPECT_EQ(lua_gettop(L), 1) << "the error value and the traceback function are both popped";
    lua_settop(L, 0);
    // The text is searched for rather than compared, since Lua's error puts the chunk name and
    // line in front of a string message.
    EXPECT_NE(globalString("seen").find("y"), std::string::npos);

    // Arguments are pushed in parameter order, so a is 1 and b is "z", and the concatenation in
    // the handler gives "bad 1z".
    _stack->pushInt(1);
    _stack->pushString("z");
    EXPECT_EQ(_stack->executeFunctionByHandler(h, 2), 0);
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_NE(globalString("seen").find("bad 1z"), std::string::npos);
    // The depth has to come back down after a failed call as well as after a successful one.
    EXPECT_EQ(_stack->getCallDepth(), 0);
}

TEST_F(LuaStackCallTest, MissingHandlerCallsNothingAndConsumesItsArguments) {
    _stack->pushInt(1);
    _stack->pushInt(2);
    // Of the two values only the 2 is declared as an argument, so it is removed and the 1 stays.
    EXPECT_EQ(_stack->executeFunctionByHandler(0, 1), 0);
    EXPECT_EQ(lua_gettop(L), 1) << "what lies below the arguments is the caller's";
    lua_settop(L, 0);

    __Array* array = __Array::create();
    // With handler 0 these two forms report true although nothing ran, so true alone does not mean
    // that results arrived; the array stays empty.
    EXPECT_TRUE(_stack->executeFunctionReturnArray(0, 0, 1, *array));
    EXPECT_EQ(array->count(), 0);
    EXPECT_TRUE(_stack->executeFunctionWithResults(0, 0, 1, nullptr));

    int h = handlerFor("function() end");
    // Once removed, an id behaves as unknown: pushing it reports false and leaves nothing on the
    // stack, not even a nil, and reallocating it gives -1.
    _stack->removeScriptHandler(h);
    EXPECT_FALSE(_stack->pushFunctionByHandler(h));
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(_stack->reallocateScriptHandler(h), -1);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaStackCallTest, ReturnArrayCollectsResultsLastToFirst) {
    // The node is autoreleased into the fixture's pool, which is deleted in TearDown, so it
    // outlives the calls and checks here.
    TestNode* node = TestNode::create();
    _stack->pushObject(node, "cc.Node");
    lua_setglobal(L, "node");
    int h = handlerFor("function(x) return x + 1, 'a', true, node, {} end");
    __Array* array = __Array::create();
    // The height at entry is 2, the 0 and the argument 41. This form comes back to that height
    // rather than to the 1 below the argument, so the caller clears the stack itself.
    lua_pushnumber(L, 0);  // something below the call stays
    _stack->pushInt(41);
    EXPECT_TRUE(_stack->executeFunctionReturnArray(h, 1, 5, *array));
    EXPECT_EQ(lua_gettop(L), 2) << "the height at entry is restored";
    lua_settop(L, 0);
    // The table holds no engine object and adds nothing.
    ASSERT_EQ(array->count(), 4);
    // Results are read from the top down: the table is skipped, then node, true, 'a' and 41 + 1 =
    // 42 land at indices 0 to 3. Numbers arrive boxed as __Double, even whole ones.
    EXPECT_EQ(array->objectAtIndex(0), node);
    auto* b = dynamic_cast<__Bool*>(array->objectAtIndex(1));
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->getValue());
    auto* s = dynamic_cast<__String*>(array->objectAtIndex(2));
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->getCString(), "a");
    auto* d = dynamic_cast<__Double*>(array->objectAtIndex(3));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getValue(), 42.0);

    run("calls = 0");
    int counted = handlerFor("function() calls = calls + 1; return 1 end");
    EXPECT_FALSE(_stack->executeFunctionReturnArray(counted, 0, 0, *array)) << "no results asked: false";
    EXPECT_EQ(globalNumber("calls"), 1) << "but the function ran";
    int failing = handlerFor("function() error('no') end");
    // A failing function gives the same false as a call that asked for no results, so the return
    // value does not tell the two apart.
    EXPECT_FALSE(_stack->executeFunctionReturnArray(failing, 0, 1, *array));
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaStackCallTest, WithResultsHandsTheResultsToTheCallback) {
    int h = handlerFor("function(a) return a * 2, 'w' end");
    double first = 0;
    std::string second;
    _stack->pushInt(21);
    EXPECT_TRUE(_stack->executeFunctionWithResults(h, 1, 2, [&](lua_State* s, int n) {
        EXPECT_EQ(n, 2);
        // The text is copied into a std::string before the pop, because Lua may collect a string
        // once it is off the stack.
        second = lua_tostring(s, -1);
        first = lua_tonumber(s, -2);
        lua_pop(s, 2);
    }));
    EXPECT_EQ(first, 42);
    EXPECT_EQ(second, "w");
    EXPECT_EQ(lua_gettop(L), 0);

    bool called = false;
    int failing = handlerFor("function() error('no') end");
    EXPECT_FALSE(_stack->executeFunctionWithResults(failing, 0, 1, [&](lua_State*, int) { called = true; }));
    EXPECT_FALSE(called);
    EXPECT_EQ(lua_gettop(L), 0);
}

// The call every form above makes, for callers that need its status: the
// results are read while they are there, and the function, its arguments
// and its results are gone afterwards, on success and on error alike.
TEST_F(LuaStackCallTest, CallFunctionReportsTheStatusAndLeavesOnlyWhatLayBelow) {
    // Each failing call overwrites traced, so after the loop it holds the message of the last
    // failing row. The check for "attempt to concatenate" therefore depends on the order of the
    // table.
    run("traced = nil function __G__TRACKBACK__(m) traced = m end");
    struct Case {
        const char* function;
        int numResults;
        int status;
        std::string seen;  // the results, top first, as the callback read them
    } cases[] = {
        {"function(a, b) return a + b, 'x' end", 2, 0, "x 3 "},
        {"function(a, b) return a + b, 'x' end", LUA_MULTRET, 0, "x 3 "},
        {"function(a, b) return a + b, 'x' end", 0, 0, ""},
        {"function(a, b) return end", 1, 0, "nil "},
        {"function(a, b) error('no ' .. a) end", 1, LUA_ERRRUN, ""},
        {"function(a, b) return a .. {} end", LUA_MULTRET, LUA_ERRRUN, ""},
    };
    // Each row calls with a = 1 and b = 2. Reading from the top gives 'x' first and then 3, hence
    // "x 3 ". LUA_MULTRET passes the real count of 2, while asking for one result from a function
    // that returns none is padded with a nil.
    for (const Case& c : cases) {
        lua_pushliteral(L, "below");
        // pushLuaValue adds one value and keeps what lies below, unlike handlerFor, so the "below"
        // marker survives at index 1.
        pushLuaValue(L, c.function);
        lua_pushinteger(L, 1);
        lua_pushinteger(L, 2);
        std::string seen;
        int depth = -1;
        const int status = _stack->callFunction(2, c.numResults, [&](lua_State* S, int count) {
            depth = _stack->getCallDepth();
            for (int i = 0; i < count; ++i)
                seen += std::string(lua_isnil(S, -1 - i) ? "nil" : lua_tostring(S, -1 - i)) + " ";
        });
        EXPECT_EQ(status, c.status) << c.function;
        EXPECT_EQ(seen, c.seen) << c.function;
        // Depth keeps its starting -1 unless the callback runs, so it is checked only in rows
        // where results were read.
        if (!c.seen.empty()) {
            EXPECT_EQ(depth, 0) << "results are read once the call has returned";
        }
        ASSERT_EQ(lua_gettop(L), 1) << c.function;
        EXPECT_STREQ(lua_tostring(L, 1), "below");
        lua_settop(L, 0);
    }
    EXPECT_NE(globalString("traced").find("attempt to concatenate"), std::string::npos);
    EXPECT_EQ(_stack->getCallDepth(), 0);

    // An assertion inside the call becomes its error; with too few values
    // for the function and its arguments nothing is called.
    test::setLuaFunction(L, "assertNow", [this](lua_State*) {
        _stack->handleAssert("inside");
        return 0;
    });
    lua_getglobal(L, "assertNow");
    EXPECT_EQ(_stack->callFunction(0, 0), LUA_ERRRUN);
    EXPECT_NE(globalString("traced").find("ASSERT FAILED ON LUA EXECUTE: inside"), std::string::npos);
    // Three arguments and a function need four values but only one is there. The status is the
    // same as for a runtime error, and the lone value is removed too.
    lua_pushinteger(L, 1);
    EXPECT_EQ(_stack->callFunction(3, 0), LUA_ERRRUN);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaStackCallTest, ReallocatedHandlerIsANewIdForTheSameFunction) {
    int h = handlerFor("function() return 9 end");
    int copy = _engine->reallocateScriptHandler(h);
    EXPECT_GT(copy, h);
    EXPECT_EQ(lua_gettop(L), 0);
    // Each id keeps the function alive on its own, so removing the first leaves the copy callable.
    _stack->removeScriptHandler(h);
    EXPECT_EQ(_stack->executeFunctionByHandler(copy, 0), 9);
}

// An engine assertion during a Lua call becomes a Lua error; the C++ frames
// it unwinds run their destructors (LuaJIT unwinds them on this platform).
int s_luaStackCallDestroyed = 0;
// Counts its destructions, so the test can see whether a native frame left through an error was
// cleaned up.
struct LuaStackCallGuard {
    ~LuaStackCallGuard() { ++s_luaStackCallDestroyed; }
};

int luaStackCallAsserting(lua_State*) {
    LuaStackCallGuard guard;
    std::string live(64, 'x');
    // The null message is what ends up as "unknown" in the error text.
    cc_assert_script_compatible(nullptr);
    return 0;
}

TEST_F(LuaStackCallTest, AssertionDuringACallRaisesAndUnwindsCppFrames) {
    EXPECT_FALSE(_engine->handleAssert("outside")) << "no call running: not handled";

    run("seen = nil; function __G__TRACKBACK__(msg) seen = msg; return msg end");
    lua_register(L, "assertingNative", luaStackCallAsserting);
    int h = handlerFor("function() assertingNative(); after = true end");
    s_luaStackCallDestroyed = 0;
    EXPECT_EQ(_stack->executeFunctionByHandler(h, 0), 0);
    EXPECT_EQ(s_luaStackCallDestroyed, 1);
    EXPECT_EQ(globalString("seen"), "ASSERT FAILED ON LUA EXECUTE: unknown");
    EXPECT_EQ(globalString("after"), "<nil>");
    EXPECT_EQ(_stack->getCallDepth(), 0);
}

// What the shell's signal handler does, at the point a script calls it.
int luaStackCallInterrupt(lua_State* L) {
    lua_pushboolean(L, LuaStack::interruptRunningScript());
    return 1;
}

// Native code between scripts: runs the handlers it is given in turn, as
// the engine runs a node's event handlers one after another.
int luaStackCallNested(lua_State* L) {
    // The ids are copied out before the first call. Results are ignored, so a handler that fails
    // does not stop the loop and the next one is still started.
    const int count = lua_gettop(L);
    std::vector<int> handlers;
    for (int i = 1; i <= count; ++i) handlers.push_back(static_cast<int>(lua_tointeger(L, i)));
    for (int handler : handlers) LuaStack::stackOf(L)->executeFunctionByHandler(handler, 0);
    return 0;
}

TEST_F(LuaStackCallTest, AnInterruptionUnwindsTheCallsItCameInAndNoLaterOne) {
    EXPECT_FALSE(LuaStack::interruptRunningScript()) << "no script running: nothing to interrupt";
    EXPECT_EQ(_engine->executeString("return 4"), 4) << "and nothing waits for the next one";

    lua_register(L, "interruptNow", luaStackCallInterrupt);
    lua_register(L, "callNested", luaStackCallNested);
    run("seen = {}; function __G__TRACKBACK__(msg) seen[#seen + 1] = msg; return msg end");
    // Ids are passed through globals, which the outer function reads when it runs.
    run("innerId = " + std::to_string(handlerFor("function() interruptNow(); innerWentOn = true end")));
    run("siblingId = " + std::to_string(handlerFor("function() siblingRan = true end")));
    const int outer = handlerFor("function() callNested(innerId, siblingId); outerWentOn = true end");
    test::LogCapture log;
    EXPECT_EQ(_stack->executeFunctionByHandler(outer, 0), 0);
    EXPECT_EQ(globalString("innerWentOn"), "<nil>");
    EXPECT_EQ(globalString("siblingRan"), "<nil>") << "a call made inside the interrupted one is interrupted";
    EXPECT_EQ(globalString("outerWentOn"), "<nil>") << "the enclosing script is interrupted as it resumes";
    // The three messages come from the inner handler, the sibling started after it, and the outer
    // function once callNested returns to it.
    run("assert(#seen == 3, #seen) for _, m in ipairs(seen) do assert(m:find(':1: interrupted$'), m) end");
    EXPECT_TRUE(log.contains(":1: interrupted\nstack traceback:\n"));

    // Interrupted where no Lua instruction follows in the call: the hook
    // goes with the call instead of stopping the next script.
    lua_pushcfunction(L, luaStackCallInterrupt);
    // The 1 is the true from interruptRunningScript: a native function called directly counts as a
    // running script.
    EXPECT_EQ(_stack->executeFunction(0), 1);
    lua_settop(L, 0);
    EXPECT_EQ(_engine->executeString("local n = 0 for i = 1, 100 do n = n + i end return n"), 5050);
    EXPECT_EQ(_stack->getCallDepth(), 0);
}

TEST_F(LuaStackCallTest, PushedValuesAndLuaValues) {
    _stack->pushString(nullptr);
    EXPECT_TRUE(lua_isnil(L, -1));
    // The explicit length keeps the embedded zero byte; measured as a C string, the text would end
    // after "a".
    _stack->pushString("a\0b", 3);
    size_t n = 0;
    lua_tolstring(L, -1, &n);
    EXPECT_EQ(n, 3u);
    // 2^40 does not fit in 32 bits but is exact in a double, so a narrowing on the way would show.
    _stack->pushLong(1LL << 40);
    EXPECT_EQ(lua_tonumber(L, -1), static_cast<double>(1LL << 40));
    lua_settop(L, 0);

    TestNode* node = TestNode::create();
    LuaValueDict inner;
    inner["k"] = LuaValue::booleanValue(true);
    LuaValueArray list;
    list.push_back(LuaValue::intValue(1));
    list.push_back(LuaValue::stringValue("two"));
    LuaValueDict dict;
    dict["i"] = LuaValue::intValue(5);
    dict["f"] = LuaValue::floatValue(0.5f);
    dict["s"] = LuaValue::stringValue(std::string("text"));
    dict["d"] = LuaValue::dictValue(inner);
    dict["a"] = LuaValue::arrayValue(list);
    dict["o"] = LuaValue::ccobjectValue(node, "cc.Node");
    _stack->pushLuaValueDict(dict);
    lua_setglobal(L, "t");
    _stack->pushObject(node, "cc.Node");
    lua_setglobal(L, "node");
    test::runLuaScenario(L, "scripting/values.lua", "ReadPushedDictionary");

    // An empty dictionary still pushes a table, not nil, so a script can index it without a check.
    _stack->pushLuaValueDict(LuaValueDict());
    EXPECT_TRUE(lua_istable(L, -1));
    EXPECT_EQ(lua_objlen(L, -1), 0u);
    lua_settop(L, 0);
}

}  // namespace
}  // namespace luatest
}  // namespace cairn
