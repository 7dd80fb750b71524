/*
 * Drives the file utilities against real files, folders, archives and devices, and checks both the
 * result and the form a failure takes. Inputs go into the fixture's temporary bundle through put()
 * and are mostly read back by bare name; writers and folder operations work on absolute paths in a
 * separate data folder. getContents() separates failures by status, while the convenience readers
 * fold them into an empty string, a null Data or a null pointer, so several tests ask both. Raw
 * buffers belong to the caller and are released here with free().
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "FileUtilsTestFixture.h"

namespace cairn {
namespace test {
namespace {

using FileIO = FileUtilsFixture;

// Asks the system directly instead of going through fu, so an error in the utilities cannot
// confirm itself. stat() follows links, and a folder or a missing path gives false.
bool isFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

TEST_F(FileIO, WholeFileReadersAreByteExact) {
    // The explicit length 6 keeps the bytes behind the NUL, where the bare literal would end after
    // "a". A reader that stops at NUL or translates line ends would change the content.
    const std::string binary("a\0b\r\n\xff", 6);
    put("bin.dat", binary);
    put("tiny.txt", "abc");
    put("empty.txt", "");

    EXPECT_EQ(fu->getStringFromFile("bin.dat"), binary);
    Data data = fu->getDataFromFile("bin.dat");
    ASSERT_EQ(data.getSize(), 6);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data.getBytes()), 6), binary);
    EXPECT_EQ(fu->getStringFromFile("tiny.txt"), "abc");
    EXPECT_EQ(fu->getStringFromFile("empty.txt"), "");
    EXPECT_EQ(fu->getStringFromFile("missing.txt"), "");
    EXPECT_TRUE(fu->getDataFromFile("missing.txt").isNull());

    int64_t size = -1;
    unsigned char* raw = fu->getFileData("bin.dat", "rb", &size);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(size, 6);
    EXPECT_EQ(memcmp(raw, binary.data(), 6), 0);
    free(raw);
    // size still holds 6 from the read above, so the 0 below shows that a failed call resets it.
    EXPECT_EQ(fu->getFileData("missing.txt", "rb", &size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(fu->getOffsetData("bin.dat", 0, 1), nullptr);
}

TEST_F(FileIO, ContentsStatus) {
    put("f.txt", "hello");
    // The inner file is there only to make "dir" a folder.
    put("dir/inner");
    std::string s;
    ResizableBufferAdapter<std::string> text(&s);
    EXPECT_EQ(fu->getContents("", &text), FileUtils::Status::NotExists);
    EXPECT_EQ(fu->getContents("nope", &text), FileUtils::Status::NotExists);
    // The prefix is the one the full path of a packed store entry carries. This bundle has no
    // store, so the name is a plain miss.
    EXPECT_EQ(fu->getContents("kwoDecrypt-x", &text), FileUtils::Status::NotExists);
    // An absolute path skips the search and comes back even when nothing is there, so the failure
    // appears at the open and not at the lookup.
    EXPECT_EQ(fu->getContents("/no/such/file", &text), FileUtils::Status::OpenFailed);
    EXPECT_EQ(fu->getContents("f.txt", &text), FileUtils::Status::OK);
    EXPECT_EQ(s, "hello");
    // A folder opens but gives no bytes: a failure, and the readers give
    // nothing rather than a partial buffer.
    EXPECT_EQ(fu->getContents("dir", &text), FileUtils::Status::ReadFailed);
    EXPECT_EQ(fu->getStringFromFile("dir"), "");
}

// The main thread reads whole files: a FIFO no one writes, whose open
// would wait for a writer, and a device, whose reads may never end, are
// refused at once by every reader, with a line.
TEST_F(FileIO, FifosAndDevicesAreNotRead) {
    // Made inside the bundle so that the last check can also reach it by its bare name.
    WriterlessFifo fifo(inBundle("pipe.plist"));
    ASSERT_TRUE(fifo.made());
    struct Case {
        const char* name;
        std::string path;
        const char* kind;
    };
    const Case cases[] = {{"fifo", fifo.path(), "a FIFO"}, {"device", "/dev/zero", "a device"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        const auto before = std::chrono::steady_clock::now();
        std::string s;
        ResizableBufferAdapter<std::string> text(&s);
        EXPECT_EQ(fu->getContents(c.path, &text), FileUtils::Status::OpenFailed);
        EXPECT_EQ(fu->getStringFromFile(c.path), "");
        EXPECT_TRUE(fu->getDataFromFile(c.path).isNull());
        EXPECT_TRUE(fu->getValueVectorFromFile(c.path).empty());
        int64_t size = -1;
        EXPECT_EQ(fu->getFileDataFromZip(c.path, "a.txt", &size), nullptr);
        // One limit covers all five calls. It catches a slow refusal; an open that really waited
        // for a writer would hang the test before this line.
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count(), 2.0);
        EXPECT_TRUE(log.contains("FileUtils: " + c.path + " is " + c.kind + ", not a regular file; it is not read"));
    }
    // Resolved by its name like any file.
    EXPECT_EQ(fu->getStringFromFile("pipe.plist"), "");
}

// A whole-file read past the bound is refused before anything is read or
// allocated: a sparse file of 4 GiB costs no disk and would cost 4 GiB.
TEST_F(FileIO, FilesPastTheWholeReadBoundAreNotRead) {
    put("huge.plist", "");
    // Growing a file with truncate() leaves a hole, so no blocks are written. The cast comes
    // before the shift because 4 << 30 overflows a 32-bit int; the result, 4294967296, is the size
    // named in the log line below.
    ASSERT_EQ(truncate(inBundle("huge.plist").c_str(), off_t(4) << 30), 0);
    LogCapture log;
    const auto before = std::chrono::steady_clock::now();
    std::string s;
    ResizableBufferAdapter<std::string> text(&s);
    EXPECT_EQ(fu->getContents("huge.plist", &text), FileUtils::Status::TooLarge);
    // The capacity is checked because a buffer that was grown and then shrunk again would still
    // show a small size.
    EXPECT_EQ(s.capacity() < 1024 * 1024, true);
    int64_t size = -1;
    EXPECT_EQ(fu->getFileData("huge.plist", "rb", &size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_TRUE(fu->getDataFromFile("huge.plist").isNull());
    EXPECT_TRUE(fu->getValueVectorFromFile("huge.plist").empty());
    EXPECT_TRUE(fu->getValueMapFromFile("huge.plist").empty());
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count(), 2.0);
    EXPECT_TRUE(log.contains("FileUtils: " + inBundle("huge.plist") +
                             " is 4294967296 bytes, more than the 268435456 one read takes; it is not read"));
}

// A destination that cannot grow.
class StuckBuffer : public ResizableBuffer {
public:
    // Ignores the request, so size() stays 0 and buffer() stays null afterwards. A reader has to
    // look at the size again after resizing.
    void resize(size_t) override {}
    void* buffer() const override { return nullptr; }
    size_t size() const override { return 0; }
};

TEST_F(FileIO, BufferThatCannotGrowIsNotOverrun) {
    put("f.txt", "hello");
    StuckBuffer stuck;
    // The file has 5 bytes and the buffer still offers 0, so a copy would write through the null
    // pointer. The status is the same as for a file past the bound.
    EXPECT_EQ(fu->getContents("f.txt", &stuck), FileUtils::Status::TooLarge);
}

// Pseudo files report a size they do not deliver: a short read.
TEST_F(FileIO, ShortReadIsAFailure) {
    // Kernels differ in which of these exist, so the first one that proves to read short is taken.
    const char* candidates[] = {"/sys/kernel/mm/transparent_hugepage/enabled", "/sys/power/state",
                                "/sys/kernel/profiling"};
    std::string path;
    for (const char* c : candidates) {
        struct stat st;
        // Compares the reported size with the bytes readFile() really gets. A candidate that is
        // missing, reports 0 or delivers everything is passed over, since it could not cause a
        // short read.
        if (stat(c, &st) == 0 && st.st_size > 0 && static_cast<int64_t>(readFile(c).size()) < st.st_size) {
            path = c;
            break;
        }
    }
    if (path.empty()) GTEST_SKIP() << "no pseudo file that reads short";
    std::string s;
    ResizableBufferAdapter<std::string> text(&s);
    EXPECT_EQ(fu->getContents(path, &text), FileUtils::Status::ReadFailed);
    // The bytes that did arrive stay in the buffer after ReadFailed, so a caller has to check the
    // status before using them. The two readers below drop them.
    EXPECT_FALSE(s.empty());
    EXPECT_EQ(fu->getStringFromFile(path), "");
    EXPECT_TRUE(fu->getDataFromFile(path).isNull());
}

TEST_F(FileIO, WritersReportFailedWrites) {
    const std::string out = data.file("out.txt");
    EXPECT_TRUE(fu->writeStringToFile("first", out));
    // Shorter than the text before it on purpose: without truncation the file would read "2ndst".
    EXPECT_TRUE(fu->writeStringToFile("2nd", out));
    EXPECT_EQ(readFile(out), "2nd");

    Data bytes;
    bytes.copy(reinterpret_cast<const unsigned char*>("\0\1\2"), 3);
    EXPECT_TRUE(fu->writeDataToFile(bytes, out));
    EXPECT_EQ(readFile(out), std::string("\0\1\2", 3));
    // Writing an empty Data is a success that leaves an existing file of length 0; it neither
    // fails nor keeps the three old bytes.
    EXPECT_TRUE(fu->writeDataToFile(Data(), out));
    EXPECT_TRUE(isFile(out));
    EXPECT_EQ(readFile(out), "");

    // Writers do not create missing parent folders.
    EXPECT_FALSE(fu->writeStringToFile("x", data.file("no/such/dir/f")));
    // /dev/full opens for writing but takes no byte.
    if (access("/dev/full", W_OK) == 0) {
        // A large text is likely to fail during the write itself, while the three bytes below may
        // sit in a buffer until the flush or close. Both failures have to reach the return value.
        EXPECT_FALSE(fu->writeStringToFile(std::string(100000, 'x'), "/dev/full"));
        EXPECT_FALSE(fu->writeDataToFile(bytes, "/dev/full"));
    }
}

TEST_F(FileIO, FileSizes) {
    put("five.txt", "12345");
    EXPECT_EQ(fu->getFileSize("five.txt"), 5);
    EXPECT_EQ(fu->getFileSize(inBundle("five.txt")), 5);
    // A bare name that the search does not find gives 0, like an empty file, while a missing
    // absolute path gives -1.
    EXPECT_EQ(fu->getFileSize("nope.txt"), 0);
    EXPECT_EQ(fu->getFileSize("/no/such/file"), -1);
}

TEST_F(FileIO, Listings) {
    put("top/file.txt");
    put("top/sub/deep.txt");
    std::vector<std::string> flat = fu->listFiles("top");
    // The system lists a folder in no fixed order, so the result is sorted. "/../" sorts before
    // "/./" because "." is a lower byte than "/". A trailing "/" marks the folders.
    std::sort(flat.begin(), flat.end());
    const std::string top = inBundle("top");
    EXPECT_EQ(flat, (std::vector<std::string>{top + "/../", top + "/./", top + "/file.txt", top + "/sub/"}));
    EXPECT_TRUE(fu->listFiles("nope").empty());
    EXPECT_TRUE(fu->listFiles(inBundle("top/file.txt")).empty());

    std::vector<std::string> all{"kept"};
    fu->listFilesRecursively(top + "/", &all);
    // Results are appended, so "kept" stays first, followed by file.txt, sub/ and deep.txt in some
    // order. The "." and ".." entries of the flat listing are absent here; descending into them
    // would not end.
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0], "kept");
    auto sub = std::find(all.begin(), all.end(), top + "/sub/");
    auto deep = std::find(all.begin(), all.end(), top + "/sub/deep.txt");
    ASSERT_NE(sub, all.end());
    ASSERT_NE(deep, all.end());
    // A folder is listed before what it contains.
    EXPECT_LT(sub, deep);
    EXPECT_NE(std::find(all.begin(), all.end(), top + "/file.txt"), all.end());
}

TEST_F(FileIO, FolderOperations) {
    const std::string base = data.path();
    EXPECT_TRUE(fu->createDirectory(base + "a/b/c"));
    EXPECT_TRUE(fu->isDirectoryExist(base + "a/b/c"));
    // A folder that already exists counts as created.
    EXPECT_TRUE(fu->createDirectory(base + "a/b/c"));
    ASSERT_TRUE(data.write("a/b/c/f.txt", "x"));
    // f.txt is a regular file, so nothing can be created below it.
    EXPECT_FALSE(fu->createDirectory(base + "a/b/c/f.txt/d"));

    EXPECT_TRUE(fu->removeDirectory(base + "a"));
    EXPECT_FALSE(fu->isDirectoryExist(base + "a"));
    EXPECT_FALSE(fu->removeDirectory(base + "a"));
    EXPECT_FALSE(fu->removeDirectory(""));

    // A symbolic link inside is removed, not followed.
    ASSERT_TRUE(data.write("keep/precious", "x"));
    ASSERT_TRUE(fu->createDirectory(base + "gone"));
    // The link points at a folder with a file in it. A removal that followed it would delete
    // keep/precious.
    ASSERT_EQ(symlink((base + "keep").c_str(), (base + "gone/link").c_str()), 0);
    EXPECT_TRUE(fu->removeDirectory(base + "gone"));
    EXPECT_TRUE(isFile(base + "keep/precious"));

    // A relative name is created below the current directory.
    char cwd[4096];
    // The current directory belongs to the whole process, so it is saved here and restored at the
    // end. The checks in between use EXPECT, so a failure there still reaches the restore.
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    ASSERT_EQ(chdir(base.c_str()), 0);
    EXPECT_TRUE(fu->createDirectory("single"));
    EXPECT_TRUE(fu->isDirectoryExist(base + "single"));
    ASSERT_EQ(chdir(cwd), 0);
}

TEST_F(FileIO, RenameAndRemove) {
    const std::string base = data.path();
    ASSERT_TRUE(data.write("dir/old.txt", "x"));
    EXPECT_TRUE(fu->renameFile(base + "dir/", "old.txt", "new.txt"));
    EXPECT_TRUE(isFile(base + "dir/new.txt"));
    // Without the trailing "/" the names sit beside the folder.
    ASSERT_TRUE(data.write("dirold.txt", "y"));
    EXPECT_TRUE(fu->renameFile(base + "dir", "old.txt", "new.txt"));
    EXPECT_TRUE(isFile(base + "dirnew.txt"));
    EXPECT_FALSE(fu->renameFile(base + "missing", base + "other"));

    EXPECT_TRUE(fu->removeFile(base + "dirnew.txt"));
    EXPECT_FALSE(fu->removeFile(base + "dirnew.txt"));
}

TEST_F(FileIO, ZipEntries) {
    const std::string zip = fixturePath("files/sample.zip");
    int64_t size = -1;
    unsigned char* a = fu->getFileDataFromZip(zip, "a.txt", &size);
    ASSERT_NE(a, nullptr);
    std::string alpha;
    for (int i = 0; i < 50; ++i) alpha += "alpha ";
    EXPECT_EQ(std::string(reinterpret_cast<char*>(a), static_cast<size_t>(size)), alpha);
    free(a);

    unsigned char* b = fu->getFileDataFromZip(zip, "dir/b.bin", &size);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(size, 1024);
    EXPECT_EQ(b[255], 255);
    free(b);

    // Entry names are matched with their case. size drops from 1024 to 0 on the miss.
    EXPECT_EQ(fu->getFileDataFromZip(zip, "A.TXT", &size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(fu->getFileDataFromZip("", "a.txt", &size), nullptr);
    EXPECT_EQ(fu->getFileDataFromZip(data.file("none.zip"), "a.txt", &size), nullptr);

    // Damaged archives: cut short, and with the compressed bytes of an
    // entry spoiled (the directory still lists it).
    std::string bytes = readFile(zip);
    // A ZIP archive keeps its directory at the end, so the first half has lost it and no entry can
    // be looked up, even one whose data survived.
    ASSERT_TRUE(data.write("cut.zip", bytes.substr(0, bytes.size() / 2)));
    EXPECT_EQ(fu->getFileDataFromZip(data.file("cut.zip"), "a.txt", &size), nullptr);
    std::string spoiled = bytes;
    // XOR with a nonzero value changes each of the eight bytes whatever it held. A local header
    // takes 30 bytes plus the name, here 5, so the data of a leading entry without extra fields
    // starts at 35.
    for (size_t i = 36; i < 44; ++i) spoiled[i] = static_cast<char>(spoiled[i] ^ 0x5a);
    ASSERT_TRUE(data.write("spoiled.zip", spoiled));
    LogCapture log;
    EXPECT_EQ(fu->getFileDataFromZip(data.file("spoiled.zip"), "a.txt", &size), nullptr);
    EXPECT_EQ(size, 0);
}

TEST_F(FileIO, SignedFilesAreDeciphered) {
    const std::string signedText = readFile(fixturePath("files/signed.txt"));
    put("signed.txt", signedText);
    EXPECT_EQ(fu->getStringFromFile("signed.txt"), "deciphered text\n");
    Data d = fu->getDataFromFile("signed.txt");
    // "deciphered text\n" has 16 characters: the size is that of the deciphered content, not of
    // the file on disk.
    EXPECT_EQ(d.getSize(), 16);

    // The sign alone in front of garbage reads as nothing.
    put("broken.txt", signedText.substr(0, 8) + "garbage!");
    EXPECT_EQ(fu->getStringFromFile("broken.txt"), "");

    // Another key and sign: the same file is plain content; the sign is
    // compared as a whole.
    Decrypt::setResourceKeyAndSign("another-key!", "SIGNSIGN");
    // The new setting reaches the existing fu at once. The file no longer starts with the current
    // sign, so it comes back whole, old sign included.
    EXPECT_EQ(fu->getStringFromFile("signed.txt"), signedText);
    // Seven of the eight characters of the sign: a file shorter than the sign must not match on
    // its prefix.
    put("sig.txt", "SIGNSIG");
    EXPECT_EQ(fu->getStringFromFile("sig.txt"), "SIGNSIG");
    // An empty setting switches the cipher step off.
    Decrypt::setResourceKeyAndSign("", "");
    EXPECT_EQ(fu->getStringFromFile("signed.txt"), signedText);
}

}  // namespace
}  // namespace test
}  // namespace cairn
