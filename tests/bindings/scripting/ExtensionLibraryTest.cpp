// The extension library of the scripts: cc.Crypto, cc.Native, cc.Network,
// cc.HelperFunc and the preloaded modules. What a script alone can check is
// in tests/bindings/scripting/extension_library.lua; the tests here need a hand
// from C++ (files, dialogs, device and network stand-ins).
#include <zip.h>

#include <fstream>
#include <string>
#include <vector>

#include "LuaScenario.h"
#include "LuaTestSupport.h"
#include "TestSupport.h"
#include "files/FileUtils.h"
#include "platform/os/AppLifecycleTesting.h"
#include "platform/os/DeviceServicesTesting.h"
#include "platform/os/NativeDialogsTesting.h"
#include "platform/os/NetworkInfoTesting.h"
#include "script_libs/extensions/Native.h"
#include "scripting/lua-bindings/manual/GameGlobalsNatives.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"

namespace cairn {
namespace luatest {
namespace {

class ExtensionLibraryTest : public LuaEngineTest {
protected:
    void SetUp() override {
        LuaEngineTest::SetUp();
        register_extra_lua_extensions(L);
        setBytes("dir", dir.path());
        ASSERT_EQ(lua_gettop(L), 0);
    }
    void TearDown() override {
        NativeIOS::destroyInstance();
        os::setInterfaceAddressesOverride(std::nullopt);
        os::setReachabilityFlagsOverride(std::nullopt);
        os::AppLifecycleTesting::setOpenURLHook(nullptr);
        GameGlobalsNatives::set(nullptr);
        LuaEngineTest::TearDown();
    }

    // tostring of `expr` through the scenario support's harness; an error
    // fails the test as well as the comparison.
    std::string eval(const std::string& expr) {
        const std::string out = test::evalLua(L, "", expr);
        if (out.rfind("error: ", 0) == 0) ADD_FAILURE() << expr << ": " << out;
        return out;
    }
    // Sets global `name` to raw bytes.
    void setBytes(const char* name, const std::string& bytes) {
        lua_pushlstring(L, bytes.data(), bytes.size());
        lua_setglobal(L, name);
    }
    test::TempDir dir;
};

CAIRN_LUA_SCENARIOS(ExtensionLibraryTest, "scripting/extension_library.lua");

TEST_F(ExtensionLibraryTest, AlertButtonsAndTheListener) {
    run("cc.Native:createAlert('Title', 'Message', 'Cancel')"
        "first = cc.Native:addAlertButton('One'); second = cc.Native:addAlertButton()"
        "cc.Native:showAlert(function(e) got = e.action .. ':' .. e.buttonIndex end)");
    EXPECT_EQ(globalNumber("first"), 1);
    EXPECT_EQ(globalNumber("second"), 2);
    os::AlertView* alert = os::AlertView::visible();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Title");
    EXPECT_EQ(alert->message(), "Message");
    EXPECT_EQ(alert->buttonTitle(0), "Cancel");
    EXPECT_EQ(alert->buttonTitle(2), "Button");

    ASSERT_TRUE(os::NativeDialogsTesting::tapVisibleAlertButton(2));
    EXPECT_EQ(globalString("got"), "clicked:3");
    // The tapped alert is gone; a new one can be made.
    EXPECT_FALSE(NativeIOS::sharedInstance()->hasAlert());
    EXPECT_EQ(eval("cc.Native:addAlertButton('x')"), "0");

    run("cc.Native:createAlert(nil, nil, 'Cancel'); cc.Native:showAlert(function(e) got = e.buttonIndex end)");
    ASSERT_TRUE(os::NativeDialogsTesting::tapVisibleAlertButton(0));
    EXPECT_EQ(globalNumber("got"), 1);

    // No cancel title, no cancel button.
    run("cc.Native:createAlert('t', 'm'); only = cc.Native:addAlertButton('Only')");
    EXPECT_EQ(globalNumber("only"), 0);
    run("cc.Native:cancelAlert()");
    EXPECT_FALSE(NativeIOS::sharedInstance()->hasAlert());
}

TEST_F(ExtensionLibraryTest, AlertsThatDoNotExistDoNothing) {
    run("cc.Native:showAlert(function() called = true end)");
    EXPECT_EQ(os::AlertView::visible(), nullptr);
    EXPECT_FALSE(os::NativeDialogsTesting::tapVisibleAlertButton(0));
    run("cc.Native:cancelAlert()");

    // A second create keeps the first alert.
    run("cc.Native:createAlert('first', '', ''); cc.Native:createAlert('second', '', 'c'); cc.Native:showAlert(42)");
    ASSERT_NE(os::AlertView::visible(), nullptr);
    EXPECT_EQ(os::AlertView::visible()->title(), "first");
    // A listener that is not a function: the tap reaches nobody.
    run("cc.Native:addAlertButton('b')");
    EXPECT_TRUE(os::NativeDialogsTesting::tapVisibleAlertButton(0));
    EXPECT_EQ(globalString("called"), "<nil>");

    // A listener that cancels its own alert and opens the next keeps the
    // next one.
    run("cc.Native:createAlert('a', '', 'ok');"
        "cc.Native:showAlert(function() cc.Native:cancelAlert(); cc.Native:createAlert('b', '', 'ok') end)");
    ASSERT_TRUE(os::NativeDialogsTesting::tapVisibleAlertButton(0));
    EXPECT_TRUE(NativeIOS::sharedInstance()->hasAlert());

    run("cc.Native:showActivityIndicator(); cc.Native:showActivityIndicator()");
    EXPECT_TRUE(os::ActivityIndicator::isShown());
    run("cc.Native:hideActivityIndicator(); cc.Native:hideActivityIndicator()");
    EXPECT_FALSE(os::ActivityIndicator::isShown());
}

class ExtensionTestNatives : public GameGlobalsNatives {
public:
    std::string getMachineCode() override { return "device-42"; }
    std::string getPhoneName() override { return "Test Phone"; }
};

TEST_F(ExtensionLibraryTest, DeviceQueriesAndUrls) {
    GameGlobalsNatives::set(new ExtensionTestNatives());
    EXPECT_EQ(eval("cc.Native:getOpenUDID()"), "device-42");
    EXPECT_EQ(eval("cc.Native:getDeviceName()"), "Test Phone");
    EXPECT_EQ(eval("cc.Native:getInputText('t', 'm', 'v')"), "");
    std::vector<std::string> opened;
    os::AppLifecycleTesting::setOpenURLHook([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    run("cc.Native:openURL('https://example.org/a'); cc.Native:openURL(); cc.Native:openURL({})");
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/a"});
    os::clearPlayedSystemSounds();
    run("cc.Native:vibrate(); cc.Native:regsiterAccount('a', 'b'); cc.Native:regsiterColck(1, true)");
    EXPECT_EQ(os::playedSystemSounds(), std::vector<int>{4095});
}

TEST_F(ExtensionLibraryTest, NetworkStatusFromTheInterfaces) {
    struct Case {
        const char* name;
        std::vector<os::InterfaceAddress> interfaces;
        const char* status;
        const char* wifi;
        const char* internet;
    };
    const std::vector<Case> cases = {
        {"Wi-Fi", {os::makeInterfaceAddress("en0", "192.168.1.20")}, "1", "true", "true"},
        {"cellular", {os::makeInterfaceAddress("pdp_ip0", "10.20.30.40")}, "2", "false", "true"},
        {"none", {os::makeInterfaceAddress("lo0", "127.0.0.1")}, "0", "false", "false"},
    };
    for (const Case& c : cases) {
        os::setInterfaceAddressesOverride(c.interfaces);
        EXPECT_EQ(eval("cc.Network:getInternetConnectionStatus()"), c.status) << c.name;
        EXPECT_EQ(eval("cc.Network:isLocalWiFiAvailable()"), c.wifi) << c.name;
        EXPECT_EQ(eval("cc.Network:isInternetConnectionAvailable()"), c.internet) << c.name;
        EXPECT_EQ(eval("cc.Network:isHostNameReachable('example.org')"), c.internet) << c.name;
    }
    EXPECT_EQ(eval("cc.kCCNetworkStatusReachableViaWiFi .. cc.kCCNetworkStatusReachableViaWWAN .. "
                   "cc.kCCNetworkStatusNotReachable"),
              "120");
}

TEST_F(ExtensionLibraryTest, HelperFileDataAndScriptPackages) {
    ASSERT_TRUE(dir.write("blob.bin", std::string("a\0b", 3)));
    setBytes("blob", dir.file("blob.bin"));
    setBytes("missing", dir.file("none.bin"));
    EXPECT_EQ(eval("cc.HelperFunc:getFileData(blob)"), std::string("a\0b", 3));
    EXPECT_EQ(eval("cc.HelperFunc:getFileData(missing) == nil"), "true");
    EXPECT_EQ(eval("cc.HelperFunc:getFileData() == nil"), "true");

    const std::string zipPath = dir.file("scripts.zip");
    zipFile zf = zipOpen64(zipPath.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zf, nullptr);
    zip_fileinfo info = {};
    ASSERT_EQ(zipOpenNewFileInZip(zf, "pkg/mod.lua", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION),
              ZIP_OK);
    const std::string body = "return 'from zip'";
    zipWriteInFileInZip(zf, body.data(), static_cast<unsigned>(body.size()));
    zipCloseFileInZip(zf);
    ASSERT_EQ(zipClose(zf, nullptr), ZIP_OK);
    setBytes("zip", zipPath);
    run("results = select('#', cc.HelperFunc:loadScriptZIP(zip))");
    EXPECT_EQ(globalNumber("results"), 0);
    EXPECT_EQ(eval("require 'pkg.mod'"), "from zip");
}

}  // namespace
}  // namespace luatest
}  // namespace cairn
