// Culling costs on the GL table that does nothing. 10k boxes through the
// camera's frustum test with a still camera (the frustum is built once),
// reported as a ratio to moving the same boxes by a transform (what a
// moving sprite pays for its bounds each frame); and a 3D motion streak's
// update with 62 live points against the 2D streak of the same length.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "geometry/AABB.h"
#include "3d/MotionStreak3D.h"
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "platform/GL.h"
#include "renderer/Texture2D.h"
#include "scene2d/Camera.h"
#include "scene2d/MotionStreak.h"

using namespace cairn;

namespace {

constexpr int kBoxes = 10000;

struct CullingBench {
    Camera* camera = nullptr;
    std::vector<AABB> boxes;
    Mat4 move;
    CullingBench() {
        gl::install(gl::nullTable());
        Director::getInstance();
        camera = Camera::createPerspective(60, 1.5f, 1, 1000);
        camera->retain();
        camera->setPosition3D(Vec3(0, 0, 100));
        camera->getViewProjectionMatrix();
        // A grid of boxes in front, beside and behind the camera: about half
        // are culled.
        for (int i = 0; i < kBoxes; ++i) {
            const float x = static_cast<float>(i % 100) * 4 - 200;
            const float z = static_cast<float>(i / 100) * 4 - 250;
            boxes.emplace_back(Vec3(x, -1, z), Vec3(x + 2, 1, z + 2));
        }
        Mat4::createRotation(Vec3(0, 1, 0), 0.01f, &move);
        move.translate(0.5f, 0, 0);
    }
    ~CullingBench() { camera->release(); }
};

CullingBench& cullingBench() {
    static CullingBench bench;
    return bench;
}

double transformNsPerBox(CullingBench& bench) {
    constexpr int kRounds = 20;
    std::vector<AABB> moved = bench.boxes;
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < kRounds; ++r)
        for (AABB& box : moved) box.transform(bench.move);
    benchmark::DoNotOptimize(moved.data());
    const auto ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    return ns / (kRounds * static_cast<double>(kBoxes));
}

void BM_AABBTransform(benchmark::State& state) {
    CullingBench& bench = cullingBench();
    std::vector<AABB> moved = bench.boxes;
    for (auto _ : state) {
        for (AABB& box : moved) box.transform(bench.move);
        benchmark::DoNotOptimize(moved.data());
    }
    state.SetItemsProcessed(state.iterations() * kBoxes);
}
BENCHMARK(BM_AABBTransform)->Unit(benchmark::kMicrosecond);

void BM_FrustumStillCamera(benchmark::State& state) {
    CullingBench& bench = cullingBench();
    const double baseline = transformNsPerBox(bench);
    double total = 0;
    int visible = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        visible = 0;
        for (const AABB& box : bench.boxes) visible += bench.camera->isVisibleInFrustum(&box) ? 1 : 0;
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(visible);
    }
    const double perBox = total / (static_cast<double>(state.iterations()) * kBoxes);
    state.counters["ns_per_box"] = perBox;
    state.counters["vs_transform"] = perBox / baseline;
    state.counters["visible"] = visible;
    state.SetItemsProcessed(state.iterations() * kBoxes);
}
BENCHMARK(BM_FrustumStillCamera)->Unit(benchmark::kMicrosecond);

// Both streaks moving one step a frame with a fade of one second: after a
// warm-up every update ages 62 (3D) or 61 (2D, at 60 frames a second)
// points, drops the oldest and records the head.
template <typename Streak, typename Position>
double streakNsPerUpdate(Streak* streak, Position step, int updates) {
    float t = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < updates; ++i) {
        t += 1;
        streak->setPosition(step(t));
        streak->update(1.0f / 60);
    }
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / updates;
}

void BM_MotionStreak3DUpdate(benchmark::State& state) {
    cullingBench();
    Director::getInstance()->setAnimationInterval(1.0 / 60);
    auto* streak3d = MotionStreak3D::create(1, 0, 4, Color3B::WHITE, static_cast<Texture2D*>(nullptr));
    auto* streak2d = MotionStreak::create(1, 0, 4, Color3B::WHITE, static_cast<Texture2D*>(nullptr));
    streak3d->retain();
    streak2d->retain();
    auto path = [](float t) { return Vec2(t * 3, 0); };
    streakNsPerUpdate(streak3d, path, 200);
    streakNsPerUpdate(streak2d, path, 200);
    const double baseline = streakNsPerUpdate(streak2d, path, 2000);
    double total = 0;
    long updates = 0;
    float t = 10000;
    for (auto _ : state) {
        t += 1;
        const auto start = std::chrono::steady_clock::now();
        streak3d->setPosition(Vec2(t * 3, 0));
        streak3d->update(1.0f / 60);
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        ++updates;
    }
    state.counters["points"] = streak3d->getPointCount();
    state.counters["ns_per_update"] = total / static_cast<double>(updates);
    state.counters["vs_2d_streak"] = total / static_cast<double>(updates) / baseline;
    streak3d->release();
    streak2d->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_MotionStreak3DUpdate);

}  // namespace
