/*
 * Creates, fills and deletes GL buffer objects for vertices and indices. Both classes share the
 * same helpers: init allocates storage of a fixed size through makeBuffer, and updates pass
 * through clipRange before writeRange uploads them. Storage has no defined contents until an
 * update writes it, and its size does not change afterwards.
 */
#include "renderer/VertexIndexBuffer.h"

#include "base/Log.h"

namespace cairn {
namespace vertexindexbuffer {

// A null data pointer makes GL reserve the bytes without filling them. The target is left with no
// buffer bound, so a caller that had one bound there must bind it again.
GLuint makeBuffer(GLenum target, GLsizeiptr bytes, GLenum usage) {
    GLuint name = 0;
    glGenBuffers(1, &name);
    glBindBuffer(target, name);
    glBufferData(target, bytes, nullptr, usage);
    glBindBuffer(target, 0);
    return name;
}

// Clips [begin, begin + count) to [0, capacity); false when nothing is left.
bool clipRange(const void* data, int capacity, int& count, int& begin) {
    if (!data || count < 1) return false;
    // A negative start moves to 0 and the count is kept: begin -3 with count 5 writes elements 0
    // to 4.
    if (begin < 1) begin = 0;
    if (begin >= capacity) return false;
    // Compares with the remaining room instead of adding begin and count, which could overflow.
    // Capacity 10, begin 8 and count 5 leave a count of 2.
    if (count > capacity - begin) count = capacity - begin;
    return true;
}

void writeRange(GLenum target, GLuint name, const void* data, int count, int begin, int elementSize) {
    glBindBuffer(target, name);
    // Widened before multiplying, so large byte values are not computed in int. Begin 8, count 2
    // and 24 bytes per element write 48 bytes at offset 192.
    glBufferSubData(target, static_cast<GLintptr>(begin) * elementSize, static_cast<GLsizeiptr>(count) * elementSize,
                    data);
    glBindBuffer(target, 0);
}

}  // namespace vertexindexbuffer

VertexBuffer* VertexBuffer::create(int sizePerVertex, int vertexNumber, GLenum usage) {
    auto* result = new VertexBuffer();
    if (result->init(sizePerVertex, vertexNumber, usage)) {
        result->autorelease();
        return result;
    }
    // The failed init made no GL buffer, so the destructor finds name 0 and deletes nothing.
    delete result;
    return nullptr;
}

bool VertexBuffer::init(int sizePerVertex, int vertexNumber, GLenum usage) {
    if (sizePerVertex <= 0 || vertexNumber <= 0) {
        log("VertexBuffer: cannot make a buffer of %d vertices of %d bytes", vertexNumber, sizePerVertex);
        return false;
    }
    _sizePerVertex = sizePerVertex;
    _vertexNumber = vertexNumber;
    _usage = usage;
    _vbo = vertexindexbuffer::makeBuffer(
        GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizePerVertex) * static_cast<GLsizeiptr>(vertexNumber), usage);
    return true;
}

VertexBuffer::~VertexBuffer() {
    if (_vbo) glDeleteBuffers(1, &_vbo);
}

bool VertexBuffer::updateVertices(const void* verts, int count, int begin) {
    // count and begin are this method's own copies, which clipRange changes in place.
    if (!vertexindexbuffer::clipRange(verts, _vertexNumber, count, begin)) return false;
    vertexindexbuffer::writeRange(GL_ARRAY_BUFFER, _vbo, verts, count, begin, _sizePerVertex);
    return true;
}

IndexBuffer* IndexBuffer::create(IndexType type, int number, GLenum usage) {
    auto* result = new IndexBuffer();
    if (result->init(type, number, usage)) {
        result->autorelease();
        return result;
    }
    delete result;
    return nullptr;
}

bool IndexBuffer::init(IndexType type, int number, GLenum usage) {
    if (number <= 0) {
        log("IndexBuffer: cannot make a buffer of %d indices", number);
        return false;
    }
    _type = type;
    _indexNumber = number;
    _usage = usage;
    // _type must be set before this, as getSizePerIndex reads it: 6 indices take 12 bytes with
    // 16-bit and 24 with 32-bit indices.
    _vbo = vertexindexbuffer::makeBuffer(
        GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(getSizePerIndex()) * static_cast<GLsizeiptr>(number), usage);
    return true;
}

IndexBuffer::~IndexBuffer() {
    if (_vbo) glDeleteBuffers(1, &_vbo);
}

bool IndexBuffer::updateIndices(const void* indices, int count, int begin) {
    if (!vertexindexbuffer::clipRange(indices, _indexNumber, count, begin)) return false;
    vertexindexbuffer::writeRange(GL_ELEMENT_ARRAY_BUFFER, _vbo, indices, count, begin, getSizePerIndex());
    return true;
}

}  // namespace cairn
