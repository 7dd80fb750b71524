/*
 * Queues file operations that answer through callbacks and checks what they deliver to the main
 * thread. The tests hand in lambdas that write to locals by reference, then run scheduler frames
 * until a counter or list shows that the callbacks have come, and only then look at the results.
 * Later calls in a test often rely on the effects of earlier ones, so the order of queueing
 * matters. Synchronous overloads set up state or confirm what is left on disk.
 */
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "FileUtilsTestFixture.h"
#include "core/AsyncTaskPool.h"
#include "core/Scheduler.h"
#include "director/Director.h"

namespace cairn {
namespace test {
namespace {

class FileAsync : public FileUtilsFixture {
protected:
    // Runs main-thread frames until `done` holds, for ten seconds at most.
    template <typename Pred>
    bool pumpUntil(Pred done) {
        Scheduler* scheduler = Director::getInstance()->getScheduler();
        // The steady clock keeps the limit at ten seconds even if the system time is changed
        // meanwhile.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The predicate is tested first, so one that already holds returns without running a
        // frame.
        while (!done() && std::chrono::steady_clock::now() < end) {
            scheduler->update(1.0f / 60);
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asked once more, so a predicate met by the last frame counts even when the time has run
        // out.
        return done();
    }
    std::thread::id mainThread = std::this_thread::get_id();
};

TEST_F(FileAsync, CallbacksArriveOnTheMainThreadInOrder) {
    const std::string path = data.file("out.txt");
    std::vector<std::string> order;
    bool offMain = false;
    // Records the thread instead of asserting on it, so one check after the pump covers all four
    // callbacks.
    auto note = [&](const std::string& what) {
        if (std::this_thread::get_id() != mainThread) offMain = true;
        order.push_back(what);
    };
    fu->writeStringToFile("first", path, [&](bool ok) { note(ok ? "w1" : "w1 failed"); });
    Data second;
    // Six bytes, without the terminating zero; the "size 6" expected below comes from here.
    second.copy(reinterpret_cast<const unsigned char*>("second"), 6);
    fu->writeDataToFile(second, path, [&](bool ok) { note(ok ? "w2" : "w2 failed"); });
    std::string read;
    // Both writes go to the same path, so reading "second" shows that this read ran after the
    // second write.
    fu->getStringFromFile(path, [&](std::string s) {
        read = s;
        note("r");
    });
    fu->getFileSize(path, [&](int64_t size) { note("size " + std::to_string(size)); });
    // Nothing arrives before a frame runs.
    EXPECT_TRUE(order.empty());
    ASSERT_TRUE(pumpUntil([&] { return order.size() == 4; }));
    EXPECT_FALSE(offMain);
    EXPECT_EQ(order, (std::vector<std::string>{"w1", "w2", "r", "size 6"}));
    EXPECT_EQ(read, "second");
}

TEST_F(FileAsync, NamesAreResolvedBeforeTheWorkerRuns) {
    put("res/a.txt", "resolved");
    put("pack.bin", "PACKED");
    // No p.txt is put on disk; through this line the name leads to the six bytes of pack.bin.
    put("FD", "p.txt,pack.bin,0,6^");
    put("res/dir/f");
    fu->setSearchPaths({"res", ""});

    std::string text, packed;
    Data bytes;
    // Several start values differ from the expected ones, such as true for missingExists and -5
    // for missingSize, so a callback that delivered nothing would show.
    bool exists = false, packedExists = false, missingExists = true, removed = false;
    int64_t missingSize = -5, packedSize = 0;
    std::vector<std::string> listing, recursive;
    int done = 0;
    // The comma stores the result before counting it, so a full count means that the results are
    // in place.
    fu->getStringFromFile("a.txt", [&](std::string s) { text = s, ++done; });
    fu->getStringFromFile("p.txt", [&](std::string s) { packed = s, ++done; });
    fu->getDataFromFile("a.txt", [&](Data d) { bytes = std::move(d), ++done; });
    fu->isFileExist("a.txt", [&](bool b) { exists = b, ++done; });
    fu->isFileExist("p.txt", [&](bool b) { packedExists = b, ++done; });
    fu->isFileExist("nope.txt", [&](bool b) { missingExists = b, ++done; });
    fu->getFileSize("nope.txt", [&](int64_t s) { missingSize = s, ++done; });
    fu->getFileSize("p.txt", [&](int64_t s) { packedSize = s, ++done; });
    fu->listFilesAsync("dir", [&](std::vector<std::string> l) { listing = std::move(l), ++done; });
    fu->listFilesRecursivelyAsync("dir", [&](std::vector<std::string> l) { recursive = std::move(l), ++done; });
    // The name, not the path: the file the search paths give goes.
    fu->removeFile("a.txt", [&](bool b) { removed = b, ++done; });
    // Ten lookups and one removal make 11. The removal is queued last because earlier calls still
    // need a.txt.
    ASSERT_TRUE(pumpUntil([&] { return done == 11; }));
    EXPECT_EQ(text, "resolved");
    EXPECT_EQ(packed, "PACKED");
    EXPECT_EQ(bytes.getSize(), 8);
    EXPECT_TRUE(exists);
    EXPECT_TRUE(packedExists);
    EXPECT_FALSE(missingExists);
    EXPECT_EQ(missingSize, 0);
    // A packed file exists but has no size of its own to report: -1, where a missing file gives 0.
    EXPECT_EQ(packedSize, -1);
    EXPECT_EQ(listing.size(), 3u);
    EXPECT_EQ(recursive, std::vector<std::string>{inBundle("res/dir/f")});
    EXPECT_TRUE(removed);
    EXPECT_FALSE(fu->isFileExist(inBundle("res/a.txt")));
}

TEST_F(FileAsync, FolderOperationsAndPropertyLists) {
    const std::string base = data.path();
    int done = 0;
    bool created = false, isDir = false, wroteMap = false, wroteList = false, renamed = false, removedDir = false;
    // Each step needs the one before: the folder must exist before it is checked or written to,
    // and m.plist before it is renamed.
    fu->createDirectory(base + "x/y", [&](bool b) { created = b, ++done; });
    fu->isDirectoryExist(base + "x/y", [&](bool b) { isDir = b, ++done; });
    fu->writeValueMapToFile({{"k", Value(1)}}, base + "x/y/m.plist", [&](bool b) { wroteMap = b, ++done; });
    // A default-constructed Value cannot be written; the callback still comes, carrying false, so
    // the count reaches 5.
    fu->writeValueVectorToFile({Value()}, base + "x/y/v.plist", [&](bool b) { wroteList = b, ++done; });
    fu->renameFile(base + "x/y/", "m.plist", "n.plist", [&](bool b) { renamed = b, ++done; });
    ASSERT_TRUE(pumpUntil([&] { return done == 5; }));
    EXPECT_TRUE(created);
    EXPECT_TRUE(isDir);
    EXPECT_TRUE(wroteMap);
    EXPECT_FALSE(wroteList);
    EXPECT_TRUE(renamed);
    EXPECT_EQ(fu->getValueMapFromFile(base + "x/y/n.plist")["k"].asInt(), 1);
    // Queued only after the synchronous read above, since it takes n.plist away with the folder.
    fu->removeDirectory(base + "x", [&](bool b) { removedDir = b, ++done; });
    ASSERT_TRUE(pumpUntil([&] { return done == 6; }));
    EXPECT_TRUE(removedDir);
    EXPECT_FALSE(fu->isDirectoryExist(base + "x"));
}

// Relative folder names reach the worker unresolved and consult the search
// paths there, while the main thread keeps changing them.
TEST_F(FileAsync, WorkerLookupsRaceNothing) {
    // The folder exists under both search paths, so whichever one a worker lookup meets, the
    // answer is true and all 50 must agree.
    put("a/dir/f");
    put("b/dir/f");
    fu->setSearchPaths({"a"});
    std::atomic<int> done{0};
    int trues = 0;
    for (int i = 0; i < 50; ++i) {
        fu->isDirectoryExist("dir", [&](bool b) {
            trues += b ? 1 : 0;
            ++done;
        });
    }
    // No frame runs in this loop, so the callbacks wait for the pump while the paths alternate,
    // "b" for even i and "a" for odd.
    for (int i = 0; i < 200; ++i) {
        fu->setSearchPaths({i % 2 ? "a" : "b"});
        fu->fullPathForFilename("dir/f");
        fu->purgeCachedEntries();
    }
    ASSERT_TRUE(pumpUntil([&] { return done == 50; }));
    EXPECT_EQ(trues, 50);
}

}  // namespace
}  // namespace test
}  // namespace cairn
