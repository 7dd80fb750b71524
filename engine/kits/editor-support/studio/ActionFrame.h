#pragma once
// Keyframes of the older UI animations: the value one property of a widget
// has at a frame index, and the easing it is reached with from the frame
// before. Each frame turns itself into an engine action of a given length.
#include <vector>

#include "base/Ref.h"
#include "base/Types.h"
#include "base/Vec2.h"

namespace cairn {
class ActionInterval;
}

namespace studio {

enum class FrameType { Move = 0, Scale = 1, Rotate = 2, Tint = 3, Fade = 4, Max = 5 };

class ActionFrame : public cairn::Ref {
public:
    ActionFrame() = default;
    ~ActionFrame() override = default;

    // Null for the base class, with a log line.
    virtual cairn::ActionInterval* getAction(float duration);
    virtual cairn::ActionInterval* getAction(float duration, ActionFrame* srcFrame);
    virtual void setEasingParameter(const std::vector<float>& parameter) { _parameter = parameter; }
    // Wraps the action in the ease of the easing type; unknown types leave
    // it linear. A Bezier ease given fewer than four parameters stays linear.
    virtual cairn::ActionInterval* applyEasing(cairn::ActionInterval* action);

    void setFrameIndex(int index) { _frameIndex = index; }
    int getFrameIndex() const { return _frameIndex; }
    void setFrameTime(float time) { _time = time; }
    float getFrameTime() const { return _time; }
    void setFrameType(int type) { _frameType = type; }
    int getFrameType() const { return _frameType; }
    void setEasingType(int type) { _easingType = type; }
    int getEasingType() const { return _easingType; }
    const std::vector<float>& getEasingParameter() const { return _parameter; }

protected:
    int _frameType = 0;
    int _frameIndex = 0;
    float _time = 0;
    int _easingType = 0;
    std::vector<float> _parameter;
};

class ActionMoveFrame : public ActionFrame {
public:
    ActionMoveFrame() { _frameType = int(FrameType::Move); }
    void setPosition(const cairn::Vec2& pos) { _position = pos; }
    cairn::Vec2 getPosition() const { return _position; }
    cairn::ActionInterval* getAction(float duration) override;
    using ActionFrame::getAction;

private:
    cairn::Vec2 _position;
};

class ActionScaleFrame : public ActionFrame {
public:
    ActionScaleFrame() { _frameType = int(FrameType::Scale); }
    void setScaleX(float x) { _scaleX = x; }
    float getScaleX() const { return _scaleX; }
    void setScaleY(float y) { _scaleY = y; }
    float getScaleY() const { return _scaleY; }
    cairn::ActionInterval* getAction(float duration) override;
    using ActionFrame::getAction;

private:
    float _scaleX = 1, _scaleY = 1;
};

class ActionRotationFrame : public ActionFrame {
public:
    ActionRotationFrame() { _frameType = int(FrameType::Rotate); }
    void setRotation(float rotation) { _rotation = rotation; }
    float getRotation() const { return _rotation; }
    cairn::ActionInterval* getAction(float duration) override;
    // With a source frame: a turn by the difference of the two rotations.
    cairn::ActionInterval* getAction(float duration, ActionFrame* srcFrame) override;

private:
    float _rotation = 0;
};

class ActionFadeFrame : public ActionFrame {
public:
    ActionFadeFrame() { _frameType = int(FrameType::Fade); }
    // Kept as given: a float cannot hold every int, and the largest would
    // not convert back.
    void setOpacity(int opacity) { _opacity = opacity; }
    int getOpacity() const { return _opacity; }
    cairn::ActionInterval* getAction(float duration) override;
    using ActionFrame::getAction;

private:
    int _opacity = 255;
};

class ActionTintFrame : public ActionFrame {
public:
    ActionTintFrame() { _frameType = int(FrameType::Tint); }
    void setColor(const cairn::Color3B& color) { _color = color; }
    cairn::Color3B getColor() const { return _color; }
    cairn::ActionInterval* getAction(float duration) override;
    using ActionFrame::getAction;

private:
    cairn::Color3B _color{255, 255, 255};
};

}  // namespace studio
