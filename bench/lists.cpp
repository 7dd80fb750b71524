// A full-screen vertical list view jumped to a new percent every frame, on
// the GL table that does nothing. Each item is a 940 x 40 layout with a solid
// background and two system-font texts. The list of 1,000 items is timed in
// alternating blocks of frames against the same list of 100 items; reported
// are the median ratio of their frame times ("vs_100_items") and the draw
// calls a frame of each ("draws_1000", "draws_100"). What lies outside the
// list's clip should cost next to nothing, so the ratio should stay near 1.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "platform/GL.h"
#include "renderer/Renderer.h"
#include "scene2d/EventDispatcher.h"
#include "scene2d/Scene.h"
#include "ui/Layout.h"
#include "ui/ListView.h"
#include "ui/Text.h"
#include "view/GLView.h"

using namespace cairn;

namespace {

class ListBenchView : public GLView {
public:
    void end() override { release(); }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
};

struct ListBenchWorld {
    Director* director = nullptr;
    Scene* scene = nullptr;

    ListBenchWorld() {
        gl::install(gl::nullTable());
        director = Director::getInstance();
        auto* view = new ListBenchView();
        view->setFrameSize(960, 640);
        view->setDesignResolutionSize(960, 640, ResolutionPolicy::STRETCH);
        director->setOpenGLView(view);
        view->release();
        scene = Scene::create();
        scene->retain();
        director->runWithScene(scene);
        director->mainLoop(1.0f / 60);
    }
    ~ListBenchWorld() {
        director->getEventDispatcher()->removeAllEventListeners();
        scene->removeAllChildren();
        scene->release();
        director->end();
        director->mainLoop();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    void frame() { director->mainLoop(1.0f / 60); }
};

ui::ListView* listOf(int items) {
    ui::ListView* list = ui::ListView::create();
    list->setDirection(ui::ScrollView::Direction::VERTICAL);
    list->setContentSize(Size(960, 640));
    for (int i = 0; i < items; ++i) {
        ui::Layout* item = ui::Layout::create();
        item->setContentSize(Size(940, 40));
        item->setBackGroundColorType(ui::Layout::BackGroundColorType::SOLID);
        item->setBackGroundColor(Color3B(static_cast<uint8_t>(40 + i % 5 * 30), 60, 90));
        ui::Text* name = ui::Text::create("Item " + std::to_string(i), "Arial", 18);
        name->setPosition(Vec2(120, 20));
        item->addChild(name);
        ui::Text* value = ui::Text::create(std::to_string(i * 37 % 1000) + " points", "Arial", 18);
        value->setPosition(Vec2(800, 20));
        item->addChild(value);
        list->pushBackCustomItem(item);
    }
    return list;
}

struct ListBlock {
    double nsPerFrame = 0;
    size_t draws = 0;
};

ListBlock runBlock(ListBenchWorld& world, ui::ListView* list, int frames, int* step) {
    ListBlock block;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        list->jumpToPercentVertical(static_cast<float>(*step * 7 % 101));
        ++*step;
        world.frame();
    }
    block.nsPerFrame =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / frames;
    block.draws = world.director->getRenderer()->getDrawnBatches();
    return block;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void BM_ListFrameOutsideClip(benchmark::State& state) {
    ListBenchWorld world;
    ui::ListView* small = listOf(100);
    ui::ListView* large = listOf(1000);
    world.scene->addChild(small);
    world.scene->addChild(large);
    large->setVisible(false);
    world.frame();
    small->setVisible(false);
    large->setVisible(true);
    world.frame();
    PoolManager::getInstance()->getCurrentPool()->clear();
    std::vector<double> ratios;
    ListBlock smallBlock, largeBlock;
    int step = 0;
    for (auto _ : state) {
        small->setVisible(true);
        large->setVisible(false);
        smallBlock = runBlock(world, small, 20, &step);
        small->setVisible(false);
        large->setVisible(true);
        largeBlock = runBlock(world, large, 20, &step);
        ratios.push_back(largeBlock.nsPerFrame / smallBlock.nsPerFrame);
    }
    state.counters["vs_100_items"] = median(ratios);
    state.counters["draws_1000"] = static_cast<double>(largeBlock.draws);
    state.counters["draws_100"] = static_cast<double>(smallBlock.draws);
}
BENCHMARK(BM_ListFrameOutsideClip)->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace
