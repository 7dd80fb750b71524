// The older label classes over one inner Label: content size kept equal to
// the child's, the font file stored by name, the shadow and stroke calls.
#include <gtest/gtest.h>

#include <string>

#include "TextTestSupport.h"
#include "text/LabelBMFont.h"
#include "text/LabelTTF.h"

namespace cairn {
namespace {

using spritetest::pixelIs;
using texttest::kBlockFont;

class LabelWrappersTest : public texttest::FontTest {
protected:
    // Room for a label centred at (100, 100).
    int surfaceWidth() const override { return 200; }
    int surfaceHeight() const override { return 200; }
};

TEST_F(LabelWrappersTest, BitmapFontByName) {
    EXPECT_EQ(LabelBMFont::create("x", "missing.fnt"), nullptr);

    LabelBMFont* label = LabelBMFont::create("ab", kBlockFont);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->getContentSize().equals(label->getInnerLabel()->getContentSize()));
    EXPECT_GT(label->getContentSize().width, 0);
    label->setString("abcd");
    EXPECT_TRUE(label->getContentSize().equals(label->getInnerLabel()->getContentSize()));
    EXPECT_EQ(label->getDescription(), "<LabelBMFont | Tag = -1, Label = 'abcd'>");
    EXPECT_EQ(label->getChildByTag(1), label->getLetter(1));

    // A file that cannot be used is remembered all the same.
    label->setFntFile("missing.fnt");
    EXPECT_EQ(label->getFntFile(), "missing.fnt");

    // The stored name again, with another offset: nothing happens.
    LabelBMFont* other = LabelBMFont::create("ab", kBlockFont);
    ASSERT_NE(other, nullptr);
    const Size before = other->getContentSize();
    other->setFntFile(kBlockFont, Vec2(4, 4));
    EXPECT_TRUE(other->getContentSize().equals(before));
    EXPECT_EQ(other->getFntFile(), kBlockFont);
}

TEST_F(LabelWrappersTest, BitmapFontDrawsCentredOnItsPosition) {
    LabelBMFont* label = LabelBMFont::create("a", kBlockFont);
    ASSERT_NE(label, nullptr);
    label->setColor(Color3B(255, 0, 0));
    label->setPosition(100, 100);
    const Size size = label->getContentSize();
    const test::Pixels p = render(label);
    // The block of the letter, from the inner label's bottom-left corner.
    const int x0 = static_cast<int>(100 - size.width / 2), y0 = static_cast<int>(100 - size.height / 2);
    auto at = [&](int x, int y) { return pixelIs(p, x, p.height - 1 - y, Color4B(255, 0, 0, 255)); };
    EXPECT_TRUE(at(x0 + 4, y0 + 10));
    EXPECT_TRUE(at(x0 + 2, y0 + 3));
    EXPECT_FALSE(at(x0 + 4, y0 + 10 - static_cast<int>(size.height)));
}

TEST_F(LabelWrappersTest, SystemFontShadowAndStroke) {
    LabelTTF* label = LabelTTF::create("hello", "arial", 20);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::CENTER);
    EXPECT_EQ(label->getFontSize(), 20);
    EXPECT_EQ(label->getFontName(), "arial");
    EXPECT_TRUE(label->getContentSize().equals(label->getRenderLabel()->getContentSize()));

    label->enableShadow(Size(3, -3), 0.5f, 2.9f);
    Label* inner = label->getRenderLabel();
    EXPECT_TRUE(inner->isShadowEnabled());
    EXPECT_EQ(static_cast<int>(inner->getShadowColor().a * 255 + 0.5f), 127);
    label->enableStroke(Color3B(0, 0, 255), 2);
    label->disableShadow();
    EXPECT_FALSE(inner->isShadowEnabled());
    EXPECT_EQ(inner->getLabelEffectType(), LabelEffect::NORMAL);

    // Opacities a script can pass do not wrap the colour's byte.
    label->enableShadow(Size(1, 1), 9.0f, -1);
    EXPECT_EQ(inner->getShadowColor().a, 1.0f);
    label->enableShadow(Size(1, 1), 0.0f / 0.0f, 1e30f);
    EXPECT_EQ(inner->getShadowColor().a, 0.0f);

    label->setFlippedX(true);
    EXPECT_EQ(inner->getScaleX(), -1);
    FontDefinition def = label->getTextDefinition();
    EXPECT_EQ(def._fontName, "arial");
    EXPECT_EQ(def._fontSize, 20);
}

}  // namespace
}  // namespace cairn
