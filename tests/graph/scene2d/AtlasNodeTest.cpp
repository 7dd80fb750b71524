// Atlas nodes: item counts, premultiplied colour, blending and drawing.
#include "SpriteTestSupport.h"
#include "image/Image.h"
#include "renderer/TextureAtlas.h"
#include "scene2d/AtlasNode.h"

namespace cairn {
namespace {

using AtlasNodeTest = spritetest::SpriteGLTest;

// Returns an autoreleased texture, so callers must retain it or hand it to a node to keep it past
// the next pool drain. The image is released here once the texture has been initialised from it.
Texture2D* atlasNodeTexture(int w, int h, bool premultiplied) {
    // Each byte is 255, which gives opaque white. At full alpha, premultiplied and plain colours
    // are equal, so the flag can be either without contradicting the pixels.
    std::vector<unsigned char> bytes(static_cast<size_t>(w) * h * 4, 255);
    auto* image = new Image();
    image->initWithRawData(bytes.data(), static_cast<int64_t>(bytes.size()), w, h, 8, premultiplied);
    auto* texture = new Texture2D();
    texture->initWithImage(image);
    image->release();
    texture->autorelease();
    return texture;
}

// Exposes the item counts computed at init.
class CountingAtlasNode : public AtlasNode {
public:
    static CountingAtlasNode* create(Texture2D* t, int w, int h, int items) {
        auto* n = new CountingAtlasNode();
        // A failed init must give back the reference from new before returning null; on success
        // that reference passes to the autorelease pool.
        if (!n->initWithTexture(t, w, h, items)) {
            n->release();
            return nullptr;
        }
        n->autorelease();
        return n;
    }
};

TEST_F(AtlasNodeTest, ItemCountsTruncateTheTextureSize) {
    Texture2D* t = atlasNodeTexture(256, 128, true);
    struct Case {
        int w, h, row, column;
    };
    // The first case divides evenly: 256 / 16 = 16 and 128 / 32 = 4. In the second, 256 / 20 =
    // 12.8 becomes 12 and 128 / 30 = 4.27 becomes 4, so a partial item at the edge is not counted.
    for (const Case& c : {Case{16, 32, 16, 4}, Case{20, 30, 12, 4}}) {
        CountingAtlasNode* n = CountingAtlasNode::create(t, c.w, c.h, 4);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->getItemsPerRow(), c.row);
        EXPECT_EQ(n->getItemsPerColumn(), c.column);
        // This is the number of items passed to create, independent of how many fit on the
        // texture.
        EXPECT_EQ(n->getQuadsToDraw(), 4);
    }
    EXPECT_EQ(CountingAtlasNode::create(nullptr, 16, 16, 1), nullptr);
}

TEST_F(AtlasNodeTest, SetColourIsKeptApartFromTheAppliedColour) {
    CountingAtlasNode* n = CountingAtlasNode::create(atlasNodeTexture(64, 64, true), 16, 16, 1);
    EXPECT_EQ(n->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_TRUE(n->isOpacityModifyRGB());
    n->setOpacity(128);
    n->setColor(Color3B(200, 100, 50));
    // Each channel is scaled by opacity / 255 and truncated: 200 x 128 / 255 = 100.4 gives 100,
    // and likewise 100 gives 50 and 50 gives 25.
    EXPECT_EQ(n->getDisplayedColor(), Color3B(100, 50, 25));
    EXPECT_EQ(n->getColor(), Color3B(200, 100, 50));
    n->setOpacityModifyRGB(false);
    // The full colour can come back only because the unscaled value is stored separately; undoing
    // the scaling from (100, 50, 25) would lose precision.
    EXPECT_EQ(n->getDisplayedColor(), Color3B(200, 100, 50));

    CountingAtlasNode* plain = CountingAtlasNode::create(atlasNodeTexture(64, 64, false), 16, 16, 1);
    EXPECT_EQ(plain->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_FALSE(plain->isOpacityModifyRGB());

    TextureAtlas* atlas = n->getTextureAtlas();
    const unsigned int count = atlas->getReferenceCount();
    // Setting the atlas the node already holds must leave its count unchanged, neither leaking a
    // reference nor dropping the one in use.
    n->setTextureAtlas(atlas);
    EXPECT_EQ(atlas->getReferenceCount(), count);
}

TEST_F(AtlasNodeTest, DrawsItsFirstQuadsWithOneCommand) {
    CountingAtlasNode* n = CountingAtlasNode::create(atlasNodeTexture(8, 8, false), 8, 8, 3);
    TextureAtlas* atlas = n->getTextureAtlas();
    for (int i = 0; i < 3; ++i) {
        V3F_C4B_T2F_Quad q{};
        // The quads are 10 wide and start at x = 0, 20 and 40, leaving gaps so that each can be
        // probed by itself.
        const float x = static_cast<float>(i * 20);
        q.bl.vertices = Vec3(x, 0, 0);
        q.br.vertices = Vec3(x + 10, 0, 0);
        q.tl.vertices = Vec3(x, 10, 0);
        q.tr.vertices = Vec3(x + 10, 10, 0);
        q.tl.texCoords = Tex2F(0, 0);
        q.bl.texCoords = Tex2F(0, 1);
        q.tr.texCoords = Tex2F(1, 0);
        q.br.texCoords = Tex2F(1, 1);
        q.bl.colors = q.br.colors = q.tl.colors = q.tr.colors = Color4B::WHITE;
        atlas->insertQuad(&q, i);
    }
    // All three quads stay in the atlas, but only the first two are to be drawn, in a single
    // batch.
    n->setQuadsToDraw(2);
    const test::Pixels p = render(n);
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 1u);
    // Row 59 hits quads that span y 0 to 10, so the picture's rows count from the top. Columns 5
    // and 25 lie in the first two quads; 45 lies in the third, which must stay black.
    EXPECT_TRUE(spritetest::pixelIs(p, 5, 59, Color4B::WHITE));
    EXPECT_TRUE(spritetest::pixelIs(p, 25, 59, Color4B::WHITE));
    EXPECT_TRUE(spritetest::pixelIs(p, 45, 59, Color4B(0, 0, 0, 255)));
}

}  // namespace
}  // namespace cairn
