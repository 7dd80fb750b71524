// Costs of the WebSocket client's hot paths. Delivering a 1 MB binary
// message to a script (one LuaValue per byte, then a table) is reported
// against pushing the same bytes as one Lua string. Echo round trips and a
// 10 MB send run against the tests' own server on loopback and are
// reported in worker rounds per message (a round is one service call and a
// 3 ms sleep, so rounds say more than wall time on a shared machine).
#include "network/WebSocket.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "WsTestServer.h"
#include "director/Director.h"
#include "core/Scheduler.h"
#include "core/ScriptSupport.h"
#include "network/WebSocketTesting.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/LuaValue.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace {

constexpr size_t kMegabyte = 1 << 20;

cairn::LuaStack* luaStack() {
    static cairn::LuaEngine* engine = [] {
        auto* e = cairn::LuaEngine::getInstance();
        cairn::ScriptEngineManager::getInstance()->setScriptEngine(e);
        return e;
    }();
    return engine->getLuaStack();
}

// A handler that only looks at its argument's size.
int sizeHandler(cairn::LuaStack* stack) {
    lua_State* L = stack->getLuaState();
    luaL_dostring(L, "return function(v) return #v end");
    return toluafix_ref_function(L, lua_gettop(L), 0);
}

double secondsOf(const std::function<void()>& f, int times) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < times; ++i) f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / times;
}

void BM_BinaryMessageToLua(benchmark::State& state) {
    cairn::LuaStack* stack = luaStack();
    lua_State* L = stack->getLuaState();
    const int handler = sizeHandler(stack);
    std::vector<char> bytes(kMegabyte);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31);

    const double baseline = secondsOf(
        [&] {
            lua_pushlstring(L, bytes.data(), bytes.size());
            stack->executeFunctionByHandler(handler, 1);
            stack->clean();
        },
        50);
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        cairn::LuaValueArray values;
        for (char c : bytes) values.push_back(cairn::LuaValue::intValue(static_cast<unsigned char>(c)));
        stack->pushLuaValueArray(values);
        stack->executeFunctionByHandler(handler, 1);
        stack->clean();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double perMessage = total / static_cast<double>(state.iterations());
    state.counters["ms_per_message"] = perMessage * 1000;
    state.counters["vs_pushlstring"] = perMessage / baseline;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kMegabyte));
}
BENCHMARK(BM_BinaryMessageToLua)->Iterations(5)->Unit(benchmark::kMillisecond);

class Counter : public cairn::network::WebSocket::Delegate {
public:
    void onOpen(cairn::network::WebSocket*) override { open = true; }
    void onMessage(cairn::network::WebSocket*, const cairn::network::WebSocket::Data&) override { ++messages; }
    void onClose(cairn::network::WebSocket*) override { closed = true; }
    void onError(cairn::network::WebSocket*, const cairn::network::WebSocket::ErrorCode&) override {}
    bool open = false;
    bool closed = false;
    int messages = 0;
};

// Runs the engine's frames until done answers true or the time is up.
bool websocketBenchPump(const std::function<bool()>& done, double seconds = 10.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
        cairn::Director::getInstance()->getScheduler()->update(1.0f / 60);
        if (done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// One socket on the server's /echo; `send` queues one message, and the
// benchmark waits for its echo.
void runEcho(benchmark::State& state, const std::function<void(cairn::network::WebSocket&)>& send) {
    const std::string log = "/tmp/bench_websocket_" + std::to_string(getpid()) + ".log";
    cairn::nettest::WsTestServer server(log);
    if (server.port() <= 0) {
        state.SkipWithError("the test server did not start");
        return;
    }
    Counter counter;
    {
        cairn::network::WebSocket ws;
        ws.init(counter, server.url("/echo"));
        if (!websocketBenchPump([&] { return counter.open || counter.closed; }) || !counter.open) {
            state.SkipWithError("no connection");
            return;
        }
        const uint64_t rounds = cairn::network::testing::workerRounds();
        int expected = 0;
        for (auto _ : state) {
            send(ws);
            ++expected;
            websocketBenchPump([&] { return counter.messages >= expected || counter.closed; }, 60);
        }
        const double perMessage = static_cast<double>(cairn::network::testing::workerRounds() - rounds) /
                                  static_cast<double>(state.iterations());
        state.counters["rounds_per_message"] = perMessage;
    }
    std::remove(log.c_str());
}

void BM_EchoRoundTrip(benchmark::State& state) {
    runEcho(state, [](cairn::network::WebSocket& ws) { ws.send(std::string("ping")); });
}
BENCHMARK(BM_EchoRoundTrip)->Iterations(100)->Unit(benchmark::kMillisecond);

void BM_TenMegabyteEcho(benchmark::State& state) {
    std::vector<unsigned char> payload(10 * kMegabyte, 0x5a);
    runEcho(state,
            [&](cairn::network::WebSocket& ws) { ws.send(payload.data(), static_cast<unsigned int>(payload.size())); });
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * payload.size()));
}
BENCHMARK(BM_TenMegabyteEcho)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

// The scripts' libcurl request receiving an 8 MB body through its write
// callback (16 KiB per call, as libcurl hands it over; the buffer grows in
// 32 KiB steps), against one memcpy of the same bytes into a buffer that
// is already large enough.
#include <algorithm>
#include <cstring>

#include "base/AutoreleasePool.h"
#include "script_libs/extensions/HTTPRequest.h"

namespace {

constexpr size_t kBodySize = 8 * kMegabyte;
constexpr size_t kCurlPiece = 16 * 1024;

const std::vector<char>& bodyBytes() {
    static const std::vector<char> bytes = [] {
        std::vector<char> b(kBodySize);
        for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<char>(i * 31);
        return b;
    }();
    return bytes;
}

void BM_ResponseBodyThroughWriteCallback(benchmark::State& state) {
    const std::vector<char>& body = bodyBytes();
    for (auto _ : state) {
        auto* request = cairn::extra::HTTPRequest::createWithUrlLua(0, "", 0);
        request->retain();
        cairn::PoolManager::getInstance()->getCurrentPool()->clear();
        for (size_t at = 0; at < body.size(); at += kCurlPiece)
            request->appendResponseData(body.data() + at, std::min(kCurlPiece, body.size() - at));
        benchmark::DoNotOptimize(request->getResponseData());
        request->release();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBodySize));
}
BENCHMARK(BM_ResponseBodyThroughWriteCallback)->Unit(benchmark::kMillisecond);

void BM_ResponseBodyOneMemcpy(benchmark::State& state) {
    const std::vector<char>& body = bodyBytes();
    std::vector<char> target(kBodySize + 1);
    for (auto _ : state) {
        std::memcpy(target.data(), body.data(), body.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBodySize));
}
BENCHMARK(BM_ResponseBodyOneMemcpy)->Unit(benchmark::kMillisecond);

}  // namespace
