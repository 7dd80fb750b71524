#pragma once
// A circular panel on which a slider picks saturation (across) and
// brightness (up). Its four images are frames added to a target node, which
// owns them.
//
// Contracts:
// - Init fails (logged; create answers null) when a frame is missing.
// - The slider stays within the circle; the values come from the box of
//   half the panel's width, 35 points in from the start position.
#include "extension/controls/Control.h"
#include "base/RefPtr.h"

namespace cairn {

class Sprite;

namespace extension {

class ControlSaturationBrightnessPicker : public Control {
public:
    static ControlSaturationBrightnessPicker* create(Node* target, Vec2 pos);
    ControlSaturationBrightnessPicker();
    ~ControlSaturationBrightnessPicker() override;

    virtual float getSaturation() const { return _saturation; }
    virtual float getBrightness() const { return _brightness; }
    virtual Sprite* getBackground() const { return _background; }
    virtual Sprite* getOverlay() const { return _overlay; }
    virtual Sprite* getShadow() const { return _shadow; }
    virtual Sprite* getSlider() const { return _slider; }
    virtual Vec2 getStartPos() const { return _startPos; }
    virtual bool initWithTargetAndPos(Node* target, Vec2 pos);
    virtual void updateWithHSV(HSV hsv);
    virtual void updateDraggerWithHSV(HSV hsv);
    int getBoxPos() const { return _boxPos; }
    int getBoxSize() const { return _boxSize; }

    void setEnabled(bool enabled) override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;

protected:
    void updateSliderPosition(Vec2 location);
    bool checkSliderPosition(Vec2 location);

    float _saturation = 0;
    float _brightness = 0;
    RefPtr<Sprite> _background;
    RefPtr<Sprite> _overlay;
    RefPtr<Sprite> _shadow;
    RefPtr<Sprite> _slider;
    Vec2 _startPos;
    int _boxPos = 35;
    int _boxSize = 0;
};

}  // namespace extension
}  // namespace cairn
