// 3D model files: the binary and text bundle readers over every section,
// then the sprite built from the same file as a game builds one (meshes,
// materials, the node tree and its skeleton), and the Wavefront reader with
// its triangle list.
#include "3d/Bundle3D.h"
#include "3d/Sprite3D.h"
#include "3d/Sprite3DCache.h"
#include "FuzzTarget.h"
#include "base/AutoreleasePool.h"

using namespace cairn;

namespace model3dtargets {

void readEverySection(const std::string& path) {
    Bundle3D* bundle = Bundle3D::createBundle();
    if (bundle->load(path)) {
        MeshDatas meshes;
        bundle->loadMeshDatas(meshes);
        MaterialDatas materials;
        bundle->loadMaterials(materials);
        NodeDatas nodes;
        bundle->loadNodes(nodes);
        SkinData skin;
        bundle->loadSkinData("", &skin);
        Animation3DData animation;
        bundle->loadAnimationData("", &animation);
        bundle->loadAnimationData("walk", &animation);
    }
    Bundle3D::destroyBundle(bundle);
}

void buildSprite(const std::string& path) {
    if (Sprite3D* sprite = Sprite3D::create(path)) {
        volatile float sink = sprite->getBoundingBox().size.width + static_cast<float>(sprite->getMeshCount());
        (void)sink;
    }
    // Each input is a new model under the same name: never the cached one.
    Sprite3DCache::getInstance()->removeSprite3DData(path);
    PoolManager::getInstance()->getCurrentPool()->clear();
}

}  // namespace model3dtargets

CAIRN_FUZZ_TARGET(model_c3b) {
    fuzz::setUpEngine();
    const std::string path = fuzz::writeScratchFile("fuzz_model.c3b", data, size);
    model3dtargets::readEverySection(path);
    model3dtargets::buildSprite(path);
}

CAIRN_FUZZ_TARGET(model_c3t) {
    fuzz::setUpEngine();
    const std::string path = fuzz::writeScratchFile("fuzz_model.c3t", data, size);
    model3dtargets::readEverySection(path);
    model3dtargets::buildSprite(path);
}

CAIRN_FUZZ_TARGET(model_obj) {
    fuzz::setUpEngine();
    const std::string path = fuzz::writeScratchFile("fuzz_model.obj", data, size);
    MeshDatas meshes;
    MaterialDatas materials;
    NodeDatas nodes;
    Bundle3D::loadObj(meshes, materials, nodes, path);
    Bundle3D::getTrianglesList(path);
    model3dtargets::buildSprite(path);
}
