// Trees of unusual shape: the deepest tree the engine takes, and what it
// refuses past it; a child added to a long list of siblings; a marked
// subtree read by the event dispatcher; a walk through a link no setter
// checks; a callback removing its own node.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "SceneGraphTestSupport.h"
#include "TestSupport.h"
#include "base/AutoreleasePool.h"
#include "base/RefPtr.h"
#include "core/EventCustom.h"
#include "core/EventListenerCustom.h"
#include "director/Director.h"
#include "scene2d/EventDispatcher.h"
#include "scene2d/Node.h"
#include "scene2d/ProtectedNode.h"
#include "scene2d/Scene.h"

using namespace cairn;
using namespace cairn::sgtest;

namespace {

using TreeShapeTest = SceneGraphTest;

// A chain of `levels` new nodes below `top`, each cascading; the deepest.
Node* growChain(Node* top, int levels) {
    Node* n = top;
    for (int i = 0; i < levels; ++i) {
        Node* child = Node::create();
        child->setCascadeOpacityEnabled(true);
        child->setCascadeColorEnabled(true);
        n->addChild(child);
        n = child;
    }
    return n;
}

TEST_F(TreeShapeTest, TheDeepestTreeAllowedRunsDrawsDispatchesAndGoes) {
    useView(100, 100);
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    director->mainLoop(1.0f / 60);
    Node* top = Node::create();
    top->setCascadeOpacityEnabled(true);
    scene->addChild(top);
    Node* deepest = growChain(top, Node::kMaxTreeDepth - 1);
    ASSERT_EQ(deepest->depthInTree(), Node::kMaxTreeDepth);
    ASSERT_EQ(deepest->getScene(), scene);

    int heard = 0;
    EventDispatcher* dispatcher = director->getEventDispatcher();
    dispatcher->addEventListenerWithSceneGraphPriority(
        EventListenerCustom::create("deep", [&heard](EventCustom*) { ++heard; }), deepest);
    // Every level's z-order moves: each sorts its child at the next visit
    // and marks its subtree for the dispatcher.
    for (Node* n = deepest; n != scene; n = n->getParent()) n->setLocalZOrder(1);
    top->setOpacity(128);
    EXPECT_EQ(deepest->getDisplayedOpacity(), 128);
    for (int i = 0; i < 3; ++i) director->mainLoop(1.0f / 60);
    dispatcher->dispatchCustomEvent("deep");
    EXPECT_EQ(heard, 1);

    // Out of the running scene: exit and cleanup run down the chain, and
    // with its last reference gone the whole chain is destroyed.
    top->retain();
    top->removeFromParent();
    EXPECT_FALSE(deepest->isRunning());
    top->release();
    dispatcher->dispatchCustomEvent("deep");
    EXPECT_EQ(heard, 1);
}

TEST_F(TreeShapeTest, NothingMakesATreeDeeperThanTheLimit) {
    // Each case starts from a chain whose deepest node is at the limit and
    // is refused with a log line, leaving both trees as they were.
    struct Case {
        const char* what;
        std::function<void(Node* root, Node* deepest, Node* loose)> act;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"a leaf below the deepest node", [](Node*, Node* deepest, Node* loose) { deepest->addChild(loose); },
         "Node::addChild: the tree would be more than 1000 levels deep"},
        {"a chain that reaches past it",
         [](Node*, Node* deepest, Node* loose) { deepest->getParent()->addChild(loose, 0, 5); },
         "Node::addChild: the tree would be more than 1000 levels deep"},
        {"a protected child",
         [](Node*, Node* deepest, Node* loose) {
             // The deepest node's place taken by a protected node.
             Node* above = deepest->getParent();
             above->removeChild(deepest);
             auto* holder = ProtectedNode::create();
             above->addChild(holder);
             holder->addProtectedChild(loose);
         },
         "ProtectedNode::addProtectedChild: the tree would be more than 1000 levels deep"},
        {"a parent link alone", [](Node*, Node* deepest, Node* loose) { loose->setParent(deepest); },
         "Node::setParent: the tree would be more than 1000 levels deep"},
        {"the root itself below a chain", [](Node* root, Node*, Node* loose) { growChain(loose, 1)->addChild(root); },
         "Node::addChild: the tree would be more than 1000 levels deep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* root = Node::create();
        Node* deepest = growChain(root, Node::kMaxTreeDepth);
        deepest->retain();
        // The loose node holds one child: two levels where one would fit.
        Node* loose = Node::create();
        loose->addChild(Node::create());
        test::LogCapture logs;
        c.act(root, deepest, loose);
        EXPECT_TRUE(logs.contains(c.logged));
        EXPECT_EQ(loose->getParent(), nullptr);
        EXPECT_EQ(root->getParent(), nullptr);
        EXPECT_EQ(deepest->getChildrenCount(), 0);
        deepest->release();
    }

    // Up to the limit, what is added is taken, the same two levels too.
    Node* root = Node::create();
    Node* deepest = growChain(root, Node::kMaxTreeDepth - 2);
    Node* pair = Node::create();
    pair->addChild(Node::create());
    deepest->addChild(pair);
    EXPECT_EQ(pair->getParent(), deepest);
    EXPECT_EQ(pair->getChildren().front()->depthInTree(), Node::kMaxTreeDepth);
}

// Counts what reaches it of its parent's cascade.
class CascadeCounter : public Node {
public:
    static CascadeCounter* create() {
        auto* node = new CascadeCounter();
        node->init();
        node->autorelease();
        return node;
    }
    void updateDisplayedColor(const Color3B& parentColor) override {
        ++colours;
        Node::updateDisplayedColor(parentColor);
    }
    void updateDisplayedOpacity(uint8_t parentOpacity) override {
        ++opacities;
        Node::updateDisplayedOpacity(parentOpacity);
    }
    int colours = 0;
    int opacities = 0;
};

TEST_F(TreeShapeTest, AChildAddedToACascadingParentLeavesItsSiblingsAlone) {
    Node* parent = Node::create();
    parent->setCascadeColorEnabled(true);
    parent->setCascadeOpacityEnabled(true);
    parent->setColor(Color3B(128, 255, 0));
    parent->setOpacity(128);
    std::vector<CascadeCounter*> siblings;
    for (int i = 0; i < 3; ++i) {
        siblings.push_back(CascadeCounter::create());
        parent->addChild(siblings.back());
    }
    for (CascadeCounter* s : siblings) s->colours = s->opacities = 0;

    CascadeCounter* late = CascadeCounter::create();
    late->setOpacity(200);
    late->colours = late->opacities = 0;
    parent->addChild(late);
    EXPECT_EQ(late->colours, 1);
    EXPECT_EQ(late->opacities, 1);
    EXPECT_EQ(late->getDisplayedColor(), Color3B(128, 255, 0));
    EXPECT_EQ(late->getDisplayedOpacity(), 100);  // 200 * 128 / 255 = 100.39
    for (CascadeCounter* s : siblings) {
        EXPECT_EQ(s->colours, 0);
        EXPECT_EQ(s->opacities, 0);
        EXPECT_EQ(s->getDisplayedOpacity(), 128);
    }

    // A parent whose own displayed values are not what its parent gives it
    // (told so directly) runs its cascades in full, as the add always did.
    parent->updateDisplayedOpacity(10);
    EXPECT_EQ(siblings[0]->getDisplayedOpacity(), 5);
    siblings[0]->updateDisplayedOpacity(255);
    parent->addChild(CascadeCounter::create());
    EXPECT_EQ(parent->getDisplayedOpacity(), 128);
    EXPECT_EQ(siblings[0]->getDisplayedOpacity(), 128);
    EXPECT_EQ(late->getDisplayedOpacity(), 100);
}

TEST_F(TreeShapeTest, AMarkedNodeThatDiesBeforeTheDispatchIsNotRead) {
    auto* dispatcher = new EventDispatcher();
    dispatcher->setEnabled(true);
    Node* root = Node::create();
    root->retain();
    root->setEventDispatcher(dispatcher);
    root->onEnter();
    int heard = 0;
    dispatcher->addEventListenerWithSceneGraphPriority(
        EventListenerCustom::create("e", [&heard](EventCustom*) { ++heard; }), root);
    {
        Node* gone = Node::create();
        gone->setEventDispatcher(dispatcher);
        gone->retain();
        gone->addChild(Node::create());
        gone->setLocalZOrder(3);
        gone->setGlobalZOrder(2);
        PoolManager::getInstance()->getCurrentPool()->clear();
        gone->release();
    }
    root->setLocalZOrder(1);
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ(heard, 1);
    root->onExit();
    root->release();
    dispatcher->release();
}

// A kind that draws a node of its own through a link no setter checks:
// the visit still stops at the limit, counted by itself.
class Linker : public Node {
public:
    // Takes over the reference `next` came with.
    static Linker* create(Linker* next) {
        auto* node = new Linker();
        node->init();
        node->_next = next;
        return node;
    }
    // Unlinks the next one, handing over the reference this one held.
    Linker* takeNext() { return std::exchange(_next, nullptr); }
    ~Linker() override { CC_SAFE_RELEASE(_next); }
    static int s_visits;

protected:
    void visitTree(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override {
        ++s_visits;
        Node::visitTree(renderer, parentTransform, parentFlags);
        if (_next) _next->visit(renderer, _modelViewTransform, parentFlags);
    }
    Linker* _next = nullptr;
};
int Linker::s_visits = 0;

TEST_F(TreeShapeTest, AWalkThroughALinkNoSetterChecksStopsAtTheLimit) {
    useView(100, 100);
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    director->mainLoop(1.0f / 60);
    // Deep enough to run the stack out several times over, unbounded.
    Linker* head = nullptr;
    for (int i = 0; i < 50000; ++i) head = Linker::create(head);
    test::LogCapture logs;
    scene->addChild(head);
    Linker::s_visits = 0;
    director->mainLoop(1.0f / 60);
    director->mainLoop(1.0f / 60);
    // The scene is the root; the head one level below it.
    EXPECT_EQ(Linker::s_visits, 2 * Node::kMaxTreeDepth);
    const std::vector<std::string> said = logs.lines();
    EXPECT_EQ(std::count_if(said.begin(), said.end(),
                            [](const std::string& line) {
                                return line.find("Node: a visit went more than 1000 levels deep") != std::string::npos;
                            }),
              1)
        << "said once, not each frame";
    scene->removeChild(head);
    // Freed one at a time: the chain's own release would recurse.
    while (head) {
        Linker* next = head->takeNext();
        head->release();
        head = next;
    }
}

// The C++ callbacks, removing their own node under each route that removes
// it (the script events are in tests/bindings/scene2d/scene_reentry.lua).
TEST_F(TreeShapeTest, ACallbackThatRemovesItsNodeHearsItOnce) {
    useView(100, 100);
    const std::vector<std::pair<const char*, std::function<void(Node*, std::function<void()>)>>> callbacks = {
        {"exit", [](Node* n, std::function<void()> f) { n->setOnExitCallback(f); }},
        {"exit transition", [](Node* n, std::function<void()> f) { n->setonExitTransitionDidStartCallback(f); }},
    };
    const std::vector<std::pair<const char*, std::function<void(Director*, Node*, Node*)>>> routes = {
        {"removeChild", [](Director*, Node* parent, Node* node) { parent->removeChild(node); }},
        {"the parent's removeFromParent", [](Director*, Node* parent, Node*) { parent->removeFromParent(); }},
        {"replaceScene",
         [](Director* d, Node*, Node*) {
             d->replaceScene(Scene::create());
             d->mainLoop(1.0f / 60);
         }},
    };
    for (const auto& route : routes) {
        for (const auto& callback : callbacks) {
            SCOPED_TRACE(std::string(callback.first) + " under " + route.first);
            Scene* scene = Scene::create();
            if (director->getRunningScene())
                director->replaceScene(scene);
            else
                director->runWithScene(scene);
            director->mainLoop(1.0f / 60);
            RefPtr<Node> parent(Node::create());
            RefPtr<Node> node(Node::create());
            scene->addChild(parent);
            parent->addChild(node);
            int heard = 0;
            Node* raw = node;
            callback.second(node, [&heard, raw] {
                ++heard;
                raw->removeFromParent();
            });
            route.second(director, parent, node);
            EXPECT_EQ(heard, 1);
            EXPECT_EQ(node->getParent(), nullptr);
            EXPECT_EQ(parent->getChildrenCount(), 0);
            EXPECT_FALSE(node->isRunning());
            callback.second(node, nullptr);
        }
    }
}

}  // namespace
