// Sprites, particle systems and tile maps from editor documents: frames
// over files, what a missing resource leaves, tints, the map's GID check
// with its placeholder, and the map's own size.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SceneFixtureSupport.h"
#include "StudioTestSupport.h"
#include "director/Director.h"
#include "editor-support/studio/readers/GameMapReader.h"
#include "particles/ParticleSystemQuad.h"
#include "image/Image.h"
#include "renderer/TextureCache.h"
#include "scene2d/Sprite.h"
#include "scene2d/SpriteFrameCache.h"
#include "text/Label.h"
#include "tilemaps/TMXMapInfo.h"
#include "tilemaps/TMXTiledMap.h"

using namespace cairn;
using namespace cairn::studiotest;

namespace {

// Googletest makes a new fixture object for each test, so the loader registry is reset and the
// scene search path is set up again every time, and no test depends on what an earlier one
// registered.
class NodeKindReadersTest : public ::testing::Test {
protected:
    void SetUp() override { resetLoaderRegistry(); }
    // A null root is recorded here as a non-fatal failure with the document's name, and null is
    // still returned. Callers therefore need their own ASSERT before they touch the root.
    Node* load(const std::string& csd) {
        Node* root = CSLoader::getInstance()->createNodeWithFlatBuffersForSimulator(csd);
        EXPECT_NE(root, nullptr) << csd;
        return root;
    }
    // As a member it is built before SetUp runs and destroyed after the test body, so the fixture
    // files can be found for the whole test and the old paths come back even when an ASSERT leaves
    // early.
    SceneFixtures fixtures;
};

// The colour of the sheet image at the centre of a sprite's texture rect.
std::string sheetColourUnder(const Sprite* sprite) {
    Image image;
    // Failures come back as text rather than as a colour, so the caller's EXPECT_EQ prints the
    // reason beside the colour it wanted.
    if (!image.initWithImageFile(SceneFixtures::file("quad.png"))) return "no image";
    const Rect& r = sprite->getTextureRect();
    // The centre is sampled, not a corner, so the answer does not hang on a pixel at the border
    // between two quadrants.
    const int x = static_cast<int>(r.origin.x + r.size.width / 2);
    const int y = static_cast<int>(r.origin.y + r.size.height / 2);
    if (x < 0 || y < 0 || x >= image.getWidth() || y >= image.getHeight()) return "outside";
    // The offset assumes four bytes a pixel and rows without padding: in an image 4 wide, x 1 and
    // y 2 give (2 * 4 + 1) * 4 = 36.
    const unsigned char* p = image.getData() + (static_cast<size_t>(y) * image.getWidth() + x) * 4;
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}

TEST_F(NodeKindReadersTest, SpritesTakeTheirFileOrFrameAndKeepTheRestWhenOneIsMissing) {
    Node* root = load("sprites.csd");
    ASSERT_NE(root, nullptr);
    auto* fromFile = dynamic_cast<Sprite*>(root->getChildByName("fromFile"));
    auto* fromSheet = dynamic_cast<Sprite*>(root->getChildByName("fromSheet"));
    auto* missing = dynamic_cast<Sprite*>(root->getChildByName("missing"));
    auto* marked = dynamic_cast<Sprite*>(root->getChildByName("marked"));
    // All four casts are checked in one fatal step, because every later line dereferences one of
    // these pointers.
    ASSERT_TRUE(fromFile && fromSheet && missing && marked);

    TextureCache* textures = Director::getInstance()->getTextureCache();
    // The pointers are compared, so the sprite must show the very texture the cache holds under
    // the full path, not an equal copy.
    EXPECT_EQ(fromFile->getTexture(), textures->getTextureForKey(SceneFixtures::file("solid.png")));
    EXPECT_EQ(fromFile->getPosition(), Vec2(10, 20));
    EXPECT_EQ(fromFile->getBlendFunc(), (BlendFunc{770, 771}));

    // The frame of the loaded sheet: the green quadrant.
    EXPECT_EQ(sheetColourUnder(fromSheet), "0,255,0");
    // White at half alpha: the opacity only.
    EXPECT_EQ(fromSheet->getOpacity(), 128);
    // The colour stays pure white, which shows that the alpha was not multiplied into it.
    EXPECT_EQ(fromSheet->getColor(), Color3B(255, 255, 255));

    // No file: the blank texture of an empty sprite, every other option.
    Sprite* blank = Sprite::create();
    // Comparing with a newly created empty sprite keeps the test free of any assumption about what
    // the blank texture is.
    EXPECT_EQ(missing->getTexture(), blank->getTexture());
    EXPECT_EQ(missing->getPosition(), Vec2(3, 4));
    EXPECT_EQ(missing->getColor(), Color3B(255, 0, 255));
    EXPECT_EQ(missing->getOpacity(), 255);
    EXPECT_TRUE(missing->isFlippedX());
    // Checked next to the X flip, so that one flag set for both axes would be noticed.
    EXPECT_FALSE(missing->isFlippedY());

    // In simulator mode a marked frame is a file name, and none exists.
    EXPECT_EQ(marked->getTexture(), blank->getTexture());
    // The blend function still comes from the document, so a frame that is not found does not end
    // the reading of the other options.
    EXPECT_EQ(marked->getBlendFunc(), (BlendFunc{1, 771}));
}

TEST_F(NodeKindReadersTest, ParticlesWithoutTheirFileAreAPlainNodeAndMapsKeepTheirOwnSize) {
    Node* root = load("effects.csd");
    ASSERT_NE(root, nullptr);
    auto* fire = dynamic_cast<ParticleSystemQuad*>(root->getChildByName("fire"));
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->getBlendFunc(), (BlendFunc{1, 771}));
    EXPECT_EQ(fire->getPositionType(), ParticleSystem::PositionType::GROUPED);
    EXPECT_EQ(fire->getPosition(), Vec2(5, 6));

    Node* noFire = root->getChildByName("nofire");
    ASSERT_NE(noFire, nullptr);
    // The node exists under its name and at its position, but is no particle system: only the
    // effect is lost with its file.
    EXPECT_EQ(dynamic_cast<ParticleSystem*>(noFire), nullptr);
    EXPECT_EQ(noFire->getPosition(), Vec2(7, 0));

    auto* map = dynamic_cast<TMXTiledMap*>(root->getChildByName("map"));
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->getContentSize().equals(Size(16, 16)));
}

// A map entry with only a file and a name, as the converter writes it.
Node* gameMapFrom(const std::string& tmx) {
    flatbuffers::FlatBufferBuilder b;
    // FlatBuffers does not allow a table to be started inside another, so both inner tables are
    // finished before the outer one is begun.
    auto nodeOptions = CreateCSBNodeOptionsTableDirect(b, "map");
    auto file = CreateCSBResourceDataDirect(b, tmx.c_str(), "", 0);
    b.Finish(CreateCSBGameMapOptionsTable(b, nodeOptions, file));
    // The node is made while the builder is alive, since the options point into the builder's
    // memory, which goes when this function returns.
    return studio::GameMapReader::getInstance()->createNodeFromOptions(
        flatbuffers::GetRoot<flatbuffers::Table>(b.GetBufferPointer()));
}

TEST_F(NodeKindReadersTest, MapsFailingTheGidCheckShowALabelNamingTheFirstBadLayer) {
    // Each row has one of three outcomes: a real map, a plain node holding a label, or a plain
    // node with no children.
    const struct {
        const char* file;
        bool map;
        const char* label;  // the placeholder's text, or null for none
    } cases[] = {
        {"valid.tmx", true, nullptr},
        {"flipped.tmx", true, nullptr},
        {"invisible.tmx", true, nullptr},
        {"zero.tmx", false, "Some error of gid are in TMX Layer 'holes'"},
        {"broken.tmx", false, nullptr},
        {"absent.tmx", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Node* node = gameMapFrom(c.file);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(dynamic_cast<TMXTiledMap*>(node) != nullptr, c.map);
        // The name is checked on every row, so the placeholder must get the common options just as
        // a map does.
        EXPECT_EQ(node->getName(), "map");
        if (c.map) continue;
        if (!c.label) {
            // These files give no layer to name, so the node stays empty instead of showing a
            // text.
            EXPECT_EQ(node->getChildrenCount(), 0u);
            continue;
        }
        ASSERT_EQ(node->getChildrenCount(), 1u);
        auto* label = dynamic_cast<Label*>(node->getChildren().at(0));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), c.label);
    }
}

TEST_F(NodeKindReadersTest, TheGidCheckNeverReadsPastTheParsedTiles) {
    TMXMapInfo* info = TMXMapInfo::create(SceneFixtures::file("valid.tmx"));
    ASSERT_NE(info, nullptr);
    TMXLayerInfo* layer = info->getLayers().at(0);
    // A size far beyond the cells the parser made: only those are read.
    layer->_layerSize = Size(1e9f, 1e9f);
    std::string bad;
    EXPECT_TRUE(studio::GameMapReader::checkLayers(*info, &bad));
    // NaN and a negative height describe no usable grid, and converting NaN to an integer is
    // undefined in C++. The check has to fail here and name the layer.
    layer->_layerSize = Size(NAN, -3);
    EXPECT_FALSE(studio::GameMapReader::checkLayers(*info, &bad));
    EXPECT_EQ(bad, "ground");
    // The size is made plain again below, so the failure comes from the missing tilesets and not
    // from the size left by the step before.
    info->getTilesets().clear();
    layer->_layerSize = Size(4, 4);
    EXPECT_FALSE(studio::GameMapReader::checkLayers(*info, &bad));
    info->getLayers().clear();
    EXPECT_FALSE(studio::GameMapReader::checkLayers(*info, &bad));
    // The string last compared equal to "ground", so an empty one shows that a name from an
    // earlier call is not left behind when there is no layer to blame.
    EXPECT_EQ(bad, "");
}

}  // namespace

namespace {

// The demo's studio row: its editor document and its binary file give the
// same sprites, each showing its sheet frame.
TEST(DemoStudioRowTest, TheDocumentAndTheBinaryFileGiveTheSameRow) {
    resetLoaderRegistry();
    const std::string res = std::string(CAIRN_SOURCE_DIR) + "/examples/demo/res/";
    FileUtils* files = FileUtils::getInstance();
    // A copy by value, so adding the demo's folder does not change what is restored later.
    const std::vector<std::string> saved = files->getSearchPaths();
    files->addSearchPath(res, true);
    Node* fromCsb = CSLoader::createNode("studio_row.csb");
    Node* fromCsd = CSLoader::getInstance()->createNodeWithFlatBuffersForSimulator("studio_row.csd");
    // Restored before the first ASSERT, because a fatal failure returns at once and would leave
    // the demo's folder on the path for later tests.
    files->setSearchPaths(saved);
    ASSERT_TRUE(fromCsb && fromCsd);
    ASSERT_EQ(fromCsb->getChildrenCount(), 4u);
    ASSERT_EQ(fromCsd->getChildrenCount(), 4u);
    // Children are paired by index, so both loaders must also keep the same order.
    for (int i = 0; i < 4; ++i) {
        auto* a = dynamic_cast<Sprite*>(fromCsb->getChildren().at(i));
        auto* b = dynamic_cast<Sprite*>(fromCsd->getChildren().at(i));
        ASSERT_TRUE(a && b);
        SCOPED_TRACE(a->getName());
        EXPECT_EQ(a->getName(), b->getName());
        EXPECT_EQ(a->getPosition(), b->getPosition());
        // The frame's name is built from the sprite's own name, so the row relies on each sprite
        // being named after its frame without the extension.
        SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(a->getName() + ".png");
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(a->getTextureRect().equals(frame->getRect()));
        EXPECT_TRUE(b->getTextureRect().equals(frame->getRect()));
    }
}

}  // namespace
