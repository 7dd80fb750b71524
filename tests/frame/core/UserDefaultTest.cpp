#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "BaseSupport.h"
#include "core/UserDefault.h"
#include "files/Decrypt.h"
#include "platform/Bundle.h"

using namespace cairn;

namespace {

std::string userDefaultRead(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool userDefaultExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Each test gets its own data directory and a fresh instance.
class UserDefaultStore : public ::testing::Test {
protected:
    void SetUp() override {
        UserDefault::destroyInstance();
        os::setAppDataDirectory(_dir.path());
    }
    void TearDown() override {
        detail::g_userDefaultBeforeRename = nullptr;
        UserDefault::destroyInstance();
    }
    UserDefault* restart() {
        UserDefault::destroyInstance();
        return UserDefault::getInstance();
    }
    std::string legacyPath() const { return os::cachesDirectory() + "UserDefault.xml"; }
    void writeLegacy(const std::string& body) {
        std::ofstream out(legacyPath(), std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<userDefaultRoot>" << body << "</userDefaultRoot>\n";
    }

    test::TempDir _dir;
};

// Runs `child` in a forked process and returns its exit status (-signal
// when it was killed).
template <class F>
int userDefaultInChild(F child) {
    fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        int code = child();
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) return -WTERMSIG(status);
    return WEXITSTATUS(status);
}

}  // namespace

TEST_F(UserDefaultStore, EveryKindSurvivesARestart) {
    UserDefault* u = UserDefault::getInstance();
    ASSERT_NE(u, nullptr);
    u->setBoolForKey("b", true);
    u->setIntegerForKey("i", -42);
    u->setFloatForKey("f", 1.25f);
    u->setDoubleForKey("d", 0.1);
    u->setStringForKey("s", "h\xC3\xA9llo <&>");
    Data blob;
    const unsigned char bytes[] = {0, 1, 2, 255, 'x'};
    blob.copy(bytes, sizeof(bytes));
    u->setDataForKey("blob", blob);
    EXPECT_TRUE(u->flush());
    EXPECT_TRUE(userDefaultExists(UserDefault::getStoreFilePath()));

    u = restart();
    EXPECT_TRUE(u->getBoolForKey("b"));
    EXPECT_EQ(u->getIntegerForKey("i"), -42);
    EXPECT_EQ(u->getFloatForKey("f"), 1.25f);
    EXPECT_EQ(u->getDoubleForKey("d"), 0.1);
    EXPECT_EQ(u->getStringForKey("s"), "h\xC3\xA9llo <&>");
    Data back = u->getDataForKey("blob");
    ASSERT_EQ(back.getSize(), 5);
    EXPECT_EQ(memcmp(back.getBytes(), bytes, 5), 0);

    // Conversions between kinds, and what cannot convert.
    EXPECT_EQ(u->getStringForKey("i"), "-42");
    u->setStringForKey("n", "17");
    EXPECT_EQ(u->getIntegerForKey("n"), 17);
    EXPECT_TRUE(u->getBoolForKey("n"));
    EXPECT_EQ(u->getIntegerForKey("blob", 9), 9);
    EXPECT_EQ(u->getDataForKey("i", Data::Null).getSize(), 0);

    // Absent keys give the one-argument defaults.
    EXPECT_FALSE(u->getBoolForKey("none"));
    EXPECT_EQ(u->getIntegerForKey("none"), 0);
    EXPECT_EQ(u->getFloatForKey("none"), 0.0f);
    EXPECT_EQ(u->getDoubleForKey("none"), 0.0);
    EXPECT_EQ(u->getStringForKey("none"), "");
    EXPECT_EQ(u->getStringForKey("none", "dflt"), "dflt");

    u->deleteValueForKey("b");
    u = restart();
    EXPECT_FALSE(u->getBoolForKey("b", false));
    EXPECT_EQ(u->getIntegerForKey("i"), -42);
}

// An XML reader turns raw CRs into line feeds; the store's own texts and
// keys keep theirs, and a file written before they were escaped reads as
// it always did.
TEST_F(UserDefaultStore, CarriageReturnsSurviveARestart) {
    UserDefault* u = UserDefault::getInstance();
    u->setStringForKey("text", "line1\r\nline2\rline3");
    u->setStringForKey("key\r", "cr");
    ASSERT_TRUE(u->flush());
    EXPECT_EQ(userDefaultRead(UserDefault::getStoreFilePath()).find('\r'), std::string::npos);
    u = restart();
    EXPECT_EQ(u->getStringForKey("text"), "line1\r\nline2\rline3");
    EXPECT_EQ(u->getStringForKey("key\r", "unset"), "cr");

    UserDefault::destroyInstance();
    {
        std::ofstream out(UserDefault::getStoreFilePath(), std::ios::binary);
        out << "<plist version=\"1.0\"><dict><key>old</key><string>a\r\nb\rc</string></dict></plist>";
    }
    u = UserDefault::getInstance();
    EXPECT_EQ(u->getStringForKey("old"), "a\nb\nc");
}

TEST_F(UserDefaultStore, ChangesAreWrittenOutWhenTheInstanceGoes) {
    UserDefault::getInstance()->setIntegerForKey("unflushed", 5);
    EXPECT_EQ(restart()->getIntegerForKey("unflushed"), 5);
}

TEST_F(UserDefaultStore, AKillBetweenWriteAndRenameKeepsThePreviousFile) {
    UserDefault* u = UserDefault::getInstance();
    u->setIntegerForKey("k", 1);
    u->setStringForKey("other", "kept");
    ASSERT_TRUE(u->flush());
    const std::string before = userDefaultRead(UserDefault::getStoreFilePath());

    int status = userDefaultInChild([] {
        UserDefault* c = UserDefault::getInstance();
        c->setIntegerForKey("k", 2);
        detail::g_userDefaultBeforeRename = [](const std::string&) { raise(SIGKILL); };
        c->flush();
        return 0;
    });
    ASSERT_EQ(status, -SIGKILL);
    EXPECT_TRUE(userDefaultExists(UserDefault::getStoreFilePath() + ".tmp")) << "the child died mid-write";
    EXPECT_EQ(userDefaultRead(UserDefault::getStoreFilePath()), before);

    u = restart();
    EXPECT_EQ(u->getIntegerForKey("k"), 1);
    EXPECT_EQ(u->getStringForKey("other"), "kept");
    // The leftover temporary file does not stand in the way.
    u->setIntegerForKey("k", 3);
    EXPECT_TRUE(u->flush());
    EXPECT_EQ(restart()->getIntegerForKey("k"), 3);
}

TEST_F(UserDefaultStore, AShortWriteIsAFailureAndLosesNothing) {
    UserDefault* u = UserDefault::getInstance();
    u->setStringForKey("small", "before");
    ASSERT_TRUE(u->flush());
    const std::string before = userDefaultRead(UserDefault::getStoreFilePath());

    // The child may write only a few kilobytes: the store no longer fits.
    int status = userDefaultInChild([] {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        UserDefault* c = UserDefault::getInstance();
        c->setStringForKey("big", std::string(100000, 'x'));
        test::LogCapture log;
        if (c->flush()) return 1;
        if (!log.contains("UserDefault: writing")) return 2;
        // Still pending: a later flush tries again.
        if (c->getStringForKey("big").size() != 100000) return 3;
        return 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(userDefaultRead(UserDefault::getStoreFilePath()), before);
    EXPECT_FALSE(userDefaultExists(UserDefault::getStoreFilePath() + ".tmp"));

    // A data directory that cannot be created fails the same way.
    ASSERT_TRUE(_dir.write("plainfile", "x"));
    UserDefault::destroyInstance();
    os::setAppDataDirectory(_dir.file("plainfile") + "/sub/");
    u = UserDefault::getInstance();
    u->setIntegerForKey("k", 1);
    test::LogCapture log;
    EXPECT_FALSE(u->flush());
    EXPECT_TRUE(log.contains("UserDefault:"));
    UserDefault::destroyInstance();
    os::setAppDataDirectory(_dir.path());
}

TEST_F(UserDefaultStore, AnUnreadableStoreIsSetAsideNotOverwritten) {
    ASSERT_TRUE(_dir.write("UserDefaults.plist", "<plist><dict><key>a</key>"));
    test::LogCapture log;
    UserDefault* u = UserDefault::getInstance();
    EXPECT_TRUE(log.contains("unreadable"));
    EXPECT_EQ(u->getIntegerForKey("a", 7), 7);
    EXPECT_EQ(userDefaultRead(UserDefault::getStoreFilePath() + ".unreadable"), "<plist><dict><key>a</key>");
}

TEST_F(UserDefaultStore, LegacyKeysMoveIntoTheStoreOneByOne) {
    UserDefault* u = UserDefault::getInstance();
    EXPECT_EQ(UserDefault::getXMLFilePath(), legacyPath());
    writeLegacy(
        "<isPlayEffectMusic>1</isPlayEffectMusic><score>12abc</score><name>old</name><empty/>"
        "<blob>Q=</blob><good>YWJj</good><stay>9</stay>");
    EXPECT_TRUE(UserDefault::isXMLFileExist());

    // "1" is not "true": migrated as false, and gone from the file.
    EXPECT_FALSE(u->getBoolForKey("isPlayEffectMusic", true));
    std::string file = userDefaultRead(legacyPath());
    EXPECT_EQ(file.find("isPlayEffectMusic"), std::string::npos) << file;
    EXPECT_FALSE(u->getBoolForKey("isPlayEffectMusic", true)) << "now answered by the store";

    EXPECT_EQ(u->getIntegerForKey("score"), 12);
    EXPECT_EQ(u->getStringForKey("empty", "d"), "d");
    EXPECT_EQ(userDefaultRead(legacyPath()).find("<empty"), std::string::npos);

    // An undecodable blob stays in the file; a good one moves.
    EXPECT_EQ(u->getDataForKey("blob", Data::Null).getSize(), 0);
    EXPECT_NE(userDefaultRead(legacyPath()).find("<blob>"), std::string::npos);
    Data good = u->getDataForKey("good", Data::Null);
    ASSERT_EQ(good.getSize(), 3);
    EXPECT_EQ(memcmp(good.getBytes(), "abc", 3), 0);

    // A set drops the legacy value before storing the new one.
    u->setStringForKey("name", "new");
    EXPECT_EQ(userDefaultRead(legacyPath()).find("<name>"), std::string::npos);
    EXPECT_EQ(u->getStringForKey("name"), "new");

    // Deleting from the store leaves the legacy file alone: the next get
    // migrates again.
    u->deleteValueForKey("stay");
    EXPECT_EQ(u->getIntegerForKey("stay"), 9);

    // Migrated values were flushed and survive a restart.
    u = restart();
    EXPECT_EQ(u->getIntegerForKey("score"), 12);
    EXPECT_EQ(u->getStringForKey("name"), "new");
}

// A text that reads as empty is still a value once another key's move has
// written the file back; an element with no text at all stays unset.
TEST_F(UserDefaultStore, ALegacyTextThatReadsEmptyKeepsItsKeyAfterAnotherMoves) {
    UserDefault* u = UserDefault::getInstance();
    writeLegacy("<e/><k>&#0;</k><n>&#0;rest</n>");
    EXPECT_EQ(u->getStringForKey("e", "unset"), "unset");
    EXPECT_EQ(u->getStringForKey("k", "unset"), "");
    u = restart();
    EXPECT_EQ(u->getStringForKey("k", "unset"), "");
    EXPECT_EQ(u->getStringForKey("n", "unset"), "");
}

// A damaged legacy file may name a key twice: the first copy is the value,
// and no later copy comes back over it or over a value set since.
TEST_F(UserDefaultStore, ALegacyKeyWrittenTwiceMovesOnce) {
    UserDefault* u = UserDefault::getInstance();
    writeLegacy("<level>one</level><name>a</name><level>two</level><name>b</name><keep>k</keep>");
    EXPECT_EQ(u->getStringForKey("level"), "one");
    u->setStringForKey("name", "mine");
    const std::string file = userDefaultRead(legacyPath());
    EXPECT_EQ(file.find("<level>"), std::string::npos) << file;
    EXPECT_EQ(file.find("<name>"), std::string::npos) << file;
    EXPECT_NE(file.find("<keep>"), std::string::npos) << file;
    u = restart();
    EXPECT_EQ(u->getStringForKey("level"), "one");
    EXPECT_EQ(u->getStringForKey("name"), "mine");
}

// Stray text after the root is dropped when the file is written back, so
// the entries still in it stay readable.
TEST_F(UserDefaultStore, ALegacyFileWithTextAfterItsRootStaysReadable) {
    {
        std::ofstream out(legacyPath(), std::ios::binary);
        out << "<userDefaultRoot><k>one</k><a>x &amp; y</a></userDefaultRoot>t;|/a></userDefaultRoot>";
    }
    UserDefault* u = UserDefault::getInstance();
    EXPECT_EQ(u->getStringForKey("k", "unset"), "one");
    u = restart();
    EXPECT_EQ(u->getStringForKey("a", "unset"), "x & y");
    EXPECT_EQ(u->getStringForKey("k", "unset"), "one");
}

// The legacy file is plain text however it begins: bytes that happen to
// match the resource sign do not send it through the resource cipher.
TEST_F(UserDefaultStore, ALegacyFileStartingLikeASignedResourceIsReadAsText) {
    Decrypt::setResourceKeyAndSign("0123456789ab", "SIGNSIGN");
    struct ResetSign {
        ~ResetSign() { Decrypt::resetResourceKeyAndSign(); }
    } resetSign;
    {
        std::ofstream out(legacyPath(), std::ios::binary);
        out << "SIGNSIGN<userDefaultRoot><name>bob</name><score>4</score></userDefaultRoot>";
    }
    UserDefault* u = UserDefault::getInstance();
    EXPECT_EQ(u->getStringForKey("name", "unset"), "bob");
    u = restart();
    EXPECT_EQ(u->getStringForKey("name", "unset"), "bob");
    EXPECT_EQ(u->getIntegerForKey("score", -1), 4);
}

TEST_F(UserDefaultStore, ALegacyFileWithNoEntriesIsDeleted) {
    UserDefault* u = UserDefault::getInstance();
    writeLegacy("");
    ASSERT_TRUE(UserDefault::isXMLFileExist());
    u->setIntegerForKey("any", 1);
    EXPECT_FALSE(UserDefault::isXMLFileExist());

    // Unparsable legacy files are left as they are.
    {
        std::ofstream out(legacyPath());
        out << "not xml at all";
    }
    test::LogCapture log;
    EXPECT_EQ(u->getIntegerForKey("any"), 1);
    EXPECT_TRUE(log.contains("read root node error"));
    EXPECT_TRUE(UserDefault::isXMLFileExist());
}

// Integer text past the 32-bit range saturates at its limit wherever it is
// read: a stored text, a legacy file's text, and a store file's integer
// element a hand or another tool wrote.
TEST_F(UserDefaultStore, IntegerTextSaturatesWhereverItIsRead) {
    const struct {
        const char* text;
        int read;
    } cases[] = {
        {"99999999999999999999", 2147483647},
        {"2147483648", 2147483647},
        {"2147483647", 2147483647},
        {"-2147483649", -2147483647 - 1},
        {"-99999999999999999999", -2147483647 - 1},
        {" -12x", -12},
        {"abc", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        UserDefault* u = restart();
        u->setStringForKey("text", c.text);
        EXPECT_EQ(u->getIntegerForKey("text"), c.read);

        writeLegacy(std::string("<legacy>") + c.text + "</legacy>");
        EXPECT_EQ(u->getIntegerForKey("legacy"), c.read);

        u->setIntegerForKey("stored", 1);
        ASSERT_TRUE(u->flush());
        UserDefault::destroyInstance();
        std::string file = userDefaultRead(UserDefault::getStoreFilePath());
        const size_t at = file.find("<integer>1</integer>");
        ASSERT_NE(at, std::string::npos) << file;
        file.replace(at, std::strlen("<integer>1</integer>"), std::string("<integer>") + c.text + "</integer>");
        std::ofstream(UserDefault::getStoreFilePath(), std::ios::binary) << file;
        EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("stored"), c.read);
    }
}
