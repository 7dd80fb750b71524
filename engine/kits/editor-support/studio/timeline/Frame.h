#pragma once
// Key frames of a studio action timeline. A timeline enters its current key
// frame (the frame sets its property on the node) and applies it at a
// percent of the way to the next key frame (the frame interpolates). One
// abstract base and one kind per animated property. Main thread only.
#include <string>
#include <vector>

#include "actions/TweenFunction.h"
#include "base/Ref.h"
#include "base/Types.h"
#include "base/Vec2.h"
#include "base/WeakPtr.h"

namespace cairn {
class Node;
class Sprite;
}  // namespace cairn

namespace studio {
namespace timeline {

class Timeline;
class ActionTimeline;

class Frame : public cairn::Ref {
public:
    ~Frame() override;

    virtual void setFrameIndex(unsigned int frameIndex) { _frameIndex = frameIndex; }
    virtual unsigned int getFrameIndex() const { return _frameIndex; }
    virtual void setTimeline(Timeline* timeline);
    virtual Timeline* getTimeline() const { return _timeline; }
    virtual void setNode(cairn::Node* node);
    virtual cairn::Node* getNode() const { return _node; }
    virtual void setTween(bool tween) { _tween = tween; }
    virtual bool isTween() const { return _tween; }
    virtual void setTweenType(const cairn::tweenfunc::TweenType& tweenType) { _tweenType = tweenType; }
    virtual cairn::tweenfunc::TweenType getTweenType() const { return _tweenType; }
    virtual void setEasingParams(const std::vector<float>& easingParams) { _easingParams = easingParams; }
    virtual const std::vector<float>& getEasingParams() const { return _easingParams; }
    virtual bool isEnterWhenPassed() const { return _enterWhenPassed; }

    // `nextFrame` is never null: the frame itself when it is the last one.
    virtual void enterKeyFrame(Frame* nextFrame, int currentFrameIndex) = 0;
    virtual void apply(float percent);
    virtual Frame* clone() = 0;

protected:
    Frame() = default;

    virtual void applyPercent(float) {}
    virtual float easePercent(float percent);
    virtual void raiseFrameEvent();
    virtual void copyCommonProperties(Frame* frame);

    unsigned int _frameIndex = 0;
    bool _tween = true;
    bool _enterWhenPassed = false;
    cairn::tweenfunc::TweenType _tweenType = cairn::tweenfunc::Linear;
    std::vector<float> _easingParams;
    // Weak: a script may hand a frame any timeline and node, and keep it
    // past both.
    cairn::WeakPtr<Timeline> _timeline;
    cairn::WeakPtr<cairn::Node> _node;
};

class VisibleFrame : public Frame {
public:
    static VisibleFrame* create();
    void enterKeyFrame(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setVisible(bool visible) { _visible = visible; }
    bool isVisible() const { return _visible; }

protected:
    bool _visible = true;
};

class TextureFrame : public Frame {
public:
    static TextureFrame* create();
    void setNode(cairn::Node* node) override;
    void enterKeyFrame(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setTextureName(const std::string& textureName) { _textureName = textureName; }
    const std::string& getTextureName() const { return _textureName; }

protected:
    cairn::WeakPtr<cairn::Sprite> _sprite;
    std::string _textureName;
};

class RotationFrame : public Frame {
public:
    static RotationFrame* create();
    void enterKeyFrame(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setRotation(float rotation) { _rotation = rotation; }
    float getRotation() const { return _rotation; }

protected:
    void applyPercent(float percent) override;
    float _rotation = 0;
    float _betweenRotation = 0;
};

class SkewFrame : public Frame {
public:
    static SkewFrame* create();
    void enterKeyFrame(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setSkewX(float skewX) { _skewX = skewX; }
    float getSkewX() const { return _skewX; }
    void setSkewY(float skewY) { _skewY = skewY; }
    float getSkewY() const { return _skewY; }

protected:
    void applyPercent(float percent) override;
    float _skewX = 0;
    float _skewY = 0;
    float _betweenSkewX = 0;
    float _betweenSkewY = 0;
};

class RotationSkewFrame : public SkewFrame {
public:
    static RotationSkewFrame* create();
    void enterKeyFrame(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

protected:
    void applyPercent(float percent) override;
};

class PositionFrame : public Frame {
public:
    static PositionFrame* create();
    void enterKeyFrame(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setPosition(const cairn::Vec2& position) { _position = position; }
    const cairn::Vec2& getPosition() const { return _position; }
    void setX(float x) { _position.x = x; }
    float getX() const { return _position.x; }
    void setY(float y) { _position.y = y; }
    float getY() const { return _position.y; }

protected:
    void applyPercent(float percent) override;
    cairn::Vec2 _position;
    float _betweenX = 0;
    float _betweenY = 0;
};

class ScaleFrame : public Frame {
public:
    static ScaleFrame* create();
    void enterKeyFrame(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setScale(float scale) { _scaleX = _scaleY = scale; }
    void setScaleX(float scaleX) { _scaleX = scaleX; }
    float getScaleX() const { return _scaleX; }
    void setScaleY(float scaleY) { _scaleY = scaleY; }
    float getScaleY() const { return _scaleY; }

protected:
    void applyPercent(float percent) override;
    float _scaleX = 1;
    float _scaleY = 1;
    float _betweenScaleX = 0;
    float _betweenScaleY = 0;
};

class AnchorPointFrame : public Frame {
public:
    static AnchorPointFrame* create();
    void enterKeyFrame(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setAnchorPoint(const cairn::Vec2& point) { _anchorPoint = point; }
    const cairn::Vec2& getAnchorPoint() const { return _anchorPoint; }

protected:
    void applyPercent(float percent) override;
    cairn::Vec2 _betweenAnchorPoint;
    cairn::Vec2 _anchorPoint = cairn::Vec2(0.5f, 0.5f);
};

enum InnerActionType { LoopAction = 0, NoLoopAction = 1, SingleFrame = 2 };

class InnerActionFrame : public Frame {
public:
    static const std::string AnimationAllName;  // "-- ALL --"

    static InnerActionFrame* create();
    void enterKeyFrame(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    // Files may hold any number; only the three types play anything.
    void setInnerActionType(int type) { _innerActionType = type; }
    int getInnerActionType() const { return _innerActionType; }
    void setEnterWithName(bool isEnterWithName) { _enterWithName = isEnterWithName; }
    void setStartFrameIndex(int frameIndex);
    int getStartFrameIndex() const { return _startFrameIndex; }
    void setEndFrameIndex(int frameIndex);
    int getEndFrameIndex() const { return _endFrameIndex; }
    void setAnimationName(const std::string& animationName);
    void setSingleFrameIndex(int frameIndex) { _singleFrameIndex = frameIndex; }
    int getSingleFrameIndex() const { return _singleFrameIndex; }

protected:
    int _innerActionType = SingleFrame;
    int _startFrameIndex = 0;
    int _endFrameIndex = 0;
    int _singleFrameIndex = 0;
    std::string _animationName;
    bool _enterWithName = false;
};

class ColorFrame : public Frame {
public:
    static ColorFrame* create();
    void enterKeyFrame(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setColor(const cairn::Color3B& color) { _color = color; }
    const cairn::Color3B& getColor() const { return _color; }

protected:
    void applyPercent(float percent) override;
    cairn::Color3B _color = cairn::Color3B::WHITE;
    int _betweenRed = 0;
    int _betweenGreen = 0;
    int _betweenBlue = 0;
};

class AlphaFrame : public Frame {
public:
    static AlphaFrame* create();
    void enterKeyFrame(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setAlpha(uint8_t alpha) { _alpha = alpha; }
    uint8_t getAlpha() const { return _alpha; }

protected:
    void applyPercent(float percent) override;
    uint8_t _alpha = 255;
    int _betweenAlpha = 0;
};

class EventFrame : public Frame {
public:
    static EventFrame* create();
    bool init();
    void setNode(cairn::Node* node) override;
    void enterKeyFrame(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setEvent(const std::string& event) { _event = event; }
    const std::string& getEvent() const { return _event; }

protected:
    std::string _event;
    ActionTimeline* _action = nullptr;
};

class ZOrderFrame : public Frame {
public:
    static ZOrderFrame* create();
    void enterKeyFrame(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setZOrder(int zorder) { _zorder = zorder; }
    int getZOrder() const { return _zorder; }

protected:
    int _zorder = 0;
};

class BlendFuncFrame : public Frame {
public:
    static BlendFuncFrame* create();
    void enterKeyFrame(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setBlendFunc(const cairn::BlendFunc& blendFunc) { _blendFunc = blendFunc; }
    const cairn::BlendFunc& getBlendFunc() const { return _blendFunc; }

protected:
    cairn::BlendFunc _blendFunc = {1, 0x0303};
};

class PlayableFrame : public Frame {
public:
    static const std::string START_ACT;           // "start"
    static const std::string STOP_ACT;            // "stop"
    static const std::string PLAYABLE_EXTENTION;  // "playable_extension"

    static PlayableFrame* create();
    void enterKeyFrame(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setPlayableAct(const std::string& playableAct) { _playableAct = playableAct; }
    const std::string& getPlayableAct() const { return _playableAct; }

protected:
    std::string _playableAct;
};

}  // namespace timeline
}  // namespace studio
