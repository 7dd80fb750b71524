/*
 * Runs one movement of an armature at a time. A play call looks the movement up, starts the clock
 * inherited from ProcessBase and hands the bone frames to the tweens. update advances the clock,
 * then the tweens, and last delivers the queued events, so listeners run after the step's
 * tweening. Once the percent reaches 1, updateHandler picks the next phase, queues a movement
 * event and, on completion, lets updateMovementList start the next name of a chain.
 */
#include "editor-support/studio/armature/ArmatureAnimation.h"

#include <algorithm>
#include <cmath>

#include "base/Log.h"
#include "editor-support/studio/armature/Armature.h"
#include "editor-support/studio/armature/Bone.h"
#include "editor-support/studio/armature/DisplayManager.h"
#include "editor-support/studio/armature/Tween.h"

namespace studio {

ArmatureAnimation* ArmatureAnimation::create(Armature* armature) {
    auto* a = new (std::nothrow) ArmatureAnimation();
    if (a && a->init(armature)) {
        a->autorelease();
        return a;
    }
    delete a;
    return nullptr;
}

ArmatureAnimation::~ArmatureAnimation() {
    for (FrameEvent& event : _frameEventQueue) CC_SAFE_RELEASE(event.bone);
    CC_SAFE_RELEASE(_animationData);
    CC_SAFE_RELEASE(_userObject);
}

bool ArmatureAnimation::init(Armature* armature) {
    // Not retained: the armature holds a reference to its animation, and one back would keep both
    // alive.
    _armature = armature;
    _tweenList.clear();
    return true;
}

void ArmatureAnimation::pause() {
    for (Tween* t : _tweenList) t->pause();
    ProcessBase::pause();
}

void ArmatureAnimation::resume() {
    for (Tween* t : _tweenList) t->resume();
    ProcessBase::resume();
}

void ArmatureAnimation::stop() {
    for (Tween* t : _tweenList) t->stop();
    _tweenList.clear();
    ProcessBase::stop();
}

void ArmatureAnimation::setSpeedScale(float speedScale) {
    if (speedScale == _speedScale) return;
    _speedScale = speedScale;
    // The movement's own scale multiplies the requested speed: 2 with a movement scale of 0.5
    // gives 1.
    _processScale = _movementData ? _speedScale * _movementData->scale : _speedScale;
    if (!_armature) return;
    for (Bone* bone : _armature->getBoneList()) {
        bone->getTween()->setProcessScale(_processScale);
        // A nested armature takes the product as its own speed and multiplies it by the scale of
        // its own movement.
        if (Armature* child = bone->getChildArmature())
            if (child->getAnimation()) child->getAnimation()->setSpeedScale(_processScale);
    }
}

void ArmatureAnimation::play(const std::string& animationName, int durationTo, int loop) {
    if (animationName.empty() || !_animationData || !_armature) return;
    _movementData = _animationData->getMovement(animationName);
    if (!_movementData) return;

    _rawDuration = _movementData->duration;
    _movementID = animationName;
    _processScale = _speedScale * _movementData->scale;

    // A durationTo of -1 and a negative loop mean the movement's own settings, and a durationTween
    // of 0 means its raw duration. With duration 30, durationTween 0 and the loop flag set,
    // play(name) tweens over 30 frames with loop 1 and starts in TO_LOOP_FRONT.
    durationTo = durationTo == -1 ? _movementData->durationTo : durationTo;
    const int durationTween = _movementData->durationTween == 0 ? _rawDuration : _movementData->durationTween;
    const int tweenEasing = _movementData->tweenEasing;
    loop = loop < 0 ? (_movementData->loop ? 1 : 0) : loop;

    // A direct play abandons a running chain; updateMovementList raises the flag again after its
    // own calls.
    _onMovementList = false;
    ProcessBase::play(durationTo, durationTween, loop, tweenEasing);

    if (_rawDuration == 0) {
        _loopType = SINGLE_FRAME;
    } else {
        _loopType = loop ? TO_LOOP_FRONT : NO_LOOP;
        _durationTween = durationTween;
    }

    // Rebuilt from the bones that have frames in this movement, so pause, resume, stop and update
    // skip the others.
    _tweenList.clear();
    for (Bone* bone : _armature->getBoneList()) {
        MovementBoneData* mbd = _movementData->getMovementBoneData(bone->getName());
        Tween* tween = bone->getTween();
        if (mbd && !mbd->frameList.empty()) {
            _tweenList.push_back(tween);
            mbd->duration = static_cast<float>(_movementData->duration);
            tween->play(mbd, durationTo, durationTween, loop, tweenEasing);
            tween->setProcessScale(_processScale);
            if (Armature* child = bone->getChildArmature())
                if (child->getAnimation()) child->getAnimation()->setSpeedScale(_processScale);
        } else if (!bone->isIgnoreMovementBoneData()) {
            // A bone without frames here must not go on with the previous movement, so its tween
            // stops. One that ignores movement data is left as it was.
            bone->getDisplayManager()->changeDisplayWithIndex(-1, false);
            tween->stop();
        }
    }
    _armature->update(0);
}

void ArmatureAnimation::playWithIndex(int animationIndex, int durationTo, int loop) {
    if (!_animationData) return;
    const auto& names = _animationData->movementNames;
    if (animationIndex < 0 || static_cast<size_t>(animationIndex) >= names.size()) {
        cairn::log("ArmatureAnimation: movement index %d is out of range (%zu movements)", animationIndex,
                   names.size());
        return;
    }
    play(names[static_cast<size_t>(animationIndex)], durationTo, loop);
}

// The first name starts before this returns. An empty list just ends the chain and leaves the
// current movement running.
void ArmatureAnimation::playWithNames(const std::vector<std::string>& movementNames, int durationTo, bool loop) {
    _movementList.clear();
    _movementListLoop = loop;
    _movementListDurationTo = durationTo;
    _onMovementList = true;
    _movementIndex = 0;
    _movementList = movementNames;
    updateMovementList();
}

void ArmatureAnimation::playWithIndexes(const std::vector<int>& movementIndexes, int durationTo, bool loop) {
    if (!_animationData) return;
    const auto& names = _animationData->movementNames;
    // Every index becomes a name before playWithNames is called, so a bad one leaves the current
    // chain untouched.
    std::vector<std::string> chain;
    for (int index : movementIndexes) {
        if (index < 0 || static_cast<size_t>(index) >= names.size()) {
            cairn::log("ArmatureAnimation: movement index %d is out of range (%zu movements)", index, names.size());
            return;
        }
        chain.push_back(names[static_cast<size_t>(index)]);
    }
    playWithNames(chain, durationTo, loop);
}

void ArmatureAnimation::gotoAndPlay(int frameIndex) {
    if (!_movementData || frameIndex < 0 || frameIndex >= _movementData->duration) return;
    // The old value is put back at the end rather than false, because a frame listener may make
    // this call while update holds the flag true.
    const bool ignoreFrameEvent = _ignoreFrameEvent;
    _ignoreFrameEvent = true;
    _isPlaying = true;
    _isComplete = _isPause = false;

    ProcessBase::gotoFrame(frameIndex);
    // A one-frame movement has nowhere to go; 0 rather than a division by 0.
    const int last = _movementData->duration - 1;
    // With duration 11 and _curFrameIndex 5 the percent is 5 / 10 = 0.5; a _nextFrameIndex of 10
    // then puts _currentFrame at 5.
    _currentPercent = last > 0 ? static_cast<float>(_curFrameIndex) / static_cast<float>(last) : 0.0f;
    _currentFrame = _nextFrameIndex * _currentPercent;

    for (Tween* t : _tweenList) t->gotoAndPlay(frameIndex);
    if (_armature) _armature->update(0);
    _ignoreFrameEvent = ignoreFrameEvent;
}

void ArmatureAnimation::gotoAndPause(int frameIndex) {
    // Checked here as well as in gotoAndPlay, so a refused frame does not pause the running
    // movement.
    if (!_movementData || frameIndex < 0 || frameIndex >= _movementData->duration) return;
    gotoAndPlay(frameIndex);
    pause();
}

void ArmatureAnimation::removeTween(Tween* tween) {
    _tweenList.erase(std::remove(_tweenList.begin(), _tweenList.end(), tween), _tweenList.end());
}

ssize_t ArmatureAnimation::getMovementCount() const { return _animationData ? _animationData->getMovementCount() : 0; }

std::string ArmatureAnimation::getCurrentMovementID() const { return _isComplete ? std::string() : _movementID; }

void ArmatureAnimation::setAnimationData(AnimationData* data) {
    if (_animationData == data) return;
    // Retained before the release, in case the old data held the last reference to the new.
    CC_SAFE_RETAIN(data);
    CC_SAFE_RELEASE(_animationData);
    _animationData = data;
}

void ArmatureAnimation::setUserObject(cairn::Ref* userObject) {
    if (_userObject == userObject) return;
    CC_SAFE_RETAIN(userObject);
    CC_SAFE_RELEASE(_userObject);
    _userObject = userObject;
}

void ArmatureAnimation::update(float dt) {
    ProcessBase::update(dt);
    // By index: a key frame may start a movement whose listener plays
    // another one here, which refills the list.
    for (size_t i = 0; i < _tweenList.size(); ++i) _tweenList[i]->update(dt);

    if ((!_frameEventQueue.empty() || !_movementEventQueue.empty()) && _armature) {
        // The listeners may remove the armature from the scene.
        _armature->retain();
        _armature->autorelease();
    }
    while (!_frameEventQueue.empty()) {
        // The local takes over the queue's reference to the bone and gives it up after the call,
        // even if the listener has been cleared meanwhile.
        FrameEvent event = std::move(_frameEventQueue.front());
        _frameEventQueue.pop_front();
        _ignoreFrameEvent = true;
        if (_frameEventListener)
            _frameEventListener(event.bone, event.frameEventName, event.originFrameIndex, event.currentFrameIndex);
        _ignoreFrameEvent = false;
        CC_SAFE_RELEASE(event.bone);
    }
    while (!_movementEventQueue.empty()) {
        // Popped before the call: a listener that starts a movement may queue more events, and the
        // loop runs until those are delivered too.
        MovementEvent event = std::move(_movementEventQueue.front());
        _movementEventQueue.pop_front();
        if (_movementEventListener) _movementEventListener(event.armature, event.movementType, event.movementID);
    }
}

void ArmatureAnimation::updateHandler() {
    if (_currentPercent < 1) return;
    switch (_loopType) {
        case PLAY_ONCE:
        case SINGLE_FRAME:
            _currentPercent = 1;
            _isComplete = true;
            _isPlaying = false;
            // The event copies the name before updateMovementList can replace it. The listener is
            // called later, when a chained movement may already be current.
            movementEvent(_armature, COMPLETE, _movementID);
            updateMovementList();
            break;
        case NO_LOOP: {
            // The lead-in is over and the overshoot carries into the movement: percent 1.2 with
            // _nextFrameIndex 10 is 2 frames, or 0.05 of a _durationTween of 40.
            _loopType = PLAY_ONCE;
            _currentFrame = (_currentPercent - 1) * _nextFrameIndex;
            _currentPercent = _durationTween > 0 ? _currentFrame / _durationTween : 1.0f;
            if (_currentPercent >= 1.0f) break;
            _nextFrameIndex = _durationTween;
            movementEvent(_armature, START, _movementID);
            break;
        }
        case TO_LOOP_FRONT:
            _loopType = LOOP_FRONT;
            // Here the overshoot is a remainder: percent 1.25 becomes 0.25 and, with
            // _nextFrameIndex 10, frame 12.5 becomes 2.5.
            _currentPercent = std::fmod(_currentPercent, 1.0f);
            // fmod by 0 gives NaN, hence the separate 0.
            _currentFrame = _nextFrameIndex == 0 ? 0 : std::fmod(_currentFrame, static_cast<float>(_nextFrameIndex));
            // At least 1, so the wrap in the default case has a nonzero divisor.
            _nextFrameIndex = _durationTween > 1 ? _durationTween : 1;
            movementEvent(_armature, START, _movementID);
            break;
        default:
            // The remainder is kept so a loop loses no time: frame 41.5 of 40 goes on at 1.5.
            _currentFrame = std::fmod(_currentFrame, static_cast<float>(_nextFrameIndex));
            _toIndex = 0;
            movementEvent(_armature, LOOP_COMPLETE, _movementID);
            break;
    }
}

void ArmatureAnimation::movementEvent(Armature* armature, MovementEventType movementType,
                                      const std::string& movementID) {
    // The armature is stored as a plain pointer; update keeps it alive during delivery.
    if (_movementEventListener) _movementEventQueue.push_back(MovementEvent{armature, movementType, movementID});
}

void ArmatureAnimation::frameEvent(Bone* bone, const std::string& frameEventName, int originFrameIndex,
                                   int currentFrameIndex) {
    if (!_frameEventListener) return;
    // Held until delivered: an earlier listener call may remove the bone.
    CC_SAFE_RETAIN(bone);
    _frameEventQueue.push_back(FrameEvent{bone, frameEventName, originFrameIndex, currentFrameIndex});
}

void ArmatureAnimation::updateMovementList() {
    if (!_onMovementList) return;
    if (_movementList.empty()) {
        // Nothing to chain: a looping empty chain would index past the end.
        _onMovementList = false;
        return;
    }
    if (_movementListLoop) {
        // Played without looping, so that it completes and updateHandler comes back here. With
        // three names, index 2 is followed by 0.
        play(_movementList[_movementIndex], _movementListDurationTo, 0);
        _movementIndex++;
        if (_movementIndex >= _movementList.size()) _movementIndex = 0;
    } else if (_movementIndex < _movementList.size()) {
        // The index stops at the list's size, so after the last name a further call plays nothing.
        play(_movementList[_movementIndex], _movementListDurationTo, 0);
        _movementIndex++;
    }
    // play cleared the flag, and without it the next completion would not continue the chain.
    _onMovementList = true;
}

}  // namespace studio
