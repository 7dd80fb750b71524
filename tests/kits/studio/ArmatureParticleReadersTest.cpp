// Armature nodes and 3D particle nodes from editor documents: the armature
// named after its file, played once, looped or parked on its first frame,
// its folder searched once however often it loads; particle systems loaded
// from their script and already running.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <algorithm>
#include <string>
#include <vector>

#include "StudioTestSupport.h"
#include "TextureTestSupport.h"
#include "editor-support/studio/armature/Armature.h"
#include "editor-support/studio/armature/ArmatureAnimation.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "editor-support/studio/csb_generated.h"
#include "editor-support/studio/loaders/CSLoader.h"
#include "editor-support/studio/readers/ArmatureNodeReader.h"
#include "editor-support/studio/readers/Particle3DReader.h"
#include "files/FileUtils.h"
#include "particle3d/PUParticleSystem3D.h"
#include "scene2d/SpriteFrameCache.h"

using namespace cairn;

namespace {

// One object element through a reader's .csd side, then its binary side.
Node* armatureParticleThroughReader(studio::NodeReaderProtocol* reader, const std::string& element) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(element.c_str()) != tinyxml2::XML_SUCCESS) return nullptr;
    flatbuffers::FlatBufferBuilder builder;
    // Finish makes the options the root table of the buffer, which is what GetRoot looks for two
    // lines on.
    builder.Finish(reader->buildOptionsFromCsd(doc.RootElement(), &builder));
    flatbuffers::Verifier verifier(builder.GetBufferPointer(), builder.GetSize());
    const auto* table = flatbuffers::GetRoot<flatbuffers::Table>(builder.GetBufferPointer());
    // A failed check is reported but does not stop the function, so a broken table is still handed
    // to the reader and both failures can show in one run.
    EXPECT_TRUE(reader->verifyOptions(verifier, table)) << element;
    // The table points into the builder's memory, which is freed on return. A reader must
    // therefore copy whatever its node keeps, such as names and paths.
    return reader->createNodeFromOptions(table);
}

// The readers change state that belongs to the whole process: search paths, armature records and
// sprite frames. The fixture works on copies of the armature files in a temporary folder and puts
// that state back afterwards, so tests do not depend on the order they run in.
class ArmatureParticleReadersTest : public texturetest::TextureGLTest {
protected:
    void SetUp() override {
        TextureGLTest::SetUp();
        studiotest::resetLoaderRegistry();
        // Loading an armature adds its folder to the search paths, so the list is kept to be
        // restored in TearDown and reset in the middle of a test.
        savedSearchPaths = FileUtils::getInstance()->getOriginalSearchPaths();
        for (const char* name : {"hero.ExportJson", "sheet.plist", "sheet.png", "fx.plist", "fx.png"})
            ASSERT_TRUE(dir.write(name, test::readFile(test::fixturePath(std::string("armature/") + name))));
    }
    // The records and sprite frames go before the base class tears down, so whatever textures they
    // hold are let go while its set-up still stands.
    void TearDown() override {
        FileUtils::getInstance()->setSearchPaths(savedSearchPaths);
        studio::ArmatureDataManager::destroyInstance();
        SpriteFrameCache::destroyInstance();
        TextureGLTest::TearDown();
    }

    // The attributes are pasted into the opening tag, so a caller passes them as they would stand
    // in the document. Path names the copy in the temporary folder, not the fixture.
    std::string armatureElement(const std::string& attributes) const {
        return "<AbstractNodeData Name=\"hero\" " + attributes + "><FileData Type=\"Normal\" Path=\"" +
               dir.file("hero.ExportJson") + "\"/></AbstractNodeData>";
    }

    // Runs the armature's animation for two seconds, far past "run".
    static void runFor2Seconds(studio::Armature* armature) {
        // 120 updates of 1/60 make two seconds. Small steps matter, because the armature clock
        // drops a single step longer than one second.
        for (int i = 0; i < 120; ++i) armature->update(1.0f / 60.0f);
    }

    size_t searchPathCount() const {
        const auto& paths = FileUtils::getInstance()->getSearchPaths();
        // The comparison is exact and dir.path() ends in "/", so the folder counts when it is
        // stored in that form.
        return static_cast<size_t>(std::count(paths.begin(), paths.end(), dir.path()));
    }

    test::TempDir dir;
    std::vector<std::string> savedSearchPaths;
};

TEST_F(ArmatureParticleReadersTest, ArmaturesAreNamedAfterTheirFile) {
    // Both separators count, even mixed in one path, and the last of them starts the name. One
    // extension is cut, so "Hero.v2.json" keeps "Hero.v2", and a dot in a folder such as
    // "hero.old" cuts nothing.
    const std::pair<const char*, const char*> cases[] = {
        {"res/hero/Hero.ExportJson", "Hero"},
        {"Hero.ExportJson", "Hero"},
        {"hero.old/Hero", "Hero"},
        {"res/hero\\Hero.xml", "Hero"},
        {"res\\old/Hero.v2.json", "Hero.v2"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ArmatureNodeReader::armatureName(c.first), c.second) << c.first;
}

TEST_F(ArmatureParticleReadersTest, ArmaturesPlayOnceLoopOrParkOnTheirFirstFrame) {
    struct Case {
        const char* attributes;
        bool paused, complete;
    };
    // A missing flag means false on this side: without IsLoop the movement ends, and without
    // IsAutoPlay it is parked. The last case shows that the spelling counts, as "true" in lower
    // case is not taken for "True".
    const Case cases[] = {
        // The data say "run" does not loop; the document decides.
        {R"(IsAutoPlay="True" IsLoop="False" CurrentAnimationName="run")", false, true},
        {R"(IsAutoPlay="True" CurrentAnimationName="run")", false, true},
        {R"(IsAutoPlay="True" IsLoop="True" CurrentAnimationName="run")", false, false},
        {R"(IsLoop="True" CurrentAnimationName="run")", true, false},
        {R"(IsAutoPlay="true" CurrentAnimationName="run")", true, false},
    };
    for (const Case& c : cases) {
        auto* armature = dynamic_cast<studio::Armature*>(
            armatureParticleThroughReader(ArmatureNodeReader::getInstance(), armatureElement(c.attributes)));
        ASSERT_NE(armature, nullptr) << c.attributes;
        ASSERT_NE(armature->getArmatureData(), nullptr) << c.attributes;
        EXPECT_EQ(armature->getName(), "hero");
        studio::ArmatureAnimation* animation = armature->getAnimation();
        // The name is checked before time passes, because an animation that completes clears its
        // current movement.
        EXPECT_EQ(animation->getCurrentMovementID(), "run") << c.attributes;
        runFor2Seconds(armature);
        EXPECT_EQ(animation->isPause(), c.paused) << c.attributes;
        EXPECT_EQ(animation->isComplete(), c.complete) << c.attributes;
        if (c.paused) {
            // A parked armature has been updated for two seconds like the others and must still
            // stand on its first frame.
            EXPECT_EQ(animation->getCurrentFrameIndex(), 0) << c.attributes;
        }
    }
}

// A scene written by other means than the converter (flatc, from JSON):
// without the two flags the armature plays at once and loops.
TEST_F(ArmatureParticleReadersTest, AnArmatureTableWithoutItsFlagsLoops) {
    // The temporary folder is made at run time, so a stored scene file cannot name it and reaches
    // the armature through the search paths.
    FileUtils::getInstance()->addSearchPath(dir.path());
    auto* armature =
        dynamic_cast<studio::Armature*>(CSLoader::createNode(test::fixturePath("studio/readers/armature_bare.csb")));
    ASSERT_NE(armature, nullptr);
    ASSERT_NE(armature->getArmatureData(), nullptr);
    EXPECT_EQ(armature->getName(), "hero");
    EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), "run");
    runFor2Seconds(armature);
    // The defaults of the table differ from those of the document: a .csd element without the
    // flags is parked and does not loop, while a table without them plays and loops.
    EXPECT_FALSE(armature->getAnimation()->isPause());
    EXPECT_FALSE(armature->getAnimation()->isComplete());
    EXPECT_TRUE(armature->getAnimation()->isPlaying());
}

TEST_F(ArmatureParticleReadersTest, AMissingArmatureFileOrAnimationLeavesTheArmatureStill) {
    // The first two have no armature to load, through a wrong path or no FileData at all. The last
    // two load one but ask for a movement it lacks, or for none.
    const std::string cases[] = {
        R"(<AbstractNodeData Name="ghost" Tag="7" IsAutoPlay="True" CurrentAnimationName="run"><FileData Path="nowhere/ghost.ExportJson"/></AbstractNodeData>)",
        R"(<AbstractNodeData Name="ghost" Tag="7" IsAutoPlay="True" CurrentAnimationName="run"/>)",
        armatureElement(R"(Tag="7" IsAutoPlay="True" CurrentAnimationName="fly")"),
        armatureElement(R"(Tag="7" IsAutoPlay="True")"),
    };
    for (const std::string& element : cases) {
        auto* armature = dynamic_cast<studio::Armature*>(
            armatureParticleThroughReader(ArmatureNodeReader::getInstance(), element));
        ASSERT_NE(armature, nullptr) << element;
        // The common node properties are applied even when the armature could not be loaded.
        EXPECT_EQ(armature->getTag(), 7) << element;
        // The animation may be null when nothing was loaded, so it is tested before it is asked
        // anything.
        EXPECT_FALSE(armature->getAnimation() && armature->getAnimation()->isPlaying()) << element;
    }
}

// Every load used to append the folder again, lengthening every later
// lookup for the rest of the process.
TEST_F(ArmatureParticleReadersTest, AnArmatureFolderIsSearchedOnceHoweverOftenItLoads) {
    // The count at the end proves something because the folder is not on the list at the start.
    ASSERT_EQ(searchPathCount(), 0u);
    const std::string element = armatureElement(R"(IsAutoPlay="True" CurrentAnimationName="run")");
    const size_t before = FileUtils::getInstance()->getSearchPaths().size();
    for (int i = 0; i < 100; ++i)
        ASSERT_NE(armatureParticleThroughReader(ArmatureNodeReader::getInstance(), element), nullptr);
    EXPECT_EQ(searchPathCount(), 1u);
    // The total is checked as well, since the folder added in a second spelling would escape the
    // exact comparison in searchPathCount.
    EXPECT_EQ(FileUtils::getInstance()->getSearchPaths().size(), before + 1);

    // A folder the game searches already, named without its "/", is not
    // added beside itself.
    std::string folder = dir.path();
    // Removing the last character turns "folder/" into "folder", the other way of naming the same
    // place.
    folder.pop_back();
    // The entry left by the hundred loads has to go first, or it would be the one found and the
    // new spelling would prove nothing.
    FileUtils::getInstance()->setSearchPaths(savedSearchPaths);
    FileUtils::getInstance()->addSearchPath(folder);
    ASSERT_NE(armatureParticleThroughReader(ArmatureNodeReader::getInstance(), element), nullptr);
    EXPECT_EQ(searchPathCount(), 1u);
}

// The demo's runner (examples/demo/res/make_studio.py): the node finds its
// armature under the name of its file, with both bones shown, and "run"
// keeps looping.
TEST_F(ArmatureParticleReadersTest, TheDemosRunnerLoopsRunFromItsSceneFile) {
    // The scene is named relative to the demo folder, and its armature has to be found from the
    // same place.
    FileUtils::getInstance()->addSearchPath(std::string(CAIRN_SOURCE_DIR) + "/examples/demo/");
    Node* root = CSLoader::createNode("res/studio_runner.csb");
    ASSERT_NE(root, nullptr);
    auto* runner = dynamic_cast<studio::Armature*>(root->getChildByName("runner"));
    ASSERT_NE(runner, nullptr);
    ASSERT_NE(runner->getArmatureData(), nullptr);
    // The record's name comes from the armature file, while the node was found as "runner", its
    // name in the scene.
    EXPECT_EQ(runner->getArmatureData()->name, "studio_runner");
    // A bone can exist without showing anything, for instance when its frame is missing from the
    // sheet, so the display is checked on its own.
    for (const char* bone : {"body", "head"}) {
        ASSERT_NE(runner->getBone(bone), nullptr) << bone;
        EXPECT_NE(runner->getBone(bone)->getDisplayRenderNode(), nullptr) << bone;
    }
    EXPECT_EQ(runner->getAnimation()->getCurrentMovementID(), "run");
    // Two seconds give a movement played once time to finish, so still playing afterwards means it
    // loops.
    runFor2Seconds(runner);
    EXPECT_TRUE(runner->getAnimation()->isPlaying());
    EXPECT_FALSE(runner->getAnimation()->isComplete());
}

TEST_F(ArmatureParticleReadersTest, ParticleNodesLoadTheirScriptAndRunAtOnce) {
    const std::string script = test::fixturePath("particle3d/effects/scripts/two_techniques.pu");
    struct Case {
        std::string element;
        bool loaded;
    };
    // The first element loads the script. The others lack a usable one: the path stands on the
    // wrong element, is absent, or names a file that does not exist.
    const Case cases[] = {
        {"<AbstractNodeData Name=\"fx\" Tag=\"3\"><Position3D X=\"1\" Y=\"2\" Z=\"3\"/>"
         "<Scale3D X=\"1\" Y=\"1\" Z=\"1\"/><FileData Type=\"Normal\" Path=\"" + script + "\"/></AbstractNodeData>",
         true},
        // Attributes of the object itself name no script.
        {"<AbstractNodeData Name=\"fx\" Tag=\"3\" Path=\"" + script + "\"><Position3D X=\"1\" Y=\"2\" Z=\"3\"/>"
         "<Scale3D X=\"1\" Y=\"1\" Z=\"1\"/></AbstractNodeData>",
         false},
        {R"(<AbstractNodeData Name="fx" Tag="3"><Position3D X="1" Y="2" Z="3"/><Scale3D X="1" Y="1" Z="1"/><FileData Type="Normal"/></AbstractNodeData>)",
         false},
        {R"(<AbstractNodeData Name="fx" Tag="3"><Position3D X="1" Y="2" Z="3"/><Scale3D X="1" Y="1" Z="1"/><FileData Path="nowhere/fire.pu"/></AbstractNodeData>)",
         false},
    };
    for (const Case& c : cases) {
        auto* system = dynamic_cast<PUParticleSystem3D*>(
            armatureParticleThroughReader(studio::Particle3DReader::getInstance(), c.element));
        ASSERT_NE(system, nullptr) << c.element;
        // The state is RUNNING even for a node without a script, so a failed load shows in the
        // child count and not here.
        EXPECT_EQ(system->getState(), ParticleSystem3D::State::RUNNING) << c.element;
        EXPECT_EQ(system->getTag(), 3) << c.element;
        EXPECT_EQ(system->getPosition3D(), Vec3(1, 2, 3)) << c.element;
        // The document's scale wins over the script's own.
        EXPECT_EQ(Vec3(system->getScaleX(), system->getScaleY(), system->getScaleZ()), Vec3(1, 1, 1)) << c.element;
        // The script holds two techniques and each becomes a child system. This is an assert
        // because at(0) below needs the child to exist.
        ASSERT_EQ(system->getChildrenCount(), c.loaded ? 2 : 0) << c.element;
        if (c.loaded) {
            EXPECT_EQ(static_cast<PUParticleSystem3D*>(system->getChildren().at(0))->getMaterialName(), "fx_additive");
        }
    }
}

// Through the converter and the loader: the class names find both readers.
TEST_F(ArmatureParticleReadersTest, ADocumentWithArmatureAndParticleNodesLoadsThroughTheirReaders) {
    const std::string script = test::fixturePath("particle3d/effects/scripts/two_techniques.pu");
    // The raw string is closed and reopened around each path, because the paths are known at run
    // time and nothing inside R"( )" is replaced.
    ASSERT_TRUE(dir.write("scene.csd", R"(<GameFile>
  <PropertyGroup Name="scene" Type="Scene" ID="0" Version="3.10.0.0" />
  <Content ctype="GameProjectContent"><Content>
    <ObjectData Name="root" ctype="GameNodeObjectData">
      <Children>
        <AbstractNodeData Name="hero" IsAutoPlay="True" IsLoop="True" CurrentAnimationName="run" ctype="ArmatureNodeObjectData">
          <FileData Type="Normal" Path=")" + dir.file("hero.ExportJson") + R"("/>
        </AbstractNodeData>
        <AbstractNodeData Name="fx" ctype="Particle3DObjectData">
          <Scale3D X="1" Y="1" Z="1"/><FileData Type="Normal" Path=")" + script + R"("/>
        </AbstractNodeData>
      </Children>
    </ObjectData>
  </Content></Content>
</GameFile>)"));
    // The .csd is loaded without a .csb beside it, so conversion and loading both happen within
    // this call.
    Node* root = CSLoader::getInstance()->createNodeWithFlatBuffersForSimulator(dir.file("scene.csd"));
    ASSERT_NE(root, nullptr);
    auto* hero = dynamic_cast<studio::Armature*>(root->getChildByName("hero"));
    ASSERT_NE(hero, nullptr);
    EXPECT_NE(hero->getArmatureData(), nullptr);
    EXPECT_TRUE(hero->getAnimation()->isPlaying());
    // This element gives no position or tag, so it also shows that the reader copes without them.
    auto* fx = dynamic_cast<PUParticleSystem3D*>(root->getChildByName("fx"));
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->getState(), ParticleSystem3D::State::RUNNING);
    EXPECT_EQ(fx->getChildrenCount(), 2);
}

}  // namespace
