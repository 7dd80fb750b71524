/*
 * Shows a string with glyphs cut from a character map. The map's settings and the text are stored
 * in the widget, applyProperty pushes them to the label together, and cloning hands the stored
 * values to setProperty. A change of text or size only marks a refit; adaptRenderers carries it
 * out later through fitLabel, which is also the fitting step of the bitmap-font widget.
 */
#include "ui/TextAtlas.h"

#include <new>

#include "text/Label.h"

namespace cairn {
namespace ui {

namespace textatlas {

// Shared with the bitmap-font text: the label scaled to the widget when
// the widget does not follow its content, and centred.
void fitLabel(Label* label, bool ignoreSize, const Size& size) {
    if (ignoreSize) {
        label->setScale(1.0f);
    } else {
        const Size ls = label->getContentSize();
        // An empty label would cause a division by zero; it takes scale 1 and keeps its position.
        if (ls.width <= 0 || ls.height <= 0) {
            label->setScale(1.0f);
            return;
        }
        // The axes scale separately: a widget of 300 by 60 over a label of 100 by 30 gives 3 and
        // 2.
        label->setScaleX(size.width / ls.width);
        label->setScaleY(size.height / ls.height);
    }
    label->setPosition(size.width / 2.0f, size.height / 2.0f);
}

}  // namespace textatlas

TextAtlas::TextAtlas() {
    declareDrawnRect<TextAtlas>(DrawnRect::NOTHING);
    markRefit(REFIT_LABEL);
}

TextAtlas* TextAtlas::create() {
    auto* t = new (std::nothrow) TextAtlas();
    if (t && t->init()) {
        t->autorelease();
        return t;
    }
    if (t) t->release();
    return nullptr;
}

TextAtlas* TextAtlas::create(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                             int itemHeight, const std::string& startCharMap) {
    // create runs init before the properties are applied, as applyProperty does nothing without a
    // label.
    TextAtlas* t = create();
    if (t) t->setProperty(stringValue, charMapFile, itemWidth, itemHeight, startCharMap);
    return t;
}

Ref* TextAtlas::createInstance() { return create(); }

void TextAtlas::initRenderer() {
    _labelAtlasRenderer = Label::create();
    // fitLabel places this anchor at half the widget's size, so a middle anchor centres the label.
    _labelAtlasRenderer->setAnchorPoint(Vec2(0.5f, 0.5f));
    addProtectedChild(_labelAtlasRenderer, -1, -1);
}

void TextAtlas::setProperty(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                            int itemHeight, const std::string& startCharMap) {
    _stringValue = stringValue;
    _charMapFileName = charMapFile;
    _itemWidth = itemWidth;
    _itemHeight = itemHeight;
    _startCharMap = startCharMap;
    applyProperty();
}

void TextAtlas::applyProperty() {
    if (!_labelAtlasRenderer) return;
    // Only the first byte counts: "0" starts the map at 48. Going through signed char gives the
    // same number on each platform, whether or not its plain char is signed.
    const int start = _startCharMap.empty() ? 0 : static_cast<int>(static_cast<signed char>(_startCharMap[0]));
    // The map is set ahead of the string, so the text is measured with the new cells.
    _labelAtlasRenderer->setCharMap(_charMapFileName, _itemWidth, _itemHeight, start);
    _labelAtlasRenderer->setString(_stringValue);
    fitContentSizeToRenderer(_labelAtlasRenderer->getContentSize());
    markRefit(REFIT_LABEL);
}

void TextAtlas::setString(const std::string& value) {
    if (!_labelAtlasRenderer) return;
    if (value == _labelAtlasRenderer->getString()) return;
    // Kept in step with the label, because a later applyProperty or a clone reads the stored
    // value.
    _stringValue = value;
    _labelAtlasRenderer->setString(value);
    fitContentSizeToRenderer(_labelAtlasRenderer->getContentSize());
    markRefit(REFIT_LABEL);
}

const std::string& TextAtlas::getString() const {
    static const std::string empty;
    return _labelAtlasRenderer ? _labelAtlasRenderer->getString() : empty;
}

int TextAtlas::getStringLength() const {
    if (!_labelAtlasRenderer) return 0;
    return _labelAtlasRenderer->getStringLength();
}

void TextAtlas::onSizeChanged() {
    Widget::onSizeChanged();
    markRefit(REFIT_LABEL);
}

void TextAtlas::adaptRenderers() {
    if (!_labelAtlasRenderer) return;
    if (!refitPending(REFIT_LABEL)) return;
    // Cleared before fitting, so a mark raised during the fitting would stay pending.
    refitDone(REFIT_LABEL);
    textatlas::fitLabel(_labelAtlasRenderer, _ignoreSize, _contentSize);
}

Node* TextAtlas::getVirtualRenderer() { return _labelAtlasRenderer; }

Size TextAtlas::getVirtualRendererSize() const {
    if (!_labelAtlasRenderer) return {};
    return _labelAtlasRenderer->getContentSize();
}

Widget* TextAtlas::createCloneInstance() { return TextAtlas::create(); }

void TextAtlas::copySpecialProperties(Widget* widget) {
    if (!_labelAtlasRenderer) return;
    auto* model = dynamic_cast<TextAtlas*>(widget);
    if (!model || !model->_labelAtlasRenderer || !_labelAtlasRenderer) return;
    setProperty(model->_stringValue, model->_charMapFileName, model->_itemWidth, model->_itemHeight,
                model->_startCharMap);
}

}  // namespace ui
}  // namespace cairn
