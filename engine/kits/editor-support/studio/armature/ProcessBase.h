#pragma once
// The playback clock shared by an armature's animation and its bone tweens:
// seconds become frames at a fixed 60 per second, a play is a transition
// phase followed by a movement phase, and a handler runs after every step.
#include "base/Ref.h"

namespace studio {

class ProcessBase : public cairn::Ref {
public:
    enum LoopType {
        SINGLE_FRAME = -4,
        NO_LOOP = -3,
        TO_LOOP_FRONT = -2,
        TO_LOOP_BACK = -1,
        LOOP_FRONT = 0,
        LOOP_BACK = 1,
        PLAY_ONCE = 2,
    };

    ProcessBase() = default;
    ~ProcessBase() override = default;

    virtual void play(int durationTo, int durationTween, int loop, int tweenEasing);
    virtual void pause();
    virtual void resume();
    virtual void stop();
    virtual void update(float dt);
    virtual int getCurrentFrameIndex();

    virtual void setProcessScale(float scale) { _processScale = scale; }
    virtual float getProcessScale() const { return _processScale; }
    virtual void setIsPause(bool pause) { _isPause = pause; }
    virtual bool isPause() const { return _isPause; }
    virtual void setIsComplete(bool complete) { _isComplete = complete; }
    virtual bool isComplete() const { return _isComplete; }
    virtual void setIsPlaying(bool playing) { _isPlaying = playing; }
    virtual bool isPlaying() const { return _isPlaying; }
    virtual float getCurrentPercent() const { return _currentPercent; }
    virtual int getRawDuration() const { return _rawDuration; }

protected:
    virtual void gotoFrame(int frameIndex);
    virtual void updateHandler() {}

    float _processScale = 1;
    bool _isPause = true;
    bool _isComplete = true;
    bool _isPlaying = false;
    float _currentPercent = 0;
    int _rawDuration = 0;
    int _loopType = LOOP_BACK;
    int _tweenEasing = 0;
    float _animationInternal = 1.0f / 60.0f;
    int _durationTween = 0;
    float _currentFrame = 0;
    int _curFrameIndex = 0;
    int _nextFrameIndex = 0;
};

}  // namespace studio
