/*
 * Declares the loaders that build nodes while a scene file is read: createNode makes the node, and
 * typed onHandlePropType callbacks then receive that node with a property name and an already
 * decoded value. The kind of value picks the callback, and the callback tells properties apart by
 * name. A kind that a loader does not override runs the nearest base version, so the inheritance
 * chain decides what a node accepts. The classes here declare no data members, so a loader carries
 * no state of its own from one callback to the next. Concrete loaders are handed out autoreleased
 * by a static create().
 */
#pragma once
// The loaders registered by default in the shared loader library: each
// creates its node class and applies the property names of that class,
// passing the others on to its base loader.

#include <new>

#include "editor-support/scenebuilder/NodeLoader.h"

namespace scenebuilder {

// Gives a concrete loader its factory. The nothrow form yields null when memory runs out, so
// autorelease() is called only on a real object and the caller may get null. The result is
// autoreleased, so a caller that keeps it beyond the current pool must retain it. T must be
// constructible: an abstract loader cannot use this macro, since new T() would not compile. Keep
// line comments out of the body, as a trailing backslash would pull the next line into the
// comment.
#define CAIRN_CCB_LOADER_CREATE(T)             \
    static T* create() {                       \
        auto* loader = new (std::nothrow) T(); \
        if (loader) loader->autorelease();     \
        return loader;                         \
    }

// Root of the layer branch. The color, gradient and menu loaders below derive from it, so a change
// to its check handling reaches all three.
class LayerLoader : public NodeLoader {
public:
    CAIRN_CCB_LOADER_CREATE(LayerLoader)

protected:
    // The base pointer returned here comes back as the node argument of the callbacks. A subclass
    // that overrides this but inherits handlers must therefore return a type those handlers can
    // work on.
    cairn::Node* createNode(cairn::Node* parent, CCBReader* reader) override;
    // The override keyword matters throughout this header: if a signature drifts from the one in
    // NodeLoader, the build fails. Without it the function would become a new overload and the
    // property would quietly go to the base version.
    void onHandlePropTypeCheck(cairn::Node* node, cairn::Node* parent, const char* propertyName, bool check,
                               CCBReader* reader) override;
};

class LayerColorLoader : public LayerLoader {
public:
    // Has to be repeated in each subclass because create() is static. Without this line
    // LayerColorLoader::create() would resolve to the inherited one and return a plain
    // LayerLoader.
    CAIRN_CCB_LOADER_CREATE(LayerColorLoader)

protected:
    cairn::Node* createNode(cairn::Node* parent, CCBReader* reader) override;
    // The color arrives by value as three channels without alpha; single-byte properties come
    // separately through onHandlePropTypeByte.
    void onHandlePropTypeColor3(cairn::Node* node, cairn::Node* parent, const char* propertyName, cairn::Color3B color,
                                CCBReader* reader) override;
    // The value is already limited to 0 to 255 by its type, so the handler needs no range check.
    void onHandlePropTypeByte(cairn::Node* node, cairn::Node* parent, const char* propertyName, unsigned char value,
                              CCBReader* reader) override;
    void onHandlePropTypeBlendFunc(cairn::Node* node, cairn::Node* parent, const char* propertyName,
                                   cairn::BlendFunc blendFunc, CCBReader* reader) override;
};

// A sibling of LayerColorLoader, not a subclass. Both override the color, byte and blend
// callbacks, but nothing is shared between them, so a change to one has to be repeated in the
// other if both should follow it.
class LayerGradientLoader : public LayerLoader {
public:
    CAIRN_CCB_LOADER_CREATE(LayerGradientLoader)

protected:
    cairn::Node* createNode(cairn::Node* parent, CCBReader* reader) override;
    // One callback serves every color property of the node, so when there are several, the
    // property name alone tells which one is meant.
    void onHandlePropTypeColor3(cairn::Node* node, cairn::Node* parent, const char* propertyName, cairn::Color3B color,
                                CCBReader* reader) override;
    void onHandlePropTypeByte(cairn::Node* node, cairn::Node* parent, const char* propertyName, unsigned char value,
                              CCBReader* reader) override;
    void onHandlePropTypeBlendFunc(cairn::Node* node, cairn::Node* parent, const char* propertyName,
                                   cairn::BlendFunc blendFunc, CCBReader* reader) override;
    // Only this loader in the layer branch takes point values itself; for the other layers they
    // fall through to NodeLoader.
    void onHandlePropTypePoint(cairn::Node* node, cairn::Node* parent, const char* propertyName, cairn::Vec2 point,
                               CCBReader* reader) override;
};

// Differs from LayerLoader only in the node it creates. Its properties all run through the
// inherited handlers, so the menu it returns must be usable wherever LayerLoader expects its own
// node.
class MenuLoader : public LayerLoader {
public:
    CAIRN_CCB_LOADER_CREATE(MenuLoader)

protected:
    cairn::Node* createNode(cairn::Node* parent, CCBReader* reader) override;
};

class SpriteLoader : public NodeLoader {
public:
    CAIRN_CCB_LOADER_CREATE(SpriteLoader)

protected:
    cairn::Node* createNode(cairn::Node* parent, CCBReader* reader) override;
    // The frame is a raw pointer, and the signature says nothing of ownership. A node that keeps
    // it beyond the call needs a reference of its own.
    void onHandlePropTypeSpriteFrame(cairn::Node* node, cairn::Node* parent, const char* propertyName,
                                     cairn::SpriteFrame* frame, CCBReader* reader) override;
    // The flip state comes as a pointer with no element count, so the number of flags is an
    // agreement between the reader and this handler. Changing it on one side alone would read past
    // the data or drop a flag.
    void onHandlePropTypeFlip(cairn::Node* node, cairn::Node* parent, const char* propertyName, bool* flip,
                              CCBReader* reader) override;
    void onHandlePropTypeColor3(cairn::Node* node, cairn::Node* parent, const char* propertyName, cairn::Color3B color,
                                CCBReader* reader) override;
    void onHandlePropTypeByte(cairn::Node* node, cairn::Node* parent, const char* propertyName, unsigned char value,
                              CCBReader* reader) override;
    void onHandlePropTypeBlendFunc(cairn::Node* node, cairn::Node* parent, const char* propertyName,
                                   cairn::BlendFunc blendFunc, CCBReader* reader) override;
};

// Bitmap-font labels name their font through FntFile, while LabelTTFLoader uses FontTTF. Both pass
// a C string, so the compiler cannot notice a font property tested in the wrong callback.
class LabelBMFontLoader : public NodeLoader {
public:
    CAIRN_CCB_LOADER_CREATE(LabelBMFontLoader)

protected:
    cairn::Node* createNode(cairn::Node* parent, CCBReader* reader) override;
    void onHandlePropTypeColor3(cairn::Node* node, cairn::Node* parent, const char* propertyName, cairn::Color3B color,
                                CCBReader* reader) override;
    void onHandlePropTypeByte(cairn::Node* node, cairn::Node* parent, const char* propertyName, unsigned char value,
                              CCBReader* reader) override;
    void onHandlePropTypeBlendFunc(cairn::Node* node, cairn::Node* parent, const char* propertyName,
                                   cairn::BlendFunc blendFunc, CCBReader* reader) override;
    void onHandlePropTypeFntFile(cairn::Node* node, cairn::Node* parent, const char* propertyName, const char* fntFile,
                                 CCBReader* reader) override;
    // Text is a separate callback from String, although both carry a const char*. The two label
    // loaders override Text and ControlButtonLoader overrides String.
    void onHandlePropTypeText(cairn::Node* node, cairn::Node* parent, const char* propertyName, const char* text,
                              CCBReader* reader) override;
};

// Has the same color, byte, blend and text callbacks as LabelBMFontLoader but shares no base with
// it below NodeLoader. The further overrides for scaled floats, choices and sizes have no
// counterpart in the bitmap-font loader.
class LabelTTFLoader : public NodeLoader {
public:
    CAIRN_CCB_LOADER_CREATE(LabelTTFLoader)

protected:
    cairn::Node* createNode(cairn::Node* parent, CCBReader* reader) override;
    void onHandlePropTypeColor3(cairn::Node* node, cairn::Node* parent, const char* propertyName, cairn::Color3B color,
                                CCBReader* reader) override;
    void onHandlePropTypeByte(cairn::Node* node, cairn::Node* parent, const char* propertyName, unsigned char value,
                              CCBReader* reader) override;
    void onHandlePropTypeBlendFunc(cairn::Node* node, cairn::Node* parent, const char* propertyName,
                                   cairn::BlendFunc blendFunc, CCBReader* reader) override;
    void onHandlePropTypeFontTTF(cairn::Node* node, cairn::Node* parent, const char* propertyName, const char* fontTTF,
                                 CCBReader* reader) override;
    void onHandlePropTypeText(cairn::Node* node, cairn::Node* parent, const char* propertyName, const char* text,
                              CCBReader* reader) override;
    // FloatScale and Float are different callbacks with the same parameter types. This loader
    // overrides only the former, so a plain float property goes straight to NodeLoader.
    void onHandlePropTypeFloatScale(cairn::Node* node, cairn::Node* parent, const char* propertyName, float value,
                                    CCBReader* reader) override;
    // A choice arrives as a bare int. Turning it into an enum is up to the handler, and the type
    // does not keep the number within the enum's range.
    void onHandlePropTypeIntegerChoice(cairn::Node* node, cairn::Node* parent, const char* propertyName, int value,
                                       CCBReader* reader) override;
    void onHandlePropTypeSize(cairn::Node* node, cairn::Node* parent, const char* propertyName, cairn::Size size,
                              CCBReader* reader) override;
};

// Derives from NodeLoader rather than SpriteLoader, so it has to override the frame, color, byte
// and blend callbacks itself, and flip properties are not handled at this level.
class Scale9SpriteLoader : public NodeLoader {
public:
    CAIRN_CCB_LOADER_CREATE(Scale9SpriteLoader)

protected:
    cairn::Node* createNode(cairn::Node* parent, CCBReader* reader) override;
    void onHandlePropTypeSpriteFrame(cairn::Node* node, cairn::Node* parent, const char* propertyName,
                                     cairn::SpriteFrame* frame, CCBReader* reader) override;
    void onHandlePropTypeColor3(cairn::Node* node, cairn::Node* parent, const char* propertyName, cairn::Color3B color,
                                CCBReader* reader) override;
    void onHandlePropTypeByte(cairn::Node* node, cairn::Node* parent, const char* propertyName, unsigned char value,
                              CCBReader* reader) override;
    void onHandlePropTypeBlendFunc(cairn::Node* node, cairn::Node* parent, const char* propertyName,
                                   cairn::BlendFunc blendFunc, CCBReader* reader) override;
    // NodeLoader has a size callback as well, so a size name that this override neither handles
    // nor passes on would be lost to the node.
    void onHandlePropTypeSize(cairn::Node* node, cairn::Node* parent, const char* propertyName, cairn::Size size,
                              CCBReader* reader) override;
    void onHandlePropTypeFloat(cairn::Node* node, cairn::Node* parent, const char* propertyName, float value,
                               CCBReader* reader) override;
};

class ScrollViewLoader : public NodeLoader {
public:
    CAIRN_CCB_LOADER_CREATE(ScrollViewLoader)

protected:
    cairn::Node* createNode(cairn::Node* parent, CCBReader* reader) override;
    void onHandlePropTypeSize(cairn::Node* node, cairn::Node* parent, const char* propertyName, cairn::Size size,
                              CCBReader* reader) override;
    // The nested file has already been turned into a node when this runs: the handler gets the
    // finished node, not a file name.
    void onHandlePropTypeCCBFile(cairn::Node* node, cairn::Node* parent, const char* propertyName,
                                 cairn::Node* ccbFileNode, CCBReader* reader) override;
    // ScrollViewLoader is not part of the layer branch, so check properties that LayerLoader knows
    // are not picked up here unless this override tests for them too.
    void onHandlePropTypeCheck(cairn::Node* node, cairn::Node* parent, const char* propertyName, bool check,
                               CCBReader* reader) override;
    void onHandlePropTypeFloat(cairn::Node* node, cairn::Node* parent, const char* propertyName, float value,
                               CCBReader* reader) override;
    void onHandlePropTypeIntegerChoice(cairn::Node* node, cairn::Node* parent, const char* propertyName, int value,
                                       CCBReader* reader) override;
};

// Stands for a scene file embedded in another. Its node and the loaded content are separate
// objects: createNode makes the first, and the CCBFile callback later receives the second as
// ccbFileNode.
class CCBFileLoader : public NodeLoader {
public:
    CAIRN_CCB_LOADER_CREATE(CCBFileLoader)

protected:
    cairn::Node* createNode(cairn::Node* parent, CCBReader* reader) override;
    void onHandlePropTypeCCBFile(cairn::Node* node, cairn::Node* parent, const char* propertyName,
                                 cairn::Node* ccbFileNode, CCBReader* reader) override;
};

// Abstract: the menu-item loaders below create the items.
class MenuItemLoader : public NodeLoader {
protected:
    // Declared pure again so that the class stays abstract whatever NodeLoader provides. A
    // subclass that forgets its own createNode then fails to compile as soon as its create() is
    // instantiated.
    cairn::Node* createNode(cairn::Node* parent, CCBReader* reader) override = 0;
    // Takes BlockData, whereas controls receive BlockControlData through
    // onHandlePropTypeControlBlock. The two paths are separate virtuals, so a menu item never
    // shares callback code with a control.
    void onHandlePropTypeBlock(cairn::Node* node, cairn::Node* parent, const char* propertyName, BlockData* blockData,
                               CCBReader* reader) override;
    void onHandlePropTypeCheck(cairn::Node* node, cairn::Node* parent, const char* propertyName, bool check,
                               CCBReader* reader) override;
};

// Adds only sprite frames. Block and check properties are inherited from MenuItemLoader and act on
// the item created here.
class MenuItemImageLoader : public MenuItemLoader {
public:
    CAIRN_CCB_LOADER_CREATE(MenuItemImageLoader)

protected:
    cairn::Node* createNode(cairn::Node* parent, CCBReader* reader) override;
    void onHandlePropTypeSpriteFrame(cairn::Node* node, cairn::Node* parent, const char* propertyName,
                                     cairn::SpriteFrame* frame, CCBReader* reader) override;
};

// Abstract: the control loaders below create the controls.
class ControlLoader : public NodeLoader {
protected:
    cairn::Node* createNode(cairn::Node* parent, CCBReader* reader) override = 0;
    // ControlButtonLoader overrides this callback again, so for buttons this version runs only
    // when that override calls it for the names it does not know.
    void onHandlePropTypeCheck(cairn::Node* node, cairn::Node* parent, const char* propertyName, bool check,
                               CCBReader* reader) override;
    void onHandlePropTypeControlBlock(cairn::Node* node, cairn::Node* parent, const char* propertyName,
                                      BlockControlData* blockControlData, CCBReader* reader) override;
};

// Overrides most of the value kinds in this header's control branch but not ControlBlock, which
// stays with ControlLoader. Byte and blend values are not handled in this branch at all and end up
// in NodeLoader.
class ControlButtonLoader : public ControlLoader {
public:
    CAIRN_CCB_LOADER_CREATE(ControlButtonLoader)

protected:
    cairn::Node* createNode(cairn::Node* parent, CCBReader* reader) override;
    // Must hand unknown names to ControlLoader, not directly to NodeLoader; skipping a level would
    // lose the check properties common to controls.
    void onHandlePropTypeCheck(cairn::Node* node, cairn::Node* parent, const char* propertyName, bool check,
                               CCBReader* reader) override;
    void onHandlePropTypeString(cairn::Node* node, cairn::Node* parent, const char* propertyName, const char* value,
                                CCBReader* reader) override;
    void onHandlePropTypeFontTTF(cairn::Node* node, cairn::Node* parent, const char* propertyName, const char* fontTTF,
                                 CCBReader* reader) override;
    void onHandlePropTypeFloatScale(cairn::Node* node, cairn::Node* parent, const char* propertyName, float value,
                                    CCBReader* reader) override;
    void onHandlePropTypePoint(cairn::Node* node, cairn::Node* parent, const char* propertyName, cairn::Vec2 point,
                               CCBReader* reader) override;
    void onHandlePropTypeSize(cairn::Node* node, cairn::Node* parent, const char* propertyName, cairn::Size size,
                              CCBReader* reader) override;
    void onHandlePropTypeSpriteFrame(cairn::Node* node, cairn::Node* parent, const char* propertyName,
                                     cairn::SpriteFrame* frame, CCBReader* reader) override;
    void onHandlePropTypeColor3(cairn::Node* node, cairn::Node* parent, const char* propertyName, cairn::Color3B color,
                                CCBReader* reader) override;
};

// Integer and IntegerChoice have identical parameters here, as do Point and other kinds across
// loaders, so a property name tested in the wrong callback compiles but does not match.
class ParticleSystemQuadLoader : public NodeLoader {
public:
    CAIRN_CCB_LOADER_CREATE(ParticleSystemQuadLoader)

protected:
    cairn::Node* createNode(cairn::Node* parent, CCBReader* reader) override;
    void onHandlePropTypeIntegerChoice(cairn::Node* node, cairn::Node* parent, const char* propertyName, int value,
                                       CCBReader* reader) override;
    void onHandlePropTypePoint(cairn::Node* node, cairn::Node* parent, const char* propertyName, cairn::Vec2 point,
                               CCBReader* reader) override;
    void onHandlePropTypeFloat(cairn::Node* node, cairn::Node* parent, const char* propertyName, float value,
                               CCBReader* reader) override;
    void onHandlePropTypeInteger(cairn::Node* node, cairn::Node* parent, const char* propertyName, int value,
                                 CCBReader* reader) override;
    // The base value and its variance share one callback through a pointer without a count, so the
    // layout must match what the reader writes. Color4FVariance works the same way with colors.
    void onHandlePropTypeFloatVariance(cairn::Node* node, cairn::Node* parent, const char* propertyName, float* value,
                                       CCBReader* reader) override;
    void onHandlePropTypeColor4FVariance(cairn::Node* node, cairn::Node* parent, const char* propertyName,
                                         cairn::Color4F* colors, CCBReader* reader) override;
    void onHandlePropTypeBlendFunc(cairn::Node* node, cairn::Node* parent, const char* propertyName,
                                   cairn::BlendFunc blendFunc, CCBReader* reader) override;
    void onHandlePropTypeTexture(cairn::Node* node, cairn::Node* parent, const char* propertyName,
                                 cairn::Texture2D* texture, CCBReader* reader) override;
};

#undef CAIRN_CCB_LOADER_CREATE

}  // namespace scenebuilder
