/*
 * Records debug geometry as ranges of one shared vertex list and replays it through OpenGL.
 * Between begin and end the open primitive gathers vertices; end fixes its range and hands it to
 * the list that onDraw walks. draw only queues a command, so the recorded lists must stay in place
 * until the renderer has run it. The vertex buffer is filled again only when vertices were added
 * since the last upload.
 */
#include "navmesh/NavMeshDebugDraw.h"

#include <cstddef>
#include <new>

#include "director/Director.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Renderer.h"
#include "renderer/ccGLStateCache.h"

namespace cairn {

NavMeshDebugDraw::NavMeshDebugDraw() {
    _command.setTransparent(true);
    _command.set3D(true);
    // The block is retained here and released in the destructor, and onDraw does without it if
    // creation failed. The buffer made below needs a current GL context.
    _stateBlock = RenderState::StateBlock::create();
    if (_stateBlock) {
        _stateBlock->setCullFace(true);
        _stateBlock->setCullFaceSide(GL_BACK);
        _stateBlock->setDepthTest(true);
        _stateBlock->setBlend(true);
        _stateBlock->setBlendFunc(BlendFunc::ALPHA_NON_PREMULTIPLIED);
        _stateBlock->retain();
    }
    _program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_COLOR);
    glGenBuffers(1, &_vbo);
}

NavMeshDebugDraw::~NavMeshDebugDraw() {
    if (_stateBlock) _stateBlock->release();
    clear();
    // A primitive still open has not reached the list that clear frees, so it is deleted
    // separately.
    delete _current;
    if (_vbo) glDeleteBuffers(1, &_vbo);
}

void NavMeshDebugDraw::depthMask(bool state) { _depthMask = state; }

void NavMeshDebugDraw::texture(bool) {}

void NavMeshDebugDraw::begin(duDebugDrawPrimitives prim, float size) {
    // Primitives do not nest: a begin before the matching end is ignored and further vertices join
    // the open one.
    if (_current) return;
    auto* p = new (std::nothrow) Primitive();
    if (!p) return;
    switch (prim) {
        case DU_DRAW_LINES:
            p->type = GL_LINES;
            break;
        case DU_DRAW_TRIS:
            p->type = GL_TRIANGLES;
            break;
        // Quads land here as well as points, and onDraw skips this type.
        default:
            p->type = GL_POINTS;
            break;
    }
    // The setting is copied per primitive, so a later depthMask call affects only primitives begun
    // after it.
    p->depthMask = _depthMask;
    p->start = static_cast<uint32_t>(_vertices.size());
    p->end = p->start;
    p->size = size;
    _current = p;
}

void NavMeshDebugDraw::vertex(const float* pos, unsigned int color) { vertex(pos[0], pos[1], pos[2], color); }

void NavMeshDebugDraw::vertex(float x, float y, float z, unsigned int color) {
    if (!_current) return;
    constexpr float kNavDebugByteToFloat = 1.0f / 255.0f;
    // Detour packs red in the lowest byte and alpha in the highest: 0x800000ff becomes red 1,
    // green 0, blue 0 and alpha 128/255, about 0.5.
    Vertex v{{x, y, z},
             {static_cast<float>(color & 0xff) * kNavDebugByteToFloat,
              static_cast<float>((color >> 8) & 0xff) * kNavDebugByteToFloat,
              static_cast<float>((color >> 16) & 0xff) * kNavDebugByteToFloat,
              static_cast<float>((color >> 24) & 0xff) * kNavDebugByteToFloat}};
    _vertices.push_back(v);
    _dirty = true;
}

void NavMeshDebugDraw::vertex(const float* pos, unsigned int color, const float* uv) {
    vertex(pos[0], pos[1], pos[2], color, uv[0], uv[1]);
}

void NavMeshDebugDraw::vertex(float, float, float, unsigned int, float, float) {}

void NavMeshDebugDraw::end() {
    if (!_current) return;
    _current->end = static_cast<uint32_t>(_vertices.size());
    _primitives.push_back(_current);
    _current = nullptr;
}

// Call it with no primitive open, since an open one keeps a start index into the old list. No
// upload is requested: without primitives the old buffer contents are not drawn, and the next
// vertex marks the list dirty.
void NavMeshDebugDraw::clear() {
    _vertices.clear();
    for (Primitive* p : _primitives) delete p;
    _primitives.clear();
}

void NavMeshDebugDraw::draw(Renderer* renderer) {
    if (!renderer) return;
    _command.init(0.0f, Mat4::IDENTITY, RenderCommand::FLAGS_RENDER_AS_3D);
    // The command is a member and its function captures this, so the object must outlive the
    // renderer's pass. The identity matrix leaves the vertices in the space they were recorded in.
    _command.func = [this]() { onDraw(Mat4::IDENTITY, 0); };
    renderer->addCommand(&_command);
}

void NavMeshDebugDraw::onDraw(const Mat4& transform, uint32_t) {
    if (!_program) return;
    _program->use();
    _program->setUniformsForBuiltins(transform);
    // Must be bound before the attribute pointers are set: each takes its offset relative to the
    // buffer bound at that moment. The upload below refills the same buffer, so the pointers stay
    // valid.
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glstate::enableVertexAttribs(GLProgram::VERTEX_ATTRIB_FLAG_POSITION | GLProgram::VERTEX_ATTRIB_FLAG_COLOR);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, position)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, color)));
    if (_dirty) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_vertices.size() * sizeof(Vertex)),
                     _vertices.empty() ? nullptr : _vertices.data(), GL_STATIC_DRAW);
        _dirty = false;
    }
    Renderer* renderer = Director::getInstance() ? Director::getInstance()->getRenderer() : nullptr;
    for (const Primitive* p : _primitives) {
        if (p->type == GL_POINTS) continue;
        // Ranges are half open: four line vertices followed by six triangle vertices give 0 to 4
        // and 4 to 10, so the second draw starts at 4 with a count of 6.
        const uint32_t count = p->end - p->start;
        if (_stateBlock) {
            _stateBlock->setDepthWrite(p->depthMask);
            _stateBlock->bind();
        }
        if (p->type == GL_LINES) glstate::setLineWidth(p->size);
        glDrawArrays(p->type, static_cast<GLint>(p->start), static_cast<GLsizei>(count));
        if (renderer) {
            renderer->addDrawnBatches(1);
            renderer->addDrawnVertices(count);
        }
    }
    // Left bound, the buffer would make later code that passes client-side vertex arrays have its
    // pointers read as offsets.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

}  // namespace cairn
