/*
 * Plays short sounds through OpenAL from a table of buffers, indexed by sound id, and a fixed pool
 * of sources shared out among source groups. A load decodes a file, grows the table if needed and
 * fills one slot; playSound then picks a source from a group, attaches the slot's buffer and
 * starts it. Set-up is lazy: init tries it once, and each load tries again until it succeeds,
 * after which the functioning flag opens up the playback calls. The load lock guards the buffer
 * table and which source holds which buffer, and each path binds the engine's own context to the
 * thread before touching OpenAL. A source handed out as a sound source object is locked, so that
 * playSound passes over it until the object gives it back.
 */
#include "audio/simple/CDSoundEngine.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "audio/AudioContext.h"
#include "audio/simple/CDAsynchBufferLoader.h"
#include "audio/simple/CDSoundEngineTesting.h"
#include "audio/simple/CDSoundSource.h"
#include "audio/simple/CDUtilities.h"
#include "base/Log.h"
#include "platform/RunLoop.h"

namespace cairn {

// playSound posts this after letting go of the load lock, either when the context is switched off
// or when a play failed and the context turns out not to be current.
const char* const kCDN_BadAlContext = "kCDN_BadAlContext";
const char* const kCDN_AsynchLoadComplete = "kCDN_AsynchLoadComplete";

namespace cdsoundengine {

using MixerRateProc = void (*)(const ALdouble value);

// Process-wide: a set-up may run on a loader's thread.
struct MixerRate {
    // Guards all the other fields. It is not recursive, so code holding it must not call
    // lookUpProc, which takes it too.
    std::mutex mutex;
    bool rateSet = false;
    float rate = 44100.0f;
    // The resolved entry point, kept between set-ups. Null means not resolved yet or not offered
    // here, and the next set-up looks it up again.
    MixerRateProc proc = nullptr;
    std::function<void*(const char*)> lookup;
    bool failContextCreation = false;
};

// The object is never deleted, so a thread still running while the process exits can go on using
// it. The language makes the first initialisation safe against two threads arriving at once.
MixerRate& mixerRate() {
    static MixerRate* m = new MixerRate;
    return *m;
}

void* lookUpProc(const char* name) {
    // The function is copied under the lock and called outside it, so a lookup that itself sets
    // the rate does not deadlock.
    std::function<void*(const char*)> lookup;
    {
        std::lock_guard<std::mutex> lock(mixerRate().mutex);
        lookup = mixerRate().lookup;
    }
    if (lookup) return lookup(name);
    return alcGetProcAddress(nullptr, name);
}

}  // namespace cdsoundengine

// Only stores the rate: it reaches OpenAL in the next setUpOpenAL, so an engine already set up
// keeps the rate it has.
void CDSoundEngine::setMixerSampleRate(float rate) {
    std::lock_guard<std::mutex> lock(cdsoundengine::mixerRate().mutex);
    cdsoundengine::mixerRate().rateSet = true;
    cdsoundengine::mixerRate().rate = rate;
}

void CDSoundEngineTesting::setProcAddressLookup(std::function<void*(const char* name)> lookup) {
    std::lock_guard<std::mutex> lock(cdsoundengine::mixerRate().mutex);
    cdsoundengine::mixerRate().lookup = std::move(lookup);
    // Forgets the cached entry point; otherwise the next set-up would go on using the one found
    // through the previous lookup.
    cdsoundengine::mixerRate().proc = nullptr;
}

void CDSoundEngineTesting::setFailContextCreation(bool fail) {
    std::lock_guard<std::mutex> lock(cdsoundengine::mixerRate().mutex);
    cdsoundengine::mixerRate().failContextCreation = fail;
}

void CDSoundEngineTesting::resetMixerSampleRate() {
    std::lock_guard<std::mutex> lock(cdsoundengine::mixerRate().mutex);
    cdsoundengine::mixerRate().rateSet = false;
    cdsoundengine::mixerRate().rate = 44100.0f;
}

CDSoundEngine* CDSoundEngine::create() {
    auto* engine = new (std::nothrow) CDSoundEngine;
    if (engine && engine->init()) {
        engine->autorelease();
        return engine;
    }
    delete engine;
    return nullptr;
}

CDSoundEngine::CDSoundEngine() = default;

// Succeeds even when OpenAL could not be set up. The engine then exists but is not functioning,
// and loadBufferFromData tries the set-up again. The table is sized before lazyInit because the
// set-up generates one AL buffer for each slot in it.
bool CDSoundEngine::init() {
    _asynchLoadProgress.store(0.0f);
    {
        std::lock_guard<std::mutex> lock(_mutexBufferLoad);
        _buffers.assign(kInitialBufferTotal, BufferInfo());
        lazyInit();
    }
    return true;
}

// The answer says whether playback calls may go ahead: false without a context or while switched
// off. In the second case the thread is bound all the same, so a caller that ignores the answer
// still reaches this engine's context.
bool CDSoundEngine::bindContext() const {
    if (!_context) return false;
    // Bound even while switched off, so calls that go on regardless (loads,
    // teardown) never land in another stack's context.
    experimental::audiocontext::bindThreadTo(_context);
    return !_contextOff.load();
}

void CDSoundEngine::switchContextOff() {
    _contextOff.store(true);
    if (_context) experimental::audiocontext::unbindThreadFrom(_context);
}

// Binds nothing itself; the next call that goes through bindContext does that for its own thread.
void CDSoundEngine::switchContextOn() { _contextOff.store(false); }

// Runs under the load lock.
void CDSoundEngine::lazyInit() {
    // Pairs with the release store at the end: a thread that sees true also sees the context,
    // sources and groups written before it. That is why the flag must be set last.
    if (_functioning.load(std::memory_order_acquire)) return;
    if (!setUpOpenAL()) {
        _functioning.store(false, std::memory_order_release);
        return;
    }
    // Starts with a single group, id 0, that owns every source, so sounds can be played before any
    // groups are defined.
    setUpSourceGroups(std::vector<int>{_sourceTotal});
    ALfloat listenerGain = 1.0f;
    alGetListenerf(AL_GAIN, &listenerGain);
    _preMuteGain = listenerGain;
    _mute = false;
    _enabled = true;
    // The gain test: some OpenALs answered what they clamped to, not what
    // was set.
    _getGainWorks = false;
    if (_sourceTotal > 0) {
        // Gain goes to 0 first so that a 0.7 left from before cannot pass the test. The exact
        // comparison is meant: an implementation that hands back the stored float gives the same
        // bits. The source is then put back to full gain.
        const ALuint source = _sources[0].alSource;
        alSourcef(source, AL_GAIN, 0.0f);
        alSourcef(source, AL_GAIN, 0.7f);
        ALfloat gain = 0.0f;
        alGetSourcef(source, AL_GAIN, &gain);
        _getGainWorks = gain == 0.7f;
        alSourcef(source, AL_GAIN, 1.0f);
    }
    alGetError();
    _functioning.store(true, std::memory_order_release);
}

bool CDSoundEngine::setUpOpenAL() {
    _context = nullptr;
    float rate;
    cdsoundengine::MixerRateProc proc;
    bool failContext;
    {
        std::lock_guard<std::mutex> lock(cdsoundengine::mixerRate().mutex);
        auto& m = cdsoundengine::mixerRate();
        // Without an explicit setMixerSampleRate the rate is put back to 44100 at each set-up.
        if (!m.rateSet) m.rate = 44100.0f;
        rate = m.rate;
        proc = m.proc;
        failContext = m.failContextCreation;
    }
    // The lookup runs with the mutex released, because lookUpProc locks it again. Two threads may
    // both resolve the entry point, which only stores the result twice.
    if (!proc) {
        proc = reinterpret_cast<cdsoundengine::MixerRateProc>(cdsoundengine::lookUpProc("alcMacOSXMixerOutputRate"));
        std::lock_guard<std::mutex> lock(cdsoundengine::mixerRate().mutex);
        cdsoundengine::mixerRate().proc = proc;
    }
    if (proc) proc(static_cast<ALdouble>(rate));

    _device = alcOpenDevice(nullptr);
    if (!_device) return false;
    _context = failContext ? nullptr : alcCreateContext(_device, nullptr);
    if (!_context) {
        // Without a context there is nothing to play on: the set-up fails,
        // and a later load tries again from the start.
        alcCloseDevice(_device);
        _device = nullptr;
        return false;
    }
    // The AL calls below act on the thread's current context, so binding has to come before any
    // buffer or source is generated.
    bindContext();
    generateBuffers(0, static_cast<int>(_buffers.size()) - 1);
    generateSources();
    alGetError();
    return true;
}

// Both ends are included: a table grown from 10 to 20 slots is filled with start 10 and end 19.
// Each slot gets its own error check, so one failure marks that slot failed and the rest are still
// generated.
void CDSoundEngine::generateBuffers(int start, int end) {
    if (_buffers.empty()) return;
    // Clears any older error, which would otherwise be blamed on the first buffer.
    alGetError();
    for (int i = start; i <= end && i < static_cast<int>(_buffers.size()); ++i) {
        BufferInfo& b = _buffers[static_cast<size_t>(i)];
        alGenBuffers(1, &b.alBuffer);
        b.data = nullptr;
        b.state = alGetError() != AL_NO_ERROR ? kCDBufferFailed : kCDBufferEmpty;
    }
}

// Finds out how many sources the device grants by asking until one is refused or kMaxSources is
// reached. _sourceTotal ends up as the count of usable ones, which fill the front of the array;
// those from there on are marked unavailable.
void CDSoundEngine::generateSources() {
    _sourceTotal = 0;
    alGetError();
    while (_sourceTotal < kMaxSources) {
        SourceInfo& s = _sources[_sourceTotal];
        alGenSources(1, &s.alSource);
        if (alGetError() != AL_NO_ERROR) {
            s.available = false;
            break;
        }
        alSourcei(s.alSource, AL_BUFFER, 0);
        if (alGetError() != AL_NO_ERROR) break;
        s.available = true;
        s.boundBuffer = 0;
        ++_sourceTotal;
    }
    for (int i = _sourceTotal; i < kMaxSources; ++i) _sources[i].available = false;
}

// Deals out the sources in order, each to at most one group. A slot holds the source index times
// two, leaving the lowest bit free as the lock flag that lockSource sets. Sizes {2, 3} give group
// 0 the slots 0 and 2 (sources 0 and 1) and group 1 the slots 4, 6 and 8 (sources 2 to 4). Groups
// are rebuilt from defaults, so earlier blocked and non-interruptible settings are dropped.
void CDSoundEngine::setUpSourceGroups(const std::vector<int>& sizes) {
    _sourceGroups.assign(sizes.size(), SourceGroup());
    int offset = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        SourceGroup& g = _sourceGroups[i];
        g.size = sizes[i];
        g.slots.resize(static_cast<size_t>(g.size));
        for (int j = 0; j < g.size; ++j) g.slots[static_cast<size_t>(j)] = (offset + j) * 2;
        offset += g.size;
    }
}

CDSoundEngine::~CDSoundEngine() {
    // Sound source objects can outlive the engine, so they are told first, while everything they
    // may refer to still exists.
    for (CDSoundSource* s : _liveSources) s->engineGone();
    _liveSources.clear();
    if (!_context) return;
    bindContext();
    stopAllSounds();
    _sourceGroups.clear();
    // Sources go before buffers, since OpenAL refuses to delete a buffer that is still attached to
    // a source.
    for (int i = 0; i < _sourceTotal; ++i) {
        alSourcei(_sources[i].alSource, AL_BUFFER, 0);
        alDeleteSources(1, &_sources[i].alSource);
        _lastErrorCode.store(alGetError());
    }
    for (BufferInfo& b : _buffers) alDeleteBuffers(1, &b.alBuffer);
    _buffers.clear();
    // Our own context and device, whatever else is current: the newer
    // audio engine's context may be the process's current one.
    experimental::audiocontext::unbindThreadFrom(_context);
    // A context must not be current when it is destroyed, and a device cannot be closed while it
    // still has contexts, which fixes the order of these calls.
    if (alcGetCurrentContext() == _context) alcMakeContextCurrent(nullptr);
    alcDestroyContext(_context);
    alcCloseDevice(_device);
    _context = nullptr;
    _device = nullptr;
}

// ----------------------------------------------------------------- groups

bool CDSoundEngine::defineSourceGroups(const int* sizes, unsigned int total) {
    // Everything is checked before anything changes, so a refused call leaves the old groups and
    // their sounds as they were. With 32 sources, {16, 16} is accepted and {16, 17} refused. A
    // smaller sum is fine, but the sources left over belong to no group and are not picked. A
    // total of 0 leaves no groups at all, and then no source can be taken.
    if (!functioning()) {
        log("CDSoundEngine: source groups refused: the engine is not functioning");
        return false;
    }
    if (total > 0 && !sizes) {
        log("CDSoundEngine: source groups refused: no sizes given");
        return false;
    }
    std::vector<int> list;
    // Wider than int, so large sizes cannot overflow and slip under the limit.
    long long sum = 0;
    for (unsigned int i = 0; i < total; ++i) {
        if (sizes[i] < 0) {
            log("CDSoundEngine: source groups refused: group %u has size %d", i, sizes[i]);
            return false;
        }
        sum += sizes[i];
        list.push_back(sizes[i]);
    }
    if (sum > _sourceTotal) {
        log("CDSoundEngine: source groups refused: %lld sources asked for, %d exist", sum, _sourceTotal);
        return false;
    }
    if (!_sourceGroups.empty()) stopAllSounds();
    setUpSourceGroups(list);
    return true;
}

bool CDSoundEngine::defineSourceGroups(const ValueVector& sizes) {
    std::vector<int> list;
    list.reserve(sizes.size());
    for (const Value& v : sizes) {
        switch (v.getType()) {
            case Value::Type::BYTE:
            case Value::Type::INTEGER:
            case Value::Type::UNSIGNED:
            case Value::Type::FLOAT:
            case Value::Type::DOUBLE:
            case Value::Type::BOOLEAN:
                list.push_back(v.asInt());
                break;
            default:
                // An entry that is not a number becomes an empty group instead of being skipped,
                // so the ids of later groups do not shift: 8, a string, 4 gives sizes 8, 0, 4, and
                // group 2 is still the one with 4.
                list.push_back(0);
                break;
        }
    }
    return defineSourceGroups(list.data(), static_cast<unsigned int>(list.size()));
}

void CDSoundEngine::setSourceGroupNonInterruptible(int sourceGroupId, bool isNonInterruptible) {
    if (!functioning() || sourceGroupId < 0 || sourceGroupId >= static_cast<int>(_sourceGroups.size())) return;
    _sourceGroups[static_cast<size_t>(sourceGroupId)].nonInterruptible = isNonInterruptible;
}

void CDSoundEngine::setSourceGroupEnabled(int sourceGroupId, bool enabled) {
    if (!functioning() || sourceGroupId < 0 || sourceGroupId >= static_cast<int>(_sourceGroups.size())) return;
    // The selector's YES means "blocked".
    _sourceGroups[static_cast<size_t>(sourceGroupId)].blocked = enabled;
    if (enabled) stopSourceGroup(sourceGroupId);
}

// Gives back what setSourceGroupEnabled was given, so true means the group is blocked. An unknown
// id gives false.
bool CDSoundEngine::sourceGroupEnabled(int sourceGroupId) {
    if (!functioning() || sourceGroupId < 0 || sourceGroupId >= static_cast<int>(_sourceGroups.size())) return false;
    return _sourceGroups[static_cast<size_t>(sourceGroupId)].blocked;
}

void CDSoundEngine::stopSourceGroup(int sourceGroupId) {
    if (!functioning() || sourceGroupId < 0 || sourceGroupId >= static_cast<int>(_sourceGroups.size())) return;
    bindContext();
    // The shift drops the lock bit, so sources held by sound source objects are stopped as well.
    for (int slot : _sourceGroups[static_cast<size_t>(sourceGroupId)].slots) alSourceStop(_sources[slot >> 1].alSource);
    alGetError();
}

bool CDSoundEngine::sourceIsPlaying(ALuint source) const {
    // Preset so that a failed query counts as not playing. The caller must have bound the context.
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

// Round robin over the group, starting after the source given out last. Locked slots are passed
// over, and in a non-interruptible group so are playing ones; otherwise a playing source may be
// returned, and the caller stops it. With three slots, nextSlot 2 and slot 2 locked, the scan
// wraps to slot 0, returns its source and leaves nextSlot at 1.
int CDSoundEngine::takeSourceIndex(int sourceGroupId) {
    if (sourceGroupId < 0 || sourceGroupId >= static_cast<int>(_sourceGroups.size()))
        return static_cast<int>(kCDSoundIdNoSource);
    SourceGroup& g = _sourceGroups[static_cast<size_t>(sourceGroupId)];
    if (g.size <= 0) return static_cast<int>(kCDSoundIdNoSource);
    if (g.nextSlot < 0 || g.nextSlot >= g.size) g.nextSlot = 0;
    g.scanSlot = g.nextSlot;
    do {
        const int slot = g.slots[static_cast<size_t>(g.scanSlot)];
        if (!(slot & 1)) {
            const int index = slot >> 1;
            if (!g.nonInterruptible || !sourceIsPlaying(_sources[index].alSource)) {
                g.nextSlot = g.scanSlot + 1;
                if (g.nextSlot == g.size) g.nextSlot = 0;
                return index;
            }
        }
        // nextSlot does not move during the scan, so getting back to it means every slot was tried
        // once.
        g.scanSlot = g.scanSlot + 1 == g.size ? 0 : g.scanSlot + 1;
    } while (g.scanSlot != g.nextSlot);
    return static_cast<int>(kCDSoundIdNoSource);
}

// Source 3 is slot value 6 when free and 7 when locked; both shift down to 3. A source sits in at
// most one slot, so the first match ends the search, and a source outside every group is left
// alone.
void CDSoundEngine::lockSource(int sourceIndex, bool lock) {
    for (SourceGroup& g : _sourceGroups) {
        for (int& slot : g.slots) {
            if ((slot >> 1) != sourceIndex) continue;
            slot = lock ? (slot | 1) : (slot & ~1);
            return;
        }
    }
}

// ---------------------------------------------------------------- buffers

int CDSoundEngineTesting::bufferTotal(CDSoundEngine& engine) {
    std::lock_guard<std::mutex> lock(engine._mutexBufferLoad);
    return static_cast<int>(engine._buffers.size());
}

bool CDSoundEngine::loadBuffer(int soundId, const std::string& filePath) {
    const std::string path = CDUtilities::fullPathFromRelativePath(filePath);
    if (path.empty()) return false;
    ALsizei size = 0;
    ALenum format = 0;
    ALsizei freq = 0;
    // Reading and decoding happen before the load lock is taken, so a slow file does not hold up
    // playSound.
    void* data = CDReadAudioFilePcm(path, &size, &format, &freq);
    // Called even when decoding gave nothing: the null data marks the slot failed. An unresolved
    // path returns earlier and leaves the slot untouched.
    const bool ok = loadBufferFromData(soundId, data, format, size, freq);
    // alBufferData copies the samples, so they can be freed at once; freeing null does nothing.
    std::free(data);
    return ok;
}

bool CDSoundEngine::loadBufferFromData(int soundId, const void* soundData, ALenum format, ALsizei size, ALsizei freq) {
    std::lock_guard<std::mutex> lock(_mutexBufferLoad);
    // Gives an engine whose first set-up failed another chance at each load.
    lazyInit();
    if (soundId < 0 || !functioning()) return false;
    if (soundId >= kMaxBufferTotal) {
        log("CDSoundEngine: buffer id %d refused, ids stop below %d", soundId, kMaxBufferTotal);
        return false;
    }
    bindContext();
    const int total = static_cast<int>(_buffers.size());
    if (soundId >= total) {
        // Grows in whole steps until the id fits. If the table had 64 slots and the step were 16,
        // id 100 would take it to 112. Only the new slots get AL buffers; the old ones keep
        // theirs.
        int grown = total;
        do {
            grown += kBufferGrowth;
        } while (soundId >= grown);
        _buffers.resize(static_cast<size_t>(grown));
        generateBuffers(total, grown - 1);
    }
    BufferInfo& b = _buffers[static_cast<size_t>(soundId)];
    if (!soundData) {
        b.state = kCDBufferFailed;
        return false;
    }
    // Failed slots pass through here as well as loaded ones, and so get a fresh AL buffer before
    // new data. While the context is switched off unloadLocked returns false, so only an empty
    // slot can then be filled.
    if (b.state != kCDBufferEmpty && !unloadLocked(soundId)) return false;
    alBufferData(b.alBuffer, format, soundData, size, freq);
    const ALenum error = alGetError();
    _lastErrorCode.store(error);
    if (error != AL_NO_ERROR) {
        b.state = kCDBufferFailed;
        return false;
    }
    b.format = format;
    b.byteSize = size;
    b.sampleRate = freq;
    b.state = kCDBufferLoaded;
    return true;
}

bool CDSoundEngine::unloadBuffer(int soundId) {
    std::lock_guard<std::mutex> lock(_mutexBufferLoad);
    return unloadLocked(soundId);
}

// The caller holds the load lock, which is not recursive; this is why loadBufferFromData calls
// this and not unloadBuffer. The slot ends up with a newly generated AL buffer, ready for the next
// load, and any sound still using the old one is cut off.
bool CDSoundEngine::unloadLocked(int soundId) {
    if (!validBufferIndex(soundId)) return false;
    // Without a context nothing was generated: there is nothing to free.
    if (!bindContext()) return false;
    BufferInfo& b = _buffers[static_cast<size_t>(soundId)];
    for (int i = 0; i < _sourceTotal; ++i) {
        SourceInfo& s = _sources[i];
        // Sources are matched by AL buffer name, so playSound and _soundSourceAttachToBuffer have
        // to record it whenever they attach one.
        if (s.boundBuffer != b.alBuffer) continue;
        alSourceStop(s.alSource);
        _lastErrorCode.store(alGetError());
        alSourcei(s.alSource, AL_BUFFER, 0);
        const ALenum error = alGetError();
        _lastErrorCode.store(error);
        // Cleared only once the detach worked. If it did not, the buffer is still in use, the
        // delete below fails and the slot is marked failed.
        if (error == AL_NO_ERROR) s.boundBuffer = 0;
    }
    alDeleteBuffers(1, &b.alBuffer);
    ALenum error = alGetError();
    _lastErrorCode.store(error);
    if (error != AL_NO_ERROR) {
        b.state = kCDBufferFailed;
        return false;
    }
    alGenBuffers(1, &b.alBuffer);
    error = alGetError();
    _lastErrorCode.store(error);
    if (error != AL_NO_ERROR) {
        b.state = kCDBufferFailed;
        return false;
    }
    b.state = kCDBufferEmpty;
    return true;
}

void CDSoundEngine::loadBuffersAsynchronously(const Vector<CDBufferLoadRequest*>& loadRequests) {
    std::lock_guard<std::mutex> lock(_engineLock);
    // Reset first, so a call that then fails to make its loader has still put the progress back to
    // 0.
    _asynchLoadProgress.store(0.0f);
    auto* loader = new (std::nothrow) CDAsynchBufferLoader;
    if (!loader) return;
    if (!loader->init(loadRequests, this)) {
        loader->release();
        return;
    }
    loader->start();
}

// Needs the load lock held. Empty and failed slots both count as not valid.
bool CDSoundEngine::validateLocked(int soundId) const {
    return validBufferIndex(soundId) && _buffers[static_cast<size_t>(soundId)].state == kCDBufferLoaded;
}

bool CDSoundEngine::validateBufferId(int soundId) {
    std::lock_guard<std::mutex> lock(_mutexBufferLoad);
    return validateLocked(soundId);
}

float CDSoundEngine::bufferDurationInSeconds(int soundId) {
    std::lock_guard<std::mutex> lock(_mutexBufferLoad);
    if (!validateLocked(soundId)) return -1.0f;
    const BufferInfo& b = _buffers[static_cast<size_t>(soundId)];
    // The factor is one over the bytes per frame: 16-bit stereo has 4, so 176400 bytes at 44100 Hz
    // give 4 times 0.25, or 1 second. An id that is not loaded gives -1, and an unlisted format 0.
    float factor = 0.0f;
    switch (b.format) {
        case AL_FORMAT_MONO8:
            factor = 1.0f;
            break;
        case AL_FORMAT_MONO16:
        case AL_FORMAT_STEREO8:
            factor = 0.5f;
            break;
        case AL_FORMAT_STEREO16:
            factor = 0.25f;
            break;
        default:
            return 0.0f;
    }
    return static_cast<float>(b.byteSize) / static_cast<float>(b.sampleRate) * factor;
}

int CDSoundEngine::bufferSizeInBytes(int soundId) {
    std::lock_guard<std::mutex> lock(_mutexBufferLoad);
    return validateLocked(soundId) ? _buffers[static_cast<size_t>(soundId)].byteSize : -1;
}

int CDSoundEngine::bufferFrequencyInHertz(int soundId) {
    std::lock_guard<std::mutex> lock(_mutexBufferLoad);
    return validateLocked(soundId) ? _buffers[static_cast<size_t>(soundId)].sampleRate : -1;
}

// --------------------------------------------------------------- playback

ALuint CDSoundEngine::playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain, bool loop) {
    // The set-up publishes `_functioning` last: look at it first.
    if (!functioning() || !_enabled) return kCDSoundIdMuted;
    // Held from the check to the play, so another thread cannot unload the buffer in between. It
    // is a unique_lock because it has to be released before a notice is posted.
    std::unique_lock<std::mutex> lock(_mutexBufferLoad);
    if (!validateLocked(soundId)) return kCDSoundIdMuted;
    if (sourceGroupId >= 0 && sourceGroupId < static_cast<int>(_sourceGroups.size()) &&
        _sourceGroups[static_cast<size_t>(sourceGroupId)].blocked)
        return kCDSoundIdMuted;
    if (!bindContext()) {
        lock.unlock();
        os::NoticeCenter::shared().post(kCDN_BadAlContext);
        return kCDSoundIdNoSource;
    }
    const int index = takeSourceIndex(sourceGroupId);
    if (index == static_cast<int>(kCDSoundIdNoSource)) return kCDSoundIdNoSource;

    SourceInfo& s = _sources[index];
    const ALuint buffer = _buffers[static_cast<size_t>(soundId)].alBuffer;
    alGetError();
    // OpenAL rejects a new AL_BUFFER on a playing source, so an interrupted sound is stopped
    // first.
    if (sourceIsPlaying(s.alSource)) alSourceStop(s.alSource);
    alSourcei(s.alSource, AL_BUFFER, static_cast<ALint>(buffer));
    // A source keeps its settings from the sound before, so all of them are set on every play.
    alSourcef(s.alSource, AL_PITCH, pitch);
    alSourcei(s.alSource, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(s.alSource, AL_GAIN, gain);
    // Pan is the x coordinate, with 0 in the centre. OpenAL places only mono buffers in space, so
    // stereo sounds are not panned by it.
    alSource3f(s.alSource, AL_POSITION, pan, 0.0f, 0.0f);
    // Drops errors from the settings above, so that only the play itself decides between success
    // and failure.
    alGetError();
    alSourcePlay(s.alSource);
    const ALenum error = alGetError();
    _lastErrorCode.store(error);
    if (error == AL_NO_ERROR) {
        s.boundBuffer = buffer;
        // The id handed out is the AL source, not the sound. Once the group reuses that source, an
        // id kept from earlier refers to the newer sound.
        return s.alSource;
    }
    lock.unlock();
    // Observers may call back into the engine: no lock is held here.
    if (!contextIsCurrent()) os::NoticeCenter::shared().post(kCDN_BadAlContext);
    return kCDSoundIdNoSource;
}

void CDSoundEngine::stopSound(ALuint soundId) {
    if (!functioning() || !bindContext()) return;
    alSourceStop(soundId);
    // An id that names no source raises an AL error; clearing it keeps it out of a later call's
    // check.
    alGetError();
}

void CDSoundEngine::pauseSound(ALuint soundId) {
    if (!functioning() || !bindContext()) return;
    alSourcePause(soundId);
    alGetError();
}

void CDSoundEngine::resumeSound(ALuint soundId) {
    if (!functioning() || !bindContext()) return;
    ALint state = AL_STOPPED;
    alGetSourcei(soundId, AL_SOURCE_STATE, &state);
    // Playing a source that is already playing restarts it from the beginning, and a stopped one
    // would start again, so only paused ones are touched.
    if (state == AL_PAUSED) alSourcePlay(soundId);
    alGetError();
}

void CDSoundEngine::stopAllSounds() {
    // Without a working set-up no source was made, and calls would reach
    // whatever context this thread has.
    if (!functioning() || !bindContext()) return;
    for (int i = 0; i < _sourceTotal; ++i) alSourceStop(_sources[i].alSource);
    alGetError();
}

void CDSoundEngine::pauseAllSounds() {
    if (!functioning()) return;
    for (int i = 0; i < _sourceTotal; ++i)
        if (_sources[i].available) pauseSound(_sources[i].alSource);
    if (bindContext()) alGetError();
}

// Resumes every paused source, including those paused one at a time with pauseSound.
void CDSoundEngine::resumeAllSounds() {
    if (!functioning()) return;
    for (int i = 0; i < _sourceTotal; ++i)
        if (_sources[i].available) resumeSound(_sources[i].alSource);
    if (bindContext()) alGetError();
}

CDSoundSource* CDSoundEngine::soundSourceForSound(int soundId, int sourceGroupId) {
    if (!functioning()) return nullptr;
    bindContext();
    const int index = takeSourceIndex(sourceGroupId);
    if (index == static_cast<int>(kCDSoundIdNoSource)) return nullptr;
    auto* source = new (std::nothrow) CDSoundSource;
    if (!source) return nullptr;
    if (!source->init(_sources[index].alSource, index, this)) {
        source->release();
        return nullptr;
    }
    // Listed and locked before the attach, because _soundSourcePreRelease unlocks only sources it
    // finds in the list. The list takes no retain, so it does not keep the object alive.
    _liveSources.push_back(source);
    lockSource(index, true);
    if (!_soundSourceAttachToBuffer(source, soundId)) {
        source->release();
        return nullptr;
    }
    // The source may still carry the pitch, pan, gain and looping of an earlier sound.
    source->setPitch(1.0f);
    source->setPan(0.0f);
    source->setGain(1.0f);
    source->setLooping(false);
    // The caller has to retain the object to keep it beyond the current autorelease pool.
    source->autorelease();
    return source;
}

bool CDSoundEngine::_soundSourceAttachToBuffer(CDSoundSource* soundSource, int soundId) {
    if (!soundSource || !bindContext()) return false;
    std::lock_guard<std::mutex> lock(_mutexBufferLoad);
    // An id outside the table has no buffer to attach.
    if (!validBufferIndex(soundId)) return false;
    const ALuint source = soundSource->sourceId();
    if (sourceIsPlaying(source)) alSourceStop(source);
    alGetError();
    const ALuint buffer = _buffers[static_cast<size_t>(soundId)].alBuffer;
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    const ALenum error = alGetError();
    _lastErrorCode.store(error);
    if (error != AL_NO_ERROR) return false;
    const int index = soundSource->sourceIndex();
    if (index >= 0 && index < kMaxSources) _sources[index].boundBuffer = buffer;
    // Written only after the attach succeeded, so after a failure the object still names its
    // former sound. The id is checked for range only, not for being loaded.
    soundSource->_soundId = soundId;
    return true;
}

void CDSoundEngine::_soundSourcePreRelease(CDSoundSource* soundSource) {
    auto it = std::find(_liveSources.begin(), _liveSources.end(), soundSource);
    // An object not in the list holds no lock here. Returning early keeps a repeated call from
    // unlocking a source that has since gone to another object.
    if (it == _liveSources.end()) return;
    _liveSources.erase(it);
    lockSource(soundSource->sourceIndex(), false);
}

// ------------------------------------------------------- gain, mute, enable

float CDSoundEngine::masterGain() {
    // While muted the listener's gain is 0, so the remembered value is the one to report.
    if (_mute || !functioning() || !bindContext()) return _preMuteGain;
    ALfloat gain = _preMuteGain;
    alGetListenerf(AL_GAIN, &gain);
    return gain;
}

void CDSoundEngine::setMasterGain(float gain) {
    if (_mute || !functioning() || !bindContext()) {
        // While muted the new gain is only remembered. Mute at 0.8, set 0.5, and masterGain says
        // 0.5 in silence; unmuting then applies 0.5.
        _preMuteGain = gain;
        return;
    }
    alListenerf(AL_GAIN, gain);
}

void CDSoundEngine::setMute(bool mute) {
    if (mute == _mute) return;
    if (mute) {
        // Read before _mute is set, since masterGain would otherwise return the old remembered
        // value and not the listener's.
        _preMuteGain = masterGain();
        _mute = true;
        if (functioning() && bindContext()) alListenerf(AL_GAIN, 0.0f);
    } else {
        // Cleared first, or setMasterGain would only store the gain and the listener would stay
        // silent.
        _mute = false;
        setMasterGain(_preMuteGain);
    }
}

void CDSoundEngine::setEnabled(bool enabled) {
    if (enabled == _enabled) return;
    _enabled = enabled;
    // Sounds stopped here do not come back when the engine is enabled again; until then playSound
    // answers kCDSoundIdMuted.
    if (!enabled) stopAllSounds();
}

}  // namespace cairn
