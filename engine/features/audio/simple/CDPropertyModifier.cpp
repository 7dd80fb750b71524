/*
 * Turns a progress value into a property of an audio object. modify gets a value from the
 * interpolator and writes it through _setTargetProperty, which each subclass maps to gain, pan,
 * pitch, master gain or volume. The target is retained as a plain Ref and cast at each access, so
 * one of another type ignores writes and reads as 0. A separate group passes mute and enable on to
 * the members it retains.
 */
#include "audio/simple/CDPropertyModifier.h"

#include <cmath>
#include <new>

#include "audio/simple/CDAudioManager.h"
#include "audio/simple/CDSoundSource.h"
#include "base/Log.h"

namespace cairn {

bool CDFloatInterpolator::init(int type, float startVal, float endVal) {
    _interpolationType = type;
    _start = startVal;
    _end = endVal;
    return true;
}

float CDFloatInterpolator::interpolate(float t) const {
    // NaN would pass through the formulas into the target, so it counts as finished. Values below
    // 0 are not clamped.
    if (t >= 1.0f || std::isnan(t)) return _end;
    const float s = _start;
    const float e = _end;
    switch (_interpolationType) {
        case kCDInterpolationLinear:
            return s + (e - s) * t;
        case kCDInterpolationSCurve: {
            const double td = t;
            // Flat at both ends: t = 0.25 gives 0.0625 * 2.5 = 0.15625 of the way, and t = 0.5
            // gives exactly half.
            const float k = static_cast<float>(td * td * (3.0 - 2.0 * td));
            return s + (e - s) * k;
        }
        case kCDInterpolationExponential:
            if (e > s) {
                // At 0 the formula gives 2^-10 - 0.001, slightly below zero, so the start is
                // returned exactly. At t = 0.5 a rise from 0 to 1 has reached only 0.03025.
                if (t == 0.0f) return s;
                return s + (e - s) * (std::pow(2.0f, 10.0f * (t - 1.0f)) - 0.001f);
            }
            // Falling values change fast first: from 1 to 0, t = 0.5 already gives 0.03125. Equal
            // start and end also come here and yield the start.
            return s + (e - s) * (1.0f - std::pow(2.0f, -10.0f * t));
        default:
            return 0.0f;
    }
}

CDPropertyModifier::~CDPropertyModifier() {
    CC_SAFE_RELEASE_NULL(_target);
    CC_SAFE_RELEASE_NULL(_interpolator);
}

bool CDPropertyModifier::init(Ref* target, int interpolationType, float startVal, float endVal) {
    // Retained before the old target is released, so passing the same object again cannot destroy
    // it.
    CC_SAFE_RETAIN(target);
    CC_SAFE_RELEASE(_target);
    _target = target;
    _startValue = startVal;
    _endValue = endVal;
    CC_SAFE_RELEASE_NULL(_interpolator);
    _interpolator = new (std::nothrow) CDFloatInterpolator;
    if (!_interpolator) return false;
    _interpolator->init(interpolationType, startVal, endVal);
    _stopTargetWhenComplete = false;
    return true;
}

void CDPropertyModifier::modify(float t) {
    if (t < 1.0f) {
        // Without an interpolator, as after a failed init, the end value is used at once.
        _setTargetProperty(_interpolator ? _interpolator->interpolate(t) : _endValue);
        return;
    }
    // Written directly, so the last step lands on the exact end value whatever the curve. The
    // optional stop follows it, and repeats if modify is called again with t at 1 or more.
    _setTargetProperty(_endValue);
    if (_stopTargetWhenComplete) _stopTarget();
}

void CDPropertyModifier::setStartValue(float value) {
    _startValue = value;
    // The interpolator holds its own copy of the range, so both must change together; the next
    // modify then uses the new start.
    if (_interpolator) _interpolator->setStart(value);
}

void CDPropertyModifier::setEndValue(float value) {
    _endValue = value;
    if (_interpolator) _interpolator->setEnd(value);
}

int CDPropertyModifier::interpolationType() const {
    return _interpolator ? _interpolator->interpolationType() : kCDInterpolationLinear;
}

void CDPropertyModifier::setInterpolationType(int type) {
    if (_interpolator) _interpolator->setInterpolationType(type);
}

namespace cdpropertymodifier {
CDSoundSource* source(Ref* target) { return dynamic_cast<CDSoundSource*>(target); }
CDSoundEngine* engine(Ref* target) { return dynamic_cast<CDSoundEngine*>(target); }
CDLongAudioSource* longSource(Ref* target) { return dynamic_cast<CDLongAudioSource*>(target); }
}  // namespace cdpropertymodifier

namespace cpm = cdpropertymodifier;

void CDSoundSourceFader::_setTargetProperty(float value) {
    if (auto* s = cpm::source(_target)) s->setGain(value);
}
float CDSoundSourceFader::_getTargetProperty() {
    auto* s = cpm::source(_target);
    return s ? s->gain() : 0.0f;
}
void CDSoundSourceFader::_stopTarget() {
    if (auto* s = cpm::source(_target)) s->stop();
}

void CDSoundSourcePanner::_setTargetProperty(float value) {
    if (auto* s = cpm::source(_target)) s->setPan(value);
}
float CDSoundSourcePanner::_getTargetProperty() {
    auto* s = cpm::source(_target);
    return s ? s->pan() : 0.0f;
}
void CDSoundSourcePanner::_stopTarget() {
    if (auto* s = cpm::source(_target)) s->stop();
}

void CDSoundSourcePitchBender::_setTargetProperty(float value) {
    if (auto* s = cpm::source(_target)) s->setPitch(value);
}
float CDSoundSourcePitchBender::_getTargetProperty() {
    auto* s = cpm::source(_target);
    return s ? s->pitch() : 0.0f;
}
void CDSoundSourcePitchBender::_stopTarget() {
    if (auto* s = cpm::source(_target)) s->stop();
}

void CDSoundEngineFader::_setTargetProperty(float value) {
    if (auto* e = cpm::engine(_target)) e->setMasterGain(value);
}
float CDSoundEngineFader::_getTargetProperty() {
    auto* e = cpm::engine(_target);
    return e ? e->masterGain() : 0.0f;
}
void CDSoundEngineFader::_stopTarget() {
    if (auto* e = cpm::engine(_target)) e->stopAllSounds();
}

void CDLongAudioSourceFader::_setTargetProperty(float value) {
    if (auto* s = cpm::longSource(_target)) s->setVolume(value);
}
float CDLongAudioSourceFader::_getTargetProperty() {
    auto* s = cpm::longSource(_target);
    return s ? s->volume() : 0.0f;
}
void CDLongAudioSourceFader::_stopTarget() {
    // Pauses instead of stopping, so _stopped stays unset and resume can continue the track from
    // where the fade ended.
    if (auto* s = cpm::longSource(_target)) s->pause();
}

// ---- CDAudioInterruptTargetGroup ----

CDAudioInterruptTargetGroup::~CDAudioInterruptTargetGroup() {
    for (auto& m : _children) m.ref->release();
    _children.clear();
}

bool CDAudioInterruptTargetGroup::init() {
    _children.reserve(32);
    _mute = false;
    _enabled = true;
    return true;
}

void CDAudioInterruptTargetGroup::addAudioInterruptTarget(Ref* target) {
    // Casts across from Ref to the protocol; a null target also fails and is logged. Both pointers
    // are stored: the Ref for ownership and comparison, the protocol for the calls.
    auto* protocol = dynamic_cast<CDAudioInterruptProtocol*>(target);
    if (!protocol) {
        log("CDAudioInterruptTargetGroup: the target does not answer to mute and enable");
        return;
    }
    // A new member takes on the group's present state before it is stored. Adding the same target
    // twice stores and retains it twice.
    protocol->setMute(_mute);
    protocol->setEnabled(_enabled);
    target->retain();
    _children.push_back(Member{target, protocol});
}

void CDAudioInterruptTargetGroup::removeAudioInterruptTarget(Ref* target) {
    for (auto it = _children.begin(); it != _children.end();) {
        if (it->ref == target) {
            Ref* gone = it->ref;
            // The entry leaves the list before its release, which may destroy the target. The loop
            // goes on, so duplicates are removed too, each with its own release.
            it = _children.erase(it);
            gone->release();
        } else {
            ++it;
        }
    }
}

void CDAudioInterruptTargetGroup::setMute(bool mute) {
    if (mute == _mute) return;
    // Set before the calls, so a member that calls back with the same value returns at once.
    _mute = mute;
    // A copy: a member's call may change the group.
    auto members = _children;
    for (auto& m : members) m.target->setMute(mute);
}

void CDAudioInterruptTargetGroup::setEnabled(bool enabled) {
    if (enabled == _enabled) return;
    _enabled = enabled;
    // A copy here as well. A target added during the loop is not in it, but gets the new value
    // from addAudioInterruptTarget because _enabled is already set.
    auto members = _children;
    for (auto& m : members) m.target->setEnabled(enabled);
}

}  // namespace cairn
