#include "editor-support/scenebuilder/NodeLoader.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

#include "base/Log.h"
#include "core/CCArray.h"
#include "core/CCString.h"
#include "director/Director.h"
#include "editor-support/scenebuilder/CCBAnimationManager.h"
#include "editor-support/scenebuilder/CCBFile.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "scene2d/Animation.h"
#include "scene2d/AnimationCache.h"
#include "scene2d/Node.h"
#include "scene2d/SpriteFrame.h"

namespace scenebuilder {

using cairn::Node;

namespace nodeloader_cpp {

bool isAnimated(CCBReader* reader, const char* name) {
    std::set<std::string>* animated = reader->getAnimatedProperties();
    return animated && animated->count(name) > 0;
}

bool listsName(Node* node, const std::string& name) {
    auto* names = dynamic_cast<cairn::__Array*>(node->getUserObject());
    if (!names) return false;
    for (ssize_t i = 0; i < names->count(); ++i) {
        auto* text = dynamic_cast<cairn::__String*>(names->objectAtIndex(i));
        if (text && text->compare(name.c_str()) == 0) return true;
    }
    return false;
}

float* pair(float a, float b) {
    float* p = new float[2];
    p[0] = a;
    p[1] = b;
    return p;
}

}  // namespace nodeloader_cpp

NodeLoader* NodeLoader::create() {
    auto* loader = new (std::nothrow) NodeLoader();
    if (loader) loader->autorelease();
    return loader;
}

Node* NodeLoader::loadNode(Node* parent, CCBReader* reader) {
    Node* node = createNode(parent, reader);
    _customProperties.clear();
    return node;
}

Node* NodeLoader::createNode(Node*, CCBReader*) { return Node::create(); }

void NodeLoader::unexpectedProperty(const char* propertyName) {
    cairn::log("Unexpected property: '%s'!\n", propertyName);
}

void NodeLoader::parseProperties(Node* node, Node* parent, CCBReader* reader) {
    const int regular = reader->readInt(false);
    const int extra = reader->readInt(false);
    if (reader->hasFailed()) return;
    if (regular < 0 || extra < 0) {
        reader->fail("CCBReader: a property count cannot be in the document");
        return;
    }
    const int64_t total = int64_t(regular) + extra;
    auto* placeholder = dynamic_cast<CCBFile*>(node);
    for (int64_t i = 0; i < total && !reader->hasFailed(); ++i) {
        const int type = reader->readInt(false);
        const std::string name = reader->readCachedString();
        const unsigned char platform = reader->readByte();
        if (reader->hasFailed()) return;
        bool apply = platform == 0 || platform == 1;
        const bool isExtra = i >= regular;
        Node* target = node;
        if (isExtra && placeholder && placeholder->getCCBFileNode()) {
            // Only the properties the embedded document lists as its own
            // may be overridden by the document that embeds it.
            target = placeholder->getCCBFileNode();
            apply = apply && nodeloader_cpp::listsName(target, name);
        } else if (isExtra && !placeholder && node == reader->getAnimationManager()->getRootNode()) {
            auto* names = dynamic_cast<cairn::__Array*>(node->getUserObject());
            if (!names) {
                names = cairn::__Array::create();
                node->setUserObject(names);
            }
            names->addObject(cairn::__String::create(name));
        }
        if (!parseProperty(type, name, apply, target, parent, reader)) {
            // The code carries no length: the rest of the record cannot be
            // found, so the load stops here.
            reader->fail("Unexpected property type: '%d'!\n", type);
            return;
        }
    }
}

bool NodeLoader::parseProperty(int type, const std::string& propertyName, bool apply, Node* node, Node* parent,
                               CCBReader* reader) {
    using T = CCBReader::PropertyType;
    const char* name = propertyName.c_str();
    // A value read past the data is never applied.
#define CAIRN_CCB_APPLY(call) \
    if (apply && !reader->hasFailed()) call
    switch (static_cast<T>(type)) {
        case T::POSITION: {
            const cairn::Vec2 v = parsePropTypePosition(node, parent, reader, name);
            CAIRN_CCB_APPLY(onHandlePropTypePosition(node, parent, name, v, reader));
            return true;
        }
        case T::SIZE: {
            const cairn::Size v = parsePropTypeSize(node, parent, reader);
            CAIRN_CCB_APPLY(onHandlePropTypeSize(node, parent, name, v, reader));
            return true;
        }
        case T::POINT: {
            const cairn::Vec2 v = parsePropTypePoint(node, parent, reader);
            CAIRN_CCB_APPLY(onHandlePropTypePoint(node, parent, name, v, reader));
            return true;
        }
        case T::POINT_ALT: {
            const cairn::Vec2 v = parsePropTypePointAlt(node, parent, reader);
            CAIRN_CCB_APPLY(onHandlePropTypePointAlt(node, parent, name, v, reader));
            return true;
        }
        case T::SCALE: {
            std::unique_ptr<float[]> v(parsePropTypeScale(node, parent, reader, name));
            CAIRN_CCB_APPLY(onHandlePropTypeScale(node, parent, name, v.get(), reader));
            return true;
        }
        case T::DEGREES: {
            const float v = parsePropTypeDegrees(node, parent, reader, name);
            CAIRN_CCB_APPLY(onHandlePropTypeDegrees(node, parent, name, v, reader));
            return true;
        }
        case T::FLOAT_SCALE: {
            const float v = parsePropTypeFloatScale(node, parent, reader);
            CAIRN_CCB_APPLY(onHandlePropTypeFloatScale(node, parent, name, v, reader));
            return true;
        }
        case T::INTEGER: {
            const int v = parsePropTypeInteger(node, parent, reader);
            CAIRN_CCB_APPLY(onHandlePropTypeInteger(node, parent, name, v, reader));
            return true;
        }
        case T::INTEGER_CHOICE: {
            const int v = parsePropTypeIntegerChoice(node, parent, reader);
            CAIRN_CCB_APPLY(onHandlePropTypeIntegerChoice(node, parent, name, v, reader));
            return true;
        }
        case T::FLOAT: {
            const float v = parsePropTypeFloat(node, parent, reader);
            CAIRN_CCB_APPLY(onHandlePropTypeFloat(node, parent, name, v, reader));
            return true;
        }
        case T::FLOAT_VARIANCE: {
            std::unique_ptr<float[]> v(parsePropTypeFloatVariance(node, parent, reader));
            CAIRN_CCB_APPLY(onHandlePropTypeFloatVariance(node, parent, name, v.get(), reader));
            return true;
        }
        case T::CHECK: {
            const bool v = parsePropTypeCheck(node, parent, reader, name);
            CAIRN_CCB_APPLY(onHandlePropTypeCheck(node, parent, name, v, reader));
            return true;
        }
        case T::SPRITEFRAME: {
            cairn::SpriteFrame* v = parsePropTypeSpriteFrame(node, parent, reader, name);
            CAIRN_CCB_APPLY(onHandlePropTypeSpriteFrame(node, parent, name, v, reader));
            return true;
        }
        case T::ANIMATION: {
            cairn::Animation* v = parsePropTypeAnimation(node, parent, reader);
            CAIRN_CCB_APPLY(onHandlePropTypeAnimation(node, parent, name, v, reader));
            return true;
        }
        case T::TEXTURE: {
            cairn::Texture2D* v = parsePropTypeTexture(node, parent, reader);
            CAIRN_CCB_APPLY(onHandlePropTypeTexture(node, parent, name, v, reader));
            return true;
        }
        case T::BYTE: {
            const unsigned char v = parsePropTypeByte(node, parent, reader, name);
            CAIRN_CCB_APPLY(onHandlePropTypeByte(node, parent, name, v, reader));
            return true;
        }
        case T::COLOR3: {
            const cairn::Color3B v = parsePropTypeColor3(node, parent, reader, name);
            CAIRN_CCB_APPLY(onHandlePropTypeColor3(node, parent, name, v, reader));
            return true;
        }
        case T::COLOR4F_VARIANCE: {
            std::unique_ptr<cairn::Color4F[]> v(parsePropTypeColor4FVariance(node, parent, reader));
            CAIRN_CCB_APPLY(onHandlePropTypeColor4FVariance(node, parent, name, v.get(), reader));
            return true;
        }
        case T::FLIP: {
            std::unique_ptr<bool[]> v(parsePropTypeFlip(node, parent, reader));
            CAIRN_CCB_APPLY(onHandlePropTypeFlip(node, parent, name, v.get(), reader));
            return true;
        }
        case T::BLEND_FUNC: {
            const cairn::BlendFunc v = parsePropTypeBlendFunc(node, parent, reader);
            CAIRN_CCB_APPLY(onHandlePropTypeBlendFunc(node, parent, name, v, reader));
            return true;
        }
        case T::FNT_FILE: {
            const std::string v = reader->getCCBRootPath() + parsePropTypeFntFile(node, parent, reader);
            CAIRN_CCB_APPLY(onHandlePropTypeFntFile(node, parent, name, v.c_str(), reader));
            return true;
        }
        case T::FONT_TTF: {
            const std::string v = parsePropTypeFontTTF(node, parent, reader);
            CAIRN_CCB_APPLY(onHandlePropTypeFontTTF(node, parent, name, v.c_str(), reader));
            return true;
        }
        case T::STRING: {
            const std::string v = parsePropTypeString(node, parent, reader);
            CAIRN_CCB_APPLY(onHandlePropTypeString(node, parent, name, v.c_str(), reader));
            return true;
        }
        case T::TEXT: {
            const std::string v = parsePropTypeText(node, parent, reader);
            CAIRN_CCB_APPLY(onHandlePropTypeText(node, parent, name, v.c_str(), reader));
            return true;
        }
        case T::BLOCK: {
            std::unique_ptr<BlockData> v(parsePropTypeBlock(node, parent, reader));
            CAIRN_CCB_APPLY(onHandlePropTypeBlock(node, parent, name, v.get(), reader));
            return true;
        }
        case T::CONTROL_BLOCK: {
            std::unique_ptr<BlockControlData> v(parsePropTypeControlBlock(node, parent, reader));
            if (v) CAIRN_CCB_APPLY(onHandlePropTypeControlBlock(node, parent, name, v.get(), reader));
            return true;
        }
        case T::CCB_FILE: {
            Node* v = parsePropTypeCCBFile(node, parent, reader);
            CAIRN_CCB_APPLY(onHandlePropTypeCCBFile(node, parent, name, v, reader));
            return true;
        }
        case T::FLOAT_XY: {
            std::unique_ptr<float[]> v(parsePropTypeFloatXY(node, parent, reader));
            CAIRN_CCB_APPLY(onHandlePropTypeFloatXY(node, parent, name, v.get(), reader));
            return true;
        }
    }
#undef CAIRN_CCB_APPLY
    return false;
}

// ----- readers ----------------------------------------------------------------

cairn::Vec2 NodeLoader::parsePropTypePosition(Node* node, Node* parent, CCBReader* reader, const char* propertyName) {
    const float x = reader->readFloat();
    const float y = reader->readFloat();
    const int type = reader->readInt(false);
    if (reader->hasFailed()) return cairn::Vec2::ZERO;
    const cairn::Size& container = reader->getAnimationManager()->getContainerSize(parent);
    const cairn::Vec2 pt =
        getAbsolutePosition(cairn::Vec2(x, y), static_cast<CCBReader::PositionType>(type), container, propertyName);
    node->setPosition(pt);
    if (nodeloader_cpp::isAnimated(reader, propertyName)) {
        reader->getAnimationManager()->setBaseValue(
            cairn::Value(cairn::ValueVector{cairn::Value(x), cairn::Value(y), cairn::Value(type)}), node, propertyName);
    }
    return pt;
}

cairn::Vec2 NodeLoader::parsePropTypePoint(Node*, Node*, CCBReader* reader) {
    const float x = reader->readFloat();
    const float y = reader->readFloat();
    return cairn::Vec2(x, y);
}

cairn::Vec2 NodeLoader::parsePropTypePointAlt(Node*, Node*, CCBReader* reader) {
    const float x = reader->readFloat();
    const float y = reader->readFloat();
    return cairn::Vec2(x, y);
}

cairn::Size NodeLoader::parsePropTypeSize(Node*, Node* parent, CCBReader* reader) {
    float w = reader->readFloat();
    float h = reader->readFloat();
    const int type = reader->readInt(false);
    if (reader->hasFailed()) return cairn::Size::ZERO;
    const cairn::Size& container = reader->getAnimationManager()->getContainerSize(parent);
    switch (static_cast<CCBReader::SizeType>(type)) {
        case CCBReader::SizeType::ABSOLUTE:
            break;
        case CCBReader::SizeType::PERCENT:
            w = std::trunc(container.width * w / 100.0f);
            h = std::trunc(container.height * h / 100.0f);
            break;
        case CCBReader::SizeType::RELATIVE_CONTAINER:
            w = container.width - w;
            h = container.height - h;
            break;
        case CCBReader::SizeType::HORIZONTAL_PERCENT:
            w = std::trunc(container.width * w / 100.0f);
            break;
        case CCBReader::SizeType::VERTICAL_PERCENT:
            h = std::trunc(container.height * h / 100.0f);
            break;
        case CCBReader::SizeType::MULTIPLY_RESOLUTION: {
            const float s = CCBReader::getResolutionScale();
            w *= s;
            h *= s;
            break;
        }
        default:
            cairn::log("Unknown CCB type.");
            break;
    }
    return cairn::Size(w, h);
}

float* NodeLoader::parsePropTypeScale(Node* node, Node*, CCBReader* reader, const char* propertyName) {
    float x = reader->readFloat();
    float y = reader->readFloat();
    const int type = reader->readInt(false);
    if (reader->hasFailed()) return nodeloader_cpp::pair(0, 0);
    setRelativeScale(node, x, y, static_cast<CCBReader::ScaleType>(type), propertyName);
    if (nodeloader_cpp::isAnimated(reader, propertyName)) {
        reader->getAnimationManager()->setBaseValue(
            cairn::Value(cairn::ValueVector{cairn::Value(x), cairn::Value(y), cairn::Value(type)}), node, propertyName);
    }
    if (type == static_cast<int>(CCBReader::ScaleType::MULTIPLY_RESOLUTION)) {
        x *= CCBReader::getResolutionScale();
        y *= CCBReader::getResolutionScale();
    }
    return nodeloader_cpp::pair(x, y);
}

float NodeLoader::parsePropTypeFloat(Node*, Node*, CCBReader* reader) { return reader->readFloat(); }

float NodeLoader::parsePropTypeDegrees(Node* node, Node*, CCBReader* reader, const char* propertyName) {
    const float degrees = reader->readFloat();
    if (!reader->hasFailed() && nodeloader_cpp::isAnimated(reader, propertyName))
        reader->getAnimationManager()->setBaseValue(cairn::Value(degrees), node, propertyName);
    return degrees;
}

float NodeLoader::parsePropTypeFloatScale(Node*, Node*, CCBReader* reader) {
    float f = reader->readFloat();
    const int type = reader->readInt(false);
    if (type == static_cast<int>(CCBReader::ScaleType::MULTIPLY_RESOLUTION)) f *= CCBReader::getResolutionScale();
    return f;
}

int NodeLoader::parsePropTypeInteger(Node*, Node*, CCBReader* reader) { return reader->readInt(true); }

int NodeLoader::parsePropTypeIntegerChoice(Node*, Node*, CCBReader* reader) { return reader->readInt(true); }

float* NodeLoader::parsePropTypeFloatVariance(Node*, Node*, CCBReader* reader) {
    const float value = reader->readFloat();
    const float variance = reader->readFloat();
    return nodeloader_cpp::pair(value, variance);
}

bool NodeLoader::parsePropTypeCheck(Node* node, Node*, CCBReader* reader, const char* propertyName) {
    const bool check = reader->readBool();
    if (!reader->hasFailed() && nodeloader_cpp::isAnimated(reader, propertyName))
        reader->getAnimationManager()->setBaseValue(cairn::Value(check), node, propertyName);
    return check;
}

cairn::SpriteFrame* NodeLoader::parsePropTypeSpriteFrame(Node* node, Node*, CCBReader* reader,
                                                         const char* propertyName) {
    const std::string sheet = reader->readCachedString();
    const std::string file = reader->readCachedString();
    if (reader->hasFailed() || file.empty()) return nullptr;
    cairn::SpriteFrame* frame = reader->spriteFrameFor(sheet, file);
    if (nodeloader_cpp::isAnimated(reader, propertyName))
        reader->getAnimationManager()->setObject(frame, node, propertyName);
    return frame;
}

cairn::Animation* NodeLoader::parsePropTypeAnimation(Node*, Node*, CCBReader* reader) {
    const std::string file =
        CCBReader::lastPathComponent((reader->getCCBRootPath() + reader->readCachedString()).c_str());
    const std::string name = CCBReader::lastPathComponent(reader->readCachedString().c_str());
    if (reader->hasFailed() || name.empty()) return nullptr;
    cairn::AnimationCache* cache = cairn::AnimationCache::getInstance();
    cache->addAnimationsWithFile(file);
    return cache->getAnimation(name);
}

cairn::Texture2D* NodeLoader::parsePropTypeTexture(Node*, Node*, CCBReader* reader) {
    const std::string file = reader->readCachedString();
    if (reader->hasFailed() || file.empty()) return nullptr;
    return cairn::Director::getInstance()->getTextureCache()->addImage(reader->getCCBRootPath() + file);
}

unsigned char NodeLoader::parsePropTypeByte(Node* node, Node*, CCBReader* reader, const char* propertyName) {
    const unsigned char value = reader->readByte();
    if (!reader->hasFailed() && nodeloader_cpp::isAnimated(reader, propertyName))
        reader->getAnimationManager()->setBaseValue(cairn::Value(value), node, propertyName);
    return value;
}

cairn::Color3B NodeLoader::parsePropTypeColor3(Node* node, Node*, CCBReader* reader, const char* propertyName) {
    const unsigned char r = reader->readByte();
    const unsigned char g = reader->readByte();
    const unsigned char b = reader->readByte();
    if (!reader->hasFailed() && nodeloader_cpp::isAnimated(reader, propertyName)) {
        reader->getAnimationManager()->setBaseValue(
            cairn::Value(cairn::ValueMap{{"r", cairn::Value(r)}, {"g", cairn::Value(g)}, {"b", cairn::Value(b)}}), node,
            propertyName);
    }
    return cairn::Color3B(r, g, b);
}

cairn::Color4F* NodeLoader::parsePropTypeColor4FVariance(Node*, Node*, CCBReader* reader) {
    float f[8];
    for (float& v : f) v = reader->readFloat();
    auto* colors = new cairn::Color4F[2];
    colors[0] = cairn::Color4F(f[0], f[1], f[2], f[3]);
    colors[1] = cairn::Color4F(f[4], f[5], f[6], f[7]);
    return colors;
}

bool* NodeLoader::parsePropTypeFlip(Node*, Node*, CCBReader* reader) {
    const bool x = reader->readBool();
    const bool y = reader->readBool();
    bool* flip = new bool[2];
    flip[0] = x;
    flip[1] = y;
    return flip;
}

cairn::BlendFunc NodeLoader::parsePropTypeBlendFunc(Node*, Node*, CCBReader* reader) {
    const int source = reader->readInt(false);
    const int destination = reader->readInt(false);
    return cairn::BlendFunc{static_cast<unsigned int>(source), static_cast<unsigned int>(destination)};
}

std::string NodeLoader::parsePropTypeFntFile(Node*, Node*, CCBReader* reader) { return reader->readCachedString(); }

std::string NodeLoader::parsePropTypeString(Node*, Node*, CCBReader* reader) { return reader->readCachedString(); }

std::string NodeLoader::parsePropTypeText(Node*, Node*, CCBReader* reader) { return reader->readCachedString(); }

std::string NodeLoader::parsePropTypeFontTTF(Node*, Node*, CCBReader* reader) { return reader->readCachedString(); }

BlockData* NodeLoader::parsePropTypeBlock(Node* node, Node*, CCBReader* reader) {
    const std::string selector = reader->readCachedString();
    const int targetType = reader->readInt(false);
    if (reader->hasFailed() || targetType == static_cast<int>(CCBReader::TargetType::NONE)) return nullptr;
    if (reader->isJSControlled()) {
        const auto touchDown = cairn::extension::Control::EventType::TOUCH_DOWN;
        if (targetType == static_cast<int>(CCBReader::TargetType::DOCUMENT_ROOT)) {
            reader->addDocumentCallbackNode(node);
            reader->addDocumentCallbackName(selector);
            reader->addDocumentCallbackControlEvents(touchDown);
        } else if (targetType == static_cast<int>(CCBReader::TargetType::OWNER)) {
            reader->addOwnerCallbackNode(node);
            reader->addOwnerCallbackName(selector);
            reader->addOwnerCallbackControlEvents(touchDown);
        }
        return nullptr;
    }
    cairn::Ref* target = nullptr;
    if (targetType == static_cast<int>(CCBReader::TargetType::DOCUMENT_ROOT))
        target = reader->getAnimationManager()->getRootNode();
    else if (targetType == static_cast<int>(CCBReader::TargetType::OWNER))
        target = reader->getOwner();
    if (!target || selector.empty()) return nullptr;
    SEL_MenuHandler handler = nullptr;
    if (auto* resolver = dynamic_cast<CCBSelectorResolver*>(target))
        handler = resolver->onResolveMenuItemSelector(target, selector.c_str());
    if (!handler && reader->getSelectorResolver())
        handler = reader->getSelectorResolver()->onResolveMenuItemSelector(target, selector.c_str());
    if (!handler) return nullptr;
    auto* data = new BlockData();
    data->selMenuHandler = handler;
    data->target = target;
    return data;
}

BlockControlData* NodeLoader::parsePropTypeControlBlock(Node* node, Node*, CCBReader* reader) {
    const std::string selector = reader->readCachedString();
    const int targetType = reader->readInt(false);
    const int events = reader->readInt(false);
    if (reader->hasFailed() || targetType == static_cast<int>(CCBReader::TargetType::NONE)) return nullptr;
    if (reader->isJSControlled()) {
        const auto type = static_cast<cairn::extension::Control::EventType>(events);
        if (targetType == static_cast<int>(CCBReader::TargetType::DOCUMENT_ROOT)) {
            reader->addDocumentCallbackNode(node);
            reader->addDocumentCallbackName(selector);
            reader->addDocumentCallbackControlEvents(type);
        } else {
            reader->addOwnerCallbackNode(node);
            reader->addOwnerCallbackName(selector);
            reader->addOwnerCallbackControlEvents(type);
        }
        return nullptr;
    }
    cairn::Ref* target = nullptr;
    if (targetType == static_cast<int>(CCBReader::TargetType::DOCUMENT_ROOT))
        target = reader->getAnimationManager()->getRootNode();
    else if (targetType == static_cast<int>(CCBReader::TargetType::OWNER))
        target = reader->getOwner();
    if (!target || selector.empty()) return nullptr;
    cairn::extension::Handler handler = nullptr;
    if (auto* resolver = dynamic_cast<CCBSelectorResolver*>(target))
        handler = resolver->onResolveControlSelector(target, selector.c_str());
    if (!handler && reader->getSelectorResolver())
        handler = reader->getSelectorResolver()->onResolveControlSelector(target, selector.c_str());
    if (!handler) return nullptr;
    auto* data = new BlockControlData();
    data->selControlHandler = handler;
    data->target = target;
    data->controlEvents = events;
    return data;
}

Node* NodeLoader::parsePropTypeCCBFile(Node*, Node* parent, CCBReader* reader) {
    const std::string file = reader->readCachedString();
    if (reader->hasFailed()) return nullptr;
    return reader->loadSubDocument(file, parent);
}

float* NodeLoader::parsePropTypeFloatXY(Node*, Node*, CCBReader* reader) {
    const float x = reader->readFloat();
    const float y = reader->readFloat();
    return nodeloader_cpp::pair(x, y);
}

// ----- base handlers ----------------------------------------------------------

void NodeLoader::onHandlePropTypePosition(Node* node, Node*, const char* propertyName, cairn::Vec2 position,
                                          CCBReader*) {
    if (std::string(propertyName) == "position")
        node->setPosition(position);
    else
        unexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypePoint(Node* node, Node*, const char* propertyName, cairn::Vec2 point, CCBReader*) {
    if (std::string(propertyName) == "anchorPoint")
        node->setAnchorPoint(point);
    else
        unexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypePointAlt(Node*, Node*, const char* propertyName, cairn::Vec2, CCBReader*) {
    unexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeSize(Node* node, Node*, const char* propertyName, cairn::Size size, CCBReader*) {
    if (std::string(propertyName) == "contentSize")
        node->setContentSize(size);
    else
        unexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeScale(Node* node, Node*, const char* propertyName, float* scale, CCBReader*) {
    if (std::string(propertyName) == "scale") {
        node->setScaleX(scale[0]);
        node->setScaleY(scale[1]);
    } else {
        unexpectedProperty(propertyName);
    }
}

void NodeLoader::onHandlePropTypeFloat(Node*, Node*, const char* propertyName, float value, CCBReader*) {
    _customProperties[propertyName] = cairn::Value(value);
}

void NodeLoader::onHandlePropTypeDegrees(Node* node, Node*, const char* propertyName, float degrees, CCBReader*) {
    const std::string name = propertyName;
    if (name == "rotation")
        node->setRotation(degrees);
    else if (name == "rotationX")
        node->setRotationSkewX(degrees);
    else if (name == "rotationY")
        node->setRotationSkewY(degrees);
    else
        unexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeFloatScale(Node*, Node*, const char* propertyName, float, CCBReader*) {
    unexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeInteger(Node* node, Node*, const char* propertyName, int value, CCBReader*) {
    if (std::string(propertyName) == "tag")
        node->setTag(value);
    else
        _customProperties[propertyName] = cairn::Value(value);
}

void NodeLoader::onHandlePropTypeIntegerChoice(Node*, Node*, const char* propertyName, int, CCBReader*) {
    unexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeFloatVariance(Node*, Node*, const char* propertyName, float*, CCBReader*) {
    unexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeFloatXY(Node* node, Node*, const char* propertyName, float* value, CCBReader*) {
    if (std::string(propertyName) == "skew") {
        node->setSkewX(value[0]);
        node->setSkewY(value[1]);
    } else {
        unexpectedProperty(propertyName);
    }
}

void NodeLoader::onHandlePropTypeCheck(Node* node, Node*, const char* propertyName, bool check, CCBReader*) {
    const std::string name = propertyName;
    if (name == "visible")
        node->setVisible(check);
    else if (name == "ignoreAnchorPointForPosition")
        node->setIgnoreAnchorPointForPosition(check);
    else
        _customProperties[propertyName] = cairn::Value(check);
}

void NodeLoader::onHandlePropTypeSpriteFrame(Node*, Node*, const char* propertyName, cairn::SpriteFrame*, CCBReader*) {
    unexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeAnimation(Node*, Node*, const char* propertyName, cairn::Animation*, CCBReader*) {
    unexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeTexture(Node*, Node*, const char* propertyName, cairn::Texture2D*, CCBReader*) {
    unexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeByte(Node*, Node*, const char* propertyName, unsigned char, CCBReader*) {
    unexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeColor3(Node*, Node*, const char* propertyName, cairn::Color3B, CCBReader*) {
    unexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeColor4FVariance(Node*, Node*, const char* propertyName, cairn::Color4F*, CCBReader*) {
    unexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeFlip(Node*, Node*, const char* propertyName, bool*, CCBReader*) {
    unexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeBlendFunc(Node*, Node*, const char* propertyName, cairn::BlendFunc, CCBReader*) {
    unexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeFntFile(Node*, Node*, const char* propertyName, const char*, CCBReader*) {
    unexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeString(Node*, Node*, const char* propertyName, const char* value, CCBReader*) {
    _customProperties[propertyName] = cairn::Value(value);
}

void NodeLoader::onHandlePropTypeText(Node*, Node*, const char* propertyName, const char*, CCBReader*) {
    unexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeFontTTF(Node*, Node*, const char* propertyName, const char*, CCBReader*) {
    unexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeBlock(Node*, Node*, const char* propertyName, BlockData*, CCBReader*) {
    unexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeControlBlock(Node*, Node*, const char* propertyName, BlockControlData*, CCBReader*) {
    unexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeCCBFile(Node*, Node*, const char* propertyName, Node*, CCBReader*) {
    unexpectedProperty(propertyName);
}

// ----- library ----------------------------------------------------------------

NodeLoaderLibrary::~NodeLoaderLibrary() {
    for (auto& entry : _loaders) entry.second->release();
    _loaders.clear();
}

void NodeLoaderLibrary::registerNodeLoader(const char* className, NodeLoader* loader) {
    if (!className || !loader) return;
    if (_loaders.count(className)) return;
    loader->retain();
    _loaders.emplace(className, loader);
}

NodeLoader* NodeLoaderLibrary::getNodeLoader(const char* className) const {
    if (!className) return nullptr;
    auto it = _loaders.find(className);
    return it == _loaders.end() ? nullptr : it->second;
}

NodeLoaderLibrary* NodeLoaderLibrary::newDefaultNodeLoaderLibrary() {
    auto* library = new (std::nothrow) NodeLoaderLibrary();
    if (library) library->registerDefaultNodeLoaders();
    return library;
}

NodeLoaderLibrary* NodeLoaderLibrary::getInstance() {
    static NodeLoaderLibrary* shared = newDefaultNodeLoaderLibrary();
    return shared;
}

}  // namespace scenebuilder
