// The Director drains the autorelease pool once per frame; a scene load can
// leave on the order of 100k temporaries in it. Objects of the kinds queued
// commands read ask the Director's last-release hook first; with nothing
// queued they go at once, and with commands queued the render lets go of
// them.
#include <benchmark/benchmark.h>

#include <vector>

#include "base/AutoreleasePool.h"
#include "base/Ref.h"
#include "renderer/CustomCommand.h"
#include "renderer/Renderer.h"

using namespace cairn;

namespace {

class Object : public Ref {};

// Of a kind a queued command reads (as nodes, textures and program states).
class ReadObject : public Ref {
public:
    ReadObject() { readAfterLastRelease(); }
};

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

// Every object is of a kind commands read and dies in the drain: with
// nothing queued the hook answers at once; queued, the render deletes them.
void BM_DrainDyingReadByCommands(benchmark::State& state) {
    const bool queued = state.range(0) != 0;
    setRefLastReleaseHook(&Renderer::holdIfQueued);
    Renderer renderer;
    CustomCommand command;
    AutoreleasePool pool("bench");
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kObjects; ++i) (new ReadObject)->autorelease();
        if (queued) {
            command.init(0);
            renderer.addCommand(&command);
        }
        state.ResumeTiming();
        pool.clear();
        if (queued) renderer.render();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
    setRefLastReleaseHook(nullptr);
}
BENCHMARK(BM_DrainDyingReadByCommands)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
