/*
 * Holds one reference each to vertex data and an optional index buffer, and draws them with a
 * single GL call. The count starts at 0, so a new primitive draws nothing until setCount is
 * called.
 */
#include "renderer/Primitive.h"

#include "renderer/VertexIndexBuffer.h"
#include "renderer/VertexIndexData.h"

namespace cairn {

Primitive* Primitive::create(VertexData* verts, IndexBuffer* indices, GLenum type) {
    auto* result = new Primitive();
    if (result->init(verts, indices, type)) {
        result->autorelease();
        return result;
    }
    delete result;
    return nullptr;
}

bool Primitive::init(VertexData* verts, IndexBuffer* indices, GLenum type) {
    if (!verts) return false;
    // The new object is retained before the old one is released, so passing the one already held
    // cannot destroy it in between.
    verts->retain();
    if (_verts) _verts->release();
    _verts = verts;
    if (indices) indices->retain();
    if (_indices) _indices->release();
    _indices = indices;
    _type = type;
    return true;
}

Primitive::~Primitive() {
    CC_SAFE_RELEASE_NULL(_verts);
    CC_SAFE_RELEASE_NULL(_indices);
}

void Primitive::draw() {
    if (!_verts) return;
    _verts->use();
    if (_indices) {
        const GLenum format =
            _indices->getType() == IndexBuffer::IndexType::INDEX_TYPE_SHORT_16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indices->getVBO());
        // With an element buffer bound, GL takes the last argument as a byte offset into it: a
        // start of 6 with 2-byte indices gives 12.
        const auto offset = static_cast<intptr_t>(_start) * _indices->getSizePerIndex();
        glDrawElements(_type, _count, format, reinterpret_cast<GLvoid*>(offset));
    } else {
        glDrawArrays(_type, _start, _count);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

}  // namespace cairn
