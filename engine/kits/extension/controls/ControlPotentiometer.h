#pragma once
// A rotary knob: a track image, a radial progress timer showing the value
// as a share of the circle, and a thumb turning with the value. Dragging
// around the centre changes the value by the angle swept.
//
// Contracts:
// - Init fails (logged; create answers null) when a part is missing.
// - Only touches inside the circle of half the smaller content side are
//   claimed.
#include "extension/controls/Control.h"

namespace cairn {

class ProgressTimer;
class Sprite;

namespace extension {

class ControlPotentiometer : public Control {
public:
    static ControlPotentiometer* create(const char* backgroundFile, const char* progressFile, const char* thumbFile);
    ControlPotentiometer();
    ~ControlPotentiometer() override;

    bool initWithTrackSprite_ProgressTimer_ThumbSprite(Sprite* trackSprite, ProgressTimer* progressTimer,
                                                       Sprite* thumbSprite);
    void setValue(float value);
    float getValue() const { return _value; }
    void setMinimumValue(float minimumValue);
    float getMinimumValue() const { return _minimumValue; }
    void setMaximumValue(float maximumValue);
    float getMaximumValue() const { return _maximumValue; }

    virtual Sprite* getThumbSprite() const { return _thumbSprite; }
    virtual void setThumbSprite(Sprite* sprite);
    virtual ProgressTimer* getProgressTimer() const { return _progressTimer; }
    virtual void setProgressTimer(ProgressTimer* timer);
    virtual Vec2 getPreviousLocation() const { return _previousLocation; }
    virtual void setPreviousLocation(Vec2 location) { _previousLocation = location; }

    void setEnabled(bool enabled) override;
    bool isTouchInside(Touch* touch) override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;

    static float distanceBetweenPointAndPoint(Vec2 point1, Vec2 point2);
    static float angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint(Vec2 beginLineA, Vec2 endLineA,
                                                                                    Vec2 beginLineB, Vec2 endLineB);
    void potentiometerBegan(Vec2 location);
    void potentiometerMoved(Vec2 location);
    void potentiometerEnded(Vec2 location);

protected:
    float _value = 0;
    float _minimumValue = 0;
    float _maximumValue = 0;
    Sprite* _thumbSprite = nullptr;
    ProgressTimer* _progressTimer = nullptr;
    Vec2 _previousLocation;
};

}  // namespace extension
}  // namespace cairn
