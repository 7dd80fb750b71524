// A pile of 500 boxes on a static floor, each with a collision callback,
// on the GL table that does nothing. Reported: the time of one world step
// (the Bullet step, the contact walk with its linear object lookup and the
// callbacks) and its ratio ("vs_bullet") to
// btDiscreteDynamicsWorld::stepSimulation alone on an equal bare pile.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <memory>
#include <vector>

#include "base/AutoreleasePool.h"
#include "physics3d/Physics3DObject.h"
#include "physics3d/Physics3DShape.h"
#include "physics3d/Physics3DWorld.h"
#include "platform/GL.h"

using namespace cairn;

namespace {

constexpr int kPhysics3DBenchBoxes = 500;
constexpr float kPhysics3DBenchDt = 1.0f / 60;

// Stacks five layers of 10 by 10 unit boxes, with gaps of 0.1 sideways and 0.05 between layers.
// For i = 237 the column is 7, the layer 2 and the depth row 3, giving about (2.7, 2.6, -1.7). The
// lowest centres sit at 0.5, so those boxes start exactly on the floor's top at y = 0.
btVector3 physics3dPilePosition(int i) {
    return btVector3(float(i % 10) * 1.1f - 5, 0.5f + float(i / 100) * 1.05f, float((i / 10) % 10) * 1.1f - 5);
}

// The same pile in a bare Bullet world: the baseline.
struct Physics3DBarePile {
    // Member order matters: the world keeps pointers to the four objects above it, so they must be
    // built earlier and destroyed later.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    // Bullet takes half extents, so this is a 40 by 1 by 40 floor, the same size as the one built
    // for the wrapped world.
    btBoxShape floorShape{btVector3(20, 0.5f, 20)};
    btBoxShape boxShape{btVector3(0.5f, 0.5f, 0.5f)};
    // Held by pointer so that growth of the vectors cannot move objects Bullet points at. `states`
    // comes before `bodies` so that the bodies are destroyed first, while their motion states
    // still exist.
    std::vector<std::unique_ptr<btDefaultMotionState>> states;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    // Zero mass makes a static body in Bullet, which needs no inertia; that is how the floor is
    // added. The shape is only borrowed, and all the boxes share one.
    void add(float mass, btCollisionShape* shape, const btVector3& pos) {
        btVector3 inertia(0, 0, 0);
        if (mass != 0) shape->calculateLocalInertia(mass, inertia);
        states.emplace_back(new btDefaultMotionState(btTransform(btQuaternion::getIdentity(), pos)));
        bodies.emplace_back(new btRigidBody(btRigidBody::btRigidBodyConstructionInfo(mass, states.back().get(), shape, inertia)));
        world.addRigidBody(bodies.back().get());
    }
    Physics3DBarePile() {
        world.setGravity(btVector3(0, -9.8f, 0));
        add(0, &floorShape, btVector3(0, -0.5f, 0));
        for (int i = 0; i < kPhysics3DBenchBoxes; ++i) add(1, &boxShape, physics3dPilePosition(i));
    }
    // The bodies are destroyed before the world because they are declared after it, so they must
    // be taken out of it here.
    ~Physics3DBarePile() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }
};

double physics3dBareStepNs(int steps) {
    Physics3DBarePile pile;
    // The time passed equals the fixed step, so each call advances one substep and the limit of 3
    // is not reached.
    for (int i = 0; i < 120; ++i) pile.world.stepSimulation(kPhysics3DBenchDt, 3, 1.0f / 60);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i) pile.world.stepSimulation(kPhysics3DBenchDt, 3, 1.0f / 60);
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / steps;
}

void BM_Physics3DWorldPile(benchmark::State& state) {
    gl::install(gl::nullTable());
    const double bare = physics3dBareStepNs(200);
    Physics3DWorldDes des;
    Physics3DWorld* world = Physics3DWorld::create(&des);
    world->retain();
    long calls = 0;
    // Takes full extents, unlike the bare pile's half extents. Each object gets a callback that
    // refers to the local `calls`, so the world must not be stepped after this function ends.
    auto add = [&](float mass, const Vec3& extent, const btVector3& pos) {
        Physics3DRigidBodyDes body;
        body.mass = mass;
        body.shape = Physics3DShape::createBox(extent);
        body.originalTransform = toMat4(btTransform(btQuaternion::getIdentity(), pos));
        Physics3DRigidBody* rb = Physics3DRigidBody::create(&body);
        rb->setCollisionCallback([&calls](const Physics3DCollisionInfo&) { ++calls; });
        world->addPhysics3DObject(rb);
    };
    add(0, Vec3(40, 1, 40), btVector3(0, -0.5f, 0));
    for (int i = 0; i < kPhysics3DBenchBoxes; ++i) add(1, Vec3(1, 1, 1), physics3dPilePosition(i));
    for (int i = 0; i < 120; ++i) world->stepSimulate(kPhysics3DBenchDt);

    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        world->stepSimulate(kPhysics3DBenchDt);
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
    const double perStep = total / static_cast<double>(state.iterations());
    state.counters["ns_per_step"] = perStep;
    state.counters["ns_bullet_step"] = bare;
    state.counters["vs_bullet"] = perStep / bare;
    // The callbacks were already counting during the 120 warm-up steps, so those steps belong in
    // the divisor.
    state.counters["callbacks_per_step"] = static_cast<double>(calls) / static_cast<double>(state.iterations() + 120);
    world->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_Physics3DWorldPile)->Unit(benchmark::kMicrosecond);

}  // namespace
