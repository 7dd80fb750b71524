// Costs of the Lua engine's hot paths: pushing an engine object, reading a
// point from a table and calling a Lua function by handler, against a bare
// C function called through lua_pcall. And the Lua heap an engine object
// holds once pushed (its userdata and the entries that track it), counted
// rather than timed: the first round grows the tracking tables, the second
// finds them grown, as a game that keeps making objects does.
#include <benchmark/benchmark.h>

#include <vector>

#include "base/AutoreleasePool.h"
#include "base/Ref.h"
#include "core/ScriptSupport.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"

namespace {

class BenchNode : public cairn::Ref {};

struct LuaBench {
    LuaBench() {
        engine = cairn::LuaEngine::getInstance();
        cairn::ScriptEngineManager::getInstance()->setScriptEngine(engine);
        stack = engine->getLuaStack();
        L = stack->getLuaState();
        tolua_open(L);
        tolua_usertype(L, "cc.Ref");
        tolua_usertype(L, "cc.Node");
        tolua_module(L, nullptr, 0);
        tolua_beginmodule(L, nullptr);
        tolua_module(L, "cc", 0);
        tolua_beginmodule(L, "cc");
        tolua_cclass(L, "Ref", "cc.Ref", "", nullptr);
        tolua_cclass(L, "Node", "cc.Node", "cc.Ref", nullptr);
        tolua_endmodule(L);
        tolua_endmodule(L);
        lua_settop(L, 0);
    }
    cairn::LuaEngine* engine;
    cairn::LuaStack* stack;
    lua_State* L;
};

LuaBench& bench() {
    static LuaBench b;
    return b;
}

int benchBareFunction(lua_State*) { return 0; }

void BM_BareCFunctionCall(benchmark::State& state) {
    lua_State* L = bench().L;
    for (auto _ : state) {
        lua_pushcfunction(L, benchBareFunction);
        lua_pcall(L, 0, 0, 0);
    }
}
BENCHMARK(BM_BareCFunctionCall)->Iterations(1000000);

void BM_PushObject(benchmark::State& state) {
    auto* node = new BenchNode();
    lua_State* L = bench().L;
    for (auto _ : state) {
        bench().stack->pushObject(node, "cc.Node");
        lua_pop(L, 1);
    }
    node->release();
}
BENCHMARK(BM_PushObject)->Iterations(1000000);

void BM_LuavalToVec2(benchmark::State& state) {
    lua_State* L = bench().L;
    luaL_dostring(L, "return {x = 1.5, y = 2.5}");
    cairn::Vec2 p;
    for (auto _ : state) {
        luaval_to_vec2(L, 1, &p);
        benchmark::DoNotOptimize(p);
    }
    lua_settop(L, 0);
}
BENCHMARK(BM_LuavalToVec2)->Iterations(1000000);

void BM_CallByHandler(benchmark::State& state) {
    lua_State* L = bench().L;
    luaL_dostring(L, "return function(dt) return 1 end");
    int handler = toluafix_ref_function(L, -1, 0);
    lua_settop(L, 0);
    for (auto _ : state) {
        bench().stack->pushFloat(0.016f);
        benchmark::DoNotOptimize(bench().stack->executeFunctionByHandler(handler, 1));
    }
}
BENCHMARK(BM_CallByHandler)->Iterations(1000000);

long long benchLuaHeapBytes(lua_State* L) {
    lua_gc(L, LUA_GCCOLLECT, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
    return static_cast<long long>(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 + lua_gc(L, LUA_GCCOUNTB, 0);
}

void BM_PushedObjectLuaBytes(benchmark::State& state) {
    constexpr int kObjects = 10000;
    lua_State* L = bench().L;
    for (auto _ : state) {
        for (const char* round : {"first_round_bytes", "grown_round_bytes"}) {
            std::vector<BenchNode*> nodes;
            const long long before = benchLuaHeapBytes(L);
            for (int i = 0; i < kObjects; ++i) {
                nodes.push_back(new BenchNode());
                bench().stack->pushObject(nodes.back(), "cc.Node");
                lua_pop(L, 1);
            }
            state.counters[round] = static_cast<double>(benchLuaHeapBytes(L) - before) / kObjects;
            for (BenchNode* node : nodes) node->release();
        }
    }
}
BENCHMARK(BM_PushedObjectLuaBytes)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
