#include "editor-support/studio/armature/Tween.h"

#include <cmath>

#include "actions/TweenFunction.h"
#include "editor-support/studio/armature/Armature.h"
#include "editor-support/studio/armature/ArmatureAnimation.h"
#include "editor-support/studio/armature/ArmatureTransformHelper.h"
#include "editor-support/studio/armature/Bone.h"
#include "editor-support/studio/armature/DisplayManager.h"
#include "base/MathBase.h"

namespace studio {

Tween* Tween::create(Bone* bone) {
    auto* t = new (std::nothrow) Tween();
    if (t && t->init(bone)) {
        t->autorelease();
        return t;
    }
    delete t;
    return nullptr;
}

void Tween::setAnimation(ArmatureAnimation* animation) { _animation = animation; }

Tween::~Tween() {
    delete _from;
    delete _between;
}

bool Tween::init(Bone* bone) {
    delete _from;
    delete _between;
    _from = new FrameData();
    _between = new FrameData();
    _bone = bone;
    _tweenData = bone ? bone->getTweenData() : nullptr;
    if (_tweenData) _tweenData->displayIndex = -1;
    _animation = bone && bone->getArmature() ? bone->getArmature()->getAnimation() : nullptr;
    return _tweenData != nullptr;
}

void Tween::play(MovementBoneData* movementBoneData, int durationTo, int durationTween, int loop, int tweenEasing) {
    if (!movementBoneData || movementBoneData->frameList.empty()) return;
    ProcessBase::play(durationTo, durationTween, loop, tweenEasing);
    _loopType = loop ? TO_LOOP_FRONT : NO_LOOP;
    _totalDuration = _betweenDuration = _fromIndex = _toIndex = 0;

    const bool difMovement = movementBoneData != _movementBoneData;
    _movementBoneData = movementBoneData;
    _rawDuration = cairn::saturatingCast<int>(_movementBoneData->duration);

    FrameData* nextKeyFrame = _movementBoneData->getFrameData(0);
    _tweenData->displayIndex = nextKeyFrame->displayIndex;

    if (_bone->getDataVersion() >= 0.3f) {
        ArmatureTransformHelper::nodeSub(*_tweenData, *_bone->getBoneData());
        _tweenData->scaleX += 1;
        _tweenData->scaleY += 1;
    }

    if (_rawDuration == 0) {
        _loopType = SINGLE_FRAME;
        if (durationTo == 0)
            setBetween(nextKeyFrame, nextKeyFrame);
        else
            setBetween(_tweenData, nextKeyFrame);
        _frameTweenEasing = 0;
    } else if (_movementBoneData->frameList.size() > 1) {
        _durationTween = cairn::saturatingCast<int>(durationTween * _movementBoneData->scale);
        if (loop && _movementBoneData->delay != 0) {
            setBetween(_tweenData, tweenNodeTo(updateFrameData(1 - _movementBoneData->delay), _between));
        } else if (!difMovement || durationTo == 0) {
            setBetween(nextKeyFrame, nextKeyFrame);
        } else {
            setBetween(_tweenData, nextKeyFrame);
        }
    }
    tweenNodeTo(0);
}

void Tween::gotoAndPlay(int frameIndex) {
    ProcessBase::gotoFrame(frameIndex);
    _totalDuration = _betweenDuration = _fromIndex = _toIndex = 0;
    _isPlaying = true;
    _isComplete = _isPause = false;
    const int last = _rawDuration - 1;
    _currentPercent = last > 0 ? static_cast<float>(_curFrameIndex) / static_cast<float>(last) : 0.0f;
    _currentFrame = _nextFrameIndex * _currentPercent;
}

void Tween::gotoAndPause(int frameIndex) {
    gotoAndPlay(frameIndex);
    pause();
}

void Tween::updateHandler() {
    if (!_movementBoneData) return;
    float percent = _currentPercent;
    if (_currentPercent >= 1) {
        switch (_loopType) {
            case SINGLE_FRAME:
                _currentPercent = percent = 1;
                _isComplete = true;
                _isPlaying = false;
                break;
            case NO_LOOP: {
                _loopType = PLAY_ONCE;
                const float next = _durationTween > 0 ? (_currentPercent - 1) * _nextFrameIndex / _durationTween : 1.0f;
                if (_durationTween <= 0 || next >= 1) {
                    _currentPercent = 1;
                    _isComplete = true;
                    _isPlaying = false;
                } else {
                    _currentPercent = next;
                    _nextFrameIndex = _durationTween;
                    _currentFrame = _currentPercent * _durationTween;
                    _totalDuration = _betweenDuration = _fromIndex = _toIndex = 0;
                }
                break;
            }
            case TO_LOOP_FRONT:
                _loopType = LOOP_FRONT;
                _nextFrameIndex = _durationTween > 1 ? _durationTween : 1;
                if (_movementBoneData->delay != 0) {
                    _currentFrame = (1 - _movementBoneData->delay) * static_cast<float>(_nextFrameIndex);
                    _currentPercent = _currentFrame / static_cast<float>(_nextFrameIndex);
                } else {
                    _currentPercent = 0;
                    _currentFrame = 0;
                }
                _totalDuration = _betweenDuration = _fromIndex = _toIndex = 0;
                break;
            case PLAY_ONCE:
                _currentPercent = 1;
                _isComplete = true;
                _isPlaying = false;
                break;
            default:
                _currentFrame = std::fmod(_currentFrame, static_cast<float>(_nextFrameIndex));
                break;
        }
        percent = _currentPercent;
    }

    if (_loopType == SINGLE_FRAME) {
        percent = 1;
    } else if (_loopType < 0 && _currentPercent < 1) {
        // The transition eases out from the previous pose.
        _currentPercent = static_cast<float>(std::sin(_currentPercent * 1.5707963267948966));
        percent = _currentPercent;
    } else if (_loopType >= 0) {
        percent = updateFrameData(_currentPercent);
    }
    if (_frameTweenEasing != kNoTween) tweenNodeTo(percent);
}

void Tween::setBetween(FrameData* from, FrameData* to, bool limit) {
    if (!from || !to) return;
    if (from->displayIndex < 0 && to->displayIndex >= 0) {
        _from->copy(to);
        _between->subtract(to, to, limit);
    } else if (to->displayIndex < 0 && from->displayIndex >= 0) {
        _from->copy(from);
        _between->subtract(to, to, limit);
    } else {
        _from->copy(from);
        _between->subtract(from, to, limit);
    }
    if (!from->tweenFrame) {
        _tweenData->copy(from);
        _tweenData->tweenFrame = true;
    }
    arriveKeyFrame(from);
}

void Tween::arriveKeyFrame(FrameData* keyFrameData) {
    if (!keyFrameData) return;
    DisplayManager* displayManager = _bone->getDisplayManager();
    if (!displayManager->isForceChangeDisplay())
        displayManager->changeDisplayWithIndex(keyFrameData->displayIndex, false);

    _tweenData->zOrder = keyFrameData->zOrder;
    _bone->updateZOrder();
    _bone->setBlendFunc(keyFrameData->blendFunc);

    Armature* childArmature = _bone->getChildArmature();
    if (childArmature && !keyFrameData->movementName.empty() && childArmature->getAnimation())
        childArmature->getAnimation()->play(keyFrameData->movementName);
}

FrameData* Tween::tweenNodeTo(float percent, FrameData* node) {
    if (!node) node = _tweenData;
    if (!_from->tweenFrame) percent = 0;
    node->x = _from->x + percent * _between->x;
    node->y = _from->y + percent * _between->y;
    node->scaleX = _from->scaleX + percent * _between->scaleX;
    node->scaleY = _from->scaleY + percent * _between->scaleY;
    node->skewX = _from->skewX + percent * _between->skewX;
    node->skewY = _from->skewY + percent * _between->skewY;
    _bone->setTransformDirty(true);
    if (_between->useColor) tweenColorTo(percent, node);
    return node;
}

void Tween::tweenColorTo(float percent, FrameData* node) {
    node->a = cairn::saturatingCast<int>(_from->a + percent * _between->a);
    node->r = cairn::saturatingCast<int>(_from->r + percent * _between->r);
    node->g = cairn::saturatingCast<int>(_from->g + percent * _between->g);
    node->b = cairn::saturatingCast<int>(_from->b + percent * _between->b);
    _bone->updateColor();
}

float Tween::updateFrameData(float currentPercent) {
    if (currentPercent > 1 && _movementBoneData->delay != 0) currentPercent = std::fmod(currentPercent, 1.0f);
    const float playedTime = static_cast<float>(_rawDuration - 1) * currentPercent;

    const auto& frames = _movementBoneData->frameList;
    const int length = static_cast<int>(frames.size());
    FrameData* from = nullptr;
    FrameData* to = nullptr;

    if (playedTime < _totalDuration || playedTime >= _totalDuration + _betweenDuration) {
        if (playedTime < frames.at(0)->frameIndex) {
            from = to = frames.at(0);
            setBetween(from, to);
            return _currentPercent;
        }
        if (playedTime >= frames.at(length - 1)->frameIndex) {
            if (_passLastFrame) {
                from = to = frames.at(length - 1);
                setBetween(from, to);
                return _currentPercent;
            }
            _passLastFrame = true;
        } else {
            _passLastFrame = false;
        }

        // Scripts can build tracks by hand, out of order: one pass over the
        // list is as far as an ordered track ever needs, so stop there.
        for (int steps = 0; steps < length; ++steps) {
            _fromIndex = _toIndex;
            from = frames.at(_fromIndex);
            _totalDuration = from->frameIndex;
            _toIndex = _fromIndex + 1;
            if (_toIndex >= length) _toIndex = 0;
            to = frames.at(_toIndex);

            if (!from->eventName.empty() && _animation && !_animation->isIgnoreFrameEvent())
                _animation->frameEvent(_bone, from->eventName, from->frameIndex, cairn::saturatingCast<int>(playedTime));

            if (playedTime == from->frameIndex || (_passLastFrame && _fromIndex == length - 1)) break;
            if (!(playedTime < from->frameIndex || playedTime >= to->frameIndex)) break;
        }

        _betweenDuration = to->frameIndex - from->frameIndex;
        _frameTweenEasing = from->tweenEasing;
        setBetween(from, to, false);
    }

    currentPercent = _betweenDuration == 0 ? 0 : (playedTime - _totalDuration) / _betweenDuration;

    const int tweenType = _frameTweenEasing != 0 ? _frameTweenEasing : _tweenEasing;
    if (tweenType == 0 || tweenType == kNoTween || _passLastFrame) return currentPercent;
    FrameData* keyFrame = frames.at(_fromIndex < length ? _fromIndex : 0);
    // A custom curve reads control points 1, 3, 5 and 7: fewer than eight
    // parameters leave it without its curve, so it eases linearly.
    if (tweenType == cairn::tweenfunc::CustomEasing && (keyFrame->easingParamCount < 8 || !keyFrame->easingParams))
        return currentPercent;
    return cairn::tweenfunc::tweenTo(currentPercent, static_cast<cairn::tweenfunc::TweenType>(tweenType),
                                     keyFrame->easingParams);
}

}  // namespace studio
