// The touch pass: one-by-one listeners in priority order with claims and
// swallowing, then the all-at-once listeners with what was left, and the
// camera walk over the scene-graph listeners.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EventTestScene.h"
#include "director/Director.h"
#include "core/EventCustom.h"
#include "scene2d/EventDispatcher.h"
#include "core/EventListenerCustom.h"
#include "core/EventListenerTouch.h"
#include "core/EventTouch.h"
#include "core/Touch.h"
#include "scene2d/Camera.h"
#include "scene2d/Node.h"
#include "scene2d/Scene.h"

using namespace cairn;
using cairn::test::EventTestScene;

namespace {

using Log = std::vector<std::string>;

// The default camera's flag and one of the user flags.
constexpr unsigned short kDefaultCameraFlag = 1;
constexpr unsigned short kUserCameraFlag = 2;

class TouchDispatchTest : public EventTestScene {
protected:
    // A one-by-one listener that logs "<name> <phase> <touch id>" and claims
    // the touches whose id is in `claims`.
    struct ListenerSetup {
        std::string name;
        std::vector<int> claims;
        bool swallow = false;
    };

    EventListenerTouchOneByOne* oneByOne(const ListenerSetup& setup) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(setup.swallow);
        const std::string name = setup.name;
        const std::vector<int> claims = setup.claims;
        listener->onTouchBegan = [this, name, claims](Touch* t, Event* e) {
            record(name, "began", t, e);
            return std::find(claims.begin(), claims.end(), t->getID()) != claims.end();
        };
        listener->onTouchMoved = [this, name](Touch* t, Event* e) { record(name, "moved", t, e); };
        listener->onTouchEnded = [this, name](Touch* t, Event* e) { record(name, "ended", t, e); };
        listener->onTouchCancelled = [this, name](Touch* t, Event* e) { record(name, "cancelled", t, e); };
        return listener;
    }

    EventListenerTouchAllAtOnce* allAtOnce(const std::string& name) {
        auto* listener = EventListenerTouchAllAtOnce::create();
        auto touches = [this, name](const char* phase) {
            return [this, name, phase](const std::vector<Touch*>& list, Event*) {
                std::string ids;
                for (auto* t : list) ids += " " + std::to_string(t->getID());
                log.push_back(name + " " + phase + ids);
            };
        };
        listener->onTouchesBegan = touches("began");
        listener->onTouchesMoved = touches("moved");
        listener->onTouchesEnded = touches("ended");
        listener->onTouchesCancelled = touches("cancelled");
        return listener;
    }

    void record(const std::string& name, const char* phase, Touch* t, Event* e) {
        log.push_back(name + " " + phase + " " + std::to_string(t->getID()));
        if (onRecord) onRecord(name, e);
    }

    // Sends one event with the given fingers in the given phase.
    void send(EventTouch::EventCode code, std::vector<Touch*> touches) {
        EventTouch event;
        event.setEventCode(code);
        event.setTouches(touches);
        dispatcher->dispatchEvent(&event);
    }

    // A press, a move and a release of the given fingers.
    void gesture(std::vector<Touch*> touches) {
        send(EventTouch::EventCode::BEGAN, touches);
        send(EventTouch::EventCode::MOVED, touches);
        send(EventTouch::EventCode::ENDED, touches);
    }

    void SetUp() override {
        EventTestScene::SetUp();
        fingerA.setTouchInfo(0, 10.0f, 10.0f);
        fingerB.setTouchInfo(1, 20.0f, 20.0f);
    }

    Touch fingerA;
    Touch fingerB;
    Log log;
    std::function<void(const std::string&, Event*)> onRecord;
};

}  // namespace

// The tree of most cases below:
//   scene
//   ├── back  (z 0)
//   └── front (z 1)
//       └── inner (z -1, drawn before front)
// with fixed listeners at -1 and +1: the offer order is
//   minus, front, inner, back, plus.
class TouchOrderTest : public TouchDispatchTest {
protected:
    void SetUp() override {
        TouchDispatchTest::SetUp();
        back = addNode(scene, 0);
        front = addNode(scene, 1);
        inner = addNode(front, -1);
    }

    void build(const std::vector<ListenerSetup>& setups) {
        for (const auto& setup : setups) {
            auto* listener = oneByOne(setup);
            if (setup.name == "minus") {
                dispatcher->addEventListenerWithFixedPriority(listener, -1);
            } else if (setup.name == "plus") {
                dispatcher->addEventListenerWithFixedPriority(listener, 1);
            } else {
                Node* node = setup.name == "back" ? back : setup.name == "front" ? front : inner;
                dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
            }
        }
    }

    Node* back = nullptr;
    Node* front = nullptr;
    Node* inner = nullptr;
};

TEST_F(TouchOrderTest, ClaimsAndSwallowingDecideWhoFollowsTheTouch) {
    struct Case {
        const char* title;
        std::vector<ListenerSetup> setups;
        Log expected;
        bool cancel = false;
    };
    const Case cases[] = {
        {"nobody claims: every listener sees the began, in order, and nothing more",
         {{"plus", {}}, {"back", {}}, {"inner", {}}, {"front", {}}, {"minus", {}}},
         {"minus began 0", "front began 0", "inner began 0", "back began 0", "plus began 0"}},
        {"a swallowing claim keeps the touch from everyone after it",
         {{"minus", {}}, {"front", {0}, true}, {"inner", {0}, true}, {"back", {}}},
         {"minus began 0", "front began 0", "front moved 0", "front ended 0"}},
        {"a claim without swallowing lets the next listeners see the touch",
         {{"front", {0}}, {"inner", {}}, {"back", {0}}, {"plus", {}}},
         {"front began 0", "inner began 0", "back began 0", "plus began 0", "front moved 0", "back moved 0",
          "front ended 0", "back ended 0"}},
        {"a fixed listener below zero swallows before any node",
         {{"minus", {0}, true}, {"front", {0}, true}},
         {"minus began 0", "minus moved 0", "minus ended 0"}},
        {"a cancelled touch ends the claims like an ended one",
         {{"front", {0}}, {"back", {0}}},
         {"front began 0", "back began 0", "front moved 0", "back moved 0", "front cancelled 0", "back cancelled 0"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        log.clear();
        build(c.setups);
        send(EventTouch::EventCode::BEGAN, {&fingerA});
        send(EventTouch::EventCode::MOVED, {&fingerA});
        send(c.cancel ? EventTouch::EventCode::CANCELLED : EventTouch::EventCode::ENDED, {&fingerA});
        // Once ended or cancelled, nobody holds the touch.
        send(EventTouch::EventCode::MOVED, {&fingerA});
        EXPECT_EQ(c.expected, log);
        dispatcher->removeEventListenersForType(EventListener::Type::TOUCH_ONE_BY_ONE);
    }
}

TEST_F(TouchOrderTest, ZOrderChangeResortsOnTheNextTouch) {
    build({{"back", {}}, {"front", {}}, {"inner", {}}});
    send(EventTouch::EventCode::BEGAN, {&fingerA});
    EXPECT_EQ((Log{"front began 0", "inner began 0", "back began 0"}), log);

    back->setLocalZOrder(2);
    inner->setLocalZOrder(3);
    log.clear();
    send(EventTouch::EventCode::BEGAN, {&fingerA});
    EXPECT_EQ((Log{"back began 0", "inner began 0", "front began 0"}), log);
}

TEST_F(TouchOrderTest, SwallowedTouchesAreTakenOutOfTheAllAtOnceList) {
    // front claims only finger A and swallows it.
    build({{"front", {0}, true}});
    dispatcher->addEventListenerWithFixedPriority(allAtOnce("all"), 1);
    send(EventTouch::EventCode::BEGAN, {&fingerA, &fingerB});
    send(EventTouch::EventCode::MOVED, {&fingerA, &fingerB});
    EXPECT_EQ((Log{"front began 0", "front began 1", "all began 1", "front moved 0", "all moved 1"}), log);

    // When every touch is swallowed the all-at-once listeners hear nothing.
    log.clear();
    send(EventTouch::EventCode::ENDED, {&fingerA});
    EXPECT_EQ((Log{"front ended 0"}), log);
}

TEST_F(TouchOrderTest, StoppingTheEventEndsTheWholePassAndCleansUpOnce) {
    build({{"front", {0}}, {"back", {0}}});
    dispatcher->addEventListenerWithFixedPriority(allAtOnce("all"), 1);
    // A listener removed by the stopping callback is dropped by the clean-up
    // of that very event.
    auto* dropped = oneByOne({"dropped", {}});
    dropped->retain();
    drainPool();
    dispatcher->addEventListenerWithFixedPriority(dropped, 5);
    onRecord = [&](const std::string& name, Event* e) {
        if (name != "front") return;
        dispatcher->removeEventListener(dropped);
        e->stopPropagation();
    };
    send(EventTouch::EventCode::BEGAN, {&fingerA, &fingerB});
    EXPECT_EQ((Log{"front began 0"}), log);
    EXPECT_EQ(1u, dropped->getReferenceCount());
    dropped->release();
}

TEST_F(TouchOrderTest, ListenerThatDeclinesOrIsRemovedGetsNoMoreOfTheTouch) {
    // front claims without swallowing; back declines; inner's listener
    // claims and would swallow, but removes itself while claiming, so the
    // claim does not stick and the touch goes on to back.
    build({{"front", {0}}, {"back", {}}});
    auto* self = oneByOne({"self", {0}, true});
    dispatcher->addEventListenerWithSceneGraphPriority(self, inner);
    onRecord = [&](const std::string& name, Event*) {
        if (name == "self") dispatcher->removeEventListener(self);
    };
    gesture({&fingerA});
    EXPECT_EQ((Log{"front began 0", "self began 0", "back began 0", "front moved 0", "front ended 0"}), log);
}

TEST_F(TouchDispatchTest, NodeOutsideEveryVisibleCameraHearsNothing) {
    Node* hidden = addNode(scene, 0);
    hidden->setCameraMask(kUserCameraFlag);
    dispatcher->addEventListenerWithSceneGraphPriority(oneByOne({"hidden", {0}}), hidden);
    dispatcher->addEventListenerWithFixedPriority(oneByOne({"fixed", {}}), 1);
    send(EventTouch::EventCode::BEGAN, {&fingerA});
    EXPECT_EQ((Log{"fixed began 0"}), log);
}

TEST_F(TouchDispatchTest, NodeSeenByTwoCamerasIsOfferedTheTouchOncePerCamera) {
    Camera* second = Camera::create();
    second->setCameraFlag(kUserCameraFlag);
    scene->addChild(second);
    Node* node = addNode(scene, 0);
    node->setCameraMask(kDefaultCameraFlag | kUserCameraFlag);

    // The hit test of a widget reads the visiting camera.
    std::vector<Camera*> visiting;
    auto* listener = oneByOne({"node", {0}});
    dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
    onRecord = [&](const std::string&, Event*) { visiting.push_back(Camera::getVisitingCamera()); };

    gesture({&fingerA});
    EXPECT_EQ((Log{"node began 0", "node began 0", "node moved 0", "node moved 0", "node ended 0", "node ended 0"}),
              log);
    EXPECT_EQ(nullptr, Camera::getVisitingCamera());
    ASSERT_EQ(6u, visiting.size());
    for (auto* camera : visiting) EXPECT_NE(nullptr, camera);

    // After the second end the listener holds the finger no more.
    log.clear();
    send(EventTouch::EventCode::MOVED, {&fingerA});
    EXPECT_TRUE(log.empty());
}

TEST_F(TouchDispatchTest, WithoutARunningSceneOnlyFixedListenersHearTouches) {
    // A restart leaves the Director without a scene.
    director->restart();
    director->mainLoop(1.0f / 60.0f);
    ASSERT_EQ(nullptr, director->getRunningScene());

    Node* node = Node::create();
    dispatcher->addEventListenerWithSceneGraphPriority(oneByOne({"node", {0}}), node);
    dispatcher->addEventListenerWithSceneGraphPriority(
        EventListenerCustom::create("e", [this](EventCustom*) { log.push_back("node custom"); }), node);
    // Not paused, although its node is not running.
    dispatcher->resumeEventListenersForTarget(node);
    dispatcher->addEventListenerWithFixedPriority(oneByOne({"fixed", {}}), 1);

    send(EventTouch::EventCode::BEGAN, {&fingerA});
    EXPECT_EQ((Log{"fixed began 0"}), log);
    // Other events still reach scene-graph listeners, in their last order.
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ((Log{"fixed began 0", "node custom"}), log);
    dispatcher->removeEventListenersForTarget(node);
}

TEST_F(TouchDispatchTest, CameraRemovedDuringTheWalkIsStillSafelyVisited) {
    // Two extra cameras, walked before the default one: nearer (depth 2)
    // first, then depth 1. The first offer takes the depth-1 camera out of
    // the scene and drops the last reference to it; the walk goes on over
    // its own copy of the camera list.
    Camera* nearer = Camera::create();
    nearer->setDepth(2);
    scene->addChild(nearer);
    Camera* doomed = Camera::create();
    doomed->setDepth(1);
    scene->addChild(doomed);
    Node* node = addNode(scene, 0);
    dispatcher->addEventListenerWithSceneGraphPriority(oneByOne({"node", {}}), node);
    drainPool();

    std::vector<Camera*> visiting;
    onRecord = [&](const std::string&, Event*) {
        visiting.push_back(Camera::getVisitingCamera());
        if (visiting.size() == 1) doomed->removeFromParent();
    };
    send(EventTouch::EventCode::BEGAN, {&fingerA});
    ASSERT_EQ(3u, visiting.size());
    EXPECT_EQ(nearer, visiting[0]);
    EXPECT_EQ(scene->getDefaultCamera(), visiting[2]);
    EXPECT_EQ(nullptr, Camera::getVisitingCamera());
}
