// 3D sprites: node trees built from model files, the model cache, material
// choice, attach nodes, asynchronous loads, and drawing (culling, colour,
// light-driven materials, the world box).
#include <chrono>
#include <cstdio>
#include <thread>

#include "3d/AttachNode.h"
#include "3d/Light.h"
#include "3d/Skeleton3D.h"
#include "3d/Sprite3D.h"
#include "3d/Sprite3DCache.h"
#include "3d/Sprite3DMaterial.h"
#include "MeshTestSupport.h"
#include "actions/ActionInterval.h"
#include "core/AsyncTaskPool.h"
#include "core/Scheduler.h"
#include "renderer/Material.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "scene2d/Scene.h"

using namespace cairn;
using namespace cairn::meshtest;

namespace sprite3dtest {

std::string model(const std::string& name) { return test::fixturePath("3d/" + name); }

Sprite3DMaterial::MaterialType materialType(Mesh* mesh) {
    auto* material = dynamic_cast<Sprite3DMaterial*>(mesh->getMaterial());
    return material ? material->getMaterialType() : Sprite3DMaterial::MaterialType::CUSTOM_MATERIAL;
}

class Sprite3DTest : public MeshGLTest {
protected:
    void TearDown() override {
        AsyncTaskPool::destroyInstance();
        Sprite3DCache::destroyInstance();
        Sprite3DMaterial::releaseBuiltInMaterial();
        MeshGLTest::TearDown();
    }
    // Main-thread frames until `done` holds, for ten seconds at most.
    template <typename Pred>
    bool pumpUntil(Pred done) {
        Scheduler* scheduler = director->getScheduler();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < end) {
            scheduler->update(1.0f / 60);
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    size_t drawnBatches() const { return director->getRenderer()->getDrawnBatches(); }
};

TEST_F(Sprite3DTest, NodeTreesOfTheModelFiles) {
    // One node of two parts: both are meshes of the sprite, which takes the
    // node's name and transform; the transparency texture marks its mesh.
    Sprite3D* parts = Sprite3D::create(model("sprite_parts.c3b"));
    ASSERT_NE(parts, nullptr);
    EXPECT_EQ(parts->getName(), "body");
    ASSERT_EQ(parts->getMeshCount(), 2);
    EXPECT_EQ(parts->getPosition3D(), Vec3(2, 3, 4));
    EXPECT_EQ(parts->getChildrenCount(), 0);
    EXPECT_FALSE(parts->getMeshByIndex(0)->isTransparent());
    EXPECT_TRUE(parts->getMeshByIndex(1)->isTransparent());
    EXPECT_NE(parts->getMeshByIndex(1)->getTexture(), nullptr);
    EXPECT_EQ(parts->getMeshByName("body"), parts->getMesh());
    EXPECT_EQ(parts->getMeshByName("nobody"), nullptr);
    EXPECT_FLOAT_EQ(parts->getContentSize().width, 2);

    // Two top-level nodes with a part each: part sprites. A node without
    // parts: a plain node carrying its transform; its only child is single,
    // so that child's part becomes a mesh of the sprite, which takes the
    // child's transform, and the plain node the child's name. A part that
    // names no sub-mesh: left out, logged.
    test::LogCapture log;
    Sprite3D* nodes = Sprite3D::create(model("sprite_nodes.c3b"));
    ASSERT_NE(nodes, nullptr);
    EXPECT_EQ(nodes->getMeshCount(), 1);
    EXPECT_EQ(nodes->getPosition3D(), Vec3(0, 0, 5));
    EXPECT_EQ(nodes->getChildrenCount(), 3);
    auto* left = dynamic_cast<Sprite3D*>(nodes->getChildByName("left"));
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->getMeshCount(), 1);
    EXPECT_EQ(left->getPosition3D(), Vec3(-3, 0, 0));
    EXPECT_EQ(left->getContentSize().width, 0);
    ASSERT_NE(nodes->getChildByName("right"), nullptr);
    Node* group = nodes->getChildByName("leaf");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(dynamic_cast<Sprite3D*>(group), nullptr);
    EXPECT_EQ(group->getPosition3D(), Vec3(0, 7, 0));
    EXPECT_EQ(nodes->getChildByName("ghost"), nullptr);
    EXPECT_TRUE(log.contains("names no sub-mesh"));

    // A skinned part is a mesh of the sprite although there are two nodes;
    // the part bound to bone b2 hangs under that bone's attach node.
    Sprite3D* bones = Sprite3D::create(model("bones3.c3b"));
    ASSERT_NE(bones, nullptr);
    ASSERT_EQ(bones->getMeshCount(), 1);
    EXPECT_NE(bones->getMesh()->getSkin(), nullptr);
    ASSERT_NE(bones->getSkeleton(), nullptr);
    EXPECT_EQ(bones->getSkeleton()->getBoneCount(), 3);
    AttachNode* b2 = bones->getAttachNode("b2");
    ASSERT_NE(b2, nullptr);
    EXPECT_EQ(b2->getChildrenCount(), 1);
    // b2 sits two units along x from b0 at (0, 10, 0).
    EXPECT_EQ(b2->getNodeToParentTransform().m[12], 2);
    EXPECT_EQ(b2->getNodeToParentTransform().m[13], 10);
}

TEST_F(Sprite3DTest, TheCacheSharesVertexDataByThePathAsWritten) {
    const std::string path = model("sprite_parts.c3b");
    Sprite3D* first = Sprite3D::create(path);
    Sprite3D* second = Sprite3D::create(path);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(second->getMeshCount(), 2);
    EXPECT_FLOAT_EQ(second->getContentSize().height, 2);
    EXPECT_EQ(first->getMesh()->getMeshIndexData(), second->getMesh()->getMeshIndexData());
    // Clones: the two sprites do not share a program state.
    EXPECT_NE(first->getMesh()->getGLProgramState(), second->getMesh()->getGLProgramState());

    const std::string dotted = test::fixturePath("3d/./sprite_parts.c3b");
    EXPECT_EQ(Sprite3DCache::getInstance()->findSprite3DData(dotted), nullptr);
    Sprite3D* third = Sprite3D::create(dotted);
    ASSERT_NE(third, nullptr);
    EXPECT_NE(Sprite3DCache::getInstance()->findSprite3DData(dotted), nullptr);
    EXPECT_NE(third->getMesh()->getMeshIndexData(), first->getMesh()->getMeshIndexData());

    // Removing the entry leaves the sprites built from it whole.
    Sprite3DCache::getInstance()->removeSprite3DData(path);
    Sprite3DCache::getInstance()->removeSprite3DData("never cached");
    EXPECT_NE(second->getMesh()->getMeshIndexData()->getVertexBuffer(), nullptr);
}

TEST_F(Sprite3DTest, ExtensionsDecideTheReader) {
    test::TempDir dir;
    const std::string upper = dir.path() + "CUBE.C3B";
    {
        const std::string bytes = test::readFile(model("cube.c3b"));
        FILE* f = std::fopen(upper.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    Sprite3D* sprite = Sprite3D::create(upper);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getMeshCount(), 1);
    EXPECT_NE(Sprite3D::create(model("two.obj")), nullptr);
    EXPECT_EQ(Sprite3D::create(model("checker.png")), nullptr);
    EXPECT_EQ(Sprite3D::create(model("no_such_model.c3b")), nullptr);
    EXPECT_EQ(Sprite3D::create(model("broken_syntax.c3t")), nullptr);
    EXPECT_EQ(Sprite3DCache::getInstance()->findSprite3DData(model("no_such_model.c3b")), nullptr);
}

TEST_F(Sprite3DTest, AttachNodesAreMadeOncePerBone) {
    Sprite3D* sprite = Sprite3D::create(model("bones3.c3b"));
    ASSERT_NE(sprite, nullptr);
    const ssize_t children = sprite->getChildrenCount();
    AttachNode* b0 = sprite->getAttachNode("b0");
    ASSERT_NE(b0, nullptr);
    EXPECT_EQ(sprite->getAttachNode("b0"), b0);
    EXPECT_EQ(b0->getParent(), sprite);
    EXPECT_EQ(sprite->getAttachNode("tail"), nullptr);
    EXPECT_EQ(sprite->getChildrenCount(), children + 1);
    sprite->removeAttachNode("b0");
    sprite->removeAttachNode("b0");
    EXPECT_EQ(sprite->getChildrenCount(), children);
    sprite->removeAllAttachNode();
    EXPECT_EQ(sprite->getChildrenCount(), 0);
    // Without a skeleton there is nothing to attach to.
    EXPECT_EQ(Sprite3D::create(model("sprite_parts.c3b"))->getAttachNode("b0"), nullptr);
}

TEST_F(Sprite3DTest, MaterialsFollowTheVertexAttributesAndTheLight) {
    using Type = Sprite3DMaterial::MaterialType;
    Sprite3D* bumpy = Sprite3D::create(model("sprite_normal.c3b"));
    ASSERT_NE(bumpy, nullptr);
    EXPECT_EQ(materialType(bumpy->getMesh()), Type::UNLIT_TEXTURED);
    bumpy->setCullFace(GL_FRONT);
    bumpy->genMaterial(true);
    EXPECT_EQ(materialType(bumpy->getMesh()), Type::LIT_NORMAL_MAPPED);
    EXPECT_EQ(bumpy->getMesh()->getMaterial()->getStateBlock()->getCullFaceSide(), GL_FRONT)
        << "the state block carries over";

    // Two meshes of one vertex data: each gets a material of its own.
    Sprite3D* parts = Sprite3D::create(model("sprite_parts.c3b"));
    ASSERT_NE(parts, nullptr);
    EXPECT_EQ(materialType(parts->getMesh()), Type::UNLIT_TEXTURED);
    EXPECT_NE(parts->getMaterial(0), parts->getMaterial(1));
    EXPECT_NE(parts->getMaterial(0), nullptr);
}

TEST_F(Sprite3DTest, MeshIndicesOutsideTheListAreRefused) {
    Sprite3D* sprite = Sprite3D::create(model("sprite_parts.c3b"));
    ASSERT_NE(sprite, nullptr);
    Material* before = sprite->getMaterial(1);
    Material* custom = Sprite3DMaterial::createBuiltInMaterial(Sprite3DMaterial::MaterialType::UNLIT_COLOR, false);
    test::LogCapture log;
    for (int index : {-2, 2, 1 << 30}) {
        EXPECT_EQ(sprite->getMeshByIndex(index), nullptr) << index;
        EXPECT_EQ(sprite->getMaterial(index), nullptr) << index;
        sprite->setMaterial(custom, index);
    }
    EXPECT_TRUE(log.contains("no mesh"));
    EXPECT_EQ(sprite->getMaterial(1), before);
    sprite->setMaterial(nullptr);
    EXPECT_EQ(sprite->getMaterial(1), before);
    // -1: the material itself first, clones for the rest.
    sprite->setMaterial(custom);
    EXPECT_EQ(sprite->getMaterial(0), custom);
    EXPECT_NE(sprite->getMaterial(1), custom);
    EXPECT_EQ(materialType(sprite->getMeshByIndex(1)), Sprite3DMaterial::MaterialType::UNLIT_COLOR);
}

// Task-pool loads: the names carry "Async" so the thread-sanitizer run picks
// them up.
TEST_F(Sprite3DTest, AsyncLoads) {
    const std::string path = model("sprite_parts.c3b");
    struct Result {
        Sprite3D* sprite = nullptr;
        void* param = nullptr;
        int calls = 0;
    } a, b, failed, cached;
    auto into = [](Result* r) {
        return [r](Sprite3D* sprite, void* param) {
            sprite->retain();
            r->sprite = sprite;
            r->param = param;
            ++r->calls;
        };
    };
    int tag = 0;
    Sprite3D::createAsync(path, into(&a), &tag);
    Sprite3D::createAsync(path, "checker.png", into(&b), nullptr);
    Sprite3D::createAsync(model("no_such_model.c3b"), into(&failed), nullptr);
    EXPECT_EQ(a.calls, 0);
    ASSERT_TRUE(pumpUntil([&] { return a.calls && b.calls && failed.calls; }));
    EXPECT_EQ(a.param, &tag);
    EXPECT_EQ(a.sprite->getMeshCount(), 2);
    EXPECT_EQ(b.sprite->getMeshCount(), 2);
    EXPECT_EQ(a.sprite->getContentSize().width, 0);
    EXPECT_EQ(failed.sprite->getMeshCount(), 0);
    EXPECT_EQ(failed.sprite->getChildrenCount(), 0);
    // The second to finish kept its own GPU data and left the entry alone.
    Sprite3DCache::Sprite3DData* entry = Sprite3DCache::getInstance()->findSprite3DData(path);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->glProgramStates.size(), 2);
    EXPECT_NE(a.sprite->getMesh()->getMeshIndexData(), b.sprite->getMesh()->getMeshIndexData());

    Sprite3D::createAsync(path, into(&cached), nullptr);
    EXPECT_EQ(cached.calls, 1) << "a cached path calls back at once";
    EXPECT_EQ(cached.sprite->getMeshCount(), 2);
    for (Result* r : {&a, &b, &failed, &cached}) r->sprite->release();
}

TEST_F(Sprite3DTest, CullingSkipsOnlyChildlessSprites) {
    // The default camera of a 2D projection looks down -z at the middle of
    // the surface; a sprite far behind it is outside.
    const Vec3 seen(surfaceWidth() / 2.0f, surfaceHeight() / 2.0f, 0);
    const Vec3 behind(seen.x, seen.y, 100000);
    struct Case {
        const char* what;
        Vec3 at;
        bool keepAttachNodes;
        bool drawn;
    } cases[] = {
        {"in view", seen, false, true},
        {"behind the camera", behind, false, false},
        {"behind, with an attach node", behind, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sprite3D* sprite = Sprite3D::create(model("bones3.c3b"));
        ASSERT_NE(sprite, nullptr);
        if (!c.keepAttachNodes) sprite->removeAllAttachNode();
        sprite->setPosition3D(c.at);
        Bone3D* bone = sprite->getSkeleton()->getBoneByName("b0");
        const float t[3] = {1, 2, 3};
        bone->setAnimationValue(t, nullptr, nullptr, this);
        const size_t before = drawnBatches();
        render(sprite);
        EXPECT_EQ(drawnBatches() > before, c.drawn);
        // A skeleton update consumes the posted samples.
        EXPECT_EQ(bone->getBlendEntries().empty(), c.drawn);
    }
}

TEST_F(Sprite3DTest, DrawPassesColourAndFollowsTheLights) {
    using Type = Sprite3DMaterial::MaterialType;
    Sprite3D* sprite = Sprite3D::create(model("sprite_parts.c3b"));
    Sprite3D* fixed = Sprite3D::create(model("sprite_parts.c3b"));
    ASSERT_TRUE(sprite && fixed);
    Material* custom = Sprite3DMaterial::createBuiltInMaterial(Type::UNLIT_COLOR, false);
    fixed->setMaterial(custom, 0);
    for (Sprite3D* s : {sprite, fixed}) s->setPosition3D(Vec3(surfaceWidth() / 2.0f, surfaceHeight() / 2.0f, 0));
    sprite->setOpacity(128);
    Node* content = Node::create();
    content->addChild(sprite);
    content->addChild(fixed);
    render(content);
    EXPECT_TRUE(sprite->getMesh()->getMeshCommand().isTransparent());
    EXPECT_EQ(materialType(sprite->getMesh()), Type::UNLIT_TEXTURED);

    DirectionLight* light = DirectionLight::create(Vec3(0, 0, -1), Color3B::WHITE);
    director->getRunningScene()->addChild(light);
    frame();
    EXPECT_EQ(materialType(sprite->getMesh()), Type::LIT_TEXTURED);
    EXPECT_EQ(fixed->getMaterial(0), custom) << "a material set from outside stays";

    // A light whose flag the mask does not share does not count.
    sprite->setLightMask(0);
    frame();
    EXPECT_EQ(materialType(sprite->getMesh()), Type::UNLIT_TEXTURED);
    sprite->setLightMask(~0u);
    frame();
    EXPECT_EQ(materialType(sprite->getMesh()), Type::LIT_TEXTURED);
    light->removeFromParent();
    frame();
    EXPECT_EQ(materialType(sprite->getMesh()), Type::UNLIT_TEXTURED);
    EXPECT_EQ(materialType(sprite->getMesh()), Type::UNLIT_TEXTURED);
}

TEST_F(Sprite3DTest, TheWorldBox) {
    Sprite3D* sprite = Sprite3D::create(model("sprite_parts.c3b"));
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition3D(Vec3(0, 1, 0));
    const Rect box = sprite->getBoundingBox();
    EXPECT_EQ(box.origin, Vec2(-1, 0));
    EXPECT_EQ(box.size.width, 2);
    EXPECT_EQ(box.size.height, 2);

    // Hiding meshes marks the box dirty.
    sprite->getMeshByIndex(0)->setVisible(false);
    EXPECT_FALSE(sprite->getAABB().isEmpty());
    sprite->getMeshByIndex(1)->setVisible(false);
    EXPECT_TRUE(sprite->getAABB().isEmpty());
    sprite->getMeshByIndex(1)->setVisible(true);
    EXPECT_FALSE(sprite->getAABB().isEmpty());

    // Kept while nothing moves: a change that does not tell the sprite
    // shows only once the sprite moves.
    Mesh* mesh = sprite->getMeshByIndex(1);
    mesh->setVisibleChangedCallback(nullptr);
    mesh->setVisible(false);
    EXPECT_FALSE(sprite->getAABB().isEmpty());
    sprite->setPosition3D(Vec3(5, 0, 0));
    EXPECT_TRUE(sprite->getAABB().isEmpty());

    // An empty sprite has an empty box, and an empty rectangle for it.
    EXPECT_TRUE(Sprite3D::create()->getAABB().isEmpty());
    EXPECT_EQ(Sprite3D::create()->getBoundingBox().size.width, 0);
}

TEST_F(Sprite3DTest, SettingsReachEveryMesh) {
    Sprite3D* sprite = Sprite3D::create(model("sprite_parts.c3b"));
    ASSERT_NE(sprite, nullptr);
    EXPECT_FALSE(sprite->isForceDepthWrite());
    sprite->runAction(DelayTime::create(1));
    EXPECT_TRUE(sprite->isForceDepthWrite());

    const BlendFunc additive{GL_ONE, GL_ONE};
    sprite->setBlendFunc(additive);
    for (Mesh* mesh : sprite->getMeshes()) EXPECT_EQ(mesh->getBlendFunc().dst, static_cast<GLenum>(GL_ONE));
    sprite->setCullFaceEnabled(false);
    sprite->setForce2DQueue(true);
    for (Mesh* mesh : sprite->getMeshes()) {
        EXPECT_FALSE(mesh->getMaterial()->getStateBlock()->isCullFace());
        EXPECT_TRUE(mesh->isForce2DQueue());
    }
    sprite->setTexture(model("checker.png"));
    EXPECT_EQ(sprite->getMesh()->getTexture(), sprite->getMeshByIndex(1)->getTexture());
    EXPECT_EQ(sprite->getMesh()->getTextureFileName(), model("checker.png"));
}

}  // namespace sprite3dtest
