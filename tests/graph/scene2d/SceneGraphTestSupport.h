#pragma once
// Shared pieces of the scene-graph tests: a script engine that records the
// events nodes send, a node that records its draws and updates, a GL view
// that needs no window, and a fixture that gives each test a fresh Director
// on the GL table that does nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "NullGLView.h"
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "core/ScriptSupport.h"
#include "view/GLView.h"
#include "platform/GL.h"
#include "scene2d/Node.h"

namespace cairn {
namespace sgtest {

inline std::vector<std::string>& eventLog() {
    static std::vector<std::string> log;
    return log;
}

inline void note(const std::string& line) { eventLog().push_back(line); }

// Records the node events and per-frame script calls that reach it.
class RecordingScriptEngine : public ScriptEngineProtocol {
public:
    ccScriptType getScriptType() override { return kScriptTypeLua; }
    void removeScriptObjectByObject(Ref*) override {}
    void removeScriptHandler(int handler) override { note("release handler " + std::to_string(handler)); }
    int reallocateScriptHandler(int h) override { return h; }
    int executeString(const char*) override { return 0; }
    int executeScriptFile(const char*) override { return 0; }
    int executeGlobalFunction(const char*) override { return 0; }
    int sendEvent(ScriptEvent* event) override {
        if (event->type == kNodeEvent) {
            auto* data = static_cast<BasicScriptData*>(event->data);
            static const char* names[] = {"enter", "exit", "enterTransitionFinish", "exitTransitionStart", "cleanup"};
            note(static_cast<Node*>(data->nativeObject)->getName() + " " + names[*static_cast<int*>(data->value)]);
        } else if (event->type == kScheduleEvent) {
            auto* data = static_cast<SchedulerScriptData*>(event->data);
            note("lua update " + std::to_string(data->handler));
        }
        return 1;
    }
    bool handleAssert(const char*) override { return false; }
    bool parseConfig(ConfigType, const char*) override { return false; }
};

// Notes "draw <name>" and "update <name>".
class LogNode : public Node {
public:
    static LogNode* create(const std::string& name, int z = 0) {
        auto* node = new LogNode();
        node->init();
        node->setName(name);
        node->setLocalZOrder(z);
        node->autorelease();
        return node;
    }
    void draw(Renderer*, const Mat4& transform, uint32_t flags) override {
        note("draw " + getName());
        lastTransform = transform;
        lastFlags = flags;
    }
    void update(float dt) override {
        note("update " + getName());
        Node::update(dt);
    }
    Mat4 lastTransform;
    uint32_t lastFlags = 0;
};

inline void installView(Director* director, float w, float h) {
    director->setOpenGLView(test::NullGLView::create(w, h));
}

// Ends the Director and drops what the test autoreleased, so that no node
// outlives the Director it was made under.
inline void endDirector(Director* director) {
    PoolManager::getInstance()->getCurrentPool()->clear();
    director->end();
    director->mainLoop();
    PoolManager::getInstance()->getCurrentPool()->clear();
    ScriptEngineManager::destroyInstance();
}

class SceneGraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        _oldTable = gl::install(gl::nullTable());
        eventLog().clear();
        director = Director::getInstance();
    }
    void TearDown() override {
        endDirector(director);
        gl::install(_oldTable);
    }
    void useView(float w, float h) { installView(director, w, h); }
    void useScriptEngine() { ScriptEngineManager::getInstance()->setScriptEngine(new RecordingScriptEngine()); }

    Director* director = nullptr;

private:
    gl::Table _oldTable;
};

inline void expectMatrixNear(const Mat4& a, const Mat4& b, float tolerance = 1e-4f) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tolerance * std::max(1.0f, std::fabs(b.m[i]))) << i;
}

inline std::vector<std::string> childNames(const Node* parent) {
    std::vector<std::string> names;
    for (Node* child : parent->getChildren()) names.push_back(child->getName());
    return names;
}

inline Node* namedNode(const std::string& name) {
    Node* node = Node::create();
    node->setName(name);
    return node;
}

}  // namespace sgtest
}  // namespace cairn
