// The front and the OpenAL implementation on openal-soft's null backend:
// sources play (and stop) in real time, nothing is heard.
#include <AL/alc.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "AudioTestSupport.h"
#include "audio/AudioEngine.h"
#include "audio/AudioEngineImpl.h"
#include "director/Director.h"
#include "platform/AppLifecycle.h"
#include "platform/AudioFile.h"
#include "platform/AudioSession.h"
#include "platform/RunLoop.h"

using namespace cairn;
using namespace cairn::experimental;
using namespace cairn::test::audio;
using cairn::test::fixturePath;
using cairn::test::LogCapture;
using State = AudioEngine::AudioState;

namespace {

class AudioEngineTest : public AudioTest {
protected:
    // Half a second long: 22,050 frames at 44,100 Hz. The other sound has 5,513 frames at 22,050
    // Hz, about a quarter of a second. The waits in the tests below are chosen against these
    // lengths.
    std::string shortSound() const { return fixturePath("audio/mono16_44100.wav"); }
    std::string otherSound() const { return fixturePath("audio/stereo16_22050.wav"); }
    bool waitPlaying(int id) {
        // An id that has already been retired reports ERROR, so waiting for it runs into the time
        // limit and returns false.
        return pumpUntil([id] { return AudioEngine::getState(id) == State::PLAYING; });
    }
};

}  // namespace

TEST_F(AudioEngineTest, IdsCountUpAndTheInstanceLimitRefusesWithItsLine) {
    // The first id is 0, which needs an engine that has not played anything yet.
    for (int expected = 0; expected < 24; ++expected) EXPECT_EQ(AudioEngine::play2d(shortSound()), expected);
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 24);
    {
        LogCapture log;
        EXPECT_EQ(AudioEngine::play2d(shortSound()), AudioEngine::INVALID_AUDIO_ID);
        EXPECT_TRUE(log.contains("Fail to play " + shortSound() + " cause by limited max instance of AudioEngine"));
    }
    // Stopping one sound frees a place under the limit. The next play gets 24, which also shows
    // that the refused call used up no id.
    AudioEngine::stop(5);
    EXPECT_EQ(AudioEngine::getState(5), State::ERROR);
    // Ids are never reused.
    EXPECT_EQ(AudioEngine::play2d(shortSound()), 24);

    AudioEngine::stopAll();
    // Limits from 1 to 24 are accepted. The refused values come first and 1 comes last, so the
    // getter below must report 1.
    const std::pair<int, bool> limits[] = {{0, false}, {25, false}, {-3, false}, {24, true}, {1, true}};
    for (const auto& l : limits) EXPECT_EQ(AudioEngine::setMaxAudioInstance(l.first), l.second) << l.first;
    EXPECT_EQ(AudioEngine::getMaxAudioInstance(), 1);
    EXPECT_GE(AudioEngine::play2d(shortSound()), 0);
    EXPECT_EQ(AudioEngine::play2d(shortSound()), AudioEngine::INVALID_AUDIO_ID);
}

TEST_F(AudioEngineTest, ProfilesLimitInstancesAndDelay) {
    AudioProfile two;
    two.name = "two";
    two.maxInstances = 2;
    EXPECT_GE(AudioEngine::play2d(shortSound(), false, 1.0f, &two), 0);
    const int second = AudioEngine::play2d(shortSound(), false, 1.0f, &two);
    EXPECT_GE(second, 0);
    {
        LogCapture log;
        EXPECT_EQ(AudioEngine::play2d(shortSound(), false, 1.0f, &two), AudioEngine::INVALID_AUDIO_ID);
        EXPECT_TRUE(log.contains("Fail to play " + shortSound() + " cause by limited max instance of AudioProfile"));
    }
    // A play without a profile is not held to the limit of "two", which is full at this point.
    EXPECT_GE(AudioEngine::play2d(shortSound()), 0);
    ASSERT_NE(AudioEngine::getProfile("two"), nullptr);
    EXPECT_EQ(AudioEngine::getProfile("two")->maxInstances, 2u);
    EXPECT_EQ(AudioEngine::getProfile(second), AudioEngine::getProfile("two"));
    // Stopping an instance gives its place in the profile back, so the next play with "two" is
    // accepted.
    AudioEngine::stop(second);
    EXPECT_GE(AudioEngine::play2d(shortSound(), false, 1.0f, &two), 0);

    AudioProfile slow;
    slow.name = "slow";
    // Half a second must pass between two plays of this profile. The second call follows at once
    // and is refused, although the number of instances would allow it.
    slow.minDelay = 0.5;
    EXPECT_GE(AudioEngine::play2d(otherSound(), false, 1.0f, &slow), 0);
    {
        LogCapture log;
        EXPECT_EQ(AudioEngine::play2d(otherSound(), false, 1.0f, &slow), AudioEngine::INVALID_AUDIO_ID);
        EXPECT_TRUE(log.contains("Fail to play " + otherSound() + " cause by limited minimum delay"));
    }
    AudioProfile precise;
    precise.name = "precise";
    // A tenth of a millisecond: a clock too coarse to see the time between the two calls would
    // refuse the second.
    precise.minDelay = 0.0001;
    EXPECT_GE(AudioEngine::play2d(otherSound(), false, 1.0f, &precise), 0);
    EXPECT_GE(AudioEngine::play2d(otherSound(), false, 1.0f, &precise), 0);

    // The default profile's own address selects the default usage.
    AudioProfile* def = AudioEngine::getDefaultProfile();
    ASSERT_NE(def, nullptr);
    // The pointer leads to the engine's live profile, so the new limit applies without handing the
    // profile back. Sounds already playing are stopped next, since they would count against it.
    def->maxInstances = 1;
    AudioEngine::stopAll();
    EXPECT_GE(AudioEngine::play2d(shortSound(), false, 1.0f, def), 0);
    // A play with no profile counts together with the one that named the default profile, so the
    // single place is already taken.
    EXPECT_EQ(AudioEngine::play2d(shortSound()), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(AudioEngine::getProfile(""), nullptr);
}

TEST_F(AudioEngineTest, RecordsClampAndAnswerNeutrallyForUnknownIds) {
    const int low = AudioEngine::play2d(shortSound(), false, -3.0f);
    const int high = AudioEngine::play2d(shortSound(), true, 7.0f);
    EXPECT_EQ(AudioEngine::getVolume(low), 0.0f);
    EXPECT_EQ(AudioEngine::getVolume(high), 1.0f);
    EXPECT_TRUE(AudioEngine::isLoop(high));
    // No update has run since play2d, so the sound is not playing yet. Until then the duration
    // reads -1, the time reads 0 and a seek is refused.
    EXPECT_EQ(AudioEngine::getState(low), State::INITIALIZING);
    EXPECT_EQ(AudioEngine::getDuration(low), -1.0f);
    EXPECT_EQ(AudioEngine::getCurrentTime(low), 0.0f);
    EXPECT_FALSE(AudioEngine::setCurrentTime(low, 0.1f));

    LogCapture log;
    EXPECT_EQ(AudioEngine::getState(99), State::ERROR);
    EXPECT_FALSE(AudioEngine::isLoop(99));
    EXPECT_EQ(AudioEngine::getVolume(99), 0.0f);
    EXPECT_TRUE(log.contains("AudioEngine::isLoop-->The audio instance 99 is non-existent"));
    EXPECT_TRUE(log.contains("AudioEngine::getVolume-->The audio instance 99 is non-existent"));
    // Calls that change an unknown id must leave the two real records alone, which the count below
    // confirms.
    AudioEngine::setVolume(99, 0.5f);
    AudioEngine::pause(99);
    AudioEngine::stop(99);
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 2);

    ASSERT_TRUE(waitPlaying(high));
    EXPECT_FLOAT_EQ(AudioEngine::getDuration(high), 0.5f);
    // NaN compares false with both ends of a range, so a plain clamp could let it through; here it
    // has to end up as 0.
    AudioEngine::setVolume(high, std::nanf(""));
    EXPECT_EQ(AudioEngine::getVolume(high), 0.0f);
}

TEST_F(AudioEngineTest, PlaysPausesResumesAndFinishesWithItsCallbackAfterTheRecordIsGone) {
    const int id = AudioEngine::play2d(otherSound());  // 0.25 s
    std::vector<std::pair<int, std::string>> finished;
    // Starts as PLAYING so that ERROR afterwards proves two things: the callback ran, and the
    // record was already gone when it did.
    State stateInCallback = State::PLAYING;
    AudioEngine::setFinishCallback(id, [&](int audioID, const std::string& path) {
        finished.emplace_back(audioID, path);
        stateInCallback = AudioEngine::getState(audioID);
    });
    ASSERT_TRUE(waitPlaying(id));
    AudioEngine::pause(id);
    EXPECT_EQ(AudioEngine::getState(id), State::PAUSED);
    const float pausedAt = AudioEngine::getCurrentTime(id);
    // Longer than the whole 0.25 s sound, so it would have finished by now if the pause had not
    // held it.
    pumpFor(0.3);
    EXPECT_TRUE(finished.empty());
    EXPECT_NEAR(AudioEngine::getCurrentTime(id), pausedAt, 1e-3);
    AudioEngine::resume(id);
    EXPECT_EQ(AudioEngine::getState(id), State::PLAYING);
    ASSERT_TRUE(pumpUntil([&] { return !finished.empty(); }));
    EXPECT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].first, id);
    EXPECT_EQ(finished[0].second, otherSound());
    EXPECT_EQ(stateInCallback, State::ERROR);
    // The update unschedules itself once nothing plays.
    EXPECT_FALSE(AudioEngine::implForTesting()->isUpdateScheduledForTesting());
    // The finished sound has handed its source back, so the full set of 24 is free again.
    EXPECT_EQ(AudioEngine::implForTesting()->freeSourceCountForTesting(), 24u);
}

TEST_F(AudioEngineTest, StopUncacheAndDisableRetireWithoutCallbacks) {
    int callbacks = 0;
    auto count = [&](int, const std::string&) { ++callbacks; };
    std::vector<int> ids;
    for (int i = 0; i < 3; ++i) ids.push_back(AudioEngine::play2d(shortSound()));
    const int other = AudioEngine::play2d(otherSound());
    for (int id : ids) AudioEngine::setFinishCallback(id, count);
    AudioEngine::setFinishCallback(other, count);
    ASSERT_TRUE(waitPlaying(other));

    AudioEngine::stop(other);
    EXPECT_EQ(AudioEngine::getState(other), State::ERROR);
    // Uncaching the file retires its three plays as well, and their finish callbacks must stay
    // silent like that of the stopped one.
    AudioEngine::uncache(shortSound());
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);
    EXPECT_EQ(AudioEngine::implForTesting()->cacheForTesting(shortSound()), nullptr);
    // Longer than the 0.5 s sound, so a play that had survived the uncache would reach its end and
    // call back within this time.
    pumpFor(0.7);
    EXPECT_EQ(callbacks, 0);

    AudioEngine::play2d(shortSound());
    AudioEngine::setEnabled(false);
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);
    EXPECT_EQ(AudioEngine::play2d(shortSound()), AudioEngine::INVALID_AUDIO_ID);
    // Starts true, so the check proves that a disabled engine answers a preload with false
    // straight away, before any update.
    bool answer = true;
    AudioEngine::preload(shortSound(), [&](bool ok) { answer = ok; });
    EXPECT_FALSE(answer);
    AudioEngine::preload(shortSound());
    AudioEngine::setEnabled(true);
    EXPECT_GE(AudioEngine::play2d(shortSound()), 0);
    // A missing file is refused by play2d itself. A file that exists but cannot be decoded gets an
    // id first and is retired later, as the next test shows.
    EXPECT_EQ(AudioEngine::play2d(fixturePath("audio/missing.wav")), AudioEngine::INVALID_AUDIO_ID);
}

TEST_F(AudioEngineTest, AFileThatFailsToDecodeIsRetiredWithoutCallback) {
    const std::string bad = fixturePath("audio/six_channel.wav");
    bool called = false;
    LogCapture log;
    // The decode has not run yet when play2d returns, so even this unsupported file gets a valid
    // id. The failure shows up during a later update.
    const int id = AudioEngine::play2d(bad);
    ASSERT_GE(id, 0);
    AudioEngine::setFinishCallback(id, [&](int, const std::string&) { called = true; });
    ASSERT_TRUE(pumpUntil([id] { return AudioEngine::getState(id) == State::ERROR; }));
    EXPECT_FALSE(called);
    EXPECT_TRUE(log.contains("D/AudioEngine-inl (463): AudioEngineImpl::_play2d, cache was destroyed or not ready!"));
    // Its cache failed for good: the next id is retired the same way.
    const int next = AudioEngine::play2d(bad);
    ASSERT_GE(next, 0);
    EXPECT_TRUE(pumpUntil([next] { return AudioEngine::getState(next) == State::ERROR; }));
}

TEST_F(AudioEngineTest, EndMidStreamJoinsTheStreamAndStartsIdsAgain) {
    const std::string path = _temp.file("stream.wav");
    // At 4 bytes a frame this makes 1,200,000 bytes, over the 1 MiB limit for static sounds, so
    // the file streams. It lasts about 6.8 s and is looped, so end() meets it in the middle of
    // playing.
    ASSERT_TRUE(writeWav(path, 44100, 2, sine(300000, 44100, 2, 440)));
    const int id = AudioEngine::play2d(path, true);
    ASSERT_TRUE(waitPlaying(id));
    AudioPlayer* player = AudioEngine::implForTesting()->playerForTesting(id);
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->isStreaming());
    pumpFor(0.2);
    AudioEngine::end();
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);
    EXPECT_EQ(AudioEngineImpl::device(), nullptr);
    EXPECT_EQ(AudioEngineImpl::context(), nullptr);
    // This play starts a new engine by itself, and the ids count from 0 again.
    EXPECT_EQ(AudioEngine::play2d(shortSound()), 0);
}

namespace {

// Opens of one path wait at a gate until it opens, as a read that never
// comes back (a codec spinning, a hung file system) would.
struct OpenGate {
    // Guards the counters and the flag. The hook holds a share of the gate, so a worker still
    // stuck inside it keeps a valid mutex even after the test has let go of its own pointer.
    std::mutex mutex;
    std::condition_variable condition;
    // The first counts stuck opens that arrived at the gate, the second those whose real open has
    // returned. Tests wait on these counts instead of guessing at times.
    int entered = 0, left = 0;
    bool open = false;

    static std::shared_ptr<OpenGate> install(const std::string& stuck) {
        auto gate = std::make_shared<OpenGate>();
        os::AudioFileTesting::setOpenHook([gate, stuck](const std::string& path, int* status) {
            if (path == stuck) {
                std::unique_lock<std::mutex> lock(gate->mutex);
                ++gate->entered;
                gate->condition.notify_all();
                // Waiting gives the mutex up, so a second worker can arrive and be counted while
                // the first one is still held.
                gate->condition.wait(lock, [&] { return gate->open; });
            }
            // The gate's lock has ended with the block above, so a slow open does not hold up
            // other files.
            auto file = os::openAudioFileDirect(path, status);
            std::lock_guard<std::mutex> lock(gate->mutex);
            // Counted before the file goes back to the decoder, so release() returns while the
            // decode itself may still be running. Tests pump a little longer for that reason.
            if (path == stuck) ++gate->left;
            gate->condition.notify_all();
            return file;
        });
        return gate;
    }
    bool waitEntered(int count) {
        std::unique_lock<std::mutex> lock(mutex);
        return condition.wait_for(lock, std::chrono::seconds(10), [&] { return entered >= count; });
    }
    bool release(int count) {
        std::unique_lock<std::mutex> lock(mutex);
        // The gate stays open from here on; later opens of the path pass straight through.
        open = true;
        condition.notify_all();
        return condition.wait_for(lock, std::chrono::seconds(10), [&] { return left >= count; });
    }
};

}  // namespace

// A codec that never returns from opening a file (as the codec library
// once did on a crafted WAV) keeps its worker busy: ending the engine waits
// for it only a bounded time, leaves it what its decode reaches, and a new
// engine plays; the decode that ends late answers nobody.
TEST_F(AudioEngineTest, EndLeavesADecodeThatDoesNotEndAndANewEnginePlays) {
    const std::string stuck = _temp.file("stuck.wav");
    ASSERT_TRUE(writeWav(stuck, 44100, 1, sine(4410, 44100, 1, 440)));
    std::shared_ptr<OpenGate> gate = OpenGate::install(stuck);
    // Looped, so a healthy sound is still playing when the engine is ended beside the stuck
    // decode.
    const int playing = AudioEngine::play2d(shortSound(), true);
    ASSERT_TRUE(waitPlaying(playing));
    const int id = AudioEngine::play2d(stuck);
    ASSERT_GE(id, 0);
    // Ending earlier could drop the task while it is still queued. The test needs a worker that is
    // already inside the open.
    ASSERT_TRUE(gate->waitEntered(1));
    LogCapture log;
    const double before = nowSeconds();
    AudioEngine::end();
    const double took = nowSeconds() - before;
    // The lower bound shows that end() did wait for the worker, with a tenth off for timing error.
    // The upper one allows two seconds for the rest of the shutdown.
    EXPECT_GE(took, AudioEngineThreadPool::kStopWaitSeconds * 0.9);
    EXPECT_LT(took, AudioEngineThreadPool::kStopWaitSeconds + 2.0);
    EXPECT_TRUE(log.contains("AudioEngine: 1 decode worker(s) still busy"));
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);
    EXPECT_EQ(AudioEngineImpl::device(), nullptr);

    // Played while the old worker is still at the gate, so the new engine must not depend on that
    // worker coming back.
    const int fresh = AudioEngine::play2d(shortSound());
    EXPECT_EQ(fresh, 0);
    EXPECT_TRUE(waitPlaying(fresh));
    ASSERT_TRUE(gate->release(1));
    // The late decode runs to its end beside the new engine.
    pumpFor(0.3);
    EXPECT_EQ(AudioEngine::getState(fresh), State::PLAYING);
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 1);
    os::AudioFileTesting::setOpenHook(nullptr);
}

// The same decode that does not come back, met by the calls that stop or
// drop its sound: each returns at once, the ids go, the sources come back,
// and the caches dropped wait aside until their decodes end, when the
// update destroys them; nobody is answered or played then.
TEST_F(AudioEngineTest, StopsAndUncachesOfADecodeThatDoesNotComeBackReturnAtOnce) {
    const std::string stuck = _temp.file("stuck.wav");
    ASSERT_TRUE(writeWav(stuck, 44100, 1, sine(4410, 44100, 1, 440)));
    std::shared_ptr<OpenGate> gate = OpenGate::install(stuck);
    AudioEngineImpl* impl = nullptr;
    int answers = 0;
    const auto quick = [](const char* what, const std::function<void()>& call) {
        SCOPED_TRACE(what);
        const double before = nowSeconds();
        call();
        EXPECT_LT(nowSeconds() - before, 0.5);
    };
    // Both plays wait on one cache of the path, which is why a single cache is put aside by the
    // uncache below.
    const int first = AudioEngine::play2d(stuck);
    const int second = AudioEngine::play2d(stuck);
    ASSERT_GE(second, 0);
    impl = AudioEngine::implForTesting();
    ASSERT_TRUE(gate->waitEntered(1));
    quick("stop", [&] { AudioEngine::stop(first); });
    EXPECT_EQ(AudioEngine::getState(first), State::ERROR);
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 1);
    quick("stopAll", [] { AudioEngine::stopAll(); });
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);
    // The sources are free although the decode is still stuck, so retiring a play does not depend
    // on its cache finishing.
    EXPECT_EQ(impl->freeSourceCountForTesting(), static_cast<size_t>(AudioEngineImpl::kMaxSources));

    // stopAll retires the plays but keeps the cache. This play and the preload join the decode
    // that is still waiting, and the uncache then has to drop a pending play and a pending
    // callback together.
    AudioEngine::play2d(stuck);
    AudioEngine::preload(stuck, [&](bool) { ++answers; });
    quick("uncache", [&] { AudioEngine::uncache(stuck); });
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);
    EXPECT_EQ(impl->cacheForTesting(stuck), nullptr);
    EXPECT_EQ(impl->letGoCacheCountForTesting(), 1u);

    // A new cache of the path: its decode waits at the gate too.
    const int again = AudioEngine::play2d(stuck);
    ASSERT_GE(again, 0);
    ASSERT_TRUE(gate->waitEntered(2));
    quick("uncacheAll", [] { AudioEngine::uncacheAll(); });
    EXPECT_EQ(AudioEngine::getState(again), State::ERROR);
    EXPECT_EQ(impl->letGoCacheCountForTesting(), 2u);
    // These updates must leave both caches in place, because their decodes are still held at the
    // gate and will touch them when they go on.
    pumpFor(0.2);
    EXPECT_EQ(impl->letGoCacheCountForTesting(), 2u);

    // Meanwhile the engine plays on.
    const int other = AudioEngine::play2d(shortSound());
    EXPECT_TRUE(waitPlaying(other));
    ASSERT_TRUE(gate->release(2));
    EXPECT_TRUE(pumpUntil([impl] { return impl->letGoCacheCountForTesting() == 0; }));
    // The caches are gone at this point; the extra updates give a wrongly kept answer or play the
    // time to show up.
    pumpFor(0.1);
    EXPECT_EQ(answers, 0);
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 1);
    os::AudioFileTesting::setOpenHook(nullptr);
}

// A game that quits (os.exit) while music streams never ends the engine:
// the streaming threads must stop before the audio library tears itself
// down at exit.
TEST_F(AudioEngineTest, StreamsLeftPlayingDoNotOutliveTheAudioLibraryAtExit) {
    const std::string path = _temp.file("stream.wav");
    ASSERT_TRUE(writeWav(path, 44100, 2, sine(300000, 44100, 2, 440)));
    // The statement runs in a child process, so the real exit handlers run without ending the test
    // program. The child exits with 3 if fewer than four streams got to play, and a crash during
    // its tear-down also fails the expected code 0.
    EXPECT_EXIT(
        {
            int playing = 0;
            for (int i = 0; i < 4; ++i) {
                const int id = AudioEngine::play2d(path, true);
                if (waitPlaying(id)) ++playing;
            }
            std::exit(playing == 4 ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(AudioEngineTest, SetCurrentTimeOfAStaticSound) {
    const int id = AudioEngine::play2d(shortSound(), true);
    ASSERT_TRUE(waitPlaying(id));
    EXPECT_TRUE(AudioEngine::setCurrentTime(id, 0.25f));
    const float t = AudioEngine::getCurrentTime(id);
    EXPECT_GE(t, 0.25f);
    // The sound plays on between the two calls, so the time may be a little past 0.25. The bound
    // stays below 0.5 s, where the loop would start over.
    EXPECT_LT(t, 0.45f);
    // Past the end is an OpenAL error: answered false with its line.
    LogCapture log;
    // 5 s lies far beyond the 0.5 s sound. The error a003 is AL_INVALID_VALUE, and the id in the
    // expected line is 0 because this is the first play of the test.
    EXPECT_FALSE(AudioEngine::setCurrentTime(id, 5.0f));
    EXPECT_TRUE(
        log.contains("E/AudioEngine-inl (627): bool cairn::experimental::AudioEngineImpl::setCurrentTime(int, "
                     "float): audio id = 0, error = a003"));
    EXPECT_FALSE(AudioEngine::setCurrentTime(id, std::nanf("")));
}

TEST_F(AudioEngineTest, InterruptionsDriveTheContextAndTheDirector) {
    ASSERT_TRUE(AudioEngine::lazyInit());
    ALCcontext* engine = AudioEngineImpl::context();
    ASSERT_NE(engine, nullptr);
    auto& app = os::AppLifecycle::shared();
    auto& session = os::AudioSession::shared();
    auto& notices = os::NoticeCenter::shared();
    Director* director = Director::getInstance();
    EXPECT_EQ(session.category(), os::AudioSessionCategory::Ambient);

    enum Step { Began, Ended, Resign, Become };
    // One step with the state expected after it. Rows build on each other: in the first four the
    // interruption starts while the app is active, the context goes at resign, and the end brings
    // it back and resumes the director. In the last four the app resigns first, the context goes
    // when the interruption begins, and its end changes nothing until the app is active again.
    struct Row {
        Step step;
        bool contextOn;
        bool directorPaused;
        const char* line;
    };
    // The app is active at the start of the table.
    const Row rows[] = {
        {Began, true, false, "(147): AVAudioSessionInterruptionTypeBegan, application == UIApplicationStateActive"},
        {Resign, false, false, "(181): UIApplicationWillResignActiveNotification, alcMakeContextCurrent(nullptr)"},
        {Become, false, true, "(203): Audio session is still interrupted, pause director!"},
        {Ended, true, false, "(164): AVAudioSessionInterruptionTypeEnded, director was paused, try to resume it."},
        {Resign, true, false, "(177): UIApplicationWillResignActiveNotification"},
        {Began, false, false, "(142): AVAudioSessionInterruptionTypeBegan, application != UIApplicationStateActive"},
        {Ended, false, false, "(170): AVAudioSessionInterruptionTypeEnded, application != UIApplicationStateActive"},
        {Become, true, false, "(191): UIApplicationDidBecomeActiveNotification, alcMakeContextCurrent(s_ALContext)"},
    };
    app.becomeActive();
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(i);
        // A fresh capture per row, so the expected line has to come from this step and not from an
        // earlier one.
        LogCapture log;
        switch (r.step) {
            case Began:
                session.postInterruption(os::kAudioSessionInterruptionBegan);
                break;
            case Ended:
                session.postInterruption(os::kAudioSessionInterruptionEnded);
                break;
            case Resign:
                app.resignActive();
                break;
            case Become:
                app.becomeActive();
                break;
        }
        // Compared with the engine's own context, so some other context being current would not
        // count as on.
        EXPECT_EQ(alcGetCurrentContext() == engine, r.contextOn);
        EXPECT_EQ(director->isPaused(), r.directorPaused);
        EXPECT_TRUE(log.contains(std::string("D/AudioEngine-inl ") + r.line));
    }

    // A refused category at become-active leaves the context off.
    app.resignActive();
    session.postInterruption(os::kAudioSessionInterruptionBegan);
    session.postInterruption(os::kAudioSessionInterruptionEnded);
    session.setCategoryFailsForTesting(true);
    LogCapture log;
    app.becomeActive();
    EXPECT_TRUE(log.contains("E/AudioEngine-inl (195): Fail to set audio session."));
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    // Other types are not interruptions.
    session.postInterruption(7);
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    (void)notices;
}

TEST(AudioEngineNoDevice, InitFailsQuietlyAndIsRetried) {
    // Has to come before the first lazyInit, which is when the device is opened. The test is a
    // plain TEST, so no fixture prepares a backend for it.
    useNoBackend();
    LogCapture log;
    EXPECT_FALSE(AudioEngine::lazyInit());
    EXPECT_EQ(AudioEngine::implForTesting(), nullptr);
    EXPECT_EQ(AudioEngine::play2d(fixturePath("audio/mono16_44100.wav")), AudioEngine::INVALID_AUDIO_ID);
    bool called = false;
    AudioEngine::preload(fixturePath("audio/mono16_44100.wav"), [&](bool) { called = true; });
    // Without an engine the preload drops its callback, unlike a disabled engine, which answers
    // false.
    EXPECT_FALSE(called);
    // The earlier failure is not remembered as success: a further call must fail again while there
    // is still no device.
    EXPECT_FALSE(AudioEngine::lazyInit());
    EXPECT_FALSE(log.contains("OpenAL was initialized successfully!"));
    // Ending without an engine has nothing to take down. The shared session is reset by hand here,
    // since no fixture does it for this test.
    AudioEngine::end();
    os::AudioSession::shared().reset();
}
