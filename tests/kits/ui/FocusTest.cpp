// D-pad navigation over a vertical Layout of three widgets inside a
// horizontal one: which widget gets the focus, the one event per change,
// loop focus, and containers that offer nothing to focus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UITestSupport.h"
#include "scene2d/EventDispatcher.h"
#include "core/EventKeyboard.h"
#include "core/EventListenerFocus.h"
#include "ui/Layout.h"

using namespace cairn;
using namespace cairn::ui;

namespace {

using Log = std::vector<std::string>;
using Key = EventKeyboard::KeyCode;

class FocusTest : public uitest::UITest {
protected:
    void SetUp() override {
        uitest::UITest::SetUp();
        h = Layout::create();
        h->setName("H");
        h->setLayoutType(Layout::Type::HORIZONTAL);
        h->setContentSize(Size(128, 60));
        a = item(h, "a");
        v = Layout::create();
        v->setName("V");
        v->setLayoutType(Layout::Type::VERTICAL);
        v->setContentSize(Size(20, 60));
        h->addChild(v);
        for (const char* n : {"v0", "v1", "v2"}) vs.push_back(item(v, n));
        b = item(h, "b");
        listener = EventListenerFocus::create();
        listener->onFocusChanged = [this](Widget* lost, Widget* got) {
            log.push_back((lost ? lost->getName() : "-") + ">" + (got ? got->getName() : "-"));
        };
        director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
        render(h);
    }
    void TearDown() override {
        Widget::enableDpadNavigation(false);
        director->getEventDispatcher()->removeEventListener(listener);
        uitest::UITest::TearDown();
    }
    static Widget* item(Layout* parent, const std::string& name) {
        Widget* w = Widget::create();
        w->ignoreContentAdaptWithSize(false);
        w->setContentSize(Size(20, 20));
        w->setName(name);
        parent->addChild(w);
        return w;
    }
    void key(Key k) {
        EventKeyboard released(k, false);
        director->getEventDispatcher()->dispatchEvent(&released);
    }
    std::string focused() const {
        Widget* w = Widget::getCurrentFocusedWidget();
        return w ? w->getName() : "-";
    }

    Layout* h = nullptr;
    Layout* v = nullptr;
    Widget* a = nullptr;
    Widget* b = nullptr;
    std::vector<Widget*> vs;
    EventListenerFocus* listener = nullptr;
    Log log;
};

TEST_F(FocusTest, KeysWalkTheContainersWithOneEventPerChange) {
    vs[0]->requestFocus();
    vs[0]->requestFocus();  // already focused: nothing
    Widget::enableDpadNavigation(true);
    key(Key::KEY_DPAD_DOWN);
    key(Key::KEY_DPAD_DOWN);
    key(Key::KEY_DPAD_DOWN);  // the end of V, nothing loops: stays
    EXPECT_EQ(log, (Log{"->v0", "v0>v1", "v1>v2"}));
    EXPECT_EQ(focused(), "v2");

    v->setLoopFocus(true);
    key(Key::KEY_DPAD_DOWN);
    key(Key::KEY_DPAD_UP);
    key(Key::KEY_DPAD_RIGHT);  // across V's axis: H steps on to b
    // Back into V from the right: the nearest of its children to b.
    key(Key::KEY_DPAD_LEFT);
    key(Key::KEY_DPAD_LEFT);
    key(Key::KEY_DPAD_LEFT);  // the start of H: stays
    EXPECT_EQ(log, (Log{"->v0", "v0>v1", "v1>v2", "v2>v0", "v0>v2", "v2>b", "b>v0", "v0>a"}));
    EXPECT_EQ(focused(), "a");
    EXPECT_TRUE(a->isFocused());
    EXPECT_FALSE(vs[0]->isFocused());

    h->setLoopFocus(true);
    key(Key::KEY_DPAD_LEFT);
    key(Key::KEY_ESCAPE);  // not a direction
    EXPECT_EQ(log.back(), "a>b");
    EXPECT_EQ(log.size(), 9u);
}

TEST_F(FocusTest, DisabledChildrenAreSkippedAndEmptyContainersEnd) {
    vs[1]->setFocusEnabled(false);
    vs[0]->requestFocus();
    Widget::enableDpadNavigation(true);
    key(Key::KEY_DPAD_DOWN);
    EXPECT_EQ(focused(), "v2");
    key(Key::KEY_DPAD_UP);
    EXPECT_EQ(focused(), "v0");

    // Nothing in V takes focus: entering it from a ends on a.
    for (Widget* w : vs) w->setFocusEnabled(false);
    a->requestFocus();
    log.clear();
    key(Key::KEY_DPAD_RIGHT);
    EXPECT_EQ(focused(), "a");
    EXPECT_TRUE(log.empty());
}

// The wrap-around of the child search would hand the same disabled
// children back for ever; the search ends instead.
TEST_F(FocusTest, ASearchOverDisabledChildrenAndAPlainNodeEnds) {
    vs[2]->removeFromParent();
    v->addChild(Node::create());
    vs[0]->requestFocus();
    Widget::enableDpadNavigation(true);
    vs[0]->setFocusEnabled(false);
    vs[1]->setFocusEnabled(false);
    log.clear();
    key(Key::KEY_DPAD_DOWN);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(focused(), "v0");
    // The search answered the container; once it is gone, keys do nothing.
    ASSERT_NE(Widget::getFocusNavigationController(), nullptr);
    EXPECT_EQ(Widget::getFocusNavigationController()->getFirstFocusedWidget(), v);
    v->retain();
    v->removeFromParent();
    vs[0]->retain();
    vs[0]->removeFromParent();
    v->release();
    EXPECT_EQ(Widget::getFocusNavigationController()->getFirstFocusedWidget(), nullptr);
    key(Key::KEY_DPAD_DOWN);
    EXPECT_TRUE(log.empty());
    // Destroying the focused widget switches navigation off.
    vs[0]->release();
    EXPECT_EQ(Widget::getFocusNavigationController(), nullptr);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), nullptr);
}

TEST_F(FocusTest, TheApplicationCanNameTheNextWidget) {
    a->requestFocus();
    a->nextFocusedWidgetCallback = [this](Widget::FocusDirection d) {
        return d == Widget::FocusDirection::DOWN ? b : nullptr;
    };
    Widget::enableDpadNavigation(true);
    key(Key::KEY_DPAD_DOWN);
    EXPECT_EQ(focused(), "b");
    EXPECT_EQ(log.back(), "a>b");
    Widget::enableDpadNavigation(false);
    key(Key::KEY_DPAD_LEFT);
    EXPECT_EQ(focused(), "b");
}

TEST_F(FocusTest, AFocusListenerMayDestroyTheWidgetThatGotFocus) {
    a->requestFocus();
    a->nextFocusedWidgetCallback = [this](Widget::FocusDirection) { return b; };
    Widget::enableDpadNavigation(true);
    listener->onFocusChanged = [this](Widget*, Widget* got) {
        if (got == b) b->removeFromParent();
    };
    key(Key::KEY_DPAD_RIGHT);
    EXPECT_EQ(h->getChildrenCount(), 2);
    EXPECT_EQ(Widget::getFocusNavigationController(), nullptr);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), nullptr);
    key(Key::KEY_DPAD_RIGHT);
}

}  // namespace
