// Studio scenes: createNode of a 2,000-entry .csb (plain nodes and widgets)
// against the same tree built by direct calls ("vs_direct"), the verified
// load against the build alone on an unverified tree ("vs_unverified"), and
// the allocations per entry of a load ("allocs_per_entry"), counted by the
// global operator new of this program; action timelines, the tile-map GID
// check and the editor-document conversion at the end. The GL table does
// nothing.
#include <benchmark/benchmark.h>
#include <flatbuffers/flatbuffers.h>
#include <tinyxml2.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "actions/ActionInterval.h"
#include "base/AutoreleasePool.h"
#include "base/Data.h"
#include "director/Director.h"
#include "editor-support/studio/csb_generated.h"
#include "editor-support/studio/loaders/CSLoader.h"
#include "editor-support/studio/loaders/CsdToBinaryConverter.h"
#include "editor-support/studio/readers/GameMapReader.h"
#include "editor-support/studio/timeline/ActionTimeline.h"
#include "editor-support/studio/timeline/ComExtensionData.h"
#include "files/FileUtils.h"
#include "platform/GL.h"
#include "scene2d/Node.h"
#include "text/Label.h"
#include "tilemaps/TMXMapInfo.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/LayoutComponent.h"
#include "ui/Widget.h"
#include "view/GLView.h"

namespace {
// Times studio loading and its neighbours, each against a simpler way to do the same work, and
// reports the ratios as counters. The replaced operator new feeds this counter, which benchmarks
// read before and after a piece of work to get its allocations. Scene buffers are generated in
// memory, and hand-written builders make the comparable trees. Shared setup sits in function-local
// statics: world() has to be called before anything that needs GL, the director or the scene, and
// timelineWorld() calls it itself. Most loops keep their own clock and clear the autorelease pool
// after stopping it, so freeing a tree stays out of the ratios.
std::atomic<long> g_studioBenchAllocations{0};
}

// Kept out of line: inlined, the compiler would pair malloc and free with the
// new and delete expressions at the call sites and warn about a mismatch.
__attribute__((noinline)) void* operator new(std::size_t size) {
    // Relaxed order is enough for a plain tally that guards no other data. Only requests are
    // counted, never frees, so a difference of two readings is the number of allocations made in
    // between, not the memory held.
    g_studioBenchAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure here, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Forwards to the single form, so an array counts once, and its memory comes from malloc as the
// deletes below expect.
__attribute__((noinline)) void* operator new[](std::size_t size) { return operator new(size); }
__attribute__((noinline)) void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    g_studioBenchAllocations.fetch_add(1, std::memory_order_relaxed);
    // This form reports failure as null instead of throwing; the request is counted either way.
    return std::malloc(size ? size : 1);
}
__attribute__((noinline)) void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
// All the deletes end in free because all the news above end in malloc; changing the allocator on
// one side alone would break the pairing.
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

using namespace cairn;

namespace {

class StudioBenchView : public GLView {
public:
    // There is no window or context to close, so ending the view only drops a reference.
    void end() override { release(); }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
};

// 40 groups under the root, each a plain node holding 24 plain nodes and 25
// widgets: 2,000 entries below the root, every one with full options and a
// layout component.
constexpr int kGroups = 40;
// k runs from 0 to 48, and even k makes a plain node, odd k a widget: 25 plain nodes and 24
// widgets a group, 960 widgets in the scene. kEntries adds the group itself, 40 * 50 = 2000, and
// leaves out the root.
constexpr int kPerGroup = 49;
constexpr int kEntries = kGroups * (kPerGroup + 1);

// Everything an entry holds follows from i, so configure() can repeat it by hand: i = 250 gives
// the name n250 and the position (50, 28). The colour is written alpha first, and the layout
// margins are left, right, top, bottom. A change here needs the same change in configure(), or
// vs_direct compares different work.
flatbuffers::Offset<CSBOptionsTable> options(flatbuffers::FlatBufferBuilder& b, int i) {
    auto layout = CreateCSBLayoutComponentTableDirect(b, false, false, 0, 0, false, false, 0, 0, false, false,
                                                      "LeftEdge", "TopEdge", 1, 2, 3, 4);
    const CSBVec2 skew(0, 0), position(float(i % 100), float(i % 37)), scale(1, 1), anchor(0.5f, 0.5f);
    const CSBColor color(255, 200, 100, 50);
    const CSBSize size(32, 16);
    const std::string name = "n" + std::to_string(i);
    auto o = CreateCSBNodeOptionsTableDirect(b, name.c_str(), i, &skew, 0, true, 255, i, &position, &scale, &anchor,
                                             &color, &size, false, false, false, false, "", "user", "", "", layout);
    // Only the type of the offset changes, not its value: the node tree's options field is
    // declared as CSBOptionsData, while the table stored there depends on the entry's class name.
    return CreateCSBOptionsTable(b, flatbuffers::Offset<CSBOptionsData>(o.o));
}

// FlatBuffers needs children finished before the table that refers to them starts, so the tree is
// written from the leaves up. The numbers follow that order: group 0 has children 0 to 48 and is
// itself 49, group 1 starts at 50, and the root is 2000.
Data sceneBuffer() {
    flatbuffers::FlatBufferBuilder b;
    std::vector<flatbuffers::Offset<CSBNodeTreeTable>> groups;
    int i = 0;
    for (int g = 0; g < kGroups; ++g) {
        std::vector<flatbuffers::Offset<CSBNodeTreeTable>> kids;
        for (int k = 0; k < kPerGroup; ++k, ++i)
            kids.push_back(CreateCSBNodeTreeTableDirect(b, k % 2 ? "Widget" : "Node", nullptr, options(b, i)));
        groups.push_back(CreateCSBNodeTreeTableDirect(b, "Node", &kids, options(b, i++)));
    }
    auto root = CreateCSBNodeTreeTableDirect(b, "Node", &groups, options(b, i));
    b.Finish(CreateCSBRootTable(b, 0, 0, 0, root));
    Data d;
    // The bytes belong to the builder, which dies on return, so they are copied out first.
    d.copy(b.GetBufferPointer(), static_cast<int64_t>(b.GetSize()));
    return d;
}

// What the readers do for one entry, written out by hand.
void configure(Node* n, int i) {
    n->setName("n" + std::to_string(i));
    n->setPosition(Vec2(float(i % 100), float(i % 37)));
    n->setContentSize(Size(32, 16));
    n->setColor(Color3B(200, 100, 50));
    n->setTag(i);
    // Stands for the "user" string and the action tag that options() writes into each entry.
    auto* com = studio::ComExtensionData::create();
    com->setCustomProperty("user");
    com->setActionTag(i);
    n->addComponent(com);
    n->setCascadeColorEnabled(true);
    n->setCascadeOpacityEnabled(true);
    // The edges and margins below mirror the layout table in options(): left 1, right 2, top 3,
    // bottom 4.
    auto* lc = ui::LayoutComponent::bindLayoutComponent(n);
    lc->setHorizontalEdge(ui::LayoutComponent::HorizontalEdge::Left);
    lc->setVerticalEdge(ui::LayoutComponent::VerticalEdge::Top);
    lc->setTopMargin(3);
    lc->setBottomMargin(4);
    lc->setLeftMargin(1);
    lc->setRightMargin(2);
}

// Numbers the nodes in the order sceneBuffer() does, children before their group and the root
// last, so node i gets the same values in both trees. The root comes back without an extra retain,
// so callers must finish with it before they clear the pool.
Node* directTree() {
    int i = 0;
    Node* root = Node::create();
    for (int g = 0; g < kGroups; ++g) {
        // The growth of this vector falls inside the measured work, so the direct tree's time and
        // allocation count include it.
        std::vector<Node*> kids;
        for (int k = 0; k < kPerGroup; ++k, ++i) {
            Node* n = k % 2 ? ui::Widget::create() : Node::create();
            configure(n, i);
            kids.push_back(n);
        }
        Node* group = Node::create();
        configure(group, i++);
        for (Node* k : kids) group->addChild(k);
        root->addChild(group);
    }
    configure(root, i);
    return root;
}

struct StudioBenchWorld {
    Data scene;
    StudioBenchWorld() {
        gl::install(gl::nullTable());
        Director* director = Director::getInstance();
        auto* view = new StudioBenchView();
        view->setFrameSize(960, 640);
        view->setDesignResolutionSize(960, 640, ResolutionPolicy::STRETCH);
        director->setOpenGLView(view);
        view->release();
        // Creates the loader singleton now, so that its setup does not land in the first timed
        // load.
        CSLoader::getInstance();
        scene = sceneBuffer();
    }
};

// Built on the first call and kept for the process. Benchmarks call it ahead of their loops so
// that the setup is never part of a measurement.
StudioBenchWorld& world() {
    static StudioBenchWorld w;
    return w;
}

// Returns the mean time of a call of f in nanoseconds. f has to return a value, which is handed to
// DoNotOptimize so the call cannot be dropped, and rounds must be above zero because it divides
// the sum.
template <class F>
double timedNs(F&& f, int rounds) {
    double total = 0;
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(f());
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        // Frees what f left in the pool, after the clock has been read, so only building is timed
        // and each round starts with an empty pool.
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    return total / rounds;
}

Node* loadVerified() { return CSLoader::createNode(world().scene); }

// GetRoot only follows the root offset and checks nothing, so this is the building work alone. It
// relies on the buffer being well formed, which holds because sceneBuffer() made it in this
// process.
Node* buildUnverified() {
    const auto* root = flatbuffers::GetRoot<CSBRootTable>(world().scene.getBytes());
    return CSLoader::getInstance()->nodeWithFlatBuffers(root->nodeTree());
}

// Counts n itself and everything below it, so directTree() would give 2001. n must not be null;
// callers test the load's result first.
int countNodes(Node* n) {
    int count = 1;
    for (Node* c : n->getChildren()) count += countNodes(c);
    return count;
}

int countWidgets(Node* n) {
    // The cast also matches classes derived from Widget, so buttons and image views are counted as
    // well.
    int count = dynamic_cast<ui::Widget*>(n) ? 1 : 0;
    for (Node* c : n->getChildren()) count += countWidgets(c);
    return count;
}

void BM_DirectCalls(benchmark::State& state) {
    world();
    // The time Google Benchmark prints for this loop includes the pool clear inside timedNs, so it
    // covers building and freeing; the baselines taken through timedNs's return value cover
    // building only.
    for (auto _ : state) benchmark::DoNotOptimize(timedNs(directTree, 1));
}
BENCHMARK(BM_DirectCalls)->Unit(benchmark::kMillisecond);

void BM_CreateNodeCsb(benchmark::State& state) {
    world();
    // Both baselines are taken in the same call as the loads they are compared with, each as a
    // mean of five rounds.
    const double direct = timedNs(directTree, 5);
    const double unverified = timedNs(buildUnverified, 5);
    double total = 0;
    long allocations = 0;
    for (auto _ : state) {
        const long before = g_studioBenchAllocations.load(std::memory_order_relaxed);
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(loadVerified());
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        // Read before the pool is cleared and with nothing but the load in between, so the
        // difference belongs to createNode alone.
        allocations += g_studioBenchAllocations.load(std::memory_order_relaxed) - before;
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    const double perLoad = total / double(state.iterations());
    // One more load, outside the timing and the tally, to show that the whole tree was built; a
    // failed load reports 0 for both counts.
    Node* check = loadVerified();
    state.counters["nodes"] = check ? countNodes(check) : 0;
    state.counters["widgets"] = check ? countWidgets(check) : 0;
    PoolManager::getInstance()->getCurrentPool()->clear();
    state.counters["vs_direct"] = perLoad / direct;
    state.counters["vs_unverified"] = perLoad / unverified;
    // The root is an entry too, so the divisor is 2001.
    state.counters["allocs_per_entry"] = double(allocations) / double(state.iterations()) / (kEntries + 1);
}
BENCHMARK(BM_CreateNodeCsb)->Unit(benchmark::kMillisecond);

// Gives the hand-built tree's allocations per entry, the figure to hold beside the one from
// BM_CreateNodeCsb. It uses the same divisor and clears the pool only after the count is read.
void BM_DirectCallAllocations(benchmark::State& state) {
    world();
    long allocations = 0;
    for (auto _ : state) {
        const long before = g_studioBenchAllocations.load(std::memory_order_relaxed);
        benchmark::DoNotOptimize(directTree());
        allocations += g_studioBenchAllocations.load(std::memory_order_relaxed) - before;
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    state.counters["allocs_per_entry"] = double(allocations) / double(state.iterations()) / (kEntries + 1);
}
BENCHMARK(BM_DirectCallAllocations)->Unit(benchmark::kMillisecond);

}  // namespace

// ---- action timelines
// One frame of 200 timeline actions of 20 position timelines each, stepped
// by hand at 1/60 s, against 4,000 plain move actions moving the same nodes
// ("vs_interval"), and the allocations per frame of the timelines
// ("allocs_per_frame"; no callbacks are installed, so none are expected).
namespace {

constexpr int kTimelineActions = 200;
constexpr int kTimelinesPerAction = 20;

// Holds 200 roots with 20 children each and two sets of actions over the same 4,000 children.
// Roots and actions are retained because the constructor ends by clearing the pool; movers holds
// bare pointers, which stay valid as long as the retained roots keep their children.
struct TimelineBenchWorld {
    std::vector<Node*> roots;
    std::vector<studio::timeline::ActionTimeline*> actions;
    std::vector<Node*> movers;
    std::vector<ActionInterval*> moves;

    TimelineBenchWorld() {
        world();
        for (int a = 0; a < kTimelineActions; ++a) {
            Node* root = Node::create();
            root->retain();
            auto* action = studio::timeline::ActionTimeline::create();
            action->retain();
            action->setDuration(60);
            for (int t = 0; t < kTimelinesPerAction; ++t) {
                Node* child = Node::create();
                // The tag pairs a child with its timeline: child t and timeline t of one action
                // carry the same number. Tags repeat from root to root, which works because an
                // action is started on its own root.
                studio::attachComExtensionData(child, "", t);
                root->addChild(child);
                auto* timeline = studio::timeline::Timeline::create();
                timeline->setActionTag(t);
                for (unsigned int index : {0u, 30u, 60u}) {
                    auto* frame = studio::timeline::PositionFrame::create();
                    frame->setFrameIndex(index);
                    // Child 3 gets x = 3, 33 and 63 at frames 0, 30 and 60, so its position
                    // changes between any two keys and a step always has something to interpolate.
                    frame->setPosition(Vec2(float(index + t), float(a)));
                    timeline->addFrame(frame);
                }
                action->addTimeline(timeline);
                movers.push_back(child);
            }
            // Started only once the timelines and the tagged children are in place. Playback loops
            // over frames 0 to 60, so the action never runs out however many iterations are asked
            // for.
            action->startWithTarget(root);
            action->gotoFrameAndPlay(0, 60, true);
            roots.push_back(root);
            actions.push_back(action);
        }
        // The same nodes moved by plain actions that never finish here.
        for (Node* n : movers) {
            // A million seconds is 60 million steps of 1/60 s, so the moves stay in progress for
            // the whole benchmark.
            ActionInterval* move = MoveTo::create(1e6f, Vec2(1000, 1000));
            move->retain();
            move->startWithTarget(n);
            moves.push_back(move);
        }
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    void stepTimelines() {
        // 200 calls, each driving 20 timelines, against 4,000 separate calls in stepMoves(): the
        // same number of nodes moved per frame.
        for (auto* action : actions) action->step(1 / 60.0f);
    }
    void stepMoves() {
        for (ActionInterval* move : moves) move->step(1 / 60.0f);
    }
};

TimelineBenchWorld& timelineWorld() {
    static TimelineBenchWorld w;
    return w;
}

void BM_TimelineStep(benchmark::State& state) {
    TimelineBenchWorld& w = timelineWorld();
    // The baseline runs frame by frame beside the timelines, so both see the
    // same load on a shared machine.
    double total = 0;
    double baseline = 0;
    long allocations = 0;
    for (auto _ : state) {
        const long before = g_studioBenchAllocations.load(std::memory_order_relaxed);
        const auto start = std::chrono::steady_clock::now();
        w.stepTimelines();
        const auto middle = std::chrono::steady_clock::now();
        // Read before the baseline runs, so allocations made by the move actions are not charged
        // to the timelines.
        allocations += g_studioBenchAllocations.load(std::memory_order_relaxed) - before;
        // Pausing keeps the baseline out of the time Google Benchmark prints; the ratio rests on
        // the clock readings taken here.
        state.PauseTiming();
        const auto baseStart = std::chrono::steady_clock::now();
        w.stepMoves();
        baseline += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - baseStart).count();
        state.ResumeTiming();
        total += std::chrono::duration<double, std::nano>(middle - start).count();
    }
    // Both sums cover the same number of frames, so they can be divided without averaging first.
    state.counters["vs_interval"] = total / baseline;
    state.counters["allocs_per_frame"] = double(allocations) / double(state.iterations());
}
BENCHMARK(BM_TimelineStep)->Unit(benchmark::kMicrosecond);

}  // namespace

// Widget readers: createNode of 2,000 buttons and image views from a .csb
// against the same widgets built by direct calls ("vs_direct"), and the
// resource check of the readers, isFileExist over 500 names with ten search
// paths against one ("vs_one_path").
namespace {

// An absolute path built once, so making the string is not part of each widget's cost and the
// search paths play no part in finding the file.
const std::string& studioBenchTexture() {
    static const std::string path = std::string(CAIRN_SOURCE_DIR) + "/tests/fixtures/studio/readers/normal.png";
    return path;
}

// Here a group holds 50 entries, odd k a button and even k an image view, which makes 2,000
// widgets, 1,000 of each. Widgets are numbered from 0; groups take -1 to -40 and the root -100, so
// no tag is used twice.
Data widgetSceneBuffer() {
    flatbuffers::FlatBufferBuilder b;
    std::vector<flatbuffers::Offset<CSBNodeTreeTable>> groups;
    const CSBColor white(255, 255, 255, 255);
    const CSBCapInsets insets(0, 0, 0, 0);
    const CSBSize size(0, 0);
    int i = 0;
    for (int g = 0; g < kGroups; ++g) {
        std::vector<flatbuffers::Offset<CSBNodeTreeTable>> kids;
        for (int k = 0; k < kPerGroup + 1; ++k, ++i) {
            const std::string name = "w" + std::to_string(i);
            const CSBVec2 skew(0, 0), position(float(i % 100), float(i % 37)), scale(1, 1), anchor(0.5f, 0.5f);
            const CSBSize widgetSize(32, 16);
            auto common = CreateCSBNodeOptionsTableDirect(b, name.c_str(), i, &skew, 0, true, 255, i, &position, &scale,
                                                          &anchor, &white, &widgetSize);
            auto texture = CreateCSBResourceDataDirect(b, studioBenchTexture().c_str(), "", 0);
            // Buttons and image views have different table types, so the offset is kept as a plain
            // Table until it is stored. Inside this loop the name hides the options() function,
            // which the group and root lines further down call.
            flatbuffers::Offset<flatbuffers::Table> options;
            if (k % 2) {
                // One empty resource serves three fields of the button; a finished table can be
                // referred to more than once.
                auto empty = CreateCSBResourceDataDirect(b, "", "", 0);
                options = flatbuffers::Offset<flatbuffers::Table>(
                    CreateCSBButtonOptionsTableDirect(b, common, texture, empty, empty, empty, "Go", "", 14, &white,
                                                      &insets, &size)
                        .o);
            } else {
                options = flatbuffers::Offset<flatbuffers::Table>(
                    CreateCSBImageViewOptionsTable(b, common, texture, &insets, &size).o);
            }
            // The class name and the table type are picked by the same test on k. They have to
            // agree, because the name is what tells a reader how to interpret the untyped options.
            kids.push_back(
                CreateCSBNodeTreeTableDirect(b, k % 2 ? "Button" : "ImageView", nullptr,
                                             CreateCSBOptionsTable(b, flatbuffers::Offset<CSBOptionsData>(options.o))));
        }
        // Groups go through the full node options, layout component included, unlike the widgets,
        // whose options leave the trailing fields at their defaults.
        groups.push_back(CreateCSBNodeTreeTableDirect(b, "Node", &kids, options(b, -1 - g)));
    }
    auto root = CreateCSBNodeTreeTableDirect(b, "Node", &groups, options(b, -100));
    b.Finish(CreateCSBRootTable(b, 0, 0, 0, root));
    Data d;
    d.copy(b.GetBufferPointer(), static_cast<int64_t>(b.GetSize()));
    return d;
}

void configureWidget(ui::Widget* w, int i) {
    w->setName("w" + std::to_string(i));
    w->setPosition(Vec2(float(i % 100), float(i % 37)));
    w->setAnchorPoint(Vec2(0.5f, 0.5f));
    w->setTag(i);
    w->setActionTag(i);
    // Switched off before the size is set, so that the widget keeps 32 by 16 rather than the size
    // of its texture.
    w->ignoreContentAdaptWithSize(false);
    w->setContentSize(Size(32, 16));
}

// Mirrors the widget scene in shape and numbering. Only the 2,000 widgets are configured; the 40
// groups and the root stay bare nodes.
Node* directWidgetTree() {
    Node* root = Node::create();
    int i = 0;
    for (int g = 0; g < kGroups; ++g) {
        Node* group = Node::create();
        for (int k = 0; k < kPerGroup + 1; ++k, ++i) {
            ui::Widget* w = nullptr;
            if (k % 2) {
                auto* button = ui::Button::create();
                button->loadTextureNormal(studioBenchTexture());
                button->setTitleText("Go");
                button->setTitleColor(Color3B(255, 255, 255));
                button->setTitleFontSize(14);
                button->setTitleFontName("");
                // The reader's size steps lay the title out at once; a
                // button built by hand pays for it at its first frame.
                if (Label* title = button->getTitleRenderer()) benchmark::DoNotOptimize(title->getContentSize());
                w = button;
            } else {
                auto* image = ui::ImageView::create();
                image->loadTexture(studioBenchTexture());
                w = image;
            }
            configureWidget(w, i);
            group->addChild(w);
        }
        root->addChild(group);
    }
    return root;
}

void BM_CreateNodeWidgetReadersCsb(benchmark::State& state) {
    world();
    // Static, so repeated calls by Google Benchmark reuse one buffer, and the lambda can use it
    // without a capture.
    static const Data scene = widgetSceneBuffer();
    auto load = [] { return CSLoader::createNode(scene); };
    timedNs(load, 1);  // the texture enters the cache once, as in a game
    const double direct = timedNs(directWidgetTree, 5);
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(load());
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    Node* check = load();
    state.counters["widgets"] = check ? countWidgets(check) : 0;
    PoolManager::getInstance()->getCurrentPool()->clear();
    state.counters["vs_direct"] = total / double(state.iterations()) / direct;
}
BENCHMARK(BM_CreateNodeWidgetReadersCsb)->Unit(benchmark::kMillisecond);

// Times 500 lookups with the given number of search paths. The one real directory goes last, so a
// file that exists is found only after the other paths have failed: with ten paths, nine misses
// come first. With one path the loop adds none and only the real directory is left.
double studioBenchFileChecks(int searchPaths) {
    FileUtils* files = FileUtils::getInstance();
    std::vector<std::string> paths;
    for (int p = 0; p < searchPaths - 1; ++p) paths.push_back("/nonexistent/search" + std::to_string(p) + "/");
    paths.push_back(std::string(CAIRN_SOURCE_DIR) + "/tests/fixtures/studio/");
    files->setSearchPaths(paths);
    // Dropped before the clock starts, so answers remembered from the previous call do not shorten
    // this one.
    files->purgeCachedEntries();
    const auto start = std::chrono::steady_clock::now();
    int found = 0;
    // Every fifth name exists, always the same file, giving 100 hits; the other 400 names are all
    // different, so no miss can be answered from an earlier one.
    for (int i = 0; i < 500; ++i)
        found += files->isFileExist(i % 5 ? "readers/missing" + std::to_string(i) + ".png" : "readers/normal.png");
    benchmark::DoNotOptimize(found);
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

void BM_IsFileExistSearchPaths(benchmark::State& state) {
    world();
    // FileUtils is shared by the whole process, so the paths are put back after the loop for
    // whatever runs next.
    const std::vector<std::string> saved = FileUtils::getInstance()->getSearchPaths();
    double one = 0, ten = 0;
    for (auto _ : state) {
        // The two forms alternate, so a change in machine load touches both sums. A lookup whose
        // cost grew in step with the paths would bring the ratio towards ten.
        one += studioBenchFileChecks(1);
        ten += studioBenchFileChecks(10);
    }
    FileUtils::getInstance()->setSearchPaths(saved);
    state.counters["vs_one_path"] = ten / one;
}
BENCHMARK(BM_IsFileExistSearchPaths)->Unit(benchmark::kMillisecond);

// The tile-map reader's GID check on 5 layers of 256 x 256 tiles and 8
// tilesets, each layer's only tile in its last cell (the check reads every
// GID), against one plain pass summing the same GIDs ("vs_plain_pass").
void BM_GidCheck(benchmark::State& state) {
    constexpr uint32_t kSide = 256, kCells = kSide * kSide;
    TMXMapInfo info;
    for (int t = 0; t < 8; ++t) {
        auto* tileset = new TMXTilesetInfo();
        // The first GIDs are 1, 65, 129 and so on up to 449, so each tileset covers 64 numbers.
        tileset->_firstGid = 1 + 64 * t;
        info.getTilesets().pushBack(tileset);
        // The list keeps its own reference, so the one from new is given up here, and the layers
        // below do the same.
        tileset->release();
    }
    for (int l = 0; l < 5; ++l) {
        auto* layer = new TMXLayerInfo();
        layer->_name = "layer" + std::to_string(l);
        layer->_layerSize = Size(kSide, kSide);
        // Zeroed memory means empty cells, as GID 0 is no tile in TMX. The layer takes the array
        // over in adoptTiles, so it is not freed here.
        auto* tiles = static_cast<uint32_t*>(std::calloc(kCells, sizeof(uint32_t)));
        // The top bit is a TMX flip flag and not part of the tile number; without it the GID is
        // 65, the first one of the second tileset.
        tiles[kCells - 1] = 0x80000000u | 65;
        layer->adoptTiles(tiles, kCells);
        info.getLayers().pushBack(layer);
        layer->release();
    }
    double check = 0, plain = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        std::string bad;
        benchmark::DoNotOptimize(studio::GameMapReader::checkLayers(info, &bad));
        auto middle = std::chrono::steady_clock::now();
        // Needs 64 bits: five of these flagged GIDs add up to more than a 32-bit sum can hold.
        // This pass runs second, over tiles the check has just read.
        uint64_t sum = 0;
        for (const TMXLayerInfo* layer : info.getLayers())
            for (uint32_t i = 0; i < layer->_tileCount; ++i) sum += layer->_tiles[i];
        benchmark::DoNotOptimize(sum);
        auto end = std::chrono::steady_clock::now();
        check += std::chrono::duration<double, std::nano>(middle - start).count();
        plain += std::chrono::duration<double, std::nano>(end - middle).count();
    }
    state.counters["vs_plain_pass"] = check / plain;
}
BENCHMARK(BM_GidCheck)->Unit(benchmark::kMicrosecond);

// Converting an editor document of 2,000 sprites in 40 groups against the
// XML parse of the same text alone ("vs_parse").
std::string studioBenchCsd() {
    // Writes 40 groups of 49 sprites, 1,960 sprites and 2,000 nodes in all below the root. i
    // counts sprites only, so the names run from s0 to s1959, while groups are named by g and have
    // just a name and a type.
    std::string text = "<GameFile><PropertyGroup Version=\"3.10.0.0\" /><Content ctype=\"GameProjectContent\"><Content>"
                       "<ObjectData Name=\"root\" ctype=\"GameNodeObjectData\"><Children>";
    int i = 0;
    for (int g = 0; g < kGroups; ++g) {
        text += "<AbstractNodeData Name=\"g" + std::to_string(g) + "\" ctype=\"SingleNodeObjectData\"><Children>";
        for (int k = 0; k < kPerGroup; ++k, ++i)
            text += "<AbstractNodeData Name=\"s" + std::to_string(i) + "\" Tag=\"" + std::to_string(i) +
                    "\" ctype=\"SpriteObjectData\"><Size X=\"16\" Y=\"16\" /><Position X=\"" +
                    std::to_string(i % 100) + "\" Y=\"3\" /><Scale ScaleX=\"1\" ScaleY=\"1\" />"
                    "<AnchorPoint ScaleX=\"0.5\" ScaleY=\"0.5\" /><CColor A=\"255\" R=\"255\" G=\"255\" B=\"255\" />"
                    "<FileData Type=\"PlistSubImage\" Path=\"f.png\" Plist=\"sheet.plist\" />"
                    "<BlendFunc Src=\"1\" Dst=\"771\" /></AbstractNodeData>";
        text += "</Children></AbstractNodeData>";
    }
    return text + "</Children></ObjectData></Content></Content></GameFile>";
}

void BM_ConvertCsd(benchmark::State& state) {
    world();
    const std::string text = studioBenchCsd();
    studio::CsdToBinaryConverter* converter = studio::CsdToBinaryConverter::getInstance();
    double convert = 0, parse = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        auto builder = converter->createBufferFromCsdContent(text, "bench");
        auto middle = std::chrono::steady_clock::now();
        // Constructing the document counts towards the parse, but freeing it does not, since it
        // lives until the iteration ends, after the last clock reading.
        tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
        benchmark::DoNotOptimize(doc.Parse(text.c_str(), text.size()));
        auto end = std::chrono::steady_clock::now();
        // A conversion that returns null shows up as 0 bytes instead of stopping the run, so check
        // buffer_bytes before trusting the ratio.
        bytes = builder ? builder->GetSize() : 0;
        convert += std::chrono::duration<double, std::nano>(middle - start).count();
        parse += std::chrono::duration<double, std::nano>(end - middle).count();
    }
    state.counters["buffer_bytes"] = double(bytes);
    // The converter has to read the same text itself, so a value near 1 means that writing the
    // buffer adds little to the parse.
    state.counters["vs_parse"] = convert / parse;
}
BENCHMARK(BM_ConvertCsd)->Unit(benchmark::kMillisecond);

}  // namespace
