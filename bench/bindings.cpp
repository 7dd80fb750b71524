// Cost of generated wrappers called from Lua, per call, against a bare C
// function: a setter with two numbers, a getter returning a record table and
// a lookup returning an object (identity push). Also the type lookup of an
// object push, cached by type identity, against building the name string.
// And ccexp.AudioEngine:getState(id) against the bare function, with the
// ratio of the two.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <typeinfo>

#include "base/AutoreleasePool.h"
#include "core/Director.h"
#include "core/ScriptSupport.h"
#include "platform/os/GL.h"
#include "scene2d/Node.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"

namespace {

constexpr int kCalls = 1000000;

int benchBindingsBare(lua_State*) { return 0; }

struct BindingsBench {
    BindingsBench() {
        cairn::gl::install(cairn::gl::nullTable());
        cairn::Director::getInstance();
        engine = cairn::LuaEngine::getInstance();
        cairn::ScriptEngineManager::getInstance()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
        node = cairn::Node::create();
        node->retain();
        auto* child = cairn::Node::create();
        node->addChild(child, 0, 7);
        object_to_luaval(L, "cc.Node", node);
        lua_setglobal(L, "node");
        lua_pushcfunction(L, benchBindingsBare);
        lua_setglobal(L, "bare");
        register_audioengine_module(L);
    }
    // Compiles `body` into a function running it kCalls times.
    int loop(const std::string& body) {
        std::string code = "return function() local node, bare, E = node, bare, ccexp.AudioEngine for i = 1, " +
                           std::to_string(kCalls) + " do " + body + " end end";
        luaL_dostring(L, code.c_str());
        return luaL_ref(L, LUA_REGISTRYINDEX);
    }
    // Seconds of one pass of the loop `ref`.
    double once(int ref) {
        const auto t0 = std::chrono::steady_clock::now();
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        if (lua_pcall(L, 0, 0, 0) != 0) lua_pop(L, 1);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    void run(benchmark::State& state, int ref) {
        for (auto _ : state) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
            if (lua_pcall(L, 0, 0, 0) != 0) {
                state.SkipWithError(lua_tostring(L, -1));
                lua_pop(L, 1);
                return;
            }
            lua_gc(L, LUA_GCSTEP, 0);
        }
        state.counters["ns_per_call"] =
            benchmark::Counter(static_cast<double>(kCalls) * static_cast<double>(state.iterations()) / 1e9,
                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
    cairn::LuaEngine* engine;
    lua_State* L;
    cairn::Node* node;
};

BindingsBench& bench() {
    static BindingsBench b;
    return b;
}

void BM_BareCFunctionFromLua(benchmark::State& state) {
    static int ref = bench().loop("bare(node, i, i)");
    bench().run(state, ref);
}
BENCHMARK(BM_BareCFunctionFromLua)->Unit(benchmark::kMillisecond);

void BM_NodeSetPosition(benchmark::State& state) {
    static int ref = bench().loop("node:setPosition(i, i)");
    bench().run(state, ref);
}
BENCHMARK(BM_NodeSetPosition)->Unit(benchmark::kMillisecond);

// getPosition itself is a hand-written addition; its generated sibling
// returns the same kind of record table.
void BM_NodeGetPosition3D(benchmark::State& state) {
    static int ref = bench().loop("local p = node:getPosition3D()");
    bench().run(state, ref);
}
BENCHMARK(BM_NodeGetPosition3D)->Unit(benchmark::kMillisecond);

void BM_NodeGetChildByTag(benchmark::State& state) {
    static int ref = bench().loop("local c = node:getChildByTag(7)");
    bench().run(state, ref);
}
BENCHMARK(BM_NodeGetChildByTag)->Unit(benchmark::kMillisecond);

// The id has no instance: the engine's side is one hash lookup either way,
// and no audio device is needed.
void BM_AudioGetStateAgainstBare(benchmark::State& state) {
    static int bare = bench().loop("bare(E, 3)");
    static int getState = bench().loop("E:getState(3)");
    double bareSeconds = 0, getStateSeconds = 0;
    for (auto _ : state) {
        bareSeconds += bench().once(bare);
        getStateSeconds += bench().once(getState);
    }
    const double calls = static_cast<double>(kCalls) * static_cast<double>(state.iterations());
    state.counters["bare_ns_per_call"] = bareSeconds * 1e9 / calls;
    state.counters["getState_ns_per_call"] = getStateSeconds * 1e9 / calls;
    state.counters["ratio"] = bareSeconds > 0 ? getStateSeconds / bareSeconds : 0;
}
BENCHMARK(BM_AudioGetStateAgainstBare)->Unit(benchmark::kMillisecond);

void BM_TypeNameByString(benchmark::State& state) {
    bench();
    cairn::Ref* object = bench().node;
    for (auto _ : state) {
        std::string key(typeid(*object).name());
        auto it = g_luaType.find(key);
        benchmark::DoNotOptimize(it);
    }
}
BENCHMARK(BM_TypeNameByString);

void BM_TypeNameCached(benchmark::State& state) {
    bench();
    cairn::Ref* object = bench().node;
    for (auto _ : state) benchmark::DoNotOptimize(getLuaTypeName(object, "cc.Ref"));
}
BENCHMARK(BM_TypeNameCached);

}  // namespace
