#pragma once
// A loaded model mesh on the GPU: one interleaved vertex buffer with its
// attribute layout, and one 16-bit index buffer per sub-mesh. Built once from
// a parsed MeshData and shared by every Mesh drawn from that model.

#include <string>
#include <vector>

#include "geometry/AABB.h"
#include "3d/Bundle3DData.h"
#include "base/ReadLate.h"
#include "base/Vector.h"
#include "platform/GL.h"

namespace cairn {

class IndexBuffer;
class MeshVertexData;
class VertexBuffer;
class VertexData;

class MeshIndexData : public MeshLayout {
public:
    // `indexBuffer` may be null (an empty index list): such a sub-mesh keeps
    // its place and id but draws nothing.
    static MeshIndexData* create(const std::string& id, MeshVertexData* vertexData, IndexBuffer* indexBuffer,
                                 const AABB& aabb);

    // The owner's vertex buffer; null once the owner is gone.
    VertexBuffer* getVertexBuffer() const;
    IndexBuffer* getIndexBuffer() const { return _indexBuffer; }
    const std::string& getId() const { return _id; }
    const AABB& getAABB() const { return _aabb; }
    GLenum getPrimitiveType() const { return _primitiveType; }
    // Not retained; cleared by the owner when it is destroyed.
    MeshVertexData* getMeshVertexData() const { return _vertexData; }

    VertexBuffer* getLayoutVertexBuffer() const override { return getVertexBuffer(); }
    IndexBuffer* getLayoutIndexBuffer() const override { return _indexBuffer; }
    const std::vector<MeshVertexAttrib>* getLayoutAttribs() const override;

protected:
    friend class MeshVertexData;
    MeshIndexData() = default;
    ~MeshIndexData() override;

    IndexBuffer* _indexBuffer = nullptr;
    MeshVertexData* _vertexData = nullptr;
    AABB _aabb;
    std::string _id;
    GLenum _primitiveType = GL_TRIANGLES;
};

class MeshVertexData : public ReadLateRef {
public:
    static MeshVertexData* create(const MeshData& meshData);

    // First sub-mesh whose id equals `id`, else null.
    MeshIndexData* getMeshIndexDataById(const std::string& id) const;
    bool hasVertexAttrib(int attrib) const;

    VertexBuffer* getVertexBuffer() const { return _vertexBuffer; }
    ssize_t getMeshIndexDataCount() const { return _indexs.size(); }
    // Null outside the list.
    MeshIndexData* getMeshIndexDataByIndex(int index) const {
        return index >= 0 && index < _indexs.size() ? _indexs.at(index) : nullptr;
    }
    ssize_t getMeshVertexAttribCount() const { return static_cast<ssize_t>(_attribs.size()); }
    const MeshVertexAttrib& getMeshVertexAttrib(int index) const { return _attribs[static_cast<size_t>(index)]; }
    const std::vector<MeshVertexAttrib>& getMeshVertexAttribs() const { return _attribs; }
    VertexData* getVertexData() const { return _vertexData; }

protected:
    MeshVertexData() = default;
    ~MeshVertexData() override;

    VertexData* _vertexData = nullptr;
    VertexBuffer* _vertexBuffer = nullptr;
    Vector<MeshIndexData*> _indexs;
    std::vector<MeshVertexAttrib> _attribs;
};

}  // namespace cairn
