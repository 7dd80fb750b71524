// A pile of 500 boxes on a ground edge, on the GL table that does nothing.
// Reported: the time of one world update (node-to-body and body-to-node
// walks, contact objects and their dispatch to a listener with all four
// handlers, and the Chipmunk step) and its ratio ("vs_chipmunk") to
// cpHastySpaceStep alone on an equal pile in a bare threaded space.
#include <benchmark/benchmark.h>
#include <chipmunk.h>
extern "C" {
#include <cpHastySpace.h>
}

#include <chrono>
#include <vector>

#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "scene2d/EventDispatcher.h"
#include "physics2d/PhysicsWorld.h"
#include "platform/GL.h"
#include "scene2d/Scene.h"

using namespace cairn;

namespace {

constexpr int kPhysicsBenchBoxes = 500;
constexpr double kPhysicsBenchDt = 1.0 / 60;

// Lays the boxes in 20 rows of 25, with 12 units between centres, so 10-unit boxes start 2 units
// apart. The integer division picks the row: i = 26 gives (112, 32) and i = 499 gives (388, 248).
// Both piles take their positions from here, which keeps the ratio between them meaningful, and
// every x stays within the ground edge from 0 to 500.
Vec2 pilePosition(int i) { return Vec2(100 + (i % 25) * 12.0f, 20 + (i / 25) * 12.0f); }

// The same pile in a bare space: the Chipmunk baseline.
struct BarePile {
    cpSpace* space = cpHastySpaceNew();
    std::vector<cpBody*> bodies;
    std::vector<cpShape*> shapes;
    BarePile() {
        cpHastySpaceSetThreads(space, 0);
        cpSpaceSetGravity(space, cpv(0, -98));
        // The ground hangs on the static body that the space itself owns. That body is therefore
        // not put in `bodies`, while the segment shape does go in `shapes` to be freed with the
        // boxes.
        cpShape* ground = cpSegmentShapeNew(cpSpaceGetStaticBody(space), cpv(0, 10), cpv(500, 10), 1);
        shapes.push_back(cpSpaceAddShape(space, ground));
        for (int i = 0; i < kPhysicsBenchBoxes; ++i) {
            cpBody* body = cpSpaceAddBody(space, cpBodyNew(10, cpMomentForBox(10, 10, 10)));
            const Vec2 p = pilePosition(i);
            cpBodySetPosition(body, cpv(p.x, p.y));
            cpShape* box = cpSpaceAddShape(space, cpBoxShapeNew(body, 10, 10, 0));
            cpShapeSetFriction(box, 0.5);
            cpShapeSetElasticity(box, 0.5);
            bodies.push_back(body);
            shapes.push_back(box);
        }
    }
    // Shapes refer to their bodies and the space refers to both, so teardown runs shapes, bodies,
    // space. Each item leaves the space before it is freed, or the space would keep a dangling
    // pointer.
    ~BarePile() {
        for (cpShape* s : shapes) {
            cpSpaceRemoveShape(space, s);
            cpShapeFree(s);
        }
        for (cpBody* b : bodies) {
            cpSpaceRemoveBody(space, b);
            cpBodyFree(b);
        }
        cpHastySpaceFree(space);
    }
};

// Runs 120 untimed steps first, two simulated seconds, so the average covers a pile that has
// already fallen into contact. `steps` must be above zero because the total is divided by it.
double bareStepNs(int steps) {
    BarePile pile;
    for (int i = 0; i < 120; ++i) cpHastySpaceStep(pile.space, kPhysicsBenchDt);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i) cpHastySpaceStep(pile.space, kPhysicsBenchDt);
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / steps;
}

void BM_PhysicsWorldPile(benchmark::State& state) {
    gl::install(gl::nullTable());
    Director* director = Director::getInstance();
    // No view here: the dispatcher is enabled by hand so the contacts reach
    // the listener.
    director->getEventDispatcher()->setEnabled(true);
    // Timed before the scene is built, so the two piles never exist at the same time.
    const double bare = bareStepNs(200);

    Scene* scene = Scene::createWithPhysics();
    scene->retain();
    // A mask of -1 has all bits set, so no category is left out of contact reporting.
    auto put = [&](PhysicsBody* body, const Vec2& pos) {
        Node* node = Node::create();
        node->setPosition(pos);
        scene->addChild(node);
        node->setPhysicsBody(body);
        body->setContactTestBitmask(-1);
    };
    // The end points are already in scene coordinates, hence the node at the origin.
    put(PhysicsBody::createEdgeSegment(Vec2(0, 10), Vec2(500, 10)), Vec2::ZERO);
    for (int i = 0; i < kPhysicsBenchBoxes; ++i) put(PhysicsBody::createBox(Size(10, 10)), pilePosition(i));
    long events = 0;
    auto* listener = EventListenerPhysicsContact::create();
    // The comma expression counts the event and then yields true as the handler's result.
    listener->onContactBegin = [&](PhysicsContact&) { return ++events, true; };
    listener->onContactPreSolve = [&](PhysicsContact&, PhysicsContactPreSolve&) { return ++events, true; };
    listener->onContactPostSolve = [&](PhysicsContact&, const PhysicsContactPostSolve&) { ++events; };
    listener->onContactSeparate = [&](PhysicsContact&) { ++events; };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    // The same 120-step warm-up as the bare pile. The listener is already attached, so these steps
    // add to `events` too.
    for (int i = 0; i < 120; ++i) scene->stepPhysicsAndNavigation(static_cast<float>(kPhysicsBenchDt));

    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        scene->stepPhysicsAndNavigation(static_cast<float>(kPhysicsBenchDt));
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
    const double perUpdate = total / static_cast<double>(state.iterations());
    state.counters["ns_per_update"] = perUpdate;
    state.counters["ns_chipmunk_step"] = bare;
    state.counters["vs_chipmunk"] = perUpdate / bare;
    // The 120 covers the warm-up events: with 880 iterations the sum is divided by 1000 steps.
    state.counters["events_per_update"] = static_cast<double>(events) / static_cast<double>(state.iterations() + 120);

    // The handlers hold references to `events`, a local, so the listener has to go before this
    // function returns. The library may call the function several times while it chooses an
    // iteration count.
    director->getEventDispatcher()->removeEventListener(listener);
    scene->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_PhysicsWorldPile)->Unit(benchmark::kMicrosecond);

}  // namespace
