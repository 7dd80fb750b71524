/*
 * Turns vector shapes into vertices and draws them through OpenGL in three separate batches:
 * triangles, points and thin lines. The draw calls for shapes reserve room in a client-side
 * buffer, append vertices and mark that buffer dirty; nothing reaches the GPU at that moment. When
 * the node is visited, draw() queues a command for each buffer that holds vertices, and the
 * command later uploads a dirty buffer and issues the GL call. Shapes stay in the buffers from
 * frame to frame until clear() drops them. init() must have run first, since it creates the GL
 * objects that drawing binds.
 */
#include "scene2d/DrawNode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <vector>

#include "base/Log.h"
#include "base/MathBase.h"
#include "core/Configuration.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/ccGLStateCache.h"
#include "scene2d/PointArray.h"
#include "scene2d/SceneHost.h"

namespace cairn {

namespace drawnode {

// Channels are clamped to 0..255 after scaling, so 1.5 gives 255 and -0.2 gives 0. The argument
// order inside std::max matters: with 0.0f first, a channel that is not a number comes out as 0.
Color4B toBytes(const Color4F& c) {
    auto byte = [](float v) { return saturatingCast<GLubyte>(std::min(255.0f, std::max(0.0f, v * 255.0f))); };
    return Color4B(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

// A quarter turn counter-clockwise, keeping the length: (1, 0) becomes (0, 1). Applied twice it
// reverses the vector, which drawSegment relies on to get the direction along the segment.
Vec2 perp(const Vec2& v) { return Vec2(-v.y, v.x); }

Vec2 normalized(const Vec2& v) {
    const float len = v.getLength();
    // Two coincident points give a zero vector here. Dividing would put NaN into the vertices, and
    // one such vertex leaves the whole buffer's span unjudged.
    if (len == 0.0f) return Vec2::ZERO;
    return v / len;
}

V2F_C4B_T2F vertex(const Vec2& pos, const Color4B& color, const Vec2& tex) {
    V2F_C4B_T2F v;
    v.vertices = pos;
    v.colors = color;
    v.texCoords = Tex2F(tex.x, tex.y);
    return v;
}

// Grows by the larger of the capacity and the request, so appends stay
// amortised constant time.
bool grow(V2F_C4B_T2F*& buffer, int& capacity, int count, int more) {
    // Also handles the first allocation, where buffer is null and capacity is 0: asking for 512
    // gives 0 + max(0, 512) = 512. Later, 510 used of 512 with 6 more wanted grows to 512 + 512 =
    // 1024.
    if (count + more <= capacity) return true;
    const int newCapacity = capacity + std::max(capacity, more);
    void* grown = std::realloc(buffer, static_cast<size_t>(newCapacity) * sizeof(V2F_C4B_T2F));
    // The result is kept apart from buffer until it is known to be good: on failure realloc leaves
    // the old block valid, so the shapes already collected and the capacity stay as they were.
    if (!grown) {
        cairn::log("DrawNode: cannot grow a vertex buffer to %d vertices", newCapacity);
        return false;
    }
    buffer = static_cast<V2F_C4B_T2F*>(grown);
    capacity = newCapacity;
    return true;
}

Vec2 circlePoint(const Vec2& center, float radius, float angle, unsigned segments, unsigned i, float scaleX,
                 float scaleY) {
    // segments must not be 0, which the callers check before they get here. With 4 segments and
    // angle 0, i = 1 is a quarter turn and lands straight above the centre; i = segments is a full
    // turn, back at i = 0 apart from rounding.
    const float coef = 6.2831855f / static_cast<float>(segments);
    const float rads = static_cast<float>(i) * coef + angle;
    return Vec2(radius * std::cos(rads) * scaleX + center.x, radius * std::sin(rads) * scaleY + center.y);
}

}  // namespace drawnode

using drawnode::normalized;
using drawnode::perp;
using drawnode::toBytes;
using drawnode::vertex;

DrawNode::DrawNode(GLfloat lineWidth) : _lineWidth(lineWidth), _defaultLineWidth(lineWidth) {
    declareDrawnRect<DrawNode>(DrawnRect::OWN,
                               "its rectangle also follows the program a script may set, where no stamp is left");
}

DrawNode::~DrawNode() {
    // The buffers come from realloc, so they are released with free and not delete[].
    std::free(_buffer);
    std::free(_bufferGLPoint);
    std::free(_bufferGLLine);
    const GLuint vbos[3] = {_vbo, _vboGLPoint, _vboGLLine};
    glDeleteBuffers(3, vbos);
    if (_usesVAO) {
        // The binding is dropped through glstate before the arrays are deleted, so that its record
        // does not keep naming an array that is gone.
        glstate::bindVAO(0);
        const GLuint vaos[3] = {_vao, _vaoGLPoint, _vaoGLLine};
        glDeleteVertexArraysOES(3, vaos);
    }
}

DrawNode* DrawNode::create(GLfloat defaultLineWidth) {
    auto* node = new (std::nothrow) DrawNode(defaultLineWidth);
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    if (node) node->release();
    return nullptr;
}

bool DrawNode::ensureCapacity(int count) { return drawnode::grow(_buffer, _bufferCapacity, _bufferCount, count); }
bool DrawNode::ensureCapacityGLPoint(int count) {
    return drawnode::grow(_bufferGLPoint, _bufferCapacityGLPoint, _bufferCountGLPoint, count);
}
bool DrawNode::ensureCapacityGLLine(int count) {
    return drawnode::grow(_bufferGLLine, _bufferCapacityGLLine, _bufferCountGLLine, count);
}

bool DrawNode::init() {
    if (!Node::init()) return false;
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR));
    // The client buffers come before setupBuffer(), which sizes the GL buffers from these
    // capacities and passes these pointers to glBufferData.
    if (!ensureCapacity(DEFAULT_TRIANGLE_CAPACITY) || !ensureCapacityGLPoint(DEFAULT_POINT_CAPACITY) ||
        !ensureCapacityGLLine(DEFAULT_LINE_CAPACITY))
        return false;
    setupBuffer();
    _dirty = _dirtyGLPoint = _dirtyGLLine = true;
    return true;
}

void DrawNode::setupBuffer() {
    // Decided once here; the draw path and the destructor follow this flag, so it must not change
    // while the GL objects exist.
    _usesVAO = Configuration::getInstance()->supportsShareableVAO() && gl::hasVertexArrays();
    struct Slot {
        GLuint* vao;
        GLuint* vbo;
        int capacity;
        V2F_C4B_T2F* data;
    };
    Slot slots[3] = {{&_vao, &_vbo, _bufferCapacity, _buffer},
                     {&_vaoGLLine, &_vboGLLine, _bufferCapacityGLLine, _bufferGLLine},
                     {&_vaoGLPoint, &_vboGLPoint, _bufferCapacityGLPoint, _bufferGLPoint}};
    for (Slot& slot : slots) {
        // The vertex array is bound before the attribute setup below, because it records whatever
        // attribute state is set while it is bound.
        if (_usesVAO) {
            glGenVertexArraysOES(1, slot.vao);
            glstate::bindVAO(*slot.vao);
        }
        glGenBuffers(1, slot.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, *slot.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(V2F_C4B_T2F) * slot.capacity), slot.data,
                     GL_STREAM_DRAW);
        if (_usesVAO) {
            // glVertexAttribPointer also captures the buffer bound to GL_ARRAY_BUFFER, so the
            // vertex buffer has to be bound by now. Colour bytes are passed as normalized, so 255
            // reaches the program as 1.0.
            glstate::enableVertexAttribsOfBoundVAO(GLProgram::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
            glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, sizeof(V2F_C4B_T2F),
                                  reinterpret_cast<GLvoid*>(offsetof(V2F_C4B_T2F, vertices)));
            glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V2F_C4B_T2F),
                                  reinterpret_cast<GLvoid*>(offsetof(V2F_C4B_T2F, colors)));
            glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, sizeof(V2F_C4B_T2F),
                                  reinterpret_cast<GLvoid*>(offsetof(V2F_C4B_T2F, texCoords)));
        }
    }
    if (_usesVAO) glstate::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void DrawNode::Extent::reset() {
    // With covered back at 0, the next cover() starts again from the first vertex.
    span = PointSpan();
    largestSize = 0.0f;
    covered = 0;
}

void DrawNode::Extent::cover(const V2F_C4B_T2F* buffer, GLsizei count, bool sized) {
    // Work is incremental: with 6 vertices covered and 12 in the buffer, only indices 6 to 11 are
    // read. This holds because vertices are appended and not edited in place. A count below
    // covered means the buffer was emptied, so the span starts over.
    if (count < covered) reset();
    for (GLsizei i = covered; i < count; ++i) {
        span.add(buffer[i].vertices.x, buffer[i].vertices.y);
        if (sized) {
            const float size = buffer[i].texCoords.u;
            // A NaN size loses the comparison and leaves largestSize unchanged, so it would go
            // unnoticed without the dependOn call that follows.
            largestSize = std::max(largestSize, size);
            // A size that is not a number, or endless, spoils the span.
            span.dependOn(size);
        }
    }
    covered = count;
}

namespace drawnode {

// Pixels a rasterised point or line may reach past its vertices: half its
// size (at least one pixel, as the GL draws it), and one for rounding.
float reachInPixels(float size) { return std::max(size, 1.0f) * 0.5f + 1.0f; }

}  // namespace drawnode

// The three buffers' spans met, grown by the widest reach of the points'
// and lines' pixels. Another program for the triangles (a clipping node's
// alpha test, a script's shader) may place them elsewhere, and a width
// the GL refuses leaves the last one in place, of any size: neither can be
// told.
bool DrawNode::ownDrawnRect(CullView::Local* rect) const {
    if (positionZ() != 0.0f) return false;
    // The program matters for the triangles alone: points and lines fetch their programs from the
    // cache by name when they are drawn, whatever program the node has been given.
    if (_bufferCount && getGLProgram() != GLProgramCache::getInstance()->getGLProgram(
                                              GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR))
        return false;
    // Written as a negated comparison so that a NaN width is refused along with zero and negative
    // ones.
    if (_bufferCountGLLine && !(_lineWidth > 0.0f)) return false;
    // The extents are mutable, so this const query can catch up on vertices added since it last
    // ran.
    _extent.cover(_buffer, _bufferCount, false);
    _extentGLPoint.cover(_bufferGLPoint, _bufferCountGLPoint, true);
    _extentGLLine.cover(_bufferGLLine, _bufferCountGLLine, false);
    PointSpan all;
    float pixels = 0.0f;
    for (const Extent* e : {&_extent, &_extentGLPoint, &_extentGLLine}) {
        // An empty buffer is left out, so that its blank span has no say in the joined one.
        if (e->covered) all.join(e->span);
    }
    if (_bufferCountGLPoint) pixels = drawnode::reachInPixels(_extentGLPoint.largestSize);
    if (_bufferCountGLLine) pixels = std::max(pixels, drawnode::reachInPixels(_lineWidth));
    // An endless or unknown span draws wherever the GL puts it.
    if (!all.judged() || !std::isfinite(pixels)) return false;
    *rect = CullView::Local{all.minX, all.minY, all.maxX, all.maxY, pixels};
    return true;
}

// Off screen, the node queues nothing: its thin lines' width is set for its
// own lines only, and whoever draws lines next sets the width it wants.
void DrawNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer) return;
    const bool show = !(flags & FLAGS_OUTSIDE_VIEW);
    if (_bufferCount) {
        if (show) {
            _customCommand.init(_globalZOrder, transform, flags);
            // The transform is copied into the callback, but vertices, counts, line width and
            // blend function are read through this when the command runs. The command is a member
            // handed over by address, so the node must outlive the renderer's use of it.
            _customCommand.func = [this, transform, flags]() { onDraw(transform, flags); };
            renderer->addCommand(&_customCommand);
        }
    }
    if (_bufferCountGLPoint) {
        if (show) {
            _customCommandGLPoint.init(_globalZOrder, transform, flags);
            _customCommandGLPoint.func = [this, transform, flags]() { onDrawGLPoint(transform, flags); };
            renderer->addCommand(&_customCommandGLPoint);
        }
    }
    if (_bufferCountGLLine) {
        if (show) {
            _customCommandGLLine.init(_globalZOrder, transform, flags);
            _customCommandGLLine.func = [this, transform, flags]() { onDrawGLLine(transform, flags); };
            renderer->addCommand(&_customCommandGLLine);
        }
    }
}

namespace drawnode {

void bindAndDraw(bool usesVAO, GLuint vao, GLuint vbo, bool& dirty, int capacity, const V2F_C4B_T2F* data, GLenum mode,
                 GLsizei count) {
    // The upload covers the full capacity and not just count, and glBufferData replaces the
    // storage, so a client buffer that has grown needs no other handling. The buffer name stays
    // the same, which keeps the vertex array's recorded pointers valid. dirty refers to the node's
    // own flag, so unchanged shapes are not sent again.
    if (dirty) {
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(V2F_C4B_T2F) * capacity), data, GL_STREAM_DRAW);
        dirty = false;
    }
    if (usesVAO) {
        glstate::bindVAO(vao);
    } else {
        // Without vertex arrays the attribute layout has to be set for each draw, since other
        // drawing may have changed it. The buffer is bound first because the pointers are offsets
        // into it.
        glstate::enableVertexAttribs(GLProgram::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, sizeof(V2F_C4B_T2F),
                              reinterpret_cast<GLvoid*>(offsetof(V2F_C4B_T2F, vertices)));
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V2F_C4B_T2F),
                              reinterpret_cast<GLvoid*>(offsetof(V2F_C4B_T2F, colors)));
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, sizeof(V2F_C4B_T2F),
                              reinterpret_cast<GLvoid*>(offsetof(V2F_C4B_T2F, texCoords)));
    }
    glDrawArrays(mode, 0, count);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (usesVAO) glstate::bindVAO(0);
    Renderer* renderer = SceneHost::get()->getRenderer();
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(static_cast<size_t>(count));
}

}  // namespace drawnode

void DrawNode::onDraw(const Mat4& transform, uint32_t) {
    GLProgramState* state = getGLProgramState();
    if (!state) return;
    // The triangles use the node's own program state, so a program set on the node affects them
    // but not the points or lines.
    state->apply(transform);
    GLProgram* program = state->getGLProgram();
    // Opacity is applied as a uniform, with 255 giving 1.0, so fading the node needs no change to
    // the stored vertices and no upload.
    program->setUniformLocationWith1f(program->getUniformLocation("u_alpha"), _displayedOpacity / 255.0f);
    glstate::blendFunc(_blendFunc.src, _blendFunc.dst);
    drawnode::bindAndDraw(_usesVAO, _vao, _vbo, _dirty, _bufferCapacity, _buffer, GL_TRIANGLES, _bufferCount);
}

void DrawNode::onDrawGLLine(const Mat4& transform, uint32_t) {
    GLProgram* program =
        GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR);
    if (!program) return;
    // The program is made current before its uniforms are set, as GL writes uniforms to the
    // program in use.
    program->use();
    program->setUniformsForBuiltins(transform);
    program->setUniformLocationWith1f(program->getUniformLocation("u_alpha"), _displayedOpacity / 255.0f);
    glstate::blendFunc(_blendFunc.src, _blendFunc.dst);
    // Thin line vertices carry no width, so one value serves the whole buffer. Calling
    // setLineWidth between two drawLine calls changes both lines, and the last value set before
    // the command runs is the one used.
    glstate::setLineWidth(_lineWidth);
    drawnode::bindAndDraw(_usesVAO, _vaoGLLine, _vboGLLine, _dirtyGLLine, _bufferCapacityGLLine, _bufferGLLine,
                          GL_LINES, _bufferCountGLLine);
}

void DrawNode::onDrawGLPoint(const Mat4& transform, uint32_t) {
    // Points need a different program from the lines, one that takes the point size from the
    // texture coordinate, where drawPoint stores it.
    GLProgram* program =
        GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_COLOR_TEXASPOINTSIZE);
    if (!program) return;
    program->use();
    program->setUniformsForBuiltins(transform);
    program->setUniformLocationWith1f(program->getUniformLocation("u_alpha"), _displayedOpacity / 255.0f);
    glstate::blendFunc(_blendFunc.src, _blendFunc.dst);
    drawnode::bindAndDraw(_usesVAO, _vaoGLPoint, _vboGLPoint, _dirtyGLPoint, _bufferCapacityGLPoint, _bufferGLPoint,
                          GL_POINTS, _bufferCountGLPoint);
}

// ---- points

void DrawNode::drawPoint(const Vec2& position, const float pointSize, const Color4F& color) {
    // A point is one vertex, with its size in the u coordinate; Extent::cover reads the same field
    // to find the largest size. If the buffer cannot grow, the point is dropped.
    if (!ensureCapacityGLPoint(1)) return;
    _bufferGLPoint[_bufferCountGLPoint++] = vertex(position, toBytes(color), Vec2(pointSize, 0));
    _dirtyGLPoint = true;
}

void DrawNode::drawPoints(const Vec2* position, unsigned int numberOfPoints, const Color4F& color) {
    drawPoints(position, numberOfPoints, 1.0f, color);
}

void DrawNode::drawPoints(const Vec2* position, unsigned int numberOfPoints, const float pointSize,
                          const Color4F& color) {
    // Room for all the points is reserved at once, so they are added together or not at all, and
    // the loop can write without further checks.
    if (!ensureCapacityGLPoint(static_cast<int>(numberOfPoints))) return;
    const Color4B c = toBytes(color);
    for (unsigned i = 0; i < numberOfPoints; ++i)
        _bufferGLPoint[_bufferCountGLPoint++] = vertex(position[i], c, Vec2(pointSize, 0));
    _dirtyGLPoint = true;
}

// ---- lines

void DrawNode::appendLine(const Vec2& a, const Vec2& b, const Color4B& color) {
    // Writes two vertices without checking for room or marking the buffer dirty: callers reserve
    // space before and set _dirtyGLLine after. The zero texture coordinate keeps the vertex away
    // from the rounded edge.
    _bufferGLLine[_bufferCountGLLine++] = vertex(a, color, Vec2::ZERO);
    _bufferGLLine[_bufferCountGLLine++] = vertex(b, color, Vec2::ZERO);
}

void DrawNode::drawLine(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    if (!ensureCapacityGLLine(2)) return;
    appendLine(origin, destination, toBytes(color));
    _dirtyGLLine = true;
}

// The two points are opposite corners, in either order; the sides run origin, (destination.x,
// origin.y), destination, (origin.x, destination.y) and back.
void DrawNode::drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    drawLine(origin, Vec2(destination.x, origin.y), color);
    drawLine(Vec2(destination.x, origin.y), destination, color);
    drawLine(destination, Vec2(origin.x, destination.y), color);
    drawLine(Vec2(origin.x, destination.y), origin, color);
}

// The corners must be given in order around the outline, as each is joined to the next and p4 to
// p1. Swapping two neighbours draws a crossed shape.
void DrawNode::drawRect(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Vec2& p4, const Color4F& color) {
    drawLine(p1, p2, color);
    drawLine(p2, p3, color);
    drawLine(p3, p4, color);
    drawLine(p4, p1, color);
}

void DrawNode::drawPoly(const Vec2* poli, unsigned int numberOfPoints, bool closePolygon, const Color4F& color) {
    // With no points, the open form would reserve -2 vertices and the closed form would read
    // before the start of the array.
    if (numberOfPoints == 0) return;
    // Two vertices per line: 5 points need 8 vertices when open and 10 when closed. A single point
    // adds nothing when open, and one zero-length line when closed.
    const int count = closePolygon ? 2 * static_cast<int>(numberOfPoints) : 2 * (static_cast<int>(numberOfPoints) - 1);
    if (!ensureCapacityGLLine(count)) return;
    const Color4B c = toBytes(color);
    for (unsigned i = 0; i + 1 < numberOfPoints; ++i) appendLine(poli[i], poli[i + 1], c);
    if (closePolygon) appendLine(poli[numberOfPoints - 1], poli[0], c);
    _dirtyGLLine = true;
}

void DrawNode::drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                          float scaleX, float scaleY, const Color4F& color) {
    // circlePoint divides by the segment count.
    if (segments == 0) return;
    std::vector<Vec2> points;
    points.reserve(segments + 2);
    // The loop includes i = segments, so the last point returns to the first. With a centre line
    // this makes the path complete the ring, go to the centre, then close back to the start along
    // the same radius: 8 segments give 9 ring points plus the centre, 10 lines and 20 vertices.
    for (unsigned i = 0; i <= segments; ++i)
        points.push_back(drawnode::circlePoint(center, radius, angle, segments, i, scaleX, scaleY));
    if (drawLineToCenter) points.push_back(center);
    drawPoly(points.data(), static_cast<unsigned>(points.size()), true, color);
}

void DrawNode::drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                          const Color4F& color) {
    drawCircle(center, radius, angle, segments, drawLineToCenter, 1.0f, 1.0f, color);
}

void DrawNode::drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination, unsigned int segments,
                              const Color4F& color) {
    if (segments == 0) return;
    std::vector<Vec2> points(segments + 1);
    float t = 0.0f;
    // t is built by repeated addition: 4 segments sample 0, 0.25, 0.5 and 0.75. At 0.5 the weights
    // are 0.25, 0.5 and 0.25, which add up to 1 as they do for any t.
    for (unsigned i = 0; i < segments; ++i) {
        const float u = 1.0f - t;
        points[i] = origin * (u * u) + control * (2.0f * u * t) + destination * (t * t);
        t += 1.0f / static_cast<float>(segments);
    }
    // The end point is stored directly, so rounding gathered in t cannot leave the curve short of
    // its destination.
    points[segments] = destination;
    drawPoly(points.data(), segments + 1, false, color);
}

void DrawNode::drawCardinalSpline(PointArray* config, float tension, unsigned int segments, const Color4F& color) {
    // The sampled points are joined as an open polyline, so the curve is made of thin lines and
    // takes the node's line width.
    const std::vector<Vec2> points = cardinalSplineCurve(config, tension, segments);
    if (points.empty()) return;
    drawPoly(points.data(), static_cast<unsigned int>(points.size()), false, color);
}

void DrawNode::drawCatmullRom(PointArray* points, unsigned int segments, const Color4F& color) {
    // Catmull-Rom is drawn as the cardinal spline with a tension of one half.
    drawCardinalSpline(points, 0.5f, segments, color);
}

void DrawNode::drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2, const Vec2& destination,
                               unsigned int segments, const Color4F& color) {
    if (segments == 0) return;
    std::vector<Vec2> points(segments + 1);
    float t = 0.0f;
    for (unsigned i = 0; i < segments; ++i) {
        const float u = 1.0f - t;
        // Cubic Bernstein weights: at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125. As in the
        // quadratic version, the end point is set separately after the loop.
        points[i] = origin * (u * u * u) + control1 * (3.0f * u * u * t) + control2 * (3.0f * u * t * t) +
                    destination * (t * t * t);
        t += 1.0f / static_cast<float>(segments);
    }
    points[segments] = destination;
    drawPoly(points.data(), segments + 1, false, color);
}

// ---- triangles

void DrawNode::drawDot(const Vec2& pos, float radius, const Color4F& color) {
    // A dot is a square of side 2 * radius, cut into two triangles along the a to cc diagonal.
    // Texture coordinates run from -1 to 1 across it, so their length is 1 on the circle and about
    // 1.41 in the corners, which lets the program round it.
    if (!ensureCapacity(6)) return;
    const Color4B c = toBytes(color);
    const V2F_C4B_T2F a = vertex(Vec2(pos.x - radius, pos.y - radius), c, Vec2(-1, -1));
    const V2F_C4B_T2F b = vertex(Vec2(pos.x - radius, pos.y + radius), c, Vec2(-1, 1));
    const V2F_C4B_T2F cc = vertex(Vec2(pos.x + radius, pos.y + radius), c, Vec2(1, 1));
    const V2F_C4B_T2F d = vertex(Vec2(pos.x + radius, pos.y - radius), c, Vec2(1, -1));
    const V2F_C4B_T2F tris[6] = {a, b, cc, a, cc, d};
    for (const auto& v : tris) _buffer[_bufferCount++] = v;
    _dirty = true;
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    if (!ensureCapacity(18)) return;
    const Color4B c = toBytes(color);
    const Vec2 a = from, b = to;
    // n is the unit normal and t = perp(n) points from b back towards a. For a = (0, 0), b = (10,
    // 0) and radius 2, n is (0, 1) and t is (-1, 0).
    const Vec2 n = normalized(perp(b - a));
    const Vec2 t = perp(n);
    const Vec2 nw = n * radius, tw = t * radius;
    // v0 to v3 belong to the end at b and v4 to v7 to the end at a. In the example v0 = (12, -2),
    // v1 = (12, 2), v2 = (10, -2), v3 = (10, 2), v6 = (-2, -2) and v7 = (-2, 2), so the shape
    // reaches one radius past both ends.
    const Vec2 v0 = b - (nw + tw), v1 = b + (nw - tw), v2 = b - nw, v3 = b + nw;
    const Vec2 v4 = a - nw, v5 = a + nw, v6 = a - (nw - tw), v7 = a + (nw + tw);
    // Two triangles cap b, two form the body and two cap a. Body coordinates run from -n to n,
    // which keeps the long sides straight; the cap corners add t or -t, so their length exceeds 1
    // and the ends come out round.
    const V2F_C4B_T2F tris[18] = {
        vertex(v0, c, -(n + t)), vertex(v1, c, n - t), vertex(v2, c, -n),  //
        vertex(v3, c, n),        vertex(v1, c, n - t), vertex(v2, c, -n),  //
        vertex(v3, c, n),        vertex(v4, c, -n),    vertex(v2, c, -n),  //
        vertex(v3, c, n),        vertex(v4, c, -n),    vertex(v5, c, n),   //
        vertex(v6, c, t - n),    vertex(v4, c, -n),    vertex(v5, c, n),   //
        vertex(v6, c, t - n),    vertex(v7, c, n + t), vertex(v5, c, n),
    };
    for (const auto& v : tris) _buffer[_bufferCount++] = v;
    _dirty = true;
}

void DrawNode::drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor) {
    if (count <= 0) return;
    const bool outline = borderColor.a > 0.0f && borderWidth > 0.0f;
    // Space for fill and border is reserved together, because the loops below append unchecked.
    // Five corners with a border need 3 * 3 + 6 * 5 = 39 vertices; fewer than three corners have
    // no fill.
    const int fillVertices = count >= 3 ? 3 * (count - 2) : 0;
    const int total = fillVertices + (outline ? 6 * count : 0);
    if (!ensureCapacity(total)) return;
    const Color4B fill = toBytes(fillColor);
    // The fill is a fan around verts[0], which suits convex outlines given in order around the
    // edge.
    for (int i = 0; i + 2 < count; ++i) {
        _buffer[_bufferCount++] = vertex(verts[0], fill, Vec2::ZERO);
        _buffer[_bufferCount++] = vertex(verts[i + 1], fill, Vec2::ZERO);
        _buffer[_bufferCount++] = vertex(verts[i + 2], fill, Vec2::ZERO);
    }
    if (outline) {
        std::vector<Vec2> offsets(static_cast<size_t>(count));
        std::vector<Vec2> normals(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            // Adding count before the modulo keeps the index from going negative: for i = 0 the
            // previous corner is count - 1.
            const Vec2 A = verts[(i - 1 + count) % count];
            const Vec2 B = verts[i];
            const Vec2 C = verts[(i + 1) % count];
            const Vec2 n1 = normalized(perp(B - A));
            const Vec2 n2 = normalized(perp(C - B));
            // The mitre direction at corner B, scaled so that the border keeps its width on both
            // adjoining edges. On a straight run n1 equals n2 and the offset is n1 itself; at a
            // right angle the dot product is 0 and the offset is n1 + n2, about 1.41 long.
            offsets[static_cast<size_t>(i)] = (n1 + n2) * (1.0f / (n1.dot(n2) + 1.0f));
            // normals[i] belongs to the edge from corner i to the next one. Offsets get a pass of
            // their own because each edge below needs those of both its ends.
            normals[static_cast<size_t>(i)] = n2;
        }
        const Color4B border = toBytes(borderColor);
        for (int i = 0; i < count; ++i) {
            const int j = (i + 1) % count;
            const Vec2 n = normals[static_cast<size_t>(i)];
            const Vec2 oi = offsets[static_cast<size_t>(i)] * borderWidth;
            const Vec2 oj = offsets[static_cast<size_t>(j)] * borderWidth;
            // The border extends by borderWidth to both sides of the edge, so a width of 3 paints
            // a band 6 units wide. Neighbouring edges share the same offset corners and meet
            // without a gap.
            const Vec2 inner0 = verts[i] - oi, inner1 = verts[j] - oj;
            const Vec2 outer0 = verts[i] + oi, outer1 = verts[j] + oj;
            _buffer[_bufferCount++] = vertex(inner0, border, -n);
            _buffer[_bufferCount++] = vertex(inner1, border, -n);
            _buffer[_bufferCount++] = vertex(outer1, border, n);
            _buffer[_bufferCount++] = vertex(inner0, border, -n);
            _buffer[_bufferCount++] = vertex(outer0, border, n);
            _buffer[_bufferCount++] = vertex(outer1, border, n);
        }
    }
    _dirty = true;
}

void DrawNode::drawSolidPoly(const Vec2* poli, unsigned int numberOfPoints, const Color4F& color) {
    // Zero border width and alpha make drawPolygon skip the outline, leaving the fan alone.
    drawPolygon(poli, static_cast<int>(numberOfPoints), color, 0.0f, Color4F(0, 0, 0, 0));
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    // The corners go around the outline; any other order would make the fan's two triangles
    // overlap.
    const Vec2 corners[4] = {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)};
    drawSolidPoly(corners, 4, color);
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX,
                               float scaleY, const Color4F& color) {
    if (segments == 0) return;
    std::vector<Vec2> points;
    points.reserve(segments);
    // Unlike drawCircle, this stops before i = segments, because the fan needs no repeated first
    // point. One or two segments give no triangles.
    for (unsigned i = 0; i < segments; ++i)
        points.push_back(drawnode::circlePoint(center, radius, angle, segments, i, scaleX, scaleY));
    drawSolidPoly(points.data(), segments, color);
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments,
                               const Color4F& color) {
    drawSolidCircle(center, radius, angle, segments, 1.0f, 1.0f, color);
}

void DrawNode::drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color) {
    // The zero texture coordinates at all three corners keep the edges sharp, since nothing inside
    // comes near the rounding limit of 1.
    if (!ensureCapacity(3)) return;
    const Color4B c = toBytes(color);
    _buffer[_bufferCount++] = vertex(p1, c, Vec2::ZERO);
    _buffer[_bufferCount++] = vertex(p2, c, Vec2::ZERO);
    _buffer[_bufferCount++] = vertex(p3, c, Vec2::ZERO);
    _dirty = true;
}

void DrawNode::clear() {
    // The extents are reset explicitly because cover() notices a restart only by a lower count. A
    // buffer cleared and refilled beyond its old count before the next query would otherwise keep
    // the span of the old shapes.
    _extent.reset();
    _extentGLPoint.reset();
    _extentGLLine.reset();
    // Emptying resets the counts but keeps the memory and capacities, so a node redrawn each frame
    // stops allocating once its buffers are large enough.
    _bufferCount = 0;
    _bufferCountGLLine = 0;
    _bufferCountGLPoint = 0;
    _dirty = _dirtyGLLine = _dirtyGLPoint = true;
    // A width given to setLineWidth does not survive clear(); the value passed at construction
    // returns, so set the width again after clearing.
    _lineWidth = _defaultLineWidth;
}

}  // namespace cairn
