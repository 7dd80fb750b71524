// Emitter types, their registry and the translation of "emitter" blocks:
// where each type starts its particles and which way they leave.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include "TestSupport.h"
#include "base/ccRandom.h"
#include "particle3d/PUBehaviour.h"
#include "particle3d/PUDynamicAttribute.h"
#include "particle3d/PUEmitterManager.h"
#include "particle3d/PUParticleSystem3D.h"

namespace cairn {
namespace puemittertest {

constexpr float kTol = 1e-4f;

struct Script {
    PUParticleSystem3D* system = nullptr;
    explicit Script(const char* file) {
        RandomHelper::getEngine().seed(7);
        std::srand(7);
        system = PUParticleSystem3D::create(test::fixturePath(std::string("particle3d/effects/scripts/") + file));
        if (system) system->retain();
    }
    ~Script() {
        if (system) system->release();
    }
    PUParticleSystem3D* technique(size_t i = 0) const {
        return static_cast<PUParticleSystem3D*>(system->getChildren().at(static_cast<ssize_t>(i)));
    }
    // Started and prepared, so every emitter knows its scale.
    PUParticleSystem3D* started(size_t i = 0) const {
        system->startParticleSystem();
        technique(i)->forceUpdate(0.0f);
        return technique(i);
    }
};

template <typename T>
T* emitterOf(PUParticleSystem3D* technique, const char* name) {
    return dynamic_cast<T*>(technique->getEmitter(name));
}

PUDynamicAttributeFixed* fixed(float v) {
    auto* a = new PUDynamicAttributeFixed();
    a->setValue(v);
    return a;
}

float fixedValue(PUDynamicAttribute* a) { return a ? a->getValue(0.0f) : NAN; }

TEST(PUEmitterManager, EightTypesByExactName) {
    PUEmitterManager* m = PUEmitterManager::getInstance();
    const struct {
        const char* type;
        bool (*isType)(PUEmitter*);
    } cases[] = {
        {"Box", [](PUEmitter* e) { return dynamic_cast<CCPUBoxEmitter*>(e) != nullptr; }},
        {"Circle", [](PUEmitter* e) { return dynamic_cast<PUCircleEmitter*>(e) != nullptr; }},
        {"Line", [](PUEmitter* e) { return dynamic_cast<PULineEmitter*>(e) != nullptr; }},
        {"MeshSurface", [](PUEmitter* e) { return dynamic_cast<PUMeshSurfaceEmitter*>(e) != nullptr; }},
        {"Point", [](PUEmitter* e) { return dynamic_cast<PUPointEmitter*>(e) != nullptr; }},
        {"Position", [](PUEmitter* e) { return dynamic_cast<PUPositionEmitter*>(e) != nullptr; }},
        {"Slave", [](PUEmitter* e) { return dynamic_cast<PUSlaveEmitter*>(e) != nullptr; }},
        {"SphereSurface", [](PUEmitter* e) { return dynamic_cast<PUSphereSurfaceEmitter*>(e) != nullptr; }},
    };
    std::set<PUScriptTranslator*> translators;
    for (const auto& c : cases) {
        EXPECT_NE(m->getTranslator(c.type), nullptr) << c.type;
        translators.insert(m->getTranslator(c.type));
        PUEmitter* e = m->createEmitter(c.type);
        ASSERT_NE(e, nullptr) << c.type;
        EXPECT_TRUE(c.isType(e)) << c.type;
        // A copy of a system recreates each emitter with its own type.
        PUEmitter* copy = e->clone();
        ASSERT_NE(copy, nullptr) << c.type;
        EXPECT_TRUE(c.isType(copy)) << c.type;
    }
    EXPECT_EQ(translators.size(), 8u);
    for (const char* unknown : {"Vertex", "box", "", "Point "}) {
        EXPECT_EQ(m->getTranslator(unknown), nullptr) << unknown;
        EXPECT_EQ(m->createEmitter(unknown), nullptr) << unknown;
    }
}

TEST(PUEmitterTranslator, CommonKeywordsAndSkippedBlocks) {
    Script s("common.pu");
    ASSERT_NE(s.system, nullptr);
    PUParticleSystem3D* t = s.technique();
    // "Bogus", "Vertex" and the lower-case "point" build nothing.
    ASSERT_EQ(t->getEmitters().size(), 3u);
    for (PUEmitter* e : t->getEmitters()) EXPECT_NE(e->getPosition(), Vec3(1, 2, 3));

    auto* box = dynamic_cast<CCPUBoxEmitter*>(t->getEmitters()[0]);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getName(), "");
    EXPECT_EQ(box->getEmitterType(), "Box");
    EXPECT_EQ(box->getWidth(), 100.0f);
    EXPECT_EQ(box->getParticleSystem(), t);

    PUEmitter* three = t->getEmitter("three");
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->getParticleColour(), Vec4(1, 1, 1, 1));  // three values are not read
    EXPECT_EQ(three->getParticleTextureCoords(), 4464);       // 70000 in 16 bits
    EXPECT_EQ(three->getEmitsType(), PUEmitter::EMITS_EMITTER);
    EXPECT_EQ(three->getEmitsName(), "sparks");
    EXPECT_FALSE(three->isEnabled());  // "yes" is not "true"

    PUEmitter* four = t->getEmitter("four");
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(four->getParticleColour(), Vec4(1, 0, 0, 1));
    EXPECT_EQ(four->getEmitsType(), PUEmitter::EMITS_VISUAL);  // unknown word, name still taken
    EXPECT_EQ(four->getEmitsName(), "other");
    EXPECT_EQ(four->getParticleDirection(), Vec3(0, 0, 1));
    EXPECT_EQ(four->getOriginalParticleDirection(), Vec3(0, 0, 2));
    EXPECT_EQ(four->getParticleOrientation(), Quaternion(0, 0, 0, 1));  // w first in the script
    ASSERT_NE(four->getDynEmissionRate(), nullptr);
    EXPECT_EQ(four->getDynEmissionRate()->getType(), PUDynamicAttribute::DAT_RANDOM);
    const float rate = four->getDynEmissionRate()->getValue(0.0f);
    EXPECT_GE(rate, 2.0f);
    EXPECT_LE(rate, 4.0f);

    // The short and the long texture-coordinate keywords set the same range.
    std::srand(3);
    PUParticle3D p;
    four->initParticleTextureCoords(&p);
    EXPECT_GE(p.currentTextureCell, 3);
    EXPECT_LE(p.currentTextureCell, 5);

    PUParticleSystem3D* copy = s.system->clone();
    ASSERT_NE(copy, nullptr);
    auto* copied = static_cast<PUParticleSystem3D*>(copy->getChildren().at(0));
    ASSERT_EQ(copied->getEmitters().size(), 3u);
    EXPECT_NE(dynamic_cast<CCPUBoxEmitter*>(copied->getEmitters()[0]), nullptr);
    EXPECT_EQ(copied->getEmitter("three")->getParticleTextureCoords(), 4464);
}

TEST(PUBoxEmitter, StaysInsideHalfTheSizesOnEachAxis) {
    Script s("box.pu");
    ASSERT_NE(s.system, nullptr);
    PUParticleSystem3D* t = s.started();
    auto* box = emitterOf<CCPUBoxEmitter>(t, "fountain");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getWidth(), 10.0f);
    EXPECT_EQ(box->getHeight(), 20.0f);
    EXPECT_EQ(box->getDepth(), 30.0f);
    Vec3 most;
    for (int i = 0; i < 500; ++i) {
        PUParticle3D p;
        box->initParticlePosition(&p);
        ASSERT_LE(std::fabs(p.position.x), 5.0f);
        ASSERT_LE(std::fabs(p.position.y), 10.0f);
        ASSERT_LE(std::fabs(p.position.z), 15.0f);
        EXPECT_EQ(p.emissionPosition, p.position);
        most.x = std::max(most.x, std::fabs(p.position.x));
        most.z = std::max(most.z, std::fabs(p.position.z));
    }
    EXPECT_GT(most.x, 4.5f);
    EXPECT_GT(most.z, 13.5f);

    // Turned a quarter about z, the box's local x runs along world y.
    t->setRotationQuat(Quaternion(Vec3(0, 0, 1), 1.5707963f));
    for (int i = 0; i < 200; ++i) {
        PUParticle3D p;
        box->initParticlePosition(&p);
        ASSERT_LE(std::fabs(p.position.y), 5.0f + kTol);
        ASSERT_LE(std::fabs(p.position.x), 10.0f + kTol);
    }
}

TEST(PUCircleEmitter, StepsAroundWrapsAndRestarts) {
    Script s("circle.pu");
    ASSERT_NE(s.system, nullptr);
    PUParticleSystem3D* t = s.started();
    auto* flat = emitterOf<PUCircleEmitter>(t, "flat");
    auto* down = emitterOf<PUCircleEmitter>(t, "down");
    ASSERT_NE(flat, nullptr);
    ASSERT_NE(down, nullptr);
    // "angle" in the block is the emission angle, not the circle's.
    EXPECT_EQ(fixedValue(flat->getDynAngle()), 30.0f);
    EXPECT_EQ(flat->getCircleAngle(), 0.0f);
    EXPECT_FALSE(flat->isRandom());

    PUParticle3D p;
    flat->initParticlePosition(&p);
    // Normal (0, 0, 1): the circle lies in the x-y plane.
    EXPECT_NEAR(p.position.x, 2.0f * std::cos(0.1f), kTol);
    EXPECT_NEAR(p.position.y, -2.0f * std::sin(0.1f), kTol);
    EXPECT_NEAR(p.position.z, 0.0f, kTol);
    for (int i = 1; i < 63; ++i) flat->initParticlePosition(&p);
    EXPECT_NEAR(flat->getCircleAngle(), 6.3f - 6.2831853f, 1e-3f);
    flat->notifyStart();
    EXPECT_EQ(flat->getCircleAngle(), 0.0f);

    // Normal (0, -1, 0): turned by pi about x.
    down->initParticlePosition(&p);
    EXPECT_NEAR(p.position.x, 3.0f * std::cos(0.1f), kTol);
    EXPECT_NEAR(p.position.y, 0.0f, kTol);
    EXPECT_NEAR(p.position.z, -3.0f * std::sin(0.1f), kTol);

    const Quaternion same = PUCircleEmitter::rotationTo(Vec3(0, 1, 0), Vec3(0, 5, 0));
    EXPECT_EQ(same, Quaternion());
    EXPECT_EQ(PUCircleEmitter::rotationTo(Vec3(0, 1, 0), Vec3::ZERO), Quaternion());
}

TEST(PUCircleEmitter, RandomAnglesStayOnTheCircleAndLeaveOutward) {
    PUCircleEmitter* c = PUCircleEmitter::create();
    c->setRadius(4.0f);
    c->setAutoDirection(true);
    c->setDynAngle(fixed(0.0f));
    RandomHelper::getEngine().seed(2);
    for (int i = 0; i < 100; ++i) {
        PUParticle3D p;
        c->initParticlePosition(&p);
        c->initParticleDirection(&p);
        ASSERT_NEAR(p.position.length(), 4.0f, kTol);
        ASSERT_NEAR(p.position.y, 0.0f, kTol);
        ASSERT_NEAR((p.direction * 4.0f - p.position).length(), 0.0f, 1e-3f);
    }
}

TEST(PULineEmitter, IncrementsWalkToTheEndThenStop) {
    Script s("line.pu");
    ASSERT_NE(s.system, nullptr);
    PUParticleSystem3D* t = s.started();
    auto* line = emitterOf<PULineEmitter>(t, "steps");
    ASSERT_NE(line, nullptr);
    line->notifyStart();
    PUParticle3D p;
    line->initParticlePosition(&p);
    EXPECT_EQ(p.position, Vec3::ZERO);
    float last = 0.0f;
    int steps = 0;
    while (line->calculateRequestedParticles(0.01f) > 0 && steps < 100) {
        line->initParticlePosition(&p);
        const float step = p.position.x - last;
        EXPECT_GE(step, 1.732f);
        EXPECT_LE(step, 3.4642f);
        EXPECT_NEAR(p.position.y, 0.0f, kTol);
        last = p.position.x;
        ++steps;
    }
    EXPECT_GE(last, 10.0f);
    EXPECT_LE(last, 10.0f + 3.4642f);
    EXPECT_GE(steps, 3);
    EXPECT_LE(steps, 6);
    EXPECT_EQ(line->calculateRequestedParticles(1.0f), 0u);
    line->notifyStart();
    EXPECT_GT(line->calculateRequestedParticles(1.0f), 0u);
}

TEST(PULineEmitter, DeviationPushesSidewaysExceptTheFirst) {
    Script s("line.pu");
    ASSERT_NE(s.system, nullptr);
    PUParticleSystem3D* t = s.started();
    auto* line = emitterOf<PULineEmitter>(t, "spread");
    ASSERT_NE(line, nullptr);
    line->notifyStart();
    PUParticle3D p;
    line->initParticlePosition(&p);
    EXPECT_EQ(p.position, Vec3::ZERO);
    bool pushed = false;
    for (int i = 0; i < 100; ++i) {
        line->initParticlePosition(&p);
        EXPECT_NEAR(p.emissionPosition.x, 0.0f, kTol);
        EXPECT_GE(p.emissionPosition.y, 0.0f);
        EXPECT_LE(p.emissionPosition.y, 5.0f);
        const float side = (p.position - p.emissionPosition).length();
        EXPECT_LE(side, 2.0f * 1.7321f + kTol);
        // Sideways: across the line, never along it.
        EXPECT_NEAR(p.position.y, p.emissionPosition.y, kTol);
        pushed = pushed || side > 0.1f;
    }
    EXPECT_TRUE(pushed);
}

TEST(PULineEmitter, ZeroLengthLineWithIncrementsStaysAtItsStart) {
    PULineEmitter* line = PULineEmitter::create();
    line->setMaxIncrement(2.0f);
    line->setMinIncrement(1.0f);
    line->notifyRescaled(Vec3(1, 1, 1));
    line->notifyStart();
    PUParticle3D p;
    for (int i = 0; i < 3; ++i) {
        line->initParticlePosition(&p);
        EXPECT_EQ(p.position, Vec3::ZERO) << i;
    }
    EXPECT_EQ(line->calculateRequestedParticles(1.0f), 0u);
}

TEST(PUPositionEmitter, ListedPositionsOncePerStartAndRandomReachesTheLast) {
    Script s("position.pu");
    ASSERT_NE(s.system, nullptr);
    PUParticleSystem3D* listedOnly = s.technique();
    PUEmitter* drawnEmitter = listedOnly->getEmitter("drawn");
    ASSERT_NE(drawnEmitter, nullptr);
    drawnEmitter->setEnabled(false);
    s.system->startParticleSystem();
    for (int run = 0; run < 2; ++run) {
        for (int frame = 0; frame < 4; ++frame) listedOnly->forceUpdate(0.5f);
        EXPECT_EQ(listedOnly->getAliveParticleCount(), 3) << run;
        std::set<float> xs;
        for (Particle3D* p : listedOnly->getParticlePool().getActiveDataList())
            xs.insert(static_cast<PUParticle3D*>(p)->emissionPosition.x);
        EXPECT_EQ(xs, (std::set<float>{1.0f, 2.0f, 3.0f})) << run;
        listedOnly->clearAllParticles();
        for (PUEmitter* e : listedOnly->getEmitters()) e->notifyStart();
        drawnEmitter->setEnabled(false);
    }

    auto* drawn = dynamic_cast<PUPositionEmitter*>(drawnEmitter);
    ASSERT_NE(drawn, nullptr);
    EXPECT_TRUE(drawn->isRandomized());
    std::set<float> seen;
    for (int i = 0; i < 200; ++i) {
        PUParticle3D p;
        drawn->initParticlePosition(&p);
        seen.insert(p.position.x);
    }
    EXPECT_EQ(seen, (std::set<float>{1.0f, 2.0f, 3.0f}));

    PUPositionEmitter* empty = PUPositionEmitter::create();
    EXPECT_EQ(empty->calculateRequestedParticles(10.0f), 0u);
    PUParticle3D p;
    p.position = Vec3(7, 7, 7);
    empty->initParticlePosition(&p);
    EXPECT_EQ(p.position, Vec3(7, 7, 7));
}

TEST(PUSphereSurfaceEmitter, OnTheSphereLeavingAlongTheRadius) {
    Script s("sphere.pu");
    ASSERT_NE(s.system, nullptr);
    PUParticleSystem3D* t = s.started();
    auto* sphere = emitterOf<PUSphereSurfaceEmitter>(t, "out");
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere->getRadius(), 10.0f);
    for (int i = 0; i < 100; ++i) {
        PUParticle3D p;
        sphere->initParticleForEmission(&p);
        ASSERT_NEAR(p.position.length(), 10.0f, 1e-3f);
        Vec3 d = p.direction;
        d.normalize();
        ASSERT_NEAR((d * 10.0f - p.position).length(), 0.0f, 1e-3f);
    }
}

TEST(PUEmitter, EmittedTechniquesAndEmittersFillTheirQuotas) {
    Script s("nested.pu");
    ASSERT_NE(s.system, nullptr);
    PUParticleSystem3D* outer = s.technique(0);
    s.system->startParticleSystem();
    outer->forceUpdate(0.0f);
    EXPECT_EQ(outer->getEmittedSystemPools()["inner"].getFreeDataList().size(), 10u);
    EXPECT_EQ(outer->getEmittedEmitterPools()["sparks"].getFreeDataList().size(), 10u);
    for (int i = 0; i < 5; ++i) outer->forceUpdate(0.05f);
    size_t own = outer->getParticlePool().activeCount();
    size_t nested =
        outer->getEmittedSystemPools()["inner"].activeCount() + outer->getEmittedEmitterPools()["sparks"].activeCount();
    for (Particle3D* p : outer->getEmittedSystemPools()["inner"].getActiveDataList())
        nested += static_cast<size_t>(
            static_cast<PUParticleSystem3D*>(static_cast<PUParticle3D*>(p)->emittedEntity)->getAliveParticleCount());
    EXPECT_GT(outer->getEmittedSystemPools()["inner"].activeCount(), 0u);
    EXPECT_EQ(static_cast<size_t>(outer->getAliveParticleCount()), own + nested);
    EXPECT_GT(nested, outer->getEmittedSystemPools()["inner"].activeCount());
}

}  // namespace puemittertest
}  // namespace cairn
