#include "menus/MenuItem.h"

#include <cstdio>
#include <new>

#include "actions/ActionInterval.h"
#include "base/Log.h"
#include "core/Protocols.h"
#include "core/ScriptSupport.h"
#include "scene2d/Sprite.h"
#include "text/Label.h"
#include "text/LabelAtlas.h"

namespace cairn {

namespace {

// The items retain the node they show: this item or one of its ancestors
// there would hold itself and never be freed (and addChild refuses it).
bool holdsItsOwnAncestry(const Node* item, const Node* image, const char* caller) {
    if (!image || !item->hasInAncestry(image)) return false;
    log("%s: the node is this item or one of its ancestors", caller);
    return true;
}

}  // namespace

namespace {

int g_menuItemFontSize = 32;
std::string& menuItemDefaultFontName() {
    static std::string name = "Marker Felt";
    return name;
}

template <class T>
T* menuItemAutoreleased(T* item, bool ok) {
    if (item && ok) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

}  // namespace

// ---- MenuItem

MenuItem* MenuItem::create() { return create(ccMenuCallback()); }

MenuItem* MenuItem::create(const ccMenuCallback& callback) {
    auto* item = new (std::nothrow) MenuItem();
    return menuItemAutoreleased(item, item && item->initWithCallback(callback));
}

bool MenuItem::initWithCallback(const ccMenuCallback& callback) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _callback = callback;
    _enabled = true;
    _selected = false;
    return true;
}

std::string MenuItem::getDescription() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "<MenuItem | tag = %d>", _tag);
    return buf;
}

void MenuItem::activate() {
    if (!_enabled) return;
    // The callback may drop the last other reference to the item.
    retain();
    if (_callback) _callback(this);
    if (_scriptType == kScriptTypeLua) {
        if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine()) {
            BasicScriptData data(this);
            ScriptEvent event(kMenuClickedEvent, &data);
            engine->sendEvent(&event);
        }
    }
    release();
}

void MenuItem::selected() { _selected = true; }
void MenuItem::unselected() { _selected = false; }

Rect MenuItem::rect() const {
    const Size s = getContentSize();
    const Vec2 a = getAnchorPoint();
    const Vec2 p = getPosition();
    return Rect(p.x - s.width * a.x, p.y - s.height * a.y, s.width, s.height);
}

// ---- MenuItemLabel

MenuItemLabel* MenuItemLabel::create(Node* label) { return create(label, ccMenuCallback()); }

MenuItemLabel* MenuItemLabel::create(Node* label, const ccMenuCallback& callback) {
    auto* item = new (std::nothrow) MenuItemLabel();
    return menuItemAutoreleased(item, item && item->initWithLabel(label, callback));
}

bool MenuItemLabel::initWithLabel(Node* label, const ccMenuCallback& callback) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _callback = callback;
    _enabled = true;
    _selected = false;
    _originalScale = 1.0f;
    _colorBackup = Color3B::WHITE;
    _disabledColor = Color3B(126, 126, 126);
    setLabel(label);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void MenuItemLabel::setLabel(Node* label) {
    if (label == _label || holdsItsOwnAncestry(this, label, "MenuItemLabel::setLabel")) return;
    if (label) {
        label->setAnchorPoint(Vec2(0, 0));
        setContentSize(label->getContentSize());
        addChild(label);
    }
    if (_label) removeChild(_label, true);
    _label = label;
}

void MenuItemLabel::setString(const std::string& text) {
    auto* protocol = dynamic_cast<LabelProtocol*>(_label.get());
    if (!protocol) return;
    protocol->setString(text);
    setContentSize(_label->getContentSize());
}

std::string MenuItemLabel::getString() const {
    auto* protocol = dynamic_cast<LabelProtocol*>(_label.get());
    return protocol ? protocol->getString() : std::string();
}

void MenuItemLabel::activate() {
    if (!_enabled) return;
    stopAllActions();
    setScale(_originalScale);
    MenuItem::activate();
}

void MenuItemLabel::selected() {
    if (!_enabled) return;
    MenuItem::selected();
    if (Action* zoom = getActionByTag(kZoomActionTag))
        stopAction(zoom);
    else
        _originalScale = getScale();
    Action* zoomIn = ScaleTo::create(0.1f, _originalScale * 1.2f);
    zoomIn->setTag(kZoomActionTag);
    runAction(zoomIn);
}

void MenuItemLabel::unselected() {
    if (!_enabled) return;
    MenuItem::unselected();
    stopActionByTag(kZoomActionTag);
    Action* zoomOut = ScaleTo::create(0.1f, _originalScale);
    zoomOut->setTag(kZoomActionTag);
    runAction(zoomOut);
}

void MenuItemLabel::setEnabled(bool enabled) {
    if (_enabled != enabled) {
        if (enabled) {
            setColor(_colorBackup);
        } else {
            _colorBackup = getColor();
            setColor(_disabledColor);
        }
    }
    MenuItem::setEnabled(enabled);
}

// ---- MenuItemAtlasFont

MenuItemAtlasFont* MenuItemAtlasFont::create(const std::string& value, const std::string& charMapFile, int itemWidth,
                                             int itemHeight, char startCharMap) {
    return create(value, charMapFile, itemWidth, itemHeight, startCharMap, ccMenuCallback());
}

MenuItemAtlasFont* MenuItemAtlasFont::create(const std::string& value, const std::string& charMapFile, int itemWidth,
                                             int itemHeight, char startCharMap, const ccMenuCallback& callback) {
    auto* item = new (std::nothrow) MenuItemAtlasFont();
    return menuItemAutoreleased(
        item, item && item->initWithString(value, charMapFile, itemWidth, itemHeight, startCharMap, callback));
}

bool MenuItemAtlasFont::initWithString(const std::string& value, const std::string& charMapFile, int itemWidth,
                                       int itemHeight, char startCharMap, const ccMenuCallback& callback) {
    LabelAtlas* label = LabelAtlas::create();
    if (!label) return false;
    label->initWithString(value, charMapFile, itemWidth, itemHeight, static_cast<unsigned char>(startCharMap));
    initWithLabel(label, callback);
    return true;
}

// ---- MenuItemFont

void MenuItemFont::setFontSize(int size) { g_menuItemFontSize = size; }
int MenuItemFont::getFontSize() { return g_menuItemFontSize; }
void MenuItemFont::setFontName(const std::string& name) { menuItemDefaultFontName() = name; }
const std::string& MenuItemFont::getFontName() { return menuItemDefaultFontName(); }

MenuItemFont* MenuItemFont::create() { return create("", ccMenuCallback()); }
MenuItemFont* MenuItemFont::create(const std::string& value) { return create(value, ccMenuCallback()); }

MenuItemFont* MenuItemFont::create(const std::string& value, const ccMenuCallback& callback) {
    auto* item = new (std::nothrow) MenuItemFont();
    return menuItemAutoreleased(item, item && item->initWithString(value, callback));
}

bool MenuItemFont::initWithString(const std::string& value, const ccMenuCallback& callback) {
    _fontName = menuItemDefaultFontName();
    _fontSize = g_menuItemFontSize;
    Label* label = Label::createWithSystemFont(value, _fontName, static_cast<float>(_fontSize), Size::ZERO,
                                               TextHAlignment::LEFT, TextVAlignment::TOP);
    if (!label) return false;
    initWithLabel(label, callback);
    return true;
}

void MenuItemFont::setFontSizeObj(int size) {
    _fontSize = size;
    if (auto* label = dynamic_cast<Label*>(_label.get())) {
        label->setSystemFontSize(static_cast<float>(size));
        setContentSize(label->getContentSize());
    }
}

void MenuItemFont::setFontNameObj(const std::string& name) {
    _fontName = name;
    if (auto* label = dynamic_cast<Label*>(_label.get())) {
        label->setSystemFontName(name);
        setContentSize(label->getContentSize());
    }
}

// ---- MenuItemSprite

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled) {
    return create(normal, selected, disabled, ccMenuCallback());
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, const ccMenuCallback& callback) {
    return create(normal, selected, nullptr, callback);
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, const ccMenuCallback& callback) {
    auto* item = new (std::nothrow) MenuItemSprite();
    return menuItemAutoreleased(item, item && item->initWithNormalSprite(normal, selected, disabled, callback));
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled,
                                          const ccMenuCallback& callback) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _callback = callback;
    _enabled = true;
    _selected = false;
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    if (_normalImage) setContentSize(_normalImage->getContentSize());
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void MenuItemSprite::setNormalImage(Node* image) {
    if (image == _normalImage || holdsItsOwnAncestry(this, image, "MenuItemSprite::setNormalImage")) return;
    if (image) {
        addChild(image);
        image->setAnchorPoint(Vec2(0, 0));
    }
    if (_normalImage) removeChild(_normalImage, true);
    _normalImage = image;
    if (image) setContentSize(image->getContentSize());
    updateImagesVisibility();
}

void MenuItemSprite::replaceImage(RefPtr<Node>& field, Node* image) {
    // Giving a slot the node it already holds (or the normal image) keeps
    // things as they are rather than adding the same child twice.
    if (image == _normalImage || image == field || holdsItsOwnAncestry(this, image, "MenuItemSprite::setImage")) return;
    if (image) {
        addChild(image);
        image->setAnchorPoint(Vec2(0, 0));
    }
    if (field) removeChild(field, true);
    field = image;
    updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image) { replaceImage(_selectedImage, image); }
void MenuItemSprite::setDisabledImage(Node* image) { replaceImage(_disabledImage, image); }

void MenuItemSprite::selected() {
    MenuItem::selected();
    if (!_normalImage) return;
    if (_disabledImage) _disabledImage->setVisible(false);
    if (_selectedImage) {
        _normalImage->setVisible(false);
        _selectedImage->setVisible(true);
    } else {
        _normalImage->setVisible(true);
    }
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    if (_enabled == enabled) return;
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

void MenuItemSprite::updateImagesVisibility() {
    const bool showDisabled = !_enabled && _disabledImage;
    if (_normalImage) _normalImage->setVisible(!showDisabled);
    if (_selectedImage) _selectedImage->setVisible(false);
    if (_disabledImage) _disabledImage->setVisible(showDisabled);
}

// ---- MenuItemImage

MenuItemImage* MenuItemImage::create() {
    auto* item = new (std::nothrow) MenuItemImage();
    return menuItemAutoreleased(item, item && item->init());
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected) {
    return create(normal, selected, "", ccMenuCallback());
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     const std::string& disabled) {
    return create(normal, selected, disabled, ccMenuCallback());
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     const ccMenuCallback& callback) {
    return create(normal, selected, "", callback);
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     const std::string& disabled, const ccMenuCallback& callback) {
    auto* item = new (std::nothrow) MenuItemImage();
    return menuItemAutoreleased(item, item && item->initWithNormalImage(normal, selected, disabled, callback));
}

bool MenuItemImage::init() { return initWithNormalImage("", "", "", ccMenuCallback()); }

bool MenuItemImage::initWithNormalImage(const std::string& normal, const std::string& selected,
                                        const std::string& disabled, const ccMenuCallback& callback) {
    Node* n = normal.empty() ? nullptr : Sprite::create(normal);
    Node* s = selected.empty() ? nullptr : Sprite::create(selected);
    Node* d = disabled.empty() ? nullptr : Sprite::create(disabled);
    return initWithNormalSprite(n, s, d, callback);
}

void MenuItemImage::setNormalSpriteFrame(SpriteFrame* frame) {
    setNormalImage(frame ? Sprite::createWithSpriteFrame(frame) : nullptr);
}
void MenuItemImage::setSelectedSpriteFrame(SpriteFrame* frame) {
    setSelectedImage(frame ? Sprite::createWithSpriteFrame(frame) : nullptr);
}
void MenuItemImage::setDisabledSpriteFrame(SpriteFrame* frame) {
    setDisabledImage(frame ? Sprite::createWithSpriteFrame(frame) : nullptr);
}

// ---- MenuItemToggle

MenuItemToggle::~MenuItemToggle() = default;

MenuItemToggle* MenuItemToggle::create() { return create(nullptr); }

MenuItemToggle* MenuItemToggle::create(MenuItem* item) {
    auto* toggle = new (std::nothrow) MenuItemToggle();
    return menuItemAutoreleased(toggle, toggle && toggle->initWithItem(item));
}

MenuItemToggle* MenuItemToggle::createWithCallback(const ccMenuCallback& callback, const Vector<MenuItem*>& items) {
    MenuItemToggle* toggle = create(nullptr);
    if (!toggle) return nullptr;
    toggle->_callback = callback;
    toggle->setSubItems(items);
    toggle->_selectedIndex = 0xffffffffu;
    toggle->setSelectedIndex(0);
    return toggle;
}

bool MenuItemToggle::initWithItem(MenuItem* item) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _callback = ccMenuCallback();
    _enabled = true;
    _selected = false;
    if (takesSubItem(item)) _subItems.pushBack(item);
    _selectedIndex = 0xffffffffu;
    setSelectedIndex(0);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void MenuItemToggle::addSubItem(MenuItem* item) {
    if (takesSubItem(item)) _subItems.pushBack(item);
}

void MenuItemToggle::setSubItems(const Vector<MenuItem*>& items) {
    Vector<MenuItem*> taken;
    for (MenuItem* item : items)
        if (takesSubItem(item)) taken.pushBack(item);
    _subItems = taken;
}

// The toggle holds its sub-items: itself or an ancestor would hold the
// toggle in turn, and neither would ever be freed.
bool MenuItemToggle::takesSubItem(const MenuItem* item) const {
    if (!item) return false;
    if (!hasInAncestry(item)) return true;
    log("MenuItemToggle: refused a sub-item that is this toggle or one of its ancestors");
    return false;
}

void MenuItemToggle::setSelectedIndex(unsigned int index) {
    if (index == _selectedIndex || _subItems.size() == 0) return;
    if (index >= static_cast<size_t>(_subItems.size())) {
        log("MenuItemToggle: index %u is past the %zd sub-items; ignored", index, _subItems.size());
        return;
    }
    _selectedIndex = index;
    if (_selectedItem) removeChild(_selectedItem, false);
    _selectedItem = _subItems.at(index);
    addChild(_selectedItem);
    const Size s = _selectedItem->getContentSize();
    setContentSize(s);
    _selectedItem->setPosition(s.width / 2, s.height / 2);
}

MenuItem* MenuItemToggle::getSelectedItem() const {
    if (_selectedIndex >= static_cast<size_t>(_subItems.size())) return nullptr;
    return _subItems.at(_selectedIndex);
}

// Toggles may hold each other as sub-items (a script can arrange it); the
// guard stops the forwarding from going round that loop.
void MenuItemToggle::cleanup() {
    if (_forwarding) return;
    _forwarding = true;
    for (MenuItem* item : _subItems) item->cleanup();
    _forwarding = false;
    MenuItem::cleanup();
}

void MenuItemToggle::activate() {
    if (!_enabled) return;
    if (_subItems.size() == 0) {
        log("MenuItemToggle: activated without sub-items; nothing to show");
    } else {
        setSelectedIndex((_selectedIndex + 1) % static_cast<unsigned int>(_subItems.size()));
    }
    MenuItem::activate();
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    if (_forwarding) return;
    _forwarding = true;
    if (MenuItem* item = getSelectedItem()) item->selected();
    _forwarding = false;
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (_forwarding) return;
    _forwarding = true;
    if (MenuItem* item = getSelectedItem()) item->unselected();
    _forwarding = false;
}

void MenuItemToggle::setEnabled(bool enabled) {
    if (_enabled == enabled) return;
    MenuItem::setEnabled(enabled);
    for (MenuItem* item : _subItems) item->setEnabled(enabled);
}

}  // namespace cairn
