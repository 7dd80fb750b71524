#pragma once
// A running scene on the Director for the event tests: nodes take the
// Director's event dispatcher, and the scene-graph order is computed against
// the running scene.
#include <gtest/gtest.h>

#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "scene2d/EventDispatcher.h"
#include "platform/GL.h"
#include "scene2d/Node.h"
#include "scene2d/Scene.h"

namespace cairn {
namespace test {

class EventTestScene : public ::testing::Test {
protected:
    void SetUp() override {
        _savedTable = gl::install(gl::nullTable());
        director = Director::getInstance();
        dispatcher = director->getEventDispatcher();
        ASSERT_NE(nullptr, dispatcher);
        dispatcher->setEnabled(true);

        scene = Scene::create();
        scene->retain();
        if (director->getRunningScene()) {
            director->replaceScene(scene);
        } else {
            director->runWithScene(scene);
        }
        // Scenes switch at the frame boundary.
        director->mainLoop(1.0f / 60.0f);
        ASSERT_EQ(scene, director->getRunningScene());
    }

    void TearDown() override {
        scene->release();
        drainPool();
        // Nodes must not outlive the Director they were made under: the
        // Director goes, with its scene and dispatcher, and the next test
        // starts from a new one.
        director->end();
        director->mainLoop();
        drainPool();
        gl::install(_savedTable);
    }

    // A node added to `parent` at local z-order `z`; it lives as long as
    // its parent keeps it.
    Node* addNode(Node* parent, int z) {
        Node* node = Node::create();
        parent->addChild(node, z);
        return node;
    }

    static void drainPool() { PoolManager::getInstance()->getCurrentPool()->clear(); }

    Director* director = nullptr;
    EventDispatcher* dispatcher = nullptr;
    Scene* scene = nullptr;

private:
    gl::Table _savedTable;
};

}  // namespace test
}  // namespace cairn
