/*
 * Sets up the two plane forms: initPlane scales normal and distance together, while redefine
 * solves the offset from a point on the plane.
 */
#include "geometry/Plane.h"

namespace cairn {

Plane::Plane() : _normal(0.0f, 0.0f, 1.0f) {}

void Plane::initPlane(const Vec3& normal, float dist) {
    const float length = normal.length();
    if (length == 0.0f) {
        _normal = normal;
        _dist = dist;
        return;
    }
    _normal = normal / length;
    _dist = dist / length;
}

void PUPlane::redefine(const Vec3& n, const Vec3& point) {
    normal = n;
    d = -n.dot(point);
}

}  // namespace cairn
