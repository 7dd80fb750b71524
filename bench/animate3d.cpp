// What skeletal animation costs per frame on the null GL table: 100 sprites
// of a 60-bone model, each with two Animate3D actions cross-fading (action
// updates, bone blending, world matrices and skin palettes), as a ratio to
// the same sprites standing still (world matrices and palettes only).
#include "3d/Animate3D.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "3d/Animation3D.h"
#include "3d/Mesh.h"
#include "3d/MeshSkin.h"
#include "3d/Skeleton3D.h"
#include "3d/Sprite3D.h"
#include "3d/Sprite3DCache.h"
#include "3d/Sprite3DMaterial.h"
#include "scene2d/ActionManager.h"
#include "base/AutoreleasePool.h"
#include "core/Configuration.h"
#include "director/Director.h"
#include "view/GLView.h"
#include "platform/GL.h"
#include "renderer/GLProgramCache.h"
#include "scene2d/Scene.h"

using namespace cairn;

namespace {

// Times world.frame() for one set of skinned sprites, first with no actions and then with two
// unending actions on each sprite, and divides the second result by the first. Animate3DWorld
// holds the whole setup: the constructor installs the GL table, view and scene, and the destructor
// takes down the same process-wide singletons. Two worlds must therefore not overlap, which is why
// the benchmark closes the still world's scope before it builds the animated one.
constexpr int kAnimate3DSprites = 100;
constexpr float kAnimate3DFrame = 1.0f / 60;

class Animate3DBenchView : public GLView {
public:
    void end() override { release(); }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
};

struct Animate3DWorld {
    Director* director = nullptr;
    gl::Table previous;
    std::vector<Sprite3D*> sprites;

    explicit Animate3DWorld(bool animated) {
        // Comes first so that the GPU query and the programs made below go through the null table.
        // The old table is kept for the destructor to put back as its last step.
        previous = gl::install(gl::nullTable());
        Configuration::getInstance()->gatherGPUInfo();
        GLProgramCache::destroyInstance();
        director = Director::getInstance();
        auto* view = new Animate3DBenchView();
        view->setFrameSize(960, 640);
        view->setDesignResolutionSize(960, 640, ResolutionPolicy::STRETCH);
        director->setOpenGLView(view);
        view->release();

        const std::string path = std::string(CAIRN_SOURCE_DIR) + "/tests/fixtures/3d/bones60.c3b";
        Scene* scene = Scene::create();
        // A fade that outlasts the run: both actions of a sprite keep posting.
        Animate3D::setTransitionTime(1.0e6f);
        Animation3D* sway = Animation3D::create(path, "sway");
        Animation3D* bob = Animation3D::create(path, "bob");
        for (int i = 0; i < kAnimate3DSprites; ++i) {
            Sprite3D* sprite = Sprite3D::create(path);
            // A sprite that fails to load or has no skeleton is left out, so the vector can hold
            // fewer than 100. The counters at the end use its real size.
            if (!sprite || !sprite->getSkeleton()) continue;
            scene->addChild(sprite);
            // The vector keeps its own reference, so frame() can use the raw pointers until the
            // destructor releases them.
            sprite->retain();
            sprites.push_back(sprite);
        }
        director->runWithScene(scene);
        director->mainLoop(0);
        // If either clip is missing no action starts, and vs_still then compares two still worlds.
        if (animated && sway && bob) {
            for (Sprite3D* sprite : sprites) {
                for (Animation3D* clip : {sway, bob}) {
                    Animate3D* action = Animate3D::create(clip);
                    action->setQuality(Animate3D::Quality::HIGH);
                    // Long enough never to finish during the run.
                    action->setSpeed(0.001f);
                    sprite->runAction(action);
                }
            }
        }
        PoolManager::getInstance()->getCurrentPool()->clear();
        // One untimed frame, so the first step of the actions stays out of the measurement.
        frame();
    }
    ~Animate3DWorld() {
        for (Sprite3D* sprite : sprites) sprite->release();
        // The extra loop and the pool clear come before the caches go, so nodes are let go while
        // materials and programs still exist.
        director->end();
        director->mainLoop();
        PoolManager::getInstance()->getCurrentPool()->clear();
        Sprite3DCache::destroyInstance();
        Sprite3DMaterial::releaseBuiltInMaterial();
        GLProgramCache::destroyInstance();
        // The transition time is shared by all Animate3D actions, so a later user in this process
        // would otherwise inherit the fade of 1.0e6.
        Animate3D::setTransitionTime(0.1f);
        gl::install(previous);
    }

    // What a frame does for the animation, without the GL side of drawing.
    void frame() {
        // The order matters: actions pose the bones, updateBoneMatrix() turns the poses into
        // matrices, and the palettes are built from those.
        director->getActionManager()->update(kAnimate3DFrame);
        for (Sprite3D* sprite : sprites) {
            sprite->getSkeleton()->updateBoneMatrix();
            for (Mesh* mesh : sprite->getMeshes())
                if (MeshSkin* skin = mesh->getSkin()) benchmark::DoNotOptimize(skin->getMatrixPalette());
        }
    }
};

double animate3DNsPerFrame(Animate3DWorld& world, int frames) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) world.frame();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / frames;
}

void BM_Animate3DCrossFading(benchmark::State& state) {
    double baseline = 0;
    {
        Animate3DWorld still(false);
        // The first 20 frames are a warm-up whose result is dropped.
        animate3DNsPerFrame(still, 20);
        baseline = animate3DNsPerFrame(still, 200);
    }
    Animate3DWorld world(true);
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        world.frame();
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
    // For example, 3,000,000 ns over 1,000 iterations is 3,000 ns a frame, and against a baseline
    // of 1,000 ns the ratio is 3.
    state.counters["vs_still"] = total / static_cast<double>(state.iterations()) / baseline;
    state.counters["sprites"] = static_cast<double>(world.sprites.size());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(world.sprites.size()));
}
BENCHMARK(BM_Animate3DCrossFading)->Unit(benchmark::kMicrosecond);

}  // namespace
