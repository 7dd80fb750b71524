// "protobuf.c" encode + decode of a nested, repeated message of about 1 KB,
// against cjson.encode + cjson.decode of the same table. Reported: time per
// round trip and its ratio to cjson's (vs_cjson, CPU time of the same
// iterations), and the two encoded sizes.
#include "protobuf/Protobuf.h"

#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

extern "C" {
#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"
int luaopen_cjson(lua_State* L);
}

namespace {

const char kBenchSetup[] = R"(
    pb = require 'protobuf.c'
    cjson = require 'cjson'
    assert(pb.register(desc))
    local items = {}
    for i = 1, 24 do items[i] = {id = i, name = 'item' .. i, element = i % 2 == 0 and 'FIRE' or 'EARTH'} end
    local scores = {}
    for i = 1, 40 do scores[i] = i * 37 end
    player = {name = 'Benchmark', level = 42, items = items, scores = scores, deltas = {1, -2, 3, -4},
              friend = {name = 'Friend', level = 7, items = {{id = 1, name = 'x'}}, scores = {1, 2, 3}}}
    pbSize = #pb.encode('fixture.Player', player)
    jsonSize = #cjson.encode(player)
    function pbRoundTrip() return pb.decode('fixture.Player', pb.encode('fixture.Player', player)) end
    function jsonRoundTrip() return cjson.decode(cjson.encode(player)) end
)";

struct ProtobufBench {
    ProtobufBench() {
        L = luaL_newstate();
        luaL_openlibs(L);
        lua_getglobal(L, "package");
        lua_getfield(L, -1, "preload");
        lua_pushcfunction(L, luaopen_cjson);
        lua_setfield(L, -2, "cjson");
        lua_settop(L, 0);
        luaopen_protobuf_c(L);
        lua_settop(L, 0);
        std::ifstream in(std::string(CAIRN_SOURCE_DIR) + "/tests/fixtures/protobuf/fixture.desc", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        const std::string desc = s.str();
        lua_pushlstring(L, desc.data(), desc.size());
        lua_setglobal(L, "desc");
        if (luaL_dostring(L, kBenchSetup) != 0) {
            std::fprintf(stderr, "bench setup: %s\n", lua_tostring(L, -1));
            std::abort();
        }
    }
    ~ProtobufBench() { lua_close(L); }
    void call(const char* fn) {
        lua_getglobal(L, fn);
        lua_call(L, 0, 1);
        lua_pop(L, 1);
    }
    double global(const char* name) {
        lua_getglobal(L, name);
        const double v = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return v;
    }
    lua_State* L;
};

ProtobufBench& bench() {
    static ProtobufBench b;
    return b;
}

void BM_CjsonRoundTrip(benchmark::State& state) {
    for (auto _ : state) bench().call("jsonRoundTrip");
    state.counters["bytes"] = bench().global("jsonSize");
}
BENCHMARK(BM_CjsonRoundTrip);

// Thread CPU time: other processes on the machine do not count.
double cpuNanos() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// The two round trips alternate, so that both see the same caches and load.
void BM_ProtobufRoundTrip(benchmark::State& state) {
    double pbTotal = 0, jsonTotal = 0;
    int64_t calls = 0;
    for (auto _ : state) {
        double t0 = cpuNanos();
        bench().call("pbRoundTrip");
        double t1 = cpuNanos();
        bench().call("jsonRoundTrip");
        double t2 = cpuNanos();
        pbTotal += t1 - t0;
        jsonTotal += t2 - t1;
        ++calls;
    }
    state.counters["ns_per_round_trip"] = pbTotal / static_cast<double>(calls);
    state.counters["vs_cjson"] = pbTotal / jsonTotal;
    state.counters["bytes"] = bench().global("pbSize");
}
BENCHMARK(BM_ProtobufRoundTrip);

}  // namespace
