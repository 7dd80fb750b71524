#pragma once
// The audio engine's front: static operations only, main thread only.
// Sounds are named by audio ids (non-negative; -1 is invalid) that the
// OpenAL implementation hands out. The front keeps what callers see: the
// ids of each path, one record per id (volume, loop, duration, state), the
// profiles that limit how often and how many times a group of sounds may
// play, the instance limit (1..24, initially 24) and the enabled switch.
//
// The implementation and the pool of 4 decode workers are created on first
// use (`lazyInit`) and destroyed by `end`, which also stops and forgets
// every sound still alive. The default profile outlives `end` (back at its
// initial values), so a pointer from `getDefaultProfile` stays valid.
// `end` never waits for a decode without a bound: when a worker is still
// busy after AudioEngineThreadPool::kStopWaitSeconds, the implementation is
// left to it (its sounds stopped, its caches, context and device kept, and
// logged), and the next use makes a new one.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

namespace cairn {
namespace experimental {

class AudioEngineImpl;
class AudioEngineThreadPool;

class AudioProfile {
public:
    std::string name;
    // Most ids of this profile alive at once; 0 means no limit.
    unsigned int maxInstances = 0;
    // Least time between two starts, in seconds; 0.0001 or less means none.
    double minDelay = 0.0;
};

class AudioEngine {
public:
    enum class AudioState { ERROR = -1, INITIALIZING = 0, PLAYING = 1, PAUSED = 2 };

    static const int INVALID_AUDIO_ID;
    static const float TIME_UNKNOWN;

    static bool lazyInit();
    static void end();

    static AudioProfile* getDefaultProfile();

    static int play2d(const std::string& filePath, bool loop = false, float volume = 1.0f,
                      const AudioProfile* profile = nullptr);

    static void setLoop(int audioID, bool loop);
    static bool isLoop(int audioID);
    static void setVolume(int audioID, float volume);
    static float getVolume(int audioID);
    static void pause(int audioID);
    static void pauseAll();
    static void resume(int audioID);
    static void resumeAll();
    static void stop(int audioID);
    static void stopAll();
    static bool setCurrentTime(int audioID, float sec);
    static float getCurrentTime(int audioID);
    static float getDuration(int audioID);
    static AudioState getState(int audioID);
    static void setFinishCallback(int audioID, const std::function<void(int, const std::string&)>& callback);
    static int getMaxAudioInstance();
    static bool setMaxAudioInstance(int maxInstances);
    static void uncache(const std::string& filePath);
    static void uncacheAll();
    static AudioProfile* getProfile(int audioID);
    static AudioProfile* getProfile(const std::string& profileName);
    static void preload(const std::string& filePath) { preload(filePath, nullptr); }
    static void preload(const std::string& filePath, std::function<void(bool isSuccess)> callback);
    static int getPlayingAudioCount();
    static void setEnabled(bool isEnabled);
    static bool isEnabled();

    // The implementation's calls back into the front (main thread).
    static void remove(int audioID);
    static void addTask(const std::function<void()>& task);
    static void markPlaying(int audioID);
    static std::string pathOf(int audioID);

    // Tests: the live implementation, null when there is none.
    static AudioEngineImpl* implForTesting() { return _audioEngineImpl; }

private:
    struct ProfileHelper {
        AudioProfile profile;
        std::list<int> audioIDs;
        double lastPlayTime = 0.0;
    };

    struct AudioInfo {
        const std::string* filePath = nullptr;
        ProfileHelper* profileHelper = nullptr;
        float volume = 1.0f;
        bool loop = false;
        float duration = -1.0f;
        AudioState state = AudioState::INITIALIZING;
    };

    static std::unordered_map<int, AudioInfo> _audioIDInfoMap;
    static std::unordered_map<std::string, std::list<int>> _audioPathIDMap;
    static std::unordered_map<std::string, ProfileHelper> _audioPathProfileHelperMap;
    static unsigned int _maxInstances;
    static ProfileHelper* _defaultProfileHelper;
    static AudioEngineImpl* _audioEngineImpl;
    static AudioEngineThreadPool* s_threadPool;
    static bool _isEnabled;
};

// The decode workers: a first-in-first-out queue run by a fixed number of
// threads. Stopping the pool drops the tasks still queued (dropping one
// destroys it without running it) and gives the running ones a bounded
// time to finish: a worker still busy then (a codec that never returns) is
// left running, detached, with what it shares with the pool; the engine
// then leaves it what its task can reach (AudioEngine::end).
class AudioEngineThreadPool {
public:
    // Long enough for a sound's decode on a loaded machine (1 MiB of PCM at
    // most, or a streamed sound's first blocks), short enough that ending
    // the app stays within the time a SIGTERM gives it.
    static constexpr double kStopWaitSeconds = 1.0;

    explicit AudioEngineThreadPool(int threads = 4);
    // Stops the pool, if that was not done.
    ~AudioEngineThreadPool();
    AudioEngineThreadPool(const AudioEngineThreadPool&) = delete;
    AudioEngineThreadPool& operator=(const AudioEngineThreadPool&) = delete;

    void addTask(const std::function<void()>& task);
    // Answers how many workers were still busy after `seconds` and were
    // left running (logged); 0 once stopped.
    size_t stop(double seconds = kStopWaitSeconds);

private:
    struct State;
    static void threadFunc(std::shared_ptr<State> state, size_t index);

    std::shared_ptr<State> _state;
};

}  // namespace experimental
}  // namespace cairn
