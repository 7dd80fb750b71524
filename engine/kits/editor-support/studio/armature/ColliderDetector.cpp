/*
 * Keeps one body per contour and recomputes that body's points from the contour's own vertices on
 * each update. The detector's list holds the bodies, and each body retains its contour. A detector
 * starts inactive, so updateTransform does nothing until setActive(true).
 */
#include "editor-support/studio/armature/ColliderDetector.h"

#include "base/AffineTransform.h"

namespace studio {

ColliderBody::ColliderBody(ContourData* contourData) : _contourData(contourData) {
    CC_SAFE_RETAIN(_contourData);
    if (_contourData) _calculatedVertexList.assign(_contourData->vertices.size(), cairn::Vec2(0, 0));
}

ColliderBody::~ColliderBody() { CC_SAFE_RELEASE(_contourData); }

ColliderDetector* ColliderDetector::create() {
    auto* d = new (std::nothrow) ColliderDetector();
    if (d && d->init()) {
        d->autorelease();
        return d;
    }
    delete d;
    return nullptr;
}

ColliderDetector* ColliderDetector::create(Bone* bone) {
    auto* d = new (std::nothrow) ColliderDetector();
    if (d && d->init(bone)) {
        d->autorelease();
        return d;
    }
    delete d;
    return nullptr;
}

bool ColliderDetector::init() {
    _colliderBodyList.clear();
    return true;
}

bool ColliderDetector::init(Bone* bone) {
    init();
    setBone(bone);
    return true;
}

void ColliderDetector::addContourData(ContourData* contourData) {
    // updateTransform relies on every body having a contour, so null is turned away here.
    if (!contourData) return;
    auto* body = new ColliderBody(contourData);
    _colliderBodyList.pushBack(body);
    // pushBack took its own reference; this drops the one from new.
    body->release();
}

void ColliderDetector::addContourDataList(const cairn::Vector<ContourData*>& contourDataList) {
    for (ContourData* contour : contourDataList) addContourData(contour);
}

void ColliderDetector::updateTransform(const cairn::Mat4& t) {
    if (!_active) return;
    for (ColliderBody* body : _colliderBodyList) {
        const auto& vertices = body->_contourData->vertices;
        // A script may add vertices to a contour after the body was made.
        body->_calculatedVertexList.resize(vertices.size());
        // Results go to the body's list, not back into the contour, so repeated updates do not
        // pile up transforms.
        for (size_t i = 0; i < vertices.size(); ++i)
            body->_calculatedVertexList[i] = cairn::PointApplyTransform(vertices[i], t);
    }
}

}  // namespace studio
