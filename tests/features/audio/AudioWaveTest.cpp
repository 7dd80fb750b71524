// What the engine plays, as openal-soft's wave backend writes it: 16-bit
// stereo at 44100 Hz, mixed in real time. The backend is chosen before the
// process's first OpenAL call, and the file is complete once the device is
// closed (AudioEngine::end).
#include <AL/al.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "AudioTestSupport.h"
#include "audio/AudioEngine.h"
#include "audio/AudioEngineImpl.h"

using namespace cairn;
using namespace cairn::experimental;
using namespace cairn::test::audio;
using cairn::test::fixturePath;
using State = AudioEngine::AudioState;

namespace {

class AudioWaveTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        _output = _temp.file("out.wav");
        useWaveBackend(_temp.path(), _output);
    }
    PcmFile closeAndRead() {
        AudioEngine::end();
        // Kept beside the other test output, for listening to a failure.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string kept = test::outputDir() + "audio-" + info->name() + ".wav";
        std::error_code error;
        std::filesystem::copy_file(_output, kept, std::filesystem::copy_options::overwrite_existing, error);
        EXPECT_FALSE(error) << error.message();
        PcmFile pcm;
        EXPECT_TRUE(readPcm(kept, pcm));
        EXPECT_EQ(pcm.rate, 44100);
        EXPECT_EQ(pcm.channels, 2);
        return pcm;
    }
    // Plays `path` and pumps until its finish callback; answers the
    // seconds from PLAYING to the callback.
    double playToEnd(int id, double timeout = 10.0) {
        bool finished = false;
        double startedAt = 0, finishedAt = 0;
        AudioEngine::setFinishCallback(id, [&](int, const std::string&) {
            finished = true;
            finishedAt = nowSeconds();
        });
        EXPECT_TRUE(pumpUntil(
            [&] {
                if (startedAt == 0 && AudioEngine::getState(id) == State::PLAYING) startedAt = nowSeconds();
                return finished;
            },
            timeout));
        return finishedAt - startedAt;
    }
    std::string _output;
};

std::string makeStream(const std::string& path, double seconds, double freq) {
    const int frames = static_cast<int>(192000 * seconds);
    EXPECT_TRUE(writeWav(path, 192000, 2, sine(frames, 192000, 2, freq)));
    return path;
}

}  // namespace

TEST_F(AudioWaveTest, AToneIsHeardForItsLengthThenSilence) {
    const int id = AudioEngine::play2d(fixturePath("audio/tone1k_300ms.wav"));
    EXPECT_EQ(id, 0);
    playToEnd(id);
    pumpFor(0.2);
    const PcmFile pcm = closeAndRead();
    const size_t start = firstLoudFrame(pcm, 2000);
    ASSERT_LT(start, pcm.frames());
    const size_t length = 13230;
    EXPECT_GT(tonePower(pcm, start, start + length - 200, 1000.0), 0.1);
    EXPECT_LT(tonePower(pcm, start, start + length - 200, 440.0), 0.01);
    EXPECT_GT(pcm.frames(), start + length + 4410);
    EXPECT_EQ(firstLoudFrame(pcm, 64, start + length + 64), pcm.frames());
}

TEST_F(AudioWaveTest, FinishCallbackComesWithinAnUpdateOfTheEnd) {
    const int first = AudioEngine::play2d(fixturePath("audio/stereo16_22050.wav"));
    const int second = AudioEngine::play2d(fixturePath("audio/stereo16_22050.wav"));
    const int third = AudioEngine::play2d(fixturePath("audio/mono16_44100.wav"));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(third, 2);
    State stateThen = State::PLAYING;
    bool finished = false;
    double startedAt = 0, stoppedAt = 0, finishedAt = 0;
    AudioEngine::setFinishCallback(third, [&](int id, const std::string&) {
        finished = true;
        finishedAt = nowSeconds();
        stateThen = AudioEngine::getState(id);
    });
    // The end is when OpenAL reports the source stopped; the mixer's own
    // lag on a busy machine is not the engine's.
    ASSERT_TRUE(pumpUntil([&] {
        if (startedAt == 0 && AudioEngine::getState(third) == State::PLAYING) startedAt = nowSeconds();
        if (AudioPlayer* player = AudioEngine::implForTesting()->playerForTesting(third)) {
            ALint sourceState = 0;
            alGetSourcei(player->getSource(), AL_SOURCE_STATE, &sourceState);
            if (stoppedAt == 0 && sourceState == AL_STOPPED) stoppedAt = nowSeconds();
        }
        return finished;
    }));
    EXPECT_EQ(stateThen, State::ERROR);
    EXPECT_GE(finishedAt - startedAt, 0.5 - 0.05);
    // One 0.05 s update after the stop, with room for a loaded machine's
    // late wake-ups; a callback left to a slow poll or the next play misses
    // it by far (stoppedAt stays 0 when the update that saw it ran in the
    // same pump).
    if (stoppedAt != 0) {
        EXPECT_LE(finishedAt - stoppedAt, 0.25);
    }
}

TEST_F(AudioWaveTest, AStreamPlaysWholeLoopsSeeksAndEnds) {
    const std::string path = makeStream(_temp.file("stream.wav"), 1.4, 500.0);
    const int whole = AudioEngine::play2d(path);
    AudioPlayer* player = AudioEngine::implForTesting()->playerForTesting(whole);
    ASSERT_TRUE(pumpUntil([&] { return AudioEngine::getState(whole) == State::PLAYING; }));
    EXPECT_TRUE(player->isStreaming());
    const double took = playToEnd(whole);
    EXPECT_GT(took, 1.25);
    EXPECT_LT(took, 3.0);

    // Looping runs past the end and wraps its clock.
    const int looped = AudioEngine::play2d(path, true);
    bool loopEnded = false;
    AudioEngine::setFinishCallback(looped, [&](int, const std::string&) { loopEnded = true; });
    pumpFor(2.0);
    EXPECT_FALSE(loopEnded);
    EXPECT_EQ(AudioEngine::getState(looped), State::PLAYING);
    // Without the wrap the clock would stand at the duration by now.
    EXPECT_LT(AudioEngine::getCurrentTime(looped), 1.4f);
    AudioEngine::setLoop(looped, false);
    ASSERT_TRUE(pumpUntil([&] { return loopEnded; }, 5.0));

    // A seek near the end: the three queued blocks play, then the tail.
    const int sought = AudioEngine::play2d(path);
    ASSERT_TRUE(pumpUntil([&] { return AudioEngine::getState(sought) == State::PLAYING; }));
    EXPECT_TRUE(AudioEngine::setCurrentTime(sought, 1.2f));
    EXPECT_FALSE(AudioEngine::setCurrentTime(sought, 1.4f));
    EXPECT_FALSE(AudioEngine::setCurrentTime(sought, -0.1f));
    const double rest = playToEnd(sought);
    EXPECT_LT(rest, 0.9);

    const PcmFile pcm = closeAndRead();
    const size_t start = firstLoudFrame(pcm, 2000);
    ASSERT_LT(start, pcm.frames());
    // The first play: 1.4 s of 500 Hz, not cut short.
    EXPECT_GT(tonePower(pcm, start, start + 44100, 500.0), 0.05);
    EXPECT_GT(tonePower(pcm, start + 44100, start + 44100 * 13 / 10, 500.0), 0.05);
}

TEST_F(AudioWaveTest, DestroyJoinsTheRotateThreadAndTheUpdateRetiresIt) {
    const std::string path = makeStream(_temp.file("stream.wav"), 1.4, 500.0);
    const int id = AudioEngine::play2d(path, true);
    ASSERT_TRUE(pumpUntil([&] { return AudioEngine::getState(id) == State::PLAYING; }));
    AudioPlayer* player = AudioEngine::implForTesting()->playerForTesting(id);
    bool called = false;
    AudioEngine::setFinishCallback(id, [&](int, const std::string&) { called = true; });
    pumpFor(0.2);
    EXPECT_FALSE(player->isRotateThreadExited());
    player->destroy();
    EXPECT_TRUE(player->isRotateThreadExited());
    EXPECT_FALSE(player->isReady());
    pumpFor(0.1);
    EXPECT_EQ(AudioEngine::getState(id), State::ERROR);
    EXPECT_FALSE(called);
}

TEST_F(AudioWaveTest, ADeviceThatFailsToOpenAfterEndIsRetriedLater) {
    // The wave backend opens its file with the device: a missing folder
    // keeps the device from opening.
    const std::string folder = _temp.file("sub");
    _output = folder + "/out.wav";
    useWaveBackend(_temp.path(), _output);
    EXPECT_FALSE(AudioEngine::lazyInit());
    EXPECT_EQ(AudioEngine::play2d(fixturePath("audio/mono16_44100.wav")), AudioEngine::INVALID_AUDIO_ID);
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    ASSERT_TRUE(AudioEngine::lazyInit());
    EXPECT_EQ(AudioEngine::play2d(fixturePath("audio/mono16_44100.wav")), 0);
    AudioEngine::end();
    // The old device and context are gone: a failing init must not touch
    // them again.
    ASSERT_EQ(std::remove(_output.c_str()), 0);
    ASSERT_EQ(rmdir(folder.c_str()), 0);
    EXPECT_FALSE(AudioEngine::lazyInit());
    EXPECT_EQ(AudioEngineImpl::device(), nullptr);
    EXPECT_EQ(AudioEngineImpl::context(), nullptr);
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    EXPECT_TRUE(AudioEngine::lazyInit());
}
