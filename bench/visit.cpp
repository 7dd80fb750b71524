// The visit of a 10,000-node tree, on the GL table that does nothing: once
// with nothing changing (the cached matrices are reused), once with every
// node moving each frame (every node-to-parent and model-view matrix is
// rebuilt), once with every node turning in the plane each frame (the
// rebuild takes the turn's angle: "vs_moving" against the moving frame),
// and once with only the 10 top-level nodes moving (their subtrees'
// matrices follow, their own stay cached).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "platform/GL.h"
#include "renderer/Renderer.h"
#include "scene2d/Node.h"

using namespace cairn;

namespace {

struct VisitBenchTree {
    Node* root = nullptr;
    std::vector<Node*> all;
    std::vector<Node*> top;

    // 10 groups of 10 parents of 99 leaves each: 10 + 100 + 9,900 = 10,010.
    VisitBenchTree() {
        gl::install(gl::nullTable());
        Director::getInstance();
        root = Node::create();
        root->retain();
        for (int g = 0; g < 10; ++g) {
            Node* group = Node::create();
            group->setPosition(g * 10.0f, 0);
            root->addChild(group, g % 3);
            top.push_back(group);
            all.push_back(group);
            for (int p = 0; p < 10; ++p) {
                Node* parent = Node::create();
                parent->setContentSize(Size(50, 50));
                parent->setAnchorPoint(Vec2(0.5f, 0.5f));
                parent->setRotation(p * 3.0f);
                group->addChild(parent, (p * 7) % 5 - 2);
                all.push_back(parent);
                for (int l = 0; l < 99; ++l) {
                    Node* leaf = Node::create();
                    leaf->setContentSize(Size(10, 10));
                    leaf->setAnchorPoint(Vec2(0.5f, 0.5f));
                    leaf->setPosition(l * 2.0f, l * 1.0f);
                    leaf->setScale(1.5f);
                    parent->addChild(leaf, (l * 13) % 9 - 4);
                    all.push_back(leaf);
                }
            }
        }
        PoolManager::getInstance()->getCurrentPool()->clear();
        visit();  // sorts every child list once
    }
    ~VisitBenchTree() { root->release(); }

    void visit() { root->visit(Director::getInstance()->getRenderer(), Mat4::IDENTITY, 0); }
};

VisitBenchTree& visitBenchTree() {
    static VisitBenchTree tree;
    return tree;
}

void BM_VisitStaticTree(benchmark::State& state) {
    VisitBenchTree& tree = visitBenchTree();
    for (auto _ : state) tree.visit();
    state.counters["nodes"] = static_cast<double>(tree.all.size() + 1);
}
BENCHMARK(BM_VisitStaticTree)->Unit(benchmark::kMillisecond);

void BM_VisitEveryNodeMoving(benchmark::State& state) {
    VisitBenchTree& tree = visitBenchTree();
    float offset = 0;
    for (auto _ : state) {
        offset += 0.5f;
        for (Node* node : tree.all) node->setPositionX(offset);
        tree.visit();
    }
    state.counters["nodes"] = static_cast<double>(tree.all.size() + 1);
}
BENCHMARK(BM_VisitEveryNodeMoving)->Unit(benchmark::kMillisecond);

void BM_VisitEveryNodeTurning(benchmark::State& state) {
    VisitBenchTree& tree = visitBenchTree();
    const auto frameOf = [&tree](float offset, bool turn) {
        // The same two setters in both frames; only the angle differs.
        for (Node* node : tree.all) {
            node->setRotation(turn ? offset : 0.0f);
            node->setPositionX(offset);
        }
        tree.visit();
    };
    std::vector<float> before;
    for (Node* node : tree.all) before.push_back(node->getRotation());
    float offset = 0;
    double moving = 0, turning = 0;
    for (auto _ : state) {
        offset += 0.5f;
        auto start = std::chrono::steady_clock::now();
        frameOf(offset, false);
        moving += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        start = std::chrono::steady_clock::now();
        frameOf(offset, true);
        turning += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["vs_moving"] = turning / moving;
    state.counters["ns_per_turning_node"] =
        turning * 1e9 / static_cast<double>(state.iterations()) / static_cast<double>(tree.all.size());
    for (size_t i = 0; i < tree.all.size(); ++i) tree.all[i]->setRotation(before[i]);
}
BENCHMARK(BM_VisitEveryNodeTurning)->Unit(benchmark::kMillisecond);

void BM_VisitTopLevelMoving(benchmark::State& state) {
    VisitBenchTree& tree = visitBenchTree();
    float offset = 0;
    for (auto _ : state) {
        offset += 0.5f;
        for (Node* node : tree.top) node->setPositionX(offset);
        tree.visit();
    }
}
BENCHMARK(BM_VisitTopLevelMoving)->Unit(benchmark::kMillisecond);

}  // namespace
