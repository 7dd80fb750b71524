// Bounding volumes as plain values: the axis-aligned and oriented boxes,
// rays against both, and the planes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/AABB.h"
#include "geometry/OBB.h"
#include "geometry/Plane.h"
#include "geometry/Ray.h"
#include "base/Quaternion.h"

using namespace cairn;

namespace geometrytest {

::testing::AssertionResult vecNear(const Vec3& got, const Vec3& want, float tolerance = 1e-5f) {
    // The tolerance applies to each component separately, not to the distance between the points,
    // and a difference equal to it still passes. A NaN component makes its comparison false, so it
    // fails.
    if (std::fabs(got.x - want.x) <= tolerance && std::fabs(got.y - want.y) <= tolerance &&
        std::fabs(got.z - want.z) <= tolerance)
        return ::testing::AssertionSuccess();
    // EXPECT_TRUE prints this message, so a failure shows both vectors and not just "false".
    return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ", " << got.z << ") is not (" << want.x
                                         << ", " << want.y << ", " << want.z << ")";
}

Mat4 rotation(const Vec3& axis, float degrees) {
    Mat4 m;
    // createRotation takes radians, so 90 degrees is passed as about 1.5708. The axes used in
    // these tests all have length 1.
    Mat4::createRotation(axis, degrees * static_cast<float>(M_PI) / 180.0f, &m);
    return m;
}

TEST(AABBTest, EmptyBoxAndItsTransform) {
    // A default box is empty because its limits are the wrong way round, min at 99999 and max at
    // -99999. Any first point then replaces both, and the centre still averages to 0.
    AABB box;
    EXPECT_TRUE(box.isEmpty());
    EXPECT_TRUE(vecNear(box.getCenter(), Vec3(0, 0, 0)));
    box.transform(Mat4::IDENTITY);
    // transform() rebuilds the limits from the eight transformed corners. The corners of an
    // inverted box are the same points as those of the huge upright one, so emptiness does not
    // survive even the identity.
    EXPECT_TRUE(vecNear(box._min, Vec3(-99999, -99999, -99999)));
    EXPECT_TRUE(vecNear(box._max, Vec3(99999, 99999, 99999)));
    EXPECT_FALSE(box.isEmpty()) << "the transformed corners span everything";

    AABB point;
    const Vec3 p(1, 2, 3);
    point.updateMinMax(&p, 1);
    // Empty means that min is greater than max on some axis; equal limits are a valid box without
    // size.
    EXPECT_FALSE(point.isEmpty()) << "a point is not empty";
    EXPECT_TRUE(vecNear(point._min, p));
    EXPECT_TRUE(vecNear(point._max, p));
    // A count of zero or less must leave the box alone, whether the pointer is null or not.
    point.updateMinMax(nullptr, 0);
    point.updateMinMax(&p, -1);
    EXPECT_TRUE(vecNear(point._min, p)) << "no points change nothing";

    AABB merged(Vec3(0, 0, 0), Vec3(1, 1, 1));
    merged.merge(AABB());
    EXPECT_TRUE(vecNear(merged._min, Vec3(0, 0, 0)));
    EXPECT_TRUE(vecNear(merged._max, Vec3(1, 1, 1))) << "merging an empty box changes nothing";
    AABB into;
    into.merge(AABB(Vec3(-1, 2, -3), Vec3(4, 5, 6)));
    EXPECT_TRUE(vecNear(into._min, Vec3(-1, 2, -3)));
    EXPECT_TRUE(vecNear(into._max, Vec3(4, 5, 6))) << "merging into an empty box copies";

    // set keeps what it is given, even the wrong way round.
    AABB swapped;
    // Only x is inverted here (1 over 0), while y and z are in order: a single wrong axis is
    // enough to make the box empty.
    swapped.set(Vec3(1, 0, 0), Vec3(0, 1, 1));
    EXPECT_TRUE(swapped.isEmpty());
}

TEST(AABBTest, ContainmentAndIntersectionIncludeFaces) {
    const AABB box(Vec3(-1, -1, -1), Vec3(1, 1, 1));
    struct Case {
        Vec3 point;
        bool inside;
    } points[] = {
        {{0, 0, 0}, true},        {{1, 0, 0}, true},         {{1, 1, 1}, true},  {{-1, -1, -1}, true},
        {{1.0001f, 0, 0}, false}, {{0, -1.0001f, 0}, false}, {{0, 0, 2}, false},
    };
    // The limits themselves belong to the box, with no tolerance beyond them: 1 is inside and
    // 1.0001 is not.
    for (const Case& c : points)
        EXPECT_EQ(box.containPoint(c.point), c.inside) << c.point.x << ", " << c.point.y << ", " << c.point.z;

    // In the "crossing through" case neither box has a corner inside the other, so a test that
    // only looked at corners would miss it. The ranges have to be compared axis by axis.
    struct Pair {
        AABB other;
        bool intersects;
        const char* what;
    } pairs[] = {
        {AABB(Vec3(1, -1, -1), Vec3(3, 1, 1)), true, "sharing a face"},
        {AABB(Vec3(1, 1, 1), Vec3(2, 2, 2)), true, "sharing a corner"},
        {AABB(Vec3(-0.5f, -0.5f, -0.5f), Vec3(0.5f, 0.5f, 0.5f)), true, "contained"},
        {AABB(Vec3(-5, -5, -5), Vec3(5, 5, 5)), true, "containing"},
        {AABB(Vec3(-5, -0.1f, -0.1f), Vec3(5, 0.1f, 0.1f)), true, "crossing through"},
        {AABB(Vec3(1.01f, -1, -1), Vec3(3, 1, 1)), false, "apart on x"},
        {AABB(Vec3(-1, -1, -3), Vec3(1, 1, -1.01f)), false, "apart on z"},
    };
    for (const Pair& p : pairs) {
        // Asked both ways round, since the answer must not depend on which box is the caller.
        EXPECT_EQ(box.intersects(p.other), p.intersects) << p.what;
        EXPECT_EQ(p.other.intersects(box), p.intersects) << p.what << " (reversed)";
    }
}

TEST(AABBTest, CornersAndTransform) {
    const AABB box(Vec3(-1, -2, -3), Vec3(1, 2, 3));
    Vec3 corners[8];
    // The order is part of the contract: the max-z face from its top left corner over the bottom
    // to the top right, then the min-z face from its top right corner over the bottom to the top
    // left. Index 3 is therefore the max corner and index 6 the min corner.
    box.getCorners(corners);
    const Vec3 want[8] = {{-1, 2, 3}, {-1, -2, 3}, {1, -2, 3},   {1, 2, 3},
                          {1, 2, -3}, {1, -2, -3}, {-1, -2, -3}, {-1, 2, -3}};
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(vecNear(corners[i], want[i])) << "corner " << i;

    AABB turned = box;
    turned.transform(rotation(Vec3(0, 1, 0), 90));
    EXPECT_TRUE(vecNear(turned._min, Vec3(-3, -2, -1), 1e-5f)) << "x and z extents swap";
    EXPECT_TRUE(vecNear(turned._max, Vec3(3, 2, 1), 1e-5f));

    Mat4 moved;
    Mat4::createTranslation(10, 0, 0, &moved);
    // The scale is applied to the points before the translation. On x, -1 and 1 become -2 and 2
    // and then 8 and 12; in the other order the offset of 10 would be doubled too.
    moved.scale(2);
    AABB scaled = box;
    scaled.transform(moved);
    EXPECT_TRUE(vecNear(scaled._min, Vec3(8, -4, -6)));
    EXPECT_TRUE(vecNear(scaled._max, Vec3(12, 4, 6)));
}

TEST(OBBTest, FromAxisAlignedBoxes) {
    const AABB aabb(Vec3(-1, -2, -3), Vec3(1, 2, 3));
    const OBB obb(aabb);
    EXPECT_TRUE(vecNear(obb._center, Vec3(0, 0, 0)));
    EXPECT_TRUE(vecNear(obb._extents, Vec3(1, 2, 3)));
    Vec3 a[8], o[8];
    aabb.getCorners(a);
    obb.getCorners(o);
    // Both box types number their corners alike, so code can take corners from either one by
    // index.
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(vecNear(o[i], a[i])) << "corner " << i;

    // Equal corners: a point with zero half sizes, still inside itself.
    const OBB point(AABB(Vec3(4, 5, 6), Vec3(4, 5, 6)));
    EXPECT_TRUE(vecNear(point._center, Vec3(4, 5, 6)));
    EXPECT_TRUE(vecNear(point._extents, Vec3(0, 0, 0)));
    EXPECT_TRUE(point.containPoint(Vec3(4, 5, 6)));
    EXPECT_FALSE(point.containPoint(Vec3(4, 5, 6.001f)));

    EXPECT_TRUE(obb.containPoint(Vec3(1, 0, 0))) << "on a face";
    EXPECT_TRUE(obb.containPoint(Vec3(1, 2, 3))) << "on a corner";
    EXPECT_FALSE(obb.containPoint(Vec3(1.001f, 0, 0))) << "just outside a face";

    OBB reset = obb;
    // The axes become zero as well, not the unit axes, so a reset box has no orientation at all.
    reset.reset();
    EXPECT_TRUE(vecNear(reset._xAxis, Vec3(0, 0, 0)));
    EXPECT_TRUE(vecNear(reset._extentZ, Vec3(0, 0, 0)));
}

TEST(OBBTest, FitsPrincipalAxes) {
    const Vec3 one(3, -1, 2);
    // A single point has no spread to take directions from, so the fit falls back to the
    // coordinate axes with zero half sizes.
    const OBB single(&one, 1);
    EXPECT_TRUE(vecNear(single._center, one));
    EXPECT_TRUE(vecNear(single._extents, Vec3(0, 0, 0)));
    EXPECT_TRUE(vecNear(single._xAxis, Vec3(1, 0, 0)));
    EXPECT_TRUE(vecNear(single._yAxis, Vec3(0, 1, 0)));
    EXPECT_TRUE(vecNear(single._zAxis, Vec3(0, 0, 1)));

    const Vec3 line[5] = {{-2, 0, 0}, {-1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    // All the spread lies on x, from -2 to 2: half size 2 there and 0 on the other two axes, which
    // must still come out as usable unit vectors.
    const OBB onX(line, 5);
    EXPECT_TRUE(vecNear(onX._center, Vec3(0, 0, 0)));
    EXPECT_TRUE(vecNear(onX._extents, Vec3(2, 0, 0)));
    EXPECT_TRUE(vecNear(onX._xAxis, Vec3(1, 0, 0)));
    EXPECT_TRUE(vecNear(onX._yAxis, Vec3(0, 1, 0)));

    // The corners of a turned, moved box with distinct half sizes: the fit
    // must find that box's axes (in some order) and its half sizes.
    const Vec3 half(4, 2, 1);
    Mat4 place;
    Mat4::createTranslation(5, -3, 2, &place);
    // Each multiply is applied to the points before what is already in the matrix, so the box is
    // turned 20 degrees about x, then 30 about z, and moved last.
    place.multiply(rotation(Vec3(0, 0, 1), 30));
    place.multiply(rotation(Vec3(1, 0, 0), 20));
    Vec3 cloud[8];
    AABB(-half, half).getCorners(cloud);
    // With w = 1 the corners are positions and take the translation. The axes further down are
    // transformed as directions, which the translation must not touch.
    for (Vec3& c : cloud) place.transformVector(c.x, c.y, c.z, 1.0f, &c);
    // The variances along the box's axes are the squared half sizes, 16, 4 and 1. They have to
    // differ: with two equal ones every pair of directions in that plane would fit as well, and
    // the axes could not be compared.
    const OBB fit(cloud, 8);
    EXPECT_TRUE(vecNear(fit._center, Vec3(5, -3, 2), 1e-4f));
    Vec3 boxAxes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (Vec3& axis : boxAxes) place.transformVector(&axis);
    const Vec3 fitAxes[3] = {fit._xAxis, fit._yAxis, fit._zAxis};
    const float fitHalf[3] = {fit._extents.x, fit._extents.y, fit._extents.z};
    const float boxHalf[3] = {half.x, half.y, half.z};
    // A fitted axis may come in any order and point either way, so it is matched by the absolute
    // dot product, which is 1 for parallel unit vectors. Its half size is then compared with that
    // of the matched axis, not with the one at the same index.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(fitAxes[i].length(), 1.0f, 1e-5f);
        int match = -1;
        for (int j = 0; j < 3; ++j)
            if (std::fabs(std::fabs(fitAxes[i].dot(boxAxes[j])) - 1.0f) < 1e-4f) match = j;
        ASSERT_NE(match, -1) << "fitted axis " << i << " is none of the box's";
        EXPECT_NEAR(fitHalf[i], boxHalf[match], 1e-3f) << "axis " << i;
    }

    // Either a null pointer or a count of zero is enough to get the zero box, even when the other
    // argument is valid.
    const OBB none(nullptr, 4);
    EXPECT_TRUE(vecNear(none._extents, Vec3(0, 0, 0)));
    const OBB noCount(line, 0);
    EXPECT_TRUE(vecNear(noCount._xAxis, Vec3(0, 0, 0))) << "no points, no box";
}

TEST(OBBTest, SeparatingAxes) {
    const OBB unit(AABB(Vec3(-1, -1, -1), Vec3(1, 1, 1)));
    OBB touching(AABB(Vec3(1, -1, -1), Vec3(3, 1, 1)));
    EXPECT_TRUE(unit.intersects(touching)) << "touching along a face";
    OBB apart(AABB(Vec3(1.01f, -1, -1), Vec3(3, 1, 1)));
    EXPECT_FALSE(unit.intersects(apart));

    // A cube on its edge along x, under a cube on its edge along z: the two
    // edges cross at right angles, and only their cross product (the y
    // axis) separates the boxes.
    auto edgeBox = [](const Vec3& axis) {
        // Turned by 45 degrees, the cube stands on an edge and reaches sqrt(2), about 1.414, above
        // and below its centre instead of 1.
        OBB box(AABB(Vec3(-1, -1, -1), Vec3(1, 1, 1)));
        box.transform(rotation(axis, 45));
        return box;
    };
    const float root2 = std::sqrt(2.0f);
    const OBB lower = edgeBox(Vec3(1, 0, 0));
    for (const float gap : {0.01f, -0.01f}) {
        OBB upper = edgeBox(Vec3(0, 0, 1));
        Mat4 lift;
        // Each cube reaches sqrt(2) towards the other, so with the centres 2 * sqrt(2) + gap apart
        // exactly `gap` is left between the edges: 0.01 keeps them apart and -0.01 makes them
        // overlap.
        Mat4::createTranslation(0, 2 * root2 + gap, 0, &lift);
        upper.transform(lift);
        EXPECT_EQ(lower.intersects(upper), gap < 0) << "gap " << gap;
        EXPECT_EQ(upper.intersects(lower), gap < 0) << "gap " << gap << " (reversed)";
    }

    // Flat boxes: the zero cross axes never separate.
    OBB flat;
    // The axes of these boxes are parallel, so cross products such as x with x are zero vectors,
    // onto which everything projects as 0. Equal projections must count as touching, or boxes that
    // plainly overlap would be reported as apart.
    flat.set(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(1, 1, 0));
    EXPECT_TRUE(flat.intersects(unit));
    EXPECT_TRUE(flat.intersects(flat));
}

TEST(OBBTest, SetAndTransform) {
    OBB box;
    const float c = std::sqrt(0.5f);
    // The x and y axes are turned 45 degrees about z; c is about 0.7071, which gives them length
    // 1. The half sizes are measured along these axes, not along the world's.
    box.set(Vec3(1, 1, 1), Vec3(c, c, 0), Vec3(-c, c, 0), Vec3(0, 0, 1), Vec3(2, 1, 3));
    Vec3 corners[8];
    box.getCorners(corners);
    // Corner 3 adds all three half axes to the centre, giving about (1.707, 3.121, 4), and corner
    // 6 subtracts them all.
    EXPECT_TRUE(vecNear(corners[3], Vec3(1, 1, 1) + Vec3(c, c, 0) * 2 + Vec3(-c, c, 0) + Vec3(0, 0, 3)));
    EXPECT_TRUE(vecNear(corners[6], Vec3(1, 1, 1) - Vec3(c, c, 0) * 2 - Vec3(-c, c, 0) - Vec3(0, 0, 3)));
    // The _extent vectors are axis times half size, stored beside the two, so every change of the
    // box has to refresh them.
    EXPECT_TRUE(vecNear(box._extentX, Vec3(2 * c, 2 * c, 0)));

    Mat4 scale;
    Mat4::createScale(2, 2, 2, &scale);
    box.transform(scale);
    EXPECT_TRUE(vecNear(box._center, Vec3(2, 2, 2)));
    // The scale goes into the half sizes, (2, 1, 3) to (4, 2, 6), and not into the axes. The
    // centre doubles too, because the scaling is about the origin.
    EXPECT_TRUE(vecNear(box._extents, Vec3(4, 2, 6)));
    EXPECT_NEAR(box._xAxis.length(), 1.0f, 1e-6f) << "axes stay unit";
    EXPECT_TRUE(vecNear(box._xAxis, Vec3(c, c, 0)));
    EXPECT_TRUE(vecNear(box._extentZ, Vec3(0, 0, 6)));
}

TEST(RayTest, AgainstAxisAlignedBoxes) {
    const AABB box(Vec3(-1, -1, -1), Vec3(1, 1, 1));
    struct Case {
        Vec3 origin, direction;
        bool hit;
        float distance;
        const char* what;
    } cases[] = {
        {{0, 0, -10}, {0, 0, 1}, true, 9, "straight at the min-z face"},
        {{0, 0, 10}, {0, 0, -2}, true, 9, "at the max-z face, direction normalised"},
        {{0.5f, 0.5f, 0.5f}, {1, 0, 0}, true, 0, "from inside"},
        {{-1, 0, 0}, {1, 0, 0}, true, 0, "from the min-x face into the box"},
        {{0, 0, -10}, {0, 0, -1}, false, 0, "pointing away"},
        {{0, 2, -10}, {0, 0, 1}, false, 0, "parallel to a face, outside"},
        {{-10, 1, 0}, {1, 0, 0}, true, 9, "grazing along the max-y face"},
        {{-10, -10, 0}, {1, 1, 0}, true, 9 * std::sqrt(2.0f), "diagonally at an edge"},
        {{-10, 0, 0}, {0, 0, 0}, false, 0, "no direction"},
    };
    for (const Case& c : cases) {
        // The constructor normalises the direction, so distances are lengths in space: from z = 10
        // with direction (0, 0, -2) the face is 9 away, not 4.5.
        const Ray ray(c.origin, c.direction);
        // Starting from -1 shows that a miss writes 0 and does not merely leave the variable
        // alone. A hit from inside also gives 0, so only the returned bool tells the two apart.
        float distance = -1;
        EXPECT_EQ(ray.intersects(box, &distance), c.hit) << c.what;
        EXPECT_NEAR(distance, c.distance, 1e-4f) << c.what;
        EXPECT_EQ(ray.intersects(box), c.hit) << c.what << " (no distance)";
    }

    // A flat box (no depth) is still hit on its face.
    const AABB flat(Vec3(-1, -1, 0), Vec3(1, 1, 0));
    float distance = 0;
    // The slab on z has no thickness, so the ray enters and leaves it at the same distance, 10,
    // and that must still count as a hit.
    EXPECT_TRUE(Ray(Vec3(0, 0, -10), Vec3(0, 0, 1)).intersects(flat, &distance));
    EXPECT_FLOAT_EQ(distance, 10);
    EXPECT_FALSE(Ray(Vec3(0, 0, -10), Vec3(0, 0, 1)).intersects(AABB(), &distance)) << "the empty box";
    // The hit above left 10 here; the miss has overwritten it.
    EXPECT_EQ(distance, 0);
}

TEST(RayTest, AgainstOrientedBoxesAndTransform) {
    OBB box(AABB(Vec3(-1, -1, -1), Vec3(1, 1, 1)));
    box.transform(rotation(Vec3(0, 0, 1), 45));
    float distance = 0;
    EXPECT_TRUE(Ray(Vec3(-10, 0.2f, 0), Vec3(1, 0, 0)).intersects(box, &distance));
    // In the xy plane the turned box is the diamond |x| + |y| <= sqrt(2). At y = 0.2 the ray from
    // x = -10 enters it at x = -1.214, a distance of about 8.786.
    EXPECT_NEAR(distance, 10 - (std::sqrt(2.0f) - 0.2f), 1e-4f) << "to the turned box's face";
    // The tip of the diamond is at y = 1.414, so 1.5 passes above it and 1.4 still meets it.
    // Against the unturned box both would miss.
    EXPECT_FALSE(Ray(Vec3(-10, 1.5f, 0), Vec3(1, 0, 0)).intersects(box, &distance));
    EXPECT_TRUE(Ray(Vec3(-10, 1.4f, 0), Vec3(1, 0, 0)).intersects(box, &distance));
    EXPECT_FALSE(Ray(Vec3(0, 0, 0), Vec3(1, 0, 0)).intersects(OBB(), &distance)) << "the zero box";
    EXPECT_EQ(distance, 0);

    Ray ray;
    EXPECT_TRUE(vecNear(ray._direction, Vec3(0, 0, 1)));
    ray.set(Vec3(1, 0, 0), Vec3(0, 3, 0));
    EXPECT_TRUE(vecNear(ray._direction, Vec3(0, 1, 0)));
    Mat4 m;
    Mat4::createTranslation(0, 0, 5, &m);
    m.multiply(rotation(Vec3(0, 0, 1), 90));
    m.scale(3);
    // The matrix scales by 3, turns by 90 degrees and then moves. The origin goes from (1, 0, 0)
    // over (3, 0, 0) and (0, 3, 0) to (0, 3, 5); the direction goes from (0, 1, 0) to (-3, 0, 0)
    // and is shortened to length 1 again.
    ray.transform(m);
    EXPECT_TRUE(vecNear(ray._origin, Vec3(0, 3, 5)));
    EXPECT_TRUE(vecNear(ray._direction, Vec3(-1, 0, 0))) << "turned, renormalised, not moved";
}

TEST(PlaneTest, SidesAreExact) {
    Plane plane;
    EXPECT_TRUE(vecNear(plane.getNormal(), Vec3(0, 0, 1)));
    EXPECT_EQ(plane.getDist(), 0);
    // The smallest positive float there is. Any epsilon in getSide, however small, would turn the
    // two checks that use it into IN_PLANE.
    const float tiny = std::numeric_limits<float>::denorm_min();
    EXPECT_EQ(plane.getSide(Vec3(5, -7, 0)), PointSide::IN_PLANE);
    EXPECT_EQ(plane.getSide(Vec3(0, 0, tiny)), PointSide::FRONT_PLANE);
    EXPECT_EQ(plane.getSide(Vec3(0, 0, -tiny)), PointSide::BEHIND_PLANE);

    // Normal and distance are both divided by the normal's length, 2, so the plane stays where it
    // was, at z = 4 / 2 = 2. Scaling the normal alone would move it to z = 4.
    plane.initPlane(Vec3(0, 0, 2), 4);
    EXPECT_TRUE(vecNear(plane.getNormal(), Vec3(0, 0, 1)));
    EXPECT_EQ(plane.getDist(), 2);
    EXPECT_EQ(plane.getSide(Vec3(1, 1, 2)), PointSide::IN_PLANE);
    // A signed distance, 5 - 2, from the plane at z = 2.
    EXPECT_FLOAT_EQ(plane.dist2Plane(Vec3(0, 0, 5)), 3);

    // There is no length to divide by here, and a plain division would put NaN into the plane, for
    // which every comparison is false.
    plane.initPlane(Vec3(0, 0, 0), 1);
    EXPECT_EQ(plane.getSide(Vec3(1, 2, 3)), PointSide::BEHIND_PLANE) << "a zero normal stays finite";

    PUPlane pu;
    EXPECT_EQ(pu.getDistance(Vec3(1, 2, 3)), 0);
    pu.redefine(Vec3(0, 2, 0), Vec3(0, 3, 0));
    EXPECT_TRUE(vecNear(pu.normal, Vec3(0, 2, 0))) << "not normalised";
    // d is minus the dot product of normal and point, -(2 * 3). Its sign is the opposite of
    // Plane's distance, which is subtracted.
    EXPECT_EQ(pu.d, -6);
    // 2 * 4 - 6 = 2, although the point is only 1 away from the plane: since the normal keeps its
    // length of 2, the result is scaled by it.
    EXPECT_EQ(pu.getDistance(Vec3(0, 4, 0)), 2);
}

}  // namespace geometrytest
