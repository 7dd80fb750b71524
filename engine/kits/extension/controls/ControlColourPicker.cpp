/*
 * Joins a hue ring and a saturation/brightness panel through one shared value, _hsv. A touch
 * changes one of the two, which sends VALUE_CHANGED; the handler here copies the new component
 * into _hsv, sets the node's colour from it and sends VALUE_CHANGED to this control's own
 * listeners. In the other direction, setColor turns a colour into HSV and pushes it into both
 * pickers through setters that send no event, so the two paths can't trigger each other endlessly.
 */
#include "extension/controls/ControlColourPicker.h"

#include "base/Log.h"
#include "files/FileUtils.h"
#include "scene2d/Sprite.h"
#include "scene2d/SpriteBatchNode.h"
#include "scene2d/SpriteFrameCache.h"
#include "base/MathBase.h"

namespace cairn {
namespace extension {

ControlColourPicker* ControlColourPicker::create() {
    auto* p = new ControlColourPicker();
    if (p->init()) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

ControlColourPicker::ControlColourPicker() { declareDrawnRect<ControlColourPicker>(DrawnRect::NOTHING); }

// Balances the retain in setBackground and the references that init keeps from new. After a failed
// init some of these are still null, which the macros skip.
ControlColourPicker::~ControlColourPicker() {
    CC_SAFE_RELEASE(_background);
    CC_SAFE_RELEASE(_huePicker);
    CC_SAFE_RELEASE(_colourPicker);
}

bool ControlColourPicker::init() {
    if (!Control::init()) return false;
    // The frames have to be in the cache before the sprites below are looked up by frame name.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheetPlist);
    SpriteBatchNode* spriteSheet = SpriteBatchNode::create(kSheetImage, 29);
    if (!spriteSheet) {
        log("ControlColourPicker: no sheet image \"%s\"", kSheetImage);
        return false;
    }
    addChild(spriteSheet);
    _hsv = HSV();

    Sprite* background = ControlUtils::addSpriteFromFrameName("menuColourPanelBackground.png", spriteSheet, Vec2::ZERO,
                                                              Vec2(0.5f, 0.5f));
    if (!background) {
        log("ControlColourPicker: the frame \"menuColourPanelBackground.png\" is missing");
        return false;
    }
    setBackground(background);
    // The background is centred on zero, so this is the panel's lower left corner. For a panel of
    // 200 by 160 it is (-100, -80), which puts the hue ring at (-92, -72) and the colour panel at
    // (-72, -52).
    const Vec2 origin = background->getPosition() -
                        Vec2(background->getContentSize().width / 2, background->getContentSize().height / 2);

    // Not autoreleased: the reference from new passes to _huePicker and is given up in the
    // destructor. Until that assignment nothing else owns the object, so a failure has to delete
    // it here.
    auto* hue = new ControlHuePicker();
    if (!hue->initWithTargetAndPos(spriteSheet, Vec2(origin.x + 8, origin.y + 8))) {
        delete hue;
        return false;
    }
    _huePicker = hue;
    auto* colour = new ControlSaturationBrightnessPicker();
    if (!colour->initWithTargetAndPos(spriteSheet, Vec2(origin.x + 28, origin.y + 28))) {
        delete colour;
        return false;
    }
    _colourPicker = colour;

    _huePicker->addTargetForControlEvents(this, cccontrol_selector(ControlColourPicker::hueSliderValueChanged),
                                          EventType::VALUE_CHANGED);
    _colourPicker->addTargetForControlEvents(this, cccontrol_selector(ControlColourPicker::colourSliderValueChanged),
                                             EventType::VALUE_CHANGED);
    // Brings both sliders and the panel's tint in line with the initial HSV. No VALUE_CHANGED
    // results, although the handlers are already registered.
    updateHueAndControlPicker();
    addChild(_huePicker);
    addChild(_colourPicker);
    setContentSize(background->getContentSize());
    return true;
}

// Swaps the owned reference only; the event targets and child links are set up in init. Retaining
// before releasing keeps the new object alive even if the old one held its last other reference.
void ControlColourPicker::setcolourPicker(ControlSaturationBrightnessPicker* picker) {
    if (picker == _colourPicker) return;
    CC_SAFE_RETAIN(picker);
    CC_SAFE_RELEASE(_colourPicker);
    _colourPicker = picker;
}

void ControlColourPicker::setHuePicker(ControlHuePicker* picker) {
    if (picker == _huePicker) return;
    CC_SAFE_RETAIN(picker);
    CC_SAFE_RELEASE(_huePicker);
    _huePicker = picker;
}

void ControlColourPicker::setBackground(Sprite* sprite) {
    if (sprite == _background) return;
    CC_SAFE_RETAIN(sprite);
    CC_SAFE_RELEASE(_background);
    _background = sprite;
}

// The node keeps the exact bytes given, and HSV is derived from them: (255, 0, 0) becomes hue 0
// with saturation and brightness 1. Listeners aren't notified, as VALUE_CHANGED is sent just for
// changes made through the pickers.
void ControlColourPicker::setColor(const Color3B& color) {
    Control::setColor(color);
    RGBA rgba;
    rgba.r = color.r / 255.0;
    rgba.g = color.g / 255.0;
    rgba.b = color.b / 255.0;
    rgba.a = 1.0;
    _hsv = ControlUtils::hsvFromRgb(rgba);
    updateHueAndControlPicker();
}

void ControlColourPicker::setEnabled(bool enabled) {
    Control::setEnabled(enabled);
    if (_huePicker) _huePicker->setEnabled(enabled);
    if (_colourPicker) _colourPicker->setEnabled(enabled);
}

// Retints the panel for the hue but leaves its dragger alone, since a new hue changes neither
// saturation nor brightness. updateHueAndControlPicker moves the dragger as well.
void ControlColourPicker::updateControlPicker() {
    if (_huePicker) _huePicker->setHue(static_cast<float>(_hsv.h));
    if (_colourPicker) _colourPicker->updateWithHSV(_hsv);
}

void ControlColourPicker::updateHueAndControlPicker() {
    if (_huePicker) _huePicker->setHue(static_cast<float>(_hsv.h));
    if (_colourPicker) {
        _colourPicker->updateWithHSV(_hsv);
        _colourPicker->updateDraggerWithHSV(_hsv);
    }
}

namespace {
// Scales the 0 to 1 channels to bytes: hue 120 with full saturation and brightness gives (0, 255,
// 0).
Color3B controlColourPickerBytes(const HSV& hsv) {
    RGBA rgb = ControlUtils::rgbFromHsv(hsv);
    return Color3B(saturatingCast<uint8_t>(rgb.r * 255), saturatingCast<uint8_t>(rgb.g * 255),
                   saturatingCast<uint8_t>(rgb.b * 255));
}
}  // namespace

void ControlColourPicker::hueSliderValueChanged(Ref* sender, int) {
    _hsv.h = static_cast<ControlHuePicker*>(sender)->getHue();
    // The node's own colour: going through setColor would round the hue.
    Control::setColor(controlColourPickerBytes(_hsv));
    // Listeners run before the panel is retinted, but they already see the new _hsv and node
    // colour.
    sendActionsForControlEvents(EventType::VALUE_CHANGED);
    updateControlPicker();
}

// The panel has moved its own dragger by now and the hue is unchanged, so neither picker needs an
// update.
void ControlColourPicker::colourSliderValueChanged(Ref* sender, int) {
    auto* picker = static_cast<ControlSaturationBrightnessPicker*>(sender);
    _hsv.s = picker->getSaturation();
    _hsv.v = picker->getBrightness();
    Control::setColor(controlColourPickerBytes(_hsv));
    sendActionsForControlEvents(EventType::VALUE_CHANGED);
}

bool ControlColourPicker::onTouchBegan(Touch*, Event*) { return false; }

}  // namespace extension
}  // namespace cairn
