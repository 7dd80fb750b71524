/*
 * Wraps a Label in a widget. Setters pass their value to the label, and those that can change its
 * measured size go through updateContentSizeWithTextureSize, which adapts the widget's size and
 * marks a refit. The scaling itself waits until adaptRenderers finds that mark, so several setters
 * in a row share one fitting pass. The font name, size and kind are also kept in the widget, since
 * switching fonts and cloning need them. The label comes from initRenderer; until it exists,
 * setters do nothing and getters give a default.
 */
#include "ui/Text.h"

#include <new>

#include "base/MathBase.h"
#include "files/FileUtils.h"
#include "scene2d/Sprite.h"

namespace cairn {
namespace ui {

namespace text {

const int kLabelZ = -1;

// Turns float channels into bytes: 1.0 gives 255 and 0 gives 0. The label reports shadow and
// effect colours as floats while this widget's interface takes bytes, so the getters and the clone
// code convert here. Channels must lie within 0 to 1, because the byte cast keeps just the low
// eight bits.
Color4B toColor4B(const Color4F& c) {
    auto channel = [](float v) { return static_cast<uint8_t>(saturatingInt(v * 255.0)); };
    return Color4B(channel(c.r), channel(c.g), channel(c.b), channel(c.a));
}

}  // namespace text

Text::Text() {
    declareDrawnRect<Text>(DrawnRect::NOTHING);
    // Marked from the start, so that the first adaptRenderers scales and places the label even
    // when no setter has run.
    markRefit(REFIT_LABEL);
}

Text* Text::create() {
    // The nothrow form gives null when memory runs out, which is why the pointer is tested before
    // init is called on it.
    auto* t = new (std::nothrow) Text();
    if (t && t->init()) {
        t->autorelease();
        return t;
    }
    if (t) t->release();
    return nullptr;
}

Text* Text::create(const std::string& textContent, const std::string& fontName, float fontSize) {
    auto* t = new (std::nothrow) Text();
    if (t && t->init(textContent, fontName, fontSize)) {
        t->autorelease();
        return t;
    }
    if (t) t->release();
    return nullptr;
}

Ref* Text::createInstance() { return create(); }

bool Text::init() { return Widget::init(); }

bool Text::init(const std::string& textContent, const std::string& fontName, float fontSize) {
    // Has to come first: the setters below return without effect while there is no label.
    if (!Widget::init()) return false;
    // setFontName builds a TrueType configuration with the current _fontSize, 10 on a new widget;
    // setFontSize then replaces it. With a fontSize of 24 the label goes from 10 to 24, and the
    // string is laid out last, in the final font.
    setFontName(fontName);
    setFontSize(fontSize);
    setString(textContent);
    return true;
}

void Text::initRenderer() {
    _labelRenderer = Label::create();
    addProtectedChild(_labelRenderer, text::kLabelZ, -1);
}

void Text::updateContentSizeWithTextureSize() {
    if (!_labelRenderer) return;
    fitContentSizeToRenderer(_labelRenderer->getContentSize());
    // Marked even if the widget's own size stays the same, because a label with a new natural size
    // needs a new scale to fill it.
    markRefit(REFIT_LABEL);
}

// ---- text and font --------------------------------------------------------------

void Text::setString(const std::string& text) {
    if (!_labelRenderer) return;
    // Setting the same text again costs neither a new layout nor a refit.
    if (text == _labelRenderer->getString()) return;
    _labelRenderer->setString(text);
    updateContentSizeWithTextureSize();
}

const std::string& Text::getString() const {
    // Static, so the returned reference stays valid after the call.
    static const std::string empty;
    return _labelRenderer ? _labelRenderer->getString() : empty;
}

int Text::getStringLength() const {
    if (!_labelRenderer) return 0;
    return _labelRenderer->getStringLength();
}

void Text::setFontName(const std::string& name) {
    if (!_labelRenderer) return;
    if (!FileUtils::getInstance()->isFileExist(name)) {
        _labelRenderer->setSystemFontName(name);
        // _type still tells the former font kind here, so this test must stay ahead of the
        // assignment below. Only a change from TrueType to a system font asks for the refresh.
        if (_type == Type::TTF) _labelRenderer->requestSystemFontRefresh();
        _type = Type::SYSTEM;
    } else {
        // Starts from the label's present configuration to keep its other settings. The size comes
        // from _fontSize, because a size set while a system font was active went to the system
        // font setting alone: setFontSize(24) followed by a font file still gives 24.
        TTFConfig config = _labelRenderer->getTTFConfig();
        config.fontFilePath = name;
        config.fontSize = _fontSize;
        _labelRenderer->setTTFConfig(config);
        _type = Type::TTF;
    }
    _fontName = name;
    updateContentSizeWithTextureSize();
}

void Text::setFontSize(float size) {
    if (!_labelRenderer) return;
    // Each font kind has its own size setting in the label, so _type picks the one now in use.
    if (_type == Type::SYSTEM) {
        _labelRenderer->setSystemFontSize(size);
    } else {
        TTFConfig config = _labelRenderer->getTTFConfig();
        config.fontSize = size;
        _labelRenderer->setTTFConfig(config);
    }
    _fontSize = size;
    updateContentSizeWithTextureSize();
}

void Text::setTextAreaSize(const Size& size) {
    if (!_labelRenderer) return;
    _labelRenderer->setDimensions(size.width, size.height);
    // While _ignoreSize is on the widget follows the label, so the custom size is left as it was.
    if (!_ignoreSize) _customSize = size;
    updateContentSizeWithTextureSize();
}

const Size& Text::getTextAreaSize() const { return _labelRenderer ? _labelRenderer->getDimensions() : Size::ZERO; }

void Text::setTextHorizontalAlignment(TextHAlignment alignment) {
    if (!_labelRenderer) return;
    _labelRenderer->setHorizontalAlignment(alignment);
}

TextHAlignment Text::getTextHorizontalAlignment() const {
    if (!_labelRenderer) return {};
    return _labelRenderer->getHorizontalAlignment();
}

void Text::setTextVerticalAlignment(TextVAlignment alignment) {
    if (!_labelRenderer) return;
    _labelRenderer->setVerticalAlignment(alignment);
}

TextVAlignment Text::getTextVerticalAlignment() const {
    if (!_labelRenderer) return {};
    return _labelRenderer->getVerticalAlignment();
}

void Text::setTextColor(const Color4B& color) {
    if (!_labelRenderer) return;
    _labelRenderer->setTextColor(color);
}

const Color4B& Text::getTextColor() const { return _labelRenderer ? _labelRenderer->getTextColor() : Color4B::WHITE; }

// ---- effects --------------------------------------------------------------------

void Text::enableShadow(const Color4B& shadowColor, const Size& offset, int blurRadius) {
    if (!_labelRenderer) return;
    _labelRenderer->enableShadow(shadowColor, offset, blurRadius);
}

void Text::enableOutline(const Color4B& outlineColor, int outlineSize) {
    if (!_labelRenderer) return;
    _labelRenderer->enableOutline(outlineColor, outlineSize);
    // The outline takes part in the label's measured size, so the widget must measure again;
    // enableShadow has no such step.
    updateContentSizeWithTextureSize();
}

void Text::enableGlow(const Color4B& glowColor) {
    if (!_labelRenderer) return;
    if (_type == Type::TTF) _labelRenderer->enableGlow(glowColor);
}

void Text::disableEffect() {
    if (!_labelRenderer) return;
    _labelRenderer->disableEffect();
    updateContentSizeWithTextureSize();
}

void Text::disableEffect(LabelEffect effect) {
    if (!_labelRenderer) return;
    _labelRenderer->disableEffect(effect);
    // The counterpart of enableOutline: of the single effects, only removing the outline leads to
    // a new measurement.
    if (effect == LabelEffect::OUTLINE) updateContentSizeWithTextureSize();
}

bool Text::isShadowEnabled() const {
    if (!_labelRenderer) return false;
    return _labelRenderer->isShadowEnabled();
}

Size Text::getShadowOffset() const {
    if (!_labelRenderer) return {};
    return _labelRenderer->getShadowOffset();
}

float Text::getShadowBlurRadius() const {
    if (!_labelRenderer) return 0;
    return _labelRenderer->getShadowBlurRadius();
}

Color4B Text::getShadowColor() const {
    if (!_labelRenderer) return {};
    return text::toColor4B(_labelRenderer->getShadowColor());
}

int Text::getOutlineSize() const {
    if (!_labelRenderer) return 0;
    return saturatingInt(_labelRenderer->getOutlineSize());
}

LabelEffect Text::getLabelEffectType() const {
    if (!_labelRenderer) return {};
    return _labelRenderer->getLabelEffectType();
}

Color4B Text::getEffectColor() const {
    if (!_labelRenderer) return {};
    return text::toColor4B(_labelRenderer->getEffectColor());
}

void Text::setWidth(int width) {
    if (!_labelRenderer) return;
    // Read before setDimensions replaces it, since the line estimate below needs the old width.
    const int oldWidth = saturatingInt(_labelRenderer->getWidth());
    _labelRenderer->setDimensions(static_cast<float>(width), _labelRenderer->getHeight());
    // An estimate by integer division, with one line added for the remainder: going from 200 to 60
    // gives 200 / 60 = 3, plus 1, so 4 lines. A width that stays equal or grows leaves the line
    // count alone.
    if (width < oldWidth) _labelRenderer->setCurrNumLines(saturatingAdd(saturatingDiv(oldWidth, width), 1));
}

void Text::setVisibleShadow(bool visible) {
    if (!_labelRenderer) return;
    _labelRenderer->setVisibleShadow(visible);
}

// ---- sizes and fitting ----------------------------------------------------------

Size Text::getAutoRenderSize() {
    if (!_labelRenderer) return {};
    if (_ignoreSize) return _labelRenderer->getContentSize();
    // Zero dimensions lift the size limits, so the label can be measured at its natural size. The
    // result is copied before the widget's dimensions are put back, as that changes the label's
    // size again.
    _labelRenderer->setDimensions(0, 0);
    const Size natural = _labelRenderer->getContentSize();
    // A label that resizes its height finds it from the text, so it gets 0 instead of a fixed
    // height.
    const float height = _labelRenderer->getOverflow() == Label::Overflow::RESIZE_HEIGHT ? 0 : _contentSize.height;
    _labelRenderer->setDimensions(_contentSize.width, height);
    return natural;
}

Sprite* Text::getLetter(int index) {
    if (!_labelRenderer) return nullptr;
    return _labelRenderer->getLetter(index);
}

void Text::setBlendFunc(const BlendFunc& blendFunc) {
    if (!_labelRenderer) return;
    _labelRenderer->setBlendFunc(blendFunc);
}

const BlendFunc& Text::getBlendFunc() const {
    static const BlendFunc none = BlendFunc::ALPHA_PREMULTIPLIED;
    return _labelRenderer ? _labelRenderer->getBlendFunc() : none;
}

Node* Text::getVirtualRenderer() { return _labelRenderer; }

Size Text::getVirtualRendererSize() const {
    if (!_labelRenderer) return {};
    return _labelRenderer->getContentSize();
}

void Text::onSizeChanged() {
    Widget::onSizeChanged();
    markRefit(REFIT_LABEL);
}

void Text::adaptRenderers() {
    if (!refitPending(REFIT_LABEL)) return;
    labelScaleChangedWithSize();
    // Cleared after the fitting whichever way it ended, so an empty label is not tried again until
    // something marks a new refit.
    refitDone(REFIT_LABEL);
}

void Text::labelScaleChangedWithSize() {
    if (!_labelRenderer) return;
    if (_ignoreSize) {
        _labelRenderer->setScale(1.0f);
        // These two are the scale at rest. The press handlers start from them, so they must follow
        // each scale set here.
        _normalScaleValueX = _normalScaleValueY = 1.0f;
    } else {
        _labelRenderer->setDimensions(_contentSize.width, _contentSize.height);
        const Size size = _labelRenderer->getContentSize();
        // Guards the divisions below. An empty label takes scale 1, while its position and the
        // stored scale at rest keep their former values.
        if (size.width <= 0 || size.height <= 0) {
            _labelRenderer->setScale(1.0f);
            return;
        }
        // Each axis has its own factor, so proportions may change: a widget of 200 by 50 over a
        // label measuring 100 by 50 gives 2 and 1.
        _normalScaleValueX = _contentSize.width / size.width;
        _normalScaleValueY = _contentSize.height / size.height;
        _labelRenderer->setScaleX(_normalScaleValueX);
        _labelRenderer->setScaleY(_normalScaleValueY);
    }
    _labelRenderer->setPosition(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
}

void Text::onPressStateChangedToNormal() {
    if (!_labelRenderer) return;
    if (!_touchScaleChangeEnabled) return;
    _labelRenderer->setScaleX(_normalScaleValueX);
    _labelRenderer->setScaleY(_normalScaleValueY);
}

void Text::onPressStateChangedToPressed() {
    if (!_labelRenderer) return;
    if (!_touchScaleChangeEnabled) return;
    // Computed from the scale at rest and not from the current one, so repeated presses do not add
    // up. With the default offset a label at 1.0 goes to 1.5, and one at 2.0 to 2.5.
    _labelRenderer->setScaleX(_normalScaleValueX + _onSelectedScaleOffset);
    _labelRenderer->setScaleY(_normalScaleValueY + _onSelectedScaleOffset);
}

// ---- clone ----------------------------------------------------------------------

Widget* Text::createCloneInstance() { return Text::create(); }

void Text::copySpecialProperties(Widget* widget) {
    if (!_labelRenderer) return;
    // A widget of another class gives null here, and nothing is copied.
    auto* model = dynamic_cast<Text*>(widget);
    if (!model || !model->_labelRenderer || !_labelRenderer) return;
    Label* from = model->_labelRenderer;
    // The font goes first: it sets _type, which the glow branch below tests, and the text is then
    // measured in the right font.
    setFontName(model->_fontName);
    setFontSize(model->_fontSize);
    setTextColor(from->getTextColor());
    setString(from->getString());
    setTouchScaleChangeEnabled(model->_touchScaleChangeEnabled);
    _labelRenderer->setHorizontalAlignment(from->getHorizontalAlignment());
    _labelRenderer->setVerticalAlignment(from->getVerticalAlignment());
    setTextAreaSize(from->getDimensions());
    // Comes after the text, font and area setters, since those may change the content size through
    // the label.
    setContentSize(model->getContentSize());
    const LabelEffect effect = from->getLabelEffectType();
    if (effect == LabelEffect::OUTLINE) {
        // Goes straight to the label, past Text::enableOutline, so the size update has to be made
        // by hand afterwards.
        _labelRenderer->enableOutline(text::toColor4B(from->getEffectColor()), saturatingInt(from->getOutlineSize()));
        updateContentSizeWithTextureSize();
    } else if (effect == LabelEffect::GLOW && _type == Type::TTF) {
        _labelRenderer->enableGlow(text::toColor4B(from->getEffectColor()));
    }
    // Tested apart from the effect type, so a shadow is copied along with an outline or a glow.
    if (from->isShadowEnabled())
        _labelRenderer->enableShadow(text::toColor4B(from->getShadowColor()), from->getShadowOffset(),
                                     saturatingInt(from->getShadowBlurRadius()));
}

}  // namespace ui
}  // namespace cairn
