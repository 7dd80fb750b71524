// 3D nodes, models and lights from editor documents: the 3D transform under
// the common options, camera masks, light flags and masks, mirrored models,
// looping model animations, and lights from documents or from bare tables.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cmath>
#include <string>

#include "3d/Light.h"
#include "3d/Mesh.h"
#include "3d/Sprite3D.h"
#include "NullGLView.h"
#include "SceneFixtureSupport.h"
#include "StudioTestSupport.h"
#include "TextureTestSupport.h"
#include "director/Director.h"
#include "editor-support/studio/csb_generated.h"
#include "editor-support/studio/loaders/CSLoader.h"
#include "editor-support/studio/readers/BoneNodeReader.h"
#include "editor-support/studio/readers/GameNode3DReader.h"
#include "editor-support/studio/readers/Light3DReader.h"
#include "editor-support/studio/readers/Node3DReader.h"
#include "editor-support/studio/readers/Sprite3DReader.h"
#include "editor-support/studio/readers/UserCameraReader.h"
#include "editor-support/studio/timeline/ComExtensionData.h"
#include "editor-support/studio/timeline/SkeletonNode.h"
#include "files/FileUtils.h"
#include "renderer/Material.h"
#include "scene2d/ActionManager.h"
#include "scene2d/Camera.h"
#include "scene2d/CameraBackgroundBrush.h"

using namespace cairn;

namespace node3dreaderstest {

// The Director's window is `width` x `height` points while this lives; the
// view it had before comes back after.
class WindowOf {
public:
    // The old view is read before the new one is set, and gets a reference of its own, so that it
    // survives being replaced in the Director.
    WindowOf(Director* director, float width, float height)
        : _director(director), _previous(director->getOpenGLView()) {
        if (_previous) _previous->retain();
        _director->setOpenGLView(test::NullGLView::create(width, height));
    }
    ~WindowOf() {
        // The old view goes back to the Director first and loses the constructor's reference only
        // afterwards. The other order could destroy it before the Director holds it again.
        _director->setOpenGLView(_previous);
        if (_previous) _previous->release();
    }
    // A copy would restore the view and release it a second time, for one retain.
    WindowOf(const WindowOf&) = delete;
    WindowOf& operator=(const WindowOf&) = delete;

private:
    // Not retained: the Director has to outlive this object.
    Director* _director;
    // May be null when no view was set; the destructor then sets null again and releases nothing.
    GLView* _previous;
};

}  // namespace node3dreaderstest

namespace {

// One object element through a reader's .csd side and back through its
// binary side, as the converter and the loader do with a whole scene.
Node* node3dThroughReader(studio::NodeReaderProtocol* reader, const std::string& element) {
    // An element that does not parse gives null, which callers catch with their own assertion on
    // the node or on its cast.
    tinyxml2::XMLDocument doc;
    if (doc.Parse(element.c_str()) != tinyxml2::XML_SUCCESS) return nullptr;
    flatbuffers::FlatBufferBuilder builder;
    auto options = reader->buildOptionsFromCsd(doc.RootElement(), &builder);
    builder.Finish(options);
    flatbuffers::Verifier verifier(builder.GetBufferPointer(), builder.GetSize());
    // The table points into the builder's memory, which goes away when this function returns. The
    // node is therefore built here, and nothing in it may keep pointing at the options.
    const auto* table = flatbuffers::GetRoot<flatbuffers::Table>(builder.GetBufferPointer());
    // A failed check is recorded with the element's text, but the node is still built from the
    // table.
    EXPECT_TRUE(reader->verifyOptions(verifier, table)) << element;
    return reader->createNodeFromOptions(table);
}

class Node3DReadersTest : public texturetest::TextureGLTest {
protected:
    // The base fixture is set up first; the loader registry is then reset, so that readers
    // registered by an earlier test do not carry over.
    void SetUp() override {
        TextureGLTest::SetUp();
        studiotest::resetLoaderRegistry();
    }
};

TEST_F(Node3DReadersTest, TheCommonOptionsComeAfterTheTransformAndFromThe3DChildren) {
    // Expected values also cover what an element leaves out: a missing coordinate is 0, an unknown
    // attribute such as Q is ignored, and a missing colour channel is 255, so a lone R="10" gives
    // (10, 255, 255).
    struct Case {
        const char* element;
        Vec3 position, scale;
        // Only the exact spelling "True" shows the node. The value "true" hides it, while leaving
        // the attribute out keeps it visible.
        bool visible;
        // Opacity keeps the low eight bits of Alpha and is not clamped: 300 - 256 = 44.
        int opacity;
        Color3B color;
    } cases[] = {
        {R"(<O><Position3D X="10" Y="20" Z="30"/><Scale3D X="2" Y="3" Z="4"/></O>)", {10, 20, 30}, {2, 3, 4}, true,
         255, Color3B(255, 255, 255)},
        // No scale child at all stores 0, 0, 0, and the common scale of 1
        // does not mend it.
        {R"(<O VisibleForFrame="true"/>)", {0, 0, 0}, {0, 0, 0}, false, 255, Color3B(255, 255, 255)},
        {R"(<O Alpha="300"><Scale3D/><CColor R="10"/></O>)", {0, 0, 0}, {0, 0, 0}, true, 44, Color3B(10, 255, 255)},
        {R"(<O VisibleForFrame="True"><Scale3D X="1" Y="1" Z="1"/><Position3D Z="5" Q="9"/></O>)", {0, 0, 5},
         {1, 1, 1}, true, 255, Color3B(255, 255, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        Node* node = node3dThroughReader(studio::Node3DReader::getInstance(), c.element);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getPosition3D(), c.position);
        // The three axes are read one by one, as the first case scales each differently. An empty
        // Scale3D child gives 0, 0, 0, just as a missing one does.
        EXPECT_EQ(Vec3(node->getScaleX(), node->getScaleY(), node->getScaleZ()), c.scale);
        EXPECT_EQ(node->isVisible(), c.visible);
        EXPECT_EQ(node->getOpacity(), c.opacity);
        EXPECT_EQ(node->getColor(), c.color);
    }
}

TEST_F(Node3DReadersTest, TheCameraMaskReachesTheChildrenPresentOnly) {
    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.Parse(R"(<O CameraFlagMode="4"><Scale3D X="1" Y="1" Z="1"/></O>)"), tinyxml2::XML_SUCCESS);
    flatbuffers::FlatBufferBuilder builder;
    builder.Finish(studio::Node3DReader::getInstance()->buildOptionsFromCsd(doc.RootElement(), &builder));
    Node* node = Node::create();
    // This child is attached before applyOptions runs, so the mask is passed on to it.
    Node* present = Node::create();
    node->addChild(present);
    studio::Node3DReader::getInstance()->applyOptions(node,
                                                      flatbuffers::GetRoot<flatbuffers::Table>(builder.GetBufferPointer()));
    // Added after the options were applied, this child keeps the default mask of 1: the mask is
    // handed down once and is not inherited on addChild.
    Node* later = Node::create();
    node->addChild(later);
    EXPECT_EQ(node->getCameraMask(), 4);
    EXPECT_EQ(present->getCameraMask(), 4);
    EXPECT_EQ(later->getCameraMask(), 1);
}

// LIGHTn stands for bit n, so LIGHT3 gives 1 << 3 = 8 and LIGHT12 gives 1 << 12 = 4096. Names are
// matched exactly: lower case, an inner space or a number above 12 falls back to 1, which is also
// the value of LIGHT0.
TEST_F(Node3DReadersTest, SpritesTakeOneLightFlagAndAtLeastMaskOne) {
    const struct {
        const char* flag;
        unsigned mask;
    } cases[] = {{"LIGHT3", 8}, {"LIGHT12", 4096}, {"LIGHT0", 1}, {"light3", 1}, {"LIGHT13", 1}, {"LIGHT 3", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        auto* sprite = dynamic_cast<Sprite3D*>(node3dThroughReader(
            studio::Sprite3DReader::getInstance(), std::string("<O LightFlag=\"") + c.flag + "\"/>"));
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getLightMask(), c.mask);
    }
}

TEST_F(Node3DReadersTest, AMissingModelLeavesAnEmptySpriteWithItsProperties) {
    auto* sprite = dynamic_cast<Sprite3D*>(node3dThroughReader(
        studio::Sprite3DReader::getInstance(),
        R"(<O Name="ghost" Alpha="100" RunAction3D="True" IsFlipped="True"><FileData Path="nowhere.c3t" Type="Normal"/>)"
        R"(<Position3D X="1" Y="2" Z="3"/><Scale3D X="1" Y="1" Z="1"/></O>)"));
    ASSERT_NE(sprite, nullptr);
    // The load of the model fails without making the reader fail: the sprite comes back with no
    // mesh, and the name, opacity and position are still applied.
    EXPECT_EQ(sprite->getMeshCount(), 0);
    EXPECT_EQ(sprite->getName(), "ghost");
    EXPECT_EQ(sprite->getOpacity(), 100);
    EXPECT_EQ(sprite->getPosition3D(), Vec3(1, 2, 3));
    // The element asks for an animation, but without a model there is no clip to run, so no action
    // may be left on the sprite.
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0);
}

TEST_F(Node3DReadersTest, FlippedModelsCullFrontFacesAndAnimatedOnesLoop) {
    const std::string model = test::fixturePath("3d/skinned_0_7.c3t");
    // Only IsFlipped changes between the rounds. RunAction3D stays "True", so the animation has to
    // run in both, while just the exact spelling "True" mirrors the model.
    for (const char* flipped : {"True", "true"}) {
        SCOPED_TRACE(flipped);
        auto* sprite = dynamic_cast<Sprite3D*>(
            node3dThroughReader(studio::Sprite3DReader::getInstance(),
                                std::string("<O RunAction3D=\"True\" IsFlipped=\"") + flipped + "\"><FileData Path=\"" +
                                    model + "\" Type=\"Default\"/></O>"));
        ASSERT_NE(sprite, nullptr);
        ASSERT_GT(sprite->getMeshCount(), 0);
        Material* material = sprite->getMeshByIndex(0)->getMaterial();
        ASSERT_NE(material, nullptr);
        if (std::string(flipped) == "True") {
            // Mirroring turns the winding of the triangles round, so the faces to drop are the
            // front ones; with the usual side culled the model would show its inside.
            EXPECT_TRUE(material->getStateBlock()->isCullFace());
            EXPECT_EQ(material->getStateBlock()->getCullFaceSide(), GL_FRONT);
        } else {
            EXPECT_NE(material->getStateBlock()->getCullFaceSide(), GL_FRONT);
        }
        // Past the clip's one second the animation is still running.
        sprite->retain();
        // Two steps of 0.6 make 1.2 seconds. An animation played once would have ended by then and
        // the count below would be 0.
        Director::getInstance()->getActionManager()->update(0.6f);
        Director::getInstance()->getActionManager()->update(0.6f);
        EXPECT_EQ(sprite->getNumberOfRunningActions(), 1);
        // The Director's action manager outlives this round, so the action is taken off before the
        // sprite is released.
        sprite->stopAllActions();
        sprite->release();
    }
}

TEST_F(Node3DReadersTest, LightsFromDocumentsAreWhiteWithHalfTheOuterAngle) {
    const struct {
        const char* attributes;
        // The type is matched by exact spelling: "point" is not known and gives a directional
        // light.
        LightType type;
        bool enabled;
        // LIGHT2 gives 1 << 2 = 4. Without a flag, or with an unknown one such as LIGHT13, a light
        // has 0, unlike a sprite, whose mask is then 1.
        int flag;
        // The document gives the full cone in degrees and the light holds half of it in radians:
        // 60 becomes 30 degrees, which is 0.5235988. A point light without a Range gets 5. The
        // range is compared for spot and point lights only, so the 0 in the other rows is a
        // filler.
        float intensity, range, outerAngle;
    } cases[] = {
        {R"(Type="SPOT" OuterAngle="60" Range="100")", LightType::SPOT, true, 0, 1, 100, 0.5235988f},
        {R"(Type="POINT" Flag="LIGHT2" Intensity="0.5")", LightType::POINT, true, 4, 0.5f, 5, 0},
        {R"(Type="AMBIENT" Enable="False" Flag="LIGHT13")", LightType::AMBIENT, false, 0, 1, 0, 0},
        {R"(Type="point")", LightType::DIRECTIONAL, true, 0, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        Node* holder = node3dThroughReader(studio::Light3DReader::getInstance(),
                                           std::string("<O CameraFlagMode=\"2\" ") + c.attributes +
                                               "><Position3D X=\"1\" Y=\"2\" Z=\"3\"/></O>");
        ASSERT_NE(holder, nullptr);
        // The reader returns a plain holder node with the light as its one child, so the light's
        // own values are read from the child.
        ASSERT_EQ(holder->getChildrenCount(), 1);
        auto* light = dynamic_cast<BaseLight*>(holder->getChildren().at(0));
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->getLightType(), c.type);
        EXPECT_EQ(light->isEnabled(), c.enabled);
        EXPECT_EQ(light->getLightFlag(), c.flag);
        EXPECT_FLOAT_EQ(light->getIntensity(), c.intensity);
        EXPECT_EQ(light->getColor(), Color3B(255, 255, 255));
        // The position belongs to the holder and the light stays at its origin; setting it on both
        // would move the light twice as far.
        EXPECT_EQ(holder->getPosition3D(), Vec3(1, 2, 3));
        EXPECT_EQ(light->getPosition3D(), Vec3(0, 0, 0));
        // The mask from the element has to reach the child, which means that the light is attached
        // before the common options are applied.
        EXPECT_EQ(light->getCameraMask(), 2);
        if (auto* spot = dynamic_cast<SpotLight*>(light)) {
            EXPECT_NEAR(spot->getOuterAngle(), c.outerAngle, 1e-5f);
            EXPECT_EQ(spot->getInnerAngle(), 0.0f);
            EXPECT_EQ(spot->getRange(), c.range);
            // With no rotation in the element the spot points along +z. The comparison is
            // approximate because the direction is a computed vector.
            const Vec3 direction = spot->getDirection();
            EXPECT_NEAR(direction.x, 0, 1e-5f);
            EXPECT_NEAR(direction.y, 0, 1e-5f);
            EXPECT_NEAR(direction.z, 1, 1e-5f);
        }
        if (auto* point = dynamic_cast<PointLight*>(light)) {
            EXPECT_EQ(point->getRange(), c.range);
        }
    }
}

// A table written by other means than the converter (flatc, from JSON):
// what it leaves out takes the table's defaults, not the document's.
TEST_F(Node3DReadersTest, ALightTableWithoutItsFieldsGivesADarkDisabledLight) {
    Node* holder = CSLoader::createNode(test::fixturePath("studio/readers/light_bare.csb"));
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->getName(), "lamp");
    ASSERT_EQ(holder->getChildrenCount(), 1);
    auto* light = dynamic_cast<SpotLight*>(holder->getChildren().at(0));
    ASSERT_NE(light, nullptr);
    // The same omissions in a document give an enabled light of intensity 1. Those defaults are
    // written by the converter, so a table made without it reads as disabled and 0.
    EXPECT_FALSE(light->isEnabled());
    EXPECT_EQ(light->getIntensity(), 0.0f);
    EXPECT_EQ(light->getRange(), 0.0f);
    EXPECT_EQ(light->getOuterAngle(), 0.0f);
    EXPECT_EQ(light->getLightFlag(), 8);

    flatbuffers::FlatBufferBuilder unknown;
    cairn::CSBLight3DOptionsTableBuilder other(unknown);
    // 9 is a type the reader does not know. The table also holds nothing else, not even the common
    // node options, so the reader has to cope with their absence as well.
    other.add_type(9);
    unknown.Finish(other.Finish());
    Node* empty = studio::Light3DReader::getInstance()->createNodeFromOptions(
        flatbuffers::GetRoot<flatbuffers::Table>(unknown.GetBufferPointer()));
    // An unknown type gives an empty holder and not null, so that a scene with such an entry keeps
    // its node.
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getChildrenCount(), 0);
}

TEST_F(Node3DReadersTest, CameraFlagsClipPlanesAndTheWindowsAspect) {
    const struct {
        const char* element;
        // CameraFlagData wins over UserCameraFlagMode when it is not 0, whichever attribute comes
        // first: 8 beats USER2, while a 0 leaves USER2's value of 4. A mode in another spelling,
        // such as "user2", gives 0.
        unsigned short flag;
        // The planes 1 and 1000 apply only when there is no ClipPlane child. Once it is present,
        // each missing coordinate is 0, so X="0.5" alone gives 0.5 and 0.
        float nearPlane, farPlane;
    } cases[] = {
        {R"(<O UserCameraFlagMode="USER2"/>)", 4, 1, 1000},
        {R"(<O CameraFlagData="8" UserCameraFlagMode="USER2"/>)", 8, 1, 1000},
        {R"(<O UserCameraFlagMode="USER2" CameraFlagData="8"/>)", 8, 1, 1000},
        {R"(<O UserCameraFlagMode="USER2" CameraFlagData="0"/>)", 4, 1, 1000},
        {R"(<O UserCameraFlagMode="user2"/>)", 0, 1, 1000},
        {R"(<O><ClipPlane X="0.5"/></O>)", 0, 0.5f, 0},
        {R"(<O><ClipPlane/></O>)", 0, 0, 0},
    };
    // One wide and one tall window: 960 / 640 = 1.5 and 640 / 960 = 2/3. A camera with a fixed
    // aspect could match one of them at most.
    const struct {
        float width, height, aspect;
    } windows[] = {{960, 640, 1.5f}, {640, 960, 2.0f / 3.0f}};
    for (const auto& window : windows) {
        // The window has to be in place before a camera is made, since the camera takes its aspect
        // from it. The earlier view returns at the end of each round.
        const node3dreaderstest::WindowOf size(director, window.width, window.height);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.element);
            SCOPED_TRACE(window.width);
            auto* camera =
                dynamic_cast<Camera*>(node3dThroughReader(studio::UserCameraReader::getInstance(), c.element));
            ASSERT_NE(camera, nullptr);
            EXPECT_EQ(camera->getCameraFlag(), c.flag);
            EXPECT_FLOAT_EQ(camera->getNearPlane(), c.nearPlane);
            EXPECT_FLOAT_EQ(camera->getFarPlane(), c.farPlane);
            // The projection's x and y scales differ by the aspect alone.
            const Mat4& projection = camera->getProjectionMatrix();
            // In a perspective matrix m[5] is the scale f from the field of view and m[0] is f /
            // aspect, so their quotient is the aspect. Neither depends on the clip planes, so the
            // check also holds for the rows where these are 0.
            EXPECT_NEAR(projection.m[5] / projection.m[0], window.aspect, 1e-4);
        }
    }
}

// A root's sky box reaches the cameras read after it that have none of
// their own, and no further than the next root.
TEST_F(Node3DReadersTest, CamerasTakeTheirOwnSkyBoxOrTheLastRootsOne) {
    studiotest::SceneFixtures fixtures;
    // This string holds five faces, and the sixth comes from `back`, so that a sky box can be made
    // incomplete by leaving `back` out.
    const std::string six = R"(<LeftImage Path="solid.png"/><RightImage Path="solid.png"/><UpImage Path="solid.png"/>)"
                            R"(<DownImage Path="solid.png"/><ForwardImage Path="solid.png"/>)";
    const std::string back = R"(<BackImage Path="solid.png"/>)";
    Node* root = node3dThroughReader(studio::GameNode3DReader::getInstance(),
                                     "<O Name=\"world\" UserData=\"u\" SkyBoxEnabled=\"True\">" + six + back + "</O>");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getName(), "world");
    // Reading the root leaves its brush behind in the reader. The cameras below are read on their
    // own, so this is the only way they can get at it.
    CameraBackgroundBrush* shared = studio::GameNode3DReader::rememberedSkyBoxBrush();
    ASSERT_NE(shared, nullptr);

    // Builds one camera and gives its brush. A failed cast is recorded and returns null, which the
    // comparisons below then report instead of crashing.
    auto camera = [&](const std::string& element) {
        auto* made = dynamic_cast<Camera*>(node3dThroughReader(studio::UserCameraReader::getInstance(), element));
        EXPECT_NE(made, nullptr) << element;
        return made ? made->getBackgroundBrush() : nullptr;
    };
    // Missing back image, sky box marked invalid, no sky box at all: the
    // root's brush, shared.
    EXPECT_EQ(camera("<O SkyBoxEnabled=\"True\">" + six + "</O>"), shared);
    EXPECT_EQ(camera("<O SkyBoxEnabled=\"True\" SkyBoxValid=\"False\">" + six + back + "</O>"), shared);
    EXPECT_EQ(camera("<O/>"), shared);
    // A complete and valid sky box makes the camera build its own brush, even though the root's
    // one is still remembered.
    CameraBackgroundBrush* own = camera("<O SkyBoxEnabled=\"True\">" + six + back + "</O>");
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, shared);
    EXPECT_EQ(own->getBrushType(), CameraBackgroundBrush::BrushType::SKYBOX);

    // This root asks for a sky box but lacks the back image. It must clear the remembered brush
    // and not leave the former root's in place, or the next scene's cameras would show the wrong
    // sky.
    Node* later = node3dThroughReader(studio::GameNode3DReader::getInstance(), "<O SkyBoxEnabled=\"True\">" + six + "</O>");
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(studio::GameNode3DReader::rememberedSkyBoxBrush(), nullptr);
    CameraBackgroundBrush* plain = camera("<O/>");
    // Without a sky box from either side the camera still has a brush, only of another type, so
    // the test looks at the type and not for null.
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(plain->getBrushType(), CameraBackgroundBrush::BrushType::SKYBOX);
}

TEST_F(Node3DReadersTest, BonesAndSkeletonsTakeTheirLengthAndBlendFunction) {
    const struct {
        const char* element;
        float length;
        // A missing BlendFunc child gives 1 and 771. With the child present, a missing half still
        // takes its default: Src="770" alone keeps 771 as the destination.
        unsigned src, dst;
    } cases[] = {
        // The bone keeps whole units of its drawn length.
        {R"(<O Name="arm" Length="42.5"><BlendFunc Src="770"/></O>)", 42, 770, 771},
        {R"(<O Name="arm" Length="x"/>)", 0, 1, 771},
        {R"(<O Name="arm"><BlendFunc Src="1" Dst="1"/></O>)", 0, 1, 1},
    };
    for (const auto& c : cases) {
        // Each element goes through both readers, which have to treat these options alike. The
        // casts give the list one element type, as the two getInstance calls return different
        // ones.
        for (studio::NodeReaderProtocol* reader :
             {static_cast<studio::NodeReaderProtocol*>(BoneNodeReader::getInstance()),
              static_cast<studio::NodeReaderProtocol*>(SkeletonNodeReader::getInstance())}) {
            SCOPED_TRACE(c.element);
            Node* node = node3dThroughReader(reader, c.element);
            auto* bone = dynamic_cast<studio::timeline::BoneNode*>(node);
            ASSERT_NE(bone, nullptr);
            // A skeleton node also passes the cast to BoneNode above, so this tells the two apart:
            // the skeleton reader has to give a SkeletonNode, and the bone reader must not.
            EXPECT_EQ(dynamic_cast<studio::timeline::SkeletonNode*>(node) != nullptr,
                      reader == SkeletonNodeReader::getInstance());
            EXPECT_EQ(bone->getName(), "arm");
            EXPECT_FLOAT_EQ(bone->getDebugDrawLength(), c.length);
            EXPECT_EQ(bone->getBlendFunc().src, c.src);
            EXPECT_EQ(bone->getBlendFunc().dst, c.dst);
        }
    }
}

// Through the converter and the loader: the class names find the readers,
// and the loader's children keep their own masks.
TEST_F(Node3DReadersTest, ADocumentWith3DNodesLoadsThroughTheirReaders) {
    test::TempDir dir;
    ASSERT_TRUE(dir.write("three.csd", R"(<GameFile>
  <PropertyGroup Name="three" Type="Scene" ID="0" Version="3.10.0.0" />
  <Content ctype="GameProjectContent"><Content>
    <ObjectData Name="root" UserData="here" ctype="GameNode3DObjectData">
      <Children>
        <AbstractNodeData Name="group" CameraFlagMode="4" ctype="Node3DObjectData">
          <Position3D X="1" Y="2" Z="3"/><Scale3D X="1" Y="1" Z="1"/>
          <Children>
            <AbstractNodeData Name="model" LightFlag="LIGHT1" ctype="Sprite3DObjectData"><Scale3D X="1" Y="1" Z="1"/></AbstractNodeData>
          </Children>
        </AbstractNodeData>
        <AbstractNodeData Name="lamp" Type="POINT" ctype="Light3DObjectData"/>
        <AbstractNodeData Name="eye" UserCameraFlagMode="USER1" ctype="UserCameraObjectData"/>
      </Children>
    </ObjectData>
  </Content></Content>
</GameFile>)"));
    Node* root = CSLoader::getInstance()->createNodeWithFlatBuffersForSimulator(dir.file("three.csd"));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getName(), "root");
    // The root's UserData is not kept on the node itself but in an extension component, which is
    // found under its fixed component name.
    auto* extension = dynamic_cast<studio::ComExtensionData*>(root->getComponent(studio::ComExtensionData::COMPONENT_NAME));
    ASSERT_NE(extension, nullptr);
    EXPECT_EQ(extension->getCustomProperty(), "here");
    Node* group = root->getChildByName("group");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->getPosition3D(), Vec3(1, 2, 3));
    EXPECT_EQ(group->getCameraMask(), 4);
    auto* model = dynamic_cast<Sprite3D*>(group->getChildByName("model"));
    ASSERT_NE(model, nullptr);
    // LIGHT1 gives 1 << 1 = 2.
    EXPECT_EQ(model->getLightMask(), 2u);
    // The group's mask of 4 does not reach the model: the loader applies a node's options before
    // it attaches the children, and the model's own element names no camera flag, which gives 0.
    EXPECT_EQ(model->getCameraMask(), 0);
    Node* lamp = root->getChildByName("lamp");
    ASSERT_NE(lamp, nullptr);
    // The name "lamp" is on the holder; the light is its child, just as when the reader is called
    // directly.
    ASSERT_EQ(lamp->getChildrenCount(), 1);
    EXPECT_NE(dynamic_cast<PointLight*>(lamp->getChildren().at(0)), nullptr);
    auto* eye = dynamic_cast<Camera*>(root->getChildByName("eye"));
    ASSERT_NE(eye, nullptr);
    // USER1 gives 2, one bit below the 4 of USER2.
    EXPECT_EQ(eye->getCameraFlag(), 2);
}

}  // namespace
