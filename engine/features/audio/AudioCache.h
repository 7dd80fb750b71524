#pragma once
// The decoded sound of one file for the audio engine. A file of at most
// 1 MiB of PCM is decoded whole into one OpenAL buffer (static); a longer
// one keeps only its first 0.3 s as three 0.1 s blocks and its players
// stream the rest (streaming).
//
// Threads: the decode (`readDataTask`) runs on a worker of the engine's
// pool under the read-data-task mutex; everything else is main-thread.
// Play callbacks run under the play-callback mutex on the thread that finds
// the data ready or failed (lock order: play-callback mutex, then the
// engine's thread mutex, then a player's play mutex). Load callbacks are
// answered on the main thread. The state, the counters and the flags that
// workers write are atomics. The destructor waits for a running decode, and
// for a queued one until a worker takes it or the pool drops it; the engine
// destroys a cache only once its decode is over (`isDecodeOver`).
#include <AL/al.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace cairn {
namespace experimental {

class AudioEngineImpl;
class AudioPlayer;

class AudioCache {
public:
    enum class LoadState : int { INITIAL = 0, LOADING = 1, READY = 2, FAILED = 3 };

    // What a queued decode task and the cache share: the task holds it past
    // the cache's life and reports through it when it will never run.
    struct TaskFlags {
        std::atomic<bool> destroyed{false};
        std::atomic<bool> readTaskSkipped{false};
    };

    // 1 MiB of PCM: larger sounds stream.
    static constexpr uint32_t kStaticLimitBytes = 0x100000;
    static constexpr int kQueueBufferCount = 3;

    AudioCache();
    ~AudioCache();
    AudioCache(const AudioCache&) = delete;
    AudioCache& operator=(const AudioCache&) = delete;

    void addPlayCallback(const std::function<void()>& callback);
    void addLoadCallback(const std::function<void(bool)>& callback);

    LoadState state() const { return _state.load(); }
    bool isStreaming() const { return _queBufferFrames != 0; }
    uint32_t getId() const { return _id; }
    float getDuration() const { return _duration; }
    uint32_t getTotalFrames() const { return _totalFrames.load(); }
    uint32_t getFramesRead() const { return _framesRead.load(); }
    int getSampleRate() const { return _sampleRate; }
    ALenum getFormat() const { return _format; }
    ALuint getBufferId() const { return _alBufferId.load(); }
    const std::string& getFullPath() const { return _fileFullPath; }
    const char* getPcmData() const { return _pcmData; }
    bool isLoadingFinished() const { return _isLoadingFinished.load(); }
    // No decode runs for this cache or will: it finished, or its task was
    // skipped or dropped. Until then the destructor would wait.
    bool isDecodeOver() const { return _isLoadingFinished.load() || _flags->readTaskSkipped.load(); }
    std::shared_ptr<TaskFlags> taskFlags() const { return _flags; }

private:
    friend class AudioEngineImpl;
    friend class AudioPlayer;

    void readDataTask(unsigned int selfId);
    void invokingPlayCallbacks();
    void invokingLoadCallbacks();
    void setSkipReadDataTask() { _flags->readTaskSkipped.store(true); }
    bool destroyed() const { return _flags->destroyed.load(); }

    ALenum _format = -1;
    int _sampleRate = 0;
    float _duration = 0.0f;
    std::atomic<uint32_t> _totalFrames{0};
    std::atomic<uint32_t> _framesRead{0};
    std::atomic<ALuint> _alBufferId{0xFFFFFFFF};
    char* _pcmData = nullptr;
    char* _queBuffers[kQueueBufferCount] = {nullptr, nullptr, nullptr};
    int _queBufferSize[kQueueBufferCount] = {0, 0, 0};
    uint32_t _queBufferFrames = 0;

    std::mutex _playCallbackMutex;
    std::vector<std::function<void()>> _playCallbacks;
    std::vector<std::function<void(bool)>> _loadCallbacks;  // main thread only
    std::mutex _readDataTaskMutex;
    std::atomic<LoadState> _state{LoadState::INITIAL};
    std::shared_ptr<TaskFlags> _flags;
    std::string _fileFullPath;
    uint32_t _id;
    std::atomic<bool> _isLoadingFinished{false};
};

}  // namespace experimental
}  // namespace cairn
