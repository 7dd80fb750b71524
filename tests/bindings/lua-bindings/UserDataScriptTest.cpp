// User defaults and the file utilities from Lua, each test in a data
// directory of its own; the scripts are in tests/bindings/lua-bindings/user_data.lua.
#include <string>
#include <vector>

#include "BindingsTestSupport.h"
#include "LuaScenario.h"
#include "TestSupport.h"
#include "core/UserDefault.h"
#include "files/FileUtils.h"
#include "platform/Bundle.h"

namespace cairn {
namespace bindingstest {
namespace {

class UserDataScriptTest : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        UserDefault::destroyInstance();
        os::setAppDataDirectory(_data.path());
        const std::string source = CAIRN_SOURCE_DIR;
        lua_pushstring(L, (source + "/tests/fixtures/").c_str());
        lua_setglobal(L, "fixtures");
        _searchPaths = FileUtils::getInstance()->getSearchPaths();
    }
    void TearDown() override {
        BindingsTest::TearDown();
        UserDefault::destroyInstance();
        FileUtils::getInstance()->setSearchPaths(_searchPaths);
        FileUtils::getInstance()->purgeCachedEntries();
    }

private:
    test::TempDir _data;
    std::vector<std::string> _searchPaths;
};

CAIRN_LUA_SCENARIOS(UserDataScriptTest, "lua-bindings/user_data.lua");

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
