#pragma once
// One playing sound: an OpenAL source bound to a cache. A static sound
// plays the cache's buffer; a streaming one queues the cache's three 0.1 s
// blocks and refills them from its own decoder on a rotate thread of its
// own (every 75 ms at the latest, earlier when woken).
//
// Threads: `play2d` runs where the cache's play callbacks run (a worker or
// the main thread) inside the engine's thread mutex and holds the play
// mutex; the rotate thread shares the flags and the current time with the
// main thread through atomics; everything else is main-thread. `destroy`
// never waits for the cache's decode: it waits only for a start under way,
// and a start after it does nothing.
#include <AL/al.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace cairn {
namespace experimental {

class AudioCache;
class AudioEngineImpl;

class AudioPlayer {
public:
    AudioPlayer();
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    void setCache(AudioCache* cache) { _audioCache = cache; }
    bool play2d();
    void destroy();

    bool setLoop(bool loop);
    bool setTime(float time);
    float getTime() const { return _currTime.load(); }
    void wakeupRotateThread();

    bool isReady() const { return _ready.load(); }
    bool isStreaming() const { return _streamingSource; }
    bool isRemovedByEngine() const { return _removeByAudioEngine.load(); }
    bool isRotateThreadExited() const { return _isRotateThreadExited.load(); }
    ALuint getSource() const { return _alSource; }
    uint32_t getSerial() const { return _id; }

private:
    friend class AudioEngineImpl;

    void rotateBufferThread(int offsetFrame);

    AudioCache* _audioCache = nullptr;
    std::atomic<float> _volume{1.0f};
    std::atomic<bool> _loop{false};
    std::function<void(int, const std::string&)> _finishCallback;
    std::atomic<bool> _isDestroyed{false};
    std::atomic<bool> _removeByAudioEngine{false};
    std::atomic<bool> _ready{false};
    ALuint _alSource = 0;
    std::atomic<float> _currTime{0.0f};
    bool _streamingSource = false;
    ALuint _bufferIds[3] = {0, 0, 0};
    std::thread* _rotateBufferThread = nullptr;
    std::condition_variable _sleepCondition;
    std::mutex _sleepMutex;
    std::atomic<bool> _timeDirty{false};
    std::atomic<bool> _isRotateThreadExited{false};
    std::atomic<bool> _needWakeupRotateThread{false};
    std::mutex _play2dMutex;
    uint32_t _id;
};

}  // namespace experimental
}  // namespace cairn
