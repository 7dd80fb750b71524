/*
 * Merges the outline and the holes into one point array and works from then on with rings, which
 * are lists of indices into that array. Each ring is cleaned of repeats and turned to a fixed
 * direction, the outline counter-clockwise and the holes clockwise, because the later steps rely
 * on the sign of cross products. The holes are then spliced into the outline ring one by one, and
 * the ear clipper shrinks that single ring until three points are left. Points are never moved or
 * copied into the result, so the triangles hold input indices.
 */
#include "Triangulate.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace triangulate {

namespace {

// Twice the signed area of the triangle o, a, b: positive when b lies to the left of the line from
// o to a. With o (0,0), a (1,0) and b (0,1) it gives 1; swapping a and b gives -1.
double cross(const Point& o, const Point& a, const Point& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Shoelace sum, positive for a counter-clockwise ring. The unit square (0,0), (1,0), (1,1), (0,1)
// sums to 2 and returns 1.
double signedArea(const std::vector<Point>& pts, const std::vector<size_t>& ring) {
    double a = 0;
    for (size_t i = 0, n = ring.size(); i < n; ++i) {
        const Point& p = pts[ring[i]];
        const Point& q = pts[ring[(i + 1) % n]];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2;
}

bool samePoint(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }

// Inside or on the border of the counter-clockwise triangle abc.
bool inTriangle(const Point& p, const Point& a, const Point& b, const Point& c) {
    return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

// True only when each segment's ends lie strictly on opposite sides of the other. An end that
// touches gives a zero product and does not count, so the edges that meet a bridge at its own two
// ends do not block it.
bool segmentsCross(const Point& p1, const Point& p2, const Point& q1, const Point& q2) {
    const double d1 = cross(q1, q2, p1), d2 = cross(q1, q2, p2);
    const double d3 = cross(p1, p2, q1), d4 = cross(p1, p2, q2);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Drops consecutive repeats (and a closing repeat of the first point).
std::vector<size_t> ringOf(const std::vector<Point>& pts, size_t first, size_t count) {
    std::vector<size_t> ring;
    for (size_t i = 0; i < count; ++i) {
        const size_t idx = first + i;
        if (!ring.empty() && samePoint(pts[ring.back()], pts[idx])) continue;
        ring.push_back(idx);
    }
    while (ring.size() > 1 && samePoint(pts[ring.front()], pts[ring.back()])) ring.pop_back();
    return ring;
}

// Joins `hole` (clockwise) into `outer` (counter-clockwise) through its
// rightmost vertex and the nearest outer vertex that the bridge reaches
// without crossing an edge of the outline or of the hole.
bool bridgeHole(const std::vector<Point>& pts, std::vector<size_t>& outer, const std::vector<size_t>& hole,
                const std::vector<std::vector<size_t>>& allHoles) {
    size_t m = 0;
    for (size_t i = 1; i < hole.size(); ++i)
        if (pts[hole[i]].x > pts[hole[m]].x) m = i;
    const Point& hm = pts[hole[m]];

    auto crossesRing = [&](const Point& a, const Point& b, const std::vector<size_t>& ring) {
        for (size_t i = 0, n = ring.size(); i < n; ++i) {
            const Point& p = pts[ring[i]];
            const Point& q = pts[ring[(i + 1) % n]];
            if (segmentsCross(a, b, p, q)) return true;
        }
        return false;
    };

    // The size of the ring stands for "none found", as no valid index can equal it.
    size_t best = outer.size();
    double bestDist = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < outer.size(); ++i) {
        const Point& o = pts[outer[i]];
        const double d = (o.x - hm.x) * (o.x - hm.x) + (o.y - hm.y) * (o.y - hm.y);
        // The distance test comes first because it is cheap, while the crossing tests walk whole
        // rings. On a tie the earlier vertex stays.
        if (d >= bestDist) continue;
        if (crossesRing(hm, o, outer)) continue;
        bool blocked = false;
        for (const auto& h : allHoles)
            if (crossesRing(hm, o, h)) {
                blocked = true;
                break;
            }
        if (blocked) continue;
        best = i;
        bestDist = d;
    }
    if (best == outer.size()) return false;

    std::vector<size_t> joined;
    joined.reserve(outer.size() + hole.size() + 2);
    joined.insert(joined.end(), outer.begin(), outer.begin() + static_cast<std::ptrdiff_t>(best) + 1);
    // The loop runs one step past the hole's size so that its start vertex is entered again at the
    // end, and the outer vertex is repeated after it. These two copies are the way back over the
    // bridge: an outline of 4 and a hole of 4 make a ring of 10.
    for (size_t k = 0; k <= hole.size(); ++k) joined.push_back(hole[(m + k) % hole.size()]);
    joined.push_back(outer[best]);
    joined.insert(joined.end(), outer.begin() + static_cast<std::ptrdiff_t>(best) + 1, outer.end());
    outer.swap(joined);
    return true;
}

bool isEar(const std::vector<Point>& pts, const std::vector<size_t>& ring, size_t prev, size_t cur, size_t next) {
    const Point& a = pts[ring[prev]];
    const Point& b = pts[ring[cur]];
    const Point& c = pts[ring[next]];
    // A reflex or straight corner is no ear. This test relies on the ring being counter-clockwise.
    if (cross(a, b, c) <= 0) return false;
    for (size_t i = 0; i < ring.size(); ++i) {
        if (i == prev || i == cur || i == next) continue;
        const Point& p = pts[ring[i]];
        // Bridge vertices appear twice; their copies do not block the ear.
        if (samePoint(p, a) || samePoint(p, b) || samePoint(p, c)) continue;
        if (inTriangle(p, a, b, c)) return false;
    }
    return true;
}

}  // namespace

bool triangulate(const std::vector<Point>& outline, const std::vector<std::vector<Point>>& holes,
                 std::vector<Triangle>& out) {
    std::vector<Point> pts(outline);
    std::vector<std::pair<size_t, size_t>> holeSpans;
    for (const auto& h : holes) {
        // The span is taken before the points are appended, so it starts at the hole's first
        // index. After an outline of 4 points, a first hole of 3 gets the span (4, 3).
        holeSpans.emplace_back(pts.size(), h.size());
        pts.insert(pts.end(), h.begin(), h.end());
    }

    std::vector<size_t> ring = ringOf(pts, 0, outline.size());
    if (ring.size() < 3) return false;
    const double area = signedArea(pts, ring);
    // The area may be NaN or infinite for extreme input, and NaN passes the comparison with zero,
    // hence the second test.
    if (area == 0 || !std::isfinite(area)) return false;
    if (area < 0) std::reverse(ring.begin(), ring.end());

    std::vector<std::vector<size_t>> holeRings;
    for (const auto& span : holeSpans) {
        std::vector<size_t> h = ringOf(pts, span.first, span.second);
        // A hole without area is skipped rather than refused. Its points stay in the array, so the
        // indices of later holes do not shift.
        if (h.size() < 3 || signedArea(pts, h) == 0) continue;
        if (signedArea(pts, h) > 0) std::reverse(h.begin(), h.end());
        holeRings.push_back(std::move(h));
    }
    // Rightmost holes first, so later bridges can pass the joined ones.
    std::sort(holeRings.begin(), holeRings.end(), [&](const std::vector<size_t>& a, const std::vector<size_t>& b) {
        double ax = -std::numeric_limits<double>::infinity(), bx = ax;
        for (size_t i : a) ax = std::max(ax, pts[i].x);
        for (size_t i : b) bx = std::max(bx, pts[i].x);
        return ax > bx;
    });
    for (size_t i = 0; i < holeRings.size(); ++i) {
        std::vector<std::vector<size_t>> others(holeRings.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                                holeRings.end());
        // Failure here leaves `out` untouched, as no triangle has been cut yet.
        if (!bridgeHole(pts, ring, holeRings[i], others)) return false;
    }

    out.reserve(out.size() + ring.size());
    // Each pass over the ring either cuts an ear or drops a point; a pass
    // that does neither means the ring is not simple.
    size_t stalled = 0;
    size_t cur = 0;
    while (ring.size() > 3) {
        const size_t n = ring.size();
        // After an erase `cur` already names the following point, or lies one past the end, where
        // the modulo brings it back to 0.
        cur %= n;
        const size_t prev = (cur + n - 1) % n, next = (cur + 1) % n;
        const double c = cross(pts[ring[prev]], pts[ring[cur]], pts[ring[next]]);
        // A corner whose two neighbours coincide also has a zero product, but dropping it would
        // leave two equal points side by side.
        if (c == 0 && !samePoint(pts[ring[prev]], pts[ring[next]])) {
            // A straight run: the middle point adds no area.
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(cur));
            stalled = 0;
            continue;
        }
        if (isEar(pts, ring, prev, cur, next)) {
            out.push_back({ring[prev], ring[cur], ring[next]});
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(cur));
            stalled = 0;
            continue;
        }
        ++cur;
        // The count restarts at each removal, so every corner has been tried once nothing was
        // removed for more than n steps. With 5 points the sixth miss in a row gives up.
        if (++stalled > n) return false;
    }
    // The loop stops at exactly three points, so these indices exist. A last triangle without area
    // is left out and the call still succeeds. A square gives (3, 0, 1) in the loop and (1, 2, 3)
    // here.
    if (cross(pts[ring[0]], pts[ring[1]], pts[ring[2]]) > 0) out.push_back({ring[0], ring[1], ring[2]});
    return true;
}

}  // namespace triangulate
