/*
 * Reads the action part of an editor XML document with tinyxml2 and writes it into a FlatBuffers
 * builder. Control runs downward: createNodeAction walks the timelines, createTimeline picks a
 * frame builder by the timeline's property name, and most frame builders end by asking
 * createEasingData for the easing table. FlatBuffers does not allow a table to be built inside
 * another, so strings, vectors and child tables are finished first and their offsets passed to the
 * parent. Attributes are matched by name in whatever order they appear, and a missing one keeps
 * the default of its local variable. Texture frames also add to the plist list of the shared
 * converter.
 */
#include "editor-support/studio/CsdToBinaryConverter.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace studio {

using namespace cairn;
using tinyxml2::XMLAttribute;
using tinyxml2::XMLElement;

namespace {

// Stays null until getInstance first succeeds. Nothing here deletes it.
CsdToBinaryConverter* s_converter = nullptr;

// The match is exact and case-sensitive, so "frameindex" is not "FrameIndex".
bool is(const XMLAttribute* a, const char* name) { return std::strcmp(a->Name(), name) == 0; }

// The attributes every frame starts with.
struct FrameCommon {
    // These defaults stand when the attribute is absent: frame 0, with tweening on.
    int frameIndex = 0;
    bool tween = true;
    // Returns true when the attribute was one of the common ones, so a caller can go on to test
    // its own names only for the rest. Callers without further names in that loop ignore the
    // result.
    bool read(const XMLAttribute* a) {
        if (is(a, "FrameIndex")) {
            frameIndex = std::atoi(a->Value());
        } else if (is(a, "Tween")) {
            // Only the exact text "True" turns tweening on; "true" or "1" turns it off, while a
            // missing attribute leaves it on.
            tween = std::strcmp(a->Value(), "True") == 0;
        } else {
            return false;
        }
        return true;
    }
};

// Other attributes are skipped, so this works both on a bare point element and on a frame element
// that carries X and Y beside FrameIndex and Tween. A missing axis reads as 0. The element must
// not be null.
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

CsdToBinaryConverter* CsdToBinaryConverter::getInstance() {
    // The nothrow form gives null when memory runs out; the pointer then stays null and the next
    // call tries again.
    if (!s_converter) s_converter = new (std::nothrow) CsdToBinaryConverter();
    return s_converter;
}

int CsdToBinaryConverter::resourceTypeFromCsd(const std::string& type) const {
    // The texts are compared exactly, so an empty or unknown type falls through to 1.
    if (type == "Normal" || type == "Default") return 0;
    if (_simulatorMode && type == "MarkedSubImage") return 0;
    return 1;
}

// Expects the points one level down: the first child of the easing element is a holder, and its
// children are the points. With no holder the table is still written, with an empty point vector.
flatbuffers::Offset<CSBEasingDataTable> CsdToBinaryConverter::createEasingData(Builder& b, const XMLElement* easing) {
    // A zero offset is how FlatBuffers marks an absent field, so the parent table simply leaves
    // its easing out.
    if (!easing) return 0;
    // Without a Type attribute the table stores -1, which differs from an explicit Type of 0.
    int type = -1;
    if (const XMLAttribute* a = easing->FindAttribute("Type")) type = std::atoi(a->Value());
    std::vector<CSBVec2> points;
    if (const XMLElement* holder = easing->FirstChildElement())
        for (const XMLElement* p = holder->FirstChildElement(); p; p = p->NextSiblingElement())
            points.push_back(readXY(p));
    // The points are structs, stored inline in the vector, so they need no offsets of their own.
    // The vector must be complete before the easing table begins.
    auto vec = b.CreateVectorOfStructs(points);
    return CreateCSBEasingDataTable(b, type, vec);
}

// Goes over the frame's attributes twice: once for the common pair and once, in readXY, for the
// coordinates.
flatbuffers::Offset<CSBPointFrameTable> CsdToBinaryConverter::createPointFrame(Builder& b, const XMLElement* frame) {
    FrameCommon c;
    for (const XMLAttribute* a = frame->FirstAttribute(); a; a = a->Next()) c.read(a);
    CSBVec2 xy = readXY(frame);
    auto easing = createEasingData(b, frame->FirstChildElement());
    // Passing the address of a local is fine here because a FlatBuffers struct is copied into the
    // table during the call.
    return CreateCSBPointFrameTable(b, c.frameIndex, c.tween, &xy, easing);
}

// Serves the Scale, RotationSkew and AnchorPoint timelines alike. A missing X or Y becomes 0 for
// all three, so a scale frame without Y stores 0 and not 1.
flatbuffers::Offset<CSBScaleFrameTable> CsdToBinaryConverter::createScaleFrame(Builder& b, const XMLElement* frame) {
    FrameCommon c;
    for (const XMLAttribute* a = frame->FirstAttribute(); a; a = a->Next()) c.read(a);
    CSBVec2 xy = readXY(frame);
    auto easing = createEasingData(b, frame->FirstChildElement());
    return CreateCSBScaleFrameTable(b, c.frameIndex, c.tween, &xy, easing);
}

flatbuffers::Offset<CSBColorFrameTable> CsdToBinaryConverter::createColorFrame(Builder& b, const XMLElement* frame) {
    FrameCommon c;
    for (const XMLAttribute* a = frame->FirstAttribute(); a; a = a->Next()) c.read(a);
    uint8_t r = 0, g = 0, bl = 0;
    // The channels sit on child elements, not on the frame itself. If several children carry the
    // same channel, the last one wins.
    for (const XMLElement* e = frame->FirstChildElement(); e; e = e->NextSiblingElement()) {
        for (const XMLAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
            // Channels keep the low byte, as the editor's files expect.
            const uint8_t v = uint8_t(unsigned(std::atoi(a->Value())) & 0xFF);
            // Examples of the masking above: 255 stays 255, 256 becomes 0, 300 becomes 44 and -1
            // becomes 255.
            if (is(a, "R"))
                r = v;
            else if (is(a, "G"))
                g = v;
            else if (is(a, "B"))
                bl = v;
        }
    }
    // Alpha comes first in this struct and is fixed at 255; opacity has its own Alpha timeline of
    // int frames.
    CSBColor color(255, r, g, bl);
    auto easing = createEasingData(b, frame->FirstChildElement());
    return CreateCSBColorFrameTable(b, c.frameIndex, c.tween, &color, easing);
}

// Builds from the inside out: path and plist strings, then the resource table that refers to them,
// then the frame table that refers to the resource.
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
        // Done after the child's whole attribute loop, so it does not matter whether Type comes
        // before or after Plist. The recorded offset means something only within this builder's
        // buffer, which is why the list has to be emptied between conversions.
        if (type == 1) appendPlist(b.CreateString(plist));
    }
    auto p = b.CreateString(path);
    auto pl = b.CreateString(plist);
    auto res = CreateCSBResourceData(b, p, pl, type);
    auto easing = createEasingData(b, frame->FirstChildElement());
    return CreateCSBTextureFrameTable(b, c.frameIndex, c.tween, res, easing);
}

flatbuffers::Offset<CSBEventFrameTable> CsdToBinaryConverter::createEventFrame(Builder& b, const XMLElement* frame) {
    FrameCommon c;
    std::string value;
    // The common attributes are offered to c first; Value is looked at only when c did not take
    // the attribute.
    for (const XMLAttribute* a = frame->FirstAttribute(); a; a = a->Next())
        if (!c.read(a) && is(a, "Value")) value = a->Value();
    auto v = b.CreateString(value);
    auto easing = createEasingData(b, frame->FirstChildElement());
    return CreateCSBEventFrameTable(b, c.frameIndex, c.tween, v, easing);
}

// Serves the Alpha and ZOrder timelines. Text that is not a number reads as 0, the same as a
// missing Value.
flatbuffers::Offset<CSBIntFrameTable> CsdToBinaryConverter::createIntFrame(Builder& b, const XMLElement* frame) {
    FrameCommon c;
    int value = 0;
    for (const XMLAttribute* a = frame->FirstAttribute(); a; a = a->Next())
        if (!c.read(a) && is(a, "Value")) value = std::atoi(a->Value());
    auto easing = createEasingData(b, frame->FirstChildElement());
    return CreateCSBIntFrameTable(b, c.frameIndex, c.tween, value, easing);
}

flatbuffers::Offset<CSBBoolFrameTable> CsdToBinaryConverter::createBoolFrame(Builder& b, const XMLElement* frame) {
    FrameCommon c;
    // A frame without Value means true, but a Value other than exactly "True" means false.
    bool value = true;
    for (const XMLAttribute* a = frame->FirstAttribute(); a; a = a->Next())
        if (!c.read(a) && is(a, "Value")) value = std::strcmp(a->Value(), "True") == 0;
    auto easing = createEasingData(b, frame->FirstChildElement());
    return CreateCSBBoolFrameTable(b, c.frameIndex, c.tween, value, easing);
}

flatbuffers::Offset<CSBInnerActionFrameTable> CsdToBinaryConverter::createInnerActionFrame(Builder& b,
                                                                                           const XMLElement* frame) {
    FrameCommon c;
    // An unknown InnerActionType leaves type at 0, the same value as "LoopAction".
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
            clip = a->Value();
        } else if (is(a, "SingleFrameIndex")) {
            single = std::atoi(a->Value());
        }
    }
    auto name = b.CreateString(clip);
    auto easing = createEasingData(b, frame->FirstChildElement());
    return CreateCSBInnerActionFrameTable(b, c.frameIndex, c.tween, type, name, single, easing);
}

flatbuffers::Offset<CSBBlendFrameTable> CsdToBinaryConverter::createBlendFrame(Builder& b, const XMLElement* frame) {
    FrameCommon c;
    // Either factor keeps its default here when its attribute is absent, so a frame with only
    // Src="770" stores 770 and 771.
    int src = 1, dst = 771;
    for (const XMLAttribute* a = frame->FirstAttribute(); a; a = a->Next()) {
        if (c.read(a)) continue;
        if (is(a, "Src"))
            src = std::atoi(a->Value());
        else if (is(a, "Dst"))
            dst = std::atoi(a->Value());
    }
    CSBBlendFunc blend(src, dst);
    return CreateCSBBlendFrameTable(b, c.frameIndex, c.tween, &blend);
}

// Wraps each frame in a CSBFrameTable that has one slot per frame kind and fills just one of them.
// The timeline's attributes are all read before its children, because the property decides how the
// children are parsed.
flatbuffers::Offset<CSBTimelineTable> CsdToBinaryConverter::createTimeline(Builder& b, const XMLElement* timeline) {
    int tag = 0;
    std::string property;
    for (const XMLAttribute* a = timeline->FirstAttribute(); a; a = a->Next()) {
        if (is(a, "ActionTag"))
            tag = std::atoi(a->Value());
        else if (is(a, "Property"))
            property = a->Value();
    }
    std::vector<flatbuffers::Offset<CSBFrameTable>> frames;
    for (const XMLElement* f = timeline->FirstChildElement(); f; f = f->NextSiblingElement()) {
        const std::string& p = property;
        // A property with no branch below adds no frames, yet the timeline is still written with
        // its name, its tag and an empty frame vector.
        if (p == "Position") {
            auto t = createPointFrame(b, f);
            frames.push_back(CreateCSBFrameTable(b, t));
        } else if (p == "Scale" || p == "RotationSkew" || p == "AnchorPoint") {
            auto t = createScaleFrame(b, f);
            // The slot is chosen by argument position, and the zeros leave the earlier slots
            // absent. The order is point, scale, color, texture, event, int, bool, inner action,
            // blend; a zero too many or too few puts the frame in another kind's slot.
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
    // Only offsets were gathered in the loop; the vector can start now that every frame table is
    // finished.
    auto vec = b.CreateVector(frames);
    auto prop = b.CreateString(property);
    return CreateCSBTimelineTable(b, prop, tag, vec);
}

// The animation element must not be null. Each of its children is taken as a timeline, whatever
// the child's element name.
flatbuffers::Offset<CSBNodeActionTable> CsdToBinaryConverter::createNodeAction(Builder& b,
                                                                               const XMLElement* animation) {
    int duration = 0;
    // A missing Speed is stored as 0, not as normal speed.
    float speed = 0.0f;
    std::string active;
    for (const XMLAttribute* a = animation->FirstAttribute(); a; a = a->Next()) {
        if (is(a, "Duration"))
            duration = std::atoi(a->Value());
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

flatbuffers::Offset<CSBAnimationInfoTable> CsdToBinaryConverter::createAnimationInfo(Builder& b,
                                                                                     const XMLElement* clip) {
    std::string name;
    // Both indexes are stored as read; an end before the start is not corrected or refused.
    int start = 0, end = 0;
    for (const XMLAttribute* a = clip->FirstAttribute(); a; a = a->Next()) {
        if (is(a, "Name"))
            name = a->Value();
        else if (is(a, "StartIndex"))
            start = std::atoi(a->Value());
        else if (is(a, "EndIndex"))
            end = std::atoi(a->Value());
    }
    auto n = b.CreateString(name);
    return CreateCSBAnimationInfoTable(b, n, start, end);
}

flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<CSBAnimationInfoTable>>>
CsdToBinaryConverter::createAnimationList(Builder& b, const XMLElement* list) {
    std::vector<flatbuffers::Offset<CSBAnimationInfoTable>> clips;
    if (list)
        for (const XMLElement* c = list->FirstChildElement(); c; c = c->NextSiblingElement())
            clips.push_back(createAnimationInfo(b, c));
    // Runs for a null list too, so the caller gets a real, empty vector and not a zero offset.
    return b.CreateVector(clips);
}

}  // namespace studio
