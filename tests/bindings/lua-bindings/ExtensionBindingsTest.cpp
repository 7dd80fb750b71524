// The extension classes from Lua across a drain of the pool: destroyed
// receivers, replaced user objects and a listener's handler. The other
// checks of controls, scroll and table views and the hot-update managers are
// in tests/bindings/lua-bindings/extension_controls.lua.
#include <vector>

#include "LuaScenario.h"
#include "BindingsTestSupport.h"
#include "files/FileUtils.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"
#include "TestSupport.h"

namespace cairn {
namespace bindingstest {
namespace {

class ExtensionBindingsTest : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        register_ui_module(L);
        register_extension_module(L);
        FileUtils* files = FileUtils::getInstance();
        savedSearchPaths = files->getSearchPaths();
        files->addSearchPath(test::fixturePath("controls") + "/", true);
        // Sprites of the fixtures, and a table view fed by Lua: 20 rows of
        // 10 x 30 in a 100 x 100 view.
        ASSERT_EQ(run("function spr(name) return cc.Sprite:create(name) end\n"
                      "function feed(t, rows)\n"
                      "  t:registerScriptHandler(function() return rows end, 8)\n"
                      "  t:registerScriptHandler(function() return 10, 30 end, 6)\n"
                      "  t:registerScriptHandler(function(tv, i)\n"
                      "    local c = tv:dequeueCell() or cc.TableViewCell:new()\n"
                      "    return c\n"
                      "  end, 7)\n"
                      "end\n"
                      "size = {width = 100, height = 100}\n"),
                  "");
    }
    void TearDown() override {
        FileUtils::getInstance()->setSearchPaths(savedSearchPaths);
        BindingsTest::TearDown();
    }
    void drain() { PoolManager::getInstance()->getCurrentPool()->clear(); }

    std::vector<std::string> savedSearchPaths;
};

CAIRN_LUA_SCENARIOS(ExtensionBindingsTest, "lua-bindings/extension_controls.lua");

TEST_F(ExtensionBindingsTest, DestroyedObjectsAreRefusedAsReceivers) {
    ASSERT_EQ(run("c = cc.Control:create() t = cc.TableView:create(size)"), "");
    drain();
    EXPECT_EQ(run("c:setEnabled(true)"), "invalid 'cobj' in function 'lua_cairn_extension_Control_setEnabled'");
    EXPECT_EQ(run("c:registerControlEventHandler(print, 1)"),
              "invalid 'cobj' in function 'lua_cairn_extension_Control_registerControlEventHandler'");
    EXPECT_EQ(run("t:setDataSource()"), "invalid 'cobj' in function 'lua_cairn_extension_TableView_setDataSource'");
    EXPECT_EQ(run("cc.TableView.setDelegate(cc.Sprite:create())"),
              "invalid 'self' in function 'lua_cairn_extension_TableView_setDelegate': expected cc.TableView, got "
              "cc.Sprite");
}

// The forwarders live in the view's user object: replacing it from Lua
// takes them off the view before they go.
TEST_F(ExtensionBindingsTest, ReplacedUserObjectsTakeTheForwardersAlong) {
    ASSERT_EQ(run("t = cc.TableView:create(size) t:retain() t:setDelegate() feed(t, 20)\n"
                  "t:registerScriptHandler(function() scrolled = true end, 0)\n"
                  "t:setUserObject(nil)\n"
                  "v = cc.ScrollView:create(size) v:retain() v:setDelegate()\n"
                  "v:registerScriptHandler(function() scrolled = true end, 0)\n"
                  "v:setUserObject(cc.Node:create())\n"
                  "k = cc.TableView:create(size) k:retain() k:setUserObject(k:getUserObject())\n"
                  "feed(k, 20)\n"),
              "");
    drain();
    EXPECT_EQ(
        eval("scrolled = false t:reloadData() t:setContentOffset({x = 0, y = 5}) v:setContentOffset({x = 3, y = 0})",
             "tostring(scrolled) .. ' ' .. t:getContainer():getChildrenCount()"),
        "false 0");
    // Setting the same user object again keeps what it holds.
    EXPECT_EQ(eval("k:reloadData()", "k:getContainer():getChildrenCount()"), "11");
    EXPECT_EQ(run("t:release() v:release() k:release()"), "");
}

// The listener's Lua function lives as long as the listener.
TEST_F(ExtensionBindingsTest, ListenerHandlerGoesWithTheListener) {
    ASSERT_EQ(run("seen = setmetatable({}, {__mode = 'k'})\n"
                  "m = cc.AssetsManagerEx:new('m.manifest', 'x/') m:retain()\n"
                  "local f = function() end seen[f] = true\n"
                  "l = cc.EventListenerAssetsManagerEx:create(m, f) l:retain()\n"),
              "");
    EXPECT_EQ(eval("collectgarbage() collectgarbage()", "next(seen) ~= nil"), "true");
    ASSERT_EQ(run("l:release() l = nil m:release()"), "");
    drain();
    EXPECT_EQ(eval("collectgarbage() collectgarbage()", "next(seen) == nil"), "true");
}

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
