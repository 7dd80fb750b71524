#pragma once
// The scene node of a 3D model: meshes on the model's shared GPU vertex
// data, a skeleton, part sprites and bone-bound attach nodes, each mesh on a
// built-in material chosen from its vertex attributes. Loading goes through
// the model cache, so a second sprite of a path parses nothing; it can also
// run on a worker with the sprite handed over on the main thread.

#include <functional>
#include <string>
#include <unordered_map>

#include "geometry/AABB.h"
#include "3d/Mesh.h"
#include "3d/MeshVertexData.h"
#include "base/Types.h"
#include "base/Vector.h"
#include "core/Protocols.h"
#include "platform/GL.h"
#include "scene2d/Node.h"

namespace cairn {

class AttachNode;
class Material;
class ModelData;
class NodeData;
class NodeDatas;
class Skeleton3D;
class Texture2D;
struct MaterialDatas;
struct MeshDatas;
namespace sprite3d_cpp {
struct PendingLoad;
}

class Sprite3D : public Node, public BlendProtocol {
public:
    using AsyncCallback = std::function<void(Sprite3D*, void*)>;

    static Sprite3D* create();
    static Sprite3D* create(const std::string& modelPath);
    static Sprite3D* create(const std::string& modelPath, const std::string& texturePath);
    // A cached path calls back before this returns; otherwise the callback
    // runs on the main thread once the worker read the file, with an empty
    // sprite when it could not.
    static void createAsync(const std::string& modelPath, const AsyncCallback& callback, void* callbackParam);
    static void createAsync(const std::string& modelPath, const std::string& texturePath, const AsyncCallback& callback,
                            void* callbackParam);
    // Any thread: touches only the three record sets.
    static bool loadModelData(const std::string& path, MeshDatas* meshdatas, MaterialDatas* materialdatas,
                              NodeDatas* nodedatas);

    bool init() override;
    bool initWithFile(const std::string& path);

    void setTexture(const std::string& texFile);
    void setTexture(Texture2D* texture);

    // Null for a name the skeleton lacks.
    AttachNode* getAttachNode(const std::string& boneName);
    void removeAttachNode(const std::string& boneName);
    void removeAllAttachNode();

    // Null (logged) outside the mesh list.
    Mesh* getMeshByIndex(int index) const;
    Mesh* getMeshByName(const std::string& name) const;
    Mesh* getMesh() const;
    ssize_t getMeshCount() const { return _meshes.size(); }
    const Vector<Mesh*>& getMeshes() const { return _meshes; }
    Skeleton3D* getSkeleton() const { return _skeleton; }

    void genMaterial(bool useLight = false);
    // Index -1: the material to the first mesh and a clone to each other.
    void setMaterial(Material* material);
    void setMaterial(Material* material, int meshIndex);
    // Null (logged) outside the mesh list.
    Material* getMaterial(int meshIndex) const;

    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override { return _blend; }
    void setCullFace(GLenum cullFace);
    void setCullFaceEnabled(bool enable);
    void setForce2DQueue(bool force2D);
    void setLightMask(unsigned int mask) { _lightMask = mask; }
    unsigned int getLightMask() const { return _lightMask; }
    void setForceDepthWrite(bool value) { _forceDepthWrite = value; }
    bool isForceDepthWrite() const { return _forceDepthWrite; }

    // The world-space box of the visible meshes.
    const AABB& getAABB() const;
    Rect getBoundingBox() const override;
    Action* runAction(Action* action) override;
    void setGLProgram(GLProgram* glprogram) override;
    void setGLProgramState(GLProgramState* glProgramState) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void visitTree(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::draw;
    using Node::visit;

protected:
    struct AsyncLoadParam {
        AsyncCallback afterLoadCallback;
        void* callbackParam = nullptr;
        bool result = false;
        std::string modelPath;
        std::string texPath;
        MeshDatas* meshdatas = nullptr;
        MaterialDatas* materialdatas = nullptr;
        NodeDatas* nodeDatas = nullptr;
    };

    Sprite3D() = default;
    ~Sprite3D() override;

    void clearModel();
    // Set directly, not through the node's setter.
    void assignContentSizeFromBox();
    void releaseMeshes();
    bool initFromCache(const std::string& path);
    bool initFromModelData(MeshDatas* meshdatas, MaterialDatas* materialdatas, NodeDatas* nodedatas);
    void buildTree(const NodeDatas* nodedatas, const MaterialDatas* materialdatas);
    void cacheModel(const std::string& path, MeshDatas* meshdatas, MaterialDatas* materialdatas, NodeDatas* nodedatas);
    void buildNode(const NodeData* nodedata, Node* root, const MaterialDatas* materialdatas, bool singleSprite);
    Sprite3D* createPartSprite(const NodeData* nodedata, const ModelData* modeldata,
                               const MaterialDatas* materialdatas);
    Mesh* createPartMesh(const NodeData* nodedata, const ModelData* modeldata, const MaterialDatas* materialdatas);
    void attachBoneParts(const NodeData* nodedata, const MaterialDatas* materialdatas);
    void finishAsyncLoad();
    // A load whose completion will never run: its record sets and the
    // construction reference go.
    void dropAsyncLoad();
    friend struct sprite3d_cpp::PendingLoad;
    void markAABBDirty() { _aabbDirty = true; }
    static void applyTransform(Node* node, const Mat4& transform);

    Skeleton3D* _skeleton = nullptr;
    Vector<MeshVertexData*> _meshVertexDatas;
    std::unordered_map<std::string, AttachNode*> _attachments;
    BlendFunc _blend = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    Vector<Mesh*> _meshes;
    mutable AABB _aabb;
    mutable Mat4 _nodeToWorldTransform;
    mutable bool _aabbDirty = true;
    unsigned int _lightMask = 0xFFFFFFFFu;
    bool _shaderUsingLight = false;
    bool _forceDepthWrite = false;
    bool _usingAutogeneratedGLProgram = true;
    AsyncLoadParam _asyncLoadParam;
};

}  // namespace cairn
