// Draw-node costs on the GL table that does nothing: building a frame's
// worth of shapes from scratch (clear, then dots, segments and polygons),
// and drawing a node whose shapes did not change (no upload) against one
// whose shapes changed (the whole buffer is uploaded again).
#include "scene2d/DrawNode.h"

#include <benchmark/benchmark.h>

#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "platform/GL.h"
#include "renderer/Renderer.h"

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

}  // namespace
