#pragma once
// An editable label: the IME dispatcher attaches to it and feeds it typed
// text, backspaces and control keys. Shows a placeholder in its own colour
// while empty, can mask its text with a repeated symbol, and can show a
// blinking cursor marker (the cursor character after a U+0008, so that it
// takes no room). A delegate may watch and refuse each step.
//
// Typed text is outside input: an insertion that is not valid UTF-8 is
// refused (and logged). Characters are counted as UTF-8 lead bytes.
#include <string>

#include "core/IMEDelegate.h"
#include "text/Label.h"

namespace cairn {

class Camera;
class TextFieldTTF;

// Every answer true refuses the step; the defaults refuse nothing.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool onAttachWithIMERequest(TextFieldTTF* /*sender*/) { return false; }
    virtual bool onDetachWithIMERequest(TextFieldTTF* /*sender*/) { return false; }
    virtual bool onInsertTextRequest(TextFieldTTF* /*sender*/, const char* /*text*/, size_t /*nLen*/) { return false; }
    virtual bool onDeleteBackwardRequest(TextFieldTTF* /*sender*/, const char* /*delText*/, size_t /*nLen*/) {
        return false;
    }
    // True: the delegate has drawn the field, which then draws nothing.
    virtual bool onVisitRequest(TextFieldTTF* /*sender*/, Renderer* /*renderer*/, const Mat4& /*transform*/,
                                uint32_t /*flags*/) {
        return false;
    }
};

class TextFieldTTF : public Label, public IMEDelegate {
public:
    TextFieldTTF();

    TextFieldDelegate* getDelegate() const { return _delegate; }
    void setDelegate(TextFieldDelegate* delegate) { _delegate = delegate; }

    // Attaching shows the keyboard, detaching hides it.
    bool attachWithIME() override;
    bool detachWithIME() override;

    size_t getCharacterCount() const { return _charCount; }
    virtual const Color4B& getPlaceHolderColor() const { return _colorSpaceHolder; }
    virtual void setPlaceHolderColor(const Color3B& color);
    virtual void setPlaceHolderColor(const Color4B& color);
    void setTextColor(const Color4B& textColor) override;

    void setString(const std::string& text) override;
    const std::string& getString() const override { return _inputText; }
    virtual void appendText(const std::string& text);
    virtual void setPlaceHolder(const std::string& text);
    virtual const std::string& getPlaceHolder() const { return _placeHolder; }

    virtual void setPasswordEnabled(bool value);
    virtual void setPasswordStyleText(const std::string& text);
    const std::string& getPasswordStyleText() const { return _passwordStyleText; }
    virtual bool isPasswordEnabled() const { return _secureTextEntry; }

    void setCursorEnabled(bool enabled);
    bool isCursorEnabled() const { return _cursorEnabled; }
    void setCursorPosition(size_t cursorPosition);
    size_t getCursorPosition() const { return _cursorPosition; }
    void setCursorChar(char cursor);
    char getCursorChar() const { return _cursorChar; }
    // Moves the cursor to the letter under a screen point, or after the
    // last letter when the point is on the field but on no letter.
    void setCursorFromPoint(const Vec2& point, const Camera* camera);

    void visitTree(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void update(float delta) override;

    // The IME's side.
    bool canAttachWithIME() override;
    bool canDetachWithIME() override;
    void didAttachWithIME() override;
    void didDetachWithIME() override;
    void insertText(const char* text, size_t len) override;
    void deleteBackward() override;
    const std::string& getContentText() override { return _inputText; }
    void controlKey(int keyCode) override;
    bool isAttachedWithIME() const { return _isAttachWithIME; }

protected:
    ~TextFieldTTF() override = default;

    void applyTextColor(const Color4B& color);
    void makeStringSupportCursor(std::string& displayText);

    TextFieldDelegate* _delegate = nullptr;
    size_t _charCount = 0;
    std::string _inputText;
    std::string _placeHolder;
    Color4B _colorSpaceHolder{127, 127, 127, 255};
    Color4B _colorText = Color4B::WHITE;
    bool _secureTextEntry = false;
    std::string _passwordStyleText;
    bool _cursorEnabled = false;
    size_t _cursorPosition = 0;
    char _cursorChar = '|';
    float _cursorShowingTime = 0.0f;
    bool _isAttachWithIME = false;
};

}  // namespace cairn
