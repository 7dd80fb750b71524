/*
 * Checks how a requested name becomes a full path. The lookup dictionary may first replace the
 * name; then the search paths are tried in order, and within one path the resolution directories.
 * Answers are kept in a cache that file and folder lookups share, so many tests change the disk or
 * a list after a first lookup to see whether the old answer survives. Both lists are stored in a
 * normal form, with a trailing "/" on entries and an empty entry for the plain location.
 */
#include <unistd.h>

#include "FileUtilsTestFixture.h"

namespace cairn {
namespace test {
namespace {

using Resolution = FileUtilsFixture;

// One row of the table below. The files are created in a fresh bundle, the two lists are set, and
// then name is resolved. Paths are relative because each row gets its own temporary folder, which
// is put in front of expected when the result is checked.
struct PrecedenceCase {
    const char* what;
    std::vector<std::string> files;
    std::vector<std::string> searchPaths;
    std::vector<std::string> resolutions;
    std::string name;
    std::string expected;  // bundle-relative, "" for a miss
};

// The search path is the outer loop and the resolution the inner one. With paths a, b and order
// "hd", "" the candidates are a/hd/x.png, a/x.png, b/hd/x.png, b/x.png and then the root; in the
// first row a/x.png therefore wins before b/hd/x.png is reached.
TEST_F(Resolution, SearchPathsComeBeforeResolutionDirectories) {
    const std::vector<PrecedenceCase> cases = {
        {"first search path wins over a better resolution in the second",
         {"a/x.png", "b/hd/x.png"},
         {"a", "b"},
         {"hd", ""},
         "x.png",
         "a/x.png"},
        {"resolution order within one search path",
         {"a/x.png", "a/hd/x.png"},
         {"a", "b"},
         {"hd", ""},
         "x.png",
         "a/hd/x.png"},
        {"resolution goes between the name's folder and its last part",
         {"res/ui/hd/a.png", "res/ui/a.png"},
         {"res"},
         {"hd"},
         "ui/a.png",
         "res/ui/hd/a.png"},
        {"root searched last when not listed", {"x.png", "b/x.png"}, {"a", "b"}, {""}, "x.png", "b/x.png"},
        {"root where it is listed", {"x.png", "b/x.png"}, {"", "b"}, {""}, "x.png", "x.png"},
        {"folders resolve too", {"b/dir/f"}, {"a", "b"}, {""}, "dir", "b/dir"},
        {"miss", {"a/y.png"}, {"a"}, {"hd"}, "x.png", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        os::Bundle::setMainBundlePath(dir.path());
        // A new instance keeps the lists and the cache of the previous row out of this one. From
        // here on the fixture's fu dangles, so the loop uses f alone.
        FileUtils::destroyInstance();
        FileUtils* f = FileUtils::getInstance();
        for (const auto& file : c.files) ASSERT_TRUE(dir.write(file, "x"));
        f->setSearchPaths(c.searchPaths);
        f->setSearchResolutionsOrder(c.resolutions);
        EXPECT_EQ(f->fullPathForFilename(c.name), c.expected.empty() ? "" : dir.file(c.expected));
        EXPECT_EQ(f->isFileExist(c.name), !c.expected.empty());
    }
    // The last row's folder is already gone, so its instance goes too. TearDown() destroys once
    // more, which has to work without an instance.
    FileUtils::destroyInstance();
}

TEST_F(Resolution, ShellLayoutPutsTheTopLevelFirst) {
    put("config.json", "top");
    put("src/config.json", "src");
    put("res/only.png");
    // Added paths go behind the root entry that a new instance starts with, whereas
    // setSearchPaths() appends the root at the end. That is why the top-level config.json wins
    // here over the one in src.
    for (const char* p : {"src/64bit", "assets", "src", "res"}) fu->addSearchPath(p);
    EXPECT_EQ(fu->getSearchPaths(), (std::vector<std::string>{"", "src/64bit/", "assets/", "src/", "res/"}));
    // The original list keeps the entries as they were given, without the "/" and without the
    // root.
    EXPECT_EQ(fu->getOriginalSearchPaths(), (std::vector<std::string>{"src/64bit", "assets", "src", "res"}));
    EXPECT_EQ(fu->getStringFromFile("config.json"), "top");
    EXPECT_EQ(fu->fullPathForFilename("only.png"), inBundle("res/only.png"));
}

TEST_F(Resolution, TrivialNames) {
    EXPECT_EQ(fu->fullPathForFilename(""), "");
    // An absolute name comes back unchanged and unchecked, so a non-empty answer does not prove
    // that the file exists.
    EXPECT_EQ(fu->fullPathForFilename("/no/such/file"), "/no/such/file");
    EXPECT_FALSE(fu->isFileExist("/no/such/file"));
    EXPECT_FALSE(fu->isFileExist(""));
    EXPECT_TRUE(fu->isAbsolutePath("/a"));
    EXPECT_FALSE(fu->isAbsolutePath(""));
    EXPECT_EQ(fu->getSearchPaths(), std::vector<std::string>{""});
    EXPECT_EQ(fu->getSearchResolutionsOrder(), std::vector<std::string>{""});
}

TEST_F(Resolution, CacheOutlivesAddedPathsUntilPurged) {
    put("a/x.png");
    put("b/x.png");
    fu->setSearchPaths({"a"});
    ASSERT_EQ(fu->fullPathForFilename("x.png"), inBundle("a/x.png"));

    // true puts the path at the front of the list instead of the end.
    fu->addSearchPath("b", true);
    EXPECT_EQ(fu->getSearchPaths().front(), "b/");
    // b is now searched first, yet the cached answer still points into a until the purge.
    EXPECT_EQ(fu->fullPathForFilename("x.png"), inBundle("a/x.png"));
    fu->purgeCachedEntries();
    EXPECT_EQ(fu->fullPathForFilename("x.png"), inBundle("b/x.png"));

    // A removed file keeps its cached path; a new search path list drops it.
    ASSERT_EQ(unlink(inBundle("b/x.png").c_str()), 0);
    EXPECT_EQ(fu->fullPathForFilename("x.png"), inBundle("b/x.png"));
    fu->setSearchPaths({"b", "a"});
    EXPECT_EQ(fu->fullPathForFilename("x.png"), inBundle("a/x.png"));
}

TEST_F(Resolution, ResolutionOrderChangesClearTheCacheOnlyWhenTheListChanges) {
    put("hd/x.png");
    put("x.png");
    fu->setSearchResolutionsOrder({"hd", ""});
    EXPECT_EQ(fu->getSearchResolutionsOrder(), (std::vector<std::string>{"hd/", ""}));
    ASSERT_EQ(fu->fullPathForFilename("x.png"), inBundle("hd/x.png"));
    // With the file gone the two outcomes differ: a cached answer still names hd/x.png, a new
    // search falls back to x.png.
    ASSERT_EQ(unlink(inBundle("hd/x.png").c_str()), 0);

    // The stored list is already in normal form, so handing it back compares equal.
    fu->setSearchResolutionsOrder(fu->getSearchResolutionsOrder());
    EXPECT_EQ(fu->fullPathForFilename("x.png"), inBundle("hd/x.png"));  // same list: cache kept
    fu->setSearchResolutionsOrder({"sd"});
    // The empty entry is appended when it is missing, so files outside any resolution directory
    // stay reachable.
    EXPECT_EQ(fu->getSearchResolutionsOrder(), (std::vector<std::string>{"sd/", ""}));
    EXPECT_EQ(fu->fullPathForFilename("x.png"), inBundle("x.png"));

    fu->addSearchResolutionsOrder("hd", true);
    EXPECT_EQ(fu->getSearchResolutionsOrder(), (std::vector<std::string>{"hd/", "sd/", ""}));
}

TEST_F(Resolution, SearchPathListsKeepTheRoot) {
    fu->setSearchPaths({});
    EXPECT_EQ(fu->getSearchPaths(), std::vector<std::string>{""});
    fu->setSearchPaths({"/abs/dir", "rel/"});
    EXPECT_EQ(fu->getSearchPaths(), (std::vector<std::string>{"/abs/dir/", "rel/", ""}));

    // A root path prefixes relative entries and is searched last.
    put("root/a/x.png");
    fu->setDefaultResourceRootPath("root");
    EXPECT_EQ(fu->getDefaultResourceRootPath(), "root/");
    // Setting the root rewrites the list already in place: "rel/" becomes "root/rel/" and the
    // empty entry "root/", while the absolute path is untouched.
    EXPECT_EQ(fu->getSearchPaths(), (std::vector<std::string>{"/abs/dir/", "root/rel/", "root/"}));
    fu->setSearchPaths({"a"});
    EXPECT_EQ(fu->fullPathForFilename("x.png"), inBundle("root/a/x.png"));
}

TEST_F(Resolution, LookupDictionaryRedirectsUnderTheRequestedName) {
    put("real.png", "real");
    put("lookup.plist",
        "<plist><dict><key>metadata</key><dict><key>version</key><integer>1</integer></dict>"
        "<key>filenames</key><dict><key>alias.png</key><string>real.png</string></dict></dict></plist>");
    put("lookup2.plist",
        "<plist><dict><key>metadata</key><dict><key>version</key><integer>2</integer></dict>"
        "<key>filenames</key><dict><key>other.png</key><string>real.png</string></dict></dict></plist>");

    fu->loadFilenameLookupDictionaryFromFile("lookup.plist");
    EXPECT_EQ(fu->getNewFilename("alias.png"), "real.png");
    EXPECT_EQ(fu->fullPathForFilename("alias.png"), inBundle("real.png"));
    EXPECT_EQ(fu->getStringFromFile("alias.png"), "real");
    // Takes the folder of the second name and adds the redirected first one. Nothing is searched:
    // ui/real.png does not exist in this bundle.
    EXPECT_EQ(fu->fullPathFromRelativeFile("alias.png", "ui/panel.json"), "ui/real.png");
    EXPECT_EQ(fu->fullPathFromRelativeFile("alias.png", "panel.json"), "real.png");

    // A wrong version changes nothing.
    fu->loadFilenameLookupDictionaryFromFile("lookup2.plist");
    EXPECT_EQ(fu->getNewFilename("alias.png"), "real.png");
    EXPECT_EQ(fu->getNewFilename("other.png"), "other.png");

    fu->setFilenameLookupDictionary({});
    // alias.png was resolved above, so this miss shows that replacing the dictionary also drops
    // cached paths.
    EXPECT_EQ(fu->fullPathForFilename("alias.png"), "");
}

TEST_F(Resolution, DirectoriesShareTheCache) {
    put("res/ui/hd/f");
    fu->setSearchPaths({"res"});
    EXPECT_TRUE(fu->isDirectoryExist("ui"));
    // Returns the path that the folder lookup above put into the cache.
    EXPECT_EQ(fu->fullPathForFilename("ui"), inBundle("res/ui"));
    EXPECT_FALSE(fu->isDirectoryExist("nope"));
    EXPECT_TRUE(fu->isDirectoryExist(inBundle("res/ui")));
    EXPECT_FALSE(fu->isDirectoryExist(inBundle("res/ui/hd/f")));

    // A resolution directory is a folder below the named one.
    fu->setSearchResolutionsOrder({"hd"});
    EXPECT_TRUE(fu->isDirectoryExist("ui"));
    // The order of the two calls matters. Resolved as a file, "ui" would be tried at res/hd/ui;
    // this answer is the one cached by isDirectoryExist().
    EXPECT_EQ(fu->fullPathForFilename("ui"), inBundle("res/ui/hd/"));
}

TEST_F(Resolution, FileExtensions) {
    // The extension runs from the last dot of the whole string, folders included, and is
    // lower-cased: x.tar.GZ gives .gz.
    const std::pair<const char*, const char*> cases[] = {
        {"a/b.PNG", ".png"}, {"noext", ""}, {"dir.v2/file", ".v2/file"}, {"x.tar.GZ", ".gz"}, {".hidden", ".hidden"}};
    for (const auto& c : cases) EXPECT_EQ(fu->getFileExtension(c.first), c.second) << c.first;
}

TEST_F(Resolution, WritablePathOverride) {
    std::string platform = fu->getWritablePath();
    EXPECT_EQ(platform, data.path() + "Documents/");
    EXPECT_TRUE(fu->isDirectoryExist(platform));
    fu->setWritablePath("/tmp/elsewhere");
    // The override is returned exactly as given; no "/" is added as it is for search paths.
    EXPECT_EQ(fu->getWritablePath(), "/tmp/elsewhere");
    fu->setWritablePath("");
    EXPECT_EQ(fu->getWritablePath(), platform);
}

TEST_F(Resolution, ContainedRelativePaths) {
    // ".." is refused as a whole path part, so "a..b/c" passes. A backslash separates parts as
    // well, and absolute or empty names are refused.
    const std::pair<const char*, bool> cases[] = {
        {"a.mp3", true},        {"sfx/a.mp3", true}, {"a..b/c", true},    {"../a", false}, {"a/../../b", false},
        {"/etc/passwd", false}, {"..", false},       {"a\\..\\b", false}, {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(FileUtils::isContainedRelativePath(c.first), c.second) << c.first;
}

}  // namespace
}  // namespace test
}  // namespace cairn
