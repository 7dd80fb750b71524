// Label effects: outline, shadow, glow, italics, bold, underline and
// strike-through, and the shader program each one draws with.
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/TextureAtlas.h"
#include "scene2d/DrawNode.h"
#include "scene2d/SpriteBatchNode.h"
#include "text/Label.h"
#include "base/MathBase.h"

namespace cairn {

namespace label_effects {

// Skew handed to setRotationSkewX by enableItalics; disableEffect puts the skew back to 0, so it
// replaces any X skew the node had.
constexpr float kItalicsSkew = 12.0f;
constexpr int kUnderlineZOrder = 100000;

// A definition's float truncated into [low, high]; NaN gives low. The
// definition may come from a script.
int truncated(float value, int low, int high) {
    // Written as a negated greater-than because comparisons with NaN are false: NaN takes this
    // return and never reaches the cast.
    if (!(value > static_cast<float>(low))) return low;
    // Tested before the cast, so only values strictly between the bounds are converted. With
    // bounds 0 and 255, 127.5 becomes 127 and 300 becomes 255.
    if (value >= static_cast<float>(high)) return high;
    return saturatingCast<int>(value);
}

// Null when the label has no batch node yet or its first one has no atlas; only page 0 is looked
// at.
Texture2D* firstPageTexture(const Vector<SpriteBatchNode*>& batchNodes) {
    if (batchNodes.empty()) return nullptr;
    TextureAtlas* atlas = batchNodes.at(0)->getTextureAtlas();
    return atlas ? atlas->getTexture() : nullptr;
}

}  // namespace label_effects

// Picks the program for _currLabelEffect, then looks up the uniform locations in it. A location
// belongs to one program, so they must be fetched again whenever the program changes. Callers set
// the effect and the shadow flag first and then call this.
void Label::updateShaderProgram() {
    Texture2D* texture = label_effects::firstPageTexture(_batchNodes);
    GLProgramState* state = nullptr;
    switch (_currLabelEffect) {
        case LabelEffect::NORMAL:
            // The order decides: a distance field wins over an A8 page, and the shadow flag only
            // matters when neither applies. That is why switching the shadow off has to run this
            // method again.
            if (_useDistanceField)
                state = GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL);
            else if (_useA8Shader)
                state = GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_LABEL_NORMAL);
            else if (_shadowEnabled)
                state = GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR,
                                                                     texture);
            else
                state = GLProgramState::getOrCreateWithGLProgramName(
                    GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, texture);
            // Without a state the label keeps the program it had, and the uniform lookups below go
            // to that one.
            if (state) setGLProgramState(state);
            break;
        case LabelEffect::OUTLINE:
            state = GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_LABEL_OUTLINE);
            if (state) setGLProgramState(state);
            if (getGLProgram()) {
                _uniformEffectColor = getGLProgram()->getUniformLocation("u_effectColor");
                _uniformEffectType = getGLProgram()->getUniformLocation("u_effectType");
            }
            break;
        case LabelEffect::GLOW:
            // The glow program needs a distance field page. Without one the method leaves the
            // program and the cached uniform locations as they were.
            if (!_useDistanceField) return;
            state = GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW);
            if (state) setGLProgramState(state);
            if (getGLProgram()) _uniformEffectColor = getGLProgram()->getUniformLocation("u_effectColor");
            break;
        default:
            return;
    }
    if (getGLProgram()) _uniformTextColor = getGLProgram()->getUniformLocation("u_textColor");
}

// Glow works only on TTF labels with a distance field atlas, so the font configuration is switched
// over first, with its outline size set to 0. The program is chosen last, when effect and colour
// are in place.
void Label::enableGlow(const Color4B& glowColor) {
    if (_currentLabelType != LabelType::TTF) return;
    if (!_fontConfig.distanceFieldEnabled) {
        TTFConfig config = _fontConfig;
        config.outlineSize = 0;
        config.distanceFieldEnabled = true;
        setTTFConfig(config);
        markContentDirty();
    }
    _currLabelEffect = LabelEffect::GLOW;
    _effectColorF = Color4F(glowColor.r / 255.0f, glowColor.g / 255.0f, glowColor.b / 255.0f, glowColor.a / 255.0f);
    updateShaderProgram();
}

void Label::enableOutline(const Color4B& outlineColor, int outlineSize) {
    // A size of 0 or less cannot start an outline, but it passes when one is already active, so
    // that the colour can still be changed.
    if (outlineSize <= 0 && _currLabelEffect != LabelEffect::OUTLINE) return;
    const Color4F color(outlineColor.r / 255.0f, outlineColor.g / 255.0f, outlineColor.b / 255.0f,
                        outlineColor.a / 255.0f);
    if (_currentLabelType == LabelType::TTF) {
        _effectColorF = color;
        // The configuration is applied again only when the size really differs; a mere colour
        // change on a TTF label stops at the assignment above.
        if (outlineSize > 0 && _fontConfig.outlineSize != outlineSize) {
            TTFConfig config = _fontConfig;
            config.outlineSize = outlineSize;
            setTTFConfig(config);
        }
    } else if (_effectColorF != color || _outlineSize != static_cast<float>(outlineSize)) {
        _effectColorF = color;
        _currLabelEffect = LabelEffect::OUTLINE;
        markContentDirty();
    }
    // Stored last, because the branch above compares the old size with the new one to see whether
    // anything changed.
    _outlineSize = static_cast<float>(outlineSize);
}

void Label::enableShadow(const Color4B& shadowColor, const Size& offset, int /*blurRadius*/) {
    _shadowEnabled = true;
    noteDrawnBoundsChange();
    _shadowDirty = true;
    _shadowOffset = offset;
    _shadowColor3B = Color3B(shadowColor.r, shadowColor.g, shadowColor.b);
    _shadowOpacity = shadowColor.a;

    // The shadow sprite is touched here only if the system font text is already rendered and up to
    // date. Otherwise the call just records the settings and sets _shadowDirty.
    if (!_systemFontDirty && !_contentDirty && _textSprite) {
        const FontDefinition fontDef = makeSystemFontDefinition();
        if (_shadowNode) {
            // _shadowColor4F still holds the colour of the previous call here, which is why it is
            // assigned only after this block. A new colour needs a new sprite, while a new offset
            // only moves the existing one.
            if (shadowColor != _shadowColor4F) {
                CC_SAFE_RELEASE_NULL(_shadowNode);
                createShadowSpriteForSystemFont(fontDef);
            } else {
                _shadowNode->setPosition(_shadowOffset);
            }
        } else {
            createShadowSpriteForSystemFont(fontDef);
        }
    }

    _shadowColor4F =
        Color4F(shadowColor.r / 255.0f, shadowColor.g / 255.0f, shadowColor.b / 255.0f, shadowColor.a / 255.0f);

    // These two types draw with the plain texture program that updateShaderProgram also picks for
    // a shadowed label in its last shadow case.
    if (_currentLabelType == LabelType::BMFONT || _currentLabelType == LabelType::CHARMAP) {
        GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName(
            GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, label_effects::firstPageTexture(_batchNodes));
        if (state) setGLProgramState(state);
    }
}

void Label::enableItalics() { setRotationSkewX(label_effects::kItalicsSkew); }

void Label::enableBold() {
    // Keeps a second call from adding the kerning again: 2 becomes 3 once, not 4.
    if (_boldEnabled) return;
    // Bold is the text drawn twice, the second copy 0.9 points to the right.
    enableShadow(Color4B::WHITE, Size(0.9f, 0), 0);
    // One extra unit of kerning makes room for the shifted copy; disableEffect takes the same unit
    // away again.
    setAdditionalKerning(_additionalKerning + 1);
    _boldEnabled = true;
}

// Only adds the node and marks the content dirty; no line is drawn here. If the node cannot be
// created the label stays unchanged, and a later call tries again.
void Label::enableUnderline() {
    if (_underlineNode) return;
    _underlineNode = DrawNode::create(2.0f);
    if (!_underlineNode) return;
    addChild(_underlineNode, label_effects::kUnderlineZOrder);
    markContentDirty();
}

// Shares _underlineNode with the underline, so it makes sure that node exists before setting its
// own flag.
void Label::enableStrikethrough() {
    if (_strikethroughEnabled) return;
    enableUnderline();
    _strikethroughEnabled = true;
}

void Label::disableEffect() { disableEffect(LabelEffect::ALL); }

void Label::disableEffect(LabelEffect effect) {
    switch (effect) {
        case LabelEffect::NORMAL:
            break;
        case LabelEffect::OUTLINE:
            // Outline and glow share _currLabelEffect, so each is switched off only if it is the
            // one in force; a request for the other changes nothing.
            if (_currLabelEffect == LabelEffect::OUTLINE) {
                if (_currentLabelType == LabelType::TTF) {
                    TTFConfig config = _fontConfig;
                    config.outlineSize = 0;
                    setTTFConfig(config);
                }
                _currLabelEffect = LabelEffect::NORMAL;
                markContentDirty();
            }
            break;
        case LabelEffect::SHADOW:
            if (_shadowEnabled) {
                _shadowEnabled = false;
                CC_SAFE_RELEASE_NULL(_shadowNode);
                // Without a shadow a NORMAL label may need another program, so the choice is made
                // again.
                updateShaderProgram();
            }
            break;
        case LabelEffect::GLOW:
            if (_currLabelEffect == LabelEffect::GLOW) {
                _currLabelEffect = LabelEffect::NORMAL;
                updateShaderProgram();
            }
            break;
        case LabelEffect::ITALICS:
            setRotationSkewX(0);
            break;
        case LabelEffect::BOLD:
            // Undoes the parts of enableBold: the flag, the unit of kerning and the shadow that
            // serves as the second copy.
            if (_boldEnabled) {
                _boldEnabled = false;
                _additionalKerning -= 1;
                disableEffect(LabelEffect::SHADOW);
            }
            break;
        case LabelEffect::UNDERLINE:
            if (_underlineNode) removeChild(_underlineNode, true);
            // Cleared after the removal, since enableUnderline takes a non-null pointer to mean
            // that the node is already there.
            _underlineNode = nullptr;
            break;
        case LabelEffect::STRIKETHROUGH:
            _strikethroughEnabled = false;
            disableEffect(LabelEffect::UNDERLINE);
            break;
        case LabelEffect::ALL:
            // Runs the single cases one after the other. The shadow goes first, so the BOLD case
            // later finds it already off and only has its flag and kerning left to undo.
            disableEffect(LabelEffect::SHADOW);
            disableEffect(LabelEffect::GLOW);
            disableEffect(LabelEffect::OUTLINE);
            disableEffect(LabelEffect::ITALICS);
            disableEffect(LabelEffect::BOLD);
            disableEffect(LabelEffect::UNDERLINE);
            disableEffect(LabelEffect::STRIKETHROUGH);
            break;
    }
}

void Label::setFontDefinition(const FontDefinition& textDefinition) {
    _systemFont = textDefinition._fontName;
    _systemFontSize = static_cast<float>(textDefinition._fontSize);
    _hAlignment = textDefinition._alignment;
    _vAlignment = textDefinition._vertAlignment;
    setDimensions(textDefinition._dimensions.width, textDefinition._dimensions.height);
    const Color4B textColor(textDefinition._fontFillColor, textDefinition._fontAlpha);
    setTextColor(textColor);
    if (textDefinition._stroke._strokeEnabled && textDefinition._stroke._strokeSize > 0) {
        const Color4B outlineColor(textDefinition._stroke._strokeColor, textDefinition._stroke._strokeAlpha);
        // The stroke size is cut to a whole number: 0.5 becomes 0, which enableOutline ignores
        // unless an outline is already active.
        enableOutline(outlineColor, label_effects::truncated(textDefinition._stroke._strokeSize, 0, 1 << 16));
    }
    if (textDefinition._shadow._shadowEnabled) {
        // The opacity is scaled to a byte and clamped before the cast: 0.5 gives 127, and 1.5
        // gives 255 rather than wrapping around.
        const auto alpha =
            static_cast<uint8_t>(label_effects::truncated(255 * textDefinition._shadow._shadowOpacity, 0, 255));
        enableShadow(Color4B(0, 0, 0, alpha), textDefinition._shadow._shadowOffset,
                     label_effects::truncated(textDefinition._shadow._shadowBlur, 0, 1 << 16));
    }
}

}  // namespace cairn
