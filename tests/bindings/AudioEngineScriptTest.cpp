// Scripts playing sounds through module "ccexp", heard through openal-soft's
// wave backend (chosen before the process's first OpenAL call; CTest runs
// every case in a process of its own). A script gets a step() function that
// the test calls once per pumped frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "AudioTestSupport.h"
#include "BindingsTestSupport.h"
#include "audio/AudioEngine.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

using namespace cairn;
using cairn::experimental::AudioEngine;
namespace audiotest = cairn::test::audio;

namespace {

// Each test runs Lua against ccexp.AudioEngine, leaves results in script globals and reads them
// back as text with eval(). SetUp points the sound output at a wave file in a temporary directory,
// registers the module and sets the global FIXTURE. Sounds only progress while frames are pumped,
// so tests wait either by polling the script's step() or for a fixed time. The first test also
// ends the engine and measures the recorded wave. The engine is static state shared by every test
// in a process, so TearDown ends it and puts its settings back.
class AudioEngineScriptTest : public bindingstest::BindingsTest {
protected:
    void SetUp() override {
        _output = _temp.file("out.wav");
        // Runs ahead of the base SetUp and the module registration, so that neither can open a
        // sound device first.
        audiotest::useWaveBackend(_temp.path(), _output);
        BindingsTest::SetUp();
        register_audioengine_module(L);
        _tone = test::fixturePath("audio/tone1k_300ms.wav");
        // A global rather than a local, because later chunks and step() are compiled separately
        // and must still see it. An empty answer from run() means that the chunk raised no error.
        ASSERT_EQ(run("FIXTURE = '" + _tone + "'"), "");
    }
    void TearDown() override {
        // The engine ends before the base class tears down, since finish callbacks set by scripts
        // refer to functions of the Lua state.
        AudioEngine::end();
        AudioEngine::setEnabled(true);
        AudioEngine::setMaxAudioInstance(24);
        BindingsTest::TearDown();
    }
    // Calls the script's step() every frame until it answers true.
    bool pumpScript(double timeout = 10.0) {
        // eval() answers text, so only a step() returning the boolean true, or text reading the
        // same, stops the pumping. Otherwise it goes on until the timeout and the caller's
        // ASSERT_TRUE fails.
        return audiotest::pumpUntil([this] { return eval("", "step()") == "true"; }, timeout);
    }
    // Counts the Lua functions that bindings currently hold a reference to, by walking the
    // registry table which maps reference ids to functions. Comparing two counts shows whether a
    // handler was released. The table must exist, as lua_next() needs one.
    int functionHandlers() {
        lua_pushstring(L, TOLUA_REFID_FUNCTION_MAPPING);
        lua_rawget(L, LUA_REGISTRYINDEX);
        int n = 0;
        lua_pushnil(L);
        while (lua_next(L, -2) != 0) {
            ++n;
            // Pops only the value, because lua_next() needs the key to find the next entry.
            lua_pop(L, 1);
        }
        // The last lua_next() has already removed its key, so only the table is left and the stack
        // ends as it began.
        lua_pop(L, 1);
        return n;
    }
    // Ends the engine first so that nothing is still writing the wave, then copies it out of the
    // temporary directory under the test's name and parses the copy. A failed copy or parse is
    // recorded but does not stop the test, so callers must check the frame count before they
    // measure.
    audiotest::PcmFile closeAndRead() {
        AudioEngine::end();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string kept = test::outputDir() + "audio-script-" + info->name() + ".wav";
        std::error_code error;
        std::filesystem::copy_file(_output, kept, std::filesystem::copy_options::overwrite_existing, error);
        EXPECT_FALSE(error) << error.message();
        audiotest::PcmFile pcm;
        EXPECT_TRUE(audiotest::readPcm(kept, pcm));
        return pcm;
    }

    // Destroyed with the fixture object, which is after TearDown has ended the engine, so the
    // directory outlives the recording.
    test::TempDir _temp;
    std::string _output;
    std::string _tone;
};

TEST_F(AudioEngineScriptTest, APlayedToneReportsItsStatesFinishesOnceAndIsHeard) {
    // Taken before the script runs, so the two callbacks it sets are measured against this
    // baseline.
    const int handlersBefore = functionHandlers();
    // step() appends a state only when it differs from the last one, which keeps the list short
    // however many frames pass. It samples the state before testing #calls, so the frame that sees
    // the callback also records the final state. The second setFinishCallback() for the same id
    // replaces the first.
    ASSERT_EQ(run(R"(
        local E = ccexp.AudioEngine
        id = E:play2d(FIXTURE)
        states = {E:getState(id)}
        calls = {}
        E:setFinishCallback(id, function(i, p) calls[#calls + 1] = {"first", i, p} end)
        E:setFinishCallback(id, function(i, p) calls[#calls + 1] = {"second", i, p} end)
        function step()
            local s = E:getState(id)
            if s ~= states[#states] then states[#states + 1] = s end
            return #calls > 0
        end
    )"),
              "");
    EXPECT_EQ(eval("", "id"), "0");
    ASSERT_TRUE(pumpScript());
    // Further frames give a wrongly repeated callback the chance to show up in #calls.
    audiotest::pumpFor(0.2);
    // 0 is read right after play2d(), 1 while the tone plays and -1 once it has finished.
    EXPECT_EQ(eval("", "states[1] .. ',' .. states[2] .. ',' .. states[#states]"), "0,1,-1");
    EXPECT_EQ(eval("", "#calls"), "1");
    EXPECT_EQ(eval("", "table.concat(calls[1], '|')"), "second|0|" + _tone);
    // The replaced handler and the one that ran are both released.
    EXPECT_EQ(functionHandlers(), handlersBefore);

    const audiotest::PcmFile pcm = closeAndRead();
    // Skips the silence recorded before the tone, so the measured window starts inside the sound.
    const size_t start = audiotest::firstLoudFrame(pcm, 2000);
    ASSERT_LT(start + 8000, pcm.frames());
    // Strong power at 1000 Hz with next to none at 1500 Hz tells the tone from noise or from
    // playback at a wrong speed.
    EXPECT_GT(audiotest::tonePower(pcm, start + 1000, start + 9000, 1000.0), 0.1);
    EXPECT_LT(audiotest::tonePower(pcm, start + 1000, start + 9000, 1500.0), 0.01);
}

// Callbacks run from inside the engine's own update: ending the engine or
// playing again from there must not pull the engine out from under it.
TEST_F(AudioEngineScriptTest, AFinishCallbackMayEndTheEngineOrPlayAgain) {
    // The callback ends the engine, plays, drops the cache and plays again, all inside one call.
    // step() waits for the global 'again', which stays nil until the callback has run.
    ASSERT_EQ(run(R"(
        local E = ccexp.AudioEngine
        calls = 0
        local a = E:play2d(FIXTURE)
        E:setFinishCallback(a, function(i)
            calls = calls + 1
            E:endToLua()
            again = E:play2d(FIXTURE)
            E:uncacheAll()
            again2 = E:play2d(FIXTURE)
        end)
        function step() return again ~= nil end
    )"),
              "");
    ASSERT_TRUE(pumpScript());
    audiotest::pumpFor(0.2);
    // A count of 1 shows that ending the engine inside the callback did not fire it a second time.
    EXPECT_EQ(eval("", "calls"), "1");
    EXPECT_EQ(eval("", "again >= 0 and again2 >= 0"), "true");
}

TEST_F(AudioEngineScriptTest, ProfilesFromLuaReadBackAndLimitPlays) {
    // The writes cover conversion and refusal: 1.9 is cut to 1 and the table given as a name is
    // dropped, leaving "fx". The setters are then fetched from the metatable, because a plain
    // assignment always passes exactly one value.
    ASSERT_EQ(run(R"(
        local E = ccexp.AudioEngine
        p = ccexp.AudioProfile:new()
        fresh = string.format("%q %d %g", p.name, p.maxInstances, p.minDelay)
        p.name = "fx"
        p.maxInstances = 1.9
        p.minDelay = 0.25
        p.name = {}
        -- A write with other than one value is ignored.
        local set = getmetatable(p)[".set"]
        set.name(p, "two", "values")
        set.maxInstances(p)
        first = E:play2d(FIXTURE, false, 0.5, p)
        second = E:play2d(FIXTURE, false, 0.5, p)
        p = nil
        collectgarbage()
    )"),
              "");
    EXPECT_EQ(eval("", "fresh"), "\"\" 0 0");
    EXPECT_EQ(eval("", "first"), "0");
    // The first sound is still playing and the profile allows one instance, so the second play is
    // refused with -1.
    EXPECT_EQ(eval("", "second"), "-1");
    // The name form comes first and takes numbers too: the id of a playing
    // instance is read as the name "0", which no profile has.
    EXPECT_EQ(eval("", "ccexp.AudioEngine:getProfile(first)"), "nil");
    // "fx", 1 and 0.25 joined give "fx10.25". The Lua profile was dropped and collected before
    // this, so the lookup does not depend on the script keeping its object.
    EXPECT_EQ(eval("local q = ccexp.AudioEngine:getProfile('fx')", "q.name .. q.maxInstances .. q.minDelay"),
              "fx10.25");
    EXPECT_EQ(eval("", "ccexp.AudioEngine:getProfile(3)"), "nil");
    EXPECT_EQ(eval("", "ccexp.AudioEngine:getProfile('0')"), "nil");
    EXPECT_EQ(eval("", "ccexp.AudioEngine:getState(999)"), "-1");
    // Unknown and negative ids answer the same -1 as a finished sound; neither raises an error.
    EXPECT_EQ(eval("", "ccexp.AudioEngine:getState(-5)"), "-1");
}

TEST_F(AudioEngineScriptTest, TheDefaultProfileStaysUsableAcrossEnd) {
    // The script keeps d across endToLua(), which returns the class table so that calls can be
    // chained.
    ASSERT_EQ(run(R"(
        local E = ccexp.AudioEngine
        d = E:getDefaultProfile()
        d.name = "all"
        d.maxInstances = 5
        d.minDelay = 1
        E:play2d(FIXTURE)
        assert(E:endToLua() == E)
    )"),
              "");
    // Ending the engine resets the profile's values, yet the old userdata still reads them.
    EXPECT_EQ(eval("", "string.format('%q %d %g', d.name, d.maxInstances, d.minDelay)"), "\"\" 0 0");
    EXPECT_EQ(eval("d.maxInstances = 2", "d.maxInstances"), "2");
    // Written through the old d and read through a fresh lookup, so both refer to the same
    // profile.
    EXPECT_EQ(eval("", "ccexp.AudioEngine:getDefaultProfile().maxInstances"), "2");
}

TEST_F(AudioEngineScriptTest, PreloadNeverReadsItsSecondArgument) {
    ASSERT_EQ(run(R"(
        local E = ccexp.AudioEngine
        got = {}
        assert(E:preload(FIXTURE, function(ok) got[#got + 1] = "found " .. tostring(ok) end) == E)
        assert(E:preload("no/such/file.wav", function(ok) got[#got + 1] = "missing " .. tostring(ok) end) == E)
        assert(E:preload(FIXTURE, 42) == E)
    )"),
              "");
    // Enough frames for a callback to arrive if preload had kept one; the list must still be empty
    // afterwards.
    audiotest::pumpFor(0.3);
    EXPECT_EQ(eval("", "#got"), "0");
    // The preload itself ran: the file plays from the cache.
    EXPECT_EQ(eval("", "ccexp.AudioEngine:play2d(FIXTURE) >= 0"), "true");
}

TEST_F(AudioEngineScriptTest, MisuseRaisesTheBindingErrors) {
    // Texts are compared to the letter, trailing spaces and newlines included. getProfile({})
    // reports 1 argument while expecting 1, because a table fits neither of its forms and the
    // count message is the fallback.
    const struct {
        const char* code;
        const char* error;
    } cases[] = {
        {"E:play2d()", "ccexp.AudioEngine:play2d has wrong number of arguments: 0, was expecting 1\n "},
        {"E:play2d('a', false, 1, nil, 5)",
         "ccexp.AudioEngine:play2d has wrong number of arguments: 5, was expecting 1\n "},
        {"E:setVolume(0, {})", "invalid arguments in function 'lua_cairn_audioengine_AudioEngine_setVolume'"},
        {"E:getProfile({})", "ccexp.AudioEngine:getProfile has wrong number of arguments: 1, was expecting 1"},
        {"E:getProfile()", "ccexp.AudioEngine:getProfile has wrong number of arguments: 0, was expecting 1"},
        {"E:preload()", "ccexp.AudioEngine:preload has wrong number of arguments: 0, was expecting 1"},
        {"E:setFinishCallback(0)",
         "ccexp.AudioEngine:setFinishCallback has wrong number of arguments: 1, was expecting 2\n "},
        {"E:setFinishCallback({}, print)",
         "invalid arguments in function 'lua_cairn_audioengine_AudioEngine_setFinishCallback'"},
        {"E['end']()", "attempt to call field 'end' (a nil value)"},
    };
    for (const auto& c : cases) {
        // Names the failing row, as all rows share the one EXPECT_EQ.
        SCOPED_TRACE(c.code);
        EXPECT_EQ(run(std::string("local E = ccexp.AudioEngine\n") + c.code), c.error);
    }
}

TEST_F(AudioEngineScriptTest, HostileArgumentsGiveEngineValues) {
    // Values no script should pass, such as NaN, 1e300 and unknown ids, must neither raise nor use
    // up an instance: after play2d(nil) answers -1, the next play still gets id 0. A failed assert
    // inside the chunk comes back as run()'s text.
    ASSERT_EQ(run(R"(
        local E = ccexp.AudioEngine
        local p = ccexp.AudioProfile:new()
        p.maxInstances = 0 / 0
        p.maxInstances = -1e300
        p.minDelay = 0 / 0
        assert(E:play2d(nil) == -1)
        local id = E:play2d(FIXTURE, true, 0 / 0, nil)
        assert(id == 0, 'play2d gave ' .. tostring(id))
        assert(E:setMaxAudioInstance(1e300) == false)
        assert(E:setCurrentTime(0 / 0, 0 / 0) == false)
        E:setFinishCallback(12345, function() error("never") end)
        E:setFinishCallback(0, "not a function")
        E:setVolume(0, 1e300)
        E:stopAll()
    )"),
              "");
}

}  // namespace
