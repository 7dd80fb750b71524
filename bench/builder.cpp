// Builder keyframe animation over 500 nodes, each with position, scale,
// rotation and opacity keyframes (10 per property), on the GL table that
// does nothing. Reported against the same move, scale, rotate and fade
// chains built by hand ("vs_hand"): the start of a sequence (every action
// built at run time) and one frame of the running actions.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "actions/ActionEase.h"
#include "actions/ActionInterval.h"
#include "actions/ActionManager.h"
#include "base/AutoreleasePool.h"
#include "core/Director.h"
#include "editor-support/scenebuilder/CCBAnimationManager.h"
#include "platform/os/GL.h"
#include "scene2d/Node.h"

using namespace cairn;
using scenebuilder::CCBAnimationManager;
using scenebuilder::CCBKeyframe;
using scenebuilder::CCBSequence;
using scenebuilder::CCBSequenceProperty;

namespace {

constexpr int kNodes = 500;
constexpr int kKeyframes = 10;
constexpr float kFrame = 1.0f / 60;

Value builderBenchPair(float x, float y) { return Value(ValueVector{Value(x), Value(y)}); }

struct BuilderBenchWorld {
    Node* root = nullptr;
    std::vector<Node*> nodes;
    CCBAnimationManager* manager = nullptr;

    BuilderBenchWorld() {
        gl::install(gl::nullTable());
        root = Node::create();
        root->retain();
        root->setContentSize(Size(480, 320));
        manager = new CCBAnimationManager();
        manager->setRootNode(root);
        auto* seq = new CCBSequence();
        seq->setName("bench");
        seq->setDuration(kKeyframes);
        seq->setChainedSequenceId(-1);
        manager->getSequences().pushBack(seq);
        seq->release();
        for (int i = 0; i < kNodes; ++i) {
            Node* node = Node::create();
            root->addChild(node);
            nodes.push_back(node);
            CCBAnimationManager::SequenceMap seqs;
            for (const char* name : {"position", "scale", "rotation", "opacity"}) {
                auto* prop = new CCBSequenceProperty();
                prop->setName(name);
                for (int k = 0; k < kKeyframes; ++k) {
                    auto* kf = new CCBKeyframe();
                    kf->setTime(static_cast<float>(k));
                    kf->setEasingType(k % 2 ? 1 : 4);
                    kf->setEasingOpt(2);
                    const float v = static_cast<float>((i + k) % 50);
                    const std::string n = name;
                    if (n == "position" || n == "scale")
                        kf->setValue(builderBenchPair(v, v * 0.5f));
                    else if (n == "rotation")
                        kf->setValue(Value(v * 3));
                    else
                        kf->setValue(Value(static_cast<unsigned char>(v * 5)));
                    prop->getKeyframes().pushBack(kf);
                    kf->release();
                }
                seqs[0].insert(name, prop);
                prop->release();
            }
            manager->addNode(node, seqs);
            manager->setBaseValue(Value(ValueVector{Value(0.0f), Value(0.0f), Value(0)}), node, "position");
            manager->setBaseValue(Value(ValueVector{Value(1.0f), Value(1.0f), Value(0)}), node, "scale");
        }
        // Actions of nodes that are not running stay paused.
        root->onEnter();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // The same chains, written out with the engine's actions.
    void runByHand() {
        for (size_t i = 0; i < nodes.size(); ++i) {
            Node* node = nodes[i];
            node->stopAllActions();
            Vector<FiniteTimeAction*> moves, scales, rotations, fades;
            for (int k = 1; k < kKeyframes; ++k) {
                const float v = static_cast<float>((static_cast<int>(i) + k) % 50);
                auto ease = [k](ActionInterval* a) -> FiniteTimeAction* {
                    return (k - 1) % 2 ? a : EaseInOut::create(a, 2);
                };
                moves.pushBack(ease(MoveTo::create(1, Vec2(v, v * 0.5f))));
                scales.pushBack(ease(ScaleTo::create(1, v, v * 0.5f)));
                rotations.pushBack(ease(RotateTo::create(1, v * 3)));
                fades.pushBack(ease(FadeTo::create(1, static_cast<uint8_t>(v * 5))));
            }
            node->runAction(Sequence::create(moves));
            node->runAction(Sequence::create(scales));
            node->runAction(Sequence::create(rotations));
            node->runAction(Sequence::create(fades));
        }
    }
    void runBuilder() { manager->runAnimationsForSequenceNamed("bench"); }
};

BuilderBenchWorld& builderBenchWorld() {
    static BuilderBenchWorld world;
    return world;
}

template <typename F>
double builderBenchNs(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

double builderBenchHandStartNs(BuilderBenchWorld& world) {
    constexpr int kRounds = 20;
    double total = 0;
    for (int r = 0; r < kRounds; ++r) {
        total += builderBenchNs([&] { world.runByHand(); });
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    return total / kRounds;
}

void BM_BuilderSequenceStart(benchmark::State& state) {
    BuilderBenchWorld& world = builderBenchWorld();
    const double hand = builderBenchHandStartNs(world);
    double total = 0;
    for (auto _ : state) {
        total += builderBenchNs([&] { world.runBuilder(); });
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    const double perStart = total / static_cast<double>(state.iterations());
    state.counters["us_per_start"] = perStart / 1000;
    state.counters["vs_hand"] = perStart / hand;
}
BENCHMARK(BM_BuilderSequenceStart)->Unit(benchmark::kMillisecond);

// Frames of 1/60 s from a fresh start, restarted (untimed) before the
// chains end.
template <typename Start>
double builderBenchFrameNs(Start&& start, int frames) {
    ActionManager* actions = Director::getInstance()->getActionManager();
    double total = 0;
    int sinceStart = 0;
    start();
    PoolManager::getInstance()->getCurrentPool()->clear();
    for (int f = 0; f < frames; ++f) {
        if (++sinceStart > 500) {
            start();
            PoolManager::getInstance()->getCurrentPool()->clear();
            sinceStart = 0;
        }
        total += builderBenchNs([&] { actions->update(kFrame); });
    }
    return total / frames;
}

void BM_BuilderFrame(benchmark::State& state) {
    BuilderBenchWorld& world = builderBenchWorld();
    const double hand = builderBenchFrameNs([&] { world.runByHand(); }, 1200);
    ActionManager* actions = Director::getInstance()->getActionManager();
    world.runBuilder();
    PoolManager::getInstance()->getCurrentPool()->clear();
    double total = 0;
    int sinceStart = 0;
    for (auto _ : state) {
        if (++sinceStart > 500) {
            state.PauseTiming();
            world.runBuilder();
            PoolManager::getInstance()->getCurrentPool()->clear();
            sinceStart = 0;
            state.ResumeTiming();
        }
        total += builderBenchNs([&] { actions->update(kFrame); });
    }
    const double perFrame = total / static_cast<double>(state.iterations());
    state.counters["us_per_frame"] = perFrame / 1000;
    state.counters["vs_hand"] = perFrame / hand;
}
BENCHMARK(BM_BuilderFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
