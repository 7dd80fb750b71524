#pragma once
// Collects vector shapes in three client-side vertex buffers (triangles,
// points, thin lines) and draws each non-empty buffer with one command per
// frame. Triangle vertices carry their position relative to the shape's edge
// in the texture coordinate, which the program uses to round dots and
// segment ends.

#include "base/PointSpan.h"
#include "base/Types.h"
#include "platform/GL.h"
#include "renderer/CustomCommand.h"
#include "scene2d/Node.h"

namespace cairn {

class PointArray;

class DrawNode : public Node {
public:
    explicit DrawNode(GLfloat lineWidth = 2.0f);
    static const int DEFAULT_TRIANGLE_CAPACITY = 512;
    static const int DEFAULT_POINT_CAPACITY = 64;
    static const int DEFAULT_LINE_CAPACITY = 256;

    static DrawNode* create(GLfloat defaultLineWidth = 2.0f);
    bool init() override;

    void drawPoint(const Vec2& position, const float pointSize, const Color4F& color);
    void drawPoints(const Vec2* position, unsigned int numberOfPoints, const Color4F& color);
    void drawPoints(const Vec2* position, unsigned int numberOfPoints, const float pointSize, const Color4F& color);
    void drawLine(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawRect(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Vec2& p4, const Color4F& color);
    void drawPoly(const Vec2* poli, unsigned int numberOfPoints, bool closePolygon, const Color4F& color);
    void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                    float scaleX, float scaleY, const Color4F& color);
    void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                    const Color4F& color);
    void drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination, unsigned int segments,
                        const Color4F& color);
    // The older name of drawQuadBezier.
    void drawQuadraticBezier(const Vec2& origin, const Vec2& control, const Vec2& destination, unsigned int segments,
                             const Color4F& color) {
        drawQuadBezier(origin, control, destination, segments, color);
    }
    void drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2, const Vec2& destination,
                         unsigned int segments, const Color4F& color);
    // Open curves of segments + 1 points; an empty array draws nothing.
    void drawCardinalSpline(PointArray* config, float tension, unsigned int segments, const Color4F& color);
    void drawCatmullRom(PointArray* points, unsigned int segments, const Color4F& color);

    void drawDot(const Vec2& pos, float radius, const Color4F& color);
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    void drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    void drawSolidPoly(const Vec2* poli, unsigned int numberOfPoints, const Color4F& color);
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX,
                         float scaleY, const Color4F& color);
    void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, const Color4F& color);
    void drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color);

    void clear();
    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }
    void setLineWidth(GLfloat lineWidth) { _lineWidth = lineWidth; }
    GLfloat getLineWidth() const { return _lineWidth; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    virtual void onDraw(const Mat4& transform, uint32_t flags);
    virtual void onDrawGLLine(const Mat4& transform, uint32_t flags);
    virtual void onDrawGLPoint(const Mat4& transform, uint32_t flags);

    // Vertex counts and capacities, in vertices.
    int getTriangleCount() const { return _bufferCount; }
    int getTriangleCapacity() const { return _bufferCapacity; }
    int getLineCount() const { return _bufferCountGLLine; }
    int getLineCapacity() const { return _bufferCapacityGLLine; }
    int getPointCount() const { return _bufferCountGLPoint; }
    int getPointCapacity() const { return _bufferCapacityGLPoint; }
    const V2F_C4B_T2F* getTriangleBuffer() const { return _buffer; }
    const V2F_C4B_T2F* getLineBuffer() const { return _bufferGLLine; }
    const V2F_C4B_T2F* getPointBuffer() const { return _bufferGLPoint; }

protected:
    ~DrawNode() override;

    // Room for `count` more vertices; a full buffer grows by
    // max(capacity, count). False when the buffer cannot grow; the shape is
    // then dropped.
    bool ensureCapacity(int count);
    bool ensureCapacityGLPoint(int count);
    bool ensureCapacityGLLine(int count);
    void setupBuffer();
    void appendLine(const Vec2& a, const Vec2& b, const Color4B& color);

    // What a buffer's vertices span in the node's space, brought up to date
    // over the vertices added since the last draw; clear() empties it.
    // Points also keep their largest size, which they draw past their
    // vertex by. Unjudged once a vertex (or a size) is not a number.
    struct Extent {
        PointSpan span;
        float largestSize;
        GLsizei covered;
        Extent() { reset(); }
        void reset();
        void cover(const V2F_C4B_T2F* buffer, GLsizei count, bool sized);
    };
    bool ownDrawnRect(CullView::Local* rect) const override;

    GLuint _vao = 0;
    GLuint _vbo = 0;
    GLuint _vaoGLPoint = 0;
    GLuint _vboGLPoint = 0;
    GLuint _vaoGLLine = 0;
    GLuint _vboGLLine = 0;
    int _bufferCapacity = 0;
    GLsizei _bufferCount = 0;
    V2F_C4B_T2F* _buffer = nullptr;
    int _bufferCapacityGLPoint = 0;
    GLsizei _bufferCountGLPoint = 0;
    V2F_C4B_T2F* _bufferGLPoint = nullptr;
    int _bufferCapacityGLLine = 0;
    GLsizei _bufferCountGLLine = 0;
    V2F_C4B_T2F* _bufferGLLine = nullptr;
    BlendFunc _blendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    CustomCommand _customCommand;
    CustomCommand _customCommandGLPoint;
    CustomCommand _customCommandGLLine;
    bool _dirty = false;
    bool _dirtyGLPoint = false;
    bool _dirtyGLLine = false;
    GLfloat _lineWidth;
    GLfloat _defaultLineWidth;
    bool _usesVAO = false;
    // Brought up to date where the rectangle is asked for.
    mutable Extent _extent;
    mutable Extent _extentGLPoint;
    mutable Extent _extentGLLine;
};

}  // namespace cairn
