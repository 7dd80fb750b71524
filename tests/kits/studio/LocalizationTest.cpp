// Language files: later duplicates win, empty texts stay empty, each load
// starts from an empty table, and a missing or damaged file fails.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "editor-support/studio/LocalizationManager.h"

using namespace cairn;

namespace {

std::string langFile(const std::string& name) { return test::fixturePath("studio/" + name); }

}  // namespace

TEST(LocalizationTest, LoadsTextsAndEachLoadStartsAfresh) {
    studio::ILocalizationManager* m = studio::currentLocalizationManager();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m, studio::BinLocalizationManager::getInstance());
    ASSERT_TRUE(m->loadLanguageFile(langFile("lang_a.csb")));
    EXPECT_EQ(m->getLocalizedText("hello"), "Servus");
    EXPECT_EQ(m->getLocalizedText("empty"), "");
    EXPECT_EQ(m->getLocalizedText("bye"), "Tschuess");
    EXPECT_EQ(m->getLocalizedText(""), "");  // an entry without a key is skipped
    EXPECT_EQ(m->getLocalizedText("unknown"), "unknown");

    ASSERT_TRUE(m->loadLanguageFile(langFile("lang_b.csb")));
    EXPECT_EQ(m->getLocalizedText("night"), "Nacht");
    EXPECT_EQ(m->getLocalizedText("hello"), "hello");
}

TEST(LocalizationTest, MissingEmptyOrDamagedFilesFailAndClearTheTable) {
    const std::string good = test::readFile(langFile("lang_a.csb"));
    test::TempDir dir;
    ASSERT_TRUE(dir.write("truncated.csb", good.substr(0, good.size() - 9)));
    std::string pastEnd = good;
    pastEnd[0] = '\x7f';
    ASSERT_TRUE(dir.write("past_end.csb", pastEnd));
    ASSERT_TRUE(dir.write("empty.csb", ""));
    // A scene buffer is no language file: its root lacks the required list.
    const std::string scene = test::readFile(test::fixturePath("studio/node_sparse.csb"));
    ASSERT_TRUE(dir.write("scene.csb", scene));

    studio::ILocalizationManager* m = studio::currentLocalizationManager();
    for (const std::string& path : {dir.file("missing.csb"), dir.file("truncated.csb"), dir.file("past_end.csb"),
                                    dir.file("empty.csb"), dir.file("scene.csb"), langFile("lang_none.csb")}) {
        ASSERT_TRUE(m->loadLanguageFile(langFile("lang_a.csb")));
        test::LogCapture log;
        EXPECT_FALSE(m->loadLanguageFile(path)) << path;
        EXPECT_EQ(m->getLocalizedText("hello"), "hello") << path;
        ASSERT_EQ(log.lines().size(), 1u) << path;
        EXPECT_NE(log.lines()[0].find(path), std::string::npos);
    }
}
