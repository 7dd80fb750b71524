// The widget reader's properties of the old UI files: JSON keys with their
// defaults and presence rules, the compact tree's keys through the scratch
// fields (each widget starting from its own values), and resource paths.
#include <gtest/gtest.h>

#include <string>

#include "StudioTestSupport.h"
#include "TestSupport.h"
#include "base/JsonDocument.h"
#include "director/Director.h"
#include "editor-support/studio/CompactLoader.h"
#include "editor-support/studio/loaders/GUIReader.h"
#include "editor-support/studio/readers/WidgetReader.h"
#include "ui/LayoutParameter.h"
#include "ui/Widget.h"

using namespace cairn;
using TexType = ui::Widget::TextureResType;

namespace {

// A widget reader subclass's pass: the common keys, then the colour keys
// into the scratch.
class OldFormatColourReader : public studio::WidgetReader {
public:
    // The order is fixed: prepare fills the scratch fields from the widget, the key handlers
    // overwrite what the file provides, and commit writes the result back. Keys missing from the
    // file thus end up with the values that prepare put there.
    void read(ui::Widget* widget, studio::CompactLoader* loader, studio::stExpCompactNode* node) {
        prepareBasicProperties(widget);
        int count = 0;
        studio::stExpCompactNode* children = studio::CompactLoader::memberChildren(loader, node, &count);
        for (int i = 0; i < count; ++i) {
            const std::string key = children[i].getName(loader);
            // The common handler returns whether it knew the key; only the ones it turns down are
            // offered to the colour handler.
            if (!applyBinaryCommonKey(widget, loader, key, &children[i]))
                applyBinaryColorKey(widget, key, children[i].getValue(loader));
        }
        // Runs once after the loop, because related values such as width and height arrive as
        // separate keys and in no guaranteed order.
        commitBasicProperties(widget);
    }
};

class WidgetReaderOldFormatTest : public ::testing::Test {
protected:
    // The path is the prefix that LOCAL resource names receive. It lives in the shared GUIReader,
    // so TearDown has to empty it again for other tests.
    void SetUp() override { studio::GUIReader::getInstance()->setFilePath("ui/"); }
    void TearDown() override { studio::GUIReader::getInstance()->setFilePath(""); }

    // Applies the common and the colour properties of one options object. Passing a widget lets a
    // test prepare its state first and see what absent keys leave alone; without one, a new widget
    // shows the defaults.
    static ui::Widget* fromJson(const char* json, ui::Widget* widget = nullptr) {
        cairn::JsonDocument options;
        options.Parse(json);
        EXPECT_FALSE(options.HasParseError()) << json;
        if (!widget) widget = ui::Widget::create();
        studio::WidgetReader::getInstance()->applyJsonProperties(widget, options);
        studio::WidgetReader::getInstance()->applyJsonColorProperties(widget, options);
        return widget;
    }

    studio::WidgetReader* reader() { return studio::WidgetReader::getInstance(); }
};

// For the name, a missing key and a null both give "default", while an empty string is a real
// value and is kept.
TEST_F(WidgetReaderOldFormatTest, JsonNamesSizesAndPresence) {
    EXPECT_EQ(fromJson("{}")->getName(), "default");
    EXPECT_EQ(fromJson(R"({"name": null})")->getName(), "default");
    EXPECT_EQ(fromJson(R"({"name": ""})")->getName(), "");

    ui::Widget* adapted = fromJson(R"({"adaptScreen": true, "width": 5, "height": 6})");
    // With "adaptScreen" true the window size wins and the given 5 x 6 is ignored; with false, the
    // next line gets exactly that size.
    EXPECT_TRUE(adapted->getContentSize().equals(Director::getInstance()->getWinSize()));
    EXPECT_TRUE(fromJson(R"({"adaptScreen": false, "width": 5, "height": 6})")->getContentSize().equals(Size(5, 6)));

    ui::Widget* full = fromJson(R"({"x": 3, "y": 4, "scaleX": 2, "rotation": 30, "tag": 8, "actiontag": 11,
                                    "touchAble": true, "ZOrder": 2, "visible": false})");
    EXPECT_EQ(full->getPosition(), Vec2(3, 4));
    EXPECT_FLOAT_EQ(full->getScaleX(), 2);
    // "scaleY" is not in the JSON, so the y scale stays at 1 and does not follow "scaleX".
    EXPECT_FLOAT_EQ(full->getScaleY(), 1);
    EXPECT_EQ(full->getTag(), 8);
    EXPECT_EQ(full->getActionTag(), 11);
    EXPECT_TRUE(full->isTouchEnabled());
    EXPECT_EQ(full->getLocalZOrder(), 2);
    EXPECT_FALSE(full->isVisible());
    // "visible" absent: left as it was.
    ui::Widget* hidden = ui::Widget::create();
    hidden->setVisible(false);
    EXPECT_FALSE(fromJson("{}", hidden)->isVisible());
}

// Colour and opacity treat absence differently: a missing colour channel resets to 255, whereas a
// missing opacity leaves the widget's own value.
TEST_F(WidgetReaderOldFormatTest, JsonColourAndAnchor) {
    ui::Widget* w = ui::Widget::create();
    w->setOpacity(100);
    w->setColor(Color3B(1, 2, 3));
    fromJson("{}", w);
    EXPECT_EQ(w->getColor(), Color3B(255, 255, 255));
    EXPECT_EQ(w->getOpacity(), 100);
    // Values are cut to their low eight bits, not clamped: 511 becomes 255 and 258 becomes 2. Red
    // and blue are absent and turn to 255.
    fromJson(R"({"opacity": 511, "colorG": 258, "flipY": true})", w);
    EXPECT_EQ(w->getOpacity(), 255);
    EXPECT_EQ(w->getColor(), Color3B(255, 2, 255));
    EXPECT_TRUE(w->isFlippedY());

    w->setAnchorPoint(Vec2(0.5f, 0.5f));
    // Each anchor axis is optional on its own, the missing one being taken from the widget: (0.5,
    // 0.5) becomes (0.5, 0.2), then (0.1, 0.2), and an empty object changes neither.
    fromJson(R"({"anchorPointY": 0.2})", w);
    EXPECT_EQ(w->getAnchorPoint(), Vec2(0.5f, 0.2f));
    fromJson(R"({"anchorPointX": 0.1})", w);
    EXPECT_EQ(w->getAnchorPoint(), Vec2(0.1f, 0.2f));
    fromJson("{}", w);
    EXPECT_EQ(w->getAnchorPoint(), Vec2(0.1f, 0.2f));
}

// "type" selects the class of the parameter: 1 is linear and 2 is relative. Any key that belongs
// to the other kind would have no place to go.
TEST_F(WidgetReaderOldFormatTest, JsonLayoutParameters) {
    auto* relative = dynamic_cast<ui::RelativeLayoutParameter*>(
        fromJson(R"({"layoutParameter": {"type": 2, "relativeName": "me", "relativeToName": "you", "align": 5,
                                         "marginLeft": 1, "marginTop": 2, "marginRight": 3, "marginDown": 4}})")
            ->getLayoutParameter());
    ASSERT_NE(relative, nullptr);
    EXPECT_EQ(relative->getRelativeName(), "me");
    EXPECT_EQ(relative->getRelativeToWidgetName(), "you");
    EXPECT_EQ(relative->getAlign(), ui::RelativeLayoutParameter::RelativeAlign::CENTER_IN_PARENT);
    // The file's "marginDown" is the margin's bottom; the four sides use different values so that
    // a mix-up would show.
    EXPECT_FLOAT_EQ(relative->getMargin().bottom, 4);
    EXPECT_FLOAT_EQ(relative->getMargin().right, 3);

    auto* linear = dynamic_cast<ui::LinearLayoutParameter*>(
        fromJson(R"({"layoutParameter": {"type": 1, "gravity": 2, "marginTop": 6}})")->getLayoutParameter());
    ASSERT_NE(linear, nullptr);
    EXPECT_EQ(linear->getGravity(), ui::LinearLayoutParameter::LinearGravity::TOP);
    EXPECT_FLOAT_EQ(linear->getMargin().top, 6);

    ui::Widget* none = ui::Widget::create();
    ui::LayoutParameter* before = none->getLayoutParameter();
    // Type 3 is neither kind, so the widget keeps the very parameter it had, even though a gravity
    // is given.
    fromJson(R"({"layoutParameter": {"type": 3, "gravity": 2}})", none);
    EXPECT_EQ(none->getLayoutParameter(), before);
}

TEST_F(WidgetReaderOldFormatTest, JsonResourcePaths) {
    cairn::JsonDocument options;
    options.Parse(R"({"two": "ab", "file": "hero.png", "number": 5})");
    // A LOCAL name gets the "ui/" prefix and a PLIST name stays bare. A missing key, a value that
    // is not a string and a resource type outside the two known ones all give an empty path.
    const struct {
        const char* key;
        TexType type;
        const char* expected;
    } cases[] = {
        {"two", TexType::LOCAL, "ui/ab"},     {"file", TexType::LOCAL, "ui/hero.png"},
        {"file", TexType::PLIST, "hero.png"}, {"missing", TexType::LOCAL, ""},
        {"number", TexType::LOCAL, ""},       {"file", static_cast<TexType>(7), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reader()->resolveJsonResourcePath(options, c.key, c.type), c.expected) << c.key;
}

// Reads a compact file whose root has a single member; the four children of that member are the
// options of one widget each, addressed by index in the tests.
class WidgetReaderBinaryTest : public WidgetReaderOldFormatTest {
protected:
    void SetUp() override {
        // The override hides the base version, so it is called explicitly; without it the "ui/"
        // prefix expected by the path test would not be set.
        WidgetReaderOldFormatTest::SetUp();
        _bytes = test::readFile(test::fixturePath("studio/ui/props.compact"));
        ASSERT_TRUE(_loader.parseBuffer(_bytes.data(), _bytes.size()));
        int count = 0;
        studio::stExpCompactNode* members =
            studio::CompactLoader::memberChildren(&_loader, _loader.getRootNode(), &count);
        // Checked before the next call, which reads members[0].
        ASSERT_EQ(count, 1);
        _widgets = studio::CompactLoader::memberChildren(&_loader, &members[0], &_count);
        ASSERT_EQ(_count, 4);
    }
    // Valid for 0 to 3, which SetUp guarantees by asserting the count; the index itself is not
    // checked.
    studio::stExpCompactNode* options(int i) { return &_widgets[i]; }
    // The member of options `i` named `name`.
    studio::stExpCompactNode* member(int i, const char* name) {
        int count = 0;
        studio::stExpCompactNode* m = studio::CompactLoader::memberChildren(&_loader, options(i), &count);
        for (int k = 0; k < count; ++k)
            if (std::string(m[k].getName(&_loader)) == name) return &m[k];
        // Null tells the caller that the name does not occur, and ResourcePaths asserts against it
        // before using the node.
        return nullptr;
    }

    studio::CompactLoader _loader;

private:
    std::string _bytes;
    studio::stExpCompactNode* _widgets = nullptr;
    int _count = 0;
};

// The shared reader handles two widgets in a row. Values left in its scratch fields by the first
// would show up in the second wherever the second's options lack a key.
TEST_F(WidgetReaderBinaryTest, EachWidgetStartsFromItsOwnValues) {
    ui::Widget* first = ui::Widget::create();
    reader()->applyBinaryProperties(first, &_loader, options(0));
    EXPECT_EQ(first->getName(), "default");
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->getContentSize().equals(Size(100, 50)));
    EXPECT_EQ(first->getPosition(), Vec2(5, 0));
    EXPECT_EQ(first->getTag(), 4);
    EXPECT_EQ(first->getActionTag(), 9);
    auto* linear = dynamic_cast<ui::LinearLayoutParameter*>(first->getLayoutParameter());
    ASSERT_NE(linear, nullptr);
    EXPECT_EQ(linear->getGravity(), ui::LinearLayoutParameter::LinearGravity::TOP);
    EXPECT_FLOAT_EQ(linear->getMargin().left, 3);
    EXPECT_FLOAT_EQ(linear->getMargin().bottom, 4);

    // Read right after: no "width", "name" or "x" of its own, "visible" as
    // the text true (not 1).
    ui::Widget* second = ui::Widget::create();
    // Turned off first, so that the size set next counts as the widget's own and is not derived
    // from its content.
    second->ignoreContentAdaptWithSize(false);
    second->setContentSize(Size(33, 44));
    second->setPosition(Vec2(8, 1));
    second->setName("mine");
    reader()->applyBinaryProperties(second, &_loader, options(1));
    EXPECT_TRUE(second->getContentSize().equals(Size(33, 44)));
    // The y of 7 comes from the file and the x of 8 from the widget. A leftover from the first
    // widget would have given 5.
    EXPECT_EQ(second->getPosition(), Vec2(8, 7));
    EXPECT_EQ(second->getName(), "mine");
    EXPECT_FALSE(second->isVisible());
}

TEST_F(WidgetReaderBinaryTest, ColourKeysThroughTheScratch) {
    OldFormatColourReader colours;
    ui::Widget* w = ui::Widget::create();
    w->setAnchorPoint(Vec2(0.5f, 0.5f));
    w->setColor(Color3B(1, 2, 3));
    colours.read(w, &_loader, options(3));
    EXPECT_EQ(w->getOpacity(), 128);
    // Red is 300 cut to eight bits, 300 - 256 = 44. Green and blue are 255 although the widget had
    // 2 and 3, so the old colour does not shine through.
    EXPECT_EQ(w->getColor(), Color3B(300 & 0xff, 255, 255));
    EXPECT_EQ(w->getAnchorPoint(), Vec2(0.5f, 0.25f));
    EXPECT_TRUE(w->isFlippedX());
    EXPECT_TRUE(w->getContentSize().equals(Director::getInstance()->getWinSize()));

    // "adaptScreen" does not carry over to the next widget.
    ui::Widget* next = ui::Widget::create();
    next->ignoreContentAdaptWithSize(false);
    next->setContentSize(Size(7, 7));
    // Uses the same reader object on purpose: a leftover "adaptScreen" in its scratch would give
    // this widget the window size in place of 7 x 7.
    colours.read(next, &_loader, options(1));
    EXPECT_TRUE(next->getContentSize().equals(Size(7, 7)));
}

TEST_F(WidgetReaderBinaryTest, ResourcePaths) {
    const struct {
        const char* key;
        TexType type;
        const char* expected;
    } cases[] = {
        {"short", TexType::LOCAL, ""}, {"long", TexType::LOCAL, "ui/abc.png"}, {"long", TexType::PLIST, "abc.png"},
        {"none", TexType::LOCAL, ""},  {"long", static_cast<TexType>(9), ""},
    };
    // Unlike the JSON form, where even the two-letter "ab" gets its prefix, the compact "short"
    // resolves to an empty path. An unknown resource type gives an empty path here as well.
    for (const auto& c : cases) {
        studio::stExpCompactNode* node = member(2, c.key);
        ASSERT_NE(node, nullptr) << c.key;
        EXPECT_EQ(reader()->resolveBinaryResourcePath(&_loader, node, c.type), c.expected) << c.key;
    }
    // Children by position past the last one read as empty.
    EXPECT_EQ(studio::WidgetReader::binaryChildValue(&_loader, member(2, "long"), 2), "0");
    // Position 2 is the last child of "long", so 3 is the first index beyond the end.
    EXPECT_EQ(studio::WidgetReader::binaryChildValue(&_loader, member(2, "long"), 3), "");
    EXPECT_EQ(studio::WidgetReader::binaryChildValue(&_loader, member(2, "short"), 2), "");
    // A null node reads as empty too, so a failed lookup can be passed straight on.
    EXPECT_EQ(studio::WidgetReader::binaryChildValue(&_loader, nullptr, 0), "");
}

}  // namespace
