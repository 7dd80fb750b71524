/*
 * Keeps a UTF-16 text that the owner sets and the keyboard edits. Typing, deleting and composing
 * all go through replace(), which converts the UTF-8 input, asks the delegate, splices the text,
 * updates the marked range and reports the change; setText() goes past the delegate. Typed,
 * deleted and composed input is ignored unless the control is first responder, and gaining or
 * losing that state posts a "will" and a "did" notice. picture() turns the state into what is to
 * be drawn.
 */
#include "platform/TextControl.h"

#include <algorithm>

#include "base/Log.h"
#include "base/StringUtils.h"
#include "platform/AppLifecycle.h"
#include "platform/RunLoop.h"

namespace cairn {
namespace os {

namespace textcontrol_cpp {
// U+2022, the bullet of secure entry.
constexpr const char* kBullet = "\xe2\x80\xa2";
// The platform's keyboard animation; only carried in the notices.
constexpr double kKeyboardDuration = 0.25;
}  // namespace textcontrol_cpp

// Code points from 0x10000 up become a surrogate pair: U+1F600 leaves 0xF600 after the
// subtraction, which gives 0xD83D and 0xDE00. `out` is swapped in at the end, so a refused input
// leaves it as it was.
bool utf8ToUtf16(const std::string& in, std::u16string& out) {
    std::u32string wide;
    if (!StringUtils::UTF8ToUTF32(in, wide)) return false;
    std::u16string result;
    result.reserve(wide.size());
    for (char32_t cp : wide) {
        // A lone surrogate is not a character; letting it in would put a half pair into the text,
        // which utf16ToUtf8 refuses.
        if (cp >= 0xD800 && cp <= 0xDFFF) return false;
        if (cp < 0x10000) {
            result.push_back(static_cast<char16_t>(cp));
        } else {
            cp -= 0x10000;
            result.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            result.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        }
    }
    out.swap(result);
    return true;
}

bool utf16ToUtf8(const std::u16string& in, std::string& out) {
    std::string result;
    for (size_t i = 0; i < in.size(); ++i) {
        char32_t cp = in[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 1 >= in.size() || in[i + 1] < 0xDC00 || in[i + 1] > 0xDFFF) return false;
            // The way back: 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The low half
            // is then skipped.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return false;
        }
        StringUtils::appendUTF8(result, cp);
    }
    out.swap(result);
    return true;
}

TextControl::TextControl(bool multiLine, const Rect& frame) : _multiLine(multiLine), _frame(frame) {}

TextControl::~TextControl() {
    // Leaving with the keyboard: its observers still hear it go.
    if (_firstResponder) {
        // The delegate is neither asked nor told here; just the notices go out, with the flag
        // already down.
        _firstResponder = false;
        postKeyboardNotices(false);
    }
}

bool TextControl::setText(const std::string& text) {
    std::u16string converted;
    if (!utf8ToUtf16(text, converted)) {
        log("TextControl: a text of %zu bytes is not UTF-8 and was refused", text.size());
        return false;
    }
    _text.swap(converted);
    // The marked range indexes the old text and would point at the wrong units of the new one.
    _markedStart = _markedLength = 0;
    return true;
}

std::string TextControl::text() const {
    std::string out;
    utf16ToUtf8(_text, out);
    return out;
}

bool TextControl::becomeFirstResponder() {
    // Already editing: the delegate is not asked again and no notices repeat.
    if (_firstResponder) return true;
    if (_delegate && !_delegate->shouldBeginEditing(*this)) return false;
    _firstResponder = true;
    postKeyboardNotices(true);
    return true;
}

void TextControl::resignFirstResponder() {
    if (!_firstResponder) return;
    if (_delegate && !_delegate->shouldEndEditing(*this)) return;
    // Cleared before the notices, so an observer that calls back in finds the control already
    // resigned and the call returns at the top.
    _firstResponder = false;
    _markedStart = _markedLength = 0;
    postKeyboardNotices(false);
    if (_delegate) _delegate->didEndEditing(*this);
}

void TextControl::postKeyboardNotices(bool show) {
    // No keyboard covers the screen: a zero-height frame at its bottom edge.
    const Rect screen = MainScreen::bounds();
    const Rect edge(0, screen.size.height, screen.size.width, 0);
    Notice notice{show ? kKeyboardWillShowNotice : kKeyboardWillHideNotice, edge, edge,
                  textcontrol_cpp::kKeyboardDuration};
    NoticeCenter::shared().post(notice);
    notice.name = show ? kKeyboardDidShowNotice : kKeyboardDidHideNotice;
    NoticeCenter::shared().post(notice);
}

bool TextControl::replace(size_t location, size_t length, const std::string& utf8, bool keepMarked) {
    std::u16string replacement;
    if (!utf8ToUtf16(utf8, replacement)) {
        log("TextControl: typed text of %zu bytes is not UTF-8 and was refused", utf8.size());
        return false;
    }
    // The delegate sees the range as asked for, before it is fitted to the text below.
    if (_delegate && !_delegate->shouldChange(*this, location, length, utf8)) return false;
    // The delegate may have changed the text meanwhile.
    if (location > _text.size()) location = _text.size();
    // Compared by subtraction, so a huge length cannot overflow. If the delegate cut the text from
    // 10 units to 4, replacing 2 at 8 becomes inserting at 4 with length 0.
    if (length > _text.size() - location) length = _text.size() - location;
    _text.replace(location, length, replacement);
    // Composing an empty string removes the composed text and leaves nothing marked.
    if (keepMarked && !replacement.empty()) {
        _markedStart = location;
        _markedLength = replacement.size();
    } else {
        _markedStart = _markedLength = 0;
    }
    if (_delegate) _delegate->didChange(*this);
    return true;
}

void TextControl::insertText(const std::string& text) {
    if (!_firstResponder) return;
    if (text == "\n" && !_multiLine) {
        // A single-line field hands the Return key to its delegate.
        if (_delegate) _delegate->shouldReturn(*this);
        return;
    }
    replace(_markedLength ? _markedStart : _text.size(), _markedLength, text, false);
}

void TextControl::deleteBackward() {
    if (!_firstResponder || _text.empty()) return;
    size_t n = 1;
    const char16_t last = _text.back();
    // A low surrogate at the end means the last character takes two units; removing one would
    // leave half a pair.
    if (last >= 0xDC00 && last <= 0xDFFF && _text.size() >= 2) n = 2;
    replace(_text.size() - n, n, std::string(), false);
}

void TextControl::setMarkedText(const std::string& text) {
    if (!_firstResponder) return;
    // Composing "k" and then "ka" after "ab" first appends at 2 and marks one unit, then replaces
    // that unit and marks two.
    replace(_markedLength ? _markedStart : _text.size(), _markedLength, text, true);
}

void TextControl::unmarkText() {
    // The text itself does not change, but the delegate still hears of the end of composing.
    if (!_markedLength) return;
    _markedStart = _markedLength = 0;
    if (_delegate) _delegate->didChange(*this);
}

bool TextControl::picture(NativeTextPicture& out) const {
    if (_hidden) return false;
    out.frame = _frame;
    // A frame 10 wide with an inset of 6 gives a width of 0, not -2.
    out.textRect =
        Rect(_frame.origin.x + _inset, _frame.origin.y + _inset, std::max(0.0f, _frame.size.width - 2 * _inset),
             std::max(0.0f, _frame.size.height - 2 * _inset));
    out.multiLine = _multiLine;
    out.alignment = _alignment;
    out.caret = _firstResponder;
    out.caretColor = _textColor;
    out.placeholderShown = _text.empty();
    // The placeholder has its own font and colour and is shown in clear even for secure entry.
    if (_text.empty()) {
        out.text = _placeholder;
        out.fontName = _placeholderFont.name;
        out.fontSize = _placeholderFont.size;
        out.color = _placeholderColor;
        return true;
    }
    out.fontName = _font.name;
    out.fontSize = _font.size;
    out.color = _textColor;
    if (_secure) {
        // One bullet per character: a surrogate pair is one.
        out.text.clear();
        for (char16_t u : _text)
            if (u < 0xDC00 || u > 0xDFFF) out.text += textcontrol_cpp::kBullet;
    } else {
        out.text = text();
    }
    return true;
}

}  // namespace os
}  // namespace cairn
