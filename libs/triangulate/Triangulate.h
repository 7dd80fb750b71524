#pragma once
// Triangulation of a simple polygon, optionally with holes, by ear
// clipping. Holes are joined to the outline by a bridge to a visible
// outline vertex, which turns the polygon with holes into one weakly simple
// ring that the ear clipper then cuts. Meant for sprite outlines of tens to
// a few thousand points.
#include <array>
#include <cstddef>
#include <vector>

namespace triangulate {

struct Point {
    double x = 0;
    double y = 0;
};

// Three indices into the input points: the outline first, then each hole in
// order. Every triangle is counter-clockwise.
using Triangle = std::array<size_t, 3>;

// False when the input is not a polygon (fewer than 3 distinct points, zero
// area) or when no ear can be found because the outline crosses itself; the
// triangles cut until then are kept in `out`.
bool triangulate(const std::vector<Point>& outline, const std::vector<std::vector<Point>>& holes,
                 std::vector<Triangle>& out);

inline bool triangulate(const std::vector<Point>& outline, std::vector<Triangle>& out) {
    return triangulate(outline, {}, out);
}

}  // namespace triangulate
