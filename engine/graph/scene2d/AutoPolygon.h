#pragma once
// Builds the triangle mesh of an image's visible part: traces the outline
// of the pixels whose alpha exceeds a threshold, simplifies it, widens it a
// little, triangulates it and gives each vertex its texture coordinate.
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "base/Vec2.h"
#include "scene2d/PolygonInfo.h"

namespace cairn {

class Image;

class AutoPolygon {
public:
    explicit AutoPolygon(const std::string& filename);
    ~AutoPolygon();
    AutoPolygon(const AutoPolygon&) = delete;
    AutoPolygon& operator=(const AutoPolygon&) = delete;

    // A zero rect means the whole image; any other rect is in points.
    PolygonInfo generateTriangles(const Rect& rect = Rect::ZERO, float epsilon = 2.0f, float threshold = 0.05f);
    static PolygonInfo generatePolygon(const std::string& filename, const Rect& rect = Rect::ZERO, float epsilon = 2.0f,
                                       float threshold = 0.05f);

    // The stages, for callers that want the outline itself. Points are in
    // points with y upwards; rects are in pixels.
    std::vector<Vec2> trace(const Rect& rect, float threshold);
    std::vector<Vec2> reduce(const std::vector<Vec2>& points, const Rect& rect, float epsilon);
    std::vector<Vec2> expand(const std::vector<Vec2>& points, const Rect& rect, float epsilon);
    TrianglesCommand::Triangles triangulate(const std::vector<Vec2>& points);
    void calculateUV(const Rect& rect, V3F_C4B_T2F* verts, ssize_t count);

protected:
    Vec2 findFirstNoneTransparentPixel(const Rect& rect, float threshold, bool* found);
    std::vector<Vec2> marchSquare(const Rect& rect, const Vec2& start, float threshold);
    unsigned int getSquareValue(int x, int y, const Rect& rect, float threshold);
    bool isSolid(int x, int y, float threshold) const;
    std::vector<Vec2> rdp(const std::vector<Vec2>& v, float optimization);
    float perpendicularDistance(const Vec2& i, const Vec2& start, const Vec2& end);
    Rect getRealRect(const Rect& rect);

    Image* _image = nullptr;
    unsigned char* _data = nullptr;
    std::string _filename;
    unsigned int _width = 0;
    unsigned int _height = 0;
    float _scaleFactor = 1.0f;
    // Bytes per pixel and the alpha byte within it (-1: no alpha, every
    // pixel solid); 0 bytes when the pixels cannot be read.
    int _bytesPerPixel = 0;
    int _alphaOffset = -1;
};

}  // namespace cairn
