// A document drawn on a real 64 x 64 surface: a colour layer, a sprite, a
// bitmap label and a button, checked where their placement puts them and
// against a reviewed golden.
#include "LayerTestSupport.h"
#include "TestSupport.h"
#include "editor-support/scenebuilder/CCBReader.h"
#include "editor-support/scenebuilder/NodeLoader.h"
#include "files/FileUtils.h"

namespace cairn {
namespace picturetest_cpp {

class BuilderPictureTest : public layertest::PixelSceneTest {
protected:
    void SetUp() override {
        layertest::PixelSceneTest::SetUp();
        saved = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->addSearchPath(test::fixturePath("builder") + "/", true);
    }
    void TearDown() override {
        FileUtils::getInstance()->setSearchPaths(saved);
        layertest::PixelSceneTest::TearDown();
    }
    std::vector<std::string> saved;
};

TEST_F(BuilderPictureTest, LayerSpriteLabelAndButton) {
    auto* reader = new scenebuilder::CCBReader(scenebuilder::NodeLoaderLibrary::getInstance());
    reader->autorelease();
    Node* root = reader->load("picture", nullptr, Size(64, 64));
    ASSERT_NE(root, nullptr);
    const test::Pixels p = render(root);
    const Color4B blue(0, 0, 255, 255), red(255, 0, 0, 255), green(0, 255, 0, 255);
    EXPECT_TRUE(near(p, 2, 2, blue));
    EXPECT_TRUE(near(p, 12, 12, red));
    EXPECT_TRUE(near(p, 32, 44, green));
    EXPECT_TRUE(test::matchesGolden("builder_picture", p));
}

}  // namespace picturetest_cpp
}  // namespace cairn
