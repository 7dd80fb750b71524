/*
 * Keeps tables keyed by control state for title text, title colour, title label and background,
 * next to fields that hold the values in force now. The methods ending in ForState address one
 * state's entry, while getCurrentTitle, getTitleLabel and their like answer straight from the
 * current fields without a lookup. The touch handlers and the enabled, selected and highlighted
 * setters are overridden because the state decides which entries are current. A label or sprite
 * offered as a part can be checked with refusesPart, since a button inside its own subtree would
 * make the node tree a cycle.
 */
#pragma once
// A push button: a title label and a nine-slice background per control
// state (falling back to NORMAL), sized around the title with margins or to
// a preferred size, zooming while pressed.
//
// Contracts:
// - Every per-state label and sprite is a hidden child; the current ones
//   are shown.
// - Init fails (logged; create answers null) without a title label or a
//   background; a button made without init lays out nothing.
#include <string>
#include <unordered_map>

#include "base/Map.h"
#include "extension/controls/Control.h"
#include "ui/Scale9Sprite.h"

namespace cairn {

class SpriteFrame;

namespace extension {

class ControlButton : public Control {
public:
    // The unsigned literal is larger than the greatest int, so the explicit cast wraps it to a
    // negative tag, -859111423. Code that compares tags has to use this constant rather than the
    // bare hexadecimal literal.
    static constexpr int kZoomActionTag = static_cast<int>(0xCCCB0001u);

    static ControlButton* create();
    static ControlButton* create(Node* label, ui::Scale9Sprite* backgroundSprite);
    static ControlButton* create(Node* label, ui::Scale9Sprite* backgroundSprite, bool adjustBackGroundSize);
    static ControlButton* create(const std::string& title, const std::string& fontName, float fontSize);
    static ControlButton* create(ui::Scale9Sprite* sprite);

    ControlButton();
    ~ControlButton() override;

    bool init() override;
    virtual bool initWithLabelAndBackgroundSprite(Node* label, ui::Scale9Sprite* backgroundSprite,
                                                  bool adjustBackGroundSize);
    virtual bool initWithTitleAndFontNameAndFontSize(const std::string& title, const std::string& fontName,
                                                     float fontSize);
    virtual bool initWithBackgroundSprite(ui::Scale9Sprite* sprite);

    // Answers a copy, so the caller's string survives later title changes. It isn't const, unlike
    // the colour getter below, so a const button can be asked for a state's colour but not for its
    // title.
    virtual std::string getTitleForState(State state);
    virtual void setTitleForState(const std::string& title, State state);
    virtual Color3B getTitleColorForState(State state) const;
    virtual void setTitleColorForState(const Color3B& color, State state);
    virtual Node* getTitleLabelForState(State state);
    virtual void setTitleLabelForState(Node* label, State state);
    virtual void setTitleTTFForState(const std::string& fontName, State state);
    // Answers a reference, so an override has to return a string that outlives the call, such as a
    // member or a static, and never a local.
    virtual const std::string& getTitleTTFForState(State state);
    virtual void setTitleTTFSizeForState(float size, State state);
    virtual float getTitleTTFSizeForState(State state);
    virtual void setTitleBMFontForState(const std::string& fntFile, State state);
    virtual const std::string& getTitleBMFontForState(State state);
    virtual ui::Scale9Sprite* getBackgroundSpriteForState(State state);
    virtual void setBackgroundSpriteForState(ui::Scale9Sprite* sprite, State state);
    virtual void setBackgroundSpriteFrameForState(SpriteFrame* spriteFrame, State state);

    // Horizontal comes first here, while the fields are declared vertical first. Both are ints, so
    // swapped arguments compile silently: the field defaults correspond to setMargins(8, 2).
    virtual void setMargins(int marginH, int marginV);
    // A reference to the live field: it follows later changes of state or colour, so copy it to
    // keep the present value.
    virtual const Color3B& getCurrentTitleColor() const { return _currentTitleColor; }
    const std::string& getCurrentTitle() const { return _currentTitle; }
    virtual Node* getTitleLabel() const { return _titleLabel; }
    virtual void setTitleLabel(Node* label);
    virtual ui::Scale9Sprite* getBackgroundSprite() const { return _backgroundSprite; }
    virtual void setBackgroundSprite(ui::Scale9Sprite* sprite);
    virtual const Size& getPreferredSize() const { return _preferredSize; }
    virtual void setPreferredSize(const Size& size);
    virtual bool getZoomOnTouchDown() const { return _zoomOnTouchDown; }
    // Only stores the flag, as setScaleRatio does with its number: neither starts an action nor
    // asks for a layout.
    virtual void setZoomOnTouchDown(bool zoom) { _zoomOnTouchDown = zoom; }
    virtual float getScaleRatio() const { return _scaleRatio; }
    virtual void setScaleRatio(float ratio) { _scaleRatio = ratio; }
    virtual const Vec2& getLabelAnchorPoint() const { return _labelAnchorPoint; }
    virtual void setLabelAnchorPoint(const Vec2& point);
    virtual int getVerticalMargin() const { return _marginV; }
    virtual int getHorizontalOrigin() const { return _marginH; }
    void setAdjustBackgroundImage(bool adjust);
    bool doesAdjustBackgroundImage() const { return _doesAdjustBackgroundImage; }
    bool isPushed() const { return _isPushed; }

    // These overrides have to reach the hidden parts of the other states too. A part left out
    // would appear with an outdated tint or opacity once its state becomes current.
    void setOpacity(uint8_t opacity) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void setColor(const Color3B& color) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    // Its cascades reach every state's background and title.
    void cascadeToAdoptedChild(Node*) override { cascadeInFull(); }

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void setEnabled(bool enabled) override;
    void setSelected(bool enabled) override;
    void setHighlighted(bool enabled) override;
    void needsLayout() override;

protected:
    // Logs and answers true for a part that is this button or an ancestor.
    bool refusesPart(const Node* part, const char* caller) const;
    bool _isPushed = false;
    bool _parentInited = false;
    bool _doesAdjustBackgroundImage = false;
    // The title and colour already resolved for the current state. The inline getters return them
    // unchecked, so they must be refreshed whenever the state or the matching table entry changes.
    std::string _currentTitle;
    Color3B _currentTitleColor = Color3B(255, 255, 255);
    Node* _titleLabel = nullptr;
    ui::Scale9Sprite* _backgroundSprite = nullptr;
    Size _preferredSize;
    bool _zoomOnTouchDown = false;
    float _scaleRatio = 1.0f;
    Vec2 _labelAnchorPoint = Vec2(0.5f, 0.5f);
    // A missing key has a meaning here: it's what sends a lookup on to NORMAL. Reading with
    // operator[] would insert an empty entry that later lookups then find, so use find instead.
    std::unordered_map<int, std::string> _titleDispatchTable;
    std::unordered_map<int, Color3B> _titleColorDispatchTable;
    Map<int, Node*> _titleLabelDispatchTable;
    Map<int, ui::Scale9Sprite*> _backgroundSpriteDispatchTable;
    int _marginV = 2;
    int _marginH = 8;
};

}  // namespace extension
}  // namespace cairn
