#pragma once
// Modifiers that move one float property of an audio object along a curve
// (the caller drives them with the progress, 0 to 1), the curve itself, and
// a group that mutes and enables its members together. Main thread only.
#include <vector>

#include "audio/simple/CDSoundEngine.h"
#include "base/Ref.h"

namespace cairn {

class CDSoundSource;
class CDLongAudioSource;

constexpr int kCDInterpolationLinear = 0;
constexpr int kCDInterpolationSCurve = 1;
constexpr int kCDInterpolationExponential = 2;

class CDFloatInterpolator : public Ref {
public:
    bool init(int type, float startVal, float endVal);  // init:startVal:endVal:
    // Progress 1 or more, and NaN, give the end; below 0 is not clamped.
    // An unknown type gives 0.
    float interpolate(float t) const;  // interpolate:
    float start() const { return _start; }
    void setStart(float start) { _start = start; }
    float end() const { return _end; }
    void setEnd(float end) { _end = end; }
    int interpolationType() const { return _interpolationType; }
    void setInterpolationType(int type) { _interpolationType = type; }

private:
    float _start = 0.0f;
    float _end = 0.0f;
    int _interpolationType = kCDInterpolationLinear;
};

// Retains its target. A target of another class than the modifier drives
// is left alone.
class CDPropertyModifier : public Ref {
public:
    ~CDPropertyModifier() override;  // dealloc
    bool init(Ref* target, int interpolationType, float startVal,
              float endVal);  // init:interpolationType:startVal:endVal:

    // Below 1: the curve's value; otherwise the end value, then the
    // target's stop when asked for.
    void modify(float t);  // modify:

    float startValue() const { return _startValue; }
    void setStartValue(float value);
    float endValue() const { return _endValue; }
    void setEndValue(float value);
    int interpolationType() const;
    void setInterpolationType(int type);
    bool stopTargetWhenComplete() const { return _stopTargetWhenComplete; }
    void setStopTargetWhenComplete(bool stop) { _stopTargetWhenComplete = stop; }
    Ref* target() const { return _target; }

    virtual void _setTargetProperty(float) {}
    virtual float _getTargetProperty() { return 0.0f; }
    virtual void _stopTarget() {}
    // The class name the target is expected to have.
    virtual const char* _allowableType() const { return "Ref"; }

protected:
    CDFloatInterpolator* _interpolator = nullptr;
    float _startValue = 0.0f;
    float _endValue = 0.0f;
    Ref* _target = nullptr;
    bool _stopTargetWhenComplete = false;
};

class CDSoundSourceFader : public CDPropertyModifier {
public:
    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    void _stopTarget() override;
    const char* _allowableType() const override { return "CDSoundSource"; }
};

class CDSoundSourcePanner : public CDPropertyModifier {
public:
    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    void _stopTarget() override;
    const char* _allowableType() const override { return "CDSoundSource"; }
};

class CDSoundSourcePitchBender : public CDPropertyModifier {
public:
    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    void _stopTarget() override;
    const char* _allowableType() const override { return "CDSoundSource"; }
};

// Stops every sound when complete.
class CDSoundEngineFader : public CDPropertyModifier {
public:
    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    void _stopTarget() override;
    const char* _allowableType() const override { return "CDSoundEngine"; }
};

// Pauses when complete, so the music can be resumed.
class CDLongAudioSourceFader : public CDPropertyModifier {
public:
    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    void _stopTarget() override;
    const char* _allowableType() const override { return "CDLongAudioSource"; }
};

// Members are retained, in the order added; each is given the group's
// state when it joins.
class CDAudioInterruptTargetGroup : public Ref, public CDAudioInterruptProtocol {
public:
    ~CDAudioInterruptTargetGroup() override;
    bool init();  // init
    // Objects that do not answer to mute and enable are refused (logged).
    void addAudioInterruptTarget(Ref* target);     // addAudioInterruptTarget:
    void removeAudioInterruptTarget(Ref* target);  // removeAudioInterruptTarget:
    bool mute() const override { return _mute; }
    void setMute(bool mute) override;
    bool enabled() const override { return _enabled; }
    void setEnabled(bool enabled) override;
    size_t memberCount() const { return _children.size(); }

private:
    struct Member {
        Ref* ref;
        CDAudioInterruptProtocol* target;
    };
    std::vector<Member> _children;
    bool _mute = false;
    bool _enabled = true;
};

}  // namespace cairn
