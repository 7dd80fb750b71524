// Draw nodes: vertex counts of the shapes, buffer growth, one command per
// non-empty buffer, clear, and the pixels of a round dot; what lies off
// screen draws nothing and comes back as it was; the immediate-mode
// primitives' colour, point size and vertex counts.
#include <gtest/gtest.h>

#include <cmath>

#include "LayerTestSupport.h"
#include "platform/GLRecorder.h"
#include "renderer/CustomCommand.h"
#include "renderer/GLProgram.h"
#include "renderer/Renderer.h"
#include "renderer/ccGLStateCache.h"
#include "scene2d/Camera.h"
#include "scene2d/DrawNode.h"
#include "scene2d/DrawingPrimitives.h"
#include "scene2d/Scene.h"
#include "view/GLView.h"

using namespace cairn;
using namespace cairn::layertest;

namespace {

const Color4F kDrawWhite(1, 1, 1, 1);

using DrawNodeTest = PixelSceneTest;

// One node serves all the cases, so the capacities are read before anything is drawn: later shapes
// could enlarge the buffers, and clear() is used here just for the counts.
TEST_F(DrawNodeTest, ShapesAddTheirVertexCounts) {
    DrawNode* node = DrawNode::create();
    EXPECT_EQ(node->getTriangleCapacity(), 512);
    EXPECT_EQ(node->getPointCapacity(), 64);
    EXPECT_EQ(node->getLineCapacity(), 256);

    // A convex outline. The cases that need fewer points pass a smaller count and use the first
    // ones of this array.
    const Vec2 hexagon[6] = {{0, 0}, {10, 0}, {15, 8}, {10, 16}, {0, 16}, {-5, 8}};
    // Each row gives the expected size of all three buffers, so a shape that lands in the wrong
    // buffer fails as well. A filled hexagon is 6 - 2 = 4 triangles, or 12 vertices; a visible
    // border adds 6 per edge, giving 12 + 36 = 48, which is 9 * 6 - 6. Lines cost 2 vertices per
    // segment: an open poly of 3 points has 2 segments and 4 vertices, while a closed poly of one
    // point still yields a segment from the point to itself.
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
        // Counts add up from shape to shape, so without this the segment after the dot would read
        // 6 + 18 = 24 instead of 18.
        node->clear();
        c.add();
        EXPECT_EQ(node->getTriangleCount(), c.triangles);
        EXPECT_EQ(node->getLineCount(), c.lines);
        EXPECT_EQ(node->getPointCount(), c.points);
    }

    // The closing segment of a circle drawn to its centre runs from the
    // centre back to the first rim point.
    node->clear();
    // Four sides take vertices 0 to 7, the line from the last rim point to the centre takes 8 and
    // 9, and the closing segment takes 10 and 11.
    node->drawCircle(Vec2(3, 4), 5, 0, 4, true, kDrawWhite);
    const V2F_C4B_T2F* lines = node->getLineBuffer();
    // An ASSERT, because the checks below index up to 11 and would read past the vertices if the
    // count were smaller.
    ASSERT_EQ(node->getLineCount(), 12);
    EXPECT_EQ(lines[9].vertices, Vec2(3, 4));
    EXPECT_EQ(lines[10].vertices, Vec2(3, 4));
    // The rim starts at angle 0, so its first point is the centre moved right by the radius: 3 + 5
    // = 8, with y still 4. The tolerance allows for the rounding of sine and cosine.
    EXPECT_NEAR(lines[11].vertices.x, 8, 1e-5f);
    EXPECT_NEAR(lines[11].vertices.y, 4, 1e-5f);
    node->clear();
    node->drawPoints(hexagon, 2, kDrawWhite);
    EXPECT_EQ(node->getPointBuffer()[1].texCoords.u, 1.0f) << "points without a size are 1 big";
}

// When a request does not fit, the capacity rises by the larger of the present capacity and the
// vertices asked for. Small requests therefore double the buffer, and large ones extend it by
// exactly their own size.
TEST_F(DrawNodeTest, BuffersGrowByTheLargerOfCapacityAndRequest) {
    DrawNode* small = DrawNode::create();
    // A dot is 6 vertices, so 85 of them stop two short of 512 and must not trigger growth yet.
    for (int i = 0; i < 85; ++i) small->drawDot(Vec2(0, 0), 1, kDrawWhite);  // 510 vertices
    EXPECT_EQ(small->getTriangleCapacity(), 512);
    // 510 + 3 = 513 no longer fits; the capacity of 512 is larger than the request of 3, so it
    // doubles.
    small->drawTriangle(Vec2(0, 0), Vec2(1, 0), Vec2(0, 1), kDrawWhite);
    EXPECT_EQ(small->getTriangleCapacity(), 1024);

    // The points are all alike, since it is their number that matters: 2000 exceeds the initial
    // 64, which gives 64 + 2000 = 2064 rather than a doubling to 128.
    std::vector<Vec2> many(2000);
    DrawNode* big = DrawNode::create();
    big->drawPoints(many.data(), 2000, kDrawWhite);
    EXPECT_EQ(big->getPointCapacity(), 2064);
    DrawNode* lines = DrawNode::create();
    // An open strip of 1001 points has 1000 segments and so 2000 line vertices; the capacity
    // becomes 256 + 2000 = 2256.
    std::vector<Vec2> strip(1001);
    lines->drawPoly(strip.data(), 1001, false, kDrawWhite);  // 2000 vertices
    EXPECT_EQ(lines->getLineCapacity(), 2256);
    EXPECT_EQ(lines->getLineCount(), 2000);
}

// The recorded calls are compared as text, where the first argument is the GL mode: 4 is
// GL_TRIANGLES, 0 is GL_POINTS and 1 is GL_LINES. The 3 passed to create() is the line width that
// clear() is later expected to bring back.
TEST_F(DrawNodeTest, OneDrawPerNonEmptyBufferAndARoundDot) {
    DrawNode* node = DrawNode::create(3);
    node->drawDot(Vec2(32, 32), 16, kDrawWhite);
    test::Pixels p;
    {
        // The recorder lives in a block of its own so that it holds the calls of one frame and the
        // next recording starts empty.
        gl::Recorder rec(true);
        p = render(node);
        EXPECT_EQ(rec.texts("glDrawArrays"), (std::vector<std::string>{"glDrawArrays(4, 0, 6)"}));
    }
    // Round: inside the radius white, the square's corners stay black.
    EXPECT_TRUE(near(p, 32, 32, Color4B(255, 255, 255, 255)));
    // 14 right of the centre, inside the radius of 16.
    EXPECT_TRUE(near(p, 46, 32, Color4B(255, 255, 255, 255)));
    EXPECT_TRUE(near(p, 32, 18, Color4B(255, 255, 255, 255)));
    // 13 right and 13 up is about 18.4 from the centre: outside the circle yet inside the 32 x 32
    // square that the quad covers, so this pixel tells a round dot from a square one.
    EXPECT_TRUE(near(p, 45, 45, Color4B(0, 0, 0, 255)));
    EXPECT_TRUE(near(p, 19, 19, Color4B(0, 0, 0, 255)));
    EXPECT_TRUE(near(p, 5, 5, Color4B(0, 0, 0, 255)));

    // The node is already in the scene that render() set up, so adding shapes and drawing another
    // frame() is enough. The dot stays in the triangle buffer and is drawn again with them.
    node->drawPoint(Vec2(2, 2), 2, kDrawWhite);
    // The half puts the line on the centre of pixel row 60, where the colour is sampled below.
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
    // clear() drops the width of 5 set above along with the shapes and returns to the width given
    // at creation.
    EXPECT_EQ(node->getLineWidth(), 3);
    {
        gl::Recorder rec(true);
        frame();
        EXPECT_EQ(rec.count("glDrawArrays"), 0u);
    }
}

// The window is 64x64 points and pixels. Each case puts one kind of shape
// somewhere under a parent and says whether its buffer may show.
TEST_F(DrawNodeTest, WhatLiesOffScreenQueuesNoDraw) {
    const Color4F red(1, 0, 0, 1);
    // The last column counts draw calls, not visible pixels. A node may be drawn although nothing
    // of it shows, as several cases expect; what must not happen is that something visible is left
    // out.
    struct Case {
        const char* name;
        std::function<void(DrawNode*, Node* parent)> set;
        size_t draws;
    } cases[] = {
        {"dot left", [&](DrawNode* n, Node*) { n->drawDot(Vec2(-20, 32), 5, red); }, 0},
        {"dot right", [&](DrawNode* n, Node*) { n->drawDot(Vec2(90, 32), 5, red); }, 0},
        {"dot below", [&](DrawNode* n, Node*) { n->drawDot(Vec2(32, -20), 5, red); }, 0},
        {"dot above", [&](DrawNode* n, Node*) { n->drawDot(Vec2(32, 90), 5, red); }, 0},
        {"dot reaching in from the left", [&](DrawNode* n, Node*) { n->drawDot(Vec2(-3, 32), 5, red); }, 1},
        {"two dots off either side, the span between on screen",
         [&](DrawNode* n, Node*) {
             // The triangle buffer is judged by one span over all its shapes. Here it runs from
             // -25 to 95 and crosses the window, so the node is drawn though neither dot shows.
             n->drawDot(Vec2(-20, 32), 5, red);
             n->drawDot(Vec2(90, 32), 5, red);
         },
         1},
        {"rectangle round the whole screen",
         [&](DrawNode* n, Node*) { n->drawSolidRect(Vec2(-100, -100), Vec2(200, 200), red); }, 1},
        {"node moved off", [&](DrawNode* n, Node*) {
             n->drawDot(Vec2(32, 32), 5, red);
             // The dot's centre ends up at y 92, its lower edge at 87, above the window's 64.
             n->setPosition(0, 60);
         }, 0},
        {"12-pixel point whose centre is 4 off the left", [&](DrawNode* n, Node*) { n->drawPoint(Vec2(-4, 32), 12, red); }, 1},
        {"2-pixel point 4 off the left", [&](DrawNode* n, Node*) { n->drawPoint(Vec2(-4, 32), 2, red); }, 0},
        {"9-pixel line 3 below",
         [&](DrawNode* n, Node*) {
             // Half the width counts as reach: 4.5 pixels up from y -3 gets to 1.5 and into the
             // window. With the width of 1 in the next case the line ends at -2.5.
             n->setLineWidth(9);
             n->drawLine(Vec2(0, -3), Vec2(64, -3), red);
         },
         1},
        {"1-pixel line 3 below",
         [&](DrawNode* n, Node*) {
             n->setLineWidth(1);
             n->drawLine(Vec2(0, -3), Vec2(64, -3), red);
         },
         0},
        {"parent's scale takes it off",
         [&](DrawNode* n, Node* parent) {
             n->drawDot(Vec2(20, 20), 2, red);
             // The centre moves to 80, 80 and the radius grows to 8, so the dot starts at 72.
             parent->setScale(4);
         },
         0},
        {"parent's scale brings it in",
         [&](DrawNode* n, Node* parent) {
             n->drawDot(Vec2(100, 100), 4, red);
             // The centre comes in to 25, 25. Judging by the node's own coordinates would lose
             // this dot.
             parent->setScale(0.25f);
         },
         1},
        {"parent's rotation brings it in",
         [&](DrawNode* n, Node* parent) {
             n->drawDot(Vec2(-20, -20), 2, red);
             parent->setPosition(32, 32);
             // Half a turn about 32, 32 takes the dot from 20 before the parent's origin to 20
             // past it, at 52, 52.
             parent->setRotation(180);
         },
         1},
        {"parent's rotation takes it off",
         [&](DrawNode* n, Node* parent) {
             n->drawDot(Vec2(10, 40), 2, red);
             parent->setPosition(32, 32);
             // The dot is 41 from the pivot, and a quarter turn in either direction carries it
             // past the edge of the window.
             parent->setRotation(90);
         },
         0},
        {"a depth of its own", [&](DrawNode* n, Node*) {
             n->drawDot(Vec2(-20, 32), 5, red);
             // The dot is still left of the window, but a depth other than zero makes its place on
             // screen depend on the projection, and the node is expected to draw instead of being
             // culled.
             n->setPositionZ(1);
         }, 1},
        {"parent turned about x",
         [&](DrawNode* n, Node* parent) {
             n->drawDot(Vec2(-20, 32), 5, red);
             // A turn out of the screen plane is likewise drawn without being culled, even when it
             // is the parent that is turned.
             parent->setRotation3D(Vec3(30, 0, 0));
         },
         1},
        {"another program",
         [&](DrawNode* n, Node*) {
             n->drawDot(Vec2(-20, 32), 5, red);
             // With a program other than the node's own, the cull is expected to stand aside and
             // the off-screen dot is still submitted.
             n->setGLProgram(GLProgramCache::getInstance()->getGLProgram(
                 GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV));
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* parent = Node::create();
        DrawNode* node = DrawNode::create();
        parent->addChild(node);
        c.set(node, parent);
        gl::Recorder rec(true);
        render(parent);
        EXPECT_EQ(rec.count("glDrawArrays"), c.draws);
        // The renderer's own count has to agree with the GL calls: a culled node must not be
        // reported as a drawn batch.
        EXPECT_EQ(director->getRenderer()->getDrawnBatches(), c.draws);
    }

    // Every camera judges by the same rule: one placed as the default
    // camera culls the same dot, and one moved over it draws it.
    Scene* scene = Scene::create();
    Camera* other = Camera::create();
    // The flag matches the camera mask given to the node below, so it is this camera through which
    // the dot is seen or culled.
    other->setCameraFlag(2);
    scene->addChild(other);
    DrawNode* node = DrawNode::create();
    node->drawDot(Vec2(-20, 32), 5, red);
    node->setCameraMask(2);
    scene->addChild(node);
    director->replaceScene(scene);
    {
        gl::Recorder rec(true);
        director->mainLoop(0);
        EXPECT_EQ(rec.count("glDrawArrays"), 0u) << "under another camera";
    }
    // Moving the camera 40 to the left makes it cover x from -40 to 24, which includes the dot at
    // -20. The dot itself has not moved.
    other->setPosition(other->getPosition() - Vec2(40, 0));
    gl::Recorder rec(true);
    director->mainLoop(0);
    EXPECT_EQ(rec.count("glDrawArrays"), 1u) << "under another camera moved over it";
}

// A point's size is in pixels of the frame: with 128 points of design on
// the 64 pixels, a 12-pixel point reaches 12 points past its centre.
TEST_F(DrawNodeTest, PointsReachByTheirPixelsUnderAScaledView) {
    // One pixel is now two points, so a 12-pixel point is 24 points across. At x -10 it reaches 2
    // and shows; at -20 it ends at -8. Taking the size for points would give a reach of 6 and
    // wrongly cull the first case.
    director->getOpenGLView()->setDesignResolutionSize(128, 128, ResolutionPolicy::CONTAIN);
    struct Case {
        float x;
        size_t draws;
    } cases[] = {{-10, 1}, {-20, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        DrawNode* node = DrawNode::create();
        node->drawPoint(Vec2(c.x, 64), 12, Color4F(1, 0, 0, 1));
        gl::Recorder rec(true);
        render(node);
        EXPECT_EQ(rec.count("glDrawArrays"), c.draws);
    }
}

TEST_F(DrawNodeTest, ShapesOffScreenComeBackAsTheyWere) {
    DrawNode* node = DrawNode::create(3);
    node->drawDot(Vec2(20, 20), 8, Color4F(1, 0, 0, 1));
    node->drawPoint(Vec2(50, 10), 6, Color4F(0, 1, 0, 1));
    node->drawLine(Vec2(4, 50.5f), Vec2(60, 50.5f), Color4F(0, 0, 1, 1));
    // One shape in each of the three buffers, so the comparison below would notice any of them
    // failing to return.
    const test::Pixels before = render(node);
    node->setPosition(200, 0);
    {
        gl::Recorder rec(true);
        frame();
        EXPECT_EQ(rec.count("glDrawArrays"), 0u);
        // Out of view the node queues nothing at all: no GL call is its.
        EXPECT_EQ(rec.count("glLineWidth"), 0u);
        EXPECT_EQ(rec.count("glUseProgram"), 0u);
    }
    node->setPosition(0, 0);
    EXPECT_EQ(frame().rgba, before.rgba) << "the same picture as never culled";
    // Shapes added while out of view count when it comes back.
    node->setPosition(200, 0);
    // Added while nothing of the node is drawn, so the new vertices must still reach the GL on the
    // first frame back in view.
    node->drawDot(Vec2(40, 30), 4, Color4F(1, 1, 0, 1));
    frame();
    node->setPosition(0, 0);
    EXPECT_TRUE(near(frame(), 40, 30, Color4B(255, 255, 0, 255)));
    // Cleared, the old shapes' span is gone: a dot off screen is not kept
    // in view by what used to be there.
    node->clear();
    // This dot spans -24 to -16. Joined with the earlier shapes, which reached from x 4 to 60, the
    // span would cross the window and the node would be drawn.
    node->drawDot(Vec2(-20, 20), 4, Color4F(1, 1, 0, 1));
    gl::Recorder rec(true);
    frame();
    EXPECT_EQ(rec.count("glDrawArrays"), 0u);
}

// A node whose draw step calls the primitives, as scripts' GL nodes do.
class PrimitivesNode : public Node {
public:
    // The node is autoreleased: a caller has to add it to a tree or retain it before the pool is
    // drained.
    static PrimitivesNode* create(std::function<void()> body) {
        auto* node = new PrimitivesNode();
        node->init();
        node->_body = std::move(body);
        node->autorelease();
        return node;
    }
    // Nothing is drawn here. The call queues a command, and the body runs when the renderer gets
    // to it, in order with the other nodes' commands. The renderer receives the command's address,
    // so the command is a member and not a local; the body is copied into it, not moved, so that
    // it is there again next frame.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override {
        _command.init(_globalZOrder, transform, flags);
        _command.func = _body;
        renderer->addCommand(&_command);
    }

private:
    CustomCommand _command;
    std::function<void()> _body;
};

// The primitives draw their lines with whatever width the GL holds: a draw
// node's thin lines before them set it while they are drawn; off screen the
// node leaves the width alone.
TEST_F(DrawNodeTest, PrimitivesDrawWithTheWidthOfTheLinesDrawnBeforeThem) {
    // The wide line's node is added first and is therefore drawn before the primitives, which is
    // what lets its width carry over to them.
    Node* content = Node::create();
    DrawNode* wide = DrawNode::create(7);
    wide->drawLine(Vec2(0, 10.5f), Vec2(64, 10.5f), Color4F(0, 0, 1, 1));
    content->addChild(wide);
    content->addChild(PrimitivesNode::create([] {
        DrawPrimitives::drawColor4F(0, 1, 0, 1);
        DrawPrimitives::drawLine(Vec2(0, 40.5f), Vec2(64, 40.5f));
    }));
    // Sets a known width of 1, so the thick line below can come only from the draw node.
    glstate::setLineWidth(1);
    test::Pixels p = render(content);
    // Row 43 is the telling one: a line at 40.5 that is 7 wide covers 37 to 44, whereas one 1 wide
    // covers row 40 alone.
    EXPECT_TRUE(near(p, 30, 43, Color4B(0, 255, 0, 255)));
    EXPECT_TRUE(near(p, 30, 12, Color4B(0, 0, 255, 255)));
    wide->setPosition(0, -100);
    // The first frame left the width at 7. Without this reset the primitive would be thick again
    // whether or not the culled node touched the width.
    glstate::setLineWidth(1);
    p = frame();
    EXPECT_TRUE(near(p, 30, 40, Color4B(0, 255, 0, 255)));
    EXPECT_TRUE(near(p, 30, 43, Color4B(0, 0, 0, 255))) << "one pixel wide, the width GL held";
    EXPECT_TRUE(near(p, 30, 12, Color4B(0, 0, 0, 255)));
    DrawPrimitives::releaseProgram();
}

TEST_F(DrawNodeTest, PrimitivesKeepTheirColourAndDrawTheirCounts) {
    // The primitives are static functions, and their colour and point size outlast a single test,
    // so this test sets what it relies on.
    DrawPrimitives::releaseProgram();
    DrawPrimitives::drawColor4B(255, 128, 0, 255);
    const Color4F colour = DrawPrimitives::getDrawColor();
    EXPECT_EQ(colour.g, 128 / 255.0f);
    EXPECT_EQ(colour.r, 1.0f);
    director->setContentScaleFactor(2);
    DrawPrimitives::setPointSize(2);
    // The size is scaled by the content scale factor when it is set: 2 * 2 = 4. The factor goes
    // back to 1 afterwards so that the frame below is drawn unscaled.
    EXPECT_EQ(DrawPrimitives::getPointSize(), 4.0f);
    director->setContentScaleFactor(1);

    std::vector<std::string> draws;
    PrimitivesNode* node = PrimitivesNode::create([] {
        const Vec2 tri[3] = {{0, 0}, {32, 0}, {0, 32}};
        DrawPrimitives::drawColor4F(0, 1, 0, 1);
        // The fill colour is an argument of its own, so the line that follows must still come out
        // in the green set before it.
        DrawPrimitives::drawSolidPoly(tri, 3, Color4F(1, 0, 0, 1));
        DrawPrimitives::drawLine(Vec2(0, 50.5f), Vec2(63, 50.5f));
        // Four segments give 5 rim points, the first one repeated at the end, and the line to the
        // centre adds one more: the strip of 6 expected below.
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
    // The modes are 6 for a triangle fan, 1 for lines, 3 for a line strip and 0 for points. The
    // calls come in the order of the body, one for each primitive, with no batching.
    EXPECT_EQ(draws,
              (std::vector<std::string>{"glDrawArrays(6, 0, 3)", "glDrawArrays(1, 0, 2)", "glDrawArrays(3, 0, 6)",
                                        "glDrawArrays(3, 0, 3)", "glDrawArrays(0, 0, 1)"}));
    EXPECT_TRUE(near(p, 5, 5, Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(near(p, 30, 50, Color4B(0, 255, 0, 255))) << "the solid polygon left the drawing colour alone";
    EXPECT_EQ(DrawPrimitives::getDrawColor().g, 1.0f);
    DrawPrimitives::releaseProgram();
}

}  // namespace
