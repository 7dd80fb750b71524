// The platform objects from Lua on the fixture store made by
// tools/pack_resources.py: the sound files it writes out; the other checks
// are in tests/bindings/lua-bindings/platform_objects.lua.
#include <string>

#include "LuaScenario.h"
#include "BindingsTestSupport.h"
#include "files/Decrypt.h"
#include "files/FileUtils.h"
#include "TestSupport.h"

namespace cairn {
namespace bindingstest {
namespace {

class PlatformObjectBindingsTest : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        _paths = FileUtils::getInstance()->getSearchPaths();
        Decrypt::destroyInstance();
        FileUtils::getInstance()->addSearchPath(test::fixturePath("files/store") + "/");
    }
    void TearDown() override {
        Decrypt::destroyInstance();
        FileUtils::getInstance()->setSearchPaths(_paths);
        BindingsTest::TearDown();
    }

private:
    std::vector<std::string> _paths;
};

CAIRN_LUA_SCENARIOS(PlatformObjectBindingsTest, "lua-bindings/platform_objects.lua");

TEST_F(PlatformObjectBindingsTest, OutMp3FileWritesBelowTheWritableFolder) {
    test::TempDir writable;
    const std::string old = FileUtils::getInstance()->getWritablePath();
    FileUtils::getInstance()->setWritablePath(writable.path());
    EXPECT_EQ(eval("", "cc.Decrypt:getInstance():outMp3File() == cc.Decrypt:getInstance()"), "true");
    EXPECT_EQ(FileUtils::getInstance()->getStringFromFile(writable.path() + "sfx/click.mp3"), "ID3 not really audio");
    FileUtils::getInstance()->setWritablePath(old);
}

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
