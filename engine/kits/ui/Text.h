#pragma once
// The label widget: a Label that takes part in layouts, touches and
// cloning. A font name that is an existing file is a TrueType font, any
// other name a system font. With content-size adaptation off the label is
// scaled to fill the widget; the touch-scale option enlarges it while
// pressed.
#include <string>

#include "core/Protocols.h"
#include "image/FontDefinition.h"
#include "text/Label.h"
#include "ui/Widget.h"
#include "base/RefPtr.h"

namespace cairn {

class Sprite;

namespace ui {

class Text : public Widget, public BlendProtocol {
public:
    enum class Type { SYSTEM = 0, TTF = 1 };

    Text();
    static Text* create();
    static Text* create(const std::string& textContent, const std::string& fontName, float fontSize);
    static Ref* createInstance();

    std::string getDescription() const override { return "Label"; }
    bool init() override;
    void listVisitReads(std::vector<ReadSpan>* spans) const override { addReadSpan(spans, this, sizeof(*this)); }

    virtual bool init(const std::string& textContent, const std::string& fontName, float fontSize);

    void setString(const std::string& text);
    const std::string& getString() const;
    // Characters, not bytes.
    int getStringLength() const;

    void setFontSize(float size);
    float getFontSize() const { return _fontSize; }
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return _fontName; }
    Type getType() const { return _type; }

    void setTouchScaleChangeEnabled(bool enabled) { _touchScaleChangeEnabled = enabled; }
    bool isTouchScaleChangeEnabled() const { return _touchScaleChangeEnabled; }

    void setTextAreaSize(const Size& size);
    const Size& getTextAreaSize() const;
    void setTextHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getTextHorizontalAlignment() const;
    void setTextVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getTextVerticalAlignment() const;
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const;

    // ---- effects
    void enableShadow(const Color4B& shadowColor = Color4B(0, 0, 0, 255), const Size& offset = Size(2, -2),
                      int blurRadius = 0);
    void enableOutline(const Color4B& outlineColor, int outlineSize = 1);
    // TrueType fonts only; a system font ignores it.
    void enableGlow(const Color4B& glowColor);
    void disableEffect();
    void disableEffect(LabelEffect effect);
    bool isShadowEnabled() const;
    Size getShadowOffset() const;
    float getShadowBlurRadius() const;
    Color4B getShadowColor() const;
    int getOutlineSize() const;
    LabelEffect getLabelEffectType() const;
    Color4B getEffectColor() const;

    // Narrows the label's line width and, when it shrinks, gives the label
    // the line count it will need for underlines and strike-through.
    void setWidth(int width);
    // False marks the automatic outline and shadow as done, true asks for
    // them again at the next content update.
    void setVisibleShadow(bool visible);

    virtual Size getAutoRenderSize();
    virtual Sprite* getLetter(int index);
    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override;

    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;
    Label* getLabelRenderer() const { return _labelRenderer; }

protected:
    // The renderer it refits (Widget::markRefit).
    enum : std::uint16_t {
        REFIT_LABEL = 1 << 0,
    };

    ~Text() override = default;

    void initRenderer() override;
    void onSizeChanged() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override {}
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    void labelScaleChangedWithSize();
    void updateContentSizeWithTextureSize();

    bool _touchScaleChangeEnabled = false;
    float _normalScaleValueX = 1.0f;
    float _normalScaleValueY = 1.0f;
    std::string _fontName = "Thonburi";
    float _fontSize = 10.0f;
    float _onSelectedScaleOffset = 0.5f;
    RefPtr<Label> _labelRenderer;
    Type _type = Type::SYSTEM;
};

}  // namespace ui
}  // namespace cairn
