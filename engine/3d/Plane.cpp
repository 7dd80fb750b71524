/*
 * Keeps two plane forms with opposite signs: Plane measures normal·p - dist, while PUPlane stores
 * d as -normal·point.
 */
#include "3d/Plane.h"

namespace cairn {

Plane::Plane() : _normal(0.0f, 0.0f, 1.0f) {}

void Plane::initPlane(const Vec3& normal, float dist) {
    const float length = normal.length();
    if (length == 0.0f) {
        _normal = normal;
        _dist = dist;
        return;
    }
    // Dividing both by the length describes the same plane: normal (0, 0, 2) with dist 4 becomes
    // (0, 0, 1) with 2.
    _normal = normal / length;
    _dist = dist / length;
}

float Plane::dist2Plane(const Vec3& p) const { return _normal.dot(p) - _dist; }

PointSide Plane::getSide(const Vec3& point) const {
    const float s = dist2Plane(point);
    if (s > 0.0f) return PointSide::FRONT_PLANE;
    if (s < 0.0f) return PointSide::BEHIND_PLANE;
    return PointSide::IN_PLANE;
}

void PUPlane::redefine(const Vec3& n, const Vec3& point) {
    normal = n;
    d = -n.dot(point);
}

}  // namespace cairn
