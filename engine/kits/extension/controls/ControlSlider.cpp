/*
 * Turns the x of a finger on the track into a value, and the value back into the place of the
 * thumb and the length of the progress. Touches go through locationFromTouch and valueAtLocation
 * to setValue, which holds the value to the range, calls needsLayout and then sends VALUE_CHANGED.
 * Values set from code take the same last steps. The four sprites are children and also retained
 * references; the slide steps and the layout do nothing until all four are set.
 */
#include "extension/controls/ControlSlider.h"

#include "base/Log.h"
#include "core/Touch.h"
#include "scene2d/Sprite.h"

namespace cairn {
namespace extension {

namespace {
// A null name gives a null sprite, which initWithSprites logs and refuses, so the file versions of
// create need no check of their own.
Sprite* controlSliderSprite(const char* file) {
    if (!file) return nullptr;
    return Sprite::create(file);
}

// The new sprite is retained before the old one is released, in case the old one holds the last
// reference to it. Setting the same sprite again leaves the counts alone.
void controlSliderSwap(Sprite*& slot, Sprite* sprite) {
    if (slot == sprite) return;
    CC_SAFE_RETAIN(sprite);
    CC_SAFE_RELEASE(slot);
    slot = sprite;
}
}  // namespace

ControlSlider* ControlSlider::create(const char* bgFile, const char* progressFile, const char* thumbFile) {
    return create(controlSliderSprite(bgFile), controlSliderSprite(progressFile), controlSliderSprite(thumbFile));
}

ControlSlider* ControlSlider::create(const char* bgFile, const char* progressFile, const char* thumbFile,
                                     const char* selectedThumbFile) {
    return create(controlSliderSprite(bgFile), controlSliderSprite(progressFile), controlSliderSprite(thumbFile),
                  controlSliderSprite(selectedThumbFile));
}

ControlSlider* ControlSlider::create(Sprite* background, Sprite* progress, Sprite* thumb) {
    auto* s = new ControlSlider();
    if (s->initWithSprites(background, progress, thumb)) {
        s->autorelease();
        return s;
    }
    // Not yet autoreleased at this point, so a slider that failed its init is deleted directly.
    delete s;
    return nullptr;
}

ControlSlider* ControlSlider::create(Sprite* background, Sprite* progress, Sprite* thumb, Sprite* selectedThumb) {
    auto* s = new ControlSlider();
    if (s->initWithSprites(background, progress, thumb, selectedThumb)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

ControlSlider::ControlSlider() { declareDrawnRect<ControlSlider>(DrawnRect::NOTHING); }

ControlSlider::~ControlSlider() {
    CC_SAFE_RELEASE(_thumbSprite);
    CC_SAFE_RELEASE(_selectedThumbSprite);
    CC_SAFE_RELEASE(_progressSprite);
    CC_SAFE_RELEASE(_backgroundSprite);
}

bool ControlSlider::initWithSprites(Sprite* background, Sprite* progress, Sprite* thumb) {
    if (!thumb) {
        log("ControlSlider: the thumb sprite is missing");
        return false;
    }
    // The pressed look is the same part of the same texture tinted grey, so a white pixel shows as
    // 166. A null result is left for the four-sprite version to refuse.
    Sprite* selected = Sprite::createWithTexture(thumb->getTexture(), thumb->getTextureRect(), false);
    if (selected) selected->setColor(Color3B(166, 166, 166));
    return initWithSprites(background, progress, thumb, selected);
}

bool ControlSlider::initWithSprites(Sprite* background, Sprite* progress, Sprite* thumb, Sprite* selectedThumb) {
    if (!background || !progress || !thumb || !selectedThumb) {
        log("ControlSlider: a sprite is missing (background %s, progress %s, thumb %s, selected thumb %s)",
            background ? "set" : "missing", progress ? "set" : "missing", thumb ? "set" : "missing",
            selectedThumb ? "set" : "missing");
        return false;
    }
    if (!Control::init()) return false;
    setIgnoreAnchorPointForPosition(false);
    setBackgroundSprite(background);
    setProgressSprite(progress);
    setThumbSprite(thumb);
    setSelectedThumbSprite(selectedThumb);

    // The boxes are measured before the sprites are placed, so they count where the caller left
    // them. With both centred on the origin, a 200 by 20 track and a 30 by 40 thumb give a 200 by
    // 40 control.
    Rect maxRect = ControlUtils::rectUnion(background->getBoundingBox(), thumb->getBoundingBox());
    setContentSize(Size(maxRect.size.width, maxRect.size.height));
    const Size size = getContentSize();

    background->setAnchorPoint(Vec2(0.5f, 0.5f));
    background->setPosition(Vec2(size.width / 2, size.height / 2));
    addChild(background);
    // Anchored at its left edge, so that the narrower texture rect set in needsLayout shortens the
    // progress at the right and keeps the left end in place.
    progress->setAnchorPoint(Vec2(0.0f, 0.5f));
    progress->setPosition(Vec2(0.0f, size.height / 2));
    addChild(progress);
    thumb->setPosition(Vec2(0.0f, size.height / 2));
    addChild(thumb);
    selectedThumb->setPosition(Vec2(0.0f, size.height / 2));
    selectedThumb->setVisible(false);
    addChild(selectedThumb);

    // The range has to be set before setValue, as both ends start at 0 in a new slider. That
    // setValue also does the first layout: thumb at x 0, progress of zero width.
    _minimumValue = 0.0f;
    _maximumValue = 1.0f;
    _minimumAllowedValue = 0.0f;
    _maximumAllowedValue = 1.0f;
    setValue(0.0f);
    return true;
}

// These setters change only the retained reference. They neither add the new sprite as a child nor
// take the old one off, which is why init calls addChild itself.
void ControlSlider::setThumbSprite(Sprite* sprite) { controlSliderSwap(_thumbSprite, sprite); }
void ControlSlider::setSelectedThumbSprite(Sprite* sprite) { controlSliderSwap(_selectedThumbSprite, sprite); }
void ControlSlider::setProgressSprite(Sprite* sprite) { controlSliderSwap(_progressSprite, sprite); }
void ControlSlider::setBackgroundSprite(Sprite* sprite) { controlSliderSwap(_backgroundSprite, sprite); }

void ControlSlider::setEnabled(bool enabled) {
    Control::setEnabled(enabled);
    if (_thumbSprite) _thumbSprite->setOpacity(enabled ? 255 : 128);
}

// Holds the value to the minimum and maximum, not to the allowed range, which valueAtLocation
// applies to touches alone. The event goes out on each call, even for an unchanged value, and
// after the layout, so a listener finds the thumb already moved.
void ControlSlider::setValue(float value) {
    if (value < _minimumValue) value = _minimumValue;
    if (value > _maximumValue) value = _maximumValue;
    _value = value;
    needsLayout();
    sendActionsForControlEvents(EventType::VALUE_CHANGED);
}

// Resets the allowed minimum as well, so a narrower one must be set again afterwards. A minimum
// that reaches the maximum pushes it up: 5 against a maximum of 1 gives the range 5 to 6. The
// closing setValue brings the old value into the new range and sends the event.
void ControlSlider::setMinimumValue(float minimumValue) {
    _minimumValue = minimumValue;
    _minimumAllowedValue = minimumValue;
    if (_minimumValue >= _maximumValue) _maximumValue = _minimumValue + 1.0f;
    setValue(_value);
}

void ControlSlider::setMaximumValue(float maximumValue) {
    _maximumValue = maximumValue;
    _maximumAllowedValue = maximumValue;
    // The mirror case: a maximum of -2 against a minimum of 0 gives the range -3 to -2.
    if (_maximumValue <= _minimumValue) _minimumValue = _maximumValue - 1.0f;
    setValue(_value);
}

bool ControlSlider::isTouchInside(Touch* touch) {
    if (!touch || !getParent() || !_thumbSprite) return false;
    // The bounding box is in the parent's space, so the touch is converted to that space and not
    // to the slider's own.
    Vec2 p = getParent()->convertToNodeSpace(touch->getLocation());
    Rect box = getBoundingBox();
    const float thumbWidth = _thumbSprite->getContentSize().width;
    // At either end half of the thumb hangs over the track, so the box grows by that much on both
    // sides: 0 to 200 with a thumb 30 wide becomes -15 to 215.
    box.origin.x -= thumbWidth / 2;
    box.size.width += thumbWidth;
    return p.x >= box.getMinX() && p.x <= box.getMaxX() && p.y >= box.getMinY() && p.y <= box.getMaxY();
}

Vec2 ControlSlider::locationFromTouch(Touch* touch) {
    if (!touch) return Vec2::ZERO;
    Vec2 location = convertToNodeSpace(touch->getLocation());
    // Held to the track's width, so a finger that slides past an end keeps giving that end's
    // value.
    const float width = _backgroundSprite ? _backgroundSprite->getContentSize().width : 0.0f;
    if (location.x < 0)
        location.x = 0;
    else if (location.x > width)
        location.x = width;
    return location;
}

bool ControlSlider::onTouchBegan(Touch* touch, Event*) {
    if (!isTouchInside(touch) || !isEnabled() || !isVisible()) return false;
    onSlideBegan(locationFromTouch(touch));
    return true;
}

void ControlSlider::onTouchMoved(Touch* touch, Event*) {
    if (touch) onSlideMoved(locationFromTouch(touch));
}

// The location is not used: onSlideEnded reads the thumb's position instead.
void ControlSlider::onTouchEnded(Touch*, Event*) { onSlideEnded(Vec2::ZERO); }

void ControlSlider::onTouchCancelled(Touch*, Event*) {
    // Ends the slide, keeping the value the last move gave.
    if (!isSelected()) return;
    if (_thumbSprite) _thumbSprite->setVisible(true);
    if (_selectedThumbSprite) _selectedThumbSprite->setVisible(false);
    setSelected(false);
}

// A slider made without init (scripts' "new") has no sprites: the slide
// steps do nothing then.
bool ControlSlider::hasSprites() const {
    return _thumbSprite && _selectedThumbSprite && _backgroundSprite && _progressSprite;
}

void ControlSlider::onSlideBegan(const Vec2& location) {
    if (!hasSprites()) return;
    setSelected(true);
    _thumbSprite->setVisible(false);
    _selectedThumbSprite->setVisible(true);
    setValue(valueAtLocation(location));
}

void ControlSlider::onSlideMoved(const Vec2& location) {
    if (hasSprites()) setValue(valueAtLocation(location));
}

void ControlSlider::onSlideEnded(const Vec2&) {
    if (!hasSprites()) return;
    // Takes the value from where the thumb stands and sends a last VALUE_CHANGED, while the slider
    // still counts as selected.
    if (isSelected()) setValue(valueAtLocation(_thumbSprite->getPosition()));
    _thumbSprite->setVisible(true);
    _selectedThumbSprite->setVisible(false);
    setSelected(false);
}

// Callers check hasSprites first, as the track is read without a test. With a track 200 wide and a
// range of 10 to 20, x 50 is a quarter and gives 12.5; an allowed maximum of 12 then cuts it to
// 12.
float ControlSlider::valueAtLocation(const Vec2& location) const {
    const float width = _backgroundSprite->getContentSize().width;
    const float percent = width > 0 ? location.x / width : 0.0f;
    float value = _minimumValue + percent * (_maximumValue - _minimumValue);
    if (value > _maximumAllowedValue) value = _maximumAllowedValue;
    if (value < _minimumAllowedValue) value = _minimumAllowedValue;
    return value;
}

void ControlSlider::needsLayout() {
    if (!_thumbSprite || !_selectedThumbSprite || !_backgroundSprite || !_progressSprite) return;
    const float range = _maximumValue - _minimumValue;
    // An empty range would divide by zero, so the thumb stays at the left end then.
    const float percent = range != 0 ? (_value - _minimumValue) / range : 0.0f;
    const float x = percent * _backgroundSprite->getContentSize().width;
    _thumbSprite->setPosition(Vec2(x, _thumbSprite->getPosition().y));
    _selectedThumbSprite->setPosition(Vec2(x, _selectedThumbSprite->getPosition().y));
    Rect textureRect = _progressSprite->getTextureRect();
    // The progress is cropped, not scaled: its texture rect becomes as wide as the thumb's x, so
    // it ends at the thumb. A value of 0.25 in 0 to 1 on a track 200 wide gives 50 for both.
    textureRect = Rect(textureRect.origin.x, textureRect.origin.y, x, textureRect.size.height);
    _progressSprite->setTextureRect(textureRect, _progressSprite->isTextureRectRotated(), textureRect.size);
}

}  // namespace extension
}  // namespace cairn
