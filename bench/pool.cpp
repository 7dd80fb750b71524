// The Director drains the autorelease pool once per frame; a scene load can
// leave on the order of 100k temporaries in it.
#include <benchmark/benchmark.h>

#include <vector>

#include "base/AutoreleasePool.h"
#include "base/Ref.h"

using namespace cairn;

namespace {

class Object : public Ref {};

constexpr int kObjects = 100000;

// Every object dies in the drain.
void BM_DrainDying(benchmark::State& state) {
    AutoreleasePool pool("bench");
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kObjects; ++i) (new Object)->autorelease();
        state.ResumeTiming();
        pool.clear();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_DrainDying)->Unit(benchmark::kMillisecond);

// Every object is held elsewhere, so the drain only drops a count.
void BM_DrainSurviving(benchmark::State& state) {
    std::vector<Object*> objects;
    objects.reserve(kObjects);
    for (int i = 0; i < kObjects; ++i) objects.push_back(new Object);
    AutoreleasePool pool("bench");
    for (auto _ : state) {
        state.PauseTiming();
        for (Object* o : objects) {
            o->retain();
            o->autorelease();
        }
        state.ResumeTiming();
        pool.clear();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
    for (Object* o : objects) o->release();
}
BENCHMARK(BM_DrainSurviving)->Unit(benchmark::kMillisecond);

}  // namespace
