// Formatting of a rich text: elements into rows of renderers, rows stacked
// from the top and aligned. Splitting a text run measures candidate
// prefixes on the run's own label; each measurement lays the prefix out
// again, so the searches keep the number of measurements small.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/Log.h"
#include "base/StringUtils.h"
#include "files/FileUtils.h"
#include "scene2d/Sprite.h"
#include "text/Label.h"
#include "ui/RichText.h"
#include "base/MathBase.h"

namespace cairn {
namespace ui {

namespace richtext_layout {

// Every character but an ASCII letter or digit may start a new row.
inline bool isBreakCandidate(char32_t c) {
    return !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
}

std::string utf8Of(const std::u32string& text, size_t start, size_t length) {
    std::string out;
    if (start >= text.size()) return out;
    const size_t end = std::min(text.size(), start + length);
    out.reserve(end - start);
    for (size_t i = start; i < end; ++i) StringUtils::appendUTF8(out, text[i]);
    return out;
}

float widthOfPrefix(Label* label, const std::u32string& text, int n) {
    label->setString(utf8Of(text, 0, static_cast<size_t>(std::max(n, 0))));
    return label->getContentSize().width;
}

inline bool isAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

int intOf(const ValueMap& map, const std::string& key) {
    auto it = map.find(key);
    return it == map.end() ? 0 : it->second.asInt();
}

float floatOf(const ValueMap& map, const std::string& key) {
    auto it = map.find(key);
    return it == map.end() ? 0.0f : it->second.asFloat();
}

// Fits an image to the width and height asked for (-1 keeps that axis) by
// changing its content size, which stretches a sprite's quad; the scale
// goes back to 1 so the image is not stretched twice.
void fitImage(Sprite* sprite, int width, int height) {
    const Size natural = sprite->getContentSize();
    float sx = 1.0f, sy = 1.0f;
    if (width != -1 && natural.width > 0) sx = static_cast<float>(width) / natural.width;
    if (height != -1 && natural.height > 0) sy = static_cast<float>(height) / natural.height;
    sprite->setContentSize(Size(natural.width * sx, natural.height * sy));
    sprite->setScale(1.0f, 1.0f);
}

}  // namespace richtext_layout

Label* RichText::makeLabel(const std::string& text, const std::string& fontName, float fontSize) const {
    if (FileUtils::getInstance()->isFileExist(fontName))
        return Label::createWithTTF(text, fontName, fontSize, Size::ZERO, TextHAlignment::LEFT, TextVAlignment::TOP);
    return Label::createWithSystemFont(text, fontName, fontSize, Size::ZERO, TextHAlignment::LEFT, TextVAlignment::TOP);
}

void RichText::addUrlListener(Node* renderer, const std::string& url) {
    // A listener for no url would open "" on every tap of the renderer.
    if (url.empty() || !renderer) return;
    ListenerComponent* component =
        ListenerComponent::create(renderer, url, [this](const std::string& target) { openUrl(target); });
    if (component) renderer->addComponent(component);
}

void RichText::addLinkEntry(RichElementText* element, Node* renderer) {
    if (!element || !element->hasLink() || !renderer) return;
    _linkEntries.emplace_back(new LinkEntry(renderer, element->_linkCallback, element->_linkParameter));
}

void RichText::applyFlags(Label* label, uint32_t flags, const std::string& url, const Color3B& outlineColor,
                          int outlineSize, const Color3B& shadowColor, const Size& shadowOffset, int shadowBlurRadius,
                          const Color3B& glowColor, bool withUrlListener) {
    if (flags & RichElementText::ITALICS_FLAG) label->enableItalics();
    if (flags & RichElementText::BOLD_FLAG) label->enableBold();
    if (flags & RichElementText::UNDERLINE_FLAG) label->enableUnderline();
    if (flags & RichElementText::STRIKETHROUGH_FLAG) label->enableStrikethrough();
    if ((flags & RichElementText::URL_FLAG) && withUrlListener) addUrlListener(label, url);
    if (flags & RichElementText::OUTLINE_FLAG) label->enableOutline(Color4B(outlineColor, 255), outlineSize);
    if (flags & RichElementText::SHADOW_FLAG)
        label->enableShadow(Color4B(shadowColor, 255), shadowOffset, shadowBlurRadius);
    if (flags & RichElementText::GLOW_FLAG) label->enableGlow(Color4B(glowColor, 255));
}

void RichText::formatText() {
    // Asked again from inside the pass (a script run by a node it adds or
    // drops): the pass under way owns the rows, and whatever the script
    // changed has set the flag again for the next visit.
    if (!_formatTextDirty || _formatting) return;
    _formatting = true;
    _formatTextDirty = false;
    // Keep the widget for the whole pass and the visit it is part of:
    // removing renderers can release the last holder of a caller's node,
    // their handlers may let go of the widget, and callers may hold nothing
    // else.
    retain();
    removeAllProtectedChildren();
    _linkEntries.clear();
    _elementRenders.clear();
    startNewLine();

    // Elements may not change while they are placed; a private copy also
    // keeps each one alive for its placement.
    const Vector<RichElement*> elements = _richElements;
    if (_ignoreSize) {
        for (RichElement* element : elements) {
            Node* renderer = nullptr;
            float gap = 0;
            switch (element->_type) {
                case RichElement::Type::TEXT: {
                    auto* text = static_cast<RichElementText*>(element);
                    Label* label = makeLabel(text->_text, text->_fontName, text->_fontSize);
                    if (!label) break;
                    applyFlags(label, text->_flags, text->_url, text->_outlineColor, text->_outlineSize,
                               text->_shadowColor, text->_shadowOffset, text->_shadowBlurRadius, text->_glowColor,
                               true);
                    addLinkEntry(text, label);
                    // A label of a set width keeps its trailing spaces inside it.
                    if (_maxLineWidth > 0)
                        label->setDimensions(_maxLineWidth, 0);
                    else
                        gap = label->getTrailingSpaceAdvance();
                    renderer = label;
                    break;
                }
                case RichElement::Type::IMAGE: {
                    auto* image = static_cast<RichElementImage*>(element);
                    Sprite* sprite = image->_textureType == 0 ? Sprite::create(image->_filePath)
                                                              : Sprite::createWithSpriteFrameName(image->_filePath);
                    if (!sprite) break;
                    if (image->_width != -1 || image->_height != -1) {
                        richtext_layout::fitImage(sprite, image->_width, image->_height);
                        addUrlListener(sprite, image->_url);
                    }
                    renderer = sprite;
                    break;
                }
                case RichElement::Type::CUSTOM:
                    renderer = static_cast<RichElementCustomNode*>(element)->_customNode;
                    break;
                case RichElement::Type::NEWLINE:
                    startNewLine();
                    break;
            }
            if (renderer) {
                renderer->setColor(element->_color);
                renderer->setOpacity(element->_opacity);
                appendToRow(renderer, gap);
            }
        }
    } else {
        for (RichElement* element : elements) {
            switch (element->_type) {
                case RichElement::Type::TEXT: {
                    auto* t = static_cast<RichElementText*>(element);
                    placeText(t, t->_text, t->_fontName, t->_color, t->_opacity, t->_flags, t->_url, t->_fontSize,
                              t->_outlineColor, t->_outlineSize, t->_shadowColor, t->_shadowOffset,
                              t->_shadowBlurRadius, t->_glowColor);
                    break;
                }
                case RichElement::Type::IMAGE: {
                    auto* image = static_cast<RichElementImage*>(element);
                    placeImage(image->_filePath, image->_textureType, image->_width, image->_height, image->_url);
                    break;
                }
                case RichElement::Type::CUSTOM:
                    if (Node* node = static_cast<RichElementCustomNode*>(element)->_customNode) placeNode(node);
                    break;
                case RichElement::Type::NEWLINE:
                    startNewLine();
                    break;
            }
        }
    }
    positionLines();
    _formatting = false;
    autorelease();
}

void RichText::startNewLine() {
    _leftSpaceWidth = _customSize.width;
    _elementRenders.emplace_back();
}

void RichText::placeText(RichElementText* element, const std::string& text, const std::string& fontName,
                         const Color3B& color, uint8_t opacity, uint32_t flags, const std::string& url, float fontSize,
                         const Color3B& outlineColor, int outlineSize, const Color3B& shadowColor,
                         const Size& shadowOffset, int shadowBlurRadius, const Color3B& glowColor) {
    // One pass per row the run reaches; only the first piece carries the
    // element's link.
    std::string piece = text;
    RichElementText* owner = element;
    for (;;) {
        Label* label = makeLabel(piece, fontName, fontSize);
        if (!label) return;
        // The url listener waits until the label is placed: a label measured
        // and then split is thrown away.
        applyFlags(label, flags, url, outlineColor, outlineSize, shadowColor, shadowOffset, shadowBlurRadius, glowColor,
                   false);
        const float room = _leftSpaceWidth;
        std::u32string chars;
        const bool valid = StringUtils::UTF8ToUTF32(piece, chars);
        // Whether the run fits is first asked of growing prefixes: a run many
        // rows long is then decided by a prefix about a row long instead of
        // by laying out all of it again on every row.
        float wholeWidth = -1;
        size_t sampleChars = 0;
        float sampleWidth = 0;
        if (valid) {
            for (size_t probe = 64; probe < chars.size(); probe *= 2) {
                const float w = richtext_layout::widthOfPrefix(label, chars, static_cast<int>(probe));
                if (w > room) {
                    sampleChars = probe;
                    sampleWidth = w;
                    break;
                }
            }
        }
        if (sampleChars == 0) {
            label->setString(piece);
            wholeWidth = label->getContentSize().width;
            sampleChars = chars.size();
            sampleWidth = wholeWidth;
        }
        if (wholeWidth >= 0 && room - wholeWidth >= 0) {
            // Trailing spaces never make a run wrap, but what follows on the
            // row starts after them.
            const float gap = label->getTrailingSpaceAdvance();
            _leftSpaceWidth = room - wholeWidth - gap;
            if (flags & RichElementText::URL_FLAG) addUrlListener(label, url);
            addLinkEntry(owner, label);
            label->setColor(color);
            label->setOpacity(opacity);
            appendToRow(label, gap);
            return;
        }
        if (!valid) {
            log("RichText: a text run that is not UTF-8 does not fit and is dropped");
            return;
        }
        const int count = static_cast<int>(chars.size());
        int n = richtext_layout::intOf(_defaults, KEY_WRAP_MODE) == 0
                    ? findWordBreak(label, chars, room, wholeWidth)
                    : findCharBreak(label, chars, room, static_cast<int>(sampleChars), sampleWidth);
        // Not one character fits an empty row (a width of 0, or narrower
        // than the first character): it takes one anyway, or every new row
        // would start over with the same run.
        if (n < 1 && _elementRenders.back().nodes.empty()) n = 1;
        n = std::max(0, std::min(n, count));

        _leftSpaceWidth = room;
        if (n >= 1) {
            Label* left = makeLabel(richtext_layout::utf8Of(chars, 0, static_cast<size_t>(n)), fontName, fontSize);
            if (left) {
                left->setColor(color);
                left->setOpacity(opacity);
                const float gap = left->getTrailingSpaceAdvance();
                appendToRow(left, gap);
                addLinkEntry(owner, left);
                applyFlags(left, flags, url, outlineColor, outlineSize, shadowColor, shadowOffset, shadowBlurRadius,
                           glowColor, true);
                _leftSpaceWidth -= left->getContentSize().width + gap;
            }
        }
        if (n >= count) return;
        startNewLine();
        piece = richtext_layout::utf8Of(chars, static_cast<size_t>(n), chars.size());
        owner = nullptr;
    }
}

int RichText::findWordBreak(Label* label, const std::u32string& text, float available, float wholeWidth) {
    const int length = static_cast<int>(text.size());
    const bool anyCandidate = std::any_of(text.begin(), text.end(), richtext_layout::isBreakCandidate);
    // A word exactly as wide as the whole row stays in one piece.
    if (!anyCandidate) {
        if (wholeWidth < 0) wholeWidth = richtext_layout::widthOfPrefix(label, text, length);
        if (_customSize.width == wholeWidth) return length;
    }
    if (length == 0) {
        label->setString(std::string());
        return length;
    }
    // The answer is the longest prefix ending before a break candidate that
    // fits, else the longest prefix of any length that fits. A prefix is
    // never narrower than a shorter one, so both are found by search:
    // measuring every candidate from the end costs one layout of a long
    // prefix per word and made long runs take seconds. The probes grow from
    // the start, so no prefix much longer than a row is laid out.
    std::vector<int> candidates;
    for (int i = 1; i <= length - 2; ++i)
        if (richtext_layout::isBreakCandidate(text[static_cast<size_t>(i)])) candidates.push_back(i);
    auto fits = [&](int n) { return richtext_layout::widthOfPrefix(label, text, n) <= available; };
    // Candidates [0, lo) fit and [hi, end) do not.
    size_t lo = 0, hi = candidates.size();
    for (size_t step = 1; lo < hi; step *= 2) {
        const size_t probe = std::min(hi, lo + step) - 1;
        if (!fits(candidates[probe])) {
            hi = probe;
            break;
        }
        lo = probe + 1;
    }
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (fits(candidates[mid]))
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo > 0) return candidates[lo - 1];
    // A run that starts at a break (its own space, or the space the piece
    // before it ended with) goes to the next row whole when the row already
    // holds something; on an empty row there is no better row for it, and
    // its first word is split like any word longer than a row.
    const Row& row = _elementRenders.back();
    const bool startsAtBreak = richtext_layout::isBreakCandidate(text[0]) || (!row.gaps.empty() && row.gaps.back() > 0);
    if (startsAtBreak && !row.nodes.empty()) return 0;
    // No candidate fits: the longest prefix below the first one (or below
    // the whole text) that does, one character at a time in effect.
    int top = candidates.empty() ? length - 1 : candidates.front() - 1;
    if (top < 0 || !fits(0)) {
        label->setString(richtext_layout::utf8Of(text, 0, text.size()));
        return length;
    }
    int good = 0;
    while (good < top) {
        const int mid = good + (top - good + 1) / 2;
        if (fits(mid))
            good = mid;
        else
            top = mid - 1;
    }
    return good;
}

int RichText::findCharBreak(Label* label, const std::u32string& text, float available, int sampleChars,
                            float sampleWidth) {
    const int count = static_cast<int>(text.size());
    // Nothing to measure against: the run is as wide as nothing at all.
    if (count == 0 || !(sampleWidth > 0)) return count;
    // The share that would fit if every character were as wide as those of
    // the measured sample; the steps below correct it either way.
    const float estimate = available / sampleWidth * static_cast<float>(sampleChars);
    int n =
        std::isfinite(estimate) ? cairn::saturatingCast<int>(std::max(0.0f, std::min(estimate, static_cast<float>(count)))) : 0;
    float width = richtext_layout::widthOfPrefix(label, text, n);
    if (width > available) {
        while (width > available && n >= 1) width = richtext_layout::widthOfPrefix(label, text, --n);
    } else if (width < available) {
        while (n < count) {
            if (richtext_layout::widthOfPrefix(label, text, n + 1) > available) break;
            ++n;
        }
    }
    if (n < 0) n = count - 1;
    return n;
}

void RichText::placeImage(const std::string& filePath, int textureType, int width, int height, const std::string& url) {
    Sprite* sprite = textureType == 0 ? Sprite::create(filePath) : Sprite::createWithSpriteFrameName(filePath);
    if (!sprite) return;
    richtext_layout::fitImage(sprite, width, height);
    placeNode(sprite);
    addUrlListener(sprite, url);
}

void RichText::placeNode(Node* node) {
    const float width = node->getContentSize().width;
    _leftSpaceWidth -= width;
    if (_leftSpaceWidth < 0) {
        startNewLine();
        appendToRow(node);
        _leftSpaceWidth -= width;
    } else {
        appendToRow(node);
    }
}

void RichText::appendToRow(Node* node, float gap) {
    Row& row = _elementRenders.back();
    row.nodes.pushBack(node);
    row.gaps.push_back(gap);
}

void RichText::positionLines() {
    if (_ignoreSize) {
        float total = 0, y = 0, widest = 0;
        std::vector<std::pair<size_t, float>> rowWidths;
        for (size_t r = 0; r < _elementRenders.size(); ++r) {
            const Row& row = _elementRenders[r];
            float x = 0, tallest = 0;
            for (ssize_t i = 0; i < row.nodes.size(); ++i) {
                Node* node = row.nodes.at(i);
                if (i > 0) {
                    total += row.gaps[static_cast<size_t>(i - 1)];
                    x += row.gaps[static_cast<size_t>(i - 1)];
                }
                node->setAnchorPoint(Vec2::ZERO);
                node->setPosition(x, y);
                addProtectedChild(node, 1);
                const Size size = node->getContentSize();
                total += size.width;
                x += size.width;
                tallest = std::max(tallest, size.height);
            }
            rowWidths.emplace_back(r, x);
            widest = std::max(widest, x);
            y -= tallest;
        }
        setContentSize(Size(total, -y));
        for (const auto& rw : rowWidths) alignLine(_elementRenders[rw.first].nodes, rw.second);
        _realSize = Size(widest, -y);
    } else {
        std::vector<float> heights;
        heights.reserve(_elementRenders.size());
        for (const auto& row : _elementRenders) {
            float tallest = 0;
            for (Node* node : row.nodes) tallest = std::max(tallest, node->getContentSize().height);
            heights.push_back(tallest);
        }
        float y = _customSize.height, widest = 0;
        for (size_t r = 0; r < _elementRenders.size(); ++r) {
            y -= heights[r] + richtext_layout::floatOf(_defaults, KEY_VERTICAL_SPACE);
            const Row& row = _elementRenders[r];
            float x = 0;
            for (ssize_t i = 0; i < row.nodes.size(); ++i) {
                Node* node = row.nodes.at(i);
                if (i > 0) x += row.gaps[static_cast<size_t>(i - 1)];
                node->setAnchorPoint(Vec2::ZERO);
                node->setPosition(x, y);
                addProtectedChild(node, 1);
                x += node->getContentSize().width;
            }
            alignLine(_elementRenders[r].nodes, x);
            widest = std::max(widest, x);
        }
        _realSize = Size(widest, _customSize.height - y);
    }
    _elementRenders.clear();
    setContentSize(_ignoreSize ? getVirtualRendererSize() : _customSize);
    fitContentSizeToRenderer(getContentSize());
}

void RichText::alignLine(Vector<Node*>& row, float rowWidth) {
    const int alignment = richtext_layout::intOf(_defaults, KEY_HORIZONTAL_ALIGNMENT);
    if (alignment == LEFT) return;
    const float trimmed = trimLineEnd(row);
    const float free = getContentSize().width - (rowWidth + trimmed);
    float shift = 0;
    if (alignment == RIGHT)
        shift = free;
    else if (alignment == CENTER)
        shift = free * 0.5f;
    if (shift == 0) return;
    for (Node* node : row) node->setPosition(node->getPosition() + Vec2(shift, 0));
}

float RichText::trimLineEnd(Vector<Node*>& row) {
    if (row.empty()) return 0;
    auto* label = dynamic_cast<Label*>(row.back());
    if (!label) return 0;
    std::string text = label->getString();
    size_t end = text.size();
    while (end > 0 && richtext_layout::isAsciiSpace(text[end - 1])) --end;
    if (end == text.size()) return 0;
    const float before = label->getContentSize().width;
    text.resize(end);
    label->setString(text);
    return label->getContentSize().width - before;
}

void RichText::setMaxLineWidth(float width) {
    _maxLineWidth = width;
    _formatTextDirty = true;
    formatText();
}

Size RichText::xxgetRealSize() {
    formatText();
    return _realSize;
}

}  // namespace ui
}  // namespace cairn
