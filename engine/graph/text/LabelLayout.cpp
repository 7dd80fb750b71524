// Label text layout: tokens, line breaks, alignment, the quads of the page
// batches with clipping, and the overflow modes with the shrink loop.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "base/Log.h"
#include "base/MathBase.h"
#include "base/StringUtils.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "scene2d/SceneHost.h"
#include "scene2d/SpriteBatchNode.h"
#include "text/FontFNT.h"
#include "text/Label.h"

namespace cairn {

namespace label_layout {

// Pixels per point. The layout moves its pen in pixels and divides by this factor to store
// positions in points; appendLetterQuad multiplies by it to get back to texture pixels.
inline float contentScale() { return SceneHost::get()->getContentScaleFactor(); }

}  // namespace label_layout

// Null means there is no atlas or no glyph; layoutLines then records a placeholder, and
// firstWordLength ends the word.
const FontLetterDefinition* Label::lookupLetter(char32_t c) const {
    // A no-break space takes the space's glyph and advance.
    const char32_t key = c == 0x00A0 ? U' ' : c;
    return _fontAtlas ? _fontAtlas->findLetterDefinition(key) : nullptr;
}

// Tokens of one character let a line break anywhere. The signature matches firstWordLength, so
// that layoutLines can take either one as its TokenLength.
int Label::firstCharLength(const std::u32string& /*text*/, int /*startIndex*/, int /*textLen*/) const { return 1; }

// Counts the characters from startIndex that must stay together on a line. "ab cd" is split into
// tokens of 2, 1 and 2 characters, the space being a token of its own.
int Label::firstWordLength(const std::u32string& text, int startIndex, int textLen) const {
    const float csf = label_layout::contentScale();
    int len = 0;
    int nextLetterX = 0;
    const FontLetterDefinition* letterDef = nullptr;
    for (int index = startIndex; index < textLen; ++index) {
        const char32_t character = text[static_cast<size_t>(index)];
        if (character == U'\n') break;
        // The non-breaking test comes first, so that a character which is both a space and
        // non-breaking stays inside its word. A CJK character ends the word, and as the first
        // character it forms a token alone.
        if (!StringUtils::isUnicodeNonBreaking(character) &&
            (StringUtils::isUnicodeSpace(character) || StringUtils::isCJKUnicode(character)))
            break;
        if (!(letterDef = lookupLetter(character))) break;
        // Cuts a word that is wider than a whole line. With a maximum of 100 and letters 30 wide
        // and 30 apart, the right edges are 30, 60, 90 and 120, so the token ends after three
        // letters.
        if (_maxLineWidth > 0.f) {
            const float letterX = (static_cast<float>(nextLetterX) + letterDef->offsetX * _bmfontScale) / csf;
            if (letterX + letterDef->width * _bmfontScale > _maxLineWidth) break;
        }
        // The pen is an int here and drops its fraction after each letter, whereas layoutLines
        // keeps a float; the two can differ slightly on scaled fonts.
        nextLetterX = saturatingCast<int>(static_cast<float>(nextLetterX) +
                                       static_cast<float>(letterDef->xAdvance) * _bmfontScale + _additionalKerning);
        ++len;
    }
    // layoutLines advances by the returned length, so a 0 for a lone space or a missing glyph
    // would keep it at the same index for ever.
    if (len == 0 && textLen) len = 1;
    return len;
}

void Label::recordLetterInfo(const Vec2& point, char32_t utf32Char, int letterIndex, int lineIndex) {
    // The list grows when needed and is not shortened here, so it may be longer than the text.
    // Loops over it must also stop at _lengthOfString.
    if (static_cast<size_t>(letterIndex) >= _lettersInfo.size())
        _lettersInfo.resize(static_cast<size_t>(letterIndex) + 1);
    LetterInfo& info = _lettersInfo[static_cast<size_t>(letterIndex)];
    info.lineIndex = lineIndex;
    info.utf32Char = utf32Char;
    // The layout records a letter only once lookupLetter found a valid
    // definition under the character itself; a no-break space was looked
    // up as a space, so its own entry decides.
    if (utf32Char != 0x00A0) {
        info.valid = true;
    } else {
        auto it = _fontAtlas->_letterDefinitions.find(utf32Char);
        info.valid = it != _fontAtlas->_letterDefinitions.end() && it->second.validDefinition;
    }
    info.positionX = point.x;
    info.positionY = point.y;
    // The letter has no quad yet; updateQuads fills this in once one is in the page.
    info.atlasIndex = -1;
}

// Keeps an entry for a character that draws nothing, so that an index into _lettersInfo stays the
// index into the text. Line and position are not written, so they must not be read while valid is
// false.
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
        // A font that is not a FontFNT gives 0 here and so ends up with scale 1.
        const int fileSize = fnt ? fnt->getFileFontSize() : 0;
        // A descriptor without a size (or a negative one) keeps the page's
        // own scale.
        if (fileSize > 0) _bmfontScale = _bmFontSize * label_layout::contentScale() / static_cast<float>(fileSize);
    }
    return _bmfontScale;
}

// Places the text token by token. The token's pen and extents live in local copies and are taken
// over only when the whole token fits; otherwise the line is closed and the same token is laid out
// again on the next one. Records a position for each drawable letter, then derives line widths,
// text height, content size and clipping limits. It does not fail: the result is true in every
// case.
bool Label::layoutLines(TokenLength tokenLength) {
    const int textLen = getStringLength();
    const float csf = label_layout::contentScale();
    // Converted to pixels, because the pen it moves is in pixels.
    const float lineSpacing = _lineSpacing * csf;
    int lineIndex = 0;
    float nextTokenX = 0.f;
    float nextTokenY = 0.f;
    float longestLine = 0.f;
    float letterRight = 0.f;
    float highestY = 0.f;
    float lowestY = 0.f;
    bool nextChangeSize = true;
    const FontLetterDefinition* letterDef = nullptr;
    Vec2 letterPosition;

    // Every layout starts its lines afresh, also the ones of the shrink
    // loop: its clamp test reads the widths of the current size.
    _linesWidth.clear();
    updateBMFontScale();
    const float lineAdvance = _lineHeight * _bmfontScale + lineSpacing;

    for (int index = 0; index < textLen;) {
        char32_t character = _utf32Text[static_cast<size_t>(index)];
        if (character == U'\n') {
            // Closes the line with the width reached so far; an empty line gets 0, so _linesWidth
            // keeps one entry per line.
            _linesWidth.push_back(letterRight);
            letterRight = 0.f;
            lineIndex++;
            nextTokenX = 0.f;
            // Lines run downwards from 0, so y is negative from the second line on; _letterOffsetY
            // later lifts the whole block into the content area.
            nextTokenY -= lineAdvance;
            recordPlaceholderInfo(index, character);
            index++;
            continue;
        }

        const int tokenLen = (this->*tokenLength)(_utf32Text, index, textLen);
        // Working copies for this token. If it has to move to the next line they are dropped, and
        // the abandoned attempt leaves no trace in the line width or the extents.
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
            if (!(letterDef = lookupLetter(character))) {
                recordPlaceholderInfo(letterIndex, character);
                continue;
            }

            const float letterX = (nextLetterX + letterDef->offsetX * _bmfontScale) / csf;
            // A token wraps only if something already stands on the line (nextTokenX > 0). After a
            // wrap nextTokenX is 0, so the second attempt cannot wrap again and the loop moves on
            // even if the token is too wide. Spaces never cause a wrap; they may hang over the
            // edge.
            if (_enableWrap && _maxLineWidth > 0.f && nextTokenX > 0.f &&
                letterX + letterDef->width * _bmfontScale > _maxLineWidth && !StringUtils::isUnicodeSpace(character) &&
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
            letterPosition.y = (nextTokenY - letterDef->offsetY * _bmfontScale) / csf;
            recordLetterInfo(letterPosition, character, letterIndex, lineIndex);

            if (nextChangeSize) {
                // Entry letterIndex + 1 is the kerning between this letter and the next, so the
                // last letter has none, and the index is checked against the table's own count.
                if (_horizontalKernings && letterIndex < textLen - 1 && letterIndex + 1 < _horizontalKerningsCount)
                    nextLetterX += static_cast<float>(_horizontalKernings[letterIndex + 1]);
                nextLetterX += static_cast<float>(letterDef->xAdvance) * _bmfontScale + _additionalKerning;
                // A space that is a token of its own moves the pen but not the right edge, so
                // spaces at the end of a line do not count in its width and do not shift centred
                // or right-aligned text.
                if (!(tokenLen == 1 && StringUtils::isUnicodeSpace(character))) tokenRight = nextLetterX / csf;
            }
            nextChangeSize = true;
            tokenHighestY = std::max(tokenHighestY, letterPosition.y);
            tokenLowestY = std::min(tokenLowestY, letterPosition.y - letterDef->height * _bmfontScale);
        }
        // The index has not moved, so the next round starts with the same token at the start of
        // the new line.
        if (newLine) continue;

        nextTokenX = nextLetterX;
        letterRight = tokenRight;
        highestY = std::max(highestY, tokenHighestY);
        lowestY = std::min(lowestY, tokenLowestY);
        longestLine = std::max(longestLine, letterRight);
        index += tokenLen;
    }

    // The last line has no line break to close it. An empty text therefore still yields one line
    // of width 0.
    _linesWidth.push_back(letterRight);
    // What the pen moved beyond the visible edge. For "ab " with advances of 10 and a content
    // scale of 1, the pen is at 30 and the edge at 20, which leaves 10.
    _trailingSpaceAdvance = nextTokenX / csf - letterRight;
    _numberOfLines = lineIndex + 1;
    // Three lines of height 20 with spacing 4, both scales being 1, give 60 + 2 * 4 = 68. The
    // spacing is added undivided because _lineSpacing is already in points.
    _textDesiredHeight = static_cast<float>(_numberOfLines) * _lineHeight * _bmfontScale / csf;
    if (_numberOfLines > 1) _textDesiredHeight += static_cast<float>(_numberOfLines - 1) * _lineSpacing;

    Size contentSize(_labelWidth, _labelHeight);
    // A label width or height of 0 or less means that side follows the text.
    if (_labelWidth <= 0.f) contentSize.width = longestLine;
    if (_labelHeight <= 0.f) contentSize.height = _textDesiredHeight;
    setContentSize(contentSize);

    // The clipping limits normally match the content area, but widen for glyphs that rise above
    // the first line or hang below the last. With a text height of 68 and a lowest point of -70
    // the lower limit becomes -2, so the overhang is not cut off.
    _tailoredTopY = contentSize.height;
    _tailoredBottomY = 0.f;
    if (highestY > 0.f) _tailoredTopY = contentSize.height + highestY;
    if (lowestY < -_textDesiredHeight) _tailoredBottomY = _textDesiredHeight + lowestY;
    return true;
}

// Must run after layoutLines, whose line widths, line count, text height and content size it
// reads. updateQuads then adds the results to each letter's position.
void Label::computeAlignmentOffset() {
    _linesOffsetX.clear();
    const float width = _contentSize.width;
    switch (_hAlignment) {
        case TextHAlignment::LEFT:
            _linesOffsetX.assign(static_cast<size_t>(std::max(_numberOfLines, 0)), 0.f);
            break;
        case TextHAlignment::CENTER:
            // In a width of 100, a line of 60 starts at 20 when centred and at 40 when
            // right-aligned. A line wider than the content gets a negative offset.
            for (float lineWidth : _linesWidth) _linesOffsetX.push_back((width - lineWidth) / 2.f);
            break;
        case TextHAlignment::RIGHT:
            for (float lineWidth : _linesWidth) _linesOffsetX.push_back(width - lineWidth);
            break;
    }
    // The offset is where the top of the text block lies. A text of 60 in a height of 100 gives
    // 100 for TOP, 80 for CENTER and 60 for BOTTOM.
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

// updateQuads passes the letter's centre, so a letter counts as outside only when more than half
// of it is over an edge. In a width of 100, a centre at 98 stays and one at 102 does not.
bool Label::isHorizontalClamped(float letterPositionX, int lineIndex) const {
    const float wordWidth =
        static_cast<size_t>(lineIndex) < _linesWidth.size() ? _linesWidth[static_cast<size_t>(lineIndex)] : 0.f;
    const bool letterOverClamp = letterPositionX > _contentSize.width || letterPositionX < 0;
    if (!_enableWrap) return letterOverClamp;
    // With wrapping on, the line itself must also be too wide; a letter in a line that fits is
    // left alone.
    return wordWidth > _contentSize.width && letterOverClamp;
}

// Rebuilds the quads of all pages from the recorded letters and the alignment offsets. False means
// that a letter does not fit in SHRINK mode; the pages are then only partly filled, and the next
// call empties them before it starts.
bool Label::updateQuads() {
    for (SpriteBatchNode* batchNode : _batchNodes)
        if (batchNode->getTextureAtlas()) batchNode->getTextureAtlas()->removeAllQuads();
    if (!_reusedLetter) return true;
    // The colours the reused letter's quads carry; the label's colour goes
    // over them once the layout is done.
    const V3F_C4B_T2F_Quad template_ = _reusedLetter->getQuad();

    for (int ctr = 0; ctr < _lengthOfString && static_cast<size_t>(ctr) < _lettersInfo.size(); ++ctr) {
        LetterInfo& info = _lettersInfo[static_cast<size_t>(ctr)];
        if (!info.valid) continue;
        // Searches under the character itself, not through lookupLetter. A no-break space without
        // an entry of its own was marked invalid by recordLetterInfo and is skipped above.
        auto defIt = _fontAtlas->_letterDefinitions.find(info.utf32Char);
        if (defIt == _fontAtlas->_letterDefinitions.end()) continue;
        const FontLetterDefinition& letterDef = defIt->second;
        // A glyph may name a page that has no batch node; it is skipped, since the index is used
        // on _batchNodes below.
        if (letterDef.textureID < 0 || letterDef.textureID >= static_cast<int>(_batchNodes.size())) continue;

        _reusedRect.size.height = letterDef.height;
        _reusedRect.size.width = letterDef.width;
        _reusedRect.origin.x = letterDef.U;
        _reusedRect.origin.y = letterDef.V;

        float py = info.positionY + _letterOffsetY;
        // Only a fixed label height clips; otherwise the content height follows the text.
        if (_labelHeight > 0.f) {
            if (py > _tailoredTopY) {
                // Cuts the strip above the limit from the texture rect and lowers the letter by as
                // much. At scale 1, a letter at 52 under a limit of 50 loses its top 2 units and
                // is drawn from 50.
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
        // The letter's centre, used only for the clamp test; the quad itself is placed by its left
        // edge.
        const float px = info.positionX + letterDef.width / 2 * _bmfontScale + offsetX;
        if (_labelWidth > 0.f && isHorizontalClamped(px, lineIndex)) {
            if (_overflow == Overflow::CLAMP) {
                _reusedRect.size.width = 0;
            } else if (_overflow == Overflow::SHRINK) {
                // A smaller font can only help if the content is wider than the letter. In a
                // narrower one the letter is hidden instead, so that it does not ask for shrinking
                // again and again.
                if (_contentSize.width > letterDef.width) return false;
                _reusedRect.size.width = 0;
            }
        }

        // A rect clipped to nothing gets no quad, so quad numbers and letter numbers can drift
        // apart; atlasIndex links the two.
        if (_reusedRect.size.height > 0.f && _reusedRect.size.width > 0.f) {
            SpriteBatchNode* batchNode = _batchNodes.at(static_cast<ssize_t>(letterDef.textureID));
            // Read before appending: the current count is the index the new quad will get.
            const auto index = static_cast<int>(batchNode->getTextureAtlas()->getTotalQuads());
            const int appended = appendLetterQuad(batchNode, _reusedRect, info.positionX + offsetX, py, template_);
            if (appended > 0) {
                info.atlasIndex = index;
            } else if (appended < 0) {
                // Lets the sprite stamp the quad when appendLetterQuad finds no page texture. The
                // rect comes first, then position and scale, as the sprite carries over the values
                // of the letter before.
                _reusedLetter->setTextureRect(_reusedRect, false, _reusedRect.size);
                _reusedLetter->setPosition(info.positionX + offsetX, py);
                updateLetterSpriteScale(_reusedLetter);
                if (batchNode->insertQuadFromSprite(_reusedLetter, index)) info.atlasIndex = index;
            }
        }
    }
    return true;
}

// A BMFONT label with a positive size uses the layout's scale. For the rest a _bmFontSize of
// practically zero gives 0, which collapses the quad to a point, and other values give 1.
float Label::letterSpriteScale() const {
    if (_currentLabelType == LabelType::BMFONT && _bmFontSize > 0) return _bmfontScale;
    if (std::fabs(_bmFontSize) < FLT_EPSILON) return 0.f;
    return 1.0f;
}

// The quad the reused letter sprite would stamp for `rect` at (x, y): a
// sprite anchored at its top-left corner, scaled, neither rotated, skewed
// nor flipped, in a batch of the page. Written here straight into the page
// with the sprite's own arithmetic, step for step, so that the vertices and
// texture coordinates come out bit for bit the same without the sprite's
// matrix, dirty flags and two passes over the texture coordinates a letter.
// 1: appended; 0: the page is full (nothing added); -1: no page texture, the
// sprite must stamp it.
int Label::appendLetterQuad(SpriteBatchNode* batchNode, const Rect& rect, float x, float y,
                            const V3F_C4B_T2F_Quad& templateQuad) {
    TextureAtlas* atlas = batchNode->getTextureAtlas();
    Texture2D* texture = atlas ? atlas->getTexture() : nullptr;
    // Checked before anything is added, so the caller can still use the sprite at the same index.
    if (!texture) return -1;
    // Grown as the batch node grows for a sprite's quad, and given up the
    // same way.
    while (atlas->getTotalQuads() >= atlas->getCapacity()) {
        if (!batchNode->increaseAtlasCapacity()) {
            log("SpriteBatchNode: quad %zd not inserted, the atlas is full",
                static_cast<ssize_t>(atlas->getTotalQuads()));
            return 0;
        }
    }

    // The node-to-parent transform: scale, then the anchor (0, 1) of a
    // content size of the rect's size moved to the position.
    const float scale = letterSpriteScale();
    float m0 = 1.0f, m1 = 0.0f, m4 = 0.0f, m5 = 1.0f;
    if (scale != 1.0f) {
        m0 *= scale;
        m1 *= scale;
        m4 *= scale;
        m5 *= scale;
    }
    // The anchor is the top-left corner, so the quad extends downwards from y. A 10 by 20 rect at
    // (5, 50) with scale 0.5 gets m12 = 5 and m13 = 50 - 10 = 40, and spans y from 40 to 50.
    const float anchorX = -(rect.size.width * 0.0f), anchorY = -(rect.size.height * 1.0f);
    const float m12 = x + (m0 * anchorX + m4 * anchorY);
    const float m13 = y + (m1 * anchorX + m5 * anchorY);

    // The copy brings the template's colours along; vertices and texture coordinates are
    // overwritten below.
    V3F_C4B_T2F_Quad quad = templateQuad;
    const float x1 = 0.0f, y1 = 0.0f;
    const float x2 = x1 + rect.size.width, y2 = y1 + rect.size.height;
    auto corner = [&](float cx, float cy) { return Vec3(cx * m0 + cy * m4 + m12, cx * m1 + cy * m5 + m13, 0.0f); };
    quad.bl.vertices = corner(x1, y1);
    quad.br.vertices = corner(x2, y1);
    quad.tr.vertices = corner(x2, y2);
    quad.tl.vertices = corner(x1, y2);

    // The rect is in points and the texture size in pixels, so the rect is converted before the
    // division.
    const float f = label_layout::contentScale();
    const Rect r(rect.origin.x * f, rect.origin.y * f, rect.size.width * f, rect.size.height * f);
    const float atlasWidth = static_cast<float>(texture->getPixelsWide());
    const float atlasHeight = static_cast<float>(texture->getPixelsHigh());
    // Example: a 16 by 16 pixel rect at (32, 16) in a 256 by 128 page gives left 0.125, right
    // 0.1875, top 0.125 and bottom 0.25.
    const float left = r.origin.x / atlasWidth, top = r.origin.y / atlasHeight;
    const float right = (r.origin.x + r.size.width) / atlasWidth;
    const float bottom = (r.origin.y + r.size.height) / atlasHeight;
    // Rect y grows downwards in the texture while vertex y grows upwards, so the lower vertices
    // take the larger coordinate.
    quad.bl.texCoords = Tex2F(left, bottom);
    quad.br.texCoords = Tex2F(right, bottom);
    quad.tl.texCoords = Tex2F(left, top);
    quad.tr.texCoords = Tex2F(right, top);

    atlas->insertQuad(&quad, atlas->getTotalQuads());
    return 1;
}

// After layoutLines this can only be true with a fixed label height, since otherwise the content
// height equals the text height.
bool Label::isVerticalClamp() const { return _textDesiredHeight > _contentSize.height; }

bool Label::isHorizontalClamp() const {
    if (!_fontAtlas) return false;
    for (int ctr = 0; ctr < _lengthOfString && static_cast<size_t>(ctr) < _lettersInfo.size(); ++ctr) {
        const LetterInfo& info = _lettersInfo[static_cast<size_t>(ctr)];
        if (!info.valid) continue;
        auto defIt = _fontAtlas->_letterDefinitions.find(info.utf32Char);
        if (defIt == _fontAtlas->_letterDefinitions.end()) continue;
        // The centre without the alignment offset, compared with the right edge only; updateQuads
        // tests the shifted position against both edges.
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

// The size that shrinking counts down from. A CHARMAP label has no font size, so its line height
// stands in.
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

// Lowers the size one unit at a time while lambda returns true, laying the text out with scaled
// copies of the letter definitions, and sets the real font size only at the end. If it is true at
// 20 and 19 and false at 18, the label ends at 18.
void Label::shrinkLabelToContentSize(const std::function<bool()>& lambda) {
    if (!_fontAtlas) return;
    const float fontSize = getRenderingFontSize();
    int i = 0;
    // A copy of the unscaled definitions. Every round starts from it, and the atlas gets it back
    // after the loop.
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
        // Puts unscaled definitions into the atlas before scaling, so the factors do not pile up:
        // from size 20 the rounds use 0.95 and then 0.9 of the original.
        std::swap(_fontAtlas->_letterDefinitions, tempLetterDefinition);
        _fontAtlas->scaleFontLetterDefinition(scale);
        setLineHeight(originalLineHeight * scale);
        layoutByRule();
        // Has to follow the layout, since line widths and content size have changed.
        computeAlignmentOffset();
        tempLetterDefinition = letterDefinition;
    }
    // The trial values are taken back before the real size is applied, so that the line height and
    // the letters are not scaled twice.
    _lineHeight = originalLineHeight;
    std::swap(_fontAtlas->_letterDefinitions, letterDefinition);
    // Nothing is applied if the text fitted at once or the countdown went below 0; exactly 0 is
    // passed on.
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
                // Counting down can end at exactly 0. A BMFONT label then takes 0.1, which keeps
                // the size positive, and skips the content update at the end.
                fontSize = 0.1f;
                shouldUpdateContent = false;
            }
            setBMFontFilePath(_bmFontPath, Vec2::ZERO, fontSize);
            markContentDirty();
            break;
        case LabelType::SYSTEM_FONT:
            setSystemFontSize(fontSize);
            break;
        // A CHARMAP label has no size to set; only the content update below applies to it.
        case LabelType::CHARMAP:
            break;
    }
    if (shouldUpdateContent) updateContent();
}

// Puts _originalFontSize back by the same means as scaleFontSizeDown, but does not call
// updateContent itself.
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
            markContentDirty();
            break;
        case LabelType::SYSTEM_FONT:
            setSystemFontSize(_originalFontSize);
            break;
        case LabelType::CHARMAP:
            break;
    }
}

void Label::rescaleWithBaseFontSize() {
    // Also used to grow: if the original size is 20 and the current one 18, the label goes back to
    // 20. Differences below 1 are ignored, as shrinking works in whole steps.
    if (_originalFontSize - getRenderingFontSize() >= 1) scaleFontSizeDown(_originalFontSize);
}

}  // namespace cairn
