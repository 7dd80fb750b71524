// Cost of handing skeleton animation events to Lua: 100,000 "event" events
// through dispatchSpineEvent (an event table with its event data built per
// call) against as many plain node-handler calls (an event name pushed, the
// handler called by id). Reports ns per call of each and their ratio
// ("vs_plain").
#include <benchmark/benchmark.h>

#include <chrono>

#include "core/ScriptSupport.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/lua_cairn_spine_manual.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace {

constexpr int kSpineEventsPerRun = 100000;

void BM_SpineEventVsNodeHandler(benchmark::State& state) {
    auto* engine = cairn::LuaEngine::getInstance();
    cairn::ScriptEngineManager::getInstance()->setScriptEngine(engine);
    cairn::LuaStack* stack = engine->getLuaStack();
    lua_State* L = stack->getLuaState();
    luaL_dostring(L, "local n = 0 return function(e) n = n + 1 end");
    const int handler = toluafix_ref_function(L, -1, 0);
    lua_settop(L, 0);

    auto* node = new spine::SkeletonAnimation();
    spAnimation animation;
    animation.name = "walk";
    animation.duration = 1;
    spEventData data;
    data.name = "step";
    data.intValue = 1;
    data.floatValue = 0.5f;
    data.stringValue = "left";
    spEvent event;
    event.data = &data;
    event.intValue = 1;
    event.floatValue = 0.5f;
    event.stringValue = "left";
    spTrackEntry entry;
    entry.animation = &animation;
    entry.animationEnd = 1;
    entry.trackTime = 2.5f;

    using Clock = std::chrono::steady_clock;
    double plainNs = 0, spineNs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < kSpineEventsPerRun; ++i) {
            stack->pushString("enter");
            benchmark::DoNotOptimize(stack->executeFunctionByHandler(handler, 1));
        }
        auto t1 = Clock::now();
        for (int i = 0; i < kSpineEventsPerRun; ++i)
            benchmark::DoNotOptimize(cairn::dispatchSpineEvent(node, handler, SP_ANIMATION_EVENT, &entry, &event));
        auto t2 = Clock::now();
        plainNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        spineNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    const double calls = static_cast<double>(state.iterations()) * kSpineEventsPerRun;
    state.counters["plain_ns"] = plainNs / calls;
    state.counters["spine_event_ns"] = spineNs / calls;
    state.counters["vs_plain"] = spineNs / plainNs;
    node->release();
}
BENCHMARK(BM_SpineEventVsNodeHandler)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
