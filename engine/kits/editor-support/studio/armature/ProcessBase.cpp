#include "editor-support/studio/armature/ProcessBase.h"
#include "base/MathBase.h"

#include <cmath>

namespace studio {

void ProcessBase::play(int durationTo, int /*durationTween*/, int /*loop*/, int tweenEasing) {
    _isComplete = false;
    _isPause = false;
    _isPlaying = true;
    _currentFrame = 0;
    _nextFrameIndex = durationTo;
    _tweenEasing = tweenEasing;
}

void ProcessBase::pause() {
    _isPause = true;
    _isPlaying = false;
}

void ProcessBase::resume() {
    _isPause = false;
    _isPlaying = true;
}

void ProcessBase::stop() {
    _isComplete = true;
    _isPlaying = false;
}

void ProcessBase::update(float dt) {
    if (_isComplete || _isPause) return;
    // A long stall (a breakpoint, the app in the background) is dropped
    // rather than caught up in one jump. NaN is dropped the same way.
    if (_rawDuration <= 0 || !(dt <= 1)) return;
    if (_nextFrameIndex <= 0) {
        _currentPercent = 1;
        _currentFrame = 0;
    } else {
        _currentFrame += _processScale * (dt / _animationInternal);
        _currentPercent = _currentFrame / _nextFrameIndex;
        _currentFrame = std::fmod(_currentFrame, static_cast<float>(_nextFrameIndex));
    }
    updateHandler();
}

void ProcessBase::gotoFrame(int frameIndex) {
    if (_loopType == NO_LOOP)
        _loopType = PLAY_ONCE;
    else if (_loopType == TO_LOOP_FRONT)
        _loopType = LOOP_FRONT;
    _curFrameIndex = frameIndex;
    _nextFrameIndex = _durationTween;
}

int ProcessBase::getCurrentFrameIndex() {
    _curFrameIndex = cairn::saturatingCast<int>((_rawDuration - 1) * _currentPercent);
    return _curFrameIndex;
}

}  // namespace studio
