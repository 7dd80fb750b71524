// Billboards against plain sprites on the GL table that does nothing: one
// camera pass of a scene of 5,000 of each (visit, queue and the renderer's
// batching), reported as the billboards' time over the sprites'. What the
// ratio shows is the billboard's per-camera rebuild of its transform and its
// place in the depth-sorted transparent 3D queue.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "3d/BillBoard.h"
#include "base/AutoreleasePool.h"
#include "core/Configuration.h"
#include "director/Director.h"
#include "view/GLView.h"
#include "platform/GL.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "scene2d/Scene.h"
#include "scene2d/Sprite.h"

using namespace cairn;

namespace {

constexpr int kBillboardBenchCount = 5000;

class BillboardBenchView : public GLView {
public:
    void end() override { release(); }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
};

struct BillboardBenchWorld {
    Director* director = nullptr;
    Texture2D* texture = nullptr;
    Scene* scene = nullptr;
    Node* sprites = nullptr;
    Node* billboards = nullptr;

    BillboardBenchWorld() {
        gl::install(gl::nullTable());
        Configuration::getInstance()->gatherGPUInfo();
        director = Director::getInstance();
        auto* view = new BillboardBenchView();
        view->setFrameSize(960, 640);
        view->setDesignResolutionSize(960, 640, ResolutionPolicy::STRETCH);
        director->setOpenGLView(view);
        view->release();
        std::vector<unsigned char> pixels(16 * 16 * 4, 255);
        texture = new Texture2D();
        texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), Texture2D::PixelFormat::RGBA8888, 16,
                              16, Size(16, 16));
        // One running scene (its cameras are registered on entering) with both
        // sets; a pass shows one of them.
        scene = Scene::create();
        sprites = fill(false);
        billboards = fill(true);
        scene->addChild(sprites);
        scene->addChild(billboards);
        director->runWithScene(scene);
        director->mainLoop(0);
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    ~BillboardBenchWorld() {
        texture->release();
        director->end();
        director->mainLoop();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // A grid in front of the default camera, all of it in view.
    Node* fill(bool asBillboards) {
        Node* root = Node::create();
        for (int i = 0; i < kBillboardBenchCount; ++i) {
            Sprite* s = asBillboards ? static_cast<Sprite*>(BillBoard::createWithTexture(texture))
                                     : Sprite::createWithTexture(texture);
            s->setPosition3D(Vec3(static_cast<float>(100 + (i % 100) * 7), static_cast<float>(100 + (i / 100) * 8),
                                  static_cast<float>(-(i % 13))));
            root->addChild(s);
        }
        return root;
    }

    double passNs(Node* shown) {
        sprites->setVisible(shown == sprites);
        billboards->setVisible(shown == billboards);
        Renderer* renderer = director->getRenderer();
        renderer->clearDrawStats();
        const auto start = std::chrono::steady_clock::now();
        scene->render(renderer, Mat4::IDENTITY, nullptr);
        return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
};

BillboardBenchWorld& billboardBenchWorld() {
    static BillboardBenchWorld world;
    return world;
}

void BM_SpritesPass(benchmark::State& state) {
    BillboardBenchWorld& world = billboardBenchWorld();
    for (auto _ : state) benchmark::DoNotOptimize(world.passNs(world.sprites));
    state.SetItemsProcessed(state.iterations() * kBillboardBenchCount);
}
BENCHMARK(BM_SpritesPass)->Unit(benchmark::kMillisecond);

void BM_BillboardsPass(benchmark::State& state) {
    BillboardBenchWorld& world = billboardBenchWorld();
    double baseline = 0;
    for (int i = 0; i < 20; ++i) baseline += world.passNs(world.sprites);
    baseline /= 20;
    double total = 0;
    for (auto _ : state) total += world.passNs(world.billboards);
    const double perPass = total / static_cast<double>(state.iterations());
    state.counters["ns_per_billboard"] = perPass / kBillboardBenchCount;
    state.counters["ns_per_sprite"] = baseline / kBillboardBenchCount;
    state.counters["vertices"] = static_cast<double>(world.director->getRenderer()->getDrawnVertices());
    state.counters["vs_sprites"] = perPass / baseline;
    state.SetItemsProcessed(state.iterations() * kBillboardBenchCount);
}
BENCHMARK(BM_BillboardsPass)->Unit(benchmark::kMillisecond);

}  // namespace
