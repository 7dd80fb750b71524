#pragma once
// Reads one model file (".c3t" text or ".c3b" binary) and hands out its
// sections as plain records; Wavefront files and triangle lists go through
// the static operations. A file is untrusted input: a malformed section
// fails with a logged line, never reads outside the file.

#include <rapidjson/document.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "3d/Bundle3DData.h"
#include "3d/BundleReader.h"
#include "base/Data.h"
#include "base/JsonDocument.h"

namespace cairn {

class Bundle3D {
public:
    struct Reference {
        std::string id;
        uint32_t type = 0;
        uint32_t offset = 0;
    };

    // Deepest node tree a file may hold; deeper files fail to load.
    static constexpr int kMaxNodeDepth = 256;

    static Bundle3D* createBundle();
    static void destroyBundle(Bundle3D* bundle);

    virtual void clear();
    virtual bool load(const std::string& path);
    virtual bool loadSkinData(const std::string& id, SkinData* skindata);
    virtual bool loadAnimationData(const std::string& id, Animation3DData* animationdata);
    virtual bool loadMeshDatas(MeshDatas& meshdatas);
    virtual bool loadNodes(NodeDatas& nodedatas);
    virtual bool loadMaterials(MaterialDatas& materialdatas);
    virtual ~Bundle3D();

    // The box of the indexed vertices; indices outside the vertex list are
    // skipped (the readers refuse such meshes before they get here).
    static AABB calculateAABB(const std::vector<float>& vertex, int stride, const std::vector<uint16_t>& index);
    // True when every index names a whole vertex of the list.
    static bool indicesInRange(const std::vector<float>& vertex, int stride, const std::vector<uint16_t>& index);

    // One mesh and node per object, one material per library material
    // ("1", "2", ...), one part per material an object uses.
    static bool loadObj(MeshDatas& meshdatas, MaterialDatas& materialdatas, NodeDatas& nodedatas,
                        const std::string& fullPath, const char* mtlBasePath = nullptr);
    // Three corner positions per triangle of every mesh; empty on failure.
    static std::vector<Vec3> getTrianglesList(const std::string& path);

    static uint32_t parseGLEnumName(const std::string& str);
    static int parseVertexAttribName(const std::string& str);
    static MaterialTextureData::Usage parseTextureUsage(const std::string& str);

    const std::string& getVersion() const { return _version; }
    const std::string& getPath() const { return _path; }

protected:
    Bundle3D() = default;

    bool loadBinary(const std::string& path);
    bool loadJson(const std::string& path);

    Reference* seekToReference(uint32_t type, const std::string& id);
    bool loadMeshDatasBinary(MeshDatas& meshdatas);
    bool loadMeshDatasBinary_0_1(MeshDatas& meshdatas);
    bool loadMaterialsBinary(MaterialDatas& materialdatas);
    bool loadMaterialsBinary_0_1(MaterialDatas& materialdatas);
    bool loadMaterialsBinary_0_2(MaterialDatas& materialdatas);
    bool loadNodesBinary(NodeDatas& nodedatas);
    NodeData* parseNodesRecursivelyBinary(bool& skeleton, bool singleSprite, int depth);
    bool loadSkinDataBinary(SkinData* skindata);
    bool loadAnimationDataBinary(const std::string& id, Animation3DData* animationdata);
    // Nodes of the oldest layouts, built from the skin.
    void getModelRelationship(NodeDatas& nodedatas);

    bool loadMeshDatasJson(MeshDatas& meshdatas);
    bool loadMeshDataJson_0_1(MeshDatas& meshdatas);
    bool loadMaterialsJson(MaterialDatas& materialdatas);
    bool loadMaterialDataJson_0_1(MaterialDatas& materialdatas);
    bool loadMaterialDataJson_0_2(MaterialDatas& materialdatas);
    bool loadNodesJson(NodeDatas& nodedatas);
    NodeData* parseNodesRecursivelyJson(const rapidjson::Value& jvalue, bool singleSprite, int depth);
    bool loadSkinDataJson(SkinData* skindata);
    bool loadAnimationDataJson(const std::string& id, Animation3DData* animationdata);

    std::string _modelPath;
    std::string _path;
    std::string _version;
    std::string _jsonBuffer;
    cairn::JsonDocument _jsonReader;
    Data _binaryBuffer;
    BundleReader _binaryReader;
    uint32_t _referenceCount = 0;
    std::unique_ptr<Reference[]> _references;
    bool _isBinary = false;
    bool _nodeTreeTooDeep = false;
};

}  // namespace cairn
