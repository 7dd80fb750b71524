#include "ui/RichText.h"

#include <cctype>
#include <cstdio>
#include <new>

#include "base/Log.h"
#include "core/EventListenerTouch.h"
#include "core/Touch.h"
#include "director/Director.h"
#include "platform/AppLifecycle.h"
#include "scene2d/EventDispatcher.h"
#include "view/Application.h"

namespace cairn {
namespace ui {

// ---- elements ----------------------------------------------------------------

bool RichElement::init(int tag, const Color3B& color, uint8_t opacity) {
    _tag = tag;
    _color = color;
    _opacity = opacity;
    return true;
}

RichElementText* RichElementText::create(int tag, const Color3B& color, uint8_t opacity, const std::string& text,
                                         const std::string& fontName, float fontSize, uint32_t flags,
                                         const std::string& url, const Color3B& outlineColor, int outlineSize,
                                         const Color3B& shadowColor, const Size& shadowOffset, int shadowBlurRadius,
                                         const Color3B& glowColor) {
    auto* element = new (std::nothrow) RichElementText();
    if (element && element->init(tag, color, opacity, text, fontName, fontSize, flags, url, outlineColor, outlineSize,
                                 shadowColor, shadowOffset, shadowBlurRadius, glowColor)) {
        element->autorelease();
        return element;
    }
    delete element;
    return nullptr;
}

bool RichElementText::init(int tag, const Color3B& color, uint8_t opacity, const std::string& text,
                           const std::string& fontName, float fontSize, uint32_t flags, const std::string& url,
                           const Color3B& outlineColor, int outlineSize, const Color3B& shadowColor,
                           const Size& shadowOffset, int shadowBlurRadius, const Color3B& glowColor) {
    if (!RichElement::init(tag, color, opacity)) return false;
    _text = text;
    _fontName = fontName;
    _fontSize = fontSize;
    _flags = flags;
    _url = url;
    _outlineColor = outlineColor;
    _outlineSize = outlineSize;
    _shadowColor = shadowColor;
    _shadowOffset = shadowOffset;
    _shadowBlurRadius = shadowBlurRadius;
    _glowColor = glowColor;
    return true;
}

RichElementImage* RichElementImage::create(int tag, const Color3B& color, uint8_t opacity, const std::string& filePath,
                                           const std::string& url, int textureType) {
    auto* element = new (std::nothrow) RichElementImage();
    if (element && element->init(tag, color, opacity, filePath, url, textureType)) {
        element->autorelease();
        return element;
    }
    delete element;
    return nullptr;
}

bool RichElementImage::init(int tag, const Color3B& color, uint8_t opacity, const std::string& filePath,
                            const std::string& url, int textureType) {
    if (!RichElement::init(tag, color, opacity)) return false;
    _filePath = filePath;
    _url = url;
    _textureType = textureType;
    _width = -1;
    _height = -1;
    return true;
}

RichElementCustomNode* RichElementCustomNode::create(int tag, const Color3B& color, uint8_t opacity, Node* customNode) {
    auto* element = new (std::nothrow) RichElementCustomNode();
    if (element && element->init(tag, color, opacity, customNode)) {
        element->autorelease();
        return element;
    }
    delete element;
    return nullptr;
}

bool RichElementCustomNode::init(int tag, const Color3B& color, uint8_t opacity, Node* customNode) {
    if (!RichElement::init(tag, color, opacity)) return false;
    if (customNode) customNode->retain();
    if (_customNode) _customNode->release();
    _customNode = customNode;
    return true;
}

RichElementCustomNode::~RichElementCustomNode() {
    if (_customNode) _customNode->release();
}

RichElementNewLine* RichElementNewLine::create(int tag, const Color3B& color, uint8_t opacity) {
    auto* element = new (std::nothrow) RichElementNewLine();
    if (element && element->init(tag, color, opacity)) {
        element->autorelease();
        return element;
    }
    delete element;
    return nullptr;
}

// ---- url listener --------------------------------------------------------------

const std::string ListenerComponent::COMPONENT_NAME = "cairn_ui_UIRichText_ListenerComponent";

ListenerComponent::ListenerComponent(Node* parent, const std::string& url, const Handler& handler)
    : _parent(parent), _url(url), _handler(handler) {
    setName(COMPONENT_NAME);
}

ListenerComponent* ListenerComponent::create(Node* parent, const std::string& url, const Handler& handler) {
    if (!parent) return nullptr;
    auto* component = new (std::nothrow) ListenerComponent(parent, url, handler);
    if (!component || !component->init()) {
        delete component;
        return nullptr;
    }
    EventListenerTouchAllAtOnce* listener = EventListenerTouchAllAtOnce::create();
    if (!listener) {
        delete component;
        return nullptr;
    }
    listener->onTouchesEnded = [component](const std::vector<Touch*>& touches, Event* event) {
        component->onTouchesEnded(touches, event);
    };
    listener->retain();
    component->_touchListener = listener;
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, parent);
    component->autorelease();
    return component;
}

ListenerComponent::~ListenerComponent() {
    if (_touchListener) {
        if (Director* director = Director::getInstance())
            if (EventDispatcher* dispatcher = director->getEventDispatcher())
                dispatcher->removeEventListener(_touchListener);
        _touchListener->release();
    }
}

void ListenerComponent::onTouchesEnded(const std::vector<Touch*>& touches, Event*) {
    // The handler may open a page that ends this scene: keep the parent
    // (and with it this component) for the whole loop.
    _parent->retain();
    const Rect box(Vec2::ZERO, _parent->getContentSize());
    const Handler handler = _handler;
    for (Touch* touch : touches) {
        if (!touch) continue;
        if (box.containsPoint(_parent->convertTouchToNodeSpace(touch)) && handler) handler(_url);
    }
    _parent->release();
}

// ---- keys ----------------------------------------------------------------------

#define CAIRN_RICHTEXT_KEY(name) const std::string RichText::name = #name
CAIRN_RICHTEXT_KEY(KEY_VERTICAL_SPACE);
CAIRN_RICHTEXT_KEY(KEY_WRAP_MODE);
CAIRN_RICHTEXT_KEY(KEY_HORIZONTAL_ALIGNMENT);
CAIRN_RICHTEXT_KEY(KEY_FONT_COLOR_STRING);
CAIRN_RICHTEXT_KEY(KEY_FONT_SIZE);
CAIRN_RICHTEXT_KEY(KEY_FONT_SMALL);
CAIRN_RICHTEXT_KEY(KEY_FONT_BIG);
CAIRN_RICHTEXT_KEY(KEY_FONT_FACE);
CAIRN_RICHTEXT_KEY(KEY_TEXT_BOLD);
CAIRN_RICHTEXT_KEY(KEY_TEXT_ITALIC);
CAIRN_RICHTEXT_KEY(KEY_TEXT_LINE);
CAIRN_RICHTEXT_KEY(VALUE_TEXT_LINE_NONE);
CAIRN_RICHTEXT_KEY(VALUE_TEXT_LINE_DEL);
CAIRN_RICHTEXT_KEY(VALUE_TEXT_LINE_UNDER);
CAIRN_RICHTEXT_KEY(KEY_TEXT_STYLE);
CAIRN_RICHTEXT_KEY(VALUE_TEXT_STYLE_NONE);
CAIRN_RICHTEXT_KEY(VALUE_TEXT_STYLE_OUTLINE);
CAIRN_RICHTEXT_KEY(VALUE_TEXT_STYLE_SHADOW);
CAIRN_RICHTEXT_KEY(VALUE_TEXT_STYLE_GLOW);
CAIRN_RICHTEXT_KEY(KEY_TEXT_OUTLINE_COLOR);
CAIRN_RICHTEXT_KEY(KEY_TEXT_OUTLINE_SIZE);
CAIRN_RICHTEXT_KEY(KEY_TEXT_SHADOW_COLOR);
CAIRN_RICHTEXT_KEY(KEY_TEXT_SHADOW_OFFSET_WIDTH);
CAIRN_RICHTEXT_KEY(KEY_TEXT_SHADOW_OFFSET_HEIGHT);
CAIRN_RICHTEXT_KEY(KEY_TEXT_SHADOW_BLUR_RADIUS);
CAIRN_RICHTEXT_KEY(KEY_TEXT_GLOW_COLOR);
CAIRN_RICHTEXT_KEY(KEY_URL);
CAIRN_RICHTEXT_KEY(KEY_ANCHOR_FONT_COLOR_STRING);
CAIRN_RICHTEXT_KEY(KEY_ANCHOR_TEXT_BOLD);
CAIRN_RICHTEXT_KEY(KEY_ANCHOR_TEXT_ITALIC);
CAIRN_RICHTEXT_KEY(KEY_ANCHOR_TEXT_LINE);
CAIRN_RICHTEXT_KEY(KEY_ANCHOR_TEXT_STYLE);
CAIRN_RICHTEXT_KEY(KEY_ANCHOR_TEXT_OUTLINE_COLOR);
CAIRN_RICHTEXT_KEY(KEY_ANCHOR_TEXT_OUTLINE_SIZE);
CAIRN_RICHTEXT_KEY(KEY_ANCHOR_TEXT_SHADOW_COLOR);
CAIRN_RICHTEXT_KEY(KEY_ANCHOR_TEXT_SHADOW_OFFSET_WIDTH);
CAIRN_RICHTEXT_KEY(KEY_ANCHOR_TEXT_SHADOW_OFFSET_HEIGHT);
CAIRN_RICHTEXT_KEY(KEY_ANCHOR_TEXT_SHADOW_BLUR_RADIUS);
CAIRN_RICHTEXT_KEY(KEY_ANCHOR_TEXT_GLOW_COLOR);
#undef CAIRN_RICHTEXT_KEY

namespace richtext_cpp {

// The keys setDefaults copies, with the type each is stored as.
enum class KeyType { FLOAT, INT, BOOL, STRING };

struct DefaultKey {
    const std::string* key;
    KeyType type;
};

const DefaultKey kDefaultKeys[] = {
    {&RichText::KEY_VERTICAL_SPACE, KeyType::FLOAT},
    {&RichText::KEY_WRAP_MODE, KeyType::INT},
    {&RichText::KEY_HORIZONTAL_ALIGNMENT, KeyType::INT},
    {&RichText::KEY_FONT_COLOR_STRING, KeyType::STRING},
    {&RichText::KEY_FONT_SIZE, KeyType::FLOAT},
    {&RichText::KEY_FONT_FACE, KeyType::STRING},
    {&RichText::KEY_ANCHOR_FONT_COLOR_STRING, KeyType::STRING},
    {&RichText::KEY_ANCHOR_TEXT_BOLD, KeyType::BOOL},
    {&RichText::KEY_ANCHOR_TEXT_ITALIC, KeyType::BOOL},
    {&RichText::KEY_ANCHOR_TEXT_LINE, KeyType::STRING},
    {&RichText::KEY_ANCHOR_TEXT_STYLE, KeyType::STRING},
    {&RichText::KEY_ANCHOR_TEXT_OUTLINE_COLOR, KeyType::STRING},
    {&RichText::KEY_ANCHOR_TEXT_OUTLINE_SIZE, KeyType::INT},
    {&RichText::KEY_ANCHOR_TEXT_SHADOW_COLOR, KeyType::STRING},
    {&RichText::KEY_ANCHOR_TEXT_SHADOW_OFFSET_WIDTH, KeyType::FLOAT},
    {&RichText::KEY_ANCHOR_TEXT_SHADOW_OFFSET_HEIGHT, KeyType::FLOAT},
    {&RichText::KEY_ANCHOR_TEXT_SHADOW_BLUR_RADIUS, KeyType::INT},
    {&RichText::KEY_ANCHOR_TEXT_GLOW_COLOR, KeyType::STRING},
};

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The part of a url before its first ':', when that part is a scheme
// (a letter, then letters, digits, '+', '-' or '.'); empty otherwise.
std::string urlScheme(const std::string& url) {
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return std::string();
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return std::string();
    std::string scheme;
    for (size_t i = 0; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return std::string();
        scheme += static_cast<char>(std::tolower(c));
    }
    return scheme;
}

}  // namespace richtext_cpp

// ---- widget ----------------------------------------------------------------------

RichText::LinkEntry::LinkEntry(Node* node, const RichElementText::LinkCallback& cb, const std::string& param)
    : renderer(node), callback(cb), parameter(param) {
    // Held so that a renderer taken away from the widget by other code
    // cannot leave the entry pointing at freed memory.
    if (renderer) renderer->retain();
}

RichText::LinkEntry::~LinkEntry() {
    if (renderer) renderer->release();
}

RichText::RichText() {
    declareDrawnRect<RichText>(DrawnRect::NOTHING);
    _defaults[KEY_VERTICAL_SPACE] = 0.0f;
    _defaults[KEY_WRAP_MODE] = static_cast<int>(WRAP_PER_WORD);
    _defaults[KEY_HORIZONTAL_ALIGNMENT] = static_cast<int>(LEFT);
    _defaults[KEY_FONT_COLOR_STRING] = "#ffffff";
    _defaults[KEY_FONT_SIZE] = 12.0f;
    _defaults[KEY_FONT_FACE] = "Verdana";
    _defaults[KEY_ANCHOR_FONT_COLOR_STRING] = "#0000FF";
    _defaults[KEY_ANCHOR_TEXT_BOLD] = false;
    _defaults[KEY_ANCHOR_TEXT_ITALIC] = false;
    _defaults[KEY_ANCHOR_TEXT_LINE] = VALUE_TEXT_LINE_NONE;
    _defaults[KEY_ANCHOR_TEXT_STYLE] = VALUE_TEXT_STYLE_NONE;
}

RichText::~RichText() {
    _linkEntries.clear();
    _elementRenders.clear();
    _richElements.clear();
}

RichText* RichText::create() {
    auto* widget = new (std::nothrow) RichText();
    if (widget && widget->init()) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

RichText* RichText::createWithXML(const std::string& xml, const ValueMap& defaults,
                                  const OpenUrlHandler& handleOpenUrl) {
    auto* widget = new (std::nothrow) RichText();
    if (widget && widget->initWithXML(xml, defaults, handleOpenUrl)) {
        widget->autorelease();
        return widget;
    }
    if (widget) widget->release();
    return nullptr;
}

void RichText::insertElement(RichElement* element, int index) {
    if (!element) {
        log("RichText::insertElement: no element");
        return;
    }
    if (index < 0 || index > _richElements.size()) {
        log("RichText::insertElement: index %d outside a list of %d", index, static_cast<int>(_richElements.size()));
        return;
    }
    _richElements.insert(index, element);
    markFormatDirty();
}

void RichText::pushBackElement(RichElement* element) {
    if (!element) {
        log("RichText::pushBackElement: no element");
        return;
    }
    _richElements.pushBack(element);
    markFormatDirty();
}

void RichText::removeElement(int index) {
    if (index < 0 || index >= _richElements.size()) {
        log("RichText::removeElement: index %d outside a list of %d", index, static_cast<int>(_richElements.size()));
        return;
    }
    _richElements.erase(index);
    markFormatDirty();
}

void RichText::removeElement(RichElement* element) {
    _richElements.eraseObject(element);
    markFormatDirty();
}

// ---- defaults --------------------------------------------------------------------

void RichText::setWrapMode(WrapMode wrapMode) {
    if (static_cast<int>(wrapMode) != _defaults[KEY_WRAP_MODE].asInt()) {
        _defaults[KEY_WRAP_MODE] = static_cast<int>(wrapMode);
        markFormatDirty();
    }
}

RichText::WrapMode RichText::getWrapMode() const {
    auto it = _defaults.find(KEY_WRAP_MODE);
    return static_cast<WrapMode>(it == _defaults.end() ? 0 : it->second.asInt());
}

void RichText::setHorizontalAlignment(HorizontalAlignment a) {
    if (static_cast<int>(a) != _defaults[KEY_HORIZONTAL_ALIGNMENT].asInt()) {
        _defaults[KEY_HORIZONTAL_ALIGNMENT] = static_cast<int>(a);
        markFormatDirty();
    }
}

RichText::HorizontalAlignment RichText::getHorizontalAlignment() const {
    auto it = _defaults.find(KEY_HORIZONTAL_ALIGNMENT);
    return static_cast<HorizontalAlignment>(it == _defaults.end() ? 0 : it->second.asInt());
}

void RichText::setVerticalSpace(float space) { _defaults[KEY_VERTICAL_SPACE] = space; }

void RichText::setFontColor(const std::string& color) { _defaults[KEY_FONT_COLOR_STRING] = color; }

std::string RichText::getFontColor() { return _defaults[KEY_FONT_COLOR_STRING].asString(); }

Color3B RichText::getFontColor3B() { return color3BWithString(getFontColor()); }

void RichText::setFontSize(float size) { _defaults[KEY_FONT_SIZE] = size; }

float RichText::getFontSize() { return _defaults[KEY_FONT_SIZE].asFloat(); }

void RichText::setFontFace(const std::string& face) { _defaults[KEY_FONT_FACE] = face; }

std::string RichText::getFontFace() { return _defaults[KEY_FONT_FACE].asString(); }

void RichText::setAnchorFontColor(const std::string& color) { _defaults[KEY_ANCHOR_FONT_COLOR_STRING] = color; }

std::string RichText::getAnchorFontColor() { return _defaults[KEY_ANCHOR_FONT_COLOR_STRING].asString(); }

Color3B RichText::getAnchorFontColor3B() { return color3BWithString(getAnchorFontColor()); }

void RichText::setAnchorTextBold(bool enable) { _defaults[KEY_ANCHOR_TEXT_BOLD] = enable; }

bool RichText::isAnchorTextBoldEnabled() { return _defaults[KEY_ANCHOR_TEXT_BOLD].asBool(); }

void RichText::setAnchorTextItalic(bool enable) { _defaults[KEY_ANCHOR_TEXT_ITALIC] = enable; }

bool RichText::isAnchorTextItalicEnabled() { return _defaults[KEY_ANCHOR_TEXT_ITALIC].asBool(); }

void RichText::setAnchorTextDel(bool enable) {
    if (enable)
        _defaults[KEY_ANCHOR_TEXT_LINE] = VALUE_TEXT_LINE_DEL;
    else if (_defaults[KEY_ANCHOR_TEXT_LINE].asString() == VALUE_TEXT_LINE_DEL)
        _defaults[KEY_ANCHOR_TEXT_LINE] = VALUE_TEXT_LINE_NONE;
}

bool RichText::isAnchorTextDelEnabled() { return _defaults[KEY_ANCHOR_TEXT_LINE].asString() == VALUE_TEXT_LINE_DEL; }

void RichText::setAnchorTextUnderline(bool enable) {
    if (enable)
        _defaults[KEY_ANCHOR_TEXT_LINE] = VALUE_TEXT_LINE_UNDER;
    else if (_defaults[KEY_ANCHOR_TEXT_LINE].asString() == VALUE_TEXT_LINE_UNDER)
        _defaults[KEY_ANCHOR_TEXT_LINE] = VALUE_TEXT_LINE_NONE;
}

bool RichText::isAnchorTextUnderlineEnabled() {
    return _defaults[KEY_ANCHOR_TEXT_LINE].asString() == VALUE_TEXT_LINE_UNDER;
}

void RichText::setAnchorTextOutline(bool enable, const Color3B& outlineColor, int outlineSize) {
    if (enable)
        _defaults[KEY_ANCHOR_TEXT_STYLE] = VALUE_TEXT_STYLE_OUTLINE;
    else if (_defaults[KEY_ANCHOR_TEXT_STYLE].asString() == VALUE_TEXT_STYLE_OUTLINE)
        _defaults[KEY_ANCHOR_TEXT_STYLE] = VALUE_TEXT_STYLE_NONE;
    _defaults[KEY_ANCHOR_TEXT_OUTLINE_COLOR] = stringWithColor3B(outlineColor);
    _defaults[KEY_ANCHOR_TEXT_OUTLINE_SIZE] = outlineSize;
}

bool RichText::isAnchorTextOutlineEnabled() {
    return _defaults[KEY_ANCHOR_TEXT_STYLE].asString() == VALUE_TEXT_STYLE_OUTLINE;
}

Color3B RichText::getAnchorTextOutlineColor3B() {
    auto it = _defaults.find(KEY_ANCHOR_TEXT_OUTLINE_COLOR);
    return it == _defaults.end() ? Color3B() : color3BWithString(it->second.asString());
}

int RichText::getAnchorTextOutlineSize() {
    auto it = _defaults.find(KEY_ANCHOR_TEXT_OUTLINE_SIZE);
    return it == _defaults.end() ? -1 : it->second.asInt();
}

void RichText::setAnchorTextShadow(bool enable, const Color3B& shadowColor, const Size& offset, int blurRadius) {
    if (enable)
        _defaults[KEY_ANCHOR_TEXT_STYLE] = VALUE_TEXT_STYLE_SHADOW;
    else if (_defaults[KEY_ANCHOR_TEXT_STYLE].asString() == VALUE_TEXT_STYLE_SHADOW)
        _defaults[KEY_ANCHOR_TEXT_STYLE] = VALUE_TEXT_STYLE_NONE;
    _defaults[KEY_ANCHOR_TEXT_SHADOW_COLOR] = stringWithColor3B(shadowColor);
    _defaults[KEY_ANCHOR_TEXT_SHADOW_OFFSET_WIDTH] = offset.width;
    _defaults[KEY_ANCHOR_TEXT_SHADOW_OFFSET_HEIGHT] = offset.height;
    _defaults[KEY_ANCHOR_TEXT_SHADOW_BLUR_RADIUS] = blurRadius;
}

bool RichText::isAnchorTextShadowEnabled() {
    return _defaults[KEY_ANCHOR_TEXT_STYLE].asString() == VALUE_TEXT_STYLE_SHADOW;
}

Color3B RichText::getAnchorTextShadowColor3B() {
    auto it = _defaults.find(KEY_ANCHOR_TEXT_SHADOW_COLOR);
    return it == _defaults.end() ? Color3B() : color3BWithString(it->second.asString());
}

Size RichText::getAnchorTextShadowOffset() {
    Size offset(2.0f, -2.0f);
    auto w = _defaults.find(KEY_ANCHOR_TEXT_SHADOW_OFFSET_WIDTH);
    if (w != _defaults.end()) offset.width = w->second.asFloat();
    auto h = _defaults.find(KEY_ANCHOR_TEXT_SHADOW_OFFSET_HEIGHT);
    if (h != _defaults.end()) offset.height = h->second.asFloat();
    return offset;
}

int RichText::getAnchorTextShadowBlurRadius() {
    auto it = _defaults.find(KEY_ANCHOR_TEXT_SHADOW_BLUR_RADIUS);
    return it == _defaults.end() ? 0 : it->second.asInt();
}

void RichText::setAnchorTextGlow(bool enable, const Color3B& glowColor) {
    if (enable)
        _defaults[KEY_ANCHOR_TEXT_STYLE] = VALUE_TEXT_STYLE_GLOW;
    else if (_defaults[KEY_ANCHOR_TEXT_STYLE].asString() == VALUE_TEXT_STYLE_GLOW)
        _defaults[KEY_ANCHOR_TEXT_STYLE] = VALUE_TEXT_STYLE_NONE;
    _defaults[KEY_ANCHOR_TEXT_GLOW_COLOR] = stringWithColor3B(glowColor);
}

bool RichText::isAnchorTextGlowEnabled() {
    return _defaults[KEY_ANCHOR_TEXT_STYLE].asString() == VALUE_TEXT_STYLE_GLOW;
}

Color3B RichText::getAnchorTextGlowColor3B() {
    auto it = _defaults.find(KEY_ANCHOR_TEXT_GLOW_COLOR);
    return it == _defaults.end() ? Color3B() : color3BWithString(it->second.asString());
}

void RichText::setDefaults(const ValueMap& defaults) {
    using richtext_cpp::KeyType;
    for (const richtext_cpp::DefaultKey& k : richtext_cpp::kDefaultKeys) {
        auto it = defaults.find(*k.key);
        if (it == defaults.end()) continue;
        switch (k.type) {
            case KeyType::FLOAT:
                _defaults[*k.key] = it->second.asFloat();
                break;
            case KeyType::INT:
                _defaults[*k.key] = it->second.asInt();
                break;
            case KeyType::BOOL:
                _defaults[*k.key] = it->second.asBool();
                break;
            case KeyType::STRING:
                _defaults[*k.key] = it->second.asString();
                break;
        }
    }
}

// ---- colour strings ----------------------------------------------------------------

Color3B RichText::color3BWithString(const std::string& color) {
    const size_t length = color.size();
    if (length != 4 && length != 7 && length != 9) return Color3B::WHITE;
    // The first character is skipped whatever it is; every other one must
    // be a digit, or the string is no colour at all.
    int digits[8] = {0};
    for (size_t i = 1; i < length; ++i) {
        digits[i - 1] = richtext_cpp::hexDigit(color[i]);
        if (digits[i - 1] < 0) return Color3B::WHITE;
    }
    if (length == 4)
        return Color3B(static_cast<uint8_t>(digits[0] * 17), static_cast<uint8_t>(digits[1] * 17),
                       static_cast<uint8_t>(digits[2] * 17));
    return Color3B(static_cast<uint8_t>(digits[0] * 16 + digits[1]), static_cast<uint8_t>(digits[2] * 16 + digits[3]),
                   static_cast<uint8_t>(digits[4] * 16 + digits[5]));
}

std::string RichText::stringWithColor3B(const Color3B& c) {
    char buf[8];
    snprintf(buf, sizeof(buf), "#%02x%02x%02x", c.r, c.g, c.b);
    return buf;
}

std::string RichText::stringWithColor4B(const Color4B& c) {
    char buf[10];
    snprintf(buf, sizeof(buf), "#%02x%02x%02x%02x", c.r, c.g, c.b, c.a);
    return buf;
}

// ---- urls and links --------------------------------------------------------------------

void RichText::openUrl(const std::string& url) {
    if (_handleOpenUrl) {
        const OpenUrlHandler handler = _handleOpenUrl;
        handler(url);
        return;
    }
    // Markup comes from servers and other players: of the schemes the
    // desktop knows, only web pages may be opened from it.
    const std::string scheme = richtext_cpp::urlScheme(url);
    if (scheme != "http" && scheme != "https") {
        // The scheme only: the rest of a url may carry a player's token.
        log("RichText: refused to open a url with scheme \"%.32s\"", scheme.c_str());
        return;
    }
    // Tools and tests run without an application object; the same system
    // service then answers directly.
    if (Application* app = Application::getInstance())
        app->openURL(url);
    else
        os::AppLifecycle::shared().openURL(url);
}

void RichText::ignoreContentAdaptWithSize(bool ignore) {
    if (_ignoreSize == ignore) return;
    markFormatDirty();
    Widget::ignoreContentAdaptWithSize(ignore);
}

RichText::LinkEntry* RichText::linkEntryAt(Touch* touch) const {
    if (!touch) return nullptr;
    for (const auto& entry : _linkEntries) {
        Node* renderer = entry->renderer;
        Node* parent = renderer ? renderer->getParent() : nullptr;
        if (!parent) continue;
        if (renderer->getBoundingBox().containsPoint(parent->convertTouchToNodeSpace(touch))) return entry.get();
    }
    return nullptr;
}

bool RichText::onTouchBegan(Touch* touch, Event*) { return linkEntryAt(touch) != nullptr; }

void RichText::onTouchEnded(Touch* touch, Event*) {
    LinkEntry* entry = linkEntryAt(touch);
    if (!entry || !entry->callback) return;
    // The callback may change the text (formatting frees the entries) or
    // drop the widget: call copies on a widget that stays alive.
    const RichElementText::LinkCallback callback = entry->callback;
    const std::string parameter = entry->parameter;
    retain();
    callback(parameter);
    release();
}

}  // namespace ui
}  // namespace cairn
