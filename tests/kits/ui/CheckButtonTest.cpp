// The two-state buttons: the check box's taps and events, the looks of the
// five images, fitting and clone; the radio buttons and their group's
// exclusive selection, its event order and what outlives what.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "UITestSupport.h"
#include "core/UserDefault.h"
#include "platform/Bundle.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "scene2d/Sprite.h"
#include "ui/CheckBox.h"
#include "ui/LoadingBar.h"
#include "ui/RadioButton.h"
#include "ui/Slider.h"

using namespace cairn;
using namespace cairn::ui;

namespace {

using Log = std::vector<std::string>;

// The listeners set up by makeBox and makeRadio all append to the one log, so a test can compare
// the order of calls across listeners and widgets, not just whether each was called.
class CheckButtonTest : public uitest::UITest {
protected:
    void SetUp() override {
        uitest::UITest::SetUp();
        UserDefault::destroyInstance();
        os::setAppDataDirectory(_data.path());
        root = Node::create();
    }
    void TearDown() override {
        UserDefault::destroyInstance();
        uitest::UITest::TearDown();
    }
    std::string box() const { return fixture("box30.png"); }
    std::string cross() const { return fixture("cross30.png"); }

    CheckBox* makeBox(const Vec2& pos) {
        CheckBox* b = CheckBox::create(box(), cross());
        b->setPosition(pos);
        // Only the end of a touch is logged, so a press, a move or a cancel leaves no entry of its
        // own.
        b->addTouchEventListener([this](Ref*, Widget::TouchEventType t) {
            if (t == Widget::TouchEventType::ENDED) log.push_back("ended");
        });
        // The state is read inside the callback, which dates the toggle: a tap on an unselected
        // box logs "click off", so the click callback runs before the selection changes.
        b->addClickEventListener([this](Ref* sender) {
            log.push_back(static_cast<CheckBox*>(sender)->isSelected() ? "click on" : "click off");
        });
        // The number is 0 when the box becomes selected and 1 when it becomes unselected; the
        // studio listener below is given the same number.
        b->addEventListener(
            [this](Ref*, CheckBox::EventType t) { log.push_back("event " + std::to_string(static_cast<int>(t))); });
        b->addCCSEventListener([this](Ref*, int t) { log.push_back("studio " + std::to_string(t)); });
        root->addChild(b);
        return b;
    }
    // The name is captured by value because the listeners outlive this call. It only labels log
    // lines; the node's own name is not set here.
    RadioButton* makeRadio(const std::string& name, const Vec2& pos) {
        RadioButton* b = RadioButton::create(box(), cross());
        b->setPosition(pos);
        b->addClickEventListener([this, name](Ref*) { log.push_back(name + " click"); });
        b->addEventListener([this, name](RadioButton*, RadioButton::EventType t) {
            log.push_back(name + (t == RadioButton::EventType::SELECTED ? " SELECTED" : " UNSELECTED"));
        });
        root->addChild(b);
        return b;
    }
    void tap(const Vec2& at) {
        touch(0, at.x, at.y);
        touch(2, at.x, at.y);
    }
    // Programs are compared by pointer with what named() returns, which works because the cache
    // shares one program for each name.
    static GLProgram* program(Sprite* s) { return s->getGLProgramState()->getGLProgram(); }
    static GLProgram* named(const char* name) { return GLProgramCache::getInstance()->getGLProgram(name); }

    test::TempDir _data;
    Node* root = nullptr;
    Log log;
};

// ---- check box --------------------------------------------------------------

struct TouchStep {
    // 0 is the press, 1 a move, 2 the release and 3 a cancel.
    int phase;
    Vec2 at;
};

struct CheckBoxCase {
    const char* name;
    std::vector<TouchStep> steps;
    Log expected;
    bool selectedAfter;
};

TEST_F(CheckButtonTest, CheckBoxTapsToggleAfterTheClickCallbacks) {
    const Vec2 in(64, 64), out(120, 120);
    // The first case, traced from an unselected box: the touch listener logs "ended", the click
    // listener still sees "off", then the box toggles and reports 0 to both remaining listeners.
    // Releasing outside or cancelling logs nothing and changes nothing.
    const CheckBoxCase cases[] = {
        {"tap", {{0, in}, {2, in}}, {"ended", "click off", "event 0", "studio 0"}, true},
        {"two taps",
         {{0, in}, {2, in}, {0, in}, {2, in}},
         {"ended", "click off", "event 0", "studio 0", "ended", "click on", "event 1", "studio 1"},
         false},
        {"ends outside", {{0, in}, {1, out}, {2, out}}, {}, false},
        {"cancelled", {{0, in}, {3, in}}, {}, false},
    };
    CheckBox* b = makeBox(Vec2(64, 64));
    render(root);
    for (const CheckBoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one box and some leave it selected, so each starts from off. The log is
        // cleared after this, not before, so that the reset cannot show up in it.
        b->setSelected(false);
        log.clear();
        for (const TouchStep& s : c.steps) touch(s.phase, s.at.x, s.at.y);
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(b->isSelected(), c.selectedAfter);
        EXPECT_EQ(b->getRendererFrontCross()->isVisible(), c.selectedAfter);
    }
    log.clear();
    // Selecting from code updates the cross at once but calls no listener; only a tap does.
    b->setSelected(true);
    EXPECT_TRUE(b->getRendererFrontCross()->isVisible());
    EXPECT_TRUE(log.empty());
}

TEST_F(CheckButtonTest, CheckBoxDroppedByItsClickCallbackIsSafe) {
    CheckBox* b = makeBox(Vec2(64, 64));
    // This replaces the click listener from makeBox, which is why the log below has no "click"
    // entry.
    b->addClickEventListener([b](Ref*) { b->removeFromParent(); });
    render(root);
    tap(Vec2(64, 64));
    // The box loses its parent, and with it the root's reference, in the middle of its own tap. It
    // has to stay alive until the toggle and both later events are done.
    EXPECT_EQ(log, (Log{"ended", "event 0", "studio 0"}));
}

TEST_F(CheckButtonTest, PressedAndDisabledLooks) {
    CheckBox* plain = makeBox(Vec2(30, 64));
    CheckBox* withSelected = makeBox(Vec2(90, 64));
    withSelected->loadTextureBackGroundSelected(fixture("square40.png"));
    render(root);

    touch(0, 30, 64);
    // Without a picture for the pressed background, the press is shown by zooming the background
    // and the cross together to 1.1.
    EXPECT_FLOAT_EQ(plain->getRendererBackground()->getScaleX(), 1.1f);
    EXPECT_FLOAT_EQ(plain->getRendererFrontCross()->getScaleY(), 1.1f);
    touch(2, 30, 64);
    EXPECT_FLOAT_EQ(plain->getRendererBackground()->getScaleX(), 1.0f);

    touch(0, 90, 64);
    // With such a picture the press swaps the two backgrounds, and the scale stays at 1.0.
    EXPECT_FALSE(withSelected->getRendererBackground()->isVisible());
    EXPECT_TRUE(withSelected->getRendererBackgroundSelected()->isVisible());
    EXPECT_FLOAT_EQ(withSelected->getRendererBackground()->getScaleX(), 1.0f);
    // A cancel also brings the normal background back, not just a release.
    touch(3, 90, 64);
    EXPECT_TRUE(withSelected->getRendererBackground()->isVisible());

    // One disabled image of two: the normal pictures go grey.
    plain->loadTextureBackGroundDisabled(fixture("square40.png"));
    plain->setSelected(true);
    plain->setEnabled(false);
    GLProgram* grey = named(GLProgram::SHADER_NAME_POSITION_GRAYSCALE);
    EXPECT_EQ(program(plain->getRendererBackground()), grey);
    EXPECT_EQ(program(plain->getRendererFrontCross()), grey);
    EXPECT_TRUE(plain->getRendererBackground()->isVisible());
    EXPECT_FALSE(plain->getRendererBackgroundDisabled()->isVisible());
    plain->setEnabled(true);
    EXPECT_EQ(program(plain->getRendererBackground()), named(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));

    // Both: the disabled pictures, the cross only when selected.
    withSelected->loadTextureBackGroundDisabled(fixture("square40.png"));
    withSelected->loadTextureFrontCrossDisabled(fixture("cross30.png"));
    withSelected->setEnabled(false);
    EXPECT_FALSE(withSelected->getRendererBackground()->isVisible());
    EXPECT_TRUE(withSelected->getRendererBackgroundDisabled()->isVisible());
    EXPECT_FALSE(withSelected->getRendererFrontCrossDisabled()->isVisible());
    // The selection changes while the box is enabled, and disabling it again then has to pick the
    // look that goes with the new selection.
    withSelected->setEnabled(true);
    withSelected->setSelected(true);
    withSelected->setEnabled(false);
    EXPECT_TRUE(withSelected->getRendererFrontCrossDisabled()->isVisible());
    EXPECT_FALSE(withSelected->getRendererFrontCross()->isVisible());
}

TEST_F(CheckButtonTest, FittedBackgroundScaleCarriesIntoTheLooksAndTheClone) {
    CheckBox* b = makeBox(Vec2(64, 64));
    b->ignoreContentAdaptWithSize(false);
    b->setContentSize(Size(60, 60));
    b->setSelected(true);
    render(root);
    // The size 60 is twice the picture's own 30, so the fitted scale is 60 / 30 = 2.0, and the
    // centre lies at 60 / 2 = 30.
    EXPECT_FLOAT_EQ(b->getRendererBackground()->getScaleX(), 2.0f);
    EXPECT_EQ(b->getRendererBackground()->getPosition(), Vec2(30, 30));
    // A round trip through the disabled look must come back to the fitted 2.0; resetting the scale
    // to a plain 1.0 would shrink the pictures.
    b->setEnabled(false);
    b->setEnabled(true);
    EXPECT_FLOAT_EQ(b->getRendererFrontCross()->getScaleX(), 2.0f);
    touch(0, 64, 64);
    // The press adds 0.1 to the fitted scale, 2.0 + 0.1 = 2.1, where multiplying by 1.1 would give
    // 2.2.
    EXPECT_FLOAT_EQ(b->getRendererFrontCross()->getScaleY(), 2.1f);
    // Cancelling instead of releasing ends the press without a toggle, so the box is still
    // selected when it is cloned.
    touch(3, 64, 64);

    auto* copy = dynamic_cast<CheckBox*>(b->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isSelected());
    EXPECT_EQ(copy->getRendererBackground()->getTexture(), b->getRendererBackground()->getTexture());
    EXPECT_EQ(copy->getRendererFrontCross()->getTexture(), b->getRendererFrontCross()->getTexture());
    // The clone takes over the textures but not the file name, so its file info is empty although
    // it shows the same picture as the model.
    EXPECT_EQ(copy->getBackNormalFile().file, "");
    EXPECT_EQ(b->getBackNormalFile().file, box());
    // The clone keeps the model's listeners.
    log.clear();
    copy->setPosition(Vec2(64, 64));
    root->addChild(copy);
    // The model stood at the same point, so it has to go for the tap to reach the clone.
    b->removeFromParent();
    frame();
    tap(Vec2(64, 64));
    // The clone was selected when tapped, so its click listener sees "on" and the toggle reports
    // 1, unselected.
    EXPECT_EQ(log, (Log{"ended", "click on", "event 1", "studio 1"}));
}

// The widgets with sprites of their own load an image one way: a frame name
// the cache does not know loads nothing, so the sprite keeps the picture it
// had (drawable) and says which name it missed.
TEST_F(CheckButtonTest, UnknownSpriteFrameLoadsNothing) {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(fixture("ui_sheet.plist"));
    const auto plist = Widget::TextureResType::PLIST;
    CheckBox* box = makeBox(Vec2(64, 64));
    Slider* slider = Slider::create();
    root->addChild(slider);
    struct Case {
        const char* what;
        std::function<void(const std::string&)> load;
        std::function<Sprite*()> renderer;
        std::function<RenderFileInfo()> file;
    };
    const Case cases[] = {
        {"check box background", [&](const std::string& n) { box->loadTextureBackGround(n, plist); },
         [&] { return box->getRendererBackground(); }, [&] { return box->getBackNormalFile(); }},
        {"check box cross", [&](const std::string& n) { box->loadTextureFrontCross(n, plist); },
         [&] { return box->getRendererFrontCross(); }, [&] { return box->getCrossNormalFile(); }},
        {"slider ball", [&](const std::string& n) { slider->loadSlidBallTextureNormal(n, plist); },
         [&] { return slider->getSlidBallNormalRenderer(); }, [&] { return slider->getBallNormalFile(); }},
    };
    for (const Case& c : cases) {
        // A known frame comes first so that there is a picture to keep; its 60 x 40 size is what
        // the failed load must leave unchanged.
        c.load("ui_trimmed.png");
        SpriteFrame* known = c.renderer()->getSpriteFrame();
        ASSERT_TRUE(c.renderer()->getContentSize().equals(Size(60, 40))) << c.what;
        // The capture starts after the good load, so the single line expected below belongs to the
        // miss alone.
        test::LogCapture logged;
        c.load("no such frame");
        EXPECT_EQ(logged.lines().size(), 1u) << c.what;
        EXPECT_TRUE(logged.contains("no such frame")) << c.what;
        EXPECT_EQ(c.renderer()->getSpriteFrame(), known) << c.what;
        EXPECT_TRUE(c.renderer()->getContentSize().equals(Size(60, 40))) << c.what;
        // The file info takes the missed name even though the old picture stays, so after a failed
        // load the two no longer agree.
        EXPECT_EQ(c.file().type, 1) << c.what;
        EXPECT_EQ(c.file().file, "no such frame") << c.what;
    }
    EXPECT_TRUE(box->getContentSize().equals(Size(60, 40)));
    render(root);

    // The check buttons pass an empty name on to the sprite, which ignores it.
    test::LogCapture logged;
    SpriteFrame* cross = box->getRendererFrontCross()->getSpriteFrame();
    box->loadTextureFrontCross("", plist);
    EXPECT_EQ(box->getRendererFrontCross()->getSpriteFrame(), cross);
    EXPECT_TRUE(logged.lines().empty());
}

// Off, on, and disabled while on: blue, the green cross, grey without it.
TEST_F(CheckButtonTest, CheckBoxesPicture) {
    makeBox(Vec2(24, 64));
    makeBox(Vec2(64, 64))->setSelected(true);
    CheckBox* disabled = makeBox(Vec2(104, 64));
    // The box is selected first, so the grey look has to cover the cross as well as the
    // background.
    disabled->setSelected(true);
    disabled->setEnabled(false);
    const test::Pixels p = render(root);
    EXPECT_TRUE(near(p, 24, 64, Color4B(0, 0, 255, 255)));
    EXPECT_TRUE(near(p, 64, 64, Color4B(0, 255, 0, 255)));
    // At 11 pixels from the centre the blue background shows past the cross. At 14 it is white,
    // still inside the box, which reaches 30 / 2 = 15 from its centre.
    EXPECT_TRUE(near(p, 64, 53, Color4B(0, 0, 255, 255)));
    EXPECT_TRUE(near(p, 64, 50, Color4B(255, 255, 255, 255)));
    const Color4B grey = at(p, 104, 64);
    // Equal channels are what makes it grey; the limit below also asks for a dark shade.
    EXPECT_EQ(grey.r, grey.g);
    EXPECT_EQ(grey.g, grey.b);
    EXPECT_LT(grey.r, 128);
    EXPECT_TRUE(test::matchesGolden("ui_check_boxes", p));
}

// ---- radio buttons ------------------------------------------------------------

class RadioGroupTest : public CheckButtonTest {
protected:
    void SetUp() override {
        CheckButtonTest::SetUp();
        group = RadioButtonGroup::create();
        root->addChild(group);
        group->addEventListener([this](RadioButton* b, int index, RadioButtonGroup::EventType) {
            log.push_back("group " + b->getName() + " " + std::to_string(index));
        });
        const char* names[] = {"a", "b", "c"};
        for (int i = 0; i < 3; ++i) {
            buttons[i] = makeRadio(names[i], Vec2(20.0f + 40 * i, 64));
            // The group's listener prints getName(), so the node needs the name too; makeRadio
            // only puts it into the log texts.
            buttons[i]->setName(names[i]);
            // The buttons are children of the root; the group merely lists them. Removing the
            // group from the tree therefore does not take the buttons along.
            group->addRadioButton(buttons[i]);
        }
        render(root);
    }
    // This has to match the positions in SetUp: x is 20, 60 and 100, far enough apart for the 30
    // wide boxes not to overlap.
    static Vec2 at(int i) { return Vec2(20.0f + 40 * i, 64); }
    std::vector<bool> selection() const {
        return {buttons[0]->isSelected(), buttons[1]->isSelected(), buttons[2]->isSelected()};
    }
    RadioButtonGroup* group = nullptr;
    RadioButton* buttons[3] = {};
};

TEST_F(RadioGroupTest, TapsAndSelectionCallsInOrder) {
    EXPECT_TRUE(log.empty());  // the first one added is selected silently
    EXPECT_EQ(selection(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(group->getSelectedButtonIndex(), 0);

    struct Step {
        const char* name;
        std::function<void()> act;
        Log expected;
        int selectedAfter;
    };
    // The steps run as one sequence, each starting from the selection the step before left, so
    // moving or dropping one changes what the others should log.
    const Step steps[] = {
        {"tap the second", [&] { tap(at(1)); }, {"b click", "b SELECTED", "a UNSELECTED", "group b 1"}, 1},
        {"tap it again", [&] { tap(at(1)); }, {"b click"}, 1},
        {"select the selected one", [&] { group->setSelectedButton(buttons[1]); }, {"group b 1"}, 1},
        {"same, without event", [&] { group->setSelectedButtonWithoutEvent(buttons[1]); }, {}, 1},
        {"by index", [&] { group->setSelectedButton(2); }, {"b UNSELECTED", "group c 2"}, 2},
        {"index without event", [&] { group->setSelectedButtonWithoutEvent(0); }, {"c UNSELECTED"}, 0},
        {"index past the end", [&] { group->setSelectedButton(3); }, {}, 0},
        {"negative index", [&] { group->setSelectedButtonWithoutEvent(-1); }, {}, 0},
        {"null while a selection is needed", [&] { group->setSelectedButtonWithoutEvent(nullptr); }, {}, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        log.clear();
        s.act();
        EXPECT_EQ(log, s.expected);
        EXPECT_EQ(group->getSelectedButtonIndex(), s.selectedAfter);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(buttons[i]->isSelected(), i == s.selectedAfter);
    }
}

TEST_F(RadioGroupTest, NoSelectionAllowedAndRemovals) {
    group->setAllowedNoSelection(true);
    // Null clears the selection only because no selection is allowed now; the index is then -1.
    group->setSelectedButtonWithoutEvent(nullptr);
    EXPECT_EQ(log, (Log{"a UNSELECTED"}));
    EXPECT_EQ(group->getSelectedButtonIndex(), -1);
    log.clear();
    // With nothing selected, requiring a selection again makes the group pick its first button at
    // once and fire its own event.
    group->setAllowedNoSelection(false);  // the button itself stays silent
    EXPECT_EQ(log, (Log{"group a 0"}));
    EXPECT_TRUE(buttons[0]->isSelected());

    // Removing the selected one selects the new first one silently.
    log.clear();
    group->removeRadioButton(buttons[0]);
    EXPECT_EQ(log, (Log{"a UNSELECTED"}));
    EXPECT_EQ(group->getNumberOfRadioButtons(), 2);
    // Indices close up after a removal: the second button moves from 1 to 0, so 0 now means
    // buttons[1].
    EXPECT_EQ(group->getSelectedButtonIndex(), 0);
    EXPECT_TRUE(buttons[1]->isSelected());
    EXPECT_EQ(buttons[0]->getGroup(), nullptr);
    EXPECT_EQ(group->getRadioButtonByIndex(5), nullptr);
    // A removed button is on its own: tapping it reaches no group.
    log.clear();
    // The tap has to start from an unselected button to produce SELECTED; a radio button that is
    // already selected would log only its click.
    buttons[0]->setSelected(false);
    tap(at(0));
    EXPECT_EQ(log, (Log{"a click", "a SELECTED"}));
    EXPECT_TRUE(buttons[1]->isSelected());

    group->removeAllRadioButtons();
    EXPECT_EQ(group->getNumberOfRadioButtons(), 0);
    EXPECT_EQ(group->getSelectedButtonIndex(), -1);
    EXPECT_EQ(buttons[2]->getGroup(), nullptr);
}

TEST_F(RadioGroupTest, ButtonsOutliveTheirGroupAndClonesJoinNone) {
    RadioButton* copy = dynamic_cast<RadioButton*>(buttons[1]->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getGroup(), nullptr);

    // A clone of the group lists the same buttons; destroying it leaves
    // their pointers to the model alone.
    RadioButtonGroup* groupCopy = dynamic_cast<RadioButtonGroup*>(group->clone());
    ASSERT_NE(groupCopy, nullptr);
    // The extra reference and its release leave the clone to the autorelease pool, so it is
    // destroyed when the loop below empties the pool.
    groupCopy->retain();
    EXPECT_EQ(groupCopy->getNumberOfRadioButtons(), 3);
    groupCopy->release();
    director->mainLoop(0);  // empties the autorelease pool
    // The buttons point to the model, not to the clone that also listed them, so the clone's end
    // must not clear those pointers.
    EXPECT_EQ(buttons[1]->getGroup(), group);

    group->removeFromParent();
    director->mainLoop(0);  // the group dies here
    // The buttons are still held by the root, so the dying group has to clear their pointers to
    // it; the tap below would otherwise go through a dangling one.
    for (RadioButton* b : buttons) EXPECT_EQ(b->getGroup(), nullptr);
    log.clear();
    tap(at(1));
    // Without a group nothing unselects the others, so only the tapped button reports a change.
    EXPECT_EQ(log, (Log{"b click", "b SELECTED"}));
}

}  // namespace
