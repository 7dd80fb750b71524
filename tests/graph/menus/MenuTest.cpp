// Menus: one tracked touch through the GL view, the hit test, the layouts,
// and the looks of the item kinds.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "LayerTestSupport.h"
#include "scene2d/EventDispatcher.h"
#include "core/EventListenerTouch.h"
#include "core/ScriptSupport.h"
#include "view/GLView.h"
#include "menus/Menu.h"
#include "menus/MenuItem.h"
#include "scene2d/Sprite.h"

using namespace cairn;
using namespace cairn::layertest;

namespace {

// Checks menus from touch to look. Touches sent through the GL view reach the menu, its hit test
// picks an item, and NotingItem writes each step of the press to one static log that the tests
// compare with an expected sequence. Presses the menu refuses fall through to a second listener,
// which counts them. The layout tests call the align methods and compare child positions worked
// out by hand; the item tests look at scale, colour, children and rendered pixels. The log
// outlives a single test, so the touch fixture empties it in SetUp.
std::vector<std::string>& menuLog() {
    static std::vector<std::string> log;
    return log;
}

// Notes its press cycle as "<name> selected" / "unselected" / "activated".
class NotingItem : public MenuItem {
public:
    // The callback holds its own copy of the name, so it logs without reaching back into the item.
    // The item is returned autoreleased: it must go into a menu or be retained to outlive the
    // pool.
    static NotingItem* create(const std::string& name, float x, float y, float size = 20) {
        auto* item = new NotingItem();
        item->initWithCallback([name](Ref*) { menuLog().push_back(name + " callback"); });
        item->setName(name);
        item->setContentSize(Size(size, size));
        item->setPosition(x, y);
        item->autorelease();
        return item;
    }
    void selected() override {
        MenuItem::selected();
        menuLog().push_back(getName() + " selected");
    }
    void unselected() override {
        MenuItem::unselected();
        menuLog().push_back(getName() + " unselected");
    }
};

using Log = std::vector<std::string>;

// A 64 x 64 window: the menu's origin sits at its centre (32, 32).
class MenuTouchTest : public PixelSceneTest {
protected:
    void SetUp() override {
        PixelSceneTest::SetUp();
        menuLog().clear();
        // Window centres are x = 32 - 15 = 17 for a and 32 + 15 = 47 for b. At 20 wide, a covers 7
        // to 27 and b 37 to 57, so x = 32 lies in the gap between them.
        a = NotingItem::create("a", -15, 0);
        b = NotingItem::create("b", 15, 0);
        menu = Menu::createWithArray(Vector<MenuItem*>{a, b});
        holder = Node::create();
        holder->addChild(menu);
        // Below every scene-graph listener: sees what the menu refuses.
        fallback = EventListenerTouchOneByOne::create();
        fallback->onTouchBegan = [this](Touch*, Event*) {
            ++refused;
            return false;
        };
        // Priority 1 is asked after the menu, and the false return means the fallback never claims
        // a touch. One refused press therefore adds exactly one to the count, whatever moves and
        // lifts follow.
        director->getEventDispatcher()->addEventListenerWithFixedPriority(fallback, 1);
        render(holder);
    }
    void TearDown() override {
        // The listener's lambda captures the fixture, so it has to leave the dispatcher before the
        // fixture is destroyed.
        director->getEventDispatcher()->removeEventListener(fallback);
        PixelSceneTest::TearDown();
    }
    // (x, y) in GL coordinates; the view takes them from the top left.
    void touch(int phase, float x, float y, intptr_t id = 1) {
        // With a height of 64, y = 5 becomes 59 while y = 32 stays 32. Phase 0 begins, 1 moves and
        // 2 ends a touch; the id must stay the same through all three, as it is what tells one
        // finger from another.
        float ys = static_cast<float>(surfaceHeight()) - y;
        GLView* view = director->getOpenGLView();
        if (phase == 0) view->handleTouchesBegin(1, &id, &x, &ys);
        if (phase == 1) view->handleTouchesMove(1, &id, &x, &ys);
        if (phase == 2) view->handleTouchesEnd(1, &id, &x, &ys);
    }

    // Plain pointers without a reference: the scene graph keeps these nodes alive, so a test that
    // removes one must retain it first or stop using the pointer.
    NotingItem* a = nullptr;
    NotingItem* b = nullptr;
    Menu* menu = nullptr;
    Node* holder = nullptr;
    EventListenerTouchOneByOne* fallback = nullptr;
    int refused = 0;
};

// The item under the finger changes hands during the move: a is unselected before b is selected.
// On the lift b is unselected first and called back second, so a callback finds its item already
// released.
TEST_F(MenuTouchTest, LiftActivatesOnlyTheItemUnderTheFinger) {
    touch(0, 17, 32);  // on a
    touch(1, 47, 32);  // onto b
    touch(2, 47, 32);
    EXPECT_EQ(menuLog(), (Log{"a selected", "a unselected", "b selected", "b unselected", "b callback"}));
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);
    EXPECT_EQ(refused, 0);

    menuLog().clear();
    touch(0, 17, 32);
    // The move alone unselects a. The lift then finds no selected item and calls nothing back,
    // which is how a user cancels a press.
    touch(1, 32, 5);  // off every item
    touch(2, 32, 5);
    EXPECT_EQ(menuLog(), (Log{"a selected", "a unselected"}));
    EXPECT_FALSE(a->isSelected());
}

// The menu tracks one touch at a time, so finger 2 on b is passed on while finger 1 holds a.
// Lifting finger 2 leaves no trace in the log, and lifting finger 1 still completes the press on
// a.
TEST_F(MenuTouchTest, ASecondFingerIsNotClaimed) {
    touch(0, 17, 32, 1);
    touch(0, 47, 32, 2);
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(menuLog(), (Log{"a selected"}));
    touch(2, 47, 32, 2);
    touch(2, 17, 32, 1);
    EXPECT_EQ(menuLog(), (Log{"a selected", "a unselected", "a callback"}));
}

TEST_F(MenuTouchTest, DisabledMenusAndHiddenAncestorsClaimNothing) {
    menu->setEnabled(false);
    touch(0, 17, 32);
    touch(2, 17, 32);
    // Enabled again, so the second press can be refused only because the menu's parent is hidden.
    // Each of the two presses reaches the fallback once, which gives the count of 2.
    menu->setEnabled(true);
    holder->setVisible(false);
    frame();
    touch(0, 17, 32);
    touch(2, 17, 32);
    EXPECT_EQ(refused, 2);
    EXPECT_TRUE(menuLog().empty());
}

// Both items cover the same 20 x 20 area, so the order of the children alone decides, and the
// search stops at the first match.
TEST_F(MenuTouchTest, OverlappingItemsGoToTheFirstChild) {
    NotingItem* over = NotingItem::create("over", -15, 0);
    menu->addChild(over, 0);  // same z as a, after it in the list
    touch(0, 17, 32);
    touch(2, 17, 32);
    EXPECT_EQ(menuLog(), (Log{"a selected", "a unselected", "a callback"}));
}

TEST_F(MenuTouchTest, RemovingTheSelectedItemWhileTrackingActivatesNothing) {
    // Each path frees the item when nothing else holds it.
    menu->removeChild(a);
    // The lambdas capture the fixture and not the item, so each one reads the pointer a as it is
    // when called, which is the item made in that round.
    const std::vector<std::function<void()>> removals = {
        [this] { menu->removeChild(a); },
        [this] { a->removeFromParent(); },
        [this] { menu->removeAllChildren(); },
        [this] { menu->removeAllChildrenWithCleanup(false); },
    };
    for (size_t i = 0; i < removals.size(); ++i) {
        SCOPED_TRACE(i);
        menuLog().clear();
        a = NotingItem::create("a", -15, 0);
        menu->addChild(a);
        frame();
        touch(0, 17, 32);
        // From here on a may point to freed memory, so the rest of the round asks only the menu
        // and the log. The log ends at "a selected": a removed item gets neither an unselect nor a
        // callback, even though the finger is still inside its old area.
        removals[i]();
        EXPECT_EQ(menu->getSelectedItem(), nullptr);
        touch(1, 20, 32);
        touch(2, 20, 32);
        EXPECT_EQ(menuLog(), (Log{"a selected"}));
    }
}

TEST_F(MenuTouchTest, LeavingTheSceneWhileTrackingUnselects) {
    touch(0, 47, 32);
    // The extra reference keeps the menu alive once its parent lets go, so that its state can
    // still be read; the release at the end balances it.
    menu->retain();
    holder->removeChild(menu);
    EXPECT_EQ(menuLog(), (Log{"b selected", "b unselected"}));
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);
    menu->release();
}

// The native callback runs first and the script event second. An item made before the engine was
// set sends no event, and a disabled item does neither. The plain "lua tap" also shows that the
// event's value is null, since any other value would add " with value".
TEST_F(MenuTouchTest, ActivationSendsTheMenuClickEventToLuaItemsOnly) {
    struct Engine : sgtest::RecordingScriptEngine {
        int sendEvent(ScriptEvent* event) override {
            if (event->type == kMenuClickedEvent) {
                auto* data = static_cast<BasicScriptData*>(event->data);
                menuLog().push_back(static_cast<Node*>(data->nativeObject)->getName() + " tap" +
                                    (data->value ? " with value" : ""));
            }
            return 0;
        }
    };
    ScriptEngineManager::getInstance()->setScriptEngine(new Engine());
    // Made under a Lua engine, so a Lua object; a and b came before it.
    NotingItem* lua = NotingItem::create("lua", 0, 0);
    lua->activate();
    a->activate();
    lua->setEnabled(false);
    lua->activate();
    EXPECT_EQ(menuLog(), (Log{"lua callback", "lua tap", "a callback"}));
}

// ---- layouts (no drawing)

class MenuLayoutTest : public sgtest::SceneGraphTest {
protected:
    void SetUp() override {
        sgtest::SceneGraphTest::SetUp();
        useView(480, 320);
    }
    // The start position (1000, 1000) is one that no layout here produces, so a child still found
    // there was not placed.
    Menu* menuOf(int n, float w, float h) {
        Vector<MenuItem*> items;
        for (int i = 0; i < n; ++i) {
            MenuItem* item = MenuItem::create();
            item->setContentSize(Size(w, h));
            item->setPosition(1000, 1000);
            items.pushBack(item);
        }
        return Menu::createWithArray(items);
    }
    static Vec2 at(Menu* m, int i) { return m->getChildren().at(i)->getPosition(); }
};

TEST_F(MenuLayoutTest, VerticalAndHorizontalCentreTheStack) {
    Menu* m = menuOf(3, 40, 20);
    // Heights 3 x 20 plus two gaps of 5 make 70. From the top at 35 the first centre is 35 - 10 =
    // 25, and each further one lies 20 + 5 = 25 lower.
    m->alignItemsVertically();
    EXPECT_EQ(at(m, 0), Vec2(0, 25));
    EXPECT_EQ(at(m, 1), Vec2(0, 0));
    EXPECT_EQ(at(m, 2), Vec2(0, -25));
    // The layout must use the scaled width, 40 x 2 = 80. From the left edge at -90 the centres are
    // -90 + 20 = -70, then -40 + 40 = 0, then 50 + 20 = 70.
    m->getChildren().at(1)->setScaleX(2);
    m->alignItemsHorizontallyWithPadding(10);
    // widths 40, 80, 40 with padding 10: total 180
    EXPECT_EQ(at(m, 0), Vec2(-70, 0));
    EXPECT_EQ(at(m, 1), Vec2(0, 0));
    EXPECT_EQ(at(m, 2), Vec2(70, 0));
}

TEST_F(MenuLayoutTest, ColumnsAndRowsFollowTheirTwoPasses) {
    Menu* m = menuOf(3, 40, 30);
    // The counts are items per row. In a 480 wide view two items stand at 160 and 320 and one at
    // 240, less half the width: -80, 80 and 0. The total height is -5 + 35 + 35 = 65, and its half
    // counts as 32: 32 - 15 = 17, then 32 - 35 - 15 = -18.
    m->alignItemsInColumnsWithArray(ValueVector{Value(2), Value(1)});
    EXPECT_EQ(at(m, 0), Vec2(-80, 17));
    EXPECT_EQ(at(m, 1), Vec2(80, 17));
    EXPECT_EQ(at(m, 2), Vec2(0, -18));

    // Rows (2, 1) of 40 x 30: widths -10 + 50 + 50 = 90, x starts at -45;
    // column heights -5 + 35 + 35 = 65 and -5 + 35 = 30. Column 0 at
    // x = -45 + 20, y = 65 - 160 then 65 - 40 - 160; column 1 at
    // x = -45 + 45 + 20 and y = 30 - 160.
    m->alignItemsInRowsWithArray(ValueVector{Value(2), Value(1)});
    EXPECT_EQ(at(m, 0), Vec2(-25, -95));
    EXPECT_EQ(at(m, 1), Vec2(-25, -135));
    EXPECT_EQ(at(m, 2), Vec2(20, -130));
}

TEST_F(MenuLayoutTest, TooFewCountsPlaceOnlyTheCoveredChildren) {
    Menu* m = menuOf(3, 40, 30);
    m->alignItemsInColumnsWithArray(ValueVector{Value(1)});
    EXPECT_EQ(at(m, 0), Vec2(0, 0));  // one row of height 30: y = 15 - 15
    EXPECT_EQ(at(m, 1), Vec2(1000, 1000));
    EXPECT_EQ(at(m, 2), Vec2(1000, 1000));
    // A single column of two covers children 0 and 1, so child 2 keeps its start position. Empty
    // count lists then move nothing at all.
    m->alignItemsInRowsWithArray(ValueVector{Value(2)});
    EXPECT_EQ(at(m, 2), Vec2(1000, 1000));
    m->alignItemsInColumnsWithArray(ValueVector());
    m->alignItemsInRowsWithArray(ValueVector());
    EXPECT_EQ(at(m, 2), Vec2(1000, 1000));
}

// ---- item kinds

class MenuItemTest : public PixelSceneTest {};

TEST_F(MenuItemTest, LabelItemZoomsWhilePressedAndGreysWhenDisabled) {
    MenuItemFont* item = MenuItemFont::create("Go");
    EXPECT_EQ(item->getFontSizeObj(), 32);
    EXPECT_EQ(item->getFontNameObj(), "Marker Felt");
    EXPECT_GT(item->getContentSize().width, 0);
    // The zoom is an action, so the item goes into a scene where frame() can step it. Eight steps
    // of 1/60 s, about 0.13 s, are enough for it to finish.
    render(item);
    item->selected();
    for (int i = 0; i < 8; ++i) frame(1.0f / 60);
    EXPECT_FLOAT_EQ(item->getScale(), 1.2f);
    item->unselected();
    for (int i = 0; i < 8; ++i) frame(1.0f / 60);
    EXPECT_FLOAT_EQ(item->getScale(), 1.0f);
    item->selected();
    frame(1.0f / 60);
    // Activated one frame into the zoom, the item must drop the action and return to scale 1 at
    // once; otherwise the action would go on growing a label nobody presses.
    item->activate();
    EXPECT_FLOAT_EQ(item->getScale(), 1.0f);
    EXPECT_EQ(item->getActionByTag(MenuItemLabel::kZoomActionTag), nullptr);

    item->setColor(Color3B(10, 200, 30));
    item->setEnabled(false);
    // Grey replaces the colour while the item is disabled. The item remembers the colour set
    // before, and enabling it brings that back.
    EXPECT_EQ(item->getColor(), Color3B(126, 126, 126));
    item->selected();
    EXPECT_EQ(item->getActionByTag(MenuItemLabel::kZoomActionTag), nullptr) << "a disabled label does not zoom";
    item->setEnabled(true);
    EXPECT_EQ(item->getColor(), Color3B(10, 200, 30));
}

TEST_F(MenuItemTest, ToggleShowsTheNextItemBeforeItsCallback) {
    Vector<MenuItem*> subs{MenuItem::create(), MenuItem::create(), MenuItem::create()};
    std::vector<unsigned> seen;
    // Declared before it is assigned, because the callback captures it by reference and reads it
    // on each activation, after creation has returned.
    MenuItemToggle* toggle = nullptr;
    toggle = MenuItemToggle::createWithCallback([&](Ref*) { seen.push_back(toggle->getSelectedIndex()); }, subs);
    EXPECT_EQ(toggle->getSelectedItem(), subs.at(0));
    // The index moves on before the callback runs and wraps after the last of the three items: 1,
    // 2, 0. Only the current item is a child of the toggle, so the count stays 1.
    for (int i = 0; i < 3; ++i) toggle->activate();
    EXPECT_EQ(seen, (std::vector<unsigned>{1, 2, 0}));
    EXPECT_EQ(toggle->getChildrenCount(), 1);
    EXPECT_EQ(subs.at(0)->getParent(), toggle);

    // Out of range for three items, so the index stays 0.
    toggle->setSelectedIndex(7);
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    MenuItemToggle* empty = MenuItemToggle::create();
    empty->activate();
    empty->setSelectedIndex(3);
    EXPECT_EQ(empty->getSelectedItem(), nullptr);
    EXPECT_EQ(empty->getChildrenCount(), 0);

    // Two toggles holding each other forward a press once round, not forever.
    empty->addSubItem(toggle);
    toggle->addSubItem(empty);
    toggle->setSelectedIndex(3);
    empty->setSelectedIndex(0);  // refused as a child: it is an ancestor
    empty->selected();
    empty->unselected();
    empty->cleanup();
    EXPECT_FALSE(toggle->isSelected());
    // Emptying one list breaks the ring; as long as each toggle held the other, neither could be
    // freed.
    empty->setSubItems(Vector<MenuItem*>());
}

// The sprite has no texture image, so its tint alone decides the pixel colour that the test reads.
Sprite* square(const Color3B& colour) {
    Sprite* s = Sprite::create();
    s->setTextureRect(Rect(0, 0, 20, 20));
    s->setColor(colour);
    return s;
}

TEST_F(MenuItemTest, SpriteItemShowsTheImageOfItsState) {
    Sprite* normal = square(Color3B::RED);
    Sprite* pressed = square(Color3B::GREEN);
    MenuItemSprite* item = MenuItemSprite::create(normal, pressed);
    item->setPosition(32, 32);
    auto p = render(item);
    EXPECT_TRUE(near(p, 32, 32, Color4B(255, 0, 0, 255)));
    item->selected();
    EXPECT_TRUE(near(frame(), 32, 32, Color4B(0, 255, 0, 255)));
    item->unselected();
    item->setEnabled(false);
    EXPECT_TRUE(near(frame(), 32, 32, Color4B(255, 0, 0, 255))) << "no disabled image: the normal one stays";

    // The node a slot already holds is not added a second time.
    item->setSelectedImage(pressed);
    Sprite* off = square(Color3B::BLUE);
    item->setDisabledImage(off);
    item->setDisabledImage(off);
    // Normal, pressed and disabled image, one child each, although two of the slots were set
    // twice. The item is still disabled, so the blue image is the one that shows.
    EXPECT_EQ(item->getChildrenCount(), 3);
    EXPECT_TRUE(near(frame(), 32, 32, Color4B(0, 0, 255, 255)));
}

}  // namespace
