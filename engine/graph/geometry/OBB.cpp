/*
 * Holds a box with its own axes, fits one to a point cloud and tests boxes for overlap. The fit
 * takes the eigenvectors of the cloud's covariance as axes and measures the points along them.
 * Corners come from the axis vectors scaled by the extents, which computeExtAxis refreshes, so it
 * must follow each change of axes or extents. The overlap test derives its faces, edges and
 * intervals from those corners and depends on their order.
 */
#include "geometry/OBB.h"

#include <algorithm>
#include <cmath>

#include "base/Quaternion.h"

namespace cairn {

namespace obb_cpp {

// Eigenvectors of a symmetric 3×3 matrix by cyclic Jacobi rotations. The
// settings (sweep limit, threshold of the first sweeps, the test that drops
// negligible entries) decide the axes a fit finds for nearly symmetric
// clouds, so boxes stored by tools stay reproducible.
void jacobiEigenvectors(float a[3][3], float v[3][3]) {
    constexpr int kMaxSweeps = 50;
    constexpr double kEpsilon = 1.1920929e-7;
    // The array d holds the running diagonal, b its value at the start of the sweep and z the
    // changes collected during it. The diagonal of a itself is only read once, below.
    float d[3];
    float b[3];
    float z[3] = {0, 0, 0};
    for (int p = 0; p < 3; ++p) {
        // v starts as the identity and collects each rotation, so its columns, not its rows, end
        // up as the eigenvectors.
        for (int q = 0; q < 3; ++q) v[p][q] = p == q ? 1.0f : 0.0f;
        b[p] = d[p] = a[p][p];
    }
    // Applies one plane rotation to a pair of entries. Both are read before either is written,
    // since each new value needs both old ones.
    auto rotate = [](float m[3][3], int i, int j, int k, int l, double s, double tau) {
        const double g = m[i][j];
        const double h = m[k][l];
        m[i][j] = static_cast<float>(g - s * (h + g * tau));
        m[k][l] = static_cast<float>(h + s * (g - h * tau));
    };
    for (int sweep = 0; sweep < kMaxSweeps; ++sweep) {
        // Only the entries above the diagonal are read and updated. Once they are all near zero
        // the matrix is diagonal and the work is done.
        const double sum = std::fabs(a[0][1]) + std::fabs(a[0][2]) + std::fabs(a[1][2]);
        if (sum < kEpsilon) break;
        // The first three sweeps leave small entries alone and spend rotations on the large ones:
        // a sum of 0.9 gives a threshold of 0.02. Later sweeps rotate any entry that is not zero.
        const double threshold = sweep < 3 ? 0.2 * sum / 9.0 : 0.0;
        for (int p = 0; p < 2; ++p) {
            for (int q = p + 1; q < 3; ++q) {
                const double apq = a[p][q];
                const double g = 100.0 * std::fabs(apq);
                const float dp = std::fabs(d[p]);
                const float dq = std::fabs(d[q]);
                // From the fifth sweep on, an entry is dropped when even a hundred times its size
                // does not change either diagonal value in float precision.
                if (sweep > 3 && static_cast<float>(dp + g) == dp && static_cast<float>(dq + g) == dq) {
                    a[p][q] = 0.0f;
                } else if (std::fabs(apq) > threshold) {
                    double h = static_cast<double>(d[q]) - d[p];
                    double t;
                    // t is the tangent of the rotation angle. When the diagonal gap dwarfs the
                    // entry, apq / h is accurate enough and avoids squaring a huge theta. Equal
                    // diagonal values cannot divide by zero here: with h = 0 the test fails, theta
                    // is 0 and t becomes 1, a turn of 45°.
                    if (static_cast<float>(std::fabs(h) + g) == static_cast<float>(std::fabs(h))) {
                        t = apq / h;
                    } else {
                        const double theta = 0.5 * h / apq;
                        // Takes the smaller of the two possible rotations, so t stays within -1 to
                        // 1.
                        t = 1.0 / (std::fabs(theta) + std::sqrt(1.0 + theta * theta));
                        if (theta < 0.0) t = -t;
                    }
                    const double c = 1.0 / std::sqrt(1.0 + t * t);
                    const double s = t * c;
                    const double tau = s / (1.0 + c);
                    // The same amount leaves one diagonal value and enters the other, so their sum
                    // is kept.
                    h = t * apq;
                    z[p] = static_cast<float>(z[p] - h);
                    z[q] = static_cast<float>(z[q] + h);
                    d[p] = static_cast<float>(d[p] - h);
                    d[q] = static_cast<float>(d[q] + h);
                    a[p][q] = 0.0f;
                    // The three loops split the index range so that every access stays above the
                    // diagonal. In a 3×3 matrix just one of them runs, and once: for p = 0 and q =
                    // 1 it is the third, with j = 2.
                    for (int j = 0; j < p; ++j) rotate(a, j, p, j, q, s, tau);
                    for (int j = p + 1; j < q; ++j) rotate(a, p, j, j, q, s, tau);
                    for (int j = q + 1; j < 3; ++j) rotate(a, p, j, q, j, s, tau);
                    for (int j = 0; j < 3; ++j) rotate(v, j, p, j, q, s, tau);
                }
            }
        }
        // Rebuilds the diagonal from the sweep's starting value plus the collected change, which
        // limits the rounding error of the many small updates to d.
        for (int p = 0; p < 3; ++p) {
            b[p] += z[p];
            d[p] = b[p];
            z[p] = 0.0f;
        }
    }
}

}  // namespace obb_cpp

OBB::OBB() { reset(); }

OBB::OBB(const AABB& aabb) {
    // The axes stay those of the world, so the box covers the same space as the AABB.
    _center = (aabb._min + aabb._max) * 0.5f;
    _xAxis.set(1.0f, 0.0f, 0.0f);
    _yAxis.set(0.0f, 1.0f, 0.0f);
    _zAxis.set(0.0f, 0.0f, 1.0f);
    _extents = (aabb._max - aabb._min) * 0.5f;
    computeExtAxis();
}

OBB::OBB(const Vec3* verts, int num) {
    // Resetting first means that null or empty input leaves an all-zero box.
    reset();
    if (!verts || num < 1) return;

    // The sums are kept in double because the covariance subtracts two large, close values when a
    // cloud lies far from the origin.
    double sx = 0, sy = 0, sz = 0, sxx = 0, syy = 0, szz = 0, sxy = 0, sxz = 0, syz = 0;
    for (int i = 0; i < num; ++i) {
        const double x = verts[i].x, y = verts[i].y, z = verts[i].z;
        sx += x;
        sy += y;
        sz += z;
        sxx += x * x;
        syy += y * y;
        szz += z * z;
        sxy += x * y;
        sxz += x * z;
        syz += y * z;
    }
    const double n = num;
    // Mean of the products minus the product of the means. For x values 1 and 3: (10 - 4 × 4 / 2)
    // / 2 = 1.
    auto covariance = [n](double sab, double sa, double sb) {
        return static_cast<float>(sab - sa * sb / n) / static_cast<float>(n);
    };
    float c[3][3];
    c[0][0] = covariance(sxx, sx, sx);
    c[1][1] = covariance(syy, sy, sy);
    c[2][2] = covariance(szz, sz, sz);
    c[0][1] = c[1][0] = covariance(sxy, sx, sy);
    c[0][2] = c[2][0] = covariance(sxz, sx, sz);
    c[1][2] = c[2][1] = covariance(syz, sy, sz);

    float v[3][3];
    obb_cpp::jacobiEigenvectors(c, v);
    // Reads v by column, as the solver leaves it.
    const Vec3 axes[3] = {Vec3(v[0][0], v[1][0], v[2][0]), Vec3(v[0][1], v[1][1], v[2][1]),
                          Vec3(v[0][2], v[1][2], v[2][2])};

    // Starts from the first vertex, so no sentinel bounds are needed. A single point has zero
    // covariance, keeps the world axes and gets zero extents.
    Vec3 minimum(axes[0].dot(verts[0]), axes[1].dot(verts[0]), axes[2].dot(verts[0]));
    Vec3 maximum = minimum;
    for (int i = 1; i < num; ++i) {
        const Vec3 p(axes[0].dot(verts[i]), axes[1].dot(verts[i]), axes[2].dot(verts[i]));
        minimum.set(std::min(minimum.x, p.x), std::min(minimum.y, p.y), std::min(minimum.z, p.z));
        maximum.set(std::max(maximum.x, p.x), std::max(maximum.y, p.y), std::max(maximum.z, p.z));
    }
    // The centre is the middle of the range on each axis, turned back into world coordinates, not
    // the mean of the points. Projections 0, 1 and 5 give 2.5, where the mean would be 2.
    _center = axes[0] * ((minimum.x + maximum.x) * 0.5f) + axes[1] * ((minimum.y + maximum.y) * 0.5f) +
              axes[2] * ((minimum.z + maximum.z) * 0.5f);
    _xAxis = axes[0];
    _yAxis = axes[1];
    _zAxis = axes[2];
    _xAxis.normalize();
    _yAxis.normalize();
    _zAxis.normalize();
    _extents = (maximum - minimum) * 0.5f;
    computeExtAxis();
}

// Measures the offset from the centre along each axis, which is a true distance only for axes of
// unit length. Points on a face count as inside.
bool OBB::containPoint(const Vec3& point) const {
    const Vec3 d = point - _center;
    const float x = d.dot(_xAxis);
    const float y = d.dot(_yAxis);
    const float z = d.dot(_zAxis);
    return x <= _extents.x && x >= -_extents.x && y <= _extents.y && y >= -_extents.y && z <= _extents.z &&
           z >= -_extents.z;
}

// Stores the axes as given, without normalising; containPoint needs them to be unit length and
// perpendicular.
void OBB::set(const Vec3& center, const Vec3& xAxis, const Vec3& yAxis, const Vec3& zAxis, const Vec3& extents) {
    _center = center;
    _xAxis = xAxis;
    _yAxis = yAxis;
    _zAxis = zAxis;
    _extents = extents;
    computeExtAxis();
}

void OBB::reset() {
    _center.setZero();
    _xAxis.setZero();
    _yAxis.setZero();
    _zAxis.setZero();
    _extentX.setZero();
    _extentY.setZero();
    _extentZ.setZero();
    _extents.setZero();
}

// Uses the same corner order as AABB::getCorners, in the box's own axes. getFaceDirection and
// getEdgeDirection pick corners by these indices, so a reordering must change them too.
void OBB::getCorners(Vec3* verts) const {
    verts[0] = _center - _extentX + _extentY + _extentZ;
    verts[1] = _center - _extentX - _extentY + _extentZ;
    verts[2] = _center + _extentX - _extentY + _extentZ;
    verts[3] = _center + _extentX + _extentY + _extentZ;
    verts[4] = _center + _extentX + _extentY - _extentZ;
    verts[5] = _center + _extentX - _extentY - _extentZ;
    verts[6] = _center - _extentX - _extentY - _extentZ;
    verts[7] = _center - _extentX + _extentY - _extentZ;
}

// The result is scaled by the squared length of the axis, not a distance: point (0, 0, 3) on axis
// (0, 0, 2) gives 12. Both boxes get the same factor on a given axis, so comparing their intervals
// still works.
float OBB::projectPoint(const Vec3& point, const Vec3& axis) const { return point.dot(axis) * axis.length(); }

// Measures the box passed in, not this one, so intersects can use it for both.
void OBB::getInterval(const OBB& box, const Vec3& axis, float& min, float& max) const {
    Vec3 corners[8];
    box.getCorners(corners);
    min = max = projectPoint(corners[0], axis);
    for (int i = 1; i < 8; ++i) {
        const float value = projectPoint(corners[i], axis);
        min = std::min(min, value);
        max = std::max(max, value);
    }
}

// Each case crosses two edges that share a corner. For right-handed axes the normals are +z, +x
// and -y; the sign does not matter to an overlap test.
Vec3 OBB::getFaceDirection(int index) const {
    Vec3 corners[8];
    getCorners(corners);
    Vec3 face;
    switch (index) {
        case 0:
            Vec3::cross(corners[2] - corners[1], corners[0] - corners[1], &face);
            break;
        case 1:
            Vec3::cross(corners[5] - corners[2], corners[3] - corners[2], &face);
            break;
        default:
            Vec3::cross(corners[1] - corners[2], corners[5] - corners[2], &face);
            break;
    }
    face.normalize();
    return face;
}

// The edges leave corner 6, where all three coordinates are lowest, along x, y and z in that
// order.
Vec3 OBB::getEdgeDirection(int index) const {
    Vec3 corners[8];
    getCorners(corners);
    Vec3 edge;
    switch (index) {
        case 0:
            edge = corners[5] - corners[6];
            break;
        case 1:
            edge = corners[7] - corners[6];
            break;
        default:
            edge = corners[1] - corners[6];
            break;
    }
    edge.normalize();
    return edge;
}

// Separating-axis test: two convex boxes are apart exactly when their projections are disjoint on
// one of 15 axes, namely 3 face normals of each box and 9 cross products of their edges. It stops
// at the first gap.
bool OBB::intersects(const OBB& box) const {
    auto separated = [this, &box](const Vec3& axis) {
        float min1, max1, min2, max2;
        getInterval(*this, axis, min1, max1);
        getInterval(box, axis, min2, max2);
        // The comparisons are strict, so boxes that only touch still intersect.
        return max1 < min2 || max2 < min1;
    };
    for (int i = 0; i < 3; ++i)
        if (separated(getFaceDirection(i))) return false;
    for (int i = 0; i < 3; ++i)
        if (separated(box.getFaceDirection(i))) return false;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            Vec3 axis;
            // Parallel edges give a zero axis. Both projections are then 0, which shows no gap, so
            // such a pair never reports a separation.
            Vec3::cross(getEdgeDirection(i), box.getEdgeDirection(j), &axis);
            if (separated(axis)) return false;
        }
    }
    return true;
}

void OBB::transform(const Mat4& mat) {
    Vec3 center;
    mat.transformVector(_center.x, _center.y, _center.z, 1.0f, &center);
    _center = center;
    mat.transformVector(&_xAxis);
    mat.transformVector(&_yAxis);
    mat.transformVector(&_zAxis);
    // The axes go back to unit length because the scale belongs in the extents; kept in both, it
    // would count twice.
    _xAxis.normalize();
    _yAxis.normalize();
    _zAxis.normalize();
    Vec3 scale;
    Quaternion rotation;
    Vec3 translation;
    // Only the scale is used, since the axes and centre have already been transformed. A uniform
    // scale of 2 turns an extent of 1 into 2.
    mat.decompose(&scale, &rotation, &translation);
    _extents.x *= scale.x;
    _extents.y *= scale.y;
    _extents.z *= scale.z;
    // Without this, getCorners and so intersects would still use the old half-edge vectors.
    computeExtAxis();
}

}  // namespace cairn
