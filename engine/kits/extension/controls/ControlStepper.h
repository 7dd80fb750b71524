#pragma once
// A minus half and a plus half side by side stepping a double between a
// minimum and a maximum, optionally wrapping. A tap steps once on release;
// a hold repeats on the scheduler (first after 0.45 s, then every 0.15 s,
// slowly for the first twelve ticks).
//
// Contracts:
// - Init fails (logged; create answers null) when a half is missing.
// - A cancelled press ends like a lifted one without the final step.
#include "extension/controls/Control.h"

namespace cairn {

class Sprite;
class Label;

namespace extension {

class ControlStepper : public Control {
public:
    enum class Part { MINUS, PLUS, NONE };
    static constexpr float kAutorepeatDelay = 0.45f;
    static constexpr float kAutorepeatInterval = 0.15f;
    static constexpr int kAutorepeatIncreaseTimeIncrement = 12;

    static ControlStepper* create(Sprite* minusSprite, Sprite* plusSprite);
    ControlStepper();
    ~ControlStepper() override;

    virtual bool initWithMinusSpriteAndPlusSprite(Sprite* minusSprite, Sprite* plusSprite);
    virtual void setWraps(bool wraps);
    virtual void setMinimumValue(double minimumValue);
    virtual void setMaximumValue(double maximumValue);
    virtual void setValue(double value);
    virtual double getValue() const { return _value; }
    virtual void setStepValue(double stepValue) { _stepValue = stepValue; }
    virtual void setValueWithSendingEvent(double value, bool send);
    virtual bool isContinuous() const { return _continuous; }
    virtual Sprite* getMinusSprite() const { return _minusSprite; }
    virtual void setMinusSprite(Sprite* sprite);
    virtual Sprite* getPlusSprite() const { return _plusSprite; }
    virtual void setPlusSprite(Sprite* sprite);
    virtual Label* getMinusLabel() const { return _minusLabel; }
    virtual void setMinusLabel(Label* label);
    virtual Label* getPlusLabel() const { return _plusLabel; }
    virtual void setPlusLabel(Label* label);

    double getMinimumValue() const { return _minimumValue; }
    double getMaximumValue() const { return _maximumValue; }
    double getStepValue() const { return _stepValue; }
    bool getWraps() const { return _wraps; }
    Part getTouchedPart() const { return _touchedPart; }

    void update(float dt) override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    void startAutorepeat();
    void stopAutorepeat();
    void updateLayoutUsingTouchLocation(Vec2 location);

protected:
    void endPress();

    double _value = 0;
    bool _continuous = false;
    bool _autorepeat = false;
    bool _wraps = false;
    double _minimumValue = 0;
    double _maximumValue = 0;
    double _stepValue = 0;
    bool _touchInsideFlag = false;
    Part _touchedPart = Part::NONE;
    int _autorepeatCount = 0;
    Sprite* _minusSprite = nullptr;
    Sprite* _plusSprite = nullptr;
    Label* _minusLabel = nullptr;
    Label* _plusLabel = nullptr;
};

}  // namespace extension
}  // namespace cairn
