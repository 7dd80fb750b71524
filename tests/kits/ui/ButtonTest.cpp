// Buttons: the press types and the pressed zoom stepped at a fixed dt, the
// normal-look latch, the grey disabled look, the entry scale and the shake
// pulse, nine-slice mode, the title's fonts and ownership, clone, and the
// click sound that only buttons play.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "GeometryMatch.h"
#include "UITestSupport.h"
#include "scene2d/ActionManager.h"
#include "base/AutoreleasePool.h"
#include "core/UserDefault.h"
#include "platform/Bundle.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "text/Label.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Scale9Sprite.h"

using namespace cairn;
using namespace cairn::ui;

namespace {

// The title tests expect a real font behind this absolute path: TitleFonts wants kind 1 for it,
// while a name that cannot be found gives kind 0.
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class ButtonTest : public uitest::UITest {
protected:
    void SetUp() override {
        uitest::UITest::SetUp();
        // The instance goes before the data directory moves, so the next getInstance() starts from
        // this test's temporary directory instead of handing back settings an earlier test left in
        // memory.
        UserDefault::destroyInstance();
        os::setAppDataDirectory(_data.path());
        // The lambda holds this fixture's address, so TearDown has to put the previous player
        // back; otherwise a click in a later test would write into a destroyed object.
        previousPlayer = setClickSoundPlayer([this](const std::string& path) { sounds.push_back(path); });
        root = Node::create();
    }
    void TearDown() override {
        setClickSoundPlayer(previousPlayer);
        UserDefault::destroyInstance();
        uitest::UITest::TearDown();
    }
    // A button of the 48 x 24 normal face centred at (64, 64), on stage.
    Button* stage(const std::string& pressed = "", const std::string& disabled = "") {
        // An empty argument is passed on as an empty file name instead of going through fixture(),
        // so the button really has no image for that state. The clone test relies on this when it
        // expects the disabled file to be "".
        Button* b = Button::create(fixture("button_normal.png"), pressed.empty() ? "" : fixture(pressed),
                                   disabled.empty() ? "" : fixture(disabled));
        b->setPosition(Vec2(64, 64));
        root->addChild(b);
        render(root);
        return b;
    }
    // Steps the actions at 1/100 s: the first step of a new action only
    // starts it, as the scheduler's first tick does.
    void advance(float seconds) {
        ActionManager* am = director->getActionManager();
        // The zero step uses up the starting tick of a new action, so the 0.01 steps that follow
        // count in full. An action already running gains no time from it.
        am->update(0);
        // Adding 0.5 before the cast rounds to the nearest count: 0.05 s gives about 5.5 and so 5
        // steps. A bare cast would drop a step whenever the float product lands just under a whole
        // number.
        for (int i = 0; i < static_cast<int>(seconds * 100 + 0.5f); ++i) am->update(0.01f);
    }
    // The cache hands out one shared program for each name, so comparing pointers is enough to
    // tell which shader the node draws with.
    static bool isDark(Node* n) {
        return n->getGLProgram() == GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_DARK);
    }

    test::TempDir _data;
    ClickSoundPlayer previousPlayer;
    std::vector<std::string> sounds;
    // Tests that need a second scene assign a new node here; stage() then adds its button to that
    // node and renders it.
    Node* root = nullptr;
};

TEST_F(ButtonTest, PressTypesWithoutPressedImage) {
    struct Case {
        int type;
        float pressedScale;
        bool dark;
    };
    // Type 1 shrinks the button to 0.95, type 0 keeps the size and draws the face with the dark
    // program, and 5 stands for a value that does neither.
    for (const Case& c : {Case{1, 0.95f, false}, Case{0, 1.0f, true}, Case{5, 1.0f, false}}) {
        SCOPED_TRACE(c.type);
        // A fresh root for each case leaves a single button at (64, 64), so the touch cannot land
        // on the one from the case before.
        root = Node::create();
        Button* b = stage();
        b->setPressType(c.type);
        // The first argument is the touch phase: 0 presses and 2 releases.
        touch(0, 64, 64);
        advance(0.1f);
        EXPECT_NEAR(b->getScaleX(), c.pressedScale, 1e-4f);
        EXPECT_NEAR(b->getScaleY(), c.pressedScale, 1e-4f);
        EXPECT_EQ(isDark(b->getRendererNormal()), c.dark);
        touch(2, 64, 64);
        // After the release, type 1 does not go straight back from 0.95: it swings past the rest
        // scale to 1.05 at 0.05 s, and settles at 1.0 within the next 0.1 s.
        if (c.type == 1) {
            advance(0.05f);
            EXPECT_NEAR(b->getScaleX(), 1.05f, 1e-3f);
        }
        advance(0.1f);
        EXPECT_NEAR(b->getScaleX(), 1.0f, 1e-4f);
        EXPECT_FALSE(isDark(b->getRendererNormal()));
        EXPECT_TRUE(b->getRendererNormal()->isVisible());
    }
}

TEST_F(ButtonTest, PressedImageZoomsAndIgnoresThePressType) {
    Button* b = stage("button_pressed.png");
    b->setPressedActionEnabled(true);
    touch(0, 64, 64);
    EXPECT_FALSE(b->getRendererNormal()->isVisible());
    EXPECT_TRUE(b->getRendererClicked()->isVisible());
    advance(0.05f);
    EXPECT_NEAR(b->getRendererClicked()->getScaleX(), 1.1f, 1e-4f);
    // The press type is still the initial 1, which would shrink a button without a pressed image
    // to 0.95. With one, the zoom goes to the pressed picture and the widget's own scale stays
    // put.
    EXPECT_FLOAT_EQ(b->getScaleX(), 1.0f);
    touch(2, 64, 64);
    EXPECT_TRUE(b->getRendererNormal()->isVisible());
    EXPECT_FALSE(b->getRendererClicked()->isVisible());
    // No time is stepped between the release and this check, so the pressed picture's scale has to
    // be reset at once and not by an action.
    EXPECT_FLOAT_EQ(b->getRendererClicked()->getScaleX(), 1.0f);
}

TEST_F(ButtonTest, NormalLookRunsOncePerChange) {
    Button* b = stage();
    b->startShakeAction();
    // Leaving the normal look first makes the next setBright(true) a real change; without it that
    // call would find the button already normal and restart nothing.
    b->setBright(false);
    b->setBright(true);  // back to normal: the pulse starts over
    advance(0.6f);
    const float grown = b->getShakeRenderer()->getScaleX();
    EXPECT_GT(grown, 1.05f);
    b->setBright(true);  // already normal: nothing restarts
    advance(0.1f);
    // A pulse that had started over would still be near its starting scale after 0.1 s, so a value
    // above the one reached at 0.6 s shows that the old pulse ran on.
    EXPECT_GT(b->getShakeRenderer()->getScaleX(), grown);
    // A press pauses the pulse (scale 1, opaque) and the release restarts it.
    touch(0, 64, 64);
    EXPECT_FLOAT_EQ(b->getShakeRenderer()->getScaleX(), 1.0f);
    EXPECT_EQ(b->getShakeRenderer()->getOpacity(), 255);
    touch(2, 64, 64);
    // Exactly one action means the release started the pulse again without stacking a second one
    // on it.
    EXPECT_EQ(b->getShakeRenderer()->getNumberOfRunningActions(), 1);
}

TEST_F(ButtonTest, FreshButtonShowsItsNormalImage) {
    Button* b =
        Button::create(fixture("button_normal.png"), fixture("button_pressed.png"), fixture("button_disabled.png"));
    b->setPosition(Vec2(64, 64));
    root->addChild(b);
    const test::Pixels p = render(root);
    // The colour is read from the rendered centre, so this checks what is really drawn, while the
    // flags below only tell what the widget intends.
    EXPECT_TRUE(near(p, 64, 64, Color4B(40, 80, 200, 255)));
    EXPECT_FALSE(b->getRendererClicked()->isVisible());
    EXPECT_FALSE(b->getRendererDisabled()->isVisible());
}

TEST_F(ButtonTest, DisabledLooks) {
    Button* grey = stage();
    // Without a disabled image the normal picture stays visible and turns grey, so enabling the
    // button again has to undo the grey state as well.
    grey->setEnabled(false);
    EXPECT_EQ(grey->getRendererNormal()->getState(), Scale9Sprite::State::GRAY);
    EXPECT_TRUE(grey->getRendererNormal()->isVisible());
    grey->setEnabled(true);
    EXPECT_EQ(grey->getRendererNormal()->getState(), Scale9Sprite::State::NORMAL);

    root = Node::create();
    Button* own = stage("", "button_disabled.png");
    own->setEnabled(false);
    // With a disabled image of its own the button swaps pictures: the normal one is hidden but not
    // greyed, and the virtual renderer follows to the picture on show.
    EXPECT_EQ(own->getRendererNormal()->getState(), Scale9Sprite::State::NORMAL);
    EXPECT_FALSE(own->getRendererNormal()->isVisible());
    EXPECT_TRUE(own->getRendererDisabled()->isVisible());
    EXPECT_EQ(own->getVirtualRenderer(), own->getRendererDisabled());
}

TEST_F(ButtonTest, EntryScaleDrivesTheRestScaleAndThePulse) {
    Button* b = Button::create(fixture("button_normal.png"));
    // The scale is set before the button joins the tree and is rendered; that value is the one
    // reported as the entry scale, and the normal picture rests at it.
    b->setScale(0.8f);
    b->setPosition(Vec2(64, 64));
    root->addChild(b);
    render(root);
    EXPECT_FLOAT_EQ(b->getEntryScale().x, 0.8f);
    EXPECT_FLOAT_EQ(b->getRendererNormal()->getScaleX(), 0.8f);
    b->startShakeAction();
    ASSERT_NE(b->getShakeRenderer(), nullptr);
    EXPECT_EQ(b->getShakeRenderer()->getLocalZOrder(), -3);
    frame();  // the copy is fitted at the next draw
    // The copy sits in the middle of the 48 x 24 face: 48 / 2 = 24 and 24 / 2 = 12.
    EXPECT_EQ(b->getShakeRenderer()->getPosition(), Vec2(24, 12));
    advance(0.1f);
    // Early in the pulse the copy is still at the entry scale of 0.8. A further second on it has
    // grown to 1.0 and faded to opacity 0.
    EXPECT_NEAR(b->getShakeRenderer()->getScaleX(), 0.8f, 1e-4f);
    advance(1.0f);
    EXPECT_NEAR(b->getShakeRenderer()->getScaleX(), 1.0f, 1e-3f);
    EXPECT_EQ(b->getShakeRenderer()->getOpacity(), 0);
    b->createShakeRenderer();
    // The pointer is taken after createShakeRenderer(), so the check below is that
    // startShakeAction() reuses an existing copy and replaces its running action.
    Scale9Sprite* copy = b->getShakeRenderer();
    b->startShakeAction();  // one copy, one pulse
    EXPECT_EQ(b->getShakeRenderer(), copy);
    EXPECT_EQ(copy->getNumberOfRunningActions(), 1);
    b->stopShakeAction();
    // Stopping leaves the copy in place, opaque and visible, so isShakeActive() and not the copy's
    // visibility tells whether the pulse is on.
    EXPECT_EQ(b->getShakeRenderer()->getOpacity(), 255);
    EXPECT_TRUE(b->getShakeRenderer()->isVisible());
    EXPECT_FALSE(b->isShakeActive());
}

TEST_F(ButtonTest, NineSliceForcesSizeAdaptationOff) {
    Button* b = stage();
    ASSERT_TRUE(b->isIgnoreContentAdaptWithSize());
    b->setScale9Enabled(true);
    EXPECT_FALSE(b->isIgnoreContentAdaptWithSize());
    // While nine-slice mode is on, a request to ignore the content size has no effect; the flag
    // stays false until the mode is switched off.
    b->ignoreContentAdaptWithSize(true);
    EXPECT_FALSE(b->isIgnoreContentAdaptWithSize());
    b->setContentSize(Size(100, 40));
    frame();
    EXPECT_TRUE(uitest::same(b->getRendererNormal()->getPreferredSize(), Size(100, 40)));
    b->setScale9Enabled(false);
    // Leaving nine-slice mode turns the flag back on, so the 100 x 40 set above gives way to the
    // image's own 48 x 24.
    EXPECT_TRUE(b->isIgnoreContentAdaptWithSize());
    EXPECT_TRUE(uitest::same(b->getContentSize(), Size(48, 24)));
    // Insets wider than the 48 x 24 face collapse to its middle.
    b->setCapInsets(Rect(4, 4, 100, 16));
    EXPECT_TRUE(uitest::same(b->getCapInsetsNormalRenderer(), Rect(24, 4, 1, 16)));
}

TEST_F(ButtonTest, TitleFonts) {
    Button* b = Button::create();
    EXPECT_EQ(b->getTitleColor(), Color3B::WHITE);
    EXPECT_EQ(b->getTitleLabel(), nullptr);
    // An empty text on a button without a title creates no label, so getTitleLabel() stays null.
    b->setTitleText("");
    EXPECT_EQ(b->getTitleLabel(), nullptr);
    // The size is cut to a whole number, not rounded: 17.9 becomes 17.
    b->setTitleFontSize(17.9f);
    EXPECT_FLOAT_EQ(b->getTitleFontSize(), 17.0f);

    // A bitmap font is told by ".fnt" anywhere in the name, in any case.
    const std::string fnt = _data.path() + "/A.FNT";
    for (const char* name : {"text_lf.fnt", "block_page.png"}) {
        std::ifstream in(test::fixturePath(std::string("fonts/") + name), std::ios::binary);
        // Only the font description is renamed to upper case. The page image keeps its name,
        // because a .fnt file refers to its page by file name.
        std::ofstream out(_data.path() + "/" + (name[0] == 't' ? "A.FNT" : name), std::ios::binary);
        out << in.rdbuf();
    }
    struct Case {
        std::string name;
        int kind;
    };
    // Kind 0 is a name that could not be loaded, 1 a TrueType file and 2 a bitmap font.
    // "Missing.fnt" gives 0, so the extension alone does not decide, and the name is stored as
    // given even then.
    for (const Case& c : {Case{"NoSuchFont", 0}, Case{kDejaVu, 1}, Case{fnt, 2}, Case{"Missing.fnt", 0}}) {
        SCOPED_TRACE(c.name);
        b->setTitleFontName(c.name);
        EXPECT_EQ(b->getTitleFontKind(), c.kind);
        EXPECT_EQ(b->getTitleFontName(), c.name);
    }
    // The loop ended on a missing font, so a TrueType one is set again before the size is looked
    // up in the label's TTF configuration.
    b->setTitleFontName(kDejaVu);
    b->setTitleFontSize(20);
    EXPECT_FLOAT_EQ(b->getTitleRenderer()->getTTFConfig().fontSize, 20.0f);
}

TEST_F(ButtonTest, TitleCentresAndSizesAButtonWithoutImage) {
    Button* b = Button::create();
    b->setTitleFontName(kDejaVu);
    b->setTitleText("Go");
    const Size title = b->getTitleRenderer()->getContentSize();
    // With an empty title the size and position checks below could hold as 0 = 0 and prove
    // nothing.
    ASSERT_GT(title.width, 0);
    EXPECT_TRUE(uitest::same(b->getContentSize(), title));
    EXPECT_EQ(b->getTitleRenderer()->getPosition(), Vec2(title.width / 2, title.height / 2));
    b->setTitleColor(Color3B(10, 20, 30));
    EXPECT_EQ(b->getTitleColor(), Color3B(10, 20, 30));
}

TEST_F(ButtonTest, TitleLabelIsHeldWhileShown) {
    Button* b = Button::create();
    // This reference keeps the button alive when the pool is cleared below; the release() at the
    // end balances it.
    b->retain();
    Label* first = Label::create();
    Label* second = Label::create();
    first->retain();
    second->retain();
    b->setTitleLabel(first);
    EXPECT_EQ(b->getTitleLabel(), first);
    EXPECT_EQ(first->getParent(), b);
    b->setTitleLabel(nullptr);  // ignored
    EXPECT_EQ(b->getTitleLabel(), first);
    b->setTitleLabel(second);
    first->release();
    second->release();
    // Clearing the pool drops the references that create() left there, so the counts below show
    // real holders only.
    PoolManager::getInstance()->getCurrentPool()->clear();
    // The replaced title stays a protected child, held by that list alone;
    // the shown one is held by the list and by the button.
    EXPECT_EQ(first->getParent(), b);
    EXPECT_EQ(first->getReferenceCount(), 1u);
    EXPECT_EQ(second->getReferenceCount(), 2u);
    EXPECT_EQ(b->getTitleLabel()->getString(), "");
    b->setTitleText("ok");
    EXPECT_EQ(second->getString(), "ok");
    b->release();
}

TEST_F(ButtonTest, CloneCopiesImagesTitleAndPressAction) {
    Button* b = stage("button_pressed.png");
    b->setScale9Enabled(true);
    b->setCapInsets(Rect(4, 4, 40, 16));
    b->setTitleFontName(kDejaVu);
    b->setTitleText("Go");
    b->setTitleFontSize(14);
    b->setPressedActionEnabled(true);
    b->setZoomScale(0.3f);
    // A new button starts with press type 1, so 0 here lets the last check tell a copied value
    // from the initial one.
    b->setPressType(0);
    auto* c = dynamic_cast<Button*>(b->clone());
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->isScale9Enabled());
    EXPECT_EQ(c->getNormalFile().file, fixture("button_normal.png"));
    EXPECT_EQ(c->getPressedFile().file, fixture("button_pressed.png"));
    EXPECT_EQ(c->getDisabledFile().file, "");
    EXPECT_TRUE(uitest::same(c->getNormalTextureSize(), Size(48, 24)));
    EXPECT_TRUE(uitest::same(c->getCapInsetsNormalRenderer(), Rect(4, 4, 40, 16)));
    EXPECT_EQ(c->getTitleText(), "Go");
    EXPECT_EQ(c->getTitleFontName(), kDejaVu);
    EXPECT_FLOAT_EQ(c->getTitleFontSize(), 14.0f);
    EXPECT_TRUE(c->isPressedActionEnabled());
    EXPECT_FLOAT_EQ(c->getZoomScale(), 0.3f);
    EXPECT_EQ(c->getPressType(), 1);  // not copied
}

TEST_F(ButtonTest, ClickSoundIsForButtonsOnly) {
    Button* b = stage();
    ImageView* image = ImageView::create(fixture("square40.png"));
    image->setTouchEnabled(true);
    // The button covers y 52 to 76 (64 plus and minus 12), so the taps at y 20 reach the image and
    // not the button.
    image->setPosition(Vec2(64, 20));
    root->addChild(image);
    frame();

    touch(0, 64, 64);
    touch(2, 64, 64);
    touch(0, 64, 20);
    touch(2, 64, 20);
    EXPECT_EQ(sounds, std::vector<std::string>{"other/music/se_ui_btn_click.mp3"});

    sounds.clear();
    UserDefault::getInstance()->setBoolForKey("isPlayEffectMusic", false);
    touch(0, 64, 64);
    touch(2, 64, 64);
    EXPECT_TRUE(sounds.empty());
    // The setting is switched back on so that the silence that follows can only come from
    // disableSound().
    UserDefault::getInstance()->setBoolForKey("isPlayEffectMusic", true);
    b->disableSound();
    touch(0, 64, 64);
    touch(2, 64, 64);
    EXPECT_TRUE(sounds.empty());
}

}  // namespace
