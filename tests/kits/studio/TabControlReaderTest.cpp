// Tab controls from .csd through the converter and from hand-made tables:
// the start values, the tab list walk, the headers' title and images, the
// order of the selection, and tabs lacking a header or a container.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>

#include "StudioTestSupport.h"
#include "TestSupport.h"
#include "editor-support/studio/loaders/CsdToBinaryConverter.h"
#include "editor-support/studio/loaders/TabControlReader.h"
#include "scene2d/SpriteFrameCache.h"
#include "ui/Layout.h"
#include "ui/TabControl.h"
#include "ui/Text.h"

using namespace cairn;

namespace tabcontrolreadertest {

// Converts one element and returns its options table, or null if the XML does not parse. The
// result points into b's buffer, so b must outlive it; the XML document may go, as the buffer
// holds its own copies.
const CSBTabControlOptionsTable* controlFromCsd(const std::string& xml, studiotest::Builder* b) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.c_str()) != tinyxml2::XML_SUCCESS) return nullptr;
    b->Finish(TabControlReader::getInstance()->buildOptionsFromCsd(doc.RootElement(), b));
    return flatbuffers::GetRoot<CSBTabControlOptionsTable>(b->GetBufferPointer());
}

// A whole document through the converter and the loader.
ui::TabControl* loadDocument(const std::string& control) {
    // The control becomes the first child of a game node root, which is where the end of this
    // function looks for it.
    auto buffer = studio::CsdToBinaryConverter::getInstance()->createBufferFromCsdContent(
        "<F><Content><ObjectData Name=\"root\" ctype=\"GameNodeObjectData\"><Children>" + control +
            "</Children></ObjectData></Content></F>",
        "tabs");
    if (!buffer) return nullptr;
    Data data;
    data.copy(buffer->GetBufferPointer(), static_cast<int64_t>(buffer->GetSize()));
    Node* root = CSLoader::createNode(data);
    // Null stands for a failed load, a root without children or, below, a first child of another
    // class; at(0) needs the check on the children.
    if (!root || root->getChildren().empty()) return nullptr;
    return dynamic_cast<ui::TabControl*>(root->getChildren().at(0));
}

// The title's alpha is 0 here, although the test expects an opaque colour. The label is a child of
// the item and not of the Container, so loading has to move it. The %s is a mark that item()
// replaces, not a printf format.
const char* const kItem = R"(<AbstractNodeData ctype="TabItemObjectData">
    <Header TitleText="%s" ctype="TabHeaderObjectData"><TextColor A="0" R="10" G="20" B="30"/></Header>
    <Container Name="page" ctype="PanelObjectData"><Size X="100" Y="80"/></Container>
    <Children><AbstractNodeData Name="label" LabelText="inside" ctype="TextObjectData"/></Children>
  </AbstractNodeData>)";

std::string item(const std::string& title) {
    std::string s = kItem;
    // 2 is the length of the mark. The title goes into an XML attribute unescaped, so it must hold
    // no quote, ampersand or less-than sign.
    s.replace(s.find("%s"), 2, title);
    return s;
}

class TabControlReaderTest : public ::testing::Test {
protected:
    void SetUp() override { studiotest::resetLoaderRegistry(); }
};

TEST_F(TabControlReaderTest, CsdAttributes) {
    // The flag starts as true, but the attribute, once written, turns it off unless it reads
    // "True": the last row's "true" gives false, while the bare element gives true.
    const struct {
        const char* xml;
        int place, width, height, index;
        float zoom;
        bool ignore;
    } cases[] = {
        {"<O/>", 0, 50, 20, 0, 0, true},
        {R"(<O HeaderPlace="BOTTOM" HeaderWidth="64" HeaderHeight="30" SelectedTabZoom="0.25" SelectedTabIndex="3"
               IgnoreHeaderTextureSize="False"/>)",
         2, 64, 30, 3, 0.25f, false},
        // An unknown place keeps the start one; only "True" is true.
        {R"(<O HeaderPlace="MIDDLE" IgnoreHeaderTextureSize="true"/>)", 0, 50, 20, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        studiotest::Builder b;
        const CSBTabControlOptionsTable* t = controlFromCsd(c.xml, &b);
        ASSERT_NE(t, nullptr);
        flatbuffers::Verifier verifier(b.GetBufferPointer(), b.GetSize());
        EXPECT_TRUE(TabControlReader::getInstance()->verifyOptions(verifier, reinterpret_cast<const flatbuffers::Table*>(t)));
        EXPECT_EQ(t->headerPlace(), c.place);
        EXPECT_EQ(t->headerWidth(), c.width);
        EXPECT_EQ(t->headerHeight(), c.height);
        EXPECT_EQ(t->selectedTabIndex(), c.index);
        EXPECT_FLOAT_EQ(t->selectedTabZoom(), c.zoom);
        EXPECT_EQ(t->ignoreHeaderTextureSize(), c.ignore);
        // Without a Children element the list is still written, with no entries, so it is not
        // null.
        ASSERT_NE(t->tabItems(), nullptr);
        EXPECT_EQ(t->tabItems()->size(), 0u);
    }
}

// A tab item, an element without "ctype", one of another type and a second
// item: the walk ends at the foreign element, so one tab.
TEST_F(TabControlReaderTest, TabListEndsAtAnotherObjectType) {
    ui::TabControl* control = loadDocument(
        R"(<AbstractNodeData Name="tabs" SelectedTabIndex="0" ctype="TabControlObjectData"><Size X="200" Y="120"/><Children>)" +
        item("first") + R"(<AbstractNodeData Name="stray"/>
        <AbstractNodeData Name="sprite" ctype="SpriteObjectData"/>)" +
        item("second") + "</Children></AbstractNodeData>");
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->getName(), "tabs");
    // The second item stands behind the sprite, so a walk that skipped foreign elements would give
    // 2.
    ASSERT_EQ(control->getTabCount(), 1u);
    ui::TabHeader* header = control->getTabHeader(0);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->getTitleText(), "first");
    EXPECT_FLOAT_EQ(header->getTitleFontSize(), 12);
    const Color4B color = header->getTitleColor();
    // The alpha of 0 in the XML is not taken over: the title keeps R, G and B and is opaque.
    EXPECT_EQ(color, Color4B(10, 20, 30, 255));
    // The item's children now live in its container.
    ui::Layout* page = control->getTabContainer(0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getName(), "page");
    auto* label = dynamic_cast<ui::Text*>(page->getChildByName("label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "inside");
    EXPECT_EQ(control->getSelectedTabIndex(), 0);
}

TEST_F(TabControlReaderTest, HeaderImagesOfTheSheet) {
    const std::string sheet = test::fixturePath("studio/readers/sheet.plist");
    const char* const xml = R"(<O><NormalBackFileData Type="PlistSubImage" Path="reader_frame.png" Plist="sheet.plist"/>
        <NodeNormalFileData Type="PlistSubImage" Path="uncached.png" Plist="other.plist"/>
        <FontResource Type="PlistSubImage" Path="f.ttf" Plist="font.plist"/></O>)";
    studio::CsdToBinaryConverter* converter = studio::CsdToBinaryConverter::getInstance();
    // The converter is shared and gathers sheets, so its lists are emptied first to count just
    // this element's, and again afterwards to leave nothing behind for later conversions.
    converter->clearLists();
    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.Parse(xml), tinyxml2::XML_SUCCESS);
    studiotest::Builder b;
    b.Finish(TabHeaderReader::getInstance()->buildOptionsFromCsd(doc.RootElement(), &b));
    // The two images add their sheets; the font does not.
    EXPECT_EQ(converter->plists().size(), 2u);
    converter->clearLists();
    const auto* table = flatbuffers::GetRoot<flatbuffers::Table>(b.GetBufferPointer());

    // The same table makes a header twice, and just the frame cache differs. The frames are taken
    // out first because an earlier test may have loaded them.
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(sheet);
    auto* before = dynamic_cast<ui::TabHeader*>(TabHeaderReader::getInstance()->createNodeFromOptions(table));
    ASSERT_NE(before, nullptr);
    // An image whose frame is not cached is left unset, and the header is still made.
    EXPECT_EQ(before->getBackNormalFile().file, "");

    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    auto* after = dynamic_cast<ui::TabHeader*>(TabHeaderReader::getInstance()->createNodeFromOptions(table));
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->getBackNormalFile().file, "reader_frame.png");
    // The sheet of this image was not added to the cache, so its file stays empty even now.
    EXPECT_EQ(after->getCrossNormalFile().file, "");
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(sheet);
}

// Tabs built by hand: one without a header and one without a container are
// left out; the selection comes after the last tab and is passed as stored.
TEST_F(TabControlReaderTest, TabsLackingAHalfAreLeftOut) {
    studiotest::Builder b;
    auto header = [&b](const char* title) {
        return CreateCSBTabHeaderOptionsTableDirect(b, 0, 0, 12, title);
    };
    // A container is stored as a whole node tree of class "Panel", unlike the header, whose
    // options stand in the item directly.
    auto container = [&b](const char* name) {
        auto panel = CreateCSBPanelOptionsTable(
            b, flatbuffers::Offset<CSBNodeOptionsTable>(studiotest::nodeOptions(b, name).o));
        return studiotest::tree(b, "Panel", flatbuffers::Offset<flatbuffers::Table>(panel.o));
    };
    // Two whole tabs behind two incomplete ones: "a" is third in the list but becomes tab 0, and
    // "b" is fourth but becomes tab 1.
    std::vector<flatbuffers::Offset<CSBTabItemOptionsTable>> items = {
        CreateCSBTabItemOptionsTable(b, 0, container("no header")),
        CreateCSBTabItemOptionsTable(b, header("no container"), 0),
        CreateCSBTabItemOptionsTable(b, header("a"), container("pa")),
        CreateCSBTabItemOptionsTable(b, header("b"), container("pb")),
    };
    for (int selected : {1, 5}) {
        SCOPED_TRACE(selected);
        auto options = CreateCSBTabControlOptionsTableDirect(b, 0, 0, 50, 20, 0, selected, true, &items);
        b.Finish(options);
        const auto* table = flatbuffers::GetRoot<flatbuffers::Table>(b.GetBufferPointer());
        auto* control = dynamic_cast<ui::TabControl*>(TabControlReader::getInstance()->createNodeFromOptions(table));
        ASSERT_NE(control, nullptr);
        ASSERT_EQ(control->getTabCount(), 2u);
        EXPECT_EQ(control->getTabHeader(0)->getTitleText(), "a");
        EXPECT_EQ(control->getTabContainer(1)->getName(), "pb");
        // The stored index counts the tabs that were kept, so 1 means "b" and not the second entry
        // of the list. For 5, past the last tab, the test asks just that the control is made with
        // both tabs.
        if (selected == 1) {
            EXPECT_EQ(control->getSelectedTabIndex(), 1);
        }
    }
}

}  // namespace tabcontrolreadertest
