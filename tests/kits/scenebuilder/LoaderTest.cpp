// The default loaders: one document per class, each property read back.
#include <gtest/gtest.h>

#include <string>

#include "DocumentTestSupport.h"
#include "extension/controls/ControlButton.h"
#include "extension/scroll-view/ScrollView.h"
#include "particles/ParticleSystemQuad.h"
#include "renderer/Texture2D.h"
#include "scene2d/Layer.h"
#include "menus/Menu.h"
#include "menus/MenuItem.h"
#include "scene2d/Sprite.h"
#include "scene2d/SpriteFrame.h"
#include "text/Label.h"
#include "ui/Scale9Sprite.h"

namespace cairn {
namespace buildertest {

class BuilderLoaders : public DocumentTest {};

// Covers the shared library as well as the one owned by the fixture. Registration of the duplicate
// goes to the fixture's library, so the shared one keeps its loaders for other tests.
TEST_F(BuilderLoaders, LibraryFindsLoadersByClassAndKeepsTheFirst) {
    NodeLoaderLibrary* shared = NodeLoaderLibrary::getInstance();
    ASSERT_EQ(shared, NodeLoaderLibrary::getInstance());
    for (const char* name : {"CCNode", "CCLayer", "CCLayerColor", "CCLayerGradient", "CCSprite", "CCLabelBMFont",
                             "CCLabelTTF", "CCScale9Sprite", "CCScrollView", "CCBFile", "CCMenu", "CCMenuItemImage",
                             "CCControlButton", "CCParticleSystemQuad"})
        EXPECT_NE(shared->getNodeLoader(name), nullptr) << name;
    // The name begins with that of a known class, so this fails if the lookup ever matches by
    // prefix.
    EXPECT_EQ(shared->getNodeLoader("CCNodeX"), nullptr);
    EXPECT_EQ(shared->getNodeLoader(nullptr), nullptr);
    NodeLoader* first = library->getNodeLoader("CCSprite");
    // A second loader for a name already taken is ignored and does not replace the first. To use a
    // different loader for a class, it has to be registered before the default one.
    library->registerNodeLoader("CCSprite", scenebuilder::NodeLoader::create());
    EXPECT_EQ(library->getNodeLoader("CCSprite"), first);
}

TEST_F(BuilderLoaders, Layers) {
    // The capture starts before the first load, so messages from all the documents below end up in
    // one log.
    test::LogCapture log;
    // The cast yields null both when the load fails and when the root has another class, so the
    // assertion after it covers the two.
    auto* layer = dynamic_cast<Layer*>(load("layer"));
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->isTouchEnabled());
    EXPECT_TRUE(layer->isAccelerometerEnabled());
    // The keyboard and mouse flags are read and silently dropped.
    EXPECT_TRUE(log.lines().empty());

    // Loaded after the check for an empty log, because this document does write a message;
    // swapping the two would break that check.
    auto* color = dynamic_cast<LayerColor*>(load("layer_color"));
    ASSERT_NE(color, nullptr);
    EXPECT_TRUE(color->getContentSize().equals(Size(64, 32)));
    EXPECT_EQ(color->getColor(), Color3B(255, 0, 0));
    EXPECT_EQ(color->getOpacity(), 128);
    EXPECT_EQ(color->getBlendFunc().src, 1u);
    EXPECT_EQ(color->getBlendFunc().dst, 0x303u);
    // An unknown property is reported by name and the load goes on, as the values checked above
    // show.
    EXPECT_TRUE(log.contains("Unexpected property: 'tint'!"));

    auto* gradient = dynamic_cast<LayerGradient*>(load("layer_gradient"));
    ASSERT_NE(gradient, nullptr);
    // The two ends have separate colors and opacities, and all four values differ, so a loader
    // that mixed up start and end would be caught.
    EXPECT_EQ(gradient->getStartColor(), Color3B(255, 0, 0));
    EXPECT_EQ(gradient->getEndColor(), Color3B(0, 0, 255));
    EXPECT_EQ(gradient->getStartOpacity(), 200);
    EXPECT_EQ(gradient->getEndOpacity(), 100);
    EXPECT_EQ(gradient->getVector(), Vec2(1, 0));
    EXPECT_EQ(gradient->getBlendFunc().src, 0x302u);

    auto* menu = dynamic_cast<Menu*>(load("menu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->getContentSize().equals(Size::ZERO));
}

// The root has three children in a fixed order: a sprite from a single image, one from a sheet,
// and one whose image is missing. The checks find them by index, so the document must keep that
// order.
TEST_F(BuilderLoaders, SpritesFromImagesAndSheets) {
    test::LogCapture log;
    Node* root = load("sprite");
    ASSERT_NE(root, nullptr);
    auto* red = dynamic_cast<Sprite*>(child(root, 0));
    ASSERT_NE(red, nullptr);
    ASSERT_NE(red->getSpriteFrame(), nullptr);
    // The frame starts at the origin and measures 8 by 8, unlike the sheet frame below, which
    // starts at x = 8.
    EXPECT_TRUE(red->getSpriteFrame()->getRect().equals(Rect(0, 0, 8, 8)));
    EXPECT_TRUE(red->isFlippedX());
    // Checked along with the X flag, so that swapped or merged flip flags would show.
    EXPECT_FALSE(red->isFlippedY());
    EXPECT_EQ(red->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(red->getOpacity(), 99);
    EXPECT_EQ(red->getBlendFunc().dst, 1u);
    auto* fromSheet = dynamic_cast<Sprite*>(child(root, 1));
    ASSERT_NE(fromSheet->getSpriteFrame(), nullptr);
    EXPECT_TRUE(fromSheet->getSpriteFrame()->getRect().equals(Rect(8, 0, 8, 8)));
    // The reader remembers each sheet it has loaded under the path written here, relative to the
    // search path.
    EXPECT_EQ(last->getLoadedSpriteSheets().count("images/sheet.plist"), 1u);
    // A missing image gives no frame and changes nothing.
    auto* missing = dynamic_cast<Sprite*>(child(root, 2));
    // The sprite itself still exists, so a missing image does not drop the node or stop the rest
    // of the document.
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->getContentSize().equals(Size::ZERO));
    EXPECT_TRUE(log.contains("Unexpected property: 'shade'!"));
}

TEST_F(BuilderLoaders, Labels) {
    auto* bm = dynamic_cast<Label*>(load("label_bmfont"));
    ASSERT_NE(bm, nullptr);
    EXPECT_EQ(bm->getBMFontFilePath(), "fonts/tiny.fnt");
    EXPECT_EQ(bm->getString(), "AA");
    EXPECT_EQ(bm->getColor(), Color3B(0, 255, 0));
    EXPECT_EQ(bm->getOpacity(), 200);

    // Raised only after the bitmap font label has loaded, so it applies to the system font label
    // alone. The base fixture sets it back to 1.
    CCBReader::setResolutionScale(2);
    // Opened here so that it holds only messages from the second document.
    test::LogCapture log;
    auto* ttf = dynamic_cast<Label*>(load("label_ttf"));
    ASSERT_NE(ttf, nullptr);
    EXPECT_EQ(ttf->getSystemFontName(), "DejaVu Sans");
    EXPECT_EQ(ttf->getString(), "Hi");
    // The size and the dimensions below are the values that result with a resolution scale of 2 in
    // force, so they need not equal the numbers stored in the document.
    EXPECT_FLOAT_EQ(ttf->getSystemFontSize(), 24);
    // Horizontal 1 then vertical 2; the stray vertical 9 changes nothing.
    EXPECT_EQ(ttf->getHorizontalAlignment(), TextHAlignment::CENTER);
    EXPECT_EQ(ttf->getVerticalAlignment(), TextVAlignment::BOTTOM);
    // The value out of range is named in the log and the alignment read before it stays, so a bad
    // number does not end the load.
    EXPECT_TRUE(log.contains("verticalAlignment 9 is not an alignment"));
    EXPECT_TRUE(ttf->getDimensions().equals(Size(80, 20)));
}

TEST_F(BuilderLoaders, NineSliceSpriteTakesItsPreferredSizeNotItsContentSize) {
    test::LogCapture log;
    auto* sprite = dynamic_cast<ui::Scale9Sprite*>(load("scale9"));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2::ZERO);
    EXPECT_NE(sprite->getSpriteFrame(), nullptr);
    // This is the preferred size. The size stored as the node's content size must not win,
    // whichever of the two is read last.
    EXPECT_TRUE(sprite->getContentSize().equals(Size(40, 30)));
    // Left and bottom are given different values, 2 and 5, so insets assigned to the wrong side
    // would be noticed.
    EXPECT_FLOAT_EQ(sprite->getInsetLeft(), 2);
    EXPECT_FLOAT_EQ(sprite->getInsetBottom(), 5);
    EXPECT_EQ(sprite->getColor(), Color3B(1, 2, 3));
    // An empty log means that the loader knows every property in the document, including one it
    // does not apply.
    EXPECT_TRUE(log.lines().empty());
}

// The container comes from a second document that is loaded while the first is being read, so this
// also covers nested loading.
TEST_F(BuilderLoaders, ScrollViewWithASubDocumentContainer) {
    auto* view = dynamic_cast<extension::ScrollView*>(load("scroll_view"));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->getViewSize().equals(Size(120, 80)));
    EXPECT_FALSE(view->isClippingToBounds());
    EXPECT_FALSE(view->isBounceable());
    ASSERT_NE(view->getContainer(), nullptr);
    // The container keeps its own size of 20 by 10 and is not stretched to the 120 by 80 of the
    // view.
    EXPECT_TRUE(view->getContainer()->getContentSize().equals(Size(20, 10)));
    // Both axes are checked, so a scale applied to only one of them would fail.
    EXPECT_FLOAT_EQ(view->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(view->getScaleY(), 1.5f);
    EXPECT_EQ(view->getDirection(), extension::ScrollView::Direction::VERTICAL);
}

// A frame that cannot be found leaves its slot empty, while the normal and selected images are
// still set. Code that uses the disabled image must therefore expect null.
TEST_F(BuilderLoaders, MenuItemImageSkipsMissingFrames) {
    Node* menu = load("menu");
    auto* item = dynamic_cast<MenuItemImage*>(child(menu, 0));
    ASSERT_NE(item, nullptr);
    EXPECT_NE(item->getNormalImage(), nullptr);
    EXPECT_NE(item->getSelectedImage(), nullptr);
    EXPECT_EQ(item->getDisabledImage(), nullptr);
    // The enabled flag is separate from the images: the item is disabled although it has no
    // disabled image.
    EXPECT_FALSE(item->isEnabled());
}

// Titles, fonts, colors and backgrounds are stored per control state, while the anchor, preferred
// size, zoom and selection belong to the button as a whole.
TEST_F(BuilderLoaders, ControlButtonByState) {
    using State = extension::Control::State;
    auto* button = dynamic_cast<extension::ControlButton*>(load("button"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getTitleForState(State::NORMAL), "On");
    // A different text from the normal state shows that the two titles are kept apart and that the
    // later one does not overwrite the earlier.
    EXPECT_EQ(button->getTitleForState(State::DISABLED), "Off");
    EXPECT_EQ(button->getTitleTTFForState(State::NORMAL), "DejaVu Sans");
    EXPECT_FLOAT_EQ(button->getTitleTTFSizeForState(State::NORMAL), 14);
    EXPECT_EQ(button->getTitleColorForState(State::HIGHLIGHTED), Color3B(9, 8, 7));
    EXPECT_EQ(button->getLabelAnchorPoint(), Vec2(0.25f, 0.5f));
    EXPECT_TRUE(button->getPreferredSize().equals(Size(50, 20)));
    EXPECT_FALSE(button->getZoomOnTouchDown());
    EXPECT_TRUE(button->isSelected());
    // Asserted first, because the next line calls through the pointer.
    ASSERT_NE(button->getBackgroundSpriteForState(State::NORMAL), nullptr);
    EXPECT_NE(button->getBackgroundSpriteForState(State::NORMAL)->getSpriteFrame(), nullptr);
}

// The two systems share all the settings checked in the loop and differ in their texture, which
// the end of the test looks at.
TEST_F(BuilderLoaders, ParticleSystemAndItsTexture) {
    test::LogCapture log;
    Node* root = load("particles");
    ASSERT_NE(root, nullptr);
    for (int i = 0; i < 2; ++i) {
        // Adds the index to any failure message, since both rounds run the same checks.
        SCOPED_TRACE(i);
        auto* system = dynamic_cast<ParticleSystemQuad*>(child(root, i));
        // A failed assertion leaves the whole test, so the casts after the loop are reached only
        // when both children have this class.
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->getEmitterMode(), ParticleSystem::Mode::GRAVITY);
        EXPECT_EQ(system->getPosVar(), Vec2(3, 4));
        EXPECT_EQ(system->getGravity(), Vec2(0, -10));
        EXPECT_FLOAT_EQ(system->getEmissionRate(), 25);
        EXPECT_FLOAT_EQ(system->getDuration(), -1);
        EXPECT_EQ(system->getTotalParticles(), 50);
        EXPECT_FLOAT_EQ(system->getLife(), 2);
        // The base value and its variance are separate properties, here 2 and 0.5, and must not
        // end up in each other's field.
        EXPECT_FLOAT_EQ(system->getLifeVar(), 0.5f);
        EXPECT_FLOAT_EQ(system->getSpeed(), 30);
        EXPECT_FLOAT_EQ(system->getStartSize(), 8);
        // Color parts are floats here, unlike the byte colors of the sprites and layers above.
        EXPECT_FLOAT_EQ(system->getStartColor().g, 0.5f);
        EXPECT_FLOAT_EQ(system->getStartColorVar().b, 0.25f);
    }
    // A texture that does not load: none, and no switch to additive
    // blending; one that loads: additive.
    auto* without = dynamic_cast<ParticleSystemQuad*>(child(root, 0));
    EXPECT_EQ(without->getTexture(), nullptr);
    // Blending is switched only once a texture has been set, so a failed image leaves the blend
    // mode as it was.
    EXPECT_FALSE(without->isBlendAdditive());
    auto* with = dynamic_cast<ParticleSystemQuad*>(child(root, 1));
    ASSERT_NE(with->getTexture(), nullptr);
    EXPECT_TRUE(with->isBlendAdditive());
}

}  // namespace buildertest
}  // namespace cairn
