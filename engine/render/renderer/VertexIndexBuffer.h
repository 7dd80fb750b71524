#pragma once
// Reference-counted owners of one GL buffer object each: the vertices or the
// indices of a mesh that lives on the GPU. Updates are clipped to the end of
// the buffer, so a caller that writes too many elements loses the tail
// instead of corrupting GL state.

#include "base/ReadLate.h"
#include "platform/GL.h"

namespace cairn {

class VertexBuffer : public ReadLateRef {
public:
    // Null when either number is 0.
    static VertexBuffer* create(int sizePerVertex, int vertexNumber, GLenum usage = GL_STATIC_DRAW);

    // Writes `count` vertices starting at vertex `begin` (below 0 taken as
    // 0); false for no data or nothing left to write after clipping.
    bool updateVertices(const void* verts, int count, int begin);

    int getSizePerVertex() const { return _sizePerVertex; }
    int getVertexNumber() const { return _vertexNumber; }
    GLuint getVBO() const { return _vbo; }

protected:
    VertexBuffer() = default;
    ~VertexBuffer() override;
    bool init(int sizePerVertex, int vertexNumber, GLenum usage);

    GLuint _vbo = 0;
    int _sizePerVertex = 0;
    int _vertexNumber = 0;
    GLenum _usage = GL_STATIC_DRAW;
};

class IndexBuffer : public ReadLateRef {
public:
    enum class IndexType { INDEX_TYPE_SHORT_16 = 0, INDEX_TYPE_UINT_32 = 1 };

    // Null when the index number is below 1.
    static IndexBuffer* create(IndexType type, int number, GLenum usage = GL_STATIC_DRAW);

    // The same clipping as VertexBuffer::updateVertices.
    bool updateIndices(const void* indices, int count, int begin);

    IndexType getType() const { return _type; }
    int getSizePerIndex() const { return _type == IndexType::INDEX_TYPE_SHORT_16 ? 2 : 4; }
    int getIndexNumber() const { return _indexNumber; }
    GLuint getVBO() const { return _vbo; }

protected:
    IndexBuffer() = default;
    ~IndexBuffer() override;
    bool init(IndexType type, int number, GLenum usage);

    GLuint _vbo = 0;
    IndexType _type = IndexType::INDEX_TYPE_SHORT_16;
    int _indexNumber = 0;
    GLenum _usage = GL_STATIC_DRAW;
};

}  // namespace cairn
