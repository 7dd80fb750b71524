#pragma once
#include <string>

#include "base/Vec2.h"

namespace cairn {

class Size {
public:
    float width;
    float height;

    constexpr Size() : width(0.0f), height(0.0f) {}
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr Size(const Size& other) = default;
    explicit constexpr Size(const Vec2& point) : width(point.x), height(point.y) {}
    Size& operator=(const Size& other) = default;
    Size& operator=(const Vec2& point) {
        width = point.x;
        height = point.y;
        return *this;
    }
    operator Vec2() const { return Vec2(width, height); }

    void setSize(float w, float h) {
        width = w;
        height = h;
    }
    // Both dimensions within FLT_EPSILON.
    bool equals(const Size& other) const;

    Size operator+(const Size& s) const { return Size(width + s.width, height + s.height); }
    Size operator-(const Size& s) const { return Size(width - s.width, height - s.height); }
    Size operator*(float a) const { return Size(width * a, height * a); }
    Size operator/(float a) const { return Size(width / a, height / a); }

    static const Size ZERO;
};

inline constexpr Size Size::ZERO{0.0f, 0.0f};

// Negative widths and heights are stored as given.
class Rect {
public:
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float width, float height) : origin(x, y), size(width, height) {}
    constexpr Rect(const Vec2& pos, const Size& dimension) : origin(pos), size(dimension) {}
    constexpr Rect(const Rect& other) = default;
    Rect& operator=(const Rect& other) = default;

    void setRect(float x, float y, float width, float height) {
        origin.set(x, y);
        size.setSize(width, height);
    }

    float getMinX() const { return origin.x; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMaxY() const { return origin.y + size.height; }

    bool equals(const Rect& rect) const;
    // Edges and corners count as inside.
    bool containsPoint(const Vec2& point) const;
    // Rectangles that share only an edge or a corner intersect.
    bool intersectsRect(const Rect& rect) const;

    static const Rect ZERO;
};

inline constexpr Rect Rect::ZERO{0.0f, 0.0f, 0.0f, 0.0f};

// Brace notation of property lists: "{x,y}", "{w,h}" and "{{x,y},{w,h}}".
// A text of any other form gives the zero value.
Vec2 PointFromString(const std::string& str);
Size SizeFromString(const std::string& str);
Rect RectFromString(const std::string& str);

}  // namespace cairn
