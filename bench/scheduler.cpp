// Scheduler::update with many per-frame targets and timers, with targets
// coming and going during the update itself.
#include "core/Scheduler.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "base/AutoreleasePool.h"

using namespace cairn;

namespace {

class BenchTarget : public Ref {
public:
    void update(float dt) { acc += dt; }
    void tick(float dt) { acc += dt; }
    float acc = 0;
};

void BM_SchedulerUpdate(benchmark::State& state) {
    const int updates = static_cast<int>(state.range(0));
    const int timers = static_cast<int>(state.range(1));
    const bool churn = state.range(2) != 0;
    auto* scheduler = new Scheduler();
    std::vector<std::unique_ptr<BenchTarget>> targets(static_cast<size_t>(updates + timers));
    for (auto& t : targets) t.reset(new BenchTarget());
    for (int i = 0; i < updates; ++i)
        scheduler->scheduleUpdate(targets[static_cast<size_t>(i)].get(), (i % 7 == 0) ? (i % 3) - 1 : 0, false);
    for (int i = 0; i < timers; ++i)
        scheduler->schedule(static_cast<SEL_SCHEDULE>(&BenchTarget::tick),
                            targets[static_cast<size_t>(updates + i)].get(), (i % 4) * 0.01f, false);

    // Churn: one target per frame leaves and comes back from inside the
    // update, another's timer is replaced, as nodes entering and leaving do.
    size_t victim = 0;
    BenchTarget churner;
    if (churn)
        scheduler->schedulePerFrame(
            [&](float) {
                for (int k = 0; k < 50; ++k) {
                    BenchTarget* t = targets[victim % static_cast<size_t>(updates)].get();
                    scheduler->unscheduleUpdate(t);
                    scheduler->scheduleUpdate(t, 0, false);
                    BenchTarget* timed =
                        targets[static_cast<size_t>(updates) + victim % static_cast<size_t>(timers)].get();
                    scheduler->unscheduleAllForTarget(timed);
                    scheduler->schedule(static_cast<SEL_SCHEDULE>(&BenchTarget::tick), timed, 0.02f, false);
                    ++victim;
                }
            },
            &churner, -5, false);

    for (auto _ : state) scheduler->update(1.0f / 60);
    // The time column is microseconds per frame.
    scheduler->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
}

}  // namespace

BENCHMARK(BM_SchedulerUpdate)->Args({10000, 2000, 0})->Args({10000, 2000, 1})->Unit(benchmark::kMicrosecond);
