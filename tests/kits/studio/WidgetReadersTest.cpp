// The button and image-view readers in the four file forms: the resource
// rule of the binary scene form, each form's own defaults and orders, and
// tables that lack what the converter always writes.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>

#include "StudioTestSupport.h"
#include "TestSupport.h"
#include "base/JsonDocument.h"
#include "editor-support/studio/CompactLoader.h"
#include "editor-support/studio/LocalizationManager.h"
#include "editor-support/studio/loaders/CsdToBinaryConverter.h"
#include "editor-support/studio/loaders/GUIReader.h"
#include "editor-support/studio/readers/ButtonReader.h"
#include "editor-support/studio/readers/CheckBoxReader.h"
#include "editor-support/studio/readers/ImageViewReader.h"
#include "editor-support/studio/readers/LoadingBarReader.h"
#include "editor-support/studio/readers/SliderReader.h"
#include "editor-support/studio/readers/TextAtlasReader.h"
#include "editor-support/studio/readers/TextFieldReader.h"
#include "scene2d/SpriteFrameCache.h"
#include "text/Label.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ImageView.h"
#include "ui/LoadingBar.h"
#include "ui/Slider.h"
#include "ui/TextAtlas.h"
#include "ui/TextField.h"

using namespace cairn;
using TexType = ui::Widget::TextureResType;

namespace widgetreaderstest {

// Runs seven widget readers against stored options and checks the widgets that come out. XML and
// hand-built tables share one path: an Options holder finishes and verifies a FlatBuffers buffer,
// then the reader makes a node from its table. JSON goes through fromJson, which applies parsed
// properties to a fresh widget, and the compact form is parsed once per test by the derived
// fixture at the end. The readers, the sprite frame cache, the file path and the converter's lists
// are process-wide, so fixtures and tests set them up before use and reset some of them
// afterwards. Whole scenes also go through the scene loader, which first needs the loader registry
// reset.
std::string fixture(const std::string& name) { return test::fixturePath("studio/readers/" + name); }

// One finished, verified options buffer; the table stays valid while the
// holder lives.
struct Options {
    // Owns the bytes that `table` points into. Each conversion in these tests gets its own holder,
    // so one finished buffer is never mixed with the tables of another.
    studiotest::Builder builder;
    const flatbuffers::Table* table = nullptr;

    // Closes the buffer with `root` and lets the reader check it. Finish has to come first,
    // because the buffer pointer and size are only valid on a finished builder. The result is the
    // reader's verdict, and callers assert it before they read a field or build a node from the
    // table.
    bool finish(studio::NodeReaderProtocol* reader, flatbuffers::Offset<flatbuffers::Table> root) {
        builder.Finish(root);
        flatbuffers::Verifier verifier(builder.GetBufferPointer(), builder.GetSize());
        // GetRoot only follows the root offset to find the table. The fields themselves stay
        // unread until verifyOptions has gone over them.
        table = flatbuffers::GetRoot<flatbuffers::Table>(builder.GetBufferPointer());
        return reader->verifyOptions(verifier, table);
    }
};

// The .csd element of `xml` through the reader's converter side.
bool fromCsd(studio::NodeReaderProtocol* reader, const char* xml, Options* out) {
    // The XML document is local and gone on return. What the caller keeps is the finished buffer
    // in `out`, which holds the converted values.
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml) != tinyxml2::XML_SUCCESS) return false;
    // The offset returned by the converter side is only meaningful inside the builder it was made
    // with, so the same builder is passed in and then finished.
    return out->finish(reader, reader->buildOptionsFromCsd(doc.RootElement(), &out->builder));
}

// Makes a default widget of class T and lays the JSON properties over it. A value missing from the
// JSON therefore ends up as whatever the reader fills in or, failing that, what the new widget
// started with.
template <class T>
T* fromJson(studio::WidgetReader* reader, const char* json) {
    cairn::JsonDocument options;
    options.Parse(json);
    // EXPECT is used because the fatal ASSERT macros need a function returning void. A parse error
    // is reported along with the text, and the call still goes on.
    EXPECT_FALSE(options.HasParseError()) << json;
    T* widget = T::create();
    reader->applyJsonProperties(widget, options);
    return widget;
}

// A table field left out by the builder.
bool hasField(const flatbuffers::Table* table, int id) {
    // A FlatBuffers vtable starts with two 16-bit sizes, so the entry of field `id` lies at byte 4
    // + 2 * id: field 6 is at 16 and field 12 at 28. The lookup gives 0 for a field that was not
    // written. Builders skip a scalar equal to its schema default, so this tells a stored value
    // from a default one.
    return table->GetOptionalFieldOffset(static_cast<flatbuffers::voffset_t>(4 + 2 * id)) != 0;
}

// Shared setup for the reader tests, with a short accessor for each reader singleton.
class WidgetReadersTest : public ::testing::Test {
protected:
    // Runs once before the first test of a suite, not before each test. The frames go into the
    // shared cache, where resources of type 1 are looked up by name.
    static void SetUpTestSuite() { SpriteFrameCache::getInstance()->addSpriteFramesWithFile(fixture("sheet.plist")); }
    // Gives the JSON and compact forms their base directory. That is why a stored "normal.png" is
    // later expected as fixture("normal.png").
    void SetUp() override { studio::GUIReader::getInstance()->setFilePath(fixture("")); }
    // The path sits on a singleton and would otherwise carry over into tests of other fixtures.
    void TearDown() override { studio::GUIReader::getInstance()->setFilePath(""); }

    studio::ButtonReader* buttons() { return studio::ButtonReader::getInstance(); }
    studio::ImageViewReader* images() { return studio::ImageViewReader::getInstance(); }
    studio::CheckBoxReader* boxes() { return studio::CheckBoxReader::getInstance(); }
    studio::LoadingBarReader* bars() { return studio::LoadingBarReader::getInstance(); }
    studio::SliderReader* sliders() { return studio::SliderReader::getInstance(); }
    studio::TextFieldReader* fields() { return studio::TextFieldReader::getInstance(); }
    studio::TextAtlasReader* atlases() { return studio::TextAtlasReader::getInstance(); }
};

// Scene files name a reader by its class, so the loader depends on these registrations. The second
// half proves the lookup in practice by loading a nested scene.
TEST_F(WidgetReadersTest, ReadersAreRegisteredUnderTheirClassNames) {
    studiotest::resetLoaderRegistry();
    // Pointers are compared, so the factory has to hand out the shared instance. A newly made
    // reader of the right class would fail here.
    EXPECT_EQ(ObjectFactory::getInstance()->createObject("ButtonReader"), buttons());
    EXPECT_EQ(ObjectFactory::getInstance()->createObject("ImageViewReader"), images());
    EXPECT_EQ(ObjectFactory::getInstance()->createObject("CheckBoxReader"), boxes());
    EXPECT_EQ(ObjectFactory::getInstance()->createObject("LoadingBarReader"), bars());
    EXPECT_EQ(ObjectFactory::getInstance()->createObject("SliderReader"), sliders());
    EXPECT_EQ(ObjectFactory::getInstance()->createObject("TextFieldReader"), fields());
    EXPECT_EQ(ObjectFactory::getInstance()->createObject("TextAtlasReader"), atlases());

    // A .csb scene of a button holding an image view, through the loader.
    studiotest::Builder b;
    const std::string normal = fixture("normal.png");
    // FlatBuffers are built from the leaves up: the image's options and tree come before the
    // button that holds them, because a table can only refer to offsets that already exist. The
    // Offset<...>(x.o) wrappers change only the static type of an offset, not its value.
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
    EXPECT_EQ(button->getNormalFile().file, normal);
    // Finding the child by "icon" shows two things at once: the loader attached the nested node,
    // and the name from the common options reached it.
    auto* icon = dynamic_cast<ui::ImageView*>(button->getChildByName("icon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getTextureFileName(), normal);
}

// Which texture ends loaded for each resource, in every slot that loads one.
TEST_F(WidgetReadersTest, ResourceRuleOfTheBinaryForm) {
    // The trace below prints the slot as a number in this order, from 0 for normal through 3 for
    // image to 6 for ball.
    enum Slot { normal, pressed, disabled, image, cross, bar, ball };
    // Type 0 names a file and type 1 a cached sprite frame. The last row uses a file that does
    // exist under type 2, so it shows that the type is checked and not just the presence of the
    // file.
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
        // Runs the six rows through the seven slots, 42 combinations, each with its own buffer and
        // widget so that no texture is left over from the one before.
        for (Slot slot : {normal, pressed, disabled, image, cross, bar, ball}) {
            SCOPED_TRACE(std::string(c.what) + " in slot " + std::to_string(slot));
            Options o;
            // The resource is made before a table builder is opened. FlatBuffers does not allow a
            // string or table to be created while another table is under construction.
            auto resource = CreateCSBResourceDataDirect(o.builder, c.path.c_str(), "", c.type);
            ui::RenderFileInfo info;
            if (slot == ball) {
                // Every slider texture slot, read back together.
                CSBSliderOptionsTableBuilder t(o.builder);
                // One resource offset may be used by several fields, so the five slider slots
                // point at the same stored data.
                t.add_barFileNameData(resource);
                t.add_ballNormalData(resource);
                t.add_ballPressedData(resource);
                t.add_ballDisabledData(resource);
                t.add_progressBarData(resource);
                ASSERT_TRUE(o.finish(sliders(), flatbuffers::Offset<flatbuffers::Table>(t.Finish().o)));
                auto* slider = dynamic_cast<ui::Slider*>(sliders()->createNodeFromOptions(o.table));
                ASSERT_NE(slider, nullptr);
                // The pressed ball stands for the whole slider. The loop holds the other four
                // slots to the same file and type, so the common checks at the end cover them too.
                info = slider->getBallPressedFile();
                for (const ui::RenderFileInfo& other : {slider->getBackFile(), slider->getBallNormalFile(),
                                                        slider->getBallDisabledFile(), slider->getProgressBarFile()}) {
                    EXPECT_EQ(other.file, info.file);
                    EXPECT_EQ(other.type, info.type);
                }
            } else if (slot == bar) {
                CSBLoadingBarOptionsTableBuilder t(o.builder);
                t.add_textureData(resource);
                ASSERT_TRUE(o.finish(bars(), flatbuffers::Offset<flatbuffers::Table>(t.Finish().o)));
                auto* loading = dynamic_cast<ui::LoadingBar*>(bars()->createNodeFromOptions(o.table));
                ASSERT_NE(loading, nullptr);
                info = loading->getRenderFile();
            } else if (slot == cross) {
                CSBCheckBoxOptionsTableBuilder t(o.builder);
                t.add_frontCrossData(resource);
                ASSERT_TRUE(o.finish(boxes(), flatbuffers::Offset<flatbuffers::Table>(t.Finish().o)));
                auto* box = dynamic_cast<ui::CheckBox*>(boxes()->createNodeFromOptions(o.table));
                ASSERT_NE(box, nullptr);
                info = box->getCrossNormalFile();
            } else if (slot == image) {
                CSBImageViewOptionsTableBuilder t(o.builder);
                t.add_fileNameData(resource);
                ASSERT_TRUE(o.finish(images(), flatbuffers::Offset<flatbuffers::Table>(t.Finish().o)));
                auto* view = dynamic_cast<ui::ImageView*>(images()->createNodeFromOptions(o.table));
                ASSERT_NE(view, nullptr);
                info = view->getRenderFile();
            } else {
                CSBButtonOptionsTableBuilder t(o.builder);
                // Only the slot under test is filled. The other two stay absent from the table,
                // which also makes the reader cope with missing resources.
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
            // These four slots take a cached frame when no file of that name exists. For
            // "sheet_only.png" with type 0 the normal slot ends with that name as PLIST, while
            // pressed, disabled and cross end with nothing loaded.
            const bool fallback = c.frameFallback && (slot == normal || slot == image || slot == bar || slot == ball);
            if (c.loadedAsFile) {
                EXPECT_EQ(info.file, c.path);
                EXPECT_EQ(info.type, static_cast<int>(TexType::LOCAL));
            } else if (c.loadedAsFrame || fallback) {
                EXPECT_EQ(info.file, c.path);
                // The type matters as much as the name here: a fallback keeps the requested path,
                // and only PLIST shows that it came from the frame cache.
                EXPECT_EQ(info.type, static_cast<int>(TexType::PLIST));
            } else {
                EXPECT_EQ(info.file, "");
            }
        }
    }
}

// Each case pairs a piece of XML with a check that sees both the converted table and the finished
// button, so a wrong result can be traced to the converter or to the reader.
TEST_F(WidgetReadersTest, ButtonFromCsd) {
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
             // Without a FontSize or TextColor the title starts at 14 in white. The JSON form
             // shares these two defaults.
             EXPECT_FLOAT_EQ(b->getTitleFontSize(), 14);
             EXPECT_EQ(b->getTitleColor(), Color3B(255, 255, 255));
             // With scale-nine off the button's size comes from the common "Size" element, even
             // though the separate scale-nine size in the table stays at zero.
             EXPECT_TRUE(b->getContentSize().equals(Size(50, 40)));
             const auto* o = reinterpret_cast<const CSBButtonOptionsTable*>(t);
             ASSERT_NE(o->scale9Size(), nullptr);  // "Size" without scale-nine: 0, 0
             EXPECT_FLOAT_EQ(o->scale9Size()->width(), 0);
         }},
        {R"(<O DisplayState="false" Scale9Enable="true" FontSize="0"/>)",
         [](const flatbuffers::Table* t, ui::Button* b) {
             // The display state drives two properties, brightness and enabling, and both have to
             // follow it.
             EXPECT_FALSE(b->isBright());
             EXPECT_FALSE(b->isEnabled());
             // The spelling counts: only "True" switches a flag on. Scale9Enable="true" therefore
             // leaves scale-nine off, just as a lower-case CheckedState leaves a check box
             // unselected.
             EXPECT_FALSE(b->isScale9Enabled());
             EXPECT_FALSE(hasField(t, 7));
             // A FontSize of 0 that is written out is kept. It must not be mistaken for a missing
             // attribute, which would give 14.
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
             // The XML gives no outline colour, so the effect falls back to opaque black.
             const Color4F black = title->getEffectColor();
             EXPECT_FLOAT_EQ(black.r, 0);
             EXPECT_FLOAT_EQ(black.a, 1);
         }},
        {R"(<O Scale9Enable="True" Scale9OriginX="1" Scale9Width="2"><Size X="90" Y="30"/>
               <NormalFileData Type="Normal" Path="normal.png"/></O>)",
         [](const flatbuffers::Table*, ui::Button* b) {
             EXPECT_TRUE(b->isScale9Enabled());
             // The size is again that of the "Size" element, 90 by 30. Scale9Width="2" does not
             // become the width of the button.
             EXPECT_TRUE(b->getContentSize().equals(Size(90, 30)));
         }},
        {R"(<O ShadowEnabled="True" ShadowBlurRadius="4" ButtonText="s"><ShadowColor A="128" R="9" G="0" B="0"/></O>)",
         [](const flatbuffers::Table*, ui::Button* b) {
             Label* title = b->getTitleRenderer();
             ASSERT_NE(title, nullptr);
             // No shadow offset is given, so it starts at 2 to the right and 2 down, which is a
             // negative height because y points up.
             EXPECT_EQ(title->getShadowOffset().width, 2);
             EXPECT_EQ(title->getShadowOffset().height, -2);
             // The alpha byte becomes a float: 128 / 255 is about 0.502, compared with a tolerance
             // of 0.001.
             EXPECT_NEAR(title->getShadowColor().a, 128 / 255.0f, 1e-3);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        Options o;
        ASSERT_TRUE(fromCsd(buttons(), c.xml, &o));
        auto* button = dynamic_cast<ui::Button*>(buttons()->createNodeFromOptions(o.table));
        ASSERT_NE(button, nullptr);
        // An ASSERT that fails inside a check leaves only that lambda, so the remaining cases
        // still run.
        c.check(o.table, button);
    }
}

// The converter gathers the sheets that a scene refers to while options are built. The list grows
// across conversions until it is cleared.
TEST_F(WidgetReadersTest, CsdSheetsJoinTheConvertersPlistList) {
    studio::CsdToBinaryConverter* converter = studio::CsdToBinaryConverter::getInstance();
    // The converter is a singleton, so sheets from earlier conversions would upset the counts
    // below.
    converter->clearLists();
    Options o;
    ASSERT_TRUE(fromCsd(buttons(),
                        R"(<O><NormalFileData Type="PlistSubImage" Path="a.png" Plist="a.plist"/>
                              <PressedFileData Type="Normal" Path="b.png"/>
                              <FontResource Type="PlistSubImage" Path="f.ttf" Plist="font.plist"/></O>)",
                        &o));
    // Three resources give one entry. The normal texture adds a.plist, the pressed one is a plain
    // file, and the font's sheet is not collected.
    EXPECT_EQ(converter->plists().size(), 1u);
    Options image;
    ASSERT_TRUE(fromCsd(images(), R"(<O><FileData Type="" Path="i.png" Plist="i.plist"/></O>)", &image));
    // The image view adds its own sheet to the same list, which was not cleared in between: one
    // from the button plus one makes two.
    EXPECT_EQ(converter->plists().size(), 2u);
    const auto* t = reinterpret_cast<const CSBImageViewOptionsTable*>(image.table);
    EXPECT_EQ(t->fileNameData()->resourceType(), 1);
    // Leaves no sheets behind for later conversions.
    converter->clearLists();
}

TEST_F(WidgetReadersTest, LocalisedButtonTitle) {
    // The language table has to be loaded before the buttons are built. "hello" is in it, while
    // "nobody" is not and is shown as its own key.
    ASSERT_TRUE(studio::currentLocalizationManager()->loadLanguageFile(test::fixturePath("studio/lang_a.csb")));
    for (const auto& c : {std::make_pair("hello", "Servus"), std::make_pair("nobody", "nobody")}) {
        Options o;
        const std::string xml = std::string(R"(<O IsLocalized="True" ButtonText=")") + c.first + "\"/>";
        ASSERT_TRUE(fromCsd(buttons(), xml.c_str(), &o));
        auto* button = dynamic_cast<ui::Button*>(buttons()->createNodeFromOptions(o.table));
        EXPECT_EQ(button->getTitleText(), c.second);
    }
    // The language table is still loaded here. Without IsLocalized the title is taken literally,
    // so "hello" stays as it is.
    Options plain;
    ASSERT_TRUE(fromCsd(buttons(), R"(<O ButtonText="hello"/>)", &plain));
    EXPECT_EQ(dynamic_cast<ui::Button*>(buttons()->createNodeFromOptions(plain.table))->getTitleText(), "hello");
}

// A hand-made table without the parts the converter always writes reads
// them as their .csd start values instead of through a null pointer.
TEST_F(WidgetReadersTest, TablesLackingFieldsReadAsCsdStartValues) {
    {
        // This table has no fields at all, not even the common options, so visibility, opacity and
        // scale have to come from defaults too. A scale or opacity read as zero would hide the
        // button.
        Options o;
        CSBButtonOptionsTableBuilder t(o.builder);
        ASSERT_TRUE(o.finish(buttons(), flatbuffers::Offset<flatbuffers::Table>(t.Finish().o)));
        auto* button = dynamic_cast<ui::Button*>(buttons()->createNodeFromOptions(o.table));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getTitleColor(), Color3B(255, 255, 255));
        EXPECT_TRUE(button->isVisible());
        EXPECT_EQ(button->getOpacity(), 255);
        EXPECT_FLOAT_EQ(button->getScaleX(), 1);
        EXPECT_TRUE(button->isBright());
        EXPECT_EQ(button->getNormalFile().file, "");
    }
    {
        // Scale-nine on with neither insets nor size.
        Options o;
        CSBButtonOptionsTableBuilder t(o.builder);
        // Turning scale-nine on sends the reader to the insets and the size, both of which are
        // absent. It has to read them as zero.
        t.add_scale9Enabled(true);
        ASSERT_TRUE(o.finish(buttons(), flatbuffers::Offset<flatbuffers::Table>(t.Finish().o)));
        auto* button = dynamic_cast<ui::Button*>(buttons()->createNodeFromOptions(o.table));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->getContentSize().equals(Size(0, 0)));
    }
    // Both settings of the flag are tried because they take the size from different places, the
    // common options or the scale-nine size, and either may be missing.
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
    // The options are valid and only the target is wrong: once a widget of another class, once no
    // widget. There is nothing to assert afterwards, the calls simply have to return.
    CSBButtonOptionsTableBuilder t(o.builder);
    t.add_fontSize(30);
    ASSERT_TRUE(o.finish(buttons(), flatbuffers::Offset<flatbuffers::Table>(t.Finish().o)));
    ui::ImageView* other = ui::ImageView::create();
    buttons()->applyOptions(other, o.table);
    images()->applyOptions(nullptr, o.table);
}

TEST_F(WidgetReadersTest, ButtonFromJson) {
    // The JSON form takes the scale-nine size only when width and height are both there. With
    // "scale9Width" alone the common 30 by 20 stands, while the next button gives both and becomes
    // 90 by 40.
    auto* button = fromJson<ui::Button>(buttons(), R"({"ignoreSize": false, "width": 30, "height": 20,
        "scale9Enable": true, "scale9Width": 90, "normalData": {"path": "normal.png", "resourceType": 0}})");
    EXPECT_TRUE(button->isScale9Enabled());
    EXPECT_TRUE(button->getContentSize().equals(Size(30, 20)));  // "scale9Width" alone
    // The stored name is relative and the reader puts the base directory in front. The .csd and
    // binary cases use names as they are stored.
    EXPECT_EQ(button->getNormalFile().file, fixture("normal.png"));
    EXPECT_EQ(button->getPressedFile().file, "");
    EXPECT_FLOAT_EQ(button->getTitleFontSize(), 14);
    EXPECT_EQ(button->getTitleColor(), Color3B(255, 255, 255));

    auto* sized = fromJson<ui::Button>(
        buttons(), R"({"scale9Enable": true, "scale9Width": 90, "scale9Height": 40, "text": "Hi", "fontSize": 9})");
    EXPECT_TRUE(sized->getContentSize().equals(Size(90, 40)));
    EXPECT_EQ(sized->getTitleText(), "Hi");
    EXPECT_FLOAT_EQ(sized->getTitleFontSize(), 9);
    // Bad kinds and values load nothing and keep the defaults.
    auto* odd = fromJson<ui::Button>(buttons(), R"({"normalData": {"path": "normal.png", "resourceType": 7},
        "text": 5, "fontName": null})");
    EXPECT_EQ(odd->getNormalFile().file, "");
}

// The two halves show where an image view gets its size: from the common options with scale-nine
// off, from the stored scale-nine size with it on.
TEST_F(WidgetReadersTest, ImageViewFromCsdAndBinary) {
    Options unscaled;
    ASSERT_TRUE(fromCsd(images(), R"(<O><Size X="40" Y="30"/><FileData Type="Normal" Path="x"/></O>)", &unscaled));
    const auto* t = reinterpret_cast<const CSBImageViewOptionsTable*>(unscaled.table);
    // The converter leaves the stored scale-nine size at zero while the flag is off, and the 40 by
    // 30 below comes from the common size.
    EXPECT_FLOAT_EQ(t->scale9Size()->width(), 0);
    auto* plain = dynamic_cast<ui::ImageView*>(images()->createNodeFromOptions(unscaled.table));
    EXPECT_TRUE(plain->getContentSize().equals(Size(40, 30)));

    // Scale-nine on: the stored scale-nine size, whatever the common size.
    Options o;
    CSBImageViewOptionsTableBuilder b(o.builder);
    // The common options and the resource are finished before the first add_ call, although the
    // table builder is declared earlier. It must not have a field added yet when other tables are
    // written.
    auto common = studiotest::nodeOptions(o.builder, "img");
    const std::string path = fixture("image.png");
    auto file = CreateCSBResourceDataDirect(o.builder, path.c_str(), "", 0);
    // Insets and size are structs, which FlatBuffers copies straight into the table. The locals
    // only have to live until their add_ calls.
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
    // Insets are x, y, width and height, so (1, 2, 3, 4) gives an origin of (1, 2).
    EXPECT_EQ(view->getCapInsets().origin, Vec2(1, 2));
    // The renderer still reports 16 by 16. Stretching the view to 70 by 60 does not change it.
    EXPECT_TRUE(view->getVirtualRendererSize().equals(Size(16, 16)));
}

TEST_F(WidgetReadersTest, ImageViewFromJson) {
    auto* view = fromJson<ui::ImageView>(
        images(), R"({"scale9Enable": true, "fileNameData": {"path": "image.png", "resourceType": 0}})");
    // With scale-nine on and no sizes given, this form falls back to 80 by 80 and to insets of one
    // unit at the origin. The binary form falls back to zero for the size.
    EXPECT_TRUE(view->getContentSize().equals(Size(80, 80)));
    EXPECT_EQ(view->getCapInsets().origin, Vec2(0, 0));
    EXPECT_TRUE(view->getCapInsets().size.equals(Size(1, 1)));

    auto* sized = fromJson<ui::ImageView>(images(), R"({"ignoreSize": false, "width": 30, "height": 20,
        "scale9Enable": true, "scale9Width": 70, "scale9Height": 60})");
    // Here the scale-nine size wins over "width" and "height", even with "ignoreSize" off. The
    // compact form decides the other way round.
    EXPECT_TRUE(sized->getContentSize().equals(Size(70, 60)));

    // A null path loads nothing, but the remaining keys are still applied, as the name shows.
    auto* empty = fromJson<ui::ImageView>(images(), R"({"name": "n", "fileNameData": {"path": null}})");
    EXPECT_EQ(empty->getTextureFileName(), "");
    EXPECT_EQ(empty->getName(), "n");
    EXPECT_FALSE(empty->isScale9Enabled());
}

TEST_F(WidgetReadersTest, CheckBoxSelectedAndDisplayState) {
    // The last two columns say whether fields 6 and 7, selected and display state, are in the
    // table. Both default to true in the schema, so only false is stored: an element without
    // attributes writes field 6, and CheckedState="True" leaves it out.
    const struct {
        const char* xml;
        bool selected;
        bool bright;
        bool field6;
        bool field7;
    } cases[] = {
        {"<O/>", false, true, true, false},
        {R"(<O CheckedState="True"/>)", true, true, false, false},
        {R"(<O CheckedState="true" DisplayState="False"/>)", false, false, true, true},
        {R"(<O DisplayState="True"/>)", false, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        Options o;
        ASSERT_TRUE(fromCsd(boxes(), c.xml, &o));
        // Checked on the table itself, since a value left out and a stored true would give the
        // same check box.
        EXPECT_EQ(hasField(o.table, 6), c.field6);
        EXPECT_EQ(hasField(o.table, 7), c.field7);
        auto* box = dynamic_cast<ui::CheckBox*>(boxes()->createNodeFromOptions(o.table));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->isSelected(), c.selected);
        EXPECT_EQ(box->isBright(), c.bright);
        // Enabling follows the display state, so one expected column serves both.
        EXPECT_EQ(box->isEnabled(), c.bright);
    }
    // A table without fields 0 to 7: selected, bright and enabled, nothing
    // loaded.
    Options empty;
    CSBCheckBoxOptionsTableBuilder t(empty.builder);
    ASSERT_TRUE(empty.finish(boxes(), flatbuffers::Offset<flatbuffers::Table>(t.Finish().o)));
    auto* box = dynamic_cast<ui::CheckBox*>(boxes()->createNodeFromOptions(empty.table));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isSelected());
    EXPECT_TRUE(box->isBright());
    EXPECT_TRUE(box->isEnabled());
    EXPECT_EQ(box->getBackNormalFile().file, "");

    // JSON: every texture key is loaded, missing ones as empty; never
    // selected.
    auto* json = fromJson<ui::CheckBox>(boxes(), R"({"frontCrossData": {"path": "normal.png", "resourceType": 0},
        "backGroundBoxData": {"path": "reader_frame.png", "resourceType": 1}})");
    EXPECT_FALSE(json->isSelected());
    EXPECT_EQ(json->getCrossNormalFile().file, fixture("normal.png"));
    EXPECT_EQ(json->getBackNormalFile().file, "reader_frame.png");
    EXPECT_EQ(json->getCrossDisabledFile().file, "");
}

TEST_F(WidgetReadersTest, LoadingBarDirectionAndPercent) {
    const struct {
        const char* xml;
        int direction;
        float percent;
    } cases[] = {
        {"<O/>", 0, 80},
        {R"(<O ProgressType="Left_To_Right" ProgressInfo="35"/>)", 0, 35},
        {R"(<O ProgressType="" ProgressInfo="100"/>)", 1, 100},
        {R"(<O ProgressType="Right_To_Left" ProgressInfo="0"/>)", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        Options o;
        ASSERT_TRUE(fromCsd(bars(), c.xml, &o));
        auto* bar = dynamic_cast<ui::LoadingBar*>(bars()->createNodeFromOptions(o.table));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->getDirection(), c.direction);
        // The last row matters most: a ProgressInfo of 0 has to survive and not turn into the
        // default of 80.
        EXPECT_FLOAT_EQ(bar->getPercent(), c.percent);
    }
    // A table without its fields: 80 from the left, nothing loaded; a stray
    // direction number fills from the right.
    Options empty;
    CSBLoadingBarOptionsTableBuilder t(empty.builder);
    t.add_direction(7);
    ASSERT_TRUE(empty.finish(bars(), flatbuffers::Offset<flatbuffers::Table>(t.Finish().o)));
    auto* bar = dynamic_cast<ui::LoadingBar*>(bars()->createNodeFromOptions(empty.table));
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->getPercent(), 80);
    EXPECT_EQ(bar->getDirection(), 1);

    // The resource has no "resourceType" and is loaded as a file, so a missing type counts as 0.
    auto* json = fromJson<ui::LoadingBar>(bars(), R"({"textureData": {"path": "normal.png"}, "scale9Enable": true})");
    EXPECT_FLOAT_EQ(json->getPercent(), 100);
    EXPECT_EQ(json->getDirection(), 0);
    EXPECT_TRUE(json->getContentSize().equals(Size(0, 0)));
    EXPECT_EQ(json->getRenderFile().file, fixture("normal.png"));
    EXPECT_TRUE(json->getCapInsets().size.equals(Size(1, 1)));
    // The common size applies because "ignoreSize" is false. Both this size and the percent are
    // given, so no default is involved.
    auto* half = fromJson<ui::LoadingBar>(
        bars(), R"({"percent": 50, "direction": 1, "ignoreSize": false, "width": 20, "height": 4})");
    EXPECT_FLOAT_EQ(half->getPercent(), 50);
    EXPECT_EQ(half->getDirection(), 1);
    EXPECT_TRUE(half->getContentSize().equals(Size(20, 4)));
}

TEST_F(WidgetReadersTest, SliderPercentAndDisplayState) {
    const struct {
        const char* xml;
        int percent;
        bool bright;
    } cases[] = {
        {"<O/>", 0, true},
        {R"(<O PercentInfo="70" DisplayState="True"/>)", 70, true},
        {R"(<O DisplayState="true"/>)", 0, false},
    };
    // DisplayState="true" ends up disabled because only "True" counts. A missing attribute, in
    // contrast, leaves the slider on.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        Options o;
        ASSERT_TRUE(fromCsd(sliders(), c.xml, &o));
        auto* slider = dynamic_cast<ui::Slider*>(sliders()->createNodeFromOptions(o.table));
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->getPercent(), c.percent);
        EXPECT_EQ(slider->isBright(), c.bright);
        EXPECT_EQ(slider->isEnabled(), c.bright);
    }
    Options empty;
    CSBSliderOptionsTableBuilder t(empty.builder);
    ASSERT_TRUE(empty.finish(sliders(), flatbuffers::Offset<flatbuffers::Table>(t.Finish().o)));
    auto* slider = dynamic_cast<ui::Slider*>(sliders()->createNodeFromOptions(empty.table));
    ASSERT_NE(slider, nullptr);
    // A table without a percent reads as 50, whereas XML without PercentInfo gives 0. The
    // converter's zero therefore has to reach the table and not be dropped as a default.
    EXPECT_EQ(slider->getPercent(), 50);
    EXPECT_TRUE(slider->isEnabled());

    auto* json = fromJson<ui::Slider>(sliders(), R"({"scale9Enable": true,
        "barFileNameData": {"path": "normal.png"}, "ballNormalData": {"path": "reader_frame.png", "resourceType": 1}})");
    EXPECT_EQ(json->getPercent(), 0);
    // With scale-nine on and no size keys, the JSON form starts at a width of 290.
    EXPECT_FLOAT_EQ(json->getContentSize().width, 290);
    EXPECT_EQ(json->getBackFile().file, fixture("normal.png"));
    EXPECT_EQ(json->getBallNormalFile().file, "reader_frame.png");
    EXPECT_EQ(json->getProgressBarFile().file, "");
}

// Length limit and password style are each tied to a switch. Their values are passed on only when
// the switch is on, and the cases below try both states in each form.
TEST_F(WidgetReadersTest, TextFieldDefaultsAndLocalisedText) {
    Options plain;
    ASSERT_TRUE(fromCsd(fields(), R"(<O MaxLengthText="3" PasswordStyleText="#"><Size X="60" Y="20"/></O>)", &plain));
    const auto* t = reinterpret_cast<const CSBTextFieldOptionsTable*>(plain.table);
    EXPECT_EQ(t->placeHolder()->str(), "Text Field");
    EXPECT_EQ(t->fontSize(), 20);
    auto* field = dynamic_cast<ui::TextField*>(fields()->createNodeFromOptions(plain.table));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getPlaceHolder(), "Text Field");
    EXPECT_EQ(field->getFontSize(), 20);
    // MaxLengthText and PasswordStyleText are given, but neither switch is. The field must keep
    // its own values and not take over the 3 or the "#".
    EXPECT_FALSE(field->isMaxLengthEnabled());
    EXPECT_NE(field->getMaxLength(), 3);  // only when enabled
    EXPECT_FALSE(field->isPasswordEnabled());
    EXPECT_STRNE(field->getPasswordStyleText(), "#");
    EXPECT_TRUE(field->getContentSize().equals(Size(60, 20)));

    Options enabled;
    ASSERT_TRUE(fromCsd(fields(), R"(<O MaxLengthEnable="True" PasswordEnable="True" LabelText="a
b"/>)",
                        &enabled));
    field = dynamic_cast<ui::TextField*>(fields()->createNodeFromOptions(enabled.table));
    EXPECT_TRUE(field->isMaxLengthEnabled());
    // Switched on without a value, the limit starts at 10 and the style at "*".
    EXPECT_EQ(field->getMaxLength(), 10);
    EXPECT_TRUE(field->isPasswordEnabled());
    EXPECT_STREQ(field->getPasswordStyleText(), "*");

    // A localised text: known key translated, unknown key shown; either is
    // cut at its first newline.
    ASSERT_TRUE(studio::currentLocalizationManager()->loadLanguageFile(test::fixturePath("studio/lang_a.csb")));
    const struct {
        // "two&#10;lines" is decoded by the XML parser to a key with a real newline. It is not in
        // the language table, so the key itself is shown, and the cut leaves "two".
        const char* key;
        const char* shown;
    } keys[] = {{"hello", "Servus"}, {"nobody", "nobody"}, {"two&#10;lines", "two"}};
    for (const auto& k : keys) {
        Options o;
        const std::string xml = std::string(R"(<O IsLocalized="True" LabelText=")") + k.key + "\"/>";
        ASSERT_TRUE(fromCsd(fields(), xml.c_str(), &o));
        EXPECT_EQ(dynamic_cast<ui::TextField*>(fields()->createNodeFromOptions(o.table))->getString(), k.shown);
    }

    // A table without its strings: the .csd start values.
    Options empty;
    CSBTextFieldOptionsTableBuilder b(empty.builder);
    // The style is only passed on when passwords are enabled, so the flag has to be set for the
    // default "*" to become visible.
    b.add_passwordEnabled(true);
    ASSERT_TRUE(empty.finish(fields(), flatbuffers::Offset<flatbuffers::Table>(b.Finish().o)));
    field = dynamic_cast<ui::TextField*>(fields()->createNodeFromOptions(empty.table));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getPlaceHolder(), "Text Field");
    EXPECT_STREQ(field->getPasswordStyleText(), "*");

    // JSON has its own start values for text and place holder, and a null counts as missing. The
    // limit of 3 is again ignored without its switch.
    auto* json = fromJson<ui::TextField>(fields(), R"({"maxLength": 3, "placeHolder": null})");
    EXPECT_EQ(json->getString(), "Text Tield");
    EXPECT_EQ(json->getPlaceHolder(), "input words here");
    EXPECT_EQ(json->getFontSize(), 20);
    EXPECT_FALSE(json->isMaxLengthEnabled());
    EXPECT_NE(json->getMaxLength(), 3);
    // The same switch without "maxLength" gives 10, as in the .csd form.
    auto* limited = fromJson<ui::TextField>(fields(), R"({"maxLengthEnable": true, "text": "x"})");
    EXPECT_EQ(limited->getMaxLength(), 10);
    EXPECT_EQ(limited->getString(), "x");
}

// An atlas can only draw text from its character map, so the reader sets map and text together or
// not at all.
TEST_F(WidgetReadersTest, TextAtlasTextsAndMaps) {
    const std::string map = fixture("normal.png");
    const struct {
        std::string xml;
        const char* text;
    } cases[] = {
        {R"(<O CharWidth="2" CharHeight="3"><LabelAtlasFileImage_CNB Path=")" + map + R"(" Type="Default"/></O>)",
         "0123456789"},
        {R"(<O LabelText="77" CharWidth="2" CharHeight="3"><LabelAtlasFileImage_CNB Path=")" + map + R"("/></O>)",
         "77"},
        // A missing map keeps the common options and sets nothing of the atlas.
        {R"(<O Name="lost" LabelText="77"><LabelAtlasFileImage_CNB Path="nowhere.png"/></O>)", ""},
    };
    // The first row has no LabelText and gets the ten digits. The last row has "77", but its map
    // does not exist, so the string stays empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        Options o;
        ASSERT_TRUE(fromCsd(atlases(), c.xml.c_str(), &o));
        auto* atlas = dynamic_cast<ui::TextAtlas*>(atlases()->createNodeFromOptions(o.table));
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(atlas->getString(), c.text);
        // Holds in the row without a map too: the atlas takes its size from its content.
        EXPECT_TRUE(atlas->isIgnoreContentAdaptWithSize());
    }
    // Shows what survives a missing map: name and tag from the common options are applied, while
    // no texture is recorded.
    Options lost;
    ASSERT_TRUE(fromCsd(atlases(), R"(<O Name="lost" Tag="5"><LabelAtlasFileImage_CNB Path="x.png"/></O>)", &lost));
    auto* atlas = dynamic_cast<ui::TextAtlas*>(atlases()->createNodeFromOptions(lost.table));
    EXPECT_EQ(atlas->getName(), "lost");
    EXPECT_EQ(atlas->getTag(), 5);
    EXPECT_EQ(atlas->getRenderFile().file, "");

    // The JSON start text is "12345678", not the ten digits of the .csd form.
    auto* json = fromJson<ui::TextAtlas>(atlases(), R"({"charMapFileData": {"path": "normal.png"}})");
    EXPECT_EQ(json->getString(), "12345678");
    EXPECT_EQ(json->getRenderFile().file, map);
    // Only files serve as character maps here. A resource of type 1 is skipped, and the start text
    // is then not set either.
    auto* frame = fromJson<ui::TextAtlas>(atlases(), R"({"charMapFileData": {"path": "x", "resourceType": 1}})");
    EXPECT_EQ(frame->getString(), "");
}

// Scenes written by flatc with the fields left out that a table default
// fills in, loaded through the scene loader.
TEST_F(WidgetReadersTest, FlatcScenesWithFieldsLeftOut) {
    // The loader finds readers by name, so the registry has to be in order before the first scene
    // is loaded.
    studiotest::resetLoaderRegistry();
    auto load = [](const char* name) { return CSLoader::createNode(fixture(name)); };

    auto* button = dynamic_cast<ui::Button*>(load("button.csb"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getName(), "ok");
    // These scenes come from another writer than the converter, so an absent field has to read as
    // its schema default: true for the display state here and for both check box flags.
    EXPECT_TRUE(button->isBright());  // no field 12
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->getNormalFile().file, "reader_frame.png");
    EXPECT_EQ(button->getPressedFile().file, "");
    EXPECT_EQ(button->getTitleText(), "Go");
    EXPECT_EQ(button->getTitleColor(), Color3B(1, 2, 3));
    EXPECT_TRUE(button->getContentSize().equals(Size(40, 20)));

    auto* box = dynamic_cast<ui::CheckBox*>(load("checkbox.csb"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isSelected());  // no field 6
    EXPECT_TRUE(box->isEnabled());   // no field 7
    EXPECT_EQ(box->getCrossNormalFile().file, "reader_frame.png");

    auto* image = dynamic_cast<ui::ImageView*>(load("imageview.csb"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getTextureFileName(), "reader_frame.png");
    EXPECT_TRUE(image->getContentSize().equals(Size(9, 7)));

    auto* bar = dynamic_cast<ui::LoadingBar*>(load("loadingbar.csb"));
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->getPercent(), 80);  // no field 2
    EXPECT_EQ(bar->getDirection(), 1);

    auto* slider = dynamic_cast<ui::Slider*>(load("slider.csb"));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->getPercent(), 50);  // no field 6
    // The slider's display state is stored as false, next to a percent that is left to its default
    // of 50.
    EXPECT_FALSE(slider->isEnabled());
    EXPECT_EQ(slider->getBackFile().file, "reader_frame.png");

    auto* field = dynamic_cast<ui::TextField*>(load("textfield.csb"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getPlaceHolder(), "p");
    // An absent font size reads as 0, not as the 20 that the converter writes for XML without one.
    EXPECT_EQ(field->getFontSize(), 0);  // no field 3
    EXPECT_TRUE(field->isMaxLengthEnabled());
    EXPECT_EQ(field->getMaxLength(), 0);  // no field 9: a limit of 0 keeps no text
    EXPECT_EQ(field->getString(), "");

    auto* atlas = dynamic_cast<ui::TextAtlas*>(load("textatlas.csb"));
    ASSERT_NE(atlas, nullptr);
    // The name still arrives although the map cannot be loaded, the same split as in the XML case
    // with a missing map.
    EXPECT_EQ(atlas->getName(), "atlas");
    EXPECT_EQ(atlas->getString(), "");  // its map is no file
}

// Adds the compact form: each test starts with a parsed widget file and picks the options of one
// widget by index.
class WidgetReadersBinaryTest : public WidgetReadersTest {
protected:
    void SetUp() override {
        // The base setup comes first because it sets the directory that texture names in the
        // compact file are resolved against.
        WidgetReadersTest::SetUp();
        // Kept in a member and not in a local, so the buffer is still there while the test body
        // reads nodes.
        _bytes = test::readFile(fixture("widgets.compact"));
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests never
        // run on a half-parsed file.
        ASSERT_TRUE(_loader.parseBuffer(_bytes.data(), _bytes.size()));
        int count = 0;
        // The widgets lie two levels down: the root has a single member, and the children of that
        // member are the option sets.
        studio::stExpCompactNode* members =
            studio::CompactLoader::memberChildren(&_loader, _loader.getRootNode(), &count);
        ASSERT_EQ(count, 1);
        _widgets = studio::CompactLoader::memberChildren(&_loader, &members[0], &_count);
        // Guards the indices 0 to 7 used below, since options() does no range check of its own.
        ASSERT_EQ(_count, 8);
    }
    // The order is fixed by the file: 0 and 1 are buttons, 2 an image view, 3 a check box, 4 a
    // loading bar, 5 a slider, 6 a text field and 7 a text atlas. A change to the file has to keep
    // it.
    studio::stExpCompactNode* options(int i) { return &_widgets[i]; }

    studio::CompactLoader _loader;

private:
    std::string _bytes;
    studio::stExpCompactNode* _widgets = nullptr;
    int _count = 0;
};

// Applies each option set to a new widget of its class, then hands widgets to the wrong readers.
// Unlike createNodeFromOptions, this call changes a widget that already exists, so keys missing
// from the file can leave earlier values in place.
TEST_F(WidgetReadersBinaryTest, ButtonAndImageView) {
    ui::Button* button = ui::Button::create();
    buttons()->applyBinaryProperties(button, &_loader, options(0));
    EXPECT_TRUE(button->isScale9Enabled());
    EXPECT_TRUE(button->getContentSize().equals(Size(0, 0)));  // no scale-nine size keys
    EXPECT_EQ(button->getNormalFile().file, fixture("normal.png"));
    EXPECT_EQ(button->getPressedFile().file, "reader_frame.png");
    // The type confirms a cached sprite frame. A frame name is kept as stored, without the base
    // directory that file names get.
    EXPECT_EQ(button->getPressedFile().type, static_cast<int>(TexType::PLIST));
    EXPECT_EQ(button->getTitleText(), "Go");
    EXPECT_FLOAT_EQ(button->getTitleFontSize(), 18);
    EXPECT_EQ(button->getTitleColor(), Color3B(10, 255, 255));

    ui::Button* unscaled = ui::Button::create();
    buttons()->applyBinaryProperties(unscaled, &_loader, options(1));
    EXPECT_TRUE(unscaled->getContentSize().equals(Size(30, 20)));
    EXPECT_EQ(unscaled->getNormalFile().file, "");  // a name under three characters

    // The common size is committed last and wins over the scale-nine size.
    ui::ImageView* image = ui::ImageView::create();
    images()->applyBinaryProperties(image, &_loader, options(2));
    EXPECT_TRUE(image->isScale9Enabled());
    EXPECT_EQ(image->getTextureFileName(), fixture("image.png"));
    EXPECT_TRUE(image->getContentSize().equals(Size(30, 20)));
    EXPECT_FLOAT_EQ(image->getCapInsets().origin.x, 1);

    ui::CheckBox* box = ui::CheckBox::create();
    boxes()->applyBinaryProperties(box, &_loader, options(3));
    EXPECT_EQ(box->getName(), "box");
    EXPECT_FALSE(box->isSelected());
    EXPECT_EQ(box->getCrossNormalFile().file, fixture("normal.png"));
    EXPECT_EQ(box->getBackNormalFile().file, "reader_frame.png");

    // Without "percent" the bar keeps its own.
    ui::LoadingBar* bar = ui::LoadingBar::create();
    // Set beforehand to a value that is no default of the other forms, 80 or 100. Had the reader
    // filled in a percent of its own, 37 would be gone.
    bar->setPercent(37);
    bars()->applyBinaryProperties(bar, &_loader, options(4));
    EXPECT_FLOAT_EQ(bar->getPercent(), 37);
    EXPECT_EQ(bar->getDirection(), 1);
    EXPECT_TRUE(bar->isScale9Enabled());
    EXPECT_EQ(bar->getRenderFile().file, fixture("normal.png"));
    EXPECT_FLOAT_EQ(bar->getCapInsets().origin.x, 1);

    ui::Slider* slider = ui::Slider::create();
    // The same probe as for the bar: 64 differs from the defaults 0 and 50, so it can only have
    // been left alone.
    slider->setPercent(64);
    sliders()->applyBinaryProperties(slider, &_loader, options(5));
    EXPECT_EQ(slider->getPercent(), 64);
    EXPECT_TRUE(slider->isScale9Enabled());
    EXPECT_EQ(slider->getBallNormalFile().file, fixture("normal.png"));

    ui::TextField* field = ui::TextField::create();
    fields()->applyBinaryProperties(field, &_loader, options(6));
    EXPECT_EQ(field->getString(), "abc");
    EXPECT_EQ(field->getPlaceHolder(), "type");
    EXPECT_EQ(field->getFontSize(), 15);
    // The limit of 4 leaves room for "abc", so the text arrives uncut.
    EXPECT_EQ(field->getMaxLength(), 4);
    EXPECT_STREQ(field->getPasswordStyleText(), "#");
    EXPECT_TRUE(field->getTouchSize().equals(Size(40, 10)));

    ui::TextAtlas* atlas = ui::TextAtlas::create();
    atlases()->applyBinaryProperties(atlas, &_loader, options(7));
    EXPECT_EQ(atlas->getString(), "42");
    EXPECT_EQ(atlas->getRenderFile().file, fixture("normal.png"));

    // Another widget class: nothing happens.
    buttons()->applyBinaryProperties(image, &_loader, options(0));
    images()->applyBinaryProperties(button, &_loader, options(2));
    boxes()->applyBinaryProperties(button, &_loader, options(3));
    bars()->applyBinaryProperties(button, &_loader, options(4));
    sliders()->applyBinaryProperties(button, &_loader, options(5));
    fields()->applyBinaryProperties(button, &_loader, options(6));
    atlases()->applyBinaryProperties(button, &_loader, options(7));
}

}  // namespace widgetreaderstest
