// CPU cost of one skeleton's frame (update and draw, on a GL table that does
// nothing) with 64 bones, 52 region slots and 15 two-bone IK constraints,
// against the same skeleton without its constraints. Reports ms per frame
// and the ratio to the unconstrained skeleton ("vs_no_constraints").
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "base/AutoreleasePool.h"
#include "core/Configuration.h"
#include "director/Director.h"
#include "scene2d/EventDispatcher.h"
#include "editor-support/spine/SkeletonAnimation.h"
#include "platform/GL.h"
#include "renderer/Renderer.h"
#include "view/GLView.h"

using namespace cairn;

namespace {

// Writes a skeleton as JSON text under /tmp, loads it through the spine runtime and steps it frame
// by frame, once with its IK list and once without. Each call of run builds a World, which sets up
// GL, view, director and skeleton in its constructor and takes them down in its destructor. The
// one value this code hands from run to run is g_unconstrainedSeconds: the plain form writes it
// and the IK form divides by it, so the plain form has to run first.
class BenchView : public GLView {
public:
    void end() override { release(); }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
};

// The root, 15 legs of upper, lower and target bones, and an 18-bone spine;
// the walk moves every target in a circle and turns the spine.
std::string skeletonJson(bool constraints) {
    std::string bones = R"({"name":"root"})", slots, skin, ik, anim;
    int count = 1;
    for (int i = 0; i < 15; ++i) {
        const std::string n = std::to_string(i);
        // Upper and lower bone are 20 long, so a leg reaches 40. Its target starts 25 across and
        // 15 up from the hip, about 29 away, and the walk takes it to 35 and 5, about 35 away, so
        // the solver has to bend the leg at either end.
        bones += R"(,{"name":"u)" + n + R"(","parent":"root","x":)" + std::to_string(i * 10) +
                 R"(,"length":20},{"name":"l)" + n + R"(","parent":"u)" + n + R"(","x":20,"length":20})" +
                 R"(,{"name":"t)" + n + R"(","parent":"root","x":)" + std::to_string(i * 10 + 25) + R"(,"y":15})";
        // Three bones a leg make 46 with the root, so the next loop adds s0 to s17 to reach 64.
        count += 3;
        ik += std::string(i ? "," : "") + R"({"name":"ik)" + n + R"(","order":)" + n + R"(,"bones":["u)" + n +
              R"(","l)" + n + R"("],"target":"t)" + n + R"("})";
        anim += std::string(i ? "," : "") + R"("t)" + n +
                R"(":{"translate":[{"time":0,"x":0,"y":0},{"time":0.5,"x":10,"y":-10},{"time":1,"x":0,"y":0}]})";
    }
    for (int i = 0; count < 64; ++i, ++count) {
        bones += R"(,{"name":"s)" + std::to_string(i) + R"(","parent":")" +
                 (i == 0 ? std::string("root") : "s" + std::to_string(i - 1)) + R"(","y":8,"rotation":2})";
        anim += R"(,"s)" + std::to_string(i) + R"(":{"rotate":[{"time":0,"angle":0},{"time":1,"angle":20}]})";
    }
    const char* const holders[] = {"u", "l"};
    for (int i = 0; i < 52; ++i) {
        const std::string n = "slot" + std::to_string(i);
        // Slots 0 to 29 go in pairs to the legs (slot 7 hangs on l3); 30 to 51 go to the spine,
        // where 48 to 51 wrap round to s0 to s3.
        const std::string bone = i < 30 ? holders[i % 2] + std::to_string(i / 2) : "s" + std::to_string((i - 30) % 18);
        slots += std::string(i ? "," : "") + R"({"name":")" + n + R"(","bone":")" + bone + R"(","attachment":"body"})";
        skin += std::string(i ? "," : "") + R"(")" + n + R"(":{"body":{"width":16,"height":16}})";
    }
    // The ik list is the only part left out; the target bones and their animation stay in both
    // forms, so the ratio shows the constraints alone.
    return R"({"bones":[)" + bones + R"(],"slots":[)" + slots + "]" + (constraints ? R"(,"ik":[)" + ik + "]" : "") +
           R"(,"skins":{"default":{)" + skin + R"(}},"animations":{"walk":{"bones":{)" + anim + "}}}}";
}

struct World {
    Director* director = nullptr;
    spine::SkeletonAnimation* skeleton = nullptr;

    explicit World(bool constraints) {
        gl::install(gl::nullTable());
        Configuration::getInstance()->gatherGPUInfo();
        director = Director::getInstance();
        auto* view = new BenchView();
        view->setFrameSize(960, 640);
        view->setDesignResolutionSize(960, 640, ResolutionPolicy::STRETCH);
        director->setOpenGLView(view);
        view->release();
        const std::string path = constraints ? "/tmp/cairn-bench-spine-ik.json" : "/tmp/cairn-bench-spine-free.json";
        if (FILE* f = std::fopen(path.c_str(), "w")) {
            const std::string text = skeletonJson(constraints);
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
        skeleton = spine::SkeletonAnimation::createWithJsonFile(
            path, std::string(CAIRN_SOURCE_DIR) + "/tests/fixtures/spine/hero.atlas");
        if (skeleton) {
            // Held before the pool is cleared below, so the skeleton outlives that clear; the
            // destructor gives this reference back.
            skeleton->retain();
            skeleton->play("walk", true);
        }
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    ~World() {
        // The skeleton goes first, before the director is told to end.
        if (skeleton) skeleton->release();
        director->end();
        director->mainLoop();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    void frame() {
        // Sixty updates make one loop of the one-second walk.
        skeleton->update(1.0f / 60);
        Renderer* renderer = director->getRenderer();
        skeleton->visit(renderer, Mat4::IDENTITY, 0);
        renderer->render();
        // No director loop runs here, so the after-draw event is sent by hand to whatever listens
        // for it.
        director->getEventDispatcher()->dispatchCustomEvent(Director::EVENT_AFTER_DRAW);
    }
};

// The unconstrained skeleton's time per frame, measured by its benchmark,
// which runs first.
double g_unconstrainedSeconds = 0;

void run(benchmark::State& state, bool constraints) {
    World world(constraints);
    if (!world.skeleton) {
        state.SkipWithError("the skeleton did not load");
        return;
    }
    // One frame before the clock starts keeps first-use work out of the average.
    world.frame();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) world.frame();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                           static_cast<double>(state.iterations());
    // Google Benchmark may call this several times with growing iteration counts; the last call's
    // figure stays.
    if (!constraints) g_unconstrainedSeconds = seconds;
    // 0 means there was no baseline, as when a filter picks the IK form alone; 30 us against 20 us
    // gives 1.5.
    state.counters["vs_no_constraints"] = g_unconstrainedSeconds > 0 ? seconds / g_unconstrainedSeconds : 0;
    state.counters["bones"] = static_cast<double>(world.skeleton->getSkeleton()->bones.size());
    state.counters["slots"] = static_cast<double>(world.skeleton->getSkeleton()->slots.size());
    state.counters["ik"] = static_cast<double>(world.skeleton->getSkeleton()->ikConstraints.size());
}

void BM_SkeletonWithoutConstraints(benchmark::State& state) { run(state, false); }
void BM_SkeletonWithIk(benchmark::State& state) { run(state, true); }

}  // namespace

BENCHMARK(BM_SkeletonWithoutConstraints)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SkeletonWithIk)->Unit(benchmark::kMicrosecond);
