// GPU buffers, vertex streams and primitives on the recording table: where
// updates land, what a draw binds and in which order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RendererTestSupport.h"
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "platform/GL.h"
#include "platform/GLRecorder.h"
#include "renderer/Primitive.h"
#include "renderer/PrimitiveCommand.h"
#include "renderer/VertexIndexBuffer.h"
#include "renderer/VertexIndexData.h"

using namespace cairn;

namespace {

// Tests buffers, vertex streams, primitives and the primitive command by the GL calls they issue,
// not by pixels drawn. The fixture installs a recorder, each test clears it just before the step
// under test where earlier calls would get in the way, and args() or texts() then picks calls out
// by name. Buffer updates come first, then the streams that refer to buffers, then draws built on
// both, and last a command that wraps a draw. Objects from the create() functions are not released
// by the tests, so an autorelease pool spans each one.
class VertexBufferTest : public ::testing::Test {
protected:
    void SetUp() override {
        rec = std::make_unique<gl::Recorder>();
        pool = std::make_unique<AutoreleasePool>("vertex buffer test");
        Configuration::getInstance()->gatherGPUInfo();
        // The state cache can outlive a test. Forgetting it here makes the first bind or blend of
        // a test reach GL even if an earlier test left the same value set.
        glstate::invalidateStateCache();
        // Drops the calls made while gathering GPU info, so a test starts with an empty recording.
        rec->clear();
    }
    void TearDown() override {
        // The pool goes before the recorder, so GL calls made by objects it destroys still land on
        // the recording table.
        pool.reset();
        rec.reset();
    }
    // Arguments of the calls with this name, in order.
    std::vector<std::vector<double>> args(const std::string& name) const {
        // The arguments are copied out, so a result stays valid after the recorder is cleared.
        std::vector<std::vector<double>> out;
        for (const auto& c : rec->calls())
            if (c.name == name) out.push_back(c.args);
        return out;
    }

    std::unique_ptr<gl::Recorder> rec;
    std::unique_ptr<AutoreleasePool> pool;
};

TEST_F(VertexBufferTest, UpdatesAreClippedToTheBuffer) {
    // 160 bytes of source, more than the largest request below, which is 10 vertices of 8 bytes.
    std::vector<float> data(40, 1.0f);
    struct Case {
        int count, begin;
        bool written;
        // Doubles, because that is how the recorder keeps every argument. For 10 vertices at 95,
        // only 100 - 95 = 5 fit: offset 95 * 8 = 760, size 5 * 8 = 40. A negative start moves to 0
        // without shortening the count, so 4 at -3 still writes 32 bytes.
        double offset, bytes;  // of glBufferSubData
    };
    // 100 vertices of 8 bytes.
    const Case cases[] = {
        {4, 0, true, 0, 32},      // plain
        {4, -3, true, 0, 32},     // a negative start writes at vertex 0
        {10, 95, true, 760, 40},  // only the 5 that fit
        {1, 99, true, 792, 8},    // the last vertex
        {3, 100, false, 0, 0},    // nothing left to write
        {0, 10, false, 0, 0},     // nothing asked
        {-2, 10, false, 0, 0},
    };
    VertexBuffer* vb = VertexBuffer::create(8, 100, GL_DYNAMIC_DRAW);
    ASSERT_NE(vb, nullptr);
    for (const Case& c : cases) {
        rec->clear();
        EXPECT_EQ(vb->updateVertices(data.data(), c.count, c.begin), c.written) << c.count << " at " << c.begin;
        const auto writes = args("glBufferSubData");
        // Must stop the test on a mismatch, since writes[0] is read below.
        ASSERT_EQ(writes.size(), c.written ? 1u : 0u) << c.count << " at " << c.begin;
        if (!c.written) continue;
        EXPECT_EQ(writes[0][0], GL_ARRAY_BUFFER);
        EXPECT_EQ(writes[0][1], c.offset) << c.count << " at " << c.begin;
        EXPECT_EQ(writes[0][2], c.bytes) << c.count << " at " << c.begin;
    }
    EXPECT_FALSE(vb->updateVertices(nullptr, 4, 0));

    // Indices follow the same rules with their own size.
    IndexBuffer* ib = IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_UINT_32, 6);
    ASSERT_NE(ib, nullptr);
    rec->clear();
    EXPECT_TRUE(ib->updateIndices(data.data(), 4, 4));
    const auto writes = args("glBufferSubData");
    ASSERT_EQ(writes.size(), 1u);
    // Four indices of 4 bytes at index 4 of 6: two fit, giving offset 16 and 8 bytes, and the call
    // still returns true. The last argument is compared with itself, so the source pointer is not
    // checked.
    EXPECT_EQ(writes[0], (std::vector<double>{GL_ELEMENT_ARRAY_BUFFER, 16, 8, writes[0][3]}));
}

TEST_F(VertexBufferTest, CreationReservesTheWholeBufferAndRefusesEmptyOnes) {
    VertexBuffer* vb = VertexBuffer::create(24, 10, GL_STATIC_DRAW);
    ASSERT_NE(vb, nullptr);
    EXPECT_NE(vb->getVBO(), 0u);
    const auto reserves = args("glBufferData");
    ASSERT_EQ(reserves.size(), 1u);
    // 24 * 10 = 240 bytes, with a null data pointer: storage is reserved but not filled.
    EXPECT_EQ(reserves[0], (std::vector<double>{GL_ARRAY_BUFFER, 240, 0, GL_STATIC_DRAW}));
    // Left unbound.
    EXPECT_EQ(rec->texts("glBindBuffer").back(), "glBindBuffer(34962, 0)");

    EXPECT_EQ(VertexBuffer::create(0, 10), nullptr);
    EXPECT_EQ(VertexBuffer::create(24, 0), nullptr);
    EXPECT_EQ(IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_SHORT_16, 0), nullptr);
    EXPECT_EQ(Primitive::create(nullptr, nullptr, GL_TRIANGLES), nullptr);
    IndexBuffer* shorts = IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_SHORT_16, 3);
    ASSERT_NE(shorts, nullptr);
    // The recording was not cleared, so back() picks the newest reservation: 3 indices of 2 bytes.
    EXPECT_EQ(args("glBufferData").back()[1], 6);
}

TEST_F(VertexBufferTest, StreamsReplaceBySemanticAndBindInOrder) {
    VertexBuffer* first = VertexBuffer::create(20, 4);
    VertexBuffer* second = VertexBuffer::create(20, 4);
    VertexData* data = VertexData::create();
    // Taken before any stream is set, so the checks below measure only the reference that the
    // vertex data holds.
    const unsigned baseCount = first->getReferenceCount();

    // Colour on 2 is declared before position on 0, both in `second`.
    EXPECT_FALSE(data->setStream(nullptr, VertexStreamAttribute(0, 2, GL_FLOAT, 2)));
    EXPECT_TRUE(data->setStream(first, VertexStreamAttribute(12, 2, GL_UNSIGNED_BYTE, 4, true)));
    EXPECT_EQ(first->getReferenceCount(), baseCount + 1);
    // Same semantic 2 with another buffer: the old stream is replaced and its reference to `first`
    // dropped.
    EXPECT_TRUE(data->setStream(second, VertexStreamAttribute(12, 2, GL_FLOAT, 2)));
    EXPECT_EQ(first->getReferenceCount(), baseCount);
    EXPECT_TRUE(data->setStream(second, VertexStreamAttribute(0, 0, GL_FLOAT, 3)));
    EXPECT_EQ(data->getVertexStreamCount(), 2u);
    EXPECT_EQ(data->getStreamBuffer(2), second);
    EXPECT_EQ(data->getStreamAttribute(2)->_type, static_cast<GLenum>(GL_FLOAT));

    // Removes the binds made while creating the buffers, which would otherwise break the exact
    // glBindBuffer comparison below.
    rec->clear();
    data->use();
    const auto pointers = args("glVertexAttribPointer");
    ASSERT_EQ(pointers.size(), 2u);
    // Recorded as index, size, type, normalized, stride, offset. Streams come out by ascending
    // semantic, so position leads though it was set last, and the stride 20 is the buffer's vertex
    // size.
    EXPECT_EQ(pointers[0], (std::vector<double>{0, 3, GL_FLOAT, 0, 20, 0}));
    EXPECT_EQ(pointers[1], (std::vector<double>{2, 2, GL_FLOAT, 0, 20, 12}));
    // One buffer for both streams: bound once.
    EXPECT_EQ(rec->texts("glBindBuffer"),
              (std::vector<std::string>{"glBindBuffer(34962, " + std::to_string(second->getVBO()) + ")"}));
    // Exactly the two streamed attributes are enabled.
    EXPECT_EQ(args("glEnableVertexAttribArray").size(), 2u);
}

TEST_F(VertexBufferTest, PrimitivesDrawWithTheirIndexTypeOrWithout) {
    VertexBuffer* vb = VertexBuffer::create(12, 8);
    VertexData* data = VertexData::create();
    data->setStream(vb, VertexStreamAttribute(0, 0, GL_FLOAT, 3));
    IndexBuffer* ints = IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_UINT_32, 12);
    IndexBuffer* shorts = IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_SHORT_16, 12);

    struct Case {
        IndexBuffer* indices;
        GLenum type;
        // The offset is in bytes, not indices: a start of 3 gives 3 * 4 = 12 for 32-bit indices
        // and 3 * 2 = 6 for 16-bit ones.
        double format, offset;
    };
    for (const Case& c :
         {Case{ints, GL_TRIANGLES, GL_UNSIGNED_INT, 12}, Case{shorts, GL_LINES, GL_UNSIGNED_SHORT, 6}}) {
        Primitive* primitive = Primitive::create(data, c.indices, c.type);
        ASSERT_NE(primitive, nullptr);
        primitive->setStart(3);
        primitive->setCount(6);
        rec->clear();
        primitive->draw();
        const auto draws = args("glDrawElements");
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0], (std::vector<double>{static_cast<double>(c.type), 6, c.format, c.offset}));
        // Both targets are left unbound.
        const auto binds = rec->texts("glBindBuffer");
        ASSERT_GE(binds.size(), 2u);
        EXPECT_EQ(binds[binds.size() - 2], "glBindBuffer(34963, 0)");
        EXPECT_EQ(binds.back(), "glBindBuffer(34962, 0)");
    }

    Primitive* arrays = Primitive::create(data, nullptr, GL_TRIANGLE_STRIP);
    arrays->setStart(2);
    arrays->setCount(4);
    // Needed for the zero count below, as the loop above recorded glDrawElements calls.
    rec->clear();
    arrays->draw();
    EXPECT_EQ(rec->count("glDrawElements"), 0u);
    // Without indices the start is passed as the first vertex, unscaled.
    EXPECT_EQ(args("glDrawArrays"), (std::vector<std::vector<double>>{{GL_TRIANGLE_STRIP, 2, 4}}));
}

TEST_F(VertexBufferTest, APrimitiveCommandSetsItsTextureAndBlendThenDrawsAndCounts) {
    VertexBuffer* vb = VertexBuffer::create(12, 8);
    VertexData* data = VertexData::create();
    data->setStream(vb, VertexStreamAttribute(0, 0, GL_FLOAT, 3));
    Primitive* primitive = Primitive::create(data, nullptr, GL_TRIANGLES);
    primitive->setCount(6);
    Renderer* counters = Director::getInstance()->getRenderer();
    // The counters belong to the Director's shared renderer, so they are zeroed to count this
    // command alone.
    counters->clearDrawStats();

    PrimitiveCommand cmd;
    EXPECT_EQ(cmd.getType(), RenderCommand::Type::PRIMITIVE);
    cmd.init(0, 42, nullptr, BlendFunc::ADDITIVE, primitive, Mat4(), 0);
    rec->clear();
    // Run directly rather than through the renderer's queue, yet it still adds one batch and six
    // vertices to the counters.
    cmd.execute();
    std::vector<std::string> order;
    // Keeps just three kinds of call, so buffer and attribute setup between them does not affect
    // the order check.
    for (const auto& c : rec->calls())
        if (c.name == "glBindTexture" || c.name == "glBlendFunc" || c.name == "glDrawArrays") order.push_back(c.text());
    EXPECT_EQ(order,
              (std::vector<std::string>{"glBindTexture(3553, 42)", "glBlendFunc(770, 1)", "glDrawArrays(4, 0, 6)"}));
    EXPECT_EQ(counters->getDrawnBatches(), 1u);
    EXPECT_EQ(counters->getDrawnVertices(), 6u);
}

}  // namespace
