// The extension controls, scroll and table views from Lua, in
// tests/bindings/lua-bindings/extension_controls.lua.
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
        run("function spr(name) return cc.Sprite:create(name) end\n"
            "function feed(t, rows)\n"
            "  t:registerScriptHandler(function() return rows end, 8)\n"
            "  t:registerScriptHandler(function() return 10, 30 end, 6)\n"
            "  t:registerScriptHandler(function(tv, i)\n"
            "    local c = tv:dequeueCell() or cc.TableViewCell:new()\n"
            "    return c\n"
            "  end, 7)\n"
            "end\n"
            "size = {width = 100, height = 100}\n");
    }
    void TearDown() override {
        FileUtils::getInstance()->setSearchPaths(savedSearchPaths);
        BindingsTest::TearDown();
    }
    std::vector<std::string> savedSearchPaths;
};

CAIRN_LUA_SCENARIOS(ExtensionBindingsTest, "lua-bindings/extension_controls.lua");

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
