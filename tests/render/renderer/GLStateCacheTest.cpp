// The state cache must turn repeated requests into a single GL call, and must
// reach GL again whenever its record was dropped.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Configuration.h"
#include "platform/GL.h"
#include "platform/GLRecorder.h"
#include "renderer/RenderState.h"
#include "renderer/ccGLStateCache.h"

using namespace cairn;

namespace {

const GLubyte* GL_APIENTRY glStateCacheTestNoExtensions(GLenum pname) {
    return pname == GL_EXTENSIONS ? reinterpret_cast<const GLubyte*>("") : nullptr;
}

// Gathers the capabilities from the null table (which offers VAOs) or from
// one that lacks every extension.
void glStateCacheTestGather(bool withVAO) {
    gl::Table table = gl::nullTable();
    if (!withVAO) table.GetString = glStateCacheTestNoExtensions;
    gl::Table previous = gl::install(table);
    Configuration::getInstance()->gatherGPUInfo();
    gl::install(previous);
}

class GLStateCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        glStateCacheTestGather(true);
        RenderState::finalize();
        RenderState::initialize();
        glstate::invalidateStateCache();
        // Park the active unit on a known value.
        glstate::bindTexture2DN(5, 999);
        glstate::invalidateStateCache();
        rec = std::make_unique<gl::Recorder>();
    }
    void TearDown() override {
        rec.reset();
        RenderState::finalize();
        glStateCacheTestGather(true);
    }
    std::vector<std::string> calls() const { return rec->allTexts(); }

    std::unique_ptr<gl::Recorder> rec;
};

TEST_F(GLStateCacheTest, RepeatedBlendFunctionReachesGLOnce) {
    glstate::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glstate::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(calls(), (std::vector<std::string>{"glEnable(3042)", "glBlendFunc(770, 771)"}));

    // The default state block follows what GL now holds.
    auto* defaults = RenderState::StateBlock::getDefaultState();
    EXPECT_TRUE(defaults->isBlend());
    EXPECT_EQ(defaults->getBlendSrc(), GL_SRC_ALPHA);
    EXPECT_EQ(defaults->getBlendDst(), GL_ONE_MINUS_SRC_ALPHA);

    // Replacing switches blending off and sets GL's function too, so that
    // blending switched back on later replaces as well.
    rec->clear();
    glstate::blendFunc(GL_ONE, GL_ZERO);
    glstate::blendFunc(GL_ONE, GL_ZERO);
    EXPECT_EQ(calls(), (std::vector<std::string>{"glDisable(3042)", "glBlendFunc(1, 0)"}));
    EXPECT_FALSE(defaults->isBlend());
    EXPECT_EQ(defaults->getBlendSrc(), GL_ONE);
    EXPECT_EQ(defaults->getBlendDst(), GL_ZERO);
}

// GL_BLEND switched apart from the function (a queue's set-up, a state
// block) is recorded like any other change: the next draw's request is
// judged against what GL holds.
TEST_F(GLStateCacheTest, BlendingSwitchedApartFromTheFunctionKeepsTheRecordsTrue) {
    struct Step {
        std::function<void()> run;
        std::vector<std::string> calls;
    };
    const Step steps[] = {
        {[] { glstate::blendFunc(GL_SRC_ALPHA, GL_ONE); }, {"glEnable(3042)", "glBlendFunc(770, 1)"}},
        {[] { glstate::blendFunc(GL_ONE, GL_ZERO); }, {"glDisable(3042)", "glBlendFunc(1, 0)"}},
        {[] { glstate::setBlendEnabled(true); }, {"glEnable(3042)"}},
        {[] { glstate::setBlendEnabled(true); }, {}},
        {[] { glstate::blendFunc(GL_ONE, GL_ZERO); }, {"glDisable(3042)"}},
        {[] { glstate::blendFunc(GL_SRC_ALPHA, GL_ONE); }, {"glEnable(3042)", "glBlendFunc(770, 1)"}},
        {[] { glstate::setBlendEnabled(false); }, {"glDisable(3042)"}},
        {[] { glstate::blendFunc(GL_SRC_ALPHA, GL_ONE); }, {"glEnable(3042)"}},
        {[] { glstate::forgetStateRecords(); }, {}},
        {[] { glstate::setBlendEnabled(true); }, {"glEnable(3042)"}},
    };
    auto* defaults = RenderState::StateBlock::getDefaultState();
    int i = 0;
    for (const Step& s : steps) {
        rec->clear();
        s.run();
        EXPECT_EQ(calls(), s.calls) << "step " << i++;
    }
    EXPECT_TRUE(defaults->isBlend());
}

TEST_F(GLStateCacheTest, TextureBindsPerUnit) {
    glstate::bindTexture2D(7);
    glstate::bindTexture2D(7);
    EXPECT_EQ(calls(), (std::vector<std::string>{"glActiveTexture(33984)", "glBindTexture(3553, 7)"}));

    rec->clear();
    glstate::bindTexture2DN(1, 7);
    glstate::bindTexture2DN(1, 8);
    EXPECT_EQ(calls(),
              (std::vector<std::string>{"glActiveTexture(33985)", "glBindTexture(3553, 7)", "glBindTexture(3553, 8)"}));

    // A cube texture on unit 0 replaces that unit's record, so the 2D
    // texture bound before must reach GL again.
    rec->clear();
    glstate::bindTextureN(0, 9, GL_TEXTURE_CUBE_MAP);
    glstate::bindTexture2D(7);
    EXPECT_EQ(calls(), (std::vector<std::string>{"glActiveTexture(33984)", "glBindTexture(34067, 9)",
                                                 "glBindTexture(3553, 7)"}));

    // Units past the 16 records are refused rather than written past them.
    rec->clear();
    glstate::bindTexture2DN(16, 3);
    EXPECT_TRUE(calls().empty());
}

TEST_F(GLStateCacheTest, DeletedNamesAreForgotten) {
    glstate::bindTexture2DN(0, 4);
    glstate::bindTexture2DN(3, 4);
    glstate::useProgram(11);
    glstate::deleteTexture(4);
    glstate::deleteProgram(11);
    rec->clear();

    // GL may hand out the same names again; they must be bound anew.
    glstate::bindTexture2DN(0, 4);
    glstate::bindTexture2DN(3, 4);
    glstate::useProgram(11);
    EXPECT_EQ(rec->count("glBindTexture"), 2u);
    EXPECT_EQ(rec->texts("glUseProgram"), (std::vector<std::string>{"glUseProgram(11)"}));

    // Deleting a program that is not current keeps the current one.
    rec->clear();
    glstate::deleteProgram(12);
    glstate::useProgram(11);
    EXPECT_EQ(calls(), (std::vector<std::string>{"glDeleteProgram(12)"}));
}

TEST_F(GLStateCacheTest, VertexAttributesFollowTheFlags) {
    glstate::bindVAO(5);
    glstate::enableVertexAttribs(0x7);
    glstate::enableVertexAttribs(0x7);
    EXPECT_EQ(calls(), (std::vector<std::string>{"glBindVertexArrayOES(5)", "glBindVertexArrayOES(0)",
                                                 "glEnableVertexAttribArray(0)", "glEnableVertexAttribArray(1)",
                                                 "glEnableVertexAttribArray(2)"}));
    rec->clear();
    glstate::enableVertexAttribs(0x1 | (1u << 4));
    glstate::enableVertexAttribs(0);
    EXPECT_EQ(calls(), (std::vector<std::string>{"glDisableVertexAttribArray(1)", "glDisableVertexAttribArray(2)",
                                                 "glEnableVertexAttribArray(4)", "glDisableVertexAttribArray(0)",
                                                 "glDisableVertexAttribArray(4)"}));
}

TEST_F(GLStateCacheTest, WithoutVAOSupportBindVAONeverCallsGL) {
    rec.reset();
    glStateCacheTestGather(false);
    rec = std::make_unique<gl::Recorder>();
    glstate::bindVAO(3);
    glstate::bindVAO(0);
    glstate::enableVertexAttribs(0x1);
    EXPECT_EQ(calls(), (std::vector<std::string>{"glEnableVertexAttribArray(0)"}));
}

TEST_F(GLStateCacheTest, InvalidateMakesEveryRecordReachGLAgain) {
    glstate::useProgram(2);
    glstate::blendFunc(GL_SRC_ALPHA, GL_ONE);
    glstate::bindTexture2D(3);
    glstate::bindVAO(4);
    glstate::enableVertexAttribs(0x1);
    glstate::invalidateStateCache();
    rec->clear();

    glstate::useProgram(2);
    glstate::blendFunc(GL_SRC_ALPHA, GL_ONE);
    glstate::bindTexture2D(3);
    glstate::bindVAO(4);
    glstate::bindVAO(4);
    EXPECT_EQ(calls(), (std::vector<std::string>{"glUseProgram(2)", "glEnable(3042)", "glBlendFunc(770, 1)",
                                                 "glBindTexture(3553, 3)", "glBindVertexArrayOES(4)"}));

    // The VAO record starts at 0, so binding 0 after a reset is skipped; the
    // attribute record starts empty, so attribute 0 is enabled again.
    glstate::invalidateStateCache();
    rec->clear();
    glstate::bindVAO(0);
    glstate::enableVertexAttribs(0x1);
    EXPECT_EQ(calls(), (std::vector<std::string>{"glEnableVertexAttribArray(0)"}));
}

// After GL calls made behind the records, nothing the records held may be
// trusted: the active unit included, and every attribute, enabled or not.
TEST_F(GLStateCacheTest, ForgottenRecordsReachGLAgainForEveryAttribute) {
    glstate::useProgram(2);
    glstate::bindTexture2D(3);
    glstate::enableVertexAttribs(0x3);
    glstate::forgetStateRecords();
    rec->clear();

    glstate::useProgram(2);
    glstate::bindTexture2D(3);
    glstate::enableVertexAttribs(0x1);
    glstate::enableVertexAttribs(0x1);
    std::vector<std::string> expected = {"glUseProgram(2)", "glActiveTexture(33984)", "glBindTexture(3553, 3)",
                                         "glEnableVertexAttribArray(0)"};
    for (int i = 1; i < 16; ++i) expected.push_back("glDisableVertexAttribArray(" + std::to_string(i) + ")");
    EXPECT_EQ(calls(), expected);
}

// Every fixed-function piece: the first set reaches GL, the same value again
// does not, another value does.
TEST_F(GLStateCacheTest, EachPieceSetTwiceReachesGLOnce) {
    struct Case {
        const char* what;
        std::function<void(int)> set;  // 0 and 1 give two different values
        std::vector<std::string> first;
    };
    const Case cases[] = {
        {"depth test", [](int v) { glstate::setDepthTest(v != 0); }, {"glDisable(2929)"}},
        {"depth write", [](int v) { glstate::setDepthWrite(v != 0); }, {"glDepthMask(0)"}},
        {"depth function", [](int v) { glstate::setDepthFunc(v ? GL_LEQUAL : GL_LESS); }, {"glDepthFunc(513)"}},
        {"depth range", [](int v) { glstate::setDepthRange(0, v ? 0.5f : 1.0f); }, {"glDepthRangef(0, 1)"}},
        {"cull face", [](int v) { glstate::setCullFace(v != 0); }, {"glDisable(2884)"}},
        {"cull side", [](int v) { glstate::setCullFaceSide(v ? GL_FRONT : GL_BACK); }, {"glCullFace(1029)"}},
        {"front face", [](int v) { glstate::setFrontFace(v ? GL_CW : GL_CCW); }, {"glFrontFace(2305)"}},
        {"scissor test", [](int v) { glstate::setScissorTest(v != 0); }, {"glDisable(3089)"}},
        {"scissor box", [](int v) { glstate::setScissorBox(v, 2, 3, 4); }, {"glScissor(0, 2, 3, 4)"}},
        {"stencil test", [](int v) { glstate::setStencilTest(v != 0); }, {"glDisable(2960)"}},
        {"stencil function", [](int v) { glstate::setStencilFunc(GL_EQUAL, v, 0xFF); }, {"glStencilFunc(514, 0, 255)"}},
        {"stencil operation",
         [](int v) { glstate::setStencilOp(GL_KEEP, GL_KEEP, v ? GL_REPLACE : GL_ZERO); },
         {"glStencilOp(7680, 7680, 0)"}},
        {"stencil mask", [](int v) { glstate::setStencilMask(v ? 0x0F : 0xFF); }, {"glStencilMask(255)"}},
        {"colour mask", [](int v) { glstate::setColorMask(true, v != 0, true, true); }, {"glColorMask(1, 0, 1, 1)"}},
        {"line width", [](int v) { glstate::setLineWidth(v ? 3.0f : 1.0f); }, {"glLineWidth(1)"}},
        {"polygon offset fill", [](int v) { glstate::setPolygonOffsetFill(v != 0); }, {"glDisable(32823)"}},
        {"polygon offset", [](int v) { glstate::setPolygonOffset(0, v ? -1.0f : 0.0f); }, {"glPolygonOffset(0, 0)"}},
        {"viewport", [](int v) { glstate::setViewport(0, 0, 64 + v, 64); }, {"glViewport(0, 0, 64, 64)"}},
        {"frame buffer",
         [](int v) { glstate::bindFramebuffer(static_cast<GLuint>(v * 3)); },
         {"glBindFramebuffer(36160, 0)"}},
        {"clear depth", [](int v) { glstate::setClearDepth(v ? 0.5f : 1.0f); }, {"glClearDepthf(1)"}},
    };
    for (const Case& c : cases) {
        rec->clear();
        c.set(0);
        c.set(0);
        EXPECT_EQ(calls(), c.first) << c.what;
        rec->clear();
        c.set(1);
        c.set(1);
        EXPECT_EQ(calls().size(), 1u) << c.what;
        // After GL calls behind the record, the same value reaches GL again.
        glstate::forgetStateRecords();
        rec->clear();
        c.set(1);
        EXPECT_EQ(calls().size(), 1u) << c.what << ", forgotten";
    }
}

// A save asks GL only for the pieces the record does not know, once; the
// restore sets only what differs from what GL holds now.
TEST_F(GLStateCacheTest, SaveAsksOnlyForUnknownPiecesAndRestoreSetsOnlyWhatDiffers) {
    glstate::setDepthTest(true);
    glstate::setDepthFunc(GL_LEQUAL);
    rec->clear();
    const glstate::Saved saved = glstate::save(glstate::kDepthTest | glstate::kDepthFunc | glstate::kDepthWrite);
    EXPECT_EQ(rec->count("glGetBooleanv"), 1u) << "the depth write, which the record did not know";
    EXPECT_EQ(calls().size(), 1u);
    rec->clear();
    (void)glstate::save(glstate::kDepthWrite);
    EXPECT_TRUE(calls().empty()) << "learnt once";

    glstate::setDepthFunc(GL_ALWAYS);
    glstate::setDepthTest(false);
    rec->clear();
    glstate::restore(saved);
    EXPECT_EQ(calls(), (std::vector<std::string>{"glEnable(2929)", "glDepthFunc(515)"}));
    rec->clear();
    glstate::restore(saved);
    EXPECT_TRUE(calls().empty());
}

// What the record knows of the window's depth, case by case: a frame's
// clear of the whole window to 1 makes it far, and anything that may write
// depth or that the engine did not do itself makes it unknown.
TEST_F(GLStateCacheTest, TheWindowsDepthIsFarOnlyAfterAClearNothingCouldHaveWrittenOver) {
    auto frameClear = [] {
        glstate::setDepthWrite(true);
        glstate::clearThenStopDepthWrites(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    };
    struct Case {
        const char* what;
        std::function<void()> after;   // after the frame's clear
        std::function<void()> before;  // before it
        bool far;
    };
    const Case cases[] = {
        {"the clear alone", nullptr, nullptr, true},
        {"under the depth test, writes stopped", nullptr, [] { glstate::setDepthTest(true); }, true},
        {"writes on under the depth test",
         [] {
             glstate::setDepthTest(true);
             glstate::setDepthWrite(true);
         },
         nullptr, false},
        {"writes on, then the depth test",
         [] {
             glstate::setDepthWrite(true);
             glstate::setDepthTest(true);
         },
         [] { glstate::setDepthTest(false); }, false},
        {"writes on without the depth test", [] { glstate::setDepthWrite(true); }, [] { glstate::setDepthTest(false); },
         true},
        {"a frame buffer bound, written, unbound",
         [] {
             glstate::bindFramebuffer(7);
             glstate::setDepthTest(true);
             glstate::setDepthWrite(true);
             glstate::bindFramebuffer(0);
         },
         nullptr, false},
        {"a frame buffer bound and unbound, nothing drawn",
         [] {
             glstate::bindFramebuffer(7);
             glstate::bindFramebuffer(0);
         },
         nullptr, false},
        {"the window's frame buffer bound again", [] { glstate::bindFramebuffer(0); }, nullptr, true},
        {"a window clear with writes left on under the depth test",
         [] {
             glstate::setDepthTest(true);
             glstate::setDepthWrite(true);
             glstate::clear(GL_DEPTH_BUFFER_BIT);
             glstate::setDepthWrite(false);
         },
         nullptr, false},
        {"a swap", [] { glstate::forgetWindowDepth(); }, nullptr, false},
        {"GL calls behind the records (a script's gl rows, a GL node)", [] { glstate::forgetStateRecords(); },
         nullptr, false},
        {"a scissor at the clear", nullptr, [] { glstate::setScissorTest(true); }, false},
        {"a clear depth of 0.5", nullptr, [] { glstate::setClearDepth(0.5f); }, false},
        {"an offscreen frame buffer at the clear", nullptr, [] { glstate::bindFramebuffer(7); }, false},
        {"a depth range left", [] { glstate::setDepthRange(0, 0.5f); }, nullptr, false},
        {"a polygon offset left", [] { glstate::setPolygonOffsetFill(true); }, nullptr, false},
    };
    for (const Case& c : cases) {
        glstate::forgetStateRecords();
        glstate::setDepthTest(false);
        glstate::bindFramebuffer(0);
        glstate::setScissorTest(false);
        glstate::setClearDepth(1.0f);
        glstate::setDepthRange(0, 1);
        glstate::setPolygonOffsetFill(false);
        if (c.before) c.before();
        frameClear();
        if (c.after) c.after();
        EXPECT_EQ(glstate::windowDepthIsFar(), c.far) << c.what;
    }
}

}  // namespace
