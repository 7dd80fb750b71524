/*
 * Converts the XML of a .csd document into a FlatBuffers binary held in memory. The text is parsed
 * and searched for its content element, whose animation, clip list and object tree are then
 * written into one builder and joined by a root table. The current builder and the collected
 * resource lists live in the shared reader context, which lets the readers for single node types
 * write into the same buffer. FlatBuffers forbids nesting, so the code here finishes strings,
 * vectors and child tables before it starts the table that refers to them. Keep that order when
 * adding fields.
 */
#include "editor-support/studio/loaders/CsdToBinaryConverter.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "base/Log.h"
#include "base/ccUtils.h"
#include "editor-support/studio/NodeReaderProtocol.h"
#include "editor-support/studio/ObjectFactory.h"
#include "editor-support/studio/loaders/CSLoader.h"
#include "editor-support/studio/loaders/TabControlReader.h"
#include "editor-support/studio/readers/ButtonReader.h"
#include "editor-support/studio/readers/CheckBoxReader.h"
#include "editor-support/studio/readers/ComAudioReader.h"
#include "editor-support/studio/readers/GameMapReader.h"
#include "editor-support/studio/readers/ImageViewReader.h"
#include "editor-support/studio/readers/LayoutReader.h"
#include "editor-support/studio/readers/ListViewReader.h"
#include "editor-support/studio/readers/LoadingBarReader.h"
#include "editor-support/studio/readers/NodeReader.h"
#include "editor-support/studio/readers/PageViewReader.h"
#include "editor-support/studio/readers/ParticleReader.h"
#include "editor-support/studio/readers/ProjectNodeReader.h"
#include "editor-support/studio/readers/ScrollViewReader.h"
#include "editor-support/studio/readers/SingleNodeReader.h"
#include "editor-support/studio/readers/SliderReader.h"
#include "editor-support/studio/readers/SpriteReader.h"
#include "editor-support/studio/readers/TextAtlasReader.h"
#include "editor-support/studio/readers/TextBMFontReader.h"
#include "editor-support/studio/readers/TextFieldReader.h"
#include "editor-support/studio/readers/TextReader.h"
#include "editor-support/studio/readers/TextReaderEx.h"
#include "files/FileUtils.h"

namespace studio {

using namespace cairn;
using tinyxml2::XMLAttribute;
using tinyxml2::XMLElement;

namespace {

// Created on the first successful getInstance call and then kept for later callers.
CsdToBinaryConverter* s_converter = nullptr;

bool is(const XMLAttribute* a, const char* name) { return std::strcmp(a->Name(), name) == 0; }

// The attributes every frame starts with.
struct FrameCommon {
    // These values stand when an attribute is absent: frame 0, with tweening on.
    int frameIndex = 0;
    bool tween = true;
    // Returns true when the attribute was one of the common ones. Callers with fields of their own
    // use the result to skip it, as in "!c.read(a) && is(a, "Value")". Only the exact text "True"
    // turns tweening on, so "true" or "1" turns it off.
    bool read(const XMLAttribute* a) {
        if (is(a, "FrameIndex")) {
            frameIndex = cairn::utils::atoi(a->Value());
        } else if (is(a, "Tween")) {
            tween = std::strcmp(a->Value(), "True") == 0;
        } else {
            return false;
        }
        return true;
    }
};

// A coordinate that is absent stays 0, and other attributes are ignored, so this can be run on a
// frame element that also carries FrameIndex and Tween.
CSBVec2 readXY(const XMLElement* e) {
    float x = 0, y = 0;
    for (const XMLAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
        if (is(a, "X"))
            x = float(std::atof(a->Value()));
        else if (is(a, "Y"))
            y = float(std::atof(a->Value()));
    }
    return CSBVec2(x, y);
}

}  // namespace

// Keeps the shared reader context for the converter's lifetime. getInstance checks that the
// context exists before it constructs, because the conversion methods use _context without testing
// it.
CsdToBinaryConverter::CsdToBinaryConverter() : _context(ReaderContext::getInstance()) {
    // Registered again in case the registry was emptied or a reader's own
    // registration was not linked in; an existing entry is kept.
    ObjectFactory::TypeEntry("NodeReader", &NodeReader::createInstance);
    ObjectFactory::TypeEntry("SingleNodeReader", &SingleNodeReader::createInstance);
    ObjectFactory::TypeEntry("SpriteReader", &SpriteReader::createInstance);
    ObjectFactory::TypeEntry("ParticleReader", &ParticleReader::createInstance);
    ObjectFactory::TypeEntry("GameMapReader", &GameMapReader::createInstance);
    ObjectFactory::TypeEntry("ButtonReader", &ButtonReader::createInstance);
    ObjectFactory::TypeEntry("CheckBoxReader", &CheckBoxReader::createInstance);
    ObjectFactory::TypeEntry("ImageViewReader", &ImageViewReader::createInstance);
    ObjectFactory::TypeEntry("TextBMFontReader", &TextBMFontReader::createInstance);
    ObjectFactory::TypeEntry("TextReader", &TextReader::createInstance);
    ObjectFactory::TypeEntry("TextReaderEx", &TextReaderEx::createInstance);
    ObjectFactory::TypeEntry("TabControlReader", &TabControlReader::createInstance);
    ObjectFactory::TypeEntry("TextFieldReader", &TextFieldReader::createInstance);
    ObjectFactory::TypeEntry("TextAtlasReader", &TextAtlasReader::createInstance);
    ObjectFactory::TypeEntry("LoadingBarReader", &LoadingBarReader::createInstance);
    ObjectFactory::TypeEntry("SliderReader", &SliderReader::createInstance);
    ObjectFactory::TypeEntry("LayoutReader", &LayoutReader::createInstance);
    ObjectFactory::TypeEntry("ScrollViewReader", &ScrollViewReader::createInstance);
    ObjectFactory::TypeEntry("PageViewReader", &PageViewReader::createInstance);
    ObjectFactory::TypeEntry("ListViewReader", &ListViewReader::createInstance);
}

// Returns null while there is no reader context or when the allocation fails. Nothing is stored in
// that case, so a later call tries again.
CsdToBinaryConverter* CsdToBinaryConverter::getInstance() {
    if (!s_converter && ReaderContext::getInstance()) s_converter = new (std::nothrow) CsdToBinaryConverter();
    return s_converter;
}

// A null element gives a null offset, which FlatBuffers treats as a field left out of the parent
// table. For an element without a Type attribute the type is written as -1.
flatbuffers::Offset<CSBEasingDataTable> CsdToBinaryConverter::createEasingData(Builder& b, const XMLElement* easing) {
    if (!easing) return 0;
    int type = -1;
    if (const XMLAttribute* a = easing->FindAttribute("Type")) type = cairn::utils::atoi(a->Value());
    std::vector<CSBVec2> points;
    // The points sit two levels down: the first child is a holder, and each of its children is one
    // point with X and Y. Without a holder the vector is written empty.
    if (const XMLElement* holder = easing->FirstChildElement())
        for (const XMLElement* p = holder->FirstChildElement(); p; p = p->NextSiblingElement())
            points.push_back(readXY(p));
    auto vec = b.CreateVectorOfStructs(points);
    return CreateCSBEasingDataTable(b, type, vec);
}

// The attributes are walked twice, once for the common fields and once in readXY. The position is
// a FlatBuffers struct, stored inline in the table, so it is passed by address and needs no offset
// of its own.
flatbuffers::Offset<CSBPointFrameTable> CsdToBinaryConverter::createPointFrame(Builder& b, const XMLElement* frame) {
    FrameCommon c;
    for (const XMLAttribute* a = frame->FirstAttribute(); a; a = a->Next()) c.read(a);
    CSBVec2 xy = readXY(frame);
    auto easing = createEasingData(b, frame->FirstChildElement());
    return CreateCSBPointFrameTable(b, c.frameIndex, c.tween, &xy, easing);
}

// Also serves the "RotationSkew" and "AnchorPoint" timelines, so the X and Y pair is not always a
// scale. What it means is known only from the timeline's property name.
flatbuffers::Offset<CSBScaleFrameTable> CsdToBinaryConverter::createScaleFrame(Builder& b, const XMLElement* frame) {
    FrameCommon c;
    for (const XMLAttribute* a = frame->FirstAttribute(); a; a = a->Next()) c.read(a);
    CSBVec2 xy = readXY(frame);
    auto easing = createEasingData(b, frame->FirstChildElement());
    return CreateCSBScaleFrameTable(b, c.frameIndex, c.tween, &xy, easing);
}

// The channels are attributes of the frame's child elements, not of the frame itself. A channel
// that is not given stays 0.
flatbuffers::Offset<CSBColorFrameTable> CsdToBinaryConverter::createColorFrame(Builder& b, const XMLElement* frame) {
    FrameCommon c;
    for (const XMLAttribute* a = frame->FirstAttribute(); a; a = a->Next()) c.read(a);
    uint8_t r = 0, g = 0, bl = 0;
    for (const XMLElement* e = frame->FirstChildElement(); e; e = e->NextSiblingElement()) {
        for (const XMLAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
            // Channels keep the low byte, as the editor's files expect.
            const uint8_t v = uint8_t(unsigned(cairn::utils::atoi(a->Value())) & 0xFF);
            // The mask wraps a value and does not clamp it: 300 is stored as 44 and -1 as 255.
            if (is(a, "R"))
                r = v;
            else if (is(a, "G"))
                g = v;
            else if (is(a, "B"))
                bl = v;
        }
    }
    // Alpha comes first in the struct and is fixed at 255. Changes of opacity travel in a separate
    // "Alpha" timeline, handled by createIntFrame.
    CSBColor color(255, r, g, bl);
    auto easing = createEasingData(b, frame->FirstChildElement());
    return CreateCSBColorFrameTable(b, c.frameIndex, c.tween, &color, easing);
}

flatbuffers::Offset<CSBTextureFrameTable> CsdToBinaryConverter::createTextureFrame(Builder& b,
                                                                                   const XMLElement* frame) {
    FrameCommon c;
    for (const XMLAttribute* a = frame->FirstAttribute(); a; a = a->Next()) c.read(a);
    std::string path, plist;
    int type = 0;
    for (const XMLElement* e = frame->FirstChildElement(); e; e = e->NextSiblingElement()) {
        for (const XMLAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
            if (is(a, "Path"))
                path = a->Value();
            else if (is(a, "Plist"))
                plist = a->Value();
            else if (is(a, "Type"))
                type = resourceTypeFromCsd(a->Value());
        }
        // Tested after the element's attributes have all been read, since Type may come before
        // Plist. Type 1 is the one type whose plist is handed to appendPlist, in addition to being
        // stored in the frame's own resource data below.
        if (type == 1) appendPlist(b.CreateString(plist));
    }
    auto p = b.CreateString(path);
    auto pl = b.CreateString(plist);
    auto res = CreateCSBResourceData(b, p, pl, type);
    auto easing = createEasingData(b, frame->FirstChildElement());
    return CreateCSBTextureFrameTable(b, c.frameIndex, c.tween, res, easing);
}

// The event text is copied as it stands. A frame without a Value gets an empty string, not a
// missing field.
flatbuffers::Offset<CSBEventFrameTable> CsdToBinaryConverter::createEventFrame(Builder& b, const XMLElement* frame) {
    FrameCommon c;
    std::string value;
    for (const XMLAttribute* a = frame->FirstAttribute(); a; a = a->Next())
        if (!c.read(a) && is(a, "Value")) value = a->Value();
    auto v = b.CreateString(value);
    auto easing = createEasingData(b, frame->FirstChildElement());
    return CreateCSBEventFrameTable(b, c.frameIndex, c.tween, v, easing);
}

// Shared by the "Alpha" and "ZOrder" timelines. No range is enforced, so the number is written
// just as it was parsed, or as 0 when Value is absent.
flatbuffers::Offset<CSBIntFrameTable> CsdToBinaryConverter::createIntFrame(Builder& b, const XMLElement* frame) {
    FrameCommon c;
    int value = 0;
    for (const XMLAttribute* a = frame->FirstAttribute(); a; a = a->Next())
        if (!c.read(a) && is(a, "Value")) value = cairn::utils::atoi(a->Value());
    auto easing = createEasingData(b, frame->FirstChildElement());
    return CreateCSBIntFrameTable(b, c.frameIndex, c.tween, value, easing);
}

// A frame without a Value counts as true. Once the attribute is present, anything but the exact
// text "True" makes it false.
flatbuffers::Offset<CSBBoolFrameTable> CsdToBinaryConverter::createBoolFrame(Builder& b, const XMLElement* frame) {
    FrameCommon c;
    bool value = true;
    for (const XMLAttribute* a = frame->FirstAttribute(); a; a = a->Next())
        if (!c.read(a) && is(a, "Value")) value = std::strcmp(a->Value(), "True") == 0;
    auto easing = createEasingData(b, frame->FirstChildElement());
    return CreateCSBBoolFrameTable(b, c.frameIndex, c.tween, value, easing);
}

// Writes which clip a nested animation plays and how: LoopAction is 0, NoLoopAction is 1 and
// SingleFrame is 2. Unknown text leaves the type at 0, the same as LoopAction.
flatbuffers::Offset<CSBInnerActionFrameTable> CsdToBinaryConverter::createInnerActionFrame(Builder& b,
                                                                                           const XMLElement* frame) {
    FrameCommon c;
    int type = 0, single = 0;
    std::string clip;
    for (const XMLAttribute* a = frame->FirstAttribute(); a; a = a->Next()) {
        if (c.read(a)) continue;
        if (is(a, "InnerActionType")) {
            const char* v = a->Value();
            if (std::strcmp(v, "LoopAction") == 0)
                type = 0;
            else if (std::strcmp(v, "NoLoopAction") == 0)
                type = 1;
            else if (std::strcmp(v, "SingleFrame") == 0)
                type = 2;
        } else if (is(a, "CurrentAniamtionName")) {
            // The attribute name is compared letter by letter, so its spelling here has to stay
            // equal to the one in the document. With any other spelling the clip name would stay
            // empty.
            clip = a->Value();
        } else if (is(a, "SingleFrameIndex")) {
            single = cairn::utils::atoi(a->Value());
        }
    }
    auto name = b.CreateString(clip);
    auto easing = createEasingData(b, frame->FirstChildElement());
    return CreateCSBInnerActionFrameTable(b, c.frameIndex, c.tween, type, name, single, easing);
}

flatbuffers::Offset<CSBBlendFrameTable> CsdToBinaryConverter::createBlendFrame(Builder& b, const XMLElement* frame) {
    FrameCommon c;
    // Each factor keeps its default when its attribute is absent, so a frame may override just one
    // of the two. Unlike the other frame kinds, this one writes no easing.
    int src = 1, dst = 771;
    for (const XMLAttribute* a = frame->FirstAttribute(); a; a = a->Next()) {
        if (c.read(a)) continue;
        if (is(a, "Src"))
            src = cairn::utils::atoi(a->Value());
        else if (is(a, "Dst"))
            dst = cairn::utils::atoi(a->Value());
    }
    CSBBlendFunc blend(src, dst);
    return CreateCSBBlendFrameTable(b, c.frameIndex, c.tween, &blend);
}

// The Property attribute alone decides how the child elements are read; their tag names are not
// looked at. A property not listed below gives a timeline with no frames, which is still written
// with its name and action tag.
flatbuffers::Offset<CSBTimelineTable> CsdToBinaryConverter::createTimeline(Builder& b, const XMLElement* timeline) {
    int tag = 0;
    std::string property;
    for (const XMLAttribute* a = timeline->FirstAttribute(); a; a = a->Next()) {
        if (is(a, "ActionTag"))
            tag = cairn::utils::atoi(a->Value());
        else if (is(a, "Property"))
            property = a->Value();
    }
    // Offsets are collected in an ordinary vector first, because the FlatBuffers vector cannot be
    // started while frame tables are still being built.
    std::vector<flatbuffers::Offset<CSBFrameTable>> frames;
    for (const XMLElement* f = timeline->FirstChildElement(); f; f = f->NextSiblingElement()) {
        const std::string& p = property;
        if (p == "Position") {
            // Each frame is wrapped in a table with one slot per frame kind, of which exactly one
            // is filled. The zeros before the last argument are null offsets for the slots in
            // front of it: an integer frame has five zeros and lands in the sixth slot. A new
            // frame kind must keep this position in step with the schema.
            auto t = createPointFrame(b, f);
            frames.push_back(CreateCSBFrameTable(b, t));
        } else if (p == "Scale" || p == "RotationSkew" || p == "AnchorPoint") {
            auto t = createScaleFrame(b, f);
            frames.push_back(CreateCSBFrameTable(b, 0, t));
        } else if (p == "CColor") {
            auto t = createColorFrame(b, f);
            frames.push_back(CreateCSBFrameTable(b, 0, 0, t));
        } else if (p == "FileData") {
            auto t = createTextureFrame(b, f);
            frames.push_back(CreateCSBFrameTable(b, 0, 0, 0, t));
        } else if (p == "FrameEvent") {
            auto t = createEventFrame(b, f);
            frames.push_back(CreateCSBFrameTable(b, 0, 0, 0, 0, t));
        } else if (p == "Alpha" || p == "ZOrder") {
            auto t = createIntFrame(b, f);
            frames.push_back(CreateCSBFrameTable(b, 0, 0, 0, 0, 0, t));
        } else if (p == "VisibleForFrame") {
            auto t = createBoolFrame(b, f);
            frames.push_back(CreateCSBFrameTable(b, 0, 0, 0, 0, 0, 0, t));
        } else if (p == "ActionValue") {
            auto t = createInnerActionFrame(b, f);
            frames.push_back(CreateCSBFrameTable(b, 0, 0, 0, 0, 0, 0, 0, t));
        } else if (p == "BlendFunc") {
            auto t = createBlendFrame(b, f);
            frames.push_back(CreateCSBFrameTable(b, 0, 0, 0, 0, 0, 0, 0, 0, t));
        }
    }
    auto vec = b.CreateVector(frames);
    auto prop = b.CreateString(property);
    return CreateCSBTimelineTable(b, prop, tag, vec);
}

// Treats each child element as a timeline, whatever its tag. A missing Duration or Speed is
// written as 0.
flatbuffers::Offset<CSBNodeActionTable> CsdToBinaryConverter::createNodeAction(Builder& b,
                                                                               const XMLElement* animation) {
    int duration = 0;
    float speed = 0.0f;
    std::string active;
    for (const XMLAttribute* a = animation->FirstAttribute(); a; a = a->Next()) {
        if (is(a, "Duration"))
            duration = cairn::utils::atoi(a->Value());
        else if (is(a, "Speed"))
            speed = float(std::atof(a->Value()));
        else if (is(a, "ActivedAnimationName"))
            active = a->Value();
    }
    std::vector<flatbuffers::Offset<CSBTimelineTable>> timelines;
    for (const XMLElement* t = animation->FirstChildElement(); t; t = t->NextSiblingElement())
        timelines.push_back(createTimeline(b, t));
    auto vec = b.CreateVector(timelines);
    auto name = b.CreateString(active);
    return CreateCSBNodeActionTable(b, duration, speed, vec, name);
}

// The frame range is taken as written: start and end are neither ordered nor checked against the
// animation's duration.
flatbuffers::Offset<CSBAnimationInfoTable> CsdToBinaryConverter::createAnimationInfo(Builder& b,
                                                                                     const XMLElement* clip) {
    std::string name;
    int start = 0, end = 0;
    for (const XMLAttribute* a = clip->FirstAttribute(); a; a = a->Next()) {
        if (is(a, "Name"))
            name = a->Value();
        else if (is(a, "StartIndex"))
            start = cairn::utils::atoi(a->Value());
        else if (is(a, "EndIndex"))
            end = cairn::utils::atoi(a->Value());
    }
    auto n = b.CreateString(name);
    return CreateCSBAnimationInfoTable(b, n, start, end);
}

// A null list gives an empty vector and not a null offset, so the caller can store the result
// without a check.
flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<CSBAnimationInfoTable>>>
CsdToBinaryConverter::createAnimationList(Builder& b, const XMLElement* list) {
    std::vector<flatbuffers::Offset<CSBAnimationInfoTable>> clips;
    if (list)
        for (const XMLElement* c = list->FirstChildElement(); c; c = c->NextSiblingElement())
            clips.push_back(createAnimationInfo(b, c));
    return b.CreateVector(clips);
}

// Cuts the type at "ObjectData": "ButtonObjectData" gives "Button". A name without that suffix
// comes back whole, because find returns npos and substr then takes everything.
std::string CsdToBinaryConverter::classNameOf(const std::string& objectType) {
    return objectType.substr(0, objectType.find("ObjectData"));
}

// A path that cannot be resolved is turned into empty text, so a missing file ends in the same log
// message and null result as a malformed document. The name as the caller gave it is used for that
// message.
std::unique_ptr<CsdToBinaryConverter::Builder> CsdToBinaryConverter::createBufferFromCsdFile(
    const std::string& fileName) {
    cairn::FileUtils* files = cairn::FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(fileName);
    return createBufferFromCsdContent(path.empty() ? std::string() : files->getStringFromFile(path), fileName);
}

// Returns the finished builder, which owns the binary; the caller has to keep it alive while using
// the buffer pointer. Null means that the text was empty, did not parse as XML or had no usable
// content element.
std::unique_ptr<CsdToBinaryConverter::Builder> CsdToBinaryConverter::createBufferFromCsdContent(
    const std::string& text, const std::string& source) {
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    const XMLElement* content = nullptr;
    if (!text.empty() && document.Parse(text.c_str(), text.size()) == tinyxml2::XML_SUCCESS && document.RootElement()) {
        // Depth first through the whole document, so a "Content" that
        // follows a "PropertyGroup" with children of its own is found too.
        const XMLElement* root = document.RootElement();
        // The walk starts below the root, and the root serves as the stop mark when climbing back
        // up. "Content" is accepted only when it has no attributes; one that has some is walked
        // through like any other element.
        const XMLElement* e = root->FirstChildElement();
        while (e && !content) {
            if (std::strcmp(e->Name(), "PropertyGroup") == 0) {
                if (const XMLAttribute* version = e->FindAttribute("Version")) _version = version->Value();
            } else if (std::strcmp(e->Name(), "Content") == 0 && !e->FirstAttribute()) {
                content = e;
                break;
            }
            // Go down first. At a leaf, climb until an ancestor has a next sibling and move on to
            // it. Reaching the root means that the whole document has been seen, which sets e to
            // null and ends the loop.
            if (const XMLElement* child = e->FirstChildElement()) {
                e = child;
                continue;
            }
            while (e && e != root && !e->NextSiblingElement()) e = e->Parent() ? e->Parent()->ToElement() : nullptr;
            e = e && e != root ? e->NextSiblingElement() : nullptr;
        }
    }
    if (!content) {
        cairn::log("CsdToBinaryConverter: %s cannot be converted: no content element", source.c_str());
        return nullptr;
    }
    // 1024 is only the starting size, as the builder grows when more is written.
    auto builder = std::make_unique<Builder>(1024);
    // A conversion inside another keeps the outer one's state for it.
    ReaderContext::Outer outer = _context->beginConversion(builder.get());
    // The new builder must already be the current one here, because convertContent and buildTree
    // fetch it through builder() and are not handed it.
    convertContent(content);
    _context->endConversion(std::move(outer));
    // The context no longer refers to this builder, so ownership can pass to the caller.
    return builder;
}

// The child elements may come in any order, since each leaves only an offset or a list of offsets
// for the root table. A part that is absent stays a null offset, or an empty vector for the clips.
void CsdToBinaryConverter::convertContent(const XMLElement* content) {
    Builder& b = *builder();
    std::string objectType = "NodeObjectData";
    flatbuffers::Offset<CSBNodeActionTable> action;
    flatbuffers::Offset<CSBNodeTreeTable> nodeTree;
    std::vector<flatbuffers::Offset<CSBAnimationInfoTable>> clips;
    for (const XMLElement* e = content->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (std::strcmp(e->Name(), "Animation") == 0) {
            action = createNodeAction(b, e);
        } else if (std::strcmp(e->Name(), "ObjectData") == 0) {
            // Without a ctype the root is built as a plain node. The two game root types are
            // mapped to the same plain node, so "GameLayerObjectData" ends up with the class name
            // "Node".
            if (const XMLAttribute* type = e->FindAttribute("ctype")) objectType = type->Value();
            if (objectType == "GameNodeObjectData" || objectType == "GameLayerObjectData")
                objectType = "NodeObjectData";
            nodeTree = buildNodeTreeForSimulator(e, objectType);
        } else if (std::strcmp(e->Name(), "AnimationList") == 0) {
            for (const XMLElement* clip = e->FirstChildElement(); clip; clip = clip->NextSiblingElement())
                clips.push_back(createAnimationInfo(b, clip));
        }
    }
    // The resource lists are read only after the loop, because building the frames adds to them on
    // the way, as createTextureFrame does.
    auto version = b.CreateString(_version);
    auto plistList = b.CreateVector(plists());
    auto images = b.CreateVector(textureImages());
    auto clipList = b.CreateVector(clips);
    b.Finish(CreateCSBRootTable(b, version, plistList, images, nodeTree, action, clipList));
    // Done after Finish, when the lists are already in the buffer. The plist entries are offsets
    // into this builder and would mean nothing in the next one.
    clearLists();
}

// Differs from buildNodeTreeForSimulator only in how a nested project node's options are built;
// the flag is passed down to all descendants.
flatbuffers::Offset<CSBNodeTreeTable> CsdToBinaryConverter::buildNodeTree(const XMLElement* objectData,
                                                                          const std::string& objectType) {
    return buildTree(objectData, objectType, false);
}

flatbuffers::Offset<CSBNodeTreeTable> CsdToBinaryConverter::buildNodeTreeForSimulator(const XMLElement* objectData,
                                                                                      const std::string& objectType) {
    return buildTree(objectData, objectType, true);
}

// Builds one node and, by recursion, everything below it. The options come first, then the
// children, and the node's own table last, since a table can refer only to what is already
// finished. Outside a conversion there is no builder, and the result is then a null offset, as it
// is for a null element.
flatbuffers::Offset<CSBNodeTreeTable> CsdToBinaryConverter::buildTree(const XMLElement* objectData,
                                                                      const std::string& objectType, bool simulator) {
    if (!builder() || !objectData) return 0;
    Builder& b = *builder();
    const std::string className = classNameOf(objectType);
    flatbuffers::Offset<flatbuffers::Table> options;
    if (className == "ProjectNode") {
        // The simulator loads the nested .csd itself, so its name stays.
        options = ProjectNodeReader::buildOptions(objectData, &b, !simulator);
    } else if (className == "SimpleAudio") {
        if (ComAudioReader* reader = ComAudioReader::getInstance())
            options = reader->buildOptionsFromCsd(objectData, &b);
    } else {
        // The reader is found by name: if normalizeClassName leaves "Button" unchanged, the
        // factory is asked for "ButtonReader", one of the names registered in the constructor. A
        // new node type therefore needs a reader registered under the matching name.
        Ref* object = ObjectFactory::getInstance()->createObject(CSLoader::normalizeClassName(className) + "Reader");
        // The dynamic_cast gives null for a null object as well as for one of another type. The
        // options then stay null, but the node is still written with its class name and children.
        if (auto* reader = dynamic_cast<NodeReaderProtocol*>(object))
            options = reader->buildOptionsFromCsd(objectData, &b);
    }
    flatbuffers::Offset<CSBOptionsTable> wrapper;
    // Readers return different table types through one generic offset. Building the new offset
    // only relabels the same position in the buffer, and no data is converted.
    if (!options.IsNull()) wrapper = CreateCSBOptionsTable(b, flatbuffers::Offset<CSBOptionsData>(options.o));

    std::vector<flatbuffers::Offset<CSBNodeTreeTable>> children;
    if (const XMLElement* list = objectData->FirstChildElement("Children")) {
        for (const XMLElement* child = list->FirstChildElement(); child; child = child->NextSiblingElement()) {
            // A child without a ctype is built as a plain node, which keeps its own subtree and
            // its place among its siblings.
            const XMLAttribute* type = child->FindAttribute("ctype");
            children.push_back(buildTree(child, type ? type->Value() : "NodeObjectData", simulator));
        }
    }
    const XMLAttribute* custom = objectData->FindAttribute("CustomClassName");
    // The name stored is the one cut from the type, before normalizeClassName; the normalized form
    // serves only to find the reader.
    auto classNameText = b.CreateString(className);
    auto childList = b.CreateVector(children);
    auto customText = b.CreateString(custom ? custom->Value() : "");
    return CreateCSBNodeTreeTable(b, classNameText, childList, wrapper, customText);
}

}  // namespace studio
