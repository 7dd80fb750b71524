// The hot-update manifest: reading, version order, differences, resume
// units, search paths, refused paths and the byte-exact write-back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FileUtilsTestFixture.h"
#include "TestSupport.h"
#include "extension/assets-manager/Manifest.h"

namespace cairn {
namespace extension {
namespace {

using test::LogCapture;

// The flag is the expected answer to a >= b. Equal versions therefore need both orders in the
// table, each true, as with 1.0 and 1.0.0.0.
struct VersionCase {
    const char* a;
    const char* b;
    bool greaterOrEqual;
};

// Numbers are compared place by place with missing places read as 0, and whatever follows the
// fourth number is ignored. Reading stops at the first place that is not a number, so 1.x counts
// as 1.0.0.0. If the first place does not read in either text, both are compared as plain text: v2
// is above v10 because '2' is above '1'.
TEST(ManifestVersionOrder, ReadsUpToFourNumbersAndFallsBackToTextOrder) {
    const VersionCase cases[] = {
        {"1.10", "1.9", true},
        {"1.9", "1.10", false},
        {"1.0", "1.0.0.0", true},
        {"1.0.0.0", "1.0", true},
        {"1.0.0.1", "1.0", true},
        {"1.0", "1.0.0.1", false},
        {"2", "1.99.99.99", true},
        {"007.1", "7.1", true},
        {"7.1", "007.1", true},
        {"1.2.3.4.9", "1.2.3.4", true},
        {"1.2.3.4", "1.2.3.4.9", true},
        {"1.2a", "1.2", true},
        {"1.x", "1.0", true},
        {" 1.2", "1.1", true},
        {"1. 2", "1.1", true},
        {"1 .2", "1.1", false},  // the second number does not read: 1.0.0.0
        {"-1", "0", false},
        {"0", "-1", true},
        {"-0", "0", true},
        {"+3", "2", true},
        // The first number does not read: text order on the raw texts.
        {"abc", "1.0", true},
        {"1.0", "abc", false},
        {"v2", "v10", true},
        {".5", "1", false},
        // Empty and blank text read as 0.0.0.0.
        {"", "0.0.1", false},
        {"0.0.1", "", true},
        {"", "0", true},
        {"0", "", true},
        {"   ", "0", true},
        {"", "", true},
        // Numbers past the int range keep their order instead of wrapping.
        {"99999999999.0", "2147483647.0", true},
        {"2147483647.0", "99999999999.0", false},
        {"1.2147483648", "1.2147483647", true},
        {"1.2147483647", "1.2147483648", false},
        {"1.4294967297", "1.2", true},
        {"-99999999999", "-2147483648", false},
        {"100000000000000000000000000000001", "100000000000000000000000000000000", true},
        {"100000000000000000000000000000000", "100000000000000000000000000000001", false},
    };
    // The entry 1.4294967297 guards against wrapping: cut to 32 bits its second number would be 1,
    // and the version would fall below 1.2.
    for (const auto& c : cases)
        EXPECT_EQ(versionGreaterOrEqual(c.a, c.b), c.greaterOrEqual) << '"' << c.a << "\" >= \"" << c.b << '"';
}

// Two things are refused: a leading separator and a step that is exactly two dots, with either
// slash or backslash as separator. Dots inside a longer name are fine. The check goes by the text
// and does not resolve the path, so a/.. is refused although it would end inside the folder.
TEST(ManifestSafePath, RefusesAbsolutePathsAndParentSteps) {
    const std::pair<const char*, bool> cases[] = {
        {"res/a.png", true},   {"a..b/c", true},        {"..hidden", true},   {"a/b..", true},
        {"./a", true},         {"", true},              {"/etc/passwd", false}, {"\\x", false},
        {"..", false},         {"../x", false},         {"a/../../x", false},  {"a/..", false},
        {"a\\..\\x", false},   {"a/..\\..\\x", false},
    };
    for (const auto& [path, safe] : cases) EXPECT_EQ(isSafeRelativePath(path), safe) << path;
}

// Writes manifest texts into the fixture's bundle and keeps the manifests read from them until the
// test ends.
class ManifestTest : public test::FileUtilsFixture {
protected:
    // Returns the manifest even when the text does not load, so callers check isLoaded()
    // themselves. The fixture holds the reference from new and releases it in TearDown(); a test
    // must not release the pointer.
    Manifest* load(const std::string& name, const std::string& json) {
        put(name, json);
        auto* m = new Manifest();
        m->parseManifestFile(name);
        owned.push_back(m);
        return m;
    }
    void TearDown() override {
        // Each manifest is released once, before the base class takes the file setup down.
        for (auto* m : owned) m->release();
        test::FileUtilsFixture::TearDown();
    }
    std::vector<Manifest*> owned;
};

// A field of the wrong type falls back to its default instead of failing the load. Among duplicate
// keys the first one counts, and an asset without a path uses its key.
TEST_F(ManifestTest, ReadsKeysAndAssetsWithTheirDefaults) {
    Manifest* m = load("pkg/project.manifest", R"({
        "packageUrl": "http://127.0.0.1/pkg",
        "remoteManifestUrl": "http://127.0.0.1/project.manifest",
        "remoteVersionUrl": "http://127.0.0.1/version.manifest",
        "version": "1.2.3",
        "engineVersion": "3.0",
        "groupVersions": {"1": "1.0", "2": 7, "1": "9.9"},
        "extra": [1, 2, 3],
        "assets": {
            "plain": {"md5": "AB12", "path": "src/plain.lua", "size": 12, "compressed": false},
            "nopath": {"md5": "x"},
            "fraction": {"size": 1024.5},
            "huge": {"size": 3000000000},
            "numberFlag": {"compressed": 1},
            "zip": {"compressed": true, "downloadState": 1},
            "stringState": {"downloadState": "2", "md5": 5},
            "notObject": 42,
            "plain": {"md5": "second"}
        },
        "searchPaths": ["res", 5, "src/", null, ""]
    })");
    ASSERT_TRUE(m->isLoaded());
    EXPECT_TRUE(m->isVersionLoaded());
    EXPECT_EQ(m->getVersion(), "1.2.3");
    // The package URL gains a trailing slash on reading, so that asset paths can be appended to it
    // directly.
    EXPECT_EQ(m->getPackageUrl(), "http://127.0.0.1/pkg/");
    EXPECT_EQ(m->getManifestFileUrl(), "http://127.0.0.1/project.manifest");
    EXPECT_EQ(m->getVersionFileUrl(), "http://127.0.0.1/version.manifest");
    EXPECT_EQ(m->getEngineVersion(), "3.0");
    EXPECT_EQ(m->getRootPath(), "pkg/");
    // The group list keeps a repeated name in document order, while the map below holds the first
    // version given for it. A group version that is not a string, like 7, reads as "0".
    EXPECT_EQ(m->getGroups(), (std::vector<std::string>{"1", "2", "1"}));
    EXPECT_EQ(m->getGroupVersions().at("1"), "1.0");
    EXPECT_EQ(m->getGroupVersions().at("2"), "0");

    struct AssetCase {
        const char* key;
        const char* md5;
        const char* path;
        bool compressed;
        float size;
        int state;
    };
    // Sizes must be whole numbers in int range: 1024.5 and 3000000000, which is above 2147483647,
    // both read as 0. The compressed flag takes a JSON boolean, not 1, and the state takes a
    // number, not "2". An entry that is no object still counts as an asset, with defaults
    // throughout.
    const AssetCase cases[] = {
        {"plain", "AB12", "src/plain.lua", false, 12, NO_STATE},
        {"nopath", "x", "nopath", false, 0, NO_STATE},
        {"fraction", "", "fraction", false, 0, NO_STATE},
        {"huge", "", "huge", false, 0, NO_STATE},
        {"numberFlag", "", "numberFlag", false, 0, NO_STATE},
        {"zip", "", "zip", true, 0, DOWNLOADING},
        {"stringState", "", "stringState", false, 0, NO_STATE},
        {"notObject", "", "notObject", false, 0, NO_STATE},
    };
    const auto& assets = m->getAssetEntries();
    // Comparing the counts as well catches an extra entry, which the loop over expected keys would
    // not notice.
    EXPECT_EQ(assets.size(), std::size(cases));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        auto it = assets.find(c.key);
        // An assertion rather than an expectation, because the lines below dereference the
        // iterator.
        ASSERT_NE(it, assets.end());
        EXPECT_EQ(it->second.md5, c.md5);
        EXPECT_EQ(it->second.path, c.path);
        EXPECT_EQ(it->second.compressed, c.compressed);
        EXPECT_EQ(it->second.size, c.size);
        EXPECT_EQ(it->second.downloadState, c.state);
    }
    // Manifest's own paths last to first below the root, after the root;
    // an empty one is the root again.
    EXPECT_EQ(m->getSearchPaths(), (std::vector<std::string>{"pkg/", "pkg/", "pkg/src/", "pkg/res/"}));
}

// The same manifest reads three files in turn. A name without a separator has no folder to offer,
// so the root of the earlier load stays; the third name shows that a backslash ends the folder
// part just as a slash does.
TEST_F(ManifestTest, RootPathFollowsTheLastSeparatorOfEitherKind) {
    Manifest* m = load("a/b/project.manifest", R"({"version": "1"})");
    EXPECT_EQ(m->getRootPath(), "a/b/");
    put("top.manifest", R"({"version": "2"})");
    m->parseManifestFile("top.manifest");
    EXPECT_TRUE(m->isLoaded());
    EXPECT_EQ(m->getRootPath(), "a/b/");
    put("a\\c\\project.manifest", R"({"version": "3"})");
    m->parseManifestFile("a\\c\\project.manifest");
    EXPECT_TRUE(m->isLoaded());
    EXPECT_EQ(m->getRootPath(), "a\\c\\");
}

// A failed load clears the flags, the version and the assets, but the package URL, the root path
// and the parsed document stay as they were. The last two cases are valid JSON whose top level is
// not an object, which counts as a failure too.
TEST_F(ManifestTest, FailedLoadsLeaveItUnloadedAndKeepTheDocument) {
    struct Case {
        const char* name;
        const char* content;  // null: the file is removed
    };
    const Case cases[] = {
        {"vanished", nullptr}, {"empty", ""}, {"broken", "{\"version\": "}, {"array", "[1, 2]"}, {"string", "\"1.0\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts a good file back under the same name, since the previous case has overwritten or
        // removed it.
        Manifest* m = load("p/project.manifest", R"({"version": "1.0", "packageUrl": "http://h/p", "assets": {"a": {"md5": "1"}}})");
        ASSERT_TRUE(m->isLoaded());
        // The text of the kept document, to be compared after the failed load.
        const std::string before = m->serialize();
        if (c.content)
            put("p/project.manifest", c.content);
        else
            ASSERT_EQ(std::remove(inBundle("p/project.manifest").c_str()), 0);
        m->parseManifestFile("p/project.manifest");
        EXPECT_FALSE(m->isLoaded());
        EXPECT_FALSE(m->isVersionLoaded());
        EXPECT_EQ(m->getVersion(), "");
        EXPECT_TRUE(m->getAssetEntries().empty());
        EXPECT_EQ(m->getPackageUrl(), "http://h/p/");
        EXPECT_EQ(m->getRootPath(), "p/");
        EXPECT_EQ(m->serialize(), before);
        // A version file that does not read does not report the kept
        // document's version as loaded either.
        m->parseVersionFile("p/project.manifest");
        EXPECT_FALSE(m->isVersionLoaded());
        EXPECT_EQ(m->getVersion(), "");
    }
}

// The file holds more than the version keys, yet the package URL and the assets stay empty. The
// two flags are separate: a version can be loaded while the manifest is not.
TEST_F(ManifestTest, VersionFileReadsOnlyTheVersionKeys) {
    put("version.manifest", R"({"version": "2.0", "packageUrl": "http://h/", "groupVersions": {"g": "1"},
                                "assets": {"a": {}}, "searchPaths": ["s"]})");
    // Lives on the stack, so it must not go into the fixture's list, which releases what it holds.
    Manifest m;
    m.parseVersionFile("version.manifest");
    EXPECT_TRUE(m.isVersionLoaded());
    EXPECT_FALSE(m.isLoaded());
    EXPECT_EQ(m.getVersion(), "2.0");
    EXPECT_EQ(m.getGroups(), std::vector<std::string>{"g"});
    EXPECT_EQ(m.getPackageUrl(), "");
    EXPECT_TRUE(m.getAssetEntries().empty());
}

// One unsafe asset path or search path refuses the whole manifest, even beside a good asset. A key
// is checked when it stands in for a missing path, which is why "../key" without a path fails.
TEST_F(ManifestTest, RefusesAManifestWhosePathsLeaveTheStorageFolder) {
    const char* cases[] = {
        R"({"assets": {"a": {"path": "/etc/passwd", "md5": "1"}}})",
        R"({"assets": {"a": {"path": "../../outside.lua"}}})",
        R"({"assets": {"a": {"path": "src/../../x"}}})",
        R"({"assets": {"a": {"path": "src\\..\\..\\x"}}})",
        R"({"assets": {"../key": {"md5": "1"}}})",
        R"({"assets": {"ok": {"path": "fine"}}, "searchPaths": ["res", "/abs"]})",
        R"({"assets": {"ok": {"path": "fine"}}, "searchPaths": [".."]})",
        R"({"searchPaths": ["sub/../../up"]})",
    };
    for (const char* json : cases) {
        SCOPED_TRACE(json);
        Manifest* m = load("root/project.manifest", R"({"version": "1", "assets": {"k": {"md5": "m"}}})");
        // Set by hand to a folder that matches neither file, so the check below can tell a kept
        // root from one taken from "root/" or "other/".
        m->setRootPath("kept/");
        const std::string before = m->serialize();
        // Made anew for every case, so each refusal has to log its own line.
        LogCapture log;
        put("other/project.manifest", json);
        m->parseManifestFile("other/project.manifest");
        EXPECT_FALSE(m->isLoaded());
        EXPECT_FALSE(m->isVersionLoaded());
        EXPECT_TRUE(m->getAssetEntries().empty());
        EXPECT_EQ(m->getRootPath(), "kept/");
        EXPECT_EQ(m->serialize(), before);
        EXPECT_TRUE(log.contains("leaves the storage folder"));
    }
    // A key that only looks unsafe is fine when its path is safe.
    Manifest* m = load("root/project.manifest", R"({"assets": {"../k": {"path": "k"}, "a..b": {}}})");
    EXPECT_TRUE(m->isLoaded());
}

// A reader that calls itself for each level would need 200000 nested calls for this text. The
// depth must therefore be refused with a log line before the stack runs out.
TEST_F(ManifestTest, RefusesDeepNestingWithoutExhaustingTheStack) {
    std::string deep = "{\"version\": \"1\", \"x\": " + std::string(200000, '[') + std::string(200000, ']') + "}";
    LogCapture log;
    Manifest* m = load("project.manifest", deep);
    EXPECT_FALSE(m->isLoaded());
    EXPECT_TRUE(log.contains("nested too deeply"));
    // Brackets inside strings are text, not nesting.
    Manifest* ok = load("strings.manifest", "{\"version\": \"" + std::string(1000, '[') + "\\\"\"}");
    EXPECT_TRUE(ok->isLoaded());
}

// Without a handle the answer is the built-in a >= b. With one, a result of zero or more means
// true and a negative one false.
TEST_F(ManifestTest, VersionsCompareThroughTheHandleWhenGiven) {
    Manifest* a = load("a/project.manifest", R"({"version": "1.10"})");
    Manifest* b = load("b/project.manifest", R"({"version": "1.9"})");
    EXPECT_TRUE(a->compareVersions(b));
    EXPECT_FALSE(b->compareVersions(a));
    std::vector<std::pair<std::string, std::string>> calls;
    // Turns the order round: for 1.10 against 1.9 it returns -1, so the comparison that was true
    // becomes false. Equal texts give 0, which still counts as true.
    auto reversed = [&](const std::string& x, const std::string& y) {
        calls.emplace_back(x, y);
        return x == y ? 0 : (versionGreaterOrEqual(x, y) ? -1 : 1);
    };
    EXPECT_FALSE(a->compareVersions(b, reversed));
    EXPECT_TRUE(b->compareVersions(a, reversed));
    EXPECT_TRUE(a->compareVersions(a, reversed));
    // The handle gets the manifest's own version first and the other's second; swapped arguments
    // would reverse the meaning of its result.
    EXPECT_EQ(calls.front(), (std::pair<std::string, std::string>{"1.10", "1.9"}));
}

// Sameness goes by the text, not by the version order: 1 and 1.0 rank as equal but are not the
// same. The groups must match in name, version and sequence. In the last case the number 3 reads
// as "0" and so equals the string "0".
TEST_F(ManifestTest, SameVersionNeedsEqualVersionAndGroups) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {R"({"version": "1"})", R"({"version": "1"})", true},
        {R"({"version": "1"})", R"({"version": "1.0"})", false},
        {R"({"version": "1", "groupVersions": {"a": "1", "b": "2"}})",
         R"({"version": "1", "groupVersions": {"a": "1", "b": "2"}})", true},
        {R"({"version": "1", "groupVersions": {"a": "1", "b": "2"}})",
         R"({"version": "1", "groupVersions": {"b": "2", "a": "1"}})", false},
        {R"({"version": "1", "groupVersions": {"a": "1"}})", R"({"version": "1", "groupVersions": {"a": "2"}})", false},
        {R"({"version": "1", "groupVersions": {"a": "1"}})", R"({"version": "1"})", false},
        {R"({"version": "1", "groupVersions": {"a": 3}})", R"({"version": "1", "groupVersions": {"a": "0"}})", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        Manifest* a = load("a/project.manifest", c.a);
        Manifest* b = load("b/project.manifest", c.b);
        EXPECT_EQ(a->sameVersion(b), c.same);
        // Asked both ways round, so a group present on one side alone is noticed from either side.
        EXPECT_EQ(b->sameVersion(a), c.same);
    }
}

// The digest alone decides whether an asset changed: "moved" has a new path and size but the same
// digest and stays out. Digests are compared as text, so abc and ABC count as different.
TEST_F(ManifestTest, DiffNamesAddedRemovedAndChangedDigests) {
    Manifest* local = load("l/project.manifest", R"({"assets": {
        "same": {"md5": "aa", "path": "one"},
        "moved": {"md5": "bb", "path": "old"},
        "changed": {"md5": "abc"},
        "gone": {"md5": "dd"}}})");
    Manifest* remote = load("r/project.manifest", R"({"assets": {
        "same": {"md5": "aa", "path": "one"},
        "moved": {"md5": "bb", "path": "new", "size": 5},
        "changed": {"md5": "ABC", "size": 9},
        "new": {"md5": "ee"}}})");
    auto diff = local->diffAssets(remote);
    // Three entries exclude "same" and "moved", and as an assertion it ends the test if the count
    // is off.
    ASSERT_EQ(diff.size(), 3u);
    EXPECT_EQ(diff.at("changed").kind, ASSET_CHANGED);
    EXPECT_EQ(diff.at("changed").asset.md5, "ABC");  // the remote's entry
    EXPECT_EQ(diff.at("changed").asset.size, 9);
    EXPECT_EQ(diff.at("gone").kind, ASSET_REMOVED);
    // A removed asset has no entry in the remote manifest, so the difference carries the local
    // one.
    EXPECT_EQ(diff.at("gone").asset.md5, "dd");
    EXPECT_EQ(diff.at("new").kind, ASSET_ADDED);
    EXPECT_EQ(diff.at("new").asset.md5, "ee");
}

// A state of 2 means downloaded and keeps "d" out. States 0 and 1 and a missing state all count as
// still to fetch, which leaves "a", "b", "c" and "e".
TEST_F(ManifestTest, ResumeUnitsCoverEveryAssetNotDownloaded) {
    Manifest* m = load("store/tmp/project.manifest", R"({"assets": {
        "a": {"md5": "1", "path": "src/a.lua", "size": 3, "downloadState": 0},
        "b": {"md5": "2", "downloadState": 1},
        "c": {"md5": "3"},
        "d": {"md5": "4", "downloadState": 2},
        "e": {"md5": "5", "downloadState": 0}}})");
    AssetDownloadUnits units;
    // Already in the map before the call: collecting must add to the units and not replace one
    // that is there.
    units["e"] = AssetDownloadUnit{"kept", "kept", "e", 0, "kept"};
    m->collectResumeUnits(units, "http://h/base");
    ASSERT_EQ(units.size(), 4u);
    EXPECT_EQ(units.count("d"), 0u);
    const AssetDownloadUnit& a = units.at("a");
    // The base URL comes without a trailing slash and gets one before the asset's path is added.
    EXPECT_EQ(a.url, "http://h/base/src/a.lua");
    // The storage path is the manifest's root, here the folder it was read from, followed by the
    // asset's path.
    EXPECT_EQ(a.storagePath, "store/tmp/src/a.lua");
    EXPECT_EQ(a.assetId, "a");
    EXPECT_EQ(a.size, 3);
    EXPECT_EQ(a.md5, "1");
    EXPECT_EQ(units.at("b").url, "http://h/base/b");
    EXPECT_EQ(units.at("c").storagePath, "store/tmp/c");
    EXPECT_EQ(units.at("e").url, "kept");
}

TEST_F(ManifestTest, SearchPathsGoInFrontOnEveryApply) {
    fu->setSearchPaths({"/earlier/"});
    // Read back instead of assuming the list given above, so the comparison uses whatever the
    // search list really holds.
    const std::vector<std::string> before = fu->getSearchPaths();
    Manifest* m = load("s/project.manifest", R"({"searchPaths": ["first", "second/"]})");
    // Replaces the root "s/" taken from the file name; the search paths are built on the root in
    // force when they are applied.
    m->setRootPath("/store/");
    m->applySearchPaths();
    // The manifest's own paths keep their order and come before the root, and the older paths
    // follow, so files in the store are found first.
    std::vector<std::string> once = {"/store/first/", "/store/second/", "/store/"};
    once.insert(once.end(), before.begin(), before.end());
    EXPECT_EQ(fu->getSearchPaths(), once);
    m->applySearchPaths();
    // A second apply puts the manifest's own paths in front again, but not the root, which is in
    // the list already.
    std::vector<std::string> twice = {"/store/first/", "/store/second/"};
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(fu->getSearchPaths(), twice);
}

// Writing keeps the whole document, including keys the manifest has no use for, such as "ratio"
// and "flags", and the order of the keys. The text starts out compact and comes back indented by
// four spaces, with empty arrays and objects on one line.
TEST_F(ManifestTest, WritesBackThePrettyDocumentWithRecordedStates) {
    Manifest* m = load("tmp/project.manifest",
                       R"({"packageUrl":"http://h/p","version":"1.1","ratio":1.5,"flags":[true,null,[]],"empty":{},)"
                       R"("assets":{"a":{"md5":"x","downloadState":0},"b":{"size":4},"c":{"downloadState":"1"},"d":7},)"
                       R"("searchPaths":["res"]})");
    ASSERT_TRUE(m->isLoaded());
    // The five calls differ in what the document holds: a state to replace, none yet, one of the
    // wrong type, an asset that is no object, and an asset that does not exist.
    m->setAssetState("a", DOWNLOADED);
    m->setAssetState("b", DOWNLOADING);
    m->setAssetState("c", DOWNLOADED);
    m->setAssetState("d", DOWNLOADED);
    m->setAssetState("unknown", DOWNLOADED);
    // The state of "d" is kept in memory alone: its value in the document is the number 7, which
    // has no place for a state and is written back unchanged.
    EXPECT_EQ(m->getAssetEntries().at("d").downloadState, DOWNLOADED);
    EXPECT_EQ(m->getAssetEntries().count("unknown"), 0u);

    // The package URL is written as it was read, without the slash that its getter adds. A
    // replaced state keeps its position, a new one goes to the end of its object, and no line
    // break follows the last brace.
    const std::string expected =
        "{\n"
        "    \"packageUrl\": \"http://h/p\",\n"
        "    \"version\": \"1.1\",\n"
        "    \"ratio\": 1.5,\n"
        "    \"flags\": [\n"
        "        true,\n"
        "        null,\n"
        "        []\n"
        "    ],\n"
        "    \"empty\": {},\n"
        "    \"assets\": {\n"
        "        \"a\": {\n"
        "            \"md5\": \"x\",\n"
        "            \"downloadState\": 2\n"
        "        },\n"
        "        \"b\": {\n"
        "            \"size\": 4,\n"
        "            \"downloadState\": 1\n"
        "        },\n"
        "        \"c\": {\n"
        "            \"downloadState\": 2\n"
        "        },\n"
        "        \"d\": 7\n"
        "    },\n"
        "    \"searchPaths\": [\n"
        "        \"res\"\n"
        "    ]\n"
        "}";
    const std::string out = data.file("project.manifest.temp");
    ASSERT_TRUE(m->writeToFile(out));
    EXPECT_EQ(test::readFile(out), expected);

    // What was written reads back with the recorded states.
    Manifest back;
    back.parseManifestFile(out);
    ASSERT_TRUE(back.isLoaded());
    EXPECT_EQ(back.getAssetEntries().at("a").downloadState, DOWNLOADED);
    EXPECT_EQ(back.getAssetEntries().at("b").downloadState, DOWNLOADING);
    EXPECT_EQ(back.getAssetEntries().at("c").downloadState, DOWNLOADED);
    // "d" counts again after the round trip, since its downloaded state was not written, and "b"
    // is still marked as downloading.
    AssetDownloadUnits units;
    back.collectResumeUnits(units, "http://h");
    EXPECT_EQ(units.size(), 2u);  // b and d
}

TEST_F(ManifestTest, AFailedWriteIsReportedAndLeavesNoFile) {
    Manifest* m = load("project.manifest", R"({"version": "1"})");
    LogCapture log;
    // The folder is never created, so the file cannot be opened for writing.
    const std::string out = data.file("missing-folder/project.manifest");
    EXPECT_FALSE(m->writeToFile(out));
    EXPECT_TRUE(log.contains("writing"));
    EXPECT_EQ(test::readFile(out), "");
}

}  // namespace
}  // namespace extension
}  // namespace cairn
