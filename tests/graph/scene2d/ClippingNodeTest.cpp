// Stencil clipping (plain, inverted, nested, by texture alpha), a clipping
// node without a stencil, the stencil's enter/exit and program bookkeeping,
// and the scissor rectangle under a scaled parent.
#include <gtest/gtest.h>

#include "LayerTestSupport.h"
#include "renderer/CustomCommand.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "scene2d/ClippingNode.h"
#include "scene2d/ClippingRectangleNode.h"
#include "scene2d/DrawNode.h"
#include "scene2d/Layer.h"
#include "TestSupport.h"
#include "platform/GLRecorder.h"

using namespace cairn;
using namespace cairn::layertest;

namespace {

const Color4B kClipRed(255, 0, 0, 255);
const Color4B kClipBlack(0, 0, 0, 255);

// The point (x, y) is the rectangle's lower left corner, so clipRect(16, 16, 32, 32) covers 16 to
// 48 on both axes. The same helper makes stencils and clipped content; as a stencil only the
// covered area matters, not the colour.
LayerColor* clipRect(float x, float y, float w, float h, Color4B color = kClipRed) {
    LayerColor* layer = LayerColor::create(color, w, h);
    layer->setPosition(x, y);
    return layer;
}

// A 64x64 quad textured with two texels: the left one transparent, the right
// one opaque white. Drawn with whatever program the node holds, positions
// already in eye space (the clipping node's alpha-test program has no
// model-view matrix).
class TwoTexelNode : public Node {
public:
    static TwoTexelNode* create() {
        auto* node = new TwoTexelNode();
        node->init();
        node->setGLProgramState(
            GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
        node->autorelease();
        return node;
    }
    // The texture exists only once onDraw has run, so a node that was never drawn has nothing to
    // delete.
    ~TwoTexelNode() override {
        if (_texture) glDeleteTextures(1, &_texture);
    }
    // Nothing is drawn here: the command is queued and onDraw runs when the renderer executes it.
    // The queue gets the address of a member and the lambda captures `this`, so the node must
    // outlive the frame it was queued in.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override {
        _command.init(_globalZOrder, transform, flags);
        _command.func = [this]() { onDraw(); };
        renderer->addCommand(&_command);
    }

private:
    void onDraw() {
        if (!_texture) {
            glGenTextures(1, &_texture);
            // Both texels are white and differ only in alpha, 0 then 255, so a difference between
            // the two halves of the stencil can only come from the alpha test.
            const GLubyte texels[8] = {255, 255, 255, 0, 255, 255, 255, 255};
            glstate::bindTexture2D(_texture);
            // Nearest filtering keeps a hard edge between the texels at x = 32 instead of a ramp
            // of alpha. The minifying filter also has to be set because GL's default expects
            // mipmaps, and only level 0 is uploaded.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        }
        struct V {
            GLfloat x, y, z;
            GLubyte r, g, b, a;
            GLfloat u, v;
        };
        // Corners are in triangle strip order. u runs from 0 to 1 over 64 units, so x = 10 gives u
        // of about 0.16 and the transparent texel, and x = 54 gives about 0.84 and the opaque one.
        const V quad[4] = {{0, 0, 0, 255, 255, 255, 255, 0, 0},
                           {64, 0, 0, 255, 255, 255, 255, 1, 0},
                           {0, 64, 0, 255, 255, 255, 255, 0, 1},
                           {64, 64, 0, 255, 255, 255, 255, 1, 1}};
        // The program is asked for at each draw and not kept, because the clipping node swaps it
        // when an alpha threshold is set.
        GLProgram* program = getGLProgram();
        program->use();
        program->setUniformsForBuiltins(Mat4::IDENTITY);
        glstate::bindTexture2D(_texture);
        // With no buffer bound, the pointers below are read as addresses in client memory; with
        // one bound they would be taken as offsets into it.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glstate::enableVertexAttribs(GLProgram::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, sizeof(V), &quad[0].x);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V), &quad[0].r);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, sizeof(V), &quad[0].u);
        // The vertices are read during this call, so it is enough that the local array lives until
        // it returns.
        glDrawArrays(GL_TRIANGLE_STRIP, 4 - 4, 4);
    }
    CustomCommand _command;
    GLuint _texture = 0;
};

class ClippingPixelTest : public PixelSceneTest {
protected:
    void SetUp() override {
        PixelSceneTest::SetUp();
        // Each test starts with a stencil buffer of zeros, so bits left by an earlier one cannot
        // let pixels through or hold them back.
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
    }
};

TEST_F(ClippingPixelTest, ChildrenDrawOnlyWhereTheStencilDrew) {
    struct Case {
        bool inverted;
        // Expected colours in and out of the stencil's square; inverting swaps the two.
        Color4B inside, outside;
    } cases[] = {{false, kClipRed, kClipBlack}, {true, kClipBlack, kClipRed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inverted ? "inverted" : "plain");
        ClippingNode* clip = ClippingNode::create(clipRect(16, 16, 32, 32));
        clip->setInverted(c.inverted);
        clip->addChild(clipRect(0, 0, 64, 64));
        test::Pixels p = render(clip);
        EXPECT_TRUE(near(p, 32, 32, c.inside));
        // Just within the upper left corner of the square, which ends at 48; (50, 32) below lies
        // just past its right edge.
        EXPECT_TRUE(near(p, 17, 46, c.inside));
        EXPECT_TRUE(near(p, 8, 8, c.outside));
        EXPECT_TRUE(near(p, 50, 32, c.outside));
        // Starts at 1 so that a query that writes nothing fails the check.
        GLint stencilTest = 1;
        glGetIntegerv(GL_STENCIL_TEST, &stencilTest);
        EXPECT_EQ(stencilTest, GL_FALSE) << "the stencil test is off again after the clip";
    }
}

// A draw node stencil off screen queues nothing, and writes no pixel of the
// screen either way: plain clipping shows nothing, inverted shows all, as
// the same stencil drawn would; partly on screen it clips as always.
TEST_F(ClippingPixelTest, ADrawNodeStencilOffScreenClipsAsDrawn) {
    struct Case {
        const char* name;
        // The stencil is 32 wide: at x = -100 it ends at -68, left of the window, and at x = 16 it
        // spans 16 to 48, which holds (24, 32) but not (56, 32).
        Vec2 stencilAt;
        bool inverted;
        Color4B inside, outside;  // at (24, 32) and (56, 32)
        bool stencilDraws;
    } cases[] = {
        {"plain, off screen", Vec2(-100, 16), false, kClipBlack, kClipBlack, false},
        {"inverted, off screen", Vec2(-100, 16), true, kClipRed, kClipRed, false},
        {"plain, half on screen", Vec2(16, 16), false, kClipRed, kClipBlack, true},
        {"inverted, half on screen", Vec2(16, 16), true, kClipBlack, kClipRed, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawNode* stencil = DrawNode::create();
        stencil->drawSolidRect(Vec2(0, 0), Vec2(32, 32), Color4F(1, 1, 1, 1));
        stencil->setPosition(c.stencilAt);
        ClippingNode* clip = ClippingNode::create(stencil);
        clip->setInverted(c.inverted);
        clip->addChild(clipRect(0, 0, 64, 64));
        // Created after the nodes are built and just before the render, so the count covers this
        // case's frame alone.
        gl::Recorder rec(true);
        test::Pixels p = render(clip);
        // The clear of the stencil, the child, and the stencil's own.
        EXPECT_EQ(rec.count("glDrawArrays"), c.stencilDraws ? 3u : 2u);
        EXPECT_TRUE(near(p, 24, 32, c.inside));
        EXPECT_TRUE(near(p, 56, 32, c.outside));
        // No case's stencil reaches (2, 2), so its colour depends on the inversion alone.
        EXPECT_TRUE(near(p, 2, 2, c.inverted ? kClipRed : kClipBlack));
    }
}

TEST_F(ClippingPixelTest, NestedClipsIntersect) {
    // The outer clip spans x 0 to 40 and the inner one 24 to 64, so the content may show only from
    // 24 to 40. x = 10 is in the outer clip alone and x = 50 in the inner alone; both must stay
    // black.
    ClippingNode* outer = ClippingNode::create(clipRect(0, 0, 40, 64));
    ClippingNode* inner = ClippingNode::create(clipRect(24, 0, 40, 64));
    inner->addChild(clipRect(0, 0, 64, 64));
    outer->addChild(inner);
    // A sibling after the inner clip is clipped by the outer one only.
    outer->addChild(clipRect(0, 0, 64, 8, Color4B(0, 255, 0, 255)), 1);
    test::Pixels p = render(outer);
    EXPECT_TRUE(near(p, 32, 32, kClipRed));
    EXPECT_TRUE(near(p, 10, 32, kClipBlack));
    EXPECT_TRUE(near(p, 50, 32, kClipBlack));
    EXPECT_TRUE(near(p, 10, 4, Color4B(0, 255, 0, 255)));
    EXPECT_TRUE(near(p, 50, 4, kClipBlack));
}

TEST_F(ClippingPixelTest, AlphaThresholdClipsByTheStencilsTexture) {
    TwoTexelNode* stencil = TwoTexelNode::create();
    // Taken before the first render, since drawing with a threshold leaves the alpha-test program
    // on the stencil.
    GLProgram* own = stencil->getGLProgram();
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->setAlphaThreshold(0.5f);
    clip->addChild(clipRect(0, 0, 64, 64));
    test::Pixels p = render(clip);
    EXPECT_TRUE(near(p, 10, 32, kClipBlack)) << "transparent texels do not count";
    EXPECT_TRUE(near(p, 54, 32, kClipRed));
    EXPECT_EQ(stencil->getGLProgram(),
              GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV));
    // The program comes back within the setter itself: it is checked before another frame is
    // drawn.
    clip->setAlphaThreshold(1.0f);
    EXPECT_EQ(stencil->getGLProgram(), own) << "a threshold of 1 gives the stencil its own program back";

    // Without the threshold every texel of the quad counts.
    p = frame();
    EXPECT_TRUE(near(p, 10, 32, kClipRed));
}

TEST_F(ClippingPixelTest, WithoutStencilChildrenDrawUnclipped) {
    ClippingNode* clip = ClippingNode::create();
    clip->addChild(clipRect(0, 0, 64, 64));
    test::Pixels p = render(clip);
    EXPECT_TRUE(near(p, 5, 5, kClipRed));
    EXPECT_TRUE(near(p, 60, 60, kClipRed));
}

TEST_F(ClippingPixelTest, ScissorRectangleFollowsTheScaleOfItsAncestors) {
    Node* scaled = Node::create();
    // The child also doubles, to 128 x 128, so it fills the window and the scissor alone decides
    // where red ends.
    scaled->setScale(2);
    ClippingRectangleNode* clip = ClippingRectangleNode::create(Rect(4, 4, 8, 8));
    clip->addChild(clipRect(0, 0, 64, 64));
    scaled->addChild(clip);
    test::Pixels p = render(scaled);
    // World rectangle (8, 8) to (24, 24).
    EXPECT_TRUE(near(p, 9, 9, kClipRed));
    EXPECT_TRUE(near(p, 23, 23, kClipRed));
    EXPECT_TRUE(near(p, 6, 10, kClipBlack));
    EXPECT_TRUE(near(p, 26, 20, kClipBlack));
    EXPECT_TRUE(near(p, 20, 26, kClipBlack));
    // The scissor test is global GL state; left on, it would cut whatever is drawn after the clip.
    EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_FALSE);

    clip->setClippingEnabled(false);
    // (40, 40) lies outside the old rectangle, so red there shows that the scissor no longer
    // applies.
    p = frame();
    EXPECT_TRUE(near(p, 40, 40, kClipRed));
}

// ---- bookkeeping without pixels

class ClippingNodeTest : public sgtest::SceneGraphTest {};

TEST_F(ClippingNodeTest, StencilFollowsEnterAndExitAndIsRetainedOnce) {
    useView(64, 64);
    useScriptEngine();
    Node* first = sgtest::namedNode("first");
    Node* second = sgtest::namedNode("second");
    ClippingNode* clip = ClippingNode::create(first);
    EXPECT_EQ(clip->getStencil(), first);
    EXPECT_FALSE(clip->hasContent());
    // Compared as a difference, so the test does not depend on how many references creation
    // leaves.
    const unsigned held = first->getReferenceCount();
    clip->setStencil(first);
    EXPECT_EQ(first->getReferenceCount(), held) << "setting the same stencil again keeps its reference";

    clip->onEnter();
    clip->onEnterTransitionDidFinish();
    // Drops the events of the clip's own entering, which reached the first stencil too, so only
    // those of the swap remain. The old stencil must leave completely before the new one enters.
    sgtest::eventLog().clear();
    clip->setStencil(second);
    EXPECT_EQ(sgtest::eventLog(), (std::vector<std::string>{"first exitTransitionStart", "first exit", "second enter",
                                                            "second enterTransitionFinish"}));
    clip->onExitTransitionDidStart();
    clip->onExit();
}

TEST_F(ClippingNodeTest, NoStencilOrChildMayCloseACycle) {
    useView(64, 64);
    // Captures from before the first refused call, as both refusals are checked by their log
    // message.
    test::LogCapture logs;
    ClippingNode* clip = ClippingNode::create();
    DrawNode* shape = DrawNode::create();
    clip->addChild(shape);

    // The shape under the clip cannot take its own clipping node as a child.
    shape->addChild(clip);
    EXPECT_EQ(shape->getChildrenCount(), 0);
    // The refusal must come before any link is made: a parent set here would leave the clip
    // pointing at a node that does not list it.
    EXPECT_EQ(clip->getParent(), nullptr);
    EXPECT_TRUE(logs.contains("Node::addChild: the child is this node or one of its ancestors"));

    // Neither the node itself nor an ancestor can be its stencil; the
    // stencil it had stays.
    Node* root = sgtest::namedNode("root");
    root->addChild(clip);
    DrawNode* mask = DrawNode::create();
    clip->setStencil(mask);
    // A failed init must also leave the stencil set just above in place, which the check of
    // getStencil below covers.
    EXPECT_FALSE(clip->init(clip));
    clip->setStencil(clip);
    clip->setStencil(root);
    EXPECT_EQ(clip->getStencil(), mask);
    EXPECT_TRUE(logs.contains("ClippingNode::setStencil: the linked node is this node or one of its ancestors"));

    // Entering, drawing and leaving all come to an end.
    root->onEnter();
    // Visiting walks children and stencil recursively, so a cycle let through above would never
    // return from here.
    root->visit(director->getRenderer(), Mat4::IDENTITY, 0);
    root->onExit();
}

}  // namespace
