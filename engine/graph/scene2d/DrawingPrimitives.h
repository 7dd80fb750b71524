#pragma once
// Immediate-mode drawing of points, lines, polygons, circles and curves with
// the Director's current matrices. Meant to be called from inside a draw
// step the renderer is executing. The drawing colour and point size are
// shared by every caller and persist between calls.

#include "base/Types.h"
#include "base/Vec2.h"
#include "platform/GL.h"

namespace cairn {

class PointArray;
namespace DrawPrimitives {

void ensureProgram();
// Drops the program; the next draw sets it up again (the Director's reset).
void releaseProgram();

void drawPoint(const Vec2& point);
void drawPoints(const Vec2* points, unsigned int numberOfPoints);
void drawLine(const Vec2& origin, const Vec2& destination);
void drawRect(Vec2 origin, Vec2 destination);
void drawSolidRect(Vec2 origin, Vec2 destination, Color4F color);
void drawPoly(const Vec2* vertices, unsigned int numOfVertices, bool closePolygon);
void drawSolidPoly(const Vec2* poli, unsigned int numberOfPoints, Color4F color);
void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                float scaleX, float scaleY);
void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter);
void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX, float scaleY);
void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments);
void drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination, unsigned int segments);
void drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2, const Vec2& destination,
                     unsigned int segments);
// An empty array draws nothing.
void drawCardinalSpline(PointArray* config, float tension, unsigned int segments);
void drawCatmullRom(PointArray* points, unsigned int segments);

void drawColor4F(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
void drawColor4B(GLubyte r, GLubyte g, GLubyte b, GLubyte a);
// The size is given in points and sent in pixels.
void setPointSize(GLfloat pointSize);

// The current drawing colour and point size (in pixels).
Color4F getDrawColor();
GLfloat getPointSize();

}  // namespace DrawPrimitives
}  // namespace cairn
