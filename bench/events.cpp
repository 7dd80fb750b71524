// Event dispatch with many scene-graph listeners: one touch and one custom
// event per frame, with and without one z-order change per frame (which
// makes the next delivery walk the scene and re-sort).
#include <benchmark/benchmark.h>

#include <vector>

#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "core/EventCustom.h"
#include "scene2d/EventDispatcher.h"
#include "core/EventListenerCustom.h"
#include "core/EventListenerTouch.h"
#include "core/EventTouch.h"
#include "core/Touch.h"
#include "platform/GL.h"
#include "scene2d/Node.h"
#include "scene2d/Scene.h"

using namespace cairn;

namespace {

// Builds a scene of nodes that listen for touches and for a custom event, then times how long the
// dispatcher takes to deliver both. runEventsFrame owns one world per run, picks which events to
// send through its flags, and may change one node's z-order before sending. The listener callbacks
// add to a counter in the world, which becomes the listeners_per_frame figure. The callbacks hold
// a pointer to the world, so its destructor removes the listeners before anything else.
struct EventsBenchWorld {
    Scene* scene = nullptr;
    std::vector<Node*> nodes;
    EventDispatcher* dispatcher = nullptr;
    long received = 0;

    // `count` nodes in groups of 50 under their own parents, each with a
    // touch listener that never claims and a custom listener.
    explicit EventsBenchWorld(int count) {
        gl::install(gl::nullTable());
        Director* director = Director::getInstance();
        dispatcher = director->getEventDispatcher();
        dispatcher->setEnabled(true);
        scene = Scene::create();
        // Keeps the scene alive through the pool drain below, whatever the director does with it;
        // the destructor gives this reference back.
        scene->retain();
        // The director outlives a world, so a later run can find a scene still running and has to
        // replace it.
        if (director->getRunningScene()) {
            director->replaceScene(scene);
        } else {
            director->runWithScene(scene);
        }
        director->mainLoop(1.0f / 60.0f);

        Node* parent = nullptr;
        for (int i = 0; i < count; ++i) {
            if (i % 50 == 0) {
                parent = Node::create();
                scene->addChild(parent, i % 7);
            }
            Node* node = Node::create();
            // Spreads the z-orders over -5 to 5, out of insertion order: i = 0 gives -5, i = 1
            // gives 31 % 11 - 5 = 4.
            parent->addChild(node, (i * 31) % 11 - 5);
            nodes.push_back(node);

            auto* touch = EventListenerTouchOneByOne::create();
            touch->onTouchBegan = [this](Touch*, Event*) {
                ++received;
                return false;
            };
            dispatcher->addEventListenerWithSceneGraphPriority(touch, node);
            auto* custom = EventListenerCustom::create("bench_event", [this](EventCustom*) { ++received; });
            dispatcher->addEventListenerWithSceneGraphPriority(custom, node);
        }
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    ~EventsBenchWorld() {
        dispatcher->removeAllEventListeners();
        scene->removeAllChildren();
        scene->release();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
};

void runEventsFrame(benchmark::State& state, bool touch, bool custom, bool reorder) {
    EventsBenchWorld world(static_cast<int>(state.range(0)));
    Touch finger;
    finger.setTouchInfo(0, 100.0f, 100.0f);
    EventTouch touchEvent;
    touchEvent.setTouches({&finger});
    int frame = 0;

    for (auto _ : state) {
        if (reorder) {
            // Jumps about the node list instead of walking it: with 5000 nodes, frames 0, 1 and 2
            // pick nodes 0, 2919 and 838.
            Node* node = world.nodes[static_cast<size_t>(frame * 7919) % world.nodes.size()];
            // Nodes start between -5 and 5, so the first visit sets 6 and later ones flip between
            // -6 and 6. The value set thus differs from the current one each time, and no frame's
            // reorder is a no-op.
            node->setLocalZOrder(node->getLocalZOrder() == 6 ? -6 : 6);
        }
        if (touch) world.dispatcher->dispatchEvent(&touchEvent);
        if (custom) world.dispatcher->dispatchCustomEvent("bench_event");
        ++frame;
    }
    benchmark::DoNotOptimize(world.received);
    // Divides the count by the iterations. With 5000 nodes and both events reaching every listener
    // it reads 10000.
    state.counters["listeners_per_frame"] =
        benchmark::Counter(static_cast<double>(world.received), benchmark::Counter::kAvgIterations);
}

void BM_EventsTouchAndCustomWithReorder(benchmark::State& state) { runEventsFrame(state, true, true, true); }
void BM_EventsTouchAndCustomSteady(benchmark::State& state) { runEventsFrame(state, true, true, false); }
void BM_EventsTouchWithReorder(benchmark::State& state) { runEventsFrame(state, true, false, true); }
void BM_EventsCustomWithReorder(benchmark::State& state) { runEventsFrame(state, false, true, true); }

}  // namespace

BENCHMARK(BM_EventsTouchAndCustomWithReorder)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EventsTouchAndCustomSteady)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EventsTouchWithReorder)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EventsCustomWithReorder)->Arg(5000)->Unit(benchmark::kMicrosecond);
