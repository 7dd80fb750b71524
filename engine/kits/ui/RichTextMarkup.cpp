// The rich text markup: an HTML-like text of nested style tags ("font", "b",
// "i", "del", "u", "small", "big", "a", "outline", "shadow", "glow") and two
// content tags ("img", "br"), read by the in-place SAX parser. A stack of
// styles turns each text run into one text element.
//
// Closing a style tag pops the top style whether or not its opening tag
// pushed one (a "font" without attributes pushes nothing), so markup can
// close an enclosing tag's style; twenty neutral entries at the bottom of
// the stack absorb surplus closings.
#include <functional>
#include <sstream>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/StringUtils.h"
#include "files/SAXParser.h"
#include "ui/RichText.h"

namespace cairn {
namespace ui {

namespace richtext_markup {

// One stack entry, holding what a single style tag sets. Fields the tag does not mention keep
// defaults that the lookups read as "not set here", so a nested "b" still takes its face, size and
// color from the entries below it.
struct MarkupStyle {
    std::string face;
    std::string url;
    // -1 means the entry sets no size, and currentFontSize() looks further down the stack.
    float fontSize = -1;
    Color3B color;
    // The color needs its own flag because any RGB value, white included, is a valid choice and
    // cannot mark "unset".
    bool hasColor = false;
    bool bold = false;
    bool italics = false;
    int line = 0;    // 0 none, 1 underline, 2 strike-through
    // One entry carries one effect. Text gets an outline and a shadow together when two entries on
    // the stack each hold one of them.
    int effect = 0;  // 0 none, 1 outline, 2 shadow, 3 glow
    Color3B outlineColor;
    int outlineSize = -1;
    Color3B shadowColor;
    Size shadowOffset;
    int shadowBlurRadius = 0;
    Color3B glowColor;
};

using TagHandler = std::function<std::pair<ValueMap, RichElement*>(const ValueMap& attributes)>;
using TagTable = std::unordered_map<std::string, std::pair<bool, TagHandler>>;

// Shared by every visitor, which is why markup is parsed on one thread at
// a time (the main thread).
TagTable& tagTable() {
    // Built on the first call and kept until the program ends, so a stored handler outlives the
    // visitor that registered it and must not capture that visitor or its locals by reference.
    static TagTable table = [] {
        TagTable t;
        t.max_load_factor(1.0f);
        return t;
    }();
    return table;
}

// With isStyle true, the closing tag pops one style; with false, it leaves the stack alone. A
// second registration of a name replaces the first, so each new visitor rewrites the built-in
// entries instead of adding duplicates.
void setTag(const std::string& name, bool isStyle, TagHandler handler) {
    tagTable()[name] = std::make_pair(isStyle, std::move(handler));
}

bool has(const ValueMap& map, const std::string& key) { return map.find(key) != map.end(); }

// Attribute text for one double-quoted value.
std::string escapeAttribute(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // An unescaped double quote in the text would end the attribute early, and the rest would be
    // read as markup.
    StringUtils::appendXmlEscaped(out, text, StringUtils::XmlEscape::Attribute);
    return out;
}

}  // namespace richtext_markup

// Turns parser callbacks into rich text elements. startElement() pushes styles and adds content
// elements, endElement() pops, and textHandler() folds the whole stack into one text element.
// Elements reach the RichText during the parse, in document order.
class MyXMLVisitor : public SAXDelegator {
public:
    explicit MyXMLVisitor(RichText* richText);
    ~MyXMLVisitor() override = default;

    void startElement(void* ctx, const char* name, const char** atts) override;
    void endElement(void* ctx, const char* name) override;
    void textHandler(void* ctx, const char* s, int len) override;

private:
    Color3B currentColor() const;
    float currentFontSize() const;
    std::string currentFace() const;
    std::string currentUrl() const;
    void pushStyle(const ValueMap& styles);

    // The back is the innermost open style. Lookups walk from the back to the front, and the first
    // entry that sets a value wins.
    std::vector<richtext_markup::MarkupStyle> _fontElements;
    // Held as a plain pointer and not released here; it must stay valid for as long as callbacks
    // arrive.
    RichText* _richText;
};

// Fills the shared table with the built-in tags. Handlers do not touch the stack or the RichText:
// they return a style map, an element or neither, and startElement() acts on the result.
MyXMLVisitor::MyXMLVisitor(RichText* richText) : _fontElements(20), _richText(richText) {
    using richtext_markup::setTag;
    using Result = std::pair<ValueMap, RichElement*>;
    // Makes the handler for a tag that sets one fixed key and ignores its attributes. Key and
    // value are captured by copy because the handler stays in the table after this constructor
    // returns.
    auto flag = [](const std::string& key, const Value& value) {
        return [key, value](const ValueMap&) {
            ValueMap styles;
            styles[key] = value;
            return Result(styles, nullptr);
        };
    };
    setTag("font", true, [](const ValueMap& attrs) {
        ValueMap styles;
        auto copy = [&](const char* attr, const std::string& key) {
            auto it = attrs.find(attr);
            // An absent attribute adds no key, so the enclosing value stays in force. Values stay
            // text here; pushStyle() converts the size to a number and the color to RGB.
            if (it != attrs.end()) styles[key] = it->second.asString();
        };
        copy("size", RichText::KEY_FONT_SIZE);
        copy("color", RichText::KEY_FONT_COLOR_STRING);
        copy("face", RichText::KEY_FONT_FACE);
        return Result(styles, nullptr);
    });
    setTag("b", true, flag(RichText::KEY_TEXT_BOLD, Value(true)));
    setTag("i", true, flag(RichText::KEY_TEXT_ITALIC, Value(true)));
    setTag("del", true, flag(RichText::KEY_TEXT_LINE, Value(RichText::VALUE_TEXT_LINE_DEL)));
    setTag("u", true, flag(RichText::KEY_TEXT_LINE, Value(RichText::VALUE_TEXT_LINE_UNDER)));
    setTag("small", true, flag(RichText::KEY_FONT_SMALL, Value(true)));
    setTag("big", true, flag(RichText::KEY_FONT_BIG, Value(true)));
    setTag("img", false, [](const ValueMap& attrs) {
        auto it = attrs.find("src");
        const std::string src = it == attrs.end() ? std::string() : it->second.asString();
        // Without a source there is nothing to show, so the tag yields neither a style nor an
        // element.
        if (src.empty()) return Result(ValueMap(), nullptr);
        auto intAttr = [&](const char* name) {
            auto a = attrs.find(name);
            // -1 stands for an absent attribute. The checks below skip negative values, so the
            // image then keeps the size it was created with, while an explicit 0 is applied.
            return a == attrs.end() ? -1 : a->second.asInt();
        };
        const int height = intAttr("height");
        const int width = intAttr("width");
        auto t = attrs.find("type");
        const int type = (t != attrs.end() && t->second.asInt() != 0) ? 1 : 0;
        // White is a placeholder: startElement() sets the color from the current style, along with
        // the enclosing link's url.
        RichElementImage* image = RichElementImage::create(0, Color3B::WHITE, 255, src, "", type);
        if (image) {
            if (height >= 0) image->setHeight(height);
            if (width >= 0) image->setWidth(width);
        }
        return Result(ValueMap(), image);
    });
    setTag("a", true, [](const ValueMap& attrs) {
        ValueMap styles;
        auto it = attrs.find("href");
        // An "a" without href returns an empty map and pushes nothing. With href="" it does push:
        // the text takes the anchor look, but the empty url makes currentUrl() search on for an
        // outer link.
        if (it != attrs.end()) styles[RichText::KEY_URL] = it->second.asString();
        return Result(styles, nullptr);
    });
    setTag("br", false,
           [](const ValueMap&) { return Result(ValueMap(), RichElementNewLine::create(0, Color3B::WHITE, 255)); });
    // Makes the handler for an effect tag from pairs of attribute name and style key. The keys are
    // held as pointers, which stay valid because they point to static members of RichText.
    auto styleTag = [](const std::string& style, std::vector<std::pair<const char*, const std::string*>> keys) {
        return [style, keys](const ValueMap& attrs) {
            ValueMap styles;
            // Set even when the tag has no attributes, so the map is not empty and a bare "glow"
            // still pushes an entry.
            styles[RichText::KEY_TEXT_STYLE] = style;
            for (const auto& k : keys) {
                auto it = attrs.find(k.first);
                if (it != attrs.end()) styles[*k.second] = it->second.asString();
            }
            return Result(styles, nullptr);
        };
    };
    setTag("outline", true,
           styleTag(RichText::VALUE_TEXT_STYLE_OUTLINE,
                    {{"color", &RichText::KEY_TEXT_OUTLINE_COLOR}, {"size", &RichText::KEY_TEXT_OUTLINE_SIZE}}));
    setTag("shadow", true,
           styleTag(RichText::VALUE_TEXT_STYLE_SHADOW, {{"color", &RichText::KEY_TEXT_SHADOW_COLOR},
                                                        {"offsetWidth", &RichText::KEY_TEXT_SHADOW_OFFSET_WIDTH},
                                                        {"offsetHeight", &RichText::KEY_TEXT_SHADOW_OFFSET_HEIGHT},
                                                        {"blurRadius", &RichText::KEY_TEXT_SHADOW_BLUR_RADIUS}}));
    setTag("glow", true, styleTag(RichText::VALUE_TEXT_STYLE_GLOW, {{"color", &RichText::KEY_TEXT_GLOW_COLOR}}));
}

// Innermost color set on the stack. White is the fallback once no entry sets one, for example
// after a surplus closing tag has popped the opening "font" that initWithXML() adds.
Color3B MyXMLVisitor::currentColor() const {
    for (auto it = _fontElements.rbegin(); it != _fontElements.rend(); ++it)
        if (it->hasColor) return it->color;
    return Color3B::WHITE;
}

// Innermost size on the stack, or 12 if no entry sets one. pushStyle() also uses it as the base
// for "small" and "big".
float MyXMLVisitor::currentFontSize() const {
    for (auto it = _fontElements.rbegin(); it != _fontElements.rend(); ++it)
        if (it->fontSize != -1) return it->fontSize;
    return 12;
}

std::string MyXMLVisitor::currentFace() const {
    for (auto it = _fontElements.rbegin(); it != _fontElements.rend(); ++it)
        if (!it->face.empty()) return it->face;
    return "fonts/Marker Felt.ttf";
}

// Innermost non-empty url. An empty result means the text or image is not inside a link.
std::string MyXMLVisitor::currentUrl() const {
    for (auto it = _fontElements.rbegin(); it != _fontElements.rend(); ++it)
        if (!it->url.empty()) return it->url;
    return std::string();
}

// Builds one entry from a handler's style map and puts it on top of the stack. Within the map,
// later blocks override earlier ones: a link's anchor color replaces a font color given in the
// same map.
void MyXMLVisitor::pushStyle(const ValueMap& styles) {
    using richtext_markup::has;
    richtext_markup::MarkupStyle style;
    // at() throws on a missing key, so each use must follow a has() check for the same key.
    auto value = [&](const std::string& key) -> const Value& { return styles.at(key); };
    if (has(styles, RichText::KEY_FONT_SIZE)) style.fontSize = value(RichText::KEY_FONT_SIZE).asFloat();
    // The new style is not on the stack yet, so the base is the enclosing size and nesting
    // multiplies: from 20, one "small" gives 16 and a second inside it 12.8. A "big" inside the
    // first gives 16 * 1.25 = 20 again.
    if (has(styles, RichText::KEY_FONT_SMALL)) style.fontSize = currentFontSize() * 0.8f;
    if (has(styles, RichText::KEY_FONT_BIG)) style.fontSize = currentFontSize() * 1.25f;
    if (has(styles, RichText::KEY_FONT_COLOR_STRING)) {
        style.color = RichText::color3BWithString(value(RichText::KEY_FONT_COLOR_STRING).asString());
        style.hasColor = true;
    }
    if (has(styles, RichText::KEY_FONT_FACE)) style.face = value(RichText::KEY_FONT_FACE).asString();
    if (has(styles, RichText::KEY_TEXT_BOLD)) style.bold = true;
    if (has(styles, RichText::KEY_TEXT_ITALIC)) style.italics = true;
    if (has(styles, RichText::KEY_TEXT_LINE)) {
        const std::string line = value(RichText::KEY_TEXT_LINE).asString();
        if (line == RichText::VALUE_TEXT_LINE_DEL)
            style.line = 2;
        else if (line == RichText::VALUE_TEXT_LINE_UNDER)
            style.line = 1;
    }
    // A link takes its look from the anchor settings of the RichText at this moment, so they must
    // be in place before parsing starts.
    if (has(styles, RichText::KEY_URL)) {
        style.url = value(RichText::KEY_URL).asString();
        style.color = _richText->getAnchorFontColor3B();
        style.hasColor = true;
        if (_richText->isAnchorTextBoldEnabled()) style.bold = true;
        if (_richText->isAnchorTextItalicEnabled()) style.italics = true;
        if (_richText->isAnchorTextUnderlineEnabled()) style.line = 1;
        // Checked after the underline, so strike-through wins when both are enabled, as an entry
        // holds one line kind.
        if (_richText->isAnchorTextDelEnabled()) style.line = 2;
        // The three effect checks run in the order outline, shadow, glow and share one field, so
        // the last enabled one decides the effect.
        if (_richText->isAnchorTextOutlineEnabled()) {
            style.effect = 1;
            style.outlineColor = _richText->getAnchorTextOutlineColor3B();
            style.outlineSize = _richText->getAnchorTextOutlineSize();
        }
        if (_richText->isAnchorTextShadowEnabled()) {
            style.effect = 2;
            style.shadowColor = _richText->getAnchorTextShadowColor3B();
            style.shadowOffset = _richText->getAnchorTextShadowOffset();
            style.shadowBlurRadius = _richText->getAnchorTextShadowBlurRadius();
        }
        if (_richText->isAnchorTextGlowEnabled()) {
            style.effect = 3;
            style.glowColor = _richText->getAnchorTextGlowColor3B();
        }
    }
    // Attributes missing from an effect tag leave the entry's defaults in place; they are not
    // taken from an outer tag of the same kind.
    if (has(styles, RichText::KEY_TEXT_STYLE)) {
        const std::string kind = value(RichText::KEY_TEXT_STYLE).asString();
        if (kind == RichText::VALUE_TEXT_STYLE_OUTLINE) {
            style.effect = 1;
            if (has(styles, RichText::KEY_TEXT_OUTLINE_COLOR))
                style.outlineColor = RichText::color3BWithString(value(RichText::KEY_TEXT_OUTLINE_COLOR).asString());
            if (has(styles, RichText::KEY_TEXT_OUTLINE_SIZE))
                style.outlineSize = value(RichText::KEY_TEXT_OUTLINE_SIZE).asInt();
        } else if (kind == RichText::VALUE_TEXT_STYLE_SHADOW) {
            style.effect = 2;
            if (has(styles, RichText::KEY_TEXT_SHADOW_COLOR))
                style.shadowColor = RichText::color3BWithString(value(RichText::KEY_TEXT_SHADOW_COLOR).asString());
            // The offset is taken as a pair: a tag that gives offsetWidth alone keeps the default
            // offset.
            if (has(styles, RichText::KEY_TEXT_SHADOW_OFFSET_WIDTH) &&
                has(styles, RichText::KEY_TEXT_SHADOW_OFFSET_HEIGHT))
                style.shadowOffset = Size(value(RichText::KEY_TEXT_SHADOW_OFFSET_WIDTH).asFloat(),
                                          value(RichText::KEY_TEXT_SHADOW_OFFSET_HEIGHT).asFloat());
            if (has(styles, RichText::KEY_TEXT_SHADOW_BLUR_RADIUS))
                style.shadowBlurRadius = value(RichText::KEY_TEXT_SHADOW_BLUR_RADIUS).asInt();
        } else if (kind == RichText::VALUE_TEXT_STYLE_GLOW) {
            style.effect = 3;
            if (has(styles, RichText::KEY_TEXT_GLOW_COLOR))
                style.glowColor = RichText::color3BWithString(value(RichText::KEY_TEXT_GLOW_COLOR).asString());
        }
    }
    _fontElements.push_back(style);
}

// Looks up the tag, runs its handler, then pushes the style and adds the element it returned.
// Unknown tags are skipped without touching the stack, and the text inside them is still delivered
// to textHandler().
void MyXMLVisitor::startElement(void*, const char* name, const char** atts) {
    if (!name) return;
    auto& table = richtext_markup::tagTable();
    auto it = table.find(name);
    if (it == table.end() || !it->second.second) return;
    ValueMap attributes;
    // The array alternates names and values and ends with a null name. A repeated attribute keeps
    // its last value.
    for (const char** a = atts; a && a[0]; a += 2) {
        if (!a[1]) continue;
        attributes[a[0]] = Value(a[1]);
    }
    // A copy: the handler may not outlive a later registration.
    const richtext_markup::TagHandler handler = it->second.second;
    std::pair<ValueMap, RichElement*> result = handler(attributes);
    // Pushed before the element is handled, so a handler that returns both gives its element the
    // new style.
    if (!result.first.empty()) pushStyle(result.first);
    if (RichElement* element = result.second) {
        // New lines and images take the current color; elements of other types are added as the
        // handler made them.
        if (element->equalType(RichElement::Type::NEWLINE)) {
            element->setColor(currentColor());
        } else if (element->equalType(RichElement::Type::IMAGE)) {
            element->setColor(currentColor());
            // An image between the opening and closing tags of a link gets that link's url. The
            // type check above is what makes the cast valid.
            static_cast<RichElementImage*>(element)->setUrl(currentUrl());
        }
        _richText->pushBackElement(element);
        _richText->markFormatDirty();
    }
}

void MyXMLVisitor::endElement(void*, const char* name) {
    if (!name) return;
    auto& table = richtext_markup::tagTable();
    auto it = table.find(name);
    // Content tags must not pop: an end reported for "br" or "img" would otherwise drop the style
    // of the tag around it. Unknown tags pushed nothing, so they pop nothing.
    if (it == table.end() || !it->second.first) return;
    // pop_back() on an empty vector is undefined, so closings beyond the last entry are ignored
    // and lookups use their fallbacks.
    if (!_fontElements.empty()) _fontElements.pop_back();
}

// Makes one element per run of text. Face, size, color and url come from the innermost entry that
// sets them, while the flags are gathered from all open entries.
void MyXMLVisitor::textHandler(void*, const char* s, int len) {
    if (!s || len < 0) return;
    const Color3B color = currentColor();
    const std::string face = currentFace();
    const float size = currentFontSize();
    const std::string url = currentUrl();
    uint32_t flags = 0;
    // Flags add up over the stack: "u" around "del" gives text that is both underlined and struck
    // through, although each entry holds one line kind.
    for (const auto& style : _fontElements) {
        if (style.italics) flags |= RichElementText::ITALICS_FLAG;
        if (style.bold) flags |= RichElementText::BOLD_FLAG;
        if (style.line == 1) flags |= RichElementText::UNDERLINE_FLAG;
        if (style.line == 2) flags |= RichElementText::STRIKETHROUGH_FLAG;
        if (style.effect == 1) flags |= RichElementText::OUTLINE_FLAG;
        if (style.effect == 2) flags |= RichElementText::SHADOW_FLAG;
        if (style.effect == 3) flags |= RichElementText::GLOW_FLAG;
    }
    if (!url.empty()) flags |= RichElementText::URL_FLAG;
    // These values go to the element when no open entry has the matching effect; the flag for that
    // effect is then unset too.
    Color3B outlineColor = Color3B::WHITE, shadowColor = Color3B::BLACK, glowColor = Color3B::WHITE;
    int outlineSize = -1, shadowBlur = 0;
    Size shadowOffset(2.0f, -2.0f);
    bool outlineFound = false, shadowFound = false, glowFound = false;
    // Takes the parameters of each effect from its innermost entry, all from that one entry.
    // Different effects are found independently, so a "glow" inside an "outline" keeps both.
    for (auto it = _fontElements.rbegin(); it != _fontElements.rend(); ++it) {
        if (it->effect == 1 && !outlineFound) {
            outlineColor = it->outlineColor;
            outlineSize = it->outlineSize;
            outlineFound = true;
        } else if (it->effect == 2 && !shadowFound) {
            shadowColor = it->shadowColor;
            shadowOffset = it->shadowOffset;
            shadowBlur = it->shadowBlurRadius;
            shadowFound = true;
        } else if (it->effect == 3 && !glowFound) {
            glowColor = it->glowColor;
            glowFound = true;
        }
    }
    // The text is copied by length, so s needs no terminator, and the element does not depend on
    // the parser's buffer.
    RichElementText* element =
        RichElementText::create(0, color, 255, std::string(s, static_cast<size_t>(len)), face, size, flags, url,
                                outlineColor, outlineSize, shadowColor, shadowOffset, shadowBlur, glowColor);
    if (!element) return;
    _richText->pushBackElement(element);
    _richText->markFormatDirty();
}

// Parses the markup into elements of this widget. Elements are added as the parser meets them, so
// a false result from the parse can leave those before the error in place.
bool RichText::initWithXML(const std::string& origxml, const ValueMap& defaults, const OpenUrlHandler& handleOpenUrl) {
    // Writes the widget's font settings as a "font" tag, so they enter the style stack like markup
    // and nested tags can override them. It captures nothing and takes the widget as an argument,
    // which lets one static copy serve all instances.
    static const std::function<std::string(RichText*)> openingTag = [](RichText* richText) {
        std::ostringstream size;
        size << richText->getFontSize();
        std::string tag = "<font face=\"";
        tag += richtext_markup::escapeAttribute(richText->getFontFace());
        tag += "\" size=\"";
        tag += richtext_markup::escapeAttribute(size.str());
        tag += "\" color=\"";
        tag += richtext_markup::escapeAttribute(richText->getFontColor());
        tag += "\">";
        return tag;
    };
    if (!Widget::init()) return false;
    // Must come before the opening tag is built, which reads face, size and color, and before the
    // parse, during which pushStyle() reads the anchor settings.
    setDefaults(defaults);
    _handleOpenUrl = handleOpenUrl;

    std::string xml = openingTag(this);
    // Inserted unescaped, because its tags are meant to be parsed. The added "font" also gives the
    // text a single root element.
    xml += origxml;
    xml += "</font>";
    MyXMLVisitor visitor(this);
    SAXParser parser;
    parser.setDelegator(&visitor);
    // The parser works in place and may write to the buffer, hence the local copy instead of
    // origxml. The copy and the visitor must both live until this call returns.
    return parser.parseIntrusive(&xml[0], xml.size());
}

}  // namespace ui
}  // namespace cairn
