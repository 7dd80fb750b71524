// Scripts reaching the simple audio engine as "cc.SimpleAudioEngine" on the
// null backend: a stale instance after destroyInstance; the rest is in
// tests/bindings/lua-bindings/simple_audio.lua.
#include <gtest/gtest.h>

#include <string>

#include "AudioTestSupport.h"
#include "BindingsTestSupport.h"
#include "LuaScenario.h"
#include "audio/simple/CDAudioManager.h"
#include "audio/simple/SimpleAudioEngine.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"

using namespace cairn;
namespace audiotest = cairn::test::audio;

namespace {

// Runs each script against a silent engine: the null backend is chosen before the Lua state and
// module are set up, and scripts find the tone's path in FIXTURE and the engine in E. Because
// pumpFor lets audio time pass from inside a script, it can wait for a sound. TearDown ends the
// engine and resets the audio manager while the Lua state still exists, so no test inherits
// another's engine.
class SimpleAudioScriptTest : public bindingstest::BindingsTest {
protected:
    void SetUp() override {
        audiotest::useNullBackend();
        BindingsTest::SetUp();
        register_simpleaudio_module(L);
        _tone = test::fixturePath("audio/tone1k_300ms.wav");
        run("FIXTURE = '" + _tone + "'\nE = cc.SimpleAudioEngine:getInstance()");
        test::setLuaFunction(L, "pumpFor", [](lua_State* S) {
            audiotest::pumpFor(luaL_checknumber(S, 1));
            return 0;
        });
    }
    void TearDown() override {
        SimpleAudio::SimpleAudioEngine::end();
        CDAudioManager::resetForTesting();
        BindingsTest::TearDown();
    }
    std::string _tone;
};

CAIRN_LUA_SCENARIOS(SimpleAudioScriptTest, "lua-bindings/simple_audio.lua");

}  // namespace

TEST_F(SimpleAudioScriptTest, AnInstanceKeptAcrossDestroyInstanceIsRefused) {
    run("E:playEffect(FIXTURE)");
    EXPECT_EQ(eval("", "cc.SimpleAudioEngine:destroyInstance() == cc.SimpleAudioEngine"), "true");
    // This has to be asked before F is made below, since getInstance brings an engine back.
    EXPECT_FALSE(SimpleAudio::SimpleAudioEngine::nativeEngineUsed());
    const std::string stale = errorOf("E:playEffect(FIXTURE)");
    EXPECT_NE(stale.find("invalid 'cobj'"), std::string::npos) << stale;
    EXPECT_NE(errorOf("E:getEffectsVolume()").find("invalid 'cobj'"), std::string::npos);
    // The next instance works.
    EXPECT_EQ(eval("F = cc.SimpleAudioEngine:getInstance()", "F:getEffectsVolume()"), "0");
    // The volume reads 0 on the new instance and 1 after a preload.
    EXPECT_EQ(eval("F:preloadEffect(FIXTURE)", "F:getEffectsVolume()"), "1");
}
