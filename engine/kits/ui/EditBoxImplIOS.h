#pragma once
// The platform editor of the edit box: it owns this platform's native text
// control (a multi-line view in input mode 0, a single-line field in every
// other mode), lays it over the platform view while editing, and reports
// editing began, text changed and editing ended to the common editor. The
// name is the phone's; the control underneath is platform/TextControl.h.
#include <memory>
#include <string>

#include "platform/TextControl.h"
#include "ui/EditBoxImplCommon.h"

namespace cairn {

class CCEAGLView;

namespace ui {

class EditBoxImplIOS : public EditBoxImplCommon, private os::TextControlDelegate {
public:
    explicit EditBoxImplIOS(EditBox* box);
    ~EditBoxImplIOS() override;

    bool isEditing() override { return _editState; }
    // The native text without U+FFFC (left by attachments).
    const char* getText() override;
    void doAnimationWhenKeyboardMove(float duration, float distance) override;

    // The control in use (tests type into it as a user would).
    os::TextControl* textInput() const { return _textInput.get(); }
    bool returnPressed() const { return _returnPressed; }
    // What the last session's end reported: 1 next field, 3 return, 0 else.
    int lastEndAction() const { return _lastEndAction; }

protected:
    void nativeCreate(const Rect& frame) override;
    void nativeSetFont(const char* name, int size) override;
    void nativeSetFontColor(const Color4B& color) override;
    void nativeSetPlaceholderFont(const char* name, int size) override;
    void nativeSetPlaceholderFontColor(const Color4B& color) override;
    void nativeSetInputMode(int mode) override;
    void nativeSetInputFlag(int flag) override;
    void nativeSetReturnType(int type) override;
    void nativeSetTextAlignment(TextHAlignment alignment) override;
    void nativeSetText(const char* text) override;
    void nativeSetPlaceHolder(const char* text) override;
    void nativeSetVisible(bool visible) override;
    void nativeUpdateFrame(const Rect& rect) override;
    const char* nativeDefaultFontName() override;
    void nativeOpenKeyboard() override;
    void nativeCloseKeyboard() override;

private:
    bool shouldBeginEditing(os::TextControl& control) override;
    void didEndEditing(os::TextControl& control) override;
    bool shouldReturn(os::TextControl& control) override;
    bool shouldChange(os::TextControl& control, size_t location, size_t length,
                      const std::string& replacement) override;
    void didChange(os::TextControl& control) override;

    void setTextInput(std::unique_ptr<os::TextControl> input);
    os::TextControlFont resolveFont(const char* name, int size) const;
    int endAction() const;
    static CCEAGLView* eaglView();
    void detachFromView();

    std::unique_ptr<os::TextControl> _textInput;
    Rect _frameRect;
    int _dataInputMode = 5;
    int _keyboardReturnType = 0;
    bool _editState = false;
    bool _returnPressed = false;
    int _lastEndAction = 0;
    // The platform view the control was laid on (retained while it is).
    CCEAGLView* _hostView = nullptr;
    std::string _textCache;
    std::string _defaultFontName;
    // Cleared when the editor dies: the deferred slide asks for it.
    std::shared_ptr<bool> _alive;
};

}  // namespace ui
}  // namespace cairn
