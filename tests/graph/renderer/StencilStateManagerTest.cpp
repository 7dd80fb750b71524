// Stencil clipping on Mesa's 8-bit stencil buffer: one bit per nested
// layer, the saved state restored afterwards, depth writes off only while
// the stencil draws, the pixels that plain, inverted and nested clips leave
// visible, and layers deeper than the buffer's bits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShaderTestSupport.h"
#include "renderer/Renderer.h"
#include "renderer/StencilStateManager.h"

using namespace cairn;
using namespace cairn::shadertest;

namespace {

class StencilStateManagerTest : public ShaderGLTest {
protected:
    void SetUp() override {
        ShaderGLTest::SetUp();
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
        glDisable(GL_STENCIL_TEST);
        glDepthMask(GL_TRUE);
        program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_U_COLOR);
        ASSERT_NE(program, nullptr);
    }

    // A rectangle in clip coordinates, in one colour.
    void drawRect(float left, float bottom, float right, float top, Color4B color) {
        const GLfloat corners[8] = {left, bottom, right, bottom, left, top, right, top};
        program->use();
        program->setUniformsForBuiltins(Mat4::IDENTITY);
        program->setUniformLocationWith4f(program->getUniformLocation("u_color"), color.r / 255.0f, color.g / 255.0f,
                                          color.b / 255.0f, color.a / 255.0f);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glstate::enableVertexAttribs(GLProgram::VERTEX_ATTRIB_FLAG_POSITION);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, corners);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    void drawChildren() { drawRect(-1, -1, 1, 1, Color4B(255, 0, 0, 255)); }

    static GLint integer(GLenum name) {
        GLint value = 0;
        glGetIntegerv(name, &value);
        return value;
    }

    GLProgram* program = nullptr;
};

const Color4B kStencilTestRed(255, 0, 0, 255);
const Color4B kStencilTestNone(0, 0, 0, 0);

TEST_F(StencilStateManagerTest, NestedLayersUseOneBitEachAndRestoreTheSavedState) {
    StencilStateManager outer;
    StencilStateManager inner;
    EXPECT_EQ(outer.getAlphaThreshold(), 1.0f);
    EXPECT_FALSE(outer.isInverted());

    Renderer* renderer = Director::getInstance()->getRenderer();
    ASSERT_NE(renderer, nullptr);
    const size_t batches = renderer->getDrawnBatches();
    const size_t vertices = renderer->getDrawnVertices();

    outer.onBeforeVisit();
    EXPECT_EQ(integer(GL_STENCIL_WRITEMASK), 1);
    EXPECT_EQ(integer(GL_DEPTH_WRITEMASK), GL_FALSE) << "no depth writes while the stencil draws";
    EXPECT_FALSE(RenderState::StateBlock::getDefaultState()->isDepthWrite());
    outer.onAfterDrawStencil();
    EXPECT_EQ(integer(GL_DEPTH_WRITEMASK), GL_TRUE);
    EXPECT_TRUE(RenderState::StateBlock::getDefaultState()->isDepthWrite());
    EXPECT_EQ(integer(GL_STENCIL_FUNC), GL_EQUAL);
    EXPECT_EQ(integer(GL_STENCIL_REF), 1);
    EXPECT_EQ(integer(GL_STENCIL_VALUE_MASK), 1);

    inner.onBeforeVisit();
    EXPECT_EQ(integer(GL_STENCIL_WRITEMASK), 2);
    inner.onAfterDrawStencil();
    EXPECT_EQ(integer(GL_STENCIL_REF), 3);
    EXPECT_EQ(integer(GL_STENCIL_VALUE_MASK), 3);
    inner.onAfterVisit();
    // Back to the outer layer's children state.
    EXPECT_EQ(integer(GL_STENCIL_FUNC), GL_EQUAL);
    EXPECT_EQ(integer(GL_STENCIL_REF), 1);
    EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
    outer.onAfterVisit();

    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST)) << "disabled before, disabled after";
    EXPECT_EQ(integer(GL_STENCIL_FUNC), GL_ALWAYS);
    EXPECT_EQ(renderer->getDrawnBatches(), batches + 2) << "one full-screen quad per layer";
    EXPECT_EQ(renderer->getDrawnVertices(), vertices + 8);

    // A state that was in force before comes back whole; the layers start
    // over at bit 0.
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_LEQUAL, 0x40, 0xF0);
    glStencilOp(GL_INCR, GL_DECR, GL_INVERT);
    glStencilMask(0x7F);
    // Set behind the state record, which is told so.
    glstate::forgetStateRecords();
    outer.onBeforeVisit();
    EXPECT_EQ(integer(GL_STENCIL_WRITEMASK), 1);
    outer.onAfterDrawStencil();
    outer.onAfterVisit();
    EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(integer(GL_STENCIL_FUNC), GL_LEQUAL);
    EXPECT_EQ(integer(GL_STENCIL_REF), 0x40);
    EXPECT_EQ(integer(GL_STENCIL_VALUE_MASK), 0xF0);
    EXPECT_EQ(integer(GL_STENCIL_FAIL), GL_INCR);
    EXPECT_EQ(integer(GL_STENCIL_PASS_DEPTH_FAIL), GL_DECR);
    EXPECT_EQ(integer(GL_STENCIL_PASS_DEPTH_PASS), GL_INVERT);
    EXPECT_EQ(integer(GL_STENCIL_WRITEMASK), 0x7F);
}

TEST_F(StencilStateManagerTest, PlainAndInvertedClipsShowComplementaryPixels) {
    for (bool inverted : {false, true}) {
        SCOPED_TRACE(inverted ? "inverted" : "plain");
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        StencilStateManager clip;
        clip.setInverted(inverted);
        clip.onBeforeVisit();
        drawRect(-0.5f, -0.5f, 0.5f, 0.5f, Color4B(0, 255, 0, 255));  // the stencil never shows itself
        clip.onAfterDrawStencil();
        drawChildren();
        clip.onAfterVisit();

        const test::Pixels pixels = readAll();
        EXPECT_TRUE(pixelNear(pixels, 32, 32, inverted ? kStencilTestNone : kStencilTestRed));
        EXPECT_TRUE(pixelNear(pixels, 20, 44, inverted ? kStencilTestNone : kStencilTestRed));
        EXPECT_TRUE(pixelNear(pixels, 4, 4, inverted ? kStencilTestRed : kStencilTestNone));
        EXPECT_TRUE(pixelNear(pixels, 60, 32, inverted ? kStencilTestRed : kStencilTestNone));
    }
}

TEST_F(StencilStateManagerTest, NestedClipsIntersect) {
    StencilStateManager left;
    StencilStateManager top;
    left.onBeforeVisit();
    drawRect(-1, -1, 0, 1, kStencilTestRed);
    left.onAfterDrawStencil();
    top.onBeforeVisit();
    drawRect(-1, 0, 1, 1, kStencilTestRed);
    top.onAfterDrawStencil();
    drawChildren();
    top.onAfterVisit();
    left.onAfterVisit();

    // Pixel rows run from the top: the top-left quarter alone is drawn.
    const test::Pixels pixels = readAll();
    EXPECT_TRUE(pixelNear(pixels, 16, 16, kStencilTestRed));
    EXPECT_TRUE(pixelNear(pixels, 48, 16, kStencilTestNone));
    EXPECT_TRUE(pixelNear(pixels, 16, 48, kStencilTestNone));
    EXPECT_TRUE(pixelNear(pixels, 48, 48, kStencilTestNone));
}

// Eight bits hold eight layers; a ninth cannot clip, but it must neither
// show its stencil, nor disturb the eight around it, nor the layers after.
TEST_F(StencilStateManagerTest, LayersBeyondTheStencilBitsFailCleanly) {
    ASSERT_EQ(integer(GL_STENCIL_BITS), 8);
    std::vector<StencilStateManager> layers(9);
    test::LogCapture capture;
    for (int i = 0; i < 8; ++i) {
        layers[i].onBeforeVisit();
        drawRect(-1, -1, 0, 1, kStencilTestRed);  // the left half, every time
        layers[i].onAfterDrawStencil();
    }
    layers[8].onBeforeVisit();
    drawRect(-1, 0, 1, 1, Color4B(0, 255, 0, 255));
    layers[8].onAfterDrawStencil();
    drawChildren();
    for (int i = 8; i >= 0; --i) layers[i].onAfterVisit();

    EXPECT_TRUE(capture.contains("clipping layer 8 needs more than the 8 stencil bits"));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const test::Pixels pixels = readAll();
    EXPECT_TRUE(pixelNear(pixels, 16, 16, kStencilTestRed));
    EXPECT_TRUE(pixelNear(pixels, 16, 48, kStencilTestRed)) << "the ninth layer does not clip";
    EXPECT_TRUE(pixelNear(pixels, 48, 16, kStencilTestNone)) << "its stencil does not show";
    EXPECT_TRUE(pixelNear(pixels, 48, 48, kStencilTestNone));
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));

    // Counting went back down: the next clip takes bit 0 again.
    StencilStateManager after;
    after.onBeforeVisit();
    EXPECT_EQ(integer(GL_STENCIL_WRITEMASK), 1);
    after.onAfterDrawStencil();
    after.onAfterVisit();
}

}  // namespace
