// Events, touches and the listener kinds on their own: what each listener's
// installed callback does with an event, what registration requires of it,
// and what a clone copies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NullGLView.h"
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "core/EventAcceleration.h"
#include "core/EventController.h"
#include "core/EventCustom.h"
#include "scene2d/EventDispatcher.h"
#include "core/EventFocus.h"
#include "core/EventKeyboard.h"
#include "core/EventListenerAcceleration.h"
#include "core/EventListenerCustom.h"
#include "core/EventListenerFocus.h"
#include "core/EventListenerKeyboard.h"
#include "core/EventListenerMouse.h"
#include "core/EventListenerTouch.h"
#include "core/EventMouse.h"
#include "core/EventTouch.h"
#include "core/Touch.h"
#include "platform/GL.h"

using namespace cairn;

namespace {

// Works on a dispatcher of its own, so no Director, view or scene is needed; listeners are
// registered with fixed priorities instead of nodes.
class EventListenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dispatcher = new EventDispatcher();
        // Switched on by hand, before any test sends an event through it.
        dispatcher->setEnabled(true);
    }
    void TearDown() override {
        // The dispatcher goes first and drops its references to the listeners; clearing the pool
        // then lets go of those the tests created.
        dispatcher->release();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    EventDispatcher* dispatcher = nullptr;
    // The listener lambdas write here through a reference to the fixture, so they must not be
    // called once the test object is gone.
    std::vector<std::string> log;
};

// Asking a touch or a mouse event for its GL location goes through the Director's view, which is
// why these tests need one while those with view coordinates don't.
class TouchLocationTest : public ::testing::Test {
protected:
    void SetUp() override {
        _oldTable = gl::install(gl::nullTable());
        // A view of 480 x 320 design units, so that view coordinates (origin
        // top left) and GL coordinates (origin bottom left) differ by a flip.
        Director::getInstance()->setOpenGLView(test::NullGLView::create(480, 320));
    }
    void TearDown() override {
        PoolManager::getInstance()->getCurrentPool()->clear();
        // Ends the shared Director and runs the loop that carries this out, so that the next test
        // doesn't inherit this view.
        Director::getInstance()->end();
        Director::getInstance()->mainLoop();
        PoolManager::getInstance()->getCurrentPool()->clear();
        gl::install(_oldTable);
    }

private:
    gl::Table _oldTable;
};

// Compares with a tolerance, since converted points pass through float arithmetic and rarely come
// out exact.
void expectNear(const Vec2& expected, const Vec2& actual) {
    EXPECT_NEAR(expected.x, actual.x, 1e-3f);
    EXPECT_NEAR(expected.y, actual.y, 1e-3f);
}

}  // namespace

TEST_F(TouchLocationTest, LocationsAreConvertedToGLCoordinatesWhenAsked) {
    Touch touch;
    touch.setTouchInfo(0, 10.0f, 20.0f);
    // The second report moves the first point to "previous" and leaves the start alone. In GL
    // coordinates y becomes 320 - 28 = 292 and 320 - 20 = 300, so a finger moving down the view
    // has a negative delta: 292 - 300 = -8.
    touch.setTouchInfo(0, 15.0f, 28.0f);
    expectNear(Vec2(15, 292), touch.getLocation());
    expectNear(Vec2(10, 300), touch.getPreviousLocation());
    expectNear(Vec2(10, 300), touch.getStartLocation());
    expectNear(Vec2(5, -8), touch.getDelta());

    EventMouse mouse(EventMouse::MouseEventType::MOUSE_MOVE);
    mouse.setCursorPosition(10.0f, 20.0f);
    // Two reports are needed here, because a mouse event's previous point is filled only by the
    // second one.
    mouse.setCursorPosition(15.0f, 28.0f);
    expectNear(Vec2(15, 292), mouse.getLocation());
    expectNear(Vec2(5, -8), mouse.getDelta());
}

TEST(TouchTest, FirstReportHasNoDeltaAndLaterReportsKeepTheStart) {
    Touch touch;
    EXPECT_EQ(0, touch.getID());
    EXPECT_EQ(Vec2::ZERO, touch.getLocationInView());

    // The first report sets start, previous and current to the same point; otherwise the finger
    // would seem to have jumped in from (0, 0).
    touch.setTouchInfo(3, 10.0f, 20.0f, 0.5f, 1.0f);
    EXPECT_EQ(3, touch.getID());
    EXPECT_EQ(Vec2(10, 20), touch.getStartLocationInView());
    EXPECT_EQ(Vec2(10, 20), touch.getPreviousLocationInView());
    EXPECT_EQ(Vec2(10, 20), touch.getLocationInView());
    EXPECT_FLOAT_EQ(0.5f, touch.getCurrentForce());
    EXPECT_FLOAT_EQ(1.0f, touch.getMaxForce());

    // The three-argument form means no force, even after a forceful report.
    touch.setTouchInfo(3, 15.0f, 28.0f);
    // Only the previous and current points move on with later reports; the start stays where the
    // finger came down.
    EXPECT_EQ(Vec2(10, 20), touch.getStartLocationInView());
    EXPECT_EQ(Vec2(10, 20), touch.getPreviousLocationInView());
    EXPECT_EQ(Vec2(15, 28), touch.getLocationInView());
    EXPECT_FLOAT_EQ(0.0f, touch.getCurrentForce());
    EXPECT_FLOAT_EQ(0.0f, touch.getMaxForce());
}

TEST(EventTest, ConstructionDefaults) {
    EventMouse mouse(EventMouse::MouseEventType::MOUSE_NONE);
    EXPECT_EQ(Event::Type::MOUSE, mouse.getType());
    EXPECT_EQ(-1, mouse.getMouseButton());
    EXPECT_EQ(Vec2::ZERO, mouse.getLocationInView());
    EXPECT_EQ(Vec2::ZERO, mouse.getPreviousLocationInView());
    EXPECT_EQ(Vec2::ZERO, mouse.getStartLocationInView());

    // Unlike a touch, the first cursor report leaves the previous point.
    mouse.setCursorPosition(4.0f, 5.0f);
    EXPECT_EQ(Vec2(4, 5), mouse.getStartLocationInView());
    EXPECT_EQ(Vec2::ZERO, mouse.getPreviousLocationInView());
    // From the second report on the mouse behaves like a touch: previous takes the last point and
    // the start stays at (4, 5).
    mouse.setCursorPosition(6.0f, 7.0f);
    EXPECT_EQ(Vec2(4, 5), mouse.getStartLocationInView());
    EXPECT_EQ(Vec2(4, 5), mouse.getPreviousLocationInView());
    EXPECT_FLOAT_EQ(6.0f, mouse.getCursorX());
    EXPECT_FLOAT_EQ(7.0f, mouse.getCursorY());

    EventTouch touches;
    EXPECT_EQ(EventTouch::EventCode::BEGAN, touches.getEventCode());
    EXPECT_TRUE(touches.getTouches().empty());
    EXPECT_FALSE(touches.isStopped());
    EXPECT_EQ(nullptr, touches.getCurrentTarget());

    // A connection event built with false reads as disconnected and has key code 0, whereas one
    // built with the number 7 keeps it as its key code and counts as connected.
    EventController connection(0, nullptr, false);
    EXPECT_EQ(0, connection.getKeyCode());
    EXPECT_FALSE(connection.isConnected());
    EventController button(1, nullptr, 7);
    EXPECT_EQ(7, button.getKeyCode());
    EXPECT_TRUE(button.isConnected());
}

// One of the two callbacks is enough to register. The press has no callback, and the listener must
// skip it, because calling an empty std::function throws.
TEST_F(EventListenerTest, KeyboardListenerCallsOnlyTheCallbackOfThePhase) {
    auto* listener = EventListenerKeyboard::create();
    listener->onKeyReleased = [&](EventKeyboard::KeyCode code, Event*) {
        log.push_back("released " + std::to_string(static_cast<int>(code)));
    };
    dispatcher->addEventListenerWithFixedPriority(listener, 1);

    EventKeyboard press(EventKeyboard::KeyCode::KEY_BACK, true);
    EventKeyboard release(EventKeyboard::KeyCode::KEY_MENU, false);
    dispatcher->dispatchEvent(&press);
    dispatcher->dispatchEvent(&release);
    // Only the release shows up, with the number behind KEY_MENU, so renumbering the key codes
    // would break this line.
    EXPECT_EQ((std::vector<std::string>{"released 18"}), log);
}

TEST_F(EventListenerTest, MouseListenerRoutesByMouseEventType) {
    auto* listener = EventListenerMouse::create();
    listener->onMouseDown = [&](EventMouse*) { log.push_back("down"); };
    listener->onMouseUp = [&](EventMouse*) { log.push_back("up"); };
    listener->onMouseMove = [&](EventMouse*) { log.push_back("move"); };
    listener->onMouseScroll = [&](EventMouse* e) { log.push_back("scroll " + std::to_string(e->getScrollY())); };
    dispatcher->addEventListenerWithFixedPriority(listener, 1);

    // MOUSE_NONE goes first and has no callback, so it leaves no line; the other types must appear
    // in the order of this array.
    const EventMouse::MouseEventType types[] = {
        EventMouse::MouseEventType::MOUSE_NONE, EventMouse::MouseEventType::MOUSE_DOWN,
        EventMouse::MouseEventType::MOUSE_MOVE, EventMouse::MouseEventType::MOUSE_UP,
        EventMouse::MouseEventType::MOUSE_SCROLL};
    for (auto type : types) {
        EventMouse event(type);
        // Every event carries scroll data, yet only the scroll callback reports it, so routing
        // depends on the type and not on the data.
        event.setScrollData(0.0f, 2.0f);
        dispatcher->dispatchEvent(&event);
    }
    EXPECT_EQ((std::vector<std::string>{"down", "move", "up", "scroll 2.000000"}), log);
}

TEST_F(EventListenerTest, AccelerationAndFocusListenersReceiveTheirPayload) {
    Acceleration sample;
    sample.x = 0.25;
    sample.z = -1.0;
    sample.timestamp = 12.5;
    auto* accListener = EventListenerAcceleration::create([&](Acceleration* acc, Event*) {
        log.push_back("acc " + std::to_string(acc->x) + " " + std::to_string(acc->z) + " " +
                      std::to_string(acc->timestamp));
    });
    dispatcher->addEventListenerWithFixedPriority(accListener, 1);

    // An acceleration listener without a callback may register and then
    // simply receives nothing.
    auto* empty = EventListenerAcceleration::create(nullptr);
    ASSERT_TRUE(empty->checkAvailable());
    dispatcher->addEventListenerWithFixedPriority(empty, 2);

    EventAcceleration accEvent(sample);
    sample.x = 9.0;  // the event holds its own copy
    dispatcher->dispatchEvent(&accEvent);

    auto* focusListener = EventListenerFocus::create();
    // Made-up addresses stand in for two widgets. They are only passed along and compared, so they
    // must never be dereferenced; their difference reveals swapped arguments.
    auto* lose = reinterpret_cast<ui::Widget*>(0x10);
    auto* get = reinterpret_cast<ui::Widget*>(0x20);
    focusListener->onFocusChanged = [&](ui::Widget* l, ui::Widget* g) {
        log.push_back(std::string("focus ") + (l == lose ? "lose" : "?") + " " + (g == get ? "get" : "?"));
    };
    dispatcher->addEventListenerWithFixedPriority(focusListener, 1);
    EventFocus focusEvent(lose, get);
    dispatcher->dispatchEvent(&focusEvent);

    // The values 0.25, -1 and 12.5 are exact in binary and print without rounding. If the event
    // shared the sample, the first figure would be 9.000000.
    EXPECT_EQ((std::vector<std::string>{"acc 0.250000 -1.000000 12.500000", "focus lose get"}), log);
}

TEST_F(EventListenerTest, IncompleteListenersAreNeverRegistered) {
    auto* touch = EventListenerTouchOneByOne::create();
    // A move callback alone isn't enough for a one-by-one listener: without onTouchBegan it could
    // never claim a finger, so it counts as incomplete.
    touch->onTouchMoved = [](Touch*, Event*) {};
    auto* touches = EventListenerTouchAllAtOnce::create();
    auto* keyboard = EventListenerKeyboard::create();
    auto* focus = EventListenerFocus::create();
    EventListener* incomplete[] = {touch, touches, keyboard, focus};
    for (auto* listener : incomplete) {
        EXPECT_FALSE(listener->checkAvailable());
        const unsigned int before = listener->getReferenceCount();
        dispatcher->addEventListenerWithFixedPriority(listener, 1);
        // An unchanged reference count shows that the dispatcher refused the listener without
        // keeping it.
        EXPECT_EQ(before, listener->getReferenceCount());
    }
    EXPECT_FALSE(dispatcher->hasEventListener(EventListenerTouchOneByOne::LISTENER_ID));
    EXPECT_FALSE(dispatcher->hasEventListener(EventListenerTouchAllAtOnce::LISTENER_ID));
    EXPECT_FALSE(dispatcher->hasEventListener(EventListenerKeyboard::LISTENER_ID));
    EXPECT_FALSE(dispatcher->hasEventListener(EventListenerFocus::LISTENER_ID));

    // A custom listener with an empty callback is handed back all the same.
    EventListenerCustom* custom = dispatcher->addCustomEventListener("nothing", nullptr);
    // The caller gets a usable pointer even though nothing was registered, so a non-null result is
    // no proof of registration; checkAvailable() and hasEventListener() tell the two cases apart.
    ASSERT_NE(nullptr, custom);
    EXPECT_FALSE(custom->checkAvailable());
    EXPECT_FALSE(dispatcher->hasEventListener("nothing"));

    // Mouse listeners are always complete.
    EXPECT_TRUE(EventListenerMouse::create()->checkAvailable());
}

TEST_F(EventListenerTest, CloneCopiesCallbacksAndClaimsButNotRegistration) {
    auto* original = EventListenerTouchOneByOne::create();
    // Returning true claims the finger, and only a listener that has claimed a finger hears about
    // its later phases.
    original->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("began");
        return true;
    };
    original->onTouchEnded = [&](Touch*, Event*) { log.push_back("ended"); };
    original->setSwallowTouches(true);
    dispatcher->addEventListenerWithFixedPriority(original, -1);

    Touch finger;
    finger.setTouchInfo(0, 1.0f, 1.0f);
    EventTouch event;
    // No event code is set, because a new EventTouch starts as BEGAN.
    event.setTouches({&finger});
    dispatcher->dispatchEvent(&event);  // the original claims the finger

    // Cloned only after the dispatch, so that there is a claimed finger to copy.
    auto* copy = original->clone();
    ASSERT_NE(nullptr, copy);
    EXPECT_TRUE(copy->isSwallowTouches());
    EXPECT_TRUE(copy->checkAvailable());

    // The copy starts unregistered: it can be registered on its own, and it
    // already holds the claimed finger, so it receives that finger's end.
    dispatcher->removeEventListener(original);
    // The original was removed first, so the line expected below can come only from the copy.
    dispatcher->addEventListenerWithFixedPriority(copy, 1);
    log.clear();
    event.setEventCode(EventTouch::EventCode::ENDED);
    dispatcher->dispatchEvent(&event);
    // There is no "began" line, as the copy never saw the start. Without the copied claim the log
    // would be empty.
    EXPECT_EQ((std::vector<std::string>{"ended"}), log);

    auto* custom = EventListenerCustom::create("c", [&](EventCustom*) { log.push_back("custom copy"); });
    auto* customCopy = custom->clone();
    ASSERT_NE(nullptr, customCopy);
    // Only the clone is registered, never the custom listener it came from, so a single line
    // proves that both the event name and the callback were copied.
    dispatcher->addEventListenerWithFixedPriority(customCopy, 1);
    log.clear();
    dispatcher->dispatchCustomEvent("c");
    EXPECT_EQ((std::vector<std::string>{"custom copy"}), log);
}
