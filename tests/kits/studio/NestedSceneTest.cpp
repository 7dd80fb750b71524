// Scenes nested in scenes and audio entries: the nested root and its
// timeline, held on frame 0 at the stored speed; files that nest
// themselves; the audio component's name on each path.
#include <gtest/gtest.h>

#include <string>

#include "SceneFixtureSupport.h"
#include "StudioTestSupport.h"
#include "director/Director.h"
#include "editor-support/studio/ComAudio.h"
#include "editor-support/studio/loaders/ActionTimelineCache.h"
#include "editor-support/studio/timeline/ActionTimeline.h"
#include "scene2d/Action.h"
#include "scene2d/ActionManager.h"

using namespace cairn;
using namespace cairn::studiotest;
using studio::timeline::ActionTimeline;

namespace {

class NestedSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetLoaderRegistry();
        studio::timeline::ActionTimelineCache::getInstance()->purge();
    }
    // A timeline takes its node's tag when it starts.
    static ActionTimeline* timelineOf(Node* node) {
        return dynamic_cast<ActionTimeline*>(node->getActionByTag(node->getTag()));
    }
    static void runFrames(Node* node, int frames) {
        for (int i = 0; i < frames; ++i) node->getActionManager()->update(1.0f / 60);
    }
    SceneFixtures fixtures;
};

TEST_F(NestedSceneTest, ANestedBinarySceneIsMarkedAndItsTimelineWaitsOnFrameZero) {
    int calls = 0;
    Node* root = CSLoader::createNode("menu.csb", [&](Ref*) { ++calls; });
    ASSERT_NE(root, nullptr);
    Node* inner = root->getChildByName("inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_TRUE(inner->isCsb());
    // The embedding entry's own options win over the nested root's.
    EXPECT_EQ(inner->getPosition(), Vec2(30, 40));
    Node* button = inner->getChildByName("button");
    ASSERT_NE(button, nullptr);
    // Both entries of menu.csb and the nested button.
    EXPECT_EQ(calls, 3);

    ActionTimeline* action = timelineOf(inner);
    ASSERT_NE(action, nullptr);
    EXPECT_FLOAT_EQ(action->getTimeSpeed(), 0.0f);  // no speed stored
    runFrames(inner, 30);
    EXPECT_EQ(action->getCurrentFrame(), 0);
    EXPECT_FALSE(action->isPlaying());
    EXPECT_EQ(button->getPosition(), Vec2(1, 2));

    // A missing nested file: a plain node with the entry's options.
    Node* missing = root->getChildByName("missing");
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(missing->isCsb());
    EXPECT_EQ(missing->getChildrenCount(), 0u);
    EXPECT_EQ(missing->getPosition(), Vec2(1, 1));
    EXPECT_EQ(timelineOf(missing), nullptr);
}

TEST_F(NestedSceneTest, FilesNestingThemselvesStopAtTheRepeat) {
    const struct {
        const char* file;
        const char* repeat;  // the entry left empty
    } cases[] = {
        {"loop_a.csb", "toA"},  // through loop_b.csb
        {"self.csd", "again"},
        {"subgraph_self.json", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        test::LogCapture logs;
        const std::string name = c.file;
        Node* root = name.rfind(".csd") != std::string::npos
                         ? CSLoader::getInstance()->createNodeWithFlatBuffersForSimulator(name)
                         : CSLoader::createNode(name);
        ASSERT_NE(root, nullptr);
        EXPECT_TRUE(logs.contains("nests itself"));
        if (!c.repeat) continue;
        Node* repeat = root->getChildByName(c.repeat);
        if (!repeat) {
            // One level deeper for the loop through a second file.
            ASSERT_FALSE(root->getChildren().empty());
            Node* first = root->getChildren().at(0);
            repeat = first->getChildByName(c.repeat);
        }
        ASSERT_NE(repeat, nullptr);
        EXPECT_EQ(repeat->getChildrenCount(), 0u);
        EXPECT_FALSE(repeat->isCsb());
    }
}

// Entries whose nested file or sound is unusable, in buffers made here.
TEST_F(NestedSceneTest, ADamagedNestedFileOrAMissingSoundLeavesAPlainNode) {
    test::TempDir dir;
    ASSERT_TRUE(dir.write("bad.csb", "not a scene buffer at all"));
    Builder b;
    auto project = CreateCSBProjectNodeOptionsTableDirect(
        b, flatbuffers::Offset<CSBNodeOptionsTable>(nodeOptions(b, "damaged").o), dir.file("bad.csb").c_str(), 3.0f);
    auto audio = CreateCSBComAudioOptionsTableDirect(
        b, flatbuffers::Offset<CSBNodeOptionsTable>(nodeOptions(b, "silent").o), "name", false, true);
    std::vector<TreeOffset> children = {tree(b, "ProjectNode", flatbuffers::Offset<flatbuffers::Table>(project.o)),
                                        tree(b, "SimpleAudio", flatbuffers::Offset<flatbuffers::Table>(audio.o))};
    test::LogCapture logs;
    Node* root = CSLoader::createNode(finish(b, tree(b, "Node", {}, children)));
    ASSERT_NE(root, nullptr);
    Node* damaged = root->getChildByName("damaged");
    ASSERT_NE(damaged, nullptr);
    EXPECT_FALSE(damaged->isCsb());
    EXPECT_EQ(damaged->getChildrenCount(), 0u);
    EXPECT_EQ(timelineOf(damaged), nullptr);
    EXPECT_TRUE(logs.contains("bad.csb cannot be loaded"));

    Node* silent = root->getChildByName("silent");
    ASSERT_NE(silent, nullptr);
    auto* component = dynamic_cast<studio::ComAudio*>(silent->getComponent("playable_extension"));
    ASSERT_NE(component, nullptr);
    EXPECT_STREQ(component->getFile(), "");
    EXPECT_TRUE(component->isLoop());
}

TEST_F(NestedSceneTest, AudioEntriesCarryAPlayableComponent) {
    Node* root = CSLoader::createNode("audio.csb");
    ASSERT_NE(root, nullptr);
    Node* sound = root->getChildByName("sound");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->getPosition(), Vec2(3, 4));
    auto* audio = dynamic_cast<studio::ComAudio*>(sound->getComponent("playable_extension"));
    ASSERT_NE(audio, nullptr);
    EXPECT_STREQ(audio->getFile(), "beep.wav");
    EXPECT_TRUE(audio->isLoop());
}

TEST_F(NestedSceneTest, TheSimulatorBuildsTheConvertedTreeWithNestedEditorFiles) {
    Node* root = CSLoader::getInstance()->createNodeWithFlatBuffersForSimulator("nested.csd");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getName(), "root");
    EXPECT_TRUE(root->getContentSize().equals(Size(100, 50)));
    Node* inner = root->getChildByName("inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getPosition(), Vec2(30, 40));
    EXPECT_FALSE(inner->isCsb());
    Node* button = inner->getChildByName("button");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getPosition(), Vec2(1, 2));
    ActionTimeline* action = timelineOf(inner);
    ASSERT_NE(action, nullptr);
    EXPECT_FLOAT_EQ(action->getTimeSpeed(), 2.5f);
    EXPECT_EQ(action->getCurrentFrame(), 0);

    // No such nested file: a plain node.
    Node* noSpeed = root->getChildByName("nospeed");
    ASSERT_NE(noSpeed, nullptr);
    EXPECT_EQ(timelineOf(noSpeed), nullptr);

    // The simulator keeps the editor's component name; "true" is no loop.
    Node* sound = root->getChildByName("sound");
    ASSERT_NE(sound, nullptr);
    auto* audio = dynamic_cast<studio::ComAudio*>(sound->getComponent("sound"));
    ASSERT_NE(audio, nullptr);
    EXPECT_FALSE(audio->isLoop());
    EXPECT_STREQ(audio->getFile(), "beep.wav");
}

}  // namespace
