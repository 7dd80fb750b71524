// Image views (loading, stretching, slicing, the texture rect, clone) and
// the reviewed picture of buttons, an outlined text and image views.
#include <gtest/gtest.h>

#include <string>

#include "GeometryMatch.h"
#include "UITestSupport.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Scale9Sprite.h"
#include "ui/Text.h"

using namespace cairn;
using namespace cairn::ui;

namespace {

// The two colours sampled from square40.png, a 40 x 40 picture with a yellow frame 8 pixels wide
// around a white middle.
const Color4B kYellow(255, 255, 0, 255);
const Color4B kWhite(255, 255, 255, 255);

class ImageViewTest : public uitest::UITest {};

TEST_F(ImageViewTest, LoadingTakesTheImageSize) {
    ImageView* v = ImageView::create();
    // An empty name is ignored. Here nothing is loaded yet, so size and name stay empty; further
    // down the same call leaves the loaded picture in place.
    v->loadTexture("");
    EXPECT_TRUE(uitest::same(v->getContentSize(), Size::ZERO));
    EXPECT_EQ(v->getTextureFileName(), "");
    v->loadTexture(fixture("square40.png"));
    EXPECT_TRUE(uitest::same(v->getContentSize(), Size(40, 40)));
    v->loadTexture("");
    EXPECT_EQ(v->getRenderFile().file, fixture("square40.png"));
    EXPECT_EQ(v->getDescription(), "ImageView");

    // A file that cannot be loaded keeps the old picture, but its name.
    v->loadTexture("no-such.png");
    EXPECT_EQ(v->getTextureFileName(), "no-such.png");
    // The name and the picture can therefore disagree after a failed load, so the file name is no
    // proof of what is on screen.
    EXPECT_TRUE(uitest::same(v->getVirtualRendererSize(), Size(40, 40)));
}

TEST_F(ImageViewTest, StretchesOrSlicesToItsSize) {
    struct Case {
        bool slice;
        Color4B at10;  // ten pixels in from the left edge, halfway up
    };
    for (const Case& c : {Case{false, kYellow}, Case{true, kWhite}}) {
        SCOPED_TRACE(c.slice);
        ImageView* v = ImageView::create(fixture("square40.png"));
        v->setScale9Enabled(c.slice);
        v->setCapInsets(Rect(8, 8, 24, 24));
        // Without this the unsliced view would keep following the 40 x 40 picture instead of the
        // size set next. The sliced one has already stopped following it, as
        // setScale9Enabled(true) turns that off.
        v->ignoreContentAdaptWithSize(false);
        v->setContentSize(Size(120, 60));
        v->setAnchorPoint(Vec2::ZERO);
        // With the anchor at zero the view covers x 4 to 124 and y 30 to 90, so each sample below
        // is this position plus an offset inside the view.
        v->setPosition(Vec2(4, 30));
        Node* root = Node::create();
        root->addChild(v);
        test::Pixels p = render(root);
        EXPECT_TRUE(uitest::same(v->getImageRenderer()->getPreferredSize(), Size(120, 60)));
        // The renderer sits in the middle of the view: half of 120 x 60.
        EXPECT_EQ(v->getImageRenderer()->getPosition(), Vec2(60, 30));
        // Stretched 3 x, the 8-pixel frame is 24 wide; sliced it keeps 8.
        EXPECT_TRUE(near(p, 4 + 10, 30 + 30, c.at10));
        EXPECT_TRUE(near(p, 4 + 2, 30 + 30, kYellow));
        EXPECT_TRUE(near(p, 4 + 60, 30 + 30, kWhite));
    }
}

TEST_F(ImageViewTest, NineSliceModeAndInsets) {
    ImageView* v = ImageView::create(fixture("square40.png"));
    ASSERT_TRUE(v->isIgnoreContentAdaptWithSize());
    v->setScale9Enabled(true);
    EXPECT_FALSE(v->isIgnoreContentAdaptWithSize());
    // While slicing is on, the request to follow the picture size is refused.
    v->ignoreContentAdaptWithSize(true);
    EXPECT_FALSE(v->isIgnoreContentAdaptWithSize());
    const Rect rect = v->getImageRenderer()->getTextureRect();
    // A texture rect is ignored while slicing; once slicing is off, the same call further down
    // takes effect.
    v->setTextureRect(Rect(0, 0, 10, 10));
    EXPECT_TRUE(uitest::same(v->getImageRenderer()->getTextureRect(), rect));
    // Insets 60 wide do not fit the 40-pixel picture, so x becomes 40 / 2 = 20 with width 1. The
    // height of 24 fits and keeps y 8.
    v->setCapInsets(Rect(8, 8, 60, 24));
    EXPECT_TRUE(uitest::same(v->getCapInsets(), Rect(20, 8, 1, 24)));
    v->setScale9Enabled(false);
    EXPECT_TRUE(v->isIgnoreContentAdaptWithSize());
    v->setTextureRect(Rect(0, 0, 10, 10));
    EXPECT_TRUE(uitest::same(v->getImageRenderer()->getTextureRect(), Rect(0, 0, 10, 10)));

    v->setScale9Enabled(true);
    v->setCapInsets(Rect(8, 8, 24, 24));
    auto* c = dynamic_cast<ImageView*>(v->clone());
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->isScale9Enabled());
    EXPECT_EQ(c->getTextureFileName(), fixture("square40.png"));
    EXPECT_TRUE(uitest::same(c->getCapInsets(), Rect(8, 8, 24, 24)));
    // The view and its renderer each report insets, so the clone is checked on both: a copy that
    // stopped at the view would be drawn with the wrong slices.
    EXPECT_TRUE(uitest::same(c->getImageRenderer()->getCapInsets(), Rect(8, 8, 24, 24)));
}

// 192 x 128: a row of buttons, an outlined text, a sliced and a stretched image.
class WidgetPictureTest : public uitest::UITest {
protected:
    int surfaceWidth() const override { return 192; }
};

TEST_F(WidgetPictureTest, ButtonsTextAndImages) {
    // The reference picture contains text drawn with this font, so the test needs the font file at
    // exactly this path.
    const char* const dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    Node* root = Node::create();
    // Places a button in the top row and adds it to root. The font is set only when there is a
    // title; the caller may still move or resize the button afterwards, as "Play" does.
    auto button = [&](float x, const std::string& title) {
        Button* b =
            Button::create(fixture("button_normal.png"), fixture("button_pressed.png"), fixture("button_disabled.png"));
        b->setPosition(Vec2(x, 108));
        if (!title.empty()) {
            b->setTitleFontName(dejavu);
            b->setTitleFontSize(12);
            b->setTitleText(title);
        }
        root->addChild(b);
        return b;
    };
    button(28, "");
    button(80, "");
    Button* disabled = button(132, "");
    disabled->setEnabled(false);
    Button* sliced = button(96, "Play");
    sliced->setScale9Enabled(true);
    sliced->setCapInsets(Rect(4, 4, 40, 16));
    sliced->setContentSize(Size(176, 28));
    sliced->setPosition(Vec2(96, 76));
    // No single pixel is sampled for this half-size button, so only the reference picture covers
    // its look.
    Button* grey = button(176, "");
    grey->loadTextureDisabled("");
    grey->setScale(0.5f);
    grey->setEnabled(false);

    Text* text = Text::create("Outline", dejavu, 18);
    text->enableOutline(Color4B(255, 0, 0, 255), 2);
    text->setPosition(Vec2(48, 44));
    root->addChild(text);

    ImageView* slicedImage = ImageView::create(fixture("square40.png"));
    // Slicing also stops the view from following its picture, so the size below holds. The
    // stretched view has to ask for that itself.
    slicedImage->setScale9Enabled(true);
    slicedImage->setCapInsets(Rect(8, 8, 24, 24));
    slicedImage->setContentSize(Size(80, 24));
    slicedImage->setPosition(Vec2(48, 14));
    root->addChild(slicedImage);
    ImageView* stretched = ImageView::create(fixture("square40.png"));
    stretched->ignoreContentAdaptWithSize(false);
    stretched->setContentSize(Size(80, 24));
    stretched->setPosition(Vec2(144, 14));
    root->addChild(stretched);

    render(root);
    // The scene has been rendered once before the touch. The frame taken next catches the button
    // at 80 in its pressed state, and the touch ends only after its pixels are in p.
    touch(0, 80, 108);  // held down for the picture
    test::Pixels p = frame();
    touch(3, 80, 108);
    // One sample each for the normal, pressed and disabled button, so a wrong state shows up by
    // itself before the whole picture is compared.
    EXPECT_TRUE(near(p, 28, 108, Color4B(40, 80, 200, 255)));
    EXPECT_TRUE(near(p, 80, 108, Color4B(20, 40, 120, 255)));
    EXPECT_TRUE(near(p, 132, 108, Color4B(110, 110, 110, 255)));
    EXPECT_TRUE(test::matchesGolden("ui_widgets_row", p));
}

}  // namespace
