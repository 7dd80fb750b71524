// Touch routing of the GL view: slots, ids, design coordinates and the
// events that reach a listener.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NullGLView.h"
#include "TestSupport.h"
#include "director/Director.h"
#include "scene2d/EventDispatcher.h"
#include "core/EventListenerTouch.h"
#include "core/Touch.h"
#include "view/GLView.h"

using namespace cairn;

namespace {

// Events flow only once the Director has its GL view, which needs a
// context.
class GLViewTouch : public test::GLTest {
protected:
    void SetUp() override {
        test::GLTest::SetUp();
        _view = new test::NullGLView();
        _view->setFrameSize(200, 100);
        Director::getInstance()->setOpenGLView(_view);
        _listener = EventListenerTouchAllAtOnce::create();
        // Each phase gets its own recorder. One callback makes one entry, however many touches it
        // carries: the phase, then " id@x,y" for each touch with the coordinates cut to whole
        // numbers, as in "began 0@10,40".
        auto record = [this](const char* phase) {
            return [this, phase](const std::vector<Touch*>& touches, Event*) {
                std::string e = phase;
                for (Touch* t : touches) {
                    Vec2 p = t->getLocationInView();
                    e += " " + std::to_string(t->getID()) + "@" + std::to_string(static_cast<int>(p.x)) + "," +
                         std::to_string(static_cast<int>(p.y));
                }
                _events.push_back(e);
            };
        };
        _listener->onTouchesBegan = record("began");
        _listener->onTouchesMoved = record("moved");
        _listener->onTouchesEnded = record("ended");
        _listener->onTouchesCancelled = record("cancelled");
        Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(_listener, 1);
    }
    void TearDown() override {
        // Leave no live touch behind for the next test: the table is
        // process-wide.
        for (intptr_t id : _used) {
            // _used keeps ids a test has already ended and may hold one twice, so cancels also go
            // out for touches that are no longer live.
            float x = 0, y = 0;
            _view->handleTouchesCancel(1, &id, &x, &y);
        }
        Director* director = Director::getInstance();
        // The callbacks capture this fixture, so the listener must be gone before the fixture is.
        director->getEventDispatcher()->removeEventListener(_listener);
        director->end();
        // The Director gets one more turn of its loop after end() while the view and the base
        // fixture's context still exist. The reference from new is given up only after that.
        director->mainLoop(1.0f / 60);
        _view->release();
        test::GLTest::TearDown();
    }
    void begin(intptr_t id, float x, float y) {
        // Noted before the call, so that TearDown cancels the touch even when an ASSERT stops the
        // test before its end.
        _used.push_back(id);
        _view->handleTouchesBegin(1, &id, &x, &y);
    }
    void end(intptr_t id, float x, float y) { _view->handleTouchesEnd(1, &id, &x, &y); }

    test::NullGLView* _view = nullptr;
    EventListenerTouchAllAtOnce* _listener = nullptr;
    std::vector<std::string> _events;
    std::vector<intptr_t> _used;
};

}  // namespace

TEST_F(GLViewTouch, PointsArriveInDesignCoordinates) {
    // Contain: scale 1 both ways, the 100 x 100 design area centred at x = 50.
    _view->setDesignResolutionSize(100, 100, ResolutionPolicy::CONTAIN);
    // The 50 of side margin is taken off x, so 60, 70 and 80 arrive as 10, 20 and 30, while y
    // passes unchanged. The platform's id 1000 is reported as slot id 0.
    begin(1000, 60, 40);
    float xs[1] = {70}, ys[1] = {30}, fs[1] = {0.5f}, ms[1] = {1.0f};
    intptr_t id = 1000;
    _view->handleTouchesMove(1, &id, xs, ys, fs, ms);
    // Checked between move and end, because the end empties the list of live touches.
    ASSERT_EQ(_view->getAllTouches().size(), 1u);
    EXPECT_FLOAT_EQ(_view->getAllTouches()[0]->getCurrentForce(), 0.5f);
    end(1000, 80, 20);
    EXPECT_EQ(_events, (std::vector<std::string>{"began 0@10,40", "moved 0@20,30", "ended 0@30,20"}));
    EXPECT_TRUE(_view->getAllTouches().empty());
}

TEST_F(GLViewTouch, FifteenSlotsLowestFreeFirst) {
    // Design and frame have the same size, so the coordinates come through unchanged.
    _view->setDesignResolutionSize(200, 100, ResolutionPolicy::STRETCH);
    intptr_t ids[16];
    float xs[16], ys[16];
    for (int i = 0; i < 16; ++i) {
        ids[i] = 500 + i;
        _used.push_back(ids[i]);
        xs[i] = static_cast<float>(i);
        ys[i] = 0;
    }
    _view->handleTouchesBegin(16, ids, xs, ys);
    // One call with many points gives one callback. The accepted touches have ids 0 to 14, so
    // "15@" would betray a sixteenth.
    ASSERT_EQ(_events.size(), 1u);
    EXPECT_EQ(_view->getAllTouches().size(), 15u) << "the 16th touch is dropped";
    EXPECT_EQ(_events[0].find("15@"), std::string::npos);

    // A repeated begin does not restart a live touch; an unknown end does nothing.
    _events.clear();
    begin(500, 99, 99);
    end(12345, 1, 1);
    EXPECT_TRUE(_events.empty());

    // Frees slots 0 and 1 while 2 to 14 stay taken. Slot 1 is the one freed last, yet id 900 gets
    // slot 0: the lowest number wins, not the latest release.
    end(500, 0, 0);
    end(501, 1, 0);
    begin(900, 5, 5);
    EXPECT_EQ(_events.back(), "began 0@5,5");
    begin(901, 6, 6);
    EXPECT_EQ(_events.back(), "began 1@6,6");
}
