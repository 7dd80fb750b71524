#pragma once
// A Director on the GL table that does nothing, a scene with a physics
// world, and helpers that put bodies on nodes and step frames.
#include <chipmunk.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "scene2d/EventDispatcher.h"
#include "physics2d/PhysicsWorld.h"
#include "scene2d/Scene.h"
#include "SceneGraphTestSupport.h"

namespace cairn {
namespace physicstest {

// Survives only when the statement leaves Chipmunk's assertions alone and
// the check holds; run in a child process, so an abort fails just this.
#define CAIRN_EXPECT_SURVIVES(statement, check)                 \
    do {                                                        \
        ::testing::FLAGS_gtest_death_test_style = "threadsafe"; \
        EXPECT_EXIT(                                            \
            {                                                   \
                statement;                                      \
                std::_Exit((check) ? 0 : 1);                    \
            },                                                  \
            ::testing::ExitedWithCode(0), "");                  \
    } while (0)

class PhysicsTest : public sgtest::SceneGraphTest {
protected:
    void SetUp() override {
        sgtest::SceneGraphTest::SetUp();
        useView(480, 320);
        scene = Scene::createWithPhysics();
        ASSERT_NE(scene, nullptr);
        scene->retain();
        world = scene->getPhysicsWorld();
    }
    void TearDown() override {
        for (EventListener* l : listeners) director->getEventDispatcher()->removeEventListener(l);
        scene->release();
        sgtest::SceneGraphTest::TearDown();
    }

    // A node at `pos` in the scene, carrying `body`.
    Node* put(PhysicsBody* body, const Vec2& pos) {
        Node* node = Node::create();
        node->setPosition(pos);
        scene->addChild(node);
        node->setPhysicsBody(body);
        return node;
    }
    void frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) scene->stepPhysicsAndNavigation(dt);
    }
    void listen(EventListener* listener) {
        director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
        listeners.push_back(listener);
    }
    bool inSpace(PhysicsBody* body) const { return cpSpaceContainsBody(world->getSpace(), body->getCPBody()); }

    Scene* scene = nullptr;
    PhysicsWorld* world = nullptr;
    std::vector<EventListener*> listeners;
};

}  // namespace physicstest
}  // namespace cairn
