// One step of a particle-script technique with 10,000 alive particles and no
// affectors (forceUpdate), in ns per particle, against the same ageing and
// motion over a plain std::vector<PUParticle3D> ("vs_vector", timed in the
// same run); and the heap allocations of one steady frame
// ("allocs_per_frame", expected 0). Also the start of one particle by each
// emitter kind against the point emitter ("vs_point"), and the first step of
// a technique that emits techniques (quota 10) against one that emits
// particles ("vs_visual").
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

#include "base/AutoreleasePool.h"
#include "particle3d/PUDynamicAttribute.h"
#include "particle3d/PUEmitter.h"
#include "particle3d/PUEmitterManager.h"
#include "particle3d/PUParticleSystem3D.h"

namespace {
std::atomic<long> g_particle3dBenchAllocations{0};
}

// Every form, out of line, so the compiler pairs them as one family.
__attribute__((noinline)) void* operator new(std::size_t size) {
    g_particle3dBenchAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void* operator new[](std::size_t size) { return operator new(size); }
__attribute__((noinline)) void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    g_particle3dBenchAllocations.fetch_add(1, std::memory_order_relaxed);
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

constexpr int kParticle3DBenchCount = 10000;
constexpr float kParticle3DBenchStep = 1.0f / 60.0f;

struct Particle3DBenchEmitter : PUEmitter {
    PUEmitter* clone() override {
        auto* e = new Particle3DBenchEmitter();
        e->autorelease();
        copyAttributesTo(e);
        return e;
    }
};

PUDynamicAttributeFixed* particle3dBenchFixed(float v) {
    auto* a = new PUDynamicAttributeFixed();
    a->setValue(v);
    return a;
}

// What the particle pass does to a particle without components: expiry
// test, life fraction, motion, ageing.
__attribute__((noinline)) void particle3dBenchVectorStep(std::vector<PUParticle3D>& particles, float dt) {
    for (PUParticle3D& p : particles) {
        if (dt > p.timeToLive) continue;
        p.lifeFraction = (p.totalTimeToLive - p.timeToLive) / p.totalTimeToLive;
        p.previousPosition = p.position;
        p.position += p.direction * dt;
        p.eventFlags &= PUParticle3D::PEF_EXPIRED;
        p.timeToLive -= dt;
    }
}

void BM_Particle3DForceUpdate(benchmark::State& state) {
    PUParticleSystem3D* technique = new PUParticleSystem3D();
    technique->setParticleQuota(kParticle3DBenchCount);
    auto* emitter = new Particle3DBenchEmitter();
    emitter->setForceEmission(true);
    emitter->setDynEmissionRate(particle3dBenchFixed(static_cast<float>(kParticle3DBenchCount)));
    emitter->setDynTotalTimeToLive(particle3dBenchFixed(1.0e9f));
    technique->addEmitter(emitter);
    emitter->release();
    technique->startParticleSystem();
    technique->forceUpdate(kParticle3DBenchStep);  // fills the pool
    technique->forceUpdate(kParticle3DBenchStep);  // the first steady frame
    if (technique->getAliveParticleCount() != kParticle3DBenchCount) state.SkipWithError("pool not full");

    std::vector<PUParticle3D> plain(kParticle3DBenchCount);
    for (PUParticle3D& p : plain) {
        p.timeToLive = p.totalTimeToLive = 1.0e9f;
        p.direction = Vec3(0.0f, 100.0f, 0.0f);
    }

    long allocations = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        const long before = g_particle3dBenchAllocations.load(std::memory_order_relaxed);
        const auto start = std::chrono::steady_clock::now();
        technique->forceUpdate(kParticle3DBenchStep);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        allocations += g_particle3dBenchAllocations.load(std::memory_order_relaxed) - before;
    }
    double vectorSeconds = 0.0;
    for (int64_t i = 0; i < state.iterations(); ++i) {
        const auto start = std::chrono::steady_clock::now();
        particle3dBenchVectorStep(plain, kParticle3DBenchStep);
        benchmark::DoNotOptimize(plain.data());
        vectorSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["ns_per_particle"] = seconds * 1e9 / frames / kParticle3DBenchCount;
    state.counters["vs_vector"] = vectorSeconds > 0.0 ? seconds / vectorSeconds : 0.0;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    technique->release();
}
BENCHMARK(BM_Particle3DForceUpdate)->Unit(benchmark::kMicrosecond);

constexpr int kParticle3DBenchInits = 1000;

// An emitter of the kind in a started technique, set up as a script would.
PUEmitter* particle3dBenchKind(PUParticleSystem3D* technique, const char* type) {
    PUEmitter* e = PUEmitterManager::getInstance()->createEmitter(type);
    if (auto* line = dynamic_cast<PULineEmitter*>(e)) {
        line->setEnd(Vec3(10.0f, 0.0f, 0.0f));
        line->setMaxDeviation(1.0f);
    } else if (auto* list = dynamic_cast<PUPositionEmitter*>(e)) {
        for (int i = 0; i < 8; ++i) list->addPosition(Vec3(static_cast<float>(i), 0.0f, 0.0f));
    } else if (auto* mesh = dynamic_cast<PUMeshSurfaceEmitter*>(e)) {
        mesh->setMeshName("bench.obj", true);
        std::vector<Vec3> corners;
        for (int i = 0; i < 100; ++i) {
            const float x = static_cast<float>(i);
            corners.insert(corners.end(), {Vec3(x, 0.0f, 0.0f), Vec3(x + 1.0f, 0.0f, 0.0f), Vec3(x, 1.0f, 0.0f)});
        }
        mesh->getMeshInfo()->addTriangles(corners);
    }
    e->setAutoDirection(true);
    technique->addEmitter(e);
    return e;
}

double particle3dBenchInitSeconds(PUEmitter* e, std::vector<PUParticle3D>& particles) {
    const auto start = std::chrono::steady_clock::now();
    for (PUParticle3D& p : particles) e->initParticleForEmission(&p);
    benchmark::DoNotOptimize(particles.data());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Particle3DEmitterInit(benchmark::State& state) {
    static const char* const kinds[] = {"Point",    "Box",           "Circle",      "Line",
                                        "Position", "SphereSurface", "MeshSurface", "Slave"};
    const char* kind = kinds[state.range(0)];
    state.SetLabel(kind);
    auto* technique = new PUParticleSystem3D();
    PUEmitter* point = particle3dBenchKind(technique, "Point");
    PUEmitter* e = particle3dBenchKind(technique, kind);
    technique->startParticleSystem();
    technique->forceUpdate(0.0f);
    std::vector<PUParticle3D> particles(kParticle3DBenchInits);
    double seconds = 0.0;
    double pointSeconds = 0.0;
    for (auto _ : state) {
        seconds += particle3dBenchInitSeconds(e, particles);
        pointSeconds += particle3dBenchInitSeconds(point, particles);
    }
    const double n = static_cast<double>(state.iterations()) * kParticle3DBenchInits;
    state.counters["ns_per_particle"] = seconds * 1e9 / n;
    state.counters["vs_point"] = pointSeconds > 0.0 ? seconds / pointSeconds : 0.0;
    technique->release();
}
BENCHMARK(BM_Particle3DEmitterInit)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);

// A system of two techniques; the first emits the second when `nested`.
double particle3dBenchFirstStep(bool nested) {
    auto* system = new PUParticleSystem3D();
    auto* outer = new PUParticleSystem3D();
    auto* inner = new PUParticleSystem3D();
    outer->setName("outer");
    inner->setName("inner");
    outer->setParticleQuota(100);
    inner->setParticleQuota(100);
    outer->setEmittedSystemQuota(10);
    PUEmitter* e = PUEmitterManager::getInstance()->createEmitter("Point");
    e->setDynEmissionRate(particle3dBenchFixed(100.0f));
    if (nested) {
        e->setEmitsType(PUEmitter::EMITS_TECHNIQUE);
        e->setEmitsName("inner");
    }
    outer->addEmitter(e);
    inner->addEmitter(PUEmitterManager::getInstance()->createEmitter("Point"));
    system->addChild(outer);
    system->addChild(inner);
    outer->release();
    inner->release();
    system->startParticleSystem();
    const auto start = std::chrono::steady_clock::now();
    outer->forceUpdate(kParticle3DBenchStep);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    system->release();
    return seconds;
}

void BM_Particle3DFirstStepEmittingTechniques(benchmark::State& state) {
    double nested = 0.0;
    double plain = 0.0;
    for (auto _ : state) {
        nested += particle3dBenchFirstStep(true);
        plain += particle3dBenchFirstStep(false);
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    state.counters["us_first_step"] = nested * 1e6 / static_cast<double>(state.iterations());
    state.counters["vs_visual"] = plain > 0.0 ? nested / plain : 0.0;
}
BENCHMARK(BM_Particle3DFirstStepEmittingTechniques)->Unit(benchmark::kMicrosecond);

}  // namespace
