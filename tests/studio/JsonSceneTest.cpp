// The JSON scene form: child widgets moved from an older file's parent
// anchor, hidden nodes without "visible", frames over files, maps that keep
// their own properties, empty stand-ins, and text that is no scene.
#include <gtest/gtest.h>

#include <string>

#include "SceneFixtureSupport.h"
#include "StudioTestSupport.h"
#include "editor-support/studio/ComAudio.h"
#include "editor-support/studio/timeline/ActionTimelineData.h"
#include "particles/ParticleSystem.h"
#include "scene2d/Sprite.h"
#include "scene2d/SpriteFrameCache.h"
#include "tilemaps/TMXTiledMap.h"
#include "ui/Button.h"
#include "ui/Text.h"

using namespace cairn;
using namespace cairn::studiotest;

namespace {

class JsonSceneTest : public ::testing::Test {
protected:
    void SetUp() override { resetLoaderRegistry(); }
    SceneFixtures fixtures;
};

TEST_F(JsonSceneTest, ChildrenOfOlderFilesMoveFromTheParentAnchor) {
    // The two forms must place the child differently: the older file's position includes the move
    // from the parent's anchor.
    const struct {
        const char* file;
        Vec2 child;
    } cases[] = {
        {"scene_old.json", Vec2(60, 30)},
        {"scene_3x.json", Vec2(10, 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Node* root = CSLoader::createNode(SceneFixtures::file(c.file));
        ASSERT_NE(root, nullptr);
        // Loading by full path leaves the file's folder as the JSON path.
        EXPECT_EQ(CSLoader::getInstance()->getJsonPath(), SceneFixtures::dir());
        auto* button = dynamic_cast<ui::Button*>(root->getChildByName("button"));
        ASSERT_NE(button, nullptr);
        Node* inner = button->getChildByName("inner");
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(inner->getPosition(), c.child);
    }
}

TEST_F(JsonSceneTest, EntriesBuildTheirNodesWithTheirProperties) {
    Node* root = CSLoader::createNode(SceneFixtures::file("scene_old.json"));
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->isVisible());
    EXPECT_EQ(root->getTag(), 3);
    auto* data = dynamic_cast<studio::timeline::ActionTimelineData*>(root->getUserObject());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getActionTag(), 0);

    // Children in order; the unknown class and its subtree are skipped.
    const auto& children = root->getChildren();
    // Asserted, not just expected, because the lines below index the children up to 5.
    ASSERT_EQ(children.size(), 6u);

    Node* hidden = children.at(1);
    EXPECT_FALSE(hidden->isVisible());  // no "visible" key
    EXPECT_EQ(hidden->getTag(), 7);

    // "q_red.png" is a frame of the listed sheet, and no file.
    auto* sprite = dynamic_cast<Sprite*>(children.at(2));
    ASSERT_NE(sprite, nullptr);
    SpriteFrame* red = SpriteFrameCache::getInstance()->getSpriteFrameByName("q_red.png");
    ASSERT_NE(red, nullptr);
    // The same texture and the same rectangle as the cached frame show that the sprite was built
    // from the sheet.
    EXPECT_EQ(sprite->getTexture(), red->getTexture());
    EXPECT_TRUE(sprite->getTextureRect().equals(red->getRect()));
    EXPECT_TRUE(sprite->isFlippedY());

    // The map keeps its own position and tag.
    auto* map = dynamic_cast<TMXTiledMap*>(children.at(3));
    ASSERT_NE(map, nullptr);
    // Neither the entry's position nor its tag 9 may reach the map.
    EXPECT_EQ(map->getPosition(), Vec2(0, 0));
    EXPECT_NE(map->getTag(), 9);

    // A particle file that does not load and a sub-scene that refers to
    // itself give empty nodes with the entry's properties.
    Node* particle = children.at(4);
    EXPECT_EQ(dynamic_cast<ParticleSystem*>(particle), nullptr);
    EXPECT_EQ(particle->getPosition(), Vec2(4, 0));
    EXPECT_TRUE(particle->isVisible());
    Node* subgraph = children.at(5);
    EXPECT_TRUE(subgraph->isVisible());
}

TEST_F(JsonSceneTest, AFrameNameWinsOverAFileOfTheSameName) {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(SceneFixtures::file("quad.plist"));
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName("q_red.png");
    ASSERT_NE(frame, nullptr);
    // Puts the red frame under the name of an image file too, so the loader has two candidates for
    // "solid.png".
    SpriteFrameCache::getInstance()->addSpriteFrame(frame, "solid.png");
    CSLoader* loader = CSLoader::getInstance();
    // Text handed over directly has no folder of its own, so the path for relative names is set by
    // hand.
    loader->setJsonPath(SceneFixtures::dir());
    Node* node = loader->loadNodeWithContent(
        R"({"nodeTree": {"classname": "Sprite", "options": {"fileName": "solid.png", "visible": true}}})");
    auto* sprite = dynamic_cast<Sprite*>(node);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getTexture(), frame->getTexture());
    EXPECT_TRUE(sprite->getTextureRect().equals(frame->getRect()));
    // The cache outlives this test; a frame left under this name would be found by whatever asks
    // for "solid.png" next.
    SpriteFrameCache::getInstance()->removeSpriteFrameByName("solid.png");
}

TEST_F(JsonSceneTest, ASubSceneThatYieldsNothingIsAnEmptyNodeWithTheProperties) {
    Node* node = CSLoader::getInstance()->loadNodeWithContent(
        R"({"nodeTree": {"classname": "SubGraph", "options": {"fileName": "absent.json", "x": 5, "visible": true}}})");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getChildrenCount(), 0u);
    // The entry gives only "x", so y stays 0.
    EXPECT_EQ(node->getPosition(), Vec2(5, 0));
    EXPECT_TRUE(node->isVisible());
}

TEST_F(JsonSceneTest, TextThatIsNoSceneGivesNull) {
    CSLoader* loader = CSLoader::getInstance();
    // In turn: nothing, JSON cut off in the middle, valid JSON that is not an object, a tree that
    // is not an object, a class name that is not a string, and a class nobody knows.
    for (const char* text : {"", "{\"nodeTree\": ", "[1, 2]", "\"text\"", "{\"nodeTree\": 5}",
                             "{\"nodeTree\": {\"classname\": 7}}", "{\"nodeTree\": {\"classname\": \"Nope\"}}"}) {
        test::LogCapture logs;
        EXPECT_EQ(loader->loadNodeWithContent(text), nullptr) << text;
    }
    test::LogCapture logs;
    EXPECT_EQ(CSLoader::createNode(SceneFixtures::file("broken.json")), nullptr);
    EXPECT_TRUE(logs.contains("JSON scene cannot be loaded"));
}

TEST_F(JsonSceneTest, EntriesBeyondTheDepthLimitAreLeftOut) {
    // Nests 20 entries more than the limit, each the only child of the one above, around one empty
    // entry.
    std::string text = "{\"nodeTree\": ";
    for (int i = 0; i < CSLoader::kMaxTreeDepth + 20; ++i) text += "{\"classname\": \"Node\", \"children\": [";
    text += "{}";
    for (int i = 0; i < CSLoader::kMaxTreeDepth + 20; ++i) text += "]}";
    text += "}";
    test::LogCapture logs;
    Node* node = CSLoader::getInstance()->loadNodeWithContent(text);
    ASSERT_NE(node, nullptr);
    int depth = 0;
    // Follows the first child down and counts the steps, not the nodes. A limit of 3 would keep
    // three nodes in a chain, which is two steps, hence the limit minus one below.
    for (; !node->getChildren().empty(); node = node->getChildren().at(0)) ++depth;
    EXPECT_EQ(depth, CSLoader::kMaxTreeDepth - 1);
    // Leaving out the deeper entries is not silent: the log must mention it, though the upper part
    // of the tree is still returned.
    EXPECT_TRUE(logs.contains("nested deeper than"));
}

TEST_F(JsonSceneTest, ClassNamesSelectWidgetsAndTheirReaders) {
    CSLoader* loader = CSLoader::getInstance();
    // A plain node class such as "Sprite" is known to the loader but does not count as a widget.
    EXPECT_TRUE(loader->isWidgetClassName("Label"));
    EXPECT_FALSE(loader->isWidgetClassName("Sprite"));
    EXPECT_FALSE(loader->isCustomWidgetClassName("NoSuchClass"));
    // "Label" is built as a text widget by the text reader.
    Node* node = loader->loadNodeWithContent(
        R"({"nodeTree": {"classname": "Label", "options": {"classname": "Label", "text": "hi", "actionTag": 5,
            "skewX": 3, "components": [{"componentType": "ComAudio", "componentName": "music",
            "comAudioFilePath": "a.wav", "comAudioloop": true}, {"componentType": "Other"}]}}})");
    auto* text = dynamic_cast<ui::Text*>(node);
    ASSERT_NE(text, nullptr);
    // The reader is found from the built widget, so it is named after the text class and not after
    // "Label".
    EXPECT_EQ(loader->readerNameForWidget(text), "TextReader");
    EXPECT_FLOAT_EQ(text->getSkewX(), 3);
    auto* data = dynamic_cast<studio::timeline::ActionTimelineData*>(text->getUserObject());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getActionTag(), 5);
    // The component is found under its "componentName". The entry of type "Other" beside it must
    // not keep this one from loading.
    auto* audio = dynamic_cast<studio::ComAudio*>(text->getComponent("music"));
    ASSERT_NE(audio, nullptr);
    EXPECT_STREQ(audio->getFile(), "a.wav");
    EXPECT_TRUE(audio->isLoop());
}

}  // namespace
