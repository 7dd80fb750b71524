// CPU cost of a frame of 5k moving sprites of one texture on a GL table
// that does nothing: below one batch node (quads transformed into the atlas,
// one batch command) against self-drawn sprites (each quad transformed
// into the Renderer's run of its material as it is visited). Reports ms per
// frame and draw calls. The scene form runs whole Director frames of a
// running scene, as a game does: the default camera visits, so every moved
// sprite is also culled; its "vs_unbatched" is its time over the bare
// visit's.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "base/AutoreleasePool.h"
#include "core/Configuration.h"
#include "director/Director.h"
#include "view/GLView.h"
#include "platform/GL.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/ccGLStateCache.h"
#include "scene2d/Scene.h"
#include "scene2d/Sprite.h"
#include "scene2d/SpriteBatchNode.h"

using namespace cairn;

namespace {

class SpritesBenchView : public GLView {
public:
    void end() override { release(); }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
};

// A driver answers -1 for a uniform a program does not use; the null
// table's 0 would have the sprite program read every built-in.
GLint GL_APIENTRY spritesUniformLocation(GLuint, const GLchar* name) {
    return std::strcmp(name, "CC_PMatrix") == 0 || std::strcmp(name, "CC_Texture0") == 0 ? 0 : -1;
}

struct SpritesWorld {
    Director* director = nullptr;
    Texture2D* texture = nullptr;
    Node* root = nullptr;
    std::vector<Sprite*> sprites;

    Scene* scene = nullptr;

    SpritesWorld(bool batched, int count, bool inScene = false) {
        gl::Table table = gl::nullTable();
        table.GetUniformLocation = spritesUniformLocation;
        gl::install(table);
        Configuration::getInstance()->gatherGPUInfo();
        director = Director::getInstance();
        auto* view = new SpritesBenchView();
        view->setFrameSize(960, 640);
        view->setDesignResolutionSize(960, 640, ResolutionPolicy::STRETCH);
        director->setOpenGLView(view);
        view->release();
        std::vector<unsigned char> pixels(64 * 64 * 4, 255);
        texture = new Texture2D();
        texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), Texture2D::PixelFormat::RGBA8888, 64,
                              64, Size(64, 64));
        root = batched ? static_cast<Node*>(SpriteBatchNode::createWithTexture(texture, count)) : Node::create();
        root->retain();
        for (int i = 0; i < count; ++i) {
            Sprite* s = Sprite::createWithTexture(texture, Rect(0, 0, 16, 16));
            root->addChild(s);
            sprites.push_back(s);
        }
        if (inScene) {
            scene = Scene::create();
            scene->addChild(root);
            director->runWithScene(scene);
        }
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    ~SpritesWorld() {
        root->release();
        texture->release();
        director->end();
        director->mainLoop();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    size_t frame(int step) {
        for (size_t i = 0; i < sprites.size(); ++i)
            sprites[i]->setPosition(static_cast<float>((i * 7 + step) % 960),
                                    static_cast<float>((i * 13 + step) % 640));
        Renderer* renderer = director->getRenderer();
        if (scene) {
            director->mainLoop(1.0f / 60);
            return renderer->getDrawnBatches();
        }
        renderer->clearDrawStats();
        root->visit(renderer, Mat4::IDENTITY, 0);
        renderer->render();
        return renderer->getDrawnBatches();
    }
};

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The cost of a sprite at 10k, which the larger counts are held against:
// it should not grow with their number.
double s_spritesNsAt10k[2] = {0, 0};

void runSprites(benchmark::State& state, bool batched) {
    SpritesWorld world(batched, static_cast<int>(state.range(0)));
    int step = 0;
    size_t draws = 0;
    // Thread CPU time: on a loaded machine wall time mostly counts the
    // waits for a core.
    const double start = threadCpuSeconds();
    for (auto _ : state) draws = world.frame(++step);
    const double seconds = (threadCpuSeconds() - start) / static_cast<double>(state.iterations());
    const double nsPerSprite = seconds * 1e9 / static_cast<double>(state.range(0));
    double& at10k = s_spritesNsAt10k[batched ? 1 : 0];
    if (state.range(0) == 10000) at10k = nsPerSprite;
    state.counters["draw_calls"] = static_cast<double>(draws);
    state.counters["ns_per_sprite"] = nsPerSprite;
    if (at10k > 0 && state.range(0) > 10000) state.counters["per_sprite_vs_10k"] = nsPerSprite / at10k;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SpritesBatched(benchmark::State& state) { runSprites(state, true); }
void BM_SpritesUnbatched(benchmark::State& state) { runSprites(state, false); }

double s_spritesUnbatchedSeconds = 0;

void BM_SpritesInScene(benchmark::State& state) {
    {
        // The bare visit of the same sprites, timed here so the ratio pairs
        // two runs made under the same machine load.
        SpritesWorld bare(false, static_cast<int>(state.range(0)));
        int step = 0;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 200; ++i) bare.frame(++step);
        s_spritesUnbatchedSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 200;
    }
    SpritesWorld world(false, static_cast<int>(state.range(0)), true);
    int step = 0;
    size_t draws = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) draws = world.frame(++step);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                           static_cast<double>(state.iterations());
    state.counters["draw_calls"] = static_cast<double>(draws);
    state.counters["ns_per_sprite"] = seconds * 1e9 / static_cast<double>(state.range(0));
    state.counters["vs_unbatched"] = seconds / s_spritesUnbatchedSeconds;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_SpritesBatched)->Arg(5000)->Unit(benchmark::kMillisecond);
// 30k and 100k self-drawn sprites no longer fit in the caches: each pass
// over them reads from memory what it does not fetch ahead. The bunnymark's
// counts; per_sprite_vs_10k is the cost of a sprite over its cost at 10k.
BENCHMARK(BM_SpritesUnbatched)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpritesInScene)->Arg(5000)->Unit(benchmark::kMillisecond);
