// Where a bundle run without --data keeps what it saves: a folder of its
// own under the user's data home, named by its identifier, so that two
// games never read each other's user defaults; and the help text that says
// so, with every flag and its default.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "AppControllerMain.h"
#include "AppTestSupport.h"
#include "TestSupport.h"
#include "platform/Bundle.h"

using namespace cairn;
using apptest::TempBundle;

// Named after the file: the unity build compiles the folder's tests as one.
namespace datafoldertest_cpp {

// XDG_DATA_HOME pointed at a temporary folder for the life of the object.
class TempDataHome {
public:
    TempDataHome() {
        const char* old = getenv("XDG_DATA_HOME");
        _had = old != nullptr;
        if (_had) _old = old;
        setenv("XDG_DATA_HOME", _dir.path().c_str(), 1);
    }
    ~TempDataHome() {
        if (_had)
            setenv("XDG_DATA_HOME", _old.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }
    // The data home the shell uses below it.
    std::string cairn() const { return _dir.path() + "cairn/"; }

private:
    test::TempDir _dir;
    std::string _old;
    bool _had = false;
};

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// A bundle that logs the key "best" as it finds it, then saves it as 42.
const char* kRememberKey = R"(
local defaults = cc.UserDefault:getInstance()
release_print("saw [" .. defaults:getStringForKey("best", "none") .. "]")
defaults:setStringForKey("best", "42")
defaults:flush()
)";

int runWithoutData(const TempBundle& bundle, const std::string& dataDir = "") {
    AppRunOptions options;
    options.bundleDir = bundle.dir();
    options.dataDir = dataDir;
    options.width = options.height = 32;
    options.frames = 1;
    return appMain(options);
}

}  // namespace datafoldertest_cpp
using namespace datafoldertest_cpp;

TEST(AppDataFolder, EachBundleKeepsItsOwnUserDefaults) {
    TempDataHome home;
    TempBundle catchGame(kRememberKey, "org.example.catch");
    TempBundle other(kRememberKey, "org.example.other");
    {
        test::LogCapture log;
        ASSERT_EQ(runWithoutData(catchGame), 0);
        EXPECT_TRUE(log.contains("saw [none]"));
    }
    EXPECT_TRUE(exists(home.cairn() + "org.example.catch/UserDefaults.plist"));
    {
        test::LogCapture log;
        ASSERT_EQ(runWithoutData(other), 0);
        EXPECT_TRUE(log.contains("saw [none]")) << "the other bundle read the first one's key";
    }
    {
        test::LogCapture log;
        ASSERT_EQ(runWithoutData(catchGame), 0);
        EXPECT_TRUE(log.contains("saw [42]")) << "a bundle keeps its own key across runs";
    }
    // --data still decides.
    test::TempDir given;
    {
        test::LogCapture log;
        ASSERT_EQ(runWithoutData(catchGame, given.path()), 0);
        EXPECT_TRUE(log.contains("saw [none]"));
    }
    EXPECT_TRUE(exists(given.path() + "UserDefaults.plist"));
}

TEST(AppDataFolder, TheFolderIsNamedByTheIdentifierElseTheBundlesFolder) {
    TempDataHome home;
    struct Case {
        const char* identifier;
        bool named;  // the identifier names the folder
    };
    // Identifiers that would leave the data home, or hide, fall back to the
    // bundle's folder name.
    const Case cases[] = {
        {"org.example.catch", true}, {"", false}, {"../escape", false}, {"a/b", false}, {".hidden", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        TempBundle bundle("", c.identifier);
        std::string folder = bundle.dir();
        folder.pop_back();
        folder = folder.substr(folder.rfind('/') + 1);
        EXPECT_EQ(os::defaultAppDataDirectory(os::Bundle(bundle.dir())),
                  home.cairn() + (c.named ? std::string(c.identifier) : folder) + "/");
    }
    test::TempDir plain;  // no Info.plist at all
    std::string folder = plain.path();
    folder.pop_back();
    EXPECT_EQ(os::defaultAppDataDirectory(os::Bundle(plain.path())),
              home.cairn() + folder.substr(folder.rfind('/') + 1) + "/");
}

// The data an earlier shell kept for every bundle in the data home itself is
// left where it is, and the run says where it is and how to keep using it.
TEST(AppDataFolder, SharedDataOfTheEarlierLayoutIsLeftAndPointedOut) {
    TempDataHome home;
    TempBundle bundle(kRememberKey, "org.example.catch");
    ASSERT_EQ(system(("mkdir -p " + home.cairn()).c_str()), 0);
    {
        FILE* f = fopen((home.cairn() + "UserDefaults.plist").c_str(), "w");
        ASSERT_NE(f, nullptr);
        fputs("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>best</key><string>7</string></dict></plist>",
              f);
        fclose(f);
    }
    {
        test::LogCapture log;
        ASSERT_EQ(runWithoutData(bundle), 0);
        EXPECT_TRUE(log.contains("saw [none]"));
        EXPECT_TRUE(log.contains(home.cairn() + " holds data an earlier version shared between all bundles"));
        EXPECT_TRUE(log.contains("run with --data " + home.cairn()));
    }
    EXPECT_TRUE(exists(home.cairn() + "UserDefaults.plist"));
    {
        // The bundle has its folder now: no second notice.
        test::LogCapture log;
        ASSERT_EQ(runWithoutData(bundle), 0);
        EXPECT_FALSE(log.contains("earlier version"));
    }
    {
        test::LogCapture log;
        ASSERT_EQ(runWithoutData(bundle, home.cairn()), 0);
        EXPECT_TRUE(log.contains("saw [7]")) << "--data reaches the old folder's data";
    }
}

TEST(AppHelp, NamesEveryFlagItsDefaultAndTheSignals) {
    TempDataHome home;
    TempBundle bundle("", "org.example.catch");
    AppRunOptions options;
    std::string error;
    ASSERT_TRUE(parseAppArguments({"--bundle", bundle.dir(), "--help"}, options, error));
    EXPECT_TRUE(options.help);
    const std::string help = appHelp(options);
    for (const char* fragment : {"--bundle DIR",
                                 "default examples/demo",
                                 "--data DIR",
                                 "writable folder",
                                 "keychain item",
                                 "user defaults",
                                 "--size WxH",
                                 "default 640x1136",
                                 "--headless",
                                 "(the default)",
                                 "--window",
                                 "--frames N",
                                 "default 60 headless",
                                 "3 with --test",
                                 "--png FILE",
                                 "--test SCRIPT.lua",
                                 "unless --data names one",
                                 "--trace-startup",
                                 "--help, -h",
                                 "SIGUSR1",
                                 "SIGUSR2",
                                 "SIGTERM"}) {
        EXPECT_NE(help.find(fragment), std::string::npos) << fragment << "\n" << help;
    }
    EXPECT_NE(help.find("for this bundle " + home.cairn() + "org.example.catch/"), std::string::npos) << help;
    AppRunOptions given;
    ASSERT_TRUE(parseAppArguments({"-h", "--data", "/somewhere/else"}, given, error));
    EXPECT_NE(appHelp(given).find("given /somewhere/else"), std::string::npos);
}
