// The resumable asset manager against the loopback update server: the
// v1 -> v2 road with its events, equal versions, missing version file and
// manifest, interruption and resume, a merge cut short, and the faults that
// must leave the v1 content served (altered bytes, hostile and damaged
// archives, an unsafe manifest) with nothing written outside storage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "FileUtilsTestFixture.h"
#include "UpdateTestSupport.h"
#include "base/AutoreleasePool.h"
#include "core/UserDefault.h"
#include "extension/assets-manager/AssetsManagerEx.h"
#include "extension/assets-manager/EventListenerAssetsManagerEx.h"
#include "platform/GL.h"
#include "scene2d/EventDispatcher.h"
#include "scene2d/SceneUtils.h"

namespace cairn {
namespace extension {
namespace assetsmanagerextest_cpp {

using updatetest::control;
using updatetest::exists;
using updatetest::fixtures;
using updatetest::pumpUntil;
using updatetest::requests;
using updatetest::server;
using State = AssetsManagerEx::State;

// Copied out of the event inside the callback, so an entry outlives it. The codes as these tests
// meet them: 1 manifest not fetched, 2 manifest not loaded, 3 newer version found, 4 already
// current, 5 progress, 6 asset done, 7 asset failed, 8 update finished, 9 batch ended with
// failures.
struct Seen {
    int code;
    std::string assetId;
    std::string message;
};

// One manager and what its listener heard.
struct Watched {
    // Holds the reference from new, which drop() gives back.
    AssetsManagerEx* manager = nullptr;
    EventListenerAssetsManagerEx* listener = nullptr;
    std::vector<Seen> seen;

    bool heard(int code) const {
        return std::any_of(seen.begin(), seen.end(), [code](const Seen& s) { return s.code == code; });
    }
    // The events without the byte progress (code 5 naming an asset).
    std::vector<std::string> story() const {
        // A line is the code, then the asset id and the message where there are any, as in "1
        // @manifest: ..." or "5: Start to update ...". Byte progress is left out because the
        // number of such events depends on how the transfer happens to be cut up. A 5 without an
        // asset stays in.
        std::vector<std::string> out;
        for (const Seen& s : seen) {
            if (s.code == 5 && !s.assetId.empty()) continue;
            std::string line = std::to_string(s.code);
            if (!s.assetId.empty()) line += " " + s.assetId;
            if (!s.message.empty()) line += ": " + s.message;
            out.push_back(line);
        }
        return out;
    }
};

class AssetsManagerExTest : public test::FileUtilsFixture {
protected:
    void SetUp() override {
        test::FileUtilsFixture::SetUp();
        ASSERT_FALSE(fixtures().empty()) << "make_versions.py failed";
        // With no GL context here, GL calls go to the null table until TearDown puts the previous
        // one back.
        _oldTable = gl::install(gl::nullTable());
        // Enabled once a GL view is set; these tests have none.
        _dispatcherWasEnabled = Director::getInstance()->getEventDispatcher()->isEnabled();
        Director::getInstance()->getEventDispatcher()->setEnabled(true);
        // Destroyed here and again in TearDown, so that no test sees an instance made by another.
        UserDefault::destroyInstance();
        // The "/." copies the content of the fixture folder rather than the folder itself, so
        // project.manifest lies directly in the bundle.
        ASSERT_EQ(std::system(("cp -R " + fixtures() + "bundle/. " + bundle.path()).c_str()), 0);
        // The default for all tests; one that needs another release calls serve() again.
        serve("server/v2");
        // Downloads are gathered in the sibling folder hot_temp until the batch is complete, which
        // is why the tests look at both names.
        storage = data.path() + "hot/";
    }
    void TearDown() override {
        while (!watched.empty()) drop(0);
        // Lifts any fault the test has set on the server, which would otherwise still apply in the
        // next test.
        control("/_clear");
        PoolManager::getInstance()->getCurrentPool()->clear();
        Director::getInstance()->getEventDispatcher()->setEnabled(_dispatcherWasEnabled);
        gl::install(_oldTable);
        UserDefault::destroyInstance();
        test::FileUtilsFixture::TearDown();
    }
    void serve(const std::string& dir) {
        // Faults go first, so that a new folder is served without those set for the previous one.
        ASSERT_EQ(control("/_clear"), "ok");
        ASSERT_EQ(control("/_serve?dir=" + dir), "ok");
        // Reading the request log also empties it. The result is dropped here so that a later
        // requests() lists only what the test itself caused.
        requests();
    }
    Watched& make() {
        // The callback below keeps a reference to this object. Held by pointer, it stays where it
        // is when the vector grows or an earlier entry is erased.
        watched.push_back(std::make_unique<Watched>());
        Watched& w = *watched.back();
        // The constructor already loads the local manifest and finishes a merge that was cut
        // short, so tests can check both right after make().
        w.manager = new AssetsManagerEx("project.manifest", storage);
        w.manager->setVersionPath(server().url(""));
        w.listener = EventListenerAssetsManagerEx::create(w.manager, [&w](EventAssetsManagerEx* e) {
            w.seen.push_back({e->getEventCode(), e->getAssetId(), e->getMessage()});
        });
        Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(w.listener, 1);
        return w;
    }
    // Removes the listener and lets the manager go.
    void drop(size_t index) {
        // The listener goes first because its callback writes to w.seen, and w ends with the
        // erase. The pool is cleared last, so that no autoreleased reference is left over when the
        // next manager opens the same storage. References returned by make() for this entry are
        // dead afterwards.
        Watched& w = *watched[index];
        Director::getInstance()->getEventDispatcher()->removeEventListener(w.listener);
        w.manager->release();
        watched.erase(watched.begin() + static_cast<long>(index));
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    // Pumps until one of the codes is heard; false, with what was heard,
    // when none comes in time.
    ::testing::AssertionResult runUntil(Watched& w, std::initializer_list<int> codes) {
        // Looks at everything in seen, including events from before this call. A code left from an
        // earlier run ends the wait at once, so clear seen before waiting for a second run.
        if (pumpUntil([&] { return std::any_of(codes.begin(), codes.end(), [&](int c) { return w.heard(c); }); })) {
            return ::testing::AssertionSuccess();
        }
        auto failure = ::testing::AssertionFailure() << "state " << w.manager->getState() << ", heard:";
        for (const std::string& line : w.story()) failure << " [" << line << "]";
        return failure;
    }
    // Goes through the search paths, so it tells which copy, storage or bundle, the program would
    // load.
    std::string resolved(const std::string& name) { return fu->fullPathForFilename(name); }
    std::string contentOf(const std::string& name) { return test::readFile(resolved(name)); }
    // Reads the expected bytes straight from the fixture folder, not through the server, so a
    // fault set there does not touch them.
    std::string served(const std::string& version, const std::string& path) {
        return test::readFile(fixtures() + "server/" + version + "/" + path);
    }
    // Every path below the data folder, relative to it.
    std::vector<std::string> dataTree() {
        std::vector<std::string> out;
        for (auto& e : std::filesystem::recursive_directory_iterator(data.path())) {
            out.push_back(std::filesystem::path(e.path()).lexically_relative(data.path()).generic_string());
        }
        // Directory iteration has no fixed order.
        std::sort(out.begin(), out.end());
        return out;
    }
    void expectV1Served() {
        // The path is checked besides the bytes, so that a copy of the same content in storage
        // would not pass as the bundle's file.
        EXPECT_EQ(resolved("scripts/main.lua"), bundle.file("scripts/main.lua"));
        EXPECT_EQ(contentOf("scripts/main.lua"), served("v1", "scripts/main.lua"));
        EXPECT_EQ(contentOf("pack/a.txt"), "pack a, version 1\n");
    }
    void expectNothingEscaped() {
        for (const std::string& p : dataTree()) {
            // The bare names are there because the listing includes the folders themselves.
            // Storage, its temp folder and paths starting with "Library" are all that may appear.
            EXPECT_TRUE(p.rfind("hot/", 0) == 0 || p.rfind("hot_temp/", 0) == 0 || p == "hot" || p == "hot_temp" ||
                        p.rfind("Library", 0) == 0)
                << p;
            EXPECT_EQ(p.find("escape"), std::string::npos) << p;
        }
        // Lies outside the data folder, where the listing above cannot see it.
        EXPECT_FALSE(exists("/tmp/cairn-escape.txt"));
    }

    std::vector<std::unique_ptr<Watched>> watched;
    std::string storage;

private:
    gl::Table _oldTable;
    bool _dispatcherWasEnabled = false;
};

TEST_F(AssetsManagerExTest, UpdatesV1ToV2InTheDocumentedOrder) {
    Watched& w = make();
    EXPECT_EQ(w.manager->getLocalManifest()->getVersion(), "1.0.0");
    expectV1Served();
    w.manager->update();
    // The codes cover the good and the bad endings, so a failed update stops the wait early and is
    // reported by the checks below instead of by a timeout.
    ASSERT_TRUE(runUntil(w, {1, 2, 8, 9}));

    std::vector<std::string> story = w.story();
    // Guards the slice of the first three entries below.
    ASSERT_GE(story.size(), 4u);
    // The byte progress of the two manifests comes first; then both say a
    // newer version exists.
    std::vector<std::string> head(story.begin(), story.begin() + 3);
    EXPECT_EQ(head, (std::vector<std::string>{"3", "3", "5: Start to update 3 files from remote package."}));
    std::vector<std::string> done;
    // After the head come pairs of "5" and "6 <asset>", then the final "8". With three assets the
    // story has 10 entries: i takes 3, 5 and 7, and index 9 is left for the check after the loop.
    for (size_t i = 3; i + 1 < story.size(); i += 2) {
        EXPECT_EQ(story[i], "5");
        ASSERT_EQ(story[i + 1].substr(0, 2), "6 ");
        done.push_back(story[i + 1].substr(2));
    }
    // Assets download side by side, so their finishing order is not fixed.
    std::sort(done.begin(), done.end());
    EXPECT_EQ(done, (std::vector<std::string>{"img/icon.png", "pack.zip", "scripts/main.lua"}));
    EXPECT_EQ(story.back(), "8");

    // Storage is now searched before the bundle, while util.lua, which did not change, is still
    // found in the bundle.
    EXPECT_EQ(resolved("scripts/main.lua"), storage + "scripts/main.lua");
    EXPECT_EQ(contentOf("scripts/main.lua"), served("v2", "scripts/main.lua"));
    EXPECT_EQ(contentOf("img/icon.png"), served("v2", "img/icon.png"));
    EXPECT_EQ(contentOf("pack/sub/b.txt"), "pack b, version 2\n");
    EXPECT_EQ(resolved("scripts/util.lua"), bundle.file("scripts/util.lua"));
    // The archive is only a carrier: once unpacked it is not kept in storage.
    EXPECT_FALSE(exists(storage + "pack.zip"));
    EXPECT_FALSE(exists(data.path() + "hot_temp"));
    // The remote manifest has taken the local one's place, so the remote slot is empty and the
    // local version reads 2.0.0.
    EXPECT_EQ(w.manager->getRemoteManifest(), nullptr);
    EXPECT_EQ(w.manager->getLocalManifest()->getVersion(), "2.0.0");
    EXPECT_EQ(w.manager->getState(), static_cast<int>(State::CURRENT));

    w.seen.clear();
    w.manager->checkUpdate();
    // Answered within the call, without pumping, since the manager already knows it is current.
    ASSERT_EQ(w.seen.size(), 1u);
    EXPECT_EQ(w.seen[0].code, 4);

    // The next start keeps the downloaded content.
    drop(0);
    Watched& again = make();
    // The manifest kept in storage wins over the bundle's 1.0.0.
    EXPECT_EQ(again.manager->getLocalManifest()->getVersion(), "2.0.0");
    EXPECT_EQ(contentOf("scripts/main.lua"), served("v2", "scripts/main.lua"));
}

TEST_F(AssetsManagerExTest, EqualVersionsAreCurrentAndLeaveNoTempFolder) {
    serve("server/v1");
    Watched& w = make();
    w.manager->update();
    ASSERT_TRUE(runUntil(w, {1, 2, 4, 8, 9}));
    EXPECT_EQ(w.story(), (std::vector<std::string>{"4"}));
    EXPECT_EQ(w.manager->getState(), static_cast<int>(State::CURRENT));
    EXPECT_FALSE(exists(data.path() + "hot_temp"));
    // A remote manifest is present although only the version file was requested: its version
    // number was enough to decide, and the full manifest is not fetched.
    ASSERT_NE(w.manager->getRemoteManifest(), nullptr);
    EXPECT_EQ(w.manager->getRemoteManifest()->getVersion(), "1.0.0");
    EXPECT_EQ(requests(), (std::vector<std::string>{"/version.manifest"}));
}

TEST_F(AssetsManagerExTest, WithoutAVersionFileTheManifestDecides) {
    control("/_fault?path=/version.manifest&kind=404");
    Watched& w = make();
    w.manager->checkUpdate();
    // checkUpdate() downloads no assets, so it ends with one of 1 to 4 and never reaches 8 or 9.
    ASSERT_TRUE(runUntil(w, {1, 2, 3, 4}));
    // One 3 instead of the usual two, because the missing version file announces nothing.
    EXPECT_EQ(w.story(), (std::vector<std::string>{"3"}));
    EXPECT_EQ(w.manager->getState(), static_cast<int>(State::NEEDS_UPDATE));
    EXPECT_EQ(requests(), (std::vector<std::string>{"/version.manifest", "/project.manifest"}));
}

TEST_F(AssetsManagerExTest, AMissingManifestFailsAndTheNextUpdateFetchesItAgain) {
    control("/_fault?path=/project.manifest&kind=404");
    Watched& w = make();
    w.manager->update();
    ASSERT_TRUE(runUntil(w, {1, 2, 8, 9}));
    // The 3 comes from the version file, which is still served. The expected line borrows the
    // message that was heard, so code and asset id are pinned but the wording of the download
    // error is not.
    EXPECT_EQ(w.story(), (std::vector<std::string>{"3", "1 @manifest: " + w.seen.back().message}));
    EXPECT_EQ(w.manager->getState(), static_cast<int>(State::FAILED));
    expectV1Served();

    control("/_clear");
    // Empties the log, so that front() below is the first request of the second update.
    requests();
    w.seen.clear();
    w.manager->update();
    ASSERT_TRUE(runUntil(w, {1, 2, 8, 9}));
    EXPECT_TRUE(w.heard(8));
    std::vector<std::string> log = requests();
    // After the failure the manager goes straight to the manifest and does not ask for the version
    // file again.
    EXPECT_EQ(log.front(), "/project.manifest");
    EXPECT_EQ(contentOf("scripts/main.lua"), served("v2", "scripts/main.lua"));
}

TEST_F(AssetsManagerExTest, AnInterruptedUpdateResumesWithoutFetchingFinishedAssets) {
    // Held after a few bytes until cleared: the other assets finish.
    control("/_fault?path=/img/icon.png&kind=stall&n=8");
    Watched& first = make();
    // Three changed assets and three places: the held icon cannot keep the other two waiting.
    first.manager->setMaxConcurrentTask(3);
    first.manager->update();
    ASSERT_TRUE(pumpUntil([&] {
        // Two assets done means main.lua and pack.zip, as the icon is being held.
        return std::count_if(first.seen.begin(), first.seen.end(), [](const Seen& s) { return s.code == 6; }) == 2;
    }));
    // The manager goes away while the icon is still on its way. What it finished must survive in
    // the record and the temp folder, and storage must stay untouched.
    drop(0);
    control("/_clear");
    expectV1Served();
    requests();

    Watched& second = make();
    second.manager->update();
    ASSERT_TRUE(runUntil(second, {1, 2, 8, 9}));
    EXPECT_TRUE(second.heard(8));
    // Unchanged assets carry no state in the record, so they count as
    // unfinished too.
    const std::vector<std::string> story = second.story();
    // Of the four assets in the manifest two were finished; the icon and one unchanged asset
    // remain.
    EXPECT_NE(std::find(story.begin(), story.end(),
                        "5: Resuming from previous unfinished update, 2 files remains to be finished."),
              story.end());
    for (const std::string& r : requests()) {
        EXPECT_NE(r, "/scripts/main.lua");
        EXPECT_NE(r, "/pack.zip");
    }
    EXPECT_EQ(contentOf("img/icon.png"), served("v2", "img/icon.png"));
    EXPECT_EQ(contentOf("pack/a.txt"), "pack a, version 2\n");
    EXPECT_FALSE(exists(data.path() + "hot_temp"));
}

TEST_F(AssetsManagerExTest, AFilePresentWithItsDigestCountsAsDoneWithoutADownload) {
    // The record of an earlier batch names main.lua's digest in upper case;
    // the file is already in the temp folder.
    std::string record = served("v2", "project.manifest");
    std::string digest = utils::getFileMD5Hash(fixtures() + "server/v2/scripts/main.lua");
    const size_t at = record.find(digest);
    ASSERT_NE(at, std::string::npos);
    // toupper() is undefined for negative values, hence the step through unsigned char. The digest
    // keeps its length, so the replacement below leaves the rest of the record in place.
    for (char& c : digest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    record.replace(at, digest.size(), digest);
    // This record carries no download states, so all four assets count as unfinished in the
    // message checked below, even the one whose file is already there.
    ASSERT_TRUE(data.write("hot_temp/project.manifest.temp", record));
    ASSERT_TRUE(data.write("hot_temp/scripts/main.lua", served("v2", "scripts/main.lua")));

    Watched& w = make();
    w.manager->update();
    ASSERT_TRUE(runUntil(w, {1, 2, 8, 9}));
    const std::vector<std::string> story = w.story();
    EXPECT_EQ(story.back(), "8");
    EXPECT_NE(std::find(story.begin(), story.end(),
                        "5: Resuming from previous unfinished update, 4 files remains to be finished."),
              story.end());
    // main.lua is reported as done although it was never requested: its digest matched regardless
    // of letter case.
    EXPECT_NE(std::find(story.begin(), story.end(), "6 scripts/main.lua"), story.end());
    for (const std::string& r : requests()) EXPECT_NE(r, "/scripts/main.lua");
    EXPECT_EQ(contentOf("scripts/main.lua"), served("v2", "scripts/main.lua"));
}

TEST_F(AssetsManagerExTest, AMergeCutShortIsCompletedOnConstruction) {
    // Every asset was in the temp folder and the marker written; the move
    // stopped after pack/ reached storage.
    const std::string temp = data.path() + "hot_temp/";
    // The marker tells the next manager that the batch is complete and only the move is left.
    // Without it these files would be an unfinished download.
    ASSERT_TRUE(data.write("hot_temp/update.finished", "1"));
    ASSERT_TRUE(data.write("hot_temp/project.manifest.temp", served("v2", "project.manifest")));
    ASSERT_TRUE(data.write("hot_temp/scripts/main.lua", served("v2", "scripts/main.lua")));
    ASSERT_TRUE(data.write("hot_temp/img/icon.png", served("v2", "img/icon.png")));
    // Present only in storage, no longer in temp. Completing the merge must keep these files while
    // it moves the others.
    ASSERT_TRUE(data.write("hot/pack/a.txt", "pack a, version 2\n"));
    ASSERT_TRUE(data.write("hot/pack/sub/b.txt", "pack b, version 2\n"));

    Watched& w = make();
    // Checked before any pumping, so the merge must have been done by the constructor.
    EXPECT_EQ(w.manager->getLocalManifest()->getVersion(), "2.0.0");
    EXPECT_TRUE(std::filesystem::is_empty(temp));  // made again, for the next downloads
    EXPECT_EQ(resolved("scripts/main.lua"), storage + "scripts/main.lua");
    EXPECT_EQ(contentOf("scripts/main.lua"), served("v2", "scripts/main.lua"));
    EXPECT_EQ(contentOf("pack/a.txt"), "pack a, version 2\n");
    w.manager->checkUpdate();
    ASSERT_TRUE(runUntil(w, {1, 2, 3, 4}));
    // Only a 4: the completed merge counts as version 2.0.0, equal to what the server offers.
    EXPECT_EQ(w.story(), (std::vector<std::string>{"4"}));
}

TEST_F(AssetsManagerExTest, AlteredBytesFailTheAssetUntilRepaired) {
    // Retried by the scripts' call, and by a plain update after the failed
    // batch (which resumes from the record).
    for (bool retry : {true, false}) {
        SCOPED_TRACE(retry ? "downloadFailedAssets" : "update");
        // Both rounds share one fixture. Without this reset the second would start from the 2.0.0
        // that the first one installed, or would still search its storage folder.
        std::filesystem::remove_all(data.path() + "hot");
        std::filesystem::remove_all(data.path() + "hot_temp");
        fu->setSearchPaths({});
        serve("server/v2");
        control("/_fault?path=/scripts/main.lua&kind=alter");
        Watched& w = make();
        w.manager->update();
        ASSERT_TRUE(runUntil(w, {1, 2, 8, 9}));
        std::vector<std::string> story = w.story();
        EXPECT_NE(std::find(story.begin(), story.end(),
                            "7 scripts/main.lua: Asset file verification failed after downloaded"),
                  story.end());
        // The other assets may well succeed, but one failure makes the whole batch end with 9.
        EXPECT_EQ(story.back(), "9");
        // The rejected file is deleted, so it can neither be merged nor be taken for a finished
        // one on resume.
        EXPECT_FALSE(exists(data.path() + "hot_temp/scripts/main.lua"));
        EXPECT_EQ(w.manager->getState(), static_cast<int>(State::FAILED));
        // Nothing is merged from a batch with a failure. pack/a.txt is still version 1 even though
        // its archive was not altered.
        expectV1Served();
        expectNothingEscaped();

        control("/_clear");
        // The 9 of the first run would otherwise end the next wait at once.
        w.seen.clear();
        if (retry) {
            w.manager->downloadFailedAssets();
        } else {
            w.manager->update();
        }
        ASSERT_TRUE(runUntil(w, {8, 9}));
        EXPECT_EQ(w.story().back(), "8");
        EXPECT_EQ(contentOf("scripts/main.lua"), served("v2", "scripts/main.lua"));
        drop(0);
    }
}

TEST_F(AssetsManagerExTest, BadArchivesFailTheUnitAndWriteNothingOutsideStorage) {
    // Each name picks a server folder, "crc" giving server/v2-crc, where pack.zip is the asset
    // expected to fail.
    for (const char* fault : {"dotdot", "absolute", "backslash", "symlink", "truncated", "crc", "bomb"}) {
        SCOPED_TRACE(fault);
        std::filesystem::remove_all(data.path() + "hot");
        std::filesystem::remove_all(data.path() + "hot_temp");
        // Removes the storage paths that the previous round's manager put on the search list.
        fu->setSearchPaths({});
        serve(std::string("server/v2-") + fault);
        Watched& w = make();
        w.manager->update();
        ASSERT_TRUE(runUntil(w, {1, 2, 8, 9}));
        bool unpackFailed = false;
        for (const Seen& s : w.seen) {
            // Only the start of the message is compared, since a file name follows it.
            if (s.code == 7 && s.assetId == "pack.zip" && s.message.rfind("Unable to decompress file ", 0) == 0) {
                unpackFailed = true;
            }
        }
        EXPECT_TRUE(unpackFailed);
        EXPECT_EQ(w.story().back(), "9");
        // The archive and the entries named here must be gone from temp after the failure, so that
        // a later resume does not build on them.
        EXPECT_FALSE(exists(data.path() + "hot_temp/pack.zip"));
        EXPECT_FALSE(exists(data.path() + "hot_temp/pack/broken.txt"));
        EXPECT_FALSE(exists(data.path() + "hot_temp/pack/blank0.bin"));
        expectV1Served();
        expectNothingEscaped();
        drop(0);
    }
}

TEST_F(AssetsManagerExTest, AManifestWithUnsafePathsDoesNotLoad) {
    serve("server/v2-unsafe");
    Watched& w = make();
    w.manager->update();
    ASSERT_TRUE(runUntil(w, {1, 2, 8, 9}));
    // The version file still announces an update, then the manifest is fetched but refused. There
    // is no 5, so no asset download begins.
    EXPECT_EQ(w.story(), (std::vector<std::string>{"3", "2"}));
    // Back to the start, unlike a manifest that could not be fetched, which leaves the manager in
    // FAILED.
    EXPECT_EQ(w.manager->getState(), static_cast<int>(State::INITIAL));
    expectV1Served();
    expectNothingEscaped();
}

}  // namespace assetsmanagerextest_cpp
}  // namespace extension
}  // namespace cairn
