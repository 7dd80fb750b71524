/*
 * Gives a node an additional look-at transform built from an eye, a centre and an up vector.
 * Changes to these go through setters that end in updateTransform, which does nothing until there
 * is a target. OrbitCamera::update turns the progress into an eye position on a sphere about the
 * centre and passes it to setEye, using start angles that startWithTarget has put into radians.
 */
#include "actions/ActionCamera.h"

#include <cfloat>
#include <cmath>

#include "base/Mat4.h"
#include "scene2d/Node.h"

namespace cairn {

namespace actioncamera {
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;
}  // namespace actioncamera

ActionCamera::ActionCamera() : _center(0, 0, 0), _eye(0, 0, FLT_EPSILON), _up(0, 1, 0) {}

ActionCamera* ActionCamera::create() {
    return createAction<ActionCamera>([](ActionCamera* a) { return a->initWithDuration(0); });
}

void ActionCamera::startWithTarget(Node* target) { ActionInterval::startWithTarget(target); }

ActionCamera* ActionCamera::clone() const { return create(); }

ActionInterval* ActionCamera::reverse() const { return ReverseTime::create(const_cast<ActionCamera*>(this)); }

void ActionCamera::setEye(const Vec3& eye) {
    _eye = eye;
    updateTransform();
}

void ActionCamera::setEye(float x, float y, float z) { setEye(Vec3(x, y, z)); }

void ActionCamera::setCenter(const Vec3& center) {
    _center = center;
    updateTransform();
}

void ActionCamera::setUp(const Vec3& up) {
    _up = up;
    updateTransform();
}

void ActionCamera::updateTransform() {
    if (!_target) return;
    Mat4 lookAt;
    Mat4::createLookAt(_eye, _center, _up, &lookAt);
    const Vec2 anchor = _target->getAnchorPointInPoints();
    const bool moveAnchor = anchor.x != 0.0f || anchor.y != 0.0f;
    // The view turns about the anchor point, not the node's origin.
    Mat4 m = Mat4::IDENTITY;
    if (moveAnchor) m.translate(anchor.x, anchor.y, 0);
    m = m * lookAt;
    if (moveAnchor) m.translate(-anchor.x, -anchor.y, 0);
    _target->setAdditionalTransform(m);
}

OrbitCamera* OrbitCamera::create(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                 float angleX, float deltaAngleX) {
    return createAction<OrbitCamera>([&](OrbitCamera* a) {
        return a->initWithDuration(t, radius, deltaRadius, angleZ, deltaAngleZ, angleX, deltaAngleX);
    });
}

bool OrbitCamera::initWithDuration(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                   float angleX, float deltaAngleX) {
    ActionInterval::initWithDuration(t);
    _radius = radius;
    _deltaRadius = deltaRadius;
    _angleZ = angleZ;
    _deltaAngleZ = deltaAngleZ;
    _angleX = angleX;
    _deltaAngleX = deltaAngleX;
    // Only the deltas are converted here; the start angles may still be NaN until startWithTarget
    // fills them in.
    _radDeltaZ = deltaAngleZ * actioncamera::kDegToRad;
    _radDeltaX = deltaAngleX * actioncamera::kDegToRad;
    return true;
}

OrbitCamera* OrbitCamera::clone() const {
    return create(_duration, _radius, _deltaRadius, _angleZ, _deltaAngleZ, _angleX, _deltaAngleX);
}

void OrbitCamera::startWithTarget(Node* target) {
    ActionCamera::startWithTarget(target);
    float r = 0, zenith = 0, azimuth = 0;
    sphericalRadius(&r, &zenith, &azimuth);
    // A NaN is replaced in the field itself, so a later start, or a clone made afterwards, begins
    // from the values found now. They come from this action's own eye and centre, not from the
    // node's current transform.
    if (std::isnan(_radius)) _radius = r;
    if (std::isnan(_angleZ)) _angleZ = zenith * actioncamera::kRadToDeg;
    if (std::isnan(_angleX)) _angleX = azimuth * actioncamera::kRadToDeg;
    _radZ = _angleZ * actioncamera::kDegToRad;
    _radX = _angleX * actioncamera::kDegToRad;
}

void OrbitCamera::sphericalRadius(float* newRadius, float* zenith, float* azimuth) {
    const Vec3 d = _eye - _center;
    float r = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    float s = std::sqrt(d.x * d.x + d.y * d.y);
    // Zero lengths are replaced so the divisions below stay defined. The default eye has s = 0 and
    // comes out as zenith 0, azimuth 0 and radius 1. asin covers only the half plane of positive
    // x, hence pi minus it for negative x: (-1, 1) gives 3/4 pi.
    if (s == 0.0f) s = FLT_EPSILON;
    if (r == 0.0f) r = FLT_EPSILON;
    *zenith = std::acos(d.z / r);
    *azimuth = d.x < 0 ? static_cast<float>(M_PI) - std::asin(d.y / s) : std::asin(d.y / s);
    *newRadius = r / FLT_EPSILON;
}

// With radius 1, start angles 0 and a zenith delta of 90 degrees, t = 0.5 gives za = 45 degrees
// and an eye offset of about 0.707 FLT_EPSILON in both x and z.
void OrbitCamera::update(float t) {
    const float r = (_radius + _deltaRadius * t) * FLT_EPSILON;
    const float za = _radZ + _radDeltaZ * t;
    const float xa = _radX + _radDeltaX * t;
    const Vec3 eye(std::sin(za) * std::cos(xa) * r + _center.x, std::sin(za) * std::sin(xa) * r + _center.y,
                   std::cos(za) * r + _center.z);
    setEye(eye);
}

}  // namespace cairn
