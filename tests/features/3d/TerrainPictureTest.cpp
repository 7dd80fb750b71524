// The curved 65-pixel ramp seen from straight above in a real frame, lit
// from the side, once with its detail map alone and once blended through an
// alpha map, through a VAO device and one without: both against the same
// reviewed goldens.
#include <algorithm>
#include <memory>

#include "3d/Terrain.h"
#include "MeshTestSupport.h"
#include "scene2d/Camera.h"
#include "scene2d/Scene.h"

using namespace cairn;
using namespace cairn::meshtest;

namespace terrainpicturetest {

constexpr unsigned short kTerrainPictureCameraFlag = 2;

class TerrainPictureTest : public MeshGLTest, public ::testing::WithParamInterface<bool> {
protected:
    test::Pixels draw(bool alphaMap) {
        Terrain::TerrainData d;
        d._heightMapSrc = test::fixturePath("3d/terrain_ramp65.png");
        d._chunkSize = Size(32, 32);
        d._detailMaps[0] = Terrain::DetailMap(test::fixturePath("3d/terrain_detail.png"), 4);
        d._detailMaps[1] = Terrain::DetailMap(test::fixturePath("3d/terrain_detail.png"), 1);
        if (alphaMap) {
            d._alphaMapSrc = test::fixturePath("3d/terrain_alpha.png");
            d._detailMapAmount = 2;
        }
        Terrain* terrain = Terrain::create(d);
        EXPECT_NE(terrain, nullptr);
        if (!terrain) return {};
        // From +x and above: the slope rising towards +x faces away from it.
        terrain->setLightDir(Vec3(-0.6f, -0.8f, 0));
        terrain->setCameraMask(kTerrainPictureCameraFlag);

        Camera* camera = Camera::createPerspective(60, 1, 0.5f, 20);
        camera->setCameraFlag(kTerrainPictureCameraFlag);
        camera->setPosition3D(Vec3(0, 6, 0));
        camera->lookAt(Vec3(0, 0, 0), Vec3(0, 0, -1));
        Scene* scene = Scene::create();
        scene->addChild(terrain);
        scene->addChild(camera);
        director->runWithScene(scene);
        director->mainLoop(0);
        return frame();
    }
};

TEST_P(TerrainPictureTest, RampFromAboveWithDetailAndAlphaMaps) {
    if (!withVAO(GetParam())) GTEST_SKIP() << "this device cannot run that path";
    struct Case {
        bool alphaMap;
        const char* golden;
    } cases[] = {{false, "terrain_detail_map"}, {true, "terrain_alpha_map"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        const test::Pixels p = draw(c.alphaMap);
        ASSERT_EQ(p.width, 64);
        // The whole terrain is in view: nothing at the corners is the clear
        // colour only because nothing was drawn.
        int lit = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) lit += p.at(x, y)[0] + p.at(x, y)[1] + p.at(x, y)[2] > 0;
        EXPECT_GT(lit, 64 * 64 / 2);
        EXPECT_TRUE(test::matchesGolden(c.golden, p));
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, TerrainPictureTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "VAO" : "NoVAO"; });

}  // namespace terrainpicturetest
