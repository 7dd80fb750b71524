/*
 * Wraps one inner Label that holds the text and shows it, and passes text, font, width, alignment
 * and blending on to it. The constructor creates that label, so the other methods use it without a
 * null check. The setters that affect layout end by copying the inner label's size to this node,
 * and getContentSize copies it again on reading, because callers can also change the label through
 * getInnerLabel. Text and blending are read back from the inner label; the font file name is
 * stored here.
 */
#include "text/LabelBMFont.h"

#include <new>

#include "base/StringUtils.h"

namespace cairn {

LabelBMFont::LabelBMFont() {
    // This node draws nothing itself; what is seen comes from the child.
    declareDrawnRect<LabelBMFont>(DrawnRect::NOTHING);
    _label = Label::create();
    _label->retain();
    // Puts the child's lower left corner on this node's origin, so that equal content sizes cover
    // the same area. The anchor callers see is this node's own, set to the centre below.
    _label->setAnchorPoint(Vec2::ZERO);
    addChild(_label);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeOpacityEnabled(true);
}

// Balances the retain in the constructor, which is separate from the reference the child list
// holds.
LabelBMFont::~LabelBMFont() { _label->release(); }

LabelBMFont* LabelBMFont::create() {
    auto* label = new (std::nothrow) LabelBMFont();
    if (label) label->autorelease();
    return label;
}

LabelBMFont* LabelBMFont::create(const std::string& str, const std::string& fntFile, float width,
                                 TextHAlignment alignment, const Vec2& imageOffset) {
    auto* label = new (std::nothrow) LabelBMFont();
    if (label && label->initWithString(str, fntFile, width, alignment, imageOffset)) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

bool LabelBMFont::initWithString(const std::string& str, const std::string& fntFile, float width,
                                 TextHAlignment alignment, const Vec2& imageOffset) {
    // The font comes first because it is the step that can fail: on false the stored name, width,
    // alignment and text have not been touched.
    if (!_label->setBMFontFilePath(fntFile, imageOffset)) return false;
    _fntFile = fntFile;
    _label->setMaxLineWidth(width);
    _label->setAlignment(alignment, _label->getVerticalAlignment());
    _label->setString(str);
    refreshContentSize();
    return true;
}

// Const because getContentSize has to call it; the cast lets it update the size cached in Node.
void LabelBMFont::refreshContentSize() const {
    const_cast<LabelBMFont*>(this)->setContentSize(_label->getContentSize());
}

void LabelBMFont::setString(const std::string& newString) {
    _label->setString(newString);
    refreshContentSize();
}

const std::string& LabelBMFont::getString() const { return _label->getString(); }

void LabelBMFont::setAlignment(TextHAlignment alignment) {
    // Only the horizontal alignment is exposed here, so the vertical one is handed back unchanged.
    _label->setAlignment(alignment, _label->getVerticalAlignment());
    refreshContentSize();
}

void LabelBMFont::setWidth(float width) {
    _label->setMaxLineWidth(width);
    refreshContentSize();
}

void LabelBMFont::setLineBreakWithoutSpace(bool breakWithoutSpace) {
    _label->setLineBreakWithoutSpace(breakWithoutSpace);
    refreshContentSize();
}

void LabelBMFont::setFntFile(const std::string& fntFile, const Vec2& imageOffset) {
    if (fntFile == _fntFile) return;
    _fntFile = fntFile;
    _label->setBMFontFilePath(fntFile, imageOffset);
}

void LabelBMFont::setBlendFunc(const BlendFunc& blendFunc) { _label->setBlendFunc(blendFunc); }

const BlendFunc& LabelBMFont::getBlendFunc() const { return _label->getBlendFunc(); }

Sprite* LabelBMFont::getLetter(int index) { return _label->getLetter(index); }

Node* LabelBMFont::getChildByTag(int tag) const { return _label->getLetter(tag); }

void LabelBMFont::setColor(const Color3B& color) { _label->setColor(color); }

void LabelBMFont::setOpacityModifyRGB(bool isOpacityModifyRGB) {
    _label->setOpacityModifyRGB(isOpacityModifyRGB);
    // The inner label is normally among these children and gets the value a second time, which
    // Label ignores because it is equal. The direct call above still reaches it after it has been
    // removed from the child list.
    for (Node* child : getChildren()) child->setOpacityModifyRGB(isOpacityModifyRGB);
}

bool LabelBMFont::isOpacityModifyRGB() const { return _label->isOpacityModifyRGB(); }

const Size& LabelBMFont::getContentSize() const {
    // The returned reference is to Node's stored size, so that has to be brought up to date first.
    refreshContentSize();
    return Node::getContentSize();
}

Rect LabelBMFont::getBoundingBox() const { return Node::getBoundingBox(); }

std::string LabelBMFont::getDescription() const {
    return StringUtils::format("<LabelBMFont | Tag = %d, Label = '%s'>", getTag(), _label->getString().c_str());
}

}  // namespace cairn
