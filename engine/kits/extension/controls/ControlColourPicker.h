#pragma once
// The colour picker: loads its sheet "extensions/CCControlColourPickerSpriteSheet.plist",
// lays out a panel with a hue ring and a saturation/brightness panel, keeps
// the colour as HSV and reports every change as its own colour.
//
// Contracts:
// - Init fails (logged; create answers null) when the sheet or a frame is
//   missing; a picker made without init ignores setColor and setEnabled.
// - Touches on the picker itself are never claimed: its pickers take them.
#include "extension/controls/Control.h"
#include "extension/controls/ControlHuePicker.h"
#include "extension/controls/ControlSaturationBrightnessPicker.h"

namespace cairn {

class Sprite;

namespace extension {

class ControlColourPicker : public Control {
public:
    static constexpr const char* kSheetPlist = "extensions/CCControlColourPickerSpriteSheet.plist";
    static constexpr const char* kSheetImage = "extensions/CCControlColourPickerSpriteSheet.png";

    static ControlColourPicker* create();
    ControlColourPicker();
    ~ControlColourPicker() override;

    bool init() override;
    void setColor(const Color3B& colorValue) override;
    void setEnabled(bool enabled) override;
    bool onTouchBegan(Touch* touch, Event* event) override;

    virtual ControlSaturationBrightnessPicker* getcolourPicker() const { return _colourPicker; }
    virtual void setcolourPicker(ControlSaturationBrightnessPicker* picker);
    virtual ControlHuePicker* getHuePicker() const { return _huePicker; }
    virtual void setHuePicker(ControlHuePicker* picker);
    virtual Sprite* getBackground() const { return _background; }
    virtual void setBackground(Sprite* sprite);
    const HSV& getHSV() const { return _hsv; }

    void hueSliderValueChanged(Ref* sender, int controlEvent);
    void colourSliderValueChanged(Ref* sender, int controlEvent);

protected:
    void updateControlPicker();
    void updateHueAndControlPicker();

    HSV _hsv;
    ControlSaturationBrightnessPicker* _colourPicker = nullptr;
    ControlHuePicker* _huePicker = nullptr;
    Sprite* _background = nullptr;
};

}  // namespace extension
}  // namespace cairn
