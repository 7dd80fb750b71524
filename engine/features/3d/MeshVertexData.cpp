/*
 * Uploads a parsed mesh to GPU buffers and splits it into sub-meshes that share one vertex buffer.
 * MeshVertexData::create() makes the vertex buffer, describes its layout as streams, then builds
 * an index buffer and a MeshIndexData for each index list. Each sub-mesh reaches the shared
 * vertices through a plain pointer to its owner, which the owner's destructor clears, so code
 * holding a sub-mesh must expect null from its getters.
 */
#include "3d/MeshVertexData.h"

#include <new>

#include "3d/Bundle3D.h"
#include "base/Log.h"
#include "renderer/VertexIndexBuffer.h"
#include "renderer/VertexIndexData.h"

namespace cairn {

MeshIndexData* MeshIndexData::create(const std::string& id, MeshVertexData* vertexData, IndexBuffer* indexBuffer,
                                     const AABB& aabb) {
    auto* data = new (std::nothrow) MeshIndexData();
    if (!data) return nullptr;
    data->_id = id;
    // The owner is not retained: it holds its sub-meshes in _indexs, and a reference back would
    // keep both alive for good.
    data->_vertexData = vertexData;
    data->_indexBuffer = indexBuffer;
    CC_SAFE_RETAIN(indexBuffer);
    data->_aabb = aabb;
    data->autorelease();
    return data;
}

MeshIndexData::~MeshIndexData() { CC_SAFE_RELEASE(_indexBuffer); }

VertexBuffer* MeshIndexData::getVertexBuffer() const { return _vertexData ? _vertexData->getVertexBuffer() : nullptr; }

const std::vector<MeshVertexAttrib>* MeshIndexData::getLayoutAttribs() const {
    return _vertexData ? &_vertexData->getMeshVertexAttribs() : nullptr;
}

MeshVertexData* MeshVertexData::create(const MeshData& meshData) {
    auto* data = new (std::nothrow) MeshVertexData();
    if (!data) return nullptr;
    const int stride = meshData.getPerVertexSize();
    const int floatsPerVertex = stride / 4;
    // The vertex array is counted in floats, so a 32-byte stride is 8 floats and 800 floats make
    // 100 vertices.
    const int vertexCount = floatsPerVertex > 0 ? static_cast<int>(meshData.vertex.size()) / floatsPerVertex : 0;
    data->_vertexBuffer = VertexBuffer::create(stride, vertexCount, GL_STATIC_DRAW);
    data->_vertexData = VertexData::create();
    CC_SAFE_RETAIN(data->_vertexBuffer);
    CC_SAFE_RETAIN(data->_vertexData);

    int offset = 0;
    for (const MeshVertexAttrib& attrib : meshData.attribs) {
        if (data->_vertexData)
            data->_vertexData->setStream(data->_vertexBuffer,
                                         VertexStreamAttribute(offset, attrib.vertexAttrib, attrib.type, attrib.size));
        // Offsets follow from the order of the list: attributes of 12, 12 and 8 bytes start at 0,
        // 12 and 24. Reordering them without reordering the vertex data would make the shader read
        // the wrong fields.
        offset += attrib.attribSizeBytes;
    }
    data->_attribs = meshData.attribs;

    if (data->_vertexBuffer)
        data->_vertexBuffer->updateVertices(
            meshData.vertex.data(), static_cast<int>(meshData.vertex.size() * 4 / static_cast<size_t>(stride)), 0);

    // Stored boxes are used when there is exactly one per sub-mesh. With any other count they
    // can't be matched by index, so each box is computed from the vertices its indices name.
    const bool storedBoxes = meshData.subMeshAABB.size() == meshData.subMeshIndices.size();
    for (size_t i = 0; i < meshData.subMeshIndices.size(); ++i) {
        const std::vector<uint16_t>& indices = meshData.subMeshIndices[i];
        IndexBuffer* indexBuffer = nullptr;
        if (indices.empty()) {
            log("MeshVertexData: sub-mesh %zu has no indices and draws nothing", i);
        } else {
            indexBuffer = IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_SHORT_16,
                                              static_cast<int>(indices.size()), GL_STATIC_DRAW);
            if (indexBuffer) indexBuffer->updateIndices(indices.data(), static_cast<int>(indices.size()), 0);
        }
        // A sub-mesh without a stored id gets an empty one, so the sub-mesh list still follows the
        // order of the index lists.
        const std::string id = i < meshData.subMeshIds.size() ? meshData.subMeshIds[i] : std::string();
        const AABB box =
            storedBoxes ? meshData.subMeshAABB[i] : Bundle3D::calculateAABB(meshData.vertex, stride, indices);
        if (MeshIndexData* sub = MeshIndexData::create(id, data, indexBuffer, box)) data->_indexs.pushBack(sub);
    }
    data->autorelease();
    return data;
}

// The back pointers are cleared while _indexs still lists the sub-meshes. After that, a surviving
// sub-mesh returns null for its vertex buffer and attributes.
MeshVertexData::~MeshVertexData() {
    // A script may still hold a mesh of one of these sub-meshes.
    for (MeshIndexData* sub : _indexs) sub->_vertexData = nullptr;
    _indexs.clear();
    CC_SAFE_RELEASE(_vertexData);
    CC_SAFE_RELEASE(_vertexBuffer);
}

MeshIndexData* MeshVertexData::getMeshIndexDataById(const std::string& id) const {
    for (MeshIndexData* sub : _indexs)
        if (sub->getId() == id) return sub;
    return nullptr;
}

bool MeshVertexData::hasVertexAttrib(int attrib) const {
    for (const MeshVertexAttrib& a : _attribs)
        if (a.vertexAttrib == attrib) return true;
    return false;
}

}  // namespace cairn
