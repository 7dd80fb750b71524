/*
 * Turns the solid pixels of an image into a textured triangle mesh. The constructor loads the
 * image and works out how to find a pixel's alpha; generateTriangles then runs trace, reduce,
 * expand, triangulate and calculateUV in that order, each working on the result of the one before.
 * Pixel rects have y downwards, while outline points are relative to the rect, divided by the
 * scale factor and have y upwards, and calculateUV turns them back. An outline that comes out
 * empty stays empty through the later stages and ends as a mesh without vertices.
 */
#include "scene2d/AutoPolygon.h"

#include <algorithm>
#include <clipper.hpp>
#include <cmath>
#include <cstring>
#include <unordered_set>
#include <utility>

#include "base/Log.h"
#include "base/MathBase.h"
#include "image/Image.h"
#include "scene2d/SceneHost.h"
#include "triangulate/Triangulate.h"

namespace cairn {

// A failed load leaves _bytesPerPixel at 0, and so does an unsupported layout. trace and
// generateTriangles test that value before a pixel is read, so the object can still be used and
// gives empty results.
AutoPolygon::AutoPolygon(const std::string& filename) : _filename(filename) {
    _scaleFactor = SceneHost::get()->getContentScaleFactor();
    _image = new Image();
    if (!_image->initWithImageFile(filename)) {
        log("AUTOPOLYGON: cannot load image %s", filename.c_str());
        return;
    }
    // Points at pixels held by _image, which is therefore kept until the destructor.
    _data = _image->getData();
    _width = static_cast<unsigned int>(_image->getWidth());
    _height = static_cast<unsigned int>(_image->getHeight());
    // Each layout is read with its own pixel size; reading 4 bytes a pixel
    // from a 3-byte image would run past its end.
    switch (_image->getRenderFormat()) {
        case PixelFormat::RGBA8888:
            _bytesPerPixel = 4;
            _alphaOffset = 3;
            break;
        // No alpha byte here: _alphaOffset stays -1 and isSolid takes every pixel as solid.
        case PixelFormat::RGB888:
            _bytesPerPixel = 3;
            break;
        case PixelFormat::AI88:
            _bytesPerPixel = 2;
            _alphaOffset = 1;
            break;
        case PixelFormat::A8:
            _bytesPerPixel = 1;
            _alphaOffset = 0;
            break;
        case PixelFormat::I8:
            _bytesPerPixel = 1;
            break;
        default:
            log("AUTOPOLYGON: pixel format of %s cannot be traced", filename.c_str());
            break;
    }
    // Multiplied in 64 bits because the product can exceed 32: 40000 * 40000 * 4 is 6.4 billion. A
    // buffer shorter than its dimensions promise is marked unreadable, since isSolid does not
    // check its index against the length.
    if (_bytesPerPixel && static_cast<int64_t>(_width) * _height * _bytesPerPixel > _image->getDataLen()) {
        log("AUTOPOLYGON: pixels of %s end early", filename.c_str());
        _bytesPerPixel = 0;
    }
}

AutoPolygon::~AutoPolygon() { CC_SAFE_RELEASE(_image); }

// Finds the alpha byte by row, column and layout: with a width of 10 and 4 bytes a pixel, (3, 2)
// reads byte (2 * 10 + 3) * 4 + 3 = 95. The caller must keep x and y inside the image. The
// threshold is compared with the raw byte from 0 to 255, so the default of 0.05 accepts an alpha
// of 1 and up.
bool AutoPolygon::isSolid(int x, int y, float threshold) const {
    if (_alphaOffset < 0) return true;
    const size_t index = (static_cast<size_t>(y) * _width + static_cast<size_t>(x)) * _bytesPerPixel + _alphaOffset;
    return _data[index] > threshold;
}

// Scans row by row from the top, so the pixel found has no solid pixel before it in its own row or
// in the rows above, within the rect. found tells a miss apart from a real result, as Vec2::ZERO
// alone could not.
Vec2 AutoPolygon::findFirstNoneTransparentPixel(const Rect& rect, float threshold, bool* found) {
    *found = false;
    for (int y = saturatingCast<int>(rect.origin.y); y < saturatingCast<int>(rect.origin.y + rect.size.height); ++y)
        for (int x = saturatingCast<int>(rect.origin.x); x < saturatingCast<int>(rect.origin.x + rect.size.width); ++x)
            if (isSolid(x, y, threshold)) {
                *found = true;
                // The result is a grid corner, not a pixel: y + 1 gives the lower left corner of
                // the pixel found, which lies on the outline because the pixel to its left is
                // empty or outside the rect.
                return Vec2(static_cast<float>(x), static_cast<float>(y + 1));
            }
    return Vec2::ZERO;
}

// Describes the four pixels that meet at grid corner (x, y) as one number: upper left 1, upper
// right 2, lower left 4, lower right 8. Two solid pixels below the corner give 4 + 8 = 12. Pixels
// beyond the limits count as empty, so an outline closes even where the image is solid up to its
// border.
unsigned int AutoPolygon::getSquareValue(int x, int y, const Rect& rect, float threshold) {
    const float minX = rect.origin.x, minY = rect.origin.y;
    const float maxX = rect.origin.x + rect.size.width - 2, maxY = rect.origin.y + rect.size.height - 2;
    auto solidAt = [&](int px, int py) {
        if (px < minX || py < minY || px > maxX || py > maxY) return false;
        return isSolid(px, py, threshold);
    };
    unsigned int sv = 0;
    if (solidAt(x - 1, y - 1)) sv += 1;
    if (solidAt(x, y - 1)) sv += 2;
    if (solidAt(x - 1, y)) sv += 4;
    if (solidAt(x, y)) sv += 8;
    return sv;
}

// Walks from corner to corner along the edge between solid and empty pixels, keeping the solid
// side on its left, until it is back at the start. A single solid pixel at (5, 5) starts at (5, 6)
// and goes right, up, left and down, which gives four points.
std::vector<Vec2> AutoPolygon::marchSquare(const Rect& rect, const Vec2& start, float threshold) {
    const int startX = saturatingCast<int>(start.x), startY = saturatingCast<int>(start.y);
    int curx = startX, cury = startY;
    int stepx = 0, stepy = 0, prevx = 0, prevy = 0;
    std::unordered_set<long long> case6, case9;
    std::vector<Vec2> points;
    // A corner among four equal pixels has no edge to follow, and the switch below has no step for
    // 0 or 15.
    const unsigned int first = getSquareValue(curx, cury, rect, threshold);
    if (first == 0 || first == 15) {
        log("AUTOPOLYGON: no outline of %s starts at (%d, %d)", _filename.c_str(), startX, startY);
        return points;
    }
    // A closed outline visits each grid corner at most twice (the
    // ambiguous squares); more steps than that means the trace is lost.
    const long long maxSteps =
        2LL * (saturatingCast<long long>(rect.size.width) + 2) * (saturatingCast<long long>(rect.size.height) + 2) + 8;
    long long steps = 0;
    do {
        // For a rect of 10 x 10 the limit is 2 * 12 * 12 + 8 = 296 steps. A lost trace returns no
        // points at all, so that no partial outline reaches the later stages.
        if (++steps > maxSteps) {
            log("AUTOPOLYGON: outline of %s does not close after %lld steps", _filename.c_str(), maxSteps);
            return {};
        }
        prevx = stepx;
        prevy = stepy;
        const unsigned int sv = getSquareValue(curx, cury, rect, threshold);
        const long long index = static_cast<long long>(curx) + static_cast<long long>(cury) * _width;
        switch (sv) {
            case 1:
            case 5:
            case 13:
                stepx = 0;
                stepy = -1;
                break;
            case 8:
            case 10:
            case 11:
                stepx = 0;
                stepy = 1;
                break;
            case 4:
            case 12:
            case 14:
                stepx = -1;
                stepy = 0;
                break;
            case 2:
            case 3:
            case 7:
                stepx = 1;
                stepy = 0;
                break;
            case 6:
                // Only the upper right and lower left pixels are solid, so the outline can pass
                // this corner twice. The first visit leaves to the right and is remembered; the
                // second finds the mark, removes it and leaves to the left. Without the mark the
                // second visit would take the first way out again.
                if (case6.erase(index)) {
                    stepx = -1;
                    stepy = 0;
                } else {
                    case6.insert(index);
                    stepx = 1;
                    stepy = 0;
                }
                break;
            case 9:
                // The other diagonal, upper left and lower right: up on the first visit, down on
                // the second.
                if (case9.erase(index)) {
                    stepx = 0;
                    stepy = 1;
                } else {
                    case9.insert(index);
                    stepx = 0;
                    stepy = -1;
                }
                break;
            default:
                break;
        }
        curx += stepx;
        cury += stepy;
        // Changes from image pixels to outline points: with a rect at y 100 that is 50 high and a
        // scale of 2, a corner at y 120 becomes (50 - 120 + 100) / 2 = 15.
        const Vec2 p((curx - rect.origin.x) / _scaleFactor, (rect.size.height - cury + rect.origin.y) / _scaleFactor);
        // A step in the same direction moves the last point instead of adding one, so a straight
        // edge of ten pixels costs one point.
        if (stepx == prevx && stepy == prevy && !points.empty())
            points.back() = p;
        else
            points.push_back(p);
    } while (curx != startX || cury != startY);
    return points;
}

// The rect must lie inside the image, as getRealRect ensures for generateTriangles: the scan for
// the first pixel does not check the image's bounds.
std::vector<Vec2> AutoPolygon::trace(const Rect& rect, float threshold) {
    if (!_bytesPerPixel) return {};
    bool found = false;
    const Vec2 first = findFirstNoneTransparentPixel(rect, threshold, &found);
    if (!found) {
        log("AUTOPOLYGON: %s has no pixel above the threshold", _filename.c_str());
        return {};
    }
    return marchSquare(rect, first, threshold);
}

// Measures from i to the endless line through start and end. For (0, 5) and a line from (0, 0) to
// (4, 3) the slope is 0.75, and the result is 5 / 1.25 = 4. A vertical line has no slope and would
// divide by zero, so it is answered first.
float AutoPolygon::perpendicularDistance(const Vec2& i, const Vec2& start, const Vec2& end) {
    if (start.x == end.x) return std::fabs(i.x - end.x);
    if (start.y == end.y) return std::fabs(i.y - end.y);
    const float slope = (end.y - start.y) / (end.x - start.x);
    const float intercept = start.y - slope * start.x;
    return std::fabs(slope * i.x - i.y + intercept) / std::sqrt(slope * slope + 1);
}

std::vector<Vec2> AutoPolygon::rdp(const std::vector<Vec2>& v, float optimization) {
    if (v.size() < 3) return v;
    // Ranges of the outline on a stack of our own, and a mark for each
    // point kept: an outline with many teeth splits one point off at a
    // time, and copying each range at each level took memory quadratic in
    // its length, and as many levels of the call stack.
    std::vector<char> keep(v.size(), 0);
    // Both ends are kept whatever the tolerance, as they are the first chord that the other points
    // are measured against.
    keep.front() = keep.back() = 1;
    std::vector<std::pair<size_t, size_t>> ranges{{0, v.size() - 1}};
    while (!ranges.empty()) {
        const auto [first, last] = ranges.back();
        ranges.pop_back();
        size_t index = 0;
        float dist = 0;
        for (size_t i = first + 1; i < last; ++i) {
            const float d = perpendicularDistance(v[i], v[first], v[last]);
            if (d > dist) {
                dist = d;
                index = i;
            }
        }
        // The farthest point splits the range in two. The comparison is strict, so even a
        // tolerance of 0 drops points lying exactly on the chord, and a range with nothing between
        // its ends is not split. The order in which ranges are handled does not matter, because
        // the marks are collected in outline order afterwards.
        if (dist > optimization) {
            keep[index] = 1;
            ranges.emplace_back(index, last);
            ranges.emplace_back(first, index);
        }
    }
    std::vector<Vec2> kept;
    for (size_t i = 0; i < v.size(); ++i)
        if (keep[i]) kept.push_back(v[i]);
    return kept;
}

std::vector<Vec2> AutoPolygon::reduce(const std::vector<Vec2>& points, const Rect& rect, float epsilon) {
    if (points.size() < 3) {
        log("AUTOPOLYGON: cannot reduce points for %s that has less than 3 points in input, e: %f", _filename.c_str(),
            epsilon);
        return {};
    }
    // An outline this short, such as a plain rectangle, goes on as traced.
    if (points.size() < 9) {
        log("AUTOPOLYGON: cannot reduce points for %s e: %f", _filename.c_str(), epsilon);
        return points;
    }
    const float maxEp = std::min(rect.size.width, rect.size.height) / _scaleFactor / 2;
    // Kept between 0 and half the shorter side: a rect of 100 x 40 pixels at scale 2 allows at
    // most 40 / 2 / 2 = 10. A negative tolerance would make rdp split ranges without inner points
    // for ever.
    const float ep = std::min(std::max(epsilon, 0.0f), maxEp);
    std::vector<Vec2> result = rdp(points, ep);
    if (result.size() >= 2) {
        const Vec2 last = result.back();
        // The two ends are neighbours on the closed outline, yet rdp keeps both. When they nearly
        // coincide they are merged: with ep 2, a front at (5, 10) and a last point at (5, 10.5)
        // are 0.5 apart, less than 1, so the front moves to y 10.5 and the last point goes.
        if (last.y > result.front().y && last.getDistance(result.front()) < ep * 0.5f) {
            result.front().y = last.y;
            result.pop_back();
        }
    }
    return result;
}

// Clipper works on integers, so coordinates are multiplied by 10 and keep one decimal: 2.5 becomes
// 25, and an epsilon of 2 widens by 20 units. Everything handed to Clipper here must use the same
// factor.
std::vector<Vec2> AutoPolygon::expand(const std::vector<Vec2>& points, const Rect& rect, float epsilon) {
    if (points.size() < 3) {
        log("AUTOPOLYGON: cannot expand points for %s with less than 3 points, e: %f", _filename.c_str(), epsilon);
        return {};
    }
    ClipperLib::Path subj;
    for (const Vec2& p : points)
        subj.push_back(
            ClipperLib::IntPoint(saturatingCast<ClipperLib::cInt>(p.x * 10), saturatingCast<ClipperLib::cInt>(p.y * 10)));
    ClipperLib::PolyTree solution;
    ClipperLib::ClipperOffset co(2.0, 0.25);
    co.AddPath(subj, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    co.Execute(solution, epsilon * 10);

    // One outer contour goes on from here; holes are skipped and further contours are left out.
    ClipperLib::PolyNode* p2 = solution.GetFirst();
    if (!p2) {
        log("AUTOPOLYGON: Clipper failed to expand the points");
        return points;
    }
    while (p2 && p2->IsHole()) p2 = p2->GetNext();
    if (!p2) return points;

    ClipperLib::Clipper cl;
    cl.StrictlySimple(true);
    cl.AddPath(p2->Contour, ClipperLib::ptSubject, true);
    // The widened outline is cut back to the rect, in the same tenths: 100 pixels at scale 2 give
    // a width of 500. Otherwise its texture coordinates would reach pixels outside the rect.
    const auto w = saturatingCast<ClipperLib::cInt>(rect.size.width / _scaleFactor * 10);
    const auto h = saturatingCast<ClipperLib::cInt>(rect.size.height / _scaleFactor * 10);
    ClipperLib::Path clamp{ClipperLib::IntPoint(0, 0), ClipperLib::IntPoint(w, 0), ClipperLib::IntPoint(w, h),
                           ClipperLib::IntPoint(0, h)};
    cl.AddPath(clamp, ClipperLib::ptClip, true);
    ClipperLib::PolyTree out;
    cl.Execute(ClipperLib::ctIntersection, out, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);

    ClipperLib::PolyNode* p3 = out.GetFirst();
    while (p3 && p3->IsHole()) p3 = p3->GetNext();
    // An empty intersection: the outline as traced is still a usable mesh.
    if (!p3) return points;
    std::vector<Vec2> result;
    result.reserve(p3->Contour.size());
    for (const auto& pt : p3->Contour) result.emplace_back(pt.X / 10.0f, pt.Y / 10.0f);
    return result;
}

// Builds an indexed mesh in which corners at the same position share a vertex: a square cut into
// two triangles has 6 indices but 4 vertices. If the outline does not triangulate whole, the
// triangles that were found are still used. The returned arrays come from new[] and belong to the
// caller.
TrianglesCommand::Triangles AutoPolygon::triangulate(const std::vector<Vec2>& points) {
    TrianglesCommand::Triangles result;
    if (points.size() < 3) {
        log("AUTOPOLYGON: cannot triangulate %s with less than 3 points", _filename.c_str());
        return result;
    }
    std::vector<triangulate::Point> outline;
    outline.reserve(points.size());
    for (const Vec2& p : points) outline.push_back({p.x, p.y});
    std::vector<triangulate::Triangle> tris;
    if (!triangulate::triangulate(outline, tris)) {
        log("AUTOPOLYGON: the outline of %s does not triangulate whole", _filename.c_str());
    }
    std::vector<V3F_C4B_T2F> verts;
    std::vector<unsigned short> indices;
    for (const auto& t : tris)
        for (size_t k : t) {
            const Vec3 v(points[k].x, points[k].y, 0);
            size_t found = verts.size();
            for (size_t j = 0; j < verts.size(); ++j)
                if (verts[j].vertices == v) {
                    found = j;
                    break;
                }
            if (found == verts.size()) {
                // An index is an unsigned short, so 65535 is the highest vertex it can name. The
                // result is still without arrays here, so nothing needs freeing.
                if (verts.size() >= 65536) {
                    log("AUTOPOLYGON: mesh of %s has too many vertices", _filename.c_str());
                    return result;
                }
                V3F_C4B_T2F vert;
                vert.vertices = v;
                vert.colors = Color4B::WHITE;
                vert.texCoords = Tex2F(0, 0);
                verts.push_back(vert);
            }
            indices.push_back(static_cast<unsigned short>(found));
        }
    if (verts.empty()) return result;
    result.verts = new V3F_C4B_T2F[verts.size()];
    result.indices = new unsigned short[indices.size()];
    std::memcpy(result.verts, verts.data(), verts.size() * sizeof(V3F_C4B_T2F));
    std::memcpy(result.indices, indices.data(), indices.size() * sizeof(unsigned short));
    result.vertCount = static_cast<int>(verts.size());
    result.indexCount = static_cast<int>(indices.size());
    return result;
}

// Undoes the conversion made in marchSquare and divides by the image size. With scale 2, a rect at
// (32, 16) that is 64 high and an image of 256 x 128, the vertex (10, 20) gets u = (20 + 32) / 256
// = 0.203 and v = (16 + 64 - 40) / 128 = 0.3125.
void AutoPolygon::calculateUV(const Rect& rect, V3F_C4B_T2F* verts, ssize_t count) {
    if (!_width || !_height) return;
    for (ssize_t i = 0; i < count; ++i) {
        const float u = (verts[i].vertices.x * _scaleFactor + rect.origin.x) / _width;
        const float v = (rect.origin.y + rect.size.height - verts[i].vertices.y * _scaleFactor) / _height;
        verts[i].texCoords = Tex2F(u, v);
    }
}

// Gives the rect in pixels, cut to the image. At scale 2 and an image of 100 x 50, the rect (10,
// 10, 100, 20) becomes (20, 20, 200, 40) and is cut to (20, 20, 80, 30).
Rect AutoPolygon::getRealRect(const Rect& rect) {
    Rect real = rect;
    if (rect.equals(Rect::ZERO)) {
        real = Rect(0, 0, static_cast<float>(_width), static_cast<float>(_height));
    } else {
        real = Rect(rect.origin.x * _scaleFactor, rect.origin.y * _scaleFactor, rect.size.width * _scaleFactor,
                    rect.size.height * _scaleFactor);
    }
    // Pixels outside the image are never read.
    const float x0 = std::max(0.0f, std::floor(real.origin.x)), y0 = std::max(0.0f, std::floor(real.origin.y));
    const float x1 = std::min(static_cast<float>(_width), real.origin.x + real.size.width);
    const float y1 = std::min(static_cast<float>(_height), real.origin.y + real.size.height);
    // A rect wholly outside gets size 0, so trace finds no pixel in it.
    if (x1 <= x0 || y1 <= y0) return Rect(x0, y0, 0, 0);
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

PolygonInfo AutoPolygon::generateTriangles(const Rect& rect, float epsilon, float threshold) {
    PolygonInfo info;
    info.setFilename(_filename);
    // The info returned for unreadable pixels has its filename set but is given no rect or
    // triangles.
    if (!_bytesPerPixel) return info;
    const Rect realRect = getRealRect(rect);
    info.setRect(realRect);
    std::vector<Vec2> points = trace(realRect, threshold);
    points = reduce(points, realRect, epsilon);
    points = expand(points, realRect, epsilon);
    TrianglesCommand::Triangles tris = triangulate(points);
    calculateUV(realRect, tris.verts, tris.vertCount);
    // Hands over the arrays that triangulate allocated; they are not freed here.
    info.setOwnedTriangles(tris);
    return info;
}

PolygonInfo AutoPolygon::generatePolygon(const std::string& filename, const Rect& rect, float epsilon,
                                         float threshold) {
    // The image is loaded anew for each call and let go with this local object.
    AutoPolygon ap(filename);
    return ap.generateTriangles(rect, epsilon, threshold);
}

}  // namespace cairn
