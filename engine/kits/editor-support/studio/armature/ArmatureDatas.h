#pragma once
// The plain records an armature is described by. Readers build them (on the
// loader thread too, so nothing here touches shared engine state), the data
// manager stores them by name and the armature runtime reads them.
#include <string>
#include <vector>

#include "base/Map.h"
#include "base/Ref.h"
#include "base/Types.h"
#include "base/Vec2.h"
#include "base/Vector.h"

namespace studio {

// The transform and colour of one bone state. Angles are radians.
class BaseData : public cairn::Ref {
public:
    static BaseData* create();
    BaseData() = default;
    ~BaseData() override = default;

    virtual void copy(const BaseData* from);
    // Stores what a tween adds to `from` to reach `to`; with `limit` each
    // skew takes the short way round (one correction step only).
    virtual void subtract(BaseData* from, BaseData* to, bool limit);
    virtual void setColor(const cairn::Color4B& color);
    virtual cairn::Color4B getColor();

    float x = 0, y = 0;
    int zOrder = 0;
    float skewX = 0, skewY = 0;
    float scaleX = 1, scaleY = 1;
    float tweenRotate = 0;
    bool useColor = false;
    int a = 255, r = 255, g = 255, b = 255;
};

enum DisplayType { DISPLAY_SPRITE = 0, DISPLAY_ARMATURE, DISPLAY_PARTICLE, DISPLAY_NONE };

class DisplayData : public cairn::Ref {
public:
    static DisplayData* create();
    // The name with everything from its last '.' removed.
    static std::string changeDisplayToTexture(const std::string& displayName);
    DisplayData() = default;
    ~DisplayData() override = default;
    virtual void copy(DisplayData* from);

    int displayType = DISPLAY_NONE;
    std::string displayName;
};

class SpriteDisplayData : public DisplayData {
public:
    static SpriteDisplayData* create();
    SpriteDisplayData() { displayType = DISPLAY_SPRITE; }
    void copy(DisplayData* from) override;

    BaseData skinData;
};

class ArmatureDisplayData : public DisplayData {
public:
    static ArmatureDisplayData* create();
    ArmatureDisplayData() { displayType = DISPLAY_ARMATURE; }
};

class ParticleDisplayData : public DisplayData {
public:
    static ParticleDisplayData* create();
    ParticleDisplayData() { displayType = DISPLAY_PARTICLE; }
};

class BoneData : public BaseData {
public:
    static BoneData* create();
    virtual bool init() { return true; }
    void addDisplayData(DisplayData* displayData);
    // Null past the end: scripts reach this with any index.
    DisplayData* getDisplayData(int index);

    std::string name;
    std::string parentName;
    cairn::Vector<DisplayData*> displayDataList;
};

class ArmatureData : public cairn::Ref {
public:
    static ArmatureData* create();
    virtual bool init() { return true; }
    void addBoneData(BoneData* boneData);
    BoneData* getBoneData(const std::string& boneName);

    std::string name;
    cairn::Map<std::string, BoneData*> boneDatas;
    // Bone names in the order they were first added: armatures build their
    // bones, and draw bones of equal z, in this order.
    std::vector<std::string> boneOrder;
    float dataVersion = 0.1f;
};

class FrameData : public BaseData {
public:
    static FrameData* create();
    FrameData() = default;
    ~FrameData() override;
    FrameData(const FrameData&) = delete;
    FrameData& operator=(const FrameData&) = delete;
    void copy(const BaseData* from) override;

    int frameIndex = 0;
    int duration = 1;
    int tweenEasing = 0;
    int easingParamCount = 0;
    float* easingParams = nullptr;  // owned, easingParamCount values
    bool tweenFrame = true;
    int displayIndex = 0;
    cairn::BlendFunc blendFunc{1, 0x303};
    std::string eventName, movementName, soundName, soundEffectName;
};

class MovementBoneData : public cairn::Ref {
public:
    static MovementBoneData* create();
    virtual bool init() { return true; }
    void addFrameData(FrameData* frameData);
    // Null past the end.
    FrameData* getFrameData(int index);

    float delay = 0;
    float scale = 1;
    float duration = 0;
    std::string name;
    cairn::Vector<FrameData*> frameList;
};

class MovementData : public cairn::Ref {
public:
    static MovementData* create();
    void addMovementBoneData(MovementBoneData* movBoneData);
    MovementBoneData* getMovementBoneData(const std::string& boneName);

    std::string name;
    int duration = 0;
    float scale = 1;
    int durationTo = 0;
    int durationTween = 0;
    bool loop = true;
    int tweenEasing = 0;
    cairn::Map<std::string, MovementBoneData*> boneMovements;
};

class AnimationData : public cairn::Ref {
public:
    static AnimationData* create();
    void addMovement(MovementData* movData);
    MovementData* getMovement(const std::string& movementName);
    ssize_t getMovementCount() const { return movements.size(); }

    std::string name;
    cairn::Map<std::string, MovementData*> movements;
    std::vector<std::string> movementNames;
};

class ContourData : public cairn::Ref {
public:
    static ContourData* create();
    virtual bool init() { return true; }
    virtual void addVertex(const cairn::Vec2& vertex) { vertices.push_back(vertex); }

    std::vector<cairn::Vec2> vertices;
};

class TextureData : public cairn::Ref {
public:
    static TextureData* create();
    virtual bool init() { return true; }
    void addContourData(ContourData* contourData);
    // Null past the end.
    ContourData* getContourData(int index);

    float height = 0, width = 0;
    float pivotX = 0.5f, pivotY = 0.5f;
    std::string name;
    cairn::Vector<ContourData*> contours;
};

}  // namespace studio
