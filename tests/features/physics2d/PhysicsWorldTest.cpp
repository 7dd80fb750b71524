// The world: a box settling on the ground, the three step modes, the
// pending lists, the scene's side, teardown with open contacts, and the
// threaded solver.
#include <chipmunk.h>

#include "PhysicsTestSupport.h"
#include "base/AutoreleasePool.h"

using namespace cairn;
using namespace cairn::physicstest;

namespace {

// A raw Chipmunk body in the world's space whose velocity function counts
// the steps and their lengths.
struct StepCounter {
    // The counter adds its own body straight to the space, past PhysicsWorld's lists, so it
    // records what Chipmunk is asked to do whichever mode is set. It must stay at one address,
    // because the body's user data points back to it.
    explicit StepCounter(cpSpace* s) : space(s) {
        body = cpBodyNew(1, 1);
        cpBodySetUserData(body, this);
        // Chipmunk takes a plain function pointer, so the lambda captures nothing and finds its
        // counter through the user data. It replaces the default velocity update, so gravity and
        // damping never act on this body. Chipmunk calls it once per space step.
        cpBodySetVelocityUpdateFunc(body, [](cpBody* b, cpVect, cpFloat, cpFloat dt) {
            auto* self = static_cast<StepCounter*>(cpBodyGetUserData(b));
            self->steps.push_back(dt);
        });
        cpSpaceAddBody(space, body);
    }
    // The body has to leave the space before it is freed, or the next step would follow a dangling
    // pointer. The space must therefore outlive the counter.
    ~StepCounter() {
        cpSpaceRemoveBody(space, body);
        cpBodyFree(body);
    }
    // Borrowed from the world under test; the body below is owned and freed here.
    cpSpace* space;
    cpBody* body;
    // Step lengths in seconds, in call order; the size is the number of steps taken.
    std::vector<double> steps;
};

using PhysicsWorldTest = PhysicsTest;

TEST_F(PhysicsWorldTest, BoxFallsOntoEdgeBoxAndSettles) {
    // With the offset (240, 50) the 480 by 100 box covers x 0 to 480 and y 0 to 100, although its
    // node sits at the origin.
    put(PhysicsBody::createEdgeBox(Size(480, 100), PHYSICSBODY_MATERIAL_DEFAULT, 1, Vec2(240, 50)), Vec2::ZERO);
    Node* box = put(PhysicsBody::createBox(Size(20, 20)), Vec2(240, 200));
    // Three seconds of frames. At a gravity of 98 the drop from 200 to 111 takes about 1.35 s,
    // which leaves the rest for bounces to die down.
    frames(180);
    // The edge's top is at 100 with a border radius of 1; the box's half
    // height is 10.
    EXPECT_NEAR(box->getPositionY(), 111.0f, 0.5f);
    EXPECT_NEAR(box->getPositionX(), 240.0f, 0.5f);
    EXPECT_NEAR(box->getRotation(), 0.0f, 0.5f);
    EXPECT_NEAR(box->getPhysicsBody()->getVelocity().getLength(), 0.0f, 1.0f);
}

TEST_F(PhysicsWorldTest, StepModes) {
    // Each row gives a mode, the frame deltas fed to the scene and the step lengths Chipmunk
    // should see. Rate 3 sums 0.01 + 0.02 + 0.03 into one step of 0.06, and the fourth frame only
    // starts the next sum. Fixed 60 fits three steps of 1/60 into 0.06 and holds back 0.01; a
    // frame of just one fixed step gives none yet.
    struct Case {
        const char* name;
        std::function<void(PhysicsWorld*)> setup;
        std::vector<float> frames;
        std::vector<double> steps;
    } cases[] = {
        {"default: one step per frame", [](PhysicsWorld*) {}, {0.02f, 0.03f}, {0.02, 0.03}},
        {"speed 2", [](PhysicsWorld* w) { w->setSpeed(2); }, {0.02f}, {0.04}},
        {"update rate 3", [](PhysicsWorld* w) { w->setUpdateRate(3); }, {0.01f, 0.02f, 0.03f, 0.01f}, {0.06}},
        {"substeps 4", [](PhysicsWorld* w) { w->setSubsteps(4); }, {0.04f}, {0.01, 0.01, 0.01, 0.01}},
        {"fixed 60, 0.06 s",
         [](PhysicsWorld* w) { w->setFixedUpdateRate(60); },
         {0.06f},
         {1 / 60.0, 1 / 60.0, 1 / 60.0}},
        {"fixed 60, exactly 1/60", [](PhysicsWorld* w) { w->setFixedUpdateRate(60); }, {1 / 60.0f}, {}},
        {"delta 0", [](PhysicsWorld*) {}, {0.0f}, {}},
    };
    // A new scene per row keeps a mode or leftover time from reaching the next row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene* s = Scene::createWithPhysics();
        PhysicsWorld* w = s->getPhysicsWorld();
        c.setup(w);
        StepCounter counter(w->getSpace());
        for (float dt : c.frames) s->stepPhysicsAndNavigation(dt);
        // Must stop the test on a mismatch, since the loop below indexes both vectors by the
        // expected size.
        ASSERT_EQ(counter.steps.size(), c.steps.size());
        for (size_t i = 0; i < c.steps.size(); ++i) EXPECT_NEAR(counter.steps[i], c.steps[i], 1e-6);
    }
}

// A refused value leaves the earlier one in place, so each setter is first given a good value or
// checked against its default. Update rate and substeps also interact: asking for 2 substeps puts
// the update rate of 5 back to 1.
TEST_F(PhysicsWorldTest, SettersIgnoreOutOfRangeValues) {
    world->setUpdateRate(5);
    world->setSubsteps(2);
    EXPECT_EQ(world->getUpdateRate(), 1);
    world->setFixedUpdateRate(30);
    world->setFixedUpdateRate(0);
    EXPECT_EQ(world->getFixedUpdateRate(), 30);
    world->setSpeed(-1);
    EXPECT_EQ(world->getSpeed(), 1.0f);
    world->setSubsteps(0);
    EXPECT_EQ(world->getSubsteps(), 2);
}

// Four substeps split 0.4 s into 0.1 s each, and a damping of 1 leaves 1 - 0.1 = 0.9 of the speed
// every time: 100 becomes 65.61. Damping once over the whole frame would give 60 instead.
TEST_F(PhysicsWorldTest, SubstepsDampBodiesOncePerSubstep) {
    world->setSubsteps(4);
    PhysicsBody* body = PhysicsBody::createCircle(5);
    // Without gravity, damping is the only thing that changes the velocity.
    body->setGravityEnable(false);
    body->setLinearDamping(1);
    put(body, Vec2(100, 100));
    frames(1, 0.0f);  // the body enters the space
    body->setVelocity(Vec2(100, 0));
    frames(1, 0.4f);
    EXPECT_NEAR(body->getVelocity().x, 100 * 0.9 * 0.9 * 0.9 * 0.9, 1e-3);
}

// Damping belongs to the world's step, not to the component update. If node->update damped as
// well, 100 would drop to 60 here, and a normal frame would slow bodies twice.
TEST_F(PhysicsWorldTest, OwnersComponentStepDoesNotDamp) {
    PhysicsBody* body = PhysicsBody::createCircle(5);
    body->setGravityEnable(false);
    body->setLinearDamping(1);
    Node* node = put(body, Vec2(100, 100));
    frames(1, 0.0f);
    body->setVelocity(Vec2(100, 0));
    world->setAutoStep(false);
    node->update(0.4f);  // the node's per-frame step visits its components
    EXPECT_EQ(body->getVelocity(), Vec2(100, 0));
}

// Auto step decides who may advance the world: while it is on, a manual step() does nothing, and
// once it is off the scene's frame does nothing. The manual step also takes its delta as given, so
// speed 3 leaves 0.1 as 0.1, not 0.3.
TEST_F(PhysicsWorldTest, StepOnlyWithoutAutoStep) {
    StepCounter counter(world->getSpace());
    world->setSpeed(3);
    world->step(0.1f);
    EXPECT_TRUE(counter.steps.empty());
    world->setAutoStep(false);
    scene->stepPhysicsAndNavigation(0.1f);
    EXPECT_TRUE(counter.steps.empty());
    world->step(0.1f);
    ASSERT_EQ(counter.steps.size(), 1u);
    EXPECT_NEAR(counter.steps[0], 0.1, 1e-6);
}

// A frame of zero length still lets waiting bodies in and copies node positions to bodies, but
// integrates nothing. The downward velocity of 100 would show up as a changed y if a step ran.
TEST_F(PhysicsWorldTest, DeltaZeroSyncsNodesIntoBodiesOnly) {
    PhysicsBody* body = PhysicsBody::createCircle(5);
    Node* node = put(body, Vec2(100, 100));
    frames(1, 0.0f);
    EXPECT_TRUE(inSpace(body));
    node->setPosition(Vec2(50, 60));
    body->setVelocity(Vec2(0, -100));
    frames(1, 0.0f);
    EXPECT_EQ(body->getPosition(), Vec2(50, 60));
    EXPECT_EQ(node->getPosition(), Vec2(50, 60));
}

TEST_F(PhysicsWorldTest, BodyAddedAndRemovedBeforeUpdateNeverEntersSpace) {
    PhysicsBody* body = PhysicsBody::createCircle(5);
    Node* node = put(body, Vec2(100, 100));
    // The body knows its world as soon as it is attached, even though it enters the Chipmunk space
    // only at the next update.
    EXPECT_EQ(body->getWorld(), world);
    node->removeComponent(body);
    EXPECT_EQ(body->getWorld(), nullptr);
    EXPECT_EQ(node->getPhysicsBody(), nullptr);
    // This frame works through the pending lists; a stale add entry would put the removed body
    // into the space here.
    frames(1);
    EXPECT_FALSE(inSpace(body));

    PhysicsBody* kept = PhysicsBody::createCircle(5);
    put(kept, Vec2(10, 10));
    frames(1);
    EXPECT_TRUE(inSpace(kept));
    // Disabling takes the body out at once, with no frame in between, while enabling is checked
    // only after a frame has handled the pending add.
    kept->setEnabled(false);
    EXPECT_FALSE(inSpace(kept));
    kept->setEnabled(true);
    frames(1);
    EXPECT_TRUE(inSpace(kept));
}

TEST_F(PhysicsWorldTest, SceneSide) {
    Scene* plain = Scene::create();
    EXPECT_EQ(plain->getPhysicsWorld(), nullptr);
    // A scene without a world must accept the frame call and do nothing.
    plain->stepPhysicsAndNavigation(0.1f);

    // The scene takes its size from the 480 by 320 view that the fixture sets before creating it.
    EXPECT_EQ(scene->getContentSize().width, 480);
    EXPECT_EQ(scene->getContentSize().height, 320);
    EXPECT_EQ(world->getGravity(), Vec2(0, -98));
    // A second body on the same node replaces the first.
    PhysicsBody* first = PhysicsBody::createCircle(5);
    Node* node = put(first, Vec2(0, 0));
    PhysicsBody* second = PhysicsBody::createCircle(6);
    node->setPhysicsBody(second);
    EXPECT_EQ(node->getPhysicsBody(), second);
    EXPECT_EQ(first->getWorld(), nullptr);
    EXPECT_EQ(second->getWorld(), world);
    ASSERT_EQ(world->getAllBodies().size(), 1u);
    EXPECT_EQ(world->getBody(0), second);
}

TEST_F(PhysicsWorldTest, BodyMovedToAnotherScenesWorldLeavesTheFirst) {
    PhysicsBody* body = PhysicsBody::createCircle(5);
    Node* node = put(body, Vec2(0, 0));
    frames(1);
    Scene* other = Scene::createWithPhysics();
    // Keeps the node, and with it the body, alive between leaving one parent and joining the
    // other.
    node->retain();
    node->removeFromParentAndCleanup(false);
    other->addChild(node);
    node->release();
    // Not running: enter by hand, as a running scene would.
    body->onEnter();
    // Entering the second world removes the body from the first at once; only its entry into the
    // new space waits for the frame below.
    EXPECT_TRUE(world->getAllBodies().empty());
    EXPECT_FALSE(inSpace(body));
    other->stepPhysicsAndNavigation(1 / 60.0f);
    EXPECT_TRUE(cpSpaceContainsBody(other->getPhysicsWorld()->getSpace(), body->getCPBody()));
}

TEST_F(PhysicsWorldTest, DestroyingTheWorldWithOpenContactsDispatchesNothing) {
    int events = 0;
    {
        // A scene apart from the fixture's, so that its last reference can be dropped in the
        // middle of the test.
        Scene* doomed = Scene::createWithPhysics();
        doomed->retain();
        auto put2 = [&](PhysicsBody* b, Vec2 p) {
            Node* n = Node::create();
            n->setPosition(p);
            doomed->addChild(n);
            n->setPhysicsBody(b);
            // All mask bits set, so contacts of these bodies are reported to the listener.
            b->setContactTestBitmask(-1);
        };
        put2(PhysicsBody::createEdgeSegment(Vec2(0, 100), Vec2(480, 100)), Vec2::ZERO);
        // The box's lower face starts at 102, just above the segment at 100, so it lands well
        // within the 30 frames.
        put2(PhysicsBody::createBox(Size(20, 20)), Vec2(240, 112));
        auto* listener = EventListenerPhysicsContact::create();
        listener->onContactBegin = [&](PhysicsContact&) {
            ++events;
            return true;
        };
        listener->onContactSeparate = [&](PhysicsContact&) { ++events; };
        listen(listener);
        for (int i = 0; i < 30; ++i) doomed->stepPhysicsAndNavigation(1 / 60.0f);
        // One begin and no separate: the contact is still open when the world goes.
        ASSERT_EQ(events, 1);
        // Drops the references the pool still holds, so the release below is the last one and
        // destroys the world right there.
        PoolManager::getInstance()->getCurrentPool()->clear();
        doomed->release();
    }
    EXPECT_EQ(events, 1);
}

TEST_F(PhysicsWorldTest, ThreadedSolverPileStaysApart) {
    // Enough boxes for the hasty space to hand its solver to the second
    // thread (where the machine has two processors).
    put(PhysicsBody::createEdgeBox(Size(200, 400), PHYSICSBODY_MATERIAL_DEFAULT, 1, Vec2(240, 200)), Vec2::ZERO);
    std::vector<Node*> boxes;
    // Six rows of ten boxes. Spacings of 18 and 15 around 10-unit boxes leave gaps of 8 and 5, so
    // none overlap at the start and all lie inside the walls at x 140 to 340.
    for (int i = 0; i < 60; ++i)
        boxes.push_back(put(PhysicsBody::createBox(Size(10, 10)), Vec2(150 + (i % 10) * 18.0f, 20 + (i / 10) * 15.0f)));
    frames(120);
    // A box pushed through the floor or thrown over the top would leave the range 0 to 400.
    for (Node* b : boxes) {
        EXPECT_GT(b->getPositionY(), 0.0f);
        EXPECT_LT(b->getPositionY(), 400.0f);
    }
}

}  // namespace
