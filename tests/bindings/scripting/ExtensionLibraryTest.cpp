// The extension library of the scripts: cc.Crypto, cc.Native, cc.Network,
// cc.HelperFunc and the preloaded modules. The scenarios are in
// tests/bindings/scripting/extension_library.lua, with the dialogs and the
// interface list in the fixture's hands; the tests here set native state up
// for the scripts (the device's natives, the URL hook, a zipped package).
#include <zip.h>

#include <limits>
#include <string>
#include <vector>

#include "LuaScenario.h"
#include "LuaTestSupport.h"
#include "TestSupport.h"
#include "files/FileUtils.h"
#include "platform/AppLifecycleTesting.h"
#include "platform/DeviceServicesTesting.h"
#include "platform/NativeDialogsTesting.h"
#include "platform/NetworkInfoTesting.h"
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
        handToScenarios();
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
    // The dialogs and the interfaces as a scenario sees and sets them:
    // visible_alert(), the alert on screen as {title =, message =, buttons =
    // {titles from index 0 on, in a list from 1}}, or nil;
    // tap_alert_button(index), a tap on a button of it, false when there is
    // none to tap; has_alert(), whether the library still holds an alert;
    // activity_shown(); use_interfaces({{name, address}, ...}), the
    // interface list the network checks see.
    void handToScenarios() {
        test::setLuaFunction(L, "visible_alert", [](lua_State* state) {
            os::AlertView* alert = os::AlertView::visible();
            if (!alert) {
                lua_pushnil(state);
                return 1;
            }
            lua_createtable(state, 0, 3);
            lua_pushstring(state, alert->title().c_str());
            lua_setfield(state, -2, "title");
            lua_pushstring(state, alert->message().c_str());
            lua_setfield(state, -2, "message");
            lua_createtable(state, alert->numberOfButtons(), 0);
            for (int i = 0; i < alert->numberOfButtons(); ++i) {
                lua_pushstring(state, alert->buttonTitle(i).c_str());
                lua_rawseti(state, -2, i + 1);
            }
            lua_setfield(state, -2, "buttons");
            return 1;
        });
        test::setLuaFunction(L, "tap_alert_button", [](lua_State* state) {
            const lua_Integer index = luaL_checkinteger(state, 1);
            lua_pushboolean(state, index >= 0 && index <= std::numeric_limits<int>::max() &&
                                       os::NativeDialogsTesting::tapVisibleAlertButton(static_cast<int>(index)));
            return 1;
        });
        test::setLuaFunction(L, "has_alert", [](lua_State* state) {
            lua_pushboolean(state, NativeIOS::sharedInstance()->hasAlert());
            return 1;
        });
        test::setLuaFunction(L, "activity_shown", [](lua_State* state) {
            lua_pushboolean(state, os::ActivityIndicator::isShown());
            return 1;
        });
        test::setLuaFunction(L, "use_interfaces", [](lua_State* state) {
            luaL_checktype(state, 1, LUA_TTABLE);
            std::vector<os::InterfaceAddress> list;
            for (int i = 1;; ++i) {
                lua_rawgeti(state, 1, i);
                if (lua_isnil(state, -1)) break;
                lua_rawgeti(state, -1, 1);
                lua_rawgeti(state, -2, 2);
                const char* name = lua_tostring(state, -2);
                const char* address = lua_tostring(state, -1);
                if (name && address) list.push_back(os::makeInterfaceAddress(name, address));
                lua_pop(state, 3);
            }
            os::setInterfaceAddressesOverride(list);
            return 0;
        });
    }
    // Sets global `name` to raw bytes.
    void setBytes(const char* name, const std::string& bytes) {
        lua_pushlstring(L, bytes.data(), bytes.size());
        lua_setglobal(L, name);
    }
    test::TempDir dir;
};

CAIRN_LUA_SCENARIOS(ExtensionLibraryTest, "scripting/extension_library.lua");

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
