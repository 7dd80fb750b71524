/*
 * Decodes a sound file into memory and tells waiting callers whether it can be played.
 * `readDataTask` takes the state from LOADING to READY or FAILED, drains the play callbacks on its
 * own thread and posts the load callbacks to the main one. Callbacks added before the outcome is
 * known are queued, later ones are answered on the spot. The destroyed flag lets teardown cut a
 * decode short and lets a posted task notice that the cache is gone.
 */
#include "audio/AudioCache.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "audio/AudioDecoder.h"
#include "audio/AudioLog.h"
#include "director/Director.h"
#include "core/Scheduler.h"
#include "platform/RunLoop.h"
#include "base/MathBase.h"

namespace cairn {
namespace experimental {

namespace audiocache {

constexpr const char* kTag = "AudioCache";
constexpr float kQueueStep = 0.1f;
constexpr double kDeferredFree = 0.2;

// `fetch_add` returns the value before the increment, so the first cache gets id 1 and the next
// one 2.
std::atomic<uint32_t> g_audioCacheNextId{1};

// The teardown hands the PCM to a one-shot timer of the main run loop. If
// the loop is reset or never turns again, the timer's callback dies with it
// and takes the block along.
void freeLater(char* block) {
    // From here the shared pointer owns the block, so it must come from `malloc` or `calloc` and
    // the caller must not free it.
    std::shared_ptr<char> owned(block, [](char* p) { std::free(p); });
    // The callback needs the id to remove its own timer, but the id exists only once `addTimer`
    // has returned; the shared int carries it across.
    auto timerId = std::make_shared<int>(0);
    os::RunLoop& loop = os::RunLoop::main();
    *timerId = loop.addTimer(kDeferredFree, [owned, timerId](double) mutable {
        owned.reset();
        os::RunLoop::main().removeTimer(*timerId);
    });
}

}  // namespace audiocache

AudioCache::AudioCache() : _flags(std::make_shared<TaskFlags>()), _id(audiocache::g_audioCacheNextId.fetch_add(1)) {}

// The flag is raised first so that a running static decode gives up at its next `destroyed()`
// check. The loop ends only when the decode has finished or is marked skipped, so one of the two
// must come true for each cache.
AudioCache::~AudioCache() {
    _flags->destroyed.store(true);
    // A queued task either runs (and finishes) or is skipped or dropped by
    // the pool; every one of these ends this wait.
    while (!_isLoadingFinished.load()) {
        if (_flags->readTaskSkipped.load()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    { std::lock_guard<std::mutex> lock(_readDataTaskMutex); }

    if (_pcmData) {
        // A decode that failed has already deleted its OpenAL buffer, so only a READY cache still
        // has one to delete. It may have left PCM behind, though, which is freed below in both
        // cases.
        if (_state.load() == LoadState::READY) {
            const ALuint buffer = _alBufferId.load();
            if (buffer != 0xFFFFFFFF && alIsBuffer(buffer)) {
                alDeleteBuffers(1, &buffer);
                _alBufferId.store(0xFFFFFFFF);
            }
        } else {
            audioLog('W', audiocache::kTag, 168, "AudioCache (%p), id=%u, buffer isn't ready, state=%d",
                     static_cast<void*>(this), _id, static_cast<int>(_state.load()));
        }
        audiocache::freeLater(_pcmData);
        _pcmData = nullptr;
    }
    for (auto*& block : _queBuffers) {
        std::free(block);
        block = nullptr;
    }
}

// Each `break` in the `do` block jumps to the shared ending, which turns any state other than
// READY into FAILED. A successful path must therefore store READY before it leaves the block.
void AudioCache::readDataTask(unsigned int) {
    using audiocache::kTag;
    std::lock_guard<std::mutex> taskLock(_readDataTaskMutex);
    _state.store(LoadState::LOADING);

    AudioDecoder decoder;
    do {
        if (!decoder.open(_fileFullPath.c_str())) break;

        const uint32_t totalFrames = decoder.getTotalFrames();
        const uint32_t bytesPerFrame = decoder.getBytesPerFrame();
        const uint32_t sampleRate = decoder.getSampleRate();
        const uint32_t channels = decoder.getChannelCount();

        _format = channels > 1 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
        _sampleRate = static_cast<int>(sampleRate);
        // The division is sound because `open` refuses rates below 1: 88200 frames at 44100 Hz
        // give 2 s.
        _duration = 1.0f * totalFrames / sampleRate;
        _totalFrames.store(totalFrames);
        // 64-bit: a long file's byte size does not fit 32 bits, and a
        // wrapped size would pass for a short static sound.
        uint64_t dataSize = static_cast<uint64_t>(totalFrames) * bytesPerFrame;
        // Frames in one 0.1 s step: 4410 at 44100 Hz, which is 17640 bytes in 16-bit stereo.
        const float stepFrames = static_cast<float>(sampleRate) * audiocache::kQueueStep;

        if (dataSize > kStaticLimitBytes) {
            // A nonzero value is also what makes `isStreaming()` true. Rates below 10 Hz give less
            // than one frame per step, hence the check for zero.
            _queBufferFrames = saturatingCast<uint32_t>(stepFrames);
            if (_queBufferFrames == 0) {
                audioLog('E', kTag, 319, "(_queBufferFrames == 0) failed, message: _queBufferFrames == 0");
                break;
            }
            const size_t blockBytes = static_cast<size_t>(_queBufferFrames) * bytesPerFrame;
            bool allocated = true;
            for (int i = 0; i < kQueueBufferCount; ++i) {
                _queBuffers[i] = static_cast<char*>(std::malloc(blockBytes));
                if (!_queBuffers[i]) {
                    allocated = false;
                    break;
                }
                _queBufferSize[i] = static_cast<int>(blockBytes);
                // A short read leaves the rest of the block as silence, so each block is full
                // length whatever the file delivers.
                decoder.readExactFrames(_queBufferFrames, _queBuffers[i]);
            }
            // Blocks allocated before the failure stay in `_queBuffers` until the destructor frees
            // them.
            if (!allocated) break;
            // Stored after the blocks are filled: a thread that sees READY also sees the plain
            // fields written before it.
            _state.store(LoadState::READY);
            break;
        }

        // Static: the whole file goes into one buffer before anyone plays it.
        // OpenAL here copies buffer data, so frames decoded after the
        // attach would never be heard.
        const uint32_t chunkFrames = std::min(totalFrames, saturatingCast<uint32_t>(stepFrames * 3.0f));

        // Seeks to the reported end to find out whether the file holds more frames than its length
        // says. Whatever is read from there is kept in `extra` and becomes the tail of the block.
        if (!decoder.seek(totalFrames)) {
            audioLog('E', kTag, 228, "(!decoder.seek(totalFrames)) failed, message: AudioDecoder::seek(%u) error",
                     totalFrames);
            break;
        }
        std::vector<char> extra;
        uint32_t extraFrames = 0;
        if (chunkFrames > 0) {
            std::vector<char> chunk(static_cast<size_t>(chunkFrames) * bytesPerFrame);
            extra.reserve(chunk.size());
            while (true) {
                const uint32_t n = decoder.read(chunkFrames, chunk.data());
                if (n == 0) break;
                extra.insert(extra.end(), chunk.begin(), chunk.begin() + static_cast<size_t>(n) * bytesPerFrame);
                extraFrames += n;
                // A reader that keeps delivering past its end must not grow
                // the block without bound: past the static limit, stop.
                if (dataSize + extra.size() > kStaticLimitBytes) break;
            }
        }
        uint32_t allFrames = totalFrames;
        if (extraFrames > 0) {
            allFrames = totalFrames + extraFrames;
            _totalFrames.store(allFrames);
            dataSize = static_cast<uint64_t>(allFrames) * bytesPerFrame;
        }

        if (!decoder.seek(0)) {
            audioLog('E', kTag, 260, "(!decoder.seek(0)) failed, message: AudioDecoder::seek(0) failed!");
            break;
        }

        _pcmData = static_cast<char*>(std::calloc(static_cast<size_t>(dataSize), 1));
        if (!_pcmData) break;
        if (extraFrames > 0)
            std::memcpy(_pcmData + static_cast<size_t>(totalFrames) * bytesPerFrame, extra.data(),
                        static_cast<size_t>(extraFrames) * bytesPerFrame);

        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        ALenum error = alGetError();
        if (error != AL_NO_ERROR) {
            audioLog('E', kTag, 273, "%s: attaching audio to buffer fail: %x",
                     "void cairn::experimental::AudioCache::readDataTask(unsigned int)", error);
            break;
        }
        // Published at once so that the shared ending can find and delete the buffer if a later
        // step breaks out.
        _alBufferId.store(buffer);
        if (destroyed()) break;

        uint32_t framesRead = 0;
        // Reads in chunks so that progress and teardown are noticed between them: 30000 frames at
        // 44100 Hz arrive as 13230, 13230 and 3540 when no read falls short.
        while (framesRead < totalFrames && chunkFrames > 0) {
            const uint32_t n = std::min(chunkFrames, totalFrames - framesRead);
            const uint32_t got = decoder.read(n, _pcmData + static_cast<size_t>(framesRead) * bytesPerFrame);
            if (got == 0) break;
            framesRead += got;
            _framesRead.store(framesRead);
            if (destroyed()) break;
        }
        if (destroyed()) break;
        if (framesRead < totalFrames)
            std::memset(_pcmData + static_cast<size_t>(framesRead) * bytesPerFrame, 0,
                        static_cast<size_t>(allFrames - framesRead) * bytesPerFrame);
        _framesRead.store(framesRead + extraFrames);

        alBufferData(buffer, _format, _pcmData, static_cast<ALsizei>(dataSize), static_cast<ALsizei>(sampleRate));
        error = alGetError();
        if (error != AL_NO_ERROR) {
            audioLog('E', kTag, 273, "%s: attaching audio to buffer fail: %x",
                     "void cairn::experimental::AudioCache::readDataTask(unsigned int)", error);
            break;
        }
        // The state must change before the callbacks run, since they take no argument and can
        // learn the outcome only from the cache. The second call in the shared ending then finds
        // the list empty; for streaming or failed sounds it is the one that drains it.
        _state.store(LoadState::READY);
        invokingPlayCallbacks();
    } while (false);

    decoder.close();
    // FAILED is set before the callbacks run: a play callback added between
    // the two would otherwise be queued on a cache that never calls it.
    if (_state.load() != LoadState::READY) {
        _state.store(LoadState::FAILED);
        const ALuint buffer = _alBufferId.load();
        if (buffer != 0xFFFFFFFF && alIsBuffer(buffer)) {
            alDeleteBuffers(1, &buffer);
            _alBufferId.store(0xFFFFFFFF);
        }
    }
    invokingPlayCallbacks();
    invokingLoadCallbacks();
    // Set last, because it ends the destructor's wait. The destructor then takes the task mutex,
    // still held here, so the members outlive this function's use of them.
    _isLoadingFinished.store(true);
}

// The callbacks run with the mutex held, so none of them may call `addPlayCallback` on this same
// cache: the mutex is not recursive and the thread would block itself.
void AudioCache::invokingPlayCallbacks() {
    std::lock_guard<std::mutex> lock(_playCallbackMutex);
    for (auto& callback : _playCallbacks) callback();
    _playCallbacks.clear();
}

void AudioCache::invokingLoadCallbacks() {
    if (destroyed()) return;
    std::shared_ptr<TaskFlags> flags = _flags;
    AudioCache* self = this;
    // `self` may dangle by the time this runs, so the shared flag is tested before it is touched.
    // Destruction happens on the main thread too and cannot slip in between the test and the use.
    Director::getInstance()->getScheduler()->performFunctionInMainThread([flags, self] {
        if (flags->destroyed.load()) return;
        const bool ok = self->_state.load() == LoadState::READY;
        // A callback may add another load callback to this cache.
        auto callbacks = std::move(self->_loadCallbacks);
        // A moved-from vector has unspecified contents; clearing makes it empty for certain.
        self->_loadCallbacks.clear();
        for (auto& callback : callbacks) callback(ok);
    });
}

// The state is read under the mutex that the drain also takes. A callback queued while the state
// was still LOADING is thus in the list before the worker's drain gets the lock, and none is lost.
void AudioCache::addPlayCallback(const std::function<void()>& callback) {
    std::lock_guard<std::mutex> lock(_playCallbackMutex);
    switch (_state.load()) {
        case LoadState::INITIAL:
        case LoadState::LOADING:
            _playCallbacks.push_back(callback);
            break;
        case LoadState::READY:
        case LoadState::FAILED:
            callback();
            break;
        default:
            audioLog('E', audiocache::kTag, 375, "Invalid state: %d", static_cast<int>(_state.load()));
            break;
    }
}

// Needs no lock: if the worker finishes just after the state was read, its posted task still waits
// for the main thread, which is busy here, and finds the new entry.
void AudioCache::addLoadCallback(const std::function<void(bool)>& callback) {
    switch (_state.load()) {
        case LoadState::INITIAL:
        case LoadState::LOADING:
            _loadCallbacks.push_back(callback);
            break;
        case LoadState::READY:
            // Answered at once, even ahead of older callbacks whose posted task has not run yet.
            callback(true);
            break;
        case LoadState::FAILED:
            callback(false);
            break;
        default:
            audioLog('E', audiocache::kTag, 409, "Invalid state: %d", static_cast<int>(_state.load()));
            break;
    }
}

}  // namespace experimental
}  // namespace cairn
