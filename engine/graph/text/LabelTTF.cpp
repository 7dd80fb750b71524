#include "text/LabelTTF.h"

#include <new>

#include "base/StringUtils.h"
#include "base/MathBase.h"

namespace cairn {

CAIRN_DRAWN_RECT_UNKNOWN(LabelTTF, "its visit takes its label's size, which moves it by its anchor");

LabelTTF::LabelTTF() {
    _renderLabel = Label::create();
    _renderLabel->setAnchorPoint(Vec2::ZERO);
    addChild(_renderLabel);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

LabelTTF* LabelTTF::create() {
    auto* label = new (std::nothrow) LabelTTF();
    if (label) label->autorelease();
    return label;
}

LabelTTF* LabelTTF::create(const std::string& string, const std::string& fontName, float fontSize,
                           const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    auto* label = new (std::nothrow) LabelTTF();
    if (!label) return nullptr;
    label->initWithString(string, fontName, fontSize, dimensions, hAlignment, vAlignment);
    label->autorelease();
    return label;
}

LabelTTF* LabelTTF::createWithFontDefinition(const std::string& string, const FontDefinition& textDefinition) {
    auto* label = new (std::nothrow) LabelTTF();
    if (!label) return nullptr;
    label->initWithStringAndTextDefinition(string, textDefinition);
    label->autorelease();
    return label;
}

bool LabelTTF::initWithString(const std::string& string, const std::string& fontName, float fontSize,
                              const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    _renderLabel->setString(string);
    _renderLabel->setSystemFontSize(fontSize);
    _renderLabel->setDimensions(dimensions.width, dimensions.height);
    _renderLabel->setAlignment(hAlignment, vAlignment);
    _renderLabel->setSystemFontName(fontName);
    _contentDirty = true;
    return true;
}

bool LabelTTF::initWithStringAndTextDefinition(const std::string& string, const FontDefinition& textDefinition) {
    _renderLabel->setFontDefinition(textDefinition);
    _renderLabel->setString(string);
    _contentDirty = true;
    return true;
}

void LabelTTF::setTextDefinition(const FontDefinition& theDefinition) {
    _renderLabel->setFontDefinition(theDefinition);
    _contentDirty = true;
}

const FontDefinition& LabelTTF::getTextDefinition() {
    _fontDef = _renderLabel->makeSystemFontDefinition();
    return _fontDef;
}

void LabelTTF::enableShadow(const Size& shadowOffset, float shadowOpacity, float shadowBlur, bool) {
    // Opacity outside [0, 1] (or NaN) would not fit the colour's byte.
    float alpha = shadowOpacity * 255;
    if (!(alpha > 0)) alpha = 0;
    if (alpha > 255) alpha = 255;
    float blur = shadowBlur > 0 ? (shadowBlur < 1e6f ? shadowBlur : 1e6f) : 0;
    _renderLabel->enableShadow(Color4B(0, 0, 0, saturatingCast<uint8_t>(alpha)), shadowOffset, saturatingCast<int>(blur));
    _contentDirty = true;
}

void LabelTTF::disableShadow(bool) {
    _renderLabel->disableEffect();
    _contentDirty = true;
}

void LabelTTF::enableStroke(const Color3B& strokeColor, float strokeSize, bool) {
    float size = strokeSize > -1e6f ? (strokeSize < 1e6f ? strokeSize : 1e6f) : -1e6f;
    _renderLabel->enableOutline(Color4B(strokeColor.r, strokeColor.g, strokeColor.b, 255), saturatingCast<int>(size));
    _contentDirty = true;
}

void LabelTTF::disableStroke(bool) {
    _renderLabel->disableEffect();
    _contentDirty = true;
}

void LabelTTF::setFontFillColor(const Color3B& tintColor, bool) {
    _renderLabel->setTextColor(Color4B(tintColor.r, tintColor.g, tintColor.b, 255));
}

void LabelTTF::setString(const std::string& label) {
    _renderLabel->setString(label);
    _contentDirty = true;
}

const std::string& LabelTTF::getString() const { return _renderLabel->getString(); }

TextHAlignment LabelTTF::getHorizontalAlignment() const { return _renderLabel->getHorizontalAlignment(); }

void LabelTTF::setHorizontalAlignment(TextHAlignment alignment) {
    _renderLabel->setAlignment(alignment, _renderLabel->getVerticalAlignment());
    _contentDirty = true;
}

TextVAlignment LabelTTF::getVerticalAlignment() const { return _renderLabel->getVerticalAlignment(); }

void LabelTTF::setVerticalAlignment(TextVAlignment verticalAlignment) {
    _renderLabel->setAlignment(_renderLabel->getHorizontalAlignment(), verticalAlignment);
    _contentDirty = true;
}

const Size& LabelTTF::getDimensions() const { return _renderLabel->getDimensions(); }

void LabelTTF::setDimensions(const Size& dim) {
    _renderLabel->setDimensions(dim.width, dim.height);
    _contentDirty = true;
}

float LabelTTF::getFontSize() const { return _renderLabel->getSystemFontSize(); }

void LabelTTF::setFontSize(float fontSize) {
    _renderLabel->setSystemFontSize(fontSize);
    _contentDirty = true;
}

const std::string& LabelTTF::getFontName() const { return _renderLabel->getSystemFontName(); }

void LabelTTF::setFontName(const std::string& fontName) {
    _renderLabel->setSystemFontName(fontName);
    _contentDirty = true;
}

void LabelTTF::setBlendFunc(const BlendFunc& blendFunc) { _renderLabel->setBlendFunc(blendFunc); }

const BlendFunc& LabelTTF::getBlendFunc() const { return _renderLabel->getBlendFunc(); }

void LabelTTF::setFlippedX(bool flippedX) { _renderLabel->setScaleX(flippedX ? -1.0f : 1.0f); }

void LabelTTF::setFlippedY(bool flippedY) { _renderLabel->setScaleY(flippedY ? -1.0f : 1.0f); }

void LabelTTF::refreshContentSize() const {
    const_cast<LabelTTF*>(this)->setContentSize(_renderLabel->getContentSize());
}

void LabelTTF::visitTree(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!renderer) return;
    if (_contentDirty) {
        refreshContentSize();
        _contentDirty = false;
    }
    Node::visitTree(renderer, parentTransform, parentFlags);
}

const Size& LabelTTF::getContentSize() const {
    refreshContentSize();
    return Node::getContentSize();
}

Rect LabelTTF::getBoundingBox() const {
    refreshContentSize();
    return Node::getBoundingBox();
}

std::string LabelTTF::getDescription() const {
    return StringUtils::format(
        "<LabelTTF | FontName = %s, FontSize = %f, Label = '%s'>", _renderLabel->getSystemFontName().c_str(),
        static_cast<double>(_renderLabel->getSystemFontSize()), _renderLabel->getString().c_str());
}

}  // namespace cairn
