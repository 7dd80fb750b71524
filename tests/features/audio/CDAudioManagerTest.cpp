// The simple stack's audio manager on the null backend: modes, music
// transport, resign behaviours, interruptions and the asynchronous start;
// music heard alone on the wave backend; the property modifiers and the
// interrupt target groups.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include "AudioTestSupport.h"
#include "audio/simple/CDAudioManager.h"
#include "audio/simple/CDPropertyModifier.h"
#include "audio/simple/CDSoundSource.h"
#include "platform/AppLifecycle.h"
#include "platform/AudioPlayer.h"
#include "platform/RunLoop.h"

using namespace cairn;
using namespace cairn::test::audio;
using cairn::test::fixturePath;
using os::AudioSessionCategory;

namespace {

// Fixture for the manager tests. Set-up writes a fresh two-second stereo track, and tear-down
// resets the process-wide manager so that the next test starts with none.
class CDAudioManagerTest : public AudioTest {
protected:
    // The base set-up comes first, then the track: 44100 * 2 frames at 44100 Hz last 2 s, long
    // enough for the tests to wait past 0.2 s, pause and resume before a single play runs out.
    void SetUp() override {
        AudioTest::SetUp();
        _music = _temp.file("music.wav");
        ASSERT_TRUE(writeWav(_music, 44100, 2, sine(44100 * 2, 44100, 2, 440.0)));
    }
    // The manager goes before the base class tears down the audio it was using. Without the reset,
    // TheAsynchronousStartBuildsTheManagerOnAWorker would not find kCDManagerStateNone.
    void TearDown() override {
        CDAudioManager::resetForTesting();
        AudioTest::TearDown();
    }
    // configure must precede sharedManager, which builds the manager in the configured mode. Tests
    // about the default mode or the asynchronous start skip this helper, because it would already
    // fix the mode and the instance.
    CDAudioManager* manager() {
        CDAudioManager::configure(kCDModeEffectsAndMusic);
        return CDAudioManager::sharedManager();
    }
    // The player runs on its own thread: positions move in real time.
    static bool waitFor(const std::function<bool()>& done) { return pumpUntil(done, 5.0); }
    std::string _music;
};

}  // namespace

TEST_F(CDAudioManagerTest, ModesChooseTheCategoryAndWhetherMusicPlays) {
    CDAudioManager* m = manager();
    ASSERT_NE(m, nullptr);
    // One row per mode and other-audio setting. Mode 2 gives way to other audio: alone it takes
    // SoloAmbient and plays, otherwise it takes Ambient and stays silent. The out-of-range 7 gives
    // the same two results, and -1 with other audio is also Ambient and silent.
    struct Case {
        int mode;
        bool otherAudio;
        AudioSessionCategory category;
        bool willPlay;
    } cases[] = {
        {0, false, AudioSessionCategory::Ambient, false},    {1, true, AudioSessionCategory::SoloAmbient, true},
        {2, false, AudioSessionCategory::SoloAmbient, true}, {2, true, AudioSessionCategory::Ambient, false},
        {3, true, AudioSessionCategory::Playback, true},     {4, false, AudioSessionCategory::PlayAndRecord, true},
        {7, false, AudioSessionCategory::SoloAmbient, true}, {7, true, AudioSessionCategory::Ambient, false},
        {-1, true, AudioSessionCategory::Ambient, false},
    };
    // The flag is set before setMode because the mode's choice depends on it. One manager runs
    // through the rows, so they also check the switch from one mode to the next. The last row
    // leaves the flag true, and the query after the loop relies on that.
    for (const Case& c : cases) {
        os::AudioSession::shared().setOtherAudioPlayingForTesting(c.otherAudio);
        m->setMode(c.mode);
        EXPECT_EQ(m->audioSessionCategory(), c.category) << c.mode << " " << c.otherAudio;
        // The manager's own record and the session are compared separately: a manager that noted
        // the category without applying it would pass the check above and fail here.
        EXPECT_EQ(os::AudioSession::shared().category(), c.category) << c.mode;
        EXPECT_EQ(m->willPlayBackgroundMusic(), c.willPlay) << c.mode << " " << c.otherAudio;
    }
    // Both queries read the session.
    EXPECT_TRUE(m->isOtherAudioPlaying());
    EXPECT_FALSE(m->isDeviceMuted());
    // isDeviceMuted answers from the session's route, not from the manager's setMute, so changing
    // the route alone turns the answer.
    os::AudioSession::shared().setRouteForTesting(false);
    EXPECT_TRUE(m->isDeviceMuted());
    os::AudioSession::shared().setRouteForTesting(true, "");
    EXPECT_TRUE(m->isDeviceMuted());
}

TEST_F(CDAudioManagerTest, TheDefaultModeWithOtherAudioLoadsMusicWithoutPlayingIt) {
    os::AudioSession::shared().setOtherAudioPlayingForTesting(true);
    // Taken without manager(), so no configure call has run and the mode is the built-in default.
    CDAudioManager* m = CDAudioManager::sharedManager();
    EXPECT_EQ(m->mode(), kCDModeEffectsAndMusicUnlessOtherAudio);
    m->playBackgroundMusic(_music, true);
    EXPECT_EQ(m->backgroundMusic()->state(), kCDLongSourceLoaded);
    EXPECT_FALSE(m->isBackgroundMusicPlaying());
    // Pausing and resuming a track that was loaded but not started must not become a way round the
    // mode.
    m->pauseBackgroundMusic();
    m->resumeBackgroundMusic();
    EXPECT_FALSE(m->isBackgroundMusicPlaying());
    // Rewind plays whatever the mode says.
    m->rewindBackgroundMusic();
    EXPECT_TRUE(m->isBackgroundMusicPlaying());
}

TEST_F(CDAudioManagerTest, MusicPlaysPausesResumesRewindsAndStops) {
    CDAudioManager* m = manager();
    m->playBackgroundMusic(_music, false);
    os::AudioPlayer* player = m->backgroundMusic()->audioSourcePlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->numberOfLoops(), 0);
    EXPECT_TRUE(m->isBackgroundMusicPlaying());
    // Waiting past 0.2 s gives a pause position clearly different from 0, so a pause that also
    // rewound the track would show.
    ASSERT_TRUE(waitFor([&] { return player->currentTime() > 0.2; }));

    m->pauseBackgroundMusic();
    EXPECT_FALSE(m->isBackgroundMusicPlaying());
    EXPECT_TRUE(m->backgroundMusic()->paused());
    // The position is sampled 0.05 s after the pause, once the player's thread has had time to
    // settle, and again 0.2 s later. A track still running would have moved about 0.2 s, ten times
    // the tolerance.
    pumpFor(0.05);
    const double pausedAt = player->currentTime();
    pumpFor(0.2);
    EXPECT_NEAR(player->currentTime(), pausedAt, 0.02);
    m->resumeBackgroundMusic();
    EXPECT_TRUE(m->isBackgroundMusicPlaying());
    ASSERT_TRUE(waitFor([&] { return player->currentTime() > pausedAt + 0.1; }));
    // Resuming goes on from the pause position. Paused at 0.25 s, for example, the clock must pass
    // 0.35 s and be read below 1.25 s.
    EXPECT_LT(player->currentTime(), pausedAt + 1.0);

    m->rewindBackgroundMusic();
    EXPECT_TRUE(m->isBackgroundMusicPlaying());
    // Read with no pumping in between, so the clock has had next to no time to move on from 0
    // although the music is playing.
    EXPECT_LT(player->currentTime(), 0.05);

    m->stopBackgroundMusic();
    EXPECT_FALSE(m->isBackgroundMusicPlaying());
    // Stop differs from pause here: resume brings back a paused track but leaves a stopped one
    // silent.
    m->resumeBackgroundMusic();
    EXPECT_FALSE(m->isBackgroundMusicPlaying());

    m->playBackgroundMusic(_music, true);
    // Playing the same path again reuses the player, so the pointer taken at the start still
    // holds. The loop count is applied to that player anew: 0 for a single play before, -1 for
    // endless looping now.
    EXPECT_EQ(player, m->backgroundMusic()->audioSourcePlayer());
    EXPECT_EQ(player->numberOfLoops(), -1);
    EXPECT_EQ(m->backgroundMusic()->numberOfLoops(), -1);
    EXPECT_TRUE(m->isBackgroundMusicPlaying());
}

TEST_F(CDAudioManagerTest, TheCompletionListenerRunsOnTheMainThreadWhenMusicEnds) {
    CDAudioManager* m = manager();
    const std::string shortTrack = _temp.file("short.wav");
    // 8820 frames at 44100 Hz are 0.2 s, so the end comes well inside waitFor's five seconds.
    ASSERT_TRUE(writeWav(shortTrack, 44100, 2, sine(8820, 44100, 2, 440.0)));
    // A plain int is enough because the listener runs on this thread while waitFor pumps.
    // Delivered from the player's thread, it would race with the test's reads.
    int calls = 0;
    std::thread::id calledOn;
    m->setBackgroundMusicCompletionListener([&] {
        ++calls;
        calledOn = std::this_thread::get_id();
    });
    m->playBackgroundMusic(shortTrack, false);
    ASSERT_TRUE(waitFor([&] { return calls > 0; }));
    EXPECT_EQ(calledOn, std::this_thread::get_id());
    EXPECT_FALSE(m->isBackgroundMusicPlaying());
    // A looping track never ends.
    m->playBackgroundMusic(shortTrack, true);
    // 0.6 s is three lengths of the track, so a completion reported at a loop point would raise
    // calls above 1.
    pumpFor(0.6);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(m->isBackgroundMusicPlaying());
}

TEST_F(CDAudioManagerTest, DisablingOrReloadingMusicLeavesItSilentAtTheStart) {
    CDAudioManager* m = manager();
    // The manager's music source exists before a track is loaded. Its player is fetched further
    // down, after the first play has created it.
    CDLongAudioSource* music = m->backgroundMusic();
    m->playBackgroundMusic(_music, true);
    os::AudioPlayer* player = music->audioSourcePlayer();
    ASSERT_TRUE(waitFor([&] { return player->currentTime() > 0.2; }));
    // Loading the same path again keeps the player, at 0 and silent.
    m->preloadBackgroundMusic(_music);
    EXPECT_EQ(music->audioSourcePlayer(), player);
    EXPECT_FALSE(m->isBackgroundMusicPlaying());
    EXPECT_EQ(player->currentTime(), 0.0);
    // A player that was rewound but still running would stand near 0.2 s after this pump, ten
    // times the limit.
    pumpFor(0.2);
    EXPECT_LT(player->currentTime(), 0.02);

    m->playBackgroundMusic(_music, true);
    ASSERT_TRUE(waitFor([&] { return player->currentTime() > 0.2; }));
    // Disabling stops the track and puts it back to 0. It is neither a mute nor a pause that keeps
    // its place.
    m->setEnabled(false);
    EXPECT_FALSE(m->isBackgroundMusicPlaying());
    EXPECT_EQ(player->currentTime(), 0.0);
    pumpFor(0.2);
    EXPECT_LT(player->currentTime(), 0.02);
    // Disabled, play does nothing; enabled again, it plays.
    m->playBackgroundMusic(_music, true);
    EXPECT_FALSE(m->isBackgroundMusicPlaying());
    m->setEnabled(true);
    m->playBackgroundMusic(_music, true);
    EXPECT_TRUE(m->isBackgroundMusicPlaying());
}

TEST_F(CDAudioManagerTest, MuteHoldsTheVolumeAtZeroUntilUnmuted) {
    CDAudioManager* m = manager();
    m->playBackgroundMusic(_music, true);
    os::AudioPlayer* player = m->backgroundMusic()->audioSourcePlayer();
    m->setMute(true);
    EXPECT_TRUE(m->soundEngine()->mute());
    EXPECT_EQ(player->volume(), 0.0f);
    // The source keeps the new volume while muted and hands it to the player on unmuting. The
    // player therefore stays at 0 now and shows 0.4 afterwards, without a second setVolume.
    m->backgroundMusic()->setVolume(0.4f);
    EXPECT_EQ(player->volume(), 0.0f);
    m->setMute(false);
    EXPECT_FLOAT_EQ(player->volume(), 0.4f);
}

TEST_F(CDAudioManagerTest, ResignBehavioursStopPauseOrLeaveTheMusic) {
    // One row per resign behaviour: whether the music plays while the app is resigned, and whether
    // it plays once the app is active again.
    struct Case {
        int behaviour;
        bool playingWhileResigned;
        bool playingAfter;
    } cases[] = {
        {kCDResignDoNothing, true, true},
        {kCDResignStop, false, false},
        {kCDResignPauseAndResume, false, true},
    };
    CDAudioManager* m = manager();
    for (const Case& c : cases) {
        // From here the two notices alone drive the manager; the test calls no resign method of
        // its own.
        m->setResignBehavior(c.behaviour, true);
        m->playBackgroundMusic(_music, true);
        // Channel 1 is loaded and never played. It shows that coming back resumes what was playing
        // before and does not start whatever is loaded.
        m->audioSourceLoad(_music, 1);
        // Notices are handled inside post, so the checks follow without pumping.
        os::NoticeCenter::shared().post(os::kWillResignActiveNotice);
        EXPECT_TRUE(m->resigned());
        // The category changes to Ambient for all three behaviours, even the one that leaves the
        // music alone, and becoming active restores the SoloAmbient of the configured mode.
        EXPECT_EQ(os::AudioSession::shared().category(), AudioSessionCategory::Ambient);
        EXPECT_EQ(m->isBackgroundMusicPlaying(), c.playingWhileResigned) << c.behaviour;
        os::NoticeCenter::shared().post(os::kDidBecomeActiveNotice);
        EXPECT_FALSE(m->resigned());
        EXPECT_EQ(os::AudioSession::shared().category(), AudioSessionCategory::SoloAmbient);
        EXPECT_EQ(m->isBackgroundMusicPlaying(), c.playingAfter) << c.behaviour;
        // Channel 1 was not playing: paused-and-resumed stops it for good.
        EXPECT_FALSE(m->audioSourceForChannel(1)->isPlaying());
        EXPECT_FALSE(m->audioSourceForChannel(1)->systemPaused());
    }
    // Asking for a channel does not create its source: one that was not loaded answers null, so
    // callers must check.
    EXPECT_EQ(m->audioSourceForChannel(2), nullptr);
    // Becoming active without resigning first does nothing.
    m->stopBackgroundMusic();
    // The last row left pause-and-resume in force, the behaviour that could restart music, so
    // silence here shows that the stray notice was ignored.
    os::NoticeCenter::shared().post(os::kDidBecomeActiveNotice);
    EXPECT_FALSE(m->isBackgroundMusicPlaying());
    // Terminating stops the music.
    m->playBackgroundMusic(_music, true);
    // Terminating stops the music outright, although the behaviour still in force would pause it
    // on a resign.
    os::AppLifecycle::shared().terminate();
    EXPECT_FALSE(m->isBackgroundMusicPlaying());
    EXPECT_TRUE(m->backgroundMusic()->stopped());
}

TEST_F(CDAudioManagerTest, InterruptionsSwitchTheEffectsContextOffAndOn) {
    CDAudioManager* m = manager();
    CDSoundEngine* engine = m->soundEngine();
    ASSERT_TRUE(engine->loadBuffer(0, fixturePath("audio/tone1k_300ms.wav")));
    // The session is made active first, so that the inactive state after the interruption is a
    // real change.
    m->audioSessionSetActive(true);
    auto& session = os::AudioSession::shared();

    session.postInterruption(os::kAudioSessionInterruptionBegan);
    EXPECT_TRUE(m->interrupted());
    EXPECT_FALSE(engine->contextIsCurrent());
    EXPECT_FALSE(session.isActive());
    session.postInterruption(os::kAudioSessionInterruptionEnded);
    EXPECT_FALSE(m->interrupted());
    EXPECT_TRUE(engine->contextIsCurrent());
    EXPECT_TRUE(session.isActive());
    // playSound reports failure through its return value, so the id is compared with both reserved
    // ids to show that a source really was started.
    const ALuint id = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false);
    EXPECT_NE(id, kCDSoundIdNoSource);
    EXPECT_NE(id, kCDSoundIdMuted);

    // A play while interrupted fails, and its report brings the context back.
    session.postInterruption(os::kAudioSessionInterruptionBegan);
    // The play that triggers the recovery is itself lost: it returns no source, and only later
    // plays can sound. The checks below find everything restored without an Ended notice having
    // been posted.
    EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kCDSoundIdNoSource);
    EXPECT_FALSE(m->interrupted());
    EXPECT_TRUE(engine->contextIsCurrent());
    EXPECT_TRUE(session.isActive());

    // An end without a beginning, and other types, do nothing.
    const int calls = session.setActiveCallsForTesting();
    session.postInterruption(os::kAudioSessionInterruptionEnded);
    // Opened before the unknown type is posted, because the message has to be written while the
    // capture is in place.
    test::LogCapture log;
    session.postInterruption(5);
    EXPECT_EQ(session.setActiveCallsForTesting(), calls);
    EXPECT_TRUE(log.contains("Audio Session Interruption Notification case default."));
}

TEST_F(CDAudioManagerTest, ARefusedActivationIsRetriedWithoutBlockingTheCaller) {
    // Three refusals would hold a blocking caller for 0.6 s.
    CDAudioManager::setActivationRetryIntervalForTesting(0.2);
    CDAudioManager* m = manager();
    auto& session = os::AudioSession::shared();
    session.postInterruption(os::kAudioSessionInterruptionBegan);
    // The next three activations are refused and the fourth succeeds: one attempt while the notice
    // is handled, then three retries, which is the difference of 4 checked below.
    session.setActiveFailuresForTesting(3);
    const int before = session.setActiveCallsForTesting();
    const double start = nowSeconds();
    session.postInterruption(os::kAudioSessionInterruptionEnded);
    // The limit is shorter than one 0.2 s interval, so a handler that waited for even the first
    // retry would fail.
    EXPECT_LT(nowSeconds() - start, 0.15);
    // The effects context comes back at once and does not wait for the session, whose activation
    // is still being retried.
    EXPECT_TRUE(m->soundEngine()->contextIsCurrent());
    // The retries run apart from the caller. Without this wait the session's state and the call
    // count would be read while still changing.
    m->waitForActivationRetries();
    EXPECT_TRUE(session.isActive());
    EXPECT_TRUE(m->audioSessionActive());
    EXPECT_EQ(session.setActiveCallsForTesting() - before, 4);

    // Refused for good: ten retries, then the manager gives up.
    CDAudioManager::setActivationRetryIntervalForTesting(0.01);
    session.postInterruption(os::kAudioSessionInterruptionBegan);
    // -1 makes the session refuse without end, so the retry limit is what stops the attempts.
    session.setActiveFailuresForTesting(-1);
    const int again = session.setActiveCallsForTesting();
    session.postInterruption(os::kAudioSessionInterruptionEnded);
    m->waitForActivationRetries();
    EXPECT_EQ(session.setActiveCallsForTesting() - again, 1 + CDAudioManager::kActivationRetries);
    EXPECT_FALSE(m->audioSessionActive());
}

// Players a game never destroys still stream when the process exits; their
// threads must be ended before the audio library tears itself down, even a
// thread that has not started yet.
TEST_F(CDAudioManagerTest, PlayersLeftAliveDoNotOutliveTheAudioLibraryAtExit) {
    const std::string path = _music;
    EXPECT_EXIT(
        {
            for (int i = 0; i < 8; ++i) {
                // release() gives up the smart pointer's ownership, so no destructor ends these
                // eight players before the process exits.
                auto* player = os::AudioPlayer::createWithContentsOfFile(path, nullptr).release();
                // std::_Exit leaves without running exit handlers or static destructors, so a
                // failed load reports 3 whatever the teardown does. The normal path uses
                // std::exit(0), which runs them, and that teardown is what is tested.
                if (!player) std::_Exit(3);
                // Players 0, 2, 4 and 6 start and the others are merely created, so exit meets
                // both kinds at once.
                if (i % 2 == 0) player->play();
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(CDAudioManagerTest, TheAsynchronousStartBuildsTheManagerOnAWorker) {
    // The observer runs on the worker. It writes notifiedOn first and sets this atomic last, so
    // once the test has read true, the plain thread id may be read too.
    std::atomic<bool> notified{false};
    std::thread::id notifiedOn;
    // Only the address matters: it identifies the observer when it is removed.
    int key = 0;
    os::NoticeCenter::shared().observe(kCDN_AudioManagerInitialised, &key, [&](const os::Notice&) {
        notifiedOn = std::this_thread::get_id();
        notified = true;
    });
    EXPECT_EQ(CDAudioManager::sharedManagerState(), kCDManagerStateNone);
    CDAudioManager::initAsynchronously(kCDModeMediaPlayback);
    CDAudioManager::waitForAsynchronousStart();
    // Removed after the worker is done and before the test returns, because the observer holds
    // references to locals of this function.
    os::NoticeCenter::shared().removeObserver(&key);
    ASSERT_TRUE(notified);
    // Observers are called on the thread that posts the notice, here the worker. Code that needs
    // the main thread must get there by itself.
    EXPECT_NE(notifiedOn, std::this_thread::get_id());
    EXPECT_EQ(CDAudioManager::sharedManagerState(), kCDManagerStateReady);
    CDAudioManager* m = CDAudioManager::sharedManager();
    EXPECT_EQ(m->mode(), kCDModeMediaPlayback);
    EXPECT_EQ(os::AudioSession::shared().category(), AudioSessionCategory::Playback);
    EXPECT_TRUE(m->soundEngine()->functioning());

    test::LogCapture log;
    // With an instance in place, allocInstance logs the failed assertion and answers null; it does
    // not abort, so callers must check the result.
    EXPECT_EQ(CDAudioManager::allocInstance(), nullptr);
    EXPECT_TRUE(log.contains("Assert failed: Attempted to allocate a second instance of a singleton."));
    // After end the state stays ready: no second asynchronous start.
    CDAudioManager::end();
    CDAudioManager::initAsynchronously(kCDModeEffectsOnly);
    CDAudioManager::waitForAsynchronousStart();
    EXPECT_EQ(CDAudioManager::sharedManagerState(), kCDManagerStateReady);
    // Had the second start run, the mode would now be kCDModeEffectsOnly. The first configured
    // mode outlives end().
    EXPECT_EQ(CDAudioManager::sharedManager()->mode(), kCDModeMediaPlayback);
}

// ---- music alone, heard ----

namespace {

// Plays a CDLongAudioSource without the manager and reads back what the wave backend wrote. The
// fixture is its own delegate and records how often, and on which thread, the end is reported.
class MusicWaveTest : public AudioTest, public CDLongAudioSourceDelegate {
protected:
    // The backend is chosen before the source exists, so that its playback goes into _output.
    void SetUp() override {
        AudioTest::SetUp();
        _output = _temp.file("out.wav");
        useWaveBackend(_temp.path(), _output);
        _track = _temp.file("track.wav");
        // A quarter of a second of 440 Hz.
        ASSERT_TRUE(writeWav(_track, 44100, 2, sine(11025, 44100, 2, 440.0)));
        _source = new CDLongAudioSource;
        _source->init();
        _source->setDelegate(this);
    }
    // The macro also nulls the pointer, so this does nothing when closeAndRead has already
    // released the source. The release comes before the fixture, the source's delegate, is torn
    // down.
    void TearDown() override {
        CC_SAFE_RELEASE_NULL(_source);
        AudioTest::TearDown();
    }
    void cdAudioSourceDidFinishPlaying(CDLongAudioSource* source) override {
        EXPECT_EQ(source, _source);
        _finishedOn = std::this_thread::get_id();
        ++_finishes;
    }
    // Ends playback by releasing the source, then reads the file. _source is null afterwards, so
    // checks on the source have to come before this call.
    PcmFile closeAndRead() {
        CC_SAFE_RELEASE_NULL(_source);
        PcmFile pcm;
        EXPECT_TRUE(readPcm(_output, pcm));
        return pcm;
    }
    std::string _output;
    std::string _track;
    CDLongAudioSource* _source = nullptr;
    std::thread::id _finishedOn;
    int _finishes = 0;
};

}  // namespace

TEST_F(MusicWaveTest, ALoopingTrackIsHeardPastItsLength) {
    _source->load(_track);
    _source->setNumberOfLoops(-1);
    _source->play();
    // 1.2 s is almost five passes of the 0.25 s track, which leaves enough sound for the window
    // measured below.
    pumpFor(1.2);
    EXPECT_TRUE(_source->isPlaying());
    EXPECT_EQ(_finishes, 0);
    const PcmFile pcm = closeAndRead();
    // The recording may begin with silence, so positions are counted from the first loud frame.
    // firstLoudFrame answers pcm.frames() when it finds none, which the assertion rules out.
    const size_t start = firstLoudFrame(pcm, 2000);
    ASSERT_LT(start, pcm.frames());
    // Three track lengths in, the tone is still there.
    EXPECT_GT(tonePower(pcm, start + 33075, start + 44100, 440.0), 0.1);
    // Frames 33075 to 44100 are 0.75 s to 1 s, the fourth pass. The weak 1000 Hz reading shows
    // that the power at 440 Hz is the tone and not broad noise.
    EXPECT_LT(tonePower(pcm, start + 33075, start + 44100, 1000.0), 0.01);
}

TEST_F(MusicWaveTest, ATrackPlayedOnceEndsAndTellsTheMainThread) {
    _source->load(_track);
    _source->play();
    ASSERT_TRUE(pumpUntil([&] { return _finishes > 0; }, 5.0));
    EXPECT_EQ(_finishedOn, std::this_thread::get_id());
    EXPECT_FALSE(_source->isPlaying());
    // Reaching the end puts the clock back to 0; it does not stay at the track's duration.
    EXPECT_EQ(_source->audioSourcePlayer()->currentTime(), 0.0);
    // This pump serves two checks: a second finish callback would have time to arrive, and the
    // file gains a stretch after the track that must be silent.
    pumpFor(0.3);
    EXPECT_EQ(_finishes, 1);
    const PcmFile pcm = closeAndRead();
    const size_t start = firstLoudFrame(pcm, 2000);
    ASSERT_LT(start, pcm.frames());
    EXPECT_GT(tonePower(pcm, start, start + 10000, 440.0), 0.1);
    // From 11089 frames after the start, the track's 11025 plus a margin of 64, no frame may reach
    // even the low threshold of 64.
    EXPECT_EQ(firstLoudFrame(pcm, 64, start + 11025 + 64), pcm.frames());
}

TEST_F(MusicWaveTest, AFileThatDoesNotOpenLeavesTheSourceSilentButLoaded) {
    test::LogCapture log;
    _source->load(_temp.file("missing.wav"));
    // The loaded state says that load was called, not that a player exists. Code using
    // audioSourcePlayer() must check for null, as play and rewind have to do here.
    EXPECT_EQ(_source->state(), kCDLongSourceLoaded);
    EXPECT_EQ(_source->audioSourcePlayer(), nullptr);
    _source->play();
    _source->rewind();
    EXPECT_FALSE(_source->isPlaying());
    EXPECT_TRUE(log.contains("CDLongAudioSource: cannot load"));
}

// ---- modifiers and target groups ----

TEST(CDFloatInterpolatorTest, CurvesGiveTheirValues) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // At t of 1 and above the result is the end value, and NaN gives the end value too. There is
    // no clamp below 0: linear from 0 to 1 at -0.5 gives -0.5. The unknown type 9 gives 0 before
    // the end, which lies outside its 2 to 4 range, and the end value at 1.
    struct Case {
        int type;
        float start, end, t, expected;
    } cases[] = {
        {kCDInterpolationLinear, 0, 1, 0.25f, 0.25f},
        {kCDInterpolationLinear, 0, 1, 1.0f, 1.0f},
        {kCDInterpolationLinear, 0, 1, 3.0f, 1.0f},
        {kCDInterpolationLinear, 0, 1, -0.5f, -0.5f},
        {kCDInterpolationLinear, 0, 1, nan, 1.0f},
        {kCDInterpolationSCurve, 0, 1, 0.5f, 0.5f},
        {kCDInterpolationSCurve, 0, 1, 0.25f, 0.15625f},
        {kCDInterpolationExponential, 0, 1, 0.0f, 0.0f},
        {kCDInterpolationExponential, 0, 1, 0.5f, 0.030250f},
        {kCDInterpolationExponential, 0, 1, 0.9999f, 0.998f},
        {kCDInterpolationExponential, 1, 0, 0.0f, 1.0f},
        {kCDInterpolationExponential, 1, 0, 0.1f, 0.5f},
        {kCDInterpolationExponential, 1, 0, nan, 0.0f},
        {9, 2, 4, 0.5f, 0.0f},
        {9, 2, 4, 1.0f, 4.0f},
    };
    for (const Case& c : cases) {
        CDFloatInterpolator curve;
        curve.init(c.type, c.start, c.end);
        // The S curve fits t * t * (3 - 2t): 0.0625 * 2.5 = 0.15625 at 0.25. The rising
        // exponential fits 2^(10(t - 1)) - 0.001: 0.03125 - 0.001 = 0.03025 at 0.5. The falling
        // one is no mirror image of it: it has already halved at 0.1, as 2^(-10t) does.
        EXPECT_NEAR(curve.interpolate(c.t), c.expected, 1e-3)
            << c.type << " " << c.start << "→" << c.end << " at " << c.t;
    }
}

TEST_F(CDAudioManagerTest, FadersDriveTheirTargetsAndStopOrPauseThemAtTheEnd) {
    CDAudioManager* m = manager();
    CDSoundEngine* engine = m->soundEngine();
    ASSERT_TRUE(engine->loadBuffer(0, fixturePath("audio/tone1k_300ms.wav")));
    CDSoundSource* source = engine->soundSourceForSound(0, 0);
    ASSERT_NE(source, nullptr);
    // The tone lasts 0.3 s. Looping keeps it from ending by itself, so when isPlaying turns false
    // below, the fader has done it.
    source->setLooping(true);
    ASSERT_TRUE(source->play());

    auto* fader = new CDSoundSourceFader;
    fader->init(source, kCDInterpolationLinear, 1.0f, 0.2f);
    fader->setStopTargetWhenComplete(true);
    // modify takes the progress, not a time: 1.0 + (0.2 - 1.0) * 0.5 = 0.6. With the start moved
    // to 0 below, the same progress gives 0.1.
    fader->modify(0.5f);
    EXPECT_NEAR(source->gain(), 0.6f, 1e-5);
    EXPECT_TRUE(source->isPlaying());
    fader->setStartValue(0.0f);
    fader->modify(0.5f);
    EXPECT_NEAR(source->gain(), 0.1f, 1e-5);
    // At progress 1 the gain is set to the end value and the target is stopped; the half-way calls
    // above left it playing.
    fader->modify(1.0f);
    EXPECT_NEAR(source->gain(), 0.2f, 1e-5);
    EXPECT_FALSE(source->isPlaying());
    fader->release();

    auto* panner = new CDSoundSourcePanner;
    panner->init(source, kCDInterpolationLinear, -1.0f, 1.0f);
    // -1 + 2 * 0.75 = 0.5.
    panner->modify(0.75f);
    EXPECT_NEAR(source->pan(), 0.5f, 1e-5);
    panner->release();

    m->playBackgroundMusic(_music, true);
    auto* musicFader = new CDLongAudioSourceFader;
    musicFader->init(m->backgroundMusic(), kCDInterpolationLinear, 1.0f, 0.0f);
    // For music, the stop at completion is a pause: the source reports paused, and
    // resumeBackgroundMusic can bring it back, which it could not do after a real stop.
    musicFader->setStopTargetWhenComplete(true);
    musicFader->modify(0.25f);
    EXPECT_NEAR(m->backgroundMusic()->volume(), 0.75f, 1e-5);
    musicFader->modify(1.0f);
    EXPECT_EQ(m->backgroundMusic()->volume(), 0.0f);
    EXPECT_FALSE(m->isBackgroundMusicPlaying());
    EXPECT_TRUE(m->backgroundMusic()->paused());
    m->resumeBackgroundMusic();
    EXPECT_TRUE(m->isBackgroundMusicPlaying());
    musicFader->release();

    // A target of another class is left alone.
    auto* wrong = new CDSoundEngineFader;
    // The target is a CDSoundSource, while this fader's allowable type is CDSoundEngine. modify
    // must check the type before it uses the target as an engine.
    wrong->init(source, kCDInterpolationLinear, 0.0f, 0.5f);
    wrong->setStopTargetWhenComplete(true);
    wrong->modify(1.0f);
    EXPECT_EQ(std::string(wrong->_allowableType()), "CDSoundEngine");
    wrong->release();
}

TEST_F(CDAudioManagerTest, TargetGroupsPassMuteAndEnableToTheirMembers) {
    CDAudioManager* m = manager();
    auto* group = new CDAudioInterruptTargetGroup;
    group->init();
    group->addAudioInterruptTarget(m->soundEngine());
    group->addAudioInterruptTarget(m->backgroundMusic());
    group->setMute(true);
    EXPECT_TRUE(m->soundEngine()->mute());
    EXPECT_TRUE(m->backgroundMusic()->mute());
    auto* late = new CDLongAudioSource;
    late->init();
    // A member that joins late takes on the group's current state: mute was set before this call,
    // and late is muted without another setMute.
    group->addAudioInterruptTarget(late);
    EXPECT_TRUE(late->mute());
    group->setEnabled(false);
    EXPECT_FALSE(late->enabled());
    EXPECT_FALSE(m->soundEngine()->enabled());
    // Mute and enable are passed on separately: lifting the mute does not enable the members
    // again, as the music source shows further down.
    group->setMute(false);
    EXPECT_FALSE(m->backgroundMusic()->mute());
    EXPECT_FALSE(late->mute());
    // Removed members are left as they are; the group keeps them alive
    // until then.
    late->release();
    group->removeAudioInterruptTarget(m->backgroundMusic());
    group->setEnabled(true);
    EXPECT_FALSE(m->backgroundMusic()->enabled());
    EXPECT_TRUE(m->soundEngine()->enabled());
    // Three joined and one was removed. The group's reference is now what keeps late alive, since
    // the test has released its own.
    EXPECT_EQ(group->memberCount(), 2u);
    // Only objects with mute and enable join.
    auto* plain = new CDFloatInterpolator;
    group->addAudioInterruptTarget(plain);
    EXPECT_EQ(group->memberCount(), 2u);
    plain->release();
    group->release();
}
