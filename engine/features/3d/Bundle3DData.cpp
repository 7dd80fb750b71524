/*
 * Empties and frees the model records and looks up bones by name. The destructors of the mesh,
 * node and model part records run resetData, so one routine serves both reuse and destruction.
 * Freeing goes down from MeshDatas and NodeDatas to the heap records they point to. In SkinData
 * the order of the two name lists defines the bone indices.
 */
#include "3d/Bundle3DData.h"

#include <algorithm>

namespace cairn {

int MeshData::getPerVertexSize() const {
    int size = 0;
    for (const MeshVertexAttrib& a : attribs) size += a.attribSizeBytes;
    return size;
}

void MeshData::resetData() {
    vertex.clear();
    subMeshIndices.clear();
    subMeshAABB.clear();
    attribs.clear();
    vertexSizeInFloat = 0;
    numIndex = 0;
    attribCount = 0;
}

void MeshDatas::resetData() {
    for (MeshData* mesh : meshDatas) delete mesh;
    meshDatas.clear();
}

void ModelData::resetData() {
    bones.clear();
    invBindPose.clear();
}

void NodeData::resetData() {
    id.clear();
    transform = Mat4::IDENTITY;
    // Children are detached into a work list before deletion, so a file's
    // deep tree never deepens the stack here.
    std::vector<NodeData*> pending;
    // The swap leaves children empty at once. In the loop each node's own list is emptied before
    // its delete, so its destructor finds nothing to descend into: a chain A, B, C is deleted here
    // one node at a time.
    pending.swap(children);
    while (!pending.empty()) {
        NodeData* node = pending.back();
        pending.pop_back();
        pending.insert(pending.end(), node->children.begin(), node->children.end());
        node->children.clear();
        delete node;
    }
    for (ModelData* part : modelNodeDatas) delete part;
    modelNodeDatas.clear();
}

void NodeDatas::resetData() {
    for (NodeData* node : skeleton) delete node;
    for (NodeData* node : nodes) delete node;
    skeleton.clear();
    nodes.clear();
}

void SkinData::resetData() {
    skinBoneNames.clear();
    nodeBoneNames.clear();
    inverseBindPoseMatrices.clear();
    skinBoneOriginMatrices.clear();
    nodeBoneOriginMatrices.clear();
    boneChild.clear();
    rootBoneIndex = -1;
}

void SkinData::addSkinBoneNames(const std::string& name) {
    if (std::find(skinBoneNames.begin(), skinBoneNames.end(), name) == skinBoneNames.end())
        skinBoneNames.push_back(name);
}

void SkinData::addNodeBoneNames(const std::string& name) {
    if (std::find(nodeBoneNames.begin(), nodeBoneNames.end(), name) == nodeBoneNames.end())
        nodeBoneNames.push_back(name);
}

int SkinData::getSkinBoneNameIndex(const std::string& name) const {
    auto it = std::find(skinBoneNames.begin(), skinBoneNames.end(), name);
    return it == skinBoneNames.end() ? -1 : static_cast<int>(it - skinBoneNames.begin());
}

// Skin bones take the first indices and node bones follow: with 3 skin bones, the second node bone
// is 3 + 1 = 4. A name in both lists gets its skin index. Adding a skin bone later shifts the
// index of every node bone.
int SkinData::getBoneNameIndex(const std::string& name) const {
    int skin = getSkinBoneNameIndex(name);
    if (skin >= 0) return skin;
    auto it = std::find(nodeBoneNames.begin(), nodeBoneNames.end(), name);
    if (it == nodeBoneNames.end()) return -1;
    return static_cast<int>(skinBoneNames.size()) + static_cast<int>(it - nodeBoneNames.begin());
}

void Animation3DData::resetData() {
    totalTime = 0.0f;
    translationKeys.clear();
    rotationKeys.clear();
    scaleKeys.clear();
}

}  // namespace cairn
