// Components: the offset around a step, scale, sync flags, the list order
// of children before parents, and nodes that leave and re-enter a scene.
#include "Physics3DTestSupport.h"
#include "scene2d/Scene.h"

using namespace cairn;
using cairn::physics3dtest::Physics3DTest;

namespace {

// Runs component tests in a scene that has been entered by hand, so a node added to it enters too
// and its component joins the scene's own 3D world. That world is separate from the one the base
// fixture provides.
class Physics3DComponentTest : public Physics3DTest {
protected:
    void SetUp() override {
        Physics3DTest::SetUp();
        useView(480, 320);
        scene = Scene::createWithPhysics();
        ASSERT_NE(scene, nullptr);
        scene->retain();
        // Without this, addChild would not enter the nodes, and their components would never
        // register with the world.
        scene->onEnter();
        sceneWorld = scene->getPhysics3DWorld();
        ASSERT_NE(sceneWorld, nullptr);
    }
    void TearDown() override {
        // Exit comes before release, so components leave the world while it still exists; the base
        // fixture goes last.
        scene->onExit();
        scene->release();
        Physics3DTest::TearDown();
    }
    // A node with a unit box body of mass 1 (not in any world yet).
    Node* bodyNode(Physics3DComponent** out, const Vec3& offset = Vec3()) {
        Node* node = Node::create();
        Physics3DComponent* c = Physics3DComponent::create(box(Vec3(1, 1, 1), Vec3(), 1, false), offset);
        node->addComponent(c);
        // Callers that don't need the component may pass null.
        if (out) *out = c;
        return node;
    }
    void sceneFrames(int n) {
        for (int i = 0; i < n; ++i) scene->stepPhysicsAndNavigation(1.0f / 60);
    }

    // Retained from SetUp to TearDown.
    Scene* scene = nullptr;
    // Borrowed from the scene and valid only as long as it lives.
    Physics3DWorld* sceneWorld = nullptr;
};

TEST_F(Physics3DComponentTest, TheOffsetIsUndoneAroundAStep) {
    // With no gravity, any movement can only come from the syncing itself.
    sceneWorld->setGravity(Vec3());
    Physics3DComponent* c = nullptr;
    Node* node = bodyNode(&c, Vec3(0, 1, 0));
    EXPECT_EQ(c->getName(), "___Physics3DComponent___");
    EXPECT_EQ(Physics3DComponent::getPhysics3DComponentName(), "___Physics3DComponent___");
    scene->addChild(node);
    ASSERT_EQ(c->getPhysics3DObject()->getPhysicsWorld(), sceneWorld);
    // Node to body subtracts the offset: 0 - 1 puts the body at y -1. The way back adds it again,
    // so after three frames both are where they began. An offset applied in one direction only
    // would make them drift with every frame.
    c->syncNodeToPhysics();
    EXPECT_NEAR(position(c->getPhysics3DObject()).y, -1, 1e-5);
    sceneFrames(3);
    EXPECT_NEAR(node->getPosition3D().y, 0, 1e-4);
    EXPECT_NEAR(position(c->getPhysics3DObject()).y, -1, 1e-4);
}

TEST_F(Physics3DComponentTest, TheNodesScaleStaysOutOfTheBody) {
    Physics3DComponent* c = nullptr;
    Node* node = bodyNode(&c);
    node->setScale(2);
    node->setPosition3D(Vec3(0, 5, 0));
    scene->addChild(node);
    c->syncNodeToPhysics();
    const Mat4 m = c->getPhysics3DObject()->getWorldTransform();
    // The first three values are the x axis of the transform; a length of 1 shows that the node's
    // scale of 2 was taken out before the body got it.
    EXPECT_NEAR(Vec3(m.m[0], m.m[1], m.m[2]).length(), 1, 1e-5);
    sceneFrames(10);
    // Copying the body's unscaled transform back must not reset the node's own scale, while the
    // fall below proves that the copy took place.
    EXPECT_FLOAT_EQ(node->getScaleX(), 2);
    EXPECT_LT(node->getPosition3D().y, 5);
}

TEST_F(Physics3DComponentTest, SyncFlagsChooseTheDirections) {
    // nodeMoves expects gravity's fall to reach the node; bodyFollowsNode expects the body to be
    // pulled to the node's x.
    struct Case {
        unsigned int flag;
        bool nodeMoves, bodyFollowsNode;
    } cases[] = {
        {Physics3DComponent::NODE_AND_PHYSICS, true, true},
        {Physics3DComponent::NODE_TO_PHYSICS, false, true},
        {Physics3DComponent::PHYSICS_TO_NODE, true, false},
        {Physics3DComponent::NONE, false, false},
    };
    for (const Case& c : cases) {
        Physics3DComponent* component = nullptr;
        Node* node = bodyNode(&component);
        component->setSyncFlag(c.flag);
        scene->addChild(node);
        auto* body = static_cast<Physics3DRigidBody*>(component->getPhysics3DObject());
        // Placed away from the node, where only a node-to-physics sync brings it back.
        body->setCenterOfMassTransform(physics3dtest::translation(7, 10, 0));
        // Node and body share y 10 but differ in x, 0 against 7. Nothing pushes sideways, so x
        // tells whether the body was synced, and y whether the node was.
        node->setPosition3D(Vec3(0, 10, 0));
        sceneFrames(10);
        EXPECT_EQ(node->getPosition3D().y < 10, c.nodeMoves) << c.flag;
        EXPECT_EQ(std::fabs(position(body).x) < 1e-4f, c.bodyFollowsNode) << c.flag;
        // The flag governs only the syncs made during a frame; an explicit call still moves the
        // body.
        if (c.flag == Physics3DComponent::NONE) {
            component->syncNodeToPhysics();
            EXPECT_NEAR(position(body).x, 0, 1e-5);
        }
        // Takes the body out of the world, so the next case starts without it.
        node->removeFromParent();
    }
}

TEST_F(Physics3DComponentTest, AChildsComponentStandsBeforeItsParents) {
    Physics3DComponent *parentC = nullptr, *childC = nullptr, *otherC = nullptr;
    Node* parent = bodyNode(&parentC);
    Node* other = bodyNode(&otherC);
    scene->addChild(other);
    scene->addChild(parent);
    // A node without a component between parent and child, so the ordering has to look past the
    // direct parent.
    Node* middle = Node::create();
    parent->addChild(middle);
    Node* child = bodyNode(&childC);
    middle->addChild(child);
    // Components joined in the order other, parent, child. The child still has to come before its
    // parent, however late it was added.
    std::vector<Physics3DComponent*> listed = sceneWorld->getPhysicsComponents();
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0], childC);
    EXPECT_EQ(listed[1], parentC);
    EXPECT_EQ(listed[2], otherC);
}

TEST_F(Physics3DComponentTest, ANodeThatLeavesAndReturnsFallsAgain) {
    Physics3DComponent* c = nullptr;
    Node* node = bodyNode(&c);
    // Removal from the scene would otherwise drop the node before it is added again.
    node->retain();
    node->setPosition3D(Vec3(0, 10, 0));
    scene->addChild(node);
    sceneFrames(10);
    // The height reached on the first stay. Falling below it later shows that the body came back
    // to the simulation and not merely to the list.
    const float before = node->getPosition3D().y;
    EXPECT_LT(before, 10);
    node->removeFromParent();
    EXPECT_TRUE(sceneWorld->getPhysicsComponents().empty());
    EXPECT_TRUE(sceneWorld->getPhysicsObjects().empty());
    scene->addChild(node);
    EXPECT_TRUE(c->isEnabled());
    EXPECT_EQ(sceneWorld->getPhysicsComponents().size(), 1u);
    sceneFrames(10);
    EXPECT_LT(node->getPosition3D().y, before);
    node->release();
}

TEST_F(Physics3DComponentTest, AComponentRemovedOrDestroyedLeavesTheList) {
    Physics3DComponent *a = nullptr, *b = nullptr;
    Node* nodeA = bodyNode(&a);
    Node* nodeB = bodyNode(&b);
    scene->addChild(nodeA);
    scene->addChild(nodeB);
    ASSERT_EQ(sceneWorld->getPhysicsComponents().size(), 2u);
    // Removing one component must take out that entry alone and leave the other node's in place.
    nodeA->removeComponent(a);
    ASSERT_EQ(sceneWorld->getPhysicsComponents().size(), 1u);
    EXPECT_EQ(sceneWorld->getPhysicsComponents()[0], b);
    // Dropped by its node without an exit: the list must not keep it.
    b->retain();
    nodeB->removeComponent(b);
    // With this reference and the pool's gone, the component is destroyed, and its entry has to go
    // with it.
    b->release();
    pool->clear();
    EXPECT_TRUE(sceneWorld->getPhysicsComponents().empty());
    // Stepping walks the component list, so a stale pointer left in it would be used here.
    sceneFrames(2);
}

}  // namespace
