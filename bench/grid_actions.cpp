// Grid effect updates on the GL table that does nothing: Waves3D on a
// 64 x 48 vertex grid and TurnOffTiles on a 32 x 32 tile grid. Reported:
// microseconds per update and its ratio ("vs_copy") to copying every
// original vertex (tile) into the current ones through the same grid calls,
// the least any effect must do.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "actions/ActionGrid3D.h"
#include "actions/ActionTiledGrid.h"
#include "base/AutoreleasePool.h"
#include "platform/GL.h"
#include "renderer/Texture2D.h"
#include "scene2d/NodeGrid.h"

using namespace cairn;

namespace {

// A node whose grid every action reuses: the benchmark has no window to size
// fresh capture textures by.
template <typename Grid>
struct GridBenchWorld {
    NodeGrid* node = nullptr;
    Grid* grid = nullptr;

    explicit GridBenchWorld(const Size& size) {
        gl::install(gl::nullTable());
        // The texture starts as 16 x 16 x 4 = 1024 zero bytes. It is released as soon as the grid
        // has been built from it, so from then on this struct owns only the grid and the node.
        std::vector<unsigned char> pixels(16 * 16 * 4, 0);
        auto* texture = new Texture2D();
        texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), Texture2D::PixelFormat::RGBA8888, 16,
                              16, Size(16, 16));
        grid = Grid::create(size, texture, false, Rect(0, 0, 640, 480));
        texture->release();
        // Grid and node are retained before the pool is cleared at the end of the constructor.
        // Without these references, clearing it could free both before the first update.
        grid->retain();
        grid->setActive(true);
        grid->setReuseGrid(1 << 30);
        node = NodeGrid::create();
        node->retain();
        node->setGrid(grid);
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    ~GridBenchWorld() {
        node->release();
        grid->release();
    }
};

void copyOriginals(Grid3D* grid, const Size& size) {
    // Both bounds are inclusive because a grid has one more vertex than cells along each axis: 64
    // x 48 cells give 65 x 49 = 3185 copies.
    for (int i = 0; i <= static_cast<int>(size.width); ++i)
        for (int j = 0; j <= static_cast<int>(size.height); ++j) {
            const Vec2 p(static_cast<float>(i), static_cast<float>(j));
            grid->setVertex(p, grid->getOriginalVertex(p));
        }
}

void copyOriginals(TiledGrid3D* grid, const Size& size) {
    // Tiles are counted by cell, so the bounds are exclusive here: 32 x 32 gives 1024 copies.
    for (int i = 0; i < static_cast<int>(size.width); ++i)
        for (int j = 0; j < static_cast<int>(size.height); ++j) {
            const Vec2 p(static_cast<float>(i), static_cast<float>(j));
            grid->setTile(p, grid->getOriginalTile(p));
        }
}

template <typename Grid>
double copyMicros(Grid* grid, const Size& size) {
    constexpr int kRounds = 200;
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < kRounds; ++r) {
        copyOriginals(grid, size);
        // Makes the compiler treat the written vertices as observed, so no round can be dropped as
        // dead stores.
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / kRounds;
}

template <typename Grid, typename Make>
void runGridBench(benchmark::State& state, const Size& size, Make make) {
    GridBenchWorld<Grid> world(size);
    // Made only after the world exists, since the world's constructor clears the pool, and
    // retained for the whole run.
    ActionInterval* action = make();
    action->retain();
    action->startWithTarget(world.node);
    const double baseline = copyMicros(world.grid, size);
    double total = 0;
    float t = 0;
    for (auto _ : state) {
        // Steps through the effect in sixtieths. The first update gets 1/60, and the step after t
        // reaches 1 or more goes back to 0, so long runs keep replaying the effect.
        t = t >= 1 ? 0 : t + 1.0f / 60;
        const auto start = std::chrono::steady_clock::now();
        action->update(t);
        benchmark::ClobberMemory();
        // Only the update and the memory barrier lie between the two clock reads; the stepping of
        // t is left out.
        total += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    }
    const double perUpdate = total / static_cast<double>(state.iterations());
    state.counters["us_per_update"] = perUpdate;
    // Both figures are microseconds for one pass over the grid, so 30 against a copy of 10 gives
    // 3.
    state.counters["vs_copy"] = perUpdate / baseline;
    action->release();
}

void BM_Waves3DUpdate(benchmark::State& state) {
    const Size size(64, 48);
    runGridBench<Grid3D>(state, size, [&] { return Waves3D::create(1, size, 4, 20); });
}
BENCHMARK(BM_Waves3DUpdate)->Unit(benchmark::kMicrosecond);

void BM_TurnOffTilesUpdate(benchmark::State& state) {
    const Size size(32, 32);
    runGridBench<TiledGrid3D>(state, size, [&] { return TurnOffTiles::create(1, size, 5); });
}
BENCHMARK(BM_TurnOffTilesUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
