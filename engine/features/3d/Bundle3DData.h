/*
 * Holds model data between the loader that fills it and the code that reads it. Records refer to
 * one another by id, not by pointer: a ModelData under a node names its submesh and its material.
 * Ownership is a tree of raw pointers, from MeshDatas to meshes and from NodeDatas through nodes
 * to their model parts, and the destructors free it. Those owners can't be copied, since two
 * copies would delete the same pointers.
 */
#pragma once
// The plain records a model file is turned into before anything is drawn:
// meshes, materials, the node tree with its model parts, the skin and the
// animation key lists. No GL objects and no reference counting: the
// containers own what they point to.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "geometry/AABB.h"
#include "base/Mat4.h"
#include "base/Quaternion.h"
#include "base/Vec3.h"
#include "renderer/MeshLayout.h"

namespace cairn {

struct MeshData {
    // Whole vertices one after another, each with its attributes in the order of attribs when
    // loadObj fills it.
    std::vector<float> vertex;
    int vertexSizeInFloat = 0;
    // One index list per submesh, which loadObj keeps at the same position as its subMeshIds and
    // subMeshAABB entries. All lists index the one shared vertex array, and 16 bits reach at most
    // 65536 vertices.
    std::vector<std::vector<uint16_t>> subMeshIndices;
    std::vector<std::string> subMeshIds;
    std::vector<AABB> subMeshAABB;
    int numIndex = 0;
    std::vector<MeshVertexAttrib> attribs;
    int attribCount = 0;

    ~MeshData() { resetData(); }
    int getPerVertexSize() const;
    void resetData();
};

struct MeshDatas {
    std::vector<MeshData*> meshDatas;

    MeshDatas() = default;
    MeshDatas(const MeshDatas&) = delete;
    MeshDatas& operator=(const MeshDatas&) = delete;
    ~MeshDatas() { resetData(); }
    void resetData();
};

struct MaterialTextureData {
    enum class Usage : int {
        Unknown = 0,
        None,
        Diffuse,
        Emissive,
        Ambient,
        Specular,
        Shininess,
        Normal,
        Bump,
        Transparency,
        Reflection
    };
    std::string id;
    std::string filename;
    Usage type = Usage::Unknown;
    uint32_t wrapS = 0;
    uint32_t wrapT = 0;
};

struct MaterialData {
    std::vector<MaterialTextureData> textures;
    std::string id;
};

struct MaterialDatas {
    std::vector<MaterialData> materials;
};

class ModelData {
public:
    ModelData() = default;
    ModelData(const ModelData&) = delete;
    ModelData& operator=(const ModelData&) = delete;
    virtual ~ModelData() { resetData(); }
    virtual void resetData();

    std::string subMeshId;
    // Matches a MaterialData id; loadObj leaves it empty for faces without a material.
    std::string materialId;
    std::vector<std::string> bones;
    std::vector<Mat4> invBindPose;
};

class NodeData {
public:
    NodeData() = default;
    NodeData(const NodeData&) = delete;
    NodeData& operator=(const NodeData&) = delete;
    virtual ~NodeData() { resetData(); }
    // Frees the whole subtree; a deep tree is freed without deep recursion.
    virtual void resetData();

    std::string id;
    Mat4 transform;
    std::vector<ModelData*> modelNodeDatas;
    std::vector<NodeData*> children;
};

class NodeDatas {
public:
    NodeDatas() = default;
    NodeDatas(const NodeDatas&) = delete;
    NodeDatas& operator=(const NodeDatas&) = delete;
    virtual ~NodeDatas() { resetData(); }
    void resetData();

    // Both lists own their nodes, so a node may stand in only one of them, or resetData would
    // delete it twice.
    std::vector<NodeData*> skeleton;
    std::vector<NodeData*> nodes;
};

struct SkinData {
    std::vector<std::string> skinBoneNames;
    std::vector<std::string> nodeBoneNames;
    std::vector<Mat4> inverseBindPoseMatrices;
    std::vector<Mat4> skinBoneOriginMatrices;
    std::vector<Mat4> nodeBoneOriginMatrices;
    std::map<int, std::vector<int>> boneChild;
    // Stays -1 while no root bone is set, the same value the index lookups return for an unknown
    // name.
    int rootBoneIndex = -1;

    void resetData();
    void addSkinBoneNames(const std::string& name);
    void addNodeBoneNames(const std::string& name);
    int getSkinBoneNameIndex(const std::string& name) const;
    int getBoneNameIndex(const std::string& name) const;
};

struct Animation3DData {
    struct Vec3Key {
        float time = 0.0f;
        Vec3 key;
    };
    struct QuatKey {
        float time = 0.0f;
        Quaternion key;
    };
    // The three maps are independent: a name may have rotation keys but no scale keys, and key
    // counts and times may differ.
    std::map<std::string, std::vector<Vec3Key>> translationKeys;
    std::map<std::string, std::vector<QuatKey>> rotationKeys;
    std::map<std::string, std::vector<Vec3Key>> scaleKeys;
    float totalTime = 0.0f;

    void resetData();
};

}  // namespace cairn
