// The particle pool's cursor operations and the generic 3D particle node:
// its state machine, component ownership and the refusal of null parts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "particle3d/ParticleSystem3D.h"

namespace cairn {
namespace particlesystem3dtest {

// Particles tagged by their width, so a list reads as a string.
struct PoolFixture {
    std::vector<Particle3D*> particles;
    ParticlePool pool;
    explicit PoolFixture(int n) {
        for (int i = 0; i < n; ++i) {
            // The pool takes over these heap particles and the destructor frees them through it,
            // so the pointers kept in the vector own nothing.
            auto* p = new Particle3D();
            p->width = static_cast<float>(i);
            particles.push_back(p);
            pool.addFreeData(p);
        }
    }
    ~PoolFixture() { pool.deleteAllData(); }
    static std::string tags(const ParticlePool::PoolList& list) {
        std::string out;
        // Tags are joined without a separator, so they stay readable only for widths 0 to 9, that
        // is, for pools of at most ten particles.
        for (Particle3D* p : list) out += std::to_string(static_cast<int>(p->width));
        return out;
    }
    std::string active() const { return tags(pool.getActiveDataList()); }
    std::string freeList() const { return tags(pool.getFreeDataList()); }
};

std::string tag(Particle3D* p) { return p ? std::to_string(static_cast<int>(p->width)) : "null"; }

TEST(ParticlePool, AcquireMovesFreeToActiveInOrderUntilEmpty) {
    PoolFixture f(3);
    EXPECT_EQ(f.pool.firstActive(), nullptr);
    // Stepping on with nothing under the cursor yields null, so a walk over an empty pool simply
    // ends.
    EXPECT_EQ(f.pool.nextActive(), nullptr);
    EXPECT_EQ(tag(f.pool.acquireData()), "0");
    EXPECT_EQ(tag(f.pool.acquireData()), "1");
    EXPECT_EQ(tag(f.pool.acquireData()), "2");
    // An exhausted pool returns null instead of growing, so a caller has to check what it
    // acquires.
    EXPECT_EQ(f.pool.acquireData(), nullptr);
    EXPECT_EQ(f.active(), "012");
    EXPECT_EQ(f.freeList(), "");
}

// Walks the pool, releasing the particles whose tags are in `release`, and
// records what the walk saw.
struct ReleaseCase {
    // Holds the one-digit tags to release during the walk; the other three strings are the
    // expected visiting order and the contents of both lists afterwards.
    const char* release;
    const char* seen;
    const char* active;
    const char* freeList;
};

TEST(ParticlePool, ReleasingUnderTheCursorKeepsTheWalkGoing) {
    // Particle 4 is not acquired, so it heads each expected free list and the released ones follow
    // in walk order. For "12" the walk sees 0, releases 1 (free "41"), releases 2 (free "412") and
    // ends at 3, leaving "03" active.
    const ReleaseCase cases[] = {
        {"0", "0123", "123", "40"},     // the first: the next one follows
        {"3", "0123", "012", "43"},     // the last
        {"12", "0123", "03", "412"},    // two in the middle
        {"0123", "0123", "", "40123"},  // all of them
        {"01", "0123", "23", "401"},    // two at the front
        {"", "0123", "0123", "4"},      // none
    };
    for (const ReleaseCase& c : cases) {
        SCOPED_TRACE(c.release);
        PoolFixture f(5);
        for (int i = 0; i < 4; ++i) f.pool.acquireData();
        std::string seen;
        const std::string release = c.release;
        // After a release, nextActive() must give the particle that followed the released one.
        // Skipping one or visiting one twice would show in the recorded string, and releasing the
        // first is the delicate case, as no earlier particle remains to step from.
        for (Particle3D* p = f.pool.firstActive(); p; p = f.pool.nextActive()) {
            seen += tag(p);
            // A substring search is enough because each tag is a single digit; an empty release
            // string matches none.
            if (release.find(tag(p)) != std::string::npos) f.pool.releaseCurrentData();
        }
        EXPECT_EQ(seen, c.seen);
        EXPECT_EQ(f.active(), c.active);
        EXPECT_EQ(f.freeList(), c.freeList);
    }
}

TEST(ParticlePool, ReleaseAllAppendsActiveToFreeAndResetsTheCursor) {
    PoolFixture f(3);
    f.pool.acquireData();
    f.pool.acquireData();
    // Puts the cursor on a particle, so that the null from nextActive() below shows a reset and
    // not a cursor that was unset all along.
    f.pool.firstActive();
    f.pool.releaseAllData();
    EXPECT_EQ(f.active(), "");
    // Particle 2 was still free, and 0 and 1 are appended behind it in their active order.
    EXPECT_EQ(f.freeList(), "201");
    EXPECT_EQ(f.pool.nextActive(), nullptr);
    f.pool.releaseCurrentData();  // nothing under the cursor: no effect
    EXPECT_EQ(f.freeList(), "201");
}

// Counting doubles of the generic components.
struct CountingEmitter : Particle3DEmitter {
    int updates = 0;
    // Points at a counter owned by the test, which has to outlive the emitter because the
    // destructor writes through it.
    int* destroyed = nullptr;
    void updateEmitter(Particle3D*, float) override { ++updates; }
    ~CountingEmitter() override {
        if (destroyed) ++*destroyed;
    }
};
struct CountingAffector : Particle3DAffector {
    // Several affectors can share one list, which then records the order in which they ran
    // relative to each other.
    std::vector<std::string>* order = nullptr;
    std::string name;
    void updateAffector(Particle3D*, float) override {
        if (order) order->push_back(name);
    }
};
struct CountingRender : Particle3DRender {
    int starts = 0, stops = 0, renders = 0;
    void render(Renderer*, const Mat4&, ParticleSystem3D*) override { ++renders; }
    void notifyStart() override {
        ++starts;
        // The base call has to stay: these notifications also drive the render's visibility, and
        // the copy test below relies on notifyStop() hiding it.
        Particle3DRender::notifyStart();
    }
    void notifyStop() override {
        ++stops;
        Particle3DRender::notifyStop();
    }
};

// Replaces the alive count with a plain number, so drawing can be tested without filling a pool.
struct AliveSystem : ParticleSystem3D {
    int alive = 0;
    int getAliveParticleCount() const override { return alive; }
};

using State = ParticleSystem3D::State;

TEST(ParticleSystem3D, StateMachineNotifiesTheRenderOncePerChange) {
    struct Step {
        const char* op;
        State state;
        int starts, stops;
    };
    // The rows run in sequence on one system, and starts and stops are running totals. Repeated
    // calls add nothing, pause and resume leave both totals alone, and resume does not start a
    // stopped system. Stopping from the paused state still counts as one stop.
    const Step steps[] = {
        {"pause", State::STOPPED, 0, 0}, {"resume", State::STOPPED, 0, 0}, {"stop", State::STOPPED, 0, 0},
        {"start", State::RUNNING, 1, 0}, {"start", State::RUNNING, 1, 0},  {"resume", State::RUNNING, 1, 0},
        {"pause", State::PAUSED, 1, 0},  {"pause", State::PAUSED, 1, 0},   {"resume", State::RUNNING, 1, 0},
        {"pause", State::PAUSED, 1, 0},  {"stop", State::STOPPED, 1, 1},   {"stop", State::STOPPED, 1, 1},
        {"start", State::RUNNING, 2, 1},
    };
    ParticleSystem3D system;
    auto* render = new CountingRender();
    system.setRender(render);
    // The system keeps its own reference, so the test gives up the one from new. The raw pointer
    // stays usable while the system holds the render.
    render->release();
    EXPECT_EQ(system.getState(), State::STOPPED);
    for (const Step& s : steps) {
        const std::string op = s.op;
        if (op == "start") system.startParticleSystem();
        if (op == "stop") system.stopParticleSystem();
        if (op == "pause") system.pauseParticleSystem();
        if (op == "resume") system.resumeParticleSystem();
        SCOPED_TRACE(op);
        EXPECT_EQ(system.getState(), s.state);
        EXPECT_EQ(render->starts, s.starts);
        EXPECT_EQ(render->stops, s.stops);
    }
}

TEST(ParticleSystem3D, UpdateRunsEmitterThenAffectorsPerActiveParticleOnlyWhileRunning) {
    ParticleSystem3D system;
    auto* emitter = new CountingEmitter();
    system.setEmitter(emitter);
    emitter->release();
    std::vector<std::string> order;
    for (const char* name : {"a", "b"}) {
        auto* affector = new CountingAffector();
        affector->order = &order;
        affector->name = name;
        system.addAffector(affector);
        affector->release();
    }
    // These particles live on the stack, so this pool must not be asked to delete them.
    Particle3D p1, p2;
    system.getParticlePool().addFreeData(&p1);
    system.getParticlePool().addFreeData(&p2);
    system.getParticlePool().acquireData();
    system.getParticlePool().acquireData();

    system.update(0.1f);
    // The system has not been started yet, so this update must leave both active particles alone.
    EXPECT_EQ(emitter->updates, 0);
    system.startParticleSystem();
    system.update(0.1f);
    EXPECT_EQ(emitter->updates, 2);
    // The affectors run in the order they were added, for one particle at a time. Running each
    // affector over the whole pool would give a, a, b, b instead.
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "a", "b"}));
    system.pauseParticleSystem();
    system.update(0.1f);
    EXPECT_EQ(emitter->updates, 2);
    system.getParticlePool().releaseAllData();  // the pool holds stack particles
}

TEST(ParticleSystem3D, ComponentsAreRetainedOnceAndReleasedOnReplacement) {
    int destroyed = 0;
    ParticleSystem3D system;
    auto* first = new CountingEmitter();
    first->destroyed = &destroyed;
    system.setEmitter(first);
    system.setEmitter(first);
    // One reference belongs to the test and one to the system; setting the same emitter twice does
    // not add a third.
    EXPECT_EQ(first->getReferenceCount(), 2u);
    first->release();
    auto* second = new CountingEmitter();
    system.setEmitter(second);
    second->release();
    // The test had already released its reference, so replacing the emitter dropped the last one
    // and destroyed it.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(second->getParticleSystem(), &system);

    auto* affector = new CountingAffector();
    system.addAffector(affector);
    system.addAffector(affector);
    system.addAffector(nullptr);
    // Adding the same affector again and adding null both leave the list at one entry, and the
    // duplicate takes no extra reference.
    EXPECT_EQ(system.getAffectorCount(), 1u);
    EXPECT_EQ(affector->getReferenceCount(), 2u);
    system.removeAffector(0);
    EXPECT_EQ(affector->getReferenceCount(), 1u);
    EXPECT_EQ(affector->getParticleSystem(), &system);  // kept after removal
    affector->release();
}

TEST(ParticleSystem3D, NullPartsAndBadIndicesAreRefusedAndLogged) {
    // Capturing starts before the refused calls, so that their messages are recorded.
    test::LogCapture log;
    ParticleSystem3D system;
    auto* emitter = new CountingEmitter();
    system.setEmitter(emitter);
    emitter->release();
    system.setEmitter(nullptr);
    // A refused null leaves the current emitter in place, so passing null is not a way to clear
    // it.
    EXPECT_EQ(system.getEmitter(), emitter);
    system.setRender(nullptr);
    EXPECT_EQ(system.getRender(), nullptr);
    auto* affector = new CountingAffector();
    system.addAffector(affector);
    affector->release();
    // With one affector the sole valid index is 0. The values cover a negative index, the first
    // one past the end and one far beyond it.
    for (int index : {-1, 1, 1 << 30}) system.removeAffector(index);
    EXPECT_EQ(system.getAffectorCount(), 1u);
    EXPECT_TRUE(log.contains("setEmitter: null emitter refused"));
    EXPECT_TRUE(log.contains("setRender: null render refused"));
    EXPECT_TRUE(log.contains("removeAffector: index -1"));
}

TEST(ParticleSystem3D, DrawNeedsARenderAndAliveParticles) {
    AliveSystem system;
    system.draw(nullptr, Mat4::IDENTITY, 0);  // no render: nothing, no crash
    auto* render = new CountingRender();
    system.setRender(render);
    render->release();
    // The render is set now, but the alive count is still 0, so nothing is drawn.
    system.draw(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(render->renders, 0);
    system.alive = 3;
    system.draw(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(render->renders, 1);
}

TEST(Particle3DRender, CopySharesTheStateBlockAndFlags) {
    CountingRender a, b;
    // The two depth flags get opposite values, so a copy that mixed them up would be noticed.
    a.setDepthTest(false);
    a.setDepthWrite(true);
    a.notifyRescaled(Vec3(2, 3, 4));
    a.notifyStop();
    a.copyAttributesTo(&b);
    // The same pointer, not an equal block: after the copy both renders refer to one state block,
    // so a change made to that block shows in both.
    EXPECT_EQ(b.getStateBlock(), a.getStateBlock());
    EXPECT_FALSE(b.isDepthTest());
    EXPECT_TRUE(b.isDepthWrite());
    EXPECT_FALSE(b.isVisible());
    EXPECT_EQ(b.getRendererScale(), Vec3(2, 3, 4));
    // A null target is accepted and ignored.
    a.copyAttributesTo(nullptr);
}

}  // namespace particlesystem3dtest
}  // namespace cairn
