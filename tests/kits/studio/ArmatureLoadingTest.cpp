// Loading armature files into the data manager: once per path, unloading
// exactly what a file brought, and background loads finishing one file per
// frame with their progress.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "editor-support/studio/armature/DataReaderHelper.h"
#include "TextureTestSupport.h"
#include "scene2d/SpriteFrameCache.h"

using namespace studio;

namespace {

class ArmatureProgressTarget : public cairn::Ref {
public:
    void progress(float p) { values.push_back(p); }
    std::vector<float> values;
};

class ArmatureLoadingTest : public cairn::texturetest::TextureGLTest {
protected:
    void SetUp() override {
        TextureGLTest::SetUp();
        manager = ArmatureDataManager::getInstance();
        for (const char* name :
             {"hero.ExportJson", "hero.xml", "hero.csb", "sheet.plist", "sheet.png", "fx.plist", "fx.png"})
            ASSERT_TRUE(
                dir.write(name, cairn::test::readFile(cairn::test::fixturePath(std::string("armature/") + name))));
    }
    void TearDown() override {
        ArmatureDataManager::destroyInstance();
        cairn::SpriteFrameCache::destroyInstance();
        TextureGLTest::TearDown();
    }
    // Lets the loader thread parse what was queued; the files are tiny.
    static void letLoaderRun() { std::this_thread::sleep_for(std::chrono::milliseconds(300)); }

    static std::string jsonNaming(const char* armature) {
        return std::string(R"({"armature_data": [{"name": ")") + armature + R"("}]})";
    }

    cairn::test::TempDir dir;
    ArmatureDataManager* manager = nullptr;
};

}  // namespace

TEST_F(ArmatureLoadingTest, APathLoadsOnceUntilItsFileInfoIsRemoved) {
    const std::string path = dir.file("hero.ExportJson");
    manager->addArmatureFileInfo(path);
    ASSERT_NE(manager->getArmatureData("hero"), nullptr);
    ASSERT_NE(manager->getAnimationData("hero"), nullptr);
    ASSERT_NE(manager->getTextureData("arm"), nullptr);
    auto* cache = cairn::SpriteFrameCache::getInstance();
    EXPECT_NE(cache->getSpriteFrameByName("arm.png"), nullptr);
    // The sheet is loaded; the particle definition named like one is not.
    const ArmatureDataManager::ConfigFileContents* contents = manager->getConfigFileContents(path);
    ASSERT_NE(contents, nullptr);
    EXPECT_EQ(contents->plistFiles, std::vector<std::string>{dir.file("sheet.plist")});
    EXPECT_EQ(contents->armatures, std::vector<std::string>{"hero"});

    // A second load of the same path does not read the file again.
    ASSERT_TRUE(dir.write("hero.ExportJson", jsonNaming("other")));
    manager->addArmatureFileInfo(path);
    EXPECT_EQ(manager->getArmatureData("other"), nullptr);

    manager->removeArmatureFileInfo(path);
    EXPECT_EQ(manager->getArmatureData("hero"), nullptr);
    EXPECT_EQ(manager->getAnimationData("hero"), nullptr);
    EXPECT_EQ(manager->getTextureData("arm"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("arm.png"), nullptr);
    EXPECT_EQ(manager->getConfigFileContents(path), nullptr);

    manager->addArmatureFileInfo(path);
    EXPECT_NE(manager->getArmatureData("other"), nullptr);

    // A path never added: nothing visible, and it stays loadable.
    manager->removeArmatureFileInfo(dir.file("never.json"));
    EXPECT_NE(manager->getArmatureData("other"), nullptr);
}

TEST_F(ArmatureLoadingTest, SheetGivenWithTheFileReplacesTheOnesItNames) {
    const std::string path = dir.file("hero.csb");
    manager->addArmatureFileInfo(dir.file("sheet.png"), dir.file("sheet.plist"), path);
    EXPECT_NE(manager->getArmatureData("hero"), nullptr);
    EXPECT_FALSE(manager->isAutoLoadSpriteFile());
    EXPECT_EQ(manager->getConfigFileContents(path)->plistFiles, std::vector<std::string>{dir.file("sheet.plist")});
    EXPECT_NE(cairn::SpriteFrameCache::getInstance()->getSpriteFrameByName("body.png"), nullptr);
}

TEST_F(ArmatureLoadingTest, SuffixesChooseTheReaderWithoutRegardToCase) {
    ASSERT_TRUE(dir.write("upper.JSON", jsonNaming("upper")));
    ASSERT_TRUE(dir.write("mixed.ExPortJSON", jsonNaming("mixed")));
    ASSERT_TRUE(dir.write("data.txt", jsonNaming("text")));
    ASSERT_TRUE(dir.write("bad.json", "{\"armature_data\": [{\"name\": \"half\""));
    manager->addArmatureFileInfo(dir.file("upper.JSON"));
    manager->addArmatureFileInfo(dir.file("mixed.ExPortJSON"));
    manager->addArmatureFileInfo(dir.file("data.txt"));
    manager->addArmatureFileInfo(dir.file("bad.json"));
    EXPECT_NE(manager->getArmatureData("upper"), nullptr);
    EXPECT_NE(manager->getArmatureData("mixed"), nullptr);
    EXPECT_EQ(manager->getArmatureData("text"), nullptr);
    EXPECT_EQ(manager->getArmatureData("half"), nullptr);
    EXPECT_EQ(manager->getArmatureDatas().size(), 2);
    EXPECT_TRUE(manager->getConfigFileContents(dir.file("bad.json"))->armatures.empty());
}

TEST_F(ArmatureLoadingTest, AsyncLoadsCompleteOneFilePerFrameWithProgress) {
    auto* target = new ArmatureProgressTarget();
    const auto selector = CC_SCHEDULE_SELECTOR(ArmatureProgressTarget::progress);
    ASSERT_TRUE(dir.write("b.json", jsonNaming("b")));
    ASSERT_TRUE(dir.write("c.json", jsonNaming("c")));
    manager->addArmatureFileInfoAsync(dir.file("hero.xml"), target, selector);
    manager->addArmatureFileInfoAsync(dir.file("b.json"), target, selector);
    manager->addArmatureFileInfoAsync(dir.file("c.json"), target, selector);
    EXPECT_EQ(target->getReferenceCount(), 4u);  // held while queued
    // Nothing reaches the manager before the main thread completes it.
    frame();  // a new timer's first tick only starts its clock
    letLoaderRun();
    EXPECT_EQ(manager->getArmatureData("hero"), nullptr);

    frame();
    ASSERT_EQ(target->values.size(), 1u);
    EXPECT_FLOAT_EQ(target->values[0], 1.0f / 3);
    // The records are in the manager before the target hears of them.
    EXPECT_NE(manager->getArmatureData("hero"), nullptr);
    EXPECT_NE(manager->getAnimationData("hero"), nullptr);
    EXPECT_NE(manager->getTextureData("arm"), nullptr);

    // Already loaded while two are pending: the current progress at once.
    manager->addArmatureFileInfoAsync(dir.file("hero.xml"), target, selector);
    ASSERT_EQ(target->values.size(), 2u);
    EXPECT_FLOAT_EQ(target->values[1], 1.0f / 3);

    frame();
    frame();
    ASSERT_EQ(target->values.size(), 4u);
    EXPECT_FLOAT_EQ(target->values[2], 2.0f / 3);
    EXPECT_FLOAT_EQ(target->values[3], 1.0f);
    EXPECT_NE(manager->getArmatureData("c"), nullptr);
    frame();
    EXPECT_EQ(target->values.size(), 4u);
    EXPECT_EQ(target->getReferenceCount(), 1u);

    // A new busy period starts its fractions afresh.
    ASSERT_TRUE(dir.write("d.json", jsonNaming("d")));
    manager->addArmatureFileInfoAsync(dir.file("d.json"), target, selector);
    frame();
    letLoaderRun();
    frame();
    ASSERT_EQ(target->values.size(), 5u);
    EXPECT_FLOAT_EQ(target->values[4], 1.0f);
    target->release();
}

TEST_F(ArmatureLoadingTest, AsyncLoadQueuesTheSheetsTheFileNames) {
    const std::string path = dir.file("hero.ExportJson");
    manager->addArmatureFileInfoAsync(path, nullptr, nullptr);
    frame();
    letLoaderRun();
    frame();
    EXPECT_NE(manager->getArmatureData("hero"), nullptr);
    // The background path takes every named sheet, the particle file too.
    EXPECT_EQ(manager->getConfigFileContents(path)->plistFiles,
              (std::vector<std::string>{dir.file("sheet.plist"), dir.file("fx.plist")}));
    EXPECT_NE(cairn::SpriteFrameCache::getInstance()->getSpriteFrameByName("arm.png"), nullptr);
}

TEST_F(ArmatureLoadingTest, DestroyingWithAsyncLoadsPendingJoinsTheLoader) {
    auto* target = new ArmatureProgressTarget();
    ASSERT_TRUE(dir.write("e.json", jsonNaming("e")));
    manager->addArmatureFileInfoAsync(dir.file("e.json"), target,
                                      CC_SCHEDULE_SELECTOR(ArmatureProgressTarget::progress));
    ArmatureDataManager::destroyInstance();
    EXPECT_TRUE(target->values.empty());
    EXPECT_EQ(target->getReferenceCount(), 1u);
    target->release();
    manager = ArmatureDataManager::getInstance();
    frame();  // the completion is no longer scheduled
}
