// What camera and grid actions put on the screen, read back from real frames
// on a 64 x 64 surface. Pixels are checked against where the geometry puts
// them; the Waves3D frame, whose perspective is not worked out by hand, is
// compared with a reviewed golden.
#include "LayerTestSupport.h"
#include "TestSupport.h"
#include "actions/ActionCamera.h"
#include "actions/ActionGrid3D.h"
#include "actions/ActionTiledGrid.h"
#include "scene2d/Layer.h"
#include "scene2d/NodeGrid.h"

namespace cairn {
namespace {

const Color4B kRed(255, 0, 0, 255);
const Color4B kBlue(0, 0, 255, 255);
const Color4B kGreen(0, 255, 0, 255);
const Color4B kBlack(0, 0, 0, 255);

class ActionPictureTest : public layertest::PixelSceneTest {
protected:
    // 4 x 4 squares of 16 points, red and green alternating.
    static Node* checker() {
        Node* root = Node::create();
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                LayerColor* square = LayerColor::create((i + j) % 2 ? kGreen : kRed, 16, 16);
                square->setPosition(static_cast<float>(i * 16), static_cast<float>(j * 16));
                root->addChild(square);
            }
        return root;
    }
};

TEST_F(ActionPictureTest, OrbitByHalfATurnMirrorsTheQuad) {
    Node* quad = Node::create();
    quad->setContentSize(Size(64, 64));
    quad->setAnchorPoint(Vec2(0.5f, 0.5f));
    quad->setPosition(32, 32);
    quad->addChild(LayerColor::create(kRed, 32, 64));
    LayerColor* right = LayerColor::create(kBlue, 32, 64);
    right->setPosition(32, 0);
    quad->addChild(right);
    const test::Pixels before = render(quad);
    EXPECT_TRUE(near(before, 10, 32, kRed));
    EXPECT_TRUE(near(before, 54, 32, kBlue));

    OrbitCamera* orbit = OrbitCamera::create(1, 1, 0, 0, 180, 0, 0);
    orbit->startWithTarget(quad);
    orbit->update(1);
    const test::Pixels after = frame();
    EXPECT_TRUE(near(after, 10, 32, kBlue));
    EXPECT_TRUE(near(after, 54, 32, kRed));
    EXPECT_TRUE(near(after, 30, 5, kBlue));
    EXPECT_TRUE(near(after, 34, 60, kRed));
}

TEST_F(ActionPictureTest, TurnOffTilesHidesHalfTheTilesThenAll) {
    NodeGrid* node = NodeGrid::create();
    node->addChild(checker());
    render(node);
    // Held here: each frame drains the pool that holds it.
    TurnOffTiles* turnOff = TurnOffTiles::create(1, Size(4, 4));
    turnOff->retain();
    turnOff->startWithTarget(node);

    auto blackCentres = [&](const test::Pixels& p) {
        int black = 0;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                if (near(p, i * 16 + 8, j * 16 + 8, kBlack)) ++black;
        return black;
    };
    turnOff->update(0);
    EXPECT_EQ(blackCentres(frame()), 0);
    turnOff->update(0.5f);
    EXPECT_EQ(blackCentres(frame()), 8);
    turnOff->update(1);
    const test::Pixels gone = frame();
    int lit = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (!near(gone, x, y, kBlack, 0)) ++lit;
    EXPECT_EQ(lit, 0) << "only the clear colour is left";
    turnOff->release();
}

TEST_F(ActionPictureTest, Waves3DFrame) {
    director->setProjection(Director::Projection::_3D);
    NodeGrid* node = NodeGrid::create();
    node->addChild(checker());
    render(node);
    Waves3D* waves = Waves3D::create(1, Size(8, 8), 1, 12);
    waves->startWithTarget(node);
    waves->update(0.25f);
    EXPECT_TRUE(test::matchesGolden("actions_waves3d", frame()));
}

}  // namespace
}  // namespace cairn
