// Sprite batch nodes: atlas order after sorting, capacity growth, removal,
// dirty quads, refused growth, and one draw call for many sprites.
#include "SpriteTestSupport.h"
#include "platform/GL.h"
#include "platform/GLRecorder.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"
#include "scene2d/Sprite.h"
#include "scene2d/SpriteBatchNode.h"
#include "scene2d/SpriteFrameCache.h"

namespace cairn {
namespace {

using SpriteBatchNodeTest = spritetest::SpriteGLTest;

Texture2D* sheetTexture(Director* director) {
    return director->getTextureCache()->addImage(test::fixturePath("sprites/sheet.png"));
}

Sprite* named(Texture2D* t, const std::string& name) {
    Sprite* s = Sprite::createWithTexture(t, Rect(0, 0, 8, 8));
    s->setName(name);
    return s;
}

// Checks the batch's bookkeeping while collecting names: the sprite at position i of the
// descendants must hold atlas index i, or quads would be written to another sprite's slot. The
// checks are non-fatal, so the whole order is still returned for the caller to compare.
std::vector<std::string> atlasOrder(SpriteBatchNode* batch) {
    std::vector<std::string> names;
    for (size_t i = 0; i < batch->getDescendants().size(); ++i) {
        Sprite* s = batch->getDescendants()[i];
        EXPECT_EQ(s->getAtlasIndex(), static_cast<ssize_t>(i)) << s->getName();
        names.push_back(s->getName());
    }
    return names;
}

TEST_F(SpriteBatchNodeTest, AtlasIndicesFollowTheDrawingOrder) {
    Texture2D* t = sheetTexture(director);
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(t, 0);
    // A requested capacity of 0 does not give an empty atlas; it falls back to 29 slots.
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 29);
    Sprite* a = named(t, "A");
    Sprite* b = named(t, "B");
    Sprite* c = named(t, "C");
    batch->addChild(a, 0);
    batch->addChild(b, -1);
    batch->addChild(c, 1);
    // Until a visit sorts the batch, indices follow the order of the addChild calls, whatever the
    // z-orders say: B has z -1 but still sits at 1.
    EXPECT_EQ(a->getAtlasIndex(), 0);
    EXPECT_EQ(b->getAtlasIndex(), 1);
    EXPECT_EQ(c->getAtlasIndex(), 2);
    // Children of A around it: below and above zero.
    a->addChild(named(t, "A-"), -1);
    a->addChild(named(t, "A+"), 1);
    // The visit is what sorts. Children with a negative z go before their parent and the others
    // after it, at every depth, so A- and A+ stay next to A instead of moving among A's siblings.
    batch->visit(director->getRenderer(), Mat4::IDENTITY, 0);
    EXPECT_EQ(atlasOrder(batch), (std::vector<std::string>{"B", "A-", "A", "A+", "C"}));
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 5);

    // Removing A takes its children's quads and renumbers the rest.
    batch->removeChild(a, true);
    // C moves from index 4 to 1, because the three quads of A, A- and A+ leave the middle of the
    // atlas.
    EXPECT_EQ(atlasOrder(batch), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 2);
    // The removed sprite can still be read here because the autorelease pool has not been drained
    // since it was made.
    EXPECT_EQ(a->getBatchNode(), nullptr);
    EXPECT_EQ(a->getAtlasIndex(), Sprite::INDEX_NOT_INITIALIZED);
    EXPECT_EQ(batch->getDescription(), "<SpriteBatchNode | tag = -1>");
}

// The numbers fit (capacity + 1) * 4 / 3 in integer arithmetic: 29 gives 30 * 4 / 3 = 40, and 40
// gives 41 * 4 / 3 = 54. The negative capacity asked for below falls back to 29, just as 0 does.
TEST_F(SpriteBatchNodeTest, TheAtlasGrowsByAThirdPlusOne) {
    Texture2D* t = sheetTexture(director);
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(t, -5);
    std::vector<int64_t> capacities;
    for (int i = 0; i < 41; ++i) {
        batch->addChild(named(t, "s"));
        capacities.push_back(batch->getTextureAtlas()->getCapacity());
    }
    // Entry i is the capacity after i + 1 sprites. The 29th sprite still fits in 29 slots, and
    // growth comes with the 30th and the 41st, when a sprite finds no free slot.
    EXPECT_EQ(capacities[28], 29);
    EXPECT_EQ(capacities[29], 40);
    EXPECT_EQ(capacities[39], 40);
    EXPECT_EQ(capacities[40], 54);
}

// A batch node whose atlas never grows, as when memory runs out.
class RefusingBatch : public SpriteBatchNode {
public:
    static RefusingBatch* create(Texture2D* t, ssize_t capacity) {
        auto* b = new RefusingBatch();
        b->initWithTexture(t, capacity);
        b->autorelease();
        return b;
    }

protected:
    // Reports failure whatever size is asked for, so the capacity given to create() is final and
    // the callers' failure paths run.
    bool resizeAtlas(ssize_t) override { return false; }
};

// With a single slot, the first sprite fills the atlas and the second forces a growth that is
// refused. The refusal must leave no half-added sprite: no parent, no batch node, no descendant
// entry and no quad.
TEST_F(SpriteBatchNodeTest, AFailedGrowthLeavesTheSpriteOut) {
    Texture2D* t = sheetTexture(director);
    RefusingBatch* batch = RefusingBatch::create(t, 1);
    batch->addChild(named(t, "first"));
    test::LogCapture logs;
    Sprite* second = named(t, "second");
    batch->addChild(second);
    EXPECT_EQ(batch->getChildrenCount(), 1);
    EXPECT_EQ(second->getParent(), nullptr);
    EXPECT_EQ(second->getBatchNode(), nullptr);
    EXPECT_EQ(batch->getDescendants().size(), 1u);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 1);
    EXPECT_TRUE(logs.contains("sprite not added, the atlas is full"));

    // Tile layers' placement stops too instead of spinning.
    Sprite* tile = named(t, "tile");
    // Index 5 lies past the only slot, so the insertion has to ask for growth. It must give up at
    // the first refusal, since a loop waiting for the capacity to pass 5 would never end.
    EXPECT_FALSE(batch->insertQuadFromSprite(tile, 5));
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 1);
    EXPECT_EQ(tile->getBatchNode(), nullptr);
}

TEST_F(SpriteBatchNodeTest, MovedSpritesUpdateTheirQuadAtTheNextDraw) {
    Texture2D* t = sheetTexture(director);
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(t);
    Sprite* s = named(t, "s");
    // With the anchor at the corner, the quad's bottom-left vertex equals the sprite's position,
    // which keeps the expected numbers below simple.
    s->setAnchorPoint(Vec2::ZERO);
    Sprite* child = named(t, "child");
    batch->addChild(s);
    s->addChild(child);
    batch->visit(director->getRenderer(), Mat4::IDENTITY, 0);
    director->getRenderer()->render();
    EXPECT_FALSE(s->isDirty());

    s->setPosition(10, 20);
    EXPECT_TRUE(s->isDirty());
    // The child's quad is computed from its parent's transform as well, so moving the parent makes
    // it stale too.
    EXPECT_TRUE(child->isDirty());
    // A copy, not a reference, so the next draw cannot change it. It still holds the old corner
    // because setPosition only marks the sprite dirty and leaves the quad alone.
    const V3F_C4B_T2F_Quad before = batch->getTextureAtlas()->getQuads()[s->getAtlasIndex()];
    EXPECT_EQ(before.bl.vertices, Vec3(0, 0, 0));
    batch->visit(director->getRenderer(), Mat4::IDENTITY, 0);
    director->getRenderer()->render();
    const V3F_C4B_T2F_Quad after = batch->getTextureAtlas()->getQuads()[s->getAtlasIndex()];
    EXPECT_EQ(after.bl.vertices, Vec3(10, 20, 0));
    // The sprite is 8 x 8, so the top right is (10 + 8, 20 + 8).
    EXPECT_EQ(after.tr.vertices, Vec3(18, 28, 0));

    s->setVisible(false);
    batch->visit(director->getRenderer(), Mat4::IDENTITY, 0);
    director->getRenderer()->render();
    const V3F_C4B_T2F_Quad hidden = batch->getTextureAtlas()->getQuads()[s->getAtlasIndex()];
    // A hidden sprite keeps its slot and its quad collapses to a point. The total therefore stays
    // at 2 and no index has to be renumbered.
    EXPECT_EQ(hidden.tr.vertices, Vec3(0, 0, 0));
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 2);
}

TEST_F(SpriteBatchNodeTest, QuadsWithoutSceneOrderAndIndexQueries) {
    Texture2D* t = sheetTexture(director);
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(t, 2);
    std::vector<Sprite*> tiles;
    for (int z : {0, 3, 7}) {
        Sprite* s = named(t, std::to_string(z));
        batch->addSpriteWithoutQuad(s, z, 0);
        tiles.push_back(s);
    }
    // The second argument decides the place among the descendants: 5 lands between 3 and 7
    // although it is added last.
    Sprite* five = named(t, "5");
    batch->addSpriteWithoutQuad(five, 5, 0);
    std::vector<std::string> names;
    for (Sprite* s : batch->getDescendants()) names.push_back(s->getName());
    EXPECT_EQ(names, (std::vector<std::string>{"0", "3", "5", "7"}));

    // Far past the capacity: the atlas grows until the index fits.
    Sprite* tile = named(t, "tile");
    tile->retain();
    // Index 10 needs at least 11 slots and the batch was made with 2, so a single step of a third
    // plus one would not be enough.
    EXPECT_TRUE(batch->insertQuadFromSprite(tile, 10));
    EXPECT_GT(batch->getTextureAtlas()->getCapacity(), 10);
    EXPECT_EQ(tile->getBatchNode(), batch);
    // Undoes the link that insertQuadFromSprite made, before the extra reference is given back.
    tile->setBatchNode(nullptr);
    tile->release();
}

TEST_F(SpriteBatchNodeTest, HundredBatchedSpritesMatchUnbatchedInOneDrawCall) {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet_v2.plist");
    Texture2D* t = SpriteFrameCache::getInstance()->getSpriteFrameByName("whole.png")->getTexture();
    // Both sets go through the same placement, so only batching can make the images differ. Sprite
    // 13, for example, stands in column 3, row 1, at (18, 6), turned by 90 degrees and not
    // flipped.
    auto place = [](Sprite* s, int i) {
        s->setAnchorPoint(Vec2::ZERO);
        s->setPosition(static_cast<float>((i % 10) * 6), static_cast<float>((i / 10) * 6));
        s->setScale(0.1f);
        s->setRotation(static_cast<float>(i % 4) * 90.0f);
        s->setFlippedX(i % 3 == 0);
    };
    Node* plain = Node::create();
    // Starts with 10 slots for 100 sprites, so the atlas also has to grow several times while
    // keeping the quads already written.
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(t, 10);
    for (int i = 0; i < 100; ++i) {
        Sprite* a = Sprite::createWithSpriteFrameName(i % 2 ? "whole.png" : "trimmed.png");
        place(a, i);
        plain->addChild(a);
        Sprite* b = Sprite::createWithSpriteFrameName(i % 2 ? "whole.png" : "trimmed.png");
        place(b, i);
        batch->addChild(b);
    }
    const test::Pixels unbatched = render(plain);
    // Read before the second render, because the count covers only the latest one.
    const size_t plainBatches = director->getRenderer()->getDrawnBatches();
    // Created after the unbatched render, so it counts only the draw calls of the batch.
    gl::Recorder rec(true);
    const test::Pixels batched = render(batch);
    EXPECT_EQ(rec.count("glDrawElements"), 1u);
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 1u);
    EXPECT_EQ(plainBatches, 1u);  // the Renderer merged the unbatched ones too
    // Counts colour channels, not pixels, that differ by more than 2 of 255, which leaves room for
    // rounding.
    int differing = 0;
    for (size_t i = 0; i < batched.rgba.size(); ++i)
        if (std::abs(batched.rgba[i] - unbatched.rgba[i]) > 2) ++differing;
    EXPECT_EQ(differing, 0);
    // Without this, two equally empty images would pass the comparison above.
    EXPECT_NE(batched.hex(2, 62), "0,0,0,255");  // something was drawn
}

TEST_F(SpriteBatchNodeTest, SpritesKeepTheAtlasTheyWriteTo) {
    Texture2D* t = sheetTexture(director);
    Sprite* sprite = named(t, "S");
    // Needed because the pool drained below would otherwise destroy the sprite together with the
    // batch.
    sprite->retain();
    {
        // The sprite names the batch's atlas, then the batch and its atlas go.
        SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(t, 4);
        sprite->setBatchNode(batch);
        sprite->setAtlasIndex(0);
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    sprite->setCascadeColorEnabled(true);
    sprite->setColor(Color3B(10, 20, 30));
    // The batch is gone by now, so the atlas is alive only if the sprite holds its own reference
    // to it.
    ASSERT_NE(sprite->getTextureAtlas(), nullptr);
    // The colour reached slot 0 without a visit or a render: setColor writes straight into the
    // atlas.
    EXPECT_EQ(sprite->getTextureAtlas()->getQuads()[0].tl.colors.g, 20);

    // A slot beyond the atlas is refused instead of written.
    test::LogCapture logs;
    // Setting the index is not what gets refused. The refusal comes when setColor tries to write
    // to slot 1000 of an atlas made with 4 slots.
    sprite->setAtlasIndex(1000);
    sprite->setColor(Color3B(1, 2, 3));
    EXPECT_TRUE(logs.contains("TextureAtlas: no quad slot 1000"));
    // Leaving the batch also drops the sprite's hold on the atlas.
    sprite->setBatchNode(nullptr);
    EXPECT_EQ(sprite->getTextureAtlas(), nullptr);
    sprite->release();
}

}  // namespace
}  // namespace cairn
