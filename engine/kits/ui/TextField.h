#pragma once
// A single-line text input drawn by the engine: an IME-driven editable
// label (its renderer, which is also its own delegate) with a placeholder,
// an optional maximum length in characters, an optional password display
// and four input events. The renderer only raises flags when the IME
// attaches, detaches, inserts or deletes; the widget polls them once per
// frame (from onEnter on) and raises the events in the order detach,
// attach, delete, insert. Touching the widget attaches the IME; a touch
// that reaches the widget's listener but misses it detaches.
#include <functional>
#include <string>

#include "text/TextFieldTTF.h"
#include "ui/Widget.h"

namespace cairn {
namespace ui {

class UICCTextField : public TextFieldTTF, public TextFieldDelegate {
public:
    static UICCTextField* create();

    void onEnter() override;
    // Cuts the text to what still fits under the maximum length first.
    void insertText(const char* text, size_t len) override;

    bool onAttachWithIMERequest(TextFieldTTF* sender) override;
    bool onDetachWithIMERequest(TextFieldTTF* sender) override;
    bool onInsertTextRequest(TextFieldTTF* sender, const char* text, size_t nLen) override;
    bool onDeleteBackwardRequest(TextFieldTTF* sender, const char* delText, size_t nLen) override;

    void setMaxLengthEnabled(bool enable) { _maxLengthEnabled = enable; }
    bool isMaxLengthEnabled() const { return _maxLengthEnabled; }
    void setMaxLength(int length) { _maxLength = length; }
    int getMaxLength() const { return _maxLength; }
    // The label shows one password character per character of `text`,
    // capped at the maximum length; the input text is left alone.
    void showPasswordText(const std::string& text);

    bool getAttachWithIME() const { return _attachWithIME; }
    void setAttachWithIME(bool v) { _attachWithIME = v; }
    bool getDetachWithIME() const { return _detachWithIME; }
    void setDetachWithIME(bool v) { _detachWithIME = v; }
    bool getInsertText() const { return _insertText; }
    void setInsertText(bool v) { _insertText = v; }
    bool getDeleteBackward() const { return _deleteBackward; }
    void setDeleteBackward(bool v) { _deleteBackward = v; }

protected:
    UICCTextField() { declareDrawnRect<UICCTextField>(DrawnRect::OWN); }
    // Its own delegate draws nothing in its place (onVisitRequest); another
    // one may draw anything.
    bool visitChangesNothing() const override {
        const TextFieldDelegate* delegate = getDelegate();
        return TextFieldTTF::visitChangesNothing() && (!delegate || delegate == this);
    }

    bool _maxLengthEnabled = false;
    int _maxLength = 0;
    bool _attachWithIME = false;
    bool _detachWithIME = false;
    bool _insertText = false;
    bool _deleteBackward = false;
};

class TextField : public Widget {
public:
    enum class EventType { ATTACH_WITH_IME = 0, DETACH_WITH_IME = 1, INSERT_TEXT = 2, DELETE_BACKWARD = 3 };
    using ccTextFieldCallback = std::function<void(Ref*, EventType)>;

    static TextField* create();
    static TextField* create(const std::string& placeholder, const std::string& fontName, int fontSize);
    static Ref* createInstance();

    std::string getDescription() const override { return "TextField"; }
    void listVisitReads(std::vector<ReadSpan>* spans) const override { addReadSpan(spans, this, sizeof(*this)); }

    void setString(const std::string& text);
    const std::string& getString() const;
    int getStringLength() const;
    void setPlaceHolder(const std::string& value);
    const std::string& getPlaceHolder() const;
    void setPlaceHolderColor(const Color3B& color);
    void setPlaceHolderColor(const Color4B& color);
    const Color4B& getPlaceHolderColor() const;
    void setTextColor(const Color4B& textColor);
    const Color4B& getTextColor() const;

    // A name that is no file is a system font; a file ending in ".fnt"
    // (any case) a bitmap font; any other file a TrueType font.
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return _fontName; }
    void setFontSize(int size);
    int getFontSize() const { return _fontSize; }

    void setMaxLengthEnabled(bool enable);
    bool isMaxLengthEnabled() const;
    void setMaxLength(int length);
    int getMaxLength() const;

    void setPasswordEnabled(bool enable);
    bool isPasswordEnabled() const;
    void setPasswordStyleText(const char* styleText);
    const char* getPasswordStyleText() const;

    void attachWithIME();
    virtual void didNotSelectSelf();
    bool getAttachWithIME() const;
    void setAttachWithIME(bool attach);
    bool getDetachWithIME() const;
    void setDetachWithIME(bool detach);
    bool getInsertText() const;
    void setInsertText(bool insert);
    bool getDeleteBackward() const;
    void setDeleteBackward(bool deleteBackward);
    void addEventListener(const ccTextFieldCallback& callback) { _eventCallback = callback; }

    void setTouchSize(const Size& size) {
        _touchWidth = size.width;
        _touchHeight = size.height;
    }
    Size getTouchSize() const { return Size(_touchWidth, _touchHeight); }
    void setTouchAreaEnabled(bool enable) { _useTouchArea = enable; }
    void setTextAreaSize(const Size& size) { setContentSize(size); }
    virtual Size getAutoRenderSize();
    void setTextHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getTextHorizontalAlignment() const;
    void setTextVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getTextVerticalAlignment() const;

    void setCursorEnabled(bool enabled);
    void setCursorChar(char cursor);
    void setCursorPosition(size_t cursorPosition);
    void setCursorFromPoint(const Vec2& point, const Camera* camera);

    bool hitTest(const Vec2& pt, const Camera* camera, Vec3* p) const override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void update(float dt) override;
    void onEnter() override;
    bool init() override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

    // Public for the scripts' "new", which builds the field without init.
    TextField() {
        declareDrawnRect<TextField>(DrawnRect::NOTHING);
        markRefit(REFIT_RENDERER);
    }

protected:
    // The renderer it refits (Widget::markRefit).
    enum : std::uint16_t {
        REFIT_RENDERER = 1 << 0,
    };

    ~TextField() override = default;

    void initRenderer() override;
    void onSizeChanged() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    void raise(EventType type);
    void rendererChanged();

    // A protected child, retained: generic child removal must not free it.
    RefPtr<UICCTextField> _textFieldRenderer;
    float _touchWidth = 0;
    float _touchHeight = 0;
    bool _useTouchArea = false;
    ccTextFieldCallback _eventCallback;
    std::string _fontName = "Thonburi";
    int _fontSize = 10;
    int _fontType = 0;  // 0 system, 1 TrueType file, 2 bitmap font
};

}  // namespace ui
}  // namespace cairn
