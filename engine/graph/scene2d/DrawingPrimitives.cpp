/*
 * Draws points, lines, polygons, circles and curves straight to GL with one program that takes 2D
 * positions and a uniform colour. A drawing function builds its vertices in ordinary memory, calls
 * primitivesBegin to bind the program and set its uniforms, then hands the vertices to
 * primitivesDraw, which draws them and adds them to the renderer's counters. The program and its
 * uniform locations are file-level state, filled by ensureProgram on first use and dropped by
 * releaseProgram. While no program can be had, the drawing functions draw nothing.
 */
#include "scene2d/DrawingPrimitives.h"

#include <cmath>
#include <vector>

#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Renderer.h"
#include "renderer/ccGLStateCache.h"
#include "scene2d/PointArray.h"
#include "scene2d/SceneHost.h"

namespace cairn {
namespace DrawPrimitives {

namespace {
bool s_primitivesInitialized = false;
GLProgram* s_primitivesShader = nullptr;
GLint s_primitivesColorLocation = -1;
GLint s_primitivesPointSizeLocation = -1;
Color4F s_primitivesColor(1.0f, 1.0f, 1.0f, 1.0f);
GLfloat s_primitivesPointSize = 1.0f;

// Everything but the colour and the draw call itself.
bool primitivesBegin(const Color4F& color, bool points) {
    ensureProgram();
    if (!s_primitivesShader) return false;
    glstate::enableVertexAttribs(GLProgram::VERTEX_ATTRIB_FLAG_POSITION);
    s_primitivesShader->use();
    s_primitivesShader->setUniformsForBuiltins();
    s_primitivesShader->setUniformLocationWith4fv(s_primitivesColorLocation, &color.r, 1);
    if (points) s_primitivesShader->setUniformLocationWith1f(s_primitivesPointSizeLocation, s_primitivesPointSize);
    // With a buffer bound, GL would take the pointer given to glVertexAttribPointer as an offset
    // into that buffer. Unbinding makes it read the caller's memory instead.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

// Stride 0 relies on Vec2 being two tightly packed floats. GL reads the memory during
// glDrawArrays, so the data only has to outlive this call, and callers can pass local arrays.
void primitivesDraw(GLenum mode, const GLvoid* data, GLsizei count) {
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, data);
    glDrawArrays(mode, 0, count);
    Renderer* renderer = SceneHost::get()->getRenderer();
    if (renderer) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(static_cast<size_t>(count));
    }
}

// Returns segments + 1 rim points, the last repeating the first to close the outline, then the
// centre. With 4 segments and angle 0 the rim sits at 0, 90, 180, 270 and 360 degrees in slots 0
// to 4 and the centre in slot 5. Segments must not be 0, since it is a divisor; callers return
// before that.
std::vector<Vec2> primitivesCircle(const Vec2& center, float radius, float angle, unsigned segments, float scaleX,
                                   float scaleY) {
    std::vector<Vec2> vertices(segments + 2);
    const float coef = 6.2831855f / static_cast<float>(segments);
    for (unsigned i = 0; i <= segments; ++i) {
        const float rads = static_cast<float>(i) * coef + angle;
        vertices[i] = Vec2(radius * std::cos(rads) * scaleX + center.x, radius * std::sin(rads) * scaleY + center.y);
    }
    vertices[segments + 1] = center;
    return vertices;
}
}  // namespace

// The flag is set only after a successful lookup, so a missing program is looked up again on the
// next draw. The retain keeps the program alive independently of the cache and is paired with the
// release in releaseProgram.
void ensureProgram() {
    if (s_primitivesInitialized) return;
    s_primitivesShader = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_U_COLOR);
    if (!s_primitivesShader) return;
    s_primitivesShader->retain();
    s_primitivesColorLocation = s_primitivesShader->getUniformLocation("u_color");
    s_primitivesPointSizeLocation = s_primitivesShader->getUniformLocation("u_pointSize");
    s_primitivesInitialized = true;
}

void releaseProgram() {
    if (s_primitivesShader) s_primitivesShader->release();
    s_primitivesShader = nullptr;
    s_primitivesInitialized = false;
}

void drawPoint(const Vec2& point) {
    if (!primitivesBegin(s_primitivesColor, true)) return;
    const Vec2 p = point;
    primitivesDraw(GL_POINTS, &p, 1);
}

void drawPoints(const Vec2* points, unsigned int numberOfPoints) {
    if (!numberOfPoints || !primitivesBegin(s_primitivesColor, true)) return;
    primitivesDraw(GL_POINTS, points, static_cast<GLsizei>(numberOfPoints));
}

void drawLine(const Vec2& origin, const Vec2& destination) {
    if (!primitivesBegin(s_primitivesColor, false)) return;
    const Vec2 vertices[2] = {origin, destination};
    primitivesDraw(GL_LINES, vertices, 2);
}

void drawRect(Vec2 origin, Vec2 destination) {
    drawLine(origin, Vec2(destination.x, origin.y));
    drawLine(Vec2(destination.x, origin.y), destination);
    drawLine(destination, Vec2(origin.x, destination.y));
    drawLine(Vec2(origin.x, destination.y), origin);
}

void drawSolidRect(Vec2 origin, Vec2 destination, Color4F color) {
    // The corners go round the perimeter, so the fan's two triangles, 0-1-2 and 0-2-3, cover the
    // rectangle. Listing them row by row would leave part of it unfilled.
    const Vec2 vertices[4] = {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)};
    drawSolidPoly(vertices, 4, color);
}

void drawPoly(const Vec2* vertices, unsigned int numOfVertices, bool closePolygon) {
    if (!numOfVertices || !primitivesBegin(s_primitivesColor, false)) return;
    primitivesDraw(closePolygon ? GL_LINE_LOOP : GL_LINE_STRIP, vertices, static_cast<GLsizei>(numOfVertices));
}

void drawSolidPoly(const Vec2* poli, unsigned int numberOfPoints, Color4F color) {
    if (!numberOfPoints || !primitivesBegin(color, false)) return;
    primitivesDraw(GL_TRIANGLE_FAN, poli, static_cast<GLsizei>(numberOfPoints));
}

void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                float scaleX, float scaleY) {
    if (!segments) return;
    const std::vector<Vec2> vertices = primitivesCircle(center, radius, angle, segments, scaleX, scaleY);
    if (!primitivesBegin(s_primitivesColor, false)) return;
    // The centre is the last vertex, so including it only lengthens the count: 4 segments give 5
    // vertices for the outline and 6 with the closing line to the centre.
    primitivesDraw(GL_LINE_STRIP, vertices.data(), static_cast<GLsizei>(segments + (drawLineToCenter ? 2 : 1)));
}

void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter) {
    drawCircle(center, radius, angle, segments, drawLineToCenter, 1.0f, 1.0f);
}

void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX, float scaleY) {
    if (!segments) return;
    const std::vector<Vec2> vertices = primitivesCircle(center, radius, angle, segments, scaleX, scaleY);
    if (!primitivesBegin(s_primitivesColor, false)) return;
    // The centre slot is left out. The fan starts from the first rim point instead, which fills
    // the shape because it is convex.
    primitivesDraw(GL_TRIANGLE_FAN, vertices.data(), static_cast<GLsizei>(segments + 1));
}

void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments) {
    drawSolidCircle(center, radius, angle, segments, 1.0f, 1.0f);
}

void drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination, unsigned int segments) {
    if (!segments) return;
    std::vector<Vec2> vertices(segments + 1);
    float t = 0.0f;
    for (unsigned i = 0; i < segments; ++i) {
        const float u = 1.0f - t;
        // The weights add up to 1 at each step. With 2 segments the second pass has t = 0.5 and
        // weights 0.25, 0.5 and 0.25.
        vertices[i] = origin * (u * u) + control * (2.0f * u * t) + destination * (t * t);
        t += 1.0f / static_cast<float>(segments);
    }
    // Written directly rather than computed, so the rounding gathered in t cannot leave the curve
    // short of its end.
    vertices[segments] = destination;
    if (!primitivesBegin(s_primitivesColor, false)) return;
    primitivesDraw(GL_LINE_STRIP, vertices.data(), static_cast<GLsizei>(segments + 1));
}

void drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2, const Vec2& destination,
                     unsigned int segments) {
    if (!segments) return;
    std::vector<Vec2> vertices(segments + 1);
    float t = 0.0f;
    for (unsigned i = 0; i < segments; ++i) {
        const float u = 1.0f - t;
        vertices[i] = origin * (u * u * u) + control1 * (3.0f * u * u * t) + control2 * (3.0f * u * t * t) +
                      destination * (t * t * t);
        t += 1.0f / static_cast<float>(segments);
    }
    // As in the quadratic curve, the loop stops one point early and the exact end point closes the
    // strip.
    vertices[segments] = destination;
    if (!primitivesBegin(s_primitivesColor, false)) return;
    primitivesDraw(GL_LINE_STRIP, vertices.data(), static_cast<GLsizei>(segments + 1));
}

void drawCardinalSpline(PointArray* config, float tension, unsigned int segments) {
    const std::vector<Vec2> vertices = cardinalSplineCurve(config, tension, segments);
    if (vertices.empty()) return;
    if (!primitivesBegin(s_primitivesColor, false)) return;
    primitivesDraw(GL_LINE_STRIP, vertices.data(), static_cast<GLsizei>(vertices.size()));
}

void drawCatmullRom(PointArray* points, unsigned int segments) { drawCardinalSpline(points, 0.5f, segments); }

void drawColor4F(GLfloat r, GLfloat g, GLfloat b, GLfloat a) { s_primitivesColor = Color4F(r, g, b, a); }

void drawColor4B(GLubyte r, GLubyte g, GLubyte b, GLubyte a) {
    s_primitivesColor = Color4F(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

void setPointSize(GLfloat pointSize) { s_primitivesPointSize = pointSize * SceneHost::get()->getContentScaleFactor(); }

Color4F getDrawColor() { return s_primitivesColor; }
GLfloat getPointSize() { return s_primitivesPointSize; }

}  // namespace DrawPrimitives
}  // namespace cairn
