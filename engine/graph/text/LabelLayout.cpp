// Label text layout: tokens, line breaks, alignment, the quads of the page
// batches with clipping, and the overflow modes with the shrink loop.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "base/StringUtils.h"
#include "core/Director.h"
#include "renderer/TextureAtlas.h"
#include "scene2d/SpriteBatchNode.h"
#include "text/FontFNT.h"
#include "text/Label.h"

namespace cairn {

namespace label_layout {

inline float contentScale() { return Director::getInstance()->getContentScaleFactor(); }

}  // namespace label_layout

bool Label::lookupLetter(char32_t c, FontLetterDefinition& def) const {
    // A no-break space takes the space's glyph and advance.
    const char32_t key = c == 0x00A0 ? U' ' : c;
    return _fontAtlas && _fontAtlas->getLetterDefinitionForChar(key, def);
}

int Label::firstCharLength(const std::u32string& /*text*/, int /*startIndex*/, int /*textLen*/) const { return 1; }

int Label::firstWordLength(const std::u32string& text, int startIndex, int textLen) const {
    const float csf = label_layout::contentScale();
    int len = 0;
    int nextLetterX = 0;
    FontLetterDefinition letterDef;
    for (int index = startIndex; index < textLen; ++index) {
        const char32_t character = text[static_cast<size_t>(index)];
        if (character == U'\n') break;
        if (!StringUtils::isUnicodeNonBreaking(character) &&
            (StringUtils::isUnicodeSpace(character) || StringUtils::isCJKUnicode(character)))
            break;
        if (!lookupLetter(character, letterDef)) break;
        if (_maxLineWidth > 0.f) {
            const float letterX = (static_cast<float>(nextLetterX) + letterDef.offsetX * _bmfontScale) / csf;
            if (letterX + letterDef.width * _bmfontScale > _maxLineWidth) break;
        }
        nextLetterX = static_cast<int>(static_cast<float>(nextLetterX) +
                                       static_cast<float>(letterDef.xAdvance) * _bmfontScale + _additionalKerning);
        ++len;
    }
    if (len == 0 && textLen) len = 1;
    return len;
}

void Label::recordLetterInfo(const Vec2& point, char32_t utf32Char, int letterIndex, int lineIndex) {
    if (static_cast<size_t>(letterIndex) >= _lettersInfo.size())
        _lettersInfo.resize(static_cast<size_t>(letterIndex) + 1);
    LetterInfo& info = _lettersInfo[static_cast<size_t>(letterIndex)];
    info.lineIndex = lineIndex;
    info.utf32Char = utf32Char;
    auto it = _fontAtlas->_letterDefinitions.find(utf32Char);
    info.valid = it != _fontAtlas->_letterDefinitions.end() && it->second.validDefinition;
    info.positionX = point.x;
    info.positionY = point.y;
    info.atlasIndex = -1;
}

void Label::recordPlaceholderInfo(int letterIndex, char32_t utf32Char) {
    if (static_cast<size_t>(letterIndex) >= _lettersInfo.size())
        _lettersInfo.resize(static_cast<size_t>(letterIndex) + 1);
    LetterInfo& info = _lettersInfo[static_cast<size_t>(letterIndex)];
    info.utf32Char = utf32Char;
    info.valid = false;
    // A quad index left from an earlier text would let a letter sprite
    // write over another letter's quad.
    info.atlasIndex = -1;
}

float Label::updateBMFontScale() {
    _bmfontScale = 1.0f;
    if (_currentLabelType == LabelType::BMFONT && _fontAtlas) {
        auto* fnt = dynamic_cast<FontFNT*>(_fontAtlas->getFont());
        const int fileSize = fnt ? fnt->getFileFontSize() : 0;
        // A descriptor without a size (or a negative one) keeps the page's
        // own scale.
        if (fileSize > 0) _bmfontScale = _bmFontSize * label_layout::contentScale() / static_cast<float>(fileSize);
    }
    return _bmfontScale;
}

bool Label::layoutLines(TokenLength tokenLength) {
    const int textLen = getStringLength();
    const float csf = label_layout::contentScale();
    const float lineSpacing = _lineSpacing * csf;
    int lineIndex = 0;
    float nextTokenX = 0.f;
    float nextTokenY = 0.f;
    float longestLine = 0.f;
    float letterRight = 0.f;
    float highestY = 0.f;
    float lowestY = 0.f;
    bool nextChangeSize = true;
    FontLetterDefinition letterDef;
    Vec2 letterPosition;

    // Every layout starts its lines afresh, also the ones of the shrink
    // loop: its clamp test reads the widths of the current size.
    _linesWidth.clear();
    updateBMFontScale();
    const float lineAdvance = _lineHeight * _bmfontScale + lineSpacing;

    for (int index = 0; index < textLen;) {
        char32_t character = _utf32Text[static_cast<size_t>(index)];
        if (character == U'\n') {
            _linesWidth.push_back(letterRight);
            letterRight = 0.f;
            lineIndex++;
            nextTokenX = 0.f;
            nextTokenY -= lineAdvance;
            recordPlaceholderInfo(index, character);
            index++;
            continue;
        }

        const int tokenLen = (this->*tokenLength)(_utf32Text, index, textLen);
        float tokenHighestY = highestY;
        float tokenLowestY = lowestY;
        float tokenRight = letterRight;
        float nextLetterX = nextTokenX;
        bool newLine = false;
        for (int tmp = 0; tmp < tokenLen; ++tmp) {
            const int letterIndex = index + tmp;
            character = _utf32Text[static_cast<size_t>(letterIndex)];
            if (character == U'\r') {
                recordPlaceholderInfo(letterIndex, character);
                continue;
            }
            // The next character does not advance the pen: the text
            // field's cursor sits on top of its neighbour.
            if (character == U'\b') {
                nextChangeSize = false;
                recordPlaceholderInfo(letterIndex, character);
                continue;
            }
            if (!lookupLetter(character, letterDef)) {
                recordPlaceholderInfo(letterIndex, character);
                continue;
            }

            const float letterX = (nextLetterX + letterDef.offsetX * _bmfontScale) / csf;
            if (_enableWrap && _maxLineWidth > 0.f && nextTokenX > 0.f &&
                letterX + letterDef.width * _bmfontScale > _maxLineWidth && !StringUtils::isUnicodeSpace(character) &&
                nextChangeSize) {
                _linesWidth.push_back(letterRight);
                letterRight = 0.f;
                lineIndex++;
                nextTokenX = 0.f;
                nextTokenY -= lineAdvance;
                newLine = true;
                break;
            }
            letterPosition.x = letterX;
            letterPosition.y = (nextTokenY - letterDef.offsetY * _bmfontScale) / csf;
            recordLetterInfo(letterPosition, character, letterIndex, lineIndex);

            if (nextChangeSize) {
                if (_horizontalKernings && letterIndex < textLen - 1 && letterIndex + 1 < _horizontalKerningsCount)
                    nextLetterX += static_cast<float>(_horizontalKernings[letterIndex + 1]);
                nextLetterX += static_cast<float>(letterDef.xAdvance) * _bmfontScale + _additionalKerning;
                if (!(tokenLen == 1 && StringUtils::isUnicodeSpace(character))) tokenRight = nextLetterX / csf;
            }
            nextChangeSize = true;
            tokenHighestY = std::max(tokenHighestY, letterPosition.y);
            tokenLowestY = std::min(tokenLowestY, letterPosition.y - letterDef.height * _bmfontScale);
        }
        if (newLine) continue;

        nextTokenX = nextLetterX;
        letterRight = tokenRight;
        highestY = std::max(highestY, tokenHighestY);
        lowestY = std::min(lowestY, tokenLowestY);
        longestLine = std::max(longestLine, letterRight);
        index += tokenLen;
    }

    _linesWidth.push_back(letterRight);
    _numberOfLines = lineIndex + 1;
    _textDesiredHeight = static_cast<float>(_numberOfLines) * _lineHeight * _bmfontScale / csf;
    if (_numberOfLines > 1) _textDesiredHeight += static_cast<float>(_numberOfLines - 1) * _lineSpacing;

    Size contentSize(_labelWidth, _labelHeight);
    if (_labelWidth <= 0.f) contentSize.width = longestLine;
    if (_labelHeight <= 0.f) contentSize.height = _textDesiredHeight;
    setContentSize(contentSize);

    _tailoredTopY = contentSize.height;
    _tailoredBottomY = 0.f;
    if (highestY > 0.f) _tailoredTopY = contentSize.height + highestY;
    if (lowestY < -_textDesiredHeight) _tailoredBottomY = _textDesiredHeight + lowestY;
    return true;
}

void Label::computeAlignmentOffset() {
    _linesOffsetX.clear();
    const float width = _contentSize.width;
    switch (_hAlignment) {
        case TextHAlignment::LEFT:
            _linesOffsetX.assign(static_cast<size_t>(std::max(_numberOfLines, 0)), 0.f);
            break;
        case TextHAlignment::CENTER:
            for (float lineWidth : _linesWidth) _linesOffsetX.push_back((width - lineWidth) / 2.f);
            break;
        case TextHAlignment::RIGHT:
            for (float lineWidth : _linesWidth) _linesOffsetX.push_back(width - lineWidth);
            break;
    }
    switch (_vAlignment) {
        case TextVAlignment::TOP:
            _letterOffsetY = _contentSize.height;
            break;
        case TextVAlignment::CENTER:
            _letterOffsetY = (_contentSize.height + _textDesiredHeight) / 2.f;
            break;
        case TextVAlignment::BOTTOM:
            _letterOffsetY = _textDesiredHeight;
            break;
    }
}

bool Label::isHorizontalClamped(float letterPositionX, int lineIndex) const {
    const float wordWidth =
        static_cast<size_t>(lineIndex) < _linesWidth.size() ? _linesWidth[static_cast<size_t>(lineIndex)] : 0.f;
    const bool letterOverClamp = letterPositionX > _contentSize.width || letterPositionX < 0;
    if (!_enableWrap) return letterOverClamp;
    return wordWidth > _contentSize.width && letterOverClamp;
}

bool Label::updateQuads() {
    for (SpriteBatchNode* batchNode : _batchNodes)
        if (batchNode->getTextureAtlas()) batchNode->getTextureAtlas()->removeAllQuads();
    if (!_reusedLetter) return true;

    for (int ctr = 0; ctr < _lengthOfString && static_cast<size_t>(ctr) < _lettersInfo.size(); ++ctr) {
        LetterInfo& info = _lettersInfo[static_cast<size_t>(ctr)];
        if (!info.valid) continue;
        auto defIt = _fontAtlas->_letterDefinitions.find(info.utf32Char);
        if (defIt == _fontAtlas->_letterDefinitions.end()) continue;
        const FontLetterDefinition& letterDef = defIt->second;
        if (letterDef.textureID < 0 || letterDef.textureID >= static_cast<int>(_batchNodes.size())) continue;

        _reusedRect.size.height = letterDef.height;
        _reusedRect.size.width = letterDef.width;
        _reusedRect.origin.x = letterDef.U;
        _reusedRect.origin.y = letterDef.V;

        float py = info.positionY + _letterOffsetY;
        if (_labelHeight > 0.f) {
            if (py > _tailoredTopY) {
                const float clipTop = py - _tailoredTopY;
                _reusedRect.origin.y += clipTop;
                _reusedRect.size.height -= clipTop;
                py -= clipTop;
            }
            if (py - letterDef.height * _bmfontScale < _tailoredBottomY)
                _reusedRect.size.height = (py < _tailoredBottomY) ? 0.f : (py - _tailoredBottomY);
        }

        const int lineIndex = info.lineIndex;
        const float offsetX =
            static_cast<size_t>(lineIndex) < _linesOffsetX.size() ? _linesOffsetX[static_cast<size_t>(lineIndex)] : 0.f;
        const float px = info.positionX + letterDef.width / 2 * _bmfontScale + offsetX;
        if (_labelWidth > 0.f && isHorizontalClamped(px, lineIndex)) {
            if (_overflow == Overflow::CLAMP) {
                _reusedRect.size.width = 0;
            } else if (_overflow == Overflow::SHRINK) {
                if (_contentSize.width > letterDef.width) return false;
                _reusedRect.size.width = 0;
            }
        }

        if (_reusedRect.size.height > 0.f && _reusedRect.size.width > 0.f) {
            _reusedLetter->setTextureRect(_reusedRect, false, _reusedRect.size);
            _reusedLetter->setPosition(info.positionX + offsetX, py);
            SpriteBatchNode* batchNode = _batchNodes.at(static_cast<ssize_t>(letterDef.textureID));
            const auto index = static_cast<int>(batchNode->getTextureAtlas()->getTotalQuads());
            updateLetterSpriteScale(_reusedLetter);
            if (batchNode->insertQuadFromSprite(_reusedLetter, index)) info.atlasIndex = index;
        }
    }
    return true;
}

bool Label::isVerticalClamp() const { return _textDesiredHeight > _contentSize.height; }

bool Label::isHorizontalClamp() const {
    if (!_fontAtlas) return false;
    for (int ctr = 0; ctr < _lengthOfString && static_cast<size_t>(ctr) < _lettersInfo.size(); ++ctr) {
        const LetterInfo& info = _lettersInfo[static_cast<size_t>(ctr)];
        if (!info.valid) continue;
        auto defIt = _fontAtlas->_letterDefinitions.find(info.utf32Char);
        if (defIt == _fontAtlas->_letterDefinitions.end()) continue;
        const float px = info.positionX + defIt->second.width * 0.5f * _bmfontScale;
        if (_labelWidth <= 0.f) continue;
        if (!_enableWrap) {
            if (px > _contentSize.width) return true;
        } else {
            const size_t line = static_cast<size_t>(info.lineIndex);
            const float wordWidth = line < _linesWidth.size() ? _linesWidth[line] : 0.f;
            if (wordWidth > _contentSize.width && px > _contentSize.width) return true;
        }
    }
    return false;
}

float Label::getRenderingFontSize() const {
    switch (_currentLabelType) {
        case LabelType::TTF:
            return _fontConfig.fontSize;
        case LabelType::BMFONT:
            return _bmFontSize;
        case LabelType::SYSTEM_FONT:
            return _systemFontSize;
        case LabelType::CHARMAP:
            return getLineHeight();
    }
    return 0.f;
}

void Label::shrinkLabelToContentSize(const std::function<bool()>& lambda) {
    if (!_fontAtlas) return;
    const float fontSize = getRenderingFontSize();
    int i = 0;
    auto letterDefinition = _fontAtlas->_letterDefinitions;
    auto tempLetterDefinition = letterDefinition;
    const float originalLineHeight = _lineHeight;
    bool unchanged = true;
    while (lambda()) {
        ++i;
        unchanged = false;
        const float newFontSize = fontSize - static_cast<float>(i);
        if (newFontSize <= 0) break;
        const float scale = newFontSize / fontSize;
        std::swap(_fontAtlas->_letterDefinitions, tempLetterDefinition);
        _fontAtlas->scaleFontLetterDefinition(scale);
        setLineHeight(originalLineHeight * scale);
        layoutByRule();
        computeAlignmentOffset();
        tempLetterDefinition = letterDefinition;
    }
    _lineHeight = originalLineHeight;
    std::swap(_fontAtlas->_letterDefinitions, letterDefinition);
    if (!unchanged && fontSize - static_cast<float>(i) >= 0) scaleFontSizeDown(fontSize - static_cast<float>(i));
}

void Label::scaleFontSizeDown(float fontSize) {
    bool shouldUpdateContent = true;
    switch (_currentLabelType) {
        case LabelType::TTF: {
            TTFConfig ttfConfig = getTTFConfig();
            ttfConfig.fontSize = fontSize;
            applyTTFConfig(ttfConfig);
            break;
        }
        case LabelType::BMFONT:
            if (std::fabs(fontSize) < FLT_EPSILON) {
                fontSize = 0.1f;
                shouldUpdateContent = false;
            }
            setBMFontFilePath(_bmFontPath, Vec2::ZERO, fontSize);
            _contentDirty = true;
            break;
        case LabelType::SYSTEM_FONT:
            setSystemFontSize(fontSize);
            break;
        case LabelType::CHARMAP:
            break;
    }
    if (shouldUpdateContent) updateContent();
}

void Label::restoreFontSize() {
    switch (_currentLabelType) {
        case LabelType::TTF: {
            TTFConfig ttfConfig = getTTFConfig();
            ttfConfig.fontSize = _originalFontSize;
            applyTTFConfig(ttfConfig);
            break;
        }
        case LabelType::BMFONT:
            setBMFontFilePath(_bmFontPath, Vec2::ZERO, _originalFontSize);
            _contentDirty = true;
            break;
        case LabelType::SYSTEM_FONT:
            setSystemFontSize(_originalFontSize);
            break;
        case LabelType::CHARMAP:
            break;
    }
}

void Label::rescaleWithBaseFontSize() {
    if (_originalFontSize - getRenderingFontSize() >= 1) scaleFontSizeDown(_originalFontSize);
}

}  // namespace cairn
