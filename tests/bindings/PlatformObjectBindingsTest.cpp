// The platform objects from Lua: the packed store on the fixture store made
// by tools/pack_resources.py, the application and device objects and the
// platform GL view.
#include <string>

#include "bindings/BindingsTestSupport.h"
#include "platform/Decrypt.h"
#include "platform/FileUtils.h"
#include "support/TestSupport.h"

namespace cairn {
namespace bindingstest {
namespace {

// Calls the platform singletons and a GL view from Lua and compares the results as text. The store
// and FileUtils are shared by the whole process, so SetUp destroys any existing store before it
// adds the fixture folder, and a test's first getInstance makes a new one with that folder on the
// search list. TearDown drops the store again and restores the saved paths.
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

TEST_F(PlatformObjectBindingsTest, PackedStoreFromScripts) {
    ASSERT_EQ(run("store = cc.Decrypt:getInstance()"), "");
    EXPECT_EQ(eval("", "tolua.type(store)"), "cc.Decrypt");
    EXPECT_EQ(eval("", "cc.Decrypt:getInstance() == store"), "true");
    // A plain name comes back with the packed prefix, a name that already has it is not prefixed
    // twice, and an unknown name gives an empty string.
    EXPECT_EQ(eval("", "store:getFileFullPath('plain.txt')"), "kwoDecrypt-plain.txt");
    EXPECT_EQ(eval("", "store:getFileFullPath('kwoDecrypt-plain.txt')"), "kwoDecrypt-plain.txt");
    EXPECT_EQ(eval("", "store:getFileFullPath('not/packed.txt')"), "");
    EXPECT_EQ(eval("", "cc.FileUtils:getInstance():fullPathForFilename('plain.txt')"), "kwoDecrypt-plain.txt");
    EXPECT_EQ(eval("", "store:isFileExist('ui/menu.plist')"), "true");
    EXPECT_EQ(eval("", "store:isFileExist('kwoDecrypt-ui/menu.plist')"), "true");
    // Sounds live only in their own index.
    EXPECT_EQ(eval("", "store:isFileExist('click.mp3')"), "false");
    EXPECT_EQ(eval("", "store:isFileExist('nothing')"), "false");

    // A destroyed store's userdata is refused; the next one is a new object.
    ASSERT_EQ(run("cc.Decrypt:destroyInstance()"), "");
    // Only asks for some error, without fixing its text. The global store still refers to the
    // destroyed object, so the next line fetches a new one.
    EXPECT_NE(run("store:isFileExist('plain.txt')"), "");
    EXPECT_EQ(eval("", "cc.Decrypt:getInstance():isFileExist('plain.txt')"), "true");
}

TEST_F(PlatformObjectBindingsTest, OutMp3FileWritesBelowTheWritableFolder) {
    test::TempDir writable;
    const std::string old = FileUtils::getInstance()->getWritablePath();
    // Sends the extracted files to a temporary folder. The checks below are EXPECTs, which do not
    // leave the test when they fail, so the old path is always put back at the end.
    FileUtils::getInstance()->setWritablePath(writable.path());
    EXPECT_EQ(eval("", "cc.Decrypt:getInstance():outMp3File() == cc.Decrypt:getInstance()"), "true");
    EXPECT_EQ(FileUtils::getInstance()->getStringFromFile(writable.path() + "sfx/click.mp3"), "ID3 not really audio");
    FileUtils::getInstance()->setWritablePath(old);
}

TEST_F(PlatformObjectBindingsTest, ApplicationDeviceAndView) {
    // No application object runs in this test program.
    EXPECT_EQ(eval("", "cc.Application:getInstance()"), "nil");
    // The density depends on the machine, so it only has to be positive and the same on each call.
    EXPECT_EQ(eval("", "cc.Device:getDPI() == cc.Device:getDPI() and cc.Device:getDPI() > 0"), "true");
    EXPECT_EQ(eval("", "cc.Device:vibrate(0.5) == cc.Device"), "true");
    EXPECT_EQ(eval("", "cc.Device:setKeepScreenOn(true) == cc.Device"), "true");
    // rawget bypasses metatables, so this looks for new in cc.Device's own table only.
    EXPECT_EQ(eval("", "rawget(cc.Device, 'new')"), "nil");

    ASSERT_EQ(run("v = cc.GLViewImpl:createWithRect('v', {x = 0, y = 0, width = 32, height = 16})"), "");
    EXPECT_EQ(eval("", "tolua.type(v)"), "cc.GLViewImpl");
    EXPECT_EQ(eval("", "v:getFrameZoomFactor()"), "1");
    EXPECT_EQ(eval("", "v:getFrameSize().width > 0"), "true");
    // Two arguments with a wrong type give "invalid arguments"; the single argument below fails on
    // the count instead.
    EXPECT_EQ(run("cc.GLViewImpl:createWithRect('v', 5)"),
              "invalid arguments in function 'lua_cairn_GLViewImpl_createWithRect'");
    EXPECT_NE(run("cc.GLViewImpl:createWithRect('v')").find("was expecting 2"), std::string::npos);
}

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
