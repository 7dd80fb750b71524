#pragma once
// A ring on which a slider picks the hue. The ring and slider images are
// frames of the picker's sheet added to a target node (not to the picker).
//
// Contracts:
// - Init fails (logged; create answers null) when a frame is missing.
// - The ring's hit test is fixed: 59 < distance from (-10, 0) < 80 in the
//   picker's node space.
#include "extension/controls/Control.h"

namespace cairn {

class Sprite;

namespace extension {

class ControlHuePicker : public Control {
public:
    static ControlHuePicker* create(Node* target, Vec2 pos);
    ControlHuePicker();
    ~ControlHuePicker() override;

    virtual bool initWithTargetAndPos(Node* target, Vec2 pos);
    virtual float getHue() const { return _hue; }
    virtual void setHue(float value);
    virtual float getHuePercentage() const { return _huePercentage; }
    virtual void setHuePercentage(float value);
    virtual Sprite* getBackground() const { return _background; }
    virtual void setBackground(Sprite* sprite);
    virtual Sprite* getSlider() const { return _slider; }
    virtual void setSlider(Sprite* sprite);
    virtual Vec2 getStartPos() const { return _startPos; }

    void setEnabled(bool enabled) override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;

protected:
    void updateSliderPosition(Vec2 location);
    bool checkSliderPosition(Vec2 location);

    float _hue = 0;
    float _huePercentage = 0;
    Sprite* _background = nullptr;
    Sprite* _slider = nullptr;
    Vec2 _startPos;
};

}  // namespace extension
}  // namespace cairn
