// Loading .csb scenes: suffixes, reader choice, page and list views, the
// load callback, callback handlers scoped to their file, and damaged
// buffers, which give null and one log line and are never read past.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "StudioTestSupport.h"
#include "TestSupport.h"
#include "editor-support/studio/timeline/ComExtensionData.h"
#include "scene2d/SpriteFrameCache.h"
#include "ui/Button.h"
#include "ui/Layout.h"
#include "ui/PageView.h"

using namespace cairn;
using namespace cairn::studiotest;

namespace {

// A node that hands out one click callback, "onTap", counting its calls.
class TapHandler : public Node, public studio::WidgetCallBackHandlerProtocol {
public:
    static TapHandler* create() {
        auto* h = new TapHandler();
        h->init();
        h->autorelease();
        return h;
    }
    ui::Widget::ccWidgetTouchCallback touchCallbackFor(const std::string&) override { return nullptr; }
    ui::Widget::ccWidgetClickCallback clickCallbackFor(const std::string& name) override {
        if (name != "onTap") return nullptr;
        return [this](Ref*) { ++taps; };
    }
    ui::Widget::ccWidgetEventCallback eventCallbackFor(const std::string&) override { return nullptr; }
    int taps = 0;
};

// A button that shows whether a click callback was bound to it.
class ClickProbe : public ui::Button {
public:
    static ClickProbe* create() {
        auto* b = new ClickProbe();
        b->init();
        b->autorelease();
        return b;
    }
    bool hasClick() const { return static_cast<bool>(_clickEventListener); }
    void click() { _clickEventListener(this); }
};

using PageViewReader = ClassReader<ui::PageView>;
using LayoutReader = ClassReader<ui::Layout>;
using ButtonReader = ClassReader<ClickProbe>;
using HandlerReader = ClassReader<TapHandler, false>;

class SceneLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetLoaderRegistry();
        registerReader<PageViewReader>("TestPageViewReader");
        registerReader<LayoutReader>("TestLayoutReader");
        registerReader<ButtonReader>("TestButtonReader");
        registerReader<HandlerReader>("TestHandlerReader");
    }
    static std::string fixture(const std::string& name) { return test::fixturePath("studio/" + name); }
};

Data fileData(const std::string& path) {
    const std::string bytes = test::readFile(path);
    Data d;
    d.copy(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    return d;
}

}  // namespace

TEST_F(SceneLoaderTest, BuildsTheFixtureTreeAndSkipsUnknownClasses) {
    std::vector<std::string> seen;
    Node* root = CSLoader::createNode(fixture("scene_tree.csb"),
                                      [&](Ref* r) { seen.push_back(static_cast<Node*>(r)->getName()); });
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getName(), "root");
    EXPECT_TRUE(root->getContentSize().equals(Size(100, 80)));
    ASSERT_EQ(root->getChildrenCount(), 3u);  // "Mystery" and its child are not built
    // Once per node below the root, each after it was attached; children first.
    EXPECT_EQ(seen, (std::vector<std::string>{"tap", "leaf", "group", ""}));
    auto* tap = dynamic_cast<ui::Widget*>(root->getChildByName("tap"));
    ASSERT_NE(tap, nullptr);
    auto* com = dynamic_cast<studio::ComExtensionData*>(tap->getComponent("ComExtensionData"));
    ASSERT_NE(com, nullptr);
    EXPECT_EQ(com->getActionTag(), 5);
    EXPECT_EQ(com->getCustomProperty(), "w");
    EXPECT_NE(root->getChildByName("group")->getChildByName("leaf"), nullptr);
    EXPECT_EQ(root->getChildByName("lost"), nullptr);

    // The same bytes from memory give the same tree.
    Node* again = CSLoader::createNode(fileData(fixture("scene_tree.csb")));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getChildrenCount(), 3u);
}

// The Director's end empties the factory; a loader made before it, the
// singleton a script keeps using, must still find its readers afterwards.
TEST_F(SceneLoaderTest, LoaderMadeBeforeTheFactoryEmptiedStillLoads) {
    CSLoader* loader = CSLoader::getInstance();
    ObjectFactory::destroyInstance();
    Node* root = CSLoader::createNode(fixture("scene_tree.csb"));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getChildrenCount(), 3u);

    ObjectFactory::destroyInstance();
    Node* button = loader->loadNodeWithContent(
        R"({"nodeTree": {"classname": "Button", "options": {"classname": "Button", "name": "b"}}})");
    ASSERT_NE(dynamic_cast<ui::Button*>(button), nullptr);
    EXPECT_EQ(button->getName(), "b");
}

TEST_F(SceneLoaderTest, RegistersTheFileSpriteSheetsBeforeTheTree) {
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    frames->removeSpriteFrames();
    Builder b;
    const Data scene =
        finish(b, tree(b, "Node", nodeOptions(b, "root")), {test::fixturePath("sprites/sheet_v2.plist")});
    ASSERT_NE(CSLoader::createNode(scene), nullptr);
    EXPECT_NE(frames->getSpriteFrameByName("whole.png"), nullptr);
    frames->removeSpriteFrames();
}

TEST_F(SceneLoaderTest, SuffixDecidesTheForm) {
    test::TempDir dir;
    const std::string bytes = test::readFile(fixture("scene_tree.csb"));
    for (const char* name : {"t.CSB", "t", "t.csb.bak", "t.json"}) {
        ASSERT_TRUE(dir.write(name, bytes));
        EXPECT_EQ(CSLoader::createNode(dir.file(name)), nullptr) << name;
    }
    EXPECT_EQ(CSLoader::createNode(dir.file("t.json"), [](Ref*) {}), nullptr);
    ASSERT_TRUE(dir.write("t.csb", bytes));
    EXPECT_NE(CSLoader::createNode(dir.file("t.csb")), nullptr);
    EXPECT_EQ(CSLoader::createNode(dir.file("missing.csb")), nullptr);
    EXPECT_EQ(CSLoader::createNode(Data()), nullptr);
}

TEST_F(SceneLoaderTest, ClassNamesCustomNamesAndPageViews) {
    Builder b;
    auto layout = tree(b, "Layout", nodeOptions(b, "page"), {}, "TestLayout");
    auto button = tree(b, "Button", nodeOptions(b, "stray"), {}, "TestButton");
    auto pages = tree(b, "PageView", nodeOptions(b, "pages"), {layout, button}, "TestPageView");
    // "Panel" is an old name of "Layout": no reader is registered under
    // "PanelReader", so it builds only if the name was mapped to the panel
    // reader, whose options it carries.
    auto panelOptions =
        CreateCSBPanelOptionsTable(b, flatbuffers::Offset<CSBNodeOptionsTable>(nodeOptions(b, "panel").o));
    auto panel = tree(b, "Panel", flatbuffers::Offset<flatbuffers::Table>(panelOptions.o));
    auto root = tree(b, "Node", nodeOptions(b, "root"), {pages, panel});
    std::vector<Ref*> seen;
    Node* n = CSLoader::createNode(finish(b, root), [&](Ref* r) { seen.push_back(r); });
    ASSERT_NE(n, nullptr);
    auto* pv = dynamic_cast<ui::PageView*>(n->getChildByName("pages"));
    ASSERT_NE(pv, nullptr);
    ASSERT_EQ(pv->getItems().size(), 1);
    EXPECT_EQ(pv->getItems().at(0)->getName(), "page");
    EXPECT_NE(dynamic_cast<ui::Layout*>(n->getChildByName("panel")), nullptr);
    // The dropped button is still reported, and belongs to nobody.
    ASSERT_EQ(seen.size(), 4u);
    auto* stray = dynamic_cast<ui::Button*>(seen[1]);
    ASSERT_NE(stray, nullptr);
    EXPECT_EQ(stray->getParent(), nullptr);
    EXPECT_EQ(CSLoader::normalizeClassName("TextArea"), "Text");
    EXPECT_EQ(CSLoader::normalizeClassName("panel"), "panel");
}

TEST_F(SceneLoaderTest, HandlerRootScopesClickCallbacksToItsFile) {
    auto file = [](bool handlerRoot) {
        Builder b;
        NodeOptions tap;
        tap.name = "tap";
        tap.callbackType = "Click";
        tap.callbackName = "onTap";
        auto button = tree(b, "Button", nodeOptions(b, tap), {}, "TestButton");
        return finish(b, tree(b, "Node", nodeOptions(b, "root"), {button}, handlerRoot ? "TestHandler" : ""));
    };
    auto* handler = dynamic_cast<TapHandler*>(CSLoader::createNode(file(true)));
    ASSERT_NE(handler, nullptr);
    auto* inner = dynamic_cast<ClickProbe*>(handler->getChildByName("tap"));
    ASSERT_NE(inner, nullptr);
    ASSERT_TRUE(inner->hasClick());
    inner->click();
    EXPECT_EQ(handler->taps, 1);
    EXPECT_TRUE(CSLoader::getInstance()->bindCallback("onTap", "Click", inner, handler));
    EXPECT_FALSE(CSLoader::getInstance()->bindCallback("onTap", "click", inner, handler));
    EXPECT_FALSE(CSLoader::getInstance()->bindCallback("other", "Click", inner, handler));
    EXPECT_FALSE(CSLoader::getInstance()->bindCallback("onTap", "Click", inner, Node::create()));

    // A later file's widgets are not bound to the first file's handler.
    Node* later = CSLoader::createNode(file(false));
    ASSERT_NE(later, nullptr);
    auto* outer = dynamic_cast<ClickProbe*>(later->getChildByName("tap"));
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->getCallbackName(), "onTap");
    EXPECT_FALSE(outer->hasClick());
}

// Damaged buffers: each gives null and exactly one log line naming the
// source, and ASan sees no read outside the bytes.
TEST_F(SceneLoaderTest, DamagedBuffersGiveNullAndOneLogLine) {
    const std::string good = test::readFile(fixture("scene_tree.csb"));
    ASSERT_FALSE(good.empty());
    std::string rootPastEnd = good;
    rootPastEnd[0] = '\xff';
    rootPastEnd[1] = '\xff';
    std::string random;
    for (int i = 0; i < 256; ++i) random.push_back(static_cast<char>((i * 97 + 13) & 0xff));

    // An options table of the wrong type: the integer in field 0 of an easing
    // table is read as the offset of the node's name, far past the end.
    Builder wrong;
    auto easing = CreateCSBEasingDataTable(wrong, 0x7fffff00);
    auto odd = tree(wrong, "Node", flatbuffers::Offset<flatbuffers::Table>(easing.o));
    const Data wrongType = finish(wrong, tree(wrong, "Node", nodeOptions(wrong, "root"), {odd}));

    Builder deep;
    TreeOffset t = tree(deep, "Node", nodeOptions(deep, "leaf"));
    for (int i = 0; i < CSLoader::kMaxTreeDepth + 1; ++i) t = tree(deep, "Node", {}, {t});
    const Data tooDeep = finish(deep, t);

    // An entry listed twice would be built twice; a chain of such levels
    // names 2^19 nodes from a few hundred bytes.
    Builder sharedOnce;
    TreeOffset twice = tree(sharedOnce, "Node", nodeOptions(sharedOnce, "leaf"));
    const Data sharedChild =
        finish(sharedOnce, tree(sharedOnce, "Node", nodeOptions(sharedOnce, "root"), {twice, twice}));
    Builder doubling;
    TreeOffset d = tree(doubling, "Node", nodeOptions(doubling, "leaf"));
    for (int i = 0; i < 18; ++i) d = tree(doubling, "Node", {}, {d, d});
    const Data doubled = finish(doubling, d);

    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"random", random},
        {"root offset past the end", rootPastEnd},
        {"wrong options type",
         std::string(reinterpret_cast<const char*>(wrongType.getBytes()), static_cast<size_t>(wrongType.getSize()))},
        {"too deep",
         std::string(reinterpret_cast<const char*>(tooDeep.getBytes()), static_cast<size_t>(tooDeep.getSize()))},
        {"shared child", std::string(reinterpret_cast<const char*>(sharedChild.getBytes()),
                                     static_cast<size_t>(sharedChild.getSize()))},
        {"doubling levels",
         std::string(reinterpret_cast<const char*>(doubled.getBytes()), static_cast<size_t>(doubled.getSize()))},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        ASSERT_TRUE(dir.write("bad.csb", c.bytes));
        test::LogCapture log;
        EXPECT_EQ(CSLoader::createNode(dir.file("bad.csb")), nullptr) << c.what;
        ASSERT_EQ(log.lines().size(), 1u) << c.what;
        EXPECT_NE(log.lines()[0].find("bad.csb"), std::string::npos) << c.what;
    }

    {
        test::LogCapture log;
        EXPECT_EQ(CSLoader::createNode(sharedChild), nullptr);
        EXPECT_TRUE(log.contains("a node tree entry is the child of more than one parent"));
    }
    // The same tree with an entry of its own for each child loads.
    Builder distinct;
    TreeOffset a = tree(distinct, "Node", nodeOptions(distinct, "a"));
    TreeOffset b = tree(distinct, "Node", nodeOptions(distinct, "b"));
    Node* both = CSLoader::createNode(finish(distinct, tree(distinct, "Node", nodeOptions(distinct, "root"), {a, b})));
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->getChildrenCount(), 2u);

    // The depth limit itself still loads.
    Builder edge;
    TreeOffset e = tree(edge, "Node", nodeOptions(edge, "leaf"));
    for (int i = 0; i < CSLoader::kMaxTreeDepth; ++i) e = tree(edge, "Node", {}, {e});
    EXPECT_NE(CSLoader::createNode(finish(edge, e)), nullptr);
}
