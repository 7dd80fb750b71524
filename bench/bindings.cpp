// Cost of generated wrappers called from Lua, per call, against a bare C
// function: a setter with two numbers (on the class itself and on a subclass,
// whose methods are found up the class chain), the position getter, a getter
// returning a record table and a lookup returning an object (identity push).
// Each reports "x_bare", its time per call over the bare function's; the
// setter and the position getter report "ratio", against the bare function
// called with the same arguments, in alternating passes. Also the
// type lookup of an object push, cached by type identity, against building
// the name string. And ccexp.AudioEngine:getState(id) against the bare
// function, with the ratio of the two. And a Lua loop that creates a
// cc.MoveBy and runs it on a node, per pair of calls, against the same two
// calls made from C++. And three calls on a 2D physics body with three
// shapes (a number getter, a setter taking a point table, the shape array).
// And the setter and the getter with the receiver's metatable read from the
// userdata's header against asked for through the runtime's API.
// And four studio calls against cc.Node:getTag: an animation's speed getter,
// an armature's blend-function setter taking a table, a bone lookup by name
// and the name map of an armature of 1,000 bones.
// And a 3D sprite's mesh count and a terrain's height at a point.
// And the position getter filling a table passed to it. And the hot members
// called directly against their wrapper and the bare function, and the
// bunnymark's Lua step against the same step calling the bare function,
// and that step with the sprites out of cache against a bare FFI call.
// And a navigation agent's velocity getter, which builds a {x, y, z} table
// each call, against the bare C function given the agent. And the position
// getter of a {x, y, z} table against a bare C function making one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <typeinfo>
#include <vector>

#include "actions/ActionInterval.h"
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "core/ScriptSupport.h"
#include "platform/GL.h"
#include "scene2d/Node.h"
#include "scene2d/Sprite.h"
#include "scripting/lua-bindings/manual/GLNode.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"
#include "scripting/lua-bindings/manual/LuaStack.h"

namespace {

constexpr int kCalls = 1000000;

int benchBindingsBare(lua_State*) { return 0; }

// The least a getter that answers a new {x, y, z} table can do: make it.
int benchBindingsBareTable(lua_State* L) {
    lua_createtable(L, 0, 3);
    lua_pushnumber(L, 1);
    lua_setfield(L, -2, "x");
    lua_pushnumber(L, 2);
    lua_setfield(L, -2, "y");
    lua_pushnumber(L, 3);
    lua_setfield(L, -2, "z");
    return 1;
}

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
        sprite = cairn::Sprite::create();
        sprite->retain();
        object_to_luaval(L, "cc.Sprite", sprite);
        lua_setglobal(L, "sprite");
        lua_pushcfunction(L, benchBindingsBare);
        lua_setglobal(L, "bare");
        lua_pushcfunction(L, benchBindingsBareTable);
        lua_setglobal(L, "bare_table");
        // The interpreter alone, for comparison: CAIRN_BENCH_JIT=off.
        const char* jit = std::getenv("CAIRN_BENCH_JIT");
        if (jit && std::string(jit) == "off") luaL_dostring(L, "jit.off()");
        register_audioengine_module(L);
    }
    // Compiles `body` into a function running it kCalls times.
    int loop(const std::string& body) {
        return loopWith(
            "local node, sprite, bare, E = node, sprite, bare, ccexp.AudioEngine "
            "local setPosition = cc.Node.setPosition",
            body);
    }
    // A function running `body` kCalls times after `locals`, kept in the
    // registry; its reference.
    int loopWith(const std::string& locals, const std::string& body) {
        const std::string code =
            "return function() " + locals + " for i = 1, " + std::to_string(kCalls) + " do " + body + " end end";
        luaL_dostring(L, code.c_str());
        return luaL_ref(L, LUA_REGISTRYINDEX);
    }
    // This thread's processor time: other processes on a shared machine do
    // not count in it.
    static double threadSeconds() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }
    // Seconds for one pass of the loop `ref`, or a negative value on error.
    double pass(int ref) {
        const double start = threadSeconds();
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        if (lua_pcall(L, 0, 0, 0) != 0) return -1;
        double seconds = threadSeconds() - start;
        lua_gc(L, LUA_GCSTEP, 0);
        return seconds;
    }
    // The bare function's best time per call over a few passes.
    double bareNs() {
        if (bare_ns > 0) return bare_ns;
        int ref = loop("bare(node, i, i)");
        double best = 1e9;
        for (int i = 0; i < 20; ++i) best = std::min(best, pass(ref));
        bare_ns = best * 1e9 / kCalls;
        return bare_ns;
    }
    void run(benchmark::State& state, int ref) {
        const double bare = bareNs();
        double best = 1e9;
        for (auto _ : state) {
            double seconds = pass(ref);
            if (seconds < 0) {
                state.SkipWithError(lua_tostring(L, -1));
                lua_pop(L, 1);
                return;
            }
            best = std::min(best, seconds);
        }
        const double ns = best * 1e9 / kCalls;
        state.counters["ns_per_call"] = ns;
        state.counters["x_bare"] = ns / bare;
    }
    cairn::LuaEngine* engine;
    lua_State* L;
    cairn::Node* node;
    cairn::Sprite* sprite;
    double bare_ns = 0;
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

// The wrapper against the bare function given the same arguments and
// results, alternating passes so that a busy machine weighs on both alike:
// "ratio" is the wrapper's best time over the bare function's.
void benchAgainstBare(benchmark::State& state, int ref, int bareRef) {
    double wrapper = 1e9, bare = 1e9;
    for (auto _ : state) {
        const double seconds = bench().pass(ref);
        if (seconds < 0) {
            state.SkipWithError(lua_tostring(bench().L, -1));
            lua_pop(bench().L, 1);
            return;
        }
        wrapper = std::min(wrapper, seconds);
        bare = std::min(bare, bench().pass(bareRef));
    }
    state.counters["ns_per_call"] = wrapper * 1e9 / kCalls;
    state.counters["bare_ns_per_call"] = bare * 1e9 / kCalls;
    state.counters["ratio"] = bare > 0 ? wrapper / bare : 0;
}

void BM_NodeSetPosition(benchmark::State& state) {
    static int ref = bench().loop("node:setPosition(i, i)");
    static int bareRef = bench().loop("bare(node, i, i)");
    benchAgainstBare(state, ref, bareRef);
}
BENCHMARK(BM_NodeSetPosition)->Unit(benchmark::kMillisecond);

// The hot members on a sprite: called directly (the JIT compiles the call
// through the FFI), through their generated wrapper (what every call took
// before, and what the direct call hands the forms it does not take), and
// the bare C function given the same arguments, in alternating passes.
// "ratio" is the direct call's best time over the bare function's,
// "wrapper_ratio" the wrapper's, "direct_over_wrapper" the gain.
void benchDirect(benchmark::State& state, const char* name, const char* args, bool getter) {
    lua_State* L = bench().L;
    static const bool helper = luaL_dostring(L,
                                             "function bench_wrapper_of(f) for i = 1, 64 do "
                                             "local n, v = debug.getupvalue(f, i) if not n then break end "
                                             "if n == 'slow' then return v end end return nil end") == 0;
    (void)helper;
    const std::string result = getter ? "local v = " : "";
    const std::string sep = *args ? ", " : "";
    const std::string locals = std::string("local sprite, bare = sprite, bare local w = bench_wrapper_of(cc.Node.") +
                               name + ") or error('no direct call')";
    const int direct = bench().loopWith(locals, result + "sprite:" + name + "(" + args + ")");
    const int wrapper = bench().loopWith(locals, result + "w(sprite" + sep + args + ")");
    const int bare = bench().loopWith(locals, result + "bare(sprite" + sep + args + ")");
    double best[3] = {1e9, 1e9, 1e9};
    for (auto _ : state) {
        const int refs[3] = {direct, wrapper, bare};
        for (int i = 0; i < 3; ++i) {
            const double seconds = bench().pass(refs[i]);
            if (seconds < 0) {
                state.SkipWithError(lua_tostring(L, -1));
                lua_pop(L, 1);
                return;
            }
            best[i] = std::min(best[i], seconds);
        }
    }
    state.counters["ns_per_call"] = best[0] * 1e9 / kCalls;
    state.counters["wrapper_ns_per_call"] = best[1] * 1e9 / kCalls;
    state.counters["ratio"] = best[0] / best[2];
    state.counters["wrapper_ratio"] = best[1] / best[2];
    state.counters["direct_over_wrapper"] = best[0] / best[1];
}
BENCHMARK_CAPTURE(benchDirect, setPosition, "setPosition", "i, i", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(benchDirect, setRotation, "setRotation", "i", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(benchDirect, setScale, "setScale", "i", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(benchDirect, setOpacity, "setOpacity", "i", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(benchDirect, setVisible, "setVisible", "true", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(benchDirect, getRotation, "getRotation", "", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(benchDirect, getPosition, "getPosition", "", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(benchDirect, getPositionX, "getPositionX", "", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(benchDirect, isVisible, "isVisible", "", true)->Unit(benchmark::kMillisecond);

// The bunnymark's scene for N (defined before it) sprites at seeded places
// and speeds, with its constants, as both bunny-step cases build it.
const char* const kBunnyScene = R"(
        local W, H, G, B = 960, 640, 0.75, 0.85
        local sprites, xs, ys, vxs, vys = {}, {}, {}, {}, {}
        local scene = cc.Scene:create()
        math.randomseed(1)
        for i = 1, N do
            local s = cc.Sprite:create()
            xs[i], ys[i] = math.random() * W, math.random() * H
            vxs[i], vys[i] = math.random() * 10 - 5, math.random() * 10 - 5
            scene:addChild(s)
            sprites[i] = s
        end
)";

// The bunnymark's motion of bunny i, ending with its new place in x and
// H - y; both bunny-step cases put their call after it.
const char* const kBunnyMove = R"(
                        local x, y = xs[i] + vxs[i], ys[i] + vys[i]
                        local vy = vys[i] + G
                        if x > W then vxs[i] = -vxs[i] x = W elseif x < 0 then vxs[i] = -vxs[i] x = 0 end
                        if y > H then vy = -vy * B y = H elseif y < 0 then vy = 0 y = 0 end
                        xs[i], ys[i], vys[i] = x, y, vy
)";

// Thread seconds one call of the global function `name` takes, or a huge
// figure when it raised.
double timedBunnyPass(lua_State* L, const char* name) {
    const double start = BindingsBench::threadSeconds();
    lua_getglobal(L, name);
    const bool ok = lua_pcall(L, 0, 0, 0) == 0;
    if (!ok) lua_pop(L, 1);
    return ok ? BindingsBench::threadSeconds() - start : 1e9;
}

// The bunnymark's Lua step alone (no frame drawn) on 30,000 sprites, one
// setPosition a bunny, against the same step calling the bare C function
// instead and calling the generated wrapper (every call before the direct
// ones), in alternating passes: "ns_per_bunny", "ratio" over the bare
// step, "wrapper_ratio" the wrapper's.
void BM_BunnyStep(benchmark::State& state) {
    lua_State* L = bench().L;
    static const bool made = luaL_dostring(L, (std::string("local N = 30000\n") + kBunnyScene + R"(
        bench_bunny_scene = scene
        bench_bunny_scene:retain()
        local function make(move)
            return function()
                for _ = 1, 10 do
                    for i = 1, N do)" + kBunnyMove + R"(
                        move(sprites[i], x, H - y)
                    end
                end
            end
        end
        bench_bunny_step = make(function(s, x, y) s:setPosition(x, y) end)
        bench_bunny_bare = make(bare)
        local wrapper
        for i = 1, 64 do
            local n, v = debug.getupvalue(cc.Node.setPosition, i)
            if n == "slow" then wrapper = v end
        end
        bench_bunny_wrapper = make(wrapper or error("no direct call"))
    )").c_str()) == 0;
    if (!made) {
        state.SkipWithError("the bunnies were not made");
        return;
    }
    auto pass = [L](const char* name) { return timedBunnyPass(L, name); };
    double step = 1e9, bareStep = 1e9, wrapperStep = 1e9;
    for (auto _ : state) {
        step = std::min(step, pass("bench_bunny_step"));
        bareStep = std::min(bareStep, pass("bench_bunny_bare"));
        wrapperStep = std::min(wrapperStep, pass("bench_bunny_wrapper"));
    }
    state.counters["ns_per_bunny"] = step * 1e9 / (10 * 30000);
    state.counters["wrapper_ns_per_bunny"] = wrapperStep * 1e9 / (10 * 30000);
    state.counters["wrapper_ratio"] = wrapperStep / bareStep;
    state.counters["bare_ns_per_bunny"] = bareStep * 1e9 / (10 * 30000);
    state.counters["ratio"] = step / bareStep;
}
BENCHMARK(BM_BunnyStep)->Unit(benchmark::kMillisecond)->Iterations(10);

// What an FFI call costs when it does nothing: the floor of a direct call.
__attribute__((noinline)) int benchBindingsBareDirect(const void*, double, double) { return 1; }

// The bunnymark's step as it runs between frames: the exact loop of its
// script over N sprites, each pass after the caches were filled with other
// data (a frame's drawing leaves none of the sprites cached), against the
// same loop handing each sprite to a bare FFI function instead. Medians of
// alternating passes: "ns_per_bunny", "bare_ns_per_bunny" and their
// difference, "call_ns", what the method call adds to the loop.
void BM_BunnyStepCold(benchmark::State& state) {
    lua_State* L = bench().L;
    const int count = static_cast<int>(state.range(0));
    lua_pushlightuserdata(L, reinterpret_cast<void*>(&benchBindingsBareDirect));
    lua_setglobal(L, "bench_bare_direct");
    const std::string made = "local N = " + std::to_string(count) + "\n" + kBunnyScene + R"lua(
        local ffi = require("ffi")
        local bare = ffi.cast("int (*)(void*, double, double)", bench_bare_direct)
        bench_cold_scene = scene
        bench_cold_scene:retain()
        local function make(call)
            return assert(loadstring([[
                local sprites, xs, ys, vxs, vys, N, W, H, G, B, bare = ...
                return function()
                    for i = 1, N do)lua" + kBunnyMove + R"lua(
                        ]] .. call .. [[
                    end
                end]]))(sprites, xs, ys, vxs, vys, N, W, H, G, B, bare)
        end
        bench_cold_step = make("sprites[i]:setPosition(x, H - y)")
        bench_cold_bare = make("bare(sprites[i], x, H - y)")
    )lua";
    if (luaL_dostring(L, made.c_str()) != 0) {
        state.SkipWithError(lua_tostring(L, -1));
        lua_pop(L, 1);
        return;
    }
    // More than the last-level cache, written so that none of it is clean.
    static std::vector<char> other(64 << 20);
    auto pass = [L](const char* name) {
        for (size_t i = 0; i < other.size(); i += 64) other[i] = static_cast<char>(other[i] + 1);
        return timedBunnyPass(L, name);
    };
    std::vector<double> steps, bares;
    for (int warm = 0; warm < 3; ++warm) {
        pass("bench_cold_step");
        pass("bench_cold_bare");
    }
    for (auto _ : state) {
        steps.push_back(pass("bench_cold_step"));
        bares.push_back(pass("bench_cold_bare"));
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    const double step = median(steps) * 1e9 / count, bareStep = median(bares) * 1e9 / count;
    state.counters["ns_per_bunny"] = step;
    state.counters["bare_ns_per_bunny"] = bareStep;
    state.counters["call_ns"] = step - bareStep;
    luaL_dostring(L, "bench_cold_scene:release() bench_cold_scene, bench_cold_step, bench_cold_bare = nil, nil, nil");
    lua_gc(L, LUA_GCCOLLECT, 0);
}
BENCHMARK(BM_BunnyStepCold)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(31);

// The two halves of a method call: finding the method, and the wrapper.
void BM_NodeMethodLookup(benchmark::State& state) {
    static int ref = bench().loop("local f = node.setPosition");
    bench().run(state, ref);
}
BENCHMARK(BM_NodeMethodLookup)->Unit(benchmark::kMillisecond);

void BM_NodeSetPositionFound(benchmark::State& state) {
    static int ref = bench().loop("setPosition(node, i, i)");
    bench().run(state, ref);
}
BENCHMARK(BM_NodeSetPositionFound)->Unit(benchmark::kMillisecond);

// Found up the class chain: Sprite's own table does not hold it.
void BM_SpriteSetPosition(benchmark::State& state) {
    static int ref = bench().loop("sprite:setPosition(i, i)");
    static int bareRef = bench().loop("bare(sprite, i, i)");
    benchAgainstBare(state, ref, bareRef);
}
BENCHMARK(BM_SpriteSetPosition)->Unit(benchmark::kMillisecond);

// The receiver test reading the metatable from the userdata's header
// against asking the runtime for it (what a runtime of another layout
// does), alternating passes: "ratio" is the header read's time over the
// API's, for the setter and for the getter.
void benchHeaderAgainstApi(benchmark::State& state, int ref) {
    const cairn::bindings::UserdataLayout confirmed = cairn::bindings::g_userdataLayout;
    if (confirmed.metatable == 0) {
        state.SkipWithError("the runtime's userdata layout was not confirmed");
        return;
    }
    double header = 1e9, api = 1e9;
    for (auto _ : state) {
        cairn::bindings::g_userdataLayout = confirmed;
        header = std::min(header, bench().pass(ref));
        cairn::bindings::g_userdataLayout = {};
        api = std::min(api, bench().pass(ref));
    }
    cairn::bindings::g_userdataLayout = confirmed;
    state.counters["header_ns_per_call"] = header * 1e9 / kCalls;
    state.counters["api_ns_per_call"] = api * 1e9 / kCalls;
    state.counters["ratio"] = api > 0 ? header / api : 0;
}

void BM_SetPositionHeaderAgainstApi(benchmark::State& state) {
    static int ref = bench().loop("node:setPosition(i, i)");
    benchHeaderAgainstApi(state, ref);
}
BENCHMARK(BM_SetPositionHeaderAgainstApi)->Unit(benchmark::kMillisecond);

void BM_GetPositionHeaderAgainstApi(benchmark::State& state) {
    static int ref = bench().loop("local x, y = node:getPosition()");
    benchHeaderAgainstApi(state, ref);
}
BENCHMARK(BM_GetPositionHeaderAgainstApi)->Unit(benchmark::kMillisecond);

// The hand-written getter: two numbers, no table.
void BM_NodeGetPosition(benchmark::State& state) {
    static int ref = bench().loop("local x, y = node:getPosition()");
    static int bareRef = bench().loop("local x, y = bare(node)");
    benchAgainstBare(state, ref, bareRef);
}
BENCHMARK(BM_NodeGetPosition)->Unit(benchmark::kMillisecond);

// A generated getter that returns a record table.
void BM_NodeGetPosition3D(benchmark::State& state) {
    static int ref = bench().loop("local p = node:getPosition3D()");
    bench().run(state, ref);
}
BENCHMARK(BM_NodeGetPosition3D)->Unit(benchmark::kMillisecond);

// The same getter against a bare C function that only makes such a table
// ("ratio"), and that table's cost over the bare call ("table_x_bare"):
// with the engine's heap live, the new table's allocation and collection
// set the floor of any getter that answers one.
void BM_NodeGetPosition3DAgainstBareTable(benchmark::State& state) {
    static int ref = bench().loop("local p = node:getPosition3D()");
    static int tableRef = bench().loopWith("local bare_table = bare_table", "local p = bare_table()");
    benchAgainstBare(state, ref, tableRef);
    state.counters["table_x_bare"] = state.counters["bare_ns_per_call"] / bench().bareNs();
}
BENCHMARK(BM_NodeGetPosition3DAgainstBareTable)->Unit(benchmark::kMillisecond)->Iterations(8);

// The same getter filling a table the loop passes: no table is made, so
// the collector has nothing to do. "x_bare" against the bare call, and
// "ratio" against the bare function given the node and the table, in
// alternating passes.
void BM_NodeGetPosition3DFill(benchmark::State& state) {
    static int ref = bench().loopWith("local node = node local t = {}", "node:getPosition3D(t)");
    static int bareRef = bench().loopWith("local node, bare = node, bare local t = {}", "bare(node, t)");
    benchAgainstBare(state, ref, bareRef);
    state.counters["x_bare"] = state.counters["ns_per_call"] / bench().bareNs();
}
BENCHMARK(BM_NodeGetPosition3DFill)->Unit(benchmark::kMillisecond);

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
        bareSeconds += bench().pass(bare);
        getStateSeconds += bench().pass(getState);
    }
    const double calls = static_cast<double>(kCalls) * static_cast<double>(state.iterations());
    state.counters["bare_ns_per_call"] = bareSeconds * 1e9 / calls;
    state.counters["getState_ns_per_call"] = getStateSeconds * 1e9 / calls;
    state.counters["ratio"] = bareSeconds > 0 ? getStateSeconds / bareSeconds : 0;
}
BENCHMARK(BM_AudioGetStateAgainstBare)->Unit(benchmark::kMillisecond);

// A body with three shapes, made once and kept; the loops hold it in a
// local as the others hold the node.
int benchPhysicsLoop(const std::string& body) {
    lua_State* L = bench().L;
    static const bool made = [L] {
        return luaL_dostring(L,
                             "bench_body = cc.PhysicsBody:create() bench_body:retain() "
                             "for i = 1, 3 do bench_body:addShape(cc.PhysicsShapeCircle:create(2)) end") == 0;
    }();
    (void)made;
    return bench().loopWith("local body, bare = bench_body, bare", body);
}

void BM_PhysicsBodyGetMass(benchmark::State& state) {
    static int ref = benchPhysicsLoop("local m = body:getMass()");
    bench().run(state, ref);
}
BENCHMARK(BM_PhysicsBodyGetMass)->Unit(benchmark::kMillisecond);

void BM_PhysicsBodySetVelocity(benchmark::State& state) {
    static int ref = benchPhysicsLoop("body:setVelocity({x = 1, y = 2})");
    bench().run(state, ref);
}
BENCHMARK(BM_PhysicsBodySetVelocity)->Unit(benchmark::kMillisecond);

void BM_PhysicsBodyGetShapes(benchmark::State& state) {
    static int ref = benchPhysicsLoop("local s = body:getShapes()");
    bench().run(state, ref);
}
BENCHMARK(BM_PhysicsBodyGetShapes)->Unit(benchmark::kMillisecond);

// 10k pairs per pass; the actions and the nodes' action entries are
// dropped between passes, outside the timing.
constexpr int kMoveNodes = 10000;

void benchMoveByReset(cairn::Node* const* nodes) {
    for (int i = 0; i < kMoveNodes; ++i) nodes[i]->stopAllActions();
    cairn::PoolManager::getInstance()->getCurrentPool()->clear();
}

void BM_MoveByCreateAndRunAgainstNative(benchmark::State& state) {
    BindingsBench& b = bench();
    static cairn::Node* nodes[kMoveNodes];
    static int ref = [&b] {
        lua_createtable(b.L, kMoveNodes, 0);
        for (int i = 0; i < kMoveNodes; ++i) {
            nodes[i] = cairn::Node::create();
            nodes[i]->retain();
            object_to_luaval(b.L, "cc.Node", nodes[i]);
            lua_rawseti(b.L, -2, i + 1);
        }
        lua_setglobal(b.L, "moveNodes");
        luaL_dostring(b.L,
                      "return function() local nodes, MoveBy, delta = moveNodes, cc.MoveBy, {x = 4, y = 2} "
                      "for i = 1, #nodes do nodes[i]:runAction(MoveBy:create(1, delta)) end end");
        return luaL_ref(b.L, LUA_REGISTRYINDEX);
    }();
    double luaSeconds = 0, nativeSeconds = 0;
    for (auto _ : state) {
        double seconds = b.pass(ref);
        if (seconds < 0) {
            state.SkipWithError(lua_tostring(b.L, -1));
            lua_pop(b.L, 1);
            return;
        }
        luaSeconds += seconds;
        benchMoveByReset(nodes);
        const double start = BindingsBench::threadSeconds();
        for (int i = 0; i < kMoveNodes; ++i) nodes[i]->runAction(cairn::MoveBy::create(1, cairn::Vec2(4, 2)));
        nativeSeconds += BindingsBench::threadSeconds() - start;
        benchMoveByReset(nodes);
    }
    const double pairs = static_cast<double>(kMoveNodes) * static_cast<double>(state.iterations());
    state.counters["lua_ns_per_pair"] = luaSeconds * 1e9 / pairs;
    state.counters["native_ns_per_pair"] = nativeSeconds * 1e9 / pairs;
    state.counters["x_native"] = nativeSeconds > 0 ? luaSeconds / nativeSeconds : 0;
}
BENCHMARK(BM_MoveByCreateAndRunAgainstNative)->Unit(benchmark::kMillisecond);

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

// A GL node's draw-handler call (the table of 16 numbers, the flags and the
// call, then the state records forgotten) against executeFunctionByHandler
// of an empty handler with no arguments; and gl.uniform4fv with 64 values
// from a Lua table against the GL forwarder called from C with them. Both on
// the null GL table; "ratio" is the first time over the second.
constexpr int kGLCalls = 100000;

void BM_GLNodeDrawHandlerAgainstEmptyHandler(benchmark::State& state) {
    lua_State* L = bench().L;
    cairn::LuaStack* stack = bench().engine->getLuaStack();
    static cairn::GLNode* node = [L] {
        luaL_dostring(L,
                      "bench_glnode = cc.GLNode:create() bench_glnode:retain() "
                      "bench_glnode:registerScriptDrawHandler(function(m, f) end)");
        lua_getglobal(L, "bench_glnode");
        auto* n = static_cast<cairn::GLNode*>(tolua_tousertype(L, -1, nullptr));
        lua_pop(L, 1);
        return n;
    }();
    static int empty = [L] {
        luaL_dostring(L, "return function() end");
        return toluafix_ref_function(L, lua_gettop(L), 0);
    }();
    lua_settop(L, 0);
    if (!node || !empty) {
        state.SkipWithError("no GL node or handler");
        return;
    }
    const cairn::Mat4 identity = cairn::Mat4::IDENTITY;
    double drawSeconds = 0, emptySeconds = 0;
    for (auto _ : state) {
        double start = BindingsBench::threadSeconds();
        for (int i = 0; i < kGLCalls; ++i) node->onDraw(identity, 1);
        drawSeconds += BindingsBench::threadSeconds() - start;
        // Each draw keeps the node to the end of its frame.
        cairn::PoolManager::getInstance()->getCurrentPool()->clear();
        start = BindingsBench::threadSeconds();
        for (int i = 0; i < kGLCalls; ++i) {
            stack->executeFunctionByHandler(empty, 0);
            stack->clean();
        }
        emptySeconds += BindingsBench::threadSeconds() - start;
    }
    const double calls = static_cast<double>(kGLCalls) * static_cast<double>(state.iterations());
    state.counters["draw_ns_per_call"] = drawSeconds * 1e9 / calls;
    state.counters["empty_ns_per_call"] = emptySeconds * 1e9 / calls;
    state.counters["ratio"] = emptySeconds > 0 ? drawSeconds / emptySeconds : 0;
}
BENCHMARK(BM_GLNodeDrawHandlerAgainstEmptyHandler)->Unit(benchmark::kMillisecond);

void BM_GLUniform4fvAgainstForwarder(benchmark::State& state) {
    lua_State* L = bench().L;
    static int ref = [L] {
        const std::string code =
            "local v = {} for i = 1, 64 do v[i] = i * 0.5 end "
            "return function() local u = gl.uniform4fv for i = 1, " +
            std::to_string(kGLCalls) + " do u(1, 16, 64, v) end end";
        luaL_dostring(L, code.c_str());
        return luaL_ref(L, LUA_REGISTRYINDEX);
    }();
    GLfloat values[64];
    for (int i = 0; i < 64; ++i) values[i] = static_cast<GLfloat>(i) * 0.5f;
    double luaSeconds = 0, cSeconds = 0;
    for (auto _ : state) {
        const double start = BindingsBench::threadSeconds();
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        if (lua_pcall(L, 0, 0, 0) != 0) {
            state.SkipWithError(lua_tostring(L, -1));
            lua_pop(L, 1);
            return;
        }
        luaSeconds += BindingsBench::threadSeconds() - start;
        const double cStart = BindingsBench::threadSeconds();
        for (int i = 0; i < kGLCalls; ++i) {
            glUniform4fv(1, 16, values);
            benchmark::DoNotOptimize(values);
        }
        cSeconds += BindingsBench::threadSeconds() - cStart;
    }
    const double calls = static_cast<double>(kGLCalls) * static_cast<double>(state.iterations());
    state.counters["lua_ns_per_call"] = luaSeconds * 1e9 / calls;
    state.counters["c_ns_per_call"] = cSeconds * 1e9 / calls;
    state.counters["ratio"] = cSeconds > 0 ? luaSeconds / cSeconds : 0;
}
BENCHMARK(BM_GLUniform4fvAgainstForwarder)->Unit(benchmark::kMillisecond);

// A ccui.Button, made once and kept, for three widget calls: a bool getter,
// a setter taking a point table, and an object push of its renderer.
int benchWidgetLoop(const std::string& body) {
    lua_State* L = bench().L;
    static const bool made = [L] {
        register_ui_module(L);
        return luaL_dostring(L, "bench_button = ccui.Button:create() bench_button:retain()") == 0;
    }();
    (void)made;
    return bench().loopWith("local w, bare = bench_button, bare", body);
}

void BM_WidgetIsEnabled(benchmark::State& state) {
    static int ref = benchWidgetLoop("local e = w:isEnabled()");
    bench().run(state, ref);
}
BENCHMARK(BM_WidgetIsEnabled)->Unit(benchmark::kMillisecond);

void BM_WidgetSetPositionPercent(benchmark::State& state) {
    static int ref = benchWidgetLoop("w:setPositionPercent({x = 0.5, y = 0.25})");
    bench().run(state, ref);
}
BENCHMARK(BM_WidgetSetPositionPercent)->Unit(benchmark::kMillisecond);

void BM_WidgetGetVirtualRenderer(benchmark::State& state) {
    static int ref = benchWidgetLoop("local r = w:getVirtualRenderer()");
    bench().run(state, ref);
}
BENCHMARK(BM_WidgetGetVirtualRenderer)->Unit(benchmark::kMillisecond);

// ---- A list of 1000 items from Lua.
// getItems against a Lua loop filling a table with 1000 numbers, per call;
// and 60 drag moves over the list (touches through a view, a frame after
// each move) with a Lua scroll listener against the same drag with none,
// per drag. Each reports "ratio", the first time over the second.
#include "view/GLView.h"
#include "scene2d/Scene.h"
#include "ui/Layout.h"
#include "ui/ListView.h"

namespace {

constexpr int kListItems = 1000;

class BenchListView final : public cairn::GLView {
public:
    void end() override { release(); }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
};

// The list in a running scene on a 320 x 480 view, and the Lua global
// bench_list; made once.
cairn::ui::ListView* benchList() {
    static cairn::ui::ListView* list = [] {
        lua_State* L = bench().L;
        register_ui_module(L);
        cairn::Director* director = cairn::Director::getInstance();
        auto* view = new BenchListView();
        view->setFrameSize(320, 480);
        view->setDesignResolutionSize(320, 480, cairn::ResolutionPolicy::STRETCH);
        director->setOpenGLView(view);
        view->release();
        auto* l = cairn::ui::ListView::create();
        l->setContentSize(cairn::Size(200, 400));
        for (int i = 0; i < kListItems; ++i) {
            auto* item = cairn::ui::Layout::create();
            item->setContentSize(cairn::Size(200, 40));
            item->setTouchEnabled(true);
            l->pushBackCustomItem(item);
        }
        auto* scene = cairn::Scene::create();
        scene->addChild(l);
        director->runWithScene(scene);
        director->mainLoop(1.0f / 60);
        object_to_luaval(L, "ccui.ListView", l);
        lua_setglobal(L, "bench_list");
        return l;
    }();
    return list;
}

// Seconds of one call of the Lua function `ref`, or a negative value.
double benchListCall(int ref) {
    lua_State* L = bench().L;
    const double start = BindingsBench::threadSeconds();
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    if (lua_pcall(L, 0, 0, 0) != 0) {
        lua_pop(L, 1);
        return -1;
    }
    return BindingsBench::threadSeconds() - start;
}

void BM_ListGetItemsAgainstNumberTable(benchmark::State& state) {
    lua_State* L = bench().L;
    benchList();
    constexpr int kRepeats = 200;
    static int items = [L] {
        luaL_dostring(L, "return function() local l = bench_list for i = 1, 200 do local t = l:getItems() end end");
        return luaL_ref(L, LUA_REGISTRYINDEX);
    }();
    static int numbers = [L] {
        luaL_dostring(L, "return function() for i = 1, 200 do local t = {} for k = 1, 1000 do t[k] = k end end end");
        return luaL_ref(L, LUA_REGISTRYINDEX);
    }();
    double itemsSeconds = 0, numberSeconds = 0;
    for (auto _ : state) {
        const double a = benchListCall(items), b = benchListCall(numbers);
        if (a < 0 || b < 0) {
            state.SkipWithError("the Lua loop failed");
            return;
        }
        itemsSeconds += a;
        numberSeconds += b;
        lua_gc(L, LUA_GCSTEP, 0);
    }
    const double calls = static_cast<double>(kRepeats) * static_cast<double>(state.iterations());
    state.counters["items_us_per_call"] = itemsSeconds * 1e6 / calls;
    state.counters["numbers_us_per_call"] = numberSeconds * 1e6 / calls;
    state.counters["ratio"] = numberSeconds > 0 ? itemsSeconds / numberSeconds : 0;
}
BENCHMARK(BM_ListGetItemsAgainstNumberTable)->Unit(benchmark::kMillisecond);

// One drag of 60 moves up the list and back to the top; the scroll events
// that reach Lua are counted in bench_list_events.
double benchListDrag() {
    cairn::Director* director = cairn::Director::getInstance();
    cairn::GLView* view = director->getOpenGLView();
    cairn::ui::ListView* list = benchList();
    intptr_t id = 1;
    float x = 100, y = 400;
    const double start = BindingsBench::threadSeconds();
    view->handleTouchesBegin(1, &id, &x, &y);
    for (int i = 0; i < 60; ++i) {
        y -= 5;
        view->handleTouchesMove(1, &id, &x, &y);
        director->mainLoop(1.0f / 60);
    }
    view->handleTouchesEnd(1, &id, &x, &y);
    const double seconds = BindingsBench::threadSeconds() - start;
    list->stopOverallScroll();
    list->jumpToTop();
    return seconds;
}

void BM_ListDragWithLuaScrollListenerAgainstNone(benchmark::State& state) {
    lua_State* L = bench().L;
    benchList();
    double withSeconds = 0, withoutSeconds = 0;
    for (auto _ : state) {
        luaL_dostring(L,
                      "bench_list_events = {} bench_list:addScrollViewEventListener(function(s, k) "
                      "bench_list_events[k] = (bench_list_events[k] or 0) + 1 end)");
        withSeconds += benchListDrag();
        luaL_dostring(L, "bench_list:addScrollViewEventListener(nil)");
        withoutSeconds += benchListDrag();
    }
    luaL_dostring(L, "return (bench_list_events[9] or 0), (bench_list_events[4] or 0)");
    state.counters["moved_events"] = lua_tonumber(L, -2);
    state.counters["scrolling_events"] = lua_tonumber(L, -1);
    lua_settop(L, 0);
    const double drags = static_cast<double>(state.iterations());
    state.counters["lua_us_per_drag"] = withSeconds * 1e6 / drags;
    state.counters["none_us_per_drag"] = withoutSeconds * 1e6 / drags;
    state.counters["ratio"] = withoutSeconds > 0 ? withSeconds / withoutSeconds : 0;
}
BENCHMARK(BM_ListDragWithLuaScrollListenerAgainstNone)->Unit(benchmark::kMillisecond);

}  // namespace

// ---- Extension controls and views from Lua.
// ControlSlider:getValue (a float getter), ScrollView:setContentOffset with
// a point table and TableView:cellAtIndex (an object push), per call against
// the bare function. And a scroll step of a 10,000-row table, 10 points
// down with the cells it brings in, fed by Lua handlers against a native
// data source: "ratio" is the first time over the second.
#include "extension/controls/ControlSlider.h"
#include "extension/scroll-view/TableView.h"
#include "extension/scroll-view/TableViewCell.h"

namespace {

constexpr int kTableRows = 10000;

int benchExtensionLoop(const std::string& body) {
    lua_State* L = bench().L;
    static const bool made = [L] {
        register_ui_module(L);
        register_extension_module(L);
        return luaL_dostring(L,
                             "bench_slider = cc.ControlSlider:new() bench_slider:retain()\n"
                             "bench_scroll = cc.ScrollView:create({width = 100, height = 100}) "
                             "bench_scroll:retain()\n"
                             "bench_table = cc.TableView:create({width = 100, height = 100}) bench_table:retain()\n"
                             "bench_table:registerScriptHandler(function() return 10000 end, 8)\n"
                             "bench_table:registerScriptHandler(function() return 20, 100 end, 6)\n"
                             "bench_table:registerScriptHandler(function(t, i)\n"
                             "  return t:dequeueCell() or cc.TableViewCell:new() end, 7)\n"
                             "bench_table:reloadData()\n"
                             "bench_first = bench_table:cellAtIndex(0) and 0 or 9999\n") == 0;
    }();
    (void)made;
    return bench().loopWith("local s, v, t, bare, first = bench_slider, bench_scroll, bench_table, bare, bench_first",
                            body);
}

void BM_ControlSliderGetValue(benchmark::State& state) {
    static int ref = benchExtensionLoop("local x = s:getValue()");
    bench().run(state, ref);
}
BENCHMARK(BM_ControlSliderGetValue)->Unit(benchmark::kMillisecond);

void BM_ScrollViewSetContentOffset(benchmark::State& state) {
    static int ref = benchExtensionLoop("v:setContentOffset({x = 0, y = 0})");
    bench().run(state, ref);
}
BENCHMARK(BM_ScrollViewSetContentOffset)->Unit(benchmark::kMillisecond);

void BM_TableViewCellAtIndex(benchmark::State& state) {
    static int ref = benchExtensionLoop("local c = t:cellAtIndex(first)");
    bench().run(state, ref);
}
BENCHMARK(BM_TableViewCellAtIndex)->Unit(benchmark::kMillisecond);

class BenchTableSource final : public cairn::extension::TableViewDataSource {
public:
    cairn::Size tableCellSizeForIndex(cairn::extension::TableView*, ssize_t) override { return cairn::Size(100, 20); }
    cairn::extension::TableViewCell* tableCellAtIndex(cairn::extension::TableView* table, ssize_t) override {
        cairn::extension::TableViewCell* cell = table->dequeueCell();
        return cell ? cell : cairn::extension::TableViewCell::create();
    }
    ssize_t numberOfCellsInTableView(cairn::extension::TableView*) override { return kTableRows; }
};

// 500 steps of 10 points down the table and back to its top.
double benchTableScroll(cairn::extension::TableView* table) {
    const cairn::Vec2 top = table->minContainerOffset();
    const double start = BindingsBench::threadSeconds();
    for (int i = 1; i <= 500; ++i) table->setContentOffset(cairn::Vec2(0, top.y + 10.0f * static_cast<float>(i)));
    const double seconds = BindingsBench::threadSeconds() - start;
    table->setContentOffset(top);
    return seconds;
}

void BM_TableScrollLuaFedAgainstNative(benchmark::State& state) {
    lua_State* L = bench().L;
    benchExtensionLoop("");
    lua_getglobal(L, "bench_table");
    auto* luaTable = static_cast<cairn::extension::TableView*>(tolua_tousertype(L, -1, nullptr));
    lua_settop(L, 0);
    static BenchTableSource source;
    static cairn::extension::TableView* native = [] {
        auto* t = cairn::extension::TableView::create(&source, cairn::Size(100, 100));
        t->retain();
        t->reloadData();
        return t;
    }();
    double luaSeconds = 0, nativeSeconds = 0;
    for (auto _ : state) {
        luaSeconds += benchTableScroll(luaTable);
        nativeSeconds += benchTableScroll(native);
    }
    const double steps = static_cast<double>(state.iterations()) * 500;
    state.counters["lua_us_per_step"] = luaSeconds * 1e6 / steps;
    state.counters["native_us_per_step"] = nativeSeconds * 1e6 / steps;
    state.counters["ratio"] = nativeSeconds > 0 ? luaSeconds / nativeSeconds : 0;
}
BENCHMARK(BM_TableScrollLuaFedAgainstNative)->Unit(benchmark::kMillisecond);

}  // namespace

// Studio calls: each loop's best time per call over that of node:getTag()
// in the same kind of loop ("x_getTag").
int benchStudioLoop(const std::string& body, int calls) {
    lua_State* L = bench().L;
    static const bool made = [L] {
        register_studio_module(L);
        return luaL_dostring(L,
                             "bench_armature = ccs.Armature:create() bench_armature:retain()\n"
                             "for i = 1, 1000 do bench_armature:addBone(ccs.Bone:create('b' .. i), '') end\n"
                             "bench_anim = bench_armature:getAnimation()") == 0;
    }();
    (void)made;
    std::string code = "return function() local node, a, anim = node, bench_armature, bench_anim for i = 1, " +
                       std::to_string(calls) + " do " + body + " end end";
    luaL_dostring(L, code.c_str());
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

// The best pass of loop `ref` and of loop `base` (both of `calls` calls),
// taken in turns; reports the first per call and its ratio to the second
// under `ratio`. Both loops are released.
void benchLoopAgainstBase(benchmark::State& state, int ref, int base, int calls, const char* ratio) {
    lua_State* L = bench().L;
    double best = 1e9, bestBase = 1e9;
    for (auto _ : state) {
        const double a = benchListCall(ref), b = benchListCall(base);
        if (a < 0 || b < 0) {
            state.SkipWithError("the Lua loop failed");
            break;
        }
        best = std::min(best, a);
        bestBase = std::min(bestBase, b);
        lua_gc(L, LUA_GCSTEP, 0);
    }
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
    luaL_unref(L, LUA_REGISTRYINDEX, base);
    state.counters["ns_per_call"] = best * 1e9 / calls;
    state.counters[ratio] = bestBase > 0 ? best / bestBase : 0;
}

void benchStudioAgainstGetTag(benchmark::State& state, const char* body, int calls) {
    benchLoopAgainstBase(state, benchStudioLoop(body, calls), benchStudioLoop("local t = node:getTag()", calls), calls,
                         "x_getTag");
}

void BM_StudioAnimationGetSpeedScale(benchmark::State& state) {
    benchStudioAgainstGetTag(state, "local s = anim:getSpeedScale()", kCalls);
}
BENCHMARK(BM_StudioAnimationGetSpeedScale)->Unit(benchmark::kMillisecond);

void BM_StudioArmatureSetBlendFunc(benchmark::State& state) {
    benchStudioAgainstGetTag(state, "a:setBlendFunc({src = 1, dst = 771})", kCalls);
}
BENCHMARK(BM_StudioArmatureSetBlendFunc)->Unit(benchmark::kMillisecond);

void BM_StudioArmatureGetBone(benchmark::State& state) {
    benchStudioAgainstGetTag(state, "local b = a:getBone('b7')", kCalls);
}
BENCHMARK(BM_StudioArmatureGetBone)->Unit(benchmark::kMillisecond);

// A thousand entries a call: a thousand calls.
void BM_StudioArmatureGetBoneDic(benchmark::State& state) {
    benchStudioAgainstGetTag(state, "local d = a:getBoneDic()", 1000);
}
BENCHMARK(BM_StudioArmatureGetBoneDic)->Unit(benchmark::kMillisecond);

// 3D calls against the bare C function ("x_bare"): the mesh count of a model
// sprite and a terrain's height at a point (two numbers in, one out, with
// the terrain's own interpolation), each on an object made once and kept.
int bench3dLoop(const std::string& body) {
    lua_State* L = bench().L;
    static const bool made = [L] {
        register_cairn3d_module(L);
        const std::string fixtures = std::string(CAIRN_SOURCE_DIR) + "/tests/fixtures/3d/";
        const std::string code = "bench_sprite3d = cc.Sprite3D:create('" + fixtures +
                                 "sprite_parts.c3b') bench_sprite3d:retain() "
                                 "bench_terrain = cc.Terrain:create({_heightMapSrc = '" +
                                 fixtures + "terrain_129.png'}) bench_terrain:retain()";
        return luaL_dostring(L, code.c_str()) == 0;
    }();
    (void)made;
    return bench().loopWith("local s, t, bare = bench_sprite3d, bench_terrain, bare", body);
}

void BM_Sprite3DGetMeshCount(benchmark::State& state) {
    static int ref = bench3dLoop("local n = s:getMeshCount()");
    bench().run(state, ref);
}
BENCHMARK(BM_Sprite3DGetMeshCount)->Unit(benchmark::kMillisecond);

void BM_TerrainGetHeight(benchmark::State& state) {
    static int ref = bench3dLoop("local h = t:getHeight(i % 64, 7.5)");
    bench().run(state, ref);
}
BENCHMARK(BM_TerrainGetHeight)->Unit(benchmark::kMillisecond);

// Three 3D physics calls against the bare function: a vector getter of a
// rigid body, an impulse taking two vector tables, and a ray cast that hits
// the body and fills its result table. The body sits in the world of a
// physics scene, both made once and kept.
int benchPhysics3DLoop(const std::string& body) {
    lua_State* L = bench().L;
    static const bool made = [L] {
        register_cairn3d_module(L);
        register_physics3d_module(L);
        return luaL_dostring(L,
                             "bench3d_scene = cc.Scene:createWithPhysics() bench3d_scene:retain() "
                             "bench3d_world = bench3d_scene:getPhysics3DWorld() "
                             "bench3d_body = cc.Physics3DRigidBody:create({mass = 1, "
                             "shape = cc.Physics3DShape:createSphere(1), disableSleep = true}) "
                             "bench3d_body:retain() bench3d_world:addPhysics3DObject(bench3d_body)") == 0;
    }();
    (void)made;
    return bench().loopWith(
        "local body, world, bare = bench3d_body, bench3d_world, bare "
        "local v, p, a, b = {x = 0, y = 1e-6, z = 0}, {x = 0, y = 0, z = 0}, {x = 0, y = 10, z = 0}, "
        "{x = 0, y = -10, z = 0}",
        body);
}

void BM_Physics3DBodyGetLinearVelocity(benchmark::State& state) {
    static int ref = benchPhysics3DLoop("local l = body:getLinearVelocity()");
    bench().run(state, ref);
}
BENCHMARK(BM_Physics3DBodyGetLinearVelocity)->Unit(benchmark::kMillisecond);

void BM_Physics3DBodyApplyImpulse(benchmark::State& state) {
    static int ref = benchPhysics3DLoop("body:applyImpulse(v, p)");
    bench().run(state, ref);
}
BENCHMARK(BM_Physics3DBodyApplyImpulse)->Unit(benchmark::kMillisecond);

void BM_Physics3DWorldRayCast(benchmark::State& state) {
    static int ref = benchPhysics3DLoop("local h, r = world:rayCast(a, b, {})");
    bench().run(state, ref);
}
BENCHMARK(BM_Physics3DWorldRayCast)->Unit(benchmark::kMillisecond);

// agent:getVelocity() against bare(agent), both on locals, best pass of
// each; "x_bare" is their ratio.
void BM_NavMeshAgentGetVelocity(benchmark::State& state) {
    lua_State* L = bench().L;
    static const bool made = [L] {
        register_navmesh_module(L);
        return luaL_dostring(L, "bench_agent = cc.NavMeshAgent:create({}) bench_agent:retain()") == 0;
    }();
    if (!made) {
        state.SkipWithError("no navigation module");
        return;
    }
    auto loopOf = [](const char* body) { return bench().loopWith("local agent, bare = bench_agent, bare", body); };
    benchLoopAgainstBase(state, loopOf("local v = agent:getVelocity()"), loopOf("bare(agent)"), kCalls, "x_bare");
}
BENCHMARK(BM_NavMeshAgentGetVelocity)->Unit(benchmark::kMillisecond);
