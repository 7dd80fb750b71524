/*
 * Starts, feeds and tears down a sound on its OpenAL source. play2d resets the source, then either
 * attaches the cache's single buffer or queues three blocks and launches rotateBufferThread, which
 * puts fresh data into played blocks until the data ends or the player is destroyed. setTime and
 * setLoop only store values that the thread or a later start picks up. destroy raises its flag
 * first, then waits out a running start and joins the thread before it touches the source.
 */
#include "audio/AudioPlayer.h"

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "audio/AudioCache.h"
#include "audio/AudioContext.h"
#include "audio/AudioDecoder.h"
#include "audio/AudioLog.h"
#include "base/MathBase.h"

namespace cairn {
namespace experimental {

namespace audioplayer {
constexpr const char* kTag = "AudioPlayer";
// Seconds the clock moves per refilled block, so it has to match the length of a cached block.
constexpr float kRefillStep = 0.1f;
std::atomic<uint32_t> g_audioPlayerNextSerial{1};
}  // namespace audioplayer

AudioPlayer::AudioPlayer() : _id(audioplayer::g_audioPlayerNextSerial.fetch_add(1)) {}

AudioPlayer::~AudioPlayer() {
    destroy();
    // Runs after destroy has emptied the source, because OpenAL refuses to delete a buffer that is
    // still queued.
    if (_streamingSource) alDeleteBuffers(3, _bufferIds);
}

void AudioPlayer::destroy() {
    // Only the first call does the work; the destructor's call after an explicit destroy returns
    // here.
    if (_isDestroyed.exchange(true)) return;

    // No wait for the cache's decode, which may never come back (a file
    // that never finishes reading): a start that has begun finishes first,
    // so the rotate thread it made is the one joined below, and a start
    // that comes later finds the player destroyed and touches nothing.
    { std::lock_guard<std::mutex> lock(_play2dMutex); }

    if (_streamingSource && _rotateBufferThread) {
        // The notify is repeated because one sent just before the thread begins its wait would be
        // lost.
        while (!_isRotateThreadExited.load()) {
            _sleepCondition.notify_one();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (_rotateBufferThread->joinable()) _rotateBufferThread->join();
        delete _rotateBufferThread;
        _rotateBufferThread = nullptr;
    }

    // The thread is joined by now, so nothing can queue another block behind the stop; buffer 0
    // then detaches whatever the source still holds.
    alSourceStop(_alSource);
    alSourcei(_alSource, AL_BUFFER, 0);

    _removeByAudioEngine.store(true);
    _ready.store(false);
}

bool AudioPlayer::play2d() {
    using audioplayer::kTag;
    std::lock_guard<std::mutex> playLock(_play2dMutex);
    if (_isDestroyed.load()) {
        _removeByAudioEngine.store(true);
        return false;
    }
    if (!_audioCache || _audioCache->state() != AudioCache::LoadState::READY) {
        audioLog('E', kTag, 158, "alBuffer isn't ready for play!");
        _removeByAudioEngine.store(true);
        return false;
    }

    // The source may carry settings from an earlier sound, so each one used here is set again.
    alSourcei(_alSource, AL_BUFFER, 0);
    alSourcef(_alSource, AL_PITCH, 1.0f);
    alSourcef(_alSource, AL_GAIN, _volume);
    // Stays off for a stream even when it loops: a looping source never reports its queued buffers
    // as processed, so no block would be refilled. The rotate thread loops by seeking to frame 0
    // instead.
    alSourcei(_alSource, AL_LOOPING, AL_FALSE);

    if (_audioCache->isStreaming()) {
        alGenBuffers(3, _bufferIds);
        const ALenum error = alGetError();
        if (error != AL_NO_ERROR) {
            audioLog('E', kTag, 189, "%s:alGenBuffers error code:%x", "bool cairn::experimental::AudioPlayer::play2d()",
                     error);
            _bufferIds[0] = _bufferIds[1] = _bufferIds[2] = 0;
            _removeByAudioEngine.store(true);
            return false;
        }
        for (int i = 0; i < 3; ++i)
            alBufferData(_bufferIds[i], _audioCache->_format, _audioCache->_queBuffers[i],
                         _audioCache->_queBufferSize[i], _audioCache->_sampleRate);
        _streamingSource = true;
    } else if (_loop.load()) {
        alSourcei(_alSource, AL_LOOPING, AL_TRUE);
    }

    {
        std::unique_lock<std::mutex> sleepLock(_sleepMutex);
        // destroy may have raised its flag since the check at the top; leaving here means no
        // thread is made for it to join.
        if (_isDestroyed.load()) {
            _removeByAudioEngine.store(true);
            return false;
        }
        if (_streamingSource) {
            alSourceQueueBuffers(_alSource, 3, _bufferIds);
            // The three cached blocks end at frame 3 × F; the stream goes on
            // from exactly there.
            const int offset = static_cast<int>(3 * _audioCache->_queBufferFrames);
            // The new thread cannot get past its first sleep until alSourcePlay has been issued,
            // as this scope holds the sleep mutex. With blocks of 4410 frames it starts reading at
            // frame 13230.
            _rotateBufferThread = new std::thread(&AudioPlayer::rotateBufferThread, this, offset);
        } else {
            alSourcei(_alSource, AL_BUFFER, static_cast<ALint>(_audioCache->getBufferId()));
        }
        alSourcePlay(_alSource);
    }

    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        audioLog('E', kTag, 218, "%s:alSourcePlay error code:%x", "bool cairn::experimental::AudioPlayer::play2d()",
                 error);
        _removeByAudioEngine.store(true);
        return false;
    }
    _ready.store(true);
    return true;
}

void AudioPlayer::rotateBufferThread(int offsetFrame) {
    audiocontext::ThreadBinding binding;
    AudioDecoder decoder;
    char* block = nullptr;
    do {
        if (!decoder.open(_audioCache->getFullPath().c_str())) break;
        const uint32_t framesToRead = _audioCache->_queBufferFrames;
        const uint32_t bytesPerFrame = decoder.getBytesPerFrame();
        block = static_cast<char*>(std::calloc(static_cast<size_t>(framesToRead) * bytesPerFrame, 1));
        if (!block) break;
        if (offsetFrame != 0) decoder.seek(static_cast<uint32_t>(offsetFrame));

        const float duration = _audioCache->getDuration();
        const float sampleRate = static_cast<float>(decoder.getSampleRate());
        bool exitThread = false;
        while (!_isDestroyed.load()) {
            ALint sourceState = 0;
            alGetSourcei(_alSource, AL_SOURCE_STATE, &sourceState);
            // A paused source uses up no blocks, so its queue and clock stay as they are.
            if (sourceState == AL_PLAYING) {
                ALint processed = 0;
                alGetSourcei(_alSource, AL_BUFFERS_PROCESSED, &processed);
                while (processed > 0) {
                    --processed;
                    // A pending seek replaces the clock step: setTime(2.5) at 44100 Hz moves the
                    // decoder to frame 110250 and the time stays 2.5. Blocks already queued are
                    // still heard first.
                    if (_timeDirty.exchange(false)) {
                        const float frame = _currTime.load() * sampleRate;
                        decoder.seek(static_cast<uint32_t>(saturatingCast<int>(frame)));
                    } else {
                        float t = _currTime.load() + audioplayer::kRefillStep;
                        // With a duration of 1.0, a step from 0.95 passes the end and gives 0 when
                        // looping, 1.0 otherwise.
                        if (t > duration) t = _loop.load() ? 0.0f : duration;
                        _currTime.store(t);
                    }
                    uint32_t got = decoder.readExactFrames(framesToRead, block);
                    if (got == 0) {
                        if (_loop.load()) {
                            decoder.seek(0);
                            got = decoder.readExactFrames(framesToRead, block);
                        }
                        // Nothing left, or nothing even from frame 0. The played block stays
                        // unqueued by nobody and the remaining ones play out until the source
                        // stops by itself.
                        if (got == 0) {
                            exitThread = true;
                            break;
                        }
                    }
                    ALuint buffer = 0;
                    alSourceUnqueueBuffers(_alSource, 1, &buffer);
                    // Sized by the frames really read, so a short last block does not replay the
                    // tail of the previous one.
                    alBufferData(buffer, _audioCache->_format, block, static_cast<ALsizei>(got * bytesPerFrame),
                                 static_cast<ALsizei>(decoder.getSampleRate()));
                    alSourceQueueBuffers(_alSource, 1, &buffer);
                }
            }
            std::unique_lock<std::mutex> lock(_sleepMutex);
            if (exitThread || _isDestroyed.load()) break;
            // A wake that came during the refill left this flag set, so the wait is skipped.
            if (!_needWakeupRotateThread.load(std::memory_order_acquire))
                _sleepCondition.wait_for(lock, std::chrono::milliseconds(75));
            _needWakeupRotateThread.store(false);
        }
    } while (false);

    decoder.close();
    std::free(block);
    // Every early break above ends up here too; destroy loops until this is set and would hang
    // without it.
    _isRotateThreadExited.store(true);
}

bool AudioPlayer::setLoop(bool loop) {
    if (_isDestroyed.load()) return false;
    _loop.store(loop);
    return true;
}

bool AudioPlayer::setTime(float time) {
    // The negated comparisons also reject NaN. With a duration of 10, 9.9 is accepted and 10 is
    // not.
    if (_isDestroyed.load() || !(time >= 0.0f) || !_audioCache || !(time < _audioCache->getDuration())) return false;
    // Stored before the dirty flag, so the thread that sees the flag reads the new time.
    _currTime.store(time);
    _timeDirty.store(true);
    return true;
}

void AudioPlayer::wakeupRotateThread() {
    _needWakeupRotateThread.store(true, std::memory_order_release);
    _sleepCondition.notify_all();
}

}  // namespace experimental
}  // namespace cairn
