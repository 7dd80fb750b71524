/*
 * Checks the GL test harness itself, in two groups. The fixture tests draw with real clears and
 * read the surface back through readAll, so they cover the context, its depth and stencil bits and
 * the golden comparison. The plain tests need no fixture because they swap the global function
 * table for a recorder or the null table, and each leaves the earlier table in place when it ends.
 */
#include "TestSupport.h"
#include "platform/GL.h"
#include "platform/GLRecorder.h"

using namespace cairn;

namespace {

class HeadlessGL : public test::GLTest {};

TEST_F(HeadlessGL, ClearColourReadsBack) {
    glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    test::Pixels p = readAll();
    ASSERT_EQ(p.width, kWidth);
    // 0.5 lands on 127 or 128 depending on the driver's rounding.
    const uint8_t* px = p.at(10, 20);
    EXPECT_EQ(px[0], 255);
    EXPECT_NEAR(px[1], 128, 1);
    EXPECT_EQ(px[2], 0);
    EXPECT_EQ(px[3], 255);
}

TEST_F(HeadlessGL, SurfaceHasDepthAndStencil) {
    GLint depth = 0, stencil = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    EXPECT_GE(depth, 24);
    EXPECT_EQ(stencil, 8);
}

TEST_F(HeadlessGL, ScissoredClearMatchesGolden) {
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 32, 16);  // bottom-left in GL terms
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The scissor test limits glClear too, so left enabled it would confine later full-surface
    // clears to this 32x16 box.
    glDisable(GL_SCISSOR_TEST);
    test::Pixels p = readAll();
    // Rows read back top first, so GL's bottom-left corner is x 0 in row kHeight - 1, and row 0
    // stays blue.
    EXPECT_EQ(p.hex(0, kHeight - 1), "255,0,0,255");
    EXPECT_EQ(p.hex(0, 0), "0,0,255,255");
    EXPECT_TRUE(test::matchesGolden("harness_scissor_clear", p));
}

TEST(GLRecorder, RecordsCallsWithArguments) {
    gl::Recorder rec;
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GLuint tex[2] = {0, 0};
    glGenTextures(2, tex);
    glBindTexture(GL_TEXTURE_2D, tex[1]);
    EXPECT_EQ(rec.count("glBlendFunc"), 1u);
    // Enums are recorded as decimal numbers: GL_SRC_ALPHA is 0x0302, hence 770.
    EXPECT_EQ(rec.texts("glBlendFunc")[0], "glBlendFunc(770, 771)");
    // The null table behind the recorder still hands out distinct names.
    EXPECT_NE(tex[0], 0u);
    EXPECT_NE(tex[0], tex[1]);
    EXPECT_EQ(rec.texts("glBindTexture")[0], "glBindTexture(3553, " + std::to_string(tex[1]) + ")");
}

TEST(GLRecorder, RestoresPreviousTable) {
    const auto before = gl::g_stateTable.Clear;
    {
        gl::Recorder rec;
        EXPECT_NE(gl::g_stateTable.Clear, before);
    }
    EXPECT_EQ(gl::g_stateTable.Clear, before);
}

TEST(GLNullTable, AnswersLikeAHealthyDriver) {
    gl::Table previous = gl::install(gl::nullTable());
    GLuint shader = glCreateShader(GL_VERTEX_SHADER);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    EXPECT_EQ(ok, GL_TRUE);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    EXPECT_GT(maxSize, 0);
    // The table is global, so it must be put back by hand; the EXPECT checks above don't return
    // early and skip this.
    gl::install(previous);
}

}  // namespace
