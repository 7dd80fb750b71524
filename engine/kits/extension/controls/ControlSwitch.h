/*
 * Splits the switch between two classes: a sprite that owns the look, meaning the parts, the two
 * end positions and one slider position, and a control that owns the on or off state and the touch
 * handling. The control reaches the sprite through a single pointer. The sprite is also an
 * ActionTweenDelegate, so a tween can drive it over time by name and value instead of the control
 * stepping it by hand.
 */
#pragma once
// An on/off switch: a strip of on image, thumb and off image (and optional
// labels) seen through a mask. A tap toggles it with a 0.2 s slide; a drag
// moves the strip and settles on the nearer side.
//
// Contracts:
// - Init fails (logged; create answers null) when the mask, an image or the
//   thumb is missing.
// - Disabling dims the switch to opacity 128 and keeps the state NORMAL.
#include <string>

#include "actions/ActionTween.h"
#include "extension/controls/Control.h"
#include "scene2d/Sprite.h"
#include "base/RefPtr.h"

namespace cairn {

// This header names these types only through pointers and one RefPtr, so forward declarations are
// enough. Code that calls into them includes their headers itself.
class ClippingNode;
class Label;
class Texture2D;

namespace extension {

class ControlSwitchSprite : public Sprite, public ActionTweenDelegate {
public:
    static constexpr float kAlphaThreshold = 0.1f;

    // Null (and a log line) when a part is missing.
    static ControlSwitchSprite* create(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite,
                                       Label* onLabel, Label* offLabel);
    ControlSwitchSprite();
    ~ControlSwitchSprite() override;

    bool initWithMaskSprite(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite,
                            Label* onLabel, Label* offLabel);
    void needsLayout();
    void setSliderXPosition(float sliderXPosition);
    float getSliderXPosition() const { return _sliderXPosition; }

    // An ActionTween calls this on its target at each step, with the interpolated value and the
    // key it was created with, so such a tween has to run on this sprite.
    void updateTweenAction(float value, const std::string& key) override;

    virtual float getOnPosition() const { return _onPosition; }
    // The inline setters just store their value. No layout or slide follows from the call itself.
    virtual void setOnPosition(float v) { _onPosition = v; }
    virtual float getOffPosition() const { return _offPosition; }
    virtual void setOffPosition(float v) { _offPosition = v; }
    virtual Texture2D* getMaskTexture() const { return _maskTexture; }
    virtual void setMaskTexture(Texture2D* texture);
    virtual uint32_t getTextureLocation() const { return _textureLocation; }
    virtual void setTextureLocation(uint32_t v) { _textureLocation = v; }
    virtual uint32_t getMaskLocation() const { return _maskLocation; }
    virtual void setMaskLocation(uint32_t v) { _maskLocation = v; }
    virtual Sprite* getOnSprite() const { return _onSprite; }
    virtual void setOnSprite(Sprite* sprite);
    virtual Sprite* getOffSprite() const { return _offSprite; }
    virtual void setOffSprite(Sprite* sprite);
    virtual Sprite* getThumbSprite() const { return _thumbSprite; }
    virtual void setThumbSprite(Sprite* sprite);
    virtual Label* getOnSideLabel() const { return _onLabel; }
    virtual void setOnSideLabel(Label* label);
    virtual Label* getOffSideLabel() const { return _offLabel; }
    virtual void setOffSideLabel(Label* label);
    ClippingNode* getClipper() const { return _clipper; }

private:
    float _sliderXPosition = 0;
    float _onPosition = 0;
    float _offPosition = 0;
    Texture2D* _maskTexture = nullptr;
    uint32_t _textureLocation = 0;
    uint32_t _maskLocation = 0;
    Sprite* _onSprite = nullptr;
    Sprite* _offSprite = nullptr;
    Sprite* _thumbSprite = nullptr;
    Label* _onLabel = nullptr;
    Label* _offLabel = nullptr;
    Sprite* _clipperStencil = nullptr;
    // This is the one part held through a RefPtr. The others are plain pointers, so their types
    // say nothing about who keeps them alive.
    RefPtr<ClippingNode> _clipper;
};

class ControlSwitch : public Control {
public:
    static constexpr float kSlideDuration = 0.2f;

    static ControlSwitch* create(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite);
    static ControlSwitch* create(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite,
                                 Label* onLabel, Label* offLabel);
    ControlSwitch();
    ~ControlSwitch() override;

    bool initWithMaskSprite(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite);
    bool initWithMaskSprite(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite,
                            Label* onLabel, Label* offLabel);
    void setOn(bool isOn);
    void setOn(bool isOn, bool animated);
    // Reads the stored flag and not the strip's place, so it does not tell whether a slide is
    // still under way.
    bool isOn() const { return _on; }
    bool hasMoved() const { return _moved; }
    Vec2 locationFromTouch(Touch* touch);
    ControlSwitchSprite* getSwitchSprite() const { return _switchSprite; }

    void setEnabled(bool enabled) override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

protected:
    void finishTouch(Touch* touch);

    // Null by default, and getSwitchSprite() hands it out as it is, so a caller working before
    // init should expect null.
    ControlSwitchSprite* _switchSprite = nullptr;
    float _initialTouchXPosition = 0;
    bool _moved = false;
    bool _on = false;
};

}  // namespace extension
}  // namespace cairn
