/*
 * Pairs each contour with the latest transformed copy of its points. The detector fills those
 * copies in updateTransform, and callers then read them through const getters. Contours are
 * retained, not copied, so edits to a contour show up at the next active update.
 */
#pragma once
// The contour polygons of a sprite display, carried into the armature's
// parent space whenever the bone moves. Read by the caller; no physics.
#include <vector>

#include "base/Mat4.h"
#include "base/Vec2.h"
#include "base/Vector.h"
#include "editor-support/studio/armature/ArmatureDatas.h"

namespace studio {

class Bone;

class ColliderBody : public cairn::Ref {
public:
    explicit ColliderBody(ContourData* contourData);
    ~ColliderBody() override;
    ContourData* getContourData() const { return _contourData; }
    virtual const std::vector<cairn::Vec2>& getCalculatedVertexList() const { return _calculatedVertexList; }

private:
    // Lets the detector rewrite the vertex list, which other code gets only as const.
    friend class ColliderDetector;
    std::vector<cairn::Vec2> _calculatedVertexList;
    ContourData* _contourData = nullptr;
};

class ColliderDetector : public cairn::Ref {
public:
    static ColliderDetector* create();
    static ColliderDetector* create(Bone* bone);
    ColliderDetector() = default;
    ~ColliderDetector() override = default;
    virtual bool init();
    virtual bool init(Bone* bone);

    void addContourData(ContourData* contourData);
    void addContourDataList(const cairn::Vector<ContourData*>& contourDataList);
    void setActive(bool active) { _active = active; }
    bool getActive() const { return _active; }
    const cairn::Vector<ColliderBody*>& getColliderBodyList() const { return _colliderBodyList; }
    // Nothing while inactive.
    void updateTransform(const cairn::Mat4& t);
    virtual void setBone(Bone* bone) { _bone = bone; }
    virtual Bone* getBone() const { return _bone; }

protected:
    cairn::Vector<ColliderBody*> _colliderBodyList;
    // Stored without a retain, so the detector does not keep the bone alive.
    Bone* _bone = nullptr;
    bool _active = false;
};

}  // namespace studio
