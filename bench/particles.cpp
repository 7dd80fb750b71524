// CPU cost of one particle step (update and the quad rebuild it ends with)
// for 10,000 live particles on a GL table that does nothing, in gravity and
// radius mode (and in gravity mode without spin, where every quad turns
// alike, as in the side-by-side case), against moving the same number of sprites of one batch node
// (the frame of bench/sprites.cpp). Reports ns per particle, its ratio to
// ns per moving sprite ("vs_sprite", timed in the same run), and the
// allocations one step makes ("allocs_per_update", expected 0). And a
// frame of a scene of many small systems off screen against a frame of one
// on screen ("off_vs_one"; the same many on screen, "on_vs_one", is what
// they cost when drawn); their steps run either way.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

#include "off_screen_frames.h"
#include "base/AutoreleasePool.h"
#include "core/Configuration.h"
#include "director/Director.h"
#include "particles/ParticleSystemQuad.h"
#include "view/GLView.h"
#include "platform/GL.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "scene2d/Scene.h"
#include "scene2d/Sprite.h"
#include "scene2d/SpriteBatchNode.h"

namespace {
std::atomic<long> g_particleBenchAllocations{0};
}

// Every form, out of line, so the compiler pairs them as one family.
__attribute__((noinline)) void* operator new(std::size_t size) {
    g_particleBenchAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void* operator new[](std::size_t size) { return operator new(size); }
__attribute__((noinline)) void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    g_particleBenchAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
__attribute__((noinline)) void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

using namespace cairn;

namespace {

constexpr int kParticleBenchCount = 10000;

class ParticleBenchView : public GLView {
public:
    void end() override { release(); }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
};

struct ParticleBenchWorld {
    Director* director = nullptr;
    Texture2D* texture = nullptr;

    ParticleBenchWorld() {
        gl::install(gl::nullTable());
        Configuration::getInstance()->gatherGPUInfo();
        director = Director::getInstance();
        auto* view = new ParticleBenchView();
        view->setFrameSize(960, 640);
        view->setDesignResolutionSize(960, 640, ResolutionPolicy::STRETCH);
        director->setOpenGLView(view);
        view->release();
        std::vector<unsigned char> pixels(32 * 32 * 4, 255);
        texture = new Texture2D();
        texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), Texture2D::PixelFormat::RGBA8888, 32,
                              32, Size(32, 32));
    }
    ~ParticleBenchWorld() {
        texture->release();
        director->end();
        director->mainLoop();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
};

// Seconds per moved sprite: every sprite of one batch node moves, then the
// batch is visited and rendered.
double secondsPerMovingSprite(ParticleBenchWorld& world) {
    auto* batch = SpriteBatchNode::createWithTexture(world.texture, kParticleBenchCount);
    batch->retain();
    std::vector<Sprite*> sprites;
    for (int i = 0; i < kParticleBenchCount; ++i) {
        Sprite* s = Sprite::createWithTexture(world.texture, Rect(0, 0, 16, 16));
        batch->addChild(s);
        sprites.push_back(s);
    }
    Renderer* renderer = world.director->getRenderer();
    const int frames = 100;
    const auto start = std::chrono::steady_clock::now();
    for (int step = 0; step < frames; ++step) {
        for (size_t i = 0; i < sprites.size(); ++i)
            sprites[i]->setPosition(static_cast<float>((i * 7 + step) % 960),
                                    static_cast<float>((i * 13 + step) % 640));
        batch->visit(renderer, Mat4::IDENTITY, 0);
        renderer->render();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    batch->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
    return seconds / frames / kParticleBenchCount;
}

void runParticles(benchmark::State& state, ParticleSystem::Mode mode, bool spins = true) {
    ParticleBenchWorld world;
    const double spriteSeconds = secondsPerMovingSprite(world);

    std::srand(1);
    ParticleSystemQuad* system = ParticleSystemQuad::createWithTotalParticles(kParticleBenchCount);
    system->retain();
    system->setTexture(world.texture);
    system->setPosition(480, 320);
    system->setEmitterMode(mode);
    // Long lives and no emission: the same 10,000 particles every step.
    system->setLife(1e6f);
    system->setStartSize(8);
    system->setEndSize(2);
    system->setStartSpin(0);
    system->setEndSpin(spins ? 360 : 0);
    system->setStartColor(Color4F(1, 0.5f, 0.25f, 1));
    system->setEndColor(Color4F(0, 0, 1, 0));
    system->setSpeed(60);
    system->setSpeedVar(20);
    system->setAngleVar(180);
    system->setGravity(Vec2(0, -10));
    system->setRadialAccel(5);
    system->setTangentialAccel(3);
    system->setStartRadius(100);
    system->setEndRadius(10);
    system->setRotatePerSecond(45);
    system->addParticles(kParticleBenchCount);

    long allocations = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const long before = g_particleBenchAllocations.load(std::memory_order_relaxed);
        system->update(1.0f / 60);
        allocations += g_particleBenchAllocations.load(std::memory_order_relaxed) - before;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                           static_cast<double>(state.iterations()) / kParticleBenchCount;
    if (system->getParticleCount() != kParticleBenchCount) state.SkipWithError("particles died during the run");
    state.counters["ns_per_particle"] = seconds * 1e9;
    state.counters["ns_per_sprite"] = spriteSeconds * 1e9;
    state.counters["vs_sprite"] = seconds / spriteSeconds;
    state.counters["allocs_per_update"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kParticleBenchCount);
    system->release();
}

void BM_ParticlesGravity(benchmark::State& state) { runParticles(state, ParticleSystem::Mode::GRAVITY); }
void BM_ParticlesRadius(benchmark::State& state) { runParticles(state, ParticleSystem::Mode::RADIUS); }
void BM_ParticlesGravityNoSpin(benchmark::State& state) { runParticles(state, ParticleSystem::Mode::GRAVITY, false); }

// A running scene of `count` systems of 16 still particles each (grouped),
// spread over the screen or all left of it.
struct ParticleScene {
    ParticleBenchWorld world;
    ParticleScene(int count, bool onScreen) {
        Scene* scene = Scene::create();
        for (int i = 0; i < count; ++i) {
            ParticleSystemQuad* system = ParticleSystemQuad::createWithTotalParticles(16);
            system->setTexture(world.texture);
            system->setPositionType(ParticleSystem::PositionType::GROUPED);
            system->setLife(1e6f);
            system->setEmissionRate(0);
            system->setSpeed(0);
            system->setSpeedVar(0);
            system->setGravity(Vec2::ZERO);
            system->setPosVar(Vec2(20, 20));
            system->setStartSize(6);
            if (onScreen)
                system->setPosition(static_cast<float>((i * 7) % 960), static_cast<float>((i * 13) % 640));
            else
                system->setPosition(-100.0f - static_cast<float>(i % 500), static_cast<float>((i * 13) % 640));
            system->addParticles(16);
            scene->addChild(system);
        }
        world.director->runWithScene(scene);
        world.director->mainLoop(1.0f / 60);
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    size_t frame() {
        world.director->mainLoop(1.0f / 60);
        return world.director->getRenderer()->getDrawnBatches();
    }
    double secondsPerFrame(int frames) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) frame();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
    }
};

void BM_ParticleSystemsOffScreen(benchmark::State& state) { reportOffScreenFrames<ParticleScene>(state); }

}  // namespace

BENCHMARK(BM_ParticleSystemsOffScreen)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParticlesGravity)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParticlesRadius)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParticlesGravityNoSpin)->Unit(benchmark::kMicrosecond);
