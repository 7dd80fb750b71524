// Scripts reaching the simple audio engine as "cc.SimpleAudioEngine" on the
// null backend: ids and sentinels, music state, the binding family's errors
// with the methods' names, and a stale instance after destroyInstance.
#include <gtest/gtest.h>

#include <string>

#include "AudioTestSupport.h"
#include "BindingsTestSupport.h"
#include "audio/simple/CDAudioManager.h"
#include "audio/simple/SimpleAudioEngine.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"

using namespace cairn;
namespace audiotest = cairn::test::audio;

namespace {

// Fixture that gives each test a fresh Lua state with the audio module registered, and shares its
// inputs through Lua globals. The scripts drive the engine, and run and eval hand back error texts
// or results as strings to compare.
class SimpleAudioScriptTest : public bindingstest::BindingsTest {
protected:
    void SetUp() override {
        audiotest::useNullBackend();
        BindingsTest::SetUp();
        // The module must be in the state before the chunk below can name cc.SimpleAudioEngine.
        register_simpleaudio_module(L);
        _tone = test::fixturePath("audio/tone1k_300ms.wav");
        // FIXTURE and E are globals, not locals, because every later run or eval is a separate
        // chunk.
        ASSERT_EQ(run("FIXTURE = '" + _tone + "'\nE = cc.SimpleAudioEngine:getInstance()"), "");
    }
    void TearDown() override {
        // The engine is a process-wide instance, so it is ended here, before the Lua state goes,
        // to keep volumes and playing sounds out of the next test.
        SimpleAudio::SimpleAudioEngine::end();
        CDAudioManager::resetForTesting();
        BindingsTest::TearDown();
    }
    std::string _tone;
};

}  // namespace

TEST_F(SimpleAudioScriptTest, EffectsAnswerSourceIdsOrTheSentinel) {
    // id stays global for the stop, pause and resume calls further down.
    EXPECT_EQ(eval("id = E:playEffect(FIXTURE)", "id ~= 267312043 and id ~= 267313068 and id > 0"), "true");
    // Five arguments is the longest form accepted; a sixth is refused in ErrorsNameTheMethods.
    EXPECT_EQ(eval("", "E:playEffect(FIXTURE, true, 1.5, -0.5, 0.5) ~= 267313068"), "true");
    EXPECT_EQ(eval("", "E:playEffect('no-such-effect.wav')"), "267312043");
    // Volumes are clamped to the range 0 to 1, so 2 reads back as 1.
    EXPECT_EQ(eval("E:setEffectsVolume(2)", "E:getEffectsVolume()"), "1");
    EXPECT_EQ(eval("", "E:stopEffect(id) == E and E:stopAllEffects() == E"), "true");
    // id was stopped by the line above, yet pausing and resuming it still returns the engine.
    EXPECT_EQ(eval("", "E:pauseEffect(id) == E and E:resumeEffect(id) == E and E:unloadEffect(FIXTURE) == E"), "true");
}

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
    // An explicit nil is accepted as the flag. The track stays loaded, which is why the rewind
    // below can start it again.
    EXPECT_EQ(eval("E:stopMusic(nil)", "E:isMusicPlaying()"), "false");
    EXPECT_EQ(eval("E:rewindMusic()", "E:isMusicPlaying()"), "true");
    EXPECT_EQ(eval("E:stopMusic(true)", "E:isMusicPlaying()"), "false");
}

TEST_F(SimpleAudioScriptTest, ErrorsNameTheMethods) {
    // Texts are compared whole, so trailing whitespace counts: instance methods end in a space and
    // newline, static ones in a newline and space. They carry the native names, so playMusic
    // reports playBackgroundMusic.
    struct Case {
        const char* code;
        const char* error;
    } cases[] = {
        {"E:playMusic('x', {})",
         "invalid arguments in function 'lua_cairn_simpleaudio_SimpleAudioEngine_playBackgroundMusic'"},
        {"E:playEffect(FIXTURE, false, 1, 0, 1, 9)",
         "cc.SimpleAudioEngine:playEffect has wrong number of arguments: 6, was expecting 1 \n"},
        {"E:playMusic()",
         "cc.SimpleAudioEngine:playBackgroundMusic has wrong number of arguments: 0, was expecting 1 \n"},
        {"E:stopMusic(false, 1)",
         "cc.SimpleAudioEngine:stopBackgroundMusic has wrong number of arguments: 2, was expecting 0 \n"},
        {"E:pauseEffect({})", "invalid arguments in function 'lua_cairn_simpleaudio_SimpleAudioEngine_pauseEffect'"},
        {"cc.SimpleAudioEngine:destroyInstance(1)",
         "cc.SimpleAudioEngine:end has wrong number of arguments: 1, was expecting 0\n "},
        {"cc.SimpleAudioEngine:getInstance(1)",
         "cc.SimpleAudioEngine:getInstance has wrong number of arguments: 1, was expecting 0\n "},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.code), c.error) << c.code;
    // end is a reserved word in Lua, so the method is exposed as destroyInstance. rawget looks in
    // the class table itself, bypassing metatables.
    EXPECT_EQ(eval("", "rawget(cc.SimpleAudioEngine, 'end')"), "nil");
    EXPECT_EQ(eval("", "type(cc.SimpleAudioEngine.destroyInstance)"), "function");
}

TEST_F(SimpleAudioScriptTest, AnInstanceKeptAcrossDestroyInstanceIsRefused) {
    ASSERT_EQ(run("E:playEffect(FIXTURE)"), "");
    EXPECT_EQ(eval("", "cc.SimpleAudioEngine:destroyInstance() == cc.SimpleAudioEngine"), "true");
    EXPECT_FALSE(SimpleAudio::SimpleAudioEngine::nativeEngineUsed());
    // E is still a Lua value here, but its native object is gone, so the call must come back as an
    // error text.
    const std::string stale = run("E:playEffect(FIXTURE)");
    EXPECT_NE(stale.find("invalid 'cobj'"), std::string::npos) << stale;
    EXPECT_NE(run("E:getEffectsVolume()").find("invalid 'cobj'"), std::string::npos);
    // The next instance works.
    EXPECT_EQ(eval("F = cc.SimpleAudioEngine:getInstance()", "F:getEffectsVolume()"), "0");
    // The fresh engine read 0 above; loading an effect is what brings the volume to 1.
    EXPECT_EQ(eval("F:preloadEffect(FIXTURE)", "F:getEffectsVolume()"), "1");
}
