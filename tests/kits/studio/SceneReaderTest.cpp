// Studio scene files through SceneReader, in JSON and in the compact tree:
// the tree and node properties, where render components end up, the
// records handed to the selector, the files that give no scene, and the
// components the records make (render, attribute, audio).
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <fstream>
#include <string>
#include <vector>

#include "StudioTestSupport.h"
#include "TestSupport.h"
#include "audio/simple/SimpleAudioEngine.h"
#include "base/AutoreleasePool.h"
#include "base/JsonDocument.h"
#include "director/Director.h"
#include "editor-support/studio/ComAttribute.h"
#include "editor-support/studio/ComAudio.h"
#include "editor-support/studio/ComController.h"
#include "editor-support/studio/SerData.h"
#include "editor-support/studio/TriggerMng.h"
#include "editor-support/studio/armature/Armature.h"
#include "editor-support/studio/armature/ArmatureAnimation.h"
#include "editor-support/studio/loaders/ComRender.h"
#include "editor-support/studio/loaders/SceneReader.h"
#include "files/FileUtils.h"
#include "scene2d/Sprite.h"

using namespace cairn;
using studio::SceneReader;
using Attach = studio::SceneReader::AttachComponentType;

namespace {

// Stands in for the audio engine while a test runs and records what it is asked to do, without
// producing sound. Preload and play calls append to one shared list, so their relative order can
// be compared. The stop calls record nothing, so stopping never shows up in an expected list.
class SceneReaderAudio : public SimpleAudio::SimpleAudioEngine {
public:
    void preloadBackgroundMusic(const char* path) override { calls.push_back("preload music " + base(path)); }
    void playBackgroundMusic(const char* path, bool loop) override {
        calls.push_back("play music " + base(path) + (loop ? " loop" : " once"));
    }
    void preloadEffect(const char* path) override { calls.push_back("preload " + base(path)); }
    void stopBackgroundMusic(bool) override {}
    void stopAllEffects() override {}
    // Cuts a path to its last part, so expected lists do not depend on where the fixtures lie.
    // Without a slash, rfind gives npos, and npos + 1 wraps to 0, which keeps the whole string.
    // The path must not be null.
    static std::string base(const char* path) {
        std::string p(path);
        return p.substr(p.rfind('/') + 1);
    }
    std::vector<std::string> calls;
};

// Isolates tests that share process-wide state: the search paths, the SceneReader singleton, its
// selector and the audio engine. SetUp replaces or extends these and TearDown puts them back.
class SceneReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before the fixture directory is added, so TearDown restores the list as it was
        // before this test.
        _paths = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->addSearchPath(test::fixturePath(""), true);
        // Other tests here empty the class registry; a new reader registers
        // the components again.
        SceneReader::destroyInstance();
        SceneReader::getInstance();
        // The replaced engine is kept because TearDown has to put it back: `audio` is a member of
        // the fixture and dies with it.
        _previous = SimpleAudio::SimpleAudioEngine::replaceInstanceForTesting(&audio);
    }
    void TearDown() override {
        // A selector set by a test can capture that test's locals by reference. It is cleared here
        // so that a later read cannot call it after those locals are gone.
        SceneReader::getInstance()->setTarget(nullptr);
        studio::TriggerMng::destroyInstance();
        SimpleAudio::SimpleAudioEngine::replaceInstanceForTesting(_previous);
        FileUtils::getInstance()->setSearchPaths(_paths);
    }
    // Reads a scene named relative to studio_scene, found through the search path added in SetUp.
    // Each call replaces the scene that the reader's getNodeByTag searches.
    static Node* read(const std::string& name, Attach attach = Attach::EMPTY_NODE) {
        return SceneReader::getInstance()->createNodeWithSceneFile("studio_scene/" + name, attach);
    }
    // Looks at direct children only and returns the first with that name, or null. This makes it a
    // check of the tree's shape, unlike getNodeByTag, which also finds deeper nodes.
    static Node* child(Node* parent, const std::string& name) {
        for (Node* c : parent->getChildren())
            if (c->getName() == name) return c;
        return nullptr;
    }
    // Gives a sprite's image file name without its directory. A null node or one of another type
    // gives a readable text instead, so a failed comparison shows what went wrong rather than
    // crashing.
    static std::string spriteFile(Node* n) {
        auto* s = dynamic_cast<Sprite*>(n);
        if (!s) return "(not a sprite)";
        std::string p = s->getResourceName();
        return p.substr(p.rfind('/') + 1);
    }
    SceneReaderAudio audio;

private:
    std::vector<std::string> _paths;
    SimpleAudio::SimpleAudioEngine* _previous = nullptr;
};

// Runs both forms through the same checks; the `json` branches hold those that are made for one
// form only. The default attach mode is used, in which an object stays a plain node and its
// picture hangs below it.
TEST_F(SceneReaderTest, BothFormsBuildTheTreeWithItsPropertiesAndDefaults) {
    for (const char* file : {"scene.json", "scene.csb"}) {
        SCOPED_TRACE(file);
        const bool json = std::string(file).find(".json") != std::string::npos;
        Node* root = read(file);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->getName(), "root");
        EXPECT_EQ(root->getTag(), 1);
        if (json) {
            EXPECT_FLOAT_EQ(root->getContentSize().width, 480);
            EXPECT_FLOAT_EQ(root->getContentSize().height, 320);
        } else {
            EXPECT_FLOAT_EQ(root->getPositionX(), 4);
        }
        // The root's own sprite is neither attached nor a child.
        EXPECT_EQ(root->getComponent("rootSprite"), nullptr);
        Node* hero = child(root, "hero");
        ASSERT_NE(hero, nullptr);
        EXPECT_EQ(hero->getTag(), 5);
        EXPECT_EQ(hero->getPosition(), Vec2(10, 20));
        EXPECT_FLOAT_EQ(hero->getScaleX(), 2);
        if (json) {
            EXPECT_FALSE(hero->isVisible());
            EXPECT_EQ(hero->getLocalZOrder(), 3);
            EXPECT_FLOAT_EQ(hero->getScaleY(), 0.5f);
            EXPECT_FLOAT_EQ(hero->getRotation(), 45);
            EXPECT_NE(dynamic_cast<studio::ComController*>(hero->getComponent("CCComController")), nullptr);
            EXPECT_NE(dynamic_cast<studio::ComAttribute*>(root->getComponent("stats")), nullptr);
        }
        auto* render = dynamic_cast<studio::ComRender*>(hero->getComponent("heroSprite"));
        ASSERT_NE(render, nullptr);
        // In this mode the component carries the sprite, and the sprite is also a child of the
        // object's node, which is how it gets drawn and moves with it.
        EXPECT_EQ(render->getNode()->getParent(), hero);
        Node* second = child(root, "second");
        ASSERT_NE(second, nullptr);
        // Absent properties keep the defaults.
        EXPECT_TRUE(second->isVisible());
        EXPECT_FLOAT_EQ(second->getScaleX(), 1);
        EXPECT_FLOAT_EQ(second->getScaleY(), 1);
        // Of two render records the later is used.
        EXPECT_EQ(second->getComponent("first"), nullptr);
        auto* later = dynamic_cast<studio::ComRender*>(second->getComponent("later"));
        ASSERT_NE(later, nullptr);
        EXPECT_EQ(spriteFile(later->getNode()), "cross30.png");
        if (json) {
            // A non-"CCNode" object is skipped with its subtree.
            EXPECT_EQ(child(root, "skipped"), nullptr);
            ASSERT_NE(child(root, "plain"), nullptr);
            EXPECT_EQ(child(root, "plain")->getTag(), -1);
            // The three are hero, second and plain. The skipped object and the root's own sprite
            // would each raise the count.
            EXPECT_EQ(root->getChildrenCount(), 3);
        }
        // The first child's subtree is searched before the later sibling.
        EXPECT_EQ(SceneReader::getInstance()->getNodeByTag(7)->getName(), "deep");
        EXPECT_EQ(SceneReader::getInstance()->getNodeByTag(1), root);
        EXPECT_EQ(SceneReader::getInstance()->getNodeByTag(99), nullptr);
    }
}

// The same files as above, but here the sprite itself takes the object's place in the tree: it
// carries the object's tag and position, and the object's children hang from it.
TEST_F(SceneReaderTest, RenderNodeModeMakesTheRenderNodeTheObject) {
    for (const char* file : {"scene.json", "scene.csb"}) {
        SCOPED_TRACE(file);
        Node* root = read(file, Attach::RENDER_NODE);
        ASSERT_NE(root, nullptr);
        Node* hero = child(root, "hero");
        ASSERT_NE(hero, nullptr);
        EXPECT_EQ(spriteFile(hero), "ball16.png");
        EXPECT_EQ(hero->getTag(), 5);
        EXPECT_EQ(hero->getPosition(), Vec2(10, 20));
        // The sprite has become the node, so no render component is left on it to find under the
        // record's name.
        EXPECT_EQ(hero->getComponent("heroSprite"), nullptr);
        ASSERT_NE(child(hero, "deep"), nullptr);
        EXPECT_EQ(spriteFile(child(root, "second")), "cross30.png");
        // The mode passed to a read holds for that read only; afterwards the reader is back at
        // EMPTY_NODE. Otherwise a later read could inherit RENDER_NODE.
        EXPECT_EQ(SceneReader::getInstance()->getAttachComponentType(), Attach::EMPTY_NODE);
    }
}

TEST_F(SceneReaderTest, TheSelectorSeesEveryRecordAndItsComponent) {
    std::vector<std::string> seen;
    // A record whose component could not be made arrives as a null component and is noted as
    // "null". The suffix tells whether a data pointer came along: the binary form passes one, the
    // JSON form passes null.
    SceneReader::getInstance()->setTarget([&](Ref* com, void* data) {
        auto* c = dynamic_cast<Component*>(com);
        seen.push_back((c ? c->getName() : std::string("null")) + (data ? " +record" : ""));
    });
    ASSERT_NE(read("scene.json"), nullptr);
    // The unknown class, the record without a class name and the refused
    // ".jpg" sprite are reported too: the last with its failed component.
    const std::vector<std::string> json = {"rootSprite", "stats", "heroSprite", "CCComController", "first",
                                           "later",      "null",  "null",       "CCSprite"};
    EXPECT_EQ(seen, json);
    // The selector stays set for the second read, so the list must be emptied or the JSON entries
    // would precede the compact ones.
    seen.clear();
    ASSERT_NE(read("scene.csb"), nullptr);
    // The empty-path audio record is accepted in binary form.
    const std::vector<std::string> compact = {"rootSprite +record", "heroSprite +record", "first +record",
                                              "later +record",      "CCComAudio +record", "CCBackgroundAudio +record"};
    EXPECT_EQ(seen, compact);
}

TEST_F(SceneReaderTest, FilesThatGiveNoScene) {
    struct Case {
        const char* file;
        const char* logged;
    };
    // A null `logged` means that no message is checked for that file, not that none is written.
    const Case cases[] = {
        {"scene.txt", "read file [studio_scene/scene.txt] error!"},
        {"broken.json", nullptr},
        {"missing.json", nullptr},
        {"garbage.csb", nullptr},
        {"short_root.csb", nullptr},
        {"missing.csb", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Loads a good scene before each bad file, so that tag 5 has a node to find. The null
        // lookup at the end of the loop then shows that the failed read let go of the earlier
        // scene, instead of passing because nothing was ever loaded.
        ASSERT_NE(read("scene.json"), nullptr);
        // Capturing starts after the good read, so only messages from the failing one count.
        test::LogCapture log;
        EXPECT_EQ(read(c.file), nullptr);
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged));
        }
        EXPECT_EQ(SceneReader::getInstance()->getNodeByTag(5), nullptr);
    }
    // The suffix is matched without regard to case.
    EXPECT_NE(read("scene_upper.JSON"), nullptr);
}

TEST_F(SceneReaderTest, TheLastSceneOutlivesItsOwnersUntilTheNextRead) {
    Node* root = read("scene.json");
    ASSERT_NE(root, nullptr);
    // Nothing but the reader holds the scene once the pool lets go of it.
    PoolManager::getInstance()->getCurrentPool()->clear();
    // From here the node is reached through the reader and not through `root`. Had the reader kept
    // only a bare pointer, clearing the pool would have destroyed the scene and this lookup would
    // touch freed memory.
    Node* hero = SceneReader::getInstance()->getNodeByTag(5);
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->getName(), "hero");
}

TEST_F(SceneReaderTest, BackgroundMusicStartsWhileReadingAndEffectsArePreloaded) {
    ASSERT_NE(read("scene.csb"), nullptr);
    // The comparison is exact, in content and order: the music is preloaded first, then played in
    // a loop. The file's CCComAudio record has an empty path and must add no call of its own.
    const std::vector<std::string> want = {"preload music mono16_44100.wav", "play music mono16_44100.wav loop"};
    EXPECT_EQ(audio.calls, want);
}

// ---- components on hand-made records ---------------------------------------

bool serializeJson(Component* com, const char* text) {
    // The document lives only for this call, and the record merely points at it, so a component
    // has to copy whatever it keeps.
    cairn::JsonDocument doc;
    doc.Parse<0>(text);
    studio::SerData data;
    data._rData = &doc;
    return com->serialize(&data);
}

TEST_F(SceneReaderTest, ComponentRecordsInJson) {
    struct Case {
        const char* record;
        bool render;  // else audio
        bool accepted;
        const char* name;
    };
    // Pairs of records differ in one detail to show what decides. The box30.png sprite is accepted
    // with "resourceType":0 and refused without it, and the same holds for audio/empty.wav. The
    // accepted name is the record's "name" ("s") or, where that is absent, its class name
    // ("CCSprite").
    const Case cases[] = {
        {R"({"classname":"CCSprite","fileData":{"path":"ui/box30.jpg","resourceType":0}})", true, false, ""},
        {R"({"classname":"CCSprite","fileData":{"path":"ui/box30.pvr.ccz","resourceType":0}})", true, false, ""},
        {R"({"classname":"CCSprite","name":"s","fileData":{"path":"ui/box30.png","resourceType":0}})", true, true,
         "s"},
        {R"({"classname":"CCSprite","fileData":{"path":"ui/box30.png","resourceType":0}})", true, true, "CCSprite"},
        {R"({"classname":"CCSprite","fileData":{"path":"ui/missing.png","resourceType":0}})", true, false, ""},
        {R"({"classname":"CCSprite","fileData":{"path":"ui/box30.png"}})", true, false, ""},
        {R"({"classname":"CCSprite"})", true, false, ""},
        {R"({"fileData":{"path":"ui/box30.png","resourceType":0}})", true, false, ""},
        {R"({"classname":"CCNothing","fileData":{"path":"ui/box30.png","resourceType":0}})", true, false, ""},
        {R"({"classname":"CCArmature","selectedactionname":"run",
             "fileData":{"path":"armature/hero.ExportJson","resourceType":0}})", true, true, "CCArmature"},
        {R"({"classname":"CCArmature","fileData":{"path":"studio_scene/broken.json","resourceType":0}})", true,
         false, ""},
        {R"({"classname":"CCComAudio","fileData":{"path":"","resourceType":0}})", false, false, ""},
        {R"({"classname":"CCComAudio","fileData":{"path":"audio/empty.wav"}})", false, false, ""},
        {R"({"classname":"CCComAudio","fileData":{"path":"audio/empty.wav","resourceType":0}})", false, true,
         "CCComAudio"},
        {R"({"classname":"CCAudio","fileData":{"path":"audio/empty.wav","resourceType":0}})", false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        // A new component for each record, so that nothing left by one case can affect the next.
        // The casts give both branches the common type that the conditional operator needs.
        Component* com = c.render ? static_cast<Component*>(studio::ComRender::create())
                                  : static_cast<Component*>(studio::ComAudio::create());
        EXPECT_EQ(serializeJson(com, c.record), c.accepted);
        // The name is compared for accepted records only, since a refused component may already
        // carry one: the selector test sees the refused sprite as "CCSprite".
        if (c.accepted) {
            EXPECT_EQ(com->getName(), c.name);
        }
    }
    EXPECT_FALSE(studio::ComRender::create()->serialize(nullptr));
}

TEST_F(SceneReaderTest, AnArmatureRecordPlaysItsSelectedAction) {
    auto* render = studio::ComRender::create();
    ASSERT_TRUE(serializeJson(render, R"({"classname":"CCArmature","selectedactionname":"run",
        "fileData":{"path":"armature/hero.ExportJson","resourceType":0}})"));
    auto* armature = dynamic_cast<studio::Armature*>(render->getNode());
    ASSERT_NE(armature, nullptr);
    // Serializing the record is enough to start the movement named by "selectedactionname"; the
    // test makes no play call.
    EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), "run");
    // Created after the good record, so the message looked for below can come only from the broken
    // file.
    test::LogCapture log;
    EXPECT_FALSE(serializeJson(studio::ComRender::create(), R"({"classname":"CCArmature",
        "fileData":{"path":"studio_scene/broken.json","resourceType":0}})"));
    EXPECT_TRUE(log.contains("read json file["));
}

TEST_F(SceneReaderTest, AttributesPreferWhatWasSetThenTheFileThenTheDefault) {
    auto* attr = studio::ComAttribute::create();
    ASSERT_TRUE(serializeJson(
        attr, R"({"classname":"CCComAttribute","fileData":{"path":"studio_scene/attributes.json","resourceType":0}})"));
    EXPECT_EQ(attr->getInt("hp"), 12);
    EXPECT_FLOAT_EQ(attr->getFloat("speed"), 2.5f);
    EXPECT_TRUE(attr->getBool("alive"));
    EXPECT_EQ(attr->getString("title"), "knight");
    // A file member of another kind gives the default.
    EXPECT_EQ(attr->getString("hp", "none"), "none");
    // "hp" is the number 12 in the file, and it is not turned into true: file members are not
    // converted between numbers and booleans.
    EXPECT_FALSE(attr->getBool("hp"));
    EXPECT_EQ(attr->getInt("absent", 9), 9);
    attr->setInt("count", 3);
    // Unlike a file member, a value that was set is converted to the kind asked for, so 3 reads as
    // "3".
    EXPECT_EQ(attr->getString("count"), "3");
    attr->setString("count", "many");
    EXPECT_EQ(attr->getString("count"), "many");
    // Covers the file's 12. The false then reads as 0, neither the file's value nor the default 7,
    // so a set value wins even when it is of another kind.
    attr->setBool("hp", false);
    EXPECT_EQ(attr->getInt("hp", 7), 0);
    // Numbers beyond an int are held at its ends.
    test::TempDir dir;
    const std::string numbers = dir.path() + "numbers.json";
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // parse opens the file.
    std::ofstream(numbers) << R"({"big":1e300,"low":-1e300,"wide":4294967295,"part":-2.75})";
    auto* file = studio::ComAttribute::create();
    ASSERT_TRUE(file->parse(numbers));
    EXPECT_EQ(file->getInt("big"), 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so the smallest int cannot
    // be written as one negated int literal.
    EXPECT_EQ(file->getInt("low"), -2147483647 - 1);
    // 4294967295 is 2^32 - 1; wrapping it into 32 bits would give -1, while holding it gives the
    // largest int.
    EXPECT_EQ(file->getInt("wide"), 2147483647);
    // The fraction is dropped toward zero: -2.75 gives -2, where rounding down would give -3.
    EXPECT_EQ(file->getInt("part"), -2);
    // The same file loads at the top of this test; only the absent "resourceType" makes this
    // record fail.
    EXPECT_FALSE(serializeJson(studio::ComAttribute::create(),
                               R"({"classname":"CCComAttribute","fileData":{"path":"studio_scene/attributes.json"}})"));
    EXPECT_FALSE(serializeJson(
        studio::ComAttribute::create(),
        R"({"classname":"CCComAttribute","fileData":{"path":"studio_scene/broken.json","resourceType":0}})"));
}

TEST_F(SceneReaderTest, ComponentClassNamesMapToFactoryClasses) {
    const std::pair<const char*, const char*> table[] = {
        {"CCSprite", "ComRender"},        {"CCTMXTiledMap", "ComRender"}, {"CCParticleSystemQuad", "ComRender"},
        {"CCArmature", "ComRender"},      {"GUIComponent", "ComRender"},  {"CCComAudio", "ComAudio"},
        {"CCBackgroundAudio", "ComAudio"}, {"CCComController", "ComController"},
        {"CCComAttribute", "ComAttribute"}, {"CCScene", "Scene"},        {"ccsprite", ""},
    };
    // Names are matched exactly, and an unknown one gives an empty string, as the lower-case
    // "ccsprite" shows.
    for (const auto& row : table) EXPECT_EQ(SceneReader::getComponentClassName(row.first), row.second) << row.first;
    EXPECT_NE(dynamic_cast<studio::ComController*>(SceneReader::getInstance()->createComponent("CCComController")),
              nullptr);
    // Having a mapped class is not enough: "CCScene" maps to "Scene", yet no component comes of it
    // and the result is null.
    EXPECT_EQ(SceneReader::getInstance()->createComponent("CCScene"), nullptr);
}

}  // namespace
