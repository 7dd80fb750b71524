// The panel reader in the binary, .csd, old JSON and compact forms: colour
// types and their defaults by widget class, the background image, the
// nine-slice rule, and tables or objects short of what the writer stores.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>

#include "StudioTestSupport.h"
#include "TestSupport.h"
#include "base/JsonDocument.h"
#include "editor-support/studio/CompactLoader.h"
#include "editor-support/studio/loaders/CsdToBinaryConverter.h"
#include "editor-support/studio/loaders/GUIReader.h"
#include "editor-support/studio/readers/LayoutReader.h"
#include "editor-support/studio/readers/ListViewReader.h"
#include "editor-support/studio/readers/PageViewReader.h"
#include "editor-support/studio/readers/ScrollViewReader.h"
#include "editor-support/studio/readers/TextReader.h"
#include "scene2d/SpriteFrameCache.h"
#include "ui/Layout.h"
#include "ui/ListView.h"
#include "ui/PageView.h"
#include "ui/Text.h"
#include "ui/UIScrollView.h"

using namespace cairn;
using BgType = ui::Layout::BackGroundColorType;

namespace containerreaderstest {

// An empty name gives the fixture directory itself with its closing slash, which is what SetUp
// passes on as the file path.
std::string fixture(const std::string& name) { return test::fixturePath("studio/readers/" + name); }

// The reader is a shared instance, so the tests never delete it, and the factory test can compare
// pointers with it.
studio::LayoutReader* panels() { return studio::LayoutReader::getInstance(); }

// Keeps a builder together with the table inside its buffer. The table points into memory the
// builder owns, so it is good only while this object lives, and finish must run before panel or
// node is of use.
struct Options {
    studiotest::Builder builder;
    const flatbuffers::Table* table = nullptr;

    // Closes the buffer, finds the root table and returns the reader's own verdict on it. The
    // table is set even when that verdict is false, so callers must check the result before they
    // read fields.
    bool finish(flatbuffers::Offset<flatbuffers::Table> root) {
        builder.Finish(root);
        flatbuffers::Verifier verifier(builder.GetBufferPointer(), builder.GetSize());
        table = flatbuffers::GetRoot<flatbuffers::Table>(builder.GetBufferPointer());
        return panels()->verifyOptions(verifier, table);
    }
    // Gives typed access to the same bytes without a copy or a check; the cast holds only for a
    // root that was built as panel options.
    const CSBPanelOptionsTable* panel() const { return reinterpret_cast<const CSBPanelOptionsTable*>(table); }
    // Null when the reader returns nothing or a node that is no Layout, so callers assert on it
    // before use.
    ui::Layout* node() const { return dynamic_cast<ui::Layout*>(panels()->createNodeFromOptions(table)); }
};

// False means either that the XML did not parse or that the built table failed verification. Pass
// a fresh Options each time, because its builder is finished here.
bool fromCsd(const std::string& xml, Options* out) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.c_str()) != tinyxml2::XML_SUCCESS) return false;
    return out->finish(panels()->buildOptionsFromCsd(doc.RootElement(), &out->builder));
}

// One panel reader serves every T, so differences between the results come from the widget's class
// and not from the reader chosen.
template <class T>
T* fromJson(const char* json) {
    cairn::JsonDocument options;
    options.Parse(json);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function must return
    // a pointer.
    EXPECT_FALSE(options.HasParseError()) << json;
    T* widget = T::create();
    panels()->applyJsonProperties(widget, options);
    return widget;
}

class ContainerReadersTest : public ::testing::Test {
protected:
    // Runs once for a suite and not for each test; the frames stay in the shared cache, which is
    // how cases below find images by frame name alone.
    static void SetUpTestSuite() { SpriteFrameCache::getInstance()->addSpriteFramesWithFile(fixture("sheet.plist")); }
    // The JSON test names its image as plain "normal.png", which is found only with this directory
    // as the reader's path.
    void SetUp() override { studio::GUIReader::getInstance()->setFilePath(fixture("")); }
    // The path and the collected sheet names live in shared instances, so both are reset here to
    // keep one test from changing the next.
    void TearDown() override {
        studio::GUIReader::getInstance()->setFilePath("");
        studio::CsdToBinaryConverter::getInstance()->clearLists();
    }
};

TEST_F(ContainerReadersTest, PanelRegisteredAndLoadedFromPanelClass) {
    studiotest::resetLoaderRegistry();
    // Equal pointers show that the factory hands out the shared reader and does not make a second
    // one.
    EXPECT_EQ(ObjectFactory::getInstance()->createObject("LayoutReader"), panels());
    studiotest::Builder b;
    const std::string image = fixture("normal.png");
    // An offset is a number with a type attached: taking its .o and wrapping it again changes the
    // type and not the position. The closing true is the clip flag checked below.
    auto options =
        CreateCSBPanelOptionsTable(b, flatbuffers::Offset<CSBNodeOptionsTable>(studiotest::nodeOptions(b, "box").o),
                                   CreateCSBResourceDataDirect(b, image.c_str(), "", 0), true);
    // Goes the whole way through the loader: the class name "Panel" in the tree has to lead to the
    // panel reader, which then makes the node from these options.
    Node* node = CSLoader::createNode(
        studiotest::finish(b, studiotest::tree(b, "Panel", flatbuffers::Offset<flatbuffers::Table>(options.o))));
    auto* layout = dynamic_cast<ui::Layout*>(node);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->getName(), "box");
    EXPECT_TRUE(layout->isClippingEnabled());
    EXPECT_NE(layout->getBackGroundImageRenderer(), nullptr);
    // No stored colour type: none, unlike the JSON form's solid.
    EXPECT_EQ(layout->getBackGroundColorType(), BgType::NONE);
}

TEST_F(ContainerReadersTest, PanelCsdElement) {
    // An element with no attributes or children shows the defaults the converter writes. The
    // structs are stored even then, so their pointers are checked first and their fields read
    // after.
    Options bare;
    ASSERT_TRUE(fromCsd("<O/>", &bare));
    const CSBPanelOptionsTable* t = bare.panel();
    ASSERT_NE(t->colorVector(), nullptr);
    EXPECT_FLOAT_EQ(t->colorVector()->y(), -0.5f);
    EXPECT_EQ(t->bgColorOpacity(), 255);
    EXPECT_EQ(t->colorType(), 0);
    // The default colour is opaque black: alpha 255 with red at 0.
    EXPECT_EQ(t->bgColor()->a(), 255);
    EXPECT_EQ(t->bgColor()->r(), 0);
    ASSERT_NE(t->capInsets(), nullptr);
    ASSERT_NE(t->scale9Size(), nullptr);

    Options o;
    // The values of 300 are there to overflow a byte: 300 - 256 = 44, for the alpha and for red
    // alike. FirstColor and EndColor give one channel each, and the others stay 0.
    ASSERT_TRUE(fromCsd(R"(<O ClipAble="true" ComboBoxIndex="2" BackColorAlpha="300" Scale9OriginX="3">
        <Size X="50" Y="40"/><SingleColor R="300" G="1" B="2"/><FirstColor R="9"/><EndColor B="8"/>
        <ColorVector ScaleX="1" ScaleY="0.5"/></O>)",
                        &o));
    t = o.panel();
    EXPECT_FALSE(t->clipEnabled());  // only "True"
    EXPECT_EQ(t->colorType(), 2);
    EXPECT_EQ(t->bgColorOpacity(), 44);
    EXPECT_EQ(t->bgColor()->r(), 44);
    EXPECT_EQ(t->bgColor()->g(), 1);
    EXPECT_EQ(t->bgStartColor()->r(), 9);
    EXPECT_EQ(t->bgEndColor()->b(), 8);
    EXPECT_FLOAT_EQ(t->colorVector()->x(), 1);
    EXPECT_FLOAT_EQ(t->capInsets()->x(), 3);
    // "Size" counts only on a nine-slice panel.
    EXPECT_FLOAT_EQ(t->scale9Size()->width(), 0);

    // The second half of the path: the node is made from the table just checked, so a failure from
    // here on lies in applying the options and not in converting the XML.
    ui::Layout* layout = o.node();
    ASSERT_NE(layout, nullptr);
    // The stored number 2 becomes the gradient type, although the solid colour is stored and
    // applied as well.
    EXPECT_EQ(layout->getBackGroundColorType(), BgType::GRADIENT);
    EXPECT_EQ(layout->getBackGroundColor(), Color3B(44, 1, 2));
    EXPECT_EQ(layout->getBackGroundStartColor(), Color3B(9, 0, 0));
    EXPECT_EQ(layout->getBackGroundEndColor(), Color3B(0, 0, 8));
    EXPECT_EQ(layout->getBackGroundColorOpacity(), 44);
}

TEST_F(ContainerReadersTest, PanelNineSliceAndBackgroundImage) {
    const std::string image = fixture("normal.png");
    // Each row goes from XML to table to node. In the first row the raw string is broken off after
    // Path=" so that the full image path can be put in, and the size matters only in rows with
    // nine-slice on.
    const struct {
        std::string xml;
        bool hasImage;
        bool scale9;
        Size size;
        // Sprite-sheet images count even with no Plist attribute: the last row has none and still
        // gives 1. The row with two elements gives 2, since the second one takes over the sheet
        // type.
        int plists;  // sheet names the converter collected
    } cases[] = {
        {R"(<O Scale9Enable="True" Scale9Width="4"><Size X="50" Y="40"/><FileData Path=")" + image +
             R"(" Type="Normal"/></O>)",
         true, true, Size(50, 40), 0},
        {R"(<O><FileData Path="reader_frame.png" Plist="sheet.plist" Type="PlistSubImage"/></O>)", true, false,
         Size(0, 0), 1},
        // The type of the first element carries over to the second.
        {R"(<O><FileData Path="x" Type="PlistSubImage"/><FileData Path="sheet_only.png" Plist="s"/></O>)", true, false,
         Size(0, 0), 2},
        {R"(<O><FileData Path="nowhere.png" Type="Normal"/></O>)", false, false, Size(0, 0), 0},
        {R"(<O><FileData Path="uncached.png" Type="PlistSubImage"/></O>)", false, false, Size(0, 0), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        // The converter gathers names across calls, so without this the count would include the
        // rows before.
        studio::CsdToBinaryConverter::getInstance()->clearLists();
        Options o;
        ASSERT_TRUE(fromCsd(c.xml, &o));
        EXPECT_EQ(static_cast<int>(studio::CsdToBinaryConverter::getInstance()->plists().size()), c.plists);
        ui::Layout* layout = o.node();
        ASSERT_NE(layout, nullptr);
        // A missing file or an uncached frame leaves the renderer null, while the layout itself is
        // still made.
        EXPECT_EQ(layout->getBackGroundImageRenderer() != nullptr, c.hasImage);
        EXPECT_EQ(layout->isBackGroundImageScale9Enabled(), c.scale9);
        if (c.scale9) {
            EXPECT_TRUE(layout->getContentSize().equals(c.size));
            // The width comes from Scale9Width="4"; the element's Size went to the content size
            // instead.
            EXPECT_FLOAT_EQ(layout->getBackGroundImageCapInsets().size.width, 4);
        }
    }
}

// Tables a damaged file could hold: none of the structs the converter
// always writes, with nine-slice on.
TEST_F(ContainerReadersTest, PanelTableMissingItsStructs) {
    // Built field by field, because the converter has no way to leave the structs out. Absent
    // fields are legal in FlatBuffers, so the verifier accepts the table and the reader has to
    // cope with null structs.
    Options o;
    CSBPanelOptionsTableBuilder t(o.builder);
    t.add_backGroundScale9Enabled(true);
    t.add_colorType(7);
    ASSERT_TRUE(o.finish(flatbuffers::Offset<flatbuffers::Table>(t.Finish().o)));
    ui::Layout* layout = o.node();
    ASSERT_NE(layout, nullptr);
    EXPECT_TRUE(layout->getContentSize().equals(Size(0, 0)));
    // The stored 7 matches no colour type and is read as none.
    EXPECT_EQ(layout->getBackGroundColorType(), BgType::NONE);
    EXPECT_EQ(layout->getBackGroundColor(), Color3B(0, 0, 0));
    // The same default as for an empty .csd element, here supplied on reading because the table
    // has no vector.
    EXPECT_FLOAT_EQ(layout->getBackGroundColorVector().y, -0.5f);
    EXPECT_TRUE(layout->getBackGroundImageTextureSize().equals(Size::ZERO));
    // A node that is no Layout, and then a null table: nothing is expected of either call but that
    // it returns.
    Node* plain = Node::create();
    panels()->applyOptions(plain, o.table);
    panels()->applyOptions(layout, nullptr);
}

TEST_F(ContainerReadersTest, PanelJsonDefaultsByClass) {
    // The widgets are made while the array is filled, so bad JSON is reported before the loop
    // starts. Only the solid and end colours vary by class; the start colour is white in all four
    // rows.
    const struct {
        const char* what;
        ui::Layout* widget;
        Color3B solid, end;
    } cases[] = {
        {"panel", fromJson<ui::Layout>("{}"), Color3B(150, 200, 255), Color3B(150, 200, 255)},
        {"list", fromJson<ui::ListView>("{}"), Color3B(150, 150, 255), Color3B(150, 150, 255)},
        {"scroll", fromJson<ui::ScrollView>("{}"), Color3B(255, 150, 100), Color3B(255, 150, 100)},
        {"page", fromJson<ui::PageView>("{}"), Color3B(150, 150, 100), Color3B(255, 150, 100)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.widget->getBackGroundColorType(), BgType::SOLID);
        // The page view is the one class whose two colours differ: solid (150, 150, 100), end
        // (255, 150, 100).
        EXPECT_EQ(c.widget->getBackGroundColor(), c.solid);
        EXPECT_EQ(c.widget->getBackGroundStartColor(), Color3B(255, 255, 255));
        EXPECT_EQ(c.widget->getBackGroundEndColor(), c.end);
        EXPECT_EQ(c.widget->getBackGroundColorOpacity(), 100);
        EXPECT_FLOAT_EQ(c.widget->getBackGroundColorVector().y, -0.5f);
        EXPECT_EQ(c.widget->getBackGroundImageColor(), Color3B(255, 255, 255));
        EXPECT_EQ(c.widget->getBackGroundImageOpacity(), 255);
    }

    ui::Layout* layout = ui::Layout::create();
    // Set beforehand to a value other than the default, so that a missing key can be seen to leave
    // it alone.
    layout->setLayoutType(ui::Layout::Type::VERTICAL);
    cairn::JsonDocument doc;
    // Red 300 wraps to 44 as in the .csd form. Nine-slice is on with no inset keys, so the insets
    // come out as (0, 0, 1, 1), with 1 standing in for the missing width and height.
    doc.Parse(R"({"bgColorR": 300, "backGroundScale9Enable": true, "width": 20, "height": 10,
                  "backGroundImageData": {"path": "normal.png"}})");
    panels()->applyJsonProperties(layout, doc);
    EXPECT_EQ(layout->getLayoutType(), ui::Layout::Type::VERTICAL);  // no "layoutType"
    EXPECT_EQ(layout->getBackGroundColor().r, 44);
    EXPECT_TRUE(layout->getBackGroundImageCapInsets().equals(Rect(0, 0, 1, 1)));
    EXPECT_NE(layout->getBackGroundImageRenderer(), nullptr);
    // Here the key is present, and 2 is horizontal. Resource type 5 is not one the reader loads
    // from, so no image is set.
    auto* typed = fromJson<ui::Layout>(R"({"layoutType": 2, "backGroundImageData": {"path": "x", "resourceType": 5}})");
    EXPECT_EQ(typed->getLayoutType(), ui::Layout::Type::HORIZONTAL);
    EXPECT_EQ(typed->getBackGroundImageRenderer(), nullptr);
}

TEST_F(ContainerReadersTest, ScrollViewCsdAndTable) {
    studio::ScrollViewReader* scrolls = studio::ScrollViewReader::getInstance();
    studiotest::resetLoaderRegistry();
    EXPECT_EQ(ObjectFactory::getInstance()->createObject("ScrollViewReader"), scrolls);
    // Each row is checked twice, in the table and on the view. An inner size with only Width="400"
    // keeps the default height and gives 400 × 300, and the lower-case "vertical" is not
    // recognised and gives direction 0.
    const struct {
        const char* xml;
        int direction;
        bool barEnabled, autoHide;
        float hideTime;
        // Tells whether the time takes up room in the table at all: FlatBuffers leaves out a field
        // equal to its default, so "0.2" is not stored and "1.5" is.
        bool hideTimeStored;
        Size inner;
    } cases[] = {
        {"<O/>", 0, true, true, 0.2f, false, Size(200, 300)},
        {R"(<O ScrollDirectionType="Vertical_Horizontal" BarAutoHideTime="1.5"><InnerNodeSize Width="400"/></O>)", 3,
         true, true, 1.5f, true, Size(400, 300)},
        {R"(<O ScrollDirectionType="vertical" BarEnabled="False" BarAutoHide="True" BarAutoHideTime="0.2"/>)", 0, false,
         true, 0.2f, false, Size(200, 300)},
        {R"(<O ScrollDirectionType="Horizontal" BarAutoHide="false" ClipAble="True"/>)", 2, true, false, 0.2f, false,
         Size(200, 300)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        tinyxml2::XMLDocument doc;
        ASSERT_EQ(doc.Parse(c.xml), tinyxml2::XML_SUCCESS);
        studiotest::Builder b;
        // The verifier and the root lookup both need a finished buffer, so this comes first.
        b.Finish(scrolls->buildOptionsFromCsd(doc.RootElement(), &b));
        flatbuffers::Verifier verifier(b.GetBufferPointer(), b.GetSize());
        const auto* table = flatbuffers::GetRoot<flatbuffers::Table>(b.GetBufferPointer());
        ASSERT_TRUE(scrolls->verifyOptions(verifier, table));
        const auto* t = reinterpret_cast<const CSBScrollViewOptionsTable*>(table);
        EXPECT_EQ(t->direction(), c.direction);
        // A vtable starts with two 16-bit entries, 4 bytes, then has 2 bytes for each field; field
        // 17, counted from zero, is therefore at 4 + 34 = 38. The result is 0 when the field is
        // absent.
        EXPECT_EQ(table->GetOptionalFieldOffset(4 + 2 * 17) != 0, c.hideTimeStored);
        auto* view = dynamic_cast<ui::ScrollView*>(scrolls->createNodeFromOptions(table));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(static_cast<int>(view->getDirection()), c.direction);
        EXPECT_EQ(view->isScrollBarEnabled(), c.barEnabled);
        // The hide settings are compared only where a bar exists; the row with the bar disabled
        // stops at the check above.
        if (c.barEnabled) {
            EXPECT_EQ(view->isScrollBarAutoHideEnabled(), c.autoHide);
            EXPECT_FLOAT_EQ(view->getScrollBarAutoHideTime(), c.hideTime);
        }
        EXPECT_TRUE(view->getInnerContainerSize().equals(c.inner));
    }

    // A damaged table without its structs: the .csd inner size, the bar on.
    studiotest::Builder b;
    CSBScrollViewOptionsTableBuilder t(b);
    // 99 lies outside the known directions and has to end as none, not as a cast of the raw
    // number.
    t.add_direction(99);
    b.Finish(t.Finish());
    const auto* table = flatbuffers::GetRoot<flatbuffers::Table>(b.GetBufferPointer());
    auto* view = dynamic_cast<ui::ScrollView*>(scrolls->createNodeFromOptions(table));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getDirection(), ui::ScrollView::Direction::NONE);
    EXPECT_TRUE(view->getInnerContainerSize().equals(Size(200, 300)));
    EXPECT_TRUE(view->isScrollBarEnabled());
    // A plain layout is no scroll view; the call passes by returning.
    scrolls->applyOptions(ui::Layout::create(), table);
}

TEST_F(ContainerReadersTest, ScrollViewOldForms) {
    studio::ScrollViewReader* scrolls = studio::ScrollViewReader::getInstance();
    // The old form has its own defaults: an empty object gives a vertical view with an inner size
    // of 200 × 200, where the .csd form gives no direction and 200 × 300. A direction of 2.9 is
    // cut to 2, horizontal, and 1e30, which no int can hold, gives none.
    const struct {
        const char* json;
        ui::ScrollView::Direction direction;
        Size inner;
    } cases[] = {
        {"{}", ui::ScrollView::Direction::VERTICAL, Size(200, 200)},
        {R"({"direction": 2.9, "innerWidth": 300, "innerHeight": 400})", ui::ScrollView::Direction::HORIZONTAL,
         Size(300, 400)},
        {R"({"direction": 1e30})", ui::ScrollView::Direction::NONE, Size(200, 200)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        cairn::JsonDocument doc;
        doc.Parse(c.json);
        ui::ScrollView* view = ui::ScrollView::create();
        scrolls->applyJsonProperties(view, doc);
        EXPECT_EQ(view->getDirection(), c.direction);
        EXPECT_TRUE(view->getInnerContainerSize().equals(c.inner));
        // These are the scroll view's panel defaults, so the scroll reader must also have run the
        // panel step.
        EXPECT_EQ(view->getBackGroundColor(), Color3B(255, 150, 100));
        EXPECT_EQ(view->getBackGroundColorOpacity(), 100);
    }
}

TEST_F(ContainerReadersTest, ListViewDirectionGravityAndMargin) {
    using G = ui::ListView::Gravity;
    using D = ui::ScrollView::Direction;
    studio::ListViewReader* lists = studio::ListViewReader::getInstance();
    studiotest::resetLoaderRegistry();
    EXPECT_EQ(ObjectFactory::getInstance()->createObject("ListViewReader"), lists);
    ui::ListView* fresh = ui::ListView::create();
    // Taken from an untouched list, so the rows that expect no change follow the widget's own
    // defaults and not a copy of them.
    const D keptDirection = fresh->getDirection();
    const G keptGravity = fresh->getGravity();
    // A horizontal list takes its gravity from VerticalType and a vertical one from
    // HorizontalType; in the third row the right alignment is therefore ignored. A missing
    // DirectionType is not the same as the text "Horizontal": the first sets horizontal and top,
    // the second leaves the list as it was made.
    const struct {
        const char* xml;
        D direction;
        G gravity;
    } cases[] = {
        {"<O/>", D::HORIZONTAL, G::TOP},
        {R"(<O VerticalType="Align_Bottom"/>)", D::HORIZONTAL, G::BOTTOM},
        {R"(<O VerticalType="Align_VerticalCenter" HorizontalType="Align_Right"/>)", D::HORIZONTAL, G::CENTER_VERTICAL},
        {R"(<O DirectionType="Vertical"/>)", D::VERTICAL, G::LEFT},
        {R"(<O DirectionType="Vertical" HorizontalType="Align_HorizontalCenter"/>)", D::VERTICAL, G::CENTER_HORIZONTAL},
        // The other axis's text: no gravity.
        {R"(<O DirectionType="Vertical" HorizontalType="Align_Bottom"/>)", D::VERTICAL, keptGravity},
        {R"(<O DirectionType="Horizontal"/>)", keptDirection, keptGravity},
        {R"(<O DirectionType="vertical"/>)", keptDirection, keptGravity},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        tinyxml2::XMLDocument doc;
        ASSERT_EQ(doc.Parse(c.xml), tinyxml2::XML_SUCCESS);
        studiotest::Builder b;
        b.Finish(lists->buildOptionsFromCsd(doc.RootElement(), &b));
        flatbuffers::Verifier verifier(b.GetBufferPointer(), b.GetSize());
        const auto* table = flatbuffers::GetRoot<flatbuffers::Table>(b.GetBufferPointer());
        ASSERT_TRUE(lists->verifyOptions(verifier, table));
        auto* list = dynamic_cast<ui::ListView*>(lists->createNodeFromOptions(table));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->getDirection(), c.direction);
        EXPECT_EQ(list->getGravity(), c.gravity);
    }

    tinyxml2::XMLDocument doc;
    // The margin is cut to a whole number on this path, 12.7 to 12, while the JSON form further
    // down keeps 12.7. The inner size gives only a height, and only that is checked.
    ASSERT_EQ(doc.Parse(R"(<O ItemMargin="12.7" IsBounceEnabled="True"><InnerNodeSize Height="500"/></O>)"),
              tinyxml2::XML_SUCCESS);
    studiotest::Builder b;
    b.Finish(lists->buildOptionsFromCsd(doc.RootElement(), &b));
    const auto* table = flatbuffers::GetRoot<flatbuffers::Table>(b.GetBufferPointer());
    EXPECT_EQ(table->GetOptionalFieldOffset(4 + 2 * 13), 0);  // the number direction is never stored
    auto* list = dynamic_cast<ui::ListView*>(lists->createNodeFromOptions(table));
    EXPECT_FLOAT_EQ(list->getItemsMargin(), 12);
    EXPECT_TRUE(list->isBounceEnabled());
    EXPECT_FLOAT_EQ(list->getInnerContainerSize().height, 500);

    // A damaged table without texts or structs reads as an empty element.
    studiotest::Builder empty;
    // An empty table still has a valid root, so what is tested is the reader's handling of absent
    // fields and not of a broken buffer.
    empty.Finish(CSBListViewOptionsTableBuilder(empty).Finish());
    auto* bare = dynamic_cast<ui::ListView*>(
        lists->createNodeFromOptions(flatbuffers::GetRoot<flatbuffers::Table>(empty.GetBufferPointer())));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->getDirection(), D::HORIZONTAL);
    EXPECT_TRUE(bare->getInnerContainerSize().equals(Size(200, 300)));

    cairn::JsonDocument json;
    json.Parse(R"({"itemMargin": 12.7, "gravity": 4})");
    ui::ListView* old = ui::ListView::create();
    // Runs the scroll step first and the list's own keys after it, so the list's direction has the
    // last word. Gravity 4 is bottom.
    lists->applyJsonProperties(old, json);
    EXPECT_FLOAT_EQ(old->getItemsMargin(), 12.7f);
    EXPECT_EQ(old->getDirection(), D::HORIZONTAL);  // the scroll step's 1 is replaced
    EXPECT_EQ(old->getGravity(), G::BOTTOM);
    EXPECT_EQ(old->getBackGroundColor(), Color3B(150, 150, 255));
}

TEST_F(ContainerReadersTest, PageViewKeepsOnlyLayoutPages) {
    studio::PageViewReader* pages = studio::PageViewReader::getInstance();
    studiotest::resetLoaderRegistry();
    EXPECT_EQ(ObjectFactory::getInstance()->createObject("PageViewReader"), pages);

    // The same element gives the panel's table, byte for byte.
    const char* xml = R"(<O Name="p" ComboBoxIndex="2" ClipAble="True"><FirstColor R="3"/></O>)";
    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.Parse(xml), tinyxml2::XML_SUCCESS);
    // Two builders, because each holds one finished buffer and both must exist at once to be
    // compared.
    studiotest::Builder asPage, asPanel;
    asPage.Finish(pages->buildOptionsFromCsd(doc.RootElement(), &asPage));
    asPanel.Finish(panels()->buildOptionsFromCsd(doc.RootElement(), &asPanel));
    ASSERT_EQ(asPage.GetSize(), asPanel.GetSize());
    // The length is passed in because the buffers contain zero bytes, at which a plain C string
    // would end.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(asPage.GetBufferPointer()), asPage.GetSize()),
              std::string(reinterpret_cast<const char*>(asPanel.GetBufferPointer()), asPanel.GetSize()));
    flatbuffers::Verifier verifier(asPage.GetBufferPointer(), asPage.GetSize());
    const auto* table = flatbuffers::GetRoot<flatbuffers::Table>(asPage.GetBufferPointer());
    ASSERT_TRUE(pages->verifyOptions(verifier, table));
    auto* view = dynamic_cast<ui::PageView*>(pages->createNodeFromOptions(table));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isClippingEnabled());
    EXPECT_EQ(view->getBackGroundStartColor(), Color3B(3, 0, 0));
    pages->applyOptions(ui::Layout::create(), table);  // not a page view: nothing

    // Through the loader: a text child is dropped, layout children are pages.
    studiotest::Builder b;
    // Captures the builder by reference: offsets mean something only inside the buffer they were
    // made in, so pages, label and root must share one. The node options are written before the
    // panel table, since FlatBuffers does not allow one table to be started inside another.
    auto page = [&](const char* name) {
        auto o =
            CreateCSBPanelOptionsTable(b, flatbuffers::Offset<CSBNodeOptionsTable>(studiotest::nodeOptions(b, name).o));
        return studiotest::tree(b, "Panel", flatbuffers::Offset<flatbuffers::Table>(o.o));
    };
    auto first = page("one");
    auto textOptions = CreateCSBTextOptionsTableDirect(
        b, flatbuffers::Offset<CSBNodeOptionsTable>(studiotest::nodeOptions(b, "label").o));
    auto label = studiotest::tree(b, "Text", flatbuffers::Offset<flatbuffers::Table>(textOptions.o));
    auto second = page("two");
    auto rootOptions = CreateCSBPageViewOptionsTable(
        b, flatbuffers::Offset<CSBNodeOptionsTable>(studiotest::nodeOptions(b, "pages").o));
    // Children are written before their parent and listed in display order. With the label dropped
    // from the middle, "two" moves from place 1 of the three children to page 1 of two.
    auto root =
        studiotest::tree(b, "PageView", flatbuffers::Offset<flatbuffers::Table>(rootOptions.o), {first, label, second});
    auto* loaded = dynamic_cast<ui::PageView*>(CSLoader::createNode(studiotest::finish(b, root)));
    ASSERT_NE(loaded, nullptr);
    // An ASSERT, so that at(1) is not reached when a page is missing.
    ASSERT_EQ(loaded->getItems().size(), 2u);
    EXPECT_EQ(loaded->getItems().at(0)->getName(), "one");
    EXPECT_EQ(loaded->getItems().at(1)->getName(), "two");
}

// Parses the compact fixture afresh for each test and gives access to its widgets by index. The
// node pointers come from the loader, so the loader has to live as long as they are used.
class ContainerReadersCompactTest : public ContainerReadersTest {
protected:
    void SetUp() override {
        // The override hides the base version, so the file path would stay unset without this
        // call.
        ContainerReadersTest::SetUp();
        _bytes = test::readFile(fixture("containers.compact"));
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the nodes
        // without checks of their own.
        ASSERT_TRUE(_loader.parseBuffer(_bytes.data(), _bytes.size()));
        int count = 0;
        studio::stExpCompactNode* members =
            studio::CompactLoader::memberChildren(&_loader, _loader.getRootNode(), &count);
        ASSERT_EQ(count, 1);
        // Two levels down: the root has a single member, and that member's children are the four
        // widgets.
        _widgets = studio::CompactLoader::memberChildren(&_loader, &members[0], &_count);
        ASSERT_EQ(_count, 4);
    }
    // No range check: i must be 0 to 3, the range SetUp has confirmed.
    studio::stExpCompactNode* options(int i) { return &_widgets[i]; }

    studio::CompactLoader _loader;

private:
    std::string _bytes;
    studio::stExpCompactNode* _widgets = nullptr;
    int _count = 0;
};

TEST_F(ContainerReadersCompactTest, Panels) {
    ui::Layout* layout = ui::Layout::create();
    // The loader goes along with the node, because the node's names, types and values can be read
    // only through it.
    panels()->applyBinaryProperties(layout, &_loader, options(1));
    EXPECT_TRUE(layout->isClippingEnabled());
    EXPECT_EQ(layout->getBackGroundColorType(), BgType::GRADIENT);
    EXPECT_EQ(layout->getBackGroundStartColor(), Color3B(44, 0, 0));
    EXPECT_EQ(layout->getBackGroundEndColor(), Color3B(0, 0, 9));
    EXPECT_FLOAT_EQ(layout->getBackGroundColorVector().x, 1);
    EXPECT_FLOAT_EQ(layout->getBackGroundColorVector().y, 0);
    EXPECT_TRUE(layout->getBackGroundImageCapInsets().equals(Rect(2, 0, 0, 0)));
    EXPECT_EQ(layout->getLayoutType(), ui::Layout::Type::VERTICAL);
    EXPECT_NE(layout->getBackGroundImageRenderer(), nullptr);
    EXPECT_EQ(layout->getBackGroundImageColor(), Color3B(7, 255, 255));

    // An image object short of its type sets no image; missing keys keep
    // the opacity and colour type and reset the layout type.
    ui::Layout* other = ui::Layout::create();
    // These three values are set beforehand to tell keeping from resetting. The layout type ends
    // up absolute although it was horizontal, unlike the JSON form, where a missing key leaves it
    // alone.
    other->setBackGroundColorOpacity(33);
    other->setBackGroundColorType(BgType::SOLID);
    other->setLayoutType(ui::Layout::Type::HORIZONTAL);
    panels()->applyBinaryProperties(other, &_loader, options(2));
    EXPECT_EQ(other->getBackGroundImageRenderer(), nullptr);
    EXPECT_EQ(other->getBackGroundColorOpacity(), 33);
    EXPECT_EQ(other->getBackGroundColorType(), BgType::SOLID);
    EXPECT_EQ(other->getLayoutType(), ui::Layout::Type::ABSOLUTE);
    EXPECT_TRUE(other->getBackGroundImageCapInsets().equals(Rect::ZERO));  // not nine-slice
}

TEST_F(ContainerReadersCompactTest, ScrollViews) {
    ui::ScrollView* view = ui::ScrollView::create();
    // Larger than the view, so the check below fails if the reader skips the size when its keys
    // are missing.
    view->setInnerContainerSize(Size(500, 500));
    studio::ScrollViewReader::getInstance()->applyBinaryProperties(view, &_loader, options(3));
    EXPECT_EQ(view->getDirection(), ui::ScrollView::Direction::HORIZONTAL);
    EXPECT_TRUE(view->isBounceEnabled());
    // No inner size keys: 0 × 0 asked, raised to the view's size.
    EXPECT_TRUE(view->getInnerContainerSize().equals(view->getContentSize()));
    EXPECT_TRUE(view->getBackGroundImageCapInsets().equals(Rect::ZERO));
}

}  // namespace containerreaderstest
