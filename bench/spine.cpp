// CPU cost of a frame of 50 skeletons of 30 region slots each on a GL table
// that does nothing, plain and two-colour tinted, against 1,500 self-drawn
// sprites (the same number of quads). Reports ms per frame, the ratio to
// the sprites ("vs_sprites"), draw calls from the Renderer's counters and
// whether any pool grew after the first frame ("pool_growth", 0 expected).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "core/Configuration.h"
#include "director/Director.h"
#include "scene2d/EventDispatcher.h"
#include "editor-support/spine/SkeletonAnimation.h"
#include "editor-support/spine/SkeletonBatch.h"
#include "editor-support/spine/SkeletonTwoColorBatch.h"
#include "view/GLView.h"
#include "platform/GL.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "scene2d/Sprite.h"

using namespace cairn;

namespace {

// Stands in for a window: it always reports GL as ready and ignores buffer swaps, so the director
// can be set up with no display or context.
class SpineBenchView : public GLView {
public:
    // Drops a reference to the view itself, so the object may no longer exist once this returns.
    void end() override { release(); }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
};

// 30 slots on a chain of 10 bones, each with the fixture's "body" region,
// and an animation turning every bone.
std::string skeletonJson() {
    std::string bones = R"({"name":"root"})", slots, skin, anim;
    for (int i = 1; i <= 10; ++i) {
        // A raw literal ends at the parenthesis and quote, so the b before them is part of the
        // text. The first pass appends a bone named b1 with parent root, the second b2 with parent
        // b1, and so on down the chain.
        bones += R"(,{"name":"b)" + std::to_string(i) + R"(","parent":")" +
                 (i == 1 ? std::string("root") : "b" + std::to_string(i - 1)) + R"(","x":8,"rotation":5})";
        anim += std::string(i > 1 ? "," : "") + R"("b)" + std::to_string(i) +
                R"(":{"rotate":[{"time":0,"angle":0},{"time":1,"angle":30}]})";
    }
    for (int i = 0; i < 30; ++i) {
        std::string n = "s" + std::to_string(i);
        // The remainder deals the slots over b1 to b10, three to a bone: slots s0, s10 and s20 all
        // hang on b1. The attachment name here must match the key under the same slot in the skin.
        slots += std::string(i ? "," : "") + R"({"name":")" + n + R"(","bone":"b)" + std::to_string(i % 10 + 1) +
                 R"(","attachment":"body"})";
        skin += std::string(i ? "," : "") + R"(")" + n + R"(":{"body":{"width":16,"height":16}})";
    }
    return R"({"bones":[)" + bones + R"(],"slots":[)" + slots + R"(],"skins":{"default":{)" + skin +
           R"(}},"animations":{"turn":{"bones":{)" + anim + "}}}}";
}

// A scene of either sprites or skeletons, driven by hand through frame(). The two vectors hold
// plain pointers for quick access; the nodes are kept alive as children of root, so the pointers
// are valid only as long as root is.
struct SpineWorld {
    Director* director = nullptr;
    Node* root = nullptr;
    Texture2D* texture = nullptr;
    std::vector<spine::SkeletonAnimation*> skeletons;
    std::vector<Sprite*> sprites;

    explicit SpineWorld(int mode) {  // 0 sprites, 1 plain, 2 two-colour
        // The GL table goes in first, since the steps after it may already call GL.
        gl::install(gl::nullTable());
        Configuration::getInstance()->gatherGPUInfo();
        director = Director::getInstance();
        auto* view = new SpineBenchView();
        view->setFrameSize(960, 640);
        view->setDesignResolutionSize(960, 640, ResolutionPolicy::STRETCH);
        director->setOpenGLView(view);
        view->release();
        root = Node::create();
        // create() returns an autoreleased node; without this retain, clearing the pool at the end
        // of the constructor would destroy the whole scene.
        root->retain();
        if (mode == 0) {
            std::vector<unsigned char> pixels(64 * 64 * 4, 255);
            texture = new Texture2D();
            texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), Texture2D::PixelFormat::RGBA8888,
                                  64, 64, Size(64, 64));
            // 1,500 sprites match 50 skeletons of 30 slots, and all share one texture. The
            // remainders spread them over the 960 by 640 view: sprite 200 lands at (440, 40).
            for (int i = 0; i < 1500; ++i) {
                Sprite* s = Sprite::createWithTexture(texture, Rect(0, 0, 16, 16));
                s->setPosition(static_cast<float>(i * 7 % 960), static_cast<float>(i * 13 % 640));
                root->addChild(s);
                sprites.push_back(s);
            }
        } else {
            const std::string path = "/tmp/cairn-bench-spine.json";
            if (FILE* f = std::fopen(path.c_str(), "w")) {
                const std::string text = skeletonJson();
                std::fwrite(text.data(), 1, text.size(), f);
                std::fclose(f);
            }
            for (int i = 0; i < 50; ++i) {
                auto* s = spine::SkeletonAnimation::createWithJsonFile(
                    path, std::string(CAIRN_SOURCE_DIR) + "/tests/fixtures/spine/hero.atlas");
                // A skeleton that fails to load is left out, which makes the frame cheaper; the
                // "skeletons" counter shows how many were really drawn.
                if (!s) continue;
                s->setTwoColorTint(mode == 2);
                s->setPosition(static_cast<float>(i * 19 % 960), static_cast<float>(i * 29 % 640));
                s->play("turn", true);
                root->addChild(s);
                skeletons.push_back(s);
            }
        }
        // Drops the references left by the create calls, so that from here the tree alone owns its
        // nodes.
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    // The scene and texture are released before the director is ended, and the pool is cleared
    // last so that anything autoreleased during the teardown goes too.
    ~SpineWorld() {
        root->release();
        if (texture) texture->release();
        director->end();
        director->mainLoop();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // Runs one frame without the director's main loop: advance, queue by visiting the tree,
    // render. The step is a fixed 1/60 s, so the animation does not depend on the machine's speed.
    // Returns the draw calls of this frame alone, as the statistics are cleared first.
    size_t frame() {
        for (auto* s : skeletons) s->update(1.0f / 60);
        // Turning every sprite each frame changes its transform, so the baseline has moving
        // geometry just as the skeletons do.
        for (size_t i = 0; i < sprites.size(); ++i) sprites[i]->setRotation(sprites[i]->getRotation() + 1);
        Renderer* renderer = director->getRenderer();
        renderer->clearDrawStats();
        root->visit(renderer, Mat4::IDENTITY, 0);
        renderer->render();
        // The main loop is not running, so listeners waiting for the end of drawing are told by
        // hand.
        director->getEventDispatcher()->dispatchCustomEvent(Director::EVENT_AFTER_DRAW);
        return renderer->getDrawnBatches();
    }
};

// Mean seconds per sprite frame over 200 frames, after one untimed frame. The static keeps the
// result, with zero meaning not yet measured, so repeated benchmark runs share one baseline.
double spriteSeconds() {
    static double seconds = 0;
    if (seconds == 0) {
        SpineWorld sprites(0);
        sprites.frame();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 200; ++i) sprites.frame();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 200;
    }
    return seconds;
}

void runSpine(benchmark::State& state, int mode) {
    // The baseline comes before the world is built: both use the one Director, and the sprite
    // world ends it when destroyed.
    const double base = spriteSeconds();
    SpineWorld world(mode);
    world.frame();
    // Sizes are taken after the first frame, once the pools have had a chance to fill. The two
    // batches are summed, so the same check serves plain and two-colour modes.
    const size_t vertices = spine::SkeletonBatch::getInstance()->getVertexCapacity() +
                            spine::SkeletonTwoColorBatch::getInstance()->getVertexCapacity();
    const size_t commands = spine::SkeletonBatch::getInstance()->getCommandPoolSize() +
                            spine::SkeletonTwoColorBatch::getInstance()->getCommandPoolSize();
    size_t draws = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) draws = world.frame();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                           static_cast<double>(state.iterations());
    const size_t vertsAfter = spine::SkeletonBatch::getInstance()->getVertexCapacity() +
                              spine::SkeletonTwoColorBatch::getInstance()->getVertexCapacity();
    const size_t commandsAfter = spine::SkeletonBatch::getInstance()->getCommandPoolSize() +
                                 spine::SkeletonTwoColorBatch::getInstance()->getCommandPoolSize();
    state.counters["draw_calls"] = static_cast<double>(draws);
    // The sprite mode is its own baseline and reports exactly 1. Otherwise 3 ms against a 1.5 ms
    // sprite frame gives 2.
    state.counters["vs_sprites"] = mode == 0 ? 1.0 : seconds / base;
    // Adds two yes-or-no results, so the value is 0, 1 or 2: it tells how many kinds of pool
    // changed size, not by how much.
    state.counters["pool_growth"] = static_cast<double>((vertsAfter != vertices) + (commandsAfter != commands));
    state.counters["skeletons"] = static_cast<double>(world.skeletons.size());
}

void BM_Sprites1500(benchmark::State& state) { runSpine(state, 0); }
void BM_SpinePlain(benchmark::State& state) { runSpine(state, 1); }
void BM_SpineTwoColor(benchmark::State& state) { runSpine(state, 2); }

}  // namespace

BENCHMARK(BM_Sprites1500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpinePlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpineTwoColor)->Unit(benchmark::kMillisecond);
