// The cube model drawn as a lit mesh in a real frame, under one directional
// and one ambient light: the centres of two faces against the colour the
// lit shader gives their normals, through a VAO and without one.
#include <algorithm>
#include <cmath>
#include <memory>

#include "3d/Bundle3D.h"
#include "3d/Light.h"
#include "3d/Sprite3DMaterial.h"
#include "MeshTestSupport.h"
#include "scene2d/Scene.h"

using namespace cairn;
using namespace cairn::meshtest;

namespace meshpicturetest {

class MeshPictureTest : public MeshGLTest, public ::testing::WithParamInterface<bool> {
protected:
    void TearDown() override {
        Sprite3DMaterial::releaseBuiltInMaterial();
        MeshGLTest::TearDown();
    }
};

// What the lit colour shader gives a white mesh: ambient plus the
// directional colour by the cosine between normal and light.
int litChannel(const Vec3& normal, const Vec3& towardLight, float directional, float ambient) {
    const float lit = ambient + directional * std::max(0.0f, normal.dot(towardLight));
    return static_cast<int>(std::lround(std::min(1.0f, lit) * 255.0f));
}

TEST_P(MeshPictureTest, LitCubeFacesHaveTheShadersColours) {
    if (!withVAO(GetParam())) GTEST_SKIP() << "this device cannot run that path";
    Bundle3D* bundle = Bundle3D::createBundle();
    ASSERT_TRUE(bundle->load(test::fixturePath("3d/cube.c3b")));
    MeshDatas meshes;
    ASSERT_TRUE(bundle->loadMeshDatas(meshes));
    Bundle3D::destroyBundle(bundle);
    ASSERT_EQ(meshes.meshDatas.size(), 1u);
    MeshVertexData* vertexData = MeshVertexData::create(*meshes.meshDatas[0]);
    Mesh* mesh = Mesh::create("cube", vertexData->getMeshIndexDataByIndex(0));
    mesh->setMaterial(Sprite3DMaterial::createBuiltInMaterial(Sprite3DMaterial::MaterialType::LIT_COLOR, false));
    ASSERT_NE(mesh->getMaterial(), nullptr);

    // A 32-pixel cube in the middle, turned 30 degrees about y: the +z and
    // the -x faces look at the viewer.
    MeshNode* node = MeshNode::create(mesh);
    node->setPosition(32, 32);
    node->setScale(16);
    node->setRotation3D(Vec3(0, 30, 0));
    Scene* scene = Scene::create();
    scene->addChild(node);
    DirectionLight* sun = DirectionLight::create(Vec3(0, 0, -1), Color3B::WHITE);
    sun->setIntensity(0.6f);
    scene->addChild(sun);
    scene->addChild(AmbientLight::create(Color3B(51, 51, 51)));
    // The vertex data is held by the pool until the test ends; frames
    // drain the pool the director uses.
    vertexData->retain();
    director->runWithScene(scene);
    director->mainLoop(0);
    const test::Pixels pixels = frame();
    vertexData->release();

    // The cube's vertex normals are its corner positions, so a pixel's
    // normal is the point of the face under the pixel's centre, turned.
    const float turn = 30.0f * static_cast<float>(M_PI) / 180.0f;
    const float c = std::cos(turn), s = std::sin(turn);
    const auto toModel = [](int pixel) { return (static_cast<float>(pixel) + 0.5f - 32.0f) / 16.0f; };
    const float y = toModel(32);
    struct Face {
        const char* name;
        int x;
        Vec3 point;
    } faces[] = {
        // x' = c x + s z with z = 1, and with x = -1.
        {"+z", 40, Vec3((toModel(40) - s) / c, y, 1)},
        {"-x", 18, Vec3(-1, y, (toModel(18) + c) / s)},
    };
    for (const Face& f : faces) {
        SCOPED_TRACE(f.name);
        const Vec3 normal =
            Vec3(c * f.point.x + s * f.point.z, f.point.y, -s * f.point.x + c * f.point.z).getNormalized();
        const int want = litChannel(normal, Vec3(0, 0, 1), 0.6f, 0.2f);
        const uint8_t* got = pixels.at(f.x, 32);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want, 2) << "channel " << k;
        EXPECT_EQ(got[3], 255);
    }
    // Outside the cube the clear colour stays.
    EXPECT_EQ(pixels.at(2, 2)[0], 0);
}

INSTANTIATE_TEST_SUITE_P(Devices, MeshPictureTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "VAO" : "NoVAO"; });

}  // namespace meshpicturetest
