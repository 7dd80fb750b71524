// Scenes nested in scenes and audio entries: the nested root and its
// timeline, held on frame 0 at the stored speed; files that nest
// themselves; the audio component's name on each path.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "SceneFixtureSupport.h"
#include "StudioTestSupport.h"
#include "base/AutoreleasePool.h"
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

// Levels of files, each naming the next `fan` times; the last holds a node
// and its child. A load builds sum(fan^level) entries from a few hundred
// bytes a level, so past a few levels the nodes outgrow the budget of one
// node a byte of distinct file plus 16,384, and the load gives null; a
// small file reused within it loads whole. Binary, JSON, and JSON naming
// binary files (a binary entry nests binary files only) share one count.
TEST_F(NestedSceneTest, FilesNamingFilesManyTimesStayWithinTheNodeBudget) {
    enum Form { kJson, kBinary, kMixed };
    const struct {
        Form form;
        int fan, levels;
        bool loads;
    } cases[] = {
        {kJson, 10, 7, false}, {kBinary, 10, 7, false}, {kMixed, 10, 7, false},
        {kJson, 10, 4, true},  {kBinary, 10, 4, true},  {kMixed, 4, 5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.form) + " " + std::to_string(c.fan) + "^" + std::to_string(c.levels));
        test::TempDir dir;
        auto nameOf = [&](int level) {
            const bool binary = c.form == kBinary || (c.form == kMixed && level > 0);
            return dir.file("level" + std::to_string(level) + (binary ? ".csb" : ".json"));
        };
        for (int level = c.levels - 1; level >= 0; --level) {
            const std::string name = nameOf(level);
            const bool last = level == c.levels - 1;
            if (name.rfind(".json") != std::string::npos) {
                std::string children;
                for (int i = 0; i < (last ? 1 : c.fan); ++i) {
                    if (i) children += ",";
                    children +=
                        last ? R"({"classname": "Node"})"
                             : R"({"classname": "SubGraph", "options": {"fileName": ")" + nameOf(level + 1) + R"("}})";
                }
                ASSERT_TRUE(dir.write(name.substr(dir.path().size()),
                                      R"({"nodeTree": {"classname": "Node", "children": [)" + children + "]}}"));
            } else {
                Builder b;
                std::vector<TreeOffset> children;
                for (int i = 0; i < (last ? 1 : c.fan); ++i) {
                    if (last) {
                        children.push_back(tree(b, "Node", nodeOptions(b, "leaf")));
                        continue;
                    }
                    auto project = CreateCSBProjectNodeOptionsTableDirect(
                        b, flatbuffers::Offset<CSBNodeOptionsTable>(nodeOptions(b, "nested").o),
                        nameOf(level + 1).c_str(), 1.0f);
                    children.push_back(tree(b, "ProjectNode", flatbuffers::Offset<flatbuffers::Table>(project.o)));
                }
                const Data data = finish(b, tree(b, "Node", nodeOptions(b, "root"), children));
                ASSERT_TRUE(dir.write(
                    name.substr(dir.path().size()),
                    std::string(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()))));
            }
        }
        test::LogCapture logs;
        Node* root = CSLoader::createNode(nameOf(0));
        EXPECT_EQ(logs.contains("the load is refused"), !c.loads);
        if (!c.loads) {
            EXPECT_EQ(root, nullptr);
            continue;
        }
        ASSERT_NE(root, nullptr);
        // Each level's root entry, its fan of nested entries (which the
        // nested root becomes), and the leaf's child.
        std::function<size_t(Node*)> count = [&](Node* n) {
            size_t total = 1;
            for (Node* child : n->getChildren()) total += count(child);
            return total;
        };
        size_t expected = 1, width = 1;
        for (int level = 1; level < c.levels; ++level) expected += (width *= static_cast<size_t>(c.fan));
        EXPECT_EQ(count(root), expected + width);
        PoolManager::getInstance()->getCurrentPool()->clear();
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
