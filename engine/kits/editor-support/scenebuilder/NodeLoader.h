/*
 * Declares the base loader behind the node classes of a builder document, the two structs in which
 * callback properties travel, and the table that finds a loader by class name. The work is cut
 * into overridable steps: createNode makes the object, a parsePropType method yields a value of
 * one type, and the onHandlePropType method of the same type receives it together with the
 * property's name. Subclasses replace createNode and the handlers they need, test for their own
 * names first, and leave other names to the base handler or to unexpectedProperty. Node, parent
 * and reader travel as arguments, so one loader can serve many records.
 */
#pragma once
// Creates the node of one builder-document record and reads and applies
// the record's properties. Each property goes through a reader chosen by
// its type code (which takes the value from the document and converts it)
// and then a handler of the same type that applies it by name; loaders of
// node classes override the handlers of their own property names.

#include <map>
#include <string>

#include "base/Types.h"
#include "base/Value.h"
#include "base/Vec2.h"
#include "editor-support/scenebuilder/CCBReader.h"
#include "editor-support/scenebuilder/CCBSelectorResolver.h"
#include "extension/controls/Control.h"

namespace cairn {
class Animation;
class Node;
class SpriteFrame;
class Texture2D;
}  // namespace cairn

namespace scenebuilder {

// The resolved handler of a "block" property; the target is not retained
// (it is the owner or the document root, which outlive the node).
struct BlockData {
    // A pointer to a member function, called as (target->*handler)(sender), so it is of use just
    // together with the target below.
    SEL_MenuHandler selMenuHandler = nullptr;
    cairn::Ref* target = nullptr;
};

// The control counterpart of BlockData. It also says which events to listen for, since a menu item
// has one callback while a control is given a target per set of events. ControlLoader passes the
// three fields to addTargetForControlEvents.
struct BlockControlData {
    cairn::extension::Handler selControlHandler = nullptr;
    cairn::Ref* target = nullptr;
    int controlEvents = 0;
};

// A subclass should not store anything about the current node in a member: the library keeps one
// instance per class name, so a node and a nested child of the same class go through the same
// object.
class NodeLoader : public cairn::Ref {
public:
    NodeLoader() = default;
    ~NodeLoader() override = default;
    static NodeLoader* create();

    virtual cairn::Node* loadNode(cairn::Node* parent, CCBReader* reader);
    virtual void parseProperties(cairn::Node* node, cairn::Node* parent, CCBReader* reader);
    // Gives out the loader's own map by reference, not a copy. The map belongs to the loader and
    // not to a node, so a caller that wants to keep the values of one node has to copy them.
    virtual cairn::ValueMap& getCustomProperties() { return _customProperties; }

protected:
    // The object returned here decides what the handlers may do, because they static_cast the node
    // without a check. A subclass that overrides this but inherits handlers must still return the
    // class those handlers cast to, or one derived from it.
    virtual cairn::Node* createNode(cairn::Node* parent, CCBReader* reader);

    virtual cairn::Vec2 parsePropTypePosition(cairn::Node* node, cairn::Node* parent, CCBReader* reader,
                                              const char* propertyName);
    virtual cairn::Vec2 parsePropTypePoint(cairn::Node* node, cairn::Node* parent, CCBReader* reader);
    virtual cairn::Vec2 parsePropTypePointAlt(cairn::Node* node, cairn::Node* parent, CCBReader* reader);
    virtual cairn::Size parsePropTypeSize(cairn::Node* node, cairn::Node* parent, CCBReader* reader);
    // The result is a bare pointer to a run of floats with no length attached, so a reader and the
    // handler of its type must agree on the layout. Whoever overrides one of the two must keep to
    // what the other expects.
    virtual float* parsePropTypeScale(cairn::Node* node, cairn::Node* parent, CCBReader* reader,
                                      const char* propertyName);
    virtual float parsePropTypeFloat(cairn::Node* node, cairn::Node* parent, CCBReader* reader);
    virtual float parsePropTypeDegrees(cairn::Node* node, cairn::Node* parent, CCBReader* reader,
                                       const char* propertyName);
    // A separate type from the plain float, with its own handler. Font sizes arrive this way:
    // "fontSize" for labels and "titleTTFSize" with a state suffix for buttons.
    virtual float parsePropTypeFloatScale(cairn::Node* node, cairn::Node* parent, CCBReader* reader);
    virtual int parsePropTypeInteger(cairn::Node* node, cairn::Node* parent, CCBReader* reader);
    // The choice is a plain int with no enum attached, so a handler that casts it has to check the
    // range first. LabelTTFLoader, for one, accepts 0 to 2 and drops anything else.
    virtual int parsePropTypeIntegerChoice(cairn::Node* node, cairn::Node* parent, CCBReader* reader);
    // Two floats: the base value at index 0 and its variance at index 1, which is how
    // ParticleSystemQuadLoader reads them. An override that supplied fewer would make that handler
    // read past the end.
    virtual float* parsePropTypeFloatVariance(cairn::Node* node, cairn::Node* parent, CCBReader* reader);
    virtual bool parsePropTypeCheck(cairn::Node* node, cairn::Node* parent, CCBReader* reader,
                                    const char* propertyName);
    // Handlers should be ready for a null frame. The sprite, menu item and button loaders then
    // leave the node's present image as it is.
    virtual cairn::SpriteFrame* parsePropTypeSpriteFrame(cairn::Node* node, cairn::Node* parent, CCBReader* reader,
                                                         const char* propertyName);
    virtual cairn::Animation* parsePropTypeAnimation(cairn::Node* node, cairn::Node* parent, CCBReader* reader);
    virtual cairn::Texture2D* parsePropTypeTexture(cairn::Node* node, cairn::Node* parent, CCBReader* reader);
    virtual unsigned char parsePropTypeByte(cairn::Node* node, cairn::Node* parent, CCBReader* reader,
                                            const char* propertyName);
    virtual cairn::Color3B parsePropTypeColor3(cairn::Node* node, cairn::Node* parent, CCBReader* reader,
                                               const char* propertyName);
    // Two colours laid out like the float variance: the base colour at index 0, its variance at
    // index 1.
    virtual cairn::Color4F* parsePropTypeColor4FVariance(cairn::Node* node, cairn::Node* parent, CCBReader* reader);
    // Two flags, horizontal flip at index 0 and vertical flip at index 1, as SpriteLoader applies
    // them.
    virtual bool* parsePropTypeFlip(cairn::Node* node, cairn::Node* parent, CCBReader* reader);
    virtual cairn::BlendFunc parsePropTypeBlendFunc(cairn::Node* node, cairn::Node* parent, CCBReader* reader);
    virtual std::string parsePropTypeFntFile(cairn::Node* node, cairn::Node* parent, CCBReader* reader);
    virtual std::string parsePropTypeString(cairn::Node* node, cairn::Node* parent, CCBReader* reader);
    virtual std::string parsePropTypeText(cairn::Node* node, cairn::Node* parent, CCBReader* reader);
    virtual std::string parsePropTypeFontTTF(cairn::Node* node, cairn::Node* parent, CCBReader* reader);
    // MenuItemLoader takes a null result to mean that no callback is to be set.
    virtual BlockData* parsePropTypeBlock(cairn::Node* node, cairn::Node* parent, CCBReader* reader);
    virtual BlockControlData* parsePropTypeControlBlock(cairn::Node* node, cairn::Node* parent, CCBReader* reader);
    // Yields a node to be attached by the handler, not a simple value: CCBFileLoader stores it in
    // its CCBFile node, and ScrollViewLoader makes it the container of the view.
    virtual cairn::Node* parsePropTypeCCBFile(cairn::Node* node, cairn::Node* parent, CCBReader* reader);
    virtual float* parsePropTypeFloatXY(cairn::Node* node, cairn::Node* parent, CCBReader* reader);

    // The handlers from here on are both the defaults and the place where the overrides end up: a
    // subclass calls the base version explicitly for a name it does not know. An override that
    // forgets this call silently loses the properties the base handles.
    virtual void onHandlePropTypePosition(cairn::Node* node, cairn::Node* parent, const char* propertyName,
                                          cairn::Vec2 position, CCBReader* reader);
    virtual void onHandlePropTypePoint(cairn::Node* node, cairn::Node* parent, const char* propertyName,
                                       cairn::Vec2 point, CCBReader* reader);
    virtual void onHandlePropTypePointAlt(cairn::Node* node, cairn::Node* parent, const char* propertyName,
                                          cairn::Vec2 point, CCBReader* reader);
    virtual void onHandlePropTypeSize(cairn::Node* node, cairn::Node* parent, const char* propertyName,
                                      cairn::Size size, CCBReader* reader);
    virtual void onHandlePropTypeScale(cairn::Node* node, cairn::Node* parent, const char* propertyName, float* scale,
                                       CCBReader* reader);
    virtual void onHandlePropTypeFloat(cairn::Node* node, cairn::Node* parent, const char* propertyName, float value,
                                       CCBReader* reader);
    virtual void onHandlePropTypeDegrees(cairn::Node* node, cairn::Node* parent, const char* propertyName,
                                         float degrees, CCBReader* reader);
    virtual void onHandlePropTypeFloatScale(cairn::Node* node, cairn::Node* parent, const char* propertyName,
                                            float value, CCBReader* reader);
    virtual void onHandlePropTypeInteger(cairn::Node* node, cairn::Node* parent, const char* propertyName, int value,
                                         CCBReader* reader);
    virtual void onHandlePropTypeIntegerChoice(cairn::Node* node, cairn::Node* parent, const char* propertyName,
                                               int value, CCBReader* reader);
    virtual void onHandlePropTypeFloatVariance(cairn::Node* node, cairn::Node* parent, const char* propertyName,
                                               float* value, CCBReader* reader);
    virtual void onHandlePropTypeFloatXY(cairn::Node* node, cairn::Node* parent, const char* propertyName, float* value,
                                         CCBReader* reader);
    virtual void onHandlePropTypeCheck(cairn::Node* node, cairn::Node* parent, const char* propertyName, bool check,
                                       CCBReader* reader);
    virtual void onHandlePropTypeSpriteFrame(cairn::Node* node, cairn::Node* parent, const char* propertyName,
                                             cairn::SpriteFrame* frame, CCBReader* reader);
    virtual void onHandlePropTypeAnimation(cairn::Node* node, cairn::Node* parent, const char* propertyName,
                                           cairn::Animation* animation, CCBReader* reader);
    virtual void onHandlePropTypeTexture(cairn::Node* node, cairn::Node* parent, const char* propertyName,
                                         cairn::Texture2D* texture, CCBReader* reader);
    virtual void onHandlePropTypeByte(cairn::Node* node, cairn::Node* parent, const char* propertyName,
                                      unsigned char value, CCBReader* reader);
    virtual void onHandlePropTypeColor3(cairn::Node* node, cairn::Node* parent, const char* propertyName,
                                        cairn::Color3B color, CCBReader* reader);
    virtual void onHandlePropTypeColor4FVariance(cairn::Node* node, cairn::Node* parent, const char* propertyName,
                                                 cairn::Color4F* colors, CCBReader* reader);
    virtual void onHandlePropTypeFlip(cairn::Node* node, cairn::Node* parent, const char* propertyName, bool* flip,
                                      CCBReader* reader);
    virtual void onHandlePropTypeBlendFunc(cairn::Node* node, cairn::Node* parent, const char* propertyName,
                                           cairn::BlendFunc blendFunc, CCBReader* reader);
    // The matching readers return std::string while the text handlers take a const char*. A
    // handler should therefore treat the pointer as good for the duration of the call and pass the
    // text on, not keep the pointer.
    virtual void onHandlePropTypeFntFile(cairn::Node* node, cairn::Node* parent, const char* propertyName,
                                         const char* fntFile, CCBReader* reader);
    virtual void onHandlePropTypeString(cairn::Node* node, cairn::Node* parent, const char* propertyName,
                                        const char* value, CCBReader* reader);
    virtual void onHandlePropTypeText(cairn::Node* node, cairn::Node* parent, const char* propertyName,
                                      const char* text, CCBReader* reader);
    virtual void onHandlePropTypeFontTTF(cairn::Node* node, cairn::Node* parent, const char* propertyName,
                                         const char* fontTTF, CCBReader* reader);
    virtual void onHandlePropTypeBlock(cairn::Node* node, cairn::Node* parent, const char* propertyName,
                                       BlockData* blockData, CCBReader* reader);
    virtual void onHandlePropTypeControlBlock(cairn::Node* node, cairn::Node* parent, const char* propertyName,
                                              BlockControlData* blockControlData, CCBReader* reader);
    virtual void onHandlePropTypeCCBFile(cairn::Node* node, cairn::Node* parent, const char* propertyName,
                                         cairn::Node* ccbFileNode, CCBReader* reader);

    // The line of a property name no handler knows.
    static void unexpectedProperty(const char* propertyName);

    cairn::ValueMap _customProperties;

private:
    // Reads one property of the type code and, when `apply`, hands it to
    // its handler. False for a code outside the table.
    bool parseProperty(int type, const std::string& name, bool apply, cairn::Node* node, cairn::Node* parent,
                       CCBReader* reader);
};

// Class name → loader; the first loader registered under a name stays.
class NodeLoaderLibrary : public cairn::Ref {
public:
    NodeLoaderLibrary() = default;
    ~NodeLoaderLibrary() override;
    static NodeLoaderLibrary* newDefaultNodeLoaderLibrary();
    // The shared library with the default loaders, made on first use.
    static NodeLoaderLibrary* getInstance();

    void registerDefaultNodeLoaders();
    void registerNodeLoader(const char* className, NodeLoader* loader);
    NodeLoader* getNodeLoader(const char* className) const;

private:
    // The key is a std::string, so the text behind className is copied on insertion. The values
    // are raw pointers: the map itself neither retains nor releases a loader, so any reference
    // counting has to be explicit where entries are added and dropped.
    std::map<std::string, NodeLoader*> _loaders;
};

}  // namespace scenebuilder
