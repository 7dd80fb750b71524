#pragma once
// Vertex data drawn as one primitive list, with or without an index buffer.

#include "base/ReadLate.h"
#include "platform/GL.h"

namespace cairn {

class IndexBuffer;
class VertexData;

class Primitive : public ReadLateRef {
public:
    // Null for null vertex data; the index buffer may be null.
    static Primitive* create(VertexData* verts, IndexBuffer* indices, GLenum type);

    VertexData* getVertexData() const { return _verts; }
    IndexBuffer* getIndexData() const { return _indices; }
    GLenum getType() const { return _type; }

    // First index (or vertex, without indices) and how many are drawn.
    void setStart(int start) { _start = start; }
    int getStart() const { return _start; }
    void setCount(int count) { _count = count; }
    int getCount() const { return _count; }

    void draw();

protected:
    Primitive() = default;
    ~Primitive() override;
    bool init(VertexData* verts, IndexBuffer* indices, GLenum type);

    VertexData* _verts = nullptr;
    IndexBuffer* _indices = nullptr;
    int _start = 0;
    int _count = 0;
    GLenum _type = GL_POINTS;
};

}  // namespace cairn
