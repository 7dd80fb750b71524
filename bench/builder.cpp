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
#include "scene2d/ActionManager.h"
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "editor-support/scenebuilder/CCBAnimationManager.h"
#include "platform/GL.h"
#include "scene2d/Node.h"

using namespace cairn;
using scenebuilder::CCBAnimationManager;
using scenebuilder::CCBKeyframe;
using scenebuilder::CCBSequence;
using scenebuilder::CCBSequenceProperty;

namespace {

// Keyframes sit at whole seconds 0 to 9, so ten of them give nine one-second segments per
// property. A chain therefore lasts 9 s, and the restart limits in the frame benchmarks depend on
// that.
constexpr int kNodes = 500;
constexpr int kKeyframes = 10;
// Time step handed to the action manager on each simulated frame. It does not depend on how long
// the frame really took, so every run walks through the same points of the chains.
constexpr float kFrame = 1.0f / 60;

Value builderBenchPair(float x, float y) { return Value(ValueVector{Value(x), Value(y)}); }

// Scene shared by the two animation benchmarks. `root` holds an explicit reference and keeps the
// nodes alive as its children, so the raw pointers in `nodes` stay valid only while no node is
// removed from it.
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
        // The list holds its own reference after pushBack, so the one from `new` is given up here.
        // Keyframes and properties below are handed over the same way.
        seq->release();
        for (int i = 0; i < kNodes; ++i) {
            Node* node = Node::create();
            root->addChild(node);
            nodes.push_back(node);
            // Each node gets its own map, properties and keyframes rather than sharing one set:
            // 500 nodes x 4 properties x 10 keyframes makes 20,000 keyframe objects.
            CCBAnimationManager::SequenceMap seqs;
            for (const char* name : {"position", "scale", "rotation", "opacity"}) {
                auto* prop = new CCBSequenceProperty();
                prop->setName(name);
                for (int k = 0; k < kKeyframes; ++k) {
                    auto* kf = new CCBKeyframe();
                    kf->setTime(static_cast<float>(k));
                    // An even keyframe carries the easing for the segment that leaves it, an odd
                    // one leaves its segment linear. runByHand has to follow the same pattern or
                    // the two sides would do different work per frame.
                    kf->setEasingType(k % 2 ? 1 : 4);
                    kf->setEasingOpt(2);
                    // Values run from 0 to 49 and are shifted by the node index, so neighbours
                    // differ: node 45 goes 45 to 49, then 0 to 4. The bound also keeps opacity
                    // within a byte, since 49 * 5 is 245.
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
        // Drops the pool's references left over from set-up, so that they are not released during
        // a measurement. The root survives through its retain and the nodes through their parent.
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // The same chains, written out with the engine's actions.
    void runByHand() {
        for (size_t i = 0; i < nodes.size(); ++i) {
            Node* node = nodes[i];
            // Without this, repeated calls would stack another four chains on every node and later
            // rounds would measure more and more actions. Stopping the old chains is part of the
            // timed start.
            node->stopAllActions();
            Vector<FiniteTimeAction*> moves, scales, rotations, fades;
            // Starts at 1 because keyframe 0 is only a starting point: each action moves towards
            // keyframe k during the second before it.
            for (int k = 1; k < kKeyframes; ++k) {
                const float v = static_cast<float>((static_cast<int>(i) + k) % 50);
                // The segment ending at k takes its easing from keyframe k - 1. For k = 1 that is
                // keyframe 0, so it is eased; k = 2 is linear. Five of the nine segments end up
                // wrapped in an ease.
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
    // Built on the first call and reused afterwards, because the framework may call a benchmark
    // function several times. Callers fetch it before they time anything, so construction is in no
    // result.
    static BuilderBenchWorld world;
    return world;
}

// Wall-clock nanoseconds of one call. Both sides of each ratio are measured through this, so the
// clock's own cost falls on both.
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
        // Cleared outside the timed call, so emptying the pool is charged neither here nor in the
        // builder's counter.
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    return total / kRounds;
}

void BM_BuilderSequenceStart(benchmark::State& state) {
    BuilderBenchWorld& world = builderBenchWorld();
    const double hand = builderBenchHandStartNs(world);
    double total = 0;
    // The loop's own time, which the framework reports, includes the pool clear. The counters come
    // from `total` and leave it out.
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
        // Restarts after about 500 updates, roughly 8.35 s of animation and short of the 9 s
        // chain. A limit above 540 would time frames in which the chains have already finished.
        // With 1200 frames this gives two restarts after the first start.
        if (++sinceStart > 500) {
            start();
            PoolManager::getInstance()->getCurrentPool()->clear();
            sinceStart = 0;
        }
        // Calls the action manager directly, so the figure holds action stepping only, with no
        // scheduling or drawing.
        total += builderBenchNs([&] { actions->update(kFrame); });
    }
    return total / frames;
}

void BM_BuilderFrame(benchmark::State& state) {
    BuilderBenchWorld& world = builderBenchWorld();
    // The baseline is measured in full before the builder's sequence is started, since both sides
    // animate the same nodes through the same action manager.
    const double hand = builderBenchFrameNs([&] { world.runByHand(); }, 1200);
    ActionManager* actions = Director::getInstance()->getActionManager();
    world.runBuilder();
    PoolManager::getInstance()->getCurrentPool()->clear();
    double total = 0;
    int sinceStart = 0;
    for (auto _ : state) {
        // Same limit as in builderBenchFrameNs, so both sides sample the same stretch of the
        // chains. The pause keeps the restart out of the framework's time; the counters exclude it
        // anyway.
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

// ---------------------------------------------------------------------------
// Reading builder documents. A 2,000-node document (position, size, scale,
// rotation and tag on every node) loaded through the default loaders,
// against a walk that only decodes the same primitives ("vs_decode": the
// share of a load spent making and setting up nodes). A document of 200
// sprites whose frames come from one sheet, against the same 200 records
// without frames ("vs_no_frames"): the sheet is added once per reader.

#include <memory>
#include <string>

#include "base/Data.h"
#include "editor-support/scenebuilder/CCBReader.h"
#include "editor-support/scenebuilder/NodeLoader.h"
#include "files/FileUtils.h"

namespace {

using scenebuilder::CCBReader;

// The document format's writer, enough for these documents.
struct BuilderBenchWriter {
    std::string out;
    // Elias gamma code: n zero bits, a one, then the n bits below the top one, highest first. Bits
    // fill each byte from the lowest up and the last byte is padded with zeros. Code 6 (binary
    // 110) gives 0 0 1 1 0, stored as 0x0C. The code must be at least 1.
    void gamma(uint64_t code) {
        int n = 0;
        while ((code >> (n + 1)) != 0) ++n;
        std::vector<int> bits(static_cast<size_t>(n), 0);
        bits.push_back(1);
        for (int i = n - 1; i >= 0; --i) bits.push_back(static_cast<int>((code >> i) & 1));
        for (size_t i = 0; i < bits.size(); i += 8) {
            unsigned char byte = 0;
            for (size_t j = 0; j < 8 && i + j < bits.size(); ++j) byte |= static_cast<unsigned char>(bits[i + j] << j);
            out.push_back(static_cast<char>(byte));
        }
    }
    // Shifted by one because gamma coding cannot express zero. `v` must not be negative.
    void uint(int v) { gamma(static_cast<uint64_t>(v) + 1); }
    // Folds the sign into the lowest bit: zero and positive values become odd codes, negative ones
    // even. So 0 becomes 1, 3 becomes 7 and -1 becomes 2.
    void sint(int v) { gamma(v >= 0 ? 2 * static_cast<uint64_t>(v) + 1 : 2 * static_cast<uint64_t>(-v)); }
    void integerFloat(int v) {
        out.push_back(4);
        sint(v);
    }
    // The length comes first in two bytes, high byte first, with no terminator, so a string may
    // hold at most 65,535 bytes.
    void text(const std::string& s) {
        out.push_back(static_cast<char>(s.size() >> 8));
        out.push_back(static_cast<char>(s.size() & 0xFF));
        out += s;
    }
};

// Indexes into the string table written by builderBenchDocument. The order must match its
// `strings` array, because records refer to names by position only.
enum BuilderBenchString {
    kNode,
    kSprite,
    kPosition,
    kContentSize,
    kScale,
    kRotation,
    kTag,
    kDisplayFrame,
    kSheet,
    kFirst
};

std::string builderBenchDocument(int nodes, bool sprites, bool frames) {
    BuilderBenchWriter w;
    w.out = "ibcc";
    w.uint(5);
    w.out.push_back(0);
    const char* strings[] = {"CCNode",   "CCSprite", "position",     "contentSize",        "scale",
                             "rotation", "tag",      "displayFrame", "images/sheet.plist", "left.png"};
    // Must equal the number of entries in `strings`; a reader takes exactly this many before going
    // on to the sequences.
    w.uint(10);
    for (const char* s : strings) w.text(s);
    w.uint(0);   // sequences
    w.sint(-1);  // no auto-play
    auto header = [&](int cls) {
        w.uint(cls);
        w.uint(0);  // no outlet
        w.uint(0);  // no animated properties
    };
    auto prop = [&](int type, int name) {
        w.uint(type);
        w.uint(name);
        w.out.push_back(0);
    };
    // The root: one property, its content size, then the child count. All other nodes are its
    // direct children, so the document holds `nodes` + 1 records on two levels.
    header(kNode);
    w.uint(1);
    w.uint(0);
    prop(1, kContentSize);
    w.integerFloat(480);
    w.integerFloat(320);
    w.uint(0);
    w.uint(nodes);
    for (int i = 0; i < nodes; ++i) {
        header(sprites ? kSprite : kNode);
        // The count precedes the properties, so it must change together with the prop() calls
        // below. A wrong count makes a reader take the child count for a property, or the other
        // way round.
        w.uint(frames ? 6 : 5);
        w.uint(0);
        prop(0, kPosition);
        w.integerFloat(i % 480);
        w.integerFloat(i % 320);
        w.uint(i % 2);
        prop(1, kContentSize);
        w.integerFloat(10);
        w.integerFloat(20);
        w.uint(0);
        prop(4, kScale);
        w.integerFloat(2);
        w.integerFloat(3);
        w.uint(0);
        prop(5, kRotation);
        w.integerFloat(i % 360);
        prop(6, kTag);
        w.sint(i);
        if (frames) {
            prop(10, kDisplayFrame);
            // Every sprite names the same sheet and the same frame in it.
            w.uint(kSheet);
            w.uint(kFirst);
        }
        w.uint(0);  // children
    }
    return w.out;
}

std::shared_ptr<Data> builderBenchData(const std::string& bytes) {
    auto data = std::make_shared<Data>();
    // Callers pass a temporary string that is gone before the document is read, so the bytes have
    // to be copied here.
    data->copy(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    return data;
}

// Decodes every primitive of a document of the shape above, builds nothing.
class BuilderBenchWalk : public CCBReader {
public:
    // Uses the reader's own primitives, so the baseline pays the same decoding cost as a load. The
    // reads must follow builderBenchDocument field by field. The sum means nothing; it gives the
    // decoded values a use so that the work is not optimised away.
    size_t walk(const std::shared_ptr<Data>& data) {
        attach(data, nullptr);
        size_t sum = 0;
        for (int i = 0; i < 4; ++i) sum += static_cast<size_t>(readByte());
        sum += static_cast<size_t>(readInt(false));
        sum += readBool();
        const int strings = readInt(false);
        for (int i = 0; i < strings; ++i) sum += readUTF8().size();
        sum += static_cast<size_t>(readInt(false) + readInt(true));
        return sum + node();
    }

private:
    size_t node() {
        size_t sum = static_cast<size_t>(readInt(false) + readInt(false) + readInt(false));
        // The two property counts are added because both groups are read with the same layout.
        // These documents leave the second at zero.
        const int props = readInt(false) + readInt(false);
        for (int i = 0; i < props; ++i) {
            const int type = readInt(false);
            sum += static_cast<size_t>(readInt(false) + readByte());
            // Cases are grouped by payload shape. An unlisted type consumes no payload and every
            // later read would be out of step, so a new property type in builderBenchDocument
            // needs a case here.
            switch (type) {
                case 0:
                case 1:
                case 4:
                    sum += static_cast<size_t>(readFloat() + readFloat() + readInt(false));
                    break;
                case 5:
                    sum += static_cast<size_t>(readFloat());
                    break;
                case 6:
                    sum += static_cast<size_t>(readInt(true));
                    break;
                case 10:
                    sum += static_cast<size_t>(readInt(false) + readInt(false));
                    break;
                default:
                    break;
            }
        }
        const int children = readInt(false);
        // Children follow their parent's properties directly, so recursion visits the records in
        // the order they are stored.
        for (int i = 0; i < children; ++i) sum += node();
        return sum;
    }
};

void builderBenchSetUp() {
    // Benchmark functions can be entered many times; the flag keeps the search path from being
    // added again on each entry.
    static bool done = false;
    if (done) return;
    done = true;
    gl::install(gl::nullTable());
    Director::getInstance();
    FileUtils::getInstance()->addSearchPath(std::string(CAIRN_SOURCE_DIR) + "/tests/fixtures/builder/", true);
}

double builderBenchLoadNs(const std::shared_ptr<Data>& data, int rounds) {
    double total = 0;
    for (int r = 0; r < rounds; ++r) {
        // A fresh reader per round, so no round benefits from what an earlier reader has kept.
        // Creating and releasing it, and clearing the pool, stay outside the timed load.
        auto* reader = new CCBReader(scenebuilder::NodeLoaderLibrary::getInstance());
        total += builderBenchNs([&] { benchmark::DoNotOptimize(reader->loadFromData(data, nullptr, Size(480, 320))); });
        reader->release();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    return total / rounds;
}

void BM_BuilderLoad2000Nodes(benchmark::State& state) {
    builderBenchSetUp();
    const auto data = builderBenchData(builderBenchDocument(2000, false, false));
    double decode = 0;
    constexpr int kWalks = 20;
    // Averages 20 walks over the same bytes that the loads use. The walker is created and released
    // outside the timed call, as the reader is.
    for (int r = 0; r < kWalks; ++r) {
        auto* walk = new BuilderBenchWalk();
        decode += builderBenchNs([&] { benchmark::DoNotOptimize(walk->walk(data)); });
        walk->release();
    }
    decode /= kWalks;
    double total = 0;
    // One round per iteration, so the returned mean is the time of that single load. The
    // framework's own time also covers making the reader and tearing down.
    for (auto _ : state) total += builderBenchLoadNs(data, 1);
    const double perLoad = total / static_cast<double>(state.iterations());
    state.counters["ms_per_load"] = perLoad / 1e6;
    state.counters["vs_decode"] = perLoad / decode;
}
BENCHMARK(BM_BuilderLoad2000Nodes)->Unit(benchmark::kMillisecond);

void BM_BuilderLoad200SpritesFromASheet(benchmark::State& state) {
    builderBenchSetUp();
    // Both documents hold 200 sprite records with identical values; the second adds one display
    // frame property to each. The ratio therefore shows what the frames cost, including the sheet.
    const auto plain = builderBenchData(builderBenchDocument(200, true, false));
    const auto framed = builderBenchData(builderBenchDocument(200, true, true));
    const double without = builderBenchLoadNs(plain, 20);
    double total = 0;
    for (auto _ : state) total += builderBenchLoadNs(framed, 1);
    const double perLoad = total / static_cast<double>(state.iterations());
    state.counters["ms_per_load"] = perLoad / 1e6;
    state.counters["vs_no_frames"] = perLoad / without;
}
BENCHMARK(BM_BuilderLoad200SpritesFromASheet)->Unit(benchmark::kMillisecond);

}  // namespace
