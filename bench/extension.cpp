// CPU costs of the scroll and table views on a GL table that does nothing:
// one scroll step of a 100,000-row table against the same step of a
// 100-row one ("vs_100_rows", expected near 1: finding the visible rows is a
// bisection), and one frame (visit and render) of a scroll view over 50
// sprites against the same sprites in a plain layer ("vs_layer").
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "base/AutoreleasePool.h"
#include "core/Configuration.h"
#include "director/Director.h"
#include "extension/scroll-view/TableView.h"
#include "view/GLView.h"
#include "platform/GL.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "scene2d/Layer.h"
#include "scene2d/Sprite.h"

using namespace cairn;
using namespace cairn::extension;

namespace {

// Measures scroll and table views against cheaper baselines inside a small director world with a
// stub view and a white texture. Each benchmark first times its baseline (a 100-row table or a
// plain layer) with a fixed number of rounds, then times the real subject in the benchmark loop
// and reports the ratio of the two. The world must be built first, since it installs the GL table
// and the director's view, and as the first local it is destroyed last.
class ExtensionBenchView : public GLView {
public:
    void end() override { release(); }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
};

struct ExtensionBenchWorld {
    Director* director = nullptr;
    Texture2D* texture = nullptr;

    ExtensionBenchWorld() {
        gl::install(gl::nullTable());
        Configuration::getInstance()->gatherGPUInfo();
        director = Director::getInstance();
        auto* view = new ExtensionBenchView();
        view->setFrameSize(480, 320);
        view->setDesignResolutionSize(480, 320, ResolutionPolicy::STRETCH);
        director->setOpenGLView(view);
        // Gives up the reference that new returned; nothing here touches the view after this.
        view->release();
        // 1024 bytes of 255, which is an opaque white 16x16 RGBA image.
        std::vector<unsigned char> pixels(16 * 16 * 4, 255);
        texture = new Texture2D();
        texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), Texture2D::PixelFormat::RGBA8888, 16,
                              16, Size(16, 16));
    }
    ~ExtensionBenchWorld() {
        // The texture goes while the director is still up; then end() is followed by one more turn
        // of the main loop and a pool drain, so the next world starts from a director that has
        // been shut down.
        texture->release();
        director->end();
        director->mainLoop();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
};

// Rows of 40 points; cells are reused from the free list.
class ExtensionBenchSource : public TableViewDataSource {
public:
    explicit ExtensionBenchSource(ssize_t rows) : _rows(rows) {}
    // Every row has the same height, so the 200-point view spans five rows, whether the content is
    // 100 rows (4,000 points) or 100,000 rows (4,000,000 points) tall.
    Size tableCellSizeForIndex(TableView*, ssize_t) override { return Size(200, 40); }
    TableViewCell* tableCellAtIndex(TableView* table, ssize_t) override {
        // A null from the free list means no cell is waiting for reuse, and a new one is made.
        TableViewCell* cell = table->dequeueCell();
        return cell ? cell : TableViewCell::create();
    }
    ssize_t numberOfCellsInTableView(TableView*) override { return _rows; }

private:
    ssize_t _rows;
};

// One frame's worth: the step, then the frame's pool drain (dequeued cells
// are autoreleased).
void scrollStep(TableView* table, Vec2 start, int i) {
    // Even steps sit one row (40 points) from the start and odd steps return to it, so consecutive
    // steps differ and each one really scrolls.
    table->setContentOffset(start + Vec2(0, (i & 1) ? 0.0f : 40.0f));
    PoolManager::getInstance()->getCurrentPool()->clear();
}

// Seconds per scroll step: the table moves one row down and back, so every
// step recycles one cell and places one.
double secondsPerScrollStep(ssize_t rows, int steps) {
    // The table works through this pointer, so the source is declared first and the table is
    // released and the pool drained before it leaves scope.
    ExtensionBenchSource source(rows);
    TableView* table = TableView::create(&source, Size(200, 200));
    // scrollStep drains the pool on each step, so the table needs a reference of its own to
    // survive the loop.
    table->retain();
    table->reloadData();
    const Vec2 start = table->getContentOffset();
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i) scrollStep(table, start, i);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    table->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
    return seconds / steps;
}

void BM_TableScrollStep(benchmark::State& state) {
    ExtensionBenchWorld world;
    // The baseline uses its own table, which is gone before the large one is made.
    const double small = secondsPerScrollStep(100, 20000);
    ExtensionBenchSource source(100000);
    TableView* table = TableView::create(&source, Size(200, 200));
    table->retain();
    table->reloadData();
    const Vec2 start = table->getContentOffset();
    int i = 0;
    // Timed by hand as well as by the library, because the ratio to the 100-row table needs the
    // seconds per step as a number. Building and loading the table stay outside.
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) scrollStep(table, start, i++);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() /
                           static_cast<double>(state.iterations());
    state.counters["ns_per_step"] = seconds * 1e9;
    state.counters["ns_per_step_100_rows"] = small * 1e9;
    state.counters["vs_100_rows"] = seconds / small;
    table->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
}

constexpr int kExtensionBenchSprites = 50;

void fill(ExtensionBenchWorld& world, Node* parent) {
    for (int i = 0; i < kExtensionBenchSprites; ++i) {
        Sprite* s = Sprite::createWithTexture(world.texture, Rect(0, 0, 16, 16));
        // Scatters the sprites over 400x300 points, the content size the scroll view is given:
        // sprite 11 lands at 407 % 400 = 7 and 583 % 300 = 283. The same positions are used under
        // either parent.
        s->setPosition(static_cast<float>((i * 37) % 400), static_cast<float>((i * 53) % 300));
        parent->addChild(s);
    }
}

double secondsPerFrame(ExtensionBenchWorld& world, Node* root, int frames) {
    Renderer* renderer = world.director->getRenderer();
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        // Visits the root directly, without a scene or the director's main loop, so the time is
        // that of this subtree plus the render.
        root->visit(renderer, Mat4::IDENTITY, 0);
        renderer->render();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() / frames;
}

void BM_ScrollViewFrame(benchmark::State& state) {
    ExtensionBenchWorld world;
    Layer* layer = Layer::create();
    layer->retain();
    fill(world, layer);
    const double plain = secondsPerFrame(world, layer, 5000);

    ScrollView* view = ScrollView::create(Size(300, 200));
    view->retain();
    // Larger than the 300x200 view, so not all the sprites fit inside it at once.
    view->setContentSize(Size(400, 300));
    fill(world, view);
    Renderer* renderer = world.director->getRenderer();
    const auto begin = std::chrono::steady_clock::now();
    // The same two calls as in secondsPerFrame, so that the ratio compares like with like.
    for (auto _ : state) {
        view->visit(renderer, Mat4::IDENTITY, 0);
        renderer->render();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() /
                           static_cast<double>(state.iterations());
    state.counters["us_per_frame"] = seconds * 1e6;
    state.counters["us_per_frame_layer"] = plain * 1e6;
    state.counters["vs_layer"] = seconds / plain;
    view->release();
    layer->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
}

}  // namespace

BENCHMARK(BM_TableScrollStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrollViewFrame)->Unit(benchmark::kMicrosecond);
