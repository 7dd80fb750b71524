// Scripts reaching the simple audio engine as "cc.SimpleAudioEngine" on the
// null backend: music state over pumped time and a stale instance after
// destroyInstance. Ids, sentinels and the errors with the methods' names are
// in tests/bindings/lua-bindings/simple_audio.lua.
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

class SimpleAudioScriptTest : public bindingstest::BindingsTest {
protected:
    void SetUp() override {
        audiotest::useNullBackend();
        BindingsTest::SetUp();
        register_simpleaudio_module(L);
        _tone = test::fixturePath("audio/tone1k_300ms.wav");
        ASSERT_EQ(run("FIXTURE = '" + _tone + "'\nE = cc.SimpleAudioEngine:getInstance()"), "");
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

TEST_F(SimpleAudioScriptTest, MusicLoopsWhenAskedAndReportsItsState) {
    EXPECT_EQ(eval("", "E:isMusicPlaying()"), "false");
    EXPECT_EQ(eval("E:playMusic(FIXTURE, true)", "E:isMusicPlaying()"), "true");
    EXPECT_EQ(eval("", "E:willPlayMusic()"), "true");
    audiotest::pumpFor(0.5);
    // The track is 0.3 s long: only a loop keeps it going.
    EXPECT_EQ(eval("", "E:isMusicPlaying()"), "true");
    EXPECT_EQ(eval("E:pauseMusic()", "E:isMusicPlaying()"), "false");
    EXPECT_EQ(eval("E:resumeMusic()", "E:isMusicPlaying()"), "true");
    EXPECT_EQ(eval("E:setMusicVolume(-1)", "E:getMusicVolume()"), "0");
    EXPECT_EQ(eval("E:stopMusic(nil)", "E:isMusicPlaying()"), "false");
    EXPECT_EQ(eval("E:rewindMusic()", "E:isMusicPlaying()"), "true");
    EXPECT_EQ(eval("E:stopMusic(true)", "E:isMusicPlaying()"), "false");
}

TEST_F(SimpleAudioScriptTest, AnInstanceKeptAcrossDestroyInstanceIsRefused) {
    ASSERT_EQ(run("E:playEffect(FIXTURE)"), "");
    EXPECT_EQ(eval("", "cc.SimpleAudioEngine:destroyInstance() == cc.SimpleAudioEngine"), "true");
    EXPECT_FALSE(SimpleAudio::SimpleAudioEngine::nativeEngineUsed());
    const std::string stale = run("E:playEffect(FIXTURE)");
    EXPECT_NE(stale.find("invalid 'cobj'"), std::string::npos) << stale;
    EXPECT_NE(run("E:getEffectsVolume()").find("invalid 'cobj'"), std::string::npos);
    // The next instance works.
    EXPECT_EQ(eval("F = cc.SimpleAudioEngine:getInstance()", "F:getEffectsVolume()"), "0");
    EXPECT_EQ(eval("F:preloadEffect(FIXTURE)", "F:getEffectsVolume()"), "1");
}
