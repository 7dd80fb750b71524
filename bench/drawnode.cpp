// Draw-node costs on the GL table that does nothing: building a frame's
// worth of shapes from scratch (clear, then dots, segments and polygons),
// drawing a node whose shapes did not change (no upload) against one
// whose shapes changed (the whole buffer is uploaded again), and a frame of
// a scene of many draw nodes off screen against a frame of one on screen
// ("off_vs_one"; the same many on screen, "on_vs_one", is what they cost
// when drawn).
#include "scene2d/DrawNode.h"

#include <benchmark/benchmark.h>

#include <chrono>

#include "off_screen_frames.h"
#include "base/AutoreleasePool.h"
#include "core/Configuration.h"
#include "director/Director.h"
#include "platform/GL.h"
#include "renderer/Renderer.h"
#include "scene2d/Scene.h"
#include "view/GLView.h"

using namespace cairn;

namespace {

struct DrawNodeBench {
    DrawNode* node = nullptr;
    DrawNodeBench() {
        gl::install(gl::nullTable());
        Director::getInstance();
        node = DrawNode::create();
        node->retain();
    }
    ~DrawNodeBench() { node->release(); }

    void fill() {
        node->clear();
        const Color4F white(1, 1, 1, 1);
        const Vec2 hexagon[6] = {{0, 0}, {10, 0}, {15, 8}, {10, 16}, {0, 16}, {-5, 8}};
        for (int i = 0; i < 200; ++i) {
            const float x = static_cast<float>(i);
            node->drawDot(Vec2(x, x), 3, white);
            node->drawSegment(Vec2(x, 0), Vec2(x, 50), 2, white);
            node->drawPolygon(hexagon, 6, white, 1, white);
        }
    }
};

void BM_DrawNodeBuildShapes(benchmark::State& state) {
    DrawNodeBench bench;
    for (auto _ : state) {
        bench.fill();
        benchmark::DoNotOptimize(bench.node->getTriangleCount());
    }
}
BENCHMARK(BM_DrawNodeBuildShapes);

void BM_DrawNodeDraw(benchmark::State& state) {
    DrawNodeBench bench;
    bench.fill();
    Renderer* renderer = Director::getInstance()->getRenderer();
    const bool changing = state.range(0) != 0;
    int added = 0;
    for (auto _ : state) {
        if (changing) {
            // One more triangle marks the buffer dirty; start over now and
            // then so the buffer keeps its size.
            if (++added == 1000) {
                state.PauseTiming();
                bench.fill();
                added = 0;
                state.ResumeTiming();
            }
            bench.node->drawTriangle(Vec2(0, 0), Vec2(1, 0), Vec2(0, 1), Color4F(1, 1, 1, 1));
        }
        bench.node->visit(renderer, Mat4::IDENTITY, 0);
        renderer->render();
    }
}
BENCHMARK(BM_DrawNodeDraw)->Arg(0)->Arg(1);

class DrawNodeBenchView : public GLView {
public:
    void end() override { release(); }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
};

// A running scene of `count` draw nodes of a dot and a segment each, spread
// over a 960x640 screen or all left of it.
struct DrawNodeScene {
    Director* director = nullptr;
    DrawNodeScene(int count, bool onScreen) {
        gl::install(gl::nullTable());
        Configuration::getInstance()->gatherGPUInfo();
        director = Director::getInstance();
        auto* view = new DrawNodeBenchView();
        view->setFrameSize(960, 640);
        view->setDesignResolutionSize(960, 640, ResolutionPolicy::STRETCH);
        director->setOpenGLView(view);
        view->release();
        Scene* scene = Scene::create();
        const Color4F white(1, 1, 1, 1);
        for (int i = 0; i < count; ++i) {
            DrawNode* node = DrawNode::create();
            node->drawDot(Vec2(0, 0), 4, white);
            node->drawSegment(Vec2(-10, -10), Vec2(10, 10), 2, white);
            if (onScreen)
                node->setPosition(static_cast<float>((i * 7) % 960), static_cast<float>((i * 13) % 640));
            else
                node->setPosition(-100.0f - static_cast<float>(i % 500), static_cast<float>((i * 13) % 640));
            scene->addChild(node);
        }
        director->runWithScene(scene);
        director->mainLoop(1.0f / 60);
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    ~DrawNodeScene() {
        director->end();
        director->mainLoop();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    size_t frame() {
        director->mainLoop(1.0f / 60);
        return director->getRenderer()->getDrawnBatches();
    }
    double secondsPerFrame(int frames) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) frame();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
    }
};

void BM_DrawNodesOffScreen(benchmark::State& state) { reportOffScreenFrames<DrawNodeScene>(state); }
BENCHMARK(BM_DrawNodesOffScreen)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
