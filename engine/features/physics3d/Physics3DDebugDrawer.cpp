/*
 * Collects line segments in a growing CPU array and paints them with one OpenGL draw call. Contact
 * points are turned into lines too, so drawLine is the one place that adds vertices. draw only
 * queues a command; onDraw runs when the renderer reaches it, uploads the array if lines were
 * added since the last upload, and draws the current count. Vertices stay until clear resets that
 * count, so a new set of lines needs a clear first.
 */
#include "physics3d/Physics3DDebugDrawer.h"

#include <cstddef>
#include <cstdlib>

#include "base/Log.h"
#include "core/Configuration.h"
#include "director/Director.h"
#include "physics3d/Physics3DShape.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Renderer.h"
#include "renderer/ccGLStateCache.h"

namespace cairn {

// Three position floats and four colour floats make 12 + 16 = 28 bytes. The stride and the offsets
// 0 and 12 in setAttribPointers rely on there being no padding.
static_assert(sizeof(Physics3DDebugDrawer::V3F_V4F) == 28, "a line vertex is 28 tightly packed bytes");

Physics3DDebugDrawer::Physics3DDebugDrawer() {
    _program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_COLOR);
    // Must come before glBufferData below, which reads _bufferCapacity and _buffer. Starting from
    // zero, this reserves exactly 512 vertices, or 256 lines.
    ensureCapacity(512);
    if (Configuration::getInstance()->supportsShareableVAO() && gl::hasVertexArrays()) {
        glGenVertexArraysOES(1, &_vao);
        glstate::bindVAO(_vao);
    }
    glGenBuffers(1, &_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(V3F_V4F) * size_t(_bufferCapacity)), _buffer,
                 GL_STREAM_DRAW);
    glstate::enableVertexAttribsOfBoundVAO(GLProgram::VERTEX_ATTRIB_FLAG_POSITION | GLProgram::VERTEX_ATTRIB_FLAG_COLOR);
    // Needs _vbo bound, because each attribute pointer remembers the buffer bound at the time of
    // the call. With a vertex array object that link is stored, so onDraw need only bind _vao.
    setAttribPointers();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (_vao) glstate::bindVAO(0);
}

Physics3DDebugDrawer::~Physics3DDebugDrawer() {
    std::free(_buffer);
    _buffer = nullptr;
    if (_vao) {
        glDeleteVertexArraysOES(1, &_vao);
        _vao = 0;
    }
    if (_vbo) {
        glDeleteBuffers(1, &_vbo);
        _vbo = 0;
    }
}

void Physics3DDebugDrawer::setAttribPointers() {
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, sizeof(V3F_V4F),
                          reinterpret_cast<GLvoid*>(offsetof(V3F_V4F, vertex)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, sizeof(V3F_V4F),
                          reinterpret_cast<GLvoid*>(offsetof(V3F_V4F, color)));
}

bool Physics3DDebugDrawer::ensureCapacity(int count) {
    if (_bufferCount + count <= _bufferCapacity) return true;
    // Adds the larger of the current capacity and the request: 512 full vertices plus 2 more give
    // 1024, while a request for 2000 gives 2512.
    const int capacity = _bufferCapacity + (count > _bufferCapacity ? count : _bufferCapacity);
    // Kept in a separate pointer because a failed realloc returns null and leaves the old block,
    // which _buffer must still own.
    auto* grown = static_cast<V3F_V4F*>(std::realloc(_buffer, sizeof(V3F_V4F) * size_t(capacity)));
    if (!grown) {
        log("Physics3DDebugDrawer: no memory for %d line vertices", capacity);
        return false;
    }
    _buffer = grown;
    _bufferCapacity = capacity;
    return true;
}

void Physics3DDebugDrawer::drawLine(const btVector3& from, const btVector3& to, const btVector3& color) {
    // A line that does not fit is dropped, keeping what is collected.
    if (!ensureCapacity(2)) return;
    const Vec3 c = toVec3(color);
    const Vec4 rgba(c.x, c.y, c.z, 1.0f);
    _buffer[_bufferCount++] = {toVec3(from), rgba};
    _buffer[_bufferCount++] = {toVec3(to), rgba};
    _dirty = true;
}

void Physics3DDebugDrawer::drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB, btScalar distance,
                                            int, const btVector3& color) {
    // The line runs from the contact along the normal: (0,1,0) with normal (0,1,0) and distance
    // 0.5 ends at (0,1.5,0). A negative distance, meaning overlap, points it the other way.
    drawLine(pointOnB, pointOnB + normalOnB * distance, color);
}

void Physics3DDebugDrawer::reportErrorWarning(const char*) {}

void Physics3DDebugDrawer::draw3dText(const btVector3&, const char*) {}

void Physics3DDebugDrawer::draw(Renderer* renderer) {
    if (!renderer) return;
    _customCommand.init(0, Mat4::IDENTITY, 0);
    _customCommand.func = [this]() { onDraw(Mat4::IDENTITY, 0); };
    // The queued command is a member and its function captures this, so the drawer must outlive
    // the command's execution. Clearing before then leaves nothing to draw.
    renderer->addCommand(&_customCommand);
}

void Physics3DDebugDrawer::onDraw(const Mat4& transform, uint32_t) {
    if (_program) {
        _program->use();
        _program->setUniformsForBuiltins(transform);
    }
    glstate::setDepthTest(true);
    glstate::blendFunc(_blendFunc.src, _blendFunc.dst);
    if (_dirty) {
        glBindBuffer(GL_ARRAY_BUFFER, _vbo);
        // Sends the whole capacity rather than the used part, so the GL buffer also grows whenever
        // the array has grown.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(V3F_V4F) * size_t(_bufferCapacity)), _buffer,
                     GL_STREAM_DRAW);
        _dirty = false;
    }
    if (_vao) {
        glstate::bindVAO(_vao);
    } else {
        // Without a vertex array object nothing remembers the layout, so it is set again for each
        // draw.
        glstate::enableVertexAttribs(GLProgram::VERTEX_ATTRIB_FLAG_POSITION | GLProgram::VERTEX_ATTRIB_FLAG_COLOR);
        glBindBuffer(GL_ARRAY_BUFFER, _vbo);
        setAttribPointers();
    }
    glDrawArrays(GL_LINES, 0, _bufferCount);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (_vao) glstate::bindVAO(0);
    Renderer* renderer = Director::getInstance()->getRenderer();
    if (renderer) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(static_cast<size_t>(_bufferCount));
    }
    glstate::setDepthTest(false);
}

}  // namespace cairn
