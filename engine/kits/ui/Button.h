#pragma once
// The push button: one of three nine-slice images (normal, pressed,
// disabled) by the widget's bright state, an optional centred title, and a
// press effect: the pressed image's zoom, or, without a pressed image, a
// dark look (press type 0) or a scale bounce of the whole button (type 1).
// A copy of the normal image behind the button can pulse outwards and
// fade, over and over, to draw the eye (the shake effect).
//
// Renderers are fitted lazily at the next draw. The normal-look latch makes
// the normal and pressed transitions run once per change, so re-applying
// the normal look does not restart the bounce or the pulse.
#include <string>

#include "base/RefPtr.h"
#include "image/FontDefinition.h"
#include "ui/Widget.h"

namespace cairn {

class Label;

namespace ui {

class Scale9Sprite;

class Button : public Widget {
public:
    Button();
    static Button* create();
    static Button* create(const std::string& normalImage, const std::string& selectedImage = "",
                          const std::string& disableImage = "", TextureResType texType = TextureResType::LOCAL);
    static Ref* createInstance();

    std::string getDescription() const override { return "Button"; }
    bool init() override;
    virtual bool init(const std::string& normalImage, const std::string& selectedImage, const std::string& disableImage,
                      TextureResType texType = TextureResType::LOCAL);

    // ---- images
    void loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled,
                      TextureResType texType = TextureResType::LOCAL);
    void loadTextureNormal(const std::string& normal, TextureResType texType = TextureResType::LOCAL);
    void loadTexturePressed(const std::string& selected, TextureResType texType = TextureResType::LOCAL);
    void loadTextureDisabled(const std::string& disabled, TextureResType texType = TextureResType::LOCAL);
    void resetNormalRender();
    void resetPressedRender();
    void resetDisabledRender();
    Scale9Sprite* getRendererNormal() const { return _buttonNormalRenderer; }
    Scale9Sprite* getRendererClicked() const { return _buttonClickedRenderer; }
    Scale9Sprite* getRendererDisabled() const { return _buttonDisabledRenderer; }
    Scale9Sprite* getShakeRenderer() const { return _buttonShakeRenderer; }
    RenderFileInfo getNormalFile() const;
    RenderFileInfo getPressedFile() const;
    RenderFileInfo getDisabledFile() const;
    virtual Size getNormalTextureSize() const { return _normalTextureSize; }
    // Per axis the larger of the title's and the normal image's sizes.
    virtual Size getNormalContentSize() const;

    // ---- nine-slice
    virtual void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    // Insets are clamped to their texture (see Helper::restrictCapInsetRect).
    void setCapInsets(const Rect& capInsets);
    void setCapInsetsNormalRenderer(const Rect& capInsets);
    void setCapInsetsPressedRenderer(const Rect& capInsets);
    void setCapInsetsDisabledRenderer(const Rect& capInsets);
    const Rect& getCapInsetsNormalRenderer() const { return _capInsetsNormal; }
    const Rect& getCapInsetsPressedRenderer() const { return _capInsetsPressed; }
    const Rect& getCapInsetsDisabledRenderer() const { return _capInsetsDisabled; }

    // ---- press feedback
    void setPressedActionEnabled(bool enabled) { _pressedActionEnabled = enabled; }
    bool isPressedActionEnabled() const { return _pressedActionEnabled; }
    void setZoomScale(float scale) { _zoomScale = scale; }
    float getZoomScale() const { return _zoomScale; }
    // 0 dark look while pressed, 1 scale bounce, anything else no effect.
    void setPressType(int type) { _pressType = type; }
    int getPressType() const { return _pressType; }

    // ---- title (made on first use by the setters)
    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    void setTitleColor(const Color3B& color);
    Color3B getTitleColor() const;
    // Truncated to whole points.
    void setTitleFontSize(float size);
    float getTitleFontSize() const { return static_cast<float>(_fontSize); }
    // A missing file is a system font name; a name with ".fnt" in it (any
    // case) a bitmap font; another existing file a TrueType font.
    void setTitleFontName(const std::string& fontName);
    std::string getTitleFontName() const;
    int getTitleFontKind() const { return _type; }
    void setTitleAlignment(TextHAlignment hAlignment);
    void setTitleAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    // The button keeps a reference to the title it shows; a replaced title
    // stays among the protected children. Null is ignored.
    void setTitleLabel(Label* label);
    Label* getTitleLabel() const { return _titleRenderer; }
    Label* getTitleRenderer() const { return _titleRenderer; }

    // ---- shake effect
    void createShakeRenderer();
    void startShakeAction();
    void stopShakeAction();
    void pauseShakeAction();
    void resumeShakeAction();
    bool isShakeActive() const { return _shakeActive; }

    // ---- widget and node
    void setGrey() override;
    void setDark() override;
    void restoreGrey() override;
    void restoreDark() override;
    void onEnter() override;
    void ignoreContentAdaptWithSize(bool ignore) override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;
    const Vec2& getEntryScale() const { return _entryScale; }
    const Vec2& getRestScale() const { return _restScale; }

protected:
    // The renderers it refits (Widget::markRefit); the shake copy goes with
    // the pressed one.
    enum : std::uint16_t {
        REFIT_NORMAL = 1 << 0,
        REFIT_PRESSED = 1 << 1,
        REFIT_DISABLED = 1 << 2,
        REFIT_ALL = REFIT_NORMAL | REFIT_PRESSED | REFIT_DISABLED,
    };

    ~Button() override;

    void onSizeChanged() override;
    void initRenderer() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void adaptRenderers() override;
    void listVisitReads(std::vector<ReadSpan>* spans) const override { addReadSpan(spans, this, sizeof(*this)); }
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    bool playsClickSound() const override { return true; }

    void createTitleRendererIfNeeded();
    void updateContentSize();
    void centreTitle();
    void normalTextureScaleChangedWithSize();
    void pressedTextureScaleChangedWithSize();
    void disabledTextureScaleChangedWithSize();
    void shakeTextureScaleChangedWithSize();
    // Fits a look that keeps the entry scale while sized by the widget.
    void fitScaledLook(Scale9Sprite* r, const Size& textureSize, Vec2& scale);
    // Steps 4 to 6 of a load, shared with the clone.
    void finishNormalLoad(const std::string& file);
    void finishPressedLoad(const std::string& file);
    void finishDisabledLoad(const std::string& file);

    RefPtr<Scale9Sprite> _buttonShakeRenderer;
    RefPtr<Scale9Sprite> _buttonNormalRenderer;
    RefPtr<Scale9Sprite> _buttonClickedRenderer;
    RefPtr<Scale9Sprite> _buttonDisabledRenderer;
    Label* _titleRenderer = nullptr;  // retained
    float _zoomScale = 0.1f;
    bool _prevIgnoreSize = true;
    bool _scale9Enabled = false;
    bool _pressedActionEnabled = false;
    Rect _capInsetsNormal;
    Rect _capInsetsPressed;
    Rect _capInsetsDisabled;
    Size _normalTextureSize;
    Size _pressedTextureSize;
    Size _disabledTextureSize;
    Vec2 _restScale{1.0f, 1.0f};
    Vec2 _pressedTextureScale{1.0f, 1.0f};
    Vec2 _entryScale{1.0f, 1.0f};
    bool _normalTextureLoaded = false;
    bool _pressedTextureLoaded = false;
    bool _disabledTextureLoaded = false;
    bool _shakeActive = false;
    std::string _normalFileName;
    std::string _clickedFileName;
    std::string _disabledFileName;
    TextureResType _normalTexType = TextureResType::LOCAL;
    TextureResType _pressedTexType = TextureResType::LOCAL;
    TextureResType _disabledTexType = TextureResType::LOCAL;
    int _fontSize = 10;
    int _type = 0;  // title font: 0 system, 1 TrueType, 2 bitmap
    std::string _fontName;
    int _pressType = 1;
    bool _normalLook = true;
};

}  // namespace ui
}  // namespace cairn
