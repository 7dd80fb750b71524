#include "editor-support/studio/timeline/Frame.h"

#include <new>

#include "editor-support/studio/timeline/ActionTimeline.h"
#include "editor-support/studio/timeline/Timeline.h"
#include "scene2d/Component.h"
#include "scene2d/Node.h"
#include "scene2d/Sprite.h"
#include "scene2d/SpriteFrameCache.h"
#include "base/MathBase.h"

namespace studio {
namespace timeline {

namespace frame_cpp {

template <class T>
T* make() {
    T* frame = new (std::nothrow) T();
    if (!frame) return nullptr;
    frame->autorelease();
    return frame;
}

// Truncation toward zero of a channel moved part of the way, as a byte.
uint8_t channel(int from, int between, float percent) {
    float value = static_cast<float>(from) + static_cast<float>(between) * percent;
    // A percent from outside (NaN, huge) must not make the conversion undefined.
    if (!(value > -2147483648.0f && value < 2147483648.0f)) value = static_cast<float>(from);
    return static_cast<uint8_t>(cairn::saturatingCast<int>(value));
}

}  // namespace frame_cpp

// ---------------------------------------------------------------- Frame

Frame::~Frame() = default;

void Frame::setTimeline(Timeline* timeline) { _timeline = timeline; }

void Frame::setNode(cairn::Node* node) { _node = node; }

void Frame::apply(float percent) {
    if (!_tween) return;
    if (_tweenType != cairn::tweenfunc::Linear && _tweenType != cairn::tweenfunc::TweenEasingMax)
        percent = easePercent(percent);
    applyPercent(percent);
}

float Frame::easePercent(float percent) {
    // A curve needs its four control points; fewer than that would be read
    // past the end, so such a frame eases linearly.
    if (_tweenType == cairn::tweenfunc::CustomEasing && !_easingParams.empty() && _easingParams.size() < 8)
        return percent;
    return cairn::tweenfunc::tweenTo(percent, _tweenType, _easingParams.empty() ? nullptr : _easingParams.data());
}

void Frame::raiseFrameEvent() {
    if (_timeline && _timeline->getActionTimeline()) _timeline->getActionTimeline()->dispatchFrameEvent(this);
}

void Frame::copyCommonProperties(Frame* frame) {
    _frameIndex = frame->_frameIndex;
    _tween = frame->_tween;
    _tweenType = frame->_tweenType;
    _easingParams = frame->_easingParams;
}

// --------------------------------------------------------------- Visible

VisibleFrame* VisibleFrame::create() { return frame_cpp::make<VisibleFrame>(); }

void VisibleFrame::enterKeyFrame(Frame*, int) {
    if (_node) _node->setVisible(_visible);
}

Frame* VisibleFrame::clone() {
    VisibleFrame* frame = create();
    if (!frame) return nullptr;
    frame->setVisible(_visible);
    frame->copyCommonProperties(this);
    return frame;
}

// --------------------------------------------------------------- Texture

TextureFrame* TextureFrame::create() { return frame_cpp::make<TextureFrame>(); }

void TextureFrame::setNode(cairn::Node* node) {
    Frame::setNode(node);
    _sprite = dynamic_cast<cairn::Sprite*>(node);
}

void TextureFrame::enterKeyFrame(Frame*, int) {
    if (!_sprite) return;
    // Changing the texture may pick a blend for it; the timeline's own
    // blend frames decide the blend, so the earlier one comes back.
    const cairn::BlendFunc blend = _sprite->getBlendFunc();
    cairn::SpriteFrame* spriteFrame = cairn::SpriteFrameCache::getInstance()->getSpriteFrameByName(_textureName);
    if (spriteFrame)
        _sprite->setSpriteFrame(spriteFrame);
    else
        _sprite->setTexture(_textureName);
    if (_sprite->getBlendFunc() != blend) _sprite->setBlendFunc(blend);
}

Frame* TextureFrame::clone() {
    TextureFrame* frame = create();
    if (!frame) return nullptr;
    frame->setTextureName(_textureName);
    frame->copyCommonProperties(this);
    return frame;
}

// -------------------------------------------------------------- Rotation

RotationFrame* RotationFrame::create() { return frame_cpp::make<RotationFrame>(); }

void RotationFrame::enterKeyFrame(Frame* nextFrame, int) {
    if (!_node) return;
    _node->setRotation(_rotation);
    if (_tween) _betweenRotation = static_cast<RotationFrame*>(nextFrame)->_rotation - _rotation;
}

void RotationFrame::applyPercent(float percent) {
    if (_node && _betweenRotation != 0) _node->setRotation(_rotation + percent * _betweenRotation);
}

Frame* RotationFrame::clone() {
    RotationFrame* frame = create();
    if (!frame) return nullptr;
    frame->setRotation(_rotation);
    frame->copyCommonProperties(this);
    return frame;
}

// ------------------------------------------------------------------ Skew

SkewFrame* SkewFrame::create() { return frame_cpp::make<SkewFrame>(); }

void SkewFrame::enterKeyFrame(Frame* nextFrame, int) {
    if (!_node) return;
    _node->setSkewX(_skewX);
    _node->setSkewY(_skewY);
    if (_tween) {
        auto* next = static_cast<SkewFrame*>(nextFrame);
        _betweenSkewX = next->_skewX - _skewX;
        _betweenSkewY = next->_skewY - _skewY;
    }
}

void SkewFrame::applyPercent(float percent) {
    if (_node && (_betweenSkewX != 0 || _betweenSkewY != 0)) {
        _node->setSkewX(_skewX + percent * _betweenSkewX);
        _node->setSkewY(_skewY + percent * _betweenSkewY);
    }
}

Frame* SkewFrame::clone() {
    SkewFrame* frame = create();
    if (!frame) return nullptr;
    frame->setSkewX(_skewX);
    frame->setSkewY(_skewY);
    frame->copyCommonProperties(this);
    return frame;
}

RotationSkewFrame* RotationSkewFrame::create() { return frame_cpp::make<RotationSkewFrame>(); }

void RotationSkewFrame::enterKeyFrame(Frame* nextFrame, int) {
    if (!_node) return;
    _node->setRotationSkewX(_skewX);
    _node->setRotationSkewY(_skewY);
    if (_tween) {
        auto* next = static_cast<RotationSkewFrame*>(nextFrame);
        _betweenSkewX = next->_skewX - _skewX;
        _betweenSkewY = next->_skewY - _skewY;
    }
}

void RotationSkewFrame::applyPercent(float percent) {
    if (_node && (_betweenSkewX != 0 || _betweenSkewY != 0)) {
        _node->setRotationSkewX(_skewX + percent * _betweenSkewX);
        _node->setRotationSkewY(_skewY + percent * _betweenSkewY);
    }
}

Frame* RotationSkewFrame::clone() {
    RotationSkewFrame* frame = create();
    if (!frame) return nullptr;
    frame->setSkewX(_skewX);
    frame->setSkewY(_skewY);
    frame->copyCommonProperties(this);
    return frame;
}

// -------------------------------------------------------------- Position

PositionFrame* PositionFrame::create() { return frame_cpp::make<PositionFrame>(); }

void PositionFrame::enterKeyFrame(Frame* nextFrame, int) {
    if (!_node) return;
    _node->setPosition(_position);
    if (_tween) {
        auto* next = static_cast<PositionFrame*>(nextFrame);
        _betweenX = next->_position.x - _position.x;
        _betweenY = next->_position.y - _position.y;
    }
}

void PositionFrame::applyPercent(float percent) {
    if (_node && (_betweenX != 0 || _betweenY != 0))
        _node->setPosition(cairn::Vec2(_position.x + _betweenX * percent, _position.y + _betweenY * percent));
}

Frame* PositionFrame::clone() {
    PositionFrame* frame = create();
    if (!frame) return nullptr;
    frame->setPosition(_position);
    frame->copyCommonProperties(this);
    return frame;
}

// ----------------------------------------------------------------- Scale

ScaleFrame* ScaleFrame::create() { return frame_cpp::make<ScaleFrame>(); }

void ScaleFrame::enterKeyFrame(Frame* nextFrame, int) {
    if (!_node) return;
    _node->setScaleX(_scaleX);
    _node->setScaleY(_scaleY);
    if (_tween) {
        auto* next = static_cast<ScaleFrame*>(nextFrame);
        _betweenScaleX = next->_scaleX - _scaleX;
        _betweenScaleY = next->_scaleY - _scaleY;
    }
}

void ScaleFrame::applyPercent(float percent) {
    if (_node && (_betweenScaleX != 0 || _betweenScaleY != 0)) {
        _node->setScaleX(_scaleX + _betweenScaleX * percent);
        _node->setScaleY(_scaleY + _betweenScaleY * percent);
    }
}

Frame* ScaleFrame::clone() {
    ScaleFrame* frame = create();
    if (!frame) return nullptr;
    frame->setScaleX(_scaleX);
    frame->setScaleY(_scaleY);
    frame->copyCommonProperties(this);
    return frame;
}

// ---------------------------------------------------------- Anchor point

AnchorPointFrame* AnchorPointFrame::create() { return frame_cpp::make<AnchorPointFrame>(); }

void AnchorPointFrame::enterKeyFrame(Frame* nextFrame, int) {
    if (!_node) return;
    if (_tween) _betweenAnchorPoint = static_cast<AnchorPointFrame*>(nextFrame)->_anchorPoint - _anchorPoint;
    _node->setAnchorPoint(_anchorPoint);
}

void AnchorPointFrame::applyPercent(float percent) {
    if (_node && (_betweenAnchorPoint.x != 0 || _betweenAnchorPoint.y != 0))
        _node->setAnchorPoint(_betweenAnchorPoint * percent + _anchorPoint);
}

Frame* AnchorPointFrame::clone() {
    AnchorPointFrame* frame = create();
    if (!frame) return nullptr;
    frame->setAnchorPoint(_anchorPoint);
    frame->copyCommonProperties(this);
    return frame;
}

// ---------------------------------------------------------- Inner action

const std::string InnerActionFrame::AnimationAllName = "-- ALL --";

InnerActionFrame* InnerActionFrame::create() { return frame_cpp::make<InnerActionFrame>(); }

void InnerActionFrame::setStartFrameIndex(int frameIndex) {
    if (!_enterWithName) _startFrameIndex = frameIndex;
}

void InnerActionFrame::setEndFrameIndex(int frameIndex) {
    if (!_enterWithName) _endFrameIndex = frameIndex;
}

void InnerActionFrame::setAnimationName(const std::string& animationName) {
    if (_enterWithName) _animationName = animationName;
}

void InnerActionFrame::enterKeyFrame(Frame*, int) {
    if (!_node) return;
    auto* inner = dynamic_cast<ActionTimeline*>(_node->getActionByTag(_node->getTag()));
    if (!inner) return;
    if (_innerActionType == SingleFrame) {
        inner->gotoFrameAndPause(_singleFrameIndex);
        return;
    }
    int start = _startFrameIndex;
    int end = _endFrameIndex;
    if (_enterWithName) {
        if (_animationName == AnimationAllName) {
            start = 0;
            end = inner->getDuration();
        } else if (inner->IsAnimationInfoExists(_animationName)) {
            const AnimationInfo info = inner->getAnimationInfo(_animationName);
            start = info.startIndex;
            end = info.endIndex;
        }
    }
    // The inner range is cut so that it ends with the outer timeline.
    ActionTimeline* outer = _timeline ? _timeline->getActionTimeline() : nullptr;
    if (outer) {
        const long long odd = static_cast<long long>(outer->getDuration()) - _frameIndex - end + start;
        if (odd < 0) end = static_cast<int>(end + odd);
    }
    if (_innerActionType == LoopAction)
        inner->gotoFrameAndPlay(start, end, true);
    else if (_innerActionType == NoLoopAction)
        inner->gotoFrameAndPlay(start, end, false);
}

Frame* InnerActionFrame::clone() {
    InnerActionFrame* frame = create();
    if (!frame) return nullptr;
    frame->setInnerActionType(_innerActionType);
    frame->setSingleFrameIndex(_singleFrameIndex);
    if (_enterWithName) {
        frame->setEnterWithName(true);
        frame->setAnimationName(_animationName);
    } else {
        frame->setStartFrameIndex(_startFrameIndex);
        frame->setEndFrameIndex(_endFrameIndex);
    }
    frame->copyCommonProperties(this);
    return frame;
}

// ---------------------------------------------------------------- Colour

ColorFrame* ColorFrame::create() { return frame_cpp::make<ColorFrame>(); }

void ColorFrame::enterKeyFrame(Frame* nextFrame, int) {
    if (!_node) return;
    _node->setColor(_color);
    if (_tween) {
        const cairn::Color3B& next = static_cast<ColorFrame*>(nextFrame)->_color;
        _betweenRed = static_cast<int>(next.r) - _color.r;
        _betweenGreen = static_cast<int>(next.g) - _color.g;
        _betweenBlue = static_cast<int>(next.b) - _color.b;
    }
}

void ColorFrame::applyPercent(float percent) {
    if (_node && (_betweenRed != 0 || _betweenGreen != 0 || _betweenBlue != 0)) {
        _node->setColor(cairn::Color3B(frame_cpp::channel(_color.r, _betweenRed, percent),
                                       frame_cpp::channel(_color.g, _betweenGreen, percent),
                                       frame_cpp::channel(_color.b, _betweenBlue, percent)));
    }
}

Frame* ColorFrame::clone() {
    ColorFrame* frame = create();
    if (!frame) return nullptr;
    frame->setColor(_color);
    frame->copyCommonProperties(this);
    return frame;
}

// ----------------------------------------------------------------- Alpha

AlphaFrame* AlphaFrame::create() { return frame_cpp::make<AlphaFrame>(); }

void AlphaFrame::enterKeyFrame(Frame* nextFrame, int) {
    if (!_node) return;
    _node->setOpacity(_alpha);
    if (_tween) _betweenAlpha = static_cast<int>(static_cast<AlphaFrame*>(nextFrame)->_alpha) - _alpha;
}

void AlphaFrame::applyPercent(float percent) {
    if (_node) _node->setOpacity(frame_cpp::channel(_alpha, _betweenAlpha, percent));
}

Frame* AlphaFrame::clone() {
    AlphaFrame* frame = create();
    if (!frame) return nullptr;
    frame->setAlpha(_alpha);
    frame->copyCommonProperties(this);
    return frame;
}

// ----------------------------------------------------------------- Event

EventFrame* EventFrame::create() {
    EventFrame* frame = new (std::nothrow) EventFrame();
    if (frame && frame->init()) {
        frame->autorelease();
        return frame;
    }
    delete frame;
    return nullptr;
}

bool EventFrame::init() {
    _enterWhenPassed = true;
    return true;
}

void EventFrame::setNode(cairn::Node* node) {
    Frame::setNode(node);
    _action = _timeline ? _timeline->getActionTimeline() : nullptr;
}

void EventFrame::enterKeyFrame(Frame*, int currentFrameIndex) {
    // The action as the timeline has it now: one that has died since the
    // node was set has let go of its timelines.
    _action = _timeline ? _timeline->getActionTimeline() : nullptr;
    if (!_action) return;
    if (static_cast<long long>(_frameIndex) < _action->getStartFrame() ||
        static_cast<long long>(_frameIndex) > _action->getEndFrame())
        return;
    if (static_cast<long long>(currentFrameIndex) < static_cast<long long>(_frameIndex)) return;
    raiseFrameEvent();
}

Frame* EventFrame::clone() {
    EventFrame* frame = create();
    if (!frame) return nullptr;
    frame->setEvent(_event);
    frame->copyCommonProperties(this);
    return frame;
}

// --------------------------------------------------------------- Z order

ZOrderFrame* ZOrderFrame::create() { return frame_cpp::make<ZOrderFrame>(); }

void ZOrderFrame::enterKeyFrame(Frame*, int) {
    if (_node) _node->setLocalZOrder(_zorder);
}

Frame* ZOrderFrame::clone() {
    ZOrderFrame* frame = create();
    if (!frame) return nullptr;
    frame->setZOrder(_zorder);
    frame->copyCommonProperties(this);
    return frame;
}

// ------------------------------------------------------------ Blend func

BlendFuncFrame* BlendFuncFrame::create() { return frame_cpp::make<BlendFuncFrame>(); }

void BlendFuncFrame::enterKeyFrame(Frame*, int) {
    if (!_node) return;
    if (auto* blend = dynamic_cast<cairn::BlendProtocol*>(_node.get())) blend->setBlendFunc(_blendFunc);
}

Frame* BlendFuncFrame::clone() {
    BlendFuncFrame* frame = create();
    if (!frame) return nullptr;
    frame->setBlendFunc(_blendFunc);
    frame->copyCommonProperties(this);
    return frame;
}

// -------------------------------------------------------------- Playable

const std::string PlayableFrame::START_ACT = "start";
const std::string PlayableFrame::STOP_ACT = "stop";
const std::string PlayableFrame::PLAYABLE_EXTENTION = "playable_extension";

PlayableFrame* PlayableFrame::create() { return frame_cpp::make<PlayableFrame>(); }

void PlayableFrame::enterKeyFrame(Frame*, int) {
    if (!_node) return;
    auto* playable = dynamic_cast<cairn::PlayableProtocol*>(_node.get());
    if (!playable) playable = dynamic_cast<cairn::PlayableProtocol*>(_node->getComponent(PLAYABLE_EXTENTION));
    if (!playable) return;
    if (_playableAct == START_ACT)
        playable->start();
    else if (_playableAct == STOP_ACT)
        playable->stop();
}

Frame* PlayableFrame::clone() {
    PlayableFrame* frame = create();
    if (!frame) return nullptr;
    frame->setPlayableAct(_playableAct);
    frame->copyCommonProperties(this);
    return frame;
}

}  // namespace timeline
}  // namespace studio
