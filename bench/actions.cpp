// The action manager's pass over 10,000 nodes, each running
// RepeatForever(Sequence(EaseInOut(MoveBy), RotateBy)), on the GL table that
// does nothing. Reported: time per action step and its ratio to setting the
// same properties directly ("vs_direct"), and the allocations made inside
// update ("allocs_per_pass", expected 0), counted by the global operator new
// of this program.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

#include "actions/ActionEase.h"
#include "actions/ActionInterval.h"
#include "scene2d/ActionManager.h"
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "platform/GL.h"
#include "scene2d/Node.h"

namespace {
std::atomic<long> g_actionBenchAllocations{0};
}

// Kept out of line: inlined, the compiler would pair malloc and free with the
// new and delete expressions at the call sites and warn about a mismatch.

__attribute__((noinline)) void* operator new(std::size_t size) {
    g_actionBenchAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void* operator new[](std::size_t size) { return operator new(size); }
__attribute__((noinline)) void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    g_actionBenchAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
__attribute__((noinline)) void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

using namespace cairn;

namespace {

constexpr int kNodes = 10000;
constexpr float kFrame = 1.0f / 60;

struct ActionBenchWorld {
    std::vector<Node*> nodes;

    ActionBenchWorld() {
        gl::install(gl::nullTable());
        ActionManager* manager = Director::getInstance()->getActionManager();
        for (int i = 0; i < kNodes; ++i) {
            Node* node = Node::create();
            node->retain();
            node->setPosition(static_cast<float>(i % 100), static_cast<float>(i / 100));
            // Different lengths, so restarts are spread over the frames.
            const float d = 0.5f + static_cast<float>(i % 7) * 0.1f;
            auto* body = Sequence::create(EaseInOut::create(MoveBy::create(d, Vec2(30, 0)), 2.0f),
                                          RotateBy::create(d, 90), nullptr);
            manager->addAction(RepeatForever::create(body), node, false);
            nodes.push_back(node);
        }
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    ~ActionBenchWorld() {
        Director::getInstance()->getActionManager()->removeAllActions();
        for (Node* n : nodes) n->release();
    }

    // What the actions do, written out: the eased x and the rotation set on
    // every node.
    void setDirectly(float t) {
        for (size_t i = 0; i < nodes.size(); ++i) {
            Node* n = nodes[i];
            const float eased = t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
            n->setPosition(Vec2(static_cast<float>(i % 100) + 30 * eased, n->getPositionY()));
            n->setRotation(90 * t);
        }
    }
};

ActionBenchWorld& actionBenchWorld() {
    static ActionBenchWorld world;
    return world;
}

double directNsPerNode(ActionBenchWorld& world) {
    constexpr int kRounds = 50;
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < kRounds; ++r) world.setDirectly(static_cast<float>(r % 30) / 30);
    const auto ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    return ns / (kRounds * static_cast<double>(kNodes));
}

void BM_DirectPropertySet(benchmark::State& state) {
    ActionBenchWorld& world = actionBenchWorld();
    float t = 0;
    for (auto _ : state) {
        t = t >= 1 ? 0 : t + kFrame;
        world.setDirectly(t);
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_DirectPropertySet)->Unit(benchmark::kMicrosecond);

void BM_ActionManagerPass(benchmark::State& state) {
    ActionBenchWorld& world = actionBenchWorld();
    ActionManager* manager = Director::getInstance()->getActionManager();
    const double direct = directNsPerNode(world);
    long allocations = 0;
    double total = 0;
    for (auto _ : state) {
        const long before = g_actionBenchAllocations.load(std::memory_order_relaxed);
        const auto start = std::chrono::steady_clock::now();
        manager->update(kFrame);
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        allocations += g_actionBenchAllocations.load(std::memory_order_relaxed) - before;
    }
    const double perStep = total / (static_cast<double>(state.iterations()) * kNodes);
    state.counters["ns_per_step"] = perStep;
    state.counters["vs_direct"] = perStep / direct;
    state.counters["allocs_per_pass"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_ActionManagerPass)->Unit(benchmark::kMicrosecond);

}  // namespace
