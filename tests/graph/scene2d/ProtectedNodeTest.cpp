#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneGraphTestSupport.h"
#include "scene2d/EventDispatcher.h"
#include "core/EventListenerCustom.h"
#include "scene2d/ProtectedNode.h"
#include "TestSupport.h"

using namespace cairn;
using namespace cairn::sgtest;

namespace {

using ProtectedNodeTest = SceneGraphTest;

// A named, autoreleased node of one of the test classes below.
template <typename T>
T* makeNamed(const std::string& name) {
    auto* node = new T();
    node->init();
    node->setName(name);
    node->autorelease();
    return node;
}

// A protected node that notes its own draws.
class LogProtectedNode : public ProtectedNode {
public:
    void draw(Renderer*, const Mat4&, uint32_t) override { note("draw " + getName()); }
};

TEST_F(ProtectedNodeTest, ProtectedChildrenStayOutOfTheOrdinaryList) {
    ProtectedNode* node = ProtectedNode::create();
    Node* part = namedNode("part");
    node->addProtectedChild(part, 0, 5);
    node->addChild(namedNode("user"), 0, 5);
    EXPECT_EQ(node->getChildByTag(5)->getName(), "user");
    EXPECT_EQ(node->getProtectedChildByTag(5), part);
    EXPECT_EQ(part->getParent(), node);

    node->removeAllChildren();
    EXPECT_EQ(node->getChildrenCount(), 0);
    EXPECT_EQ(node->getProtectedChildren().size(), 1);
    node->removeProtectedChildByTag(6);
    EXPECT_EQ(node->getProtectedChildren().size(), 1);
    node->removeProtectedChildByTag(5);
    EXPECT_EQ(node->getProtectedChildren().size(), 0);
}

TEST_F(ProtectedNodeTest, VisitSplitsBothListsAroundTheNode) {
    LogProtectedNode* node = makeNamed<LogProtectedNode>("node");
    node->addChild(LogNode::create("child 1", 1));
    node->addChild(LogNode::create("child 0", 0));
    node->addChild(LogNode::create("child -1", -1));
    node->addProtectedChild(LogNode::create("part 5"), 5);
    node->addProtectedChild(LogNode::create("part 0"), 0);
    node->addProtectedChild(LogNode::create("part -2"), -2);
    node->visit(director->getRenderer(), Mat4::IDENTITY, 0);
    // The lists are not merged beyond the split at zero.
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"draw child -1", "draw part -2", "draw node", "draw part 0",
                                                    "draw part 5", "draw child 0", "draw child 1"}));

    // Reordering moves a protected child within its own list.
    eventLog().clear();
    node->reorderProtectedChild(node->getProtectedChildren().at(2), -5);
    node->visit(director->getRenderer(), Mat4::IDENTITY, 0);
    EXPECT_EQ(eventLog()[1], "draw part 5");
}

TEST_F(ProtectedNodeTest, ProtectedChildrenFollowTheNode) {
    useScriptEngine();
    ProtectedNode* node = ProtectedNode::create();
    node->setName("node");
    Node* part = namedNode("part");
    Node* user = namedNode("user");
    node->addProtectedChild(part);
    node->addChild(user);

    // Opacity reaches protected children even without cascading.
    node->setOpacity(128);
    EXPECT_EQ(part->getDisplayedOpacity(), 128);
    EXPECT_EQ(user->getDisplayedOpacity(), 255);
    node->setColor(Color3B(0, 128, 255));
    EXPECT_EQ(part->getDisplayedColor(), Color3B(0, 128, 255));
    EXPECT_EQ(user->getDisplayedColor(), Color3B::WHITE);

    node->setGlobalZOrder(3);
    EXPECT_EQ(part->getGlobalZOrder(), 3);
    EXPECT_EQ(user->getGlobalZOrder(), 0);
    node->setCameraMask(4);
    EXPECT_EQ(part->getCameraMask(), 4);

    // Their events come after the node's own.
    node->onEnter();
    node->onEnterTransitionDidFinish();
    EXPECT_EQ(eventLog(),
              (std::vector<std::string>{"user enter", "node enter", "part enter", "user enterTransitionFinish",
                                        "node enterTransitionFinish", "part enterTransitionFinish"}));
    eventLog().clear();
    node->addProtectedChild(namedNode("late"));
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"late enter", "late enterTransitionFinish"}));

    // Destroyed while running: the protected children exit, then clean up.
    node->retain();
    PoolManager::getInstance()->getCurrentPool()->clear();
    eventLog().clear();
    node->release();
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"part exitTransitionStart", "part exit", "part cleanup",
                                                    "late exitTransitionStart", "late exit", "late cleanup"}));
}

// Notes each call of the virtual setLocalZOrder.
class ZNoteNode : public Node {
public:
    void setLocalZOrder(int z) override {
        note(getName() + " setLocalZOrder " + std::to_string(z));
        Node::setLocalZOrder(z);
    }
};

// Lets a test see which nodes the dispatcher was told had moved.
class PeekDispatcher : public EventDispatcher {
public:
    // Marked itself or below a marked node: the dispatcher reads a marked
    // node's subtree when it next dispatches.
    bool isMarked(Node* node) const {
        for (Node* n = node; n; n = n->getParent())
            if (_dirtyNodes.count(n)) return true;
        return false;
    }
    void forget() { _dirtyNodes.clear(); }
};

TEST_F(ProtectedNodeTest, ProtectedZOrderGoesThroughTheChildsSetterAndTheSortTellsNoOne) {
    auto* dispatcher = new PeekDispatcher();
    ProtectedNode* node = ProtectedNode::create();
    ZNoteNode* user = makeNamed<ZNoteNode>("user");
    ZNoteNode* part = makeNamed<ZNoteNode>("part");
    for (Node* n : {static_cast<Node*>(node), static_cast<Node*>(user), static_cast<Node*>(part)}) {
        n->setEventDispatcher(dispatcher);
        dispatcher->addEventListenerWithSceneGraphPriority(EventListenerCustom::create("e", [](EventCustom*) {}), n);
    }

    // The ordinary add stores the key only and leaves the dispatcher to the
    // sort at the next visit. A protected part is set through its own
    // setLocalZOrder, so a widget part that overrides it hears of its z and
    // the dispatcher learns of the move at once.
    node->addChild(user, 3);
    EXPECT_TRUE(eventLog().empty());
    EXPECT_FALSE(dispatcher->isMarked(user));
    node->addProtectedChild(part, 3);
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"part setLocalZOrder 3"}));
    EXPECT_TRUE(dispatcher->isMarked(part));

    // Reordering: the same split.
    eventLog().clear();
    node->reorderChild(user, 4);
    node->reorderProtectedChild(part, 4);
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"part setLocalZOrder 4"}));
    EXPECT_EQ(user->getLocalZOrder(), 4);
    EXPECT_EQ(part->getLocalZOrder(), 4);

    // Sorting the ordinary children moves the node in the dispatcher's scene
    // walk. The walk never reaches protected children, so sorting them can
    // move no listener and tells the dispatcher nothing.
    dispatcher->forget();
    node->sortAllProtectedChildren();
    EXPECT_FALSE(dispatcher->isMarked(node));
    node->sortAllChildren();
    EXPECT_TRUE(dispatcher->isMarked(node));
    EXPECT_TRUE(dispatcher->isMarked(user));

    // The nodes hold the dispatcher until they go.
    dispatcher->release();
}

TEST_F(ProtectedNodeTest, AProtectedChildCannotCloseACycle) {
    test::LogCapture logs;
    Node* root = namedNode("root");
    ProtectedNode* node = ProtectedNode::create();
    root->addChild(node);
    node->addProtectedChild(node);
    node->addProtectedChild(root);
    EXPECT_TRUE(node->getProtectedChildren().empty());
    EXPECT_EQ(root->getParent(), nullptr);
    EXPECT_TRUE(logs.contains("ProtectedNode::addProtectedChild: the child is this node or one of its ancestors"));
    node->visit(director->getRenderer(), Mat4::IDENTITY, 0);
}

}  // namespace
