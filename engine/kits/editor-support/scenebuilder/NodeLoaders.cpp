/*
 * Supplies the loaders for layers, menus, sprites, labels, scroll views, nested documents,
 * controls and particle systems, and registers the default set by class name. A loader's
 * createNode makes the engine object, and its handlers then receive one property at a time,
 * compare the name with the ones they know and call the matching setter. An unknown name goes
 * either up to the handler of a base loader or straight to unexpectedProperty, and which of the
 * two differs from handler to handler. The handlers cast the node without a check, so they rely on
 * createNode having made the right class. They keep no state between calls.
 */
#include "editor-support/scenebuilder/NodeLoaders.h"

#include <cstring>
#include <new>
#include <string>

#include "base/Log.h"
#include "editor-support/scenebuilder/CCBFile.h"
#include "extension/controls/ControlButton.h"
#include "extension/scroll-view/ScrollView.h"
#include "particles/ParticleSystemQuad.h"
#include "renderer/Texture2D.h"
#include "scene2d/Layer.h"
#include "menus/Menu.h"
#include "menus/MenuItem.h"
#include "scene2d/Sprite.h"
#include "scene2d/SpriteFrame.h"
#include "text/Label.h"
#include "ui/Scale9Sprite.h"

namespace scenebuilder {

using cairn::Node;

namespace nodeloaders_cpp {

// Compares whole names and is case-sensitive, so "color" matches neither "startColor" nor "Color".
// Both arguments must be valid C strings.
bool is(const char* name, const char* expected) { return std::strcmp(name, expected) == 0; }

// "<prefix>|1" to "<prefix>|3" name the normal, highlighted and disabled
// states; false for any other name.
bool stateOf(const char* name, const char* prefix, cairn::extension::Control::State* state) {
    // The separator has to follow the prefix directly, which keeps related names apart: for
    // "titleTTF|1" and the prefix "title", n is 5 and name[5] is 'T', not '|', so the result is
    // false.
    const size_t n = std::strlen(prefix);
    if (std::strncmp(name, prefix, n) != 0 || name[n] != '|' || name[n + 2] != '\0') return false;
    // For "title|2" with the prefix "title", n is 5 and name[6] is '2', giving HIGHLIGHTED. A
    // digit such as '4' reaches the default, and *state stays unwritten, so callers may use it
    // only after a true result.
    switch (name[n + 1]) {
        case '1':
            *state = cairn::extension::Control::State::NORMAL;
            return true;
        case '2':
            *state = cairn::extension::Control::State::HIGHLIGHTED;
            return true;
        case '3':
            *state = cairn::extension::Control::State::DISABLED;
            return true;
        default:
            return false;
    }
}

}  // namespace nodeloaders_cpp

using nodeloaders_cpp::is;

// ----- layers -----------------------------------------------------------------

Node* LayerLoader::createNode(Node*, CCBReader*) { return cairn::Layer::create(); }

// Touch and accelerometer flags are applied. The mouse and keyboard names are matched just to be
// swallowed: without that branch they would go to the base handler like an unknown name.
void LayerLoader::onHandlePropTypeCheck(Node* node, Node* parent, const char* propertyName, bool check,
                                        CCBReader* reader) {
    auto* layer = static_cast<cairn::Layer*>(node);
    if (is(propertyName, "isTouchEnabled"))
        layer->setTouchEnabled(check);
    else if (is(propertyName, "isAccelerometerEnabled"))
        layer->setAccelerometerEnabled(check);
    else if (is(propertyName, "isMouseEnabled") || is(propertyName, "isKeyboardEnabled"))
        return;  // the editor stores them; this engine has nothing to switch
    else
        NodeLoader::onHandlePropTypeCheck(node, parent, propertyName, check, reader);
}

Node* LayerColorLoader::createNode(Node*, CCBReader*) { return cairn::LayerColor::create(); }

// Knows "color" and nothing else of this type. Other names are reported here and not passed to a
// base handler, so a colour property added to NodeLoader later would not reach layers of this
// kind.
void LayerColorLoader::onHandlePropTypeColor3(Node* node, Node*, const char* propertyName, cairn::Color3B color,
                                              CCBReader*) {
    if (is(propertyName, "color"))
        node->setColor(color);
    else
        unexpectedProperty(propertyName);
}

// The value is an unsigned char, so it already lies within 0 to 255 and needs no range check.
void LayerColorLoader::onHandlePropTypeByte(Node* node, Node*, const char* propertyName, unsigned char value,
                                            CCBReader*) {
    if (is(propertyName, "opacity"))
        node->setOpacity(value);
    else
        unexpectedProperty(propertyName);
}

// The cast is needed because setBlendFunc is called on the layer class, whereas colour and opacity
// above go through Node itself.
void LayerColorLoader::onHandlePropTypeBlendFunc(Node* node, Node*, const char* propertyName,
                                                 cairn::BlendFunc blendFunc, CCBReader*) {
    if (is(propertyName, "blendFunc"))
        static_cast<cairn::LayerColor*>(node)->setBlendFunc(blendFunc);
    else
        unexpectedProperty(propertyName);
}

Node* LayerGradientLoader::createNode(Node*, CCBReader*) { return cairn::LayerGradient::create(); }

// A gradient takes its colours in two parts and does not accept plain "color", which would be
// reported as unexpected. The start and end opacities in the next handler follow the same pattern.
void LayerGradientLoader::onHandlePropTypeColor3(Node* node, Node*, const char* propertyName, cairn::Color3B color,
                                                 CCBReader*) {
    auto* layer = static_cast<cairn::LayerGradient*>(node);
    if (is(propertyName, "startColor"))
        layer->setStartColor(color);
    else if (is(propertyName, "endColor"))
        layer->setEndColor(color);
    else
        unexpectedProperty(propertyName);
}

void LayerGradientLoader::onHandlePropTypeByte(Node* node, Node*, const char* propertyName, unsigned char value,
                                               CCBReader*) {
    auto* layer = static_cast<cairn::LayerGradient*>(node);
    if (is(propertyName, "startOpacity"))
        layer->setStartOpacity(value);
    else if (is(propertyName, "endOpacity"))
        layer->setEndOpacity(value);
    else
        unexpectedProperty(propertyName);
}

void LayerGradientLoader::onHandlePropTypeBlendFunc(Node* node, Node*, const char* propertyName,
                                                    cairn::BlendFunc blendFunc, CCBReader*) {
    if (is(propertyName, "blendFunc"))
        static_cast<cairn::LayerGradient*>(node)->setBlendFunc(blendFunc);
    else
        unexpectedProperty(propertyName);
}

// Handles the gradient direction and passes other points up to LayerLoader, so point properties
// known to the base loaders still work on a gradient layer.
void LayerGradientLoader::onHandlePropTypePoint(Node* node, Node* parent, const char* propertyName, cairn::Vec2 point,
                                                CCBReader* reader) {
    if (is(propertyName, "vector"))
        static_cast<cairn::LayerGradient*>(node)->setVector(point);
    else
        LayerLoader::onHandlePropTypePoint(node, parent, propertyName, point, reader);
}

Node* MenuLoader::createNode(Node*, CCBReader*) {
    cairn::Menu* menu = cairn::Menu::create();
    // The zero size is set at creation, before a handler can see the node, so a size stored in the
    // document can still replace it.
    if (menu) menu->setContentSize(cairn::Size::ZERO);
    return menu;
}

// ----- sprites ----------------------------------------------------------------

Node* SpriteLoader::createNode(Node*, CCBReader*) { return cairn::Sprite::create(); }

void SpriteLoader::onHandlePropTypeSpriteFrame(Node* node, Node*, const char* propertyName, cairn::SpriteFrame* frame,
                                               CCBReader*) {
    // The name is checked before the frame, so an unknown name is reported whether or not a frame
    // came with it.
    if (!is(propertyName, "displayFrame")) {
        unexpectedProperty(propertyName);
        return;
    }
    // A null frame leaves the sprite as createNode made it, so the node stays in the tree without
    // that image.
    if (frame) static_cast<cairn::Sprite*>(node)->setSpriteFrame(frame);
}

void SpriteLoader::onHandlePropTypeFlip(Node* node, Node*, const char* propertyName, bool* flip, CCBReader*) {
    if (!is(propertyName, "flip")) {
        unexpectedProperty(propertyName);
        return;
    }
    // flip must point to two flags: index 0 mirrors horizontally, index 1 vertically. With {true,
    // false} the sprite is flipped in x, and y is explicitly set to unflipped.
    static_cast<cairn::Sprite*>(node)->setFlippedX(flip[0]);
    static_cast<cairn::Sprite*>(node)->setFlippedY(flip[1]);
}

void SpriteLoader::onHandlePropTypeColor3(Node* node, Node*, const char* propertyName, cairn::Color3B color,
                                          CCBReader*) {
    if (is(propertyName, "color"))
        node->setColor(color);
    else
        unexpectedProperty(propertyName);
}

void SpriteLoader::onHandlePropTypeByte(Node* node, Node*, const char* propertyName, unsigned char value, CCBReader*) {
    if (is(propertyName, "opacity"))
        node->setOpacity(value);
    else
        unexpectedProperty(propertyName);
}

void SpriteLoader::onHandlePropTypeBlendFunc(Node* node, Node*, const char* propertyName, cairn::BlendFunc blendFunc,
                                             CCBReader*) {
    if (is(propertyName, "blendFunc"))
        static_cast<cairn::Sprite*>(node)->setBlendFunc(blendFunc);
    else
        unexpectedProperty(propertyName);
}

Node* Scale9SpriteLoader::createNode(Node*, CCBReader*) {
    cairn::ui::Scale9Sprite* sprite = cairn::ui::Scale9Sprite::create();
    // The anchor is put at the origin on creation and not in a handler, so it acts as a default:
    // an anchor point applied later from the document takes its place.
    if (sprite) sprite->setAnchorPoint(cairn::Vec2::ZERO);
    return sprite;
}

void Scale9SpriteLoader::onHandlePropTypeSpriteFrame(Node* node, Node*, const char* propertyName,
                                                     cairn::SpriteFrame* frame, CCBReader*) {
    if (is(propertyName, "spriteFrame"))
        static_cast<cairn::ui::Scale9Sprite*>(node)->setSpriteFrame(frame);
    else
        unexpectedProperty(propertyName);
}

void Scale9SpriteLoader::onHandlePropTypeColor3(Node* node, Node*, const char* propertyName, cairn::Color3B color,
                                                CCBReader*) {
    if (is(propertyName, "color"))
        node->setColor(color);
    else
        unexpectedProperty(propertyName);
}

void Scale9SpriteLoader::onHandlePropTypeByte(Node* node, Node*, const char* propertyName, unsigned char value,
                                              CCBReader*) {
    if (is(propertyName, "opacity"))
        node->setOpacity(value);
    else
        unexpectedProperty(propertyName);
}

// Recognises "blendFunc" so that it is not reported, but does not apply the value; node and value
// are left unnamed for that reason.
void Scale9SpriteLoader::onHandlePropTypeBlendFunc(Node*, Node*, const char* propertyName, cairn::BlendFunc,
                                                   CCBReader*) {
    if (!is(propertyName, "blendFunc")) unexpectedProperty(propertyName);
}

void Scale9SpriteLoader::onHandlePropTypeSize(Node* node, Node* parent, const char* propertyName, cairn::Size size,
                                              CCBReader* reader) {
    // The size of a nine-slice sprite is its preferred size; its stored
    // content size would undo it.
    if (is(propertyName, "contentSize")) return;
    // The spelling is that of the property name in the document and has to stay as it is, or the
    // size would no longer match. With a stored contentSize of 100 by 50 and a preferedSize of 200
    // by 80, the sprite gets 200 by 80 in either order, since the first is skipped.
    if (is(propertyName, "preferedSize"))
        static_cast<cairn::ui::Scale9Sprite*>(node)->setPreferredSize(size);
    else
        NodeLoader::onHandlePropTypeSize(node, parent, propertyName, size, reader);
}

// The four insets are set independently, one per property, so a document that stores just some of
// them leaves the others untouched. Other floats go to the base loader.
void Scale9SpriteLoader::onHandlePropTypeFloat(Node* node, Node* parent, const char* propertyName, float value,
                                               CCBReader* reader) {
    auto* sprite = static_cast<cairn::ui::Scale9Sprite*>(node);
    if (is(propertyName, "insetLeft"))
        sprite->setInsetLeft(value);
    else if (is(propertyName, "insetTop"))
        sprite->setInsetTop(value);
    else if (is(propertyName, "insetRight"))
        sprite->setInsetRight(value);
    else if (is(propertyName, "insetBottom"))
        sprite->setInsetBottom(value);
    else
        NodeLoader::onHandlePropTypeFloat(node, parent, propertyName, value, reader);
}

// ----- labels -----------------------------------------------------------------

Node* LabelBMFontLoader::createNode(Node*, CCBReader*) { return cairn::Label::create(); }

// Tints the label through Node's own colour. As in the other handlers here that end in
// unexpectedProperty, nothing is passed on to NodeLoader.
void LabelBMFontLoader::onHandlePropTypeColor3(Node* node, Node*, const char* propertyName, cairn::Color3B color,
                                               CCBReader*) {
    if (is(propertyName, "color"))
        node->setColor(color);
    else
        unexpectedProperty(propertyName);
}

void LabelBMFontLoader::onHandlePropTypeByte(Node* node, Node*, const char* propertyName, unsigned char value,
                                             CCBReader*) {
    if (is(propertyName, "opacity"))
        node->setOpacity(value);
    else
        unexpectedProperty(propertyName);
}

void LabelBMFontLoader::onHandlePropTypeBlendFunc(Node* node, Node*, const char* propertyName,
                                                  cairn::BlendFunc blendFunc, CCBReader*) {
    if (is(propertyName, "blendFunc"))
        static_cast<cairn::Label*>(node)->setBlendFunc(blendFunc);
    else
        unexpectedProperty(propertyName);
}

// Sets the font description file. The two further arguments are fixed at a zero vector and 0, so
// the document has no influence on them.
void LabelBMFontLoader::onHandlePropTypeFntFile(Node* node, Node*, const char* propertyName, const char* fntFile,
                                                CCBReader*) {
    if (is(propertyName, "fntFile"))
        static_cast<cairn::Label*>(node)->setBMFontFilePath(fntFile, cairn::Vec2::ZERO, 0);
    else
        unexpectedProperty(propertyName);
}

// The text property is named "string" in the document although it arrives through the text type
// and not the string type. Renaming the handler's type would therefore cut the label off from its
// text.
void LabelBMFontLoader::onHandlePropTypeText(Node* node, Node*, const char* propertyName, const char* text,
                                             CCBReader*) {
    if (is(propertyName, "string"))
        static_cast<cairn::Label*>(node)->setString(text);
    else
        unexpectedProperty(propertyName);
}

// Makes the same engine class as the bitmap font loader. What sets the two apart is the font
// properties they accept: this one sets a system font name and size instead of a font file.
Node* LabelTTFLoader::createNode(Node*, CCBReader*) { return cairn::Label::create(); }

void LabelTTFLoader::onHandlePropTypeColor3(Node* node, Node*, const char* propertyName, cairn::Color3B color,
                                            CCBReader*) {
    if (is(propertyName, "color"))
        node->setColor(color);
    else
        unexpectedProperty(propertyName);
}

void LabelTTFLoader::onHandlePropTypeByte(Node* node, Node*, const char* propertyName, unsigned char value,
                                          CCBReader*) {
    if (is(propertyName, "opacity"))
        node->setOpacity(value);
    else
        unexpectedProperty(propertyName);
}

void LabelTTFLoader::onHandlePropTypeBlendFunc(Node* node, Node*, const char* propertyName, cairn::BlendFunc blendFunc,
                                               CCBReader*) {
    if (is(propertyName, "blendFunc"))
        static_cast<cairn::Label*>(node)->setBlendFunc(blendFunc);
    else
        unexpectedProperty(propertyName);
}

// Name and size of the font are separate properties of different types, so they come in through
// separate handlers. Here the name alone changes.
void LabelTTFLoader::onHandlePropTypeFontTTF(Node* node, Node*, const char* propertyName, const char* fontTTF,
                                             CCBReader*) {
    if (is(propertyName, "fontName"))
        static_cast<cairn::Label*>(node)->setSystemFontName(fontTTF);
    else
        unexpectedProperty(propertyName);
}

void LabelTTFLoader::onHandlePropTypeText(Node* node, Node*, const char* propertyName, const char* text, CCBReader*) {
    if (is(propertyName, "string"))
        static_cast<cairn::Label*>(node)->setString(text);
    else
        unexpectedProperty(propertyName);
}

// The size comes through the float-scale type, not the plain float one. A "fontSize" sent as a
// plain float would go to the base loader's float handler instead.
void LabelTTFLoader::onHandlePropTypeFloatScale(Node* node, Node*, const char* propertyName, float value, CCBReader*) {
    if (is(propertyName, "fontSize"))
        static_cast<cairn::Label*>(node)->setSystemFontSize(value);
    else
        unexpectedProperty(propertyName);
}

void LabelTTFLoader::onHandlePropTypeIntegerChoice(Node* node, Node*, const char* propertyName, int value, CCBReader*) {
    auto* label = static_cast<cairn::Label*>(node);
    // Both alignment names share the range check below, so the name is settled first and the flag
    // remembered. An unknown name leaves before its value is looked at.
    const bool horizontal = is(propertyName, "horizontalAlignment");
    if (!horizontal && !is(propertyName, "verticalAlignment")) {
        unexpectedProperty(propertyName);
        return;
    }
    // Both alignments have three values; another one is no alignment.
    if (value < 0 || value > 2) {
        // The value is logged and dropped before the cast, so the label keeps its present
        // alignment. A stored 3, for example, never becomes an enum value, while 0, 1 and 2 pass.
        cairn::log("CCBReader: %s %d is not an alignment", propertyName, value);
        return;
    }
    // setAlignment takes both directions at once, so the one not being set is read back from the
    // label. Otherwise the second alignment property in a document would overwrite the first.
    if (horizontal)
        label->setAlignment(static_cast<cairn::TextHAlignment>(value), label->getVerticalAlignment());
    else
        label->setAlignment(label->getHorizontalAlignment(), static_cast<cairn::TextVAlignment>(value));
}

// "dimensions" is the label's text box and goes to setDimensions; an ordinary content size is not
// handled here and goes on to the base loader.
void LabelTTFLoader::onHandlePropTypeSize(Node* node, Node* parent, const char* propertyName, cairn::Size size,
                                          CCBReader* reader) {
    if (is(propertyName, "dimensions"))
        static_cast<cairn::Label*>(node)->setDimensions(size.width, size.height);
    else
        NodeLoader::onHandlePropTypeSize(node, parent, propertyName, size, reader);
}

// ----- scroll view and sub-documents ---------------------------------------

Node* ScrollViewLoader::createNode(Node*, CCBReader*) { return cairn::extension::ScrollView::create(); }

// For a scroll view the stored contentSize means the visible window, so it becomes the view size.
// It does not go on to the base handler, which would treat it as the size of the node.
void ScrollViewLoader::onHandlePropTypeSize(Node* node, Node* parent, const char* propertyName, cairn::Size size,
                                            CCBReader* reader) {
    if (is(propertyName, "contentSize"))
        static_cast<cairn::extension::ScrollView*>(node)->setViewSize(size);
    else
        NodeLoader::onHandlePropTypeSize(node, parent, propertyName, size, reader);
}

void ScrollViewLoader::onHandlePropTypeCCBFile(Node* node, Node*, const char* propertyName, Node* ccbFileNode,
                                               CCBReader*) {
    if (!is(propertyName, "container")) {
        unexpectedProperty(propertyName);
        return;
    }
    // The nested document's root becomes the scrolled container. updateInset comes after
    // setContainer so that it works with the new container and not the one before it.
    auto* view = static_cast<cairn::extension::ScrollView*>(node);
    view->setContainer(ccbFileNode);
    view->updateInset();
}

// Clipping and bouncing belong to the view; flags common to nodes in general continue to
// NodeLoader.
void ScrollViewLoader::onHandlePropTypeCheck(Node* node, Node* parent, const char* propertyName, bool check,
                                             CCBReader* reader) {
    auto* view = static_cast<cairn::extension::ScrollView*>(node);
    if (is(propertyName, "clipsToBounds"))
        view->setClippingToBounds(check);
    else if (is(propertyName, "bounces"))
        view->setBounceable(check);
    else
        NodeLoader::onHandlePropTypeCheck(node, parent, propertyName, check, reader);
}

// The scale of a scroll view comes as a single float and is applied to both axes at once, so it is
// caught here and not in the handler for two-part scales.
void ScrollViewLoader::onHandlePropTypeFloat(Node* node, Node* parent, const char* propertyName, float value,
                                             CCBReader* reader) {
    if (is(propertyName, "scale"))
        node->setScale(value);
    else
        NodeLoader::onHandlePropTypeFloat(node, parent, propertyName, value, reader);
}

void ScrollViewLoader::onHandlePropTypeIntegerChoice(Node* node, Node*, const char* propertyName, int value,
                                                     CCBReader*) {
    if (!is(propertyName, "direction")) {
        unexpectedProperty(propertyName);
        return;
    }
    using Direction = cairn::extension::ScrollView::Direction;
    // The check relies on NONE being the lowest and BOTH the highest direction, with no gaps
    // between them. A direction added outside those bounds would be logged and dropped until this
    // line is changed.
    if (value < static_cast<int>(Direction::NONE) || value > static_cast<int>(Direction::BOTH)) {
        cairn::log("CCBReader: direction %d is not a scroll direction", value);
        return;
    }
    static_cast<cairn::extension::ScrollView*>(node)->setDirection(static_cast<Direction>(value));
}

// Makes a holder for a nested document. The nested tree itself arrives afterwards through the
// handler below.
Node* CCBFileLoader::createNode(Node*, CCBReader*) { return CCBFile::create(); }

// Stores the root of the nested tree in the holder. The same value type serves the scroll view
// under the name "container", so the property name decides how the nested node is used.
void CCBFileLoader::onHandlePropTypeCCBFile(Node* node, Node*, const char* propertyName, Node* ccbFileNode,
                                            CCBReader*) {
    if (is(propertyName, "ccbFile"))
        static_cast<CCBFile*>(node)->setCCBFileNode(ccbFileNode);
    else
        unexpectedProperty(propertyName);
}

// ----- menu items -------------------------------------------------------------

void MenuItemLoader::onHandlePropTypeBlock(Node* node, Node*, const char* propertyName, BlockData* blockData,
                                           CCBReader*) {
    if (!is(propertyName, "block")) {
        unexpectedProperty(propertyName);
        return;
    }
    // Without a resolved handler there is nothing to call, so the item keeps whatever callback it
    // has.
    if (!blockData) return;
    // Target and handler are copied into locals and captured by value, so the callback does not
    // depend on blockData after this method returns. The target is captured as a raw pointer and
    // is not retained, so it must live as long as the item can be activated.
    cairn::Ref* target = blockData->target;
    SEL_MenuHandler handler = blockData->selMenuHandler;
    static_cast<cairn::MenuItem*>(node)->setCallback(
        [target, handler](cairn::Ref* sender) { (target->*handler)(sender); });
}

// Menu items call this flag "isEnabled", whereas controls call it "enabled"; the two names are not
// interchangeable between the loaders.
void MenuItemLoader::onHandlePropTypeCheck(Node* node, Node* parent, const char* propertyName, bool check,
                                           CCBReader* reader) {
    if (is(propertyName, "isEnabled"))
        static_cast<cairn::MenuItem*>(node)->setEnabled(check);
    else
        NodeLoader::onHandlePropTypeCheck(node, parent, propertyName, check, reader);
}

Node* MenuItemImageLoader::createNode(Node*, CCBReader*) { return cairn::MenuItemImage::create(); }

// The three images are independent properties. The null test sits inside the branches, so a known
// name without a frame is ignored quietly instead of falling into the last branch and being
// reported as unexpected.
void MenuItemImageLoader::onHandlePropTypeSpriteFrame(Node* node, Node*, const char* propertyName,
                                                      cairn::SpriteFrame* frame, CCBReader*) {
    auto* item = static_cast<cairn::MenuItemImage*>(node);
    if (is(propertyName, "normalSpriteFrame")) {
        if (frame) item->setNormalSpriteFrame(frame);
    } else if (is(propertyName, "selectedSpriteFrame")) {
        if (frame) item->setSelectedSpriteFrame(frame);
    } else if (is(propertyName, "disabledSpriteFrame")) {
        if (frame) item->setDisabledSpriteFrame(frame);
    } else {
        unexpectedProperty(propertyName);
    }
}

// ----- controls ---------------------------------------------------------------

void ControlLoader::onHandlePropTypeCheck(Node* node, Node* parent, const char* propertyName, bool check,
                                          CCBReader* reader) {
    auto* control = static_cast<cairn::extension::Control*>(node);
    // These two flags are common to controls. ControlButtonLoader sends the flags it does not know
    // here, and from here they go on to NodeLoader, so a button's flag may pass through three
    // loaders.
    if (is(propertyName, "enabled"))
        control->setEnabled(check);
    else if (is(propertyName, "selected"))
        control->setSelected(check);
    else
        NodeLoader::onHandlePropTypeCheck(node, parent, propertyName, check, reader);
}

void ControlLoader::onHandlePropTypeControlBlock(Node* node, Node*, const char* propertyName,
                                                 BlockControlData* blockControlData, CCBReader*) {
    if (!is(propertyName, "ccControl")) {
        unexpectedProperty(propertyName);
        return;
    }
    static_cast<cairn::extension::Control*>(node)->addTargetForControlEvents(
        blockControlData->target, blockControlData->selControlHandler, blockControlData->controlEvents);
}

Node* ControlButtonLoader::createNode(Node*, CCBReader*) { return cairn::extension::ControlButton::create(); }

// The unknown flag goes to ControlLoader, not directly to NodeLoader; skipping that step would
// lose "enabled" and "selected" for buttons.
void ControlButtonLoader::onHandlePropTypeCheck(Node* node, Node* parent, const char* propertyName, bool check,
                                                CCBReader* reader) {
    if (is(propertyName, "zoomOnTouchDown"))
        static_cast<cairn::extension::ControlButton*>(node)->setZoomOnTouchDown(check);
    else
        ControlLoader::onHandlePropTypeCheck(node, parent, propertyName, check, reader);
}

void ControlButtonLoader::onHandlePropTypeString(Node* node, Node* parent, const char* propertyName, const char* value,
                                                 CCBReader* reader) {
    // Left without a value on purpose of use: stateOf fills it before returning true, and the
    // setter below runs just in that case. For "title|3" the text is set for the disabled state,
    // and the other two keep theirs.
    cairn::extension::Control::State state;
    if (nodeloaders_cpp::stateOf(propertyName, "title", &state))
        static_cast<cairn::extension::ControlButton*>(node)->setTitleForState(value, state);
    else
        ControlLoader::onHandlePropTypeString(node, parent, propertyName, value, reader);
}

// Takes the font name of a title per state. "titleTTF|1" matches here, while "titleTTFSize|1"
// would not, because the character after the prefix is 'S' and not '|'.
void ControlButtonLoader::onHandlePropTypeFontTTF(Node* node, Node*, const char* propertyName, const char* fontTTF,
                                                  CCBReader*) {
    cairn::extension::Control::State state;
    if (nodeloaders_cpp::stateOf(propertyName, "titleTTF", &state))
        static_cast<cairn::extension::ControlButton*>(node)->setTitleTTFForState(fontTTF, state);
    else
        unexpectedProperty(propertyName);
}

// The title size per state, for instance "titleTTFSize|2" with 24 sets 24 for the highlighted
// state alone. Names without a valid suffix are reported, since nothing is passed to the base for
// this type.
void ControlButtonLoader::onHandlePropTypeFloatScale(Node* node, Node*, const char* propertyName, float value,
                                                     CCBReader*) {
    cairn::extension::Control::State state;
    if (nodeloaders_cpp::stateOf(propertyName, "titleTTFSize", &state))
        static_cast<cairn::extension::ControlButton*>(node)->setTitleTTFSizeForState(value, state);
    else
        unexpectedProperty(propertyName);
}

// The anchor of the label inside the button, not that of the button itself; the node's own points
// go on through ControlLoader.
void ControlButtonLoader::onHandlePropTypePoint(Node* node, Node* parent, const char* propertyName, cairn::Vec2 point,
                                                CCBReader* reader) {
    if (is(propertyName, "labelAnchorPoint"))
        static_cast<cairn::extension::ControlButton*>(node)->setLabelAnchorPoint(point);
    else
        ControlLoader::onHandlePropTypePoint(node, parent, propertyName, point, reader);
}

// Uses the same document spelling as the nine-slice sprite, which must be kept. Unlike that
// loader, this one does not hold back "contentSize" but passes it up.
void ControlButtonLoader::onHandlePropTypeSize(Node* node, Node* parent, const char* propertyName, cairn::Size size,
                                               CCBReader* reader) {
    if (is(propertyName, "preferedSize"))
        static_cast<cairn::extension::ControlButton*>(node)->setPreferredSize(size);
    else
        ControlLoader::onHandlePropTypeSize(node, parent, propertyName, size, reader);
}

void ControlButtonLoader::onHandlePropTypeSpriteFrame(Node* node, Node*, const char* propertyName,
                                                      cairn::SpriteFrame* frame, CCBReader*) {
    cairn::extension::Control::State state;
    if (nodeloaders_cpp::stateOf(propertyName, "backgroundSpriteFrame", &state)) {
        // The frame is tested after the name has matched, so a missing image for a known state
        // keeps the present background and is not reported as an unexpected property.
        if (frame) static_cast<cairn::extension::ControlButton*>(node)->setBackgroundSpriteFrameForState(frame, state);
    } else {
        unexpectedProperty(propertyName);
    }
}

// Title colours are set per state. A plain "color" has no state suffix and is reported here
// instead of tinting the node.
void ControlButtonLoader::onHandlePropTypeColor3(Node* node, Node*, const char* propertyName, cairn::Color3B color,
                                                 CCBReader*) {
    cairn::extension::Control::State state;
    if (nodeloaders_cpp::stateOf(propertyName, "titleColor", &state))
        static_cast<cairn::extension::ControlButton*>(node)->setTitleColorForState(color, state);
    else
        unexpectedProperty(propertyName);
}

// ----- particles --------------------------------------------------------------

Node* ParticleSystemQuadLoader::createNode(Node*, CCBReader*) { return cairn::ParticleSystemQuad::create(); }

void ParticleSystemQuadLoader::onHandlePropTypeIntegerChoice(Node* node, Node*, const char* propertyName, int value,
                                                             CCBReader*) {
    if (!is(propertyName, "emitterMode")) {
        unexpectedProperty(propertyName);
        return;
    }
    using Mode = cairn::ParticleSystem::Mode;
    // Compared with the two known modes one by one, so it does not matter which numbers they have.
    // Anything else is logged and the emitter keeps the mode it has.
    if (value != static_cast<int>(Mode::GRAVITY) && value != static_cast<int>(Mode::RADIUS)) {
        cairn::log("CCBReader: emitter mode %d is not a mode", value);
        return;
    }
    static_cast<cairn::ParticleSystem*>(node)->setEmitterMode(static_cast<Mode>(value));
}

// "posVar" and "gravity" are emitter settings; the remaining points, which concern the node, go to
// NodeLoader.
void ParticleSystemQuadLoader::onHandlePropTypePoint(Node* node, Node* parent, const char* propertyName,
                                                     cairn::Vec2 point, CCBReader* reader) {
    auto* system = static_cast<cairn::ParticleSystem*>(node);
    if (is(propertyName, "posVar"))
        system->setPosVar(point);
    else if (is(propertyName, "gravity"))
        system->setGravity(point);
    else
        NodeLoader::onHandlePropTypePoint(node, parent, propertyName, point, reader);
}

// Holds the floats that come without a variance. Those stored as a pair, such as "life" or
// "speed", arrive through the float-variance handler below.
void ParticleSystemQuadLoader::onHandlePropTypeFloat(Node* node, Node* parent, const char* propertyName, float value,
                                                     CCBReader* reader) {
    auto* system = static_cast<cairn::ParticleSystem*>(node);
    if (is(propertyName, "emissionRate"))
        system->setEmissionRate(value);
    else if (is(propertyName, "duration"))
        system->setDuration(value);
    else
        NodeLoader::onHandlePropTypeFloat(node, parent, propertyName, value, reader);
}

// The particle count is the one integer handled here; the value is passed to the emitter as read,
// without a range check in this handler.
void ParticleSystemQuadLoader::onHandlePropTypeInteger(Node* node, Node* parent, const char* propertyName, int value,
                                                       CCBReader* reader) {
    if (is(propertyName, "totalParticles"))
        static_cast<cairn::ParticleSystem*>(node)->setTotalParticles(value);
    else
        NodeLoader::onHandlePropTypeInteger(node, parent, propertyName, value, reader);
}

void ParticleSystemQuadLoader::onHandlePropTypeFloatVariance(Node* node, Node*, const char* propertyName, float* value,
                                                             CCBReader*) {
    using System = cairn::ParticleSystem;
    // One row of the table: a property name and the setters for its base value and its variance.
    // Both must be members of ParticleSystem that take one float and return nothing.
    struct Pair {
        const char* name;
        void (System::*set)(float);
        void (System::*setVar)(float);
    };
    // Replaces a long chain of name tests. Being static, the table is set up once and shared by
    // later calls. A new property with a variance needs just one more row, with the base setter
    // before the variance setter; swapping them would still compile.
    static const Pair pairs[] = {
        {"life", &System::setLife, &System::setLifeVar},
        {"startSize", &System::setStartSize, &System::setStartSizeVar},
        {"endSize", &System::setEndSize, &System::setEndSizeVar},
        {"startSpin", &System::setStartSpin, &System::setStartSpinVar},
        {"endSpin", &System::setEndSpin, &System::setEndSpinVar},
        {"angle", &System::setAngle, &System::setAngleVar},
        {"speed", &System::setSpeed, &System::setSpeedVar},
        {"tangentialAccel", &System::setTangentialAccel, &System::setTangentialAccelVar},
        {"radialAccel", &System::setRadialAccel, &System::setRadialAccelVar},
        {"startRadius", &System::setStartRadius, &System::setStartRadiusVar},
        {"endRadius", &System::setEndRadius, &System::setEndRadiusVar},
        {"rotatePerSecond", &System::setRotatePerSecond, &System::setRotatePerSecondVar},
    };
    auto* system = static_cast<System*>(node);
    // Searches in order and stops at the first match, so names must be unique to be reached. For
    // "angle" with {90, 10} the loop calls setAngle(90) and then setAngleVar(10).
    for (const Pair& p : pairs) {
        if (is(propertyName, p.name)) {
            (system->*p.set)(value[0]);
            (system->*p.setVar)(value[1]);
            return;
        }
    }
    // Reached when no row matched. The base loader is not asked, so a pair property must be in the
    // table to be accepted.
    unexpectedProperty(propertyName);
}

void ParticleSystemQuadLoader::onHandlePropTypeColor4FVariance(Node* node, Node*, const char* propertyName,
                                                               cairn::Color4F* colors, CCBReader*) {
    // colors must point to two entries, the base colour first and its variance second. Both are
    // set in the same call, so neither is left over from an earlier value.
    auto* system = static_cast<cairn::ParticleSystem*>(node);
    if (is(propertyName, "startColor")) {
        system->setStartColor(colors[0]);
        system->setStartColorVar(colors[1]);
    } else if (is(propertyName, "endColor")) {
        system->setEndColor(colors[0]);
        system->setEndColorVar(colors[1]);
    } else {
        unexpectedProperty(propertyName);
    }
}

// Sets the blend function from the document. The texture handler below also changes blending, so
// for a document with both properties the order in which they arrive can matter.
void ParticleSystemQuadLoader::onHandlePropTypeBlendFunc(Node* node, Node*, const char* propertyName,
                                                         cairn::BlendFunc blendFunc, CCBReader*) {
    if (is(propertyName, "blendFunc"))
        static_cast<cairn::ParticleSystem*>(node)->setBlendFunc(blendFunc);
    else
        unexpectedProperty(propertyName);
}

void ParticleSystemQuadLoader::onHandlePropTypeTexture(Node* node, Node*, const char* propertyName,
                                                       cairn::Texture2D* texture, CCBReader*) {
    if (!is(propertyName, "texture")) {
        unexpectedProperty(propertyName);
        return;
    }
    auto* system = static_cast<cairn::ParticleSystem*>(node);
    // The texture is set before blending is touched, and a null texture is passed on as well.
    // Additive blending is switched on just for a real texture, so a missing one leaves the blend
    // mode as it was.
    system->setTexture(texture);
    if (texture) system->setBlendAdditive(true);
}

// ----- the default library ----------------------------------------------------

void NodeLoaderLibrary::registerDefaultNodeLoaders() {
    // The strings are class names as the document spells them and must match exactly; they need
    // not equal the engine's names, as "CCLabelTTF" leads to a loader that makes a cairn::Label.
    // Plain nodes are served by NodeLoader itself. MenuItemLoader and ControlLoader get no entry
    // of their own: their handlers are used through the image item and button loaders. A new node
    // class needs a line here to be part of the default set.
    registerNodeLoader("CCNode", NodeLoader::create());
    registerNodeLoader("CCLayer", LayerLoader::create());
    registerNodeLoader("CCLayerColor", LayerColorLoader::create());
    registerNodeLoader("CCLayerGradient", LayerGradientLoader::create());
    registerNodeLoader("CCSprite", SpriteLoader::create());
    registerNodeLoader("CCLabelBMFont", LabelBMFontLoader::create());
    registerNodeLoader("CCLabelTTF", LabelTTFLoader::create());
    registerNodeLoader("CCScale9Sprite", Scale9SpriteLoader::create());
    registerNodeLoader("CCScrollView", ScrollViewLoader::create());
    registerNodeLoader("CCBFile", CCBFileLoader::create());
    registerNodeLoader("CCMenu", MenuLoader::create());
    registerNodeLoader("CCMenuItemImage", MenuItemImageLoader::create());
    registerNodeLoader("CCControlButton", ControlButtonLoader::create());
    registerNodeLoader("CCParticleSystemQuad", ParticleSystemQuadLoader::create());
}

}  // namespace scenebuilder
