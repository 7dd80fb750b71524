// Outlines traced from an image's alpha, expanded, clipped and
// triangulated; the fixtures come from make_fixtures.py, small cases are
// written here.
#include <cmath>

#include "SpriteTestSupport.h"
#include "scene2d/AutoPolygon.h"
#include "scene2d/Sprite.h"
#include "triangulate/Triangulate.h"

namespace cairn {
namespace {

using AutoPolygonTest = spritetest::SpriteGLTest;

// Checks that each vertex lies within a w by h box whose corner is at the origin. The slack of
// 1e-4 absorbs float rounding from expanding and clipping the outline.
void expectInside(const PolygonInfo& info, float w, float h) {
    for (int i = 0; i < info.triangles.vertCount; ++i) {
        const Vec3& v = info.triangles.verts[i].vertices;
        EXPECT_GE(v.x, -1e-4f);
        EXPECT_LE(v.x, w + 1e-4f);
        EXPECT_GE(v.y, -1e-4f);
        EXPECT_LE(v.y, h + 1e-4f);
    }
}

TEST_F(AutoPolygonTest, OpaqueImagesGiveTheirRectangle) {
    for (const char* file : {"opaque.png", "rgb.png"}) {
        SCOPED_TRACE(file);
        const std::string path = test::fixturePath(std::string("sprites/") + file);
        PolygonInfo info = AutoPolygon::generatePolygon(path);
        // The two fixtures differ in size, so the expected areas are 16 x 16 = 256 and 32 x 32 =
        // 1024.
        const float side = std::string(file) == "rgb.png" ? 16.0f : 32.0f;
        ASSERT_GT(info.getTrianglesCount(), 0u);
        EXPECT_NEAR(info.getArea(), side * side, 0.5f);
        expectInside(info, side, side);
        EXPECT_EQ(info.getFilename(), path);
        EXPECT_TRUE(info.getRect().equals(Rect(0, 0, side, side)));
        // Texture coordinates span the image.
        for (int i = 0; i < info.triangles.vertCount; ++i) {
            const V3F_C4B_T2F& v = info.triangles.verts[i];
            EXPECT_NEAR(v.texCoords.u, v.vertices.x / side, 1e-5f);
            // The vertical coordinate is flipped: a vertex at y = 0, the bottom edge, maps to v =
            // 1, and one at the top maps to v = 0.
            EXPECT_NEAR(v.texCoords.v, 1 - v.vertices.y / side, 1e-5f);
        }
    }
}

TEST_F(AutoPolygonTest, ADiscGivesAMeshCloseToItsOpaqueArea) {
    const std::string path = test::fixturePath("sprites/disc.png");
    test::Pixels disc;
    ASSERT_TRUE(test::readPng(path, disc));
    int opaque = 0;
    // Starts at the fourth byte and moves by four, so it reads alpha only; each comparison adds 0
    // or 1 to the pixel count.
    for (size_t i = 3; i < disc.rgba.size(); i += 4) opaque += disc.rgba[i] > 0;

    PolygonInfo info = AutoPolygon::generatePolygon(path, Rect::ZERO, 1.0f);
    // A plain rectangle needs two triangles, so more than eight shows that the outline follows the
    // curve.
    ASSERT_GT(info.getTrianglesCount(), 8u);
    const float area = info.getArea();
    // Reduced by up to epsilon inwards, then grown by epsilon outwards.
    EXPECT_GT(area, opaque * 0.97f);
    EXPECT_LT(area, opaque * 1.15f);
    expectInside(info, 64, 64);
    for (int i = 0; i + 2 < info.triangles.indexCount; i += 3) {
        const unsigned short* t = info.triangles.indices + i;
        const Vec3 &a = info.triangles.verts[t[0]].vertices, &b = info.triangles.verts[t[1]].vertices,
                   &c = info.triangles.verts[t[2]].vertices;
        // The cross product is twice the triangle's signed area. Above zero means
        // counter-clockwise winding, and the strict test also rejects triangles with no area.
        EXPECT_GT((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x), 0) << "triangle " << i / 3;
    }

    // A sprite drawn from it covers the disc's centre and leaves the corners.
    Sprite* s = Sprite::create(info);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getRenderMode(), Sprite::RenderMode::POLYGON);
    // Centring the 64 x 64 sprite at (32, 32) puts its lower left corner at the origin, so mesh
    // positions and picture positions coincide.
    s->setPosition(32, 32);
    const test::Pixels p = render(s);
    EXPECT_TRUE(spritetest::pixelIs(p, 32, 32, Color4B::WHITE));
    EXPECT_TRUE(spritetest::pixelIs(p, 2, 2, Color4B(0, 0, 0, 255)));
}

TEST_F(AutoPolygonTest, ThresholdsAndUntraceableStarts) {
    test::TempDir dir;
    // 8 x 8, alpha 1 in a 4 x 4 block at (2, 2), alpha 255 at its centre.
    test::Pixels faint;
    faint.width = faint.height = 8;
    faint.rgba.assign(8 * 8 * 4, 0);
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x) faint.rgba[(y * 8 + x) * 4 + 3] = (x == 3 && y == 3) ? 255 : 1;
    ASSERT_TRUE(test::writePng(dir.file("faint.png"), faint));
    struct Case {
        float threshold;
        float area;
    };
    // Thresholds are on the 0 to 255 scale of the alpha bytes. At 0.05 alpha 1 counts as solid and
    // the whole block gives 4 x 4 = 16; at 254 only the single pixel of 255 is left, with area 1.
    for (const Case& c : {Case{0.05f, 16}, Case{254, 1}}) {
        SCOPED_TRACE(c.threshold);
        // An epsilon of zero keeps reduction and expansion from changing the outline, so the area
        // equals the number of solid pixels.
        PolygonInfo info = AutoPolygon::generatePolygon(dir.file("faint.png"), Rect::ZERO, 0.0f, c.threshold);
        EXPECT_NEAR(info.getArea(), c.area, 0.01f);
    }

    // Solid only in the last column: the trace has no defined start.
    test::Pixels edge;
    edge.width = edge.height = 4;
    edge.rgba.assign(4 * 4 * 4, 0);
    // Row 0, column 3: the pixel starts at byte 12 and its alpha is byte 15.
    edge.rgba[(0 * 4 + 3) * 4 + 3] = 255;
    ASSERT_TRUE(test::writePng(dir.file("edge.png"), edge));
    test::Pixels clear = edge;
    clear.rgba.assign(clear.rgba.size(), 0);
    ASSERT_TRUE(test::writePng(dir.file("clear.png"), clear));
    test::LogCapture logs;
    for (const char* file : {"edge.png", "clear.png", "missing.png"}) {
        SCOPED_TRACE(file);
        PolygonInfo info = AutoPolygon::generatePolygon(dir.file(file));
        // A file that cannot be traced or read yields an empty result with null vertices, so
        // callers have to check the count before using the mesh.
        EXPECT_EQ(info.getVertCount(), 0u);
        EXPECT_EQ(info.triangles.verts, nullptr);
    }
    // The two messages tell an image with solid pixels but no traceable outline from one with
    // nothing solid at all.
    EXPECT_TRUE(logs.contains("no outline of"));
    EXPECT_TRUE(logs.contains("has no pixel above the threshold"));
}

TEST_F(AutoPolygonTest, ShortTracesAreNotReducedAndEpsilonIsClampedForReduction) {
    AutoPolygon ap(test::fixturePath("sprites/opaque.png"));
    test::LogCapture logs;
    const std::vector<Vec2> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // Four points are too few to simplify, so they come back as they are, with a log message.
    EXPECT_EQ(ap.reduce(square, Rect(0, 0, 32, 32), 2).size(), 4u);
    EXPECT_TRUE(logs.contains("cannot reduce points for"));
    // Two points cannot enclose an area, so the result is empty instead of the input handed back.
    EXPECT_TRUE(ap.reduce({{0, 0}, {1, 1}}, Rect(0, 0, 32, 32), 2).empty());

    // A circle of 40 points, radius 10: a huge epsilon is clamped to half
    // the rect's smaller side, so something is left.
    std::vector<Vec2> circle;
    // Steps of 0.157 radians make 40 x 0.157 = 6.28, one full turn, so the points close the circle
    // without overlapping.
    for (int i = 0; i < 40; ++i) circle.emplace_back(10 + 10 * std::cos(i * 0.157f), 10 + 10 * std::sin(i * 0.157f));
    // Half of the rect's side of 4 limits epsilon to 2. Used as given, 1000 would exceed the
    // circle's diameter of 20 and no point would stand out enough to be kept.
    const std::vector<Vec2> reduced = ap.reduce(circle, Rect(0, 0, 4, 4), 1000);
    EXPECT_GE(reduced.size(), 3u);
    EXPECT_LT(reduced.size(), circle.size());
}

TEST(TriangulateTest, PolygonsWithHolesAndConcaveOutlines) {
    // Sums signed areas, so a triangle wound clockwise would subtract. The total matches the
    // polygon only if the triangles cover it with consistent counter-clockwise winding.
    auto area = [](const std::vector<triangulate::Point>& pts, const std::vector<triangulate::Triangle>& tris) {
        double a = 0;
        for (const auto& t : tris) {
            const auto &p = pts[t[0]], &q = pts[t[1]], &r = pts[t[2]];
            a += ((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x)) / 2;
        }
        return a;
    };
    // A clockwise "U": concave, 8 points.
    const std::vector<triangulate::Point> u = {{0, 0}, {0, 3}, {1, 3}, {1, 1}, {2, 1}, {2, 3}, {3, 3}, {3, 0}};
    std::vector<triangulate::Triangle> tris;
    ASSERT_TRUE(triangulate::triangulate(u, tris));
    // A simple polygon of n points splits into n - 2 triangles, here 8 - 2 = 6. The area is the 3
    // x 3 square less the 1 x 2 notch, 9 - 2 = 7.
    EXPECT_EQ(tris.size(), 6u);
    EXPECT_DOUBLE_EQ(area(u, tris), 7.0);

    // A 4 x 4 square with a 2 x 2 hole.
    const std::vector<triangulate::Point> outer = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    // The hole is listed in the same direction as the outer square, so callers need not reverse
    // it. The expected area is 16 - 4 = 12.
    const std::vector<std::vector<triangulate::Point>> holes = {{{1, 1}, {3, 1}, {3, 3}, {1, 3}}};
    tris.clear();
    ASSERT_TRUE(triangulate::triangulate(outer, holes, tris));
    // Triangle indices count through the outer points first and then the hole's, so 0 to 3 are the
    // square and 4 to 7 the hole. Looking them up needs the lists joined in that order.
    std::vector<triangulate::Point> all = outer;
    all.insert(all.end(), holes[0].begin(), holes[0].end());
    EXPECT_DOUBLE_EQ(area(all, tris), 12.0);
    for (const auto& t : tris)
        for (size_t i : t) EXPECT_LT(i, all.size());

    // Not a polygon.
    tris.clear();
    // Three points on one line enclose no area and two points form no triangle; both are reported
    // by returning false.
    EXPECT_FALSE(triangulate::triangulate({{0, 0}, {1, 1}, {2, 2}}, tris));
    EXPECT_FALSE(triangulate::triangulate({{0, 0}, {1, 1}}, tris));
    // A bow tie crosses itself: no ear cuts it whole.
    EXPECT_FALSE(triangulate::triangulate({{0, 0}, {2, 2}, {2, 0}, {0, 2}}, tris));
}

}  // namespace
}  // namespace cairn
