/*
 * Builds, copies, compares and looks up the records that describe an armature. The create
 * functions share one helper and hand out autoreleased objects, so a caller that keeps a record
 * has to retain it or put it in an owner that does. Records nest by name or by index: an armature
 * holds bones and those hold displays, while an animation holds movements, then bone tracks, then
 * frames. Named records are filed under the name they carry when added, so the name has to be set
 * first. For tweening, copy takes over a state and subtract stores the difference between two.
 */
#include "editor-support/studio/armature/ArmatureDatas.h"

#include <cstring>

namespace studio {

namespace {

constexpr double kArmatureDatasPi = 3.14159265358979323846;
constexpr float kArmatureDatasTwoPiF = 6.2831855f;

// The constructor's defaults are all a new record gets: the virtual init() some records have is
// not called here.
template <class T>
T* createArmatureRecord() {
    T* t = new T();
    t->autorelease();
    return t;
}

// One step towards (-pi, pi]; the tween never asks for more than one turn.
float limitArmatureSkew(float v) {
    // Compared as double because the float nearest to pi lies just above it. 5.0 becomes
    // -1.2831855; 3.1415927f goes down to -3.1415927 and the second test brings it back, so both
    // half turns end up positive.
    if (double(v) > kArmatureDatasPi) v -= kArmatureDatasTwoPiF;
    if (double(v) < -kArmatureDatasPi) v += kArmatureDatasTwoPiF;
    return v;
}

}  // namespace

BaseData* BaseData::create() { return createArmatureRecord<BaseData>(); }

void BaseData::copy(const BaseData* from) {
    if (!from) return;
    x = from->x;
    y = from->y;
    zOrder = from->zOrder;
    skewX = from->skewX;
    skewY = from->skewY;
    scaleX = from->scaleX;
    scaleY = from->scaleY;
    tweenRotate = from->tweenRotate;
    useColor = from->useColor;
    a = from->a;
    r = from->r;
    g = from->g;
    b = from->b;
}

// Leaves zOrder and tweenRotate of this record alone. Null on either side changes nothing at all.
void BaseData::subtract(BaseData* from, BaseData* to, bool limit) {
    if (!from || !to) return;
    x = to->x - from->x;
    y = to->y - from->y;
    skewX = to->skewX - from->skewX;
    skewY = to->skewY - from->skewY;
    scaleX = to->scaleX - from->scaleX;
    scaleY = to->scaleY - from->scaleY;
    // The record's own flag counts too: once set it stays set through later calls, until copy
    // overwrites it.
    if (useColor || from->useColor || to->useColor) {
        a = to->a - from->a;
        r = to->r - from->r;
        g = to->g - from->g;
        b = to->b - from->b;
        useColor = true;
    } else {
        // The difference has to be zero, not the default 255, or adding it would shift the colour.
        a = r = g = b = 0;
        useColor = false;
    }
    if (limit) {
        skewX = limitArmatureSkew(skewX);
        skewY = limitArmatureSkew(skewY);
    }
    // Whole turns go on after the limit, which would otherwise take them off again. With
    // tweenRotate 1 and equal skews the result is skewX 6.283 and skewY -6.283; the opposite signs
    // keep it a pure rotation.
    if (to->tweenRotate != 0) {
        const double turn = 2 * kArmatureDatasPi * double(to->tweenRotate);
        skewX = float(double(skewX) + turn);
        skewY = float(double(skewY) - turn);
    }
}

void BaseData::setColor(const cairn::Color4B& color) {
    r = color.r;
    g = color.g;
    b = color.b;
    a = color.a;
}

cairn::Color4B BaseData::getColor() {
    // Keeps the low eight bits of each channel, so values wrap instead of clamping: 256 reads as
    // 0.
    return cairn::Color4B{uint8_t(r & 0xff), uint8_t(g & 0xff), uint8_t(b & 0xff), uint8_t(a & 0xff)};
}

DisplayData* DisplayData::create() { return createArmatureRecord<DisplayData>(); }

std::string DisplayData::changeDisplayToTexture(const std::string& displayName) {
    // "arm.v2.png" gives "arm.v2"; a name without a dot comes back unchanged.
    const size_t dot = displayName.find_last_of('.');
    return dot == std::string::npos ? displayName : displayName.substr(0, dot);
}

void DisplayData::copy(DisplayData* from) {
    if (!from) return;
    displayName = from->displayName;
    displayType = from->displayType;
}

SpriteDisplayData* SpriteDisplayData::create() { return createArmatureRecord<SpriteDisplayData>(); }

void SpriteDisplayData::copy(DisplayData* from) {
    DisplayData::copy(from);
    // The cast gives null for a null source and for other display kinds; skinData then keeps its
    // old values.
    if (auto* sprite = dynamic_cast<SpriteDisplayData*>(from)) skinData.copy(&sprite->skinData);
}

ArmatureDisplayData* ArmatureDisplayData::create() { return createArmatureRecord<ArmatureDisplayData>(); }
ParticleDisplayData* ParticleDisplayData::create() { return createArmatureRecord<ParticleDisplayData>(); }

BoneData* BoneData::create() { return createArmatureRecord<BoneData>(); }

void BoneData::addDisplayData(DisplayData* displayData) {
    if (displayData) displayDataList.pushBack(displayData);
}

DisplayData* BoneData::getDisplayData(int index) {
    return index >= 0 && index < displayDataList.size() ? displayDataList.at(index) : nullptr;
}

ArmatureData* ArmatureData::create() { return createArmatureRecord<ArmatureData>(); }

void ArmatureData::addBoneData(BoneData* boneData) {
    if (!boneData) return;
    // Looked up before the insert, since afterwards the name would always be found and never reach
    // boneOrder. A repeated name keeps its first place.
    if (!boneDatas.at(boneData->name)) boneOrder.push_back(boneData->name);
    boneDatas.insert(boneData->name, boneData);
}

BoneData* ArmatureData::getBoneData(const std::string& boneName) { return boneDatas.at(boneName); }

FrameData* FrameData::create() { return createArmatureRecord<FrameData>(); }

FrameData::~FrameData() { delete[] easingParams; }

// Accepts any BaseData; a source that is no FrameData fills only the base fields. frameIndex and
// the event, movement and sound names are not taken over.
void FrameData::copy(const BaseData* from) {
    BaseData::copy(from);
    const auto* frame = dynamic_cast<const FrameData*>(from);
    // Copying onto itself must stop here, as the array freed below would also be the source.
    if (!frame || frame == this) return;
    displayIndex = frame->displayIndex;
    duration = frame->duration;
    tweenEasing = frame->tweenEasing;
    easingParamCount = frame->easingParamCount;
    blendFunc = frame->blendFunc;
    tweenFrame = frame->tweenFrame;
    delete[] easingParams;
    easingParams = nullptr;
    if (easingParamCount > 0 && frame->easingParams) {
        easingParams = new float[size_t(easingParamCount)];
        std::memcpy(easingParams, frame->easingParams, sizeof(float) * size_t(easingParamCount));
    } else {
        // No source array means a count of 0, so the count never promises values that are not
        // there.
        easingParamCount = 0;
    }
}

MovementBoneData* MovementBoneData::create() { return createArmatureRecord<MovementBoneData>(); }

void MovementBoneData::addFrameData(FrameData* frameData) {
    if (frameData) frameList.pushBack(frameData);
}

FrameData* MovementBoneData::getFrameData(int index) {
    return index >= 0 && index < frameList.size() ? frameList.at(index) : nullptr;
}

MovementData* MovementData::create() { return createArmatureRecord<MovementData>(); }

void MovementData::addMovementBoneData(MovementBoneData* movBoneData) {
    if (movBoneData) boneMovements.insert(movBoneData->name, movBoneData);
}

MovementBoneData* MovementData::getMovementBoneData(const std::string& boneName) { return boneMovements.at(boneName); }

AnimationData* AnimationData::create() { return createArmatureRecord<AnimationData>(); }

void AnimationData::addMovement(MovementData* movData) {
    if (!movData) return;
    movements.insert(movData->name, movData);
    movementNames.push_back(movData->name);
}

MovementData* AnimationData::getMovement(const std::string& movementName) { return movements.at(movementName); }

ContourData* ContourData::create() { return createArmatureRecord<ContourData>(); }

TextureData* TextureData::create() { return createArmatureRecord<TextureData>(); }

void TextureData::addContourData(ContourData* contourData) {
    if (contourData) contours.pushBack(contourData);
}

ContourData* TextureData::getContourData(int index) {
    return index >= 0 && index < contours.size() ? contours.at(index) : nullptr;
}

}  // namespace studio
