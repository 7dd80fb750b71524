// The event dispatcher's general delivery: fixed-priority order, scene-graph
// order against the running scene, delivery inside delivery, and listeners
// registered or removed while a delivery runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EventTestScene.h"
#include "base/AutoreleasePool.h"
#include "core/EventCustom.h"
#include "scene2d/EventDispatcher.h"
#include "core/EventKeyboard.h"
#include "core/EventListenerCustom.h"
#include "core/EventListenerKeyboard.h"
#include "scene2d/Node.h"
#include "scene2d/Scene.h"
#include "TestSupport.h"

using namespace cairn;
using cairn::test::EventTestScene;

namespace {

using Log = std::vector<std::string>;

// A dispatcher of our own: only fixed-priority listeners, no nodes.
class EventDispatcherTest : public ::testing::Test {
protected:
    // A new dispatcher for every test, so no listener carries over. It is enabled explicitly
    // because a disabled one delivers nothing.
    void SetUp() override {
        dispatcher = new EventDispatcher();
        dispatcher->setEnabled(true);
    }
    // Gives back the reference from new, then empties the pool so that listeners the test left
    // there go too; their callbacks hold a pointer to this fixture.
    void TearDown() override {
        dispatcher->release();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // A custom listener that logs its name.
    EventListenerCustom* recorder(const std::string& event, const std::string& name,
                                  std::function<void(EventCustom*)> then = nullptr) {
        // The name is logged before the extra step runs, so when that step delivers another event
        // the log shows the outer listener first and the nested ones after it.
        return EventListenerCustom::create(event, [this, name, then](EventCustom* e) {
            log.push_back(name);
            if (then) then(e);
        });
    }

    // Leaves only the references the test and the dispatcher hold.
    static void drainPool() { PoolManager::getInstance()->getCurrentPool()->clear(); }

    EventDispatcher* dispatcher = nullptr;
    Log log;
};

}  // namespace

TEST_F(EventDispatcherTest, FixedPrioritiesAscendWithRegistrationOrderAmongEquals) {
    struct Entry {
        const char* name;
        int priority;
    };
    // Registered out of order on purpose, with two pairs of equal priority, so the result shows
    // both the sorting and that equals keep the order in which they were added.
    const Entry entries[] = {{"p5", 5}, {"m3a", -3}, {"p1", 1}, {"m3b", -3}, {"p2a", 2}, {"p2b", 2}};
    EventListenerCustom* p5 = nullptr;
    for (const auto& entry : entries) {
        auto* listener = recorder("tick", entry.name);
        if (entry.priority == 5) p5 = listener;
        dispatcher->addEventListenerWithFixedPriority(listener, entry.priority);
    }
    dispatcher->dispatchCustomEvent("tick");
    EXPECT_EQ((Log{"m3a", "m3b", "p1", "p2a", "p2b", "p5"}), log);

    // A new priority takes effect on the next delivery.
    dispatcher->setPriority(p5, -10);
    log.clear();
    dispatcher->dispatchCustomEvent("tick");
    EXPECT_EQ((Log{"p5", "m3a", "m3b", "p1", "p2a", "p2b"}), log);
}

TEST_F(EventDispatcherTest, CustomEventsReachOnlyTheirNameAndCarryUserData) {
    // The event carries just the address. A local is enough because delivery finishes before
    // dispatchCustomEvent returns.
    int payload = 42;
    dispatcher->addCustomEventListener("a", [&](EventCustom* e) {
        log.push_back("a " + std::to_string(*static_cast<int*>(e->getUserData())) + " " + e->getEventName());
    });
    // A name that merely starts with the dispatched one: delivery goes by the whole name, so this
    // stays silent. The event "b" has no listener at all and passes without effect.
    dispatcher->addCustomEventListener("ab", [&](EventCustom*) { log.push_back("ab"); });
    dispatcher->dispatchCustomEvent("a", &payload);
    dispatcher->dispatchCustomEvent("b");
    EXPECT_EQ((Log{"a 42 a"}), log);
}

TEST_F(EventDispatcherTest, StoppedEventReachesNoLaterListener) {
    dispatcher->addEventListenerWithFixedPriority(recorder("e", "first", [](EventCustom* e) { e->stopPropagation(); }),
                                                  -1);
    dispatcher->addEventListenerWithFixedPriority(recorder("e", "second"), 1);
    // The event is built by hand so that its stopped state can still be asked for once the
    // delivery is over.
    EventCustom event("e");
    dispatcher->dispatchEvent(&event);
    EXPECT_TRUE(event.isStopped());
    EXPECT_EQ((Log{"first"}), log);
}

TEST_F(EventDispatcherTest, ListenerAddedDuringDeliveryJoinsTheNextOne) {
    bool added = false;
    dispatcher->addEventListenerWithFixedPriority(recorder("e", "old",
                                                           [&](EventCustom*) {
                                                               // The listener runs again in the second delivery
                                                               // below and must not register a further "new" then.
                                                               if (added) return;
                                                               added = true;
                                                               dispatcher->addEventListenerWithFixedPriority(
                                                                   recorder("e", "new"), -5);
                                                               // Nested deliveries do not see it either.
                                                               dispatcher->dispatchCustomEvent("other");
                                                           }),
                                                  1);
    dispatcher->addEventListenerWithFixedPriority(recorder("other", "other"), 1);
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ((Log{"old", "other"}), log);
    // The addition was held back from the running delivery, not dropped.
    EXPECT_TRUE(dispatcher->hasEventListener("e"));

    log.clear();
    dispatcher->dispatchCustomEvent("e");
    // At -5 the newcomer goes ahead of the listener that added it.
    EXPECT_EQ((Log{"new", "old"}), log);
}

TEST_F(EventDispatcherTest, ListenerRemovedDuringDeliveryIsSkippedEvenByNestedDeliveries) {
    // first, remover, after, victim in priority order. The remover takes
    // out the victim (still ahead) and first (already called), then
    // delivers the same event again from inside its callback.
    EventListenerCustom* first = recorder("e", "first");
    EventListenerCustom* victim = recorder("e", "victim");
    int depth = 0;
    auto* remover = recorder("e", "remover", [&](EventCustom*) {
        // The nested delivery calls the remover again; without this guard it would deliver without
        // end. Later deliveries return here too, as depth keeps growing.
        if (depth++ > 0) return;
        dispatcher->removeEventListener(victim);
        dispatcher->removeEventListener(first);
        dispatcher->dispatchCustomEvent("e");
    });
    dispatcher->addEventListenerWithFixedPriority(first, 1);
    dispatcher->addEventListenerWithFixedPriority(remover, 2);
    dispatcher->addEventListenerWithFixedPriority(recorder("e", "after"), 3);
    dispatcher->addEventListenerWithFixedPriority(victim, 4);
    // Our own reference keeps the victim alive after its removal, so that its count can be read
    // and it can be registered again.
    victim->retain();
    drainPool();
    EXPECT_EQ(2u, victim->getReferenceCount());  // ours and the dispatcher's

    // Only the outermost delivery erases removed listeners, so the outer
    // walk still finds "after" where it was.
    dispatcher->dispatchCustomEvent("e");
    // The outer walk logs first and remover. The nested one skips first, logs remover and after,
    // and skips victim. The outer walk then goes on with after and skips victim as well.
    EXPECT_EQ((Log{"first", "remover", "remover", "after", "after"}), log);
    // With the outermost delivery over, the dispatcher has let go of its reference.
    EXPECT_EQ(1u, victim->getReferenceCount());

    // It can come back.
    dispatcher->addEventListenerWithFixedPriority(victim, 2);
    log.clear();
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ((Log{"remover", "victim", "after"}), log);
    dispatcher->removeEventListener(victim);
    victim->release();
}

TEST_F(EventDispatcherTest, ListenerRemovingItselfStaysAliveForItsCallback) {
    EventListenerCustom* self = nullptr;
    std::string seenName;
    // The callback captures the variable by reference, since it is still null while the lambda is
    // being made.
    self = EventListenerCustom::create("e", [&](EventCustom* e) {
        dispatcher->removeEventListener(self);
        dispatcher->removeEventListener(self);  // twice is harmless
        // Use the listener and the event after the removal.
        seenName = e->getEventName();
        // Removal does not switch the listener off: its enabled flag reads as before, and the
        // object has to be still alive for the question to be asked.
        log.push_back(self->isEnabled() ? "enabled" : "disabled");
    });
    dispatcher->addEventListenerWithFixedPriority(self, 1);
    // Only the dispatcher holds it now.
    drainPool();
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ("e", seenName);
    EXPECT_EQ((Log{"enabled"}), log);
    EXPECT_FALSE(dispatcher->hasEventListener("e"));
}

TEST_F(EventDispatcherTest, ListenerRemovedAddedAndRemovedAgainInOneDeliveryIsGone) {
    int round = 0;
    auto* flipper = recorder("f", "flipper");
    auto* driver = recorder("f", "driver", [&](EventCustom*) {
        if (round++ > 0) return;
        // The last call decides. The re-registration in between must neither bring the listener
        // back after the delivery nor leave a reference behind, which the count of 1 below
        // confirms.
        dispatcher->removeEventListener(flipper);
        dispatcher->addEventListenerWithFixedPriority(flipper, 3);
        dispatcher->removeEventListener(flipper);
    });
    dispatcher->addEventListenerWithFixedPriority(driver, 1);
    dispatcher->addEventListenerWithFixedPriority(flipper, 2);
    // Without a reference of our own the listener would be gone after the delivery and its count
    // could not be read.
    flipper->retain();
    drainPool();
    dispatcher->dispatchCustomEvent("f");
    EXPECT_EQ(1u, flipper->getReferenceCount());
    log.clear();
    dispatcher->dispatchCustomEvent("f");
    EXPECT_EQ((Log{"driver"}), log);
    flipper->release();
}

TEST_F(EventDispatcherTest, RemovalByTypeNameAndAll) {
    // Its "key" entry must not appear in the final log: the listener is removed by type before the
    // key press is dispatched.
    auto* keyboard = EventListenerKeyboard::create();
    keyboard->onKeyPressed = [&](EventKeyboard::KeyCode, Event*) { log.push_back("key"); };
    dispatcher->addEventListenerWithFixedPriority(keyboard, 1);
    dispatcher->addEventListenerWithFixedPriority(recorder("event_come_to_background", "background"), 1);
    dispatcher->addEventListenerWithFixedPriority(recorder("mine", "mine"), 1);

    // Focus, controller and custom types are not removed by type.
    dispatcher->removeEventListenersForType(EventListener::Type::FOCUS);
    dispatcher->removeEventListenersForType(EventListener::Type::CUSTOM);
    EXPECT_TRUE(dispatcher->hasEventListener("mine"));
    dispatcher->removeEventListenersForType(EventListener::Type::KEYBOARD);
    EXPECT_FALSE(dispatcher->hasEventListener(EventListenerKeyboard::LISTENER_ID));
    EventKeyboard press(EventKeyboard::KeyCode::KEY_A, true);
    dispatcher->dispatchEvent(&press);

    // Removing everything takes "mine" but spares the listener for "event_come_to_background",
    // which still receives its event. That one goes when it is removed by its name.
    dispatcher->removeAllEventListeners();
    EXPECT_FALSE(dispatcher->hasEventListener("mine"));
    EXPECT_TRUE(dispatcher->hasEventListener("event_come_to_background"));
    dispatcher->dispatchCustomEvent("event_come_to_background");
    dispatcher->dispatchCustomEvent("mine");

    dispatcher->removeCustomEventListeners("event_come_to_background");
    EXPECT_FALSE(dispatcher->hasEventListener("event_come_to_background"));
    EXPECT_EQ((Log{"background"}), log);
}

TEST_F(EventDispatcherTest, RemovalDuringDeliveryByNameDropsEveryListenerOnce) {
    auto* a = recorder("e", "a", [&](EventCustom*) { dispatcher->removeCustomEventListeners("e"); });
    auto* b = recorder("e", "b");
    a->retain();
    b->retain();
    // Emptied before the registration, so from here on each listener has our reference and the
    // dispatcher's, and nothing else.
    drainPool();
    dispatcher->addEventListenerWithFixedPriority(a, 1);
    dispatcher->addEventListenerWithFixedPriority(b, 2);
    dispatcher->dispatchCustomEvent("e");
    // b is removed before the walk reaches it and must not be called, while a is removed in the
    // middle of its own callback.
    EXPECT_EQ((Log{"a"}), log);
    EXPECT_FALSE(dispatcher->hasEventListener("e"));
    // Back to our reference alone: each listener was released exactly once, though the removal
    // happened inside a delivery.
    EXPECT_EQ(1u, a->getReferenceCount());
    EXPECT_EQ(1u, b->getReferenceCount());
    a->release();
    b->release();
}

TEST_F(EventDispatcherTest, DisabledDispatcherDropsEverything) {
    dispatcher->addEventListenerWithFixedPriority(recorder("e", "e"), 1);
    dispatcher->setEnabled(false);
    dispatcher->dispatchCustomEvent("e");
    EXPECT_TRUE(log.empty());
    dispatcher->setEnabled(true);
    // A single entry after this shows that the event sent while disabled was dropped and not kept
    // for later.
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ((Log{"e"}), log);
}

TEST_F(EventDispatcherTest, MisuseIsLoggedAndChangesNothing) {
    // Has to exist before the calls below, as their messages are checked at the end.
    test::LogCapture capture;
    auto* listener = recorder("e", "e");
    // Priority 0 is refused for a fixed listener, because it is the place of listeners tied to
    // nodes.
    dispatcher->addEventListenerWithFixedPriority(listener, 0);
    EXPECT_FALSE(dispatcher->hasEventListener("e"));
    dispatcher->addEventListenerWithFixedPriority(listener, 1);
    // The second registration is turned down and the first one stays. Had it been accepted, the
    // count would be 3 and the event would be logged twice.
    dispatcher->addEventListenerWithFixedPriority(listener, 2);
    EXPECT_EQ(2u, listener->getReferenceCount());  // the pool's and one registration
    dispatcher->addEventListenerWithFixedPriority(nullptr, 1);
    // Each null argument, here the node, is ignored, and the registration at priority 1 survives
    // all five of these calls.
    dispatcher->addEventListenerWithSceneGraphPriority(listener, nullptr);
    dispatcher->removeEventListener(nullptr);
    dispatcher->setPriority(nullptr, 3);
    dispatcher->dispatchEvent(nullptr);
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ((Log{"e"}), log);
    EXPECT_TRUE(capture.contains("reserved for scene-graph listeners"));
    EXPECT_TRUE(capture.contains("already registered"));
}

// ---------------------------------------------------------------------------
// Scene-graph order

namespace {

// The base class supplies the scene, the dispatcher and the way to add nodes, so listeners here
// can be ordered by their place in the scene.
class EventSceneGraphTest : public EventTestScene {
protected:
    EventListenerCustom* recorder(const std::string& name) {
        return EventListenerCustom::create("e", [this, name](EventCustom* e) {
            log.push_back(name);
            // Compared when the event arrives, not when the listener is made, so a test can choose
            // the stopping listener after registering them all.
            if (name == stopper) e->stopPropagation();
        });
    }

    Log log;
    std::string stopper;
};

}  // namespace

TEST_F(EventSceneGraphTest, FixedBelowZeroThenNodesThenFixedAboveZero) {
    Node* node = addNode(scene, 0);
    // Registered ahead of the other two and still called last: the group a listener belongs to
    // counts for more than the order of registration.
    dispatcher->addEventListenerWithFixedPriority(recorder("plus"), 1);
    dispatcher->addEventListenerWithSceneGraphPriority(recorder("node"), node);
    dispatcher->addEventListenerWithFixedPriority(recorder("minus"), -1);
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ((Log{"minus", "node", "plus"}), log);

    // Stopping works across the groups: an event stopped at a node does not go on to the fixed
    // priorities above zero.
    stopper = "node";
    log.clear();
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ((Log{"minus", "node"}), log);
}

TEST_F(EventSceneGraphTest, DrawingOrderDecidesAndZOrderChangesResortOnTheNextDelivery) {
    //   scene
    //   ├── a (z 0)
    //   └── b (z 0, added later)
    //       └── c (z -1, drawn before b)
    Node* a = addNode(scene, 0);
    Node* b = addNode(scene, 0);
    Node* c = addNode(b, -1);
    dispatcher->addEventListenerWithSceneGraphPriority(recorder("a"), a);
    dispatcher->addEventListenerWithSceneGraphPriority(recorder("c"), c);
    dispatcher->addEventListenerWithSceneGraphPriority(recorder("b"), b);
    dispatcher->dispatchCustomEvent("e");
    // Drawing goes a, c, b, and delivery runs the other way, so that what is drawn on top hears
    // first.
    EXPECT_EQ((Log{"b", "c", "a"}), log);

    // The change lifts a above b and its whole subtree, and must mark the order as stale without
    // any listener being touched.
    a->setLocalZOrder(2);
    log.clear();
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ((Log{"a", "b", "c"}), log);

    // A higher global z-order wins over the tree order.
    c->setGlobalZOrder(1.0f);
    log.clear();
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ((Log{"c", "a", "b"}), log);
}

TEST_F(EventSceneGraphTest, ListenerOfANodeOutsideTheSceneWaitsUntilTheNodeEnters) {
    Node* loose = Node::create();
    // Accepted although the node is not in the running scene: the listener is registered but
    // paused, and entering the scene resumes it.
    dispatcher->addEventListenerWithSceneGraphPriority(recorder("loose"), loose);
    dispatcher->dispatchCustomEvent("e");
    EXPECT_TRUE(log.empty());

    scene->addChild(loose);
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ((Log{"loose"}), log);

    // Leaving the scene pauses it again.
    loose->retain();
    loose->removeFromParent();
    log.clear();
    dispatcher->dispatchCustomEvent("e");
    EXPECT_TRUE(log.empty());
    loose->release();
}

TEST_F(EventSceneGraphTest, DestroyedNodeTakesItsListenersAlong) {
    Node* node = addNode(scene, 0);
    auto* listener = recorder("node");
    listener->retain();
    dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
    // Leaves the scene's hold on the node as the last one. A reference still in the pool would
    // keep the node alive past the next line.
    drainPool();
    node->removeFromParent();  // the last reference: the node is destroyed
    EXPECT_FALSE(dispatcher->hasEventListener("e"));
    // The dispatcher gave up its reference as the node was destroyed, without waiting for a
    // delivery.
    EXPECT_EQ(1u, listener->getReferenceCount());
    dispatcher->dispatchCustomEvent("e");
    EXPECT_TRUE(log.empty());
    listener->release();
}

TEST_F(EventSceneGraphTest, TargetOperationsReachTheSubtreeWhenRecursive) {
    Node* parent = addNode(scene, 0);
    Node* child = addNode(parent, 0);
    dispatcher->addEventListenerWithSceneGraphPriority(recorder("parent"), parent);
    dispatcher->addEventListenerWithSceneGraphPriority(recorder("child"), child);

    // Without the second argument the pause stops at the node itself, so the child's listener
    // still hears the event.
    dispatcher->pauseEventListenersForTarget(parent);
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ((Log{"child"}), log);

    // The parent is paused a second time here. The single resume below is enough to wake it, so
    // pauses are not counted.
    dispatcher->pauseEventListenersForTarget(parent, true);
    log.clear();
    dispatcher->dispatchCustomEvent("e");
    EXPECT_TRUE(log.empty());

    dispatcher->resumeEventListenersForTarget(parent, true);
    dispatcher->dispatchCustomEvent("e");
    // The child is drawn over its parent and so comes first.
    EXPECT_EQ((Log{"child", "parent"}), log);

    dispatcher->removeEventListenersForTarget(parent, true);
    EXPECT_FALSE(dispatcher->hasEventListener("e"));
}

TEST_F(EventSceneGraphTest, CloneOfAPausedListenerIsNeitherPausedNorRegistered) {
    Node* loose = Node::create();
    auto* original = recorder("original");
    dispatcher->addEventListenerWithSceneGraphPriority(original, loose);  // paused: not running
    // The copy shares the callback, so it logs "original" too. Who was called has to be read from
    // the number of entries.
    auto* copy = static_cast<EventListenerCustom*>(original->clone());
    ASSERT_NE(nullptr, copy);
    // Registering the copy is accepted, and it is not paused.
    dispatcher->addEventListenerWithFixedPriority(copy, 1);
    dispatcher->dispatchCustomEvent("e");
    // One entry, and it comes from the copy: the original is still paused with its node outside
    // the scene.
    EXPECT_EQ((Log{"original"}), log);
    dispatcher->removeEventListenersForTarget(loose);
}

TEST_F(EventSceneGraphTest, ListenerMovedFromNodeToFixedPriorityInsideItsCallbackStaysRegistered) {
    // Taken off its node and put back at a fixed priority during the same
    // delivery: once the delivery is over it is registered at the new
    // priority only, once.
    Node* node = addNode(scene, 0);
    EventListenerCustom* mover = nullptr;
    int round = 0;
    mover = EventListenerCustom::create("e", [&](EventCustom*) {
        log.push_back("mover");
        // A later call must not move the listener again, whichever delivery it comes from.
        if (round++ > 0) return;
        dispatcher->removeEventListener(mover);
        // The old registration is still being walked at this point, so the dispatcher has to tell
        // it from the new one and must not drop both when the delivery ends.
        dispatcher->addEventListenerWithFixedPriority(mover, 7);
    });
    dispatcher->addEventListenerWithSceneGraphPriority(mover, node);
    // At 5 it separates the two places: the mover ran before it while tied to the node and runs
    // after it at 7.
    dispatcher->addEventListenerWithFixedPriority(recorder("five"), 5);
    mover->retain();
    drainPool();
    dispatcher->dispatchCustomEvent("e");
    // A count of 3 would mean that the registration on the node was still held, and 1 that the new
    // one had been lost.
    EXPECT_EQ(2u, mover->getReferenceCount());  // ours and the new registration

    log.clear();
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ((Log{"five", "mover"}), log);
    dispatcher->removeEventListener(mover);
    // One removal is enough to bring the count back to ours, so no second registration was left
    // over.
    EXPECT_EQ(1u, mover->getReferenceCount());
    mover->release();
}
