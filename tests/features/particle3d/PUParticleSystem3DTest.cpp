// The particle-script system: loading and translation of scripts, copies,
// and the frame loop driven through recording doubles of every component.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "PUScriptTestSupport.h"
#include "TestSupport.h"
#include "base/ccRandom.h"
#include "particle3d/PUAffector.h"
#include "particle3d/PUBehaviour.h"
#include "particle3d/PUDynamicAttribute.h"
#include "particle3d/PUEmitter.h"
#include "particle3d/PUMaterialCache.h"
#include "particle3d/PUObserver.h"
#include "particle3d/PUParticleSystem3D.h"
#include "particle3d/PURender.h"

namespace cairn {
namespace puparticlesystem3dtest {

using Calls = std::vector<std::string>;

PUDynamicAttributeFixed* fixedValue(float v) {
    auto* a = new PUDynamicAttributeFixed();
    a->setValue(v);
    return a;
}

struct RecordingEmitter : PUEmitter {
    Calls* calls = nullptr;
    static RecordingEmitter* create(Calls* calls) {
        auto* e = new RecordingEmitter();
        e->calls = calls;
        e->autorelease();
        return e;
    }
    void note(const char* what) {
        if (calls) calls->push_back(std::string("emitter.") + what);
    }
    PUEmitter* clone() override {
        RecordingEmitter* e = create(calls);
        copyAttributesTo(e);
        return e;
    }
    void notifyStart() override {
        note("notifyStart");
        PUEmitter::notifyStart();
    }
    void notifyStop() override { note("notifyStop"); }
    void notifyRescaled(const Vec3& s) override {
        note("notifyRescaled");
        PUEmitter::notifyRescaled(s);
    }
    void prepare() override {
        note("prepare");
        PUEmitter::prepare();
    }
    void preUpdateEmitter(float t) override {
        note("preUpdate");
        PUEmitter::preUpdateEmitter(t);
    }
    void postUpdateEmitter(float t) override {
        note("postUpdate");
        PUEmitter::postUpdateEmitter(t);
    }
    void updateEmitter(Particle3D*, float) override { note("updateEmitter"); }
    void initParticleForEmission(PUParticle3D* p) override {
        note("initParticleForEmission");
        PUEmitter::initParticleForEmission(p);
    }
};

struct RecordingAffector : PUAffector {
    Calls* calls = nullptr;
    void note(const char* what) {
        if (calls) calls->push_back(std::string("affector.") + what);
    }
    void notifyStart() override { note("notifyStart"); }
    void notifyStop() override { note("notifyStop"); }
    void notifyRescaled(const Vec3&) override { note("notifyRescaled"); }
    void prepare() override { note("prepare"); }
    void preUpdateAffector(float) override { note("preUpdate"); }
    void postUpdateAffector(float) override { note("postUpdate"); }
    void initParticleForEmission(PUParticle3D*) override { note("initParticleForEmission"); }
    void process(PUParticle3D*, float, bool) override { note("process"); }
    PUAffector* clone() override {
        auto* a = new RecordingAffector();
        a->calls = calls;
        a->autorelease();
        copyAttributesTo(a);
        return a;
    }
};

struct RecordingObserver : PUObserver {
    Calls* calls = nullptr;
    std::vector<unsigned int> flagsSeen;
    void note(const char* what) {
        if (calls) calls->push_back(std::string("observer.") + what);
    }
    void notifyStart() override { note("notifyStart"); }
    void notifyStop() override { note("notifyStop"); }
    void notifyRescaled(const Vec3&) override { note("notifyRescaled"); }
    void preUpdateObserver(float) override { note("preUpdate"); }
    void updateObserver(PUParticle3D* p, float, bool) override {
        note("updateObserver");
        flagsSeen.push_back(p->eventFlags);
    }
    void postUpdateObserver(float) override { note("postUpdate"); }
    bool observe(PUParticle3D*, float) override { return false; }
};

struct RecordingRender : PURender {
    Calls* calls = nullptr;
    void note(const char* what) {
        if (calls) calls->push_back(std::string("render.") + what);
    }
    void notifyStart() override { note("notifyStart"); }
    void notifyStop() override { note("notifyStop"); }
    void notifyRescaled(const Vec3&) override { note("notifyRescaled"); }
    void prepare() override { note("prepare"); }
    void updateRender(PUParticle3D*, float, bool) override { note("updateRender"); }
    PURender* clone() override {
        auto* r = new RecordingRender();
        r->calls = calls;
        r->autorelease();
        copyAttributesTo(r);
        return r;
    }
};

struct CountingListener : PUListener {
    Calls* calls = nullptr;
    int emitted = 0, expired = 0;
    void particleEmitted(PUParticleSystem3D*, PUParticle3D*) override {
        ++emitted;
        if (calls) calls->push_back("listener.emitted");
    }
    void particleExpired(PUParticleSystem3D*, PUParticle3D*) override { ++expired; }
};

// A technique with one recording emitter; more parts on request.
struct Technique {
    PUParticleSystem3D* system = PUParticleSystem3D::create();
    RecordingEmitter* emitter = RecordingEmitter::create(nullptr);
    Technique() {
        system->retain();
        system->addEmitter(emitter);
        // Straight up, at a fixed speed: motion is exact.
        emitter->setDynAngle(fixedValue(0.0f));
    }
    // The tests' listeners live on their stacks, and the system outlives the
    // test in the autorelease pool: it must not tell them of its death.
    ~Technique() {
        system->removeAllListener();
        system->release();
    }
    int alive() const { return system->getAliveParticleCount(); }
};

TEST(PUParticleSystem3D, OneFrameCallsEveryComponentInOrder) {
    Calls calls;
    Technique t;
    t.emitter->calls = &calls;
    t.emitter->setForceEmission(true);
    t.emitter->setDynEmissionRate(fixedValue(1.0f));
    auto* affector = new RecordingAffector();
    affector->calls = &calls;
    t.system->addAffector(affector);
    affector->release();
    auto* observer = new RecordingObserver();
    observer->calls = &calls;
    t.system->addObserver(observer);
    observer->release();
    auto* render = new RecordingRender();
    render->calls = &calls;
    t.system->setRender(render);
    render->release();
    CountingListener listener;
    listener.calls = &calls;
    t.system->addListener(&listener);

    t.system->startParticleSystem();
    EXPECT_EQ(calls,
              (Calls{"render.notifyStop", "observer.notifyStop", "emitter.notifyStop", "affector.notifyStop",
                     "render.notifyStart", "observer.notifyStart", "emitter.notifyStart", "affector.notifyStart"}));
    calls.clear();
    t.system->update(0.1f);
    EXPECT_EQ(calls, (Calls{"render.prepare",
                            "emitter.prepare",
                            "affector.prepare",
                            "render.notifyRescaled",
                            "emitter.notifyRescaled",
                            "affector.notifyRescaled",
                            "observer.notifyRescaled",
                            "emitter.initParticleForEmission",
                            "affector.initParticleForEmission",
                            "listener.emitted",
                            "emitter.preUpdate",
                            "affector.preUpdate",
                            "observer.preUpdate",
                            "emitter.updateEmitter",
                            "affector.process",
                            "render.updateRender",
                            "observer.updateObserver",
                            "emitter.postUpdate",
                            "affector.postUpdate",
                            "observer.postUpdate"}));
    EXPECT_EQ(t.alive(), 1);
}

TEST(PUParticleSystem3D, RateOfTenAtSixtyFramesEmitsOnTheSixthFrame) {
    Technique t;
    t.system->startParticleSystem();
    std::vector<int> alive;
    for (int i = 0; i < 6; ++i) {
        t.system->update(1.0f / 60.0f);
        alive.push_back(t.alive());
    }
    EXPECT_EQ(alive, (std::vector<int>{0, 0, 0, 0, 0, 1}));
    EXPECT_NEAR(t.emitter->getEmissionRemainder(), 0.0f, 1e-5f);
}

TEST(PUParticleSystem3D, FreshEmitterDefaults) {
    RandomHelper::getEngine().seed(1);
    std::srand(1);
    PUParticleSystem3D* system = PUParticleSystem3D::create();
    auto* emitter = RecordingEmitter::create(nullptr);
    system->addEmitter(emitter);
    system->startParticleSystem();
    for (int i = 0; i < 10; ++i) system->update(0.1f);
    EXPECT_EQ(system->getAliveParticleCount(), 10);
    for (Particle3D* p : system->getParticlePool().getActiveDataList()) {
        auto* particle = static_cast<PUParticle3D*>(p);
        EXPECT_EQ(particle->totalTimeToLive, 3.0f);
        EXPECT_NEAR(particle->emissionDirection.length(), 1.0f, 1e-5f);
        // Deviated from (0, 1, 0) by less than 20 degrees.
        EXPECT_GT(particle->emissionDirection.y, std::cos(20.0f * 0.017453292f) - 1e-5f);
        EXPECT_EQ(particle->emissionSpeed, 100.0f);
        EXPECT_EQ(particle->width, 50.0f);
        EXPECT_FALSE(particle->hasOwnDimensions);
    }
}

TEST(PUParticleSystem3D, ForcedBurstOncePerStart) {
    Technique t;
    t.emitter->setForceEmission(true);
    t.emitter->setDynEmissionRate(fixedValue(5.0f));
    t.system->startParticleSystem();
    t.system->update(0.1f);
    EXPECT_EQ(t.alive(), 5);
    t.system->update(0.1f);
    EXPECT_EQ(t.alive(), 5);
    t.system->stopParticleSystem();
    t.system->startParticleSystem();
    EXPECT_EQ(t.alive(), 0);  // a start drops every particle
    t.system->update(0.1f);
    EXPECT_EQ(t.alive(), 5);
}

TEST(PUParticleSystem3D, DurationAndRepeatDelayCycle) {
    Technique t;
    CountingListener listener;
    t.system->addListener(&listener);
    t.emitter->setDynDuration(fixedValue(2.0f));
    t.emitter->setDynRepeatDelay(fixedValue(1.0f));
    t.system->startParticleSystem();
    std::string emitting;  // one letter per 0.1 s frame
    for (int i = 0; i < 60; ++i) {
        const int before = listener.emitted;
        t.system->update(0.1f);
        emitting += listener.emitted > before ? 'x' : '.';
    }
    // On for about 2 s, off for about 1 s, and again.
    EXPECT_EQ(emitting.substr(0, 19), std::string(19, 'x')) << emitting;
    EXPECT_EQ(emitting.substr(21, 8), std::string(8, '.')) << emitting;
    EXPECT_EQ(emitting.substr(32, 17), std::string(17, 'x')) << emitting;
}

TEST(PUParticleSystem3D, FullPoolEmitsWhatItHasAndDropsTheRest) {
    Technique t;
    t.system->setParticleQuota(5);
    t.emitter->setForceEmission(true);
    t.emitter->setDynEmissionRate(fixedValue(8.0f));
    t.emitter->setDynTotalTimeToLive(fixedValue(0.15f));
    t.system->startParticleSystem();
    t.system->update(0.1f);
    EXPECT_EQ(t.alive(), 5);
    t.system->update(0.1f);
    EXPECT_EQ(t.alive(), 0);  // expired; the 3 left over never come
    t.system->update(0.1f);
    EXPECT_EQ(t.alive(), 0);

    Technique empty;
    empty.system->setParticleQuota(0);
    empty.system->startParticleSystem();
    for (int i = 0; i < 20; ++i) empty.system->update(0.1f);
    EXPECT_EQ(empty.alive(), 0);
}

TEST(PUParticleSystem3D, ExpiryIsSeenOnceWithTheExpiredBit) {
    struct Case {
        float life, dt;
        int aliveAfter;
        unsigned int lastFlags;
    };
    const Case cases[] = {
        {0.05f, 0.06f, 0, PUParticle3D::PEF_EXPIRED}, {0.06f, 0.06f, 1, 0u},  // life equal to the step survives it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.life);
        Technique t;
        auto* observer = new RecordingObserver();
        t.system->addObserver(observer);
        observer->release();
        t.emitter->setForceEmission(true);
        t.emitter->setDynEmissionRate(fixedValue(1.0f));
        t.emitter->setDynTotalTimeToLive(fixedValue(c.life));
        t.system->startParticleSystem();
        t.system->update(0.0f);
        ASSERT_EQ(t.alive(), 1);
        EXPECT_EQ(observer->flagsSeen.back(), static_cast<unsigned int>(PUParticle3D::PEF_EMITTED));
        t.system->update(c.dt);
        EXPECT_EQ(t.alive(), c.aliveAfter);
        EXPECT_EQ(observer->flagsSeen.back(), c.lastFlags);
        if (c.aliveAfter) {
            t.system->update(c.dt);
            EXPECT_EQ(t.alive(), 0);
        }
    }
}

TEST(PUParticleSystem3D, FirstParticleExpiringStillLetsTheNextMoveAndAge) {
    Technique t;
    t.emitter->setDynVelocity(fixedValue(10.0f));
    t.emitter->setForceEmission(true);
    t.emitter->setDynEmissionRate(fixedValue(1.0f));
    t.system->startParticleSystem();
    t.system->update(0.0f);
    t.system->forceEmission(t.emitter, 1);
    auto& active = t.system->getParticlePool().getActiveDataList();
    ASSERT_EQ(active.size(), 2u);
    auto* first = static_cast<PUParticle3D*>(active.front());
    auto* second = static_cast<PUParticle3D*>(active.back());
    first->timeToLive = 0.01f;
    second->eventFlags = 0;
    t.system->update(0.5f);
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(active.front(), second);
    EXPECT_NEAR(second->position.y, 5.0f, 1e-4f);
    EXPECT_NEAR(second->timeToLive, 2.5f, 1e-4f);
}

TEST(PUParticleSystem3D, StopDrainsThenNotifiesEachComponentOnce) {
    Calls calls;
    Technique t;
    t.emitter->setDynTotalTimeToLive(fixedValue(0.35f));
    t.emitter->setDynEmissionRate(fixedValue(20.0f));
    auto* observer = new RecordingObserver();
    observer->calls = &calls;
    t.system->addObserver(observer);
    observer->release();
    t.system->startParticleSystem();
    for (int i = 0; i < 5; ++i) t.system->update(0.1f);
    const int aliveAtStop = t.alive();
    ASSERT_GT(aliveAtStop, 0);
    t.system->stopParticleSystem();
    calls.clear();
    t.system->update(0.1f);
    EXPECT_LE(t.alive(), aliveAtStop);  // nothing new
    EXPECT_GT(t.alive(), 0);
    for (int i = 0; i < 10; ++i) t.system->update(0.1f);
    EXPECT_EQ(t.alive(), 0);
    int stops = 0;
    for (const std::string& c : calls) stops += c == "observer.notifyStop";
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(t.system->isPrepared());
}

TEST(PUParticleSystem3D, PauseFreezesEmissionMotionAndAgeing) {
    Technique t;
    t.system->startParticleSystem();
    for (int i = 0; i < 3; ++i) t.system->update(0.1f);
    ASSERT_EQ(t.alive(), 3);
    auto* p = static_cast<PUParticle3D*>(t.system->getParticlePool().getActiveDataList().front());
    const Vec3 at = p->position;
    const float ttl = p->timeToLive;
    t.system->pauseParticleSystem();
    for (int i = 0; i < 10; ++i) t.system->update(0.1f);
    EXPECT_EQ(p->position, at);
    EXPECT_EQ(p->timeToLive, ttl);
    EXPECT_EQ(t.alive(), 3);
    t.system->resumeParticleSystem();
    t.system->update(0.1f);
    EXPECT_NEAR(p->position.y, at.y + 10.0f, 1e-3f);
    EXPECT_NEAR(p->timeToLive, ttl - 0.1f, 1e-5f);
}

TEST(PUParticleSystem3D, QuotaChangedAfterThePoolsExistChangesNothing) {
    Technique t;
    t.system->setParticleQuota(3);
    t.emitter->setForceEmission(true);
    t.emitter->setDynEmissionRate(fixedValue(10.0f));
    t.system->startParticleSystem();
    t.system->update(0.1f);
    EXPECT_EQ(t.alive(), 3);
    t.system->setParticleQuota(100);
    t.system->startParticleSystem();
    t.system->update(0.1f);
    EXPECT_EQ(t.alive(), 3);
}

TEST(PUParticleSystem3D, SlaveTemplateIsClonedIntoEveryParticle) {
    Technique t;
    t.system->setParticleQuota(4);
    PUSlaveBehaviour* slave = PUSlaveBehaviour::create();
    slave->setBehaviourType("Slave");
    t.system->addBehaviourTemplate(slave);
    t.system->addBehaviourTemplate(slave);
    EXPECT_EQ(t.system->getBehaviourTemplates().size(), 1u);
    t.system->startParticleSystem();
    t.system->update(0.0f);
    std::vector<PUBehaviour*> seen;
    for (Particle3D* p : t.system->getParticlePool().getFreeDataList()) {
        auto* particle = static_cast<PUParticle3D*>(p);
        ASSERT_EQ(particle->behaviours.size(), 1u);
        EXPECT_NE(particle->behaviours[0], slave);
        EXPECT_EQ(particle->behaviours[0]->getBehaviourType(), "Slave");
        EXPECT_EQ(static_cast<PUSlaveBehaviour*>(particle->behaviours[0])->masterParticle, nullptr);
        seen.push_back(particle->behaviours[0]);
    }
    EXPECT_EQ(seen.size(), 4u);

    // A slave follows its master until the master expires.
    PUParticle3D master, follower;
    static_cast<PUSlaveBehaviour*>(seen[0])->masterParticle = &master;
    master.position = Vec3(1, 2, 3);
    master.direction = Vec3(0, 0, 5);
    seen[0]->updateBehaviour(&follower, 0.1f);
    EXPECT_EQ(follower.position, Vec3(1, 2, 3));
    master.position = Vec3(9, 9, 9);
    master.eventFlags = PUParticle3D::PEF_EXPIRED;
    seen[0]->updateBehaviour(&follower, 0.1f);
    EXPECT_EQ(follower.position, Vec3(1, 2, 3));
}

TEST(PUParticleSystem3D, EmittedEmittersEmitFromTheirParticles) {
    Technique t;
    t.system->setParticleQuota(50);
    t.system->setEmittedEmitterQuota(2);
    // The first emitter emits the second, which emits visual particles.
    t.emitter->setEmitsType(PUEmitter::EMITS_EMITTER);
    t.emitter->setEmitsName("child");
    t.emitter->setForceEmission(true);
    t.emitter->setDynEmissionRate(fixedValue(5.0f));
    RecordingEmitter* child = RecordingEmitter::create(nullptr);
    child->setName("child");
    child->setDynEmissionRate(fixedValue(100.0f));
    t.system->addEmitter(child);
    t.system->startParticleSystem();
    t.system->update(0.1f);
    EXPECT_TRUE(child->isMarkedForEmission());
    ASSERT_EQ(t.system->getEmittedEmitterPools().count("child"), 1u);
    EXPECT_EQ(t.system->getEmittedEmitterPools()["child"].activeCount(), 2u);
    // Two clones at 100 per second over 0.1 s, from the frame they are
    // emitted: 10 each per frame; the marked original emits nothing itself.
    EXPECT_EQ(t.system->getParticlePool().activeCount(), 20u);
    t.system->update(0.1f);
    EXPECT_EQ(t.system->getParticlePool().activeCount(), 40u);
    EXPECT_EQ(t.alive(), 42);
}

// ---- mends

TEST(PUParticleSystem3DMend, HugeQuotasAreCappedWhenThePoolsAreBuilt) {
    test::LogCapture log;
    puscripttest::ScriptFiles files;
    files.dir().write("s/q.pu",
                      "system q\n{\n    technique t\n    {\n        visual_particle_quota -1\n"
                      "        emitted_emitter_quota -1\n    }\n}\n");
    PUParticleSystem3D* system = PUParticleSystem3D::create(files.dir().file("s/q.pu"));
    ASSERT_NE(system, nullptr);
    ASSERT_EQ(system->getChildrenCount(), 1);
    auto* technique = static_cast<PUParticleSystem3D*>(system->getChildren().at(0));
    EXPECT_EQ(technique->getParticleQuota(), 4294967295u);  // stored as read
    RecordingEmitter* emitter = RecordingEmitter::create(nullptr);
    emitter->setEmitsType(PUEmitter::EMITS_EMITTER);
    emitter->setEmitsName("e");
    RecordingEmitter* emitted = RecordingEmitter::create(nullptr);
    emitted->setName("e");
    technique->addEmitter(emitter);
    technique->addEmitter(emitted);
    technique->prepare();
    EXPECT_EQ(technique->getParticlePool().getFreeDataList().size(), PUParticleSystem3D::MAX_PARTICLE_QUOTA);
    EXPECT_EQ(technique->getEmittedEmitterPools()["e"].getFreeDataList().size(),
              PUParticleSystem3D::MAX_EMITTED_EMITTER_QUOTA);
    EXPECT_TRUE(log.contains("particle quota 4294967295 capped at 100000"));
    EXPECT_TRUE(log.contains("emitted emitter quota 4294967295 capped"));
}

TEST(PUParticleSystem3DMend, TechniquesEmittingThemselvesStopNesting) {
    test::LogCapture log;
    PUParticleSystem3D* system = PUParticleSystem3D::create();
    PUParticleSystem3D* technique = PUParticleSystem3D::create();
    technique->setName("loop");
    technique->setParticleQuota(1);
    technique->setEmittedSystemQuota(UINT_MAX);
    system->addChild(technique);
    RecordingEmitter* emitter = RecordingEmitter::create(nullptr);
    emitter->setEmitsType(PUEmitter::EMITS_TECHNIQUE);
    emitter->setEmitsName("loop");
    technique->addEmitter(emitter);
    system->startParticleSystem();
    technique->update(0.1f);
    ParticlePool& pool = technique->getEmittedSystemPools()["loop"];
    EXPECT_EQ(pool.getFreeDataList().size() + pool.activeCount(), PUParticleSystem3D::MAX_EMITTED_SYSTEM_QUOTA);
    // The clones build one more level, within the clone budget.
    auto* clone =
        static_cast<PUParticleSystem3D*>(static_cast<PUParticle3D*>(pool.getFreeDataList().front())->emittedEntity);
    EXPECT_EQ(clone->getEmittedSystemPools()["loop"].getFreeDataList().size(),
              PUParticleSystem3D::MAX_EMITTED_SYSTEM_QUOTA);
    EXPECT_TRUE(log.contains("emitted system quota 4294967295 capped at 256"));
    EXPECT_TRUE(log.contains("more than 1024 emitted technique clones"));
}

TEST(PUParticleSystem3DMend, NullPartsAreRefusedAndLogged) {
    test::LogCapture log;
    Technique t;
    t.system->addObserver(nullptr);
    t.system->addBehaviourTemplate(nullptr);
    t.system->addListener(nullptr);
    t.system->addEmitter(nullptr);
    t.system->setRender(nullptr);
    t.system->setRender(new RecordingRender());  // leaks nothing: retained
    t.system->getRender()->release();
    t.system->startParticleSystem();
    t.system->forceEmission(nullptr, 5);
    t.system->copyAttributesTo(nullptr);
    t.system->copyAttributesTo(t.system);
    t.system->removeAffector(3);
    t.system->update(0.1f);
    EXPECT_TRUE(t.system->getObservers().empty());
    EXPECT_TRUE(t.system->getBehaviourTemplates().empty());
    EXPECT_TRUE(t.system->getListeners().empty());
    EXPECT_EQ(t.system->getEmitters().size(), 1u);
    EXPECT_NE(t.system->getRender(), nullptr);
    for (const char* line :
         {"addObserver: null observer refused", "addBehaviourTemplate: null behaviour refused",
          "addListener: null listener refused", "setRender: null render refused", "forceEmission: null emitter refused",
          "copyAttributesTo: null target refused", "removeAffector: index 3"})
        EXPECT_TRUE(log.contains(line)) << line;
}

TEST(PUParticleSystem3DMend, NegativeOrNonFiniteRatesAskForNothing) {
    const float rates[] = {-50.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity()};
    for (float rate : rates) {
        SCOPED_TRACE(rate);
        Technique t;
        t.emitter->setDynEmissionRate(fixedValue(rate));
        t.system->startParticleSystem();
        EXPECT_EQ(t.emitter->calculateRequestedParticles(0.1f), 0u);
        for (int i = 0; i < 3; ++i) t.system->update(0.1f);
        EXPECT_EQ(t.alive(), 0);
        // A sane rate afterwards works again (once it has made up what a
        // negative rate took from the remainder).
        t.emitter->setDynEmissionRate(fixedValue(10.0f));
        for (int i = 0; i < 6; ++i) t.system->update(0.5f);
        EXPECT_GT(t.alive(), 0);
    }
}

TEST(PUParticleSystem3DMend, CopyOntoARunningSystemThenRestartEmits) {
    Technique source;
    source.emitter->setDynEmissionRate(fixedValue(30.0f));
    Technique target;
    target.system->setEmittedEmitterQuota(3);
    target.emitter->setEmitsType(PUEmitter::EMITS_EMITTER);
    target.emitter->setEmitsName("inner");
    target.emitter->setDynEmissionRate(fixedValue(30.0f));
    RecordingEmitter* inner = RecordingEmitter::create(nullptr);
    inner->setName("inner");
    target.system->addEmitter(inner);
    auto* render = new RecordingRender();
    target.system->setRender(render);
    render->release();
    target.system->startParticleSystem();
    for (int i = 0; i < 5; ++i) target.system->update(0.1f);
    ASSERT_GT(target.alive(), 0);

    source.system->copyAttributesTo(target.system);
    EXPECT_FALSE(target.system->arePoolsCreated());
    EXPECT_EQ(target.system->getEmitters().size(), 1u);
    EXPECT_EQ(target.system->getEmittedEmitterPools().size(), 0u);
    target.system->startParticleSystem();
    for (int i = 0; i < 5; ++i) target.system->update(0.1f);
    EXPECT_GT(target.alive(), 0);
}

TEST(PUParticleSystem3DMend, ParticleScriptEmitterOnAGenericSystemReadsNoForeignFields) {
    ParticleSystem3D generic;
    RecordingEmitter* emitter = RecordingEmitter::create(nullptr);
    generic.setEmitter(emitter);
    emitter->setDynDuration(fixedValue(1.0f));
    EXPECT_EQ(emitter->calculateRequestedParticles(0.5f), 5u);
    PUParticle3D particle;
    emitter->initParticleForEmission(&particle);
    EXPECT_EQ(particle.totalTimeToLive, 3.0f);
}

// ---- scripts

TEST(PUParticleSystem3DScript, UnnamedSystemGivesAnEmptyEffectAndMissingOneNull) {
    test::LogCapture log;
    puscripttest::ScriptFiles files;
    files.dir().write("a/b/unnamed.pu", "system\n{\n    technique t\n    {\n    }\n}\n");
    PUParticleSystem3D* unnamed = PUParticleSystem3D::create(files.dir().file("a/b/unnamed.pu"));
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->getChildrenCount(), 0);
    EXPECT_TRUE(log.contains("holds no named system"));
    EXPECT_EQ(PUParticleSystem3D::create(files.dir().file("a/b/missing.pu")), nullptr);
    files.dir().write("a/b/empty.pu", "");
    EXPECT_EQ(PUParticleSystem3D::create(files.dir().file("a/b/empty.pu")), nullptr);
}

TEST(PUParticleSystem3DScript, MaterialFolderBesideTheScriptFolder) {
    const std::pair<const char*, const char*> cases[] = {
        {"fire.pu", "materials"},
        {"effects/fire.pu", "materials"},
        {"effects/scripts/fire.pu", "effects/materials"},
        {"/data/effects/scripts/fire.pu", "/data/effects/materials"},
        {"", "materials"},
    };
    for (const auto& c : cases) EXPECT_EQ(PUParticleSystem3D::materialFolderFor(c.first), c.second) << c.first;
}

TEST(PUParticleSystem3DScript, TwoTechniquesTranslateToTheirTree) {
    PUParticleSystem3D* system =
        PUParticleSystem3D::create(test::fixturePath("particle3d/effects/scripts/two_techniques.pu"));
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getName(), "two_techniques");
    EXPECT_EQ(Vec3(system->getScaleX(), system->getScaleY(), system->getScaleZ()), Vec3(2, 3, 4));
    EXPECT_EQ(system->getParticleSystemScaleVelocity(), 0.5f);
    EXPECT_TRUE(system->isKeepLocal());
    ASSERT_EQ(system->getChildrenCount(), 2);
    auto* flame = static_cast<PUParticleSystem3D*>(system->getChildren().at(0));
    auto* smoke = static_cast<PUParticleSystem3D*>(system->getChildren().at(1));
    EXPECT_EQ(flame->getName(), "flame");
    EXPECT_EQ(flame->getParticleQuota(), 250u);
    EXPECT_EQ(flame->getEmittedEmitterQuota(), 7u);
    EXPECT_EQ(flame->getEmittedSystemQuota(), 3u);
    EXPECT_EQ(flame->getPosition3D(), Vec3(1, 2, 3));
    EXPECT_EQ(flame->getDefaultWidth(), 4.0f);
    EXPECT_EQ(flame->getDefaultHeight(), 5.0f);
    EXPECT_EQ(flame->getDefaultDepth(), 6.0f);
    EXPECT_TRUE(flame->isMaxVelocitySet());
    EXPECT_EQ(flame->getMaxVelocity(), 12.5f);
    EXPECT_FALSE(flame->isKeepLocal());  // "yes" is not "true"
    EXPECT_EQ(flame->getMaterialName(), "fx_additive");
    EXPECT_EQ(flame->getBlendFunc(), (BlendFunc{1, 1}));
    ASSERT_EQ(flame->getBehaviourTemplates().size(), 1u);
    EXPECT_EQ(flame->getBehaviourTemplates()[0]->getBehaviourType(), "Slave");
    EXPECT_EQ(smoke->getName(), "smoke");
    EXPECT_FALSE(smoke->isEnabled());
    EXPECT_TRUE(smoke->isKeepLocal());
    EXPECT_EQ(smoke->getMaterialName(), "not_in_the_cache");
    EXPECT_EQ(smoke->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_FALSE(system->isMaxVelocitySet());

    PUParticleSystem3D* copy = system->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getName(), "two_techniques");
    ASSERT_EQ(copy->getChildrenCount(), 2);
    auto* flameCopy = static_cast<PUParticleSystem3D*>(copy->getChildren().at(0));
    EXPECT_EQ(flameCopy->getName(), "flame");
    EXPECT_EQ(flameCopy->getParticleQuota(), 250u);
    EXPECT_EQ(flameCopy->getEmittedSystemQuota(), 3u);
    EXPECT_EQ(flameCopy->getBlendFunc(), (BlendFunc{1, 1}));
    EXPECT_EQ(flameCopy->getMaterialName(), "fx_additive");
    ASSERT_EQ(flameCopy->getBehaviourTemplates().size(), 1u);
    EXPECT_NE(flameCopy->getBehaviourTemplates()[0], flame->getBehaviourTemplates()[0]);
    EXPECT_EQ(static_cast<PUParticleSystem3D*>(copy->getChildren().at(1))->getName(), "smoke");

    PUParticleSystem3D* second = PUParticleSystem3D::create(test::fixturePath("particle3d/effects/scripts/second.pu"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getScaleX(), 1.0f);  // two numbers fail validation
}

TEST(PUParticleSystem3DScript, EachMaterialFolderIsLoadedOnce) {
    test::TempDir dir;
    dir.write("fx/scripts/a.pu", "system a\n{\n    technique t\n    {\n        material once_first\n    }\n}\n");
    dir.write("fx/scripts/b.pu", "system b\n{\n    technique t\n    {\n        material once_second\n    }\n}\n");
    dir.write("fx/materials/first.material",
              "material once_first\n{\n technique\n {\n  pass\n  {\n   scene_blend add\n  }\n }\n}\n");
    ASSERT_NE(PUParticleSystem3D::create(dir.file("fx/scripts/a.pu")), nullptr);
    EXPECT_NE(PUMaterialCache::getInstance()->getMaterial("once_first"), nullptr);
    dir.write("fx/materials/second.material",
              "material once_second\n{\n technique\n {\n  pass\n  {\n   scene_blend add\n  }\n }\n}\n");
    PUParticleSystem3D* b = PUParticleSystem3D::create(dir.file("fx/scripts/b.pu"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(PUMaterialCache::getInstance()->getMaterial("once_second"), nullptr);
}

TEST(PUParticleSystem3DScript, BehaviourBlocksAddOnlyExactSlave) {
    puscripttest::ScriptFiles files;
    const std::pair<const char*, size_t> cases[] = {
        {"behaviour Slave\n{\n}\n", 1}, {"behaviour Slave\n{\n    master_name x\n}\n", 1},
        {"behaviour slave\n{\n}\n", 0}, {"behaviour\n{\n}\n", 0},
        {"behaviour Other\n{\n}\n", 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        const std::string name = "b/s/beh" + std::to_string(n++) + ".pu";
        files.dir().write(name, std::string("system s\n{\n technique t\n {\n") + c.first + " }\n}\n");
        PUParticleSystem3D* system = PUParticleSystem3D::create(files.dir().file(name));
        ASSERT_NE(system, nullptr);
        ASSERT_EQ(system->getChildrenCount(), 1);
        EXPECT_EQ(static_cast<PUParticleSystem3D*>(system->getChildren().at(0))->getBehaviourTemplates().size(),
                  c.second);
    }
}

}  // namespace puparticlesystem3dtest
}  // namespace cairn
