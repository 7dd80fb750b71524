/*
 * Drives one OpenAL source directly for its caller. Setters, getters and transport calls go
 * through `reach` first, which needs a living engine whose context can be bound; on failure they
 * return early and `lastError` keeps its older value. Attaching a buffer, durations and the
 * release of the slot are left to the engine. Mute and enable are kept here as flags, and mute
 * works by swapping the source's gain with `_preMuteGain`.
 */
#include "audio/simple/CDSoundSource.h"

#include "platform/RunLoop.h"

namespace cairn {

bool CDSoundSource::init(ALuint theSourceId, int index, CDSoundEngine* engine) {
    _sourceId = theSourceId;
    _sourceIndex = index;
    _engine = engine;
    _enabled = true;
    _mute = false;
    // Must come after the assignments above: `gain` needs the engine and source name to reach
    // OpenAL, and `_mute` false to read the source rather than the stored value.
    _preMuteGain = gain();
    return true;
}

CDSoundSource::~CDSoundSource() {
    if (_engine) _engine->_soundSourcePreRelease(this);
}

bool CDSoundSource::reach() { return _engine && _engine->bindContext(); }

void CDSoundSource::setPitch(float pitch) {
    if (!reach()) return;
    alSourcef(_sourceId, AL_PITCH, pitch);
    recordError();
}

void CDSoundSource::setGain(float gain) {
    // While muted the source stays at 0.0; the new value waits in `_preMuteGain` until unmuting
    // writes it.
    if (_mute) {
        _preMuteGain = gain;
        return;
    }
    if (!reach()) return;
    alSourcef(_sourceId, AL_GAIN, gain);
    recordError();
}

void CDSoundSource::setPan(float pan) {
    if (!reach()) return;
    // Pan is the x coordinate of the source's position, so 0.5 becomes (0.5, 0, 0) and `pan` reads
    // x back. No range is enforced.
    alSource3f(_sourceId, AL_POSITION, pan, 0.0f, 0.0f);
    recordError();
}

void CDSoundSource::setLooping(bool looping) {
    if (!reach()) return;
    alSourcei(_sourceId, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    recordError();
}

float CDSoundSource::pitch() {
    ALfloat value = 0.0f;
    if (!reach()) return value;
    alGetSourcef(_sourceId, AL_PITCH, &value);
    recordError();
    return value;
}

float CDSoundSource::gain() {
    if (_mute) return _preMuteGain;
    ALfloat value = 0.0f;
    if (!reach()) return value;
    alGetSourcef(_sourceId, AL_GAIN, &value);
    recordError();
    return value;
}

float CDSoundSource::pan() {
    ALfloat position[3] = {0.0f, 0.0f, 0.0f};
    if (!reach()) return 0.0f;
    alGetSourcefv(_sourceId, AL_POSITION, position);
    recordError();
    return position[0];
}

bool CDSoundSource::looping() {
    if (!reach()) return false;
    ALfloat value = 0.0f;
    alGetSourcef(_sourceId, AL_LOOPING, &value);
    recordError();
    return value != 0.0f;
}

bool CDSoundSource::isPlaying() {
    if (!reach()) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(_sourceId, AL_SOURCE_STATE, &state);
    recordError();
    return state == AL_PLAYING;
}

bool CDSoundSource::stop() {
    if (!reach()) return false;
    alSourceStop(_sourceId);
    recordError();
    return _lastError == AL_NO_ERROR;
}

bool CDSoundSource::pause() {
    if (!reach()) return false;
    alSourcePause(_sourceId);
    recordError();
    return _lastError == AL_NO_ERROR;
}

bool CDSoundSource::rewind() {
    if (!reach()) return false;
    alSourceRewind(_sourceId);
    recordError();
    return _lastError == AL_NO_ERROR;
}

bool CDSoundSource::play() {
    // Ruling out a missing engine here means a failed `reach` below can only be the context, so
    // the notice is not posted for a disabled or orphaned source.
    if (!_enabled || !_engine) return false;
    if (!reach()) {
        // Switched off by an interruption: the manager restores it.
        os::NoticeCenter::shared().post(kCDN_BadAlContext);
        return false;
    }
    alSourcePlay(_sourceId);
    recordError();
    if (_lastError == AL_NO_ERROR) return true;
    // An OpenAL error while the context still counts as current gives false without a notice.
    if (!_engine->contextIsCurrent()) os::NoticeCenter::shared().post(kCDN_BadAlContext);
    return false;
}

void CDSoundSource::setSoundId(int soundId) {
    if (_engine) _engine->_soundSourceAttachToBuffer(this, soundId);
}

float CDSoundSource::durationInSeconds() { return _engine ? _engine->bufferDurationInSeconds(_soundId) : -1.0f; }

void CDSoundSource::setMute(bool mute) {
    if (mute == _mute) return;
    if (mute) {
        // Both calls must run before `_mute` is set, or `gain` would answer the stored value and
        // `setGain` would store 0.0 instead of silencing the source. From gain 0.8: 0.8 is saved
        // and the source gets 0.0; a `setGain(0.5)` while muted replaces the saved value, and
        // unmuting writes 0.5.
        _preMuteGain = gain();
        setGain(0.0f);
        _mute = true;
    } else {
        // Cleared first, since `setGain` only stores its value while the flag is set.
        _mute = false;
        setGain(_preMuteGain);
    }
}

void CDSoundSource::setEnabled(bool enabled) {
    if (enabled == _enabled) return;
    _enabled = enabled;
    // Enabling again does not restart the sound; the caller has to play it.
    if (!enabled) stop();
}

}  // namespace cairn
