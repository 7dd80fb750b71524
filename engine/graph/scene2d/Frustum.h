#pragma once
// The six planes of a camera's view volume and the conservative box test
// behind the camera's visibility query.

#include "geometry/AABB.h"
#include "geometry/Plane.h"

namespace cairn {

class Camera;

class Frustum {
public:
    // Six default planes, near and far clipping on, not built.
    Frustum() = default;

    // Builds the planes (left, right, bottom, top, near, far) from the
    // camera's view-projection; their normals point out of the volume.
    bool initFrustum(const Camera* camera);

    // True when the box lies wholly outside one plane (only the four side
    // planes with near and far clipping off). Conservative: a box outside
    // only near an edge of the volume is not reported. Never true before the
    // planes are built.
    bool isOutOfFrustum(const AABB& aabb) const;

    void setClipZ(bool clipZ) { _clipZ = clipZ; }
    bool isClipZ() const { return _clipZ; }
    bool isInitialized() const { return _initialized; }
    const Plane& getPlane(int index) const { return _planes[index]; }

protected:
    Plane _planes[6];
    bool _clipZ = true;
    bool _initialized = false;
};

}  // namespace cairn
