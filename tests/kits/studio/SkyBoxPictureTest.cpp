// A camera read from an editor document, inside the six-colour sky box of
// its own or of its 3D root, drawn on a real context: each axis it looks
// along shows the face the document names for it.
#include <gtest/gtest.h>

#include <string>

#include "LayerTestSupport.h"
#include "StudioTestSupport.h"
#include "editor-support/studio/loaders/CSLoader.h"
#include "scene2d/Camera.h"
#include "scene2d/CameraBackgroundBrush.h"

using namespace cairn;

namespace {

// The image elements of a sky box, each naming one of the fixture faces.
std::string skyBoxPictureImages() {
    const std::pair<const char*, const char*> faces[] = {{"LeftImage", "px"},    {"RightImage", "nx"},
                                                         {"UpImage", "py"},      {"DownImage", "ny"},
                                                         {"ForwardImage", "pz"}, {"BackImage", "nz"}};
    std::string out;
    for (const auto& face : faces)
        out += std::string("<") + face.first + " Type=\"Normal\" Path=\"" +
               test::fixturePath(std::string("3d/sky_") + face.second + ".png") + "\"/>";
    return out;
}

// The colour a face's fixture image is painted in.
Color4B skyBoxPictureFace(const char* face) {
    test::Pixels p;
    EXPECT_TRUE(test::readPng(test::fixturePath(std::string("3d/sky_") + face + ".png"), p)) << face;
    if (p.width <= 0 || p.height <= 0) return Color4B(0, 0, 0, 0);
    const uint8_t* c = p.at(p.width / 2, p.height / 2);
    return Color4B(c[0], c[1], c[2], c[3]);
}

class SkyBoxPictureTest : public layertest::PixelSceneTest {
protected:
    void SetUp() override {
        layertest::PixelSceneTest::SetUp();
        studiotest::resetLoaderRegistry();
    }

    // The document's root and camera, the sky box on whichever `onCamera`
    // says.
    Node* load(bool onCamera) {
        const std::string sky = "SkyBoxEnabled=\"True\">" + skyBoxPictureImages();
        const std::string document =
            R"(<GameFile><PropertyGroup Name="sky" Type="Scene" ID="0" Version="3.10.0.0" />)"
            R"(<Content ctype="GameProjectContent"><Content>)"
            R"(<ObjectData Name="world" ctype="GameNode3DObjectData" )" +
            (onCamera ? std::string(">") : sky) +
            R"(<Children><AbstractNodeData Name="eye" ctype="UserCameraObjectData" Fov="90" )"
            R"(CameraFlagData="2" )" +
            (onCamera ? sky : std::string(">")) +
            R"(<Position3D X="50" Y="-20" Z="7"/><Scale3D X="1" Y="1" Z="1"/><ClipPlane X="0.1" Y="100"/>)"
            R"(</AbstractNodeData></Children></ObjectData></Content></Content></GameFile>)";
        if (!dir.write("sky.csd", document)) return nullptr;
        return CSLoader::getInstance()->createNodeWithFlatBuffersForSimulator(dir.file("sky.csd"));
    }

    test::TempDir dir;
};

TEST_F(SkyBoxPictureTest, ACameraFromADocumentSeesEachFaceAlongItsAxis) {
    const struct {
        Vec3 direction, up;
        const char* face;
    } looks[] = {{Vec3(1, 0, 0), Vec3(0, 1, 0), "px"}, {Vec3(-1, 0, 0), Vec3(0, 1, 0), "nx"},
                 {Vec3(0, 1, 0), Vec3(0, 0, 1), "py"}, {Vec3(0, -1, 0), Vec3(0, 0, 1), "ny"},
                 {Vec3(0, 0, 1), Vec3(0, 1, 0), "pz"}, {Vec3(0, 0, -1), Vec3(0, 1, 0), "nz"}};
    for (const bool onCamera : {true, false}) {
        SCOPED_TRACE(onCamera ? "the camera's own sky box" : "the root's sky box");
        Node* root = load(onCamera);
        ASSERT_NE(root, nullptr);
        auto* camera = dynamic_cast<Camera*>(root->getChildByName("eye"));
        ASSERT_NE(camera, nullptr);
        ASSERT_NE(camera->getBackgroundBrush(), nullptr);
        ASSERT_EQ(camera->getBackgroundBrush()->getBrushType(), CameraBackgroundBrush::BrushType::SKYBOX);
        EXPECT_EQ(camera->getPosition3D(), Vec3(50, -20, 7));
        render(root);
        for (const auto& look : looks) {
            camera->lookAt(camera->getPosition3D() + look.direction, look.up);
            const test::Pixels p = frame();
            EXPECT_TRUE(near(p, 32, 32, skyBoxPictureFace(look.face))) << "looking at " << look.face;
            EXPECT_TRUE(near(p, 4, 60, skyBoxPictureFace(look.face))) << "the whole view, at " << look.face;
        }
    }
}

}  // namespace
