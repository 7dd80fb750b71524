#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "FileUtilsTestFixture.h"

namespace cairn {
namespace test {
namespace {

using Store = FileUtilsFixture;

std::string text(const Data& d) {
    return std::string(reinterpret_cast<const char*>(d.getBytes()), static_cast<size_t>(d.getSize()));
}

bool isDir(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TEST_F(Store, IndexRecords) {
    put("pack.bin", "0123456789abcdefghij");
    put("FD",
        "a.txt,pack.bin,0,4^"
        "a.txt,pack.bin,10,4^"  // a duplicate keeps the first listing
        "B.MP3,pack.bin,4,2^"   // capitals: a main entry
        "c.mp3,pack.bin,6,2^"   // a sound entry
        "sub/d.txt,pack.bin,14,6^"
        "short,pack.bin^"     // damaged: too few fields
        "neg,pack.bin,-1,2^"  // damaged: negative offset
        "\n");                // a trailing line break
    LogCapture log;
    Decrypt* store = Decrypt::getInstance();
    EXPECT_EQ(store->mainEntries().size(), 3u);
    EXPECT_EQ(store->soundEntries().size(), 1u);
    EXPECT_TRUE(log.contains("2 damaged record(s)"));

    EXPECT_EQ(text(store->getFileData("a.txt")), "0123");
    EXPECT_EQ(store->mainEntries().at("a.txt").packPath, inBundle("pack.bin"));
    EXPECT_EQ(store->getFileFullPath("a.txt"), "kwoDecrypt-a.txt");
    EXPECT_EQ(store->getFileFullPath("kwoDecrypt-a.txt"), "kwoDecrypt-a.txt");
    EXPECT_EQ(store->getFileFullPath("kwoDecrypt-kwoDecrypt-a.txt"), "");
    EXPECT_TRUE(store->isFileExist("B.MP3"));
    EXPECT_FALSE(store->isFileExist("c.mp3"));
    EXPECT_EQ(store->getFileFullPath("c.mp3"), "");
    EXPECT_EQ(text(store->getFileData("c.mp3", true)), "67");
    EXPECT_TRUE(store->getFileData("c.mp3").isNull());
}

TEST_F(Store, FileUtilsFallBackToTheStore) {
    put("pack.bin", std::string("ab\0cd", 5));
    put("FD", "packed.txt,pack.bin,0,5^loose.txt,pack.bin,0,1^song.mp3,pack.bin,0,2^");
    put("loose.txt", "on disk");

    EXPECT_EQ(fu->fullPathForFilename("packed.txt"), "kwoDecrypt-packed.txt");
    EXPECT_EQ(fu->fullPathForFilename("kwoDecrypt-packed.txt"), "kwoDecrypt-packed.txt");
    EXPECT_TRUE(fu->isFileExist("packed.txt"));
    EXPECT_EQ(fu->fullPathForFilename("loose.txt"), inBundle("loose.txt"));
    EXPECT_EQ(fu->fullPathForFilename("song.mp3"), "");
    EXPECT_FALSE(fu->isFileExist("song.mp3"));

    // Readers take both the store name and the plain name, zero bytes
    // included; the raw readers cannot open a store name.
    EXPECT_EQ(fu->getStringFromFile("kwoDecrypt-packed.txt"), std::string("ab\0cd", 5));
    EXPECT_EQ(fu->getStringFromFile("packed.txt"), std::string("ab\0cd", 5));
    EXPECT_EQ(fu->getDataFromFile("packed.txt").getSize(), 5);
    std::string s;
    ResizableBufferAdapter<std::string> buffer(&s);
    EXPECT_EQ(fu->getContents("packed.txt", &buffer), FileUtils::Status::OpenFailed);
    int64_t size = 7;
    EXPECT_EQ(fu->getFileData("packed.txt", "rb", &size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(fu->getFileSize("packed.txt"), -1);
}

TEST_F(Store, DamagedPacksFailCleanly) {
    put("pack.bin", "0123456789");
    put("FD",
        "fits.txt,pack.bin,6,4^"
        "past.txt,pack.bin,8,4^"
        "far.txt,pack.bin,2000000000,2000000000^"
        "huge.txt,pack.bin,0,2147483647^"
        "nopack.txt,missing.bin,0,1^"
        "empty.txt,pack.bin,3,0^");
    Decrypt* store = Decrypt::getInstance();
    LogCapture log;
    EXPECT_EQ(text(store->getFileData("fits.txt")), "6789");
    for (const char* name : {"past.txt", "far.txt", "huge.txt", "nopack.txt", "empty.txt"}) {
        EXPECT_TRUE(store->getFileData(name).isNull()) << name;
        EXPECT_EQ(fu->getStringFromFile(name), "") << name;
    }
    EXPECT_TRUE(log.contains("fewer bytes than its index says"));
    EXPECT_TRUE(log.contains("was not found"));
    EXPECT_EQ(store->mainEntries().at("nopack.txt").packPath, "");
}

// An entry is read whole, and held to the bound of a whole-file read even
// where its pack holds every byte it claims (a sparse pack costs no disk).
TEST_F(Store, AnEntryPastTheWholeReadBoundIsNotRead) {
    put("FD", "big.txt,pack.bin,0,268435457^");
    put("pack.bin", "");
    ASSERT_EQ(truncate(inBundle("pack.bin").c_str(), off_t(1) << 30), 0);
    LogCapture log;
    EXPECT_EQ(fu->getStringFromFile("big.txt"), "");
    EXPECT_TRUE(log.contains("Decrypt: big.txt is 268435457 bytes, more than the 268435456 one read takes; it is not read"));
}

TEST_F(Store, CipherStep) {
    // The fixture was made by tools/pack_resources.py with the built-in key
    // and sign: the index and every entry are enciphered.
    const std::string dir = fixturePath("files/store") + "/";
    fu->addSearchPath(dir);
    Decrypt* store = Decrypt::getInstance();
    ASSERT_EQ(store->mainEntries().size(), 4u);
    ASSERT_EQ(store->soundEntries().size(), 2u);
    EXPECT_EQ(fu->getStringFromFile("plain.txt"), "packed text");
    EXPECT_EQ(fu->getStringFromFile("zeros.bin"), std::string("a\0b\0c", 5));
    ValueMap menu = fu->getValueMapFromFile(fu->fullPathForFilename("ui/menu.plist"));
    EXPECT_EQ(menu["title"].asString(), "Menu");
    EXPECT_EQ(menu["items"].asInt(), 3);
    // The entries spread over several packs.
    EXPECT_NE(store->mainEntries().at("plain.txt").packPath, store->mainEntries().at("ui/menu.plist").packPath);

    // Bytes that do not start with the sign, or are shorter than it, are
    // returned as stored.
    Decrypt::destroyInstance();
    put("pack.bin", "abcdefghijklmnopqrstuvwxyz");
    put("FD", "long.txt,pack.bin,0,26^tiny.txt,pack.bin,0,3^");
    fu->setSearchPaths({});
    store = Decrypt::getInstance();
    EXPECT_EQ(text(store->getFileData("long.txt")), "abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(text(store->getFileData("tiny.txt")), "abc");

    // Under another key the enciphered fixture no longer deciphers.
    Decrypt::destroyInstance();
    fu->setSearchPaths({dir});
    Decrypt::setResourceKeyAndSign("wrongwrongwr", "NOTASIGN");
    EXPECT_FALSE(Decrypt::getInstance()->isFileExist("plain.txt"));
}

TEST_F(Store, ReloadFollowsTheSearchPaths) {
    put("one/FD", "x.txt,p.bin,0,1^");
    put("one/p.bin", "1");
    put("two/FD", "y.txt,p.bin,0,1^");
    put("two/p.bin", "2");
    fu->setSearchPaths({"one"});
    EXPECT_TRUE(Decrypt::getInstance()->isFileExist("x.txt"));
    fu->setSearchPaths({"two"});
    EXPECT_FALSE(Decrypt::getInstance()->isFileExist("y.txt"));  // loaded once per store
    Decrypt::destroyInstance();
    EXPECT_TRUE(Decrypt::getInstance()->isFileExist("y.txt"));
    EXPECT_EQ(fu->getStringFromFile("y.txt"), "2");

    // No index at all: an empty store.
    Decrypt::destroyInstance();
    fu->setSearchPaths({"none"});
    EXPECT_TRUE(Decrypt::getInstance()->mainEntries().empty());
}

TEST_F(Store, SoundsAreCopiedOutOnce) {
    put("pack.bin", "AABBCCDD");
    put("FD",
        "a.mp3,pack.bin,0,2^"
        "sfx/b.mp3,pack.bin,2,2^"
        "../escape.mp3,pack.bin,4,2^"
        "/tmp/abs.mp3,pack.bin,4,2^"
        "deep/c.mp3,pack.bin,6,2^");
    const std::string w = data.path() + "w/";
    ASSERT_TRUE(fu->createDirectory(w));
    fu->setWritablePath(w);
    Decrypt* store = Decrypt::getInstance();
    LogCapture log;
    store->outMp3File();
    EXPECT_EQ(readFile(w + "sfx/a.mp3"), "AA");
    EXPECT_EQ(readFile(w + "sfx/sfx/b.mp3"), "BB");
    EXPECT_TRUE(isDir(w + "sfx/sfx"));
    EXPECT_FALSE(fu->isFileExist(data.path() + "w/escape.mp3"));
    EXPECT_FALSE(fu->isFileExist(w + "sfx/../escape.mp3"));
    EXPECT_TRUE(log.contains("refusing sound entry ../escape.mp3"));
    EXPECT_TRUE(log.contains("refusing sound entry /tmp/abs.mp3"));
    // Only the two sfx folders are made: deep/ does not exist, and the
    // sound that cannot be written there is passed over without a line.
    EXPECT_FALSE(fu->isFileExist(w + "sfx/deep/c.mp3"));
    EXPECT_EQ(log.lines().size(), 2u);

    // Later calls do nothing while the folder is there.
    ASSERT_TRUE(fu->removeFile(w + "sfx/a.mp3"));
    store->outMp3File();
    EXPECT_FALSE(fu->isFileExist(w + "sfx/a.mp3"));
    ASSERT_TRUE(fu->removeDirectory(w + "sfx"));
    store->outMp3File();
    EXPECT_EQ(readFile(w + "sfx/a.mp3"), "AA");
}

}  // namespace
}  // namespace test
}  // namespace cairn
