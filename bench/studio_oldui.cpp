// Old UI files: a 1,000-widget file (four panels of 250 plain widgets, the
// common keys each) read by GUIReader from JSON and from the compact tree,
// against the same widgets built by direct calls ("vs_direct"). The JSON
// getters search an object's members one by one and the compact path
// compares each key against the list of known keys, so both grow with the
// number of keys a widget carries. The GL table does nothing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "editor-support/studio/ObjectFactory.h"
#include "editor-support/studio/loaders/GUIReader.h"
#include "editor-support/studio/readers/WidgetReader.h"
#include "files/FileUtils.h"
#include "platform/GL.h"
#include "ui/Layout.h"
#include "ui/Widget.h"
#include "view/GLView.h"

using namespace cairn;

namespace {

constexpr int kGroups = 4;
constexpr int kPerGroup = 250;

// end() drops a reference to the view itself. The other overrides replace a real window: GL
// reports ready, and swaps and keyboard requests do nothing.
class OldUiBenchView : public GLView {
public:
    void end() override { release(); }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
};

Ref* benchWidget() { return ui::Widget::create(); }

// The values of make_oldui_fixtures.py's bench_widget.
std::string widgetJson(int i) {
    // Widget 257 gets tag 257, actiontag 1257, touchAble false, position (70, 50), rotation 257
    // and ZOrder 5. Text added here must still fit the buffer: snprintf cuts off the rest, which
    // would leave broken JSON.
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  R"({"classname": "BenchWidget", "options": {"ignoreSize": false, "sizeType": 0, "positionType": 0,)"
                  R"( "sizePercentX": 0, "sizePercentY": 0, "positionPercentX": 0, "positionPercentY": 0,)"
                  R"( "width": 40, "height": 20, "tag": %d, "actiontag": %d, "touchAble": %s, "name": "w%d",)"
                  R"( "x": %d, "y": %d, "scaleX": 1.5, "scaleY": 0.5, "rotation": %d, "visible": true,)"
                  R"( "ZOrder": %d}})",
                  i, 1000 + i, i % 2 == 0 ? "true" : "false", i, i % 50 * 10, i / 50 * 10, i % 360, i % 7);
    return buf;
}

std::string fileJson() {
    std::string s = R"({"version": "1.6.0.0", "designWidth": 480, "designHeight": 320, "widgetTree": )"
                    R"({"classname": "Panel", "options": {"name": "root"}, "children": [)";
    for (int g = 0; g < kGroups; ++g) {
        s += g ? "," : "";
        s += R"({"classname": "Panel", "options": {"name": "group)" + std::to_string(g) + R"("}, "children": [)";
        // The index runs from 0 to 999 across the groups, numbered the same way as in directTree.
        for (int k = 0; k < kPerGroup; ++k) s += (k ? "," : "") + widgetJson(g * kPerGroup + k);
        s += "]}";
    }
    return s + "]}}";
}

// Must set the same values as widgetJson, or vs_direct would compare different work. Positions
// form a grid of 50 columns and 20 rows, 10 units apart.
void configure(ui::Widget* w, int i) {
    w->ignoreContentAdaptWithSize(false);
    w->setSizeType(ui::Widget::SizeType::ABSOLUTE);
    w->setPositionType(ui::Widget::PositionType::ABSOLUTE);
    w->setSizePercent(Vec2(0, 0));
    w->setPositionPercent(Vec2(0, 0));
    w->setContentSize(Size(40, 20));
    w->setTag(i);
    w->setActionTag(1000 + i);
    w->setTouchEnabled(i % 2 == 0);
    w->setName("w" + std::to_string(i));
    w->setPosition(Vec2(float(i % 50 * 10), float(i / 50 * 10)));
    w->setScaleX(1.5f);
    w->setScaleY(0.5f);
    w->setRotation(float(i % 360));
    w->setVisible(true);
    w->setLocalZOrder(i % 7);
}

ui::Widget* directTree() {
    ui::Layout* root = ui::Layout::create();
    root->setName("root");
    for (int g = 0; g < kGroups; ++g) {
        ui::Layout* group = ui::Layout::create();
        group->setName("group" + std::to_string(g));
        for (int k = 0; k < kPerGroup; ++k) {
            ui::Widget* w = ui::Widget::create();
            configure(w, g * kPerGroup + k);
            group->addChild(w);
        }
        root->addChild(group);
    }
    root->setContentSize(Size(480, 320));
    return root;
}

struct OldUiBenchWorld {
    std::string jsonPath;
    std::string compactPath;
    OldUiBenchWorld() {
        // The GL table goes in first, before a view or widget exists that could call GL.
        gl::install(gl::nullTable());
        Director* director = Director::getInstance();
        auto* view = new OldUiBenchView();
        view->setFrameSize(960, 640);
        view->setDesignResolutionSize(960, 640, ResolutionPolicy::STRETCH);
        director->setOpenGLView(view);
        // Gives up the reference that came with new; from here the view lives on references held
        // elsewhere.
        view->release();
        studio::GUIReader::getInstance();
        // The name must equal the classname written by widgetJson. The reader is registered under
        // the same name with "Reader" appended.
        ObjectFactory::getInstance()->registerType(ObjectFactory::TypeEntry("BenchWidget", &benchWidget));
        ObjectFactory::getInstance()->registerType(
            ObjectFactory::TypeEntry("BenchWidgetReader", &studio::WidgetReader::createInstance));
        jsonPath = FileUtils::getInstance()->getWritablePath() + "bench_oldui_1000.json";
        FileUtils::getInstance()->writeStringToFile(fileJson(), jsonPath);
        // This file is read from the source tree and not generated here, so a change to widgetJson
        // or the group sizes does not reach it, whereas the JSON file is rewritten on each run.
        compactPath = std::string(CAIRN_SOURCE_DIR) + "/tests/fixtures/studio/ui/bench_1000.compact";
    }
};

// Setup runs on the first call. The benchmarks call this ahead of their loops, which keeps the
// setup out of the timings.
OldUiBenchWorld& world() {
    static OldUiBenchWorld w;
    return w;
}

// Thread CPU time: the machine is shared, and wall time would count the
// waits for a core into either side of the ratio.
double threadNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// Mean thread time of f alone. The pool is cleared after the clock is read, so that work stays out
// of the result and out of the ratio. The benchmark's own time column does include it, because the
// state loop surrounds this whole function.
template <class F>
double timedNs(F&& f, int rounds) {
    double total = 0;
    for (int r = 0; r < rounds; ++r) {
        const double start = threadNs();
        benchmark::DoNotOptimize(f());
        total += threadNs() - start;
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    return total / rounds;
}

ui::Widget* loadJson() { return studio::GUIReader::getInstance()->widgetFromJsonFile(world().jsonPath.c_str()); }

ui::Widget* loadCompact() {
    return studio::GUIReader::getInstance()->widgetFromBinaryFile(world().compactPath.c_str());
}

// n must not be null. A complete load counts 1,005: the root, four panels and 1,000 plain widgets.
int countWidgets(Node* n) {
    int count = dynamic_cast<ui::Widget*>(n) ? 1 : 0;
    for (Node* c : n->getChildren()) count += countWidgets(c);
    return count;
}

void BM_OldUiDirectCalls(benchmark::State& state) {
    world();
    for (auto _ : state) benchmark::DoNotOptimize(timedNs(directTree, 1));
}
BENCHMARK(BM_OldUiDirectCalls)->Unit(benchmark::kMillisecond);

template <ui::Widget* (*Load)()>
void oldUiLoad(benchmark::State& state) {
    world();
    // The baseline is averaged over 20 rounds before the loop. If it is 2 ms and 10 loads take 40
    // ms in total, vs_direct is 2.
    const double direct = timedNs(directTree, 20);
    double total = 0;
    for (auto _ : state) total += timedNs(Load, 1);
    // One more load, outside the timed loop, to show that the file was really read; a null result
    // reports 0. Counting must come before the pool is cleared, since that may free the tree.
    ui::Widget* check = Load();
    state.counters["widgets"] = check ? countWidgets(check) : 0;
    PoolManager::getInstance()->getCurrentPool()->clear();
    state.counters["vs_direct"] = total / double(state.iterations()) / direct;
}

void BM_OldUiJson(benchmark::State& state) { oldUiLoad<loadJson>(state); }
BENCHMARK(BM_OldUiJson)->Unit(benchmark::kMillisecond);

void BM_OldUiCompact(benchmark::State& state) { oldUiLoad<loadCompact>(state); }
BENCHMARK(BM_OldUiCompact)->Unit(benchmark::kMillisecond);

}  // namespace
