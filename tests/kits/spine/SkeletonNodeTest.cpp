// The skeleton nodes over the fixture skeleton and the shared batches they
// draw through, watched with the GL recorder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene2d/CameraBackgroundBrush.h"
#include "LayerTestSupport.h"
#include "TestSupport.h"
#include "base/AutoreleasePool.h"
#include "scene2d/Camera.h"
#include "scene2d/EventDispatcher.h"
#include "editor-support/spine/SkeletonAnimation.h"
#include "editor-support/spine/SkeletonBatch.h"
#include "editor-support/spine/SkeletonTwoColorBatch.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "scene2d/Scene.h"

namespace cairn {
namespace skeletonnodetest {

// render() and frame() run a whole frame, while a direct draw() only queues commands in the shared
// batches, which hold them until the after-draw event.
class SkeletonNodeTest : public layertest::PixelSceneTest {
protected:
    spine::SkeletonAnimation* hero() {
        // Builds a new node from the fixture files on each call. The check cannot be a fatal one
        // in a function that returns a value, so callers that must not go on with null test the
        // result themselves.
        auto* node = spine::SkeletonAnimation::createWithJsonFile(test::fixturePath("spine/hero.json"),
                                                                  test::fixturePath("spine/hero.atlas"));
        EXPECT_NE(node, nullptr);
        return node;
    }
    // Sends the after-draw event without drawing. The batches empty their command and vertex pools
    // on it, so a test that queues commands by hand sends it to bring the counts back to 0.
    void endFrame() { director->getEventDispatcher()->dispatchCustomEvent(Director::EVENT_AFTER_DRAW); }
};

// Each row breaks one of the two files: an atlas that is absent, an atlas whose page image is
// absent, a skeleton that is absent, and the first 700 bytes of a valid one, which end inside the
// JSON. Both factories have to give null and log the cause.
TEST_F(SkeletonNodeTest, MissingFilesGiveNullAndANodeWithoutSkeletonDoesNothing) {
    test::TempDir dir;
    ASSERT_TRUE(dir.write("nopage.atlas", "gone.png\nsize: 8,8\nr\n  xy: 0, 0\n  size: 8, 8\n"));
    ASSERT_TRUE(dir.write("cut.json", test::readFile(test::fixturePath("spine/hero.json")).substr(0, 700)));
    const std::string atlas = test::fixturePath("spine/hero.atlas");
    struct Case {
        std::string json, atlas, line;
    } cases[] = {
        {test::fixturePath("spine/hero.json"), dir.file("none.atlas"), "Spine: cannot load atlas"},
        {test::fixturePath("spine/hero.json"), dir.file("nopage.atlas"), "Spine: cannot load atlas page"},
        {dir.file("none.json"), atlas, "Spine: cannot read skeleton file"},
        {dir.file("cut.json"), atlas, "Spine: cannot read skeleton: invalid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        test::LogCapture log;
        EXPECT_EQ(spine::SkeletonRenderer::createWithFile(c.json, c.atlas), nullptr);
        EXPECT_EQ(spine::SkeletonAnimation::createWithJsonFile(c.json, c.atlas), nullptr);
        EXPECT_TRUE(log.contains(c.line));
    }

    // A node made without files has no skeleton. Updating and drawing it must still be possible,
    // play() gives null, and its box is an empty one at its position, (5, 6).
    auto* empty = spine::SkeletonAnimation::create();
    ASSERT_NE(empty, nullptr);
    empty->setPosition(5, 6);
    empty->update(0.1f);
    empty->draw(director->getRenderer(), Mat4::IDENTITY, 0);
    Rect box = empty->getBoundingBox();
    EXPECT_EQ(std::vector<float>({box.origin.x, box.origin.y, box.size.width, box.size.height}),
              std::vector<float>({5, 6, 0, 0}));
    EXPECT_EQ(empty->play("walk", true), nullptr);
    render(empty);
}

TEST_F(SkeletonNodeTest, AnimationQueriesAndTheMissingAnimationLine) {
    spine::SkeletonAnimation* node = hero();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->findAnimationEx("walk"), 0);
    EXPECT_EQ(node->findAnimationEx("run"), -1);
    EXPECT_EQ(node->getAniDuration("jump"), 0.5f);
    EXPECT_EQ(node->getAniDuration("run"), 0.0f);

    // The extension is replaced, or added where there is none. The path is set to "hero.json"
    // again afterwards because the log line for a missing animation ends with it.
    node->setPngFilePath("hero.json");
    EXPECT_EQ(node->getPngFilePath(), "hero.png");
    node->setPngFilePath("abc");
    EXPECT_EQ(node->getPngFilePath(), "abc.png");
    node->setPngFilePath("hero.json");
    test::LogCapture log;
    EXPECT_EQ(node->play("run", true), nullptr);
    EXPECT_EQ(node->add("run", true), nullptr);
    EXPECT_TRUE(log.contains("Spine: Animation not found: run,hero.png"));

    node->seekAnimation(1.5f);  // an empty track stays empty
    EXPECT_EQ(node->getCurrent(), nullptr);
    std::vector<std::string> seen;
    node->setStartListener([&](spTrackEntry* e) { seen.push_back("start " + e->animation->name); });
    node->setCompleteListener([&](spTrackEntry* e) { seen.push_back("complete " + e->animation->name); });
    node->setEventListener([&](spTrackEntry*, spEvent* ev) { seen.push_back("event " + ev->stringValue); });
    // The listeners are set before play(), which raises "start". A cycle of walk lasts one second.
    // With time scale 2, update(0.1f) adds 0.2: from 1.5 to 1.7, then to 1.9, passing the event
    // "right". update(0.15f) adds 0.3 and reaches 2.2, passing 2.0, where the second cycle
    // completes; the pose is then 0.2 into the third. The end of the first cycle, skipped by the
    // seek, is not reported.
    spTrackEntry* walk = node->play("walk", true);
    ASSERT_EQ(node->getCurrent(), walk);
    EXPECT_EQ(walk->loop, true);
    node->seekAnimation(1.5f);
    EXPECT_EQ(walk->trackTime, 1.5f);
    node->setTimeScale(2);
    node->update(0.1f);  // 1.5 + 0.2: past the second cycle's first step
    EXPECT_NEAR(walk->trackTime, 1.7f, 1e-5);
    EXPECT_EQ(seen, std::vector<std::string>({"start walk"}));
    node->update(0.1f);
    EXPECT_EQ(seen, std::vector<std::string>({"start walk", "event right"}));
    node->setEventListener(nullptr);  // dropped without error
    node->update(0.15f);
    EXPECT_EQ(seen, std::vector<std::string>({"start walk", "event right", "complete walk"}));
    // The pose follows the animation: b1 at 30 + 90 * 0.2.
    EXPECT_NEAR(node->findBone("b1")->rotation, 48, 1e-3);
    EXPECT_EQ(node->findBone("nope"), nullptr);
    EXPECT_TRUE(node->setSkin("alt"));
    EXPECT_FALSE(node->setSkin("nope"));
    EXPECT_TRUE(node->setSkin(std::string()));
}

TEST_F(SkeletonNodeTest, DestroyingANodeWithAPngPathDropsThatTexture) {
    TextureCache* cache = director->getTextureCache();
    const std::string png = test::fixturePath("spine/hero.png");
    spine::SkeletonAnimation* plain = hero();
    spine::SkeletonAnimation* cached = hero();
    cached->setPngFilePath(test::fixturePath("spine/hero.json"));
    // After the pool is cleared each node has only the test's reference, so release() destroys it
    // at a known point. The plain node has to go first: both use the same texture, and once the
    // cached node has removed it, the first check would fail.
    plain->retain();
    cached->retain();
    PoolManager::getInstance()->getCurrentPool()->clear();
    plain->release();  // an empty path removes nothing
    EXPECT_NE(cache->getTextureForKey(png), nullptr);
    cached->release();
    EXPECT_EQ(cache->getTextureForKey(png), nullptr);
}

TEST_F(SkeletonNodeTest, SlotsDrawWithTheirBlendsAndTransparentOnesAddNoCommand) {
    spine::SkeletonAnimation* node = hero();
    node->setPosition(32, 32);
    spine::SkeletonBatch* batch = spine::SkeletonBatch::getInstance();
    render(node);
    spSkeleton* sk = node->getSkeleton();
    // The numbers are GL constants: 1 is GL_ONE, 770 GL_SRC_ALPHA, 771 GL_ONE_MINUS_SRC_ALPHA, 774
    // GL_DST_COLOR and 769 GL_ONE_MINUS_SRC_COLOR. For normal blending, premultiplied colours take
    // 1 as source factor and others 770, since their alpha has yet to be multiplied in.
    struct Case {
        spBlendMode mode;
        bool premultiplied;
        std::string blend;
    } cases[] = {
        {SP_BLEND_MODE_NORMAL, true, "glBlendFunc(1, 771)"},    {SP_BLEND_MODE_NORMAL, false, "glBlendFunc(770, 771)"},
        {SP_BLEND_MODE_ADDITIVE, false, "glBlendFunc(770, 1)"}, {SP_BLEND_MODE_MULTIPLY, true, "glBlendFunc(774, 771)"},
        {SP_BLEND_MODE_SCREEN, true, "glBlendFunc(1, 769)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blend);
        for (spSlot* s : sk->slots) s->data->blendMode = c.mode;
        node->setOpacityModifyRGB(c.premultiplied);
        gl::Recorder rec(true);
        frame();
        std::vector<std::string> blends = rec.texts("glBlendFunc");
        EXPECT_NE(std::find(blends.begin(), blends.end(), c.blend), blends.end());
    }
    // Three drawable slots; a slot whose alpha product is 0 adds nothing.
    node->draw(director->getRenderer(), Mat4::IDENTITY, 0);
    EXPECT_EQ(batch->getNumCommands(), 3u);
    // Counts add up until the end of the frame: 3 commands, then 2 more with one slot transparent,
    // then none at node opacity 0.
    sk->slots[0]->color.a = 0;
    node->draw(director->getRenderer(), Mat4::IDENTITY, 0);
    EXPECT_EQ(batch->getNumCommands(), 5u);
    node->setOpacity(0);
    node->draw(director->getRenderer(), Mat4::IDENTITY, 0);
    EXPECT_EQ(batch->getNumCommands(), 5u);
    // The renderer's queue refers to commands that belong to the batch, so it is emptied before
    // the batch takes them back.
    director->getRenderer()->clean();
    endFrame();
    EXPECT_EQ(batch->getNumCommands(), 0u);
    EXPECT_EQ(batch->getNumVertices(), 0u);
}

// The fixture page is four flat colours, so each picture shows which region
// each slot samples, where its bones put it, its slot tint, and (two-colour)
// the fx slot's dark colour keyed from red to blue.
TEST_F(SkeletonNodeTest, FixtureSkeletonPicturesPlainAndTwoColor) {
    struct Case {
        const char* golden;
        float time;
        bool twoColor, binary;
    } cases[] = {
        {"spine_hero_setup", 0, false, false},
        {"spine_hero_walk_half", 0.5f, false, false},
        {"spine_hero_two_color_setup", 0, true, false},
        {"spine_hero_two_color_walk_half", 0.5f, true, false},
        // the binary file is the same skeleton, so the same picture
        {"spine_hero_walk_half", 0.5f, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        auto* node = c.binary ? spine::SkeletonAnimation::createWithBinaryFile(test::fixturePath("spine/hero.skel"),
                                                                               test::fixturePath("spine/hero.atlas"))
                              : hero();
        ASSERT_NE(node, nullptr);
        node->setPosition(24, 24);
        node->setTwoColorTint(c.twoColor);
        ASSERT_NE(node->play("walk", true), nullptr);
        node->update(c.time);
        EXPECT_TRUE(test::matchesGolden(c.golden, render(node)));
        endFrame();
    }
}

TEST_F(SkeletonNodeTest, BoundingBoxCoversEveryRegionAndABigMesh) {
    spine::SkeletonAnimation* node = hero();
    node->setPosition(100, 50);
    node->setScale(2);
    Rect box = node->getBoundingBox();
    EXPECT_GT(box.size.width, 0);
    EXPECT_LT(box.origin.x, 100);

    // A mesh of 600 vertices: the scratch must hold all 1200 floats.
    std::string uvs, tris, verts;
    // Vertex i lies at (i, i mod 7), so the box runs from (0, 0) to (599, 6). There are as many
    // vertex numbers as uv numbers, 1200 each, which is how Spine's JSON marks a mesh without bone
    // weights. The indices make 200 triangles.
    for (int i = 0; i < 600; ++i) {
        uvs += (i ? "," : "") + std::string("0,0");
        verts += (i ? "," : "") + std::to_string(i) + "," + std::to_string(i % 7);
    }
    for (int i = 0; i + 2 < 600; i += 3)
        tris += (i ? "," : "") + std::to_string(i) + "," + std::to_string(i + 1) + "," + std::to_string(i + 2);
    test::TempDir dir;
    ASSERT_TRUE(
        dir.write("big.json", R"({"bones":[{"name":"root"}],"slots":[{"name":"s","bone":"root","attachment":"m"}],)"
                              R"("skins":{"default":{"s":{"m":{"type":"mesh","path":"arm","uvs":[)" +
                                  uvs + R"(],"triangles":[)" + tris + R"(],"vertices":[)" + verts + "]}}}}}"));
    auto* big =
        spine::SkeletonAnimation::createWithJsonFile(dir.file("big.json"), test::fixturePath("spine/hero.atlas"));
    ASSERT_NE(big, nullptr);
    big->setDebugMeshesEnabled(true);
    Rect b = big->getBoundingBox();
    EXPECT_EQ(std::vector<float>({b.origin.x, b.origin.y, b.size.width, b.size.height}),
              std::vector<float>({0, 0, 599, 6}));
    render(big);
}

// ---------------------------------------------------------------- batches

class SkeletonBatchTest : public SkeletonNodeTest {
protected:
    void SetUp() override {
        SkeletonNodeTest::SetUp();
        render(Node::create());
        two = spine::SkeletonTwoColorBatch::getInstance();
        state = two->getTwoColorTintProgramState();
        ASSERT_NE(state, nullptr);
        // Leaves the pools empty, so what a test counts is what it queued itself.
        endFrame();
    }
    // The texture is a bare GL name and the vertex contents are not filled in: what matters is how
    // commands merge, not what they show. Indices wrap at `verts`, so 5 indices over 3 vertices
    // are 0 1 2 0 1.
    spine::TwoColorTrianglesCommand* addTwo(GLuint texture, BlendFunc blend, int verts = 3, int indices = 3) {
        spine::TwoColorTriangles t;
        t.verts = two->allocateVertices(static_cast<uint32_t>(verts));
        t.vertCount = verts;
        t.indices = two->allocateIndices(static_cast<uint32_t>(indices));
        for (int i = 0; i < indices; ++i) t.indices[i] = static_cast<uint16_t>(i % verts);
        t.indexCount = indices;
        return two->addCommand(director->getRenderer(), 0, texture, state, blend, t, Mat4::IDENTITY, 0);
    }
    // Runs the queued commands the way a frame does.
    std::vector<std::string> runFrame() {
        // The recorder has to exist before the render, and the commands live in the batch until
        // endFrame(), so the render has to come before that.
        gl::Recorder rec(true);
        director->getRenderer()->render();
        endFrame();
        return rec.texts("glDrawElements");
    }
    spine::SkeletonTwoColorBatch* two = nullptr;
    GLProgramState* state = nullptr;
};

// Allocation hands out pointers into a pool that may move when it grows, so a raw pointer is good
// only until the next allocation. Commands already added are pointed at the new place, which is
// why the values are read back through ca and cb. A request of three times the capacity cannot
// fit, so growth is certain.
TEST_F(SkeletonBatchTest, PoolGrowthKeepsEveryCommandOnItsOwnGeometry) {
    spine::SkeletonBatch* plain = spine::SkeletonBatch::getInstance();
    V3F_C4B_T2F* first = plain->allocateVertices(4);
    first[0].vertices.x = 42;
    uint16_t own[3] = {0, 1, 2};
    TrianglesCommand::Triangles a{first, own, 4, 3};
    TrianglesCommand* ca = plain->addCommand(director->getRenderer(), 0, nullptr, state, BlendFunc::ALPHA_PREMULTIPLIED,
                                             a, Mat4::IDENTITY, 0);
    uint16_t* pooled = plain->allocateIndices(6);
    pooled[0] = 7;
    TrianglesCommand::Triangles b{plain->allocateVertices(2), pooled, 2, 6};
    b.verts[1].vertices.y = 9;
    TrianglesCommand* cb = plain->addCommand(director->getRenderer(), 0, nullptr, state, BlendFunc::ALPHA_PREMULTIPLIED,
                                             b, Mat4::IDENTITY, 0);
    const size_t capacity = plain->getVertexCapacity();
    plain->allocateVertices(static_cast<uint32_t>(capacity) * 3);  // grows and moves the pool
    plain->allocateIndices(5000);
    EXPECT_EQ(ca->getTriangles().verts[0].vertices.x, 42);
    EXPECT_EQ(ca->getTriangles().indices, own);  // an attachment's own indices stay put
    EXPECT_EQ(cb->getTriangles().verts[1].vertices.y, 9);
    EXPECT_EQ(cb->getTriangles().indices[0], 7);
    // These six indices were the first taken from the pool, so they begin it.
    EXPECT_EQ(cb->getTriangles().indices, plain->getIndices()->items);
    director->getRenderer()->clean();
    endFrame();
    EXPECT_EQ(plain->getNumCommands(), 0u);
    // The pool is rewound, not given up: the first vertices of the next frame take the place ca
    // had.
    EXPECT_EQ(plain->allocateVertices(1), ca->getTriangles().verts);
}

TEST_F(SkeletonBatchTest, TwoColorCommandsShareADrawOnlyWithTheWholeMaterial) {
    const BlendFunc normal{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}, screen{GL_ONE, GL_ONE_MINUS_SRC_COLOR};
    // Five indices are cut to 3, one whole triangle. With the 3 of the next command that makes the
    // 6 in the draw call, where 4 is GL_TRIANGLES and 5123 GL_UNSIGNED_SHORT.
    spine::TwoColorTrianglesCommand* c = addTwo(5, normal, 3, 5);
    EXPECT_EQ(c->getTriangles().indexCount, 3);
    addTwo(5, normal);
    EXPECT_EQ(runFrame(), std::vector<std::string>({"glDrawElements(4, 6, 5123, 0)"}));

    addTwo(5, normal);
    addTwo(6, normal);
    EXPECT_EQ(runFrame().size(), 2u);

    // Texture 7 with screen blend and texture 5 with normal blend sum to
    // the same number; they are still two materials.
    addTwo(7, screen);
    addTwo(5, normal);
    EXPECT_EQ(runFrame().size(), 2u);

    // A force-flushed first command is drawn before the second is gathered.
    addTwo(5, normal)->setForceFlush(true);
    addTwo(5, normal);
    EXPECT_EQ(runFrame().size(), 2u);
}

TEST_F(SkeletonBatchTest, GeometryIsDrawnBeforeOtherCommandsAndAtTheEnd) {
    const BlendFunc normal{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    // Gathered, never force-flushed: still drawn at the queue's end.
    addTwo(5, normal);
    EXPECT_EQ(runFrame().size(), 1u);

    // A custom command after it sees the two-colour draw done first.
    addTwo(5, normal);
    std::vector<std::string> order;
    gl::Recorder rec(true);
    CustomCommand other;
    other.init(0);
    // Counts the draws at the moment the custom command runs, so 1 means the waiting geometry was
    // sent before it.
    other.func = [&] { order.push_back("other after " + std::to_string(rec.count("glDrawElements"))); };
    director->getRenderer()->addCommand(&other);
    director->getRenderer()->render();
    endFrame();
    EXPECT_EQ(order, std::vector<std::string>({"other after 1"}));
}

TEST_F(SkeletonBatchTest, ACommandTooLargeForTheBuffersIsRefused) {
    test::LogCapture log;
    // 64000 vertices are still within reach of 16-bit indices; it is the size of the batch's own
    // buffers that turns the command away, leaving no draw and a log line.
    addTwo(5, {GL_ONE, GL_ONE_MINUS_SRC_ALPHA}, 64000, 3);
    EXPECT_TRUE(runFrame().empty());
    EXPECT_TRUE(log.contains("does not fit the batch"));
}

TEST_F(SkeletonBatchTest, TwoColorNodesTintAndKeepTheBatchOpenForANeighbour) {
    // Every slot normal: the whole of both skeletons is one material.
    auto twoColorHero = [&] {
        auto* h = hero();
        for (spSlot* s : h->getSkeleton()->slots) s->data->blendMode = SP_BLEND_MODE_NORMAL;
        h->setTwoColorTint(true);
        return h;
    };
    // A skeleton may leave its geometry gathered only if the next node goes on with the batch.
    // After a gap the second skeleton needs a draw of its own; with a hidden neighbour the one
    // draw is the first skeleton's, which must not be left waiting for it.
    struct Case {
        const char* what;
        bool gap, secondVisible;
        size_t draws;
    } cases[] = {
        {"neighbours share a draw", false, true, 1},
        {"a node between forces the flush", true, true, 2},
        {"an invisible neighbour forces the flush", false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* a = twoColorHero();
        auto* b = twoColorHero();
        EXPECT_TRUE(a->isTwoColorTint());
        Node* parent = Node::create();
        parent->addChild(a);
        if (c.gap) parent->addChild(Node::create());
        parent->addChild(b);
        b->setVisible(c.secondVisible);
        render(parent);
        // Only the skeletons' draws are counted: the camera clears nothing.
        director->getRunningScene()->getDefaultCamera()->setBackgroundBrush(
            CameraBackgroundBrush::createNoneBrush());
        // Recording starts after a first frame, so only the second one, with the brush replaced,
        // is counted.
        gl::Recorder rec(true);
        frame();
        EXPECT_EQ(rec.count("glDrawElements"), c.draws);
    }
    auto* a = hero();
    a->setTwoColorTint(true);
    a->setTwoColorTint(false);
    EXPECT_FALSE(a->isTwoColorTint());
    EXPECT_EQ(a->getGLProgramState(), GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP"));
}

}  // namespace skeletonnodetest
}  // namespace cairn
