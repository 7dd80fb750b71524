#pragma once
// A text input backed by the platform's native text control: a nine-slice
// background drawn by the engine and a platform editor (EditBoxImpl) that
// owns the native control. While idle the text (or placeholder) is shown by
// two engine labels; a tap opens the native control and the keyboard; when
// editing ends the labels show the new text. Scripts hear the editing
// through one handler per box, as common events "began", "changed",
// "ended" and "return". Every box hears the keyboard notices and asks its
// editor to slide the view when the keyboard would cover it.
#include <string>

#include "core/IMEDelegate.h"
#include "image/FontDefinition.h"
#include "ui/Widget.h"
#include "base/RefPtr.h"

namespace cairn {

class Renderer;

namespace ui {

class EditBox;
class Scale9Sprite;

// The platform-neutral interface of the editor behind an edit box.
class EditBoxImpl {
public:
    virtual ~EditBoxImpl() = default;

    virtual bool initWithSize(const Size& size) = 0;
    virtual void setFont(const char* name, int size) = 0;
    virtual void setFontColor(const Color4B& color) = 0;
    virtual void setPlaceholderFont(const char* name, int size) = 0;
    virtual void setPlaceholderFontColor(const Color4B& color) = 0;
    virtual void setInputMode(int mode) = 0;
    virtual void setInputFlag(int flag) = 0;
    virtual void setMaxLength(int length) = 0;
    virtual int getMaxLength() = 0;
    virtual void setTextHorizontalAlignment(TextHAlignment alignment) = 0;
    virtual void setReturnType(int type) = 0;
    virtual bool isEditing() = 0;
    virtual void setText(const char* text) = 0;
    virtual const char* getText() = 0;
    virtual void setPlaceHolder(const char* text) = 0;
    virtual const char* getPlaceHolder() const = 0;
    virtual const char* getFontName() const = 0;
    virtual int getFontSize() const = 0;
    virtual const Color4B& getFontColor() const = 0;
    virtual const char* getPlaceholderFontName() const = 0;
    virtual int getPlaceholderFontSize() const = 0;
    virtual const Color4B& getPlaceholderFontColor() const = 0;
    virtual int getInputMode() const = 0;
    virtual int getInputFlag() const = 0;
    virtual int getReturnType() const = 0;
    virtual TextHAlignment getTextHorizontalAlignment() const = 0;
    virtual void doAnimationWhenKeyboardMove(float duration, float distance) = 0;
    virtual void openKeyboard() = 0;
    virtual void closeKeyboard() = 0;
    virtual void setPosition(const Vec2& pos) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void setContentSize(const Size& size) = 0;
    virtual void setAnchorPoint(const Vec2& anchorPoint) = 0;
    virtual void updatePosition(float dt) = 0;
    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) = 0;
    virtual void onEnter() = 0;

    EditBox* getEditBox() const { return _editBox; }
    // The box is going away before its editor.
    void clearEditBox() { _editBox = nullptr; }

protected:
    explicit EditBoxImpl(EditBox* box) : _editBox(box) {}
    EditBox* _editBox;
};

// The platform's editor for a box (this platform's is EditBoxImplIOS).
EditBoxImpl* __createSystemEditBox(EditBox* editBox);

class EditBox : public Widget, public IMEDelegate {
public:
    enum class KeyboardReturnType { DEFAULT = 0, DONE = 1, SEND = 2, SEARCH = 3, GO = 4, NEXT = 5 };
    enum class InputMode {
        ANY = 0,
        EMAIL_ADDRESS = 1,
        NUMERIC = 2,
        PHONE_NUMBER = 3,
        URL = 4,
        DECIMAL = 5,
        SINGLE_LINE = 6
    };
    enum class InputFlag {
        PASSWORD = 0,
        SENSITIVE = 1,
        INITIAL_CAPS_WORD = 2,
        INITIAL_CAPS_SENTENCE = 3,
        INITIAL_CAPS_ALL_CHARACTERS = 4,
        LOWERCASE_ALL_CHARACTERS = 5
    };

    // Null when the background cannot be made (a missing file or frame, or
    // a null sprite).
    static EditBox* create(const Size& size, const std::string& normalImage,
                           TextureResType texType = TextureResType::LOCAL);
    static EditBox* create(const Size& size, Scale9Sprite* normalSprite);
    // A box has one background whatever its state, so the pressed and
    // disabled sprites a caller hands over are not kept: the box is the one
    // the normal sprite makes.
    static EditBox* create(const Size& size, Scale9Sprite* normalSprite, Scale9Sprite* pressedSprite,
                           Scale9Sprite* disabledSprite = nullptr);

    bool initWithSizeAndBackgroundSprite(const Size& size, const std::string& normalImage,
                                         TextureResType texType = TextureResType::LOCAL);
    bool initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* normalSprite);

    std::string getDescription() const override { return "EditBox"; }

    void setText(const char* text);
    const char* getText() const;
    void setFont(const char* fontName, int fontSize);
    void setFontName(const char* fontName);
    void setFontSize(int fontSize);
    const char* getFontName() const;
    int getFontSize() const;
    void setFontColor(const Color3B& color);
    void setFontColor(const Color4B& color);
    const Color4B& getFontColor() const;
    void setPlaceholderFont(const char* fontName, int fontSize);
    void setPlaceholderFontName(const char* fontName);
    void setPlaceholderFontSize(int fontSize);
    const char* getPlaceholderFontName() const;
    int getPlaceholderFontSize() const;
    void setPlaceholderFontColor(const Color3B& color);
    void setPlaceholderFontColor(const Color4B& color);
    const Color4B& getPlaceholderFontColor() const;
    void setPlaceHolder(const char* text);
    const char* getPlaceHolder() const;
    void setInputMode(InputMode mode);
    InputMode getInputMode() const;
    void setInputFlag(InputFlag flag);
    InputFlag getInputFlag() const;
    void setReturnType(KeyboardReturnType type);
    KeyboardReturnType getReturnType() const;
    void setMaxLength(int length);
    int getMaxLength();
    void setTextHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getTextHorizontalAlignment() const;

    void registerScriptEditBoxHandler(int handler);
    void unregisterScriptEditBoxHandler();
    int getScriptEditBoxHandler() const { return _scriptEditBoxHandler; }

    void touchDownAction(Ref* sender, TouchEventType type);

    void setPosition(const Vec2& pos) override;
    using Widget::setPosition;
    void setVisible(bool visible) override;
    void setContentSize(const Size& size) override;
    void setAnchorPoint(const Vec2& anchorPoint) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void onEnter() override;
    void onExit() override;

    EditBoxImpl* getImpl() const { return _editBoxImpl; }
    Scale9Sprite* getBackground() const { return _backgroundSprite; }
    float getAdjustHeight() const { return _adjustHeight; }

    void keyboardWillShow(KeyboardNotificationInfo& info) override;
    void keyboardDidShow(KeyboardNotificationInfo& info) override;
    void keyboardWillHide(KeyboardNotificationInfo& info) override;
    void keyboardDidHide(KeyboardNotificationInfo& info) override;

protected:
    EditBox() = default;
    ~EditBox() override;

    void adaptRenderers() override;
    void updatePosition(float dt);
    bool initWithSize(const Size& size, Scale9Sprite* background);

    EditBoxImpl* _editBoxImpl = nullptr;
    RefPtr<Scale9Sprite> _backgroundSprite;
    float _adjustHeight = 0.0f;
    int _scriptEditBoxHandler = 0;
};

}  // namespace ui
}  // namespace cairn
