// The text reader in the binary, .csd and old JSON forms: the converter's
// start values, the area and size rules, the font file against the font
// name, and tables that lack what the converter always writes.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>

#include "StudioTestSupport.h"
#include "TestSupport.h"
#include "base/JsonDocument.h"
#include "editor-support/studio/CompactLoader.h"
#include "editor-support/studio/loaders/GUIReader.h"
#include "editor-support/studio/readers/TextBMFontReader.h"
#include "editor-support/studio/readers/TextReader.h"
#include "ui/Text.h"
#include "ui/TextBMFont.h"

using namespace cairn;

namespace textreaderstest {

// Needs a DejaVu font at this path on the machine that runs the tests; two tests compare a label's
// font name with it, one of them after setting the directory and the file name apart.
const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Keeps the builder together with the table pointer, which points into the builder's buffer and is
// good for as long as this object lives. finish() must come before text() and node(); one object
// serves one table.
struct Options {
    studiotest::Builder builder;
    const flatbuffers::Table* table = nullptr;

    // The table pointer is set even when verification fails, so callers assert on the result
    // before they use it.
    bool finish(flatbuffers::Offset<flatbuffers::Table> root) {
        builder.Finish(root);
        flatbuffers::Verifier verifier(builder.GetBufferPointer(), builder.GetSize());
        table = flatbuffers::GetRoot<flatbuffers::Table>(builder.GetBufferPointer());
        return studio::TextReader::getInstance()->verifyOptions(verifier, table);
    }
    const CSBTextOptionsTable* text() const { return reinterpret_cast<const CSBTextOptionsTable*>(table); }
    ui::Text* node() const {
        return dynamic_cast<ui::Text*>(studio::TextReader::getInstance()->createNodeFromOptions(table));
    }
};

// False means either XML that does not parse or a buffer that fails verification; in the first
// case out stays untouched.
bool fromCsd(const std::string& xml, Options* out) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.c_str()) != tinyxml2::XML_SUCCESS) return false;
    return out->finish(studio::TextReader::getInstance()->buildOptionsFromCsd(doc.RootElement(), &out->builder));
}

ui::Text* fromJson(const char* json) {
    cairn::JsonDocument options;
    options.Parse(json);
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void; after a parse
    // error the label is still made and returned.
    EXPECT_FALSE(options.HasParseError()) << json;
    ui::Text* label = ui::Text::create();
    studio::TextReader::getInstance()->applyJsonProperties(label, options);
    return label;
}

class TextReadersTest : public ::testing::Test {
protected:
    // The JSON test points the shared reader at a font directory, and the path would otherwise
    // carry over into the next test of this fixture.
    void SetUp() override { studio::GUIReader::getInstance()->setFilePath(""); }
};

TEST_F(TextReadersTest, RegisteredAndLoadedAsText) {
    // The fixture does not refill the registry, so tests that create readers by name do it
    // themselves.
    studiotest::resetLoaderRegistry();
    EXPECT_EQ(ObjectFactory::getInstance()->createObject("TextReader"), studio::TextReader::getInstance());
    studiotest::Builder b;
    auto options = CreateCSBTextOptionsTableDirect(
        b, flatbuffers::Offset<CSBNodeOptionsTable>(studiotest::nodeOptions(b, "title").o), 0, "", 12, "Hi");
    Node* node = CSLoader::createNode(
        studiotest::finish(b, studiotest::tree(b, "Label", flatbuffers::Offset<flatbuffers::Table>(options.o))));
    auto* label = dynamic_cast<ui::Text*>(node);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getName(), "title");
    EXPECT_EQ(label->getString(), "Hi");
    EXPECT_FLOAT_EQ(label->getFontSize(), 12);
}

TEST_F(TextReadersTest, BareCsdElementGivesTheStartValues) {
    Options o;
    ASSERT_TRUE(fromCsd("<O/>", &o));
    const CSBTextOptionsTable* t = o.text();
    EXPECT_EQ(t->fontSize(), 20);
    EXPECT_EQ(t->text()->str(), "Text Label");
    EXPECT_EQ(t->outlineSize(), 1);
    EXPECT_FLOAT_EQ(t->shadowOffsetX(), 2);
    EXPECT_FLOAT_EQ(t->shadowOffsetY(), -2);
    for (const CSBColor* c : {t->outlineColor(), t->shadowColor()}) {
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->a(), 255);
        // The sum of three unsigned channels is zero just when all three are, so this is opaque
        // black.
        EXPECT_EQ(c->r() + c->g() + c->b(), 0);
    }
    // The converter writes empty strings rather than leave the fields out; the calls here would go
    // through null otherwise.
    EXPECT_EQ(t->fontName()->str(), "");
    EXPECT_EQ(t->fontResource()->path()->str(), "");
    ui::Text* label = o.node();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "Text Label");
    EXPECT_TRUE(label->isIgnoreContentAdaptWithSize());
}

TEST_F(TextReadersTest, CsdAttributes) {
    const struct {
        const char* xml;
        // Alignments as stored: 0 is the start value, and HT_Right and VT_Bottom are both 2.
        int h, v;
        bool touch;
        // A size that is no number is stored as 0, not as the start value 1; see the row with "x".
        int outlineSize;
        // 300 does not fit a byte: 300 - 256 = 44 is what remains of R. With A="7" alone, R stays
        // 0.
        int outlineR, outlineA;
    } cases[] = {
        // An unknown alignment text keeps the value before it.
        {R"(<O HorizontalAlignmentType="HT_Right" VerticalAlignmentType="VT_Bottom"/>)", 2, 2, false, 1, 0, 255},
        {R"(<O HorizontalAlignmentType="HT_Right" HorizontalAlignmentType2="x"/>)", 2, 0, false, 1, 0, 255},
        {R"(<O HorizontalAlignmentType="Middle"/>)", 0, 0, false, 1, 0, 255},
        {R"(<O TouchScaleChangeAble="true"/>)", 0, 0, false, 1, 0, 255},
        {R"(<O TouchScaleChangeAble="True" OutlineSize="x"/>)", 0, 0, true, 0, 0, 255},
        // Channels keep their low byte; ones not given keep opaque black's.
        {R"(<O><OutlineColor R="300"/></O>)", 0, 0, false, 1, 44, 255},
        {R"(<O><OutlineColor A="7"/></O>)", 0, 0, false, 1, 0, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        Options o;
        ASSERT_TRUE(fromCsd(c.xml, &o));
        EXPECT_EQ(o.text()->hAlignment(), c.h);
        EXPECT_EQ(o.text()->vAlignment(), c.v);
        EXPECT_EQ(o.text()->touchScaleEnable(), c.touch);
        EXPECT_EQ(o.text()->outlineSize(), c.outlineSize);
        EXPECT_EQ(o.text()->outlineColor()->r(), c.outlineR);
        EXPECT_EQ(o.text()->outlineColor()->a(), c.outlineA);
    }
}

TEST_F(TextReadersTest, EffectsAndAlignmentReachTheText) {
    Options o;
    ASSERT_TRUE(fromCsd(R"(<O LabelText="ab" HorizontalAlignmentType="HT_Center" VerticalAlignmentType="VT_Bottom"
        ShadowEnabled="True" ShadowOffsetX="3" ShadowOffsetY="-4.5" ShadowBlurRadius="1" TouchScaleChangeAble="True">
        <ShadowColor R="10" G="20" B="30" A="40"/></O>)",
                        &o));
    ui::Text* label = o.node();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "ab");
    EXPECT_EQ(label->getTextHorizontalAlignment(), TextHAlignment::CENTER);
    EXPECT_EQ(label->getTextVerticalAlignment(), TextVAlignment::BOTTOM);
    EXPECT_TRUE(label->isTouchScaleChangeEnabled());
    EXPECT_TRUE(label->isShadowEnabled());
    EXPECT_TRUE(label->getShadowOffset().equals(Size(3, -4.5f)));
    // Four different values show that no channels are swapped; unlike a tab header's title colour,
    // the shadow keeps its alpha.
    EXPECT_EQ(label->getShadowColor(), Color4B(10, 20, 30, 40));
}

// Area, stored size and font, from tables made here.
TEST_F(TextReadersTest, AreaSizeAndFontOfTheTable) {
    // A font file that exists wins over the font name; an empty or missing one falls back to
    // "Serif". An area of 0 x 30 is set although one side is zero, and a custom size keeps the
    // stored 77 x 33 and turns content sizing off.
    const struct {
        int areaW, areaH;
        bool customSize;
        const char* fontPath;
        Size area;
        bool keepsStoredSize;
        std::string font;
    } cases[] = {
        {0, 30, false, "", Size(0, 30), false, "Serif"},
        {0, 0, false, "nowhere.ttf", Size(0, 0), false, "Serif"},
        {40, 0, true, kFontFile, Size(40, 0), true, kFontFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fontPath);
        Options o;
        auto& b = o.builder;
        const CSBVec2 zero(0, 0), one(1, 1);
        const CSBColor white(255, 255, 255, 255);
        const CSBSize stored(77, 33);
        auto widget =
            CreateCSBNodeOptionsTableDirect(b, "t", 0, &zero, 0, true, 255, 0, &zero, &one, &zero, &white, &stored);
        auto font = CreateCSBResourceDataDirect(b, c.fontPath, "", 0);
        auto name = b.CreateString("Serif");
        // The widget options, the font and the string had to be finished before this, because no
        // other table or string may be built in the buffer while a table is open.
        CSBTextOptionsTableBuilder t(b);
        t.add_widgetOptions(widget);
        t.add_fontResource(font);
        t.add_fontName(name);
        t.add_fontSize(18);
        t.add_areaWidth(c.areaW);
        t.add_areaHeight(c.areaH);
        t.add_isCustomSize(c.customSize);
        auto table = t.Finish();
        ASSERT_TRUE(o.finish(flatbuffers::Offset<flatbuffers::Table>(table.o)));
        ui::Text* label = o.node();
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->getTextAreaSize().equals(c.area));
        EXPECT_EQ(label->isIgnoreContentAdaptWithSize(), !c.customSize);
        // Compared with a bool, so the first two rows also demand that the stored size was not
        // applied.
        EXPECT_EQ(label->getContentSize().equals(Size(77, 33)), c.keepsStoredSize);
        EXPECT_EQ(label->getString(), "Text Label");  // no text field: the start value
        EXPECT_EQ(label->getFontName(), c.font);
    }
}

// Tables a damaged file could hold: no common options, no font resource, no
// colours with the effects on.
TEST_F(TextReadersTest, TablesMissingWhatTheConverterWrites) {
    Options o;
    // There are no strings or child tables, so the builder can start at once. The effects and the
    // custom size are switched on without the data they would use: the colours and a stored size.
    CSBTextOptionsTableBuilder t(o.builder);
    t.add_outlineEnabled(true);
    t.add_shadowEnabled(true);
    t.add_isCustomSize(true);
    ASSERT_TRUE(o.finish(flatbuffers::Offset<flatbuffers::Table>(t.Finish().o)));
    ui::Text* label = o.node();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "Text Label");
    // A custom size with no widget options leaves nothing to take a size from, so the label ends
    // at 0 x 0.
    EXPECT_TRUE(label->getContentSize().equals(Size(0, 0)));
    EXPECT_TRUE(label->isShadowEnabled());
    EXPECT_EQ(label->getShadowColor(), Color4B(0, 0, 0, 255));

    // Out-of-range alignments and other node classes do not reach a label.
    Options bad;
    CSBTextOptionsTableBuilder t2(bad.builder);
    // One value below the alignments and one far above. Both end at 0, which is LEFT and TOP, so a
    // value that is too large is not cut down to the nearest one, which would be BOTTOM.
    t2.add_hAlignment(-5);
    t2.add_vAlignment(1 << 30);
    ASSERT_TRUE(bad.finish(flatbuffers::Offset<flatbuffers::Table>(t2.Finish().o)));
    ui::Text* clamped = bad.node();
    EXPECT_EQ(clamped->getTextHorizontalAlignment(), TextHAlignment::LEFT);
    EXPECT_EQ(clamped->getTextVerticalAlignment(), TextVAlignment::TOP);
    Node* plain = Node::create();
    // These two calls have no expectation after them: what is tested is that a node of another
    // class and a null table are passed over without a crash.
    studio::TextReader::getInstance()->applyOptions(plain, bad.table);
    studio::TextReader::getInstance()->applyOptions(clamped, nullptr);
}

TEST_F(TextReadersTest, OldJsonForm) {
    ui::Text* bare = fromJson("{}");
    EXPECT_EQ(bare->getString(), "Text Label");
    EXPECT_FLOAT_EQ(bare->getFontSize(), 20);

    // "areaWidth" alone sets no area.
    ui::Text* half = fromJson(R"({"areaWidth": 50, "text": "x"})");
    // Unlike the binary form, where a height of 30 alone made an area, the JSON needs both keys.
    EXPECT_TRUE(half->getTextAreaSize().equals(Size(0, 0)));
    EXPECT_EQ(half->getString(), "x");
    ui::Text* both = fromJson(R"({"areaWidth": 50, "areaHeight": 20, "hAlignment": 2, "vAlignment": 1})");
    EXPECT_TRUE(both->getTextAreaSize().equals(Size(50, 20)));
    EXPECT_EQ(both->getTextHorizontalAlignment(), TextHAlignment::RIGHT);
    EXPECT_EQ(both->getTextVerticalAlignment(), TextVAlignment::CENTER);

    // The font is looked for under the file's directory first.
    studio::GUIReader::getInstance()->setFilePath("/usr/share/fonts/truetype/dejavu/");
    ui::Text* found = fromJson(R"({"fontName": "DejaVuSans.ttf"})");
    // The directory and the name join to the full path, and that becomes the font name.
    EXPECT_EQ(found->getFontName(), kFontFile);
    ui::Text* named = fromJson(R"({"fontName": "Serif"})");
    EXPECT_EQ(named->getFontName(), "Serif");
}

TEST_F(TextReadersTest, BitmapFontLabels) {
    studio::TextBMFontReader* fonts = studio::TextBMFontReader::getInstance();
    studiotest::resetLoaderRegistry();
    EXPECT_EQ(ObjectFactory::getInstance()->createObject("TextBMFontReader"), fonts);
    const std::string good = test::fixturePath("fonts/layout_block.fnt");
    const std::string broken = test::fixturePath("fonts/empty.fnt");
    const struct {
        std::string xml;
        std::string text, font;
    } cases[] = {
        {"<O/>", "Fnt Text Label", ""},
        {R"(<O LabelText="12" IsLocalized="true"><LabelBMFontFile_CNB Path=")" + good + R"(" Type="x"/></O>)", "12",
         good},
        // A file that makes no atlas: no font, the text still set.
        {R"(<O LabelText="ab"><LabelBMFontFile_CNB Path=")" + broken + R"("/></O>)", "ab", ""},
        {R"(<O LabelText="ab"><LabelBMFontFile_CNB Path="nowhere.fnt"/></O>)", "ab", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        tinyxml2::XMLDocument doc;
        ASSERT_EQ(doc.Parse(c.xml.c_str()), tinyxml2::XML_SUCCESS);
        studiotest::Builder b;
        b.Finish(fonts->buildOptionsFromCsd(doc.RootElement(), &b));
        flatbuffers::Verifier verifier(b.GetBufferPointer(), b.GetSize());
        const auto* table = flatbuffers::GetRoot<flatbuffers::Table>(b.GetBufferPointer());
        ASSERT_TRUE(fonts->verifyOptions(verifier, table));
        // Holds for all the rows, including the one with IsLocalized="true": the lower-case word
        // does not set the flag.
        EXPECT_FALSE(reinterpret_cast<const CSBTextBMFontOptionsTable*>(table)->isLocalized());
        auto* label = dynamic_cast<ui::TextBMFont*>(fonts->createNodeFromOptions(table));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), c.text);
        EXPECT_EQ(label->getRenderFile().file, c.font);
        EXPECT_TRUE(label->isIgnoreContentAdaptWithSize());
    }

    cairn::JsonDocument json;
    json.Parse(R"({"fileNameData": {"path": "layout_block.fnt", "resourceType": 1}})");
    ui::TextBMFont* old = ui::TextBMFont::create();
    fonts->applyJsonProperties(old, json);
    // The old form has a start text of its own, without the "Fnt" of the .csd form, and the file
    // named in this JSON does not become the render file.
    EXPECT_EQ(old->getString(), "Text Label");
    EXPECT_EQ(old->getRenderFile().file, "");
}

// Each compact-tree key takes effect when met: a width alone keeps the
// area's height.
TEST_F(TextReadersTest, CompactForm) {
    const std::string bytes = test::readFile(test::fixturePath("studio/readers/containers.compact"));
    studio::CompactLoader loader;
    ASSERT_TRUE(loader.parseBuffer(bytes.data(), bytes.size()));
    int count = 0;
    // memberChildren returns the first child and puts the number of children in count; the checks
    // on count guard the indexing with [0].
    studio::stExpCompactNode* members = studio::CompactLoader::memberChildren(&loader, loader.getRootNode(), &count);
    ASSERT_EQ(count, 1);
    studio::stExpCompactNode* widgets = studio::CompactLoader::memberChildren(&loader, &members[0], &count);
    ASSERT_GE(count, 1);
    ui::Text* label = ui::Text::create();
    // Start values that differ from the tree's, to show which side is overwritten: the width 5
    // becomes 40, the height 6 stays.
    label->setTextAreaSize(Size(5, 6));
    studio::TextReader::getInstance()->applyBinaryProperties(label, &loader, &widgets[0]);
    EXPECT_EQ(label->getString(), "row");
    // The stored size is used here, while the system-font variant replaces it with the Director's.
    EXPECT_FLOAT_EQ(label->getFontSize(), 14);
    EXPECT_TRUE(label->getTextAreaSize().equals(Size(40, 6)));
    EXPECT_EQ(label->getTextHorizontalAlignment(), TextHAlignment::RIGHT);
    // Another widget class: nothing happens.
    ui::Widget* other = ui::Widget::create();
    studio::TextReader::getInstance()->applyBinaryProperties(other, &loader, &widgets[0]);
}

}  // namespace textreaderstest
