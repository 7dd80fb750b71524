// Meshes: queue choice and state block per draw, the light uniforms read
// back from the program state, the placeholder texture, the visibility
// callback, and meshes that lack what a draw needs.
#include <functional>
#include <string>
#include <vector>

#include "3d/Light.h"
#include "3d/Mesh.h"
#include "3d/MeshSkin.h"
#include "3d/Skeleton3D.h"
#include "3d/Sprite3DMaterial.h"
#include "MeshTestSupport.h"
#include "base/WeakPtr.h"
#include "image/Image.h"
#include "renderer/Material.h"
#include "renderer/Pass.h"
#include "renderer/Renderer.h"
#include "renderer/Technique.h"
#include "renderer/TextureCache.h"
#include "scene2d/Scene.h"
#include "scene2d/Sprite.h"

using namespace cairn;
using namespace cairn::meshtest;

namespace meshtest_mesh {

// Tests draw into a renderer of their own, not the director's, so they can inspect a queued
// command, drop it with clean() or render it when they choose.
class MeshTest : public MeshGLTest {
protected:
    void SetUp() override {
        MeshGLTest::SetUp();
        _data = meshData(3, {{0, 1, 2}});
        // Held: a frame drains the pool.
        _vertexData = MeshVertexData::create(*_data);
        _vertexData->retain();
        _renderer = std::make_unique<Renderer>();
    }
    void TearDown() override {
        // The renderer goes first, since its queue can still hold draws that read the vertex data
        // and the materials released below.
        _renderer.reset();
        _vertexData->release();
        Sprite3DMaterial::releaseBuiltInMaterial();
        MeshGLTest::TearDown();
    }
    // A mesh of the test's vertex data with a built-in material.
    Mesh* mesh(Sprite3DMaterial::MaterialType type = Sprite3DMaterial::MaterialType::LIT_COLOR) {
        // The mesh belongs to the autorelease pool. A test that runs a frame or clears the pool
        // must retain it first.
        Mesh* m = Mesh::create("m", _vertexData->getMeshIndexDataByIndex(0));
        m->setMaterial(Sprite3DMaterial::createBuiltInMaterial(type, false));
        return m;
    }
    Scene* runningScene(const std::vector<Node*>& lights) {
        Scene* scene = Scene::create();
        // The scene holds the lights through the frame, which drains the pool. A mesh made before
        // this call and not retained would be gone after it, so tests make theirs afterwards.
        for (Node* light : lights) scene->addChild(light);
        director->runWithScene(scene);
        director->mainLoop(0);
        return scene;
    }

    std::unique_ptr<MeshData> _data;
    MeshVertexData* _vertexData = nullptr;
    std::unique_ptr<Renderer> _renderer;
};

TEST_F(MeshTest, TransparencyAndTheTwoDQueueDecideCommandAndStateBlock) {
    // z is the order the command ends up with, given 5 in each draw. A transparent 3D mesh drops
    // to 0, while an opaque one and one in the 2D queue keep 5. The 2D queue blends even at alpha
    // 1 and still writes depth; a transparent 3D mesh writes depth when forced.
    struct Case {
        const char* what;
        float alpha;
        bool force2D;
        bool forceDepthWrite;
        float z;
        bool transparent, is3D, blend, depthWrite;
    } cases[] = {
        {"opaque", 1, false, false, 5, false, true, false, true},
        {"half alpha", 0.5f, false, false, 0, true, true, true, false},
        {"half alpha, forced depth", 0.5f, false, true, 0, true, true, true, true},
        {"2D queue", 1, true, false, 5, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mesh* m = mesh();
        m->setForce2DQueue(c.force2D);
        m->draw(_renderer.get(), 5, Mat4(), 0, 1, Vec4(1, 1, 1, c.alpha), c.forceDepthWrite);
        const MeshCommand& cmd = m->getMeshCommand();
        EXPECT_EQ(cmd.getGlobalOrder(), c.z);
        EXPECT_EQ(cmd.isTransparent(), c.transparent);
        EXPECT_EQ(cmd.isSkipBatching(), c.transparent);
        EXPECT_EQ(cmd.is3D(), c.is3D);
        RenderState::StateBlock* block = m->getMaterial()->getStateBlock();
        EXPECT_EQ(block->isBlend(), c.blend);
        EXPECT_EQ(block->isDepthWrite(), c.depthWrite);
        EXPECT_TRUE(block->isCullFace());
        EXPECT_TRUE(block->isDepthTest());
        _renderer->clean();
    }
}

TEST_F(MeshTest, LightUniformsOfTheRunningScene) {
    // A length of 2 shows that the direction is sent normalised: the uniform below is (0, 0, -1).
    DirectionLight* first = DirectionLight::create(Vec3(0, 0, -2), Color3B(255, 0, 0));
    DirectionLight* second = DirectionLight::create(Vec3(1, 0, 0), Color3B(0, 255, 0));
    PointLight* point = PointLight::create(Vec3(1, 2, 3), Color3B::WHITE, 10);
    point->setIntensity(0.5f);
    AmbientLight* red = AmbientLight::create(Color3B(255, 0, 0));
    AmbientLight* blue = AmbientLight::create(Color3B(0, 0, 255));
    AmbientLight* masked = AmbientLight::create(Color3B(0, 255, 0));
    // A light counts when its flag and the draw's mask share a bit: 2 & 1 is 0, so this one is out
    // for mask 1 and in for mask 2.
    masked->setLightFlag(2);
    AmbientLight* off = AmbientLight::create(Color3B(0, 255, 0));
    off->setEnabled(false);
    runningScene({first, second, point, red, blue, masked, off});

    // Lit: the first directional light only, the point light at half, the
    // ambient sum; the masked and the disabled light count nowhere.
    Mesh* lit = mesh();
    lit->draw(_renderer.get(), 0, Mat4(), 0, 1, Vec4(1, 1, 1, 1), false);
    GLProgramState* state = lit->getGLProgramState();
    EXPECT_EQ(uniform(state, "u_DirLightSourceColor", 3), (std::vector<float>{1, 0, 0}));
    EXPECT_EQ(uniform(state, "u_DirLightSourceDirection", 3), (std::vector<float>{0, 0, -1}));
    EXPECT_EQ(uniform(state, "u_PointLightSourceColor", 3), (std::vector<float>{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(uniform(state, "u_PointLightSourcePosition", 3), (std::vector<float>{1, 2, 3}));
    // The range goes out as its inverse, 1 / 10; the comparison allows for float rounding.
    EXPECT_FLOAT_EQ(uniform(state, "u_PointLightSourceRangeInverse", 1)[0], 0.1f);
    EXPECT_EQ(uniform(state, "u_AmbientLightSourceColor", 3), (std::vector<float>{1, 0, 1}));
    // No spot light in the scene: its slot still goes out, empty.
    EXPECT_EQ(uniform(state, "u_SpotLightSourceColor", 3), (std::vector<float>{0, 0, 0}));
    // The empty slot is not all zeros: its inner cosine is 1, the cosine of an angle of 0.
    EXPECT_EQ(uniform(state, "u_SpotLightSourceInnerAngleCos", 1), (std::vector<float>{1}));

    // Unlit (no normals in the program's layout): the ambient sum tints
    // the colour.
    Mesh* unlit = mesh(Sprite3DMaterial::MaterialType::UNLIT_COLOR);
    unlit->draw(_renderer.get(), 0, Mat4(), 0, 1, Vec4(1, 1, 1, 1), false);
    EXPECT_EQ(uniform(unlit->getGLProgramState(), "u_color", 4), (std::vector<float>{1, 0, 1, 1}));
    // A mask that only the masked light shares.
    unlit->draw(_renderer.get(), 0, Mat4(), 0, 2, Vec4(1, 1, 1, 1), false);
    EXPECT_EQ(uniform(unlit->getGLProgramState(), "u_color", 4), (std::vector<float>{0, 1, 0, 1}));
    // No light counts at all: the colour stays as given.
    unlit->draw(_renderer.get(), 0, Mat4(), 0, 4, Vec4(1, 1, 1, 1), false);
    // Mask 4 shares no bit with the flags 1 and 2. The result is the plain colour, not black,
    // which a product with an empty sum would give.
    EXPECT_EQ(uniform(unlit->getGLProgramState(), "u_color", 4), (std::vector<float>{1, 1, 1, 1}));
    _renderer->clean();
}

TEST_F(MeshTest, EmptyLightSlotsAreSentWhole) {
    runningScene({AmbientLight::create(Color3B(0, 0, 255))});
    Mesh* lit = mesh();
    lit->draw(_renderer.get(), 0, Mat4(), 0, 1, Vec4(1, 1, 1, 1), false);
    GLProgramState* state = lit->getGLProgramState();
    // GL keeps a uniform's value until it is set again, so a slot left unsent could light this
    // mesh with an earlier draw's light.
    EXPECT_EQ(uniform(state, "u_DirLightSourceColor", 3), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(uniform(state, "u_DirLightSourceDirection", 3), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(uniform(state, "u_AmbientLightSourceColor", 3), (std::vector<float>{0, 0, 1}));
    _renderer->clean();
}

TEST_F(MeshTest, TexturesPlaceholderAndVisibility) {
    Mesh* m = mesh(Sprite3DMaterial::MaterialType::UNLIT_TEXTURED);
    EXPECT_EQ(m->getTexture(), nullptr);
    TextureCache* cache = director->getTextureCache();
    // Taking the key out of the cache first proves that setTexture makes the placeholder, rather
    // than finding one already there.
    cache->removeTextureForKey(Mesh::kDummyTextureKey);
    m->setTexture(static_cast<Texture2D*>(nullptr));
    Texture2D* dummy = cache->getTextureForKey(Mesh::kDummyTextureKey);
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(m->getTexture(), dummy);
    // The pass must carry the placeholder too, not just the mesh.
    EXPECT_EQ(m->getMaterial()->getTechnique()->getPassByIndex(0)->getTexture(), dummy);
    // Made once: a missing file finds the same one.
    m->setTexture("no/such/texture.png");
    EXPECT_EQ(m->getTexture(), dummy);

    int calls = 0;
    // The callback runs on a change, not on a call: a new mesh is visible, so setting true counts
    // 0, the first false counts 1 and the second false adds nothing.
    m->setVisibleChangedCallback([&] { ++calls; });
    m->setVisible(true);
    EXPECT_EQ(calls, 0);
    m->setVisible(false);
    m->setVisible(false);
    EXPECT_EQ(calls, 1);
    // Invisible: nothing is queued.
    m->draw(_renderer.get(), 0, Mat4(), 0, 1, Vec4(1, 1, 1, 1), false);
    gl::Recorder rec(true);
    _renderer->render();
    EXPECT_EQ(rec.count("glDrawElements"), 0u);
}

TEST_F(MeshTest, AMeshWithoutTextureSamplesWhiteNotThePreviousDrawsTexture) {
    auto* image = new Image();
    const unsigned char red[4] = {255, 0, 0, 255};
    ASSERT_TRUE(image->initWithRawData(red, 4, 1, 1, 8));
    Texture2D* redTexture = director->getTextureCache()->addImage(image, "/mesh-test-red");
    image->release();
    _renderer->initGLView();
    Mesh* textured = mesh(Sprite3DMaterial::MaterialType::UNLIT_TEXTURED);
    textured->setTexture(redTexture);
    textured->draw(_renderer.get(), 0, Mat4(), 0, 1, Vec4(1, 1, 1, 1), false);
    // This render leaves the red texture bound, which is what the next mesh would sample if its
    // draw bound nothing.
    _renderer->render();

    Mesh* bare = mesh(Sprite3DMaterial::MaterialType::UNLIT_TEXTURED);
    EXPECT_EQ(bare->getTexture(), nullptr);
    Texture2D* white = director->getTextureCache()->getTextureForKey(Sprite::WHITE_TEXTURE_KEY);
    ASSERT_NE(white, nullptr);
    bare->draw(_renderer.get(), 0, Mat4(), 0, 1, Vec4(1, 1, 1, 1), false);
    gl::Recorder rec(true);
    _renderer->render();
    ASSERT_EQ(rec.count("glDrawElements"), 1u);
    const std::string bind =
        "glBindTexture(" + std::to_string(GL_TEXTURE_2D) + ", " + std::to_string(white->getName()) + ")";
    // One exact entry: the frame binds a texture once, and it is the white one. The names are made
    // at run time, so the expected text is built from them.
    EXPECT_EQ(rec.texts("glBindTexture"), std::vector<std::string>{bind});
}

TEST_F(MeshTest, ASkinnedMeshSendsItsPaletteAndBoxesByItsBone) {
    Skeleton3D* skeleton = Skeleton3D::create();
    Bone3D* bone = Bone3D::create("bone");
    // Only a translation is given; with the identity inverse bind pose below, the palette is then
    // the bone's own matrix.
    const float t[3] = {5, 6, 7};
    bone->setAnimationValue(t, nullptr, nullptr);
    skeleton->addBone(bone);
    MeshSkin* skin = MeshSkin::create(skeleton, {"bone"}, {Mat4::IDENTITY});
    Mesh* m = Mesh::create("skinned", _vertexData->getMeshIndexDataByIndex(0), skin);
    // The sub-mesh box (0, 0, 0)-(2, 4, 0) moved by the bone.
    EXPECT_EQ(m->getAABB()._min, Vec3(5, 6, 7));
    EXPECT_EQ(m->getAABB()._max, Vec3(7, 10, 7));
    // The true asks for the skinned variant, whose program has the palette uniform.
    m->setMaterial(Sprite3DMaterial::createBuiltInMaterial(Sprite3DMaterial::MaterialType::UNLIT_TEXTURED, true));
    m->draw(_renderer.get(), 0, Mat4(), 0, 1, Vec4(1, 1, 1, 1), false);
    GLProgramState* state = m->getGLProgramState();
    // Each bone sends three rows of four, with the translation as the fourth value of each row.
    EXPECT_EQ(uniform(state, "u_matrixPalette[0]", 4), (std::vector<float>{1, 0, 0, 5}));
    EXPECT_EQ(uniform(state, "u_matrixPalette[1]", 4), (std::vector<float>{0, 1, 0, 6}));
    EXPECT_EQ(uniform(state, "u_matrixPalette[2]", 4), (std::vector<float>{0, 0, 1, 7}));
    _renderer->clean();
}

TEST_F(MeshTest, MeshesWithoutMaterialOrSubMeshDrawNothing) {
    Mesh* bare = Mesh::create("bare", nullptr);
    EXPECT_EQ(bare->getGLProgramState(), nullptr);
    bare->draw(_renderer.get(), 0, Mat4(), 0, 1, Vec4(1, 1, 1, 1), false);
    Mesh* noMaterial = Mesh::create("no material", _vertexData->getMeshIndexDataByIndex(0));
    noMaterial->draw(_renderer.get(), 0, Mat4(), 0, 1, Vec4(1, 1, 1, 1), false);
    // A null material keeps the one set.
    Mesh* kept = mesh();
    Material* material = kept->getMaterial();
    kept->setMaterial(nullptr);
    EXPECT_EQ(kept->getMaterial(), material);
    // A program state becomes a material that keeps the old state block.
    material->getStateBlock()->setDepthFunction(GL_ALWAYS);
    kept->setGLProgramState(programState(GLProgram::SHADER_3D_POSITION));
    EXPECT_NE(kept->getMaterial(), material);
    EXPECT_EQ(kept->getMaterial()->getStateBlock()->getDepthFunction(), GL_ALWAYS);
    EXPECT_NE(kept->getMaterial()->getTechnique()->getPassByIndex(0)->getVertexAttributeBinding(), nullptr);
    gl::Recorder rec(true);
    // Covers the two draws at the top of this test: had either been queued, it would show up here.
    _renderer->render();
    EXPECT_EQ(rec.count("glDrawElements"), 0u);
}

// A mesh and what its queued draw reads (its material, its skin's
// palette, its vertex data), let go of by their last holder after the draw
// was queued, live until the render and go then; between frames they go at
// once.
TEST_F(MeshTest, AMeshAndWhatItDrawsWithLiveUntilTheRenderAfterTheirLastRelease) {
    // mesh is what gets drawn, object is what is watched, and letGo gives up the last reference to
    // object. In the first kind the two are the same.
    struct Drawn {
        Mesh* mesh;
        Ref* object;
        std::function<void()> letGo;
    };
    const struct Kind {
        const char* name;
        std::function<Drawn()> make;
    } kinds[] = {
        {"the mesh",
         [&] {
             Mesh* m = mesh();
             return Drawn{m, m, [m] { m->release(); }};
         }},
        {"its material",
         [&] {
             Mesh* m = mesh();
             // Putting another material in frees the old one. Null would not do, since it keeps
             // the one set.
             return Drawn{m, m->getMaterial(),
                          [m] { m->setMaterial(Material::createWithGLStateProgram(m->getGLProgramState())); }};
         }},
        {"its skin",
         [&] {
             Skeleton3D* skeleton = Skeleton3D::create();
             skeleton->addBone(Bone3D::create("bone"));
             MeshSkin* skin = MeshSkin::create(skeleton, {"bone"}, {Mat4::IDENTITY});
             Mesh* m = Mesh::create("skinned", _vertexData->getMeshIndexDataByIndex(0), skin);
             m->setMaterial(
                 Sprite3DMaterial::createBuiltInMaterial(Sprite3DMaterial::MaterialType::UNLIT_TEXTURED, true));
             // The mesh is the skin's last holder once the pool is cleared, so taking the skin off
             // lets it go.
             return Drawn{m, skin, [m] { m->setSkin(nullptr); }};
         }},
        {"its vertex data",
         [&] {
             // A separate object, because the fixture holds its own vertex data and that count
             // would not reach zero. The retain below is the one reference left after the pool is
             // cleared: the mesh adds none.
             MeshVertexData* data = MeshVertexData::create(*_data);
             Mesh* m = Mesh::create("m", data->getMeshIndexDataByIndex(0));
             m->setMaterial(Sprite3DMaterial::createBuiltInMaterial(Sprite3DMaterial::MaterialType::LIT_COLOR, false));
             data->retain();
             return Drawn{m, data, [data] { data->release(); }};
         }},
    };
    for (const Kind& kind : kinds)
        for (bool queued : {false, true}) {
            SCOPED_TRACE(std::string(kind.name) + (queued ? " after its draw" : " between frames"));
            Drawn drawn = kind.make();
            // The pool may be the mesh's last holder, so the retain comes before the clear.
            drawn.mesh->retain();
            _pool->clear();
            // letGo can only free the object if nobody else holds it.
            ASSERT_EQ(drawn.object->getReferenceCount(), 1u);
            const WeakPtr<Ref> watched(drawn.object);
            if (queued) drawn.mesh->draw(_renderer.get(), 0, Mat4(), 0, 1, Vec4(1, 1, 1, 1), false);
            drawn.letGo();
            EXPECT_EQ(watched.get() != nullptr, queued);
            _renderer->render();
            EXPECT_EQ(watched.get(), nullptr);
            // For the first kind letGo has already given up this reference; a second release would
            // be one too many.
            if (drawn.object != drawn.mesh) drawn.mesh->release();
        }
}

}  // namespace meshtest_mesh
