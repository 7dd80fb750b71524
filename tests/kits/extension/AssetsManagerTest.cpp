// The single-package updater against the loopback update server, and the
// archive unpacker both updaters share: success and what it records, the
// same version again, package names, a busy check, progress, bad and
// hostile packages, and a manager released while its package unpacks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "FileUtilsTestFixture.h"
#include "UpdateTestSupport.h"
#include "base/AutoreleasePool.h"
#include "core/UserDefault.h"
#include "extension/assets-manager/AssetsManager.h"
#include "extension/assets-manager/ZipUnpacker.h"
#include "platform/GL.h"

namespace cairn {
namespace extension {
namespace assetsmanagertest_cpp {

using updatetest::control;
using updatetest::exists;
using updatetest::fixtures;
using updatetest::pumpUntil;
using updatetest::requests;
using updatetest::server;

// Lists everything below dir, folders included, as sorted paths relative to dir. A folder that is
// missing and one that is empty both give an empty list, so an empty result does not prove that
// dir exists.
std::vector<std::string> treeOf(const std::string& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    // The error_code forms of the constructor and of increment() do not throw. ec is tested before
    // the iterator is used, so a failed step ends the walk with what was gathered so far.
    for (std::filesystem::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        out.push_back(it->path().lexically_relative(dir).generic_string());
    }
    // Directory iteration has no defined order; the tests compare whole vectors, so they need this
    // sort.
    std::sort(out.begin(), out.end());
    return out;
}

class AssetsManagerTest : public test::FileUtilsFixture {
protected:
    void SetUp() override {
        test::FileUtilsFixture::SetUp();
        ASSERT_FALSE(fixtures().empty()) << "make_versions.py failed";
        // install() hands back the table it replaces. TearDown puts that one back, so the null
        // table does not outlast the test.
        _oldTable = gl::install(gl::nullTable());
        Director::getInstance();
        // Dropped here and again in TearDown, so that a test does not go on with the instance an
        // earlier one used; the tests expect getVersion() to be empty at the start.
        UserDefault::destroyInstance();
        ASSERT_EQ(control("/_clear"), "ok");
        ASSERT_EQ(control("/_serve?dir=legacy"), "ok");
        // The returned list is discarded here. APackageThatIsNotAZipIsLeftSilently reads it later
        // and expects nothing but /version.txt in it.
        requests();
        // The trailing slash matters: the tests append file names straight to storage and compare
        // it as it stands with the front search path.
        storage = data.path() + "legacy/";
        std::filesystem::create_directories(storage);
    }
    void TearDown() override {
        // Gives back the references taken in make(); clearing the pool then drops the ones
        // create() left there. Both come before the GL table and the user defaults are put away,
        // so the managers do not outlive them on these references.
        for (AssetsManager* m : managers) m->release();
        PoolManager::getInstance()->getCurrentPool()->clear();
        gl::install(_oldTable);
        UserDefault::destroyInstance();
        test::FileUtilsFixture::TearDown();
    }
    // Builds a manager whose three callbacks write into heard and progress. They capture this, so
    // a manager must not report after the fixture is gone. Errors are stored as text, for example
    // code 3 as "error 3".
    AssetsManager* make(const std::string& package, const std::string& version = "/version.txt") {
        AssetsManager* m = AssetsManager::create(
            server().url(package).c_str(), server().url(version).c_str(), storage.c_str(),
            [this](int code) { heard.push_back("error " + std::to_string(code)); },
            [this](int percent) { progress.push_back(percent); }, [this] { heard.push_back("success"); });
        // Without this reference the pointer kept in managers would dangle once the pool is
        // cleared.
        m->retain();
        managers.push_back(m);
        return m;
    }
    // Waits until heard holds at least count results, old ones included. A test that waits a
    // second time has to clear heard first, or this returns true at once on the earlier entry.
    bool runUntilHeard(size_t count = 1) {
        return pumpUntil([&] { return heard.size() >= count; });
    }

    std::string storage;
    // Each entry stands for one reference that TearDown releases. A test that takes an entry out
    // must release that manager itself.
    std::vector<AssetsManager*> managers;
    std::vector<std::string> heard;
    std::vector<int> progress;

private:
    gl::Table _oldTable;
};

TEST_F(AssetsManagerTest, AnUpdateUnpacksRecordsTheVersionAndPutsStorageFirst) {
    // Both spellings of the extension must be taken as a zip. The second pass uses the same
    // storage and user defaults as the first, so it depends on the cleanup at the end of the loop
    // body.
    for (const char* package : {"/package.zip", "/PACKAGE.ZIP"}) {
        SCOPED_TRACE(package);
        heard.clear();
        progress.clear();
        AssetsManager* m = make(package);
        EXPECT_EQ(m->getVersion(), "");
        ASSERT_TRUE(m->checkUpdate());
        ASSERT_TRUE(runUntilHeard());
        EXPECT_EQ(heard, (std::vector<std::string>{"success"}));
        EXPECT_EQ(m->getVersion(), "2");
        EXPECT_EQ(test::readFile(storage + "res/readme.txt"), "legacy package, version 2\n");
        EXPECT_EQ(test::readFile(storage + "res/deep/data.txt"), "deep data\n");
        // After a success the downloaded archive is gone; after an unzip error it stays, as
        // ABadPackageIsAnUnzipErrorAndLeavesStorageAsItWas expects.
        EXPECT_FALSE(exists(m->packagePath()));
        ASSERT_FALSE(fu->getSearchPaths().empty());
        EXPECT_EQ(fu->getSearchPaths().front(), storage);
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.back(), 100);
        // is_sorted accepts repeated values, so the same percentage may be reported twice, but it
        // may not go backwards.
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));

        // The same version again: reported, and storage goes in front once more.
        heard.clear();
        const size_t paths = fu->getSearchPaths().size();
        ASSERT_TRUE(m->checkUpdate());
        ASSERT_TRUE(runUntilHeard());
        EXPECT_EQ(heard, (std::vector<std::string>{"error 2"}));
        // The path is added a second time rather than moved: with n paths before the check there
        // are n + 1 after it, and storage is among them twice.
        EXPECT_EQ(fu->getSearchPaths().size(), paths + 1);
        // Forgets version "2". Otherwise the second pass would fail its empty-version check and
        // get "error 2" instead of a download.
        m->deleteVersion();
    }
}

TEST_F(AssetsManagerTest, APackageThatIsNotAZipIsLeftSilently) {
    AssetsManager* m = make("/package.zip?token=1");
    ASSERT_TRUE(m->checkUpdate());
    EXPECT_FALSE(m->checkUpdate());  // busy
    // The check ends without a callback, so its end shows only in checkUpdate() being accepted
    // again. That accepted call starts the next check, so after both waits two checks have
    // finished and a third has begun.
    ASSERT_TRUE(pumpUntil([&] { return m->checkUpdate(); }, std::chrono::seconds(10)));
    ASSERT_TRUE(pumpUntil([&] { return m->checkUpdate(); }, std::chrono::seconds(10)));
    EXPECT_TRUE(heard.empty());
    for (const std::string& r : requests()) EXPECT_EQ(r, "/version.txt");
    EXPECT_EQ(m->getVersion(), "");
}

TEST_F(AssetsManagerTest, AFailedDownloadReportsANetworkErrorWithoutProgress) {
    // The fault covers the package alone. The version file still arrives, so the check gets as far
    // as the download before it fails.
    control("/_fault?path=/package.zip&kind=404");
    AssetsManager* m = make("/package.zip");
    ASSERT_TRUE(m->checkUpdate());
    ASSERT_TRUE(runUntilHeard());
    EXPECT_EQ(heard, (std::vector<std::string>{"error 1"}));
    EXPECT_TRUE(progress.empty());
    EXPECT_EQ(m->getVersion(), "");
    // A failed download must leave the manager idle, so that another check can start.
    EXPECT_TRUE(m->checkUpdate());
}

TEST_F(AssetsManagerTest, ABadPackageIsAnUnzipErrorAndLeavesStorageAsItWas) {
    for (const char* name : {"bad", "dotdot", "absolute", "backslash", "symlink", "truncated", "crc", "bomb"}) {
        SCOPED_TRACE(name);
        heard.clear();
        // Storage is rebuilt for each archive, so leftovers of one cannot be mistaken for the work
        // of the next.
        std::filesystem::remove_all(storage);
        std::filesystem::create_directories(storage);
        AssetsManager* m = make(std::string("/") + name + ".zip");
        ASSERT_TRUE(m->checkUpdate());
        ASSERT_TRUE(runUntilHeard());
        EXPECT_EQ(heard, (std::vector<std::string>{"error 3"}));
        EXPECT_EQ(m->getVersion(), "");
        EXPECT_EQ(treeOf(storage), (std::vector<std::string>{"cairn-update-temp-package.zip"}));
        // Looks through the whole data folder, since an entry that climbs out with ".." would land
        // beside storage, where the listing above cannot see it.
        for (const std::string& p : treeOf(data.path())) {
            // Beside storage only the session's cache and the user defaults.
            if (p.rfind("Library", 0) == 0 || p == "UserDefaults.plist") continue;
            EXPECT_TRUE(p == "legacy" || p == "legacy/cairn-update-temp-package.zip") << p;
        }
        // This path lies outside the data folder, so the walk above would not notice it.
        EXPECT_FALSE(exists("/tmp/cairn-escape.txt"));
    }
}

TEST_F(AssetsManagerTest, AManagerReleasedWhileUnpackingLivesUntilTheResult) {
    // Puts the archive under the name the manager uses for its own download, the same one the
    // bad-package test finds in storage.
    std::filesystem::copy_file(fixtures() + "legacy/package.zip", storage + "cairn-update-temp-package.zip");
    AssetsManager* m = make("/package.zip");
    // The test takes over the fixture's reference and releases it below; left in the list, the
    // manager would be released a second time in TearDown.
    managers.clear();
    m->downloadAndUncompress();
    // The scripts let it go at once: only the unpacking holds it now.
    m->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
    ASSERT_TRUE(runUntilHeard());
    EXPECT_EQ(heard, (std::vector<std::string>{"success"}));
    EXPECT_EQ(test::readFile(storage + "res/readme.txt"), "legacy package, version 2\n");
}

// ---- the unpacker ----

class ZipUnpackerTest : public ::testing::Test {
protected:
    test::TempDir dir;
};

TEST_F(ZipUnpackerTest, EntryNamesThatLeaveTheRootAreRefused) {
    // Dots count only as a whole path part: "a..b/c" passes, while "a/.." is refused although it
    // ends at the root itself. The explicit length 3 keeps the embedded zero byte; the bare
    // literal would be cut to "a".
    const std::vector<std::pair<std::string, bool>> cases = {
        {"a.txt", true},      {"dir/", true},  {"dir/sub/b", true}, {"a..b/c", true},
        {"", false},          {"/abs", false}, {"..", false},       {"../x", false},
        {"a/../../x", false}, {"a/..", false}, {"a\\b", false},     {std::string("a\0b", 3), false},
    };
    for (const auto& [name, safe] : cases) EXPECT_EQ(isSafeZipEntryName(name), safe) << name;
}

TEST_F(ZipUnpackerTest, AGoodArchiveUnpacksAndABadOneLeavesTheRootEmpty) {
    const std::string root = dir.path() + "root/";
    ASSERT_TRUE(unpackZipSafely(fixtures() + "legacy/package.zip", root));
    EXPECT_EQ(treeOf(root), (std::vector<std::string>{"res", "res/deep", "res/deep/data.txt", "res/readme.txt"}));
    // The count covers the whole fixture folder, so adding a file there means changing this
    // number.
    EXPECT_EQ(treeOf(fixtures() + "legacy").size(), 11u) << "no staging folder left beside the archive";

    for (const char* name : {"dotdot", "absolute", "backslash", "symlink", "truncated", "crc", "shared", "bomb"}) {
        SCOPED_TRACE(name);
        const std::string other = dir.path() + name + "/";
        EXPECT_FALSE(unpackZipSafely(fixtures() + "hostile/" + name + ".zip", other));
        EXPECT_TRUE(treeOf(other).empty());
    }
    // Five is root plus the four entries listed above. None of the eight refused archives may
    // leave even its empty target folder, which would raise the count.
    EXPECT_EQ(treeOf(dir.path()).size(), 5u);
}

// An archive may unpack to a hundred times its size plus 4 MiB, and never
// past 1 GiB. Separate entries of zeros (the bomb: 8.6 KB to 8 MiB) are
// refused from what they declare, before a byte is written; the same blank
// bytes within the allowance unpack.
TEST_F(ZipUnpackerTest, AnArchiveUnpacksWithinItsBudgetAndNoFurther) {
    const uint64_t MiB = 1 << 20;
    // 1 MiB gives 100 + 4 = 104 MiB. The third size truncates to 10695475 bytes, for which the
    // plain formula is 20 bytes short of 1 GiB, yet the full cap is expected. For UINT64_MAX a
    // multiplication by 100 would wrap, so the cap has to be decided before it.
    const std::pair<uint64_t, uint64_t> budgets[] = {
        {0, 4 * MiB},
        {MiB, 104 * MiB},
        {(1024 - 4) * MiB / 100, 1024 * MiB},
        {UINT64_MAX, 1024 * MiB},
    };
    for (const auto& [archive, budget] : budgets) EXPECT_EQ(unpackBudget(archive), budget) << archive;

    const struct {
        const char* archive;
        bool unpacks;
    } cases[] = {{"sizes/blank.zip", true}, {"hostile/bomb.zip", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        const std::string root = dir.path() + std::to_string(c.unpacks) + "/";
        // A new capture for each case, so a line logged for one archive cannot satisfy or spoil
        // the check of another.
        test::LogCapture capture;
        EXPECT_EQ(unpackZipSafely(fixtures() + c.archive, root), c.unpacks);
        EXPECT_EQ(capture.contains("would unpack to more than"), !c.unpacks);
        if (c.unpacks) {
            // 3 MiB lies below the flat 4 MiB part of the budget, so this file fits however small
            // its archive is.
            EXPECT_EQ(std::filesystem::file_size(root + "blank.bin"), 3 * MiB);
        } else {
            EXPECT_TRUE(treeOf(root).empty());
            EXPECT_FALSE(exists(fixtures() + c.archive + ".unpacking"));
        }
    }
}

TEST_F(ZipUnpackerTest, ALinkAlreadyOnDiskIsNotFollowed) {
    const std::string root = dir.path() + "root/";
    const std::string outside = dir.path() + "outside/";
    std::filesystem::create_directories(root);
    std::filesystem::create_directories(outside);
    // The archive holds entries below res/, so following this link would write them into outside.
    ASSERT_EQ(::symlink(outside.c_str(), (root + "res").c_str()), 0);
    EXPECT_FALSE(unpackZipSafely(fixtures() + "legacy/package.zip", root));
    EXPECT_TRUE(treeOf(outside).empty());

    // A link where a file goes is replaced, not written through.
    std::filesystem::remove(root + "res");
    std::filesystem::create_directories(root + "res");
    // The link dangles: outside/target does not exist. Writing through it would create that file,
    // and the listing of outside would then no longer be empty.
    ASSERT_EQ(::symlink((outside + "target").c_str(), (root + "res/readme.txt").c_str()), 0);
    EXPECT_TRUE(unpackZipSafely(fixtures() + "legacy/package.zip", root));
    EXPECT_TRUE(treeOf(outside).empty());
    EXPECT_EQ(test::readFile(root + "res/readme.txt"), "legacy package, version 2\n");
}

}  // namespace assetsmanagertest_cpp
}  // namespace extension
}  // namespace cairn
