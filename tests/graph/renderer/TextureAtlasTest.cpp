// Texture atlases: the quad operations, growth as batch nodes grow it, a
// failed resize, the pixels that a draw produces on both GL paths, and what
// each draw sends to GL.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "TextureTestSupport.h"
#include "platform/GLRecorder.h"
#include "renderer/BatchCommand.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Renderer.h"
#include "renderer/TextureAtlas.h"
#include "scene2d/Sprite.h"
#include "scene2d/SpriteBatchNode.h"

using namespace cairn;
using namespace cairn::texturetest;

namespace {

// A quad over [left, right] x [bottom, top] in clip coordinates; `id` is
// kept in the z of the top-left corner so tests can follow a quad.
V3F_C4B_T2F_Quad atlasTestQuad(float id, float left = -1, float bottom = -1, float right = 1, float top = 1,
                               Color4B colour = Color4B(255, 255, 255, 255)) {
    V3F_C4B_T2F_Quad q;
    q.tl.vertices = Vec3(left, top, 0);
    q.bl.vertices = Vec3(left, bottom, 0);
    q.tr.vertices = Vec3(right, top, 0);
    q.br.vertices = Vec3(right, bottom, 0);
    // Only the top-left corner carries the id, scaled down so that z stays well inside the clip
    // range: id 5 is stored as 0.005.
    q.tl.vertices.z = id / 1000.0f;
    for (V3F_C4B_T2F* v : {&q.tl, &q.bl, &q.tr, &q.br}) v->colors = colour;
    // Texture v runs downwards, so the top corners take v = 0 and the bottom ones v = 1.
    q.tl.texCoords = Tex2F(0, 0);
    q.bl.texCoords = Tex2F(0, 1);
    q.tr.texCoords = Tex2F(1, 0);
    q.br.texCoords = Tex2F(1, 1);
    return q;
}

// Adding 0.5 before the cast rounds to the nearest integer, because a float such as 0.005 times
// 1000 may land just below 5 and would be cut to 4. An all-zero quad reads as id 0, the same as a
// quad made with id 0.
int atlasTestId(const V3F_C4B_T2F_Quad& q) { return static_cast<int>(q.tl.vertices.z * 1000.0f + 0.5f); }

// Lists the ids in draw order over the used range only, not the whole capacity. It reads through
// getQuads, which the path test below expects to cause a new upload, so check the dirty mark
// before calling this.
std::vector<int> atlasTestIds(TextureAtlas* atlas) {
    std::vector<int> ids;
    const V3F_C4B_T2F_Quad* quads = atlas->getQuads();
    for (int64_t i = 0; i < atlas->getTotalQuads(); ++i) ids.push_back(atlasTestId(quads[i]));
    return ids;
}

// Gives each test one white 1x1 texture to build atlases on. The fixture owns the creation
// reference, and an atlas adds its own while it lives.
class TextureAtlasTest : public TextureGLTest {
protected:
    void SetUp() override {
        TextureGLTest::SetUp();
        const unsigned char white[4] = {255, 255, 255, 255};
        // White leaves a vertex colour unchanged when the two are multiplied, so the pixel checks
        // can compare with the vertex colours directly.
        texture = new Texture2D();
        ASSERT_TRUE(texture->initWithData(white, 4, Texture2D::PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
    }
    void TearDown() override {
        // The release comes before the base TearDown, so the texture goes while the base fixture
        // is still set up. The macro also copes with a null pointer, should SetUp have stopped
        // early.
        CC_SAFE_RELEASE_NULL(texture);
        TextureGLTest::TearDown();
    }
    // Builds an atlas whose quad at index i has id i, so any later reordering shows in
    // atlasTestIds. The count must not exceed the capacity, as nothing here grows the atlas.
    TextureAtlas* fill(int64_t capacity, int count) {
        TextureAtlas* atlas = TextureAtlas::createWithTexture(texture, capacity);
        // ASSERT macros return without a value and so cannot be used in a function that returns a
        // pointer.
        EXPECT_NE(atlas, nullptr);
        for (int i = 0; i < count; ++i) {
            const V3F_C4B_T2F_Quad q = atlasTestQuad(static_cast<float>(i));
            atlas->updateQuad(&q, i);
        }
        return atlas;
    }
    Texture2D* texture = nullptr;
};

}  // namespace

TEST_F(TextureAtlasTest, QuadOperationsKeepOrderAndTotals) {
    TextureAtlas* atlas = TextureAtlas::createWithTexture(texture, 10);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(texture->getReferenceCount(), 2u);
    EXPECT_EQ(atlas->getDescription(), "<TextureAtlas | totalQuads = 0>");

    // Updating past the end extends the used range over zero quads.
    const V3F_C4B_T2F_Quad five = atlasTestQuad(5);
    // Index 5 of an empty atlas makes the total 5 + 1 = 6; slots 0 to 4 were never written and
    // read as id 0.
    atlas->updateQuad(&five, 5);
    EXPECT_EQ(atlas->getTotalQuads(), 6);
    EXPECT_EQ(atlasTestIds(atlas), (std::vector<int>{0, 0, 0, 0, 0, 5}));

    atlas = fill(10, 3);
    const V3F_C4B_T2F_Quad nine = atlasTestQuad(9);
    // Inserting at 0 moves the three quads up by one. Removing index 3 then takes id 2, and
    // removing two from index 0 takes ids 9 and 0, which leaves id 1 alone.
    atlas->insertQuad(&nine, 0);
    EXPECT_EQ(atlasTestIds(atlas), (std::vector<int>{9, 0, 1, 2}));
    atlas->removeQuadAtIndex(3);
    EXPECT_EQ(atlasTestIds(atlas), (std::vector<int>{9, 0, 1}));
    atlas->removeQuadsAtIndex(0, 2);
    EXPECT_EQ(atlasTestIds(atlas), (std::vector<int>{1}));

    // Block moves in both directions, and back.
    atlas = fill(10, 8);
    // The arguments are the old index, the amount and the new index, where the new index is the
    // block's position after the move. Ids 5 and 6 go to slots 2 and 3, and ids 2 to 4 slide up by
    // two.
    atlas->moveQuadsFromIndex(5, 2, 2);
    EXPECT_EQ(atlasTestIds(atlas), (std::vector<int>{0, 1, 5, 6, 2, 3, 4, 7}));
    atlas->moveQuadsFromIndex(2, 2, 5);
    EXPECT_EQ(atlasTestIds(atlas), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    // A block longer than one step moves up: ids 0 to 2 end at slots 4 to 6, and ids 3 to 6 slide
    // down by three to fill the gap.
    atlas->moveQuadsFromIndex(0, 3, 4);
    EXPECT_EQ(atlasTestIds(atlas), (std::vector<int>{3, 4, 5, 6, 0, 1, 2, 7}));

    // The tail copy and the empty fill leave the dirty mark alone.
    atlas = fill(10, 4);
    atlas->setDirty(false);
    // This two-argument form copies everything from index 2 to the end, here ids 2 and 3, to slots
    // 6 and 7. It leaves the originals where they were.
    atlas->moveQuadsFromIndex(2, 6);
    atlas->fillWithEmptyQuadsFromIndex(0, 1);
    atlas->removeAllQuads();
    EXPECT_FALSE(atlas->isDirty());
    // Removing all quads only resets the total; the stored data stays. Raising the total to 8
    // therefore uncovers the emptied slot 0, the old ids 1 to 3, two unused slots and the copied
    // tail.
    atlas->increaseTotalQuadsWith(8);
    EXPECT_EQ(atlasTestIds(atlas), (std::vector<int>{0, 1, 2, 3, 0, 0, 2, 3}));
}

TEST_F(TextureAtlasTest, GrowsLikeABatchNodeFrom29To40To54) {
    // The batch node decides when and by how much its atlas grows.
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 29);
    ASSERT_NE(batch, nullptr);
    // Starts with the initial capacity and then gains an entry only when the capacity changes, so
    // the list is the growth history. The expected sizes fit (capacity + 1) * 4 / 3 in integers:
    // 30 * 4 / 3 = 40 and 41 * 4 / 3 = 54.
    std::vector<int64_t> batchCapacities{batch->getTextureAtlas()->getCapacity()};
    for (int i = 0; i < 50; ++i) {
        Sprite* sprite = Sprite::createWithTexture(texture);
        batch->addChild(sprite);
        EXPECT_EQ(sprite->getAtlasIndex(), i);
        const int64_t capacity = batch->getTextureAtlas()->getCapacity();
        if (capacity != batchCapacities.back()) batchCapacities.push_back(capacity);
    }
    EXPECT_EQ(batchCapacities, (std::vector<int64_t>{29, 40, 54}));
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 50);

    // Each of those resizes keeps the quads in their order.
    TextureAtlas* atlas = TextureAtlas::createWithTexture(texture, 29);
    ASSERT_NE(atlas, nullptr);
    const int64_t steps[] = {40, 54};
    const int64_t* next = steps;
    for (int i = 0; i < 50; ++i) {
        // The atlas is full at i = 29 and again at i = 40, so exactly the two steps are used; 54
        // slots are enough for the remaining inserts.
        if (atlas->getTotalQuads() == atlas->getCapacity()) {
            ASSERT_TRUE(atlas->resizeCapacity(*next++));
        }
        const V3F_C4B_T2F_Quad q = atlasTestQuad(static_cast<float>(i));
        atlas->insertQuad(&q, i);
    }
    EXPECT_EQ(atlas->getCapacity(), 54);
    std::vector<int> expected;
    for (int i = 0; i < 50; ++i) expected.push_back(i);
    EXPECT_EQ(atlasTestIds(atlas), expected);

    // The index pattern covers the whole new capacity.
    const unsigned short* last = atlas->getIndices() + 53 * 6;
    // Each quad has 4 vertices and 6 indices, so quad 53 starts at vertex 53 * 4 = 212. Its two
    // triangles share the edge between vertices 213 and 214.
    EXPECT_EQ(std::vector<unsigned short>(last, last + 6), (std::vector<unsigned short>{212, 213, 214, 215, 214, 213}));

    // Shrinking cuts the total; the same capacity changes nothing.
    ASSERT_TRUE(atlas->resizeCapacity(20));
    EXPECT_EQ(atlas->getTotalQuads(), 20);
    EXPECT_TRUE(atlas->resizeCapacity(20));
    EXPECT_EQ(atlas->getCapacity(), 20);
}

TEST_F(TextureAtlasTest, FailedResizeLeavesTheAtlasAsItWas) {
    TextureAtlas* atlas = fill(4, 3);
    test::LogCapture logs;
    // The count itself fits in 64 bits, but multiplied by the size of a quad it does not. The
    // negative count covers the other end of the range.
    EXPECT_FALSE(atlas->resizeCapacity(std::numeric_limits<int64_t>::max() / 2));
    EXPECT_FALSE(atlas->resizeCapacity(-1));
    EXPECT_TRUE(logs.contains("TextureAtlas: cannot resize"));
    EXPECT_EQ(atlas->getCapacity(), 4);
    EXPECT_EQ(atlasTestIds(atlas), (std::vector<int>{0, 1, 2}));

    // Still usable: it draws and grows afterwards.
    gl::Recorder rec(true);
    atlas->drawQuads();
    // Mode 4 is GL_TRIANGLES and 5123 is GL_UNSIGNED_SHORT; three quads of six indices make 18,
    // read from offset 0.
    EXPECT_EQ(rec.texts("glDrawElements"), std::vector<std::string>{"glDrawElements(4, 18, 5123, 0)"});
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(atlas->resizeCapacity(8));
    EXPECT_EQ(atlasTestIds(atlas), (std::vector<int>{0, 1, 2}));

    EXPECT_EQ(TextureAtlas::createWithTexture(texture, -5), nullptr);
}

TEST_F(TextureAtlasTest, DrawRangesAndCounters) {
    TextureAtlas* atlas = fill(8, 6);
    Renderer* renderer = director->getRenderer();
    renderer->clearDrawStats();
    {
        gl::Recorder rec(true);
        // A request for zero quads must return before it touches GL at all, not merely skip the
        // draw call.
        atlas->drawNumberOfQuads(0, 0);
        EXPECT_TRUE(rec.calls().empty());
    }
    gl::Recorder rec(true);
    atlas->drawNumberOfQuads(3, 2);
    // The second argument of drawNumberOfQuads is the first quad. It becomes a byte offset into
    // the index buffer: 2 quads * 6 indices * 2 bytes = 24.
    EXPECT_EQ(rec.texts("glDrawElements"), std::vector<std::string>{"glDrawElements(4, 18, 5123, 24)"});
    EXPECT_EQ(renderer->getDrawnBatches(), 1u);
    // The vertex counter counts indices, 3 * 6 = 18, not the 12 distinct corners.
    EXPECT_EQ(renderer->getDrawnVertices(), 18u);

    atlas->removeAllQuads();
    rec.clear();
    atlas->drawQuads();
    EXPECT_TRUE(rec.calls().empty());
}

// true: the VAO path with a mapped buffer; false: plain buffers.
class TextureAtlasPathTest : public TextureAtlasTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TextureAtlasPathTest, QuadsDrawTheirColoursAndUploadOnlyWhenDirty) {
    // Kept so that the last line can put the driver's table back for the tests that follow.
    gl::Table previous = gl::g_table;
    // Declared at test scope because the installed table is built with its address, and it has to
    // outlive every call made through that table.
    gl::StateTable plainState = gl::g_stateTable;
    if (!GetParam()) {
        gl::Table plain = gl::g_table;
        // Without these entry points the atlas has to fall back to plain buffers, which usesVAO
        // confirms below. The table must be installed before the atlas is created.
        plain.GenVertexArraysOES = nullptr;
        plainState.BindVertexArrayOES = nullptr;
        plain.DeleteVertexArraysOES = nullptr;
        gl::install(gl::withStateEntries(plain, &plainState));
    } else if (!gl::hasVertexArrays() || !Configuration::getInstance()->supportsShareableVAO()) {
        // Skipping returns from the test at once. In this branch no table has been replaced and no
        // program made, so there is nothing to undo.
        GTEST_SKIP() << "the driver has no vertex-array objects";
    }

    GLuint program = texturedQuadProgram();
    {
        TextureAtlas* atlas = TextureAtlas::createWithTexture(texture, 4);
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(atlas->usesVAO(), GetParam());
        const Color4B colours[4] = {Color4B(255, 0, 0, 255), Color4B(0, 255, 0, 255), Color4B(0, 0, 255, 255),
                                    Color4B(255, 255, 0, 255)};
        // Four quarters of the surface: bottom-left, bottom-right, top-left, top-right.
        const float lefts[4] = {-1, 0, -1, 0};
        const float bottoms[4] = {-1, -1, 0, 0};
        for (int i = 0; i < 4; ++i) {
            // Each quad is one unit wide and high, a quarter of the 2x2 clip square; for i = 3 it
            // spans 0 to 1 on both axes. The id is 0 throughout, since the quads are told apart by
            // colour here.
            const V3F_C4B_T2F_Quad q = atlasTestQuad(0, lefts[i], bottoms[i], lefts[i] + 1, bottoms[i] + 1, colours[i]);
            atlas->updateQuad(&q, i);
        }

        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glstate::useProgram(program);
        // With blending off the quad colours replace the clear colour, so exact pixel values can
        // be expected.
        glstate::blendFunc(BlendFunc::DISABLE.src, BlendFunc::DISABLE.dst);
        {
            gl::Recorder rec(true);
            atlas->drawQuads();
            EXPECT_EQ(rec.count("glDrawElements"), 1u);
            // The two paths upload by different calls, one by mapping the buffer and one by
            // glBufferSubData. The sum lets one check serve both.
            EXPECT_EQ(rec.count("glMapBufferOES") + rec.count("glBufferSubData"), 1u);
        }
        test::Pixels p = readAll();
        EXPECT_EQ(p.hex(16, 48), "255,0,0,255");    // bottom-left (rows are top-down)
        EXPECT_EQ(p.hex(48, 48), "0,255,0,255");    // bottom-right
        EXPECT_EQ(p.hex(16, 16), "0,0,255,255");    // top-left
        EXPECT_EQ(p.hex(48, 16), "255,255,0,255");  // top-right

        // Clean: no upload. Written through getQuads: uploaded again.
        {
            gl::Recorder rec(true);
            atlas->drawQuads();
            EXPECT_EQ(rec.count("glMapBufferOES") + rec.count("glBufferSubData"), 0u);
            // No setDirty call follows these writes, so asking for the pointer has to be enough to
            // cause an upload. Four requests before one draw still cost a single upload.
            atlas->getQuads()[0].bl.colors = Color4B(255, 255, 255, 255);
            atlas->getQuads()[0].tl.colors = Color4B(255, 255, 255, 255);
            atlas->getQuads()[0].tr.colors = Color4B(255, 255, 255, 255);
            atlas->getQuads()[0].br.colors = Color4B(255, 255, 255, 255);
            atlas->drawQuads();
            EXPECT_EQ(rec.count("glMapBufferOES") + rec.count("glBufferSubData"), 1u);
        }
        EXPECT_EQ(readAll().hex(16, 48), "255,255,255,255");
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        // Frees the atlas while the table it was created under is still installed; after the
        // restore below its buffers would be deleted through another table.
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    // GL puts off deleting a program that is still current, so it is unbound first.
    glstate::useProgram(0);
    glstate::deleteProgram(program);
    gl::install(previous);
}

INSTANTIATE_TEST_SUITE_P(Paths, TextureAtlasPathTest, ::testing::Bool());

TEST_F(TextureAtlasTest, BatchCommandDrawsTheWholeAtlasWithItsProgram) {
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
    ASSERT_NE(program, nullptr);
    TextureAtlas* atlas = TextureAtlas::createWithTexture(texture, 4);
    BatchCommand command;
    // The command is set up while the atlas is empty and run twice. The quad added in between is
    // drawn by the second run, so the quads are read at execution, not here.
    command.init(0, program, BlendFunc::ALPHA_PREMULTIPLIED, atlas, Mat4::IDENTITY, 0);
    EXPECT_EQ(command.getType(), RenderCommand::Type::BATCH);
    EXPECT_EQ(command.getTextureID(), texture->getName());

    // Empty: everything is set up, nothing is drawn or counted.
    Renderer* renderer = director->getRenderer();
    renderer->clearDrawStats();
    // Forgets the recorded GL state; otherwise a program or texture that is already bound could be
    // skipped and the counts of one below would not hold.
    glstate::invalidateStateCache();
    {
        gl::Recorder rec(true);
        command.execute();
        EXPECT_EQ(rec.count("glUseProgram"), 1u);
        EXPECT_EQ(rec.count("glBindTexture"), 1u);
        // Factor 1 is GL_ONE and 771 is GL_ONE_MINUS_SRC_ALPHA, the usual pair for premultiplied
        // colours.
        EXPECT_EQ(rec.texts("glBlendFunc"), std::vector<std::string>{"glBlendFunc(1, 771)"});
        EXPECT_EQ(rec.count("glDrawElements"), 0u);
    }
    EXPECT_EQ(renderer->getDrawnBatches(), 0u);

    const V3F_C4B_T2F_Quad q = atlasTestQuad(0, -1, -1, 1, 1, Color4B(0, 255, 0, 255));
    atlas->updateQuad(&q, 0);
    // The quad is given in clip coordinates, so the projection must be identity for it to cover
    // the surface.
    director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    command.execute();
    EXPECT_EQ(readAll().hex(32, 32), "0,255,0,255");
    // The statistics were cleared before the empty run, so this one batch is the second run's
    // alone.
    EXPECT_EQ(renderer->getDrawnBatches(), 1u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
