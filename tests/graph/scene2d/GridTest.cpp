// Grids: mesh layout of shared-vertex and tiled grids, flipped texture
// coordinates, reuse, and an untouched grid whose capture and blit reproduce
// the scene it grabbed.
#include <gtest/gtest.h>

#include <limits>

#include "LayerTestSupport.h"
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
    // The capture texture's content size is its pixel size, so the mesh
    // covers the whole texture; the window's picture sits in its lower left.
    EXPECT_TRUE(grid->getGridRect().equals(Rect(0, 0, 64, 64)));
    EXPECT_FALSE(grid->isActive());
    const GLushort* indices = grid->getIndices();
    const GLushort cell0[6] = {0, 11, 1, 11, 12, 1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(indices[i], cell0[i]) << i;
    // Point (10, 10) is the top-right corner; point (1, 1) is the twelfth.
    EXPECT_EQ(grid->getOriginalVertex(Vec2(10, 10)), Vec3(64, 64, 0));
    EXPECT_EQ(grid->getOriginalVertex(Vec2(1, 1)), Vec3(6.4f, 6.4f, 0));
    const GLfloat* tex = grid->getTexCoordinates();
    EXPECT_FLOAT_EQ(tex[12 * 2], 0.1f);
    EXPECT_FLOAT_EQ(tex[120 * 2 + 1], 1.0f);

    // Flipped: v runs from the content height down.
    grid->setVertex(Vec2(1, 1), Vec3(0, 0, 5));
    grid->setTextureFlipped(true);
    tex = grid->getTexCoordinates();
    EXPECT_FLOAT_EQ(tex[1], 1.0f);
    EXPECT_FLOAT_EQ(tex[12 * 2 + 1], 0.9f);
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
    // Pull the right edge of the 64-point mesh to x = 24: the picture is
    // squeezed to 24/64 of its width.
    grid->setVertex(Vec2(1, 0), Vec3(24, 0, 0));
    grid->setVertex(Vec2(1, 1), Vec3(24, 64, 0));
    const test::Pixels p = render(node);
    EXPECT_TRUE(near(p, 5, 5, Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(near(p, 13, 30, Color4B(0, 0, 255, 255)));
    EXPECT_TRUE(near(p, 13, 5, Color4B(0, 0, 0, 255)));
    EXPECT_TRUE(near(p, 40, 30, Color4B(0, 0, 0, 255)));
}

}  // namespace
