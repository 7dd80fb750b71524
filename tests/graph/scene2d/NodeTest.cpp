#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "SceneGraphTestSupport.h"
#include "director/Director.h"
#include "core/Scheduler.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLProgramStateCache.h"
#include "scene2d/ActionManager.h"
#include "scene2d/Camera.h"
#include "scene2d/Component.h"
#include "scene2d/EventDispatcher.h"
#include "scene2d/Node.h"
#include "scene2d/ProtectedNode.h"
#include "scene2d/Scene.h"
#include "TestSupport.h"

using namespace cairn;
using namespace cairn::sgtest;

namespace {

using NodeTest = SceneGraphTest;

TEST_F(NodeTest, ChildrenSortByLocalZOrderThenArrival) {
    Node* parent = Node::create();
    for (auto [name, z] : std::vector<std::pair<std::string, int>>{{"a", 1}, {"b", -1}, {"c", 1}, {"d", 0}})
        parent->addChild(namedNode(name), z);
    parent->sortAllChildren();
    EXPECT_EQ(childNames(parent), (std::vector<std::string>{"b", "d", "a", "c"}));

    // Same z again: nothing moves. New z: it goes behind its new peers.
    parent->getChildByName("a")->setLocalZOrder(1);
    parent->sortAllChildren();
    EXPECT_EQ(childNames(parent), (std::vector<std::string>{"b", "d", "a", "c"}));
    parent->getChildByName("b")->setLocalZOrder(1);
    parent->sortAllChildren();
    EXPECT_EQ(childNames(parent), (std::vector<std::string>{"d", "a", "c", "b"}));

    // _setLocalZOrder changes only the key: no re-sort is due.
    parent->getChildByName("d")->_setLocalZOrder(5);
    parent->sortAllChildren();
    EXPECT_EQ(childNames(parent).front(), "d");
    EXPECT_EQ(parent->getChildByName("d")->getLocalZOrder(), 5);
    // Negative z-orders survive the packing into the key.
    parent->getChildByName("c")->setLocalZOrder(-7);
    EXPECT_EQ(parent->getChildByName("c")->getLocalZOrder(), -7);

    EXPECT_EQ(parent->getChildByTag(Node::INVALID_TAG)->getName(), "d");
    parent->removeChildByName("missing");
    parent->removeChildByTag(99);
    parent->removeChild(Node::create());
    EXPECT_EQ(parent->getChildrenCount(), 4);
}

TEST_F(NodeTest, AddChildRefusesNullAndChildrenOfAnotherParent) {
    test::LogCapture logs;
    Node* first = Node::create();
    Node* second = Node::create();
    Node* child = namedNode("c");
    first->addChild(child, 0, 7);
    second->addChild(child);
    second->addChild(nullptr);
    EXPECT_EQ(second->getChildrenCount(), 0);
    EXPECT_EQ(child->getParent(), first);
    EXPECT_EQ(child->getTag(), 7);
    EXPECT_TRUE(logs.contains("already has a parent"));
    EXPECT_TRUE(logs.contains("null"));
}

TEST_F(NodeTest, TheTreeRefusesCycles) {
    // root > middle > leaf; every case is refused with a log line and
    // leaves the tree as it was.
    struct Case {
        const char* what;
        std::function<void(Node* root, Node* middle, Node* leaf)> act;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"a node as its own child", [](Node* root, Node*, Node*) { root->addChild(root); },
         "Node::addChild: the child is this node or one of its ancestors"},
        {"the root as a child", [](Node* root, Node*, Node* leaf) { leaf->addChild(root, 0, "r"); },
         "Node::addChild: the child is this node or one of its ancestors"},
        {"a node as its own parent", [](Node*, Node* middle, Node*) { middle->setParent(middle); },
         "Node::setParent: the parent is this node or one of its descendants"},
        {"a descendant as the parent", [](Node* root, Node*, Node* leaf) { root->setParent(leaf); },
         "Node::setParent: the parent is this node or one of its descendants"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::LogCapture logs;
        LogNode* root = LogNode::create("root");
        LogNode* middle = LogNode::create("middle");
        LogNode* leaf = LogNode::create("leaf");
        root->addChild(middle);
        middle->addChild(leaf);
        c.act(root, middle, leaf);
        EXPECT_TRUE(logs.contains(c.logged));
        EXPECT_EQ(root->getParent(), nullptr);
        EXPECT_EQ(middle->getParent(), root);
        EXPECT_EQ(leaf->getParent(), middle);
        EXPECT_EQ(root->getChildrenCount(), 1);
        EXPECT_EQ(middle->getChildrenCount(), 1);
        EXPECT_EQ(leaf->getChildrenCount(), 0);
        EXPECT_EQ(leaf->getScene(), nullptr);
        eventLog().clear();
        root->visit(director->getRenderer(), Mat4::IDENTITY, 0);
        EXPECT_EQ(eventLog(), (std::vector<std::string>{"draw root", "draw middle", "draw leaf"}));
    }
}

TEST_F(NodeTest, ConvertingANullTouchGivesZero) {
    test::LogCapture logs;
    Node* node = Node::create();
    node->setContentSize(Size(10, 10));
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setPosition(30, 40);
    EXPECT_EQ(node->convertTouchToNodeSpace(nullptr), Vec2::ZERO);
    EXPECT_EQ(node->convertTouchToNodeSpaceAR(nullptr), Vec2::ZERO);
    EXPECT_TRUE(logs.contains("Node::convertTouchToNodeSpace: the touch is null"));
    EXPECT_TRUE(logs.contains("Node::convertTouchToNodeSpaceAR: the touch is null"));
}

TEST_F(NodeTest, LifecycleOrderAndScriptEvents) {
    useScriptEngine();
    const int attachedBefore = Node::getAttachedNodeCount();
    Node* root = namedNode("root");
    Node* child = namedNode("child");
    child->setOnEnterCallback([] { note("child callback"); });
    root->setOnEnterCallback([root] {
        // Added during the parent's onEnter, before its transition
        // finished: the loop over the children enters it once.
        note("root callback");
        root->addChild(namedNode("early"));
    });
    root->addChild(child);

    root->onEnter();
    EXPECT_EQ(Node::getAttachedNodeCount(), attachedBefore + 3);
    root->onEnterTransitionDidFinish();
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"root callback", "child callback", "child enter", "early enter",
                                                    "root enter", "child enterTransitionFinish",
                                                    "early enterTransitionFinish", "root enterTransitionFinish"}));
    EXPECT_TRUE(child->isRunning());

    // A child added to a running parent whose transition finished enters fully.
    eventLog().clear();
    root->addChild(namedNode("late"));
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"late enter", "late enterTransitionFinish"}));

    // Removing from a running parent: exit before cleanup.
    eventLog().clear();
    child->retain();
    root->removeChild(child, true);
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"child exitTransitionStart", "child exit", "child cleanup"}));
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_FALSE(child->isRunning());
    // From a stopped parent only the cleanup that was asked for.
    Node* stopped = Node::create();
    stopped->addChild(child);
    eventLog().clear();
    stopped->removeChild(child, true);
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"child cleanup"}));
    child->release();

    // Exit reaches children before the parent; cleanup the parent first.
    eventLog().clear();
    root->onExit();
    root->cleanup();
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"early exit", "late exit", "root exit", "root cleanup",
                                                    "early cleanup", "late cleanup"}));
    EXPECT_EQ(Node::getAttachedNodeCount(), attachedBefore);
}

TEST_F(NodeTest, RemoveAllChildrenExitsEachAndEmptiesTheList) {
    useScriptEngine();
    Node* root = namedNode("root");
    root->addChild(namedNode("a"));
    root->addChild(namedNode("b"));
    root->onEnter();
    eventLog().clear();
    root->removeAllChildrenWithCleanup(false);
    EXPECT_EQ(eventLog(),
              (std::vector<std::string>{"a exitTransitionStart", "a exit", "b exitTransitionStart", "b exit"}));
    EXPECT_EQ(root->getChildrenCount(), 0);
    root->onExit();
}

TEST_F(NodeTest, ScheduledWorkStartsPausedUntilTheNodeEnters) {
    useScriptEngine();
    LogNode* node = LogNode::create("n");
    node->scheduleUpdate();
    director->getScheduler()->update(0.1f);
    EXPECT_TRUE(eventLog().empty());
    node->onEnter();
    eventLog().clear();
    director->getScheduler()->update(0.1f);
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"update n"}));
    node->onExit();
    eventLog().clear();
    director->getScheduler()->update(0.1f);
    EXPECT_TRUE(eventLog().empty());

    // A Lua update handler is called every frame and released on unschedule.
    Node* plain = namedNode("p");
    plain->onEnter();
    plain->scheduleUpdateWithPriorityLua(42, 0);
    eventLog().clear();
    director->getScheduler()->update(0.1f);
    plain->unscheduleUpdate();
    director->getScheduler()->update(0.1f);
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"lua update 42", "release handler 42"}));
    plain->onExit();
}

// root
//   a      -> x, y
//   b1     -> x
//   c-d    -> x
//   x      -> deep -> x
Node* enumerationTree() {
    Node* root = namedNode("root");
    for (const char* name : {"a", "b1", "c-d", "x"}) root->addChild(namedNode(name));
    root->getChildByName("a")->addChild(namedNode("x"));
    root->getChildByName("a")->addChild(namedNode("y"));
    root->getChildByName("b1")->addChild(namedNode("x"));
    root->getChildByName("c-d")->addChild(namedNode("x"));
    Node* deep = namedNode("deep");
    deep->addChild(namedNode("x"));
    root->getChildByName("x")->addChild(deep);
    return root;
}

std::string pathOf(const Node* node) {
    std::string path = node->getName();
    for (const Node* p = node->getParent(); p && p->getParent(); p = p->getParent()) path = p->getName() + "/" + path;
    return path;
}

TEST_F(NodeTest, EnumerateChildrenFollowsPaths) {
    Node* root = enumerationTree();
    struct Case {
        const char* path;
        int stopAfter;  // 0: never stop
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"x", 0, {"x"}},
        {"a/x", 0, {"a/x"}},
        {"[ab].*/x", 0, {"a/x", "b1/x"}},
        {"a/.*", 0, {"a/x", "a/y"}},
        // Every depth: this node's children first, then depth first.
        {"//x", 0, {"x", "a/x", "b1/x", "c-d/x", "x/deep/x"}},
        {"//x", 2, {"x", "a/x"}},
        // Under every child whose name is letters and digits only.
        {"x/..", 0, {"a/x", "b1/x"}},
        {"//deep/x", 0, {"x/deep/x"}},
        // The whole name must match.
        {"b", 0, {}},
        // Two characters or fewer are searched unchanged.
        {"//", 0, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> found;
        root->enumerateChildren(c.path, [&](Node* node) {
            found.push_back(pathOf(node));
            return c.stopAfter != 0 && static_cast<int>(found.size()) == c.stopAfter;
        });
        EXPECT_EQ(found, c.expected) << c.path;
    }
}

TEST_F(NodeTest, EnumerateChildrenRejectsBadPatternsAndMissingCallbacks) {
    Node* root = enumerationTree();
    test::LogCapture logs;
    int calls = 0;
    root->enumerateChildren("//x(", [&](Node*) { return ++calls, false; });
    root->enumerateChildren("x", nullptr);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(logs.contains("not a valid pattern"));
    EXPECT_TRUE(logs.contains("no callback"));

    // Lengths that would overflow the stack in the regular expressions: a
    // megabyte path is refused, and a megabyte name is passed over while a
    // short one still matches.
    root->enumerateChildren(std::string(1 << 20, 'x'), [&](Node*) { return ++calls, false; });
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(logs.contains("longer than the 256 allowed"));
    Node* longName = Node::create();
    longName->setName(std::string(1 << 20, 'y'));
    root->addChild(longName);
    Node* shortName = Node::create();
    shortName->setName("yy");
    root->addChild(shortName);
    std::vector<Node*> found;
    root->enumerateChildren("y*", [&](Node* n) { return found.push_back(n), false; });
    EXPECT_EQ(found, std::vector<Node*>{shortName});
}

// A point of the node's own space in its parent's space.
Vec2 inParent(Node* node, const Vec2& p) { return PointApplyTransform(p, node->getNodeToParentTransform()); }

TEST_F(NodeTest, TransformCases) {
    struct Case {
        const char* name;
        std::function<void(Node*)> setUp;
        Vec2 point;
        Vec2 expected;
    };
    const std::vector<Case> cases = {
        // Positive angles turn clockwise.
        {"rotation", [](Node* n) { n->setRotation(90); }, Vec2(1, 0), Vec2(0, -1)},
        // Rotation skew X turns only the Y axis, skew Y only the X axis.
        {"rotation skew x, x axis", [](Node* n) { n->setRotationSkewX(30); }, Vec2(1, 0), Vec2(1, 0)},
        {"rotation skew x, y axis", [](Node* n) { n->setRotationSkewX(30); }, Vec2(0, 1), Vec2(0.5f, 0.8660254f)},
        {"rotation skew y, x axis", [](Node* n) { n->setRotationSkewY(30); }, Vec2(1, 0), Vec2(0.8660254f, -0.5f)},
        {"rotation skew y, y axis", [](Node* n) { n->setRotationSkewY(30); }, Vec2(0, 1), Vec2(0, 1)},
        // The top edge of a 100-high node moves 100 to the right.
        {"skew x", [](Node* n) { n->setSkewX(45); }, Vec2(0, 100), Vec2(100, 100)},
        {"skew y", [](Node* n) { n->setSkewY(45); }, Vec2(100, 0), Vec2(100, 100)},
        {"anchor",
         [](Node* n) {
             n->setContentSize(Size(100, 50));
             n->setAnchorPoint(Vec2(0.5f, 0.5f));
         },
         Vec2(0, 0), Vec2(-50, -25)},
        {"anchor ignored for position",
         [](Node* n) {
             n->setContentSize(Size(100, 50));
             n->setAnchorPoint(Vec2(0.5f, 0.5f));
             n->setIgnoreAnchorPointForPosition(true);
         },
         Vec2(0, 0), Vec2(0, 0)},
        // The anchor sits on the position and the scale grows around it.
        {"scale around anchor",
         [](Node* n) {
             n->setContentSize(Size(20, 10));
             n->setAnchorPoint(Vec2(0.5f, 0.5f));
             n->setScale(2);
             n->setPosition(10, 10);
         },
         Vec2(0, 0), Vec2(-10, 0)},
        {"scale then rotate",
         [](Node* n) {
             n->setScale(2, 3);
             n->setRotation(90);
             n->setPosition(5, 0);
         },
         Vec2(0, 1), Vec2(5 + 3, 0)},
        // Turning (0, 1) about X by 60 degrees leaves half of it in the plane.
        {"rotation 3D about x", [](Node* n) { n->setRotation3D(Vec3(60, 0, 0)); }, Vec2(0, 1), Vec2(0, 0.5f)},
        // A later rotation without X and Y turns those back to nothing.
        {"rotation 3D back to z alone",
         [](Node* n) {
             n->setRotation3D(Vec3(60, 40, 0));
             n->setRotation3D(Vec3(0, 0, 90));
         },
         Vec2(1, 0), Vec2(0, -1)},
        {"rotation quaternion back to none",
         [](Node* n) {
             n->setRotation3D(Vec3(60, 40, 0));
             n->setRotationQuat(Quaternion());
         },
         Vec2(1, 1), Vec2(1, 1)},
        {"additional transform after own",
         [](Node* n) {
             n->setPosition(10, 0);
             Mat4 extra;
             Mat4::createScale(2, 2, 1, &extra);
             n->setAdditionalTransform(&extra);
         },
         Vec2(1, 1), Vec2(12, 2)},
    };
    for (const Case& c : cases) {
        Node* node = Node::create();
        c.setUp(node);
        const Vec2 got = inParent(node, c.point);
        EXPECT_NEAR(got.x, c.expected.x, 1e-4f) << c.name;
        EXPECT_NEAR(got.y, c.expected.y, 1e-4f) << c.name;
    }

    // The quaternion carries -30 degrees about Z for a rotation of 30, and
    // nothing for an unequal pair of Z angles.
    Node* rotated = Node::create();
    rotated->setRotation(30);
    EXPECT_NEAR(rotated->getRotationQuat().z, -std::sin(15 * 0.017453292f), 1e-6f);
    EXPECT_FLOAT_EQ(rotated->getRotationSkewY(), 30);
    rotated->setRotationSkewX(40);
    EXPECT_FLOAT_EQ(rotated->getRotationQuat().z, 0);
}

// A quaternion given to a node is read back and drawn as given, though the
// angles read back from it need not make it again; the next angle set makes
// the quaternion the angles' own, as on a node only ever given angles.
TEST_F(NodeTest, AGivenQuaternionStandsUntilAnAngleIsSet) {
    const Quaternion given(0.1f, 0.2f, 0.3f, 0.927362f);
    Node* node = Node::create();
    node->setRotationQuat(given);
    const Quaternion read = node->getRotationQuat();
    EXPECT_EQ(std::memcmp(&read, &given, sizeof read), 0);
    Mat4 turned;
    Mat4::createRotation(given, &turned);
    EXPECT_EQ(node->getNodeToParentTransform(), turned);

    node->setRotation(node->getRotation() + 10);
    Node* byAngles = Node::create();
    byAngles->setRotation3D(node->getRotation3D());
    const Quaternion afterAngle = node->getRotationQuat(), fromAngles = byAngles->getRotationQuat();
    EXPECT_EQ(std::memcmp(&afterAngle, &fromAngles, sizeof afterAngle), 0);
    EXPECT_EQ(node->getNodeToParentTransform(), byAngles->getNodeToParentTransform());
}

// Nodes share one record of their services, yet a node given another
// scheduler, action manager or event dispatcher changes no other node's,
// each node still holds each of its services, and nodes die in any order
// around the change.
TEST_F(NodeTest, ANodeGivenOtherServicesLeavesTheOthersTheirs) {
    // Made with new, so that a release is their end.
    Node* first = new Node();
    Node* second = new Node();
    Scheduler* directorsScheduler = first->getScheduler();
    ActionManager* directorsActions = first->getActionManager();
    EventDispatcher* directorsDispatcher = first->getEventDispatcher();
    auto* scheduler = new Scheduler();
    auto* actions = new ActionManager();
    auto* dispatcher = new EventDispatcher();

    first->setScheduler(scheduler);
    first->setActionManager(actions);
    first->setEventDispatcher(dispatcher);
    second->setScheduler(scheduler);
    Node* later = Node::create();
    const struct {
        Node* node;
        Scheduler* scheduler;
        ActionManager* actions;
        EventDispatcher* dispatcher;
    } expected[] = {{first, scheduler, actions, dispatcher},
                    {second, scheduler, directorsActions, directorsDispatcher},
                    {later, directorsScheduler, directorsActions, directorsDispatcher}};
    for (const auto& e : expected) {
        EXPECT_EQ(e.node->getScheduler(), e.scheduler);
        EXPECT_EQ(e.node->getActionManager(), e.actions);
        EXPECT_EQ(e.node->getEventDispatcher(), e.dispatcher);
    }
    EXPECT_EQ(scheduler->getReferenceCount(), 3u);
    EXPECT_EQ(actions->getReferenceCount(), 2u);

    first->release();
    EXPECT_EQ(scheduler->getReferenceCount(), 2u);
    EXPECT_EQ(actions->getReferenceCount(), 1u);
    EXPECT_EQ(dispatcher->getReferenceCount(), 1u);
    second->setScheduler(directorsScheduler);
    EXPECT_EQ(scheduler->getReferenceCount(), 1u);
    EXPECT_EQ(second->getScheduler(), directorsScheduler);
    second->release();
    scheduler->release();
    actions->release();
    dispatcher->release();
}

// Names, user data, the normalised position and the X and Y rotations read
// their defaults on a node that never set them, and one of them written
// leaves the others as they were.
TEST_F(NodeTest, RarelySetFieldsReadTheirDefaultsUntilWritten) {
    int payload = 0;
    Node* held = Node::create();
    struct Case {
        const char* what;
        std::function<void(Node*)> write;
    };
    const std::vector<Case> cases = {
        {"nothing", [](Node*) {}},
        {"name", [](Node* n) { n->setName("hero"); }},
        {"user data", [&](Node* n) { n->setUserData(&payload); }},
        {"user object", [&](Node* n) { n->setUserObject(held); }},
        {"normalised position", [](Node* n) { n->setPositionNormalized(Vec2(0.25f, 0.5f)); }},
        {"rotation 3D", [](Node* n) { n->setRotation3D(Vec3(10, 20, 30)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string what = c.what;
        Node* node = Node::create();
        c.write(node);
        EXPECT_EQ(node->getName(), what == "name" ? "hero" : "");
        EXPECT_EQ(node->getUserData(), what == "user data" ? &payload : nullptr);
        EXPECT_EQ(node->getUserObject(), what == "user object" ? held : nullptr);
        EXPECT_EQ(node->getPositionNormalized(), what == "normalised position" ? Vec2(0.25f, 0.5f) : Vec2::ZERO);
        EXPECT_EQ(node->getRotation3D(), what == "rotation 3D" ? Vec3(10, 20, 30) : Vec3::ZERO);
        EXPECT_EQ(node->getPhysicsBody(), nullptr);
        EXPECT_EQ(node->getComponent("any"), nullptr);
    }
}

// A child added without a name is found by the empty name (adding names
// it), one added by tag is not; a name set back to empty is found by it.
TEST_F(NodeTest, TheEmptyNameFindsOnlyChildrenNamedSo) {
    Node* parent = Node::create();
    Node* unnamed = Node::create();
    Node* tagged = Node::create();
    Node* renamed = Node::create();
    parent->addChild(tagged, 0, 7);
    EXPECT_EQ(parent->getChildByName(""), nullptr);
    parent->addChild(renamed, 0, "was");
    EXPECT_EQ(parent->getChildByName("was"), renamed);
    renamed->setName("");
    EXPECT_EQ(parent->getChildByName("was"), nullptr);
    EXPECT_EQ(parent->getChildByName(""), renamed);
    parent->removeChild(renamed);
    parent->addChild(unnamed);
    EXPECT_EQ(parent->getChildByName(""), unnamed);
    EXPECT_EQ(parent->getChildByTag(7), tagged);
}

TEST_F(NodeTest, SettersCompareAsSpecifiedAndCachesFollow) {
    Node* node = Node::create();
    node->setScale(2, 2);
    node->setScale(2);
    EXPECT_FLOAT_EQ(node->getScaleZ(), 2);
    node->setScaleZ(1);
    node->setScale(2, 2);
    EXPECT_FLOAT_EQ(node->getScaleZ(), 1);

    // Positions compare exactly, anchor points within the epsilon.
    node->setPosition(1.0f, 1.0f);
    node->setPosition(1.0f + 1e-7f, 1.0f);
    EXPECT_EQ(node->getPosition().x, 1.0f + 1e-7f);
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setAnchorPoint(Vec2(0.5f + 1e-8f, 0.5f));
    EXPECT_EQ(node->getAnchorPoint().x, 0.5f);

    // The inverse is rebuilt after a change.
    node->setRotation(30);
    expectMatrixNear(node->getParentToNodeTransform() * node->getNodeToParentTransform(), Mat4::IDENTITY);
    node->setPosition(40, -3);
    expectMatrixNear(node->getParentToNodeTransform() * node->getNodeToParentTransform(), Mat4::IDENTITY);

    // Removing an additional transform gives back the node's own.
    const Mat4 own = node->getNodeToParentTransform();
    Mat4 extra;
    Mat4::createTranslation(5, 5, 0, &extra);
    node->setAdditionalTransform(extra);
    EXPECT_NE(node->getNodeToParentTransform(), own);
    node->setAdditionalTransform(nullptr);
    EXPECT_EQ(node->getNodeToParentTransform(), own);

    // Conversions and the bounding box through a chain of parents.
    Node* parent = Node::create();
    parent->setPosition(100, 50);
    parent->setScale(2);
    Node* child = Node::create();
    child->setContentSize(Size(10, 20));
    child->setPosition(5, 5);
    parent->addChild(child);
    const Vec2 world = child->convertToWorldSpace(Vec2(1, 2));
    EXPECT_NEAR(world.x, 100 + 2 * 6, 1e-4f);
    EXPECT_NEAR(world.y, 50 + 2 * 7, 1e-4f);
    const Vec2 back = child->convertToNodeSpace(world);
    EXPECT_NEAR(back.x, 1, 1e-4f);
    EXPECT_NEAR(back.y, 2, 1e-4f);
    const AffineTransform affine = child->getNodeToWorldAffineTransform();
    EXPECT_NEAR(affine.tx, 110, 1e-4f);
    EXPECT_NEAR(affine.a, 2, 1e-6f);
    const Rect box = child->getBoundingBox();
    EXPECT_EQ(box.origin, Vec2(5, 5));
    EXPECT_TRUE(box.size.equals(Size(10, 20)));
}

TEST_F(NodeTest, VisitDrawsNegativeChildrenThenSelfThenTheRest) {
    LogNode* root = LogNode::create("root");
    root->addChild(LogNode::create("plus", 1));
    root->addChild(LogNode::create("minus", -1));
    root->addChild(LogNode::create("zero", 0));
    LogNode* hidden = LogNode::create("hidden", 2);
    hidden->setVisible(false);
    hidden->addChild(LogNode::create("under-hidden"));
    root->addChild(hidden);
    root->visit(director->getRenderer(), Mat4::IDENTITY, 0);
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"draw minus", "draw root", "draw zero", "draw plus"}));
}

TEST_F(NodeTest, VisitRecomputesOnlyWhatChanged) {
    LogNode* root = LogNode::create("root");
    LogNode* child = LogNode::create("child");
    child->setPosition(3, 4);
    root->addChild(child);
    Renderer* renderer = director->getRenderer();
    root->visit(renderer, Mat4::IDENTITY, 0);
    EXPECT_EQ(child->lastFlags & Node::FLAGS_TRANSFORM_DIRTY, Node::FLAGS_TRANSFORM_DIRTY);

    // Nothing changed: no dirty flags reach draw.
    root->visit(renderer, Mat4::IDENTITY, 0);
    EXPECT_EQ(child->lastFlags & Node::FLAGS_DIRTY_MASK, 0u);

    // A moved parent dirties the subtree and the child's matrix follows.
    root->setPosition(10, 0);
    root->visit(renderer, Mat4::IDENTITY, 0);
    EXPECT_EQ(child->lastFlags & Node::FLAGS_TRANSFORM_DIRTY, Node::FLAGS_TRANSFORM_DIRTY);
    EXPECT_FLOAT_EQ(child->lastTransform.m[12], 13);

    // A normalized position is resolved against the parent's size.
    root->setContentSize(Size(200, 100));
    child->setPositionNormalized(Vec2(0.5f, 0.25f));
    root->visit(renderer, Mat4::IDENTITY, 0);
    EXPECT_EQ(child->getPosition(), Vec2(100, 25));
    EXPECT_FLOAT_EQ(child->lastTransform.m[13], 25);
    root->setContentSize(Size(400, 100));
    root->visit(renderer, Mat4::IDENTITY, 0);
    EXPECT_EQ(child->getPosition(), Vec2(200, 25));
    // An explicit position ends it.
    child->setPosition(1, 1);
    root->setContentSize(Size(800, 100));
    root->visit(renderer, Mat4::IDENTITY, 0);
    EXPECT_EQ(child->getPosition(), Vec2(1, 1));
}

TEST_F(NodeTest, ModelViewIsTheParentsTimesTheNodesOwn) {
    // The plain 2D kinds take a shorter product than the full one; every
    // kind, under a flat and a tilted parent, must land on the same matrix.
    struct Case {
        const char* name;
        std::function<void(Node*)> set;
    };
    Mat4 tilt;
    Mat4::createRotation(Vec3(1, 0, 0), 0.5f, &tilt);
    tilt.m[14] = 7;
    const std::vector<Case> cases = {
        {"moved", [](Node* n) { n->setPosition(30, -12); }},
        {"anchored", [](Node* n) {
             n->setContentSize(Size(40, 20));
             n->setAnchorPoint(Vec2(0.5f, 0.5f));
             n->setPosition(5, 6);
         }},
        {"turned and scaled", [](Node* n) {
             n->setRotation(33);
             n->setScale(1.5f, -2);
         }},
        {"rotation skew", [](Node* n) { n->setRotationSkewX(20); }},
        {"skewed", [](Node* n) { n->setSkewX(15); }},
        {"depth", [](Node* n) { n->setPositionZ(9); }},
        {"turned in 3D", [](Node* n) { n->setRotation3D(Vec3(10, 20, 30)); }},
        {"scaled in depth", [](Node* n) { n->setScaleZ(3); }},
        {"additional", [](Node* n) {
             Mat4 extra;
             Mat4::createTranslation(1, 2, 3, &extra);
             n->setAdditionalTransform(extra);
         }},
        {"given", [tilt](Node* n) { n->setNodeToParentTransform(tilt); }},
    };
    for (bool tiltedParent : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (tiltedParent ? " under a tilted parent" : ""));
            Node* parent = Node::create();
            if (tiltedParent) {
                parent->setRotation3D(Vec3(25, -40, 10));
                parent->setPositionZ(-30);
            }
            parent->setPosition(100, 50);
            Node* child = Node::create();
            c.set(child);
            parent->addChild(child);
            parent->visit(director->getRenderer(), Mat4::IDENTITY, 0);
            expectMatrixNear(child->getModelViewTransform(),
                             parent->getModelViewTransform() * child->getNodeToParentTransform());
            // And again after a move, which is the frame-to-frame case.
            child->setPositionX(child->getPositionX() + 3);
            parent->visit(director->getRenderer(), Mat4::IDENTITY, 0);
            expectMatrixNear(child->getModelViewTransform(),
                             parent->getModelViewTransform() * child->getNodeToParentTransform());
        }
    }
}

// Opens the build for turning nodes to the comparison below.
class TransformBuilds : public Node {
public:
    static TransformBuilds* create() {
        auto* node = new TransformBuilds();
        node->init();
        node->autorelease();
        return node;
    }
    Mat4 withTurns() {
        buildTransformWithTurns(rotationQuat());
        return _transform;
    }
};

// Entry by entry the same bits, the sign of a zero included. Two NaNs
// count as the same: which of two NaNs a sum passes on is the compiler's
// choice of operand order, in either build.
bool sameBits(const Mat4& a, const Mat4& b) {
    for (int i = 0; i < 16; ++i) {
        if (std::isnan(a.m[i]) && std::isnan(b.m[i])) continue;
        if (std::memcmp(&a.m[i], &b.m[i], sizeof a.m[i]) != 0) return false;
    }
    return true;
}

std::string entries(const Mat4& m) {
    std::string text;
    for (float v : m.m) text += std::to_string(v) + " ";
    return text;
}

// The build for a node that does not turn writes its entries directly; it
// must give what the turning build gives with no turn, bit for bit: the
// sign of each zero and every NaN and infinity included.
TEST_F(NodeTest, AnUnturnedTransformIsTheTurningBuildsBitForBit) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float scales[] = {1.0f, -1.0f, 0.0f, -0.0f, 2.5f, -3e38f, 1e-40f, inf, -inf, nan};
    struct Shape {
        const char* name;
        Size size;
        Vec2 anchor;
        Vec2 position;
        float z;
        bool ignoreAnchor;
    };
    const Shape shapes[] = {
        {"no anchor", Size(40, 20), Vec2(0, 0), Vec2(3, -4), 0, false},
        {"centred", Size(40, 20), Vec2(0.5f, 0.5f), Vec2(3, -4), 0, false},
        {"anchor on y alone", Size(40, 20), Vec2(0, 1), Vec2(-0.0f, 0), 0, false},
        {"anchor at a negative zero", Size(40, 20), Vec2(-0.0f, 0.5f), Vec2(-0.0f, -0.0f), -0.0f, false},
        {"anchor ignored", Size(40, 20), Vec2(0.5f, 0.5f), Vec2(7, 8), 2, true},
        {"huge and infinite", Size(3e38f, inf), Vec2(0.5f, 0.5f), Vec2(-3e38f, 1e-40f), inf, false},
        {"NaN size", Size(nan, 10), Vec2(1, 1), Vec2(nan, 1), 0, false},
    };
    for (const Shape& shape : shapes) {
        for (float sx : scales) {
            for (float sy : scales) {
                for (float sz : {1.0f, -0.0f, nan}) {
                    TransformBuilds* node = TransformBuilds::create();
                    node->setContentSize(shape.size);
                    node->setAnchorPoint(shape.anchor);
                    node->setPosition(shape.position);
                    node->setPositionZ(shape.z);
                    node->setIgnoreAnchorPointForPosition(shape.ignoreAnchor);
                    node->setScaleX(sx);
                    node->setScaleY(sy);
                    node->setScaleZ(sz);
                    const Mat4 direct = node->getNodeToParentTransform();
                    const Mat4 turning = node->withTurns();
                    EXPECT_TRUE(sameBits(direct, turning)) << shape.name << ", scale " << sx << " " << sy << " " << sz
                                                           << ": " << entries(direct) << "against " << entries(turning);
                }
            }
        }
    }
}

// The model-view of a node whose own matrix is of the plain 2D kind takes
// a shorter product; where that kind is told apart, one entry off it in any
// place (NaN included) must take the full product, and the plain kind must
// give the full product's bits wherever no sum comes out zero.
TEST_F(NodeTest, TheModelViewTakesTheFullProductWhenTheNodesOwnIsNotPlain) {
    Mat4 parent;
    for (int i = 0; i < 16; ++i) parent.m[i] = 0.37f * float(i + 1) - 2.1f + (i % 3 == 0 ? 0.011f : 0.0f);
    Mat4 plain = Mat4::IDENTITY;
    plain.m[0] = 1.5f;
    plain.m[1] = -0.25f;
    plain.m[4] = 0.75f;
    plain.m[5] = -2.0f;
    plain.m[12] = 31.0f;
    plain.m[13] = -17.5f;
    // The entries the plain kind fixes at 0 or 1.
    const int fixed[] = {2, 3, 6, 7, 8, 9, 10, 11, 14, 15};
    std::vector<std::pair<std::string, Mat4>> locals = {{"plain", plain}};
    for (int entry : fixed) {
        for (float value : {0.5f, -0.0f, std::numeric_limits<float>::quiet_NaN()}) {
            Mat4 local = plain;
            local.m[entry] = value;
            locals.push_back({"entry " + std::to_string(entry) + " = " + std::to_string(value), local});
        }
    }
    for (const auto& [name, local] : locals) {
        Node* node = Node::create();
        node->setNodeToParentTransform(local);
        node->processParentFlags(parent, Node::FLAGS_TRANSFORM_DIRTY, true);
        Mat4 full;
        Mat4::multiply(parent, local, &full);
        EXPECT_TRUE(sameBits(node->getModelViewTransform(), full))
            << name << ": " << entries(node->getModelViewTransform()) << "against " << entries(full);
    }
}

// A leaf's draw that adds a child sees that child visited in the same visit,
// after the draw, as a node with children always did.
class AdoptingNode : public LogNode {
public:
    static AdoptingNode* create(const std::string& name) {
        auto* node = new AdoptingNode();
        node->init();
        node->setName(name);
        node->autorelease();
        return node;
    }
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override {
        LogNode::draw(renderer, transform, flags);
        if (getChildrenCount() == 0) addChild(LogNode::create("adopted"));
    }
};

TEST_F(NodeTest, ALeafThatAdoptsInItsDrawHasTheChildVisitedAfterIt) {
    AdoptingNode* leaf = AdoptingNode::create("leaf");
    leaf->visit(director->getRenderer(), Mat4::IDENTITY, 0);
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"draw leaf", "draw adopted"}));
}

// Custom draws, clipping and render textures read the model-view off the
// Director's stack, not from their argument.
class StackReadingNode : public Node {
public:
    static StackReadingNode* create(float x, float y, int z = 0) {
        auto* node = new StackReadingNode();
        node->init();
        node->setPosition(x, y);
        node->setLocalZOrder(z);
        node->autorelease();
        return node;
    }
    void draw(Renderer*, const Mat4& transform, uint32_t) override {
        Director* director = Director::getInstance();
        ++draws;
        top = director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
        depth = director->getModelViewMatrixStack().size();
        given = transform;
    }
    int draws = 0;
    Mat4 top;
    Mat4 given;
    size_t depth = 0;
};

TEST_F(NodeTest, EachDrawFindsItsModelViewOnTopOfTheDirectorsStack) {
    StackReadingNode* root = StackReadingNode::create(10, 0);
    ProtectedNode* middle = ProtectedNode::create();
    middle->setPosition(5, 0);
    middle->setScale(2);
    StackReadingNode* below = StackReadingNode::create(1, 2, -1);
    StackReadingNode* above = StackReadingNode::create(3, 4, 1);
    StackReadingNode* shielded = StackReadingNode::create(6, 7);
    StackReadingNode* deep = StackReadingNode::create(8, 9);
    root->addChild(middle);
    middle->addChild(below);
    middle->addChild(above);
    middle->addProtectedChild(shielded);
    shielded->addChild(deep);

    Mat4 outside;
    Mat4::createTranslation(7, 8, 9, &outside);
    director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, outside);
    const size_t baseDepth = director->getModelViewMatrixStack().size();
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame == 0 ? "first visit" : "nothing moved");
        root->visit(director->getRenderer(), outside, 0);
        const struct {
            StackReadingNode* node;
            size_t level;
        } expected[] = {{root, 1}, {below, 3}, {above, 3}, {shielded, 3}, {deep, 4}};
        for (const auto& e : expected) {
            EXPECT_EQ(e.node->draws, frame + 1);
            EXPECT_EQ(e.node->top, e.node->getModelViewTransform());
            EXPECT_EQ(e.node->given, e.node->getModelViewTransform());
            EXPECT_EQ(e.node->depth, baseDepth + e.level);
        }
        EXPECT_EQ(director->getModelViewMatrixStack().size(), baseDepth);
        EXPECT_EQ(director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW), outside);
    }
    Mat4 expectedDeep = outside;
    expectedDeep.translate(10 + 5 + 2 * (6 + 8), 2 * (7 + 9), 0);
    expectedDeep.scale(2);
    expectMatrixNear(deep->getModelViewTransform(), expectedDeep);
    director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

TEST_F(NodeTest, EnterAndExitCallbacksRunUntilCleared) {
    Node* node = Node::create();
    EXPECT_FALSE(node->getOnEnterCallback());
    EXPECT_FALSE(node->getonExitTransitionDidStartCallback());
    node->setOnEnterCallback([] { note("enter"); });
    node->setonEnterTransitionDidFinishCallback([] { note("finished"); });
    node->setonExitTransitionDidStartCallback([] { note("leaving"); });
    node->setOnExitCallback([] { note("exit"); });
    node->onEnter();
    node->onEnterTransitionDidFinish();
    node->onExitTransitionDidStart();
    node->onExit();
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"enter", "finished", "leaving", "exit"}));
    node->setOnEnterCallback(nullptr);
    EXPECT_FALSE(node->getOnEnterCallback());
    EXPECT_TRUE(node->getOnExitCallback());
    eventLog().clear();
    node->onEnter();
    node->onExit();
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"exit"}));
}

TEST_F(NodeTest, OpacityAndColourCascade) {
    Node* parent = Node::create();
    Node* full = Node::create();
    Node* partial = Node::create();
    partial->setOpacity(200);
    partial->setColor(Color3B(200, 100, 255));
    parent->addChild(full);
    parent->addChild(partial);

    parent->setOpacity(128);
    EXPECT_EQ(full->getDisplayedOpacity(), 255);  // no cascade yet
    parent->setCascadeOpacityEnabled(true);
    EXPECT_EQ(full->getDisplayedOpacity(), 128);
    EXPECT_EQ(partial->getDisplayedOpacity(), 100);  // 200 * 128 / 255 = 100.39
    EXPECT_EQ(partial->getOpacity(), 200);

    // A child added to a cascading parent takes its opacity at once.
    Node* late = Node::create();
    parent->addChild(late);
    EXPECT_EQ(late->getDisplayedOpacity(), 128);

    parent->setCascadeOpacityEnabled(false);
    EXPECT_EQ(full->getDisplayedOpacity(), 255);
    EXPECT_EQ(parent->getDisplayedOpacity(), 128);

    // Colour: the same rule per channel, over two levels.
    Node* grandchild = Node::create();
    partial->addChild(grandchild);
    partial->setCascadeColorEnabled(true);
    parent->setColor(Color3B(128, 255, 0));
    parent->setCascadeColorEnabled(true);
    EXPECT_EQ(partial->getDisplayedColor(), Color3B(100, 100, 0));
    EXPECT_EQ(grandchild->getDisplayedColor(), Color3B(100, 100, 0));
    // Turning the parent's cascade off resets its children, not itself.
    partial->setCascadeColorEnabled(false);
    EXPECT_EQ(grandchild->getDisplayedColor(), Color3B::WHITE);
    EXPECT_EQ(partial->getDisplayedColor(), Color3B(100, 100, 0));
}

TEST_F(NodeTest, GetSceneFindsOnlyASceneRoot) {
    useView(960, 640);
    Scene* scene = Scene::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    scene->addChild(child);
    child->addChild(grandchild);
    EXPECT_EQ(grandchild->getScene(), scene);
    EXPECT_EQ(scene->getScene(), nullptr);
    Node* root = Node::create();
    Node* underPlain = Node::create();
    root->addChild(underPlain);
    EXPECT_EQ(underPlain->getScene(), nullptr);
}

TEST_F(NodeTest, UserObjectIsHeldUntilReplacedOrTheNodeDies) {
    Ref* object = Node::create();
    object->retain();
    Node* node = Node::create();
    node->retain();
    node->setUserObject(object);
    EXPECT_EQ(object->getReferenceCount(), 3u);  // ours, the pool's, the node's
    node->setUserObject(object);
    EXPECT_EQ(object->getReferenceCount(), 3u);
    node->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(object->getReferenceCount(), 1u);
    object->release();
}

// Ring of user objects: each node would keep the next alive, and none would
// ever go (the sanitizer run's leak check would see them).
TEST_F(NodeTest, UserObjectsCannotLeadBackToTheNode) {
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    a->setUserObject(a);
    EXPECT_EQ(a->getUserObject(), nullptr);
    a->setUserObject(b);
    b->setUserObject(c);
    c->setUserObject(a);
    EXPECT_EQ(c->getUserObject(), nullptr);
    EXPECT_EQ(b->getUserObject(), c);
}

class NodeLookTest : public SceneGraphTest {
protected:
    void TearDown() override {
        // The shared caches hold programs of the null table; later tests
        // must build their own.
        GLProgramStateCache::destroyInstance();
        GLProgramCache::destroyInstance();
        SceneGraphTest::TearDown();
    }
    GLProgram* builtIn(const char* key) { return GLProgramCache::getInstance()->getGLProgram(key); }
};

const char* kNodeLookVertex = "attribute vec4 a_position; void main() { gl_Position = a_position; }";
const char* kNodeLookFragment = "void main() { gl_FragColor = vec4(1.0); }";

TEST_F(NodeLookTest, GreyAndDarkReturnToTheProgramFromBefore) {
    GLProgram* own = GLProgram::createWithByteArrays(kNodeLookVertex, kNodeLookFragment);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(builtIn(GLProgram::SHADER_NAME_GREY), nullptr);
    Node* node = Node::create();
    node->setGLProgram(own);
    EXPECT_EQ(node->getGLProgramState()->getNodeBinding(), node);
    Node* child = Node::create();
    node->addChild(child);

    node->setGrey();
    EXPECT_EQ(node->getGLProgram(), builtIn(GLProgram::SHADER_NAME_GREY));
    EXPECT_EQ(child->getGLProgram(), builtIn(GLProgram::SHADER_NAME_GREY));
    node->setDark();
    EXPECT_EQ(node->getGLProgram(), builtIn(GLProgram::SHADER_NAME_DARK));
    EXPECT_EQ(child->getGLProgram(), builtIn(GLProgram::SHADER_NAME_DARK));
    node->restoreDark();
    EXPECT_EQ(node->getGLProgram(), own);

    // A node never greyed ignores restore, even when its children were.
    Node* parent = Node::create();
    Node* greyChild = Node::create();
    greyChild->setGLProgram(own);
    parent->addChild(greyChild);
    greyChild->setGrey();
    parent->restoreGrey();
    EXPECT_EQ(greyChild->getGLProgram(), builtIn(GLProgram::SHADER_NAME_GREY));
}

TEST_F(NodeLookTest, RestoringAfterTheCachesWereDroppedUsesALiveProgram) {
    GLProgram* own = GLProgram::createWithByteArrays(kNodeLookVertex, kNodeLookFragment);
    ASSERT_NE(own, nullptr);
    Node* node = Node::create();
    node->retain();
    node->setGLProgram(own);
    node->setGrey();
    // What a Director reset does: nothing but the node holds `own` now.
    PoolManager::getInstance()->getCurrentPool()->clear();
    GLProgramStateCache::destroyInstance();
    GLProgramCache::destroyInstance();
    node->restoreGrey();
    ASSERT_EQ(node->getGLProgram(), own);
    // Held by the node's memory of it and by its new state.
    EXPECT_GE(own->getReferenceCount(), 2u);
    EXPECT_NE(own->getProgram(), 0u);
    node->release();
}

// Notes what happens to it; may remove its owner from the tree.
class LogComponent : public Component {
public:
    static LogComponent* create(const std::string& name) {
        auto* c = new LogComponent();
        c->init();
        c->setName(name);
        c->autorelease();
        return c;
    }
    void onAdd() override { note(getName() + " add"); }
    void onRemove() override { note(getName() + " remove"); }
    void onEnter() override { note(getName() + " enter"); }
    void onExit() override { note(getName() + " exit"); }
    void update(float) override {
        note(getName() + " update");
        if (removeOwner && getOwner()) getOwner()->removeFromParent();
    }
    bool removeOwner = false;
};

TEST_F(NodeTest, ComponentsByName) {
    useScriptEngine();
    LogNode* node = LogNode::create("n");
    LogComponent* first = LogComponent::create("c");
    EXPECT_TRUE(node->addComponent(first));
    EXPECT_EQ(first->getOwner(), node);
    // The name is taken: the second stays detached, yet the update is on.
    LogComponent* second = LogComponent::create("c");
    EXPECT_FALSE(node->addComponent(second));
    EXPECT_EQ(second->getOwner(), nullptr);
    EXPECT_EQ(node->getComponent("c"), first);
    EXPECT_TRUE(node->addComponent(LogComponent::create("")));
    EXPECT_FALSE(node->addComponent(LogComponent::create("")));

    // Components enter and exit after the node's callback, before its children.
    node->setOnEnterCallback([] { note("n callback"); });
    node->addChild(namedNode("child"));
    eventLog().clear();
    node->onEnter();
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"n callback", "c enter", " enter", "child enter", "n enter"}));

    // Per frame: the node's Lua handler, then the components.
    eventLog().clear();
    node->scheduleUpdateWithPriorityLua(5, 0);
    director->getScheduler()->update(0.016f);
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"update n", "lua update 5", "c update", " update"}));

    // A renamed component stays stored under its old name.
    first->setName("renamed");
    EXPECT_FALSE(node->removeComponent(first));
    EXPECT_EQ(node->getComponent("renamed"), nullptr);
    EXPECT_EQ(node->getComponent("c"), first);
    EXPECT_TRUE(node->removeComponent("c"));
    EXPECT_EQ(first->getOwner(), nullptr);
    EXPECT_FALSE(node->removeComponent("c"));

    // removeAll ends the node's update and drops its Lua handler.
    eventLog().clear();
    node->removeAllComponents();
    director->getScheduler()->update(0.016f);
    EXPECT_EQ(eventLog(), (std::vector<std::string>{" remove", "release handler 5"}));
    node->onExit();
}

TEST_F(NodeTest, ComponentRemovingItsOwnerKeepsTheOwnerAliveThroughTheStep) {
    Node* parent = Node::create();
    LogNode* owner = LogNode::create("owner");
    LogComponent* component = LogComponent::create("remover");
    component->removeOwner = true;
    owner->addComponent(component);
    owner->addComponent(LogComponent::create("after"));
    parent->addChild(owner);
    parent->retain();
    // Only the parent holds the owner now.
    PoolManager::getInstance()->getCurrentPool()->clear();
    parent->onEnter();
    eventLog().clear();
    director->getScheduler()->update(0.016f);
    // The owner exits at once but is destroyed (its components removed)
    // only once every component has had its step.
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"update owner", "remover update", "remover exit", "after exit",
                                                    "after update", "remover remove", "after remove"}));
    EXPECT_EQ(parent->getChildrenCount(), 0);
    parent->onExit();
    parent->release();
}

TEST_F(NodeTest, DestroyingANodeDetachesItsComponents) {
    Node* node = Node::create();
    node->retain();
    LogComponent* component = LogComponent::create("c");
    component->retain();
    node->addComponent(component);
    eventLog().clear();
    node->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"c remove"}));
    EXPECT_EQ(component->getOwner(), nullptr);
    EXPECT_EQ(component->getReferenceCount(), 1u);
    component->release();
}

}  // namespace
