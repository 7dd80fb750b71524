#pragma once
// The simple audio stack's owner of platform state: the audio-session
// category (from a mode), the sound engine for effects, and two long audio
// sources over the platform's player (`platform/AudioPlayer.h`); source
// 0 is the background music. It answers audio-session interruptions by
// switching the sound engine's context off and on, and may follow the
// application's resign, become-active and terminate notices.
//
// Threads: called on the main thread, apart from the start that
// `initAsynchronously` runs on a worker of its own queue (the manager, the
// category and OpenAL are set up there, and "kCDN_AudioManagerInitialised"
// is posted there). Notice handlers run on the posting thread;
// "kCDN_BadAlContext" may come from a loader's thread. Activation retries
// after an interruption run on a worker of the manager's, never blocking
// the caller.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "audio/simple/CDSoundEngine.h"
#include "base/Ref.h"
#include "platform/AudioPlayer.h"
#include "platform/AudioSession.h"

namespace cairn {

extern const char* const kCDN_AudioManagerInitialised;  // "kCDN_AudioManagerInitialised"

// Modes.
constexpr int kCDModeEffectsOnly = 0;
constexpr int kCDModeEffectsAndMusic = 1;
constexpr int kCDModeEffectsAndMusicUnlessOtherAudio = 2;
constexpr int kCDModeMediaPlayback = 3;
constexpr int kCDModePlayAndRecord = 4;

// Resign behaviours.
constexpr int kCDResignDoNothing = 0;
constexpr int kCDResignPauseAndResume = 1;
constexpr int kCDResignStop = 2;

// Creation states.
constexpr int kCDManagerStateNone = 0;
constexpr int kCDManagerStateStarting = 1;
constexpr int kCDManagerStateReady = 2;

// Long source states.
constexpr int kCDLongSourceUnloaded = 0;
constexpr int kCDLongSourceLoaded = 1;

class CDLongAudioSource;

class CDLongAudioSourceDelegate {
public:
    virtual ~CDLongAudioSourceDelegate() = default;
    virtual void cdAudioSourceDidFinishPlaying(CDLongAudioSource*) {}  // cdAudioSourceDidFinishPlaying:
    virtual void cdAudioSourceFileDidChange(CDLongAudioSource*) {}     // cdAudioSourceFileDidChange:
};

// One platform player and the flags the manager keeps about it. A source
// that is disabled, or loaded again with the path it has, is left silent
// at position 0.
class CDLongAudioSource : public Ref, public CDAudioInterruptProtocol, public os::AudioPlayerDelegate {
public:
    static CDLongAudioSource* create();
    CDLongAudioSource() = default;
    ~CDLongAudioSource() override;  // dealloc
    bool init();                    // init

    // A file that does not open leaves no player (logged); the source
    // still counts as loaded and stays silent.
    void load(const std::string& path);  // load:
    void play();                         // play
    void stop();                         // stop
    void pause();                        // pause
    void rewind();                       // rewind: to 0 and play
    void resume();                       // resume
    bool isPlaying() const;              // isPlaying

    float volume() const { return _volume; }
    void setVolume(float volume);  // setVolume:
    bool mute() const override { return _mute; }
    void setMute(bool mute) override;  // setMute:
    bool enabled() const override { return _enabled; }
    void setEnabled(bool enabled) override;  // setEnabled:
    int64_t numberOfLoops() const { return _numberOfLoops; }
    void setNumberOfLoops(int64_t loops);  // setNumberOfLoops:

    os::AudioPlayer* audioSourcePlayer() const { return _player.get(); }
    const std::string& audioSourceFilePath() const { return _filePath; }
    CDLongAudioSourceDelegate* delegate() const { return _delegate; }
    void setDelegate(CDLongAudioSourceDelegate* delegate) { _delegate = delegate; }
    bool backgroundMusic() const { return _backgroundMusic; }
    void setBackgroundMusic(bool backgroundMusic) { _backgroundMusic = backgroundMusic; }
    bool paused() const { return _paused; }
    bool stopped() const { return _stopped; }
    bool systemPaused() const { return _systemPaused; }
    void setSystemPaused(bool systemPaused) { _systemPaused = systemPaused; }
    double systemPauseLocation() const { return _systemPauseLocation; }
    void setSystemPauseLocation(double location) { _systemPauseLocation = location; }
    int state() const { return _state; }

    // The player's delegate calls.
    void audioPlayerDidFinishPlaying(os::AudioPlayer* player, bool successfully) override;
    void audioPlayerBeginInterruption(os::AudioPlayer* player) override;
    void audioPlayerEndInterruption(os::AudioPlayer* player) override;

private:
    // Position 0, not playing, not paused.
    void returnToStart();

    std::unique_ptr<os::AudioPlayer> _player;
    std::string _filePath;
    int64_t _numberOfLoops = 0;
    float _volume = 1.0f;
    CDLongAudioSourceDelegate* _delegate = nullptr;
    bool _mute = false;
    bool _enabled = true;
    bool _backgroundMusic = false;
    bool _paused = false;
    bool _stopped = false;
    bool _systemPaused = false;
    double _systemPauseLocation = 0.0;
    int _state = kCDLongSourceUnloaded;
};

class CDAudioManager : public Ref, public CDAudioInterruptProtocol, public CDLongAudioSourceDelegate {
public:
    static constexpr int kActivationRetries = 10;

    // Under the class-wide re-entrant lock: made on first use with the
    // configured mode (2 when none was configured); posts
    // "kCDN_AudioManagerInitialised" then.
    static CDAudioManager* sharedManager();  // sharedManager
    static int sharedManagerState();         // sharedManagerState
    // Builds the manager on a worker of a queue of its own; only from the
    // None state.
    static void initAsynchronously(int mode);  // initAsynchronously:
    static void configure(int mode);           // configure:
    // Destroys the manager; the state and configuration stay.
    static void end();  // end
    // A second instance fails the assertion "Attempted to allocate a second
    // instance of a singleton." and is not made (null).
    static CDAudioManager* allocInstance();  // alloc
    // Waits until an asynchronous start has finished (tests, teardown).
    static void waitForAsynchronousStart();
    // Tests: ends the manager and forgets the configuration and the state.
    static void resetForTesting();

    ~CDAudioManager() override;  // dealloc
    bool init(int mode);         // init:

    void setMode(int mode);  // setMode:
    int mode() const { return _mode; }
    bool audioSessionSetCategory(os::AudioSessionCategory category);  // audioSessionSetCategory:
    bool audioSessionSetActive(bool active);                          // audioSessionSetActive:
    bool isOtherAudioPlaying() const;                                 // isOtherAudioPlaying
    bool isDeviceMuted() const;                                       // isDeviceMuted
    os::AudioSessionCategory audioSessionCategory() const { return _audioSessionCategory; }
    bool audioSessionActive() const { return _audioSessionActive.load(); }

    // Channels 0 and 1; null for any other.
    CDLongAudioSource* audioSourceForChannel(int channel) const;                   // audioSourceForChannel:
    CDLongAudioSource* audioSourceLoad(const std::string& filePath, int channel);  // audioSourceLoad:channel:
    CDLongAudioSource* backgroundMusic() const { return _backgroundMusic; }
    CDSoundEngine* soundEngine() const { return _soundEngine; }
    bool willPlayBackgroundMusic() const { return _willPlayBackgroundMusic; }

    bool mute() const override { return _mute; }
    void setMute(bool mute) override;  // setMute:
    bool enabled() const override { return _enabled; }
    void setEnabled(bool enabled) override;  // setEnabled:

    void preloadBackgroundMusic(const std::string& filePath);          // preloadBackgroundMusic:
    void playBackgroundMusic(const std::string& filePath, bool loop);  // playBackgroundMusic:loop:
    void stopBackgroundMusic();                                        // stopBackgroundMusic
    void pauseBackgroundMusic();                                       // pauseBackgroundMusic
    void resumeBackgroundMusic();                                      // resumeBackgroundMusic
    void rewindBackgroundMusic();                                      // rewindBackgroundMusic
    bool isBackgroundMusicPlaying() const;                             // isBackgroundMusicPlaying
    // Called on the main thread when the music ends; empty for none.
    void setBackgroundMusicCompletionListener(
        std::function<void()> listener);  // setBackgroundMusicCompletionListener:selector:
    void cdAudioSourceDidFinishPlaying(CDLongAudioSource* source) override;

    void setResignBehavior(int behavior, bool autoHandle);  // setResignBehavior:autoHandle:
    int resignBehavior() const { return _resignBehavior; }
    void applicationWillResignActive();  // applicationWillResignActive
    void applicationDidBecomeActive();   // applicationDidBecomeActive
    void applicationWillTerminate();     // applicationWillTerminate:

    // The interruption notice's type: 0 ended, 1 began.
    void handleInterruption(int type);  // handleInterruption:
    void audioSessionInterrupted();     // audioSessionInterrupted
    // Restores the context at once; a refused activation is retried from
    // the manager's worker, every 0.5 s, at most ten times.
    void audioSessionResumed();  // audioSessionResumed
    void badAlContextHandler();  // badAlContextHandler
    bool interrupted() const { return _interrupted.load(); }
    bool resigned() const { return _resigned; }
    // Tests: waits for the activation retries to end.
    void waitForActivationRetries();
    // Tests: the pause between activation retries (0.5 s).
    static void setActivationRetryIntervalForTesting(double seconds);

private:
    CDAudioManager() = default;
    void stopActivationRetries();

    CDSoundEngine* _soundEngine = nullptr;
    CDLongAudioSource* _channels[2] = {nullptr, nullptr};
    CDLongAudioSource* _backgroundMusic = nullptr;
    os::AudioSessionCategory _audioSessionCategory = os::AudioSessionCategory::SoloAmbient;
    int _mode = 0;
    std::function<void()> _completionListener;
    bool _willPlayBackgroundMusic = false;
    bool _mute = false;
    bool _resigned = false;
    std::atomic<bool> _interrupted{false};
    std::atomic<bool> _audioSessionActive{false};
    bool _enabled = true;
    bool _isObservingAppEvents = false;
    int _resignBehavior = kCDResignDoNothing;

    std::mutex _retryMutex;
    std::condition_variable _retryWake;
    bool _retryCancel = false;
    std::thread _retryThread;
};

// The operation that builds the manager on a queue's worker.
class CDAsynchInitialiser {
public:
    void main();  // main
};

}  // namespace cairn
