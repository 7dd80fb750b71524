#pragma once
// What a scene of many nodes off screen costs a frame against a scene of
// one, and against the same many on screen. `World(count, onScreen)` builds
// and runs the scene; `frame()` draws one frame and answers its draw calls;
// `secondsPerFrame(frames)` times that many. Counters: us_one, us_many_on,
// us_many_off, off_vs_one, on_vs_one and draws_off.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>

template <class World>
void reportOffScreenFrames(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    double one = 0, on = 0;
    {
        World world(1, true);
        one = world.secondsPerFrame(2000);
    }
    {
        World world(count, true);
        on = world.secondsPerFrame(100);
    }
    World world(count, false);
    std::size_t draws = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) draws = world.frame();
    const double off = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                       static_cast<double>(state.iterations());
    state.counters["us_one"] = one * 1e6;
    state.counters["us_many_on"] = on * 1e6;
    state.counters["us_many_off"] = off * 1e6;
    state.counters["off_vs_one"] = off / one;
    state.counters["on_vs_one"] = on / one;
    state.counters["draws_off"] = static_cast<double>(draws);
}
