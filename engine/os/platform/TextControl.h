#pragma once
// The native text control of this platform: a single-line field or a
// multi-line view that an edit box lays over the GL view while editing.
// It keeps what its owner sets (text, placeholder, colours, fonts, keyboard
// traits, frame, visibility), edits its text from the keyboard through a
// delegate that may refuse each change, tracks text being composed by an
// input method, and on gaining and giving up the keyboard posts the four
// keyboard notices. There is no on-screen keyboard here: the notices carry
// an empty frame at the screen's bottom edge, so nothing is covered.
//
// Lengths and ranges count UTF-16 units, as the platform's text does. The
// caret always sits at the end of the text; typing and pasting append (or
// replace the composed text). Main thread only.
#include <string>

#include "base/Geometry.h"
#include "base/Types.h"
#include "platform/NativeTextInput.h"

namespace cairn {
namespace os {

class TextControl;

// Every answer true lets the step happen.
class TextControlDelegate {
public:
    virtual ~TextControlDelegate() = default;
    virtual bool shouldBeginEditing(TextControl& /*control*/) { return true; }
    virtual bool shouldEndEditing(TextControl& /*control*/) { return true; }
    // The last thing a control does when it gives the keyboard up, so the
    // delegate may drop the control here.
    virtual void didEndEditing(TextControl& /*control*/) {}
    // The Return key in a single-line field; the field never inserts it.
    virtual bool shouldReturn(TextControl& /*control*/) { return true; }
    // Replacing `length` units at `location` with `replacement` (UTF-8).
    virtual bool shouldChange(TextControl& /*control*/, size_t /*location*/, size_t /*length*/,
                              const std::string& /*replacement*/) {
        return true;
    }
    // After every change the keyboard made, composing ones included.
    virtual void didChange(TextControl& /*control*/) {}
};

struct TextControlFont {
    std::string name;  // empty: the system font
    int size = 0;
    bool operator==(const TextControlFont& o) const { return name == o.name && size == o.size; }
};

class TextControl : public NativeTextInput {
public:
    // The keyboard notices name this control's frames in screen points.
    TextControl(bool multiLine, const Rect& frame);
    ~TextControl() override;
    TextControl(const TextControl&) = delete;
    TextControl& operator=(const TextControl&) = delete;

    bool isMultiLine() const { return _multiLine; }
    void setDelegate(TextControlDelegate* delegate) { _delegate = delegate; }
    TextControlDelegate* delegate() const { return _delegate; }

    // ---- what the owner sets
    // UTF-8; text that is not UTF-8 is refused (logged) and changes nothing.
    bool setText(const std::string& text);
    std::string text() const;
    size_t length() const { return _text.size(); }
    void setPlaceholder(const std::string& text) { _placeholder = text; }
    const std::string& placeholder() const { return _placeholder; }
    void setTextColor(const Color4B& c) { _textColor = c; }
    const Color4B& textColor() const { return _textColor; }
    void setPlaceholderColor(const Color4B& c) { _placeholderColor = c; }
    const Color4B& placeholderColor() const { return _placeholderColor; }
    void setFont(const TextControlFont& font) { _font = font; }
    const TextControlFont& font() const { return _font; }
    void setPlaceholderFont(const TextControlFont& font) { _placeholderFont = font; }
    const TextControlFont& placeholderFont() const { return _placeholderFont; }
    void setAlignment(int alignment) { _alignment = alignment; }
    int alignment() const { return _alignment; }
    void setSecureTextEntry(bool on) { _secure = on; }
    bool isSecureTextEntry() const { return _secure; }
    void setKeyboardType(int type) { _keyboardType = type; }
    int keyboardType() const { return _keyboardType; }
    void setAutocorrectionType(int type) { _autocorrection = type; }
    int autocorrectionType() const { return _autocorrection; }
    void setAutocapitalizationType(int type) { _autocapitalization = type; }
    int autocapitalizationType() const { return _autocapitalization; }
    void setReturnKeyType(int type) { _returnKey = type; }
    int returnKeyType() const { return _returnKey; }
    void setFrame(const Rect& frame) { _frame = frame; }
    const Rect& frame() const { return _frame; }
    void setHidden(bool hidden) { _hidden = hidden; }
    bool isHidden() const { return _hidden; }
    // Where text goes inside the frame (points on every side).
    void setTextInset(float inset) { _inset = inset; }

    // ---- the keyboard
    // Asks the delegate; on success posts will-show and did-show.
    bool becomeFirstResponder();
    // Asks the delegate; posts will-hide and did-hide.
    void resignFirstResponder() override;
    bool isFirstResponder() const override { return _firstResponder; }
    // Typing: "\n" is the Return key (ends a single-line field through the
    // delegate, a newline in the multi-line view). Replaces composed text.
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    bool picture(NativeTextPicture& out) const override;

    // ---- input methods
    // Replaces the composed text (or appends it) and keeps it marked.
    void setMarkedText(const std::string& text);
    // The composed text stays, no longer marked.
    void unmarkText();
    bool hasMarkedText() const { return _markedLength > 0; }

    // ---- test calls, as a user would act
    void typeText(const std::string& text) { insertText(text); }
    void paste(const std::string& text) {
        replace(_markedLength ? _markedStart : _text.size(), _markedLength, text, false);
    }
    void pressReturn() { insertText("\n"); }

private:
    // Through the delegate; true when the change happened.
    bool replace(size_t location, size_t length, const std::string& utf8, bool keepMarked);
    void postKeyboardNotices(bool show);

    bool _multiLine;
    Rect _frame;
    TextControlDelegate* _delegate = nullptr;
    std::u16string _text;
    std::string _placeholder;
    Color4B _textColor{255, 255, 255, 255};
    Color4B _placeholderColor{179, 179, 179, 255};
    TextControlFont _font;
    TextControlFont _placeholderFont;
    int _alignment = 0;
    bool _secure = false;
    int _keyboardType = 0;
    int _autocorrection = 0;
    int _autocapitalization = 2;
    int _returnKey = 0;
    bool _hidden = false;
    float _inset = 0.0f;
    bool _firstResponder = false;
    size_t _markedStart = 0;
    size_t _markedLength = 0;
};

// UTF-16 helpers shared with the edit box: strict, false on ill-formed input.
bool utf8ToUtf16(const std::string& in, std::u16string& out);
bool utf16ToUtf8(const std::u16string& in, std::string& out);

}  // namespace os
}  // namespace cairn
