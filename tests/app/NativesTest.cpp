// The natives behind the game's Lua globals and the keychain device id.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <fstream>

#include "AppDelegateNatives.h"
#include "KeychainItemWrapper.h"
#include "AppTestSupport.h"
#include "TestSupport.h"
#include "view/Application.h"
#include "platform/AppLifecycleTesting.h"
#include "platform/Bundle.h"
#include "platform/DeviceServicesTesting.h"
#include "platform/Keychain.h"
#include "platform/KeychainTesting.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"

using namespace cairn;

namespace {

// Sets an environment variable for the test's duration.
class ScopedEnv {
public:
    // The old value is copied before the variable is changed, because the pointer from getenv may
    // not stay valid after setenv. A null value removes the variable for the test's duration.
    ScopedEnv(const char* name, const char* value) : _name(name) {
        if (const char* old = std::getenv(name)) {
            _old = old;
            _had = true;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        // _had tells a variable that was set to an empty string from one that was not set, so each
        // is put back as it was.
        if (_had)
            setenv(_name.c_str(), _old.c_str(), 1);
        else
            unsetenv(_name.c_str());
    }

private:
    std::string _name, _old;
    bool _had = false;
};

// 8-4-4-4-12 upper-case hex digits, version 4, RFC variant.
bool isVersion4UUID(const std::string& s) {
    if (s.size() != 36) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // Comparing the two conditions catches a dash that is missing as well as one in the wrong
        // place.
        if (dash != (s[i] == '-')) return false;
        if (!dash && !std::isdigit(static_cast<unsigned char>(s[i])) && (s[i] < 'A' || s[i] > 'F')) return false;
    }
    // Index 14 opens the third group and holds the version. Index 19 opens the fourth, where 8, 9,
    // A and B are the digits whose top two bits are 10.
    return s[14] == '4' && std::string("89AB").find(s[19]) != std::string::npos;
}

// The caller builds the log before the call, so that it covers the launch. The app is destroyed on
// return, which makes each call a launch of its own. The prefix is 18 characters long, and an
// empty result means that the script printed no code.
std::string machineCodeFromLaunch(const apptest::TempBundle& bundle, test::LogCapture& log) {
    apptest::LaunchedApp app(bundle);
    for (const std::string& line : log.lines())
        if (line.compare(0, 18, "[LUA-print] code: ") == 0) return line.substr(18);
    return "";
}

}  // namespace

TEST(DeviceId, StaysTheSameAcrossLaunchesInAnOwnerOnlyFile) {
    apptest::TempBundle bundle("release_print('code: ' .. getMachineCode())", "org.cairn.keychain");
    test::LogCapture log1;
    const std::string first = machineCodeFromLaunch(bundle, log1);
    EXPECT_TRUE(isVersion4UUID(first)) << first;
    // Saving the new id says so in words, not as a bare number.
    EXPECT_TRUE(log1.contains("keychain: item \"UUID\" saved"));
    for (const std::string& line : log1.lines()) EXPECT_NE(line, "1");
    // The same bundle is launched again, so the id must come from the file that the first launch
    // left in its data folder.
    test::LogCapture log2;
    EXPECT_EQ(machineCodeFromLaunch(bundle, log2), first);
    // The id never reaches the log, and only the owner may read its file.
    for (const std::string& line : log2.lines()) {
        if (line.compare(0, 18, "[LUA-print] code: ") != 0) {
            EXPECT_EQ(line.find(first), std::string::npos) << line;
        }
    }
    struct stat st;
    ASSERT_EQ(stat(os::keychain::itemPath("org.cairn.keychain", "UUID").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((bundle.dataDir() + "Keychain").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(DeviceId, AnItemThatDoesNotUnarchiveIsReplacedWithANewId) {
    apptest::TempBundle bundle("release_print('code: ' .. getMachineCode())", "org.cairn.broken");
    // The data folder has to be set first, so that the damaged item lands in the store the launch
    // will read.
    os::setAppDataDirectory(bundle.dataDir());
    ASSERT_TRUE(os::keychain::add("org.cairn.broken", "UUID", "garbage that is no archive"));
    test::LogCapture log;
    const std::string id = machineCodeFromLaunch(bundle, log);
    EXPECT_EQ(id.size(), 36u);
    EXPECT_TRUE(log.contains("Unarchive of search data where UUID failed of"));
    std::string stored, object, reason;
    // Reading the item back shows that the new id was saved as a proper archive and not just
    // returned to the script.
    ASSERT_TRUE(os::keychain::find("org.cairn.broken", "UUID", stored));
    ASSERT_TRUE(KeychainItemWrapper::unarchive(stored, object, reason));
    EXPECT_EQ(object, id);
}

TEST(Natives, LanguageIsTheLocalesLanguageAndRegionOrEnCN) {
    // LC_ALL and LC_MESSAGES take precedence over LANG, so they are removed for the cases below to
    // have an effect.
    ScopedEnv all("LC_ALL", nullptr);
    ScopedEnv messages("LC_MESSAGES", nullptr);
    AppDelegateNatives natives;
    struct Case {
        const char* lang;
        const char* global;
        const char* code;
    };
    // An encoding or a modifier is cut off. "fr" has no region, so the full name falls back to
    // en_CN while the language code is still fr.
    const Case cases[] = {
        {"zh_CN.UTF-8", "zh_CN", "zh"}, {"pt_BR", "pt_BR", "pt"}, {"de_DE@euro", "de_DE", "de"},
        {"fr", "en_CN", "fr"},          {"C", "en_CN", "en"},     {"", "en_CN", "en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        ScopedEnv lang("LANG", c.lang);
        EXPECT_EQ(natives.getCurrentLanguage(), c.global);
        EXPECT_STREQ(Application::getInstance()->getCurrentLanguageCode(), c.code);
    }
    ScopedEnv lang("LANG", "ja_JP.UTF-8");
    EXPECT_EQ(Application::getInstance()->getCurrentLanguage(), LanguageType::JAPANESE);
}

TEST(Natives, ModelNamesComeFromTheMachineTable) {
    // The lookup is exact, case included: "iphone10,3" with a small p is unknown, as is a model
    // that is not in the table.
    const std::pair<const char*, const char*> cases[] = {
        {"iPhone10,6", "iPhone X"},     {"iPhone3,3", "iPhone 4"}, {"iPad2,5", "iPad Mini 1G"},
        {"x86_64", "iPhone Simulator"}, {"iPhone12,1", "unknown"}, {"iphone10,3", "unknown"},
    };
    for (const auto& c : cases) EXPECT_EQ(AppDelegateNatives::phoneNameForMachine(c.first), c.second) << c.first;
}

TEST(Natives, BatteryFromThePowerSupplyOrUnknown) {
    test::TempDir dir;
    AppDelegateNatives natives;
    AppDelegateNatives::setPowerSupplyDirectory(dir.path());
    EXPECT_EQ(natives.getBatteryLevel(), -100);  // no battery
    // The mains adapter has a folder too but no capacity file, and it must not be taken for the
    // battery.
    mkdir((dir.path() + "AC").c_str(), 0755);
    mkdir((dir.path() + "BAT0").c_str(), 0755);
    dir.write("BAT0/capacity", "57\n");
    EXPECT_EQ(natives.getBatteryLevel(), 57);
    dir.write("BAT0/capacity", "garbage");
    EXPECT_EQ(natives.getBatteryLevel(), -100);
    // The directory is static and outlives this test, while the temporary one does not, so the
    // system's path is put back.
    AppDelegateNatives::setPowerSupplyDirectory("/sys/class/power_supply/");
}

TEST(Natives, BundleValuesVibrationAndDownloadLinks) {
    apptest::TempBundle bundle("", "org.cairn.values");
    os::Bundle::setMainBundlePath(bundle.dir());
    AppDelegateNatives natives;
    EXPECT_EQ(natives.getBundleID(), "org.cairn.values");
    EXPECT_EQ(natives.getBuglyId(), "bugly-7");
    EXPECT_EQ(natives.getTdChannel(), "beta");
    EXPECT_EQ(natives.getTdId(), "");  // absent
    EXPECT_EQ(Application::getInstance()->getVersion(), "2.5.1");
    // Read from the file at every call.
    bundle.write("Info.plist", "<plist><dict><key>TdId</key><string>td-1</string></dict></plist>");
    // The new file has a TdId but no bundle identifier. A value kept from the earlier reads would
    // show up in either check.
    EXPECT_EQ(natives.getTdId(), "td-1");
    EXPECT_EQ(natives.getBundleID(), "");

    os::clearPlayedSystemSounds();
    natives.vibrate();
    EXPECT_EQ(os::playedSystemSounds(), std::vector<int>{4095});

    std::vector<std::string> opened;
    os::AppLifecycleTesting::setOpenURLHook([&opened](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    natives.openDownloadUrl("https://example.org/update");
    natives.openDownloadUrl("not a url");
    natives.openDownloadUrl("");
    // The hook saw one address, so the malformed text and the empty string were dropped before
    // anything was opened.
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/update"});
    // The hook refers to the local vector and has to be removed before that goes out of scope.
    os::AppLifecycleTesting::setOpenURLHook(nullptr);
}
