/*
 * Turns model files into meshes, a skeleton, child nodes and materials, keeps the result in a
 * cache by path, and submits the meshes each frame. A load tries initFromCache() first; on a miss
 * loadModelData() fills three record sets, initFromModelData() builds from them, and cacheModel()
 * takes them over. createAsync() moves only the reading to a worker thread and builds in
 * finishAsyncLoad(). Building has a fixed order: vertex data, then skeleton, then node tree, then
 * materials, since each step looks things up in the ones before. Drawing updates the bones and,
 * while the materials are generated ones, swaps them when the lighting changes.
 */
#include "3d/Sprite3D.h"

#include <algorithm>
#include <memory>

#include "3d/AttachNode.h"
#include "3d/Bundle3D.h"
#include "3d/Bundle3DData.h"
#include "3d/Light.h"
#include "3d/Mesh.h"
#include "3d/MeshSkin.h"
#include "3d/MeshVertexData.h"
#include "3d/Skeleton3D.h"
#include "3d/Sprite3DCache.h"
#include "3d/Sprite3DMaterial.h"
#include "base/Log.h"
#include "core/AsyncTaskPool.h"
#include "director/Director.h"
#include "files/FileUtils.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Material.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "scene2d/Camera.h"
#include "scene2d/Scene.h"

namespace cairn {

CAIRN_DRAWN_RECT_UNKNOWN(Sprite3D, "draws 3D meshes, off the plane");

namespace {

// The result points into the set's own vector, so it is good only as long as the set is alive and
// unchanged. The first of several equal ids wins.
const MaterialData* sprite3DFindMaterial(const MaterialDatas* materials, const std::string& id) {
    for (const MaterialData& m : materials->materials)
        if (m.id == id) return &m;
    return nullptr;
}

const MaterialTextureData* sprite3DFindTexture(const MaterialData& material, MaterialTextureData::Usage usage) {
    for (const MaterialTextureData& t : material.textures)
        if (t.type == usage) return &t;
    return nullptr;
}

void sprite3DTexParams(Texture2D* texture, const MaterialTextureData& data) {
    Texture2D::TexParams params{GL_LINEAR, GL_LINEAR, data.wrapS, data.wrapT};
    texture->setTexParameters(params);
}

// Three cases. A part with a material id gets that material's textures, or none if the id is
// unknown. A part without an id, in a model that has materials, falls back to the diffuse texture
// of the first one, without its wrap modes. With no id and no materials the lookup finds nothing
// and the part stays untextured.
void sprite3DApplyPartTextures(Mesh* mesh, const ModelData* part, const MaterialDatas* materials) {
    using Usage = MaterialTextureData::Usage;
    if (!part->materialId.empty() || materials->materials.empty()) {
        const MaterialData* material = sprite3DFindMaterial(materials, part->materialId);
        if (!material) return;
        if (const MaterialTextureData* diffuse = sprite3DFindTexture(*material, Usage::Diffuse)) {
            mesh->setTexture(diffuse->filename);
            if (Texture2D* texture = mesh->getTexture()) sprite3DTexParams(texture, *diffuse);
            // The presence of a transparency texture is only used as a flag here; its image is not
            // loaded. The flag is touched only for materials that have a diffuse texture.
            mesh->setTransparent(sprite3DFindTexture(*material, Usage::Transparency) != nullptr);
        }
        if (const MaterialTextureData* normal = sprite3DFindTexture(*material, Usage::Normal)) {
            Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(normal->filename);
            if (texture) sprite3DTexParams(texture, *normal);
            mesh->setTexture(texture, Usage::Normal);
        }
        return;
    }
    if (const MaterialTextureData* diffuse = sprite3DFindTexture(materials->materials[0], Usage::Diffuse))
        mesh->setTexture(diffuse->filename);
}

}  // namespace

// ------------------------------------------------------------ creation

Sprite3D* Sprite3D::create() {
    auto* sprite = new Sprite3D();
    sprite->init();
    sprite->autorelease();
    return sprite;
}

Sprite3D* Sprite3D::create(const std::string& modelPath) {
    auto* sprite = new Sprite3D();
    if (!sprite->initWithFile(modelPath)) {
        delete sprite;
        return nullptr;
    }
    // Also for a sprite built from the cache.
    sprite->assignContentSizeFromBox();
    sprite->autorelease();
    return sprite;
}

Sprite3D* Sprite3D::create(const std::string& modelPath, const std::string& texturePath) {
    Sprite3D* sprite = create(modelPath);
    if (sprite) sprite->setTexture(texturePath);
    return sprite;
}

namespace sprite3d_cpp {
// Owns the sprite's construction reference while a load is in flight. The completion callback must
// be copyable, so it holds this through a shared pointer, and the destructor runs once, with the
// last copy. A completion that ran has nulled the sprite, which leaves the destructor nothing to
// do.
struct PendingLoad {
    explicit PendingLoad(Sprite3D* s) : sprite(s) {}
    ~PendingLoad() {
        if (sprite) sprite->dropAsyncLoad();
    }
    PendingLoad(const PendingLoad&) = delete;
    PendingLoad& operator=(const PendingLoad&) = delete;
    Sprite3D* sprite;
};
}  // namespace sprite3d_cpp

void Sprite3D::dropAsyncLoad() {
    AsyncLoadParam& state = _asyncLoadParam;
    delete state.meshdatas;
    delete state.materialdatas;
    delete state.nodeDatas;
    state.meshdatas = nullptr;
    state.materialdatas = nullptr;
    state.nodeDatas = nullptr;
    // Has to be last: this may be the final reference, and the sprite's members are gone after it.
    release();
}

void Sprite3D::createAsync(const std::string& modelPath, const AsyncCallback& callback, void* callbackParam) {
    createAsync(modelPath, "", callback, callbackParam);
}

// On a cache hit the callback runs before this function returns; otherwise it runs later, from
// finishAsyncLoad(). Callers must cope with both orders.
void Sprite3D::createAsync(const std::string& modelPath, const std::string& texturePath, const AsyncCallback& callback,
                           void* callbackParam) {
    auto* sprite = new Sprite3D();
    sprite->init();
    if (sprite->initFromCache(modelPath)) {
        // Before the callback, so a callback that does not retain the sprite leaves it to the
        // autorelease pool.
        sprite->autorelease();
        if (!texturePath.empty()) sprite->setTexture(texturePath);
        if (callback) callback(sprite, callbackParam);
        return;
    }
    AsyncLoadParam& state = sprite->_asyncLoadParam;
    state.afterLoadCallback = callback;
    state.texPath = texturePath;
    state.modelPath = modelPath;
    state.callbackParam = callbackParam;
    // Owned by the load state from here on, until finishAsyncLoad() passes them on or deletes
    // them, or dropAsyncLoad() does.
    state.meshdatas = new MeshDatas();
    state.materialdatas = new MaterialDatas();
    state.nodeDatas = new NodeDatas();
    // The worker writes only the load state's record sets and result; the
    // sprite keeps its construction reference until the main thread is back.
    // A completion the pool drops with its task (stopTasks) gives it back.
    auto pending = std::make_shared<sprite3d_cpp::PendingLoad>(sprite);
    AsyncTaskPool::getInstance()->enqueue(
        AsyncTaskPool::TaskType::TASK_IO,
        [pending](void*) {
            Sprite3D* loaded = pending->sprite;
            // Cleared before finishing, so that the destructor of the pending load does not drop
            // the same load a second time.
            pending->sprite = nullptr;
            if (loaded) loaded->finishAsyncLoad();
        },
        &state,
        [&state]() {
            state.result = loadModelData(state.modelPath, state.meshdatas, state.materialdatas, state.nodeDatas);
        });
}

void Sprite3D::finishAsyncLoad() {
    // Hands the construction reference to the pool. The sprite therefore outlives the callback
    // below even if nobody retains it.
    autorelease();
    AsyncLoadParam& state = _asyncLoadParam;
    if (state.result) {
        clearModel();
        // Has to precede cacheModel(), which copies the vertex data and program states this builds
        // and then deletes the mesh records.
        initFromModelData(state.meshdatas, state.materialdatas, state.nodeDatas);
        if (Sprite3DCache::getInstance()->findSprite3DData(state.modelPath)) {
            // A load of the same file finished first: its entry stays.
            delete state.meshdatas;
            delete state.materialdatas;
            delete state.nodeDatas;
        } else {
            cacheModel(state.modelPath, state.meshdatas, state.materialdatas, state.nodeDatas);
        }
        if (!state.texPath.empty()) setTexture(state.texPath);
    } else {
        delete state.meshdatas;
        delete state.materialdatas;
        delete state.nodeDatas;
    }
    state.meshdatas = nullptr;
    state.materialdatas = nullptr;
    state.nodeDatas = nullptr;
    // Moved into a local, so that the finished load no longer keeps alive what the callback
    // captured, and the function object stays valid while it runs.
    AsyncCallback callback = std::move(state.afterLoadCallback);
    state.afterLoadCallback = nullptr;
    // Called after a failed load too; the sprite then has no meshes, and the callback has to check
    // for that.
    if (callback) callback(this, state.callbackParam);
}

Sprite3D::~Sprite3D() {
    releaseMeshes();
    _meshVertexDatas.clear();
    if (_skeleton) _skeleton->release();
    removeAllAttachNode();
}

bool Sprite3D::init() { return Node::init(); }

// Cuts the callback buildNode() gave each mesh before letting the mesh go, because that callback
// captures this sprite as a plain pointer.
void Sprite3D::releaseMeshes() {
    // A script may hold a mesh longer than its sprite.
    for (Mesh* mesh : _meshes) mesh->setVisibleChangedCallback(nullptr);
    _meshes.clear();
}

void Sprite3D::clearModel() {
    _aabbDirty = true;
    releaseMeshes();
    _meshVertexDatas.clear();
    if (_skeleton) _skeleton->release();
    // Nulled because buildTree() may leave a model without a skeleton, and draw(), getAttachNode()
    // and createPartMesh() all test this pointer.
    _skeleton = nullptr;
    removeAllAttachNode();
}

// The three record sets belong to this method until cacheModel() takes them, so the failure path
// deletes them itself. A cache hit returns before they are allocated.
bool Sprite3D::initWithFile(const std::string& path) {
    clearModel();
    if (initFromCache(path)) return true;

    auto* meshdatas = new MeshDatas();
    auto* materialdatas = new MaterialDatas();
    auto* nodedatas = new NodeDatas();
    if (!loadModelData(path, meshdatas, materialdatas, nodedatas)) {
        delete meshdatas;
        delete materialdatas;
        delete nodedatas;
        return false;
    }
    initFromModelData(meshdatas, materialdatas, nodedatas);
    cacheModel(path, meshdatas, materialdatas, nodedatas);
    assignContentSizeFromBox();
    return true;
}

// Takes width and height from the box and ignores depth. A model without visible meshes has an
// empty box and gets the size zero.
void Sprite3D::assignContentSizeFromBox() {
    const Rect box = getBoundingBox();
    _contentSize = box.size;
}

// Takes ownership of all three sets: node and material records move into the cache entry, the mesh
// records are deleted at the end. Must run after the materials are made, because it reads each
// mesh's program state.
void Sprite3D::cacheModel(const std::string& path, MeshDatas* meshdatas, MaterialDatas* materialdatas,
                          NodeDatas* nodedatas) {
    auto* data = new Sprite3DCache::Sprite3DData();
    data->meshVertexDatas = _meshVertexDatas;
    // Same order as _meshes: initFromCache() pairs states and meshes by index. Meshes of child
    // sprites are not listed; createPartSprite() gives those fresh materials each time.
    for (Mesh* mesh : _meshes) data->glProgramStates.pushBack(mesh->getGLProgramState());
    data->nodedatas = nodedatas;
    data->materialdatas = materialdatas;
    // An entry the cache refuses is still owned here.
    if (!Sprite3DCache::getInstance()->addSprite3DData(path, data)) delete data;
    // The vertex data lives on the GPU now.
    delete meshdatas;
}

// createAsync() runs this on a worker thread, so it may only fill the sets it is given. Anything
// that touches the sprite or GL belongs in initFromModelData(). An extension other than the three
// tested gives false.
bool Sprite3D::loadModelData(const std::string& path, MeshDatas* meshdatas, MaterialDatas* materialdatas,
                             NodeDatas* nodedatas) {
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(path);
    const std::string ext = files->getFileExtension(path);
    if (ext == ".obj") return Bundle3D::loadObj(*meshdatas, *materialdatas, *nodedatas, fullPath);
    if (ext != ".c3b" && ext != ".c3t") return false;
    Bundle3D* bundle = Bundle3D::createBundle();
    // Stops at the first step that fails, which can leave some sets filled and others empty.
    // Callers throw all three away on false.
    const bool ok = bundle->load(fullPath) && bundle->loadMeshDatas(*meshdatas) &&
                    bundle->loadMaterials(*materialdatas) && bundle->loadNodes(*nodedatas);
    Bundle3D::destroyBundle(bundle);
    return ok;
}

bool Sprite3D::initFromModelData(MeshDatas* meshdatas, MaterialDatas* materialdatas, NodeDatas* nodedatas) {
    for (MeshData* data : meshdatas->meshDatas) {
        if (!data) continue;
        // A mesh that yields no vertex data is left out here; parts that name one of its
        // sub-meshes are then logged and skipped in createPartMesh().
        if (MeshVertexData* vertexData = MeshVertexData::create(*data)) _meshVertexDatas.pushBack(vertexData);
    }
    buildTree(nodedatas, materialdatas);
    // Starts unlit; the first draw() that finds a matching light generates the lit materials.
    genMaterial(false);
    return true;
}

void Sprite3D::buildTree(const NodeDatas* nodedatas, const MaterialDatas* materialdatas) {
    // No skeleton nodes, no skeleton: the animation action tells sprites
    // apart by it.
    bool bones = false;
    for (const NodeData* node : nodedatas->skeleton) bones = bones || node;
    // Made before any node is built, because createPartMesh() binds skins to it.
    _skeleton = bones ? Skeleton3D::create(nodedatas->skeleton) : nullptr;
    if (_skeleton) _skeleton->retain();
    // With exactly one root node, its parts become meshes of this sprite itself instead of child
    // sprites.
    const bool single = nodedatas->nodes.size() == 1;
    for (const NodeData* node : nodedatas->nodes)
        if (node) buildNode(node, this, materialdatas, single);
    // A second pass for rigid parts that hang on bones: their records sit in the skeleton tree,
    // which the loop above does not walk.
    for (const NodeData* node : nodedatas->skeleton)
        if (node) attachBoneParts(node, materialdatas);
}

bool Sprite3D::initFromCache(const std::string& path) {
    Sprite3DCache::Sprite3DData* data = Sprite3DCache::getInstance()->findSprite3DData(path);
    // Refused before anything is appended, so the caller can go on to load the file into the same
    // sprite.
    if (!data || !data->nodedatas || !data->materialdatas) return false;
    // The vertex data is shared by the sprites of this path; nodes, meshes and skeleton are built
    // anew for each sprite from the cached records.
    for (MeshVertexData* vertexData : data->meshVertexDatas) _meshVertexDatas.pushBack(vertexData);
    buildTree(data->nodedatas, data->materialdatas);
    // Only meshes that have a cached state get a clone: the two lists differ
    // when the cached sprite skipped a part this tree builds.
    for (ssize_t i = 0; i < _meshes.size() && i < data->glProgramStates.size(); ++i) {
        GLProgramState* state = data->glProgramStates.at(i);
        // Cloned so that uniforms set for one sprite do not show on the others.
        if (state) _meshes.at(i)->setGLProgramState(state->clone());
    }
    return true;
}

// ------------------------------------------------------------ node tree

void Sprite3D::applyTransform(Node* node, const Mat4& transform) {
    Vec3 scale, translation;
    Quaternion rotation;
    // Only translation, rotation and scale carry over; a shear in the matrix has no place in the
    // node.
    transform.decompose(&scale, &rotation, &translation);
    node->setPosition3D(translation);
    node->setRotationQuat(rotation);
    node->setScaleX(scale.x);
    node->setScaleY(scale.y);
    node->setScaleZ(scale.z);
}

// Finds the part's sub-mesh by id in the vertex data collected so far, first match first, and
// gives back null if there is none. Callers skip such a part and carry on with the rest of the
// model.
Mesh* Sprite3D::createPartMesh(const NodeData* nodedata, const ModelData* modeldata,
                               const MaterialDatas* materialdatas) {
    MeshIndexData* subMesh = nullptr;
    for (MeshVertexData* vertexData : _meshVertexDatas) {
        subMesh = vertexData->getMeshIndexDataById(modeldata->subMeshId);
        if (subMesh) break;
    }
    if (!subMesh) {
        // Material choice and drawing both need the sub-mesh.
        log("Sprite3D %s: part \"%s\" names no sub-mesh of the model; skipped", nodedata->id.c_str(),
            modeldata->subMeshId.c_str());
        return nullptr;
    }
    Mesh* mesh = Mesh::create(nodedata->id, subMesh);
    if (!mesh) return nullptr;
    // Without a skeleton the part stays a rigid mesh, even if its record lists bones.
    if (_skeleton && !modeldata->bones.empty())
        mesh->setSkin(MeshSkin::create(_skeleton, modeldata->bones, modeldata->invBindPose));
    sprite3DApplyPartTextures(mesh, modeldata, materialdatas);
    return mesh;
}

// Builds one record and then its children. A part becomes a mesh of this sprite if it has bones or
// if its node has no siblings; otherwise it becomes a child sprite under root. A node with three
// children, each with one boneless part, thus gives three child sprites, while a single child's
// part is merged into this sprite.
void Sprite3D::buildNode(const NodeData* nodedata, Node* root, const MaterialDatas* materialdatas, bool singleSprite) {
    Node* made = nullptr;
    for (const ModelData* part : nodedata->modelNodeDatas) {
        if (!part) continue;
        if (!part->bones.empty() || singleSprite) {
            if (root && singleSprite) root->setName(nodedata->id);
            Mesh* mesh = createPartMesh(nodedata, part, materialdatas);
            if (!mesh) continue;
            _meshes.pushBack(mesh);
            // getAABB() merges visible meshes only, so showing or hiding one outdates the stored
            // box.
            mesh->setVisibleChangedCallback([this]() { markAABBDirty(); });
            applyTransform(this, nodedata->transform);
            made = this;
        } else {
            Sprite3D* partSprite = createPartSprite(nodedata, part, materialdatas);
            if (partSprite && root) root->addChild(partSprite);
            // The last part built becomes the parent of the child nodes: with rigid parts A and B
            // on one node, the children go under B.
            if (partSprite) made = partSprite;
        }
    }
    // A node without parts still matters: its transform applies to whatever hangs below it.
    if (nodedata->modelNodeDatas.empty()) {
        Node* node = Node::create();
        node->setName(nodedata->id);
        applyTransform(node, nodedata->transform);
        if (root) root->addChild(node);
        made = node;
    }
    // Children of a part that could not be built go under the root.
    if (!made) made = root;
    const bool single = nodedata->children.size() == 1;
    for (const NodeData* child : nodedata->children)
        if (child) buildNode(child, made, materialdatas, single);
}

Sprite3D* Sprite3D::createPartSprite(const NodeData* nodedata, const ModelData* modeldata,
                                     const MaterialDatas* materialdatas) {
    Mesh* mesh = createPartMesh(nodedata, modeldata, materialdatas);
    if (!mesh) return nullptr;
    auto* sprite = new Sprite3D();
    sprite->init();
    sprite->setName(nodedata->id);
    applyTransform(sprite, nodedata->transform);
    // Needed by genMaterial() below, which chooses materials from the sprite's own vertex data
    // list and would otherwise leave the mesh without one.
    sprite->_meshVertexDatas.pushBack(mesh->getMeshIndexData()->getMeshVertexData());
    sprite->_meshes.pushBack(mesh);
    sprite->autorelease();
    sprite->genMaterial(false);
    return sprite;
}

void Sprite3D::attachBoneParts(const NodeData* nodedata, const MaterialDatas* materialdatas) {
    for (const ModelData* part : nodedata->modelNodeDatas) {
        if (!part) continue;
        // The node's id doubles as the bone name. The attach node is made on first use, so several
        // parts on one bone share it.
        AttachNode* attach = getAttachNode(nodedata->id);
        // No bone of that name: the part is dropped, but the children below are still visited.
        if (!attach) continue;
        if (Sprite3D* partSprite = createPartSprite(nodedata, part, materialdatas)) attach->addChild(partSprite);
    }
    for (const NodeData* child : nodedata->children)
        if (child) attachBoneParts(child, materialdatas);
}

// ------------------------------------------------------------ attach nodes

AttachNode* Sprite3D::getAttachNode(const std::string& boneName) {
    // At most one attach node per bone name; later calls return the same one.
    auto it = _attachments.find(boneName);
    if (it != _attachments.end()) return it->second;
    if (!_skeleton) return nullptr;
    Bone3D* bone = _skeleton->getBoneByName(boneName);
    if (!bone) return nullptr;
    AttachNode* attach = AttachNode::create(bone);
    addChild(attach);
    // The map holds a plain pointer and the child list keeps the node alive. An attach node must
    // therefore leave through removeAttachNode() or removeAllAttachNode(), or the map entry would
    // dangle.
    _attachments[boneName] = attach;
    return attach;
}

void Sprite3D::removeAttachNode(const std::string& boneName) {
    auto it = _attachments.find(boneName);
    if (it == _attachments.end()) return;
    AttachNode* attach = it->second;
    // Erased first, since removeChild() may free the node. The pointer was copied out above
    // because the iterator ends here.
    _attachments.erase(it);
    removeChild(attach, true);
}

void Sprite3D::removeAllAttachNode() {
    std::unordered_map<std::string, AttachNode*> attachments;
    // The member map is emptied before the first removal, so a lookup made while children are
    // being removed cannot meet a freed node.
    attachments.swap(_attachments);
    for (auto& entry : attachments) removeChild(entry.second, true);
}

// ------------------------------------------------------------ meshes and materials

Mesh* Sprite3D::getMeshByIndex(int index) const {
    // With two meshes, 0 and 1 are accepted, while -1 and 2 are logged and give null. The meaning
    // "all meshes" of -1 exists only in setMaterial().
    if (index < 0 || index >= _meshes.size()) {
        log("Sprite3D %s: no mesh %d (%zd meshes)", getName().c_str(), index, _meshes.size());
        return nullptr;
    }
    return _meshes.at(index);
}

Mesh* Sprite3D::getMeshByName(const std::string& name) const {
    for (Mesh* mesh : _meshes)
        if (mesh->getName() == name) return mesh;
    return nullptr;
}

Mesh* Sprite3D::getMesh() const { return _meshes.empty() ? nullptr : _meshes.at(0); }

// Picks one built-in material per vertex data from the attributes it carries, then hands them out
// to the meshes. Vertices with texture coordinates and normals give LIT_TEXTURED when useLight is
// set and UNLIT_TEXTURED when it is not; tangents and binormals count only if the data is both
// textured and lit.
void Sprite3D::genMaterial(bool useLight) {
    using Type = Sprite3DMaterial::MaterialType;
    // Remembered so that draw() calls this again only when the lighting changes.
    _shaderUsingLight = useLight;
    std::unordered_map<const MeshVertexData*, Material*> picked;
    for (MeshVertexData* data : _meshVertexDatas) {
        const bool textured = data->hasVertexAttrib(GLProgram::VERTEX_ATTRIB_TEX_COORD);
        // Skinning takes both attributes; one alone selects the unskinned variant.
        const bool skinned = data->hasVertexAttrib(GLProgram::VERTEX_ATTRIB_BLEND_INDEX) &&
                             data->hasVertexAttrib(GLProgram::VERTEX_ATTRIB_BLEND_WEIGHT);
        const bool lit = data->hasVertexAttrib(GLProgram::VERTEX_ATTRIB_NORMAL) && useLight;
        const bool normalMapped = data->hasVertexAttrib(GLProgram::VERTEX_ATTRIB_TANGENT) &&
                                  data->hasVertexAttrib(GLProgram::VERTEX_ATTRIB_BINORMAL);
        Type type = Type::UNLIT_COLOR;
        if (textured && lit)
            type = normalMapped ? Type::LIT_NORMAL_MAPPED : Type::LIT_TEXTURED;
        else if (textured)
            type = Type::UNLIT_TEXTURED;
        else if (lit)
            type = Type::LIT_COLOR;
        picked[data] = Sprite3DMaterial::createBuiltInMaterial(type, skinned);
    }
    for (Mesh* mesh : _meshes) {
        MeshIndexData* subMesh = mesh->getMeshIndexData();
        auto it = picked.find(subMesh ? subMesh->getMeshVertexData() : nullptr);
        // A mesh without a sub-mesh or a usable material keeps what it has.
        if (it == picked.end() || !it->second) continue;
        Material* material = it->second;
        // Carries render state such as culling across a switch between lit and unlit materials.
        if (Material* old = mesh->getMaterial()) material->setStateBlock(old->getStateBlock());
        // Each mesh needs its own material; the first taker has the original.
        if (material->getReferenceCount() != 1) material = material->clone();
        mesh->setMaterial(material);
    }
}

void Sprite3D::setMaterial(Material* material) { setMaterial(material, -1); }

void Sprite3D::setMaterial(Material* material, int meshIndex) {
    if (!material) {
        log("Sprite3D %s: no material given", getName().c_str());
        return;
    }
    if (meshIndex == -1) {
        // Three meshes get the original and two clones, so later changes to one mesh's material
        // leave the others alone.
        for (ssize_t i = 0; i < _meshes.size(); ++i) _meshes.at(i)->setMaterial(i == 0 ? material : material->clone());
    } else {
        Mesh* mesh = getMeshByIndex(meshIndex);
        if (!mesh) return;
        mesh->setMaterial(material);
    }
    // From here on draw() stops generating materials, which would replace the one just set. A
    // refused index returns earlier and leaves generation on.
    _usingAutogeneratedGLProgram = false;
}

Material* Sprite3D::getMaterial(int meshIndex) const {
    Mesh* mesh = getMeshByIndex(meshIndex);
    return mesh ? mesh->getMaterial() : nullptr;
}

// ------------------------------------------------------------ settings

void Sprite3D::setTexture(const std::string& texFile) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(texFile);
    setTexture(texture);
}

void Sprite3D::setTexture(Texture2D* texture) {
    for (Mesh* mesh : _meshes) mesh->setTexture(texture);
}

void Sprite3D::setBlendFunc(const BlendFunc& blendFunc) {
    // Compared with the last value set on the sprite, not with the meshes: repeating it does not
    // reset a mesh whose blending was changed on its own.
    if (_blend.src == blendFunc.src && _blend.dst == blendFunc.dst) return;
    _blend = blendFunc;
    for (Mesh* mesh : _meshes) mesh->setBlendFunc(blendFunc);
}

// Acts on the materials the meshes have now, and skips meshes without one. genMaterial() passes
// the state block on, so the setting outlasts a change of lighting.
void Sprite3D::setCullFace(GLenum cullFace) {
    for (Mesh* mesh : _meshes)
        if (Material* material = mesh->getMaterial())
            material->getStateBlock()->setCullFaceSide(static_cast<int>(cullFace));
}

void Sprite3D::setCullFaceEnabled(bool enable) {
    for (Mesh* mesh : _meshes)
        if (Material* material = mesh->getMaterial()) material->getStateBlock()->setCullFace(enable);
}

void Sprite3D::setForce2DQueue(bool force2D) {
    for (Mesh* mesh : _meshes) mesh->setForce2DQueue(force2D);
}

void Sprite3D::setGLProgram(GLProgram* glprogram) {
    if (glprogram) setGLProgramState(GLProgramState::create(glprogram));
}

void Sprite3D::setGLProgramState(GLProgramState* glProgramState) {
    Node::setGLProgramState(glProgramState);
    for (Mesh* mesh : _meshes) mesh->setGLProgramState(glProgramState);
}

Action* Sprite3D::runAction(Action* action) {
    // Stays on after the action has ended; draw() passes it to each mesh.
    setForceDepthWrite(true);
    return Node::runAction(action);
}

// ------------------------------------------------------------ box, visit and draw

const AABB& Sprite3D::getAABB() const {
    const Mat4 transform = getNodeToWorldTransform();
    // The world-space box is kept until the sprite's transform differs from the one it was built
    // with, or a mesh change has marked it dirty.
    if (!(transform == _nodeToWorldTransform) || _aabbDirty) {
        _aabb.reset();
        // Without meshes the box stays empty and the dirty flag stays set, so the next call looks
        // again.
        if (!_meshes.empty()) {
            for (Mesh* mesh : _meshes)
                if (mesh->isVisible()) _aabb.merge(mesh->getAABB());
            // The corners of an empty box would transform into a huge one.
            if (!_aabb.isEmpty()) _aabb.transform(transform);
            _nodeToWorldTransform = transform;
            _aabbDirty = false;
        }
    }
    return _aabb;
}

// The x and y extent of the world-space box: from (-1, 0, -2) to (3, 5, 2) gives a rectangle at
// (-1, 0) of size 4 by 5.
Rect Sprite3D::getBoundingBox() const {
    const AABB& box = getAABB();
    if (box.isEmpty()) return Rect();
    return Rect(box._min.x, box._min.y, box._max.x - box._min.x, box._max.y - box._min.y);
}

void Sprite3D::visitTree(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!renderer) return;
    if (!_visible) return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags) | FLAGS_RENDER_AS_3D;
    // Both early returns lie above this push, so each push meets its pop at the end.
    director()->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    director()->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);
    if (!_children.empty()) {
        sortAllChildren();
        visitChildrenAroundSelf(renderer, flags, nullptr);
    } else if (isVisitableByVisitingCamera()) {
        draw(renderer, _modelViewTransform, flags);
    }
    director()->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

void Sprite3D::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer) return;
    // Only a childless sprite is culled. Attach nodes are children, so a sprite that has them is
    // not culled and keeps its bones up to date for them.
    if (_children.empty()) {
        if (Camera* camera = Camera::getVisitingCamera())
            if (!camera->isVisibleInFrustum(&getAABB())) return;
    }
    // Before the meshes are drawn, because skins read the bones' world matrices.
    if (_skeleton) _skeleton->updateBoneMatrix();

    const Color3B& c = getDisplayedColor();
    const Vec4 color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, getDisplayedOpacity() / 255.0f);

    // Off once setMaterial() has supplied a material. Without a running scene the present
    // materials stay as they are.
    if (_usingAutogeneratedGLProgram) {
        if (Scene* scene = director()->getRunningScene()) {
            bool lit = false;
            // One enabled light that shares a bit with the mask is enough: mask 3 matches flag 2
            // (3 & 2 = 2) but not flag 4 (3 & 4 = 0).
            for (BaseLight* light : scene->getLights())
                if (light->isEnabled() && (static_cast<unsigned int>(light->getLightFlag()) & _lightMask) != 0) {
                    lit = true;
                    break;
                }
            if (lit != _shaderUsingLight) genMaterial(lit);
        }
    }
    for (Mesh* mesh : _meshes)
        mesh->draw(renderer, _globalZOrder, transform, flags, _lightMask, color, _forceDepthWrite);
}

}  // namespace cairn
