#pragma once
// One source of a CDSoundEngine, locked out of the engine's rotation while
// this object lives (`soundSourceForSound`). Every operation that reaches
// OpenAL keeps the error read after it in `lastError`. The engine is not
// retained: when it goes first, the source forgets it and its operations
// answer failure. Main thread only.
#include <AL/al.h>

#include "audio/simple/CDSoundEngine.h"

namespace cairn {

class CDSoundSource : public Ref, public CDAudioTransportProtocol, public CDAudioInterruptProtocol {
public:
    CDSoundSource() = default;
    ~CDSoundSource() override;                                        // dealloc
    bool init(ALuint theSourceId, int index, CDSoundEngine* engine);  // init:sourceIndex:soundEngine:

    void setPitch(float pitch);     // setPitch:
    void setGain(float gain);       // setGain:
    void setPan(float pan);         // setPan:
    void setLooping(bool looping);  // setLooping:
    float pitch();                  // pitch
    float gain();                   // gain
    float pan();                    // pan
    bool looping();                 // looping
    bool isPlaying();               // isPlaying

    bool play() override;    // play
    bool pause() override;   // pause
    bool stop() override;    // stop
    bool rewind() override;  // rewind

    void setSoundId(int soundId);             // setSoundId:
    int soundId() const { return _soundId; }  // soundId
    float durationInSeconds();                // durationInSeconds

    void setMute(bool mute) override;                   // setMute:
    void setEnabled(bool enabled) override;             // setEnabled:
    bool mute() const override { return _mute; }        // mute
    bool enabled() const override { return _enabled; }  // enabled
    ALenum lastError() const { return _lastError; }     // lastError

    ALuint sourceId() const { return _sourceId; }
    int sourceIndex() const { return _sourceIndex; }

private:
    friend class CDSoundEngine;
    // The engine is going: nothing of it may be reached any more.
    void engineGone() { _engine = nullptr; }
    // Binds the engine's context; false when there is no engine.
    bool reach();
    void recordError() { _lastError = alGetError(); }

    ALenum _lastError = AL_NO_ERROR;
    ALuint _sourceId = 0;
    int _sourceIndex = 0;
    CDSoundEngine* _engine = nullptr;
    int _soundId = 0;
    float _preMuteGain = 1.0f;
    bool _enabled = true;
    bool _mute = false;
};

}  // namespace cairn
