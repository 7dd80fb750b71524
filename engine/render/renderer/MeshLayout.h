#pragma once
// What a vertex-attribute binding reads of a sub-mesh: its buffers and the
// layout of one vertex. The 3D mesh data implements it; the renderer knows
// no more of meshes than this.
#include <cstdint>
#include <vector>

#include "base/ReadLate.h"

namespace cairn {

class IndexBuffer;
class VertexBuffer;

// One attribute of a vertex: `size` components of GL type `type`, feeding
// mesh attribute `vertexAttrib` (an index of VertexAttribBinding's table).
struct MeshVertexAttrib {
    int size = 0;
    uint32_t type = 0;
    int vertexAttrib = -1;
    int attribSizeBytes = 0;
};

class MeshLayout : public ReadLateRef {
protected:
    MeshLayout() = default;

public:
    // Null once the vertex data is gone.
    virtual VertexBuffer* getLayoutVertexBuffer() const = 0;
    virtual IndexBuffer* getLayoutIndexBuffer() const = 0;
    // The attributes of one vertex, in order; null once the vertex data is gone.
    virtual const std::vector<MeshVertexAttrib>* getLayoutAttribs() const = 0;
};

}  // namespace cairn
