// Old UI files through GUIReader: the version test, the reader each version
// gets, the classes and keys of files before 0.2.5.0, the attach rule and
// custom parsers of later files in JSON and the compact tree alike, and the
// files that give no widget (null and a log line).
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <typeinfo>
#include <vector>

#include "StudioTestSupport.h"
#include "TestSupport.h"
#include "base/JsonDocument.h"
#include "director/Director.h"
#include "editor-support/studio/loaders/CSLoader.h"
#include "editor-support/studio/loaders/GUIReader.h"
#include "editor-support/studio/loaders/WidgetPropertiesReader.h"
#include "files/FileUtils.h"
#include "scene2d/SpriteFrameCache.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ImageView.h"
#include "ui/Layout.h"
#include "ui/ListView.h"
#include "ui/LoadingBar.h"
#include "ui/PageView.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/TextAtlas.h"
#include "ui/TextBMFont.h"
#include "ui/TextField.h"
#include "ui/UIScrollView.h"

using namespace cairn;

namespace {

// The custom class "Probe" of the fixtures: a plain widget.
class GuiReaderProbe : public ui::Widget {
public:
    static Ref* createInstance() {
        auto* w = new GuiReaderProbe();
        w->init();
        w->autorelease();
        return w;
    }
};

// Records what the custom parser of "Probe" is handed.
class GuiReaderParser : public Ref {
public:
    void parse(const std::string& className, Ref* widget, const rapidjson::Value& custom) {
        auto* w = dynamic_cast<ui::Widget*>(widget);
        calls.push_back(className + ":" + (w ? w->getName() : std::string("?")));
        speeds.push_back(
            custom.IsObject() && custom.HasMember("speed") && custom["speed"].IsInt() ? custom["speed"].GetInt() : -1);
    }
    std::vector<std::string> calls;
    std::vector<int> speeds;
};

// An atlas whose cell size the test can read.
class GuiReaderAtlas : public ui::TextAtlas {
public:
    static GuiReaderAtlas* create() {
        auto* a = new GuiReaderAtlas();
        a->init();
        a->autorelease();
        return a;
    }
    int itemWidth() const { return _itemWidth; }
    int itemHeight() const { return _itemHeight; }
};

// Common properties only: stands in for the layout readers where those
// are not registered (a registered reader of the name is kept).
class GuiReaderLayoutReader : public studio::WidgetReader {
public:
    static Ref* instance() {
        static GuiReaderLayoutReader* r = new GuiReaderLayoutReader();
        return r;
    }
};

ui::Widget* childNamed(Node* parent, const std::string& name) {
    for (Node* child : parent->getChildren())
        if (child->getName() == name) return dynamic_cast<ui::Widget*>(child);
    return nullptr;
}

class GUIReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        _searchPaths = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->addSearchPath(test::fixturePath("studio/"), true);
        // A fresh reader registers its names again, whatever emptied the
        // registry before.
        studio::GUIReader::destroyInstance();
        reader = studio::GUIReader::getInstance();
        ObjectFactory* factory = ObjectFactory::getInstance();
        factory->registerType(ObjectFactory::TypeEntry("Probe", &GuiReaderProbe::createInstance));
        for (const char* name : {"LayoutReader", "PageViewReader", "ListViewReader"})
            factory->registerType(ObjectFactory::TypeEntry(name, &GuiReaderLayoutReader::instance));
        parser = new GuiReaderParser();
        reader->registerCustomParser("Probe", parser,
                                     static_cast<studio::GUIReader::ParseCallback>(&GuiReaderParser::parse));
    }
    void TearDown() override {
        studio::GUIReader::destroyInstance();
        parser->release();
        FileUtils::getInstance()->setSearchPaths(_searchPaths);
        Director::getInstance()->setContentScaleFactor(1);
    }

    studio::GUIReader* reader = nullptr;
    GuiReaderParser* parser = nullptr;

private:
    std::vector<std::string> _searchPaths;
};

TEST_F(GUIReaderTest, VersionIntegers) {
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"1.0", 0},
        {"0.2.4.9", 249},
        {"0.2.5.0", 250},
        {"1.6.0.0", 1600},
        {"", 0},
        {"abcdefg", 0},
        {"99999999999.0.0.0", INT_MAX},
        {"1.2.3", 0},
        {"2.1.0.0", 2100},
        {"0.2.5.10", 260},
    };
    for (const Case& c : cases) EXPECT_EQ(reader->getVersionInteger(c.text), c.expected) << c.text;
    EXPECT_EQ(reader->getVersionInteger(nullptr), 0);
}

TEST_F(GUIReaderTest, FilePathIsTheDirectoryOfTheLastFile) {
    ASSERT_NE(reader->widgetFromJsonFile("ui/v0249.json"), nullptr);
    EXPECT_EQ(reader->getFilePath(), "ui/");
    EXPECT_EQ(reader->widgetFromJsonFile("nowhere.json"), nullptr);
    EXPECT_EQ(reader->getFilePath(), "");
}

TEST_F(GUIReaderTest, FilesWithoutVersionUseTheOldReader) {
    // Only the old reader knows "DragPanel".
    ui::Widget* root = reader->widgetFromJsonFile("ui/noversion.json");
    ASSERT_NE(dynamic_cast<ui::ScrollView*>(root), nullptr);
    EXPECT_EQ(root->getName(), "plain");
    EXPECT_TRUE(root->getContentSize().equals(Size(30, 20)));
}

TEST_F(GUIReaderTest, OldFileClassesAndKeys) {
    auto* root = dynamic_cast<ui::Layout*>(reader->widgetFromJsonFile("ui/v0249.json"));
    ASSERT_NE(root, nullptr);
    // A root panel of size 0 takes the file's design size.
    EXPECT_TRUE(root->getContentSize().equals(Size(480, 320)));
    EXPECT_EQ(root->getName(), "root");

    for (const char* name : {"text_button", "button"}) {
        auto* button = dynamic_cast<ui::Button*>(childNamed(root, name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->getNormalFile().file, "ui/button.png");
        EXPECT_EQ(button->getPressedFile().file, "");
        EXPECT_EQ(button->getDisabledFile().file, "ui/button_disabled.png");
        EXPECT_EQ(button->getTitleText(), "Go");
        EXPECT_EQ(button->getTitleFontSize(), 18);
    }
    for (const char* name : {"label", "area"}) EXPECT_NE(dynamic_cast<ui::Text*>(childNamed(root, name)), nullptr);
    EXPECT_EQ(dynamic_cast<ui::Text*>(childNamed(root, "label"))->getString(), "hello");

    auto* clipped = dynamic_cast<ui::Layout*>(childNamed(root, "clipped"));
    ASSERT_NE(clipped, nullptr);
    EXPECT_TRUE(clipped->isClippingEnabled());
    auto* scroll = dynamic_cast<ui::ScrollView*>(childNamed(root, "scroll"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->getDirection(), ui::ScrollView::Direction::VERTICAL);
    EXPECT_TRUE(scroll->getInnerContainerSize().equals(Size(50, 200)));

    auto* image = dynamic_cast<ui::ImageView*>(childNamed(root, "image"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getTextureFileName(), "ui/button.png");
    EXPECT_EQ(image->getOpacity(), 300 & 0xff);
    EXPECT_EQ(image->getColor(), Color3B(10, 255, 255));
    EXPECT_FLOAT_EQ(image->getAnchorPoint().x, 0.5f);
    EXPECT_FLOAT_EQ(image->getAnchorPoint().y, 0.25f);
    // A merged texture is a frame of the file's sheet, named as it stands.
    auto* framed = dynamic_cast<ui::ImageView*>(childNamed(root, "framed"));
    ASSERT_NE(framed, nullptr);
    EXPECT_EQ(framed->getRenderFile().file, "old_ui_frame.png");
    EXPECT_EQ(framed->getRenderFile().type, 1);
    EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName("old_ui_frame.png"), nullptr);

    // An unknown class is dropped with its children.
    EXPECT_EQ(childNamed(root, "lost"), nullptr);
    EXPECT_EQ(root->getChildrenCount(), 9u);
    EXPECT_EQ(reader->getFileDesignSizes().at("ui/v0249.jsonwidth").asFloat(), 480);
}

// The Director's end empties the factory; the reader a script keeps using
// must still build the classes of its files afterwards.
TEST_F(GUIReaderTest, ReaderMadeBeforeTheFactoryEmptiedStillLoads) {
    ObjectFactory::destroyInstance();
    auto* root = dynamic_cast<ui::Layout*>(reader->widgetFromJsonFile("ui/v0250.json"));
    ASSERT_NE(root, nullptr);
    EXPECT_NE(dynamic_cast<ui::PageView*>(childNamed(root, "pages")), nullptr);
    EXPECT_NE(dynamic_cast<ui::ListView*>(childNamed(root, "list")), nullptr);
}

TEST_F(GUIReaderTest, OldClassTable) {
    studio::WidgetPropertiesReader0250 old;
    struct Case {
        const char* className;
        bool (*is)(ui::Widget*);
    } cases[] = {
        {"Button", [](ui::Widget* w) { return dynamic_cast<ui::Button*>(w) != nullptr; }},
        {"TextButton", [](ui::Widget* w) { return dynamic_cast<ui::Button*>(w) != nullptr; }},
        {"CheckBox", [](ui::Widget* w) { return dynamic_cast<ui::CheckBox*>(w) != nullptr; }},
        {"Label", [](ui::Widget* w) { return dynamic_cast<ui::Text*>(w) != nullptr; }},
        {"TextArea", [](ui::Widget* w) { return dynamic_cast<ui::Text*>(w) != nullptr; }},
        {"LabelAtlas", [](ui::Widget* w) { return dynamic_cast<ui::TextAtlas*>(w) != nullptr; }},
        {"LabelBMFont", [](ui::Widget* w) { return dynamic_cast<ui::TextBMFont*>(w) != nullptr; }},
        {"LoadingBar", [](ui::Widget* w) { return dynamic_cast<ui::LoadingBar*>(w) != nullptr; }},
        {"Slider", [](ui::Widget* w) { return dynamic_cast<ui::Slider*>(w) != nullptr; }},
        {"TextField", [](ui::Widget* w) { return dynamic_cast<ui::TextField*>(w) != nullptr; }},
        {"ImageView", [](ui::Widget* w) { return dynamic_cast<ui::ImageView*>(w) != nullptr; }},
        {"Panel", [](ui::Widget* w) { return typeid(*w) == typeid(ui::Layout); }},
        {"ScrollView", [](ui::Widget* w) { return typeid(*w) == typeid(ui::ScrollView); }},
        {"DragPanel", [](ui::Widget* w) { return typeid(*w) == typeid(ui::ScrollView); }},
    };
    for (const Case& c : cases) {
        cairn::JsonDocument tree;
        tree.Parse(("{\"classname\": \"" + std::string(c.className) + "\", \"options\": {\"name\": \"n\"}}").c_str());
        ui::Widget* w = old.widgetFromJsonTree(tree);
        ASSERT_NE(w, nullptr) << c.className;
        EXPECT_TRUE(c.is(w)) << c.className;
        EXPECT_EQ(w->getName(), "n") << c.className;
    }
    for (const char* json : {R"({"classname": "Widget"})", R"({"options": {}})", "[]", R"({"classname": 3})"}) {
        cairn::JsonDocument tree;
        tree.Parse(json);
        EXPECT_EQ(old.widgetFromJsonTree(tree), nullptr) << json;
    }
}

TEST_F(GUIReaderTest, OldLabelAtlasCellsFollowTheContentScale) {
    Director::getInstance()->setContentScaleFactor(2);
    studio::WidgetPropertiesReader0250 old;
    cairn::JsonDocument options;
    options.Parse(R"({"stringValue": "12", "charMapFile": "ui/button.png", "itemWidth": 48, "itemHeight": 33,
                      "startCharMap": "0"})");
    GuiReaderAtlas* atlas = GuiReaderAtlas::create();
    old.applyLabelAtlasProperties(atlas, options);
    EXPECT_EQ(atlas->itemWidth(), 24);
    EXPECT_EQ(atlas->itemHeight(), 16);

    // Any key missing: nothing is set.
    GuiReaderAtlas* bare = GuiReaderAtlas::create();
    options.Parse(R"({"stringValue": "12", "charMapFile": "ui/button.png", "itemWidth": 48})");
    old.applyLabelAtlasProperties(bare, options);
    EXPECT_EQ(bare->itemWidth(), 0);
}

TEST_F(GUIReaderTest, OldScrollViewDirectionIsTruncatedAndDefined) {
    studio::WidgetPropertiesReader0250 old;
    struct Case {
        const char* json;
        ui::ScrollView::Direction expected;
    } cases[] = {
        {R"({"direction": 1.9})", ui::ScrollView::Direction::VERTICAL},
        {R"({"direction": 2})", ui::ScrollView::Direction::HORIZONTAL},
        {R"({"direction": -0.5})", ui::ScrollView::Direction::NONE},
        {R"({"direction": 3e9})", static_cast<ui::ScrollView::Direction>(INT_MAX)},
        {R"({"direction": 1e300})", ui::ScrollView::Direction::NONE},
    };
    for (const Case& c : cases) {
        cairn::JsonDocument options;
        options.Parse(c.json);
        ui::ScrollView* scroll = ui::ScrollView::create();
        old.applyScrollViewProperties(scroll, options);
        EXPECT_EQ(scroll->getDirection(), c.expected) << c.json;
        // The scroll view's clipping is not this key's.
        options.Parse(R"({"clipAble": true})");
        const bool before = scroll->isClippingEnabled();
        old.applyScrollViewProperties(scroll, options);
        EXPECT_EQ(scroll->isClippingEnabled(), before);
    }
}

// The same tree in JSON and in the compact tree.
class GUIReaderNewFileTest : public GUIReaderTest, public ::testing::WithParamInterface<const char*> {
protected:
    ui::Widget* load() {
        const std::string file = GetParam();
        return file.find(".json") != std::string::npos ? reader->widgetFromJsonFile(file.c_str())
                                                       : reader->widgetFromBinaryFile(file.c_str());
    }
};

TEST_P(GUIReaderNewFileTest, AttachRuleAndCustomParsers) {
    ui::Widget* root = load();
    ASSERT_NE(dynamic_cast<ui::Layout*>(root), nullptr);

    ui::Widget* holder = childNamed(root, "holder");
    ASSERT_NE(dynamic_cast<GuiReaderProbe*>(holder), nullptr);
    EXPECT_TRUE(holder->getContentSize().equals(Size(100, 40)));
    ASSERT_EQ(holder->getAnchorPointInPoints(), Vec2(50, 20));
    // Under a plain widget a child moves by the parent's anchor in points,
    // a percent one also by its anchor in percent.
    ui::Widget* moved = childNamed(holder, "moved");
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->getPosition(), Vec2(60, 30));
    ui::Widget* percent = childNamed(holder, "percent");
    ASSERT_NE(percent, nullptr);
    EXPECT_FLOAT_EQ(percent->getPositionPercent().x, 0.6f);
    EXPECT_FLOAT_EQ(percent->getPositionPercent().y, 0.7f);
    // Under a layout it stays.
    ui::Widget* layout = childNamed(root, "layout");
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(childNamed(layout, "kept")->getPosition(), Vec2(10, 10));

    auto* pages = dynamic_cast<ui::PageView*>(childNamed(root, "pages"));
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(pages->getItems().size(), 1u);
    auto* list = dynamic_cast<ui::ListView*>(childNamed(root, "list"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getItems().size(), 1u);
    EXPECT_EQ(list->getItems().at(0)->getPosition(), Vec2(10, 10));
    EXPECT_EQ(childNamed(root, "lost"), nullptr);

    // Every "Probe" is a custom class: its base reader, then its parser with
    // the parsed "customProperty" (empty when absent or not JSON).
    const std::vector<std::string> calls = {"Probe:holder", "Probe:moved", "Probe:percent",
                                            "Probe:kept",   "Probe:item",  "Probe:broken_custom"};
    EXPECT_EQ(parser->calls, calls);
    EXPECT_EQ(parser->speeds, (std::vector<int>{7, -1, -1, -1, -1, -1}));
}

// A custom widget of a JSON scene whose properties are nested far past the
// JSON limit (made here: 90,000 open brackets) is built without them, and
// the log says why; shallow properties reach the class's parser.
TEST_F(GUIReaderTest, CustomWidgetPropertiesNestedTooDeepAreLeftOut) {
    auto scene = [](const std::string& name, const std::string& custom) {
        return R"({"nodeTree": {"classname": "Widget", "options": {"classname": "Probe", "name": ")" + name +
               R"(", "customProperty": ")" + custom + R"("}}})";
    };
    test::LogCapture log;
    Node* deep =
        CSLoader::getInstance()->loadNodeWithContent(scene("deep", std::string(90000, '[') + std::string(90000, ']')));
    EXPECT_NE(dynamic_cast<ui::Widget*>(deep), nullptr);
    EXPECT_TRUE(parser->calls.empty());
    EXPECT_TRUE(log.contains("custom widget properties: arrays and objects nested too deeply"));
    EXPECT_NE(CSLoader::getInstance()->loadNodeWithContent(scene("shallow", "[[1]]")), nullptr);
    EXPECT_EQ(parser->calls, std::vector<std::string>{"Probe:shallow"});
}

TEST_P(GUIReaderNewFileTest, SpriteSheetsAndDesignSize) {
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("ui/sheet.plist");
    ASSERT_NE(load(), nullptr);
    // JSON joins the sheet to the file's directory; the compact tree names
    // it as it stands.
    EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName("old_ui_frame.png"), nullptr);
    const std::string file = GetParam();
    const auto& sizes = reader->getFileDesignSizes();
    const bool json = file.find(".json") != std::string::npos;
    // The compact file lists its design size after the tree: the tree sees
    // the design resolution.
    const Size expected = json ? Size(480, 320) : Director::getInstance()->getWinSize();
    EXPECT_EQ(sizes.at(file + "width").asFloat(), expected.width);
    EXPECT_EQ(sizes.at(file + "height").asFloat(), expected.height);
}

INSTANTIATE_TEST_SUITE_P(Forms, GUIReaderNewFileTest, ::testing::Values("ui/v0250.json", "ui/v0250.compact"));

TEST_F(GUIReaderTest, FilesThatGiveNoWidget) {
    struct Case {
        const char* file;
        bool binary;
        const char* logged;
    } cases[] = {
        // A JSON text that does not parse is an empty document: no line.
        {"ui/broken.json", false, nullptr},
        {"ui/missing.json", false, nullptr},
        {"ui/noversion.compact", true, "older than 0.2.5.0"},
        {"ui/damaged.compact", true, "CompactLoader"},
        {"ui/missing.compact", true, "cannot read"},
        {"ui/v0249.json", true, "CompactLoader"},
    };
    for (const Case& c : cases) {
        test::LogCapture log;
        ui::Widget* w = c.binary ? reader->widgetFromBinaryFile(c.file) : reader->widgetFromJsonFile(c.file);
        EXPECT_EQ(w, nullptr) << c.file;
        if (c.logged)
            EXPECT_TRUE(log.contains(c.logged)) << c.file;
        else
            EXPECT_TRUE(log.lines().empty()) << c.file;
    }
    EXPECT_TRUE(parser->calls.empty());
}

TEST_F(GUIReaderTest, ClassNamesAndReaderNames) {
    using R = studio::WidgetPropertiesReader;
    const std::pair<const char*, const char*> names[] = {
        {"Panel", "Layout"},         {"TextArea", "Text"},          {"TextButton", "Button"}, {"Label", "Text"},
        {"LabelAtlas", "TextAtlas"}, {"LabelBMFont", "TextBMFont"}, {"Slider", "Slider"},     {"Mine", "Mine"},
    };
    for (const auto& n : names) {
        EXPECT_EQ(R::mapOldClassName(n.first), n.second);
        EXPECT_EQ(R::readerNameForClass(n.first), std::string(n.second) + "Reader");
    }
    // A class derived from a page view is read as one.
    class PagesOfMine : public ui::PageView {};
    auto* pages = new PagesOfMine();
    pages->init();
    pages->autorelease();
    EXPECT_EQ(R::readerNameForWidget(pages), "PageViewReader");
    EXPECT_EQ(R::readerNameForWidget(ui::ListView::create()), "ListViewReader");
    EXPECT_EQ(R::readerNameForWidget(ui::Widget::create()), "WidgetReader");
    EXPECT_EQ(R::readerNameForWidget(nullptr), "");
    // The registry's answer must be of the asked kind.
    EXPECT_EQ(R::createWidgetForClass("WidgetReader"), nullptr);
    EXPECT_EQ(R::createReaderByName("Button"), nullptr);
    EXPECT_NE(R::createReaderByName("WidgetReader"), nullptr);
    EXPECT_NE(dynamic_cast<ui::Text*>(R::createWidgetForClass("Label")), nullptr);
}

}  // namespace
