// The nine-slice sprite: cap insets in untrimmed coordinates, nine-patch
// textures, the rendering types, the looks and the copy.
#include <gtest/gtest.h>

#include "UITestSupport.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "scene2d/SpriteFrame.h"
#include "ui/Scale9Sprite.h"

using namespace cairn;
using namespace cairn::ui;

namespace {

// Adds nothing to the shared UI fixture; gtest takes the suite's name from the class.
class Scale9SpriteTest : public uitest::UITest {};

// The tolerance is needed for thirds such as 64 / 3, which a float cannot hold exactly.
void expectRect(const Rect& got, float x, float y, float w, float h) {
    EXPECT_NEAR(got.origin.x, x, 1e-3f);
    EXPECT_NEAR(got.origin.y, y, 1e-3f);
    EXPECT_NEAR(got.size.width, w, 1e-3f);
    EXPECT_NEAR(got.size.height, h, 1e-3f);
}

// In both directions the two insets and the centre add up to the image, 90 x 30. An origin past
// the edge becomes 0 and a size past the edge becomes 1. For Rect(5, 40, 10, 100), y turns into 0
// and the height into 1, so the bottom inset is 30 - 0 - 1 = 29, and the right one is 90 - 5 - 10
// = 75.
TEST_F(Scale9SpriteTest, CapInsetsAreClampedIntoTheImage) {
    struct Case {
        Rect in;
        float left, top, right, bottom;
    };
    const Case cases[] = {
        {Rect::ZERO, 30, 10, 30, 10},          // thirds
        {Rect(200, 5, 10, 10), 0, 5, 80, 15},  // x past the width
        {Rect(5, 5, 500, 10), 5, 5, 84, 15},   // width past the width becomes 1
        {Rect(5, 40, 10, 100), 5, 0, 75, 29},  // the same vertically
        {Rect(10, 4, 20, 6), 10, 4, 60, 20},
    };
    Scale9Sprite* s = Scale9Sprite::create(fixture("panel90x30.png"));
    ASSERT_NE(s, nullptr);
    for (const Case& c : cases) {
        // One sprite serves all the cases, so this also shows that a new rectangle replaces the
        // former one completely.
        s->setCapInsets(c.in);
        EXPECT_FLOAT_EQ(s->getInsetLeft(), c.left);
        EXPECT_FLOAT_EQ(s->getInsetTop(), c.top);
        EXPECT_FLOAT_EQ(s->getInsetRight(), c.right);
        EXPECT_FLOAT_EQ(s->getInsetBottom(), c.bottom);
        expectRect(s->getCapInsets(), c.left, c.top, 90 - c.left - c.right, 30 - c.top - c.bottom);
    }
    EXPECT_EQ(s->getRenderMode(), Sprite::RenderMode::SLICE9);
    // The sprite draws itself: there is no inner sprite to fetch, and the getter returns the
    // object it is called on.
    EXPECT_EQ(s->getSprite(), s);
}

TEST_F(Scale9SpriteTest, EveryCreatorSlicesTheWholeImageIntoThirdsByDefault) {
    const std::string file = fixture("panel90x30.png");
    // Loading through the texture cache first gives the pointer that the sprite made from the same
    // path is later expected to share.
    Texture2D* texture = director->getTextureCache()->addImage(file);
    ASSERT_NE(texture, nullptr);
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(0, 0, 90, 30));
    Scale9Sprite* made[] = {
        Scale9Sprite::create(file),
        Scale9Sprite::create(file, Rect::ZERO),
        Scale9Sprite::create(file, Rect(0, 0, 90, 30), Rect::ZERO),
        Scale9Sprite::create(Rect::ZERO, file),
        Scale9Sprite::createWithSpriteFrame(frame),
        Scale9Sprite::createWithSpriteFrame(frame, Rect::ZERO),
    };
    for (Scale9Sprite* s : made) {
        ASSERT_NE(s, nullptr);
        expectRect(s->getCapInsets(), 30, 10, 30, 10);
        // The centre used for drawing equals the cap insets here only because nothing was trimmed
        // from the image; with a trimmed frame the two differ.
        expectRect(s->getCenterRect(), 30, 10, 30, 10);
        EXPECT_TRUE(s->isScale9Enabled());
    }
    // The new sprite keeps the texture and the original size and replaces only the insets: a
    // centre of 70 x 20 at (10, 5) leaves a border of 10 at the sides and 5 above and below.
    Scale9Sprite* resized = made[0]->resizableSpriteWithCapInsets(Rect(10, 5, 70, 20));
    ASSERT_NE(resized, nullptr);
    EXPECT_EQ(resized->getTexture(), texture);
    expectRect(resized->getCapInsets(), 10, 5, 70, 20);
    EXPECT_TRUE(resized->getOriginalSize().equals(Size(90, 30)));
}

TEST_F(Scale9SpriteTest, MissingImagesAndNullArgumentsFailWithoutHarm) {
    test::LogCapture logs;
    EXPECT_EQ(Scale9Sprite::create(fixture("missing.png")), nullptr);
    EXPECT_EQ(Scale9Sprite::create(Rect(1, 1, 2, 2), ""), nullptr);
    EXPECT_EQ(Scale9Sprite::createWithSpriteFrame(nullptr), nullptr);
    EXPECT_EQ(Scale9Sprite::createWithSpriteFrameName("no such frame"), nullptr);
    EXPECT_TRUE(logs.contains("Could not allocate Scale9Sprite()"));

    Scale9Sprite* s = Scale9Sprite::create(fixture("panel90x30.png"));
    ASSERT_NE(s, nullptr);
    // Updating with no sprite reports failure, whereas init() with no sprite, a few lines down,
    // succeeds and is a valid empty start.
    EXPECT_FALSE(s->updateWithSprite(nullptr, Rect(0, 0, 10, 10), false, Rect::ZERO));
    EXPECT_FALSE(s->updateWithSprite(nullptr, Rect(0, 0, 10, 10), false, Vec2::ZERO, Size(10, 10), Rect::ZERO));
    s->copyTo(nullptr);
    EXPECT_TRUE(s->init(nullptr, Rect::ZERO, false, Rect::ZERO));
    // Either result is accepted on its own. The check fails only if the call reports success while
    // the sprite has no texture.
    EXPECT_FALSE(s->initFromBatchNode(nullptr, Rect::ZERO, Rect::ZERO) && s->getTexture() == nullptr);
}

TEST_F(Scale9SpriteTest, TrimmedFramesShiftTheCentreByTrimAndOffset) {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(fixture("ui_sheet.plist"));
    // Untrimmed 60 x 40; the kept 30 x 20 sits 15 + 10 from the left and
    // 10 + 5 from the top of it.
    Scale9Sprite* s = Scale9Sprite::createWithSpriteFrameName("ui_trimmed.png", Rect(20, 10, 20, 20));
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->getOriginalSize().equals(Size(60, 40)));
    expectRect(s->getCapInsets(), 20, 10, 20, 20);
    // The insets stay in untrimmed coordinates, but the drawn centre is relative to the kept part,
    // which starts at (25, 15). The centre spans x 20 to 40 and y 10 to 30; shifted, that is -5 to
    // 15 both ways, and cutting off what lies below 0 leaves 0 to 15.
    expectRect(s->getCenterRect(), 0, 0, 15, 15);

    Scale9Sprite* r = Scale9Sprite::createWithSpriteFrameName("ui_rotated.png");
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->isTextureRectRotated());
    // These are thirds of 64 x 32, the size of the upright image, so insets are given as if the
    // frame had not been rotated in the sheet.
    expectRect(r->getCapInsets(), 64 / 3.0f, 32 / 3.0f, 64 / 3.0f, 32 / 3.0f);
}

TEST_F(Scale9SpriteTest, NinePatchTexturesGiveTheirInsetsOnce) {
    Scale9Sprite* s = Scale9Sprite::create(fixture("patch.9.png"));
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->isNinePatch());
    // The drawn area starts inside the texture, so the border that carries the patch marks is left
    // out, and the insets count from there.
    expectRect(s->getTextureRect(), 1.3f, 1.3f, 12, 12);
    expectRect(s->getCapInsets(), 5, 5, 4, 4);
    // The initialisers no longer take insets; the setter still does.
    EXPECT_TRUE(s->initWithFile(Rect(2, 2, 3, 3), fixture("patch.9.png")));
    expectRect(s->getCapInsets(), 5, 5, 4, 4);
    s->setCapInsets(Rect(2, 2, 3, 3));
    expectRect(s->getCapInsets(), 2, 2, 3, 3);
}

TEST_F(Scale9SpriteTest, SimpleModeKeepsInsetsUntilSlicingReturns) {
    Scale9Sprite* s = Scale9Sprite::create(fixture("panel90x30.png"));
    ASSERT_NE(s, nullptr);
    // In this mode the image is one quad. An inset set meanwhile is stored but must not switch
    // slicing back on.
    s->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
    EXPECT_EQ(s->getRenderMode(), Sprite::RenderMode::QUAD);
    s->setInsetLeft(12);
    EXPECT_FLOAT_EQ(s->getInsetLeft(), 12);
    EXPECT_EQ(s->getRenderMode(), Sprite::RenderMode::QUAD);
    s->setRenderingType(Scale9Sprite::RenderingType::SLICE);
    EXPECT_EQ(s->getRenderMode(), Sprite::RenderMode::SLICE9);
    // The left inset stored in simple mode now takes effect: the centre starts at 12 and is 90 -
    // 12 - 30 = 48 wide, as the right inset is still a third of the width. The vertical thirds are
    // untouched.
    expectRect(s->getCenterRect(), 12, 10, 48, 10);

    s->setScale9Enabled(false);
    EXPECT_FALSE(s->isScale9Enabled());
    // Scale9 and stretching are switched together, in both directions.
    EXPECT_FALSE(s->isStretchEnabled());
    s->setScale9Enabled(true);
    EXPECT_TRUE(s->isScale9Enabled());
    EXPECT_TRUE(s->isStretchEnabled());
}

TEST_F(Scale9SpriteTest, StateSelectsTheGreyProgramOnlyOnChange) {
    Scale9Sprite* s = Scale9Sprite::create(fixture("panel90x30.png"));
    ASSERT_NE(s, nullptr);
    s->setState(Scale9Sprite::State::GRAY);
    GLProgramState* grey = s->getGLProgramState();
    ASSERT_NE(grey, nullptr);
    // The programs are compared, not the state objects that wrap them.
    EXPECT_EQ(grey->getGLProgram(),
              GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_GRAYSCALE, s->getTexture())
                  ->getGLProgram());
    // Taking the program state away makes a second selection visible: had the repeated GRAY chosen
    // its program again, the state would no longer be null.
    s->setGLProgramState(nullptr);
    s->setState(Scale9Sprite::State::GRAY);  // unchanged: not selected again
    EXPECT_EQ(s->getGLProgramState(), nullptr);
    // A real change selects a program again, even though the state was removed in between.
    s->setState(Scale9Sprite::State::NORMAL);
    ASSERT_NE(s->getGLProgramState(), nullptr);
    EXPECT_EQ(s->getGLProgramState()->getGLProgram(),
              GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP,
                                                           s->getTexture())
                  ->getGLProgram());
}

TEST_F(Scale9SpriteTest, CopyToTakesFrameInsetsTypeAndTransform) {
    // The empty second argument stands for the whole image. The insets differ from the default
    // thirds, and the type set next differs from the default slicing, so a copy that merely kept
    // its own defaults would fail.
    Scale9Sprite* s = Scale9Sprite::create(fixture("panel90x30.png"), Rect::ZERO, Rect(10, 5, 20, 10));
    ASSERT_NE(s, nullptr);
    s->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
    s->setContentSize(Size(120, 40));
    s->setPosition(Vec2(7, 9));
    // Different factors per axis show up a copy that takes one for both.
    s->setScale(2, 3);
    s->setRotation(30);
    s->setColor(Color3B(10, 20, 30));
    s->setOpacity(99);
    Scale9Sprite* copy = Scale9Sprite::create();
    s->copyTo(copy);
    EXPECT_EQ(copy->getTexture(), s->getTexture());
    expectRect(copy->getCapInsets(), 10, 5, 20, 10);
    EXPECT_EQ(copy->getRenderingType(), Scale9Sprite::RenderingType::SIMPLE);
    EXPECT_TRUE(copy->getContentSize().equals(Size(120, 40)));
    EXPECT_EQ(copy->getPosition(), Vec2(7, 9));
    EXPECT_FLOAT_EQ(copy->getScaleX(), 2);
    EXPECT_FLOAT_EQ(copy->getScaleY(), 3);
    EXPECT_FLOAT_EQ(copy->getRotation(), 30);
    EXPECT_EQ(copy->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(copy->getOpacity(), 99);
    // The copied content size of 120 x 40 does not alter the original size, which still comes from
    // the image.
    EXPECT_TRUE(copy->getOriginalSize().equals(Size(90, 30)));
}

// The square's 8-pixel frame stays 8 pixels wide at every size; stretched
// as one quad it widens.
TEST_F(Scale9SpriteTest, SlicedSquareAtThreeSizesPicture) {
    Node* root = Node::create();
    const Size sizes[] = {Size(24, 24), Size(40, 60), Size(100, 30)};
    // Positions are centres, chosen so that the shapes do not overlap: the 100 x 30 one covers y
    // 29 to 59 and the plain one y 2 to 22.
    const Vec2 places[] = {Vec2(14, 110), Vec2(50, 96), Vec2(64, 44)};
    for (int i = 0; i < 3; ++i) {
        // The insets leave 40 - 8 - 24 = 8 pixels on every side. Even the smallest size, 24, keeps
        // 8 pixels for the centre between the two borders.
        Scale9Sprite* s = Scale9Sprite::create(fixture("square40.png"), Rect::ZERO, Rect(8, 8, 24, 24));
        ASSERT_NE(s, nullptr);
        s->setPreferredSize(sizes[i]);
        s->setPosition(places[i]);
        root->addChild(s);
    }
    Scale9Sprite* plain = Scale9Sprite::create(fixture("square40.png"));
    plain->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
    // As a single quad, the 40-pixel image is stretched by 100 / 40 = 2.5, which turns the 8-pixel
    // frame into 8 x 2.5 = 20.
    plain->setPreferredSize(Size(100, 20));
    plain->setPosition(Vec2(64, 12));
    root->addChild(plain);
    const test::Pixels p = render(root);
    // The 100 x 30 one: frame 8 wide at its left edge (x 14..21), white inside.
    EXPECT_TRUE(near(p, 17, 44, Color4B(255, 255, 0, 255)));
    // x = 24 lies just past the sliced frame but would still be yellow if that sprite were
    // stretched as one quad.
    EXPECT_TRUE(near(p, 24, 44, Color4B(255, 255, 255, 255)));
    // The plain one stretches the frame to 20 pixels (x 14..33).
    EXPECT_TRUE(near(p, 30, 12, Color4B(255, 255, 0, 255)));
    // The probes check single pixels; the stored picture covers the other sizes and corners.
    EXPECT_TRUE(test::matchesGolden("ui_scale9_sizes", p));
}

}  // namespace
