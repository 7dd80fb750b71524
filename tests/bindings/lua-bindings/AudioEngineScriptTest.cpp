// Scripts playing sounds through module "ccexp", heard through openal-soft's
// wave backend (chosen before the process's first OpenAL call; CTest runs
// every case in a process of its own). The tone's test reads the file back,
// calling the script's step() once per pumped frame; the rest is in
// tests/bindings/lua-bindings/audio_engine.lua.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "AudioTestSupport.h"
#include "BindingsTestSupport.h"
#include "LuaScenario.h"
#include "audio/AudioEngine.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

using namespace cairn;
using cairn::experimental::AudioEngine;
namespace audiotest = cairn::test::audio;

namespace {

class AudioEngineScriptTest : public bindingstest::BindingsTest {
protected:
    void SetUp() override {
        _output = _temp.file("out.wav");
        audiotest::useWaveBackend(_temp.path(), _output);
        BindingsTest::SetUp();
        register_audioengine_module(L);
        _tone = test::fixturePath("audio/tone1k_300ms.wav");
        run("FIXTURE = '" + _tone + "'");
        // pumpUntil(fn): runs frames until fn() is true (true) or 10 s pass
        // (false); pumpFor(seconds): for what must not happen.
        test::setLuaPumpUntil(L, "pumpUntil",
                              [](const std::function<bool()>& done) { return audiotest::pumpUntil(done); });
        test::setLuaFunction(L, "pumpFor", [](lua_State* S) {
            audiotest::pumpFor(luaL_checknumber(S, 1));
            return 0;
        });
    }
    void TearDown() override {
        AudioEngine::end();
        AudioEngine::setEnabled(true);
        AudioEngine::setMaxAudioInstance(24);
        BindingsTest::TearDown();
    }
    // Calls the script's step() every frame until it answers true.
    bool pumpScript(double timeout = 10.0) {
        return audiotest::pumpUntil([this] { return eval("", "step()") == "true"; }, timeout);
    }
    int functionHandlers() { return test::luaHandlerFunctionCount(L); }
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

    test::TempDir _temp;
    std::string _output;
    std::string _tone;
};

CAIRN_LUA_SCENARIOS(AudioEngineScriptTest, "lua-bindings/audio_engine.lua");

TEST_F(AudioEngineScriptTest, APlayedToneReportsItsStatesFinishesOnceAndIsHeard) {
    const int handlersBefore = functionHandlers();
    run(R"(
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
    )");
    EXPECT_EQ(eval("", "id"), "0");
    ASSERT_TRUE(pumpScript());
    audiotest::pumpFor(0.2);
    EXPECT_EQ(eval("", "states[1] .. ',' .. states[2] .. ',' .. states[#states]"), "0,1,-1");
    EXPECT_EQ(eval("", "#calls"), "1");
    EXPECT_EQ(eval("", "table.concat(calls[1], '|')"), "second|0|" + _tone);
    // The replaced handler and the one that ran are both released.
    EXPECT_EQ(functionHandlers(), handlersBefore);

    const audiotest::PcmFile pcm = closeAndRead();
    const size_t start = audiotest::firstLoudFrame(pcm, 2000);
    ASSERT_LT(start + 8000, pcm.frames());
    EXPECT_GT(audiotest::tonePower(pcm, start + 1000, start + 9000, 1000.0), 0.1);
    EXPECT_LT(audiotest::tonePower(pcm, start + 1000, start + 9000, 1500.0), 0.01);
}

}  // namespace
