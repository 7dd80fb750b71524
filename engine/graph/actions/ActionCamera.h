#pragma once
// Camera actions: they give the target an additional view transform, a
// look-at from an eye point towards a centre, rotating about the target's
// anchor point. The transform stays on the node after the action ends.
// OrbitCamera moves the eye over a sphere; its radii are in units of
// FLT_EPSILON, so radius 1 is the default eye distance.

#include "actions/ActionInterval.h"
#include "base/Vec3.h"

namespace cairn {

class ActionCamera : public ActionInterval {
public:
    static ActionCamera* create();

    // Each setter rebuilds the target's transform when there is a target.
    void setEye(const Vec3& eye);
    void setEye(float x, float y, float z);
    const Vec3& getEye() const { return _eye; }
    void setCenter(const Vec3& center);
    const Vec3& getCenter() const { return _center; }
    void setUp(const Vec3& up);
    const Vec3& getUp() const { return _up; }

    void startWithTarget(Node* target) override;
    // Nothing is copied: the clone has the default vectors and duration 0.
    ActionCamera* clone() const override;
    ActionInterval* reverse() const override;

    ActionCamera();
    ~ActionCamera() override = default;

protected:
    void updateTransform();

    Vec3 _center;
    Vec3 _eye;
    Vec3 _up;
};

class OrbitCamera : public ActionCamera {
public:
    // NaN radius or angles continue from the eye found at start.
    static OrbitCamera* create(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ, float angleX,
                               float deltaAngleX);
    bool initWithDuration(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ, float angleX,
                          float deltaAngleX);

    // The eye relative to the centre: radius in FLT_EPSILON units, angles in
    // radians.
    void sphericalRadius(float* newRadius, float* zenith, float* azimuth);

    OrbitCamera* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

    OrbitCamera() = default;
    ~OrbitCamera() override = default;

protected:
    float _radius = 0;
    float _deltaRadius = 0;
    float _angleZ = 0;
    float _deltaAngleZ = 0;
    float _angleX = 0;
    float _deltaAngleX = 0;
    float _radZ = 0;
    float _radDeltaZ = 0;
    float _radX = 0;
    float _radDeltaX = 0;
};

}  // namespace cairn
