// The audio component over the shared simple audio engine: what start and
// stop play and stop, the file and loop that preloading sets, and the
// silence when the owner leaves the scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/simple/SimpleAudioEngine.h"
#include "editor-support/studio/ComAudio.h"

using namespace cairn;

namespace {

// Each override writes its call as one line of text into a shared list, so a test compares
// arguments and order together and no sound is played.
class ComAudioRecorder : public SimpleAudio::SimpleAudioEngine {
public:
    unsigned int playEffect(const char* path, bool loop, float pitch, float pan, float gain) override {
        calls.push_back("play " + std::string(path) + (loop ? " loop " : " once ") + std::to_string(pitch) + " " +
                        std::to_string(pan) + " " + std::to_string(gain));
        // The id goes up before it is returned, so the first effect gets 41 and the second 42.
        return ++lastId;
    }
    void stopEffect(unsigned int id) override { calls.push_back("stop " + std::to_string(id)); }
    void stopAllEffects() override { calls.push_back("stop all"); }
    void stopBackgroundMusic(bool release) override { calls.push_back(release ? "music off, released" : "music off"); }
    void preloadEffect(const char* path) override { calls.push_back("preload " + std::string(path)); }
    std::vector<std::string> calls;
    unsigned int lastId = 40;
};

class ComAudioTest : public ::testing::Test {
protected:
    // The recorder takes the place of the shared engine and the old one is kept. TearDown must put
    // it back, since the recorder dies with the fixture and the shared pointer would outlast it.
    void SetUp() override { previous = SimpleAudio::SimpleAudioEngine::replaceInstanceForTesting(&engine); }
    void TearDown() override { SimpleAudio::SimpleAudioEngine::replaceInstanceForTesting(previous); }
    ComAudioRecorder engine;
    SimpleAudio::SimpleAudioEngine* previous = nullptr;
};

TEST_F(ComAudioTest, StopEndsExactlyTheEffectStartBegan) {
    studio::ComAudio* audio = studio::ComAudio::create();
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->getName(), "CCComAudio");
    audio->setFile("beep.wav");
    audio->setLoop(true);
    audio->start();
    audio->playEffect("other.wav");
    audio->stop();
    // start drew id 41 and other.wav drew 42, so "stop 41" shows that stop uses the id kept from
    // start and not the latest one.
    const std::vector<std::string> want = {"play beep.wav loop 1.000000 0.000000 1.000000",
                                           "play other.wav once 1.000000 0.000000 1.000000", "stop 41"};
    EXPECT_EQ(engine.calls, want);
}

TEST_F(ComAudioTest, PreloadingSetsTheFileAndClearsTheLoopAndLeavingSilences) {
    studio::ComAudio* audio = studio::ComAudio::create();
    // Set to true first, so the false below has to come from preloading.
    audio->setLoop(true);
    audio->preloadEffect("chime.wav");
    EXPECT_STREQ(audio->getFile(), "chime.wav");
    EXPECT_FALSE(audio->isLoop());
    audio->setFile(nullptr);
    EXPECT_STREQ(audio->getFile(), "");
    // Drops the preload entry, so the list below holds just what the two leaving calls send.
    engine.calls.clear();
    audio->onExit();
    audio->onRemove();
    const std::vector<std::string> want = {"music off, released", "stop all", "music off, released", "stop all"};
    EXPECT_EQ(engine.calls, want);
}

}  // namespace
