/*
 * Splits the editor into public calls, which hold the state, and protected native hooks, which a
 * subclass fills in. A public setter records its value and calls the matching hook, so getters can
 * answer without asking the platform. In the other direction the subclass calls the notify
 * methods, which update the stored text and send script events. The hooks are pure virtual except
 * for the length limit, so a platform editor must supply the rest.
 */
#pragma once
// The platform-neutral half of the edit box's editor: the stored values,
// the two idle labels and the editing notifications. A platform editor
// supplies the native hooks.
#include <string>

#include "ui/EditBox.h"
#include "base/RefPtr.h"

namespace cairn {

class Label;

namespace ui {

class EditBoxImplCommon : public EditBoxImpl {
public:
    explicit EditBoxImplCommon(EditBox* box);
    // Defined in the source file, where Label is a complete type, as releasing the RefPtr members
    // needs.
    ~EditBoxImplCommon() override;

    bool initWithSize(const Size& size) override;
    void setFont(const char* name, int size) override;
    void setFontColor(const Color4B& color) override;
    void setPlaceholderFont(const char* name, int size) override;
    void setPlaceholderFontColor(const Color4B& color) override;
    void setInputMode(int mode) override;
    void setInputFlag(int flag) override;
    void setMaxLength(int length) override;
    int getMaxLength() override { return _maxLength; }
    void setTextHorizontalAlignment(TextHAlignment alignment) override;
    void setReturnType(int type) override;
    void setText(const char* text) override;
    // The pointer goes stale when _text changes. A platform editor may override this to read its
    // control directly, as the iOS one does.
    const char* getText() override { return _text.c_str(); }
    void setPlaceHolder(const char* text) override;
    const char* getPlaceHolder() const override { return _placeHolder.c_str(); }
    const char* getFontName() const override { return _fontName.c_str(); }
    int getFontSize() const override { return _fontSize; }
    const Color4B& getFontColor() const override { return _colText; }
    const char* getPlaceholderFontName() const override { return _placeholderFontName.c_str(); }
    int getPlaceholderFontSize() const override { return _placeholderFontSize; }
    const Color4B& getPlaceholderFontColor() const override { return _colPlaceHolder; }
    int getInputMode() const override { return _editBoxInputMode; }
    int getInputFlag() const override { return _editBoxInputFlag; }
    int getReturnType() const override { return _keyboardReturnType; }
    TextHAlignment getTextHorizontalAlignment() const override { return _alignment; }
    void doAnimationWhenKeyboardMove(float, float) override {}
    void openKeyboard() override;
    void closeKeyboard() override;
    // Nothing to do for position or anchor: the labels are children of the box and move with it,
    // and draw updates the native frame.
    void setPosition(const Vec2&) override {}
    void setVisible(bool visible) override;
    void setContentSize(const Size& size) override;
    void setAnchorPoint(const Vec2&) override {}
    void updatePosition(float) override {}
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void onEnter() override;

    virtual void refreshIdleLabels();
    virtual void finishEditing(const std::string& text);

    // Called by the platform editor.
    void notifyEditingBegan();
    void notifyEditingChanged(const std::string& text);
    void notifyEditingEnded(const std::string& text, int endAction);

    Label* getTextLabel() const { return _label; }
    Label* getPlaceholderLabel() const { return _labelPlaceHolder; }
    // True from openKeyboard until the session is finished or closed. It governs label visibility
    // and is separate from isEditing, which the platform editor answers.
    bool isEditingFlag() const { return _editingMode; }

protected:
    // Called from initWithSize, not from the constructor, where a virtual call could not reach the
    // subclass.
    virtual void nativeCreate(const Rect& frame) = 0;
    virtual void nativeSetFont(const char* name, int size) = 0;
    virtual void nativeSetFontColor(const Color4B& color) = 0;
    virtual void nativeSetPlaceholderFont(const char* name, int size) = 0;
    virtual void nativeSetPlaceholderFontColor(const Color4B& color) = 0;
    virtual void nativeSetInputMode(int mode) = 0;
    virtual void nativeSetInputFlag(int flag) = 0;
    virtual void nativeSetReturnType(int type) = 0;
    virtual void nativeSetTextAlignment(TextHAlignment alignment) = 0;
    virtual void nativeSetText(const char* text) = 0;
    virtual void nativeSetPlaceHolder(const char* text) = 0;
    virtual void nativeSetVisible(bool visible) = 0;
    virtual void nativeUpdateFrame(const Rect& rect) = 0;
    // The caller copies the result at once, so the pointer need not outlive the next call.
    virtual const char* nativeDefaultFontName() = 0;
    virtual void nativeOpenKeyboard() = 0;
    virtual void nativeCloseKeyboard() = 0;
    // Optional, because an editor can read getMaxLength when the text changes instead of storing
    // the limit again.
    virtual void nativeSetMaxLength(int) {}

    void createIdleLabels(const Size& size);
    void placeIdleLabels(const Size& area);
    void showIdleText(const std::string& text);
    void sendScriptEvent(const char* name);

    // The box holds the labels as children too; these references keep them valid here on their own
    // account.
    RefPtr<Label> _label;
    RefPtr<Label> _labelPlaceHolder;
    // 0 selects the multi-line layout, any other value the single-line one.
    int _editBoxInputMode = 6;
    // 0 masks the idle text with bullets.
    int _editBoxInputFlag = 4;
    int _keyboardReturnType = 0;
    TextHAlignment _alignment = TextHAlignment::LEFT;
    std::string _text;
    std::string _placeHolder;
    std::string _fontName;
    std::string _placeholderFontName;
    // -1 until setFont stores a size.
    int _fontSize = -1;
    int _placeholderFontSize = -1;
    Color4B _colText{255, 255, 255, 255};
    Color4B _colPlaceHolder{166, 166, 166, 255};
    // The iOS editor takes a negative value as no limit.
    int _maxLength = -1;
    Size _labelArea;
    bool _editingMode = false;
};

}  // namespace ui
}  // namespace cairn
