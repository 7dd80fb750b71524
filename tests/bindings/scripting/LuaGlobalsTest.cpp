// The game's Lua globals, the seeded generator behind them and the
// analytics no-op classes.
#include <string>

#include "LuaScenario.h"
#include "LuaTestSupport.h"
#include "TestSupport.h"
#include "files/Decrypt.h"
#include "files/FileUtils.h"
#include "platform/Bundle.h"
#include "scripting/lua-bindings/manual/GameGlobalsNatives.h"
#include "scripting/lua-bindings/manual/LuaValue.h"
#include "scripting/lua-bindings/manual/SeedRandom.h"
#include "scripting/lua-bindings/manual/lua_game_globals.h"

namespace cairn {
namespace luatest {
namespace {

// Pins the exact numbers, since a changed generator would give scripts other results for the same
// seed.
TEST(SeedRandomTest, PublishedSequence) {
    SeedRandom* r = SeedRandom::getInstance(1);
    ASSERT_NE(r, nullptr);
    // Number 3 has no instance and gives null, and asking twice for 1 gives the same object.
    EXPECT_EQ(SeedRandom::getInstance(3), nullptr);
    EXPECT_EQ(SeedRandom::getInstance(1), r);
    r->seed(1);
    EXPECT_EQ(r->next(), 1607219994u);
    EXPECT_EQ(r->next(), 490016870u);
    EXPECT_EQ(r->next(), 1932066980u);
    r->seed(1);
    // The results fit the raw numbers above scaled by 2^31: 1607219994 / 2^31 is about 0.748,
    // which times 100 and cut to a whole number gives 74.
    EXPECT_EQ(r->random(0, 100), 74);
    EXPECT_EQ(r->random(0, 100), 22);
    EXPECT_EQ(r->random(0, 100), 89);
    EXPECT_EQ(r->random(5, 5), 5);

    // Seeds of 1 or less start alike.
    for (int s : {0, -5}) {
        r->seed(s);
        EXPECT_EQ(r->next(), 1607219994u) << s;
    }
    // The second instance keeps its own state.
    SeedRandom* r2 = SeedRandom::getInstance(2);
    r->seed(9);
    r2->seed(9);
    uint32_t a = r->next();
    // With shared state r2 would now return the third number of the sequence, not the first.
    r->next();
    EXPECT_EQ(r2->next(), a);
}

// Points the bundle and app data at two temporary directories, so scripts read only what a test
// puts there, and hands the bundle's path to Lua as the global bundle.
class LuaGlobalsTest : public LuaEngineTest {
protected:
    void SetUp() override {
        // Both singletons go before the paths change, so the next use builds them anew instead of
        // keeping the last test's directories.
        Decrypt::destroyInstance();
        FileUtils::destroyInstance();
        os::Bundle::setMainBundlePath(bundle.path());
        os::setAppDataDirectory(data.path());
        LuaEngineTest::SetUp();
        register_game_lua_globals(L);
        lua_pushstring(L, bundle.path().c_str());
        lua_setglobal(L, "bundle");
    }
    void TearDown() override {
        // Takes out natives a test installed, so the next test starts from the built-in answers.
        GameGlobalsNatives::set(nullptr);
        LuaEngineTest::TearDown();
        Decrypt::destroyInstance();
        FileUtils::destroyInstance();
    }
    test::TempDir bundle;
    test::TempDir data;
};

// Reading files and the seeded streams as scripts do:
// tests/bindings/scripting/game_globals.lua.
CAIRN_LUA_SCENARIOS(LuaGlobalsTest, "scripting/game_globals.lua");

// Answers with fixed values and notes the URL it is asked to open; whatever it does not override
// keeps the base class's answer.
struct RecordingNatives : GameGlobalsNatives {
    std::string opened;
    std::string getMachineCode() override { return "device-1"; }
    int getBatteryLevel() override { return 57; }
    std::string getBundleID() override { return "com.example.game"; }
    void openDownloadUrl(const std::string& url) override { opened = url; }
};

TEST_F(LuaGlobalsTest, DeviceGlobalsAskTheInstalledNatives) {
    // No natives are installed yet, so these are the fallback answers, among them an empty bundle
    // id.
    run("lang = getCurrentLanguage(); signal = GetSignalLevel(); phone = getPhoneName(); bid = getBundleID()");
    EXPECT_EQ(globalString("lang"), "en_CN");
    EXPECT_EQ(globalNumber("signal"), 3);
    EXPECT_EQ(globalString("phone"), "unknown");
    EXPECT_EQ(globalString("bid"), "");

    auto* natives = new RecordingNatives();
    GameGlobalsNatives::set(natives);
    // The URL is the second argument; the version before it does not reach openDownloadUrl.
    run("code = getMachineCode(); battery = GetBatteryLevel(); bid = getBundleID()"
        "; LC_download_newversion('v2', 'https://example.com/app')");
    EXPECT_EQ(globalString("code"), "device-1");
    EXPECT_EQ(globalNumber("battery"), 57);
    EXPECT_EQ(globalString("bid"), "com.example.game");
    EXPECT_EQ(natives->opened, "https://example.com/app");
    // Leaving out the URL raises a Lua error, which pcall turns into false.
    run("ok = pcall(LC_download_newversion, 'v2')");
    lua_getglobal(L, "ok");
    EXPECT_FALSE(lua_toboolean(L, -1)) << "without a URL nothing is opened";
    lua_settop(L, 0);
}

TEST_F(LuaGlobalsTest, AnalyticsClassesAcceptAnythingAndDoNothing) {
    // A call with a colon passes the class table and gets it back, so calls can be chained; with a
    // dot and no argument nothing is returned, and select counts 0.
    run("self = TalkingDataGA:getDeviceId(); none = select('#', TalkingDataGA.getDeviceId())"
        "; TDGAItem.onPurchase('sword', 2); TDGAVirtualCurrency.onReward(5, 'quest'); TalkingDataGA.onStart('a', 'b')");
    lua_getglobal(L, "self");
    lua_getglobal(L, "TalkingDataGA");
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    lua_settop(L, 0);
    EXPECT_EQ(globalNumber("none"), 0);
    EXPECT_EQ(g_typeCast["TDGAItem"], "TDGAItem");
}

TEST(LuaValueTest, CopiesAreDeepAndObjectsRetained) {
    AutoreleasePool pool;
    auto* object = new TestOther();
    {
        LuaValueDict dict;
        // The count goes from 1 to 2 here because the temporary gives its reference back. The
        // copied dictionary adds a third, and leaving the block drops both.
        dict["o"] = LuaValue::ccobjectValue(object, "cc.Other");
        EXPECT_EQ(object->getReferenceCount(), 2u);
        LuaValueDict copy = dict;
        EXPECT_EQ(object->getReferenceCount(), 3u);
        EXPECT_EQ(copy["o"].getObjectTypename(), "cc.Other");
    }
    EXPECT_EQ(object->getReferenceCount(), 1u);
    object->release();

    EXPECT_EQ(LuaValue::stringValue(static_cast<const char*>(nullptr)).stringValue(), "");
    LuaValue v = LuaValue::stringValue("text");
    LuaValueArray list{LuaValue::intValue(1), LuaValue::booleanValue(true)};
    v = LuaValue::arrayValue(list);
    EXPECT_EQ(v.getType(), LuaValueTypeArray);
    EXPECT_EQ(v.arrayValue().size(), 2u);
    // Assigning through a reference to itself would lose the array if the old value were freed
    // before the new one is read.
    const LuaValue& same = v;
    v = same;
    EXPECT_EQ(v.arrayValue().size(), 2u) << "self-assignment keeps the value";
}

}  // namespace
}  // namespace luatest
}  // namespace cairn
