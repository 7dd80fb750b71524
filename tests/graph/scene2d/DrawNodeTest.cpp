// Draw nodes: vertex counts of the shapes, buffer growth, one command per
// non-empty buffer, clear, and the pixels of a round dot; the immediate-mode
// primitives' colour, point size and vertex counts.
#include <gtest/gtest.h>

#include <cmath>

#include "LayerTestSupport.h"
#include "platform/GLRecorder.h"
#include "renderer/CustomCommand.h"
#include "renderer/Renderer.h"
#include "scene2d/DrawNode.h"
#include "scene2d/DrawingPrimitives.h"

using namespace cairn;
using namespace cairn::layertest;

namespace {

const Color4F kDrawWhite(1, 1, 1, 1);

using DrawNodeTest = PixelSceneTest;

TEST_F(DrawNodeTest, ShapesAddTheirVertexCounts) {
    DrawNode* node = DrawNode::create();
    EXPECT_EQ(node->getTriangleCapacity(), 512);
    EXPECT_EQ(node->getPointCapacity(), 64);
    EXPECT_EQ(node->getLineCapacity(), 256);

    const Vec2 hexagon[6] = {{0, 0}, {10, 0}, {15, 8}, {10, 16}, {0, 16}, {-5, 8}};
    struct Case {
        const char* name;
        std::function<void()> add;
        int triangles, lines, points;
    } cases[] = {
        {"dot", [&] { node->drawDot(Vec2(5, 5), 3, kDrawWhite); }, 6, 0, 0},
        {"segment", [&] { node->drawSegment(Vec2(0, 0), Vec2(10, 0), 2, kDrawWhite); }, 18, 0, 0},
        {"polygon, no border", [&] { node->drawPolygon(hexagon, 6, kDrawWhite, 0, kDrawWhite); }, 12, 0, 0},
        {"polygon, clear border", [&] { node->drawPolygon(hexagon, 6, kDrawWhite, 2, Color4F(1, 1, 1, 0)); }, 12, 0, 0},
        {"polygon, border", [&] { node->drawPolygon(hexagon, 6, kDrawWhite, 2, kDrawWhite); }, 9 * 6 - 6, 0, 0},
        {"solid rect", [&] { node->drawSolidRect(Vec2(0, 0), Vec2(4, 4), kDrawWhite); }, 6, 0, 0},
        {"solid circle", [&] { node->drawSolidCircle(Vec2(0, 0), 5, 0, 10, kDrawWhite); }, 3 * 8, 0, 0},
        {"triangle", [&] { node->drawTriangle(Vec2(0, 0), Vec2(1, 0), Vec2(0, 1), kDrawWhite); }, 3, 0, 0},
        {"line", [&] { node->drawLine(Vec2(0, 0), Vec2(1, 1), kDrawWhite); }, 0, 2, 0},
        {"rect", [&] { node->drawRect(Vec2(0, 0), Vec2(4, 4), kDrawWhite); }, 0, 8, 0},
        {"open poly of one point", [&] { node->drawPoly(hexagon, 1, false, kDrawWhite); }, 0, 0, 0},
        {"closed poly of one point", [&] { node->drawPoly(hexagon, 1, true, kDrawWhite); }, 0, 2, 0},
        {"open poly", [&] { node->drawPoly(hexagon, 3, false, kDrawWhite); }, 0, 4, 0},
        {"circle", [&] { node->drawCircle(Vec2(0, 0), 5, 0, 8, false, kDrawWhite); }, 0, 18, 0},
        {"circle to centre", [&] { node->drawCircle(Vec2(0, 0), 5, 0, 8, true, kDrawWhite); }, 0, 20, 0},
        {"quad bezier", [&] { node->drawQuadBezier(Vec2(0, 0), Vec2(5, 5), Vec2(10, 0), 4, kDrawWhite); }, 0, 8, 0},
        {"points", [&] { node->drawPoints(hexagon, 6, kDrawWhite); }, 0, 0, 6},
        {"point", [&] { node->drawPoint(Vec2(1, 1), 4, kDrawWhite); }, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        node->clear();
        c.add();
        EXPECT_EQ(node->getTriangleCount(), c.triangles);
        EXPECT_EQ(node->getLineCount(), c.lines);
        EXPECT_EQ(node->getPointCount(), c.points);
    }

    // The closing segment of a circle drawn to its centre runs from the
    // centre back to the first rim point.
    node->clear();
    node->drawCircle(Vec2(3, 4), 5, 0, 4, true, kDrawWhite);
    const V2F_C4B_T2F* lines = node->getLineBuffer();
    ASSERT_EQ(node->getLineCount(), 12);
    EXPECT_EQ(lines[9].vertices, Vec2(3, 4));
    EXPECT_EQ(lines[10].vertices, Vec2(3, 4));
    EXPECT_NEAR(lines[11].vertices.x, 8, 1e-5f);
    EXPECT_NEAR(lines[11].vertices.y, 4, 1e-5f);
    node->clear();
    node->drawPoints(hexagon, 2, kDrawWhite);
    EXPECT_EQ(node->getPointBuffer()[1].texCoords.u, 1.0f) << "points without a size are 1 big";
}

TEST_F(DrawNodeTest, BuffersGrowByTheLargerOfCapacityAndRequest) {
    DrawNode* small = DrawNode::create();
    for (int i = 0; i < 85; ++i) small->drawDot(Vec2(0, 0), 1, kDrawWhite);  // 510 vertices
    EXPECT_EQ(small->getTriangleCapacity(), 512);
    small->drawTriangle(Vec2(0, 0), Vec2(1, 0), Vec2(0, 1), kDrawWhite);
    EXPECT_EQ(small->getTriangleCapacity(), 1024);

    std::vector<Vec2> many(2000);
    DrawNode* big = DrawNode::create();
    big->drawPoints(many.data(), 2000, kDrawWhite);
    EXPECT_EQ(big->getPointCapacity(), 2064);
    DrawNode* lines = DrawNode::create();
    std::vector<Vec2> strip(1001);
    lines->drawPoly(strip.data(), 1001, false, kDrawWhite);  // 2000 vertices
    EXPECT_EQ(lines->getLineCapacity(), 2256);
    EXPECT_EQ(lines->getLineCount(), 2000);
}

TEST_F(DrawNodeTest, OneDrawPerNonEmptyBufferAndARoundDot) {
    DrawNode* node = DrawNode::create(3);
    node->drawDot(Vec2(32, 32), 16, kDrawWhite);
    test::Pixels p;
    {
        gl::Recorder rec(true);
        p = render(node);
        EXPECT_EQ(rec.texts("glDrawArrays"), (std::vector<std::string>{"glDrawArrays(4, 0, 6)"}));
    }
    // Round: inside the radius white, the square's corners stay black.
    EXPECT_TRUE(near(p, 32, 32, Color4B(255, 255, 255, 255)));
    EXPECT_TRUE(near(p, 46, 32, Color4B(255, 255, 255, 255)));
    EXPECT_TRUE(near(p, 32, 18, Color4B(255, 255, 255, 255)));
    EXPECT_TRUE(near(p, 45, 45, Color4B(0, 0, 0, 255)));
    EXPECT_TRUE(near(p, 19, 19, Color4B(0, 0, 0, 255)));
    EXPECT_TRUE(near(p, 5, 5, Color4B(0, 0, 0, 255)));

    node->drawPoint(Vec2(2, 2), 2, kDrawWhite);
    node->drawLine(Vec2(0, 60.5f), Vec2(63, 60.5f), Color4F(1, 0, 0, 1));
    node->setLineWidth(5);
    {
        gl::Recorder rec(true);
        p = frame();
        // Triangles, points, lines.
        EXPECT_EQ(rec.texts("glDrawArrays"), (std::vector<std::string>{"glDrawArrays(4, 0, 6)", "glDrawArrays(0, 0, 1)",
                                                                       "glDrawArrays(1, 0, 2)"}));
        EXPECT_EQ(rec.texts("glLineWidth"), (std::vector<std::string>{"glLineWidth(5)"}));
    }
    EXPECT_TRUE(near(p, 30, 60, Color4B(255, 0, 0, 255)));
    node->clear();
    EXPECT_EQ(node->getLineWidth(), 3);
    {
        gl::Recorder rec(true);
        frame();
        EXPECT_EQ(rec.count("glDrawArrays"), 0u);
    }
}

// A node whose draw step calls the primitives, as scripts' GL nodes do.
class PrimitivesNode : public Node {
public:
    static PrimitivesNode* create(std::function<void()> body) {
        auto* node = new PrimitivesNode();
        node->init();
        node->_body = std::move(body);
        node->autorelease();
        return node;
    }
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override {
        _command.init(_globalZOrder, transform, flags);
        _command.func = _body;
        renderer->addCommand(&_command);
    }

private:
    CustomCommand _command;
    std::function<void()> _body;
};

TEST_F(DrawNodeTest, PrimitivesKeepTheirColourAndDrawTheirCounts) {
    DrawPrimitives::releaseProgram();
    DrawPrimitives::drawColor4B(255, 128, 0, 255);
    const Color4F colour = DrawPrimitives::getDrawColor();
    EXPECT_EQ(colour.g, 128 / 255.0f);
    EXPECT_EQ(colour.r, 1.0f);
    director->setContentScaleFactor(2);
    DrawPrimitives::setPointSize(2);
    EXPECT_EQ(DrawPrimitives::getPointSize(), 4.0f);
    director->setContentScaleFactor(1);

    std::vector<std::string> draws;
    PrimitivesNode* node = PrimitivesNode::create([] {
        const Vec2 tri[3] = {{0, 0}, {32, 0}, {0, 32}};
        DrawPrimitives::drawColor4F(0, 1, 0, 1);
        DrawPrimitives::drawSolidPoly(tri, 3, Color4F(1, 0, 0, 1));
        DrawPrimitives::drawLine(Vec2(0, 50.5f), Vec2(63, 50.5f));
        DrawPrimitives::drawCircle(Vec2(40, 40), 5, 0, 4, true);
        DrawPrimitives::drawPoly(tri, 3, false);
        DrawPrimitives::setPointSize(1);
        DrawPrimitives::drawPoint(Vec2(60, 5));
    });
    test::Pixels p;
    {
        gl::Recorder rec(true);
        p = render(node);
        draws = rec.texts("glDrawArrays");
    }
    EXPECT_EQ(draws,
              (std::vector<std::string>{"glDrawArrays(6, 0, 3)", "glDrawArrays(1, 0, 2)", "glDrawArrays(3, 0, 6)",
                                        "glDrawArrays(3, 0, 3)", "glDrawArrays(0, 0, 1)"}));
    EXPECT_TRUE(near(p, 5, 5, Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(near(p, 30, 50, Color4B(0, 255, 0, 255))) << "the solid polygon left the drawing colour alone";
    EXPECT_EQ(DrawPrimitives::getDrawColor().g, 1.0f);
    DrawPrimitives::releaseProgram();
}

}  // namespace
