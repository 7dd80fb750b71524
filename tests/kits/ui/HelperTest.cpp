// The widget helper (seeks, UTF-8 cuts, inset clamp, screen box, the
// layout pass switch), the three boxes and the class names the studio
// factory builds.
#include <gtest/gtest.h>

#include <string>

#include "GeometryMatch.h"
#include "UITestSupport.h"
#include "editor-support/studio/ObjectFactory.h"
#include "scene2d/Sprite.h"
#include "ui/Box.h"
#include "ui/Button.h"
#include "ui/Helper.h"
#include "ui/LayoutComponent.h"

using namespace cairn;
using namespace cairn::ui;

namespace {

class HelperTest : public uitest::UITest {};

TEST_F(HelperTest, SeeksByTagNameAndActionTag) {
    // layout (1) > button (2) > sprite "icon" (3); layout > node (4) > widget (5)
    Layout* layout = Layout::create();
    layout->setTag(1);
    Button* button = Button::create();
    button->setTag(2);
    button->setActionTag(20);
    button->setName("ok");
    Sprite* icon = Sprite::create();
    icon->setTag(3);
    icon->setName("icon");
    button->addChild(icon);
    layout->addChild(button);
    Node* plain = Node::create();
    plain->setTag(4);
    Widget* hidden = Widget::create();
    hidden->setTag(5);
    hidden->setName("hidden");
    plain->addChild(hidden);
    layout->addChild(plain);
    Node* scene = Node::create();
    scene->addChild(layout);

    // root is a Node rather than a Widget so that a row can start the search from the plain scene
    // node or from null.
    struct Case {
        Node* root;
        int tag;
        Node* want;
    };
    // Tag 3 is a sprite and tag 4 a plain node, so neither is returned as a widget. Tag 5 is a
    // widget, but it hangs below the plain node, and the search from layout does not get past
    // that. A plain node as the root is no obstacle: from scene the search still finds button.
    for (const Case& c :
         {Case{layout, 1, layout}, Case{layout, 2, button}, Case{layout, 3, nullptr}, Case{layout, 4, nullptr},
          Case{layout, 5, nullptr}, Case{scene, 2, button}, Case{nullptr, 1, nullptr}}) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(Helper::seekWidgetByTag(c.root, c.tag), c.want);
    }
    // The name search is wider than the tag search: it returns a sprite, and it goes through the
    // plain node to reach hidden. Names are compared with their case, so "Icon" finds nothing.
    EXPECT_EQ(Helper::seekWidgetByName(layout, "icon"), icon);
    EXPECT_EQ(Helper::seekWidgetByName(scene, "hidden"), hidden);
    EXPECT_EQ(Helper::seekWidgetByName(layout, "Icon"), nullptr);
    EXPECT_EQ(Helper::seekWidgetByName(nullptr, "icon"), nullptr);
    // The action tag is kept apart from the tag: button has tag 2 but answers to action tag 20.
    EXPECT_EQ(Helper::seekActionWidgetByActionTag(scene, 20), button);
    EXPECT_EQ(Helper::seekActionWidgetByActionTag(layout, 21), nullptr);
}

TEST(HelperText, SubStringCountsCharacters) {
    const std::string text = "a\xC3\xA9\xE6\x97\xA5z";  // a, e acute, an ideograph, z
    struct Case {
        size_t start;
        size_t length;
        std::string want;
    };
    // Start and length count characters, not bytes: the 4 characters take 1 + 2 + 3 + 1 = 7 bytes,
    // and start 1 with length 2 yields 5 of them. A length past the end is cut to what is left,
    // and a start at or past character 4 gives an empty string.
    for (const Case& c : {Case{1, 2, "\xC3\xA9\xE6\x97\xA5"}, Case{0, 1, "a"}, Case{3, 10, "z"}, Case{4, 1, ""},
                          Case{5, 1, ""}, Case{0, 0, ""}}) {
        SCOPED_TRACE(c.start);
        EXPECT_EQ(Helper::getSubStringOfUTF8String(text, c.start, c.length), c.want);
    }
    // The byte FF cannot occur in UTF-8. It spoils the whole result, even though the two
    // characters asked for come before it.
    EXPECT_EQ(Helper::getSubStringOfUTF8String("ab\xFF", 0, 2), "");  // not UTF-8
}

TEST(HelperInsets, RestrictsToTheTexture) {
    struct Case {
        Rect insets;
        Size texture;
        Rect want;
    };
    // Each axis is judged by itself. A width of 80 does not fit a texture 50 wide, so x moves to
    // the middle, 25, with width 1, while y 10 and height 80 stay. On a texture of size 0 even
    // that single pixel is dropped.
    for (const Case& c : {Case{Rect(10, 10, 80, 80), Size(50, 200), Rect(25, 10, 1, 80)},
                          Case{Rect(10, 10, 80, 80), Size(200, 50), Rect(10, 25, 80, 1)},
                          Case{Rect(10, 10, 80, 80), Size(100, 100), Rect(10, 10, 80, 80)},
                          Case{Rect(1, 1, 4, 4), Size(0, 0), Rect(0, 0, 0, 0)}}) {
        EXPECT_TRUE(uitest::same(Helper::restrictCapInsetRect(c.insets, c.texture), c.want));
    }
}

TEST_F(HelperTest, ScreenBoxOfAScaledView) {
    // A 128-pixel frame showing 64 points: two pixels a point.
    director->getOpenGLView()->setDesignResolutionSize(64, 64, ResolutionPolicy::STRETCH);
    // The expected box below is worked out from a 64 x 64 design size, so the test stops here if
    // the resolution change did not take.
    ASSERT_TRUE(uitest::same(director->getWinSize(), Size(64, 64)));
    Node* n = Node::create();
    n->setContentSize(Size(20, 10));
    // The node covers 10 to 30 across and 10 to 20 upwards. Screen y grows downwards, so its upper
    // edge, 20, gives the top of the screen box.
    n->setPosition(Vec2(10, 10));
    // Left 64 + (10 - 32) * 2, top 64 - (20 - 32) * 2, size doubled.
    EXPECT_TRUE(uitest::same(Helper::convertBoundingBoxToScreen(n), Rect(20, 88, 40, 20)));
    EXPECT_TRUE(uitest::same(Helper::convertBoundingBoxToScreen(nullptr), Rect::ZERO));
}

TEST_F(HelperTest, LayoutPassRefreshesDirectChildrenWhileActive) {
    Layout* parent = Layout::create();
    parent->setContentSize(Size(200, 100));
    Widget* child = Widget::create();
    child->ignoreContentAdaptWithSize(false);
    child->setContentSize(Size(10, 10));
    parent->addChild(child);
    LayoutComponent* c = LayoutComponent::bindLayoutComponent(child);
    c->setPercentWidthEnabled(true);
    c->setPercentWidth(0.5f);
    // The child is already 0.5 * 200 = 100 wide at this point. The new parent width reaches it
    // only through a layout pass, which makes the two passes below tell apart.
    parent->setContentSize(Size(400, 100));

    Helper::changeLayoutSystemActiveState(false);
    Helper::doLayout(parent);
    EXPECT_FLOAT_EQ(child->getContentSize().width, 100);
    // The switch is not tied to parent, so it has to be on again when the test ends. The check
    // above is an EXPECT, which lets the test get here even when it fails.
    Helper::changeLayoutSystemActiveState(true);
    Helper::doLayout(parent);
    EXPECT_FLOAT_EQ(child->getContentSize().width, 200);
}

TEST_F(HelperTest, BoxesFixTheirLayoutType) {
    HBox* h = HBox::create();
    EXPECT_EQ(h->getLayoutType(), Layout::Type::HORIZONTAL);
    EXPECT_TRUE(uitest::same(h->getContentSize(), Size::ZERO));
    VBox* v = VBox::create(Size(100, 50));
    EXPECT_EQ(v->getLayoutType(), Layout::Type::VERTICAL);
    EXPECT_TRUE(uitest::same(v->getContentSize(), Size(100, 50)));
    EXPECT_EQ(RelativeBox::create(Size(5, 5))->getLayoutType(), Layout::Type::RELATIVE);
}

// The name given to the factory and the description of the widget are separate columns because
// they can differ: "Text" builds a widget that describes itself as "Label".
TEST_F(HelperTest, StudioFactoryBuildsWidgetsByClassName) {
    struct Case {
        const char* name;
        const char* description;
    };
    for (const Case& c :
         {Case{"Layout", "Layout"}, Case{"Button", "Button"}, Case{"Text", "Label"}, Case{"TextAtlas", "TextAtlas"},
          Case{"TextBMFont", "TextBMFont"}, Case{"ImageView", "ImageView"}, Case{"CheckBox", "CheckBox"},
          Case{"RadioButton", "RadioButton"}, Case{"LoadingBar", "LoadingBar"}, Case{"Slider", "Slider"},
          Case{"ScrollView", "ScrollView"}, Case{"ListView", "ListView"}, Case{"PageView", "PageView"}, Case{"TextField", "TextField"}}) {
        SCOPED_TRACE(c.name);
        Ref* made = ObjectFactory::getInstance()->createObject(c.name);
        auto* w = dynamic_cast<Widget*>(made);
        // The cast gives null both for a name the factory cannot build and for an object that is
        // no widget. ASSERT ends the test before w is used.
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->getDescription(), c.description);
    }
    // Being a class of the ui kit is not enough: HBox can be created directly, yet the factory has
    // no entry for it.
    EXPECT_FALSE(ObjectFactory::getInstance()->isRegistered("HBox"));
    EXPECT_FALSE(ObjectFactory::getInstance()->isRegistered("RadioButtonGroup"));
}

}  // namespace
