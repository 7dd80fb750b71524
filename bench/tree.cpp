// What a tree costs to build by its shape, on the GL table that does nothing:
// - N children added one by one to a cascading node, to a widget scroll
//   view and to a list view (pushBackCustomItem), then one frame (the sort,
//   the list's refresh) and the teardown. Reported: the time as a ratio to
//   the 10,000-child case ("vs_10000"); a cost that grows with the count
//   alone is near N/10,000 (4 for 40,000), one that grows with its square
//   near (N/10,000)^2.
// - a chain of the deepest tree allowed, built under the running scene with
//   every level's z-order moved, one frame and the teardown, against the
//   same number of nodes as siblings ("vs_flat").
#include <benchmark/benchmark.h>

#include <chrono>

#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "null_gl_world.h"
#include "platform/GL.h"
#include "scene2d/EventDispatcher.h"
#include "scene2d/Scene.h"
#include "ui/ListView.h"
#include "ui/UIScrollView.h"

using namespace cairn;

namespace {

using TreeBenchWorld = bench::NullGLWorld;

TreeBenchWorld& world() {
    static TreeBenchWorld w;
    return w;
}

enum Kind { kCascadingNode, kScrollView, kListView };

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Adds `n` children to a new container of `kind` in the running scene,
// draws a frame and takes it out again.
double buildWide(Kind kind, int n) {
    TreeBenchWorld& w = world();
    const auto start = Clock::now();
    Node* container = nullptr;
    if (kind == kCascadingNode) {
        container = Node::create();
        container->setCascadeColorEnabled(true);
        container->setCascadeOpacityEnabled(true);
        container->setOpacity(200);
    } else if (kind == kScrollView) {
        auto* view = ui::ScrollView::create();
        view->setContentSize(Size(300, 300));
        view->setInnerContainerSize(Size(300, 3000));
        container = view;
    } else {
        auto* list = ui::ListView::create();
        list->setContentSize(Size(300, 300));
        container = list;
    }
    w.scene->addChild(container);
    for (int i = 0; i < n; ++i) {
        if (kind == kCascadingNode) {
            container->addChild(Node::create());
            continue;
        }
        auto* item = ui::Widget::create();
        item->ignoreContentAdaptWithSize(false);
        item->setContentSize(Size(300, 20));
        if (kind == kScrollView) {
            item->setPosition(Vec2(0, 20.0f * static_cast<float>(i % 150)));
            container->addChild(item);
        } else {
            static_cast<ui::ListView*>(container)->pushBackCustomItem(item);
        }
    }
    w.frame();
    container->removeFromParent();
    PoolManager::getInstance()->getCurrentPool()->clear();
    return seconds(start);
}

void BM_AddChildrenOneByOne(benchmark::State& state) {
    const auto kind = static_cast<Kind>(state.range(0));
    const int n = static_cast<int>(state.range(1));
    double total = 0;
    for (auto _ : state) {
        const double t = buildWide(kind, n);
        total += t;
        state.SetIterationTime(t);
    }
    double baseline = 0;
    for (int i = 0; i < 3; ++i) baseline += buildWide(kind, 10000) / 3;
    state.counters["vs_10000"] = total / static_cast<double>(state.iterations()) / baseline;
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AddChildrenOneByOne)
    ->ArgNames({"kind", "n"})
    ->ArgsProduct({{kCascadingNode, kScrollView, kListView}, {10000, 20000, 40000}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The deepest chain allowed, or as many siblings, with every node's z-order
// moved so that each level sorts and marks its subtree for the dispatcher.
double buildDeep(bool chain) {
    TreeBenchWorld& w = world();
    const auto start = Clock::now();
    Node* top = Node::create();
    w.scene->addChild(top);
    Node* at = top;
    for (int i = 1; i < Node::kMaxTreeDepth; ++i) {
        Node* child = Node::create();
        at->addChild(child);
        child->setLocalZOrder(1);
        if (chain) at = child;
    }
    w.frame();
    top->removeFromParent();
    PoolManager::getInstance()->getCurrentPool()->clear();
    return seconds(start);
}

void BM_DeepestChain(benchmark::State& state) {
    double total = 0;
    for (auto _ : state) {
        const double t = buildDeep(true);
        total += t;
        state.SetIterationTime(t);
    }
    double flat = 0;
    for (int i = 0; i < 5; ++i) flat += buildDeep(false) / 5;
    state.counters["vs_flat"] = total / static_cast<double>(state.iterations()) / flat;
}
BENCHMARK(BM_DeepestChain)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
