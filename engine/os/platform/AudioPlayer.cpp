/*
 * Streams music files to OpenAL with one thread per player and a mutex-guarded Stream between the
 * two sides. Player methods write wishes into the Stream and notify it; the thread copies them in
 * one go, works on its source and file with the lock released, then publishes the position. The
 * players share one device and context, counted by users. Creation probes the file, acquires the
 * output, fills in the Stream and then starts the thread; destruction joins the thread before
 * releasing the output, because the context must outlast the last OpenAL call made on it.
 */
#include "platform/AudioPlayer.h"

#include <AL/al.h>
#include <AL/alc.h>
#define AL_ALEXT_PROTOTYPES
#include <AL/alext.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/AudioFile.h"
#include "platform/AudioSession.h"
#include "platform/ServiceNotices.h"
#include "base/MathBase.h"

namespace cairn {
namespace os {

namespace audioplayer_cpp {

// Four chunks of 0.1 s keep about 0.4 s of sound queued, so the thread can be late by many 10 ms
// polls before the source runs dry.
constexpr int kBufferCount = 4;
constexpr double kChunkSeconds = 0.1;
// The streaming thread looks at its source this often while nothing wakes it.
constexpr auto kPollInterval = std::chrono::milliseconds(10);

// One device and context for every player, opened by the first and closed
// with the last.
struct Output {
    // Guards all the fields below.
    std::mutex mutex;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    // Counts successful acquires only; device and context are non-null exactly while this is above
    // zero.
    int users = 0;
    // Set once the process exits: the output is gone for good.
    bool closed = false;
    bool exitStepRegistered = false;
    // What ends each live player's streaming thread, by player.
    std::unordered_map<const void*, std::function<void()>> enders;
};

// Allocated once and never deleted, so the mutex stays usable for players that are destroyed
// during process exit.
Output& output() {
    static Output* o = new Output;
    return *o;
}

// A player the game never destroys keeps its thread streaming into the
// process's exit, past the point where the audio library tears itself down
// (a thread that first runs then dies inside the library). The first player
// registers this step, which runs before that teardown: every stream ends
// and the output closes while the library is still there.
void closeAtExit() {
    Output& o = output();
    std::unordered_map<const void*, std::function<void()>> enders;
    {
        std::lock_guard<std::mutex> lock(o.mutex);
        // Set before any stream is ended, so that from here on acquireOutput refuses and
        // forgetPlayer and releaseOutput leave the output alone.
        o.closed = true;
        enders.swap(o.enders);
    }
    // Each call joins a streaming thread, so it runs on the swapped-out map with the output lock
    // free. The context is destroyed only after all of them have returned.
    for (auto& e : enders) e.second();
    std::lock_guard<std::mutex> lock(o.mutex);
    if (o.context) alcDestroyContext(o.context);
    if (o.device) alcCloseDevice(o.device);
    o.context = nullptr;
    o.device = nullptr;
    o.users = 0;
}

ALCcontext* acquireOutput(const void* player, std::function<void()> ender) {
    Output& o = output();
    std::lock_guard<std::mutex> lock(o.mutex);
    if (o.closed) return nullptr;
    // Registered before the device opens, and kept even when opening fails, which is why
    // closeAtExit tests both pointers.
    if (!o.exitStepRegistered) {
        o.exitStepRegistered = true;
        std::atexit(closeAtExit);
    }
    // Every failure below leaves users at 0 and no half-open device, so the next player simply
    // tries again.
    if (o.users == 0) {
        o.device = alcOpenDevice(nullptr);
        if (!o.device) return nullptr;
        o.context = alcCreateContext(o.device, nullptr);
        if (!o.context) {
            alcCloseDevice(o.device);
            o.device = nullptr;
            return nullptr;
        }
    }
    // Counted and listed only on success: a player that got nullptr has nothing to give back.
    ++o.users;
    o.enders[player] = std::move(ender);
    return o.context;
}

// Takes the player off the exit step's list; false once that step has run
// (or is running), when the thread is ended and the output closed there.
bool forgetPlayer(const void* player) {
    Output& o = output();
    std::lock_guard<std::mutex> lock(o.mutex);
    if (o.closed) return false;
    o.enders.erase(player);
    return true;
}

void releaseOutput() {
    Output& o = output();
    std::lock_guard<std::mutex> lock(o.mutex);
    // The decrement runs only when the output is open and in use. With two players the first
    // release goes from 2 to 1 and returns; the second reaches 0 and closes the output.
    if (o.closed || o.users == 0 || --o.users > 0) return;
    alcDestroyContext(o.context);
    alcCloseDevice(o.device);
    o.context = nullptr;
    o.device = nullptr;
}

// Limits to 0..1: 1.7 gives 1 and -0.5 gives 0.
float clampVolume(float volume) { return static_cast<float>(std::fmax(0.0, std::fmin(1.0, volume))); }

}  // namespace audioplayer_cpp

// The mailbox between the player's methods and its thread. Requests and published values are
// touched under the mutex; path, context, rate, channels and totalFrames are set before the thread
// starts and stay fixed, so they are read without it.
struct AudioPlayer::Stream {
    std::mutex mutex;
    std::condition_variable wake;
    // Requests of the main thread.
    bool quit = false;
    bool wantPlaying = false;
    // One-shot requests: prefill, drop and seekPending are cleared when the thread takes them,
    // while wantPlaying, volume and loops persist.
    bool prefill = false;
    bool drop = false;
    bool seekPending = false;
    int64_t seekFrame = 0;
    float volume = 1.0f;
    int64_t loops = 0;
    // Published by the thread.
    int64_t positionFrame = 0;
    // True when the file, the source or the buffers could not be had; the thread then only waits
    // for quit.
    bool sourceless = false;

    std::string path;
    ALCcontext* context = nullptr;
    double rate = 0.0;
    unsigned channels = 0;
    int64_t totalFrames = 0;
    // Called on the streaming thread with the mutex released.
    std::function<void()> onFinish;
    std::thread thread;

    void run();
    // Asks the thread to stop and waits for it.
    void end() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            quit = true;
        }
        wake.notify_all();
        // The joinable test lets this be called again after a finished join, as when the exit step
        // has ended the stream before the player is destroyed.
        if (thread.joinable()) thread.join();
    }
};

void AudioPlayer::Stream::run() {
    // Sets the context for this thread alone, so the OpenAL calls below reach the players' context
    // whatever context other threads use.
    alcSetThreadContext(context);
    int status = 0;
    std::unique_ptr<AudioFile> file = openAudioFile(path, &status);
    ALuint source = 0;
    ALuint buffers[audioplayer_cpp::kBufferCount] = {};
    // OpenAL keeps an error until it is read; clearing it here makes the next check speak for
    // alGenSources alone.
    alGetError();
    alGenSources(1, &source);
    const bool haveSource = alGetError() == AL_NO_ERROR;
    alGenBuffers(audioplayer_cpp::kBufferCount, buffers);
    const bool haveBuffers = alGetError() == AL_NO_ERROR;
    {
        std::lock_guard<std::mutex> lock(mutex);
        sourceless = !file || !haveSource || !haveBuffers;
    }

    const ALenum format = channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    // At 44100 Hz a chunk is 4410 frames, so a stereo chunk is 8820 samples or 17640 bytes. The
    // minimum of 1 keeps the buffer from being empty at tiny rates.
    const int64_t chunkFrames = std::max<int64_t>(1, saturatingCast<int64_t>(rate * audioplayer_cpp::kChunkSeconds));
    std::vector<int16_t> pcm(static_cast<size_t>(chunkFrames) * channels);
    std::vector<ALuint> freeBuffers(buffers, buffers + audioplayer_cpp::kBufferCount);
    // Kept in the same order as the source's own queue; the start frame turns the source's offset
    // back into a file position.
    std::deque<std::pair<ALuint, int64_t>> queued;  // buffer, first frame it holds
    int64_t readFrame = 0;
    // Counts returns to the start of the file. It goes back to 0 when playback finishes, not on a
    // seek or a stop.
    int64_t loopsDone = 0;
    // The reader has no more to give and no repeat is due; queued buffers may still be sounding.
    bool ended = false;

    auto dropQueue = [&] {
        // The source has to be stopped first: OpenAL refuses to change AL_BUFFER on a playing
        // source. Setting it to 0 detaches the whole queue, so every buffer is free again.
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
        queued.clear();
        freeBuffers.assign(buffers, buffers + audioplayer_cpp::kBufferCount);
        ended = false;
    };

    std::unique_lock<std::mutex> lock(mutex);
    while (!quit) {
        // There is no predicate because the requests stay in their fields: a notify sent while the
        // thread was busy is missed, but the wait ends after 10 ms anyway and the request is
        // picked up then.
        wake.wait_for(lock, audioplayer_cpp::kPollInterval);
        if (quit) break;
        if (sourceless) continue;
        const float gain = volume;
        const bool playing = wantPlaying;
        const bool fill = playing || prefill;
        const int64_t loopsWanted = loops;
        const bool seek = seekPending;
        const bool dropping = drop;
        // A stop without a seek aims at the last published position, so the frames read ahead but
        // not yet heard are read again later.
        const int64_t target = seek ? seekFrame : positionFrame;
        // Readers see the new position from the moment the request is taken.
        positionFrame = target;
        prefill = false;
        drop = false;
        seekPending = false;
        // File reads and OpenAL calls run unlocked, so the main thread does not wait for them.
        // Below here, use the copies and not the shared fields.
        lock.unlock();

        alSourcef(source, AL_GAIN, gain);
        if (seek || dropping) {
            dropQueue();
            readFrame = target;
            file->seekFrame(readFrame);
        }
        ALint processed = 0;
        alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
        // Finished buffers come off oldest first, one at a time, so that pop_front matches the
        // buffer OpenAL hands back.
        for (; processed > 0 && !queued.empty(); --processed) {
            ALuint b = 0;
            alSourceUnqueueBuffers(source, 1, &b);
            queued.pop_front();
            freeBuffers.push_back(b);
        }
        // A pass that delivers nothing ends the stream even when it loops,
        // so a file that stops reading cannot spin here.
        bool passEmpty = readFrame == 0;
        while (fill && !ended && !freeBuffers.empty()) {
            const int64_t n = file->readS16(pcm.data(), chunkFrames);
            if (n <= 0) {
                // With loops at 2 the end of the file is passed at loopsDone 0 and 1 and refused
                // at 2: three plays in all. A negative count always repeats, and a read error (n
                // below 0) never does.
                const bool again = n == 0 && !passEmpty && (loopsWanted < 0 || loopsDone < loopsWanted);
                if (!again) {
                    ended = true;
                    break;
                }
                ++loopsDone;
                file->seekFrame(0);
                readFrame = 0;
                passEmpty = true;
                continue;
            }
            passEmpty = false;
            const ALuint b = freeBuffers.back();
            freeBuffers.pop_back();
            alBufferData(b, format, pcm.data(), static_cast<ALsizei>(n * channels * sizeof(int16_t)),
                         saturatingCast<ALsizei>(rate));
            alSourceQueueBuffers(source, 1, &b);
            queued.emplace_back(b, readFrame);
            readFrame += n;
        }
        ALint state = AL_STOPPED;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        bool finishedNow = false;
        if (playing) {
            // Covers a first start, a resume after pause, and a restart after the queue ran dry
            // before it was refilled.
            if (state != AL_PLAYING) {
                if (!queued.empty())
                    alSourcePlay(source);
                else if (ended)
                    finishedNow = true;
            }
        } else if (state == AL_PLAYING) {
            alSourcePause(source);
        }
        // With nothing queued, the position is where the next read will start.
        int64_t position = readFrame;
        if (!queued.empty()) {
            ALint offset = 0;
            alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
            // A front buffer that starts at frame 8820 with an offset of 1000 gives 9820.
            position = queued.front().second + offset;
        }
        alGetError();
        if (finishedNow) {
            // Rewinds fully, so that a later play starts from the first frame with its loops
            // unspent.
            dropQueue();
            readFrame = 0;
            loopsDone = 0;
            file->seekFrame(0);
            position = 0;
        }

        lock.lock();
        // A seek that arrived during the unlocked work wins over the position just measured. The
        // clamp matters near a repeat, where the offset can run past the last frame into a buffer
        // from the next pass.
        if (!seekPending) positionFrame = totalFrames > 0 ? std::min(position, totalFrames) : position;
        if (finishedNow) {
            wantPlaying = false;
            // The mutex is not recursive, so it is released in case the callback leads back to a
            // player method.
            lock.unlock();
            if (onFinish) onFinish();
            lock.lock();
        }
    }
    lock.unlock();
    if (haveSource) {
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
        alDeleteSources(1, &source);
    }
    if (haveBuffers) alDeleteBuffers(audioplayer_cpp::kBufferCount, buffers);
    alGetError();
    // Detaches the context from this thread, so it can be destroyed once the last player has gone.
    alcSetThreadContext(nullptr);
}

std::unique_ptr<AudioPlayer> AudioPlayer::createWithContentsOfFile(const std::string& path, std::string* error) {
    auto fail = [error](const std::string& text) {
        if (error) *error = text;
        return std::unique_ptr<AudioPlayer>();
    };
    if (path.empty()) return fail("no file");
    int status = 0;
    std::unique_ptr<AudioFile> probe = openAudioFile(path, &status);
    if (!probe) return fail("cannot open the file (" + std::to_string(status) + ")");
    if (probe->channels() < 1 || probe->channels() > 2) return fail("only mono and stereo files play");
    // The rate is later a divisor in currentTime and duration; the negated comparison also turns
    // away NaN.
    if (probe->lengthFrames() <= 0 || !(probe->sampleRate() > 0.0)) return fail("the file holds no sound");
    std::unique_ptr<AudioPlayer> player(new AudioPlayer);
    auto stream = std::make_shared<Stream>();
    std::weak_ptr<Stream> weakStream = stream;
    // The weak pointer keeps the exit list from prolonging the Stream's life; an ender that finds
    // it gone does nothing.
    ALCcontext* context = audioplayer_cpp::acquireOutput(player.get(), [weakStream] {
        if (auto s = weakStream.lock()) s->end();
    });
    // The Stream is not yet attached to the player, so the destructor run by this return does not
    // release an output that was never acquired.
    if (!context) return fail("no audio output device");

    player->_path = path;
    player->_alive = std::make_shared<bool>(true);
    stream->path = path;
    stream->context = context;
    stream->rate = probe->sampleRate();
    stream->channels = probe->channels();
    stream->totalFrames = probe->lengthFrames();
    // The probe served only for the checks and the format; the thread opens its own reader.
    probe.reset();
    AudioPlayer* raw = player.get();
    std::weak_ptr<bool> alive = player->_alive;
    stream->onFinish = [raw, alive] {
        // The finish is noticed on the streaming thread, so the delegate call is posted. The flag
        // is tested before raw is touched, as the player may be destroyed while the notice waits.
        postServiceNotice([raw, alive] {
            auto a = alive.lock();
            if (a && *a) raw->finished(true);
        });
    };
    player->_stream = stream;
    // The thread holds its own reference, so the Stream lives at least until run returns.
    stream->thread = std::thread([stream] { stream->run(); });
    AudioSession::shared().observeInterruption(raw, [raw](int type) {
        if (type == kAudioSessionInterruptionBegan) {
            raw->pause();
            if (raw->_delegate) raw->_delegate->audioPlayerBeginInterruption(raw);
        } else if (type == kAudioSessionInterruptionEnded) {
            // Playback does not resume by itself; the delegate decides whether to call play.
            if (raw->_delegate) raw->_delegate->audioPlayerEndInterruption(raw);
        }
    });
    return player;
}

AudioPlayer::~AudioPlayer() {
    // The handler holds a raw pointer to this player, so it goes first.
    AudioSession::shared().removeObserver(this);
    if (_alive) *_alive = false;
    if (_stream) {
        audioplayer_cpp::forgetPlayer(this);
        _stream->end();
        // Cleared only after the join, since the thread reads it without the lock.
        _stream->onFinish = nullptr;
        audioplayer_cpp::releaseOutput();
    }
}

void AudioPlayer::finished(bool successfully) {
    if (_delegate) _delegate->audioPlayerDidFinishPlaying(this, successfully);
}

bool AudioPlayer::prepareToPlay() {
    {
        std::lock_guard<std::mutex> lock(_stream->mutex);
        // Only asks for the fill and does not wait; the thread fills all free buffers in one round
        // without starting the source.
        _stream->prefill = true;
    }
    _stream->wake.notify_all();
    return true;
}

bool AudioPlayer::play() {
    {
        std::lock_guard<std::mutex> lock(_stream->mutex);
        if (_stream->sourceless) return false;
        _stream->wantPlaying = true;
    }
    _stream->wake.notify_all();
    return true;
}

void AudioPlayer::pause() {
    {
        std::lock_guard<std::mutex> lock(_stream->mutex);
        _stream->wantPlaying = false;
    }
    _stream->wake.notify_all();
}

void AudioPlayer::stop() {
    {
        std::lock_guard<std::mutex> lock(_stream->mutex);
        // Both are set under one lock, so the thread sees the pause and the drop in the same
        // round.
        _stream->wantPlaying = false;
        _stream->drop = true;
    }
    _stream->wake.notify_all();
}

bool AudioPlayer::isPlaying() const {
    std::lock_guard<std::mutex> lock(_stream->mutex);
    return _stream->wantPlaying;
}

double AudioPlayer::currentTime() const {
    std::lock_guard<std::mutex> lock(_stream->mutex);
    // A seek the thread has not taken yet is already reported, so a read right after
    // setCurrentTime gives the new time.
    const int64_t frame = _stream->seekPending ? _stream->seekFrame : _stream->positionFrame;
    return static_cast<double>(frame) / _stream->rate;
}

void AudioPlayer::setCurrentTime(double seconds) {
    {
        std::lock_guard<std::mutex> lock(_stream->mutex);
        double frames = std::isnan(seconds) ? 0.0 : seconds * _stream->rate;
        // For a 180 s track at 44100 Hz, asking for 500 s gives frame 7938000, the end; playing
        // from there finishes at once or, with loops left, wraps to the start.
        frames = std::fmax(0.0, std::fmin(frames, static_cast<double>(_stream->totalFrames)));
        _stream->seekFrame = saturatingCast<int64_t>(frames);
        _stream->seekPending = true;
    }
    _stream->wake.notify_all();
}

double AudioPlayer::duration() const { return static_cast<double>(_stream->totalFrames) / _stream->rate; }

float AudioPlayer::volume() const {
    std::lock_guard<std::mutex> lock(_stream->mutex);
    return _stream->volume;
}

void AudioPlayer::setVolume(float volume) {
    {
        std::lock_guard<std::mutex> lock(_stream->mutex);
        _stream->volume = std::isnan(volume) ? 1.0f : audioplayer_cpp::clampVolume(volume);
    }
    _stream->wake.notify_all();
}

int64_t AudioPlayer::numberOfLoops() const {
    std::lock_guard<std::mutex> lock(_stream->mutex);
    return _stream->loops;
}

void AudioPlayer::setNumberOfLoops(int64_t loops) {
    std::lock_guard<std::mutex> lock(_stream->mutex);
    // Any negative count becomes -1. No wake is needed: the thread reads the value on its next
    // poll.
    _stream->loops = loops < 0 ? -1 : loops;
}

}  // namespace os
}  // namespace cairn
