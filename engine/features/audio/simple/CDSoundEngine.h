#pragma once
// The sound engine of the simple audio stack: short effects through
// OpenAL, from a table of decoded buffers (addressed by buffer id) and at
// most 32 sources split into source groups. A play takes a source of its
// group in rotation and answers the source's OpenAL name, or one of the
// two sentinels below. A `CDSoundSource` is a source locked out of the
// rotation for a caller that controls one sound closely.
//
// The engine owns its OpenAL device and context. Every call binds that
// context to the calling thread before it reaches OpenAL (the guard of
// `audio/AudioContext.h`), so the newer audio engine's context, which
// lives beside it in the process, never receives these calls.
//
// Threads: everything runs on the main thread, apart from the buffer
// loads of a `CDAsynchBufferLoader`, which run on its queue's worker.
// Buffer loads are serialised by the load lock; the buffer table and the
// sources' bound buffers are read under it too, since a load may grow the
// table or unload a buffer a source plays. "kCDN_AsynchLoadComplete"
// arrives on the loader's thread, "kCDN_BadAlContext" on the thread whose
// play failed (`platform/RunLoop.h`'s notice centre).
#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "base/Value.h"
#include "base/Vector.h"

namespace cairn {

class CDSoundSource;
class CDBufferLoadRequest;

// Sound ids that stand for an effect that was not played. Muted: the
// engine is disabled or not working, the buffer is not loaded or the
// group is blocked. No source: no source could be taken or the play
// failed. Any other sound id is the OpenAL source name playing it.
constexpr ALuint kCDSoundIdMuted = 0x0FEEDBAB;
constexpr ALuint kCDSoundIdNoSource = 0x0FEEDFAC;

extern const char* const kCDN_BadAlContext;        // "kCDN_BadAlContext"
extern const char* const kCDN_AsynchLoadComplete;  // "kCDN_AsynchLoadComplete"

// Buffer states.
constexpr int kCDBufferEmpty = 0;
constexpr int kCDBufferLoaded = 1;
constexpr int kCDBufferFailed = 2;

// Mute and enable, shared by the sound library's objects.
class CDAudioInterruptProtocol {
public:
    virtual ~CDAudioInterruptProtocol() = default;
    virtual bool mute() const = 0;              // mute
    virtual void setMute(bool mute) = 0;        // setMute:
    virtual bool enabled() const = 0;           // enabled
    virtual void setEnabled(bool enabled) = 0;  // setEnabled:
};

// Transport of one sound; each answers success.
class CDAudioTransportProtocol {
public:
    virtual ~CDAudioTransportProtocol() = default;
    virtual bool play() = 0;    // play
    virtual bool pause() = 0;   // pause
    virtual bool stop() = 0;    // stop
    virtual bool rewind() = 0;  // rewind
};

class CDSoundEngine : public Ref, public CDAudioInterruptProtocol {
public:
    static constexpr int kMaxSources = 32;
    static constexpr int kInitialBufferTotal = 64;
    static constexpr int kBufferGrowth = 16;
    // Buffer ids at or past this are refused: the table grows to hold the
    // id, and an id from a bad caller must not allocate and generate
    // millions of OpenAL buffers.
    static constexpr int kMaxBufferTotal = 1 << 16;

    // The mixer rate the next OpenAL set-up asks for (44100 until set).
    static void setMixerSampleRate(float rate);  // setMixerSampleRate:

    // new + init + autorelease.
    static CDSoundEngine* create();
    CDSoundEngine();
    ~CDSoundEngine() override;  // dealloc
    // Creates the buffer table and tries the OpenAL set-up; an engine
    // whose set-up failed is still answered, not functioning, and retries
    // at every buffer load.
    bool init();  // init

    // Groups. Sizes must be non-negative and add up to at most
    // `sourceTotal()`; a refused definition (or one on an engine that is
    // not functioning, which has no groups) answers false, logs and leaves
    // the groups as they were.
    bool defineSourceGroups(const int* sizes, unsigned int total);  // defineSourceGroups:total:
    // Numbers give their integer value, anything else 0.
    bool defineSourceGroups(const ValueVector& sizes);  // defineSourceGroups:
    // Both do nothing for a group id outside 0..count-1.
    void setSourceGroupNonInterruptible(int sourceGroupId,
                                        bool isNonInterruptible);  // setSourceGroupNonInterruptible:isNonInterruptible:
    // YES blocks the group (plays answer muted) and stops its sources.
    void setSourceGroupEnabled(int sourceGroupId, bool enabled);  // setSourceGroupEnabled:enabled:
    // The group's blocked flag; NO for an unknown id.
    bool sourceGroupEnabled(int sourceGroupId);  // sourceGroupEnabled:
    void stopSourceGroup(int sourceGroupId);     // stopSourceGroup:

    // Buffers.
    bool loadBuffer(int soundId, const std::string& filePath);  // loadBuffer:filePath:
    // OpenAL copies the samples; the caller keeps them.
    bool loadBufferFromData(int soundId, const void* soundData, ALenum format, ALsizei size,
                            ALsizei freq);  // loadBufferFromData:soundData:format:size:freq:
    bool unloadBuffer(int soundId);         // unloadBuffer:
    // Loads on a worker thread of a new operation queue; progress goes
    // from 0.0 to 1.0, then "kCDN_AsynchLoadComplete" is posted there.
    void loadBuffersAsynchronously(const Vector<CDBufferLoadRequest*>& loadRequests);  // loadBuffersAsynchronously:
    bool validateBufferId(int soundId);                                                // validateBufferId:
    float bufferDurationInSeconds(int soundId);                                        // bufferDurationInSeconds:
    int bufferSizeInBytes(int soundId);                                                // bufferSizeInBytes:
    int bufferFrequencyInHertz(int soundId);                                           // bufferFrequencyInHertz:

    // Playback. An unknown group or an empty one answers no source; a
    // buffer id outside the table answers muted.
    ALuint playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain,
                     bool loop);       // playSound:sourceGroupId:pitch:pan:gain:loop:
    void stopSound(ALuint soundId);    // stopSound:
    void pauseSound(ALuint soundId);   // pauseSound:
    void resumeSound(ALuint soundId);  // resumeSound:
    void stopAllSounds();              // stopAllSounds
    void pauseAllSounds();             // pauseAllSounds
    void resumeAllSounds();            // resumeAllSounds
    // Autoreleased; null when no source can be had or the buffer id is
    // outside the table. Its slot stays locked while it lives.
    CDSoundSource* soundSourceForSound(int soundId, int sourceGroupId);  // soundSourceForSound:sourceGroupId:

    // Gain, mute, enable.
    float masterGain();                                        // masterGain
    void setMasterGain(float gain);                            // setMasterGain:
    void setMute(bool mute) override;                          // setMute:
    void setEnabled(bool enabled) override;                    // setEnabled:
    bool mute() const override { return _mute.load(); }        // mute
    bool enabled() const override { return _enabled.load(); }  // enabled

    // Information.
    ALCcontext* openALContext() const { return _context; }                               // openALContext
    int lastErrorCode() const { return _lastErrorCode.load(); }                          // lastErrorCode
    bool functioning() const { return _functioning.load(std::memory_order_acquire); }    // functioning
    bool getGainWorks() const { return _getGainWorks; }                                  // getGainWorks
    int sourceTotal() const { return _sourceTotal; }                                     // sourceTotal
    unsigned long long sourceGroupTotal() const { return _sourceGroups.size(); }         // sourceGroupTotal
    float asynchLoadProgress() const { return _asynchLoadProgress.load(); }              // asynchLoadProgress
    void setAsynchLoadProgress(float progress) { _asynchLoadProgress.store(progress); }  // setAsynchLoadProgress:
    void _dumpSourceGroupsInfo() {}                                                      // _dumpSourceGroupsInfo

    // Used by CDSoundSource.
    bool _soundSourceAttachToBuffer(CDSoundSource* soundSource, int soundId);  // _soundSourceAttachToBuffer:soundId:
    void _soundSourcePreRelease(CDSoundSource* soundSource);                   // _soundSourcePreRelease:
    // Binds the engine's context to the calling thread; false without one
    // or while it is switched off.
    bool bindContext() const;
    // The audio session's interruptions: while off, the engine's context
    // counts as not current, so plays fail and report "kCDN_BadAlContext".
    void switchContextOff();
    void switchContextOn();
    bool contextIsCurrent() const { return _context && !_contextOff.load(); }

private:
    friend class CDSoundEngineTesting;
    struct BufferInfo {
        ALuint alBuffer = 0;
        int state = kCDBufferEmpty;
        const void* data = nullptr;
        int format = 0;
        int byteSize = 0;
        int sampleRate = 0;
    };
    struct SourceInfo {
        bool available = false;
        ALuint alSource = 0;
        ALuint boundBuffer = 0;
    };
    struct SourceGroup {
        int nextSlot = 0;
        int scanSlot = 0;
        int size = 0;
        bool blocked = false;
        bool nonInterruptible = false;
        std::vector<int> slots;  // source index × 2, bit 0 the lock flag
    };

    void lazyInit();
    bool setUpOpenAL();
    void generateBuffers(int start, int end);
    void generateSources();
    void setUpSourceGroups(const std::vector<int>& sizes);
    int takeSourceIndex(int sourceGroupId);
    void lockSource(int sourceIndex, bool lock);
    bool sourceIsPlaying(ALuint source) const;
    bool validBufferIndex(int soundId) const { return soundId >= 0 && soundId < static_cast<int>(_buffers.size()); }
    bool validateLocked(int soundId) const;
    bool unloadLocked(int soundId);

    std::vector<BufferInfo> _buffers;
    SourceInfo _sources[kMaxSources];
    int _sourceTotal = 0;
    std::vector<SourceGroup> _sourceGroups;
    ALCdevice* _device = nullptr;
    ALCcontext* _context = nullptr;
    std::atomic<float> _preMuteGain{1.0f};
    // The load lock; also guards the buffer table and `boundBuffer`.
    mutable std::mutex _mutexBufferLoad;
    // The engine's own lock, held while an asynchronous load starts.
    std::mutex _engineLock;
    // Atomic like the flags below: a set-up retried on a loader's thread
    // resets them.
    std::atomic<bool> _mute{false};
    std::atomic<bool> _enabled{true};
    std::atomic<int> _lastErrorCode{0};
    // Published last by a set-up, so a thread that sees it also sees the
    // sources and groups that set-up made (a load may retry the set-up on
    // the loader's thread).
    std::atomic<bool> _functioning{false};
    std::atomic<float> _asynchLoadProgress{0.0f};
    std::atomic<bool> _contextOff{false};
    bool _getGainWorks = false;
    // Handed-out sources still alive; they forget the engine when it goes.
    std::vector<CDSoundSource*> _liveSources;
};

}  // namespace cairn
