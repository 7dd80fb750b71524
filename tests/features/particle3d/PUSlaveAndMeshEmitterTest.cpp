// The mesh-surface emitter over hand-built and loaded triangle lists, and
// the slave emitter following a sibling technique, including either one
// going away first.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include "TestSupport.h"
#include "base/AutoreleasePool.h"
#include "base/ccRandom.h"
#include "particle3d/PUBehaviour.h"
#include "particle3d/PUDynamicAttribute.h"
#include "particle3d/PUEmitterManager.h"
#include "particle3d/PUParticleSystem3D.h"

namespace cairn {
namespace puslavemeshtest {

// Five triangles in the z = 0 plane at x = 0, 10, ... 40, facing +z.
std::vector<Vec3> rowOfTriangles(int n) {
    std::vector<Vec3> corners;
    for (int i = 0; i < n; ++i) {
        const float x = 10.0f * static_cast<float>(i);
        // Each corner triple runs counter-clockwise seen from +z: (1, 0, 0) x (0, 1, 0) = (0, 0,
        // 1). Legs of length 1 give an area of 0.5, and the step of 10 lets a test recover the
        // local position as x - 10 * index.
        corners.insert(corners.end(), {Vec3(x, 0, 0), Vec3(x + 1, 0, 0), Vec3(x, 1, 0)});
    }
    return corners;
}

TEST(PUMeshSurfaceEmitter, TriangleIndexReachesEveryTriangle) {
    for (MeshSurfaceDistribution d :
         {MSD_HOMOGENEOUS, MSD_HETEROGENEOUS_1, MSD_HETEROGENEOUS_2, MSD_VERTEX, MSD_EDGE}) {
        // Reseeding inside the loop starts each distribution from the same std::rand state, so a
        // failure does not depend on which distributions ran before it.
        std::srand(5);
        MeshInfo one(d);
        one.addTriangles(rowOfTriangles(1));
        ASSERT_EQ(one.triangles.size(), 1u);
        for (int i = 0; i < 50; ++i) ASSERT_EQ(one.getRandomTriangleIndex(), 0u) << d;

        MeshInfo five(d);
        five.addTriangles(rowOfTriangles(5));
        std::set<size_t> seen;
        // The number of draws is generous because a distribution need not pick evenly. Even a
        // triangle drawn once in 1000 would be missed with a chance of about 0.999^20000, or 2 in
        // a billion.
        for (int i = 0; i < 20000; ++i) {
            const size_t index = five.getRandomTriangleIndex();
            // The range is checked before the insert; otherwise an index of 5 could stand in for a
            // missing one and still bring the set to five entries.
            ASSERT_LT(index, 5u) << d;
            seen.insert(index);
        }
        // The last triangle is reachable in every distribution.
        EXPECT_EQ(seen.size(), 5u) << d;
    }
    MeshInfo empty;
    // An empty list also answers 0, so the result alone does not prove that a triangle exists. A
    // caller has to check the list before indexing with it.
    EXPECT_EQ(empty.getRandomTriangleIndex(), 0u);
}

TEST(PUMeshSurfaceEmitter, PlacementPerDistribution) {
    const Vec3 up(0, 0, 1);
    for (MeshSurfaceDistribution d : {MSD_HOMOGENEOUS, MSD_HETEROGENEOUS_2, MSD_VERTEX, MSD_EDGE}) {
        std::srand(9);
        MeshInfo info(d);
        info.addTriangles(rowOfTriangles(5));
        EXPECT_NEAR(info.triangles[4].squareSurface, 0.5f, 1e-6f);
        EXPECT_EQ(info.triangles[4].surfaceNormal, up);
        for (int i = 0; i < 300; ++i) {
            const size_t index = info.getRandomTriangleIndex();
            const PositionAndNormal pn = info.getRandomPositionAndNormal(index);
            // Undoes the row offset: for index 4 an x of 40.25 gives u = 0.25. A point lies in its
            // triangle when u >= 0, v >= 0 and u + v <= 1. The slack of 1e-5 covers rounding, as
            // neighbouring floats near 40 are about 4e-6 apart.
            const float u = pn.position.x - 10.0f * static_cast<float>(index);
            const float v = pn.position.y;
            ASSERT_EQ(pn.position.z, 0.0f);
            ASSERT_GE(u, -1e-5f);
            ASSERT_GE(v, -1e-5f);
            ASSERT_LE(u + v, 1.0f + 1e-5f) << d;
            ASSERT_EQ(pn.normal, up) << d;
            if (d == MSD_VERTEX) {
                // Exact comparison works here because the corners and the row offsets are small
                // whole numbers, which a float holds without rounding.
                const bool corner = (u == 0 && v == 0) || (u == 1 && v == 0) || (u == 0 && v == 1);
                ASSERT_TRUE(corner) << u << " " << v;
            } else if (d == MSD_EDGE) {
                // The three edges are u = 0, v = 0 and u + v = 1. Points along them are fractions,
                // so unlike the corners they need a tolerance.
                const bool edge = std::fabs(u) < 1e-5f || std::fabs(v) < 1e-5f || std::fabs(u + v - 1) < 1e-5f;
                ASSERT_TRUE(edge) << u << " " << v;
            }
        }
    }
}

TEST(PUMeshSurfaceEmitter, ListsFromAModelAndAnEmptyListAsksTheBaseCount) {
    PUMeshSurfaceEmitter* e = PUMeshSurfaceEmitter::create();
    // With no mesh name set there is no MeshInfo and the request is 0. That differs from a
    // MeshInfo with an empty list, which falls back to the base count of 10 below.
    EXPECT_EQ(e->getMeshInfo(), nullptr);
    EXPECT_EQ(e->calculateRequestedParticles(1.0f), 0u);

    // A model that cannot be loaded still yields a MeshInfo, just without triangles. The list is
    // built within this call, with no prepare step in between.
    e->setMeshName("no_such_model.obj", true);
    ASSERT_NE(e->getMeshInfo(), nullptr);
    EXPECT_TRUE(e->getMeshInfo()->triangles.empty());
    EXPECT_EQ(e->calculateRequestedParticles(1.0f), 10u);
    PUParticle3D p;
    // A recognisable position set beforehand shows that the emitter leaves the particle where it
    // is when there is no triangle to place it on.
    p.position = Vec3(4, 5, 6);
    e->initParticlePosition(&p);
    EXPECT_EQ(p.position, Vec3(4, 5, 6));

    e->setDistribution(MSD_EDGE);
    EXPECT_EQ(e->getMeshInfo()->distribution, MSD_HOMOGENEOUS);  // until the next build
    // Setting the name again builds a new MeshInfo, and that is when the distribution stored by
    // setDistribution takes effect.
    e->setMeshName(test::fixturePath("3d/two.obj"), true);
    ASSERT_NE(e->getMeshInfo(), nullptr);
    EXPECT_EQ(e->getMeshInfo()->distribution, MSD_EDGE);
    ASSERT_EQ(e->getMeshInfo()->triangles.size(), 4u);
    for (const Triangle& t : e->getMeshInfo()->triangles) {
        EXPECT_NEAR(t.squareSurface, 0.5f, 1e-6f);
        EXPECT_EQ(t.surfaceNormal, Vec3(0, 0, 1));
        EXPECT_EQ(t.vertexNormal2, Vec3(0, 0, 1));
        EXPECT_EQ(t.edgeNormal3, Vec3(0, 0, 1));
    }
    // The clone takes over the settings but not the built list, so the two emitters do not share a
    // MeshInfo.
    PUMeshSurfaceEmitter* copy = e->clone();
    EXPECT_EQ(copy->getMeshName(), e->getMeshName());
    EXPECT_EQ(copy->getDistribution(), MSD_EDGE);
    EXPECT_EQ(copy->getMeshInfo(), nullptr);  // built at its own prepare
}

TEST(PUMeshSurfaceEmitter, AutoDirectionLeavesWithinTheAngleOfTheNormal) {
    PUMeshSurfaceEmitter* e = PUMeshSurfaceEmitter::create();
    e->setMeshName("none.obj", true);
    // The unloadable name leaves an empty MeshInfo, which is filled by hand here so that the
    // normal is known to be (0, 0, 1).
    e->getMeshInfo()->addTriangles(rowOfTriangles(1));
    e->setAutoDirection(true);
    auto* angle = new PUDynamicAttributeFixed();
    angle->setValue(10.0f);
    e->setDynAngle(angle);
    std::srand(4);
    for (int i = 0; i < 200; ++i) {
        PUParticle3D p;
        // The position goes first, since that step picks the point on the surface whose normal the
        // direction is then measured against.
        e->initParticlePosition(&p);
        e->initParticleDirection(&p);
        // Once normalised, d.z is the cosine of the angle to the normal, whatever the length of
        // the direction. cos(10 degrees) is about 0.9848, so 0.99 (about 8 degrees) passes and
        // 0.98 (about 11.5 degrees) fails.
        Vec3 d = p.direction;
        d.normalize();
        // Degrees, as for every emitter: never more than 10 from the normal.
        ASSERT_GE(d.z, std::cos(10.0f * 0.0174533f) - 1e-4f) << i;
        ASSERT_EQ(p.emissionPosition, p.position);
    }
}

TEST(PUMeshSurfaceEmitter, TranslatorReadsItsKeywords) {
    RandomHelper::getEngine().seed(1);
    PUParticleSystem3D* s = PUParticleSystem3D::create(test::fixturePath("particle3d/effects/scripts/mesh.pu"));
    ASSERT_NE(s, nullptr);
    // The loaded root holds its techniques as child nodes, and each technique is itself a particle
    // system.
    auto* t = static_cast<PUParticleSystem3D*>(s->getChildren().at(0));
    auto* e = dynamic_cast<PUMeshSurfaceEmitter*>(t->getEmitter("m"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getDistribution(), MSD_EDGE);  // "vertex" is no keyword
    EXPECT_EQ(e->getScale(), Vec3(2, 3, 4));
}

// What only the pending autoreleases kept goes now.
void drain() { PoolManager::getInstance()->getCurrentPool()->clear(); }

struct SlaveScript {
    // Stays null when the script cannot be loaded. The tests assert on it first, because
    // technique() and count() dereference it unchecked.
    PUParticleSystem3D* system = nullptr;
    SlaveScript() {
        std::srand(2);
        RandomHelper::getEngine().seed(2);
        system = PUParticleSystem3D::create(test::fixturePath("particle3d/effects/scripts/slave.pu"));
        if (!system) return;
        // The retain must come before the drain, which would otherwise drop the last reference to
        // the new system. Draining now also clears references left over from loading, so a later
        // removeChild is not masked by them.
        system->retain();
        drain();
        system->startParticleSystem();
        // The slaves prepare first, so their pools exist when the master emits.
        for (const char* name : {"follower", "picky", "orphan"}) technique(name)->forceUpdate(0.0f);
    }
    ~SlaveScript() {
        if (system) system->release();
    }
    PUParticleSystem3D* technique(const char* name) const {
        // An unknown name gives a null pointer here, and the callers use the result without a
        // check.
        return static_cast<PUParticleSystem3D*>(system->getChildByName(name));
    }
    size_t count(const char* name, const char* emitter = nullptr) const {
        size_t n = 0;
        for (Particle3D* p : technique(name)->getParticlePool().getActiveDataList()) {
            auto* pu = static_cast<PUParticle3D*>(p);
            // Without an emitter name every active particle counts. With one, a particle that has
            // no source emitter is left out.
            if (!emitter || (pu->sourceEmitter && pu->sourceEmitter->getName() == emitter)) ++n;
        }
        return n;
    }
};

TEST(PUSlaveEmitter, OneSlaveParticlePerMasterParticle) {
    SlaveScript s;
    ASSERT_NE(s.system, nullptr);
    PUParticleSystem3D* master = s.technique("master");
    // One second of master time in 30 steps. The slave techniques are not updated in this loop, so
    // their particles can come only from the master's emission.
    for (int i = 0; i < 30; ++i) master->forceUpdate(1.0f / 30.0f);
    const size_t masters = s.count("master");
    ASSERT_GT(masters, 0u);
    // The master must also hold particles from an emitter other than "first". Otherwise the check
    // on "picky" could not tell a slave that filters by emitter from one that follows everything.
    EXPECT_GT(masters, s.count("master", "first"));
    EXPECT_EQ(s.count("follower"), masters);
    EXPECT_EQ(s.count("picky"), s.count("master", "first"));
    EXPECT_EQ(s.count("orphan"), 0u);
    EXPECT_FALSE(s.technique("orphan")->getEmitter("nobody")->isEnabled());

    // Each slave particle started where its master did, its behaviour
    // pointing at it.
    for (Particle3D* p : s.technique("follower")->getParticlePool().getActiveDataList()) {
        auto* pu = static_cast<PUParticle3D*>(p);
        // The size is asserted before element 0 is read, and a dynamic_cast to the wrong behaviour
        // type would give null.
        ASSERT_EQ(pu->behaviours.size(), 1u);
        auto* follower = dynamic_cast<PUSlaveBehaviour*>(pu->behaviours[0]);
        ASSERT_NE(follower, nullptr);
        ASSERT_NE(follower->masterParticle, nullptr);
    }
    auto* slave = dynamic_cast<PUSlaveEmitter*>(s.technique("follower")->getEmitter("all"));
    ASSERT_NE(slave, nullptr);
    EXPECT_EQ(slave->getRegisteredMaster(), master);
    EXPECT_EQ(slave->getMasterTechniqueName(), "master");
}

TEST(PUSlaveEmitter, EitherSideMayGoFirst) {
    {
        SlaveScript s;
        ASSERT_NE(s.system, nullptr);
        PUParticleSystem3D* master = s.technique("master");
        PUParticleSystem3D* follower = s.technique("follower");
        for (int i = 0; i < 10; ++i) master->forceUpdate(0.05f);
        follower->retain();
        s.system->removeChild(master);
        // With the child reference and the pending autoreleases gone, the master lives on only if
        // the slave side holds it. The local pointer is not used again in this block.
        drain();
        // The slave and its particles still refer to the master.
        for (int i = 0; i < 10; ++i) follower->forceUpdate(0.05f);
        follower->stopParticleSystem();
        // 400 steps of 0.05 give the stopped technique 20 seconds to run out its remaining
        // particles, before it is drained and updated once more.
        for (int i = 0; i < 400; ++i) follower->update(0.05f);
        drain();
        for (int i = 0; i < 10; ++i) follower->forceUpdate(0.05f);
        follower->release();
    }
    {
        SlaveScript s;
        ASSERT_NE(s.system, nullptr);
        PUParticleSystem3D* master = s.technique("master");
        for (int i = 0; i < 10; ++i) master->forceUpdate(0.05f);
        const size_t listeners = master->getListeners().size();
        s.system->removeChild(s.technique("follower"));
        drain();
        // Exactly one listener fewer means the follower took itself off the list and left the
        // others registered; "picky" still keeps pace below.
        EXPECT_EQ(master->getListeners().size(), listeners - 1);
        // The master emits on without calling a slave that is gone.
        for (int i = 0; i < 10; ++i) master->forceUpdate(0.05f);
        EXPECT_EQ(s.count("picky"), s.count("master", "first"));
    }
}

TEST(PUSlaveEmitter, StoppedSlaveLeavesItsMaster) {
    SlaveScript s;
    ASSERT_NE(s.system, nullptr);
    PUParticleSystem3D* master = s.technique("master");
    auto* slave = dynamic_cast<PUSlaveEmitter*>(s.technique("picky")->getEmitter("only_first"));
    ASSERT_NE(slave, nullptr);
    EXPECT_EQ(slave->getRegisteredMaster(), master);
    s.technique("picky")->stopParticleSystem();
    for (int i = 0; i < 400 && s.technique("picky")->getAliveParticleCount() >= 0; ++i)
        s.technique("picky")->update(0.05f);
    // Checked after the stopped technique has been updated, not straight after the stop call.
    EXPECT_EQ(slave->getRegisteredMaster(), nullptr);
    s.technique("picky")->startParticleSystem();
    // A step of zero time is enough to prepare the restarted technique, and preparing is what
    // registers the slave again.
    s.technique("picky")->forceUpdate(0.0f);
    EXPECT_EQ(slave->getRegisteredMaster(), master);
    // A slave counts as disabled even while registered, so isEnabled() does not tell whether it
    // has a master.
    EXPECT_FALSE(slave->isEnabled());
}

TEST(PUSlaveEmitter, TechniqueFollowingItselfEmitsNothing) {
    SlaveScript s;
    ASSERT_NE(s.system, nullptr);
    PUParticleSystem3D* picky = s.technique("picky");
    auto* slave = dynamic_cast<PUSlaveEmitter*>(picky->getEmitter("only_first"));
    ASSERT_NE(slave, nullptr);
    picky->stopParticleSystem();
    // The technique runs out first, so the slave has let go of its old master before the name
    // changes. The new name is looked up at the next prepare.
    for (int i = 0; i < 400; ++i) picky->update(0.05f);
    slave->setMasterTechniqueName("picky");
    PUPointEmitter* point = PUPointEmitter::create();
    // The name matches the emitter this slave follows. If a technique could be its own master, the
    // slave would have particles to answer here.
    point->setName("first");
    picky->addEmitter(point);
    picky->startParticleSystem();
    for (int i = 0; i < 10; ++i) picky->forceUpdate(0.05f);
    EXPECT_EQ(slave->getRegisteredMaster(), nullptr);
    EXPECT_EQ(s.count("picky", "only_first"), 0u);
    // Proves that the technique did emit, so the zero above comes from the refused registration
    // and not from an idle system.
    EXPECT_GT(s.count("picky", "first"), 0u);
}

}  // namespace puslavemeshtest
}  // namespace cairn
