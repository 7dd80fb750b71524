#include "text/TextFieldTTF.h"

#include "base/Log.h"
#include "base/StringUtils.h"
#include "core/EventKeyboard.h"
#include "scene2d/Camera.h"
#include "scene2d/SceneHost.h"

namespace cairn {

CAIRN_DRAWN_RECT_UNKNOWN(TextFieldTTF, "a delegate may draw it in its place (onVisitRequest), anywhere");

namespace textfield_cpp {

// U+2022, the bullet.
constexpr const char* kPasswordStyleText = "\xe2\x80\xa2";

size_t characterCount(const std::string& text) {
    size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

int key(EventKeyboard::KeyCode code) { return static_cast<int>(code); }

}  // namespace textfield_cpp

TextFieldTTF::TextFieldTTF()
    : Label(TextHAlignment::LEFT, TextVAlignment::TOP), _passwordStyleText(textfield_cpp::kPasswordStyleText) {}

// ----------------------------------------------------------------- the IME

bool TextFieldTTF::attachWithIME() {
    const bool ret = IMEDelegate::attachWithIME();
    if (ret) {
        SceneHost::get()->setIMEKeyboardState(true);
    }
    return ret;
}

bool TextFieldTTF::detachWithIME() {
    const bool ret = IMEDelegate::detachWithIME();
    if (ret) {
        SceneHost::get()->setIMEKeyboardState(false);
    }
    return ret;
}

bool TextFieldTTF::canAttachWithIME() { return _delegate ? !_delegate->onAttachWithIMERequest(this) : true; }

bool TextFieldTTF::canDetachWithIME() { return _delegate ? !_delegate->onDetachWithIMERequest(this) : true; }

void TextFieldTTF::didAttachWithIME() {
    if (_isAttachWithIME) return;
    _isAttachWithIME = true;
    if (_cursorEnabled) {
        _cursorPosition = _charCount;
        _cursorShowingTime = 1.0f;
    }
    setString(_inputText);
}

void TextFieldTTF::didDetachWithIME() {
    if (!_isAttachWithIME) return;
    _isAttachWithIME = false;
    setString(_inputText);
}

void TextFieldTTF::insertText(const char* text, size_t len) {
    if (!text || len == 0) return;
    std::string insert(text, len);
    std::u32string check;
    if (!StringUtils::UTF8ToUTF32(insert, check)) {
        log("TextFieldTTF: an insertion of %zu bytes is not UTF-8 and was refused", len);
        return;
    }

    const size_t newline = insert.find('\n');
    if (newline != std::string::npos) {
        len = newline;
        insert.erase(newline);
    }

    if (len > 0) {
        if (_delegate && _delegate->onInsertTextRequest(this, insert.c_str(), len)) return;
        const size_t inserted = textfield_cpp::characterCount(insert);
        _charCount += inserted;
        if (_cursorEnabled) {
            StringUtils::StringUTF8 chars(_inputText);
            chars.insert(_cursorPosition, insert);
            setCursorPosition(_cursorPosition + inserted);
            setString(chars.getAsCharSequence());
        } else {
            setString(_inputText + insert);
        }
    }

    if (newline == std::string::npos) return;
    // The newline ends the input unless the delegate keeps it.
    if (_delegate && _delegate->onInsertTextRequest(this, "\n", 1)) return;
    detachWithIME();
}

void TextFieldTTF::deleteBackward() {
    const size_t len = _inputText.length();
    if (!len) return;

    // The last character: its continuation bytes and the byte before them.
    // The scan ends at the first byte, whatever that byte is.
    size_t deleteLen = 1;
    while (deleteLen < len && (static_cast<unsigned char>(_inputText[len - deleteLen]) & 0xC0) == 0x80) ++deleteLen;

    if (_delegate && _delegate->onDeleteBackwardRequest(this, _inputText.c_str() + len - deleteLen, deleteLen)) return;

    if (len <= deleteLen) {
        _inputText.clear();
        _charCount = 0;
        if (_cursorEnabled) {
            _cursorPosition = 0;
            _cursorShowingTime = 1.0f;
        }
        setString(_inputText);
        return;
    }

    if (_cursorEnabled) {
        if (_cursorPosition == 0) return;
        setCursorPosition(_cursorPosition - 1);
        StringUtils::StringUTF8 chars(_inputText);
        chars.deleteChar(_cursorPosition);
        _charCount = chars.length();
        setString(chars.getAsCharSequence());
    } else {
        setString(std::string(_inputText.c_str(), len - deleteLen));
    }
}

void TextFieldTTF::controlKey(int keyCode) {
    using textfield_cpp::key;
    using Code = EventKeyboard::KeyCode;
    if (!_cursorEnabled) return;
    if (keyCode == key(Code::KEY_ESCAPE)) {
        detachWithIME();
    } else if (keyCode == key(Code::KEY_HOME) || keyCode == key(Code::KEY_KP_HOME)) {
        _cursorPosition = 0;
        _cursorShowingTime = 1.0f;
        setString(_inputText);
    } else if (keyCode == key(Code::KEY_END)) {
        _cursorPosition = _charCount;
        _cursorShowingTime = 1.0f;
        setString(_inputText);
    } else if (keyCode == key(Code::KEY_DELETE) || keyCode == key(Code::KEY_KP_DELETE)) {
        if (_cursorPosition < _charCount) {
            StringUtils::StringUTF8 chars(_inputText);
            chars.deleteChar(_cursorPosition);
            _cursorShowingTime = 1.0f;
            _charCount = chars.length();
            setString(chars.getAsCharSequence());
        }
    } else if (keyCode == key(Code::KEY_LEFT_ARROW)) {
        if (_cursorPosition > 0) {
            _cursorPosition--;
            _cursorShowingTime = 1.0f;
            setString(_inputText);
        }
    } else if (keyCode == key(Code::KEY_RIGHT_ARROW)) {
        if (_cursorPosition < _charCount) {
            _cursorPosition++;
            _cursorShowingTime = 1.0f;
            setString(_inputText);
        }
    }
}

// -------------------------------------------------------------- the text

void TextFieldTTF::appendText(const std::string& text) { insertText(text.c_str(), text.length()); }

void TextFieldTTF::applyTextColor(const Color4B& color) {
    if (_currentLabelType == LabelType::BMFONT)
        setColor(Color3B(color.r, color.g, color.b));
    else
        Label::setTextColor(color);
}

void TextFieldTTF::setTextColor(const Color4B& textColor) {
    _colorText = textColor;
    if (!_inputText.empty()) applyTextColor(_colorText);
}

void TextFieldTTF::setPlaceHolderColor(const Color3B& color) { setPlaceHolderColor(Color4B(color, 255)); }

void TextFieldTTF::setPlaceHolderColor(const Color4B& color) {
    _colorSpaceHolder = color;
    if (_inputText.empty()) applyTextColor(_colorSpaceHolder);
}

void TextFieldTTF::setPlaceHolder(const std::string& text) {
    _placeHolder = text;
    if (_inputText.empty() && !_isAttachWithIME) {
        applyTextColor(_colorSpaceHolder);
        Label::setString(_placeHolder);
    }
}

void TextFieldTTF::setString(const std::string& textIn) {
    // `textIn` may be the input text itself.
    const std::string text = textIn;
    std::string displayText;
    size_t charCount = 0;
    if (!text.empty()) {
        _inputText = text;
        displayText = _inputText;
        charCount = textfield_cpp::characterCount(_inputText);
        if (_secureTextEntry) {
            displayText.clear();
            for (size_t i = 0; i < charCount; ++i) displayText.append(_passwordStyleText);
        }
    } else {
        _inputText.clear();
    }

    if (_cursorEnabled) {
        if (charCount != _charCount) _cursorPosition = charCount;
        // Every letter sprite is made again for the new text.
        removeAllChildrenWithCleanup(false);
    }

    if (!_inputText.empty() || (_cursorEnabled && _isAttachWithIME)) {
        makeStringSupportCursor(displayText);
        applyTextColor(_colorText);
    } else {
        applyTextColor(_colorSpaceHolder);
        displayText = _placeHolder;
    }
    Label::setString(displayText);
    _charCount = charCount;
}

void TextFieldTTF::makeStringSupportCursor(std::string& displayText) {
    if (!_cursorEnabled || !_isAttachWithIME) return;
    std::string marker;
    if (_currentLabelType == LabelType::TTF || _currentLabelType == LabelType::BMFONT) marker.push_back('\b');
    marker.push_back(_cursorChar);
    if (displayText.empty()) {
        displayText = marker;
        return;
    }
    StringUtils::StringUTF8 chars(displayText);
    if (chars.length() == 0) {
        // A text set directly that is not UTF-8 cannot be split; the
        // marker goes at its end.
        displayText += marker;
        return;
    }
    if (_cursorPosition > chars.length()) _cursorPosition = chars.length();
    chars.insert(_cursorPosition, marker);
    displayText = chars.getAsCharSequence();
}

void TextFieldTTF::setPasswordEnabled(bool value) {
    if (_secureTextEntry == value) return;
    _secureTextEntry = value;
    setString(_inputText);
}

void TextFieldTTF::setPasswordStyleText(const std::string& text) {
    if (text.empty() || text == _passwordStyleText) return;
    _passwordStyleText = text;
    setString(_inputText);
}

// ------------------------------------------------------------- the cursor

void TextFieldTTF::setCursorEnabled(bool enabled) {
    if (_cursorEnabled == enabled) return;
    _cursorEnabled = enabled;
    const bool blinks = _currentLabelType == LabelType::TTF || _currentLabelType == LabelType::BMFONT;
    if (enabled) {
        _cursorPosition = _charCount;
        if (blinks) scheduleUpdate();
    } else {
        _cursorPosition = 0;
        if (blinks) unscheduleUpdate();
    }
}

void TextFieldTTF::setCursorPosition(size_t cursorPosition) {
    if (_cursorEnabled && cursorPosition <= _charCount) {
        _cursorPosition = cursorPosition;
        _cursorShowingTime = 1.0f;
    }
}

void TextFieldTTF::setCursorChar(char cursor) {
    if (_cursorChar == cursor) return;
    _cursorChar = cursor;
    setString(_inputText);
}

void TextFieldTTF::setCursorFromPoint(const Vec2& point, const Camera* camera) {
    if (!_cursorEnabled) return;
    const bool wasAttached = _isAttachWithIME;
    _isAttachWithIME = false;
    setString(_inputText);

    Rect rect;
    rect.size = getContentSize();
    if (isScreenPointInRect(point, camera, getWorldToNodeTransform(), rect, nullptr)) {
        int letterPosition = 0;
        for (; letterPosition < _lengthOfString; ++letterPosition) {
            if (static_cast<size_t>(letterPosition) >= _lettersInfo.size()) break;
            const LetterInfo& info = _lettersInfo[static_cast<size_t>(letterPosition)];
            if (!info.valid || info.atlasIndex < 0) continue;
            Sprite* sprite = getLetter(letterPosition);
            if (!sprite) continue;
            Rect letterRect;
            letterRect.size = sprite->getContentSize();
            if (isScreenPointInRect(point, camera, sprite->getWorldToNodeTransform(), letterRect, nullptr)) {
                setCursorPosition(static_cast<size_t>(letterPosition));
                break;
            }
        }
        if (letterPosition == _lengthOfString) setCursorPosition(static_cast<size_t>(letterPosition));
    }
    _isAttachWithIME = wasAttached;
    setString(_inputText);
}

void TextFieldTTF::update(float delta) {
    if (!_cursorEnabled || !_isAttachWithIME) return;
    _cursorShowingTime -= delta;
    if (_cursorShowingTime < -0.5f) _cursorShowingTime = 0.5f;
    // The cursor glyph follows the U+0008 of the marker.
    Sprite* sprite = getLetter(static_cast<int>(_cursorPosition + 1));
    if (!sprite) return;
    if (_currentLabelType == LabelType::BMFONT) sprite->setColor(getColor());
    sprite->setOpacity(_cursorShowingTime >= 0.0f ? 255 : 0);
    sprite->setDirty(true);
}

void TextFieldTTF::visitTree(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!renderer) return;
    if (_delegate && _delegate->onVisitRequest(this, renderer, parentTransform, parentFlags)) return;
    Label::visitTree(renderer, parentTransform, parentFlags);
}

}  // namespace cairn
