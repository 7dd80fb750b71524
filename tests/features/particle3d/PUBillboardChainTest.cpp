// Billboard chains: the ring of each chain, the camera-facing strip it
// builds, and the layouts 16-bit indices cannot reach.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "RendererTestSupport.h"
#include "TestSupport.h"
#include "base/AutoreleasePool.h"
#include "base/Mat4.h"
#include "particle3d/PUBillboardChain.h"
#include "platform/GLRecorder.h"

namespace cairn {
namespace pubillboardchaintest {

using Element = PUBillboardChain::ChainElement;

// An element on the x axis. With the default width of 2 and a viewer on +z, the edges of the strip
// lie at y 1 and y -1, which the tests below rely on. The colour is red so that it differs from
// the white of disabled colours.
Element at(float x, float width = 2.0f, float tex = 0.0f) {
    return Element(Vec3(x, 0, 0), width, tex, Vec4(1, 0, 0, 1), Quaternion());
}

class PUBillboardChainTest : public ::testing::Test {
protected:
    void SetUp() override {
        rec = std::make_unique<gl::Recorder>();
        renderer = rendertest::makeRenderer();
    }
    // Chains are locals of the test bodies, so they are already destroyed when this runs, while
    // the renderer and the recorder still existed.
    void TearDown() override {
        renderer.reset();
        pool.reset();
        rec.reset();
        RenderState::finalize();
    }
    std::unique_ptr<gl::Recorder> rec;
    std::unique_ptr<AutoreleasePool> pool = std::make_unique<AutoreleasePool>("chain test");
    std::unique_ptr<Renderer> renderer;
};

TEST_F(PUBillboardChainTest, PushPopAndCount) {
    PUBillboardChain chain("c", "", 3, 2);
    // Operations on chain 0, and the count and head x after each.
    const struct {
        const char* op;
        float x;
        size_t count;
        float headX;
    } steps[] = {
        {"pop", 0, 0, 0},  {"push", 1, 1, 1}, {"push", 2, 2, 2}, {"push", 3, 3, 3},
        {"push", 4, 3, 4},  // full: the oldest (1) goes
        {"pop", 0, 2, 4},  {"pop", 0, 1, 4}, {"pop", 0, 0, 0}, {"pop", 0, 0, 0},
    };
    // The fourth push meets a full ring of 3: the count stays 3, the head becomes 4 and the tail
    // is now 2. The pops then remove 2, 3 and 4 from the tail, so the head stays 4 until the chain
    // is empty, and one more pop changes nothing.
    for (const auto& s : steps) {
        if (std::string(s.op) == "push") {
            chain.pushElement(0, at(s.x));
        } else {
            chain.popTailElement(0);
        }
        EXPECT_EQ(chain.getElementCount(0), s.count) << s.op << " " << s.x;
        // An empty chain has no head to read; the headX of 0 in those rows is never compared.
        if (s.count) {
            EXPECT_EQ(chain.getElement(0, 0).position.x, s.headX) << s.op << " " << s.x;
        }
        // Chain 1 is never pushed to, so a count other than 0 would mean that the chains overlap.
        EXPECT_EQ(chain.getElementCount(1), 0u);
    }
    chain.pushElement(0, at(5));
    chain.pushElement(0, at(6));
    EXPECT_EQ(chain.getElement(0, 1).position.x, 5.0f);  // counted from the head
    // Changing the number of chains empties them: 5 and 6 are gone, although the new layout has
    // room for both.
    chain.setChainCount(3);
    EXPECT_EQ(chain.getElementCount(0), 0u);
    // A chain that does not exist is refused, not written past the ring.
    test::LogCapture log;
    chain.pushElement(7, at(1));
    EXPECT_EQ(chain.getElementCount(7), 0u);
    EXPECT_TRUE(log.contains("no chain 7"));
}

TEST_F(PUBillboardChainTest, OneElementDrawsNothing) {
    PUBillboardChain chain("c", "", 4, 1);
    chain.pushElement(0, at(0));
    chain.render(renderer.get(), Mat4::IDENTITY, nullptr);
    EXPECT_EQ(chain.getIndexCount(), 0u);
    // Forgets the calls made so far, so that only those issued by renderer->render() are counted.
    rec->clear();
    renderer->render();
    EXPECT_EQ(rec->count("glDrawElements"), 0u);
}

TEST_F(PUBillboardChainTest, StripFacesAViewerOnPlusZ) {
    PUBillboardChain chain("c", "", 4, 1);
    // Head to tail runs toward +x: push from the far end.
    chain.pushElement(0, at(2, 2.0f, 1.0f));
    chain.pushElement(0, at(1, 2.0f, 0.5f));
    chain.pushElement(0, at(0, 2.0f, 0.0f));
    Mat4 eye;
    Mat4::createTranslation(0, 0, 10, &eye);
    chain.refreshVertices(eye);
    chain.refreshIndices();
    const auto& v = chain.getVertices();
    // Three elements make two segments, each of two triangles: 2 * 6 indices.
    ASSERT_EQ(chain.getIndexCount(), 12u);
    const auto& idx = chain.getIndices();
    for (size_t t = 0; t < 12; t += 3) {
        const Vec3 a = v[idx[t]].position, b = v[idx[t + 1]].position, c = v[idx[t + 2]].position;
        // The z part of the cross product of two edges. For a viewer on +z it is positive when the
        // corners run anticlockwise.
        const float cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        EXPECT_GT(cross, 0.0f) << "triangle " << t / 3 << " winds clockwise";
    }
    // Vertices come in pairs, one pair per element: the even one on the upper edge, the odd one on
    // the lower, each half the width of 2 from the axis.
    for (size_t i = 0; i < v.size(); i += 2) {
        // The chain has room for 4 elements and holds 3, so one pair is left at its default. A
        // built pair cannot be skipped by mistake, as its y is 1 or -1.
        if (v[i].position == Vec3() && v[i + 1].position == Vec3()) continue;  // unused slot
        EXPECT_NEAR(v[i].position.y, 1.0f, 1e-5f);
        EXPECT_NEAR(v[i + 1].position.y, -1.0f, 1e-5f);
        EXPECT_EQ(v[i].color, Vec4(1, 0, 0, 1));
        EXPECT_EQ(v[i + 1].uv.y, 1.0f);
    }
}

TEST_F(PUBillboardChainTest, EveryElementIsBuiltWhetherTheRingIsFullOrWrapped) {
    const struct {
        int pushes;
        size_t elements;
    } cases[] = {{3, 3}, {4, 4}, {6, 4}};
    // Six pushes into four slots drop x 5 and 4 and leave 3 to 0, wrapped round the end of the
    // ring. The index counts to expect are 12, 18 and 18.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pushes);
        PUBillboardChain chain("c", "", 4, 1);
        for (int i = c.pushes - 1; i >= 0; --i) chain.pushElement(0, at(static_cast<float>(i)));
        ASSERT_EQ(chain.getElementCount(0), c.elements);
        Mat4 eye;
        Mat4::createTranslation(0, 0, 10, &eye);
        chain.refreshVertices(eye);
        chain.refreshIndices();
        ASSERT_EQ(chain.getIndexCount(), 6 * (c.elements - 1));
        for (size_t i = 0; i < chain.getIndexCount(); ++i) {
            const Vec3& p = chain.getVertices()[chain.getIndices()[i]].position;
            // The strip is 2 wide around y 0, so a built vertex has y 1 or -1, while a slot left
            // at its default has y 0 and fails.
            EXPECT_NEAR(std::abs(p.y), 1.0f, 1e-5f) << "index " << i << " reaches a vertex never built";
        }
    }
}

TEST_F(PUBillboardChainTest, DisabledColoursAndTextureCoordinates) {
    PUBillboardChain chain("c", "", 4, 1, false, false);
    chain.pushElement(0, at(1, 2.0f, 0.7f));
    chain.pushElement(0, at(0, 2.0f, 0.3f));
    // The viewer sits at the origin, right on the head element. That does not matter here, as only
    // colours and texture coordinates are checked, in the unused slots too.
    chain.refreshVertices(Mat4::IDENTITY);
    for (const auto& v : chain.getVertices()) {
        EXPECT_EQ(v.color, Vec4(1, 1, 1, 1));
        EXPECT_EQ(v.uv, Vec2(0, 0));
    }
}

TEST_F(PUBillboardChainTest, LayoutsPastTheIndexRangeAreRefused) {
    test::LogCapture log;
    PUBillboardChain chain("c", "", 100, 2);
    chain.pushElement(0, at(0));
    // Each element takes two vertices: 40,000 elements would need 80,000, and a 16-bit index
    // reaches 65,536. The 32,700 elements accepted at the end need 65,400.
    chain.setChainCount(400);  // 40,000 elements
    EXPECT_EQ(chain.getChainCount(), 2u);
    EXPECT_EQ(chain.getElementCount(0), 1u);  // unchanged
    // Refused by the same sum from the other side: 20,000 elements in each of the 2 chains is
    // again 40,000.
    chain.setMaxElements(20000);
    EXPECT_EQ(chain.getMaxElements(), 100u);
    EXPECT_TRUE(log.contains("refused"));
    chain.setChainCount(327);  // 32,700 elements fit
    EXPECT_EQ(chain.getChainCount(), 327u);
}

TEST_F(PUBillboardChainTest, DrawsOnlyTheIndicesOfTheLatestRefresh) {
    PUBillboardChain chain("c", "", 4, 1);
    for (float x : {3.0f, 2.0f, 1.0f, 0.0f}) chain.pushElement(0, at(x));
    chain.render(renderer.get(), Mat4::IDENTITY, nullptr);
    rec->clear();
    renderer->render();
    EXPECT_EQ(rec->texts("glDrawElements").size(), 1u);
    chain.popTailElement(0);
    chain.popTailElement(0);
    chain.render(renderer.get(), Mat4::IDENTITY, nullptr);
    // The first refresh built 18 indices for four elements. With two left only 6 are valid, and
    // drawing the old number would bring back the popped part of the strip.
    EXPECT_EQ(chain.getIndexCount(), 6u);
    rec->clear();
    renderer->render();
    std::vector<double> counts;
    // Argument 1 of glDrawElements is the number of indices.
    for (const auto& c : rec->calls())
        if (c.name == "glDrawElements") counts.push_back(c.args[1]);
    EXPECT_EQ(counts, std::vector<double>{6});
}

}  // namespace pubillboardchaintest
}  // namespace cairn
