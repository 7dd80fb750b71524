// Terrain costs on the GL table that does nothing, over a 513-pixel map in
// 32-pixel chunks (256 chunks). A frame with a camera moving every frame
// (levels chosen again, culling, stitching, smoothing and uploads) as a
// ratio to a frame with a still camera (uniforms and the chunk draws
// only); and one height query as a ratio to a bilinear read of a plain
// float array of the same heights.
#include "3d/Terrain.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "view/GLView.h"
#include "platform/GL.h"
#include "renderer/Renderer.h"
#include "scene2d/Camera.h"
#include "scene2d/Scene.h"

using namespace cairn;

namespace {

constexpr unsigned short kCameraFlag = 2;

class TerrainBenchView : public GLView {
public:
    void end() override { release(); }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
};

struct TerrainBench {
    Scene* scene = nullptr;
    Camera* camera = nullptr;
    Terrain* terrain = nullptr;
    float t = 0;
    size_t draws = 0;
    TerrainBench() {
        gl::install(gl::nullTable());
        Director* director = Director::getInstance();
        auto* view = new TerrainBenchView();
        view->setFrameSize(960, 640);
        view->setDesignResolutionSize(960, 640, ResolutionPolicy::STRETCH);
        director->setOpenGLView(view);
        view->release();
        Terrain::TerrainData data;
        data._heightMapSrc = CAIRN_SOURCE_DIR "/tests/fixtures/3d/terrain_513.png";
        data._mapHeight = 12;
        terrain = Terrain::create(data, Terrain::STITCH);
        if (!terrain) return;
        // The map is 51.2 wide: levels change every few units.
        terrain->setLODDistance(4, 8, 12);
        terrain->setCameraMask(kCameraFlag);
        camera = Camera::createPerspective(60, 1.5f, 0.1f, 60);
        camera->setCameraFlag(kCameraFlag);
        scene = Scene::create();
        scene->retain();
        scene->addChild(terrain);
        scene->addChild(camera);
        scene->onEnter();
        place(0);
    }
    // On a circle over the map, looking at its middle.
    void place(float angle) {
        camera->setPosition3D(Vec3(20 * std::cos(angle), 8, 20 * std::sin(angle)));
        camera->lookAt(Vec3(0, 0, 0));
    }
    double frameNs(bool moving) {
        if (moving) {
            t += 0.05f;
            place(t);
        }
        Renderer* renderer = Director::getInstance()->getRenderer();
        renderer->clearDrawStats();
        const auto start = std::chrono::steady_clock::now();
        scene->render(renderer, Mat4::IDENTITY, nullptr);
        draws = renderer->getDrawnBatches();
        return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
};

TerrainBench& terrainBench() {
    static TerrainBench bench;
    return bench;
}

void BM_TerrainMovingCamera(benchmark::State& state) {
    TerrainBench& bench = terrainBench();
    if (!bench.terrain) {
        state.SkipWithError("the height map did not load");
        return;
    }
    for (int i = 0; i < 50; ++i) bench.frameNs(true);
    double still = 0;
    for (int i = 0; i < 200; ++i) still += bench.frameNs(false);
    still /= 200;
    double total = 0;
    long frames = 0;
    for (auto _ : state) {
        total += bench.frameNs(true);
        ++frames;
    }
    state.counters["us_moving"] = total / static_cast<double>(frames) / 1000;
    state.counters["us_still"] = still / 1000;
    state.counters["moving_vs_still"] = total / static_cast<double>(frames) / still;
    state.counters["chunks_drawn"] = static_cast<double>(bench.draws);
    state.counters["chunks"] = bench.terrain->getChunkRows() * bench.terrain->getChunkColumns();
}
BENCHMARK(BM_TerrainMovingCamera)->Unit(benchmark::kMicrosecond);

// The baseline: the same heights and the same bilinear weights, with
// nothing of the node's transform or the pixel reads.
float plainBilinear(const std::vector<float>& h, int w, float u, float v) {
    const int i = static_cast<int>(u);
    const int j = static_cast<int>(v);
    const float fu = u - static_cast<float>(i);
    const float fv = v - static_cast<float>(j);
    const size_t a = static_cast<size_t>(j) * static_cast<size_t>(w) + static_cast<size_t>(i);
    return (1 - fu) * (1 - fv) * h[a] + (1 - fu) * fv * h[a + static_cast<size_t>(w)] + fu * (1 - fv) * h[a + 1] +
           fu * fv * h[a + static_cast<size_t>(w) + 1];
}

void BM_TerrainGetHeight(benchmark::State& state) {
    TerrainBench& bench = terrainBench();
    if (!bench.terrain) {
        state.SkipWithError("the height map did not load");
        return;
    }
    const std::vector<float> heights = bench.terrain->getHeightData();
    constexpr int kQueries = 4096;
    std::vector<Vec2> points;
    for (int k = 0; k < kQueries; ++k)
        points.emplace_back(std::fmod(k * 0.37f, 50.0f) - 25.0f, std::fmod(k * 0.53f, 50.0f) - 25.0f);
    const auto baselineStart = std::chrono::steady_clock::now();
    float sum = 0;
    for (int r = 0; r < 50; ++r)
        for (const Vec2& p : points) sum += plainBilinear(heights, 513, (p.x + 25.6f) * 10, (p.y + 25.6f) * 10);
    benchmark::DoNotOptimize(sum);
    const double baseline =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - baselineStart).count() /
        (50.0 * kQueries);
    double total = 0;
    long queries = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const Vec2& p : points) sum += bench.terrain->getHeight(p);
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        queries += kQueries;
        benchmark::DoNotOptimize(sum);
    }
    state.counters["ns_per_query"] = total / static_cast<double>(queries);
    state.counters["vs_plain_bilinear"] = total / static_cast<double>(queries) / baseline;
    state.SetItemsProcessed(queries);
}
BENCHMARK(BM_TerrainGetHeight)->Unit(benchmark::kMicrosecond);

}  // namespace
