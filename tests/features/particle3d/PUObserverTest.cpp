// Observers and event handlers: the shared timing of the base, the
// conditions of the types on running techniques, the handlers' actions,
// and the link of a placement handler to a sibling technique.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "PUAffectorTestSupport.h"
#include "base/AutoreleasePool.h"
#include "particle3d/PUAffector.h"
#include "particle3d/PUEmitter.h"
#include "particle3d/PUEventHandlerManager.h"
#include "particle3d/PUObserverManager.h"

namespace cairn {
namespace puaffectortest {

// Notes every call: the particle (or null) and the frame it came in.
struct ObserverTestRecorder : PUEventHandler {
    // Raw pointers that are not retained: read through them only while the system that owns the
    // particles is alive. Entry i belongs to entry i of frames, and a null entry marks a call made
    // without a particle.
    std::vector<PUParticle3D*> particles;
    std::vector<int> frames;
    // Optional log shared by several recorders, each adding its own name, which shows the order
    // between them. Left null, the recorder just counts.
    std::vector<std::string>* order = nullptr;
    // Moved on by ObserverTestRun::frames before each frame, so the first frame is 1. A recorder
    // attached by hand keeps 0 here.
    int frame = 0;
    // The result is autoreleased: whoever needs it past the next clear of the current pool has to
    // retain it.
    static ObserverTestRecorder* create() {
        auto* r = new ObserverTestRecorder();
        r->autorelease();
        return r;
    }
    void handle(PUParticleSystem3D*, PUParticle3D* particle, float) override {
        particles.push_back(particle);
        frames.push_back(frame);
        if (order) order->push_back(getName());
    }
    int fired() const { return static_cast<int>(particles.size()); }
    // Adds the comparison itself, which counts as 1 for a null entry and 0 otherwise.
    int nullFired() const {
        int n = 0;
        for (PUParticle3D* p : particles) n += p == nullptr;
        return n;
    }
};

// One frame of every technique of an effect, the way the scene runs them.
void observerTestFrame(PUParticleSystem3D* system, float dt) {
    // Calls update on the children in list order and not on the effect itself. Children that are
    // not particle systems are skipped by the cast. The order matters to tests in which one
    // technique acts on a later sibling.
    for (Node* child : system->getChildren())
        if (auto* technique = dynamic_cast<PUParticleSystem3D*>(child)) technique->update(dt);
}

// A loaded technique with a recorder on one of its observers, run at a
// fixed frame time.
struct ObserverTestRun {
    // If the script does not load or the observer's name is not found, watched stays null and the
    // constructor still returns; that is why the tests assert on watched before they run frames.
    // The recorder is attached before the start, so the very first frame is already recorded.
    explicit ObserverTestRun(const std::string& script, const std::string& observer = "o")
        : loaded(fixtureScript(script)) {
        // The same seed for each run, so a random choice drawn from std::rand does not depend on
        // which tests ran before.
        std::srand(11);
        if (!loaded.technique()) return;
        watched = loaded.technique()->getObserver(observer);
        if (watched) watched->addEventHandler(recorder);
        loaded.system()->startParticleSystem();
    }
    // The frame number carries on over several calls: after frames(3) and frames(10) the last one
    // is 13. It is raised before the update so that calls made during the frame see the right
    // number.
    void frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) {
            ++recorder->frame;
            observerTestFrame(loaded.system(), dt);
        }
    }
    LoadedTechnique loaded;
    PUObserver* watched = nullptr;
    // The default initialiser runs before the constructor body, so the body can already hand the
    // recorder to the observer.
    ObserverTestRecorder* recorder = ObserverTestRecorder::create();
};

// Both managers match words exactly. The last loop tries a different case, an empty word, a
// trailing space and an unknown word on each of them, and both the translator and the object must
// be null.
TEST(PUObserverRegistry, TypeWordsCreateTheirTypesAndNothingElse) {
    PUObserverManager* observers = PUObserverManager::getInstance();
    for (const char* w : {"OnClear", "OnCollision", "OnCount", "OnEmission", "OnEventFlag", "OnExpire", "OnPosition",
                          "OnQuota", "OnRandom", "OnTime", "OnVelocity"}) {
        EXPECT_NE(observers->getTranslator(w), nullptr) << w;
        PUObserver* o = observers->createObserver(w);
        ASSERT_NE(o, nullptr) << w;
        // The type word is kept on the object, and the handler order test further down relies on
        // the same for handlers when it compares them by word.
        EXPECT_EQ(o->getObserverType(), w);
    }
    PUEventHandlerManager* handlers = PUEventHandlerManager::getInstance();
    for (const char* w : {"DoAffector", "DoEnableComponent", "DoExpire", "DoFreeze", "DoPlacementParticle", "DoScale",
                          "DoStopSystem"}) {
        EXPECT_NE(handlers->getTranslator(w), nullptr) << w;
        ASSERT_NE(handlers->createEventHandler(w), nullptr) << w;
    }
    for (const char* w : {"oncount", "", "OnCount ", "doexpire", "DoNothing"}) {
        EXPECT_EQ(observers->getTranslator(w), nullptr) << w;
        EXPECT_EQ(observers->createObserver(w), nullptr) << w;
        EXPECT_EQ(handlers->getTranslator(w), nullptr) << w;
        EXPECT_EQ(handlers->createEventHandler(w), nullptr) << w;
    }
}

TEST(PUObserverTypes, ConditionsOnRunningTechniques) {
    struct Case {
        const char* script;
        int frames;
        // Total handler calls over the run, not the number of frames with a call: a frame in which
        // three particles meet the condition adds three.
        int fired;
        // How many of those calls came without a particle. In the "random_always" row 20 frames
        // give 20 calls, each with null, so that observer is asked once a frame and not once per
        // particle.
        int nullFired;
    };
    // One still particle is emitted per frame unless the script says more.
    const Case cases[] = {
        {"observer_count_default.pu", 10, 0, 0},
        {"observer_count_less.pu", 10, 3, 0},
        {"observer_count_equals.pu", 10, 1, 0},
        // The fifth and every later emitted particle.
        {"observer_count_greater.pu", 10, 6, 0},
        {"observer_random_never.pu", 20, 0, 0},
        {"observer_random_always.pu", 20, 20, 20},
        {"observer_event_flag.pu", 10, 10, 0},
        {"observer_emission.pu", 10, 10, 0},
        {"observer_emitter_kind_only.pu", 10, 0, 0},
        {"observer_disabled.pu", 10, 0, 0},
        // The system never had a particle.
        {"observer_clear_never_had.pu", 10, 0, 0},
        // Frames 2 and 3 see the three the quota allows, frame 1 not yet.
        {"observer_quota.pu", 3, 6, 0},
    };
    for (const Case& c : cases) {
        // A run of its own for each case, so counts start at 0 and the random sequence is seeded
        // again.
        ObserverTestRun run(c.script);
        ASSERT_NE(run.watched, nullptr) << c.script;
        run.frames(c.frames);
        EXPECT_EQ(run.recorder->fired(), c.fired) << c.script;
        EXPECT_EQ(run.recorder->nullFired(), c.nullFired) << c.script;
    }
}

// The count has to be reached again after a stop and start, within the five frames that follow.
// The recorder is not reset in between, so the total goes from 1 to 2.
TEST(PUObserverTypes, CountEqualsFiresOnceAfterEachStart) {
    ObserverTestRun run("observer_count_equals.pu");
    ASSERT_NE(run.watched, nullptr);
    run.frames(5);
    EXPECT_EQ(run.recorder->fired(), 1);
    run.loaded.system()->stopParticleSystem();
    run.loaded.system()->startParticleSystem();
    run.frames(5);
    EXPECT_EQ(run.recorder->fired(), 2);
}

TEST(PUObserverTypes, PositionComparesOnlyTheSetAxisAgainstTheScaledThreshold) {
    ObserverTestRun run("observer_position_y.pu");
    ASSERT_NE(run.watched, nullptr);
    run.frames(4);
    ASSERT_GT(run.recorder->fired(), 0);
    for (PUParticle3D* p : run.recorder->particles) ASSERT_NE(p, nullptr);
    // Every live particle of the high emitter, one more each frame.
    EXPECT_EQ(run.recorder->fired(), 1 + 2 + 3 + 4);

    // At a y scale of 3 the threshold is 30, above both emitters.
    run.watched->notifyRescaled(Vec3(1.0f, 3.0f, 1.0f));
    auto* position = static_cast<PUOnPositionObserver*>(run.watched);
    PUParticle3D high;
    high.position = Vec3(0.0f, 20.0f, 0.0f);
    EXPECT_FALSE(position->observe(&high, 0.1f));
    high.position.y = 31.0f;
    EXPECT_TRUE(position->observe(&high, 0.1f));
}

// "Once" here means "as soon as": after the first call the observer goes on firing frame after
// frame, as the count at the end shows.
TEST(PUObserverTypes, TimeSinceStartFiresOnceTwoSecondsHavePassed) {
    {
        ObserverTestRun run("observer_time_since_start.pu");
        ASSERT_NE(run.watched, nullptr);
        run.frames(40, 0.1f);
        ASSERT_GT(run.recorder->fired(), 0);
        // Two seconds at 0.1 s a frame is nominally frame 20. The range up to 22 leaves room for
        // rounding in the summed float time and for a strict comparison.
        EXPECT_GE(run.recorder->frames.front(), 20);
        EXPECT_LE(run.recorder->frames.front(), 22);
        EXPECT_EQ(run.recorder->nullFired(), 0);
    }
    {
        // With no particle alive the frame itself is observed, with null.
        ObserverTestRun run("observer_time_empty.pu");
        ASSERT_NE(run.watched, nullptr);
        run.frames(40, 0.1f);
        ASSERT_GT(run.recorder->fired(), 15);
        EXPECT_EQ(run.recorder->nullFired(), run.recorder->fired());
        const int first = run.recorder->frames.front();
        EXPECT_GE(first, 20);
        EXPECT_LE(first, 22);
        // One call for each frame from the first one to frame 40: a first call in frame 20 gives
        // 21 calls, one in frame 22 gives 19. A gap or a double call would break the sum.
        EXPECT_EQ(run.recorder->fired(), 40 - first + 1);
    }
}

TEST(PUObserverTypes, VelocityEqualsWithinOnePercent) {
    ObserverTestRun run("observer_velocity_equals.pu");
    ASSERT_NE(run.watched, nullptr);
    run.frames(1);
    // 9.95 and 10.08 are within 1 % of 10; 9.8 and 10.2 are not.
    ASSERT_EQ(run.recorder->fired(), 2);
    for (PUParticle3D* p : run.recorder->particles) {
        // The limits lie between the speeds that should match and the nearest ones that should
        // not, 9.8 and 10.2, so a wrong particle would show up here.
        EXPECT_GE(p->calculateVelocity(), 9.85f);
        EXPECT_LE(p->calculateVelocity(), 10.15f);
    }
    auto* velocity = static_cast<PUOnVelocityObserver*>(run.watched);
    PUParticle3D p;
    // With a direction of length 1 the particle's speed is just its emissionSpeed, which the loops
    // below set.
    p.direction = Vec3(1.0f, 0.0f, 0.0f);
    // One percent of 10 is 0.1, so 9.91 lies inside the band and 10.1 on its edge, which still
    // counts. 9.89 and 10.11 fall just outside.
    for (float speed : {9.91f, 10.0f, 10.1f}) {
        p.emissionSpeed = speed;
        EXPECT_TRUE(velocity->observe(&p, 0.1f)) << speed;
    }
    for (float speed : {9.89f, 10.11f, 0.0f}) {
        p.emissionSpeed = speed;
        EXPECT_FALSE(velocity->observe(&p, 0.1f)) << speed;
    }
}

// The condition is the change from some particles to none, not emptiness as such. The first three
// frames make sure there were particles; the ten after that include empty frames, yet the total
// stays at one call.
TEST(PUObserverTypes, ClearFiresOnceWithNullWhenTheLastParticleIsGone) {
    ObserverTestRun run("observer_clear.pu");
    ASSERT_NE(run.watched, nullptr);
    run.frames(3);
    EXPECT_GT(run.loaded.technique()->getAliveParticleCount(), 0);
    run.frames(10);
    EXPECT_EQ(run.loaded.technique()->getAliveParticleCount(), 0);
    EXPECT_EQ(run.recorder->fired(), 1);
    EXPECT_EQ(run.recorder->nullFired(), 1);
}

TEST(PUObserverTypes, ExpireSeesEveryParticleThatDied) {
    ObserverTestRun run("observer_expire.pu");
    ASSERT_NE(run.watched, nullptr);
    // A second recorder on the observer "seen" counts the emitted particles. It is attached before
    // the first frame, so it misses none.
    ObserverTestRecorder* emitted = ObserverTestRecorder::create();
    run.loaded.technique()->getObserver("seen")->addEventHandler(emitted);
    run.frames(10);
    ASSERT_GT(run.recorder->fired(), 0);
    // What was emitted and is no longer alive must have died, and each death must have been
    // reported exactly once. A missed or repeated report makes the two sides differ.
    EXPECT_EQ(run.recorder->fired(), emitted->fired() - run.loaded.technique()->getAliveParticleCount());
}

// The observers come straight from the manager with no script settings, and observe is called
// directly. Each type is tried with its own flag and without it, and a null particle must give
// false whatever the flags were.
TEST(PUObserverTypes, CollisionAndFlagsOnHandMadeParticles) {
    PUObserverManager* m = PUObserverManager::getInstance();
    struct Case {
        const char* type;
        unsigned int flags;
        bool fires;
    };
    const Case cases[] = {
        {"OnCollision", PUParticle3D::PEF_COLLIDED, true}, {"OnCollision", PUParticle3D::PEF_EMITTED, false},
        {"OnExpire", PUParticle3D::PEF_EXPIRED, true},     {"OnExpire", PUParticle3D::PEF_COLLIDED, false},
        {"OnEmission", PUParticle3D::PEF_EMITTED, true},   {"OnEmission", 0, false},
    };
    for (const Case& c : cases) {
        PUObserver* o = m->createObserver(c.type);
        ASSERT_NE(o, nullptr);
        PUParticle3D p;
        p.eventFlags = c.flags;
        EXPECT_EQ(o->observe(&p, 0.1f), c.fires) << c.type << " " << c.flags;
        EXPECT_FALSE(o->observe(nullptr, 0.1f)) << c.type;
    }
}

// At 0.1 s a frame the interval is five frames, or six when rounding leaves the sum just short.
// Calls in frames 1, 6, 11 or 1, 7, 12 both pass; two long gaps would put the third call in frame
// 13, beyond the run.
TEST(PUObserverBase, IntervalObservesTheFirstFrameThenEveryHalfSecond) {
    ObserverTestRun run("observer_interval.pu");
    ASSERT_NE(run.watched, nullptr);
    run.frames(12);
    const std::vector<int>& f = run.recorder->frames;
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0], 1);
    for (size_t i = 1; i < f.size(); ++i) {
        EXPECT_GE(f[i] - f[i - 1], 5);
        EXPECT_LE(f[i] - f[i - 1], 6);
    }
}

// After the first event the handlers stay quiet for the rest of the run. Stopping and starting the
// system arms them again, which brings the second call.
TEST(PUObserverBase, UntilEventRunsTheHandlersOncePerStart) {
    ObserverTestRun run("observer_until_event.pu");
    ASSERT_NE(run.watched, nullptr);
    run.frames(5);
    EXPECT_EQ(run.recorder->fired(), 1);
    run.loaded.system()->stopParticleSystem();
    run.loaded.system()->startParticleSystem();
    run.frames(5);
    EXPECT_EQ(run.recorder->fired(), 2);
}

// Enabling the observer by hand lasts until the next start, which goes back to the disabled state
// the script gave it. The last two frames therefore add nothing to the count of 2.
TEST(PUObserverBase, StartRestoresTheFirstEnabledState) {
    ObserverTestRun run("observer_disabled.pu");
    ASSERT_NE(run.watched, nullptr);
    EXPECT_FALSE(run.watched->isEnabled());
    run.watched->setEnabled(true);
    run.frames(2);
    EXPECT_EQ(run.recorder->fired(), 2);
    run.loaded.system()->stopParticleSystem();
    run.loaded.system()->startParticleSystem();
    EXPECT_FALSE(run.watched->isEnabled());
    run.frames(2);
    EXPECT_EQ(run.recorder->fired(), 2);
}

TEST(PUObserverBase, HandlersKeepScriptOrderThroughCopies) {
    LoadedTechnique t(fixtureScript("observer_handler_order.pu"));
    ASSERT_NE(t.technique(), nullptr);
    PUObserver* o = t.technique()->getObserver("o");
    ASSERT_NE(o, nullptr);
    // "doexpire" is no type word and adds nothing.
    const std::vector<std::string> types = {"DoScale", "DoExpire", "DoFreeze", "DoAffector", "DoEnableComponent",
                                            "DoPlacementParticle"};
    const std::vector<std::string> names = {"first", "", "last", "aff", "en", "pl"};
    PUObserver* copy = o->clone();
    ASSERT_NE(copy, nullptr);
    // Copying the copy as well catches a setting that survives the first clone but is not passed
    // on by it.
    PUObserver* copyOfCopy = copy->clone();
    ASSERT_NE(copyOfCopy, nullptr);
    for (PUObserver* each : {o, copy, copyOfCopy}) {
        const auto& handlers = each->getEventHandlers();
        ASSERT_EQ(handlers.size(), types.size());
        for (size_t i = 0; i < types.size(); ++i) {
            EXPECT_EQ(handlers[i]->getEventHandlerType(), types[i]);
            EXPECT_EQ(handlers[i]->getName(), names[i]);
            // A copied handler must point at the observer that now holds it. One still pointing at
            // the source would act for the wrong observer, and would dangle once the source is
            // gone.
            EXPECT_EQ(handlers[i]->getParentObserver(), each);
        }
        auto* scale = dynamic_cast<PUDoScaleEventHandler*>(handlers[0]);
        ASSERT_NE(scale, nullptr);
        EXPECT_FLOAT_EQ(scale->getScaleFraction(), 0.5f);
        EXPECT_EQ(scale->getScaleType(), PUDoScaleEventHandler::VELOCITY);
        auto* aff = dynamic_cast<PUDoAffectorEventHandler*>(handlers[3]);
        EXPECT_EQ(aff->getAffectorName(), "push");
        EXPECT_TRUE(aff->getPrePost());
        auto* en = dynamic_cast<PUDoEnableComponentEventHandler*>(handlers[4]);
        EXPECT_EQ(en->getComponentType(), PUDoEnableComponentEventHandler::AFFECTOR);
        EXPECT_EQ(en->getComponentName(), "push");
        EXPECT_FALSE(en->isComponentEnabled());
        auto* pl = dynamic_cast<PUDoPlacementParticleEventHandler*>(handlers[5]);
        EXPECT_EQ(pl->getNumberOfParticles(), 3u);
        EXPECT_TRUE(pl->getInherit(PUDoPlacementParticleEventHandler::INHERIT_COLOUR));
        EXPECT_FALSE(pl->getInherit(PUDoPlacementParticleEventHandler::INHERIT_POSITION));
    }

    // The handlers run in list order.
    std::vector<std::string> order;
    // A new observer outside a technique. handleEvent is called without asking observe first, so
    // the result depends on the handler list alone.
    PUObserver* fresh = PUObserverManager::getInstance()->createObserver("OnEmission");
    for (const char* n : {"a", "b", "c"}) {
        ObserverTestRecorder* r = ObserverTestRecorder::create();
        r->setName(n);
        // The recorders write into the same vector, so it holds the order across them and not just
        // each one's own calls.
        r->order = &order;
        fresh->addEventHandler(r);
    }
    PUParticle3D p;
    fresh->handleEvent(&p, 0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
}

// The script gives these properties too few values. A rejected property has to leave the default
// in place rather than set the part it could read, so each check below is for a default.
TEST(PUObserverScript, ShortComparisonAndComponentPropertiesAreRejected) {
    LoadedTechnique t(fixtureScript("observer_short_values.pu"));
    ASSERT_NE(t.technique(), nullptr);
    auto* count = dynamic_cast<PUOnCountObserver*>(t.technique()->getObserver("count"));
    auto* position = dynamic_cast<PUOnPositionObserver*>(t.technique()->getObserver("position"));
    auto* time = dynamic_cast<PUOnTimeObserver*>(t.technique()->getObserver("time"));
    auto* velocity = dynamic_cast<PUOnVelocityObserver*>(t.technique()->getObserver("velocity"));
    ASSERT_TRUE(count && position && time && velocity);
    EXPECT_EQ(count->getCountThreshold(), 0u);
    EXPECT_EQ(position->getPositionThreshold().x, 0.0f);
    PUParticle3D p;
    p.position = Vec3(1.0f, 0.0f, 0.0f);
    // The particle's x of 1 is above the stored threshold of 0, so a comparison on x would return
    // true. It returns false because the rejected property did not switch an axis on.
    EXPECT_FALSE(position->observe(&p, 0.1f));  // no axis was set
    EXPECT_EQ(time->getThreshold(), 0.0f);
    EXPECT_EQ(velocity->getThreshold(), 0.0f);
    PUObserver* enable = t.technique()->getObserver("enable");
    ASSERT_NE(enable, nullptr);
    // The handler itself is still created; what is dropped is its component property, leaving an
    // empty name, the emitter type and "enabled".
    ASSERT_EQ(enable->getEventHandlers().size(), 1u);
    auto* en = dynamic_cast<PUDoEnableComponentEventHandler*>(enable->getEventHandlers()[0]);
    ASSERT_NE(en, nullptr);
    EXPECT_EQ(en->getComponentName(), "");
    EXPECT_EQ(en->getComponentType(), PUDoEnableComponentEventHandler::EMITTER);
    EXPECT_TRUE(en->isComponentEnabled());
}

// ---- handlers

struct ObserverTestAffector : PUAffector {
    // The phases in the order they were run, so a test can tell a bare affect call from one
    // wrapped in the pre and post updates.
    std::vector<std::string> calls;
    void preUpdateAffector(float) override { calls.push_back("pre"); }
    void affectParticle(PUParticle3D*, float) override { calls.push_back("affect"); }
    void postUpdateAffector(float) override { calls.push_back("post"); }
};

TEST(PUEventHandlerTypes, NullParticlesAndPlainActions) {
    PUEventHandlerManager* m = PUEventHandlerManager::getInstance();
    LoadedTechnique t(fixtureScript("observer_emission.pu"));
    ASSERT_NE(t.technique(), nullptr);
    for (const char* w : {"DoAffector", "DoEnableComponent", "DoExpire", "DoFreeze", "DoPlacementParticle", "DoScale",
                          "DoStopSystem"}) {
        PUEventHandler* h = m->createEventHandler(w);
        // These two calls have no check after them: it is enough that they return, first without a
        // particle and then without a system as well.
        h->handle(t.technique(), nullptr, 0.1f);
        h->handle(nullptr, nullptr, 0.1f);
    }

    PUParticle3D p;
    p.timeToLive = 2.0f;
    m->createEventHandler("DoExpire")->handle(t.technique(), &p, 0.1f);
    EXPECT_EQ(p.timeToLive, 0.0f);
    m->createEventHandler("DoFreeze")->handle(t.technique(), &p, 0.1f);
    EXPECT_TRUE(p.frozen);

    auto* scale = static_cast<PUDoScaleEventHandler*>(m->createEventHandler("DoScale"));
    scale->setScaleFraction(0.5f);
    // DoExpire above has set this to 0, and scaling 0 would show nothing.
    p.timeToLive = 2.0f;
    scale->handle(t.technique(), &p, 0.1f);
    // The step is value * fraction * time: 2 * 0.5 * 0.1 = 0.1. Time to live is the default target
    // and shrinks, 2 to 1.9, while the velocity below grows by the same amount, 2 to 2.1.
    EXPECT_FLOAT_EQ(p.timeToLive, 1.9f);
    scale->setScaleType(PUDoScaleEventHandler::VELOCITY);
    p.direction = Vec3(2.0f, 0.0f, 0.0f);
    scale->handle(t.technique(), &p, 0.1f);
    EXPECT_FLOAT_EQ(p.direction.x, 2.1f);
    // Unchanged since the first scaling: in velocity mode the handler leaves the time to live
    // alone.
    EXPECT_FLOAT_EQ(p.timeToLive, 1.9f);
}

TEST(PUEventHandlerTypes, AffectorWithAndWithoutPrePost) {
    LoadedTechnique t(fixtureScript("observer_emission.pu"));
    ASSERT_NE(t.technique(), nullptr);
    auto* affector = new ObserverTestAffector();
    affector->autorelease();
    // The handler finds its affector by this name in the technique passed to handle, so the two
    // names have to agree.
    affector->setName("push");
    t.technique()->addAffector(affector);
    auto* h = static_cast<PUDoAffectorEventHandler*>(
        PUEventHandlerManager::getInstance()->createEventHandler("DoAffector"));
    h->setAffectorName("push");
    PUParticle3D p;
    h->handle(t.technique(), &p, 0.1f);
    EXPECT_EQ(affector->calls, (std::vector<std::string>{"affect"}));
    affector->calls.clear();
    h->setPrePost(true);
    h->handle(t.technique(), &p, 0.1f);
    EXPECT_EQ(affector->calls, (std::vector<std::string>{"pre", "affect", "post"}));
    h->setAffectorName("absent");
    h->handle(t.technique(), &p, 0.1f);
    // Still the three entries from the call before: a name that matches nothing runs no affector
    // and is not an error.
    EXPECT_EQ(affector->calls.size(), 3u);
}

// "own" sits in the technique with the observer and "far" in the second child. One frame has to
// switch off both, which shows that the search goes on to the siblings when the technique itself
// has no such component.
TEST(PUEventHandlerTypes, EnableComponentInOwnSystemThenFirstSibling) {
    LoadedTechnique t(fixtureScript("observer_enable.pu"));
    ASSERT_NE(t.technique(), nullptr);
    ASSERT_EQ(t.system()->getChildrenCount(), 2);
    auto* other = static_cast<PUParticleSystem3D*>(t.system()->getChildren().at(1));
    PUEmitter* own = t.technique()->getEmitter("own");
    PUEmitter* far = other->getEmitter("far");
    ASSERT_TRUE(own && far);
    t.system()->startParticleSystem();
    observerTestFrame(t.system(), 0.1f);
    EXPECT_FALSE(own->isEnabled());
    EXPECT_FALSE(far->isEnabled());
}

TEST(PUEventHandlerTypes, StopSystemStopsTheWholeEffectOnlyFromATechnique) {
    LoadedTechnique t(fixtureScript("observer_stop.pu"));
    ASSERT_NE(t.technique(), nullptr);
    // At the top of the effect there is nothing above to stop.
    t.system()->startParticleSystem();
    // Passes the effect itself as the system. It has no effect above it, so the handler does
    // nothing and the state stays RUNNING.
    PUEventHandlerManager::getInstance()->createEventHandler("DoStopSystem")->handle(t.system(), nullptr, 0.1f);
    EXPECT_EQ(t.system()->getState(), ParticleSystem3D::State::RUNNING);

    // The third particle of "main" stops the effect, which then drains.
    for (int i = 0; i < 3; ++i) observerTestFrame(t.system(), 0.1f);
    // Checks for "not running" rather than for one particular state, since particles may still be
    // alive at this point. The ten frames after it let them die out.
    EXPECT_NE(t.system()->getState(), ParticleSystem3D::State::RUNNING);
    for (int i = 0; i < 10; ++i) observerTestFrame(t.system(), 0.1f);
    EXPECT_EQ(t.system()->getAliveParticleCount(), 0);
}

TEST(PUEventHandlerTypes, PlacementPutsParticlesAtTheObservedOne) {
    LoadedTechnique t(fixtureScript("observer_placement.pu"));
    ASSERT_NE(t.technique(), nullptr);
    auto* burst = static_cast<PUParticleSystem3D*>(t.system()->getChildren().at(1));
    t.system()->startParticleSystem();
    // A frame of zero time comes first because the burst technique is the second child and is
    // updated after the first one. Without it the pool could still be unbuilt when the observer
    // places its particles.
    observerTestFrame(t.system(), 0.0f);  // builds the pools
    observerTestFrame(t.system(), 0.1f);
    // A single observed particle places three, and they land on its exact position.
    ASSERT_EQ(burst->getAliveParticleCount(), 3);
    for (Particle3D* p : burst->getParticlePool().getActiveDataList()) {
        const Vec3& at = static_cast<PUParticle3D*>(p)->position;
        EXPECT_FLOAT_EQ(at.x, 5.0f);
        EXPECT_FLOAT_EQ(at.y, 6.0f);
        EXPECT_FLOAT_EQ(at.z, 7.0f);
    }
}

// Each row turns on one flag and gives the observed particle a kind. Position, mass and time to
// live belong to particles of both kinds, while colour and width are taken over just from a visual
// one.
TEST(PUEventHandlerTypes, PlacementInheritsByFlagAndKind) {
    using H = PUDoPlacementParticleEventHandler;
    struct Case {
        H::Inherit flag;
        PUParticle3D::ParticleKind baseKind;
        bool inherited;
    };
    const Case cases[] = {
        {H::INHERIT_POSITION, PUParticle3D::PT_VISUAL, true},  {H::INHERIT_POSITION, PUParticle3D::PT_EMITTER, true},
        {H::INHERIT_MASS, PUParticle3D::PT_EMITTER, true},     {H::INHERIT_TIME_TO_LIVE, PUParticle3D::PT_VISUAL, true},
        {H::INHERIT_COLOUR, PUParticle3D::PT_VISUAL, true},    {H::INHERIT_COLOUR, PUParticle3D::PT_EMITTER, false},
        {H::INHERIT_WIDTH, PUParticle3D::PT_VISUAL, true},     {H::INHERIT_WIDTH, PUParticle3D::PT_EMITTER, false},
    };
    for (const Case& c : cases) {
        LoadedTechnique t(fixtureScript("observer_emission.pu"));
        ASSERT_NE(t.technique(), nullptr);
        t.system()->startParticleSystem();
        // Builds the pool with zero time, so nothing is emitted. The check for one living particle
        // after the handler has run depends on that.
        t.technique()->update(0.0f);
        auto* h = static_cast<H*>(PUEventHandlerManager::getInstance()->createEventHandler("DoPlacementParticle"));
        h->retain();
        h->setForceEmitterName("e");
        // Position is switched off first so that it cannot be on beside the flag under test. The
        // order matters in the position rows, where the next line turns it back on.
        h->setInherit(H::INHERIT_POSITION, false);
        h->setInherit(c.flag, true);
        PUParticle3D base;
        base.particleKind = c.baseKind;
        // Values chosen to stand out from what the emitter would give a new particle, so that a
        // match means the value was copied from the base.
        base.position = Vec3(9.0f, 9.0f, 9.0f);
        base.mass = 42.0f;
        base.timeToLive = 77.0f;
        base.totalTimeToLive = 80.0f;
        base.color = Vec4(0.25f, 0.5f, 0.75f, 0.125f);
        base.width = 33.0f;
        h->handle(t.technique(), &base, 0.1f);
        ASSERT_EQ(t.technique()->getAliveParticleCount(), 1);
        auto* made = static_cast<PUParticle3D*>(t.technique()->getParticlePool().getActiveDataList().front());
        bool got = false;
        switch (c.flag) {
            case H::INHERIT_POSITION: got = made->position == base.position; break;
            case H::INHERIT_MASS: got = made->mass == base.mass; break;
            case H::INHERIT_TIME_TO_LIVE: got = made->timeToLive == base.timeToLive; break;
            case H::INHERIT_COLOUR: got = made->color == base.color; break;
            case H::INHERIT_WIDTH: got = made->width == base.width; break;
            // Leaves got at false, so a new row with a flag not handled here fails if it expects
            // the value to be inherited, rather than passing unnoticed.
            default: break;
        }
        EXPECT_EQ(got, c.inherited) << c.flag << " kind " << c.baseKind;
        // Balances the retain above, which kept the handler alive independently of the autorelease
        // pool.
        h->release();
    }
}

// The handler in one technique holds a pointer to another technique, and either side can be
// destroyed first. Both orders run here, each on a freshly loaded effect that is torn down at the
// end of its pass.
TEST(PUEventHandlerTypes, PlacementTargetMayDieFirstEitherWay) {
    for (int removeTargetFirst = 0; removeTargetFirst < 2; ++removeTargetFirst) {
        LoadedTechnique t(fixtureScript("observer_placement.pu"));
        ASSERT_NE(t.technique(), nullptr);
        PUParticleSystem3D* main = t.technique();
        // Keeps the technique, and with it the observer and handler, alive past removeChild. Each
        // branch releases it once.
        main->retain();
        auto* burst = static_cast<PUParticleSystem3D*>(t.system()->getChildren().at(1));
        t.system()->startParticleSystem();
        observerTestFrame(t.system(), 0.0f);
        observerTestFrame(t.system(), 0.1f);
        ASSERT_EQ(burst->getAliveParticleCount(), 3);
        auto* h = static_cast<PUDoPlacementParticleEventHandler*>(
            main->getObserver("o")->getEventHandlers().front());
        EXPECT_EQ(h->getTargetSystem(), burst);
        // From here the effect alone keeps its techniques alive.
        PoolManager::getInstance()->getCurrentPool()->clear();
        if (removeTargetFirst) {
            // The sibling dies; the handler forgets it and finds nothing.
            t.system()->removeChild(burst);
            EXPECT_EQ(h->getTargetSystem(), nullptr);
            // The observer fires again with its target gone. The handler looks for the sibling,
            // finds nothing and must stay without a target instead of using the old pointer.
            observerTestFrame(t.system(), 0.1f);
            EXPECT_EQ(h->getTargetSystem(), nullptr);
            main->release();
        } else {
            // The handler's own technique goes first, the target later.
            t.system()->removeChild(main);
            // Drops the last reference, which destroys the handler while its target is still
            // alive. The target then dies with the effect at the end of the pass and must not
            // reach back to the handler; that the teardown gets through is the check. h must not
            // be used after this.
            main->release();
        }
    }
}

}  // namespace puaffectortest
}  // namespace cairn

namespace cairn {
namespace puaffectortest {

TEST(PUEventHandlerTranslator, AHandlerOutsideAnObserverIsALoggedError) {
    // A top-level block is taken as the system whatever its word, so this
    // "observer" carries the system: the handler must not take it for one.
    test::TempDir dir;
    // Two top-level blocks: the first holds a handler directly, the second a proper technique with
    // an observer around the same kind of handler. The first must give the error, and the second
    // must load as usual in spite of it.
    dir.write("stray.pu",
              "observer Stray\n{\n    handler DoStopSystem\n    {\n    }\n}\n"
              "system Real\n{\n    technique t\n    {\n        observer OnClear o\n        {\n"
              "            handler DoStopSystem\n            {\n            }\n        }\n    }\n}\n");
    // Has to exist before the effect is created, because the message is logged while the script is
    // being read.
    test::LogCapture log;
    PUParticleSystem3D* system = PUParticleSystem3D::create(dir.file("stray.pu"));
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(log.contains("handler 'DoStopSystem' is not inside an observer"));
    ASSERT_EQ(system->getChildrenCount(), 1);
    auto* technique = static_cast<PUParticleSystem3D*>(system->getChildren().at(0));
    PUObserver* observer = technique->getObserver("o");
    ASSERT_NE(observer, nullptr);
    // Exactly one: the handler written inside the observer is there, and the stray one has not
    // been added to it.
    EXPECT_EQ(observer->getEventHandlers().size(), 1u);
    // Lets go of the autoreleased system inside this test instead of leaving it for whichever test
    // clears the pool next.
    PoolManager::getInstance()->getCurrentPool()->clear();
}

}  // namespace puaffectortest
}  // namespace cairn
