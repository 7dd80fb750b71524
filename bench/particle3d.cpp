// One step of a particle-script technique with 10,000 alive particles and no
// affectors (forceUpdate), in ns per particle, against the same ageing and
// motion over a plain std::vector<PUParticle3D> ("vs_vector", timed in the
// same run); and the heap allocations of one steady frame
// ("allocs_per_frame", expected 0). Also the start of one particle by each
// emitter kind against the point emitter ("vs_point"), and the first step of
// a technique that emits techniques (quota 10) against one that emits
// particles ("vs_visual").
// Then the same step with one force or
// velocity affector, against the technique without it ("vs_no_affector");
// and with a force field of 2 or 8 octaves against a linear force
// ("vs_linear_force", with "particles_per_ms"); and with a colour affector,
// a texture animator, a path follower or a box collider ("vs_no_affector").
// Then the step under four per-particle observers (emission, expiry,
// position, velocity), each with a freeze handler that never fires,
// against the technique without them ("vs_no_observers").
// Then the renders on the GL table that does nothing: `render` of the quad,
// box and sphere renders at full quota, in ns per particle, against the quad
// render timed in the same run ("vs_quad"); a ribbon-trail frame (each
// particle's update, then the render) at 400 particles against 200
// ("vs_200", near 2 when a frame is linear in the particles); and the heap
// allocations of one steady beam frame ("allocs_per_frame", expected 0).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "base/AutoreleasePool.h"
#include "core/Configuration.h"
#include "particle3d/PUAppearanceAffectors.h"
#include "particle3d/PUColliders.h"
#include "particle3d/PUDynamicAttribute.h"
#include "particle3d/PUForceAffector.h"
#include "particle3d/PUForceField.h"
#include "particle3d/PUMotionAffectors.h"
#include "particle3d/PUEmitter.h"
#include "particle3d/PUEmitterManager.h"
#include "particle3d/PUEventHandlerManager.h"
#include "particle3d/PUObserverManager.h"
#include "particle3d/PUBeamRender.h"
#include "particle3d/PUParticleSystem3D.h"
#include "particle3d/PURenderGeometry.h"
#include "particle3d/PURibbonTrail.h"
#include "platform/GL.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"
#include "renderer/ccGLStateCache.h"

namespace {
// Bumped by the replaced operator new forms below and never reset. The benches read it before and
// after the code they measure and add up the differences, so allocations made during set-up do not
// count towards a frame.
std::atomic<long> g_particle3dBenchAllocations{0};
}

// Every form, out of line, so the compiler pairs them as one family.
__attribute__((noinline)) void* operator new(std::size_t size) {
    // Relaxed order is enough, since the counter only has to add up and orders no other memory.
    g_particle3dBenchAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure here, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Forwards to the form above, which does the counting, so an array allocation is counted once. A
// second fetch_add here would double it.
__attribute__((noinline)) void* operator new[](std::size_t size) { return operator new(size); }
// This form must not throw, so it calls malloc itself and hands a null back to the caller instead
// of forwarding to the throwing form.
__attribute__((noinline)) void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    g_particle3dBenchAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
__attribute__((noinline)) void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
// Every replaced operator new takes its memory from malloc, so the delete forms must give it back
// with free. The sized forms ignore the size because free does not need it.
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

using namespace cairn;

namespace {

// Used both as the quota and as the emission rate of the techniques under test, and as the divisor
// of their per-particle counters, so these stay in step when it changes.
constexpr int kParticle3DBenchCount = 10000;
constexpr float kParticle3DBenchStep = 1.0f / 60.0f;

// Adds nothing to PUEmitter but the clone, so the techniques built on it measure the particle pass
// with the base class's own emission. The clone is autoreleased: a caller that keeps it must
// retain it.
struct Particle3DBenchEmitter : PUEmitter {
    PUEmitter* clone() override {
        auto* e = new Particle3DBenchEmitter();
        e->autorelease();
        copyAttributesTo(e);
        return e;
    }
};

// Makes a constant attribute. Callers pass the result straight to an emitter or affector setter
// and keep no pointer of their own.
PUDynamicAttributeFixed* particle3dBenchFixed(float v) {
    auto* a = new PUDynamicAttributeFixed();
    a->setValue(v);
    return a;
}

// What the particle pass does to a particle without components: expiry
// test, life fraction, motion, ageing.
__attribute__((noinline)) void particle3dBenchVectorStep(std::vector<PUParticle3D>& particles, float dt) {
    // The life fraction is taken before the ageing, and the old position saved before the move, so
    // both describe the start of the step. With a life of 1e9 the subtraction changes nothing:
    // neighbouring floats there are 64 apart, so 1e9 - 1/60 rounds back to 1e9 and the fraction
    // stays 0. The work per particle is therefore the same in each iteration.
    for (PUParticle3D& p : particles) {
        if (dt > p.timeToLive) continue;
        p.lifeFraction = (p.totalTimeToLive - p.timeToLive) / p.totalTimeToLive;
        p.previousPosition = p.position;
        p.position += p.direction * dt;
        // Clears the event bits of the previous step and keeps only those in PEF_EXPIRED.
        p.eventFlags &= PUParticle3D::PEF_EXPIRED;
        p.timeToLive -= dt;
    }
}

// Fills a technique, times its steady steps by hand, then times the same number of steps over a
// plain vector. The ratio comes from these two sums of clock readings, not from the time the
// library reports, which also covers the clock and counter reads in the loop.
void BM_Particle3DForceUpdate(benchmark::State& state) {
    PUParticleSystem3D* technique = new PUParticleSystem3D();
    technique->setParticleQuota(kParticle3DBenchCount);
    auto* emitter = new Particle3DBenchEmitter();
    // Two steps of 1/60 s at 10,000 a second would emit only about 333 particles. The full pool
    // demanded below therefore depends on forced emission, not on the rate spread over time.
    emitter->setForceEmission(true);
    emitter->setDynEmissionRate(particle3dBenchFixed(static_cast<float>(kParticle3DBenchCount)));
    emitter->setDynTotalTimeToLive(particle3dBenchFixed(1.0e9f));
    technique->addEmitter(emitter);
    // Drops the reference that new gave. From here the emitter lives through the technique, so the
    // release has to follow addEmitter.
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
        // The counter is read outside the two clock readings, so the atomic loads do not add to
        // the measured seconds.
        const long before = g_particle3dBenchAllocations.load(std::memory_order_relaxed);
        const auto start = std::chrono::steady_clock::now();
        technique->forceUpdate(kParticle3DBenchStep);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        allocations += g_particle3dBenchAllocations.load(std::memory_order_relaxed) - before;
    }
    double vectorSeconds = 0.0;
    // Runs after the main loop because only then does iterations() give the full count. Both sums
    // then cover the same number of steps and can be divided directly.
    for (int64_t i = 0; i < state.iterations(); ++i) {
        const auto start = std::chrono::steady_clock::now();
        particle3dBenchVectorStep(plain, kParticle3DBenchStep);
        // Makes the compiler treat the vector as used, so the stores of the step cannot be dropped
        // as dead.
        benchmark::DoNotOptimize(plain.data());
        vectorSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double frames = static_cast<double>(state.iterations());
    // For example, 0.05 s over 100 frames is 500,000 ns a frame, which over 10,000 particles gives
    // 50 ns each.
    state.counters["ns_per_particle"] = seconds * 1e9 / frames / kParticle3DBenchCount;
    state.counters["vs_vector"] = vectorSeconds > 0.0 ? seconds / vectorSeconds : 0.0;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    technique->release();
}
BENCHMARK(BM_Particle3DForceUpdate)->Unit(benchmark::kMicrosecond);

constexpr int kParticle3DBenchInits = 1000;

// An emitter of the kind in a started technique, set up as a script would.
PUEmitter* particle3dBenchKind(PUParticleSystem3D* technique, const char* type) {
    // The casts pick out the kinds that get extra data here: an end point, a list of positions or
    // a mesh. A type matching none of them goes on with what the factory gave it, plus the
    // automatic direction set below for all kinds.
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
            // Three corners per triangle, so the loop gathers 300 points for 100 triangles.
            // Triangle 2 is (2,0,0), (3,0,0), (2,1,0): they stand in a row along x and have equal
            // areas.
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
    // Calls the emitter directly on particles that belong to no pool, so only the initialisation
    // is timed. The same particles are set up again on each call.
    for (PUParticle3D& p : particles) e->initParticleForEmission(&p);
    benchmark::DoNotOptimize(particles.data());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Puts the emitter under test and a point emitter in one technique and times them in turn within
// each iteration, so both see the same conditions. Argument 0 compares two separate point emitters
// and should give a ratio near 1.
void BM_Particle3DEmitterInit(benchmark::State& state) {
    static const char* const kinds[] = {"Point",    "Box",           "Circle",      "Line",
                                        "Position", "SphereSurface", "MeshSurface", "Slave"};
    const char* kind = kinds[state.range(0)];
    state.SetLabel(kind);
    auto* technique = new PUParticleSystem3D();
    PUEmitter* point = particle3dBenchKind(technique, "Point");
    PUEmitter* e = particle3dBenchKind(technique, kind);
    technique->startParticleSystem();
    // A step of zero length takes the started technique and its emitters through one update before
    // the timing begins.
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
// The range must match the kinds array, whose eight entries have indices 0 to 7; a larger argument
// would read past its end.
BENCHMARK(BM_Particle3DEmitterInit)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);

// A system of two techniques; the first emits the second when `nested`.
double particle3dBenchFirstStep(bool nested) {
    // Builds a fresh system on each call, because a system has only one first step. Both variants
    // have the same two techniques, quotas and rate; they differ only in what the outer emitter
    // emits.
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
        // Refers to the other technique by name, so this string must stay equal to the one given
        // to inner->setName.
        e->setEmitsName("inner");
    }
    outer->addEmitter(e);
    inner->addEmitter(PUEmitterManager::getInstance()->createEmitter("Point"));
    system->addChild(outer);
    system->addChild(inner);
    outer->release();
    inner->release();
    system->startParticleSystem();
    // The clock covers the one step of the outer technique. Building and starting the system come
    // before it and the release after it, so neither enters the result.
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
        // Drains the autorelease pool in each iteration, so autoreleased objects of the systems
        // just built do not pile up over a long run. It comes after both timed calls, which read
        // the clock themselves.
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    state.counters["us_first_step"] = nested * 1e6 / static_cast<double>(state.iterations());
    state.counters["vs_visual"] = plain > 0.0 ? nested / plain : 0.0;
}
BENCHMARK(BM_Particle3DFirstStepEmittingTechniques)->Unit(benchmark::kMicrosecond);
// A technique holding a full pool of slow particles near the origin, with
// the affector when one is given; null when the pool did not fill.
PUParticleSystem3D* particle3dBenchTechnique(PUAffector* affector) {
    // Same set-up as BM_Particle3DForceUpdate, with a speed of 1 added. The caller owns the result
    // and must release it; on null the technique has already been released here.
    auto* technique = new PUParticleSystem3D();
    technique->setParticleQuota(kParticle3DBenchCount);
    auto* emitter = new Particle3DBenchEmitter();
    emitter->setForceEmission(true);
    emitter->setDynEmissionRate(particle3dBenchFixed(static_cast<float>(kParticle3DBenchCount)));
    emitter->setDynTotalTimeToLive(particle3dBenchFixed(1.0e9f));
    emitter->setDynVelocity(particle3dBenchFixed(1.0f));
    technique->addEmitter(emitter);
    emitter->release();
    // Added before the start, so the affector is present when the technique starts and takes part
    // in both warm-up steps.
    if (affector) technique->addAffector(affector);
    technique->startParticleSystem();
    technique->forceUpdate(kParticle3DBenchStep);
    technique->forceUpdate(kParticle3DBenchStep);
    if (technique->getAliveParticleCount() != kParticle3DBenchCount) {
        technique->release();
        return nullptr;
    }
    return technique;
}

// Seconds of `state`'s iterations of forceUpdate on `measured`, then of as
// many on `baseline` (one after the other, so each pool stays in cache
// while it is timed).
void particle3dBenchCompare(benchmark::State& state, PUParticleSystem3D* measured, PUParticleSystem3D* baseline,
                            double* measuredSeconds, double* baselineSeconds) {
    *measuredSeconds = *baselineSeconds = 0.0;
    // Only this loop is driven by the benchmark state and decides the iteration count. The
    // baseline loop after it repeats that count and shows up only in baselineSeconds.
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        measured->forceUpdate(kParticle3DBenchStep);
        *measuredSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    for (int64_t i = 0; i < state.iterations(); ++i) {
        const auto start = std::chrono::steady_clock::now();
        baseline->forceUpdate(kParticle3DBenchStep);
        *baselineSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
}

// Times `measured` (after `extend`, when given, has added to it) against
// a plain technique, reporting ns per particle and the ratio as `ratioName`.
void particle3dBenchAgainstPlain(benchmark::State& state, PUParticleSystem3D* measured,
                                 void (*extend)(PUParticleSystem3D*), const char* ratioName) {
    PUParticleSystem3D* baseline = particle3dBenchTechnique(nullptr);
    // Either technique may be null on its own, so whichever one was built is released before
    // returning. Callers can pass the result of particle3dBenchTechnique without checking it.
    if (!measured || !baseline) {
        state.SkipWithError("pool not full");
        if (measured) measured->release();
        if (baseline) baseline->release();
        return;
    }
    // Runs on a technique that has already been started and stepped twice, so whatever it adds has
    // to be started by itself.
    if (extend) extend(measured);
    // Empties the autorelease pool before the timing. The two techniques were made with new and do
    // not depend on it; objects from create() must already be held by their technique at this
    // point.
    PoolManager::getInstance()->getCurrentPool()->clear();
    double seconds = 0.0, baselineSeconds = 0.0;
    particle3dBenchCompare(state, measured, baseline, &seconds, &baselineSeconds);
    const double frames = static_cast<double>(state.iterations());
    state.counters["ns_per_particle"] = seconds * 1e9 / frames / kParticle3DBenchCount;
    state.counters[ratioName] = baselineSeconds > 0.0 ? seconds / baselineSeconds : 0.0;
    measured->release();
    baseline->release();
}

// The case numbers are the benchmark's arguments and index kParticle3DBenchForceNames, so a new
// kind needs a case, a name at the same index and a wider DenseRange. The default case stands for
// index 5, ScaleVelocity.
PUAffector* particle3dBenchForceAffector(int kind) {
    switch (kind) {
        case 0: {
            auto* a = PULinearForceAffector::create();
            a->setForceVector(Vec3(0.0f, -10.0f, 0.0f));
            return a;
        }
        case 1: {
            auto* a = PUSineForceAffector::create();
            a->setForceVector(Vec3(0.0f, 10.0f, 0.0f));
            a->setFrequencyMax(5.0f);
            a->setFrequencyMin(2.0f);
            return a;
        }
        case 2: {
            auto* a = PUGravityAffector::create();
            a->setPosition(Vec3(100.0f, 0.0f, 0.0f));
            return a;
        }
        case 3: {
            // Small, so the speeds grow slowly over a long run.
            auto* a = PUJetAffector::create();
            a->setDynAcceleration(particle3dBenchFixed(0.01f));
            return a;
        }
        case 4: {
            auto* a = PUVortexAffector::create();
            a->setRotationVector(Vec3(0.0f, 1.0f, 0.0f));
            return a;
        }
        default:
            return PUScaleVelocityAffector::create();
    }
}

const char* const kParticle3DBenchForceNames[] = {"LinearForce", "SineForce", "Gravity",
                                                  "Jet",         "Vortex",    "ScaleVelocity"};

// ns per particle of a frame of `affector`'s technique, and the ratio to a
// technique without affectors.
void particle3dBenchAgainstNone(benchmark::State& state, PUAffector* affector) {
    particle3dBenchAgainstPlain(state, particle3dBenchTechnique(affector), nullptr, "vs_no_affector");
}

void BM_Particle3DForceAffector(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    state.SetLabel(kParticle3DBenchForceNames[kind]);
    particle3dBenchAgainstNone(state, particle3dBenchForceAffector(kind));
}
BENCHMARK(BM_Particle3DForceAffector)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

// Numbered like the force affectors: the cases follow kParticle3DBenchLookNames, and the default
// case is index 3, the box collider.
PUAffector* particle3dBenchLookAffector(int kind) {
    switch (kind) {
        case 0: {
            auto* a = PUColorAffector::create();
            a->addColor(0.0f, Vec4(1.0f, 0.0f, 0.0f, 1.0f));
            a->addColor(0.5f, Vec4(0.0f, 1.0f, 0.0f, 1.0f));
            a->addColor(1.0f, Vec4(0.0f, 0.0f, 1.0f, 0.0f));
            return a;
        }
        case 1: {
            auto* a = PUTextureAnimator::create();
            a->setTextureCoordsEnd(15);
            // Far shorter than a frame: 1/60 s holds about 167 of these time steps, so a frame
            // never ends before the next animation step is due.
            a->setAnimationTimeStep(0.0001f);
            return a;
        }
        case 2: {
            auto* a = PUPathFollower::create();
            // The points zigzag, with y alternating between 0 and 1: (0,0), (1,1), (2,0) and so on
            // up to (7,1).
            for (int i = 0; i < 8; ++i) a->addPoint(Vec3(static_cast<float>(i), static_cast<float>(i % 2), 0.0f));
            return a;
        }
        default: {
            // Far from the particles: every one is tested, none is bounced.
            auto* a = PUBoxCollider::create();
            a->setPosition(Vec3(1000.0f, 0.0f, 0.0f));
            return a;
        }
    }
}

const char* const kParticle3DBenchLookNames[] = {"Colour", "TextureAnimator", "PathFollower", "BoxCollider"};

void BM_Particle3DAppearanceAndCollider(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    state.SetLabel(kParticle3DBenchLookNames[kind]);
    particle3dBenchAgainstNone(state, particle3dBenchLookAffector(kind));
}
BENCHMARK(BM_Particle3DAppearanceAndCollider)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_Particle3DForceField(benchmark::State& state) {
    auto* field = PUForceFieldAffector::create();
    field->setOctaves(static_cast<unsigned short>(state.range(0)));
    // The force is computed in full but not applied, so the particles stay
    // inside the field for the whole run.
    field->setScaleForce(0.0f);
    PUParticleSystem3D* measured = particle3dBenchTechnique(field);
    // The baseline here is the linear force, kind 0, not a bare technique, so the ratio shows what
    // the field costs beyond an ordinary force affector. That is why this bench does its own null
    // checks and reporting instead of using particle3dBenchAgainstPlain.
    PUParticleSystem3D* baseline = particle3dBenchTechnique(particle3dBenchForceAffector(0));
    if (!measured || !baseline) {
        state.SkipWithError("pool not full");
        if (measured) measured->release();
        if (baseline) baseline->release();
        return;
    }
    double seconds = 0.0, baselineSeconds = 0.0;
    particle3dBenchCompare(state, measured, baseline, &seconds, &baselineSeconds);
    const double frames = static_cast<double>(state.iterations());
    state.counters["ns_per_particle"] = seconds * 1e9 / frames / kParticle3DBenchCount;
    // The inverse view of ns_per_particle. For example, 10 frames in 0.1 s are 100,000 particles
    // in 100 ms, so 1000 per ms, which matches 1000 ns per particle.
    state.counters["particles_per_ms"] = seconds > 0.0 ? frames * kParticle3DBenchCount / (seconds * 1e3) : 0.0;
    state.counters["vs_linear_force"] = baselineSeconds > 0.0 ? seconds / baselineSeconds : 0.0;
    measured->release();
    baseline->release();
}
BENCHMARK(BM_Particle3DForceField)->Arg(2)->Arg(8)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

void particle3dBenchAddObservers(PUParticleSystem3D* technique) {
    PUObserverManager* observers = PUObserverManager::getInstance();
    auto* position = static_cast<PUOnPositionObserver*>(observers->createObserver("OnPosition"));
    // The threshold of 1e9 lies far beyond where these slow particles get, so the comparison is
    // made but does not hold. The velocity observer below uses the same limit.
    position->setAxisThreshold(1, PUComparisonOperator::GREATER_THAN, 1.0e9f);
    auto* velocity = static_cast<PUOnVelocityObserver*>(observers->createObserver("OnVelocity"));
    velocity->setCompare(PUComparisonOperator::GREATER_THAN);
    velocity->setThreshold(1.0e9f);
    // The list needs one element type to be deduced, hence the casts of the two observers that
    // were kept under their own types to be configured.
    for (PUObserver* o : {observers->createObserver("OnEmission"), observers->createObserver("OnExpire"),
                          static_cast<PUObserver*>(position), static_cast<PUObserver*>(velocity)}) {
        o->addEventHandler(PUEventHandlerManager::getInstance()->createEventHandler("DoFreeze"));
        technique->addObserver(o);
        // The technique was started before this function runs, so the observers added now are told
        // of the start by hand.
        o->notifyStart();
    }
}

}  // namespace

// Both sides are built alike without affectors; the observers are added to the measured one only
// after its pool is full.
void BM_Particle3DObservers(benchmark::State& state) {
    particle3dBenchAgainstPlain(state, particle3dBenchTechnique(nullptr), particle3dBenchAddObservers,
                                "vs_no_observers");
}
BENCHMARK(BM_Particle3DObservers)->Unit(benchmark::kMicrosecond);

namespace {

// The null GL table, a fresh render state and a renderer whose queue the
// benches drain outside the timed part.
struct Particle3DBenchGL {
    std::unique_ptr<Renderer> renderer;
    Particle3DBenchGL() {
        // The table goes in first, so the calls that follow already reach GL through it.
        // Finalising before initialising discards render state left by an earlier bench, and the
        // cache is invalidated so values remembered from before are not taken as current. The
        // renderer is created last, on top of that state.
        gl::install(gl::nullTable());
        Configuration::getInstance()->gatherGPUInfo();
        RenderState::finalize();
        RenderState::initialize();
        glstate::invalidateStateCache();
        renderer = std::make_unique<Renderer>();
        renderer->initGLView();
    }
    ~Particle3DBenchGL() {
        // Members are destroyed only after the destructor body, so without this reset the renderer
        // would outlive the render state finalised on the next line.
        renderer.reset();
        RenderState::finalize();
    }
};

// A technique of `count` alive particles spread along x, quota `count`.
PUParticleSystem3D* particle3dBenchAlive(int count) {
    auto* technique = new PUParticleSystem3D();
    technique->setParticleQuota(static_cast<unsigned int>(count));
    // Adds one free particle and acquires it at once, so after the loop the particles are alive
    // without an emitter or an update having run.
    for (int i = 0; i < count; ++i) {
        auto* p = new PUParticle3D();
        p->width = p->height = p->depth = 2.0f;
        p->position = Vec3(static_cast<float>(i), 0.0f, 0.0f);
        technique->getParticlePool().addFreeData(p);
        technique->getParticlePool().acquireData();
    }
    return technique;
}

double particle3dBenchRenderSeconds(Renderer* renderer, PURender* render, PUParticleSystem3D* technique) {
    const auto start = std::chrono::steady_clock::now();
    render->render(renderer, Mat4::IDENTITY, technique);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Drains the queue after the clock has been read, so it does not grow from call to call and
    // its processing stays out of the result.
    renderer->render();
    return s;
}

constexpr int kParticle3DBenchRenderCount = 2000;

void BM_Particle3DGeometryRender(benchmark::State& state) {
    static const char* const kinds[] = {"quad", "box", "sphere"};
    state.SetLabel(kinds[state.range(0)]);
    Particle3DBenchGL gl;
    // Declared after gl and therefore destroyed before it. The renders below come from create()
    // and are not retained here, so this pool keeps them alive through the bench and lets them go
    // while the renderer still exists.
    AutoreleasePool pool("particle3d render bench");
    PUParticleSystem3D* technique = particle3dBenchAlive(kParticle3DBenchRenderCount);
    PURender* quad = PUParticle3DQuadRender::create();
    // Argument 0 creates a second quad render instead of reusing the baseline, so each has its own
    // buffers and the ratio should come out near 1.
    PURender* render = state.range(0) == 0 ? static_cast<PURender*>(PUParticle3DQuadRender::create())
                       : state.range(0) == 1 ? static_cast<PURender*>(PUParticle3DBoxRender::create())
                                             : static_cast<PURender*>(PUSphereRender::create());
    // The first draws create the buffers.
    particle3dBenchRenderSeconds(gl.renderer.get(), quad, technique);
    particle3dBenchRenderSeconds(gl.renderer.get(), render, technique);
    double seconds = 0.0, quadSeconds = 0.0;
    for (auto _ : state) {
        seconds += particle3dBenchRenderSeconds(gl.renderer.get(), render, technique);
        quadSeconds += particle3dBenchRenderSeconds(gl.renderer.get(), quad, technique);
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["ns_per_particle"] = seconds * 1e9 / frames / kParticle3DBenchRenderCount;
    state.counters["vs_quad"] = quadSeconds > 0.0 ? seconds / quadSeconds : 0.0;
    technique->release();
}
BENCHMARK(BM_Particle3DGeometryRender)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// A technique with a prepared ribbon-trail render over `count` particles.
struct Particle3DBenchTrail {
    Node* parent = nullptr;
    PUParticleSystem3D* technique = nullptr;
    PURibbonTrailRender* render = nullptr;
    // Borrowed pointers to the acquired particles, kept so that frame() can walk them directly.
    std::vector<PUParticle3D*> particles;
    explicit Particle3DBenchTrail(int count) {
        parent = new Node();
        technique = PUParticleSystem3D::create();
        // The technique comes from create(), and being a child keeps it alive until the destructor
        // removes it. It is placed under the parent before its render is set and prepared.
        parent->addChild(technique);
        technique->setParticleQuota(static_cast<unsigned int>(count));
        render = PURibbonTrailRender::create();
        render->setRandomInitialColour(false);
        render->setTrailLength(40.0f);
        render->setMaxChainElements(10);
        technique->setRender(render);
        render->prepare();
        for (int i = 0; i < count; ++i) {
            auto* p = new PUParticle3D();
            technique->getParticlePool().addFreeData(p);
            particles.push_back(static_cast<PUParticle3D*>(technique->getParticlePool().acquireData()));
        }
    }
    ~Particle3DBenchTrail() {
        parent->removeAllChildren();
        parent->release();
    }
    // Every particle moves one step, updates its trail, then the render draws.
    double frame(Renderer* renderer, float x) {
        const auto start = std::chrono::steady_clock::now();
        // True for the first particle of a frame only; updateRender takes it to tell the start of
        // a new pass, so it must be set again in each frame.
        bool first = true;
        for (PUParticle3D* p : particles) {
            // Moves x to the shared value and y on by 1. With x also growing by 1 between frames,
            // a particle travels about 1.41 units a frame, so its trail keeps changing.
            p->position = Vec3(x, p->position.y + 1.0f, 0.0f);
            render->updateRender(p, kParticle3DBenchStep, first);
            first = false;
        }
        render->render(renderer, Mat4::IDENTITY, technique);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        renderer->render();
        return s;
    }
};

void BM_Particle3DRibbonTrailFrame(benchmark::State& state) {
    Particle3DBenchGL gl;
    AutoreleasePool pool("particle3d trail bench");
    // Declared after the GL state and the pool, so both trails are torn down before either of
    // them.
    Particle3DBenchTrail small(200), large(400);
    // Fill the chains before timing.
    float x = 0.0f;
    for (int i = 0; i < 20; ++i, x += 1.0f) {
        small.frame(gl.renderer.get(), x);
        large.frame(gl.renderer.get(), x);
    }
    double smallSeconds = 0.0, largeSeconds = 0.0;
    for (auto _ : state) {
        // Both trails are drawn at the same x within an iteration, so they follow the same motion
        // and differ only in the number of particles.
        largeSeconds += large.frame(gl.renderer.get(), x);
        smallSeconds += small.frame(gl.renderer.get(), x);
        x += 1.0f;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["us_per_frame_400"] = largeSeconds * 1e6 / frames;
    state.counters["us_per_frame_200"] = smallSeconds * 1e6 / frames;
    state.counters["vs_200"] = smallSeconds > 0.0 ? largeSeconds / smallSeconds : 0.0;
}
BENCHMARK(BM_Particle3DRibbonTrailFrame)->Unit(benchmark::kMicrosecond);

void BM_Particle3DBeamFrame(benchmark::State& state) {
    constexpr int count = 50;
    Particle3DBenchGL gl;
    AutoreleasePool pool("particle3d beam bench");
    PUParticleSystem3D* technique = PUParticleSystem3D::create();
    // create() leaves the reference with the autorelease pool, so this retain is what the release
    // at the end balances.
    technique->retain();
    technique->setParticleQuota(count);
    PUBeamRender* beam = PUBeamRender::create();
    beam->setNumberOfSegments(10);
    beam->setMaxChainElements(10);
    technique->setRender(beam);
    beam->prepare();
    std::vector<PUParticle3D*> particles;
    for (int i = 0; i < count; ++i) {
        auto* p = new PUParticle3D();
        technique->getParticlePool().addFreeData(p);
        auto* q = static_cast<PUParticle3D*>(technique->getParticlePool().acquireData());
        q->position = Vec3(10.0f, static_cast<float>(i), 0.0f);
        // The particles are taken from the pool by hand and not emitted, so the beam is told of
        // each one here, after its position is set and after prepare().
        beam->particleEmitted(technique, q);
        particles.push_back(q);
    }
    // Leaves the queue undrained on purpose for the callers: the allocation count then covers the
    // beam's updates and its render call, but not the renderer's own work on the queue.
    auto frame = [&]() {
        bool first = true;
        for (PUParticle3D* p : particles) {
            beam->updateRender(p, kParticle3DBenchStep, first);
            first = false;
        }
        beam->render(gl.renderer.get(), Mat4::IDENTITY, technique);
    };
    // Three untimed frames let first-use allocations happen before the counting, so the counter
    // reflects a steady frame.
    for (int i = 0; i < 3; ++i) {
        frame();
        gl.renderer->render();
    }
    long allocations = 0;
    for (auto _ : state) {
        const long before = g_particle3dBenchAllocations.load(std::memory_order_relaxed);
        frame();
        allocations += g_particle3dBenchAllocations.load(std::memory_order_relaxed) - before;
        // The queue still has to be emptied once per iteration, but that is no part of a beam
        // frame, so the clock stops meanwhile.
        state.PauseTiming();
        gl.renderer->render();
        state.ResumeTiming();
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    // Undoes prepare() while the technique is still held, before the last release here.
    beam->unPrepare();
    technique->release();
}
BENCHMARK(BM_Particle3DBeamFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
