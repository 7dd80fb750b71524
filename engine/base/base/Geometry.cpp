/*
 * Compares sizes and rectangles and turns brace notation into points, sizes and rectangles. The
 * three string readers share one pair parser: a rectangle is cut into its point half and its size
 * half, and each half goes through it. Whatever fails on the way ends in the ZERO constant of the
 * result type, so a caller can't tell a malformed text from a real zero.
 */
#include "base/Geometry.h"

#include <cmath>
#include <vector>

#include "base/ccUtils.h"

namespace cairn {

// The tolerance is absolute and the comparison strict. Once both values are 1 or more,
// neighbouring floats lie at least FLT_EPSILON apart, so only identical numbers pass.
bool Size::equals(const Size& other) const {
    return std::fabs(width - other.width) < FLT_EPSILON && std::fabs(height - other.height) < FLT_EPSILON;
}

bool Rect::equals(const Rect& rect) const { return origin.equals(rect.origin) && size.equals(rect.size); }

// A negative width or height puts the maximum below the minimum, so such a rectangle contains no
// point.
bool Rect::containsPoint(const Vec2& point) const {
    return point.x >= getMinX() && point.x <= getMaxX() && point.y >= getMinY() && point.y <= getMaxY();
}

bool Rect::intersectsRect(const Rect& rect) const {
    return !(getMaxX() < rect.getMinX() || rect.getMaxX() < getMinX() || getMaxY() < rect.getMinY() ||
             rect.getMaxY() < getMinY());
}

namespace geometry_detail {

// "{a,b}" into two numbers; false for any other form.
bool parsePair(const std::string& str, float* first, float* second) {
    if (str.empty()) return false;
    size_t open = str.find('{');
    size_t close = str.find('}');
    if (open == std::string::npos || close == std::string::npos || close < open) return false;
    std::string content = str.substr(open + 1, close - open - 1);
    // A brace left inside means nesting, as in "{{1,2}", which gives "{1,2" here. Text outside the
    // braces is ignored, so " {3,4}" is accepted.
    if (content.empty() || content.find_first_of("{}") != std::string::npos) return false;

    std::vector<std::string> pieces;
    size_t start = 0;
    // Empty pieces are kept so that the count below can refuse them: "1,,2" makes three pieces,
    // and "1," makes two with the second empty.
    for (;;) {
        size_t comma = content.find(',', start);
        pieces.push_back(content.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (pieces.size() != 2 || pieces[0].empty() || pieces[1].empty()) return false;
    *first = (float)utils::atof(pieces[0].c_str());
    *second = (float)utils::atof(pieces[1].c_str());
    return true;
}

}  // namespace geometry_detail

Vec2 PointFromString(const std::string& str) {
    // Left unset because parsePair writes both numbers whenever it returns true, and they are read
    // only then.
    float x, y;
    if (!geometry_detail::parsePair(str, &x, &y)) return Vec2::ZERO;
    return Vec2(x, y);
}

Size SizeFromString(const std::string& str) {
    float w, h;
    if (!geometry_detail::parsePair(str, &w, &h)) return Size::ZERO;
    return Size(w, h);
}

Rect RectFromString(const std::string& str) {
    if (str.empty()) return Rect::ZERO;
    size_t left = str.find('{');
    if (left == std::string::npos) return Rect::ZERO;
    // The outer pair closes at the third '}' (after the point's and the
    // size's).
    size_t right = str.find('}', left);
    for (int i = 0; i < 2 && right != std::string::npos; ++i) right = str.find('}', right + 1);
    if (right == std::string::npos) return Rect::ZERO;

    // "{{1,2},{3,4}}" has left 0 and right 12, so the content is "{1,2},{3,4}".
    std::string content = str.substr(left + 1, right - left - 1);
    size_t pointEnd = content.find('}');
    if (pointEnd == std::string::npos) return Rect::ZERO;
    // Searching from the point's closing brace skips the comma inside the point. In the example
    // the brace is at 4 and the comma at 5.
    size_t comma = content.find(',', pointEnd);
    if (comma == std::string::npos) return Rect::ZERO;

    float x, y, w, h;
    if (!geometry_detail::parsePair(content.substr(0, comma), &x, &y) ||
        !geometry_detail::parsePair(content.substr(comma + 1), &w, &h)) {
        return Rect::ZERO;
    }
    return Rect(x, y, w, h);
}

}  // namespace cairn
