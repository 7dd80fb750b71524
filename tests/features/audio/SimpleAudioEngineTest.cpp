// The simple audio engine's front as its callers see it, on openal-soft's
// wave backend: nothing opens before a file is passed, volumes clamp,
// buffers map paths once and reuse freed ids, end starts everything afresh,
// and an effect is heard.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "AudioTestSupport.h"
#include "audio/simple/SimpleAudioEngine.h"
#include "audio/simple/SimpleAudioEngineNative.h"

using namespace cairn;
using namespace cairn::test::audio;
using cairn::test::fixturePath;
using Front = cairn::SimpleAudio::SimpleAudioEngine;

namespace {

// Sends openal-soft's output to a wave file in the temp directory before a test touches the front,
// so what was played can be read back. TearDown ends the front first and resets CDAudioManager
// next, both before the base fixture's own teardown, so a test starts without an engine left by
// the one before.
class SimpleAudioEngineTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        _output = _temp.file("out.wav");
        useWaveBackend(_temp.path(), _output);
        _tone = fixturePath("audio/tone1k_300ms.wav");
    }
    void TearDown() override {
        Front::end();
        CDAudioManager::resetForTesting();
        AudioTest::TearDown();
    }
    // Reaches past the front to the native engine's map of paths to ids. With false as second
    // argument, bufferForFile only looks: an unmapped path answers -1 even when its file exists.
    CDBufferManager* buffers() { return cairn::SimpleAudioEngine::sharedEngine()->bufferManager(); }
    // Gives the same tone under a path of its own, so a test can map several paths and delete one
    // without touching the fixture.
    std::string copyOf(const std::string& name) {
        const std::string path = _temp.file(name);
        std::filesystem::copy_file(_tone, path);
        return path;
    }
    std::string _output;
    std::string _tone;
};

bool played(unsigned int id) { return id != kCDSoundIdMuted && id != kCDSoundIdNoSource; }

}  // namespace

TEST_F(SimpleAudioEngineTest, BeforeAnyFileNothingOpensAndGettersAnswerNothing) {
    Front* e = Front::getInstance();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getEffectsVolume(), 0.0f);
    EXPECT_EQ(e->getBackgroundMusicVolume(), 0.0f);
    EXPECT_FALSE(e->isBackgroundMusicPlaying());
    EXPECT_FALSE(e->willPlayBackgroundMusic());
    // None of these calls passes a file to play or load, so they must leave the engine unbuilt.
    // The 0.5 is not remembered either: the getter answers 1.0 once the engine opens.
    e->setEffectsVolume(0.5f);
    e->stopBackgroundMusic();
    e->pauseAllEffects();
    e->resumeBackgroundMusic();
    e->unloadEffect(_tone.c_str());
    e->stopEffect(1);
    EXPECT_FALSE(Front::nativeEngineUsed());
    // The wave backend writes this file, so its absence shows that no device was opened.
    EXPECT_FALSE(std::filesystem::exists(_output));
    // The first file opens it all.
    e->preloadEffect(_tone.c_str());
    EXPECT_TRUE(Front::nativeEngineUsed());
    EXPECT_EQ(e->getEffectsVolume(), 1.0f);
    EXPECT_EQ(e->getBackgroundMusicVolume(), 1.0f);
}

TEST_F(SimpleAudioEngineTest, VolumesClampAndAMissingFileIsMuted) {
    Front* e = Front::getInstance();
    // The plays come before the volume checks because a volume set before any file was passed is
    // dropped.
    EXPECT_EQ(e->playEffect("no-such-effect.wav"), 267312043u);
    EXPECT_EQ(e->playEffect(nullptr), 267312043u);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        // NaN compares false with every number, so the way a clamp is written decides what it
        // becomes. The table pins it to 1.0, while 1.5 goes to 1.0 and -0.2 to 0.0.
        float given, stored;
    } cases[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {nan, 1.0f}, {0.25f, 0.25f}};
    for (const Case& c : cases) {
        e->setEffectsVolume(c.given);
        EXPECT_FLOAT_EQ(e->getEffectsVolume(), c.stored) << c.given;
        e->setBackgroundMusicVolume(c.given);
        EXPECT_FLOAT_EQ(e->getBackgroundMusicVolume(), c.stored) << c.given;
    }
}

TEST_F(SimpleAudioEngineTest, BuffersLoadOncePerPathAndFreedIdsAreReused) {
    Front* e = Front::getInstance();
    const std::string a = copyOf("a.wav");
    const std::string b = copyOf("b.wav");
    e->preloadEffect(a.c_str());
    EXPECT_EQ(buffers()->bufferForFile(a, false), 0);
    // A second preload answers the recorded id without reading the file.
    std::filesystem::remove(a);
    e->preloadEffect(a.c_str());
    EXPECT_EQ(buffers()->bufferForFile(a, false), 0);
    // The file is gone by now, so a real id here can only come from the samples loaded earlier.
    EXPECT_TRUE(played(cairn::SimpleAudioEngine::sharedEngine()->playEffect(a, false)));

    e->unloadEffect(a.c_str());
    EXPECT_EQ(buffers()->bufferForFile(a, false), -1);
    EXPECT_TRUE(played(e->playEffect(b.c_str())));
    // Unloading a freed id 0, and b takes it rather than 1.
    EXPECT_EQ(buffers()->bufferForFile(b, false), 0);
    // A file that fails gives its id back for the next one.
    EXPECT_EQ(e->playEffect(a.c_str()), kCDSoundIdMuted);
    // The failed play of a was offered id 1 while b held 0. Were that id not given back, c would
    // get 2.
    const std::string c = copyOf("c.wav");
    e->preloadEffect(c.c_str());
    EXPECT_EQ(buffers()->bufferForFile(c, false), 1);
}

TEST_F(SimpleAudioEngineTest, EndThenPlayEffectBuildsAFreshEngineAndLoadsAgain) {
    Front* e = Front::getInstance();
    const std::string a = copyOf("a.wav");
    const std::string b = copyOf("b.wav");
    e->preloadEffect(a.c_str());
    e->preloadEffect(b.c_str());
    EXPECT_EQ(buffers()->bufferForFile(b, false), 1);
    Front::end();
    EXPECT_FALSE(Front::nativeEngineUsed());
    EXPECT_EQ(Front::getInstance()->getEffectsVolume(), 0.0f);
    EXPECT_TRUE(played(Front::getInstance()->playEffect(b.c_str())));
    // b had id 1 before the end. A new map counts from 0 again and no longer knows a.
    EXPECT_EQ(buffers()->bufferForFile(b, false), 0);
    EXPECT_EQ(buffers()->bufferForFile(a, false), -1);
}

TEST_F(SimpleAudioEngineTest, ASecondNativeInstanceIsRefused) {
    // The shared instance has to exist first, or the allocation below would be the first one and
    // succeed.
    Front::getInstance()->preloadEffect(_tone.c_str());
    test::LogCapture log;
    EXPECT_EQ(cairn::SimpleAudioEngine::allocInstance(), nullptr);
    EXPECT_TRUE(log.contains("Assert failed: Attempted to allocate a second instance of a singleton."));
}

TEST_F(SimpleAudioEngineTest, AnEffectsToneIsInTheOutput) {
    const unsigned int id = Front::getInstance()->playEffect(_tone.c_str());
    EXPECT_TRUE(played(id));
    pumpFor(0.6);
    // The front ends before the file is read, since closing the device completes it.
    Front::end();
    PcmFile pcm;
    ASSERT_TRUE(readPcm(_output, pcm));
    const size_t start = firstLoudFrame(pcm, 2000);
    ASSERT_LT(start, pcm.frames());
    // At 44100 Hz, 12000 frames are about 0.27 s, which stays inside the 300 ms tone. The low
    // power at 440 Hz shows that the sound is the 1 kHz tone and not noise spread over the
    // spectrum.
    EXPECT_GT(tonePower(pcm, start, start + 12000, 1000.0), 0.1);
    EXPECT_LT(tonePower(pcm, start, start + 12000, 440.0), 0.01);
}
