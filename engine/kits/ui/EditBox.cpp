/*
 * Joins a widget with a nine-slice background to the platform editor that does the text work.
 * Text, font, colour and keyboard settings are not stored in the box: setters pass them to the
 * editor and getters ask it, with fixed fallbacks while there is none. Position, visibility, size
 * and anchor go to the widget first and then to the editor, so the two stay aligned.
 * Initialisation must make the editor before it sets the size and position. A finished tap opens
 * the keyboard, and keyboard notices are turned into a slide distance for the editor.
 */
#include "ui/EditBox.h"

#include <new>

#include "base/AffineTransform.h"
#include "core/ScriptSupport.h"
#include "ui/Scale9Sprite.h"

namespace cairn {
namespace ui {

CAIRN_DRAWN_RECT_UNKNOWN(EditBox, "its draw places the native text input over the surface");

namespace editbox_cpp {
// The box is taken 4 points lower when checked against the keyboard.
constexpr float kKeyboardMargin = 4.0f;
// In seconds, so the editor is asked to update its position about ten times a second.
constexpr float kPositionInterval = 0.1f;
}  // namespace editbox_cpp

EditBox* EditBox::create(const Size& size, const std::string& normalImage, TextureResType texType) {
    auto* box = new (std::nothrow) EditBox();
    if (box && box->initWithSizeAndBackgroundSprite(size, normalImage, texType)) {
        box->autorelease();
        return box;
    }
    // Deleting works at whatever stage init stopped: the editor pointer starts null and the script
    // handler starts at 0, and the destructor skips both in that state.
    delete box;
    return nullptr;
}

EditBox* EditBox::create(const Size& size, Scale9Sprite* normalSprite) {
    auto* box = new (std::nothrow) EditBox();
    if (box && box->initWithSizeAndBackgroundSprite(size, normalSprite)) {
        box->autorelease();
        return box;
    }
    delete box;
    return nullptr;
}

EditBox* EditBox::create(const Size& size, Scale9Sprite* normalSprite, Scale9Sprite*, Scale9Sprite*) {
    return create(size, normalSprite);
}

EditBox::~EditBox() {
    // The editor goes first; notices it causes on the way out find none.
    EditBoxImpl* impl = _editBoxImpl;
    _editBoxImpl = nullptr;
    // Clears the editor's pointer back to the box, so code that runs during its deletion gets null
    // from getEditBox() instead of a box that is being destroyed.
    if (impl) impl->clearEditBox();
    delete impl;
    unregisterScriptEditBoxHandler();
}

bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, const std::string& normalImage,
                                              TextureResType texType) {
    if (!Widget::init()) return false;
    // LOCAL means the name is an image file; any other type is looked up as a sprite frame name. A
    // null result is passed on and makes initWithSize fail.
    Scale9Sprite* background = texType == TextureResType::LOCAL ? Scale9Sprite::create(normalImage)
                                                                : Scale9Sprite::createWithSpriteFrameName(normalImage);
    return initWithSize(size, background);
}

bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* normalSprite) {
    if (!Widget::init()) return false;
    return initWithSize(size, normalSprite);
}

bool EditBox::initWithSize(const Size& size, Scale9Sprite* background) {
    // Without a background there is nothing to show or lay out: the box
    // is refused rather than left half made.
    if (!background) return false;
    // An editor left by an earlier init is freed before the new one takes its place; on a first
    // init the pointer is null and this does nothing.
    delete _editBoxImpl;
    _editBoxImpl = __createSystemEditBox(this);
    if (!_editBoxImpl) return false;
    _editBoxImpl->initWithSize(size);
    _editBoxImpl->setInputMode(static_cast<int>(InputMode::ANY));

    _backgroundSprite = background;
    // This and setPosition are the box's own overrides, which forward to the editor, so they have
    // to come after it is created.
    setContentSize(size);
    setPosition(Vec2::ZERO);
    // Centres the background in the box: for a size of 200 by 60 it goes to (100, 30).
    _backgroundSprite->setPosition(Vec2(_contentSize.width / 2, _contentSize.height / 2));
    _backgroundSprite->setContentSize(size);
    addProtectedChild(_backgroundSprite);

    setTouchEnabled(true);
    addTouchEventListener([this](Ref* sender, TouchEventType type) { touchDownAction(sender, type); });
    return true;
}

void EditBox::touchDownAction(Ref*, TouchEventType type) {
    // Other touch phases are ignored, so pressing, dragging or a cancelled touch does not bring up
    // the keyboard.
    if (type == TouchEventType::ENDED && _editBoxImpl) _editBoxImpl->openKeyboard();
}

// ---- text and fonts

void EditBox::setText(const char* text) {
    // Null leaves the current text alone; clearing it takes an empty string.
    if (text && _editBoxImpl) _editBoxImpl->setText(text);
}

// Never returns null. The characters belong to the editor, so a caller that needs them later
// should copy them.
const char* EditBox::getText() const {
    if (!_editBoxImpl) return "";
    const char* text = _editBoxImpl->getText();
    return text ? text : "";
}

void EditBox::setFont(const char* fontName, int fontSize) {
    if (fontName && _editBoxImpl) _editBoxImpl->setFont(fontName, fontSize);
}

void EditBox::setFontName(const char* fontName) {
    // The editor takes name and size together, so the current size is read back and passed along
    // unchanged.
    if (fontName && _editBoxImpl) _editBoxImpl->setFont(fontName, _editBoxImpl->getFontSize());
}

void EditBox::setFontSize(int fontSize) {
    // The editor is handed the pointer it has just returned from getFontName(), so an
    // implementation must not free or overwrite that string before it has read the argument.
    if (_editBoxImpl) _editBoxImpl->setFont(_editBoxImpl->getFontName(), fontSize);
}

const char* EditBox::getFontName() const { return _editBoxImpl ? _editBoxImpl->getFontName() : ""; }

// -1 stands for no editor, as it does for the placeholder size and the maximum length.
int EditBox::getFontSize() const { return _editBoxImpl ? _editBoxImpl->getFontSize() : -1; }

void EditBox::setFontColor(const Color3B& color) { setFontColor(Color4B(color, 255)); }

void EditBox::setFontColor(const Color4B& color) {
    if (_editBoxImpl) _editBoxImpl->setFontColor(color);
}

const Color4B& EditBox::getFontColor() const {
    // The function returns a reference, so the fallback has to be static to outlive the call.
    static const Color4B white(255, 255, 255, 255);
    return _editBoxImpl ? _editBoxImpl->getFontColor() : white;
}

void EditBox::setPlaceholderFont(const char* fontName, int fontSize) {
    if (fontName && _editBoxImpl) _editBoxImpl->setPlaceholderFont(fontName, fontSize);
}

void EditBox::setPlaceholderFontName(const char* fontName) {
    if (fontName && _editBoxImpl) _editBoxImpl->setPlaceholderFont(fontName, _editBoxImpl->getPlaceholderFontSize());
}

void EditBox::setPlaceholderFontSize(int fontSize) {
    if (_editBoxImpl) _editBoxImpl->setPlaceholderFont(_editBoxImpl->getPlaceholderFontName(), fontSize);
}

const char* EditBox::getPlaceholderFontName() const {
    return _editBoxImpl ? _editBoxImpl->getPlaceholderFontName() : "";
}

int EditBox::getPlaceholderFontSize() const { return _editBoxImpl ? _editBoxImpl->getPlaceholderFontSize() : -1; }

void EditBox::setPlaceholderFontColor(const Color3B& color) { setPlaceholderFontColor(Color4B(color, 255)); }

void EditBox::setPlaceholderFontColor(const Color4B& color) {
    if (_editBoxImpl) _editBoxImpl->setPlaceholderFontColor(color);
}

const Color4B& EditBox::getPlaceholderFontColor() const {
    static const Color4B grey(166, 166, 166, 255);
    return _editBoxImpl ? _editBoxImpl->getPlaceholderFontColor() : grey;
}

void EditBox::setPlaceHolder(const char* text) {
    if (text && _editBoxImpl) _editBoxImpl->setPlaceHolder(text);
}

const char* EditBox::getPlaceHolder() const { return _editBoxImpl ? _editBoxImpl->getPlaceHolder() : ""; }

// ---- behaviour

void EditBox::setInputMode(InputMode mode) {
    // Modes, flags and return types cross the editor interface as plain integers, so the enum
    // values in the header are a contract with every editor implementation.
    if (_editBoxImpl) _editBoxImpl->setInputMode(static_cast<int>(mode));
}

EditBox::InputMode EditBox::getInputMode() const {
    return _editBoxImpl ? static_cast<InputMode>(_editBoxImpl->getInputMode()) : InputMode::SINGLE_LINE;
}

void EditBox::setInputFlag(InputFlag flag) {
    if (_editBoxImpl) _editBoxImpl->setInputFlag(static_cast<int>(flag));
}

EditBox::InputFlag EditBox::getInputFlag() const {
    return _editBoxImpl ? static_cast<InputFlag>(_editBoxImpl->getInputFlag()) : InputFlag::LOWERCASE_ALL_CHARACTERS;
}

void EditBox::setReturnType(KeyboardReturnType type) {
    if (_editBoxImpl) _editBoxImpl->setReturnType(static_cast<int>(type));
}

EditBox::KeyboardReturnType EditBox::getReturnType() const {
    return _editBoxImpl ? static_cast<KeyboardReturnType>(_editBoxImpl->getReturnType()) : KeyboardReturnType::DEFAULT;
}

void EditBox::setMaxLength(int length) {
    if (_editBoxImpl) _editBoxImpl->setMaxLength(length);
}

int EditBox::getMaxLength() { return _editBoxImpl ? _editBoxImpl->getMaxLength() : -1; }

void EditBox::setTextHorizontalAlignment(TextHAlignment alignment) {
    if (_editBoxImpl) _editBoxImpl->setTextHorizontalAlignment(alignment);
}

TextHAlignment EditBox::getTextHorizontalAlignment() const {
    return _editBoxImpl ? _editBoxImpl->getTextHorizontalAlignment() : TextHAlignment::LEFT;
}

// ---- scripts

void EditBox::registerScriptEditBoxHandler(int handler) {
    // A box holds one handler, so the previous one is given back to the script engine before its
    // number is overwritten.
    unregisterScriptEditBoxHandler();
    _scriptEditBoxHandler = handler;
}

void EditBox::unregisterScriptEditBoxHandler() {
    // 0 means no handler, which lets the destructor call this unconditionally and makes a second
    // call harmless.
    if (!_scriptEditBoxHandler) return;
    if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine())
        engine->removeScriptHandler(_scriptEditBoxHandler);
    _scriptEditBoxHandler = 0;
}

// ---- node overrides

void EditBox::setPosition(const Vec2& pos) {
    Widget::setPosition(pos);
    // Widget::init runs before the editor exists, so this override and the three below check for
    // it.
    if (_editBoxImpl) _editBoxImpl->setPosition(pos);
}

void EditBox::setVisible(bool visible) {
    Widget::setVisible(visible);
    if (_editBoxImpl) _editBoxImpl->setVisible(visible);
}

void EditBox::setContentSize(const Size& size) {
    Widget::setContentSize(size);
    if (_editBoxImpl) _editBoxImpl->setContentSize(size);
}

void EditBox::setAnchorPoint(const Vec2& anchorPoint) {
    Widget::setAnchorPoint(anchorPoint);
    if (_editBoxImpl) _editBoxImpl->setAnchorPoint(anchorPoint);
}

void EditBox::adaptRenderers() {
    // Laying out the background is limited to size changes; moving the box does not affect it,
    // since its position is relative to the box.
    if (_contentSizeDirty && _backgroundSprite) {
        _backgroundSprite->setContentSize(_contentSize);
        _backgroundSprite->setPosition(Vec2(_contentSize.width / 2, _contentSize.height / 2));
    }
}

void EditBox::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer) return;
    Widget::draw(renderer, transform, flags);
    // The editor receives just the transform-dirty bit; the other flags are masked out.
    if (_editBoxImpl) _editBoxImpl->draw(renderer, transform, flags & FLAGS_TRANSFORM_DIRTY);
}

void EditBox::onEnter() {
    Widget::onEnter();
    if (_editBoxImpl) _editBoxImpl->onEnter();
    // Moving or scrolling an ancestor calls none of the box's own setters, so the editor is polled
    // to let it follow such moves.
    schedule(static_cast<SEL_SCHEDULE>(&EditBox::updatePosition), editbox_cpp::kPositionInterval);
}

void EditBox::updatePosition(float dt) {
    if (_editBoxImpl) _editBoxImpl->updatePosition(dt);
}

void EditBox::onExit() {
    Widget::onExit();
    // A box that leaves the scene while being edited must not leave the keyboard open behind it.
    if (_editBoxImpl) _editBoxImpl->closeKeyboard();
}

// ---- keyboard avoidance

void EditBox::keyboardWillShow(KeyboardNotificationInfo& info) {
    // The box's corners are taken through its world transform and enclosed in an upright
    // rectangle, so a rotated or scaled box is compared by its bounding box.
    Rect rect = RectApplyTransform(Rect(0, 0, _contentSize.width, _contentSize.height), getNodeToWorldTransform());
    rect.origin.y -= editbox_cpp::kKeyboardMargin;
    // A keyboard of no height (none on screen) covers nothing, even a box
    // that touches the bottom edge.
    if (info.end.size.height <= 0 || !rect.intersectsRect(info.end)) return;
    // The distance that lifts the lowered bottom edge to the keyboard's top. With the box's bottom
    // at 100 and the keyboard reaching up to 250, the edge counts as 96 and the slide is 154. A
    // bottom at 252 counts as 248, so it still slides by 2.
    _adjustHeight = info.end.getMaxY() - rect.getMinY();
    if (_editBoxImpl) _editBoxImpl->doAnimationWhenKeyboardMove(info.duration, _adjustHeight);
}

void EditBox::keyboardDidShow(KeyboardNotificationInfo&) {}

void EditBox::keyboardWillHide(KeyboardNotificationInfo& info) {
    // Undoes the slide with the stored distance negated, so 154 on showing becomes -154 here; it
    // is 0 if no keyboard has yet overlapped the box.
    if (_editBoxImpl) _editBoxImpl->doAnimationWhenKeyboardMove(info.duration, -_adjustHeight);
}

void EditBox::keyboardDidHide(KeyboardNotificationInfo&) {}

}  // namespace ui
}  // namespace cairn
