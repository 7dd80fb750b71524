/*
 * Draws a button from four tables keyed by state: title text, title colour, label node and
 * background sprite. The setters fill the tables, and needsLayout picks the entries of the current
 * state, falling back to NORMAL, shows that one label and sprite, and sizes the button around
 * them. _titleLabel and _backgroundSprite are the current picks, each with a reference of its own.
 * The touch handlers change the highlight, which changes the state and so triggers a layout, and
 * then send the control event.
 */
#include "extension/controls/ControlButton.h"

#include "actions/ActionInterval.h"
#include "base/Log.h"
#include "core/Protocols.h"
#include "text/Label.h"
#include "ui/Scale9Sprite.h"

namespace cairn {
namespace extension {

namespace {
// The font name getters return a reference, so their empty answer needs an object that outlives
// the call.
const std::string kControlButtonNoName;

// Shared end of the create functions: a button whose init failed is deleted and the caller gets
// null.
template <class T>
T* controlButtonFinish(T* button, bool ok) {
    if (ok) {
        button->autorelease();
        return button;
    }
    delete button;
    return nullptr;
}
}  // namespace

// Holds a reference for the length of a scope.
struct RefPtrGuardControlButton {
    explicit RefPtrGuardControlButton(Ref* r) : ref(r) { CC_SAFE_RETAIN(ref); }
    ~RefPtrGuardControlButton() { CC_SAFE_RELEASE(ref); }
    // A copied guard would release the same reference twice.
    RefPtrGuardControlButton(const RefPtrGuardControlButton&) = delete;
    RefPtrGuardControlButton& operator=(const RefPtrGuardControlButton&) = delete;
    Ref* ref;
};

ControlButton* ControlButton::create() {
    auto* b = new ControlButton();
    return controlButtonFinish(b, b->init());
}

ControlButton* ControlButton::create(Node* label, ui::Scale9Sprite* backgroundSprite) {
    return create(label, backgroundSprite, true);
}

ControlButton* ControlButton::create(Node* label, ui::Scale9Sprite* backgroundSprite, bool adjust) {
    auto* b = new ControlButton();
    return controlButtonFinish(b, b->initWithLabelAndBackgroundSprite(label, backgroundSprite, adjust));
}

ControlButton* ControlButton::create(const std::string& title, const std::string& fontName, float fontSize) {
    auto* b = new ControlButton();
    return controlButtonFinish(b, b->initWithTitleAndFontNameAndFontSize(title, fontName, fontSize));
}

ControlButton* ControlButton::create(ui::Scale9Sprite* sprite) {
    auto* b = new ControlButton();
    return controlButtonFinish(b, b->initWithBackgroundSprite(sprite));
}

ControlButton::ControlButton() { declareDrawnRect<ControlButton>(DrawnRect::NOTHING); }

// Gives back the references taken by setTitleLabel and setBackgroundSprite.
ControlButton::~ControlButton() {
    CC_SAFE_RELEASE(_titleLabel);
    CC_SAFE_RELEASE(_backgroundSprite);
}

bool ControlButton::init() {
    return initWithLabelAndBackgroundSprite(Label::createWithSystemFont("", "Helvetica", 12),
                                            ui::Scale9Sprite::create(), true);
}

bool ControlButton::initWithLabelAndBackgroundSprite(Node* node, ui::Scale9Sprite* backgroundSprite, bool adjust) {
    // Both parts are checked before Control::init, so a refused button has not registered a touch
    // listener. The title may be any node that implements LabelProtocol.
    auto* label = dynamic_cast<LabelProtocol*>(node);
    if (!label) {
        log("ControlButton: the title is %s", node ? "not a label" : "missing");
        return false;
    }
    if (!backgroundSprite) {
        log("ControlButton: the background sprite is missing");
        return false;
    }
    if (!Control::init()) return false;
    _isPushed = false;
    // needsLayout returns at once until this is set; the setters that Control::init calls come too
    // early for a layout.
    _parentInited = true;
    setPreferredSize(Size::ZERO);
    // Must follow setPreferredSize, which turns this flag on for a zero size and would overwrite a
    // false passed by the caller.
    _doesAdjustBackgroundImage = adjust;
    needsLayout();
    _zoomOnTouchDown = true;
    _scaleRatio = 1.1f;
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setTitleLabel(node);
    setBackgroundSprite(backgroundSprite);
    // The state tables are still empty, so the loops in setColor and setOpacity do not reach the
    // label, whose own colour is read a few lines below.
    setColor(Color3B(255, 255, 255));
    setOpacity(255);
    setOpacityModifyRGB(true);
    // The NORMAL entries are what the getters fall back on, so one label and one sprite are enough
    // to draw the button in every state.
    setTitleForState(label->getString(), State::NORMAL);
    setTitleColorForState(node->getColor(), State::NORMAL);
    setTitleLabelForState(node, State::NORMAL);
    setBackgroundSpriteForState(backgroundSprite, State::NORMAL);
    setLabelAnchorPoint(Vec2(0.5f, 0.5f));
    needsLayout();
    return true;
}

bool ControlButton::initWithTitleAndFontNameAndFontSize(const std::string& title, const std::string& fontName,
                                                        float fontSize) {
    return initWithLabelAndBackgroundSprite(Label::createWithSystemFont(title, fontName, fontSize),
                                            ui::Scale9Sprite::create(), true);
}

bool ControlButton::initWithBackgroundSprite(ui::Scale9Sprite* sprite) {
    // With adjust false the sprite keeps its preferred size, and the title's size fills in only
    // for a side that is zero or less.
    return initWithLabelAndBackgroundSprite(Label::createWithSystemFont("", "Arial", 30), sprite, false);
}

// Margins count only while the background is fitted to the title; a preferred size ignores them.
void ControlButton::setMargins(int marginH, int marginV) {
    _marginV = marginV;
    _marginH = marginH;
    needsLayout();
}

void ControlButton::setEnabled(bool enabled) {
    Control::setEnabled(enabled);
    needsLayout();
}

void ControlButton::setSelected(bool enabled) {
    Control::setSelected(enabled);
    needsLayout();
}

void ControlButton::setHighlighted(bool enabled) {
    // Set before the base call, because Control::setHighlighted runs needsLayout, which reads
    // _state.
    _state = enabled ? State::HIGHLIGHTED : State::NORMAL;
    Control::setHighlighted(enabled);
    // A quick press and release would otherwise leave two zooms running against each other.
    stopActionByTag(kZoomActionTag);
    needsLayout();
    if (_zoomOnTouchDown) {
        // The scale is absolute: _scaleRatio for a pressed button that is enabled and not
        // selected, 1 in all other cases.
        float scale = (isHighlighted() && isEnabled() && !isSelected()) ? _scaleRatio : 1.0f;
        Action* zoom = ScaleTo::create(0.05f, scale);
        zoom->setTag(kZoomActionTag);
        runAction(zoom);
    }
}

// Only 0 x 0 means "fit the title". A size such as 0 x 40 counts as preferred, and needsLayout
// takes the missing width from the title. Sprites added later get the size in
// setBackgroundSpriteForState.
void ControlButton::setPreferredSize(const Size& size) {
    if (size.width == 0 && size.height == 0) {
        _doesAdjustBackgroundImage = true;
    } else {
        _doesAdjustBackgroundImage = false;
        for (auto& entry : _backgroundSpriteDispatchTable) entry.second->setPreferredSize(size);
    }
    _preferredSize = size;
    needsLayout();
}

// Lasts until the next setPreferredSize, which sets the flag again from its size.
void ControlButton::setAdjustBackgroundImage(bool adjust) {
    _doesAdjustBackgroundImage = adjust;
    needsLayout();
}

void ControlButton::setLabelAnchorPoint(const Vec2& point) {
    _labelAnchorPoint = point;
    if (_titleLabel) _titleLabel->setAnchorPoint(point);
}

// The button holds its labels and sprites: itself or an ancestor would
// hold the button in turn, and neither would ever be freed.
bool ControlButton::refusesPart(const Node* part, const char* caller) const {
    // Null passes, since the setters accept it to clear a part.
    if (!part || !hasInAncestry(part)) return false;
    log("ControlButton::%s: refused, the node is this button or one of its ancestors", caller);
    return true;
}

// Only marks the label as current; it is setTitleLabelForState that makes it a child. The next
// layout replaces it with the table's label for the state.
void ControlButton::setTitleLabel(Node* label) {
    if (label == _titleLabel || refusesPart(label, "setTitleLabel")) return;
    CC_SAFE_RETAIN(label);
    CC_SAFE_RELEASE(_titleLabel);
    _titleLabel = label;
}

void ControlButton::setBackgroundSprite(ui::Scale9Sprite* sprite) {
    if (sprite == _backgroundSprite || refusesPart(sprite, "setBackgroundSprite")) return;
    CC_SAFE_RETAIN(sprite);
    CC_SAFE_RELEASE(_backgroundSprite);
    _backgroundSprite = sprite;
}

std::string ControlButton::getTitleForState(State state) {
    auto it = _titleDispatchTable.find(static_cast<int>(state));
    if (it != _titleDispatchTable.end()) return it->second;
    it = _titleDispatchTable.find(static_cast<int>(State::NORMAL));
    if (it != _titleDispatchTable.end()) return it->second;
    return std::string();
}

void ControlButton::setTitleForState(const std::string& title, State state) {
    _titleDispatchTable.erase(static_cast<int>(state));
    // An empty title is not stored, so the state falls back to the NORMAL title instead of showing
    // blank.
    if (!title.empty()) _titleDispatchTable[static_cast<int>(state)] = title;
    // A title for another state just waits in the table until a layout runs in that state.
    if (getState() == state) needsLayout();
}

Color3B ControlButton::getTitleColorForState(State state) const {
    auto it = _titleColorDispatchTable.find(static_cast<int>(state));
    if (it != _titleColorDispatchTable.end()) return it->second;
    it = _titleColorDispatchTable.find(static_cast<int>(State::NORMAL));
    if (it != _titleColorDispatchTable.end()) return it->second;
    return Color3B(255, 255, 255);
}

void ControlButton::setTitleColorForState(const Color3B& color, State state) {
    _titleColorDispatchTable[static_cast<int>(state)] = color;
    if (getState() == state) needsLayout();
}

// A missing key reads as null here, which leads to the NORMAL label; the result is null when that
// is missing too.
Node* ControlButton::getTitleLabelForState(State state) {
    if (Node* label = _titleLabelDispatchTable.at(static_cast<int>(state))) return label;
    return _titleLabelDispatchTable.at(static_cast<int>(State::NORMAL));
}

// Replaces the state's label, or only removes it when given null. After a removal _titleLabel may
// still point at the old label; its own reference keeps that valid until the next layout.
void ControlButton::setTitleLabelForState(Node* titleLabel, State state) {
    if (refusesPart(titleLabel, "setTitleLabelForState")) return;
    const int key = static_cast<int>(state);
    // Setting the stored label again must not free it on the way.
    RefPtrGuardControlButton keep(titleLabel);
    if (Node* previous = _titleLabelDispatchTable.at(key)) {
        removeChild(previous, true);
        _titleLabelDispatchTable.erase(key);
    }
    if (!titleLabel) return;
    _titleLabelDispatchTable.insert(key, titleLabel);
    // Added hidden, because needsLayout shows only the label of the current state.
    titleLabel->setVisible(false);
    titleLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
    // Order 1 keeps labels above the background sprites, which are added without an order.
    addChild(titleLabel, 1);
    if (getState() == state) needsLayout();
}

// The new label starts at size 12, so call setTitleTTFSizeForState after this and not before.
void ControlButton::setTitleTTFForState(const std::string& fontName, State state) {
    setTitleLabelForState(Label::createWithSystemFont(getTitleForState(state), fontName, 12), state);
}

const std::string& ControlButton::getTitleTTFForState(State state) {
    if (auto* label = dynamic_cast<Label*>(getTitleLabelForState(state))) return label->getSystemFontName();
    return kControlButtonNoName;
}

// A state without its own label resolves to the NORMAL one, so the size then changes there. A
// title that is not a Label is left alone.
void ControlButton::setTitleTTFSizeForState(float size, State state) {
    if (auto* label = dynamic_cast<Label*>(getTitleLabelForState(state))) label->setSystemFontSize(size);
}

float ControlButton::getTitleTTFSizeForState(State state) {
    if (auto* label = dynamic_cast<Label*>(getTitleLabelForState(state))) return label->getSystemFontSize();
    return 0;
}

void ControlButton::setTitleBMFontForState(const std::string& fntFile, State state) {
    Label* label = Label::createWithBMFont(fntFile, getTitleForState(state));
    if (!label) {
        log("ControlButton: no bitmap font \"%s\"", fntFile.c_str());
        // The state keeps the label it had.
        return;
    }
    setTitleLabelForState(label, state);
}

const std::string& ControlButton::getTitleBMFontForState(State state) {
    if (auto* label = dynamic_cast<Label*>(getTitleLabelForState(state))) return label->getBMFontFilePath();
    return kControlButtonNoName;
}

ui::Scale9Sprite* ControlButton::getBackgroundSpriteForState(State state) {
    if (auto* sprite = _backgroundSpriteDispatchTable.at(static_cast<int>(state))) return sprite;
    return _backgroundSpriteDispatchTable.at(static_cast<int>(State::NORMAL));
}

void ControlButton::setBackgroundSpriteForState(ui::Scale9Sprite* sprite, State state) {
    if (refusesPart(sprite, "setBackgroundSpriteForState")) return;
    const int key = static_cast<int>(state);
    // Storing the same sprite again removes it below before adding it back; without this reference
    // it could be freed in between.
    RefPtrGuardControlButton keep(sprite);
    if (auto* previous = _backgroundSpriteDispatchTable.at(key)) {
        removeChild(previous, true);
        _backgroundSpriteDispatchTable.erase(key);
    }
    if (!sprite) return;
    _backgroundSpriteDispatchTable.insert(key, sprite);
    sprite->setVisible(false);
    sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
    addChild(sprite);
    if (_preferredSize.width != 0 || _preferredSize.height != 0) {
        // Through another size first, so the sprite lays out even when it
        // already had the preferred one.
        sprite->setPreferredSize(Size(_preferredSize.width + 1, _preferredSize.height + 1));
        sprite->setPreferredSize(_preferredSize);
    }
    if (getState() == state) needsLayout();
}

// A null frame keeps the current background, whereas a null sprite passed to
// setBackgroundSpriteForState removes it.
void ControlButton::setBackgroundSpriteFrameForState(SpriteFrame* spriteFrame, State state) {
    ui::Scale9Sprite* sprite = spriteFrame ? ui::Scale9Sprite::createWithSpriteFrame(spriteFrame) : nullptr;
    if (!sprite) {
        log("ControlButton: no sprite frame for the background");
        return;
    }
    setBackgroundSpriteForState(sprite, state);
}

void ControlButton::needsLayout() {
    if (!_parentInited) return;
    // The outgoing label and sprite are hidden before the swap below; otherwise the previous
    // state's parts would stay visible beside the new ones.
    if (_titleLabel) _titleLabel->setVisible(false);
    if (_backgroundSprite) _backgroundSprite->setVisible(false);
    setLabelAnchorPoint(_labelAnchorPoint);

    _currentTitle = getTitleForState(_state);
    _currentTitleColor = getTitleColorForState(_state);
    setTitleLabel(getTitleLabelForState(_state));

    // This is still the size from the previous layout. It only gives both parts a common point for
    // measuring; the final centre is set at the end.
    const Size content = getContentSize();
    const Vec2 middle(content.width / 2, content.height / 2);
    if (_titleLabel) {
        auto* label = dynamic_cast<LabelProtocol*>(_titleLabel);
        // With no title stored, the label keeps its own text.
        if (label && !_currentTitle.empty()) label->setString(_currentTitle);
        _titleLabel->setColor(_currentTitleColor);
        _titleLabel->setPosition(middle);
    }
    setBackgroundSprite(getBackgroundSpriteForState(_state));
    if (_backgroundSprite) _backgroundSprite->setPosition(middle);

    // Measured after the text is set, since the new string changes the label's size.
    Size titleSize = _titleLabel ? _titleLabel->getBoundingBox().size : Size::ZERO;
    if (_backgroundSprite) {
        if (_doesAdjustBackgroundImage) {
            // An 80 x 20 title with margins 10 and 5 gives a 100 x 30 background.
            _backgroundSprite->setContentSize(
                Size(titleSize.width + 2.0f * _marginH, titleSize.height + 2.0f * _marginV));
        } else {
            // Preferred 0 x 40 with an 80 x 20 title becomes 80 x 40.
            Size preferred = _backgroundSprite->getPreferredSize();
            if (preferred.width <= 0) preferred.width = titleSize.width;
            if (preferred.height <= 0) preferred.height = titleSize.height;
            _backgroundSprite->setContentSize(preferred);
        }
    }
    Rect titleBox = _titleLabel ? _titleLabel->getBoundingBox() : Rect();
    Rect backgroundBox = _backgroundSprite ? _backgroundSprite->getBoundingBox() : Rect();
    // Both boxes are placed from the same point. With centred anchors an 80 x 20 title on a 100 x
    // 30 background gives 100 x 30; a title anchored at its left edge spans 0 to 80 against -50 to
    // 50 and widens the button to 130.
    Rect maxRect = ControlUtils::rectUnion(titleBox, backgroundBox);
    setContentSize(Size(maxRect.size.width, maxRect.size.height));

    // Taken from the new content size, so a 100 x 30 button puts both parts at (50, 15).
    const Vec2 centre(getContentSize().width / 2, getContentSize().height / 2);
    if (_titleLabel) {
        _titleLabel->setPosition(centre);
        _titleLabel->setVisible(true);
    }
    if (_backgroundSprite) {
        _backgroundSprite->setPosition(centre);
        _backgroundSprite->setVisible(true);
    }
}

// Returning true claims the touch, and the move, end and cancel handlers then follow it. The
// highlight is set before the event, so a TOUCH_DOWN handler already sees the pressed state.
bool ControlButton::onTouchBegan(Touch* touch, Event*) {
    if (!isTouchInside(touch) || !isEnabled() || !isVisible() || !hasVisibleParents()) return false;
    for (Node* p = getParent(); p; p = p->getParent())
        if (!p->isVisible()) return false;
    _isPushed = true;
    setHighlighted(true);
    sendActionsForControlEvents(EventType::TOUCH_DOWN);
    return true;
}

void ControlButton::onTouchMoved(Touch* touch, Event*) {
    // A handler may have disabled or selected the button since the press; the highlight is then
    // dropped and no drag event is sent.
    if (!isEnabled() || !isPushed() || isSelected()) {
        if (isHighlighted()) setHighlighted(false);
        return;
    }
    // The highlight flag remembers whether the last move was inside. Sliding out, further out,
    // back in and on sends DRAG_EXIT, DRAG_OUTSIDE, DRAG_ENTER, DRAG_INSIDE.
    const bool inside = isTouchInside(touch);
    if (inside && !isHighlighted()) {
        setHighlighted(true);
        sendActionsForControlEvents(EventType::DRAG_ENTER);
    } else if (inside && isHighlighted()) {
        sendActionsForControlEvents(EventType::DRAG_INSIDE);
    } else if (!inside && isHighlighted()) {
        setHighlighted(false);
        sendActionsForControlEvents(EventType::DRAG_EXIT);
    } else {
        sendActionsForControlEvents(EventType::DRAG_OUTSIDE);
    }
}

void ControlButton::onTouchEnded(Touch* touch, Event*) {
    _isPushed = false;
    // Must come before the event: a handler that disables the button sets DISABLED, and clearing
    // the highlight afterwards would put the state back to NORMAL.
    setHighlighted(false);
    sendActionsForControlEvents(isTouchInside(touch) ? EventType::TOUCH_UP_INSIDE : EventType::TOUCH_UP_OUTSIDE);
}

void ControlButton::onTouchCancelled(Touch*, Event*) {
    _isPushed = false;
    setHighlighted(false);
    // Sent wherever the finger is, with neither of the TOUCH_UP events.
    sendActionsForControlEvents(EventType::TOUCH_CANCEL);
}

// Reaches the parts of every state, hidden ones included, so a later change of state does not show
// an old opacity.
void ControlButton::setOpacity(uint8_t opacity) {
    Control::setOpacity(opacity);
    for (auto& entry : _backgroundSpriteDispatchTable) entry.second->setOpacity(opacity);
    for (auto& entry : _titleLabelDispatchTable) entry.second->setOpacity(opacity);
}

void ControlButton::updateDisplayedOpacity(uint8_t parentOpacity) {
    Control::updateDisplayedOpacity(parentOpacity);
    for (auto& entry : _backgroundSpriteDispatchTable) entry.second->updateDisplayedOpacity(parentOpacity);
    for (auto& entry : _titleLabelDispatchTable) entry.second->updateDisplayedOpacity(parentOpacity);
}

// On labels this lasts only until the next layout, which applies the state's title colour again;
// use setTitleColorForState for a lasting one.
void ControlButton::setColor(const Color3B& color) {
    Control::setColor(color);
    for (auto& entry : _backgroundSpriteDispatchTable) entry.second->setColor(color);
    for (auto& entry : _titleLabelDispatchTable) entry.second->setColor(color);
}

void ControlButton::updateDisplayedColor(const Color3B& parentColor) {
    Control::updateDisplayedColor(parentColor);
    for (auto& entry : _backgroundSpriteDispatchTable) entry.second->updateDisplayedColor(parentColor);
    for (auto& entry : _titleLabelDispatchTable) entry.second->updateDisplayedColor(parentColor);
}

}  // namespace extension
}  // namespace cairn
