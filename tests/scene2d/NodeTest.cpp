/*
 * Checks how nodes are ordered, entered, left, updated, placed and drawn, and how a scene's
 * cameras decide what is drawn and how often. Test nodes and a stub script engine append one line
 * per event to a shared log, and most tests compare that whole log with an expected list, so a
 * missing, extra or misplaced event fails. Tests clear the log between steps to look at one step
 * alone. The fixture runs each test on a null GL table with the shared Director, and a test that
 * needs a window size or a running scene first installs a stub view.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/AutoreleasePool.h"
#include "core/Director.h"
#include "core/Scheduler.h"
#include "core/ScriptSupport.h"
#include "platform/GL.h"
#include "platform/GLView.h"
#include "scene2d/Camera.h"
#include "scene2d/Node.h"
#include "scene2d/Scene.h"

using namespace cairn;

namespace {

// Global because the nodes and the script engine that write to it have no link to the fixture.
// SetUp empties it for each test.
std::vector<std::string> g_nodeLog;

// Records the node events that reach the script engine.
class NodeTestEngine : public ScriptEngineProtocol {
public:
    ccScriptType getScriptType() override { return kScriptTypeLua; }
    void removeScriptObjectByObject(Ref*) override {}
    void removeScriptHandler(int handler) override {
        g_nodeLog.push_back("release handler " + std::to_string(handler));
    }
    int reallocateScriptHandler(int h) override { return h; }
    int executeString(const char*) override { return 0; }
    int executeScriptFile(const char*) override { return 0; }
    int executeGlobalFunction(const char*) override { return 0; }
    // Turns an event into one log line. For a node event the value points to an int code and the
    // native object is the node; for a schedule event the handler number is logged. Other event
    // types are ignored.
    int sendEvent(ScriptEvent* event) override {
        if (event->type == kNodeEvent) {
            auto* data = static_cast<BasicScriptData*>(event->data);
            // Indexed by the event code, so the order here must match the order of the node event
            // constants: code 2 logs "enterTransitionFinish".
            static const char* names[] = {"enter", "exit", "enterTransitionFinish", "exitTransitionStart", "cleanup"};
            g_nodeLog.push_back(static_cast<Node*>(data->nativeObject)->getName() + " " +
                                names[*static_cast<int*>(data->value)]);
        } else if (event->type == kScheduleEvent) {
            auto* data = static_cast<SchedulerScriptData*>(event->data);
            g_nodeLog.push_back("lua update " + std::to_string(data->handler));
        }
        return 1;
    }
    bool handleAssert(const char*) override { return false; }
    bool parseConfig(ConfigType, const char*) override { return false; }
};

// A node that logs its draw and update calls instead of rendering, which makes visiting order and
// scheduling visible without GL output.
class DrawLogNode : public Node {
public:
    static DrawLogNode* create(const std::string& name, int z = 0) {
        auto* node = new DrawLogNode();
        node->init();
        node->setName(name);
        node->setLocalZOrder(z);
        // Leaves the creation reference to the current autorelease pool, which TearDown clears.
        // Tests therefore use the returned pointer without releasing it.
        node->autorelease();
        return node;
    }
    void draw(Renderer*, const Mat4&, uint32_t) override { g_nodeLog.push_back("draw " + getName()); }
    void update(float) override { g_nodeLog.push_back("update " + getName()); }
};

class NodeTestView : public GLView {
public:
    // Gives up one reference instead of closing a window; the view goes away with its last
    // reference.
    void end() override { release(); }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
};

// Owns the order of set-up and tear-down that the singletons need. The GL table is swapped before
// the Director is first asked for and put back after everything else is gone, so no GL call in
// between reaches a real driver.
class NodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        _oldTable = gl::install(gl::nullTable());
        g_nodeLog.clear();
        director = Director::getInstance();
    }
    void TearDown() override {
        // Nodes must not outlive the Director they were made under.
        PoolManager::getInstance()->getCurrentPool()->clear();
        director->end();
        // A further loop after end(), so that the Director's shutdown is worked off here and not
        // in the next test. The pool is then cleared again for objects released meanwhile.
        director->mainLoop();
        PoolManager::getInstance()->getCurrentPool()->clear();
        // Comes after the nodes are gone, because their exit and cleanup events still go to the
        // script engine.
        ScriptEngineManager::destroyInstance();
        gl::install(_oldTable);
    }
    // Gives the Director a view whose frame and design sizes are equal, so the scale is 1 and
    // tests can use pixel numbers directly. The release at the end drops the creation reference;
    // the view then lives on the Director's side.
    void useView(float w, float h) {
        auto* view = new NodeTestView();
        view->setFrameSize(w, h);
        view->setDesignResolutionSize(w, h, ResolutionPolicy::STRETCH);
        director->setOpenGLView(view);
        view->release();
    }
    Director* director = nullptr;

private:
    gl::Table _oldTable;
};

void expectMatrixNear(const Mat4& a, const Mat4& b) {
    // The tolerance grows with the expected value: 1e-4 up to a magnitude of 1, but 0.05 for an
    // entry of 500, because float error scales with size. The index of the differing element is
    // printed.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], 1e-4f * std::max(1.0f, std::fabs(b.m[i]))) << i;
}

// Reads the children in their stored order without sorting, so a test can tell whether a sort took
// place.
std::vector<std::string> childNames(Node* parent) {
    std::vector<std::string> names;
    for (Node* child : parent->getChildren()) names.push_back(child->getName());
    return names;
}

TEST_F(NodeTest, ChildrenSortByLocalZOrderThenArrival) {
    Node* parent = Node::create();
    for (auto [name, z] : std::vector<std::pair<std::string, int>>{{"a", 1}, {"b", -1}, {"c", 1}, {"d", 0}}) {
        Node* child = Node::create();
        child->setName(name);
        parent->addChild(child, z);
    }
    parent->sortAllChildren();
    // b (-1) and d (0) lead; a and c share z 1 and keep the order in which they were added.
    EXPECT_EQ(childNames(parent), (std::vector<std::string>{"b", "d", "a", "c"}));

    // Same z again: nothing moves. New z: it goes behind its new peers.
    parent->getChildByName("a")->setLocalZOrder(1);
    parent->sortAllChildren();
    EXPECT_EQ(childNames(parent), (std::vector<std::string>{"b", "d", "a", "c"}));
    parent->getChildByName("b")->setLocalZOrder(1);
    parent->sortAllChildren();
    // b now has z 1 like a and c, and counts as the latest arrival among them.
    EXPECT_EQ(childNames(parent), (std::vector<std::string>{"d", "a", "c", "b"}));

    // _setLocalZOrder changes only the key: no re-sort is due.
    parent->getChildByName("d")->_setLocalZOrder(5);
    parent->sortAllChildren();
    EXPECT_EQ(childNames(parent).front(), "d");
    // None of the children was given a tag, so all of them match INVALID_TAG and the first in the
    // current order is returned.
    EXPECT_EQ(parent->getChildByTag(Node::INVALID_TAG)->getName(), "d");

    parent->removeChildByName("missing");
    // Removing an unknown name or a node that is not a child changes nothing, so the count stays
    // at 4.
    parent->removeChild(Node::create());
    EXPECT_EQ(parent->getChildrenCount(), 4);
}

TEST_F(NodeTest, LifecycleOrderAndScriptEvents) {
    ScriptEngineManager::getInstance()->setScriptEngine(new NodeTestEngine());
    Node* root = Node::create();
    root->setName("root");
    Node* child = Node::create();
    child->setName("child");
    child->setOnEnterCallback([] { g_nodeLog.push_back("child callback"); });
    root->addChild(child);

    // Called directly, with no Director scene. Children enter before their parent, and a node's
    // own callback runs before its script event.
    root->onEnter();
    root->onEnterTransitionDidFinish();
    EXPECT_EQ(g_nodeLog, (std::vector<std::string>{"child callback", "child enter", "root enter",
                                                   "child enterTransitionFinish", "root enterTransitionFinish"}));
    EXPECT_TRUE(child->isRunning());

    // A child added to a running parent whose transition finished enters fully.
    g_nodeLog.clear();
    Node* late = Node::create();
    late->setName("late");
    root->addChild(late);
    EXPECT_EQ(g_nodeLog, (std::vector<std::string>{"late enter", "late enterTransitionFinish"}));

    // Removing from a running parent: exit before cleanup; cleanup parent first.
    g_nodeLog.clear();
    // Keeps the child valid for the checks after the parent has let go of it.
    child->retain();
    root->removeChild(child, true);
    EXPECT_EQ(g_nodeLog, (std::vector<std::string>{"child exitTransitionStart", "child exit", "child cleanup"}));
    EXPECT_EQ(child->getParent(), nullptr);
    child->release();

    g_nodeLog.clear();
    // Exit runs children first, while cleanup runs parent first. No exitTransitionStart is logged,
    // because onExit is called by itself here, unlike in the removal above.
    root->onExit();
    root->cleanup();
    EXPECT_EQ(g_nodeLog, (std::vector<std::string>{"late exit", "root exit", "root cleanup", "late cleanup"}));
}

TEST_F(NodeTest, ScheduledWorkStartsPausedUntilTheNodeEnters) {
    ScriptEngineManager::getInstance()->setScriptEngine(new NodeTestEngine());
    DrawLogNode* node = DrawLogNode::create("n");
    // Scheduled before onEnter, so the entry exists but is paused and the first scheduler update
    // calls nothing.
    node->scheduleUpdate();
    director->getScheduler()->update(0.1f);
    EXPECT_TRUE(g_nodeLog.empty());
    node->onEnter();
    // Drops the "n enter" line, leaving just what the scheduler causes.
    g_nodeLog.clear();
    director->getScheduler()->update(0.1f);
    EXPECT_EQ(g_nodeLog, (std::vector<std::string>{"update n"}));
    node->onExit();
    g_nodeLog.clear();
    director->getScheduler()->update(0.1f);
    EXPECT_TRUE(g_nodeLog.empty());

    // A Lua update handler is called every frame and released on unschedule.
    Node* plain = Node::create();
    plain->setName("p");
    plain->onEnter();
    plain->scheduleUpdateWithPriorityLua(42, 0);
    g_nodeLog.clear();
    director->getScheduler()->update(0.1f);
    // Unscheduling releases the handler, and the update after it must not call 42 again. The first
    // node is still scheduled but paused by its onExit, so it adds no line either.
    plain->unscheduleUpdate();
    director->getScheduler()->update(0.1f);
    EXPECT_EQ(g_nodeLog, (std::vector<std::string>{"lua update 42", "release handler 42"}));
    plain->onExit();
}

TEST_F(NodeTest, VisitDrawsNegativeChildrenThenSelfThenTheRest) {
    DrawLogNode* root = DrawLogNode::create("root");
    root->addChild(DrawLogNode::create("plus", 1));
    root->addChild(DrawLogNode::create("minus", -1));
    root->addChild(DrawLogNode::create("zero", 0));
    DrawLogNode* hidden = DrawLogNode::create("hidden", 2);
    hidden->setVisible(false);
    hidden->addChild(DrawLogNode::create("under-hidden"));
    root->addChild(hidden);
    // Visited directly, with no scene or camera. The children were added as plus, minus, zero, so
    // the expected order also needs visit to sort them. The invisible node takes its whole subtree
    // with it: "under-hidden" is visible itself but is not drawn.
    root->visit(director->getRenderer(), Mat4::IDENTITY, 0);
    EXPECT_EQ(g_nodeLog, (std::vector<std::string>{"draw minus", "draw root", "draw zero", "draw plus"}));
}

TEST_F(NodeTest, TransformFromPositionScaleAndAnchor) {
    Node* parent = Node::create();
    parent->setPosition(Vec2(100, 50));
    Node* child = Node::create();
    child->setContentSize(Size(20, 10));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setScale(2);
    child->setPosition(Vec2(10, 10));
    parent->addChild(child);
    // The anchor sits on the position; scale grows around it.
    const Vec2 corner = child->convertToWorldSpace(Vec2(0, 0));
    // The anchor is (10, 5) in the child and (20, 10) after scaling by 2, so the corner lies at
    // (10 - 20, 10 - 10) in the parent and at (90, 50) in the world.
    EXPECT_FLOAT_EQ(corner.x, 100 + 10 - 20);
    EXPECT_FLOAT_EQ(corner.y, 50 + 10 - 10);
    // Now the unscaled corner sits on the position, which puts the anchor at (20, 15) in the
    // parent. Scaling still grows around it, so the corner moves to (20 - 20, 15 - 10) = (0, 5),
    // or (100, 55) in the world. A transform kept from the first call would fail here.
    child->setIgnoreAnchorPointForPosition(true);
    const Vec2 moved = child->convertToWorldSpace(Vec2(0, 0));
    EXPECT_FLOAT_EQ(moved.x, 100 + 10 - 10);
    EXPECT_FLOAT_EQ(moved.y, 50 + 10 - 5);
}

TEST_F(NodeTest, SceneKeepsItsDefaultCameraAndSortsCameras) {
    useView(960, 640);
    Scene* scene = Scene::create();
    ASSERT_NE(scene->getDefaultCamera(), nullptr);
    EXPECT_EQ(scene->getChildrenCount(), 1);
    EXPECT_EQ(scene->getContentSize().width, 960);
    EXPECT_EQ(scene->getNodeToParentTransform(), Mat4::IDENTITY);
    EXPECT_EQ(scene->getDescription(), "<Scene | tag = -1>");
    EXPECT_EQ(Node::create()->getDescription(), "<Node | Tag = -1");

    Camera* early = Camera::createPerspective(60, 1.5f, 1, 100);
    Camera* late = Camera::createPerspective(60, 1.5f, 1, 100);
    late->setDepth(1);
    // Added in the opposite order of their depths, so the sorted result cannot come from the order
    // of arrival.
    scene->addChild(late);
    scene->addChild(early);
    director->runWithScene(scene);
    // One loop makes the scene the running one and draws it; the camera list is checked after
    // that.
    director->mainLoop(0);
    ASSERT_EQ(scene->getCameras().size(), 3u);
    // Depth -1 first, then the default camera (0), then depth 1.
    EXPECT_EQ(scene->getCameras()[0], early);
    EXPECT_EQ(scene->getCameras()[1], scene->getDefaultCamera());
    EXPECT_EQ(scene->getCameras()[2], late);
    EXPECT_EQ(early->getRenderOrder(), 32511);
    EXPECT_EQ(Camera::getVisitingCamera(), nullptr);

    // The scene keeps its default camera through this call, so one child remains where a plain
    // node would have none.
    scene->removeAllChildren();
    EXPECT_EQ(scene->getChildrenCount(), 1);
    EXPECT_EQ(scene->getChildren().at(0), scene->getDefaultCamera());
    EXPECT_EQ(scene->getCameras().size(), 1u);  // re-entered under the running scene
}

TEST_F(NodeTest, DefaultCameraFollowsTheDirectorProjection) {
    useView(960, 640);
    Scene* scene = Scene::create();
    Camera* camera = scene->getDefaultCamera();
    // The camera exists before the projection changes and the same pointer is checked after both
    // switches, so the Director's change has to reach the existing camera instead of creating
    // another.
    director->setProjection(Director::Projection::_3D);
    EXPECT_NEAR(camera->getFarPlane(), 874.256f, 1e-3f);
    // The default camera's view-projection equals the Director's projection.
    expectMatrixNear(camera->getViewProjectionMatrix(),
                     director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION));

    director->setProjection(Director::Projection::_2D);
    EXPECT_EQ(camera->getType(), Camera::Type::ORTHOGRAPHIC);
    expectMatrixNear(camera->getViewProjectionMatrix(),
                     director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION));
}

TEST_F(NodeTest, CameraMaskSelectsWhatEachCameraDraws) {
    useView(960, 640);
    Scene* scene = Scene::create();
    Camera* second = Camera::create();
    second->setCameraFlag(2);
    second->setDepth(1);
    scene->addChild(second);
    DrawLogNode* both = DrawLogNode::create("both");
    // Mask 3 is 1 | 2 and matches the default camera as well as the second one, while mask 2
    // matches the second camera alone.
    both->setCameraMask(3);
    DrawLogNode* onlySecond = DrawLogNode::create("second");
    onlySecond->setCameraMask(2);
    scene->addChild(both);
    scene->addChild(onlySecond);
    director->runWithScene(scene);
    director->mainLoop(0);
    // The loop above already drew a frame, so its lines are dropped and exactly one frame is
    // measured. In that frame the default camera (depth 0) draws "both", then the second camera
    // (depth 1) draws "both" and "second".
    g_nodeLog.clear();
    director->mainLoop(0.016f);
    EXPECT_EQ(g_nodeLog, (std::vector<std::string>{"draw both", "draw both", "draw second"}));
}

}  // namespace
