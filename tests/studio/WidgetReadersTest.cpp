// The button and image-view readers in the four file forms: the resource
// rule of the binary scene form, each form's own defaults and orders, and
// tables that lack what the converter always writes.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>

#include "../support/TestSupport.h"
#include "StudioTestSupport.h"
#include "editor-support/studio/CompactLoader.h"
#include "editor-support/studio/CsdToBinaryConverter.h"
#include "editor-support/studio/GUIReader.h"
#include "editor-support/studio/LocalizationManager.h"
#include "editor-support/studio/readers/ButtonReader.h"
#include "editor-support/studio/readers/ImageViewReader.h"
#include "scene2d/SpriteFrameCache.h"
#include "text/Label.h"
#include "ui/Button.h"
#include "ui/ImageView.h"

using namespace cairn;
using TexType = ui::Widget::TextureResType;

namespace widgetreaderstest {

// Feeds the button and image-view readers the same kinds of properties in four forms and checks
// the widgets they produce. XML goes through fromCsd() into a FlatBuffers table, hand-made tables
// go straight into Options, JSON is applied to a new widget by fromJson(), and the compact form is
// read from a fixture file by the derived test class. Options::finish() has to succeed before a
// table is handed to a reader. The readers, the GUIReader path, the frame cache and the
// converter's sheet list are shared objects, so tests that change them set them up first or put
// them back.
std::string fixture(const std::string& name) { return test::fixturePath("studio/readers/" + name); }

// One finished, verified options buffer; the table stays valid while the
// holder lives.
struct Options {
    studiotest::Builder builder;
    // Null until finish() has run.
    const flatbuffers::Table* table = nullptr;

    // Runs once per holder, as a FlatBuffers builder is finished once. The buffer can be read only
    // after Finish(), and the table's accessors do no bounds checks of their own, so callers
    // assert on the returned verification result before using the table. The root is untyped so
    // that button and image tables can share this path, which is why callers wrap their typed
    // offsets anew.
    bool finish(studio::NodeReaderProtocol* reader, flatbuffers::Offset<flatbuffers::Table> root) {
        builder.Finish(root);
        flatbuffers::Verifier verifier(builder.GetBufferPointer(), builder.GetSize());
        table = flatbuffers::GetRoot<flatbuffers::Table>(builder.GetBufferPointer());
        return reader->verifyOptions(verifier, table);
    }
};

// The .csd element of `xml` through the reader's converter side.
bool fromCsd(studio::NodeReaderProtocol* reader, const char* xml, Options* out) {
    tinyxml2::XMLDocument doc;
    // Malformed XML returns false and leaves the table null, so callers assert on the result.
    if (doc.Parse(xml) != tinyxml2::XML_SUCCESS) return false;
    // The root element itself is the widget's element; the tests simply call it "O".
    return out->finish(reader, reader->buildOptionsFromCsd(doc.RootElement(), &out->builder));
}

// The widget is new each time, so a property the text does not mention shows the default that the
// tests check for.
template <class T>
T* fromJson(studio::WidgetReader* reader, const char* json) {
    rapidjson::Document options;
    options.Parse(json);
    EXPECT_FALSE(options.HasParseError()) << json;
    T* widget = T::create();
    reader->applyJsonProperties(widget, options);
    return widget;
}

// A table field left out by the builder.
bool hasField(const flatbuffers::Table* table, int id) {
    // A FlatBuffers vtable starts with two 16-bit sizes, then has one 16-bit entry per field.
    // Field 12 is therefore at 4 + 2 * 12 = 28, and an entry of 0 means the field was not stored.
    return table->GetOptionalFieldOffset(static_cast<flatbuffers::voffset_t>(4 + 2 * id)) != 0;
}

class WidgetReadersTest : public ::testing::Test {
protected:
    // Runs once before the tests of a suite. The derived suite inherits it, so the frames of the
    // sheet are cached there as well.
    static void SetUpTestSuite() { SpriteFrameCache::getInstance()->addSpriteFramesWithFile(fixture("sheet.plist")); }
    // Relative names in JSON and in the compact form are looked up from this folder.
    void SetUp() override { studio::GUIReader::getInstance()->setFilePath(fixture("")); }
    void TearDown() override { studio::GUIReader::getInstance()->setFilePath(""); }

    studio::ButtonReader* buttons() { return studio::ButtonReader::getInstance(); }
    studio::ImageViewReader* images() { return studio::ImageViewReader::getInstance(); }
};

TEST_F(WidgetReadersTest, ReadersAreRegisteredUnderTheirClassNames) {
    studiotest::resetLoaderRegistry();
    // The factory hands out the shared reader itself, so the pointers are equal, not merely of one
    // type.
    EXPECT_EQ(ObjectFactory::getInstance()->createObject("ButtonReader"), buttons());
    EXPECT_EQ(ObjectFactory::getInstance()->createObject("ImageViewReader"), images());

    // A .csb scene of a button holding an image view, through the loader.
    studiotest::Builder b;
    const std::string normal = fixture("normal.png");
    // FlatBuffers are built from the inside out: the image's options and tree come first, because
    // the button's tree needs the finished offset of its child.
    auto imageOptions = CreateCSBImageViewOptionsTable(
        b, flatbuffers::Offset<CSBNodeOptionsTable>(studiotest::nodeOptions(b, "icon").o),
        CreateCSBResourceDataDirect(b, normal.c_str(), "", 0));
    auto image = studiotest::tree(b, "ImageView", flatbuffers::Offset<flatbuffers::Table>(imageOptions.o));
    auto buttonOptions =
        CreateCSBButtonOptionsTable(b, flatbuffers::Offset<CSBNodeOptionsTable>(studiotest::nodeOptions(b, "ok").o),
                                    CreateCSBResourceDataDirect(b, normal.c_str(), "", 0));
    auto root = studiotest::tree(b, "Button", flatbuffers::Offset<flatbuffers::Table>(buttonOptions.o), {image});
    Node* node = CSLoader::createNode(studiotest::finish(b, root));
    auto* button = dynamic_cast<ui::Button*>(node);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getName(), "ok");
    // The fixture's full path is stored and must come back unchanged.
    EXPECT_EQ(button->getNormalFile().file, normal);
    auto* icon = dynamic_cast<ui::ImageView*>(button->getChildByName("icon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getTextureFileName(), normal);
}

// Which texture ends loaded for each resource, in every slot that loads one.
TEST_F(WidgetReadersTest, ResourceRuleOfTheBinaryForm) {
    // The first three are textures of a button, the last is the image view's only one. The order
    // gives the number shown in a failure's trace.
    enum Slot { normal, pressed, disabled, image };
    // Each row runs in all four slots, which makes 24 combinations. At most one of the three flags
    // is true in a row, and with none set the slot must stay empty.
    const struct {
        const char* what;
        std::string path;
        int type;
        bool loadedAsFile;   // every slot
        bool loadedAsFrame;  // every slot
        bool frameFallback;  // only the button's normal texture and the image
    } cases[] = {
        {"file present", fixture("pressed.png"), 0, true, false, false},
        {"file missing", fixture("missing.png"), 0, false, false, false},
        {"file missing, frame of that name", "sheet_only.png", 0, false, false, true},
        {"frame cached", "reader_frame.png", 1, false, true, false},
        {"frame not cached, its plist on disk", "uncached.png", 1, false, false, false},
        {"another type", fixture("pressed.png"), 2, false, false, false},
    };
    for (const auto& c : cases) {
        for (Slot slot : {normal, pressed, disabled, image}) {
            SCOPED_TRACE(std::string(c.what) + " in slot " + std::to_string(slot));
            // A new holder for each combination, since a finished builder takes no further table.
            Options o;
            // The resource is complete before the table that refers to it is started, because
            // FlatBuffers does not allow one table to be built inside another.
            auto resource = CreateCSBResourceDataDirect(o.builder, c.path.c_str(), "", c.type);
            RenderFileInfo info;
            if (slot == image) {
                CSBImageViewOptionsTableBuilder t(o.builder);
                t.add_fileNameData(resource);
                ASSERT_TRUE(o.finish(images(), flatbuffers::Offset<flatbuffers::Table>(t.Finish().o)));
                auto* view = dynamic_cast<ui::ImageView*>(images()->createNodeFromOptions(o.table));
                ASSERT_NE(view, nullptr);
                info = view->getRenderFile();
            } else {
                CSBButtonOptionsTableBuilder t(o.builder);
                // Only the slot under test gets the resource; the other two fields stay out of the
                // table.
                if (slot == normal) t.add_normalData(resource);
                if (slot == pressed) t.add_pressedData(resource);
                if (slot == disabled) t.add_disabledData(resource);
                ASSERT_TRUE(o.finish(buttons(), flatbuffers::Offset<flatbuffers::Table>(t.Finish().o)));
                auto* button = dynamic_cast<ui::Button*>(buttons()->createNodeFromOptions(o.table));
                ASSERT_NE(button, nullptr);
                info = slot == normal    ? button->getNormalFile()
                       : slot == pressed ? button->getPressedFile()
                                         : button->getDisabledFile();
            }
            // For "sheet_only.png" stored as a file, the normal and image slots fall back to the
            // cached frame, while pressed and disabled stay empty.
            const bool fallback = c.frameFallback && (slot == normal || slot == image);
            if (c.loadedAsFile) {
                EXPECT_EQ(info.file, c.path);
                EXPECT_EQ(info.type, static_cast<int>(TexType::LOCAL));
            } else if (c.loadedAsFrame || fallback) {
                EXPECT_EQ(info.file, c.path);
                // A texture found by fallback is reported as a sheet frame, although the resource
                // was stored as a file.
                EXPECT_EQ(info.type, static_cast<int>(TexType::PLIST));
            } else {
                // A resource that does not load leaves no trace: even its path is not kept in the
                // widget.
                EXPECT_EQ(info.file, "");
            }
        }
    }
}

TEST_F(WidgetReadersTest, ButtonFromCsd) {
    // The check gets both the table and the button, so a case can test what the converter stored
    // as well as what the reader made of it.
    struct Case {
        const char* xml;
        std::function<void(const flatbuffers::Table*, ui::Button*)> check;
    };
    const Case cases[] = {
        {R"(<O Name="plain"><Size X="50" Y="40"/></O>)",
         [](const flatbuffers::Table* t, ui::Button* b) {
             EXPECT_FALSE(hasField(t, 12));  // display state on: left out
             EXPECT_TRUE(b->isBright());
             EXPECT_TRUE(b->isEnabled());
             // No font size in the XML gives 14, and no text colour gives white.
             EXPECT_FLOAT_EQ(b->getTitleFontSize(), 14);
             EXPECT_EQ(b->getTitleColor(), Color3B(255, 255, 255));
             EXPECT_TRUE(b->getContentSize().equals(Size(50, 40)));
             // The same bytes seen through their real type; finish() has already verified them as
             // button options.
             const auto* o = reinterpret_cast<const CSBButtonOptionsTable*>(t);
             ASSERT_NE(o->scale9Size(), nullptr);  // "Size" without scale-nine: 0, 0
             EXPECT_FLOAT_EQ(o->scale9Size()->width(), 0);
         }},
        {R"(<O DisplayState="false" Scale9Enable="true" FontSize="0"/>)",
         [](const flatbuffers::Table* t, ui::Button* b) {
             EXPECT_FALSE(b->isBright());
             EXPECT_FALSE(b->isEnabled());
             // Lower-case "true" does not switch scale-nine on, whereas "True" does in a later
             // case.
             EXPECT_FALSE(b->isScale9Enabled());
             EXPECT_FALSE(hasField(t, 7));
             // A size given as 0 stays 0 and is not replaced by the 14 used when the attribute is
             // absent.
             EXPECT_FLOAT_EQ(b->getTitleFontSize(), 0);
         }},
        {R"(<O ButtonText="Go" OutlineEnabled="True" OutlineSize="3"><TextColor R="1" G="2" B="3"/></O>)",
         [](const flatbuffers::Table*, ui::Button* b) {
             EXPECT_EQ(b->getTitleText(), "Go");
             EXPECT_EQ(b->getTitleColor(), Color3B(1, 2, 3));
             Label* title = b->getTitleRenderer();
             ASSERT_NE(title, nullptr);
             EXPECT_EQ(title->getLabelEffectType(), LabelEffect::OUTLINE);
             EXPECT_FLOAT_EQ(title->getOutlineSize(), 3);
             // The XML names no outline colour, so opaque black is expected.
             const Color4F black = title->getEffectColor();
             EXPECT_FLOAT_EQ(black.r, 0);
             EXPECT_FLOAT_EQ(black.a, 1);
         }},
        {R"(<O Scale9Enable="True" Scale9OriginX="1" Scale9Width="2"><Size X="90" Y="30"/>
               <NormalFileData Type="Normal" Path="normal.png"/></O>)",
         [](const flatbuffers::Table*, ui::Button* b) {
             EXPECT_TRUE(b->isScale9Enabled());
             // The content size comes from the Size element. Scale9Width is 2 here and belongs to
             // the insets, not to the size.
             EXPECT_TRUE(b->getContentSize().equals(Size(90, 30)));
         }},
        {R"(<O ShadowEnabled="True" ShadowBlurRadius="4" ButtonText="s"><ShadowColor A="128" R="9" G="0" B="0"/></O>)",
         [](const flatbuffers::Table*, ui::Button* b) {
             Label* title = b->getTitleRenderer();
             ASSERT_NE(title, nullptr);
             // The XML gives no shadow offset, so this pair is the default.
             EXPECT_EQ(title->getShadowOffset().width, 2);
             EXPECT_EQ(title->getShadowOffset().height, -2);
             EXPECT_FLOAT_EQ(title->getShadowBlurRadius(), 4);
             // An alpha of 128 is about 0.502 as a fraction; the tolerance leaves room for
             // rounding.
             EXPECT_NEAR(title->getShadowColor().a, 128 / 255.0f, 1e-3);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        Options o;
        ASSERT_TRUE(fromCsd(buttons(), c.xml, &o));
        auto* button = dynamic_cast<ui::Button*>(buttons()->createNodeFromOptions(o.table));
        ASSERT_NE(button, nullptr);
        // Runs after the null check, so the cases can use the button directly. An ASSERT inside
        // one ends only that case, and the loop goes on.
        c.check(o.table, button);
    }
}

TEST_F(WidgetReadersTest, CsdSheetsJoinTheConvertersPlistList) {
    studio::CsdToBinaryConverter* converter = studio::CsdToBinaryConverter::getInstance();
    // The converter is shared, and earlier conversions may have left sheets in its list.
    converter->clearLists();
    Options o;
    ASSERT_TRUE(fromCsd(buttons(),
                        R"(<O><NormalFileData Type="PlistSubImage" Path="a.png" Plist="a.plist"/>
                              <PressedFileData Type="Normal" Path="b.png"/>
                              <FontResource Type="PlistSubImage" Path="f.ttf" Plist="font.plist"/></O>)",
                        &o));
    // Only a.plist counts: the pressed image names no sheet, and the sheet named by the font is
    // not collected.
    EXPECT_EQ(converter->plists().size(), 1u);
    Options image;
    ASSERT_TRUE(fromCsd(images(), R"(<O><FileData Type="" Path="i.png" Plist="i.plist"/></O>)", &image));
    // The list grows across conversions, so i.plist joins a.plist.
    EXPECT_EQ(converter->plists().size(), 2u);
    const auto* t = reinterpret_cast<const CSBImageViewOptionsTable*>(image.table);
    // The type in the XML is not "PlistSubImage" here, yet the resource is stored as type 1 and
    // its sheet was counted above.
    EXPECT_EQ(t->fileNameData()->resourceType(), 1);
    converter->clearLists();
}

TEST_F(WidgetReadersTest, LocalisedButtonTitle) {
    ASSERT_TRUE(studio::currentLocalizationManager()->loadLanguageFile(test::fixturePath("studio/lang_a.csb")));
    // "hello" has an entry in the language file and becomes "Servus". "nobody" has none, so the
    // key itself is shown.
    for (const auto& c : {std::make_pair("hello", "Servus"), std::make_pair("nobody", "nobody")}) {
        Options o;
        // The raw string ends with the opening quote of ButtonText, and the closing quote follows
        // the key.
        const std::string xml = std::string(R"(<O IsLocalized="True" ButtonText=")") + c.first + "\"/>";
        ASSERT_TRUE(fromCsd(buttons(), xml.c_str(), &o));
        auto* button = dynamic_cast<ui::Button*>(buttons()->createNodeFromOptions(o.table));
        EXPECT_EQ(button->getTitleText(), c.second);
    }
    Options plain;
    ASSERT_TRUE(fromCsd(buttons(), R"(<O ButtonText="hello"/>)", &plain));
    // Without IsLocalized the same text is shown as it stands, even though the language file has
    // an entry for it.
    EXPECT_EQ(dynamic_cast<ui::Button*>(buttons()->createNodeFromOptions(plain.table))->getTitleText(), "hello");
}

// A hand-made table without the parts the converter always writes reads
// them as their .csd start values instead of through a null pointer.
TEST_F(WidgetReadersTest, TablesLackingFieldsReadAsCsdStartValues) {
    {
        Options o;
        // No field is added at all, so whatever the reader sees is a fallback.
        CSBButtonOptionsTableBuilder t(o.builder);
        ASSERT_TRUE(o.finish(buttons(), flatbuffers::Offset<flatbuffers::Table>(t.Finish().o)));
        auto* button = dynamic_cast<ui::Button*>(buttons()->createNodeFromOptions(o.table));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getTitleColor(), Color3B(255, 255, 255));
        EXPECT_TRUE(button->isVisible());
        // Opacity, scale and visibility belong to the common node options, which this table lacks
        // entirely. Reading them as zero would give an invisible widget.
        EXPECT_EQ(button->getOpacity(), 255);
        EXPECT_FLOAT_EQ(button->getScaleX(), 1);
        EXPECT_TRUE(button->isBright());
        EXPECT_EQ(button->getNormalFile().file, "");
    }
    {
        // Scale-nine on with neither insets nor size.
        Options o;
        CSBButtonOptionsTableBuilder t(o.builder);
        t.add_scale9Enabled(true);
        ASSERT_TRUE(o.finish(buttons(), flatbuffers::Offset<flatbuffers::Table>(t.Finish().o)));
        auto* button = dynamic_cast<ui::Button*>(buttons()->createNodeFromOptions(o.table));
        ASSERT_NE(button, nullptr);
        // With no common size and no scale-nine size to use, the result is an empty button, not a
        // failure.
        EXPECT_TRUE(button->getContentSize().equals(Size(0, 0)));
    }
    // The image view is tried both ways, because the size comes from a different field depending
    // on this switch.
    for (bool scale9 : {false, true}) {
        Options o;
        CSBImageViewOptionsTableBuilder t(o.builder);
        t.add_scale9Enabled(scale9);
        ASSERT_TRUE(o.finish(images(), flatbuffers::Offset<flatbuffers::Table>(t.Finish().o)));
        auto* view = dynamic_cast<ui::ImageView*>(images()->createNodeFromOptions(o.table));
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->getContentSize().equals(Size(0, 0)));
        EXPECT_TRUE(view->isVisible());
    }
    // A node of another class is left alone.
    Options o;
    CSBButtonOptionsTableBuilder t(o.builder);
    t.add_fontSize(30);
    ASSERT_TRUE(o.finish(buttons(), flatbuffers::Offset<flatbuffers::Table>(t.Finish().o)));
    // The table holds button options, but the node is an image view. No expectation follows the
    // two calls: the readers just have to return, for the wrong class as well as for a null node.
    ui::ImageView* other = ui::ImageView::create();
    buttons()->applyOptions(other, o.table);
    images()->applyOptions(nullptr, o.table);
}

TEST_F(WidgetReadersTest, ButtonFromJson) {
    // Only one of the two scale-nine size keys is given, so the pair is not used and the common 30
    // by 20 stands.
    auto* button = fromJson<ui::Button>(buttons(), R"({"ignoreSize": false, "width": 30, "height": 20,
        "scale9Enable": true, "scale9Width": 90, "normalData": {"path": "normal.png", "resourceType": 0}})");
    EXPECT_TRUE(button->isScale9Enabled());
    EXPECT_TRUE(button->getContentSize().equals(Size(30, 20)));  // "scale9Width" alone
    // The relative name was joined to the folder that SetUp() gave to GUIReader.
    EXPECT_EQ(button->getNormalFile().file, fixture("normal.png"));
    EXPECT_EQ(button->getPressedFile().file, "");
    EXPECT_FLOAT_EQ(button->getTitleFontSize(), 14);
    EXPECT_EQ(button->getTitleColor(), Color3B(255, 255, 255));

    auto* sized = fromJson<ui::Button>(
        buttons(), R"({"scale9Enable": true, "scale9Width": 90, "scale9Height": 40, "text": "Hi", "fontSize": 9})");
    // With both keys present the scale-nine size is taken.
    EXPECT_TRUE(sized->getContentSize().equals(Size(90, 40)));
    EXPECT_EQ(sized->getTitleText(), "Hi");
    EXPECT_FLOAT_EQ(sized->getTitleFontSize(), 9);
    // Bad kinds and values load nothing and keep the defaults.
    auto* odd = fromJson<ui::Button>(buttons(), R"({"normalData": {"path": "normal.png", "resourceType": 7},
        "text": 5, "fontName": null})");
    EXPECT_EQ(odd->getNormalFile().file, "");
}

TEST_F(WidgetReadersTest, ImageViewFromCsdAndBinary) {
    Options unscaled;
    ASSERT_TRUE(fromCsd(images(), R"(<O><Size X="40" Y="30"/><FileData Type="Normal" Path="x"/></O>)", &unscaled));
    const auto* t = reinterpret_cast<const CSBImageViewOptionsTable*>(unscaled.table);
    // The XML has a size of 40 by 30, but with scale-nine off the converter stores 0 in the
    // scale-nine field.
    EXPECT_FLOAT_EQ(t->scale9Size()->width(), 0);
    auto* plain = dynamic_cast<ui::ImageView*>(images()->createNodeFromOptions(unscaled.table));
    // The size now comes from the common options, so the zero stored above does no harm. The path
    // "x" names no fixture and does not change the size.
    EXPECT_TRUE(plain->getContentSize().equals(Size(40, 30)));

    // Scale-nine on: the stored scale-nine size, whatever the common size.
    Options o;
    CSBImageViewOptionsTableBuilder b(o.builder);
    auto common = studiotest::nodeOptions(o.builder, "img");
    const std::string path = fixture("image.png");
    auto file = CreateCSBResourceDataDirect(o.builder, path.c_str(), "", 0);
    // Insets and size are FlatBuffers structs. They are stored inside the table itself, so they
    // are passed by address and need no offset.
    const CSBCapInsets insets(1, 2, 3, 4);
    const CSBSize size(70, 60);
    b.add_widgetOptions(flatbuffers::Offset<CSBNodeOptionsTable>(common.o));
    b.add_fileNameData(file);
    b.add_capInsets(&insets);
    b.add_scale9Size(&size);
    b.add_scale9Enabled(true);
    ASSERT_TRUE(o.finish(images(), flatbuffers::Offset<flatbuffers::Table>(b.Finish().o)));
    auto* view = dynamic_cast<ui::ImageView*>(images()->createNodeFromOptions(o.table));
    EXPECT_EQ(view->getName(), "img");
    EXPECT_TRUE(view->getContentSize().equals(Size(70, 60)));
    // The first two inset values are the origin.
    EXPECT_EQ(view->getCapInsets().origin, Vec2(1, 2));
    // The renderer keeps its own 16 by 16, apart from the 70 by 60 the view takes up.
    EXPECT_TRUE(view->getVirtualRendererSize().equals(Size(16, 16)));
}

TEST_F(WidgetReadersTest, ImageViewFromJson) {
    auto* view = fromJson<ui::ImageView>(
        images(), R"({"scale9Enable": true, "fileNameData": {"path": "image.png", "resourceType": 0}})");
    // JSON with scale-nine on but without size keys gives 80 by 80, unlike a bare binary table,
    // which gives 0 by 0.
    EXPECT_TRUE(view->getContentSize().equals(Size(80, 80)));
    // The insets have a default too: origin 0, 0 and size 1 by 1.
    EXPECT_EQ(view->getCapInsets().origin, Vec2(0, 0));
    EXPECT_TRUE(view->getCapInsets().size.equals(Size(1, 1)));

    auto* sized = fromJson<ui::ImageView>(images(), R"({"ignoreSize": false, "width": 30, "height": 20,
        "scale9Enable": true, "scale9Width": 70, "scale9Height": 60})");
    // When both pairs are present, the scale-nine size wins over "width" and "height" in this
    // form.
    EXPECT_TRUE(sized->getContentSize().equals(Size(70, 60)));

    // A null path loads no texture, but the rest of the object still applies, as the name shows.
    auto* empty = fromJson<ui::ImageView>(images(), R"({"name": "n", "fileNameData": {"path": null}})");
    EXPECT_EQ(empty->getTextureFileName(), "");
    EXPECT_EQ(empty->getName(), "n");
    EXPECT_FALSE(empty->isScale9Enabled());
}

// Opens the compact fixture and finds the option nodes of its three widgets, so that a test can
// hand them to the readers one by one.
class WidgetReadersBinaryTest : public WidgetReadersTest {
protected:
    void SetUp() override {
        // The base class comes first, as it sets the folder from which the file names in the
        // fixture are resolved.
        WidgetReadersTest::SetUp();
        _bytes = test::readFile(fixture("widgets.compact"));
        // A failed ASSERT in SetUp() keeps the test body from running, so options() is never
        // called on a fixture that did not parse.
        ASSERT_TRUE(_loader.parseBuffer(_bytes.data(), _bytes.size()));
        int count = 0;
        studio::stExpCompactNode* members =
            studio::WidgetReader::binaryChildren(&_loader, _loader.getRootNode(), &count);
        // Checked before members[0] is used. The root has a single member, and the widgets are the
        // children of that one.
        ASSERT_EQ(count, 1);
        _widgets = studio::WidgetReader::binaryChildren(&_loader, &members[0], &_count);
        ASSERT_EQ(_count, 3);
    }
    // Valid for 0 to 2 without a check of its own: 0 and 1 are the buttons, 2 is the image view.
    studio::stExpCompactNode* options(int i) { return &_widgets[i]; }

    studio::CompactLoader _loader;

private:
    std::string _bytes;
    // Obtained through _loader, and handed to the readers together with it.
    studio::stExpCompactNode* _widgets = nullptr;
    int _count = 0;
};

TEST_F(WidgetReadersBinaryTest, ButtonAndImageView) {
    ui::Button* button = ui::Button::create();
    buttons()->applyBinaryProperties(button, &_loader, options(0));
    EXPECT_TRUE(button->isScale9Enabled());
    EXPECT_TRUE(button->getContentSize().equals(Size(0, 0)));  // no scale-nine size keys
    // A file name is resolved to its full path, whereas the pressed texture below is a sheet frame
    // and keeps its bare name.
    EXPECT_EQ(button->getNormalFile().file, fixture("normal.png"));
    EXPECT_EQ(button->getPressedFile().file, "reader_frame.png");
    EXPECT_EQ(button->getPressedFile().type, static_cast<int>(TexType::PLIST));
    EXPECT_EQ(button->getTitleText(), "Go");
    EXPECT_FLOAT_EQ(button->getTitleFontSize(), 18);
    EXPECT_EQ(button->getTitleColor(), Color3B(10, 255, 255));

    ui::Button* unscaled = ui::Button::create();
    buttons()->applyBinaryProperties(unscaled, &_loader, options(1));
    // This button takes the common size, where the scale-nine button above ended at 0 by 0.
    EXPECT_TRUE(unscaled->getContentSize().equals(Size(30, 20)));
    EXPECT_EQ(unscaled->getNormalFile().file, "");  // a name under three characters

    // The common size is committed last and wins over the scale-nine size.
    ui::ImageView* image = ui::ImageView::create();
    images()->applyBinaryProperties(image, &_loader, options(2));
    EXPECT_TRUE(image->isScale9Enabled());
    EXPECT_EQ(image->getTextureFileName(), fixture("image.png"));
    EXPECT_TRUE(image->getContentSize().equals(Size(30, 20)));
    // The insets are applied although the scale-nine size is overridden.
    EXPECT_FLOAT_EQ(image->getCapInsets().origin.x, 1);

    // Another widget class: nothing happens.
    buttons()->applyBinaryProperties(image, &_loader, options(0));
    images()->applyBinaryProperties(button, &_loader, options(2));
}

}  // namespace widgetreaderstest
