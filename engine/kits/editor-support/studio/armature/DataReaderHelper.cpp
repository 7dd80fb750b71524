/*
 * Turns armature files (XML, JSON or a compact binary tree) into armature, animation and texture
 * records and hands them to ArmatureDataManager. A reader fills a DataReadContext, which owns the
 * records until handOverRecords; JSON and binary share one set of decoding templates over two
 * record adaptors. Animations are decoded against state left by the armatures read before them.
 * The synchronous path does all this in one call. The asynchronous path reads the file on the
 * caller's thread, parses it on a loader thread and hands over in a scheduled callback, with two
 * mutex-guarded queues in between.
 */
#include "editor-support/studio/armature/DataReaderHelper.h"

#include <rapidjson/document.h>
#include <tinyxml2.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/JsonDocument.h"
#include "base/JsonParse.h"
#include "base/Log.h"
#include "base/Value.h"
#include "base/ccUtils.h"
#include "director/Director.h"
#include "editor-support/studio/CompactLoader.h"
#include "editor-support/studio/JsonDictHelper.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "editor-support/studio/armature/ArmatureTransformHelper.h"
#include "files/FileUtils.h"

namespace studio {

namespace {

DataReaderHelper* s_dataReaderHelper = nullptr;
// Paths already given to either loader, compared as exact strings. A path goes in before its file
// is read, so a second request is turned away even while the first is still being parsed.
std::vector<std::string> s_loadedFiles;

constexpr float kDataReaderDegToRad = 0.017453292f;
constexpr double kDataReaderPi = 3.14159265358979323846;
constexpr double kDataReaderTwoPi = 6.283185307179586;
constexpr float kDataReaderVersion03 = 0.3f;
// Below 1.0 the skews of keyed tracks go through dataReaderUnwrap; from 1.0 on they are kept as
// read.
constexpr float kDataReaderVersion10 = 1.0f;
// From 1.1 on a node's colour is looked up under "color".
constexpr float kDataReaderVersion11 = 1.1f;
// Applies to the XML root's version: from 2.0 on positions and pivots use attribute names with the
// "cairn_" prefix.
constexpr float kDataReaderVersion20 = 2.0f;

// Frame counts come from files: sums are kept wide and clamped so a hostile
// duration cannot overflow.
int dataReaderClampInt(long long v) { return int(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, v))); }

// Converting a float outside int's range is undefined in C++, so the ends are cut off first and
// NaN becomes 0. 2147483520 is the largest float below 2^31; comparing with INT_MAX itself would
// round it up to 2^31.
int dataReaderTruncate(float v) {
    if (!(v == v)) return 0;
    if (v >= 2147483520.0f) return INT_MAX;
    if (v <= -2147483648.0f) return INT_MIN;
    return int(v);
}

// The slash is kept so that a file name can be appended directly: "hero/body.json" gives "hero/",
// and a bare "body.json" gives an empty string.
std::string dataReaderBasePath(const std::string& filePath) {
    const size_t slash = filePath.find_last_of('/');
    return slash == std::string::npos ? std::string() : filePath.substr(0, slash + 1);
}

// The match is exact, so the extension must come with its dot and in lower case. The caller learns
// through known whether the kind returned was really matched.
DataReaderHelper::FileKind dataReaderKindOf(const std::string& ext, bool* known) {
    *known = true;
    if (ext == ".xml") return DataReaderHelper::FileKind::Xml;
    if (ext == ".json" || ext == ".exportjson") return DataReaderHelper::FileKind::Json;
    if (ext == ".csb") return DataReaderHelper::FileKind::Binary;
    *known = false;
    return DataReaderHelper::FileKind::Xml;
}

// Pairs of neighbouring frames more than half a turn apart are brought
// together, from the last pair to the first, so a corrected frame is then
// compared with its own predecessor.
void dataReaderUnwrap(cairn::Vector<FrameData*>& frames) {
    // The index is signed, so an empty list starts at -1 and a single frame at 0, and both skip
    // the loop. The last frame is never changed; earlier ones move towards it.
    for (ssize_t k = frames.size() - 1; k > 0; --k) {
        FrameData* cur = frames.at(k);
        FrameData* prev = frames.at(k - 1);
        const float dx = cur->skewX - prev->skewX;
        // One whole turn is added or taken off, which leaves the pose as it was but shortens the
        // tween. With prev 3.0 and cur -3.0, dx is -6.0, so prev becomes about -3.283 and the step
        // between them shrinks to about 0.283.
        if (double(dx) < -kDataReaderPi || double(dx) > kDataReaderPi)
            prev->skewX =
                float(dx < 0 ? double(prev->skewX) - kDataReaderTwoPi : double(prev->skewX) + kDataReaderTwoPi);
        // The Y skew is corrected on its own; a pair may need a turn on one axis and none on the
        // other.
        const float dy = cur->skewY - prev->skewY;
        if (double(dy) < -kDataReaderPi || double(dy) > kDataReaderPi)
            prev->skewY =
                float(dy < 0 ? double(prev->skewY) - kDataReaderTwoPi : double(prev->skewY) + kDataReaderTwoPi);
    }
}

// Appends the frame that holds the last state to the end of the track.
void dataReaderCloseTrack(MovementBoneData* track, const std::string& file) {
    if (track->frameList.size() == 0) {
        cairn::log("Armature data %s: track \"%s\" has no frames to close", file.c_str(), track->name.c_str());
        return;
    }
    auto* closing = new FrameData();
    closing->copy(track->frameList.at(track->frameList.size() - 1));
    // Set after copy() so that it replaces any index taken from the last frame. With durations 5
    // and 10 the frames start at 0 and 5, and the closing one lands on 15.
    closing->frameIndex = dataReaderTruncate(track->duration);
    track->addFrameData(closing);
    closing->release();
}

// Maps the XML blend number to a source and destination factor. The default pair {1, 0x303} equals
// the 1 and 771 that the keyed records fall back on in readFrame, as 0x303 is 771.
cairn::BlendFunc dataReaderXmlBlend(int mode) {
    switch (mode) {
        case 3:
            return {0x306, 0x303};
        case 5:
            return {1, 0x301};
        case 8:
            return {0x302, 1};
        default:
            return {1, 0x303};
    }
}

// ---- XML ----------------------------------------------------------------

const char* xmlAttr(const tinyxml2::XMLElement* e, const char* name) {
    // Building a std::string from a null pointer is undefined, so a missing attribute becomes an
    // empty string and callers can assign or compare the result directly.
    const char* v = e->Attribute(name);
    return v ? v : "";
}

void xmlReadEasing(const tinyxml2::XMLElement* e, int& easing) {
    const char* text = e->Attribute("twE");
    if (!text) return;
    // Tested before the integer query, which would fail on this text and leave the old easing in
    // place instead of setting 0.
    if (std::strcmp(text, "NaN") == 0) {
        easing = 0;
        return;
    }
    int v = 0;
    // The value 2 is stored as 3 and other integers pass unchanged. Text that is not an integer
    // leaves easing as the caller set it.
    if (e->QueryIntAttribute("twE", &v) == tinyxml2::XML_SUCCESS) easing = v == 2 ? 3 : v;
}

// A query that finds no attribute leaves its output alone, so x keeps the caller's value. The sign
// of y is flipped in either case, because the file's y axis runs the other way from the records'.
void xmlReadPosition(const tinyxml2::XMLElement* e, float version, float& x, float& y) {
    const bool v2 = version >= kDataReaderVersion20;
    e->QueryFloatAttribute(v2 ? "cairn_x" : "x", &x);
    e->QueryFloatAttribute(v2 ? "cairn_y" : "y", &y);
    y = -y;
}

// Combines a percentage multiplier and a plain offset into one channel value: a multiplier of 50
// with an offset of 10 gives about 137.5, cut to 137. The sum is made in double and limited to
// int's range before the cast, since a larger value could not be converted.
int xmlChannel(const tinyxml2::XMLElement* e, const char* plain, const char* mult, int plainDef, int multDef) {
    int p = plainDef, m = multDef;
    e->QueryIntAttribute(plain, &p);
    e->QueryIntAttribute(mult, &m);
    const double v = 2.55 * double(m) + double(p);
    if (v >= 2147483647.0) return INT_MAX;
    if (v <= -2147483648.0) return INT_MIN;
    return int(v);
}

// Builds one frame and returns it with the reference from new, which the caller must release.
// Attributes that are missing leave FrameData's own start values, because the query calls write
// only on success.
FrameData* xmlReadFrame(const tinyxml2::XMLElement* fx, const tinyxml2::XMLElement* parentFx,
                        DataReaderHelper::DataReadContext* ctx) {
    auto* frame = new FrameData();
    if (const char* v = fx->Attribute("mov")) frame->movementName = v;
    if (const char* v = fx->Attribute("evt")) frame->eventName = v;
    if (const char* v = fx->Attribute("sd")) frame->soundName = v;
    if (const char* v = fx->Attribute("sdE")) frame->soundEffectName = v;
    fx->QueryBoolAttribute("tweenFrame", &frame->tweenFrame);
    xmlReadPosition(fx, ctx->xmlVersion, frame->x, frame->y);
    fx->QueryFloatAttribute("cX", &frame->scaleX);
    fx->QueryFloatAttribute("cY", &frame->scaleY);
    // Degrees become radians only when the attribute was read, so a start value is not scaled by
    // mistake. The Y skew also changes sign, in step with the flipped y position.
    if (fx->QueryFloatAttribute("kX", &frame->skewX) == tinyxml2::XML_SUCCESS) frame->skewX *= kDataReaderDegToRad;
    if (fx->QueryFloatAttribute("kY", &frame->skewY) == tinyxml2::XML_SUCCESS) frame->skewY *= -kDataReaderDegToRad;
    fx->QueryIntAttribute("dr", &frame->duration);
    fx->QueryIntAttribute("dI", &frame->displayIndex);
    fx->QueryIntAttribute("z", &frame->zOrder);
    fx->QueryFloatAttribute("twR", &frame->tweenRotate);
    int blend = 0;
    // Goes through a local so that the blend pair is replaced only when "bd" holds an integer;
    // otherwise the frame keeps the pair it was built with.
    if (fx->QueryIntAttribute("bd", &blend) == tinyxml2::XML_SUCCESS) frame->blendFunc = dataReaderXmlBlend(blend);
    if (const tinyxml2::XMLElement* ct = fx->FirstChildElement("colorTransform")) {
        // Absent offsets add nothing and absent multipliers keep the channel
        // full, except blue, whose defaults the exporter's files rely on.
        frame->a = xmlChannel(ct, "a", "aM", 0, 100);
        frame->r = xmlChannel(ct, "r", "rM", 0, 100);
        frame->g = xmlChannel(ct, "g", "gM", 0, 100);
        frame->b = xmlChannel(ct, "b", "bM", 100, 0);
        frame->useColor = true;
    }
    xmlReadEasing(fx, frame->tweenEasing);
    // The parent's values get the same sign flips and radian conversion as the frame's, so both
    // are in the same units when they meet in transformFromParent. This comes after the frame's
    // own attributes are in, because it works on the finished frame.
    if (parentFx) {
        BaseData parent;
        xmlReadPosition(parentFx, ctx->xmlVersion, parent.x, parent.y);
        parentFx->QueryFloatAttribute("kX", &parent.skewX);
        parentFx->QueryFloatAttribute("kY", &parent.skewY);
        parent.skewX *= kDataReaderDegToRad;
        parent.skewY *= -kDataReaderDegToRad;
        ArmatureTransformHelper::transformFromParent(*frame, parent);
    }
    return frame;
}

// Reads one bone's track in a movement. Frames in the file hold durations, so start indices are
// summed here; when the parent bone has a track too, each frame is paired with the parent frame
// that covers its start.
MovementBoneData* xmlReadMovementBone(const tinyxml2::XMLElement* bx, const tinyxml2::XMLElement* parentBx,
                                      DataReaderHelper::DataReadContext* ctx) {
    auto* track = new MovementBoneData();
    track->init();
    track->name = xmlAttr(bx, "name");
    bx->QueryFloatAttribute("sc", &track->scale);
    // A positive delay is stored one lower, so 5 becomes 4, while 0 and negative values stay as
    // they are.
    if (bx->QueryFloatAttribute("dl", &track->delay) == tinyxml2::XML_SUCCESS && track->delay > 0) track->delay -= 1;

    // Collected once so that the search below can step through them with an index that carries
    // over from one child frame to the next.
    std::vector<const tinyxml2::XMLElement*> parentFrames;
    if (parentBx)
        for (auto* f = parentBx->FirstChildElement("f"); f; f = f->NextSiblingElement("f")) parentFrames.push_back(f);
    size_t nextParent = 0;
    long long parentStart = 0;
    int parentDuration = 0;
    const tinyxml2::XMLElement* parentFrame = nullptr;
    // Kept in 64 bits and clamped only when it is stored as an index, so long durations cannot
    // overflow the sum.
    long long total = 0;
    for (auto* fx = bx->FirstChildElement("f"); fx; fx = fx->NextSiblingElement("f")) {
        if (parentBx) {
            // Moves forward until the parent frame's span holds total. With parent durations 10
            // and 20 and child frames starting at 0, 5 and 15, the first two pair with parent
            // frame 0 (0 to 9) and the third with frame 1 (10 to 29). Past the last parent frame
            // the cursor stays on it, and a parent track without frames leaves the pointer null,
            // so no transform is applied.
            while (nextParent < parentFrames.size() &&
                   (!parentFrame || total < parentStart || total >= parentStart + parentDuration)) {
                parentStart += parentDuration;
                parentFrame = parentFrames[nextParent++];
                parentFrame->QueryIntAttribute("dr", &parentDuration);
            }
        }
        FrameData* frame = xmlReadFrame(fx, parentFrame, ctx);
        frame->frameIndex = dataReaderClampInt(total);
        total += frame->duration;
        // Rewritten after each frame, so it ends as the sum of all durations; dataReaderCloseTrack
        // uses it as the index of the closing frame.
        track->duration = float(total);
        track->addFrameData(frame);
        frame->release();
    }
    dataReaderUnwrap(track->frameList);
    dataReaderCloseTrack(track, ctx->filename);
    return track;
}

// Needs the finished armature, since a bone's parent is named there and not in the movement. The
// caller must release the result.
MovementData* xmlReadMovement(const tinyxml2::XMLElement* mx, ArmatureData* armature,
                              DataReaderHelper::DataReadContext* ctx) {
    auto* mov = new MovementData();
    mov->name = xmlAttr(mx, "name");
    mx->QueryIntAttribute("dr", &mov->duration);
    mx->QueryIntAttribute("to", &mov->durationTo);
    mx->QueryIntAttribute("drTW", &mov->durationTween);
    int loop = 0;
    // Read as an integer, so any non-zero number means looping; a missing attribute keeps the
    // start value.
    if (mx->QueryIntAttribute("lp", &loop) == tinyxml2::XML_SUCCESS) mov->loop = loop != 0;
    xmlReadEasing(mx, mov->tweenEasing);
    for (auto* bx = mx->FirstChildElement("b"); bx; bx = bx->NextSiblingElement("b")) {
        const std::string name = xmlAttr(bx, "name");
        // When a movement lists the same bone twice, the first track wins.
        if (mov->getMovementBoneData(name)) continue;
        BoneData* bone = armature->getBoneData(name);
        if (!bone) {
            cairn::log("Armature data %s: movement \"%s\" names bone \"%s\" that armature \"%s\" lacks",
                       ctx->filename.c_str(), mov->name.c_str(), name.c_str(), armature->name.c_str());
            continue;
        }
        // Looks for the parent's track within this same movement. If the bone has no parent, or
        // the parent has no track here, this stays null and the frames keep their values as read.
        const tinyxml2::XMLElement* parentBx = nullptr;
        if (!bone->parentName.empty()) {
            for (auto* p = mx->FirstChildElement("b"); p; p = p->NextSiblingElement("b"))
                if (bone->parentName == xmlAttr(p, "name")) {
                    parentBx = p;
                    break;
                }
        }
        MovementBoneData* track = xmlReadMovementBone(bx, parentBx, ctx);
        mov->addMovementBoneData(track);
        track->release();
    }
    return mov;
}

// Adds one ArmatureData per element to the context. It must run before xmlReadAnimations, which
// looks its armatures up there.
void xmlReadArmatures(const tinyxml2::XMLElement* root, DataReaderHelper::DataReadContext* ctx) {
    const tinyxml2::XMLElement* list = root->FirstChildElement("armatures");
    if (!list) return;
    for (auto* ax = list->FirstChildElement("armature"); ax; ax = ax->NextSiblingElement("armature")) {
        auto* armature = new ArmatureData();
        armature->init();
        armature->name = xmlAttr(ax, "name");
        for (auto* bx = ax->FirstChildElement("b"); bx; bx = bx->NextSiblingElement("b")) {
            auto* bone = new BoneData();
            bone->init();
            bone->name = xmlAttr(bx, "name");
            bone->parentName = xmlAttr(bx, "parent");
            bx->QueryIntAttribute("z", &bone->zOrder);
            for (auto* dx = bx->FirstChildElement("d"); dx; dx = dx->NextSiblingElement("d")) {
                int isArmature = 0;
                DisplayData* display;
                // The XML form tells just two display kinds apart: a non-zero isArmature makes a
                // nested armature, anything else a sprite.
                if (dx->QueryIntAttribute("isArmature", &isArmature) == tinyxml2::XML_SUCCESS && isArmature != 0)
                    display = new ArmatureDisplayData();
                else
                    display = new SpriteDisplayData();
                display->displayName = xmlAttr(dx, "name");
                bone->addDisplayData(display);
                // The bone holds the display from here on, so the reference from new is given up.
                // The same add-then-release pattern is used for bones, tracks, frames and
                // contours.
                display->release();
            }
            armature->addBoneData(bone);
            bone->release();
        }
        // No release here: the reference from new passes to the context, which drops it in
        // clearRecords.
        ctx->armatures.push_back(armature);
    }
}

void xmlReadAnimations(const tinyxml2::XMLElement* root, DataReaderHelper::DataReadContext* ctx) {
    const tinyxml2::XMLElement* list = root->FirstChildElement("animations");
    if (!list) return;
    for (auto* nx = list->FirstChildElement("animation"); nx; nx = nx->NextSiblingElement("animation")) {
        const std::string name = xmlAttr(nx, "name");
        // An animation belongs to the armature of the same name in this file's context. Without
        // that armature the tracks' parents cannot be resolved, so the whole animation is skipped.
        ArmatureData* armature = ctx->findArmature(name);
        if (!armature) {
            cairn::log("Armature data %s: animation \"%s\" has no armature of that name", ctx->filename.c_str(),
                       name.c_str());
            continue;
        }
        auto* anim = new AnimationData();
        anim->name = name;
        for (auto* mx = nx->FirstChildElement("mov"); mx; mx = mx->NextSiblingElement("mov")) {
            MovementData* mov = xmlReadMovement(mx, armature, ctx);
            anim->addMovement(mov);
            mov->release();
        }
        ctx->animations.push_back(anim);
    }
}

void xmlReadTextures(const tinyxml2::XMLElement* root, DataReaderHelper::DataReadContext* ctx) {
    const tinyxml2::XMLElement* list = root->FirstChildElement("TextureAtlas");
    if (!list) return;
    const bool v2 = ctx->xmlVersion >= kDataReaderVersion20;
    for (auto* tx = list->FirstChildElement("SubTexture"); tx; tx = tx->NextSiblingElement("SubTexture")) {
        float px = 0, py = 0, width = 0, height = 0;
        tx->QueryFloatAttribute(v2 ? "cairn_pX" : "pX", &px);
        tx->QueryFloatAttribute(v2 ? "cairn_pY" : "pY", &py);
        tx->QueryFloatAttribute("width", &width);
        tx->QueryFloatAttribute("height", &height);
        // Both values are divisors for the pivot below, so a texture without a width or height
        // cannot be used.
        if (width == 0 || height == 0) {
            cairn::log("Armature data %s: texture \"%s\" has no size", ctx->filename.c_str(), xmlAttr(tx, "name"));
            continue;
        }
        auto* tex = new TextureData();
        tex->init();
        tex->name = xmlAttr(tx, "name");
        // Pixels become fractions of the size, and the Y pivot is turned over to count from the
        // other edge. For a 100 by 120 texture, pX 25 gives 0.25 and pY 30 gives (120 - 30) / 120
        // = 0.75.
        tex->pivotX = px / width;
        tex->pivotY = (height - py) / height;
        for (auto* cx = tx->FirstChildElement("con"); cx; cx = cx->NextSiblingElement("con")) {
            auto* contour = new ContourData();
            contour->init();
            for (auto* vx = cx->FirstChildElement("con_vt"); vx; vx = vx->NextSiblingElement("con_vt")) {
                float x = 0, y = 0;
                vx->QueryFloatAttribute("x", &x);
                vx->QueryFloatAttribute("y", &y);
                // The y sign is flipped as for bone and frame positions. Points keep the file's
                // order here, unlike in the two keyed forms, which store them last first.
                contour->addVertex(cairn::Vec2(x, -y));
            }
            tex->addContourData(contour);
            contour->release();
        }
        ctx->textures.push_back(tex);
    }
}

// ---- compact binary tree ------------------------------------------------

// A view of the loader's tree that never walks past a node's members:
// array items of a simple type have no children, and member lookups by
// position give null past the end.
struct CsbView {
    CompactLoader* loader;

    // Such an entry has a value but no object behind it, so count() reports 0 for it and nothing
    // tries to reach its children.
    bool isItem(const stExpCompactNode* n) const { return n->objectIndex < 0 && n->attributeIndex >= 0; }
    int type(const stExpCompactNode* n) const { return n->getType(loader); }
    const char* name(const stExpCompactNode* n) const { return n->getName(loader); }
    const char* value(stExpCompactNode* n) const { return n->getValue(loader); }
    int count(const stExpCompactNode* n) const { return isItem(n) ? 0 : n->getChildCount(); }
    // Gives null for an index outside the node's children. member() and elements() also accept
    // null, so a reader can chain them, as in elements(member(obj, 2)), and simply find nothing.
    stExpCompactNode* child(const stExpCompactNode* n, int i) const {
        return i >= 0 && i < count(n) ? &n->getChildren(loader)[i] : nullptr;
    }
    // The object a node stands for: an object node itself, or what an
    // object-valued member gives. Writers give such a member in two forms:
    // its own children are the object's members (as the scene reader takes
    // them), or it holds one unnamed object node that has them.
    stExpCompactNode* object(stExpCompactNode* n) const {
        // Type 3 is treated as an object and type 4, in elements(), as an array.
        if (!n || type(n) != 3) return nullptr;
        if (n->attributeIndex < 0) return n;
        stExpCompactNode* inner = child(n, 0);
        // The single child must itself be unnamed to be taken as a wrapper. An object with just
        // one named, object-valued member has a child with an attribute index, so it is not
        // unwrapped by mistake.
        if (count(n) == 1 && inner && type(inner) == 3 && inner->attributeIndex < 0) return inner;
        return n;
    }
    int members(stExpCompactNode* n) const {
        stExpCompactNode* o = object(n);
        return o ? count(o) : 0;
    }
    stExpCompactNode* member(stExpCompactNode* n, int i) const {
        stExpCompactNode* o = object(n);
        return o ? child(o, i) : nullptr;
    }
    // Elements of an array-valued member (none for anything else).
    int elements(const stExpCompactNode* n) const { return n && type(n) == 4 ? count(n) : 0; }

    float toFloat(stExpCompactNode* n) const { return float(cairn::utils::atof(value(n))); }
    int toInt(stExpCompactNode* n) const { return cairn::utils::atoi(value(n)); }
    // Values are kept as text, and "1" is the one text that counts as true.
    bool toBool(stExpCompactNode* n) const { return std::strcmp(value(n), "1") == 0; }
};

// ---- keyed records: JSON and the compact binary tree --------------------
//
// The two forms carry the same records under the same keys, so one decoding
// below serves both; a form only says how it gives a value. `read` answers
// whether it wrote the field: JSON always does, writing the default when
// the key is absent or of another type; the binary tree writes only keys it
// holds (a key given twice counts once, the last) and keeps the records'
// own start values otherwise.

namespace datareaderhelper {

using DataReadContext = DataReaderHelper::DataReadContext;

// Adaptor over one JSON value. It and its List keep references, not copies, so both must stay
// within the lifetime of the parsed document.
struct JsonRecord {
    using SkinHandle = const rapidjson::Value*;
    const rapidjson::Value& v;

    // An array-valued member.
    struct List {
        const rapidjson::Value& root;
        const char* key;
        int size() const { return j()->getArrayCount(root, key); }
        JsonRecord record(int i) const { return {j()->getSubValueAt(root, key, i)}; }
        float number(int i) const { return j()->getFloatValueAt(root, key, i); }
    };

    static const JsonDictHelper* j() { return JsonDictHelper::getInstance(); }
    bool read(const char* key, float* out, float def) const {
        *out = j()->getFloatValue(v, key, def);
        return true;
    }
    bool read(const char* key, int* out, int def) const {
        *out = j()->getIntValue(v, key, def);
        return true;
    }
    bool read(const char* key, bool* out, bool def) const {
        *out = j()->getBoolValue(v, key, def);
        return true;
    }
    // Unlike the numeric overloads, this one leaves the output alone and answers false when there
    // is no string, so a record's own start value survives.
    bool read(const char* key, std::string* out) const {
        const char* text = j()->getStringValue(v, key);
        if (text) *out = text;
        return text != nullptr;
    }
    List list(const char* key) const { return {v, key}; }
    List numbers(const char* key) const { return list(key); }

    // Below 1.1 the colour is element 0 of the node's own value when that is
    // an array, which a node object never is.
    void readColour(BaseData* node, bool newColour) const {
        const rapidjson::Value* colour = nullptr;
        if (newColour) {
            if (j()->hasMember(v, "color")) colour = &j()->getSubValue(v, "color");
        } else if (v.IsArray() && !v.Empty()) {
            colour = &v[0];
        }
        if (!colour) return;
        // Channels are found by key, and a missing one counts as full, 255.
        node->a = j()->getIntValue(*colour, "a", 255);
        node->r = j()->getIntValue(*colour, "r", 255);
        node->g = j()->getIntValue(*colour, "g", 255);
        node->b = j()->getIntValue(*colour, "b", 255);
        node->useColor = true;
    }
    bool readDisplayType(int* type, DataReadContext*) const {
        *type = j()->getIntValue(v, "displayType", DISPLAY_SPRITE);
        return true;
    }
    void readDisplayName(std::string* name) const { read("name", name); }
    // Element 0 of "skin_data" when the key and the element are not null.
    bool skin(const rapidjson::Value** out) const {
        // A false answer makes readDisplay leave the sprite's skin at its start values instead of
        // writing the JSON defaults over them.
        if (!j()->hasMember(v, "skin_data")) return false;
        const rapidjson::Value& skin = j()->getArrayElement(v, "skin_data", 0);
        *out = &skin;
        return !skin.IsNull();
    }
    JsonRecord skinRecord(const rapidjson::Value* value) const { return {*value}; }
    // A movement without "dr" keeps scale 1, whatever its "sc".
    void readMovementScale(float* scale) const {
        *scale = j()->hasMember(v, "dr") ? j()->getFloatValue(v, "sc", 1.0f) : 1.0f;
    }
    // The contour's "vertex" points, last first.
    void readContour(ContourData* contour, DataReadContext*) const {
        for (int k = j()->getArrayCount(v, "vertex") - 1; k >= 0; --k) {
            const rapidjson::Value& pv = j()->getSubValueAt(v, "vertex", k);
            contour->addVertex(cairn::Vec2(j()->getFloatValue(pv, "x"), j()->getFloatValue(pv, "y")));
        }
    }
};

// Adaptor over one node of the binary tree. The node may be null: members() then gives 0, so each
// read finds nothing and the record keeps its start values.
struct CsbRecord {
    using SkinHandle = stExpCompactNode*;
    const CsbView& t;
    stExpCompactNode* obj;

    // The elements of every member under one key, in file order: a record
    // that holds a list key twice keeps the elements of both.
    struct List {
        const CsbView& t;
        std::vector<stExpCompactNode*> copies;
        int size() const {
            int n = 0;
            for (stExpCompactNode* c : copies) n += t.elements(c);
            return n;
        }
        // Finds the copy that holds the index by taking off the size of each one passed. With
        // copies of 2 and 3 elements, index 3 becomes 1 in the second copy.
        stExpCompactNode* at(int i) const {
            for (stExpCompactNode* c : copies) {
                const int n = t.elements(c);
                if (i < n) return t.child(c, i);
                i -= n;
            }
            return nullptr;
        }
        CsbRecord record(int i) const { return {t, at(i)}; }
        float number(int i) const { return t.toFloat(at(i)); }
    };

    stExpCompactNode* find(const char* key) const {
        stExpCompactNode* found = nullptr;
        for (int i = 0; i < t.members(obj); ++i) {
            stExpCompactNode* m = t.member(obj, i);
            // The search goes on after a hit, so a later member under the same key replaces an
            // earlier one.
            if (!std::strcmp(t.name(m), key)) found = m;
        }
        return found;
    }
    bool read(const char* key, float* out, float) const {
        stExpCompactNode* m = find(key);
        if (m) *out = t.toFloat(m);
        return m != nullptr;
    }
    bool read(const char* key, int* out, int) const {
        stExpCompactNode* m = find(key);
        if (m) *out = t.toInt(m);
        return m != nullptr;
    }
    bool read(const char* key, bool* out, bool) const {
        stExpCompactNode* m = find(key);
        if (m) *out = t.toBool(m);
        return m != nullptr;
    }
    bool read(const char* key, std::string* out) const {
        stExpCompactNode* m = find(key);
        if (m) *out = t.value(m);
        return m != nullptr;
    }
    List list(const char* key) const {
        List l{t, {}};
        for (int i = 0; i < t.members(obj); ++i) {
            stExpCompactNode* m = t.member(obj, i);
            if (!std::strcmp(t.name(m), key)) l.copies.push_back(m);
        }
        return l;
    }
    // A number list is replaced by each later copy that holds any.
    List numbers(const char* key) const {
        List l{t, {}};
        for (int i = 0; i < t.members(obj); ++i) {
            stExpCompactNode* m = t.member(obj, i);
            // A later copy replaces the earlier one instead of adding to it, and an empty copy
            // does not wipe out numbers already found.
            if (!std::strcmp(t.name(m), key) && t.elements(m) > 0) l.copies.assign(1, m);
        }
        return l;
    }

    // From 1.1 on the "color" member; before, member 0 when it has members.
    void readColour(BaseData* node, bool newColour) const {
        stExpCompactNode* colour = newColour ? find("color") : t.member(obj, 0);
        if (!colour || (!newColour && t.count(colour) == 0)) return;
        // Marked before the member count is checked, so a colour without exactly four members
        // still turns useColor on while the channels keep their start values.
        node->useColor = true;
        if (t.members(colour) != 4) return;
        // Channels are taken by position, in the order a, r, g, b; their keys are not looked at.
        node->a = t.toInt(t.member(colour, 0));
        node->r = t.toInt(t.member(colour, 1));
        node->g = t.toInt(t.member(colour, 2));
        node->b = t.toInt(t.member(colour, 3));
    }
    // Displays are read by position: member 0 the name, 1 the type, 2 the
    // skin array.
    bool readDisplayType(int* type, DataReadContext* ctx) const {
        stExpCompactNode* typeMember = t.member(obj, 1);
        // The other display members are found by position alone, so this check of the key confirms
        // that the layout is the expected one. On a mismatch readDisplay returns null and readBone
        // leaves the display out.
        if (!typeMember || std::strcmp(t.name(typeMember), "displayType") != 0) {
            cairn::log("Armature data %s: display without a displayType member dropped", ctx->filename.c_str());
            return false;
        }
        *type = t.toInt(typeMember);
        return true;
    }
    void readDisplayName(std::string* name) const {
        // Takes the first member's value whatever its key is.
        if (stExpCompactNode* first = t.member(obj, 0)) *name = t.value(first);
    }
    bool skin(stExpCompactNode** out) const {
        stExpCompactNode* skin = t.member(obj, 2);
        *out = t.elements(skin) > 0 ? t.child(skin, 0) : nullptr;
        return true;
    }
    CsbRecord skinRecord(stExpCompactNode* node) const { return {t, node}; }
    void readMovementScale(float* scale) const { read("sc", scale, 1.0f); }
    // The first "vertex" member's points, last first; each point is a pair
    // of values by position.
    void readContour(ContourData* contour, DataReadContext* ctx) const {
        for (int k = 0; k < t.members(obj); ++k) {
            stExpCompactNode* vertices = t.member(obj, k);
            // Unrelated members are passed over, and the break below ends the search after the
            // first "vertex" member, so a second one adds nothing.
            if (std::strcmp(t.name(vertices), "vertex") != 0) continue;
            for (int p = t.elements(vertices) - 1; p >= 0; --p) {
                stExpCompactNode* pv = t.child(vertices, p);
                if (t.members(pv) < 2) {
                    cairn::log("Armature data %s: contour point without two values skipped", ctx->filename.c_str());
                    continue;
                }
                contour->addVertex(cairn::Vec2(t.toFloat(t.member(pv, 0)), t.toFloat(t.member(pv, 1))));
            }
            break;
        }
    }
};

// Fills the fields that bones and frames have in common. The context's content scale and data
// version must already be set, which the root readers do before they decode the records that
// depend on them.
template <class R>
void readNodeTransform(const R& r, BaseData* node, DataReadContext* ctx) {
    // Scaled only when the field was written, so a start value is not multiplied. An x of 100 with
    // a content scale of 0.5 is stored as 50. Skew and scale factors do not depend on the size of
    // the art and are taken as read.
    if (r.read("x", &node->x, 0.0f)) node->x *= ctx->contentScale;
    if (r.read("y", &node->y, 0.0f)) node->y *= ctx->contentScale;
    r.read("z", &node->zOrder, 0);
    r.read("kX", &node->skewX, 0.0f);
    r.read("kY", &node->skewY, 0.0f);
    r.read("cX", &node->scaleX, 1.0f);
    r.read("cY", &node->scaleY, 1.0f);
    r.readColour(node, ctx->currentDataVersion >= kDataReaderVersion11);
}

// Builds the display class that suits the record's type and returns it with the reference from
// new, or null when the record has no usable type. readBone has to allow for that null.
template <class R>
DisplayData* readDisplay(const R& r, DataReadContext* ctx) {
    int type = DISPLAY_SPRITE;
    if (!r.readDisplayType(&type, ctx)) return nullptr;
    DisplayData* display;
    switch (type) {
        case DISPLAY_SPRITE: {
            auto* sprite = new SpriteDisplayData();
            r.readDisplayName(&sprite->displayName);
            // Starts as null for either handle type: a pointer to a JSON value or a tree node.
            typename R::SkinHandle skinValue = nullptr;
            if (r.skin(&skinValue)) {
                const R skin = r.skinRecord(skinValue);
                BaseData& d = sprite->skinData;
                if (skin.read("x", &d.x, 0.0f)) d.x *= ctx->contentScale;
                if (skin.read("y", &d.y, 0.0f)) d.y *= ctx->contentScale;
                skin.read("cX", &d.scaleX, 1.0f);
                skin.read("cY", &d.scaleY, 1.0f);
                // The JSON form's skew defaults to 1, not 0.
                skin.read("kX", &d.skewX, 1.0f);
                skin.read("kY", &d.skewY, 1.0f);
            }
            display = sprite;
            break;
        }
        // A nested armature is referred to by name alone; no skin is read for it.
        case DISPLAY_ARMATURE:
            display = new ArmatureDisplayData();
            r.readDisplayName(&display->displayName);
            break;
        case DISPLAY_PARTICLE: {
            display = new ParticleDisplayData();
            std::string plist;
            // The path is made relative to the armature file's folder: "smoke.plist" beside
            // "fx/hero.json" becomes "fx/smoke.plist". Without the key the name is left as
            // constructed.
            if (r.read("plist", &plist)) display->displayName = ctx->baseFilePath + plist;
            break;
        }
        // An unknown type still gives a display, so the positions of the displays after it do not
        // shift and frames' displayIndex values keep pointing at the right one.
        default:
            display = new SpriteDisplayData();
            break;
    }
    // Set last and for every case, so an unknown type keeps its number from the file although the
    // object is a plain sprite display.
    display->displayType = type;
    return display;
}

// Reads a bone with its displays in file order. Parents are stored by name and are not resolved
// here, so bones may come in any order.
template <class R>
BoneData* readBone(const R& r, DataReadContext* ctx) {
    auto* bone = new BoneData();
    bone->init();
    readNodeTransform(r, bone, ctx);
    r.read("name", &bone->name);
    r.read("parent", &bone->parentName);
    const auto displays = r.list("display_data");
    for (int d = 0; d < displays.size(); ++d) {
        DisplayData* display = readDisplay(displays.record(d), ctx);
        if (!display) continue;
        bone->addDisplayData(display);
        display->release();
    }
    return bone;
}

// Reads one frame for both keyed forms. Which key places it in time depends on the data version,
// and readMovementBone finishes the job for old data.
template <class R>
FrameData* readFrame(const R& r, DataReadContext* ctx) {
    auto* frame = new FrameData();
    readNodeTransform(r, frame, ctx);
    r.read("twE", &frame->tweenEasing, 0);
    r.read("dI", &frame->displayIndex, 0);
    // The factors are unsigned while read() works on int, hence the locals. The pair is written
    // back only for a key that was read, so the binary form can change one factor and keep the
    // other.
    int src = int(frame->blendFunc.src), dst = int(frame->blendFunc.dst);
    if (r.read("bd_src", &src, 1)) frame->blendFunc.src = unsigned(src);
    if (r.read("bd_dst", &dst, 771)) frame->blendFunc.dst = unsigned(dst);
    r.read("tweenFrame", &frame->tweenFrame, true);
    r.read("evt", &frame->eventName);
    // Old data gives a duration, from which the caller works out frameIndex; newer data gives the
    // index itself. Just one of the two keys is read for any frame.
    if (ctx->currentDataVersion < kDataReaderVersion03)
        r.read("dr", &frame->duration, 1);
    else
        r.read("fi", &frame->frameIndex, 0);
    const auto params = r.numbers("twEP");
    const int count = params.size();
    // With no parameters the frame keeps what it was built with. Otherwise the old array is freed
    // first, and the count is stored along with the new one because a bare pointer does not carry
    // its length.
    if (count > 0) {
        delete[] frame->easingParams;
        frame->easingParams = new float[size_t(count)];
        frame->easingParamCount = count;
        for (int k = 0; k < count; ++k) frame->easingParams[k] = params.number(k);
    }
    return frame;
}

// Reads a track for both keyed forms and brings old data to the newer layout, in which each frame
// has its own start index.
template <class R>
MovementBoneData* readMovementBone(const R& r, DataReadContext* ctx) {
    auto* track = new MovementBoneData();
    track->init();
    r.read("dl", &track->delay, 0.0f);
    r.read("name", &track->name);
    const bool old = ctx->currentDataVersion < kDataReaderVersion03;
    const auto frames = r.list("frame_data");
    for (int f = 0; f < frames.size(); ++f) {
        FrameData* frame = readFrame(frames.record(f), ctx);
        // The index is taken before the duration is added, so each frame starts where the one
        // before it ended: durations 5 and 10 give indices 0 and 5 and a track duration of 15.
        if (old) {
            frame->frameIndex = dataReaderTruncate(track->duration);
            track->duration += float(frame->duration);
        }
        track->addFrameData(frame);
        frame->release();
    }
    // The two conditions nest: data below 0.3 is unwrapped and closed, data from 0.3 up to but not
    // including 1.0 is only unwrapped, and later data gets neither step.
    if (ctx->currentDataVersion < kDataReaderVersion10) dataReaderUnwrap(track->frameList);
    if (old && track->frameList.size() > 0) dataReaderCloseTrack(track, ctx->filename);
    return track;
}

// Collects a movement and its tracks. Unlike the XML reader it does not check track names against
// an armature or against each other.
template <class R>
MovementData* readMovement(const R& r, DataReadContext* ctx) {
    auto* mov = new MovementData();
    r.read("lp", &mov->loop, true);
    r.read("drTW", &mov->durationTween, 0);
    r.read("to", &mov->durationTo, 0);
    r.read("dr", &mov->duration, 0);
    r.readMovementScale(&mov->scale);
    r.read("twE", &mov->tweenEasing, 0);
    r.read("name", &mov->name);
    const auto tracks = r.list("mov_bone_data");
    for (int b = 0; b < tracks.size(); ++b) {
        MovementBoneData* track = readMovementBone(tracks.record(b), ctx);
        mov->addMovementBoneData(track);
        track->release();
    }
    return mov;
}

// Returns the animation with the reference from new, which the root readers pass on to the context
// without a release.
template <class R>
AnimationData* readAnimation(const R& r, DataReadContext* ctx) {
    auto* anim = new AnimationData();
    r.read("name", &anim->name);
    const auto movements = r.list("mov_data");
    for (int m = 0; m < movements.size(); ++m) {
        MovementData* mov = readMovement(movements.record(m), ctx);
        anim->addMovement(mov);
        mov->release();
    }
    return anim;
}

// The pivot is stored as it stands in the record, with no division by the size, unlike in the XML
// form.
template <class R>
TextureData* readTexture(const R& r, DataReadContext* ctx) {
    auto* tex = new TextureData();
    tex->init();
    r.read("name", &tex->name);
    r.read("width", &tex->width, 0.0f);
    r.read("height", &tex->height, 0.0f);
    r.read("pX", &tex->pivotX, 0.0f);
    r.read("pY", &tex->pivotY, 0.0f);
    const auto contours = r.list("contour_data");
    for (int c = 0; c < contours.size(); ++c) {
        auto* contour = new ContourData();
        contour->init();
        contours.record(c).readContour(contour, ctx);
        tex->addContourData(contour);
        contour->release();
    }
    return tex;
}

}  // namespace datareaderhelper

// ---- JSON ---------------------------------------------------------------

void jsonReadDocument(const rapidjson::Value& root, DataReaderHelper::DataReadContext* ctx) {
    using datareaderhelper::JsonRecord;
    const JsonDictHelper* j = JsonDictHelper::getInstance();
    // Read before any record, because readNodeTransform and readDisplay multiply positions by it.
    ctx->contentScale = j->getFloatValue(root, "content_scale", 1.0f);

    const int armatureCount = j->getArrayCount(root, "armature_data");
    for (int i = 0; i < armatureCount; ++i) {
        const rapidjson::Value& av = j->getSubValueAt(root, "armature_data", i);
        auto* armature = new ArmatureData();
        armature->init();
        if (const char* name = j->getStringValue(av, "name")) armature->name = name;
        // An armature without a version counts as 0.1, below all the thresholds. Its colour is
        // then looked for in the old place, and animations read under it take the duration layout
        // and get unwrapped.
        armature->dataVersion = j->getFloatValue(av, "version", 0.1f);
        // Stays set after the loop, so the animations below are decoded with the version of the
        // last armature in the file.
        ctx->currentDataVersion = armature->dataVersion;
        const int boneCount = j->getArrayCount(av, "bone_data");
        for (int b = 0; b < boneCount; ++b) {
            BoneData* bone = datareaderhelper::readBone(JsonRecord{j->getSubValueAt(av, "bone_data", b)}, ctx);
            armature->addBoneData(bone);
            bone->release();
        }
        ctx->armatures.push_back(armature);
    }
    const int animationCount = j->getArrayCount(root, "animation_data");
    for (int i = 0; i < animationCount; ++i)
        ctx->animations.push_back(
            datareaderhelper::readAnimation(JsonRecord{j->getSubValueAt(root, "animation_data", i)}, ctx));
    const int textureCount = j->getArrayCount(root, "texture_data");
    for (int i = 0; i < textureCount; ++i)
        ctx->textures.push_back(
            datareaderhelper::readTexture(JsonRecord{j->getSubValueAt(root, "texture_data", i)}, ctx));

    const int sheetCount = j->getArrayCount(root, "config_file_path");
    for (int i = 0; i < sheetCount; ++i) {
        const char* path = j->getStringValueAt(root, "config_file_path", i);
        // The first entry that gives no string ends the list; later entries are not looked at.
        if (!path) break;
        ctx->pendingAtlasPaths.push_back(DisplayData::changeDisplayToTexture(path));
    }
}

// ---- compact binary tree ------------------------------------------------

ArmatureData* csbReadArmature(const CsbView& t, stExpCompactNode* obj, DataReaderHelper::DataReadContext* ctx) {
    // Members are taken by position: 1 is the version, 2 the name and 3 the bone array. Fewer than
    // four would leave the calls below with null nodes.
    if (t.members(obj) < 4) {
        cairn::log("Armature data %s: armature with %d members skipped", ctx->filename.c_str(), t.members(obj));
        return nullptr;
    }
    auto* armature = new ArmatureData();
    armature->init();
    armature->dataVersion = t.toFloat(t.member(obj, 1));
    ctx->currentDataVersion = armature->dataVersion;
    armature->name = t.value(t.member(obj, 2));
    stExpCompactNode* bones = t.member(obj, 3);
    for (int b = 0; b < t.elements(bones); ++b) {
        stExpCompactNode* bv = t.child(bones, b);
        // An entry that is not an object is dropped, so no empty bone gets into the armature.
        if (!t.object(bv)) continue;
        BoneData* bone = datareaderhelper::readBone(datareaderhelper::CsbRecord{t, bv}, ctx);
        armature->addBoneData(bone);
        bone->release();
    }
    return armature;
}

}  // namespace

// ---- reading context ----------------------------------------------------

DataReaderHelper::DataReadContext::~DataReadContext() { clearRecords(); }

// Searches from the back, so when a file holds two armatures of one name, the later one is used.
ArmatureData* DataReaderHelper::DataReadContext::findArmature(const std::string& name) const {
    for (auto it = armatures.rbegin(); it != armatures.rend(); ++it)
        if ((*it)->name == name) return *it;
    return nullptr;
}

// Releases the context's references and empties the lists. That makes it fit to run twice: once
// from handOverRecords and again from the destructor, which then finds nothing to release.
void DataReaderHelper::DataReadContext::clearRecords() {
    for (auto* r : armatures) r->release();
    for (auto* r : animations) r->release();
    for (auto* r : textures) r->release();
    armatures.clear();
    animations.clear();
    textures.clear();
}

// ---- readers ------------------------------------------------------------

void DataReaderHelper::readXmlData(const std::string& content, DataReadContext* ctx) {
    if (!ctx) return;
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    // On a parse error the context stays without records, so the hand-over that follows adds
    // nothing to the manager. The length is passed along, so parsing does not depend on a
    // terminator.
    if (doc.Parse(content.data(), content.size()) != tinyxml2::XML_SUCCESS) {
        cairn::log("Armature data %s: XML does not parse (%s)", ctx->filename.c_str(), doc.ErrorStr());
        return;
    }
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (!root) {
        cairn::log("Armature data %s: XML document has no root element", ctx->filename.c_str());
        return;
    }
    // Must come before the three readers, since they choose attribute names by this version. The
    // animations in turn need the armatures that the first reader leaves in the context.
    root->QueryFloatAttribute("version", &ctx->xmlVersion);
    xmlReadArmatures(root, ctx);
    xmlReadAnimations(root, ctx);
    xmlReadTextures(root, ctx);
}

void DataReaderHelper::readJsonData(const std::string& content, DataReadContext* ctx) {
    if (!ctx) return;
    // Steps over a UTF-8 byte order mark (EF BB BF) so that the parser starts at the first
    // character of the JSON text. Content shorter than three bytes cannot hold the mark, and the
    // size test keeps the indexing in range.
    size_t skip = 0;
    if (content.size() > 2 && static_cast<unsigned char>(content[0]) == 0xEF &&
        static_cast<unsigned char>(content[1]) == 0xBB && static_cast<unsigned char>(content[2]) == 0xBF)
        skip = 3;
    cairn::JsonDocument doc;
    const std::string what = "Armature data " + ctx->filename;
    if (!cairn::parseJson(doc, content.data() + skip, content.size() - skip, what.c_str())) return;
    jsonReadDocument(doc, ctx);
}

void DataReaderHelper::readBinaryData(const std::string& content, DataReadContext* ctx) {
    if (!ctx) return;
    // The nodes belong to this local loader, so no node pointer may outlive the call. The readers
    // copy names and values into the records' own strings and numbers.
    CompactLoader loader;
    if (content.empty() || !loader.parseBuffer(content.data(), content.size())) {
        cairn::log("Armature data %s: not a readable binary tree", ctx->filename.c_str());
        return;
    }
    CsbView t{&loader};
    stExpCompactNode* root = loader.getRootNode();
    if (!root || t.type(root) != 3) {
        cairn::log("Armature data %s: binary root is not an object", ctx->filename.c_str());
        return;
    }
    // Used when the root has no "content_scale" member.
    ctx->contentScale = 1.0f;
    stExpCompactNode* sheets = nullptr;
    // Members are handled in file order, so the scale and the armatures' versions apply to the
    // records that come after them in the tree.
    for (int i = 0; i < t.members(root); ++i) {
        stExpCompactNode* m = t.member(root, i);
        const char* key = t.name(m);
        if (!std::strcmp(key, "content_scale")) {
            ctx->contentScale = t.toFloat(m);
        } else if (!std::strcmp(key, "armature_data")) {
            for (int k = 0; k < t.elements(m); ++k)
                if (ArmatureData* a = csbReadArmature(t, t.child(m, k), ctx)) ctx->armatures.push_back(a);
        } else if (!std::strcmp(key, "animation_data")) {
            for (int k = 0; k < t.elements(m); ++k)
                ctx->animations.push_back(
                    datareaderhelper::readAnimation(datareaderhelper::CsbRecord{t, t.child(m, k)}, ctx));
        } else if (!std::strcmp(key, "texture_data")) {
            for (int k = 0; k < t.elements(m); ++k)
                ctx->textures.push_back(
                    datareaderhelper::readTexture(datareaderhelper::CsbRecord{t, t.child(m, k)}, ctx));
        } else if (!std::strcmp(key, "config_file_path")) {
            // Only remembered here and read after the loop, so a key given twice counts once, with
            // its last copy. When there is none, elements(null) gives 0 and the loop below does
            // not run.
            sheets = m;
        }
    }
    for (int k = 0; k < t.elements(sheets); ++k)
        ctx->pendingAtlasPaths.push_back(DisplayData::changeDisplayToTexture(t.value(t.child(sheets, k))));
}

// Runs on the caller's thread for addDataFromFile and on the loader thread for asynchronous
// requests. The readers below it should therefore keep their results in the context they are given
// and leave the manager alone.
void DataReaderHelper::readContent(FileKind kind, const std::string& content, DataReadContext* ctx) {
    switch (kind) {
        case FileKind::Xml:
            readXmlData(content, ctx);
            break;
        case FileKind::Json:
            readJsonData(content, ctx);
            break;
        case FileKind::Binary:
            readBinaryData(content, ctx);
            break;
    }
}

// Passes the records to the manager under the file's name and then drops the context's references.
// The pending atlas paths are kept, because both callers go through them afterwards.
void DataReaderHelper::handOverRecords(DataReadContext* ctx) {
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    for (auto* r : ctx->armatures) manager->addArmatureData(r->name, r, ctx->filename);
    for (auto* r : ctx->animations) manager->addAnimationData(r->name, r, ctx->filename);
    for (auto* r : ctx->textures) manager->addTextureData(r->name, r, ctx->filename);
    ctx->clearRecords();
}

// ---- loading ------------------------------------------------------------

DataReaderHelper* DataReaderHelper::getInstance() {
    // Created on first use with one reference, which destroyInstance gives up.
    if (!s_dataReaderHelper) s_dataReaderHelper = new DataReaderHelper();
    return s_dataReaderHelper;
}

void DataReaderHelper::destroyInstance() {
    // The list of loaded files is not part of the instance, so it has to be emptied separately;
    // otherwise a new instance would refuse files that the old one had loaded.
    s_loadedFiles.clear();
    if (s_dataReaderHelper) s_dataReaderHelper->release();
    s_dataReaderHelper = nullptr;
}

// Stops the loader before it touches the queues. The thread leaves its loop only once the request
// queue is empty, so the requests still waiting are parsed first and end up in _loadedQueue, where
// the loop below frees them.
DataReaderHelper::~DataReaderHelper() {
    if (_threadStarted) {
        {
            // The flag is changed under the mutex that the waiting thread holds while it tests its
            // condition. Without it the change could fall between the test and the wait, the
            // wake-up would be lost and join() would hang.
            std::lock_guard<std::mutex> lock(_requestQueueMutex);
            _quitRequested = true;
        }
        _wakeCondition.notify_one();
        _loadingThread.join();
    }
    // The callback is scheduled exactly while loads are pending, so with none pending there is
    // nothing to take off.
    if (_pendingCount > 0)
        if (auto* director = cairn::Director::getInstance())
            director->getScheduler()->unschedule(CC_SCHEDULE_SELECTOR(DataReaderHelper::completeAsyncLoad), this);
    // No lock is needed after the join, as the loader can no longer add to the queue. The targets
    // are released without being called; this matches the retain in addDataFromFileAsync.
    for (auto* ctx : _loadedQueue) {
        if (ctx->request && ctx->request->target) ctx->request->target->release();
        delete ctx->request;
        delete ctx;
    }
    _loadedQueue.clear();
    if (s_dataReaderHelper == this) s_dataReaderHelper = nullptr;
}

const std::vector<std::string>& DataReaderHelper::loadedFiles() { return s_loadedFiles; }

// Forgets the path so that the file can be loaded again. Records already with the manager are not
// touched, and an unknown path is ignored.
void DataReaderHelper::removeLoadedFile(const std::string& filePath) {
    auto it = std::find(s_loadedFiles.begin(), s_loadedFiles.end(), filePath);
    if (it != s_loadedFiles.end()) s_loadedFiles.erase(it);
}

std::string DataReaderHelper::loadFileContent(const std::string& fullPath, bool binary) {
    auto* files = cairn::FileUtils::getInstance();
    if (!binary) return files->getStringFromFile(fullPath);
    cairn::Data data = files->getDataFromFile(fullPath);
    if (data.isNull()) return std::string();
    // Built with an explicit size, because binary data may hold zero bytes that would end a C
    // string early.
    return std::string(reinterpret_cast<const char*>(data.getBytes()), size_t(data.getSize()));
}

void DataReaderHelper::addDataFromFile(const std::string& filePath) {
    if (std::find(s_loadedFiles.begin(), s_loadedFiles.end(), filePath) != s_loadedFiles.end()) return;
    s_loadedFiles.push_back(filePath);
    auto* files = cairn::FileUtils::getInstance();
    bool known = false;
    const FileKind kind = dataReaderKindOf(files->getFileExtension(filePath), &known);
    // Leaves after the path was listed, so a file of an unknown kind is looked at once and then
    // ignored.
    if (!known) return;
    std::string content;
    {
        // Held for the read alone, not for the parsing. It is the same mutex that the asynchronous
        // path takes around its reads and sprite sheet loads.
        std::lock_guard<std::mutex> lock(_fileReadMutex);
        content = loadFileContent(files->fullPathForFilename(filePath), kind == FileKind::Binary);
    }
    DataReadContext ctx;
    ctx.filename = filePath;
    ctx.baseFilePath = dataReaderBasePath(filePath);
    readContent(kind, content, &ctx);
    // The records go over before any sheet is loaded. From here on the context serves just for its
    // file name, base path and atlas paths.
    handOverRecords(&ctx);

    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    if (!manager->isAutoLoadSpriteFile()) return;
    for (const auto& path : ctx.pendingAtlasPaths) {
        const std::string plist = ctx.baseFilePath + path + ".plist";
        const std::string image = ctx.baseFilePath + path + ".png";
        // These extra tests are made for JSON files only; for other kinds each listed sheet goes
        // straight to the manager.
        if (kind == FileKind::Json) {
            if (!files->isFileExist(plist) || !files->isFileExist(image)) continue;
            // A particle definition shares the suffix of a sprite sheet.
            const cairn::ValueMap dict = files->getValueMapFromFile(plist);
            if (dict.count("particleLifespan")) continue;
        }
        manager->addSpriteFrameFromFile(plist, image, filePath);
    }
}

void DataReaderHelper::addDataFromFileAsync(const std::string& imagePath, const std::string& plistPath,
                                            const std::string& filePath, cairn::Ref* target,
                                            cairn::SEL_SCHEDULE selector) {
    // A listed file is not queued again, but the caller still hears about progress at once. With 4
    // files queued and 1 pending that is 3 / 4 = 0.75; with no batch running it is 1, which also
    // avoids dividing 0 by 0.
    if (std::find(s_loadedFiles.begin(), s_loadedFiles.end(), filePath) != s_loadedFiles.end()) {
        if (target && selector) {
            const float progress =
                _totalCount == 0 && _pendingCount == 0 ? 1.0f : float(_totalCount - _pendingCount) / float(_totalCount);
            (target->*selector)(progress);
        }
        return;
    }
    s_loadedFiles.push_back(filePath);

    if (!_threadStarted) {
        // The getters' singleton is made here, not raced for on the loader.
        JsonDictHelper::getInstance();
        // Set before the thread exists, so the loader cannot see an old value. One thread is
        // started on the first request and serves all later ones.
        _quitRequested = false;
        _loadingThread = std::thread(&DataReaderHelper::loadDataThread, this);
        _threadStarted = true;
    }
    // Tested before the count goes up, so the callback is scheduled once per batch, by its first
    // request. The interval of 0 asks for a call on each scheduler tick.
    if (_pendingCount == 0)
        cairn::Director::getInstance()->getScheduler()->schedule(
            CC_SCHEDULE_SELECTOR(DataReaderHelper::completeAsyncLoad), this, 0, false);
    ++_pendingCount;
    ++_totalCount;
    // The target must live until its callback has run. The reference is given back in
    // completeAsyncLoad, or in the destructor if that never happens.
    if (target) target->retain();

    auto* request = new AsyncLoadRequest();
    request->filename = filePath;
    request->baseFilePath = dataReaderBasePath(filePath);
    request->target = target;
    request->selector = selector;
    // The manager's setting is copied now so that the loader thread can act on it without touching
    // the manager.
    request->autoLoadSpriteFile = ArmatureDataManager::getInstance()->isAutoLoadSpriteFile();
    request->imagePath = imagePath;
    request->plistPath = plistPath;

    auto* files = cairn::FileUtils::getInstance();
    bool known = false;
    request->fileKind = dataReaderKindOf(files->getFileExtension(filePath), &known);
    {
        // The file is read here, on the caller's thread; what the loader saves the caller is the
        // parsing.
        std::lock_guard<std::mutex> lock(_fileReadMutex);
        request->fileContent =
            loadFileContent(files->fullPathForFilename(filePath), request->fileKind == FileKind::Binary);
    }
    {
        std::lock_guard<std::mutex> lock(_requestQueueMutex);
        // From here the loader owns the request, so nothing in this function may use it after the
        // lock is released.
        _requestQueue.push_back(request);
    }
    _wakeCondition.notify_one();
}

void DataReaderHelper::loadDataThread() {
    for (;;) {
        AsyncLoadRequest* request = nullptr;
        {
            // The check and the wait are one step under the queue's mutex, so
            // a request queued between them cannot be missed.
            std::unique_lock<std::mutex> lock(_requestQueueMutex);
            _wakeCondition.wait(lock, [this] { return _quitRequested || !_requestQueue.empty(); });
            // The wait ends either because there is work or because of a quit. An empty queue at
            // this point can only mean a quit; while requests remain they are served first, even
            // after the quit flag is set.
            if (_requestQueue.empty()) break;
            request = _requestQueue.front();
            _requestQueue.pop_front();
        }
        auto* ctx = new DataReadContext();
        ctx->request = request;
        ctx->filename = request->filename;
        ctx->baseFilePath = request->baseFilePath;
        // Parsing runs outside both locks, so the caller can queue more files and collect finished
        // ones meanwhile.
        readContent(request->fileKind, request->fileContent, ctx);
        // With the paths dropped here, completeAsyncLoad has no listed sheets to load and need not
        // look at the setting. A sheet named in the request itself is still loaded.
        if (!request->autoLoadSpriteFile) ctx->pendingAtlasPaths.clear();
        {
            std::lock_guard<std::mutex> lock(_loadedQueueMutex);
            _loadedQueue.push_back(ctx);
        }
    }
}

// Handles at most one finished file per call, which spreads the hand-over and the sheet loading
// over several ticks. When nothing is finished it returns and waits for the next tick.
void DataReaderHelper::completeAsyncLoad(float) {
    DataReadContext* ctx = nullptr;
    {
        std::lock_guard<std::mutex> lock(_loadedQueueMutex);
        if (_loadedQueue.empty()) return;
        ctx = _loadedQueue.front();
        // Once taken off the queue, the context and its request belong to this function and are
        // deleted at its end.
        _loadedQueue.pop_front();
    }
    AsyncLoadRequest* request = ctx->request;
    handOverRecords(ctx);
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    // Both names are needed; if either is empty, no sheet is loaded for the request itself.
    if (!request->imagePath.empty() && !request->plistPath.empty()) {
        std::lock_guard<std::mutex> lock(_fileReadMutex);
        manager->addSpriteFrameFromFile(request->plistPath, request->imagePath, ctx->filename);
    }
    for (const auto& path : ctx->pendingAtlasPaths) {
        std::lock_guard<std::mutex> lock(_fileReadMutex);
        manager->addSpriteFrameFromFile(request->baseFilePath + path + ".plist", request->baseFilePath + path + ".png",
                                        ctx->filename);
    }
    // Lowered before the callback so that the file just finished counts as done. A batch of three
    // reports 1/3, 2/3 and then 1.
    --_pendingCount;
    if (request->target && request->selector)
        (request->target->*request->selector)(float(_totalCount - _pendingCount) / float(_totalCount));
    // Released only after the call, since this may be the last reference to the target.
    if (request->target) request->target->release();
    delete request;
    delete ctx;
    // Checked after the callback, which may itself queue more files. In that case the count is
    // above zero again, and both the total and the schedule carry on. Otherwise the total goes
    // back to 0, so the next batch measures its progress from the start.
    if (_pendingCount == 0) {
        _totalCount = 0;
        cairn::Director::getInstance()->getScheduler()->unschedule(
            CC_SCHEDULE_SELECTOR(DataReaderHelper::completeAsyncLoad), this);
    }
}

}  // namespace studio
