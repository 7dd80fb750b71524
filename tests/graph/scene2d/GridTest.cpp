// Grids: mesh layout of shared-vertex and tiled grids, flipped texture
// coordinates, reuse, an untouched grid whose capture and blit reproduce
// the scene it grabbed, and the pictures of grids on a window that is not a
// power of two.
#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <vector>

#include "LayerTestSupport.h"
#include "actions/ActionGrid3D.h"
#include "renderer/Texture2D.h"
#include "scene2d/GridBase.h"
#include "scene2d/Layer.h"
#include "scene2d/NodeGrid.h"

using namespace cairn;
using namespace cairn::layertest;

namespace {

// A window that is not a power of two, so the capture texture is larger
// than what it holds.
class GridTest : public PixelSceneTest {
protected:
    int surfaceWidth() const override { return 48; }
    int surfaceHeight() const override { return 40; }

    // Red left half, blue top-right quarter, on black.
    static Node* pattern() {
        Node* root = Node::create();
        root->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 24, 40));
        LayerColor* blue = LayerColor::create(Color4B(0, 0, 255, 255), 24, 20);
        blue->setPosition(24, 20);
        root->addChild(blue);
        return root;
    }
};

TEST_F(GridTest, SharedVertexMeshLayout) {
    Grid3D* grid = Grid3D::create(Size(10, 10));
    ASSERT_NE(grid, nullptr);
    Texture2D* texture = grid->getTexture();
    EXPECT_EQ(texture->getPixelsWide(), 64);
    EXPECT_EQ(texture->getPixelsHigh(), 64);
    // The window's picture sits in the lower left of the texture; the
    // texture's content size says where it ends, and the mesh covers that.
    EXPECT_TRUE(texture->getContentSizeInPixels().equals(Size(48, 40)));
    EXPECT_TRUE(grid->getGridRect().equals(Rect(0, 0, 48, 40)));
    EXPECT_FALSE(grid->isActive());
    const GLushort* indices = grid->getIndices();
    const GLushort cell0[6] = {0, 11, 1, 11, 12, 1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(indices[i], cell0[i]) << i;
    // Point (10, 10) is the top-right corner; point (1, 1) is the twelfth.
    EXPECT_EQ(grid->getOriginalVertex(Vec2(10, 10)), Vec3(48, 40, 0));
    EXPECT_EQ(grid->getOriginalVertex(Vec2(1, 1)), Vec3(4.8f, 4, 0));
    const GLfloat* tex = grid->getTexCoordinates();
    EXPECT_FLOAT_EQ(tex[12 * 2], 4.8f / 64);
    EXPECT_FLOAT_EQ(tex[120 * 2], 48.0f / 64);
    EXPECT_FLOAT_EQ(tex[120 * 2 + 1], 40.0f / 64);

    // Flipped: v runs from the content height down.
    grid->setVertex(Vec2(1, 1), Vec3(0, 0, 5));
    grid->setTextureFlipped(true);
    tex = grid->getTexCoordinates();
    EXPECT_FLOAT_EQ(tex[1], 40.0f / 64);
    EXPECT_FLOAT_EQ(tex[12 * 2 + 1], 36.0f / 64);
    EXPECT_FLOAT_EQ(tex[120 * 2 + 1], 0.0f);
    EXPECT_EQ(grid->getVertex(Vec2(1, 1)), grid->getOriginalVertex(Vec2(1, 1))) << "rebuilt at the flip";

    // Reuse copies the current vertices into the base ones and counts down.
    grid->setVertex(Vec2(2, 3), Vec3(1, 2, 3));
    grid->setReuseGrid(2);
    grid->reuse();
    EXPECT_EQ(grid->getReuseGrid(), 1);
    EXPECT_EQ(grid->getOriginalVertex(Vec2(2, 3)), Vec3(1, 2, 3));
}

// A scale factor of any size is a script's to set: the window it makes is
// beyond every texture, and no grid is made for it.
TEST_F(GridTest, NoGridForAWindowBeyondEveryTexture) {
    Director* director = Director::getInstance();
    const float scale = director->getContentScaleFactor();
    for (float huge : {1e18f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        director->setContentScaleFactor(huge);
        EXPECT_EQ(Grid3D::create(Size(4, 3)), nullptr) << huge;
        EXPECT_EQ(TiledGrid3D::create(Size(4, 3)), nullptr) << huge;
    }
    director->setContentScaleFactor(scale);
    EXPECT_NE(Grid3D::create(Size(4, 3)), nullptr);
}

TEST_F(GridTest, TiledMeshLayout) {
    TiledGrid3D* grid = TiledGrid3D::create(Size(2, 2), Rect(0, 0, 20, 10));
    ASSERT_NE(grid, nullptr);
    const GLushort* indices = grid->getIndices();
    const GLushort tile2[6] = {8, 9, 10, 9, 10, 11};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(indices[12 + i], tile2[i]) << i;
    const Quad3 tile = grid->getOriginalTile(Vec2(1, 0));
    EXPECT_EQ(tile.bl, Vec3(10, 0, 0));
    EXPECT_EQ(tile.tr, Vec3(20, 5, 0));
    Quad3 moved = tile;
    moved.tr = Vec3(30, 30, 0);
    grid->setTile(Vec2(1, 0), moved);
    EXPECT_EQ(grid->getTile(Vec2(1, 0)).tr, Vec3(30, 30, 0));
    EXPECT_EQ(grid->getOriginalTile(Vec2(1, 0)).tr, Vec3(20, 5, 0));

    test::LogCapture logs;
    TiledGrid3D* huge = TiledGrid3D::create(Size(200, 200));
    ASSERT_NE(huge, nullptr);
    EXPECT_EQ(huge->getVertices(), nullptr) << "more tiles than 16-bit indices reach build no mesh";
}

TEST_F(GridTest, UntouchedGridReproducesTheScene) {
    const test::Pixels plain = render(pattern());
    EXPECT_TRUE(near(plain, 5, 5, Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(near(plain, 40, 30, Color4B(0, 0, 255, 255)));

    for (int tiled = 0; tiled < 2; ++tiled) {
        SCOPED_TRACE(tiled ? "tiled" : "shared vertices");
        NodeGrid* node = NodeGrid::create();
        node->addChild(pattern());
        GridBase* grid = tiled ? static_cast<GridBase*>(TiledGrid3D::create(Size(4, 3)))
                               : static_cast<GridBase*>(Grid3D::create(Size(4, 3)));
        ASSERT_NE(grid, nullptr);
        node->setGrid(grid);
        grid->setActive(true);
        const test::Pixels through = render(node);
        int differing = 0;
        for (size_t i = 0; i < plain.rgba.size(); ++i)
            if (std::abs(static_cast<int>(plain.rgba[i]) - static_cast<int>(through.rgba[i])) > 3) ++differing;
        EXPECT_EQ(differing, 0);

        // Inactive: drawn straight, as if there were no grid.
        grid->setActive(false);
        const test::Pixels straight = frame();
        EXPECT_TRUE(near(straight, 40, 30, Color4B(0, 0, 255, 255)));
    }
}

TEST_F(GridTest, MovedVerticesMoveThePicture) {
    NodeGrid* node = NodeGrid::create();
    node->addChild(pattern());
    Grid3D* grid = Grid3D::create(Size(1, 1));
    node->setGrid(grid);
    grid->setActive(true);
    // Pull the right edge of the 48-point mesh to x = 24: the picture is
    // squeezed to half its width, red on [0, 12), blue above y = 20 on
    // [12, 24), and nothing right of 24.
    grid->setVertex(Vec2(1, 0), Vec3(24, 0, 0));
    grid->setVertex(Vec2(1, 1), Vec3(24, 40, 0));
    const test::Pixels p = render(node);
    EXPECT_TRUE(near(p, 5, 5, Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(near(p, 18, 30, Color4B(0, 0, 255, 255)));
    EXPECT_TRUE(near(p, 18, 5, Color4B(0, 0, 0, 255)));
    EXPECT_TRUE(near(p, 40, 30, Color4B(0, 0, 0, 255)));
}

// A phone's window, 640x1136 pixels: its capture texture is 1024x2048, and
// a grid with the zero rectangle covers the window, not the texture. The
// scene is red on the left half and blue on the top-right quarter; what the
// texture holds beyond the window is empty, so a grid that covered the
// texture would show black where the window's picture belongs.
class TallWindowGridTest : public PixelSceneTest {
protected:
    int surfaceWidth() const override { return 640; }
    int surfaceHeight() const override { return 1136; }

    static Node* pattern() {
        Node* root = Node::create();
        root->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 320, 1136));
        LayerColor* blue = LayerColor::create(Color4B(0, 0, 255, 255), 320, 568);
        blue->setPosition(320, 568);
        root->addChild(blue);
        return root;
    }
    struct Probe {
        int x, y;
        Color4B want;
    };
    static void expectProbes(const test::Pixels& p, std::initializer_list<Probe> probes) {
        for (const Probe& probe : probes) EXPECT_TRUE(near(p, probe.x, probe.y, probe.want));
    }
    const Color4B red{255, 0, 0, 255}, blue{0, 0, 255, 255}, black{0, 0, 0, 255};
};

TEST_F(TallWindowGridTest, TheZeroRectangleCoversTheWindow) {
    for (int tiled = 0; tiled < 2; ++tiled) {
        SCOPED_TRACE(tiled ? "tiled" : "shared vertices");
        GridBase* grid = tiled ? static_cast<GridBase*>(TiledGrid3D::create(Size(1, 1)))
                               : static_cast<GridBase*>(Grid3D::create(Size(1, 1)));
        ASSERT_NE(grid, nullptr);
        Texture2D* texture = grid->getTexture();
        EXPECT_EQ(texture->getPixelsWide(), 1024);
        EXPECT_EQ(texture->getPixelsHigh(), 2048);
        EXPECT_TRUE(texture->getContentSize().equals(Size(640, 1136)));
        EXPECT_TRUE(grid->getGridRect().equals(Rect(0, 0, 640, 1136)));
        EXPECT_EQ(grid->getStep(), Vec2(640, 1136));
    }
    // A texture handed in keeps its own content size, which is its pixel
    // size: an upload does not take the size it is told.
    Texture2D* own = Grid3D::create(Size(1, 1))->getTexture();
    Grid3D* given = Grid3D::create(Size(1, 1), own, false);
    ASSERT_NE(given, nullptr);
    EXPECT_TRUE(given->getGridRect().equals(Rect(0, 0, 640, 1136)));
    auto* plain = new Texture2D();
    const std::vector<unsigned char> bytes(16 * 8 * 4, 0);
    ASSERT_TRUE(plain->initWithData(bytes.data(), static_cast<ssize_t>(bytes.size()), Texture2D::PixelFormat::RGBA8888,
                                    16, 8, Size(10, 5)));
    EXPECT_TRUE(plain->getContentSizeInPixels().equals(Size(16, 8)));
    Grid3D* onPlain = Grid3D::create(Size(1, 1), plain, false);
    plain->release();
    ASSERT_NE(onPlain, nullptr);
    EXPECT_TRUE(onPlain->getGridRect().equals(Rect(0, 0, 16, 8)));
}

// Flipped, the picture is upside down: red stays on the left, blue moves
// to the bottom right, the top right is black. Both grid kinds.
TEST_F(TallWindowGridTest, AFlippedGridShowsTheWindowUpsideDown) {
    for (int tiled = 0; tiled < 2; ++tiled) {
        SCOPED_TRACE(tiled ? "tiled" : "shared vertices");
        NodeGrid* node = NodeGrid::create();
        node->addChild(pattern());
        GridBase* grid = tiled ? static_cast<GridBase*>(TiledGrid3D::create(Size(4, 4)))
                               : static_cast<GridBase*>(Grid3D::create(Size(4, 4)));
        ASSERT_NE(grid, nullptr);
        grid->setTextureFlipped(true);
        node->setGrid(grid);
        grid->setActive(true);
        const test::Pixels p = render(node);
        expectProbes(p, {{100, 100, red},
                         {100, 1036, red},
                         {540, 100, blue},
                         {540, 500, blue},
                         {540, 700, black},
                         {540, 1036, black}});
    }
}

// FlipX3D at its end has turned the sheet over about the middle of the
// window: the left half shows the right half mirrored (blue above, black
// below), the right half the red one.
TEST_F(TallWindowGridTest, FlipX3DTurnsTheWindowOverItsMiddle) {
    NodeGrid* node = NodeGrid::create();
    node->addChild(pattern());
    node->runAction(FlipX3D::create(1));
    render(node);
    frame(0);
    const test::Pixels p = frame(1);
    auto* grid = dynamic_cast<Grid3D*>(node->getGrid());
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->getGridRect().equals(Rect(0, 0, 640, 1136)));
    EXPECT_EQ(grid->getVertex(Vec2(0, 0)).x, 640) << "the turn is complete";
    expectProbes(
        p,
        {{100, 100, black}, {100, 1036, blue}, {300, 1036, blue}, {340, 100, red}, {540, 100, red}, {540, 1036, red}});
}

}  // namespace
