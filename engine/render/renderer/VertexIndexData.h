#pragma once
// Which vertex buffer feeds which generic attribute of a program, and how.

#include <map>
#include <utility>

#include "base/ReadLate.h"
#include "platform/GL.h"

namespace cairn {

class VertexBuffer;

struct VertexStreamAttribute {
    VertexStreamAttribute() = default;
    VertexStreamAttribute(int offset_, int semantic_, GLenum type_, int size_, bool normalize_ = false)
        : _normalize(normalize_), _offset(offset_), _semantic(semantic_), _type(type_), _size(size_) {}

    bool _normalize = false;
    // Byte offset of the attribute inside one vertex.
    int _offset = 0;
    // The generic vertex-attribute index the stream feeds.
    int _semantic = 0;
    GLenum _type = GL_FLOAT;
    int _size = 0;
};

class VertexData : public ReadLateRef {
public:
    static VertexData* create();

    // One stream per semantic: a second stream on the same semantic replaces
    // the first. False for a null buffer.
    bool setStream(VertexBuffer* buffer, const VertexStreamAttribute& stream);
    // Null when no stream feeds the semantic.
    const VertexStreamAttribute* getStreamAttribute(int semantic) const;
    VertexBuffer* getStreamBuffer(int semantic) const;
    size_t getVertexStreamCount() const { return _vertexStreams.size(); }

    // Enables exactly the streamed attributes and sets their pointers, in
    // ascending semantic order.
    void use();

protected:
    VertexData() = default;
    ~VertexData() override;

    std::map<int, std::pair<VertexBuffer*, VertexStreamAttribute>> _vertexStreams;
};

}  // namespace cairn
