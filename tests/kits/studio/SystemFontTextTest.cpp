// Bitmap-font entries loaded as texts in the system font while the
// Director's switch is on: the loader's swap, the variant's own options pass
// and the text reader's passes with the font replaced.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>

#include "base/JsonDocument.h"
#include "TestSupport.h"
#include "StudioTestSupport.h"
#include "director/Director.h"
#include "editor-support/studio/CompactLoader.h"
#include "editor-support/studio/readers/TextReader.h"
#include "editor-support/studio/readers/TextReaderEx.h"
#include "ui/Text.h"
#include "ui/TextBMFont.h"

using namespace cairn;

namespace systemfonttexttest {

// A bitmap-font entry with a font file, the localisation flag and a stored
// size the system-font text must not keep.
Data bitmapFontScene(const std::string& className, const char* text) {
    studiotest::Builder b;
    const CSBVec2 zero(0, 0), one(1, 1), position(5, 6);
    const CSBColor white(255, 255, 255, 255);
    const CSBSize size(300, 200);
    auto widget = CreateCSBNodeOptionsTableDirect(b, "score", 0, &zero, 0, true, 255, 7, &position, &one, &zero,
                                                  &white, &size);
    auto font = CreateCSBResourceDataDirect(b, test::fixturePath("fonts/layout_block.fnt").c_str(), "", 0);
    auto options = CreateCSBTextBMFontOptionsTableDirect(b, widget, font, text, true);
    // The offset is retyped to a plain table because tree() takes that type; the class name is
    // what tells the loader how to read it.
    return studiotest::finish(b, studiotest::tree(b, className, flatbuffers::Offset<flatbuffers::Table>(options.o)));
}

class SystemFontTextTest : public ::testing::Test {
protected:
    void SetUp() override { studiotest::resetLoaderRegistry(); }
    // The switch and the size sit on the program's one Director, so they are put back here;
    // otherwise later tests would load bitmap-font entries as texts. The first test also expects
    // to find 25.
    void TearDown() override {
        Director::getInstance()->setUseSystemFont(false);
        Director::getInstance()->setTTFFontSzie(25);
    }
};

TEST_F(SystemFontTextTest, LoaderSwapsBitmapFontEntriesWhileTheSwitchIsOn) {
    EXPECT_EQ(ObjectFactory::getInstance()->createObject("TextReaderEx"), studio::TextReaderEx::getInstance());
    EXPECT_EQ(Director::getInstance()->getTTFFontSzie(), 25);
    for (const char* className : {"TextBMFont", "LabelBMFont"}) {
        SCOPED_TRACE(className);
        // Both class names must swap, and each is first loaded with the switch off. Setting it
        // here matters for the second name, because the first pass leaves the switch on.
        Director::getInstance()->setUseSystemFont(false);
        EXPECT_NE(dynamic_cast<ui::TextBMFont*>(CSLoader::createNode(bitmapFontScene(className, "12"))), nullptr);

        Director::getInstance()->setUseSystemFont(true);
        // The same scene as before, so the changed class of the result comes from the switch
        // alone.
        auto* text = dynamic_cast<ui::Text*>(CSLoader::createNode(bitmapFontScene(className, "12")));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->getString(), "12");
        EXPECT_EQ(text->getFontName(), "arial");
        EXPECT_FLOAT_EQ(text->getFontSize(), 25);
        EXPECT_EQ(text->getTextHorizontalAlignment(), TextHAlignment::LEFT);
        EXPECT_EQ(text->getTextVerticalAlignment(), TextVAlignment::TOP);
        EXPECT_FALSE(text->isTouchScaleChangeEnabled());
        EXPECT_TRUE(text->isIgnoreContentAdaptWithSize());
        EXPECT_TRUE(text->getTextAreaSize().equals(Size::ZERO));
        // With content sizing on and no text area, the text measures itself, so the stored 300 x
        // 200 must be gone.
        EXPECT_FALSE(text->getContentSize().equals(Size(300, 200)));
        // Name, tag and position come from the common widget options, which still apply after the
        // swap although the stored size does not.
        EXPECT_EQ(text->getName(), "score");
        EXPECT_EQ(text->getTag(), 7);
        EXPECT_TRUE(text->getPosition().equals(Vec2(5, 6)));
    }

    // The size is read at each load.
    Director::getInstance()->setTTFFontSzie(30);
    auto* bigger = dynamic_cast<ui::Text*>(CSLoader::createNode(bitmapFontScene("TextBMFont", "12")));
    ASSERT_NE(bigger, nullptr);
    EXPECT_FLOAT_EQ(bigger->getFontSize(), 30);

    // Other text entries are not swapped.
    studiotest::Builder b;
    // Loaded with the switch still on: the font and size of a "Text" entry stay Serif and 12
    // rather than arial and 30.
    auto options = CreateCSBTextOptionsTableDirect(
        b, flatbuffers::Offset<CSBNodeOptionsTable>(studiotest::nodeOptions(b, "t").o), 0, "Serif", 12, "Hi");
    auto* plain = dynamic_cast<ui::Text*>(CSLoader::createNode(
        studiotest::finish(b, studiotest::tree(b, "Text", flatbuffers::Offset<flatbuffers::Table>(options.o)))));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getFontName(), "Serif");
    EXPECT_FLOAT_EQ(plain->getFontSize(), 12);
}

// A table with neither text nor widget options still gives a text.
TEST_F(SystemFontTextTest, BareBitmapFontTable) {
    // The reader is called directly, without a tree or the loader, so the options table itself is
    // the root of the buffer.
    studiotest::Builder b;
    b.Finish(CreateCSBTextBMFontOptionsTable(b));
    const auto* table = flatbuffers::GetRoot<flatbuffers::Table>(b.GetBufferPointer());
    flatbuffers::Verifier verifier(b.GetBufferPointer(), b.GetSize());
    // A table without fields passes, as these fields are optional in the format; the reader
    // therefore has to cope with absent ones.
    ASSERT_TRUE(studio::TextReaderEx::getInstance()->verifyOptions(verifier, table));
    auto* text = dynamic_cast<ui::Text*>(studio::TextReaderEx::getInstance()->createNodeFromOptions(table));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "");
    EXPECT_EQ(text->getFontName(), "arial");
    // Another node class is left alone.
    ui::TextBMFont* other = ui::TextBMFont::create();
    other->setString("kept");
    other->setName("other");
    studio::TextReaderEx::getInstance()->applyOptions(other, table);
    EXPECT_EQ(other->getString(), "kept");
    EXPECT_EQ(other->getName(), "other");
}

TEST_F(SystemFontTextTest, CsdStartSizeDiffersFromTheTextReader) {
    // The base type of the pointer lets one loop run both readers: the same bare element gives 30
    // with the variant and 20 with the text reader, while a written FontSize of 18 wins.
    const struct {
        const char* xml;
        studio::TextReader* reader;
        int size;
    } cases[] = {
        {"<O/>", studio::TextReaderEx::getInstance(), 30},
        {"<O/>", studio::TextReader::getInstance(), 20},
        {R"(<O FontSize="18"/>)", studio::TextReaderEx::getInstance(), 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        tinyxml2::XMLDocument doc;
        ASSERT_EQ(doc.Parse(c.xml), tinyxml2::XML_SUCCESS);
        studiotest::Builder b;
        b.Finish(c.reader->buildOptionsFromCsd(doc.RootElement(), &b));
        const auto* table = flatbuffers::GetRoot<CSBTextOptionsTable>(b.GetBufferPointer());
        EXPECT_EQ(table->fontSize(), c.size);
        EXPECT_EQ(table->text()->str(), "Text Label");
    }
}

TEST_F(SystemFontTextTest, OldJsonAndCompactFormsUseTheSystemFont) {
    // 27 differs from the usual 25, the 18 in the JSON and the 14 in the compact tree, so the
    // result tells which source was used.
    Director::getInstance()->setTTFFontSzie(27);
    const struct {
        const char* json;
        float size;
    } cases[] = {
        {R"({"text": "a", "fontName": "Serif"})", 27},
        {R"({"text": "a", "fontName": "Serif", "fontSize": 18})", 18},
    };
    // The font name is replaced in both rows, but a "fontSize" in the JSON is kept: 27 without the
    // key, 18 with it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        cairn::JsonDocument json;
        json.Parse(c.json);
        ui::Text* text = ui::Text::create();
        studio::TextReaderEx::getInstance()->applyJsonProperties(text, json);
        EXPECT_EQ(text->getString(), "a");
        EXPECT_EQ(text->getFontName(), "arial");
        EXPECT_FLOAT_EQ(text->getFontSize(), c.size);
    }

    // The compact tree's stored size (14) gives way to the Director's.
    const std::string bytes = test::readFile(test::fixturePath("studio/readers/containers.compact"));
    studio::CompactLoader loader;
    ASSERT_TRUE(loader.parseBuffer(bytes.data(), bytes.size()));
    int count = 0;
    // Two steps down: the root's children, then those of the first member. The second call
    // overwrites count, so it is checked after each one, before anything is indexed.
    studio::stExpCompactNode* members = studio::CompactLoader::memberChildren(&loader, loader.getRootNode(), &count);
    ASSERT_EQ(count, 1);
    studio::stExpCompactNode* widgets = studio::CompactLoader::memberChildren(&loader, &members[0], &count);
    ASSERT_GE(count, 1);
    ui::Text* text = ui::Text::create();
    // Here the Director's size wins over a stored one, unlike in the JSON form above, where a
    // written size is kept.
    studio::TextReaderEx::getInstance()->applyBinaryProperties(text, &loader, &widgets[0]);
    EXPECT_EQ(text->getString(), "row");
    EXPECT_FLOAT_EQ(text->getFontSize(), 27);
}

}  // namespace systemfonttexttest
