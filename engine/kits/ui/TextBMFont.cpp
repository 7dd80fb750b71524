/*
 * Shows a string in a bitmap font, keeping the file name and text beside the label so that they
 * outlive it and can be cloned. A new font or text adapts the widget's size at once and marks a
 * refit, which adaptRenderers later performs with the shared fitLabel.
 */
#include "ui/TextBMFont.h"

#include <new>

#include "text/Label.h"

namespace cairn {
namespace ui {

namespace textatlas {
// Defined in TextAtlas.cpp and declared here by hand, so a change to its signature must be made in
// both places.
void fitLabel(Label* label, bool ignoreSize, const Size& size);
}  // namespace textatlas

TextBMFont::TextBMFont() {
    declareDrawnRect<TextBMFont>(DrawnRect::NOTHING);
    markRefit(REFIT_LABEL);
}

TextBMFont* TextBMFont::create() {
    auto* t = new (std::nothrow) TextBMFont();
    if (t && t->init()) {
        t->autorelease();
        return t;
    }
    if (t) t->release();
    return nullptr;
}

TextBMFont* TextBMFont::create(const std::string& text, const std::string& filename) {
    TextBMFont* t = create();
    if (!t) return nullptr;
    // The font goes first, so the string is measured with its glyphs.
    t->setFntFile(filename);
    t->setString(text);
    return t;
}

Ref* TextBMFont::createInstance() { return create(); }

void TextBMFont::initRenderer() {
    _labelBMFontRenderer = Label::create();
    addProtectedChild(_labelBMFontRenderer, -1, -1);
}

void TextBMFont::setFntFile(const std::string& fileName) {
    if (!_labelBMFontRenderer) return;
    if (fileName.empty()) return;
    _fntFileName = fileName;
    _labelBMFontRenderer->setBMFontFilePath(fileName, Vec2::ZERO, 0);
    fitContentSizeToRenderer(_labelBMFontRenderer->getContentSize());
    markRefit(REFIT_LABEL);
}

void TextBMFont::setString(const std::string& value) {
    if (!_labelBMFontRenderer) return;
    // Compares with the label's text, not the stored one: after resetRender the label is empty
    // while _stringValue is kept, so setting the same value again still reaches the new label.
    if (value == _labelBMFontRenderer->getString()) return;
    _stringValue = value;
    _labelBMFontRenderer->setString(value);
    fitContentSizeToRenderer(_labelBMFontRenderer->getContentSize());
    markRefit(REFIT_LABEL);
}

int TextBMFont::getStringLength() const {
    if (!_labelBMFontRenderer) return 0;
    return _labelBMFontRenderer->getStringLength();
}

void TextBMFont::resetRender() {
    if (!_labelBMFontRenderer) return;
    // The old label must leave the child list before initRenderer overwrites the pointer to it.
    removeProtectedChild(_labelBMFontRenderer, true);
    initRenderer();
}

void TextBMFont::onSizeChanged() {
    Widget::onSizeChanged();
    markRefit(REFIT_LABEL);
}

void TextBMFont::adaptRenderers() {
    if (!_labelBMFontRenderer) return;
    if (!refitPending(REFIT_LABEL)) return;
    refitDone(REFIT_LABEL);
    textatlas::fitLabel(_labelBMFontRenderer, _ignoreSize, _contentSize);
}

Node* TextBMFont::getVirtualRenderer() { return _labelBMFontRenderer; }

Size TextBMFont::getVirtualRendererSize() const {
    if (!_labelBMFontRenderer) return {};
    return _labelBMFontRenderer->getContentSize();
}

Widget* TextBMFont::createCloneInstance() { return TextBMFont::create(); }

void TextBMFont::copySpecialProperties(Widget* widget) {
    if (!_labelBMFontRenderer) return;
    auto* model = dynamic_cast<TextBMFont*>(widget);
    if (!model || !model->_labelBMFontRenderer || !_labelBMFontRenderer) return;
    // A model without a font file passes an empty name, which setFntFile ignores.
    setFntFile(model->_fntFileName);
    setString(model->_stringValue);
}

}  // namespace ui
}  // namespace cairn
