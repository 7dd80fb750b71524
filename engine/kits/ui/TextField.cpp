/*
 * An editable text widget in two layers. UICCTextField does the editing: it limits insertions,
 * draws the password mask and, acting as its own delegate, records input-method requests as flags.
 * TextField wraps it as a widget and polls those flags in update, so that its callbacks run from
 * there and not in the middle of an edit. Text set by code and typed text obey the same length
 * limit, counted in UTF-8 characters. Changes that affect the measured size go through
 * rendererChanged, and adaptRenderers later applies the layout.
 */
#include "ui/TextField.h"

#include <new>

#include "base/StringUtils.h"
#include "core/Touch.h"
#include "files/FileUtils.h"
#include "scene2d/Camera.h"

namespace cairn {
namespace ui {

namespace textfield_ui_cpp {

// UTF-8 characters, counted by their lead bytes.
long characters(const std::string& text) {
    long n = 0;
    // Continuation bytes have the form 10xxxxxx and are skipped. A two-byte character such as 0xC3
    // 0xA9 counts once: 0xC3 & 0xC0 is 0xC0, while 0xA9 & 0xC0 is 0x80.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// The first `count` whole characters of `text`.
std::string firstCharacters(const std::string& text, long count) {
    if (count <= 0) return std::string();
    long seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            // Cuts just before the lead byte of the next character, so no character is split. For
            // a one-byte, a two-byte and a one-byte character with count 2, the cut falls at index
            // 3 and keeps the first three bytes.
            if (seen == count) return text.substr(0, i);
            ++seen;
        }
    }
    return text;
}

bool endsWithFnt(const std::string& name) {
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    // Lowers ASCII letters by hand, independent of the locale, so "Title.FNT" matches too.
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return tail == ".fnt";
}

}  // namespace textfield_ui_cpp

// ------------------------------------------------------------ the renderer

UICCTextField* UICCTextField::create() {
    auto* field = new (std::nothrow) UICCTextField();
    if (!field) return nullptr;
    field->autorelease();
    return field;
}

void UICCTextField::onEnter() {
    TextFieldTTF::onEnter();
    // Its own delegate only once on screen: before, no flag is raised.
    setDelegate(this);
}

bool UICCTextField::onAttachWithIMERequest(TextFieldTTF*) {
    // The flag stays up until TextField::update reads and clears it. Returning false lets the
    // request go on; the handlers below answer in the same way.
    _attachWithIME = true;
    return false;
}

bool UICCTextField::onDetachWithIMERequest(TextFieldTTF*) {
    _detachWithIME = true;
    return false;
}

bool UICCTextField::onInsertTextRequest(TextFieldTTF*, const char* text, size_t nLen) {
    // A lone newline raises no flag and is not held to the length limit.
    if (nLen == 1 && text && text[0] == '\n') return false;
    _insertText = true;
    // True refuses the insertion. With a limit of 5, a request at 4 characters passes and one at 5
    // is refused.
    return _maxLengthEnabled && static_cast<long>(getCharacterCount()) >= _maxLength;
}

bool UICCTextField::onDeleteBackwardRequest(TextFieldTTF*, const char*, size_t) {
    _deleteBackward = true;
    return false;
}

void UICCTextField::insertText(const char* text, size_t len) {
    using namespace textfield_ui_cpp;
    if (!text) return;
    // Built from the given length, so the text need not end in a null byte.
    std::string insert(text, len);
    if (insert != "\n" && _maxLengthEnabled) {
        const long count = characters(getString());
        if (count >= _maxLength) {
            // The field is full and nothing is inserted, but in password mode the mask is drawn
            // again for the unchanged text.
            if (isPasswordEnabled()) showPasswordText(getString());
            return;
        }
        // Keeps the part that still fits: with a limit of 5 and 3 characters present, an insertion
        // of 4 is cut to its first 2.
        if (count + characters(insert) > _maxLength) insert = firstCharacters(insert, _maxLength - count);
    }
    TextFieldTTF::insertText(insert.c_str(), insert.size());
}

void UICCTextField::showPasswordText(const std::string& text) {
    long n = textfield_ui_cpp::characters(text);
    // Capped as the input is, so the mask does not show more marks than the limit allows.
    if (_maxLengthEnabled && n > _maxLength) n = _maxLength;
    std::string shown;
    for (long i = 0; i < n; ++i) shown += getPasswordStyleText();
    // The qualified call uses Label's own setString and not an override from a derived class, so
    // the mask is drawn without being taken as the input.
    Label::setString(shown);
}

// ------------------------------------------------------------ the widget

TextField* TextField::create() {
    auto* widget = new (std::nothrow) TextField();
    if (widget && widget->init()) {
        widget->autorelease();
        return widget;
    }
    // Deleting null does nothing, so this covers a failed allocation as well as a failed init.
    delete widget;
    return nullptr;
}

TextField* TextField::create(const std::string& placeholder, const std::string& fontName, int fontSize) {
    TextField* widget = create();
    if (!widget) return nullptr;
    widget->setFontName(fontName);
    widget->setFontSize(fontSize);
    // Goes straight to the renderer, so rendererChanged must follow to pass on the new size.
    widget->_textFieldRenderer->setPlaceHolder(placeholder);
    widget->rendererChanged();
    return widget;
}

Ref* TextField::createInstance() { return create(); }

bool TextField::init() {
    if (!Widget::init()) return false;
    // Needed for tapping: onTouchBegan is what opens and closes the input method.
    setTouchEnabled(true);
    return true;
}

void TextField::initRenderer() {
    _textFieldRenderer = UICCTextField::create();
    if (_textFieldRenderer) addProtectedChild(_textFieldRenderer, -1, -1);
}

// To be called after any change to the renderer that can alter its measured size: it marks the
// layout as pending and adapts the widget's content size.
void TextField::rendererChanged() {
    if (!_textFieldRenderer) return;
    markRefit(REFIT_RENDERER);
    if (_textFieldRenderer) fitContentSizeToRenderer(_textFieldRenderer->getContentSize());
}

void TextField::onEnter() {
    Widget::onEnter();
    // update turns the flags into events; unless it is scheduled, no callback would run.
    scheduleUpdate();
}

// ---- text

void TextField::setString(const std::string& textIn) {
    if (!_textFieldRenderer) return;
    // A copy, because the argument may refer to the renderer's own string: setMaxLength passes
    // getString() back in, and clearing the renderer below would then empty the text before it is
    // inserted.
    std::string text = textIn;
    if (isMaxLengthEnabled() && textfield_ui_cpp::characters(text) > getMaxLength())
        text = textfield_ui_cpp::firstCharacters(text, getMaxLength());
    if (isPasswordEnabled()) {
        _textFieldRenderer->showPasswordText(text);
        // Emptied first, since insertText adds to what is there and would count the old text
        // against the limit. The real text then goes in through the same path as typed input.
        _textFieldRenderer->setString("");
        _textFieldRenderer->insertText(text.c_str(), text.size());
    } else {
        _textFieldRenderer->setString(text);
    }
    rendererChanged();
}

const std::string& TextField::getString() const {
    static const std::string empty;
    return _textFieldRenderer ? _textFieldRenderer->getString() : empty;
}

int TextField::getStringLength() const {
    if (!_textFieldRenderer) return 0;
    return _textFieldRenderer ? static_cast<int>(_textFieldRenderer->getCharacterCount()) : 0;
}

void TextField::setPlaceHolder(const std::string& value) {
    if (!_textFieldRenderer) return;
    _textFieldRenderer->setPlaceHolder(value);
    rendererChanged();
}

const std::string& TextField::getPlaceHolder() const {
    static const std::string empty;
    return _textFieldRenderer ? _textFieldRenderer->getPlaceHolder() : empty;
}

void TextField::setPlaceHolderColor(const Color3B& color) {
    if (!_textFieldRenderer) return;
    if (_textFieldRenderer) _textFieldRenderer->setPlaceHolderColor(color);
}

void TextField::setPlaceHolderColor(const Color4B& color) {
    if (!_textFieldRenderer) return;
    if (_textFieldRenderer) _textFieldRenderer->setPlaceHolderColor(color);
}

const Color4B& TextField::getPlaceHolderColor() const {
    // Static, so the reference returned without a renderer outlives the call.
    static const Color4B none(0, 0, 0, 0);
    return _textFieldRenderer ? _textFieldRenderer->getPlaceHolderColor() : none;
}

void TextField::setTextColor(const Color4B& textColor) {
    if (!_textFieldRenderer) return;
    if (_textFieldRenderer) _textFieldRenderer->setTextColor(textColor);
}

const Color4B& TextField::getTextColor() const {
    static const Color4B none(0, 0, 0, 0);
    return _textFieldRenderer ? _textFieldRenderer->getTextColor() : none;
}

// ---- fonts

void TextField::setFontName(const std::string& name) {
    if (!_textFieldRenderer) return;
    // The name selects the font kind kept in _fontType: 0 for a system font when no such file
    // exists, 2 for a file ending in ".fnt", and 1 for other files, which are loaded as TrueType.
    if (!FileUtils::getInstance()->isFileExist(name)) {
        _textFieldRenderer->setSystemFontName(name);
        // Tests the former kind, so it must run before _fontType is overwritten.
        if (_fontType == 1) _textFieldRenderer->requestSystemFontRefresh();
        _fontType = 0;
    } else if (textfield_ui_cpp::endsWithFnt(name)) {
        _textFieldRenderer->setBMFontFilePath(name, Vec2::ZERO);
        _fontType = 2;
    } else {
        TTFConfig config = _textFieldRenderer->getTTFConfig();
        config.fontFilePath = name;
        // Taken from the widget, because a size chosen under another font kind never reached the
        // TrueType configuration.
        config.fontSize = static_cast<float>(_fontSize);
        _textFieldRenderer->setTTFConfig(config);
        _fontType = 1;
    }
    _fontName = name;
    rendererChanged();
}

void TextField::setFontSize(int size) {
    if (!_textFieldRenderer) return;
    // Each font kind has its own size setting in the renderer, so the call follows _fontType.
    if (_fontType == 2) {
        _textFieldRenderer->setBMFontSize(static_cast<float>(size));
    } else if (_fontType == 0) {
        _textFieldRenderer->setSystemFontSize(static_cast<float>(size));
    } else {
        TTFConfig config = _textFieldRenderer->getTTFConfig();
        config.fontSize = static_cast<float>(size);
        _textFieldRenderer->setTTFConfig(config);
    }
    _fontSize = size;
    rendererChanged();
}

// ---- limits and password

void TextField::setMaxLengthEnabled(bool enable) {
    if (!_textFieldRenderer) return;
    if (_textFieldRenderer) _textFieldRenderer->setMaxLengthEnabled(enable);
}

bool TextField::isMaxLengthEnabled() const { return _textFieldRenderer && _textFieldRenderer->isMaxLengthEnabled(); }

void TextField::setMaxLength(int length) {
    if (!_textFieldRenderer) return;
    _textFieldRenderer->setMaxLength(length);
    // Sets the present text again so that a shorter limit takes effect at once: with the limit
    // enabled, "hello" becomes "hel" at length 3.
    setString(getString());
}

int TextField::getMaxLength() const { return _textFieldRenderer ? _textFieldRenderer->getMaxLength() : 0; }

void TextField::setPasswordEnabled(bool enable) {
    if (!_textFieldRenderer) return;
    if (_textFieldRenderer) _textFieldRenderer->setPasswordEnabled(enable);
}

bool TextField::isPasswordEnabled() const { return _textFieldRenderer && _textFieldRenderer->isPasswordEnabled(); }

void TextField::setPasswordStyleText(const char* styleText) {
    if (!_textFieldRenderer) return;
    // Null is ignored, which also covers the null that getPasswordStyleText gives for a widget
    // without a renderer.
    if (!_textFieldRenderer || !styleText) return;
    _textFieldRenderer->setPasswordStyleText(styleText);
    // Setting the text again rebuilds the mask with the new style when password mode is on.
    setString(getString());
}

const char* TextField::getPasswordStyleText() const {
    if (!_textFieldRenderer) return nullptr;
    return _textFieldRenderer ? _textFieldRenderer->getPasswordStyleText().c_str() : "";
}

// ---- the IME

void TextField::attachWithIME() {
    if (!_textFieldRenderer) return;
    if (_textFieldRenderer) _textFieldRenderer->attachWithIME();
}

void TextField::didNotSelectSelf() {
    if (!_textFieldRenderer) return;
    if (_textFieldRenderer) _textFieldRenderer->detachWithIME();
}

// The flags behind these accessors live in the renderer. Its delegate methods raise them, and
// update reads and clears them.
bool TextField::getAttachWithIME() const { return _textFieldRenderer && _textFieldRenderer->getAttachWithIME(); }
void TextField::setAttachWithIME(bool v) {
    if (!_textFieldRenderer) return;
    if (_textFieldRenderer) _textFieldRenderer->setAttachWithIME(v);
}
bool TextField::getDetachWithIME() const { return _textFieldRenderer && _textFieldRenderer->getDetachWithIME(); }
void TextField::setDetachWithIME(bool v) {
    if (!_textFieldRenderer) return;
    if (_textFieldRenderer) _textFieldRenderer->setDetachWithIME(v);
}
bool TextField::getInsertText() const { return _textFieldRenderer && _textFieldRenderer->getInsertText(); }
void TextField::setInsertText(bool v) {
    if (!_textFieldRenderer) return;
    if (_textFieldRenderer) _textFieldRenderer->setInsertText(v);
}
bool TextField::getDeleteBackward() const { return _textFieldRenderer && _textFieldRenderer->getDeleteBackward(); }
void TextField::setDeleteBackward(bool v) {
    if (!_textFieldRenderer) return;
    if (_textFieldRenderer) _textFieldRenderer->setDeleteBackward(v);
}

void TextField::raise(EventType type) {
    // A callback may drop the widget.
    retain();
    if (_eventCallback) _eventCallback(this, type);
    // This callback receives the event as a number, so reordering EventType would change what its
    // listeners see.
    if (_ccEventCallback) _ccEventCallback(this, static_cast<int>(type));
    release();
}

void TextField::update(float) {
    if (getDetachWithIME()) {
        // In each branch the flag is cleared before the event is raised, so an edit made by the
        // callback can raise it again and is not lost. Several edits of one kind between two
        // updates give a single event.
        setDetachWithIME(false);
        raise(EventType::DETACH_WITH_IME);
    }
    if (getAttachWithIME()) {
        setAttachWithIME(false);
        raise(EventType::ATTACH_WITH_IME);
    }
    if (getDeleteBackward()) {
        setDeleteBackward(false);
        // The size is brought up to date first, so the callback sees the widget as it is after the
        // edit.
        rendererChanged();
        raise(EventType::DELETE_BACKWARD);
    }
    if (getInsertText()) {
        setInsertText(false);
        rendererChanged();
        raise(EventType::INSERT_TEXT);
    }
}

// ---- touch and layout

bool TextField::hitTest(const Vec2& pt, const Camera* camera, Vec3*) const {
    if (!_useTouchArea) return Widget::hitTest(pt, camera, nullptr);
    // Places the touch area by the same anchor as the widget, in the widget's own coordinates.
    // With an anchor of 0.5, a content width of 100 and a touch width of 160, x is 0.5 * (100 -
    // 160) = -30, so the area reaches 30 past each side.
    const Rect area(_anchorPoint.x * (_contentSize.width - _touchWidth),
                    _anchorPoint.y * (_contentSize.height - _touchHeight), _touchWidth, _touchHeight);
    return isScreenPointInRect(pt, camera, getWorldToNodeTransform(), area, nullptr);
}

bool TextField::onTouchBegan(Touch* touch, Event* event) {
    const bool pass = Widget::onTouchBegan(touch, event);
    // The base call must come first, as _hitted is read for this touch. A hit opens the input
    // method and a miss closes it.
    if (_hitted) {
        if (isFocusEnabled()) requestFocus();
        attachWithIME();
    } else {
        didNotSelectSelf();
    }
    return pass;
}

void TextField::onSizeChanged() {
    Widget::onSizeChanged();
    markRefit(REFIT_RENDERER);
}

void TextField::adaptRenderers() {
    if (!_textFieldRenderer) return;
    if (!refitPending(REFIT_RENDERER) || !_textFieldRenderer) return;
    // The text is laid out within the widget's size and not scaled to fill it. With _ignoreSize
    // on, the renderer keeps its own dimensions.
    if (!_ignoreSize) _textFieldRenderer->setDimensions(_contentSize.width, _contentSize.height);
    _textFieldRenderer->setPosition(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
    refitDone(REFIT_RENDERER);
}

Size TextField::getAutoRenderSize() {
    if (!_textFieldRenderer) return {};
    Size size = _textFieldRenderer->getContentSize();
    if (!_ignoreSize) {
        // Lifts the limits for a moment to measure the natural size, then puts the widget's
        // dimensions back. With _ignoreSize on, the current size is returned as it is.
        _textFieldRenderer->setDimensions(0, 0);
        size = _textFieldRenderer->getContentSize();
        _textFieldRenderer->setDimensions(_contentSize.width, _contentSize.height);
    }
    return size;
}

void TextField::setTextHorizontalAlignment(TextHAlignment alignment) {
    if (!_textFieldRenderer) return;
    // An unchanged alignment is not sent again, which spares the renderer needless work.
    if (_textFieldRenderer && _textFieldRenderer->getHorizontalAlignment() != alignment)
        _textFieldRenderer->setHorizontalAlignment(alignment);
}

TextHAlignment TextField::getTextHorizontalAlignment() const {
    if (!_textFieldRenderer) return {};
    return _textFieldRenderer ? _textFieldRenderer->getHorizontalAlignment() : TextHAlignment::LEFT;
}

void TextField::setTextVerticalAlignment(TextVAlignment alignment) {
    if (!_textFieldRenderer) return;
    if (_textFieldRenderer && _textFieldRenderer->getVerticalAlignment() != alignment)
        _textFieldRenderer->setVerticalAlignment(alignment);
}

TextVAlignment TextField::getTextVerticalAlignment() const {
    if (!_textFieldRenderer) return {};
    return _textFieldRenderer ? _textFieldRenderer->getVerticalAlignment() : TextVAlignment::TOP;
}

void TextField::setCursorEnabled(bool enabled) {
    if (!_textFieldRenderer) return;
    if (_textFieldRenderer) _textFieldRenderer->setCursorEnabled(enabled);
}
void TextField::setCursorChar(char cursor) {
    if (!_textFieldRenderer) return;
    if (_textFieldRenderer) _textFieldRenderer->setCursorChar(cursor);
}
void TextField::setCursorPosition(size_t cursorPosition) {
    if (!_textFieldRenderer) return;
    if (_textFieldRenderer) _textFieldRenderer->setCursorPosition(cursorPosition);
}
void TextField::setCursorFromPoint(const Vec2& point, const Camera* camera) {
    if (!_textFieldRenderer) return;
    if (_textFieldRenderer) _textFieldRenderer->setCursorFromPoint(point, camera);
}

Node* TextField::getVirtualRenderer() { return _textFieldRenderer; }

Size TextField::getVirtualRendererSize() const {
    if (!_textFieldRenderer) return {};
    return _textFieldRenderer ? _textFieldRenderer->getContentSize() : Size();
}

Widget* TextField::createCloneInstance() { return TextField::create(); }

void TextField::copySpecialProperties(Widget* widget) {
    if (!_textFieldRenderer) return;
    auto* model = dynamic_cast<TextField*>(widget);
    if (!model || !_textFieldRenderer || !model->_textFieldRenderer) return;
    setString(model->getString());
    setPlaceHolder(model->getPlaceHolder());
    // The size goes before the name, because setFontName puts _fontSize into the configuration of
    // a TrueType font.
    setFontSize(model->_fontSize);
    setFontName(model->_fontName);
    // Enabled before the length is set, so that the setString inside setMaxLength already applies
    // the limit.
    setMaxLengthEnabled(model->isMaxLengthEnabled());
    setMaxLength(model->getMaxLength());
    setPasswordEnabled(model->isPasswordEnabled());
    // Follows setPasswordEnabled, so the text it sets again is masked when the model's is.
    setPasswordStyleText(model->getPasswordStyleText());
    // The flags are copied after the text setters, so the clone ends with the model's pending
    // events and not with any raised by the copying.
    setAttachWithIME(model->getAttachWithIME());
    setDetachWithIME(model->getDetachWithIME());
    setInsertText(model->getInsertText());
    setDeleteBackward(model->getDeleteBackward());
    // The clone reports to the same listeners as the model; raise passes the sending widget, which
    // tells the two apart.
    _eventCallback = model->_eventCallback;
    _ccEventCallback = model->_ccEventCallback;
}

}  // namespace ui
}  // namespace cairn
