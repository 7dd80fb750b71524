// The action manager: its table, lookups, pausing, and what actions may do
// to it from inside their own step (run under ASan, so a use after free
// fails the test).
#include "ActionTestSupport.h"
#include "scene2d/Scene.h"

namespace cairn {
namespace {

using actiontest::HookAction;
using actiontest::MortalNode;
using actiontest::Trace;

class ActionManagerTest : public actiontest::ActionTest {
protected:
    HookAction* hook(const std::string& name, std::function<void(HookAction*)> fn = {}) {
        return HookAction::create(name, &trace, std::move(fn));
    }
    // The steps and stops of one pass.
    Trace pass(float dt = 1.0f / 60) {
        trace.clear();
        manager->update(dt);
        Trace out;
        for (const std::string& line : trace)
            if (line.find(" gone") == std::string::npos || keepGone) out.push_back(line);
        return out;
    }
    Trace trace;
    bool keepGone = false;
};

TEST_F(ActionManagerTest, AnActionMayRemoveItselfItsSiblingsOrAllOfItsNodesActions) {
    Node* node = Node::create();
    node->retain();
    HookAction* x = hook("x");
    HookAction* y = hook("y", [&](HookAction* self) { manager->removeAction(self); });
    HookAction* z = hook("z");
    for (HookAction* a : {x, y, z}) manager->addAction(a, node, false);
    drainPool();
    // y goes without a stop; z, moved into y's place, still runs.
    EXPECT_EQ(pass(), Trace({"x step", "y step", "z step"}));
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 2);

    // Removing the action before the current one: the next still runs.
    HookAction* w = hook("w", [&](HookAction*) { manager->removeAction(x); });
    HookAction* v = hook("v");
    manager->addAction(w, node, false);
    manager->addAction(v, node, false);
    drainPool();
    EXPECT_EQ(pass(), Trace({"x step", "z step", "w step", "v step"}));
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 3);

    // Removing all of the node's actions: nothing after it runs, nothing is
    // stopped, and the entry goes at the end of the node's turn.
    z->hook = [&](HookAction*) { manager->removeAllActionsFromTarget(node); };
    EXPECT_EQ(pass(), Trace({"z step"}));
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);
    EXPECT_EQ(manager->getNumberOfRunningActions(), 0);
    node->release();
}

TEST_F(ActionManagerTest, AnActionRemovingItsNodeWithCleanupFinishesItsStepAndTheNodeGoesAfterItsTurn) {
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    director->mainLoop(0);
    bool gone = false;
    MortalNode* node = MortalNode::create(&gone);
    scene->addChild(node);
    HookAction* remover = hook("remover", [&](HookAction* self) {
        node->removeFromParentAndCleanup(true);
        EXPECT_FALSE(gone);
        EXPECT_EQ(self->getTarget(), node);  // still alive and untouched
    });
    node->runAction(remover);
    node->runAction(hook("after"));
    drainPool();
    keepGone = true;
    EXPECT_EQ(pass(), Trace({"remover step", "after gone", "remover gone"}));
    EXPECT_TRUE(gone);
}

TEST_F(ActionManagerTest, ActionsAddedDuringThePassRunInTheSamePass) {
    Node* a = Node::create();
    Node* b = Node::create();
    a->retain();
    b->retain();
    HookAction* adder = hook("adder", [&](HookAction* self) {
        if (self->finish) return;
        manager->addAction(hook("sibling"), a, false);
        manager->addAction(hook("elsewhere"), b, false);
        self->finish = true;
    });
    manager->addAction(adder, a, false);
    drainPool();
    EXPECT_EQ(pass(), Trace({"adder step", "sibling start", "elsewhere start", "adder stop", "sibling step",
                             "elsewhere step"}));
    EXPECT_EQ(manager->getNumberOfRunningActions(), 2);
    manager->removeAllActions();
    a->release();
    b->release();
}

TEST_F(ActionManagerTest, ANodeOnlyTheManagerHoldsDiesAtTheEndOfItsTurnWithItsActions) {
    bool gone = false;
    MortalNode* node = MortalNode::create(&gone);
    manager->addAction(hook("a"), node, false);
    manager->addAction(hook("b"), node, false);
    drainPool();
    ASSERT_FALSE(gone);
    keepGone = true;
    EXPECT_EQ(pass(), Trace({"a step", "b step", "b gone", "a gone"}));
    EXPECT_TRUE(gone);
    EXPECT_EQ(manager->getNumberOfRunningActions(), 0);
}

TEST_F(ActionManagerTest, PauseAllThenResumeRestoresExactlyTheRunningTargets) {
    std::vector<Node*> nodes;
    for (int i = 0; i < 3; ++i) {
        nodes.push_back(sgtest::namedNode(std::to_string(i)));
        nodes.back()->retain();
        manager->addAction(hook("a" + std::to_string(i)), nodes.back(), i == 1);
    }
    drainPool();
    Vector<Node*> paused = manager->pauseAllRunningActions();
    ASSERT_EQ(paused.size(), 2);
    EXPECT_EQ(paused.at(0), nodes[0]);
    EXPECT_EQ(paused.at(1), nodes[2]);
    EXPECT_EQ(pass(), Trace());
    EXPECT_EQ(manager->getNumberOfRunningActions(), 3);  // paused ones count
    manager->resumeTargets(paused);
    EXPECT_EQ(pass(), Trace({"a0 step", "a2 step"}));
    manager->removeAllActions();
    for (Node* n : nodes) n->release();
}

TEST_F(ActionManagerTest, RunActionWaitsWhileTheNodeIsNotRunningUnlessItAlreadyHasActions) {
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    director->mainLoop(0);
    Node* node = Node::create();
    node->retain();
    Action* first = node->runAction(hook("first"));
    EXPECT_EQ(node->getActionByTag(-1), first);
    drainPool();
    EXPECT_EQ(pass(), Trace());
    scene->addChild(node);  // onEnter resumes the node
    EXPECT_EQ(pass(), Trace({"first step"}));

    Node* loose = Node::create();
    loose->retain();
    manager->addAction(hook("running"), loose, false);
    loose->runAction(hook("second"));  // the entry is not paused: runs now
    EXPECT_EQ(pass(), Trace({"first step", "running step", "second step"}));
    manager->removeAllActions();
    node->release();
    loose->release();
}

TEST_F(ActionManagerTest, LookupsAndRemovalsByTagAndFlags) {
    Node* node = Node::create();
    Node* other = Node::create();
    node->retain();
    other->retain();
    auto add = [&](const char* name, int tag, unsigned flags) {
        HookAction* a = hook(name);
        a->setTag(tag);
        a->setFlags(flags);
        node->runAction(a);
        return a;
    };
    HookAction* a = add("a", 7, 1);
    add("b", 7, 2);
    add("c", 7, 3);
    add("d", 8, 4);
    // Started on another node, then held in this node's list: found by tag,
    // never removed by a tag or flag removal for this node.
    HookAction* stray = hook("stray");
    stray->setTag(9);
    stray->setFlags(4);
    node->runAction(stray);
    stray->startWithTarget(other);

    EXPECT_EQ(node->getActionByTag(7), a);
    EXPECT_EQ(node->getActionByTag(9), stray);
    EXPECT_EQ(node->getActionByTag(5), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActionsByTag(7), 3);
    EXPECT_EQ(other->getNumberOfRunningActions(), 0);

    node->stopActionByTag(7);  // the first only
    EXPECT_EQ(node->getNumberOfRunningActionsByTag(7), 2);
    node->stopActionsByFlags(0);  // nothing
    EXPECT_EQ(node->getNumberOfRunningActions(), 4);
    node->stopActionsByFlags(2);  // b (2) and c (3)
    EXPECT_EQ(node->getNumberOfRunningActionsByTag(7), 0);
    node->stopActionsByFlags(4);  // d, not the stray
    EXPECT_EQ(node->getNumberOfRunningActions(), 1);
    node->stopAllActionsByTag(9);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1);
    node->stopAction(stray);  // found through its original target: not here
    EXPECT_EQ(node->getNumberOfRunningActions(), 1);
    node->stopAllActions();
    EXPECT_EQ(manager->getNumberOfRunningActions(), 0);

    // Null arguments are ignored.
    manager->addAction(nullptr, node, false);
    manager->addAction(hook("x"), nullptr, false);
    manager->removeAction(nullptr);
    manager->removeActionByTag(1, nullptr);
    manager->removeAllActionsByTag(1, nullptr);
    manager->removeActionsByFlags(1, nullptr);
    manager->removeAllActionsFromTarget(nullptr);
    manager->pauseTarget(nullptr);
    EXPECT_EQ(manager->getActionByTag(1, nullptr), nullptr);
    EXPECT_EQ(manager->getNumberOfRunningActions(), 0);
    node->release();
    other->release();
}

TEST_F(ActionManagerTest, SpeedScalesTheFrameTimeOfItsInnerAction) {
    Node* node = Node::create();
    node->retain();
    Speed* fast = Speed::create(MoveBy::create(1, Vec2(100, 0)), 2);
    manager->addAction(fast, node, false);
    for (int i = 0; i < 2; ++i) manager->update(0.25f);  // first tick, then 0.5 s of action time
    EXPECT_FLOAT_EQ(node->getPositionX(), 50);
    manager->update(0.25f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100);
    EXPECT_EQ(manager->getNumberOfRunningActions(), 0);

    Speed* frozen = Speed::create(MoveBy::create(1, Vec2(0, 100)), 0);
    manager->addAction(frozen, node, false);
    for (int i = 0; i < 10; ++i) manager->update(0.25f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 0);
    EXPECT_EQ(manager->getNumberOfRunningActions(), 1);
    frozen->setSpeed(4);
    manager->update(0.25f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 100);

    // A speed action left without an inner action is done, not stepped
    // into nothing.
    Speed* emptied = Speed::create(MoveBy::create(1, Vec2(1, 0)), 1);
    manager->addAction(emptied, node, false);
    emptied->setInnerAction(nullptr);
    manager->update(0.25f);
    EXPECT_EQ(manager->getNumberOfRunningActions(), 0);
    EXPECT_EQ(emptied->clone(), nullptr);
    EXPECT_EQ(Speed::create(nullptr, 1), nullptr);
    node->release();
}

TEST_F(ActionManagerTest, ADyingNodeClearsOnlyThePointersStillAimedAtIt) {
    // Each action points at the node through its target, its original
    // target or both; some leave the node's list (from its head, its middle,
    // its end) before the node dies, one by dying first.
    bool gone = false;
    MortalNode* node = MortalNode::create(&gone);
    node->retain();
    Node* other = Node::create();
    other->retain();
    std::vector<HookAction*> actions;
    for (const char* name : {"a", "b", "c", "d", "e", "f"}) {
        HookAction* action = hook(name);
        action->retain();
        action->startWithTarget(node);
        actions.push_back(action);
    }
    HookAction* retargeted = actions[0];  // first aimed, the list's end
    HookAction* stopped = actions[2];     // the middle
    HookAction* moved = actions[3];
    HookAction* dead = actions[4];
    HookAction* kept = actions[5];  // last aimed, the list's head
    retargeted->setTarget(other);
    stopped->stop();
    moved->startWithTarget(other);
    dead->release();
    actions.erase(actions.begin() + 4);
    drainPool();

    node->release();
    ASSERT_TRUE(gone);
    EXPECT_EQ(retargeted->getTarget(), other);
    EXPECT_EQ(retargeted->getOriginalTarget(), nullptr);
    EXPECT_EQ(actions[1]->getTarget(), nullptr);
    EXPECT_EQ(actions[1]->getOriginalTarget(), nullptr);
    EXPECT_EQ(stopped->getTarget(), nullptr);
    EXPECT_EQ(stopped->getOriginalTarget(), nullptr);
    EXPECT_EQ(moved->getTarget(), other);
    EXPECT_EQ(moved->getOriginalTarget(), other);
    EXPECT_EQ(kept->getTarget(), nullptr);
    EXPECT_EQ(kept->getOriginalTarget(), nullptr);

    // The other node's list holds what was aimed at it after the first
    // node died.
    other->release();
    EXPECT_EQ(retargeted->getTarget(), nullptr);
    EXPECT_EQ(moved->getTarget(), nullptr);
    EXPECT_EQ(moved->getOriginalTarget(), nullptr);
    for (HookAction* action : actions) action->release();
}

TEST_F(ActionManagerTest, FollowKeepsTheTargetWithinTheWorld) {
    Node* layer = Node::create();
    Node* hero = Node::create();
    hero->setPosition(100, 500);

    // Narrower than the 480-point screen: x stays at the middle value.
    Follow* narrow = Follow::create(hero, Rect(0, 0, 200, 1000));
    ASSERT_TRUE(narrow->isBoundarySet());
    narrow->startWithTarget(layer);
    narrow->step(0);
    EXPECT_EQ(layer->getPosition(), Vec2(140, -340));
    hero->setPosition(400, 50);
    narrow->step(0);
    EXPECT_EQ(layer->getPosition(), Vec2(140, 0));  // y clamped at the top

    // Smaller both ways: never moves the target.
    layer->setPosition(7, 7);
    Follow* small = Follow::create(hero, Rect(0, 0, 100, 100));
    small->startWithTarget(layer);
    small->step(0);
    EXPECT_EQ(layer->getPosition(), Vec2(7, 7));

    // No world: centred on the followed node, plus the offsets.
    Follow* centred = Follow::createWithOffset(hero, 10, -10);
    EXPECT_FALSE(centred->isBoundarySet());
    centred->startWithTarget(layer);
    centred->step(0);
    EXPECT_EQ(layer->getPosition(), Vec2(240 + 10 - 400, 160 - 10 - 50));
    EXPECT_TRUE(centred->isDone());  // the hero is not in a running scene
    EXPECT_EQ(Follow::create(nullptr), nullptr);
}

}  // namespace
}  // namespace cairn
