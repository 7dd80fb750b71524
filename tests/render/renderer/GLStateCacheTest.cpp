// The state cache must turn repeated requests into a single GL call, and must
// reach GL again whenever its record was dropped.
#include <gtest/gtest.h>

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
        GL::invalidateStateCache();
        // Park the active unit on a known value.
        GL::bindTexture2DN(5, 999);
        GL::invalidateStateCache();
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
    GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(calls(), (std::vector<std::string>{"glEnable(3042)", "glBlendFunc(770, 771)"}));

    // The default state block follows what GL now holds.
    auto* defaults = RenderState::StateBlock::getDefaultState();
    EXPECT_TRUE(defaults->isBlend());
    EXPECT_EQ(defaults->getBlendSrc(), GL_SRC_ALPHA);
    EXPECT_EQ(defaults->getBlendDst(), GL_ONE_MINUS_SRC_ALPHA);

    rec->clear();
    GL::blendFunc(GL_ONE, GL_ZERO);
    GL::blendFunc(GL_ONE, GL_ZERO);
    EXPECT_EQ(calls(), (std::vector<std::string>{"glDisable(3042)"}));
    EXPECT_FALSE(defaults->isBlend());
}

TEST_F(GLStateCacheTest, TextureBindsPerUnit) {
    GL::bindTexture2D(7);
    GL::bindTexture2D(7);
    EXPECT_EQ(calls(), (std::vector<std::string>{"glActiveTexture(33984)", "glBindTexture(3553, 7)"}));

    rec->clear();
    GL::bindTexture2DN(1, 7);
    GL::bindTexture2DN(1, 8);
    EXPECT_EQ(calls(),
              (std::vector<std::string>{"glActiveTexture(33985)", "glBindTexture(3553, 7)", "glBindTexture(3553, 8)"}));

    // A cube texture on unit 0 replaces that unit's record, so the 2D
    // texture bound before must reach GL again.
    rec->clear();
    GL::bindTextureN(0, 9, GL_TEXTURE_CUBE_MAP);
    GL::bindTexture2D(7);
    EXPECT_EQ(calls(), (std::vector<std::string>{"glActiveTexture(33984)", "glBindTexture(34067, 9)",
                                                 "glBindTexture(3553, 7)"}));

    // Units past the 16 records are refused rather than written past them.
    rec->clear();
    GL::bindTexture2DN(16, 3);
    EXPECT_TRUE(calls().empty());
}

TEST_F(GLStateCacheTest, DeletedNamesAreForgotten) {
    GL::bindTexture2DN(0, 4);
    GL::bindTexture2DN(3, 4);
    GL::useProgram(11);
    GL::deleteTexture(4);
    GL::deleteProgram(11);
    rec->clear();

    // GL may hand out the same names again; they must be bound anew.
    GL::bindTexture2DN(0, 4);
    GL::bindTexture2DN(3, 4);
    GL::useProgram(11);
    EXPECT_EQ(rec->count("glBindTexture"), 2u);
    EXPECT_EQ(rec->texts("glUseProgram"), (std::vector<std::string>{"glUseProgram(11)"}));

    // Deleting a program that is not current keeps the current one.
    rec->clear();
    GL::deleteProgram(12);
    GL::useProgram(11);
    EXPECT_EQ(calls(), (std::vector<std::string>{"glDeleteProgram(12)"}));
}

TEST_F(GLStateCacheTest, VertexAttributesFollowTheFlags) {
    GL::bindVAO(5);
    GL::enableVertexAttribs(0x7);
    GL::enableVertexAttribs(0x7);
    EXPECT_EQ(calls(), (std::vector<std::string>{"glBindVertexArrayOES(5)", "glBindVertexArrayOES(0)",
                                                 "glEnableVertexAttribArray(0)", "glEnableVertexAttribArray(1)",
                                                 "glEnableVertexAttribArray(2)"}));
    rec->clear();
    GL::enableVertexAttribs(0x1 | (1u << 4));
    GL::enableVertexAttribs(0);
    EXPECT_EQ(calls(), (std::vector<std::string>{"glDisableVertexAttribArray(1)", "glDisableVertexAttribArray(2)",
                                                 "glEnableVertexAttribArray(4)", "glDisableVertexAttribArray(0)",
                                                 "glDisableVertexAttribArray(4)"}));
}

TEST_F(GLStateCacheTest, WithoutVAOSupportBindVAONeverCallsGL) {
    rec.reset();
    glStateCacheTestGather(false);
    rec = std::make_unique<gl::Recorder>();
    GL::bindVAO(3);
    GL::bindVAO(0);
    GL::enableVertexAttribs(0x1);
    EXPECT_EQ(calls(), (std::vector<std::string>{"glEnableVertexAttribArray(0)"}));
}

TEST_F(GLStateCacheTest, InvalidateMakesEveryRecordReachGLAgain) {
    GL::useProgram(2);
    GL::blendFunc(GL_SRC_ALPHA, GL_ONE);
    GL::bindTexture2D(3);
    GL::bindVAO(4);
    GL::enableVertexAttribs(0x1);
    GL::invalidateStateCache();
    rec->clear();

    GL::useProgram(2);
    GL::blendFunc(GL_SRC_ALPHA, GL_ONE);
    GL::bindTexture2D(3);
    GL::bindVAO(4);
    GL::bindVAO(4);
    EXPECT_EQ(calls(), (std::vector<std::string>{"glUseProgram(2)", "glEnable(3042)", "glBlendFunc(770, 1)",
                                                 "glBindTexture(3553, 3)", "glBindVertexArrayOES(4)"}));

    // The VAO record starts at 0, so binding 0 after a reset is skipped; the
    // attribute record starts empty, so attribute 0 is enabled again.
    GL::invalidateStateCache();
    rec->clear();
    GL::bindVAO(0);
    GL::enableVertexAttribs(0x1);
    EXPECT_EQ(calls(), (std::vector<std::string>{"glEnableVertexAttribArray(0)"}));
}

// After GL calls made behind the records, nothing the records held may be
// trusted: the active unit included, and every attribute, enabled or not.
TEST_F(GLStateCacheTest, ForgottenRecordsReachGLAgainForEveryAttribute) {
    GL::useProgram(2);
    GL::bindTexture2D(3);
    GL::enableVertexAttribs(0x3);
    GL::forgetStateRecords();
    rec->clear();

    GL::useProgram(2);
    GL::bindTexture2D(3);
    GL::enableVertexAttribs(0x1);
    GL::enableVertexAttribs(0x1);
    std::vector<std::string> expected = {"glUseProgram(2)", "glActiveTexture(33984)", "glBindTexture(3553, 3)",
                                         "glEnableVertexAttribArray(0)"};
    for (int i = 1; i < 16; ++i) expected.push_back("glDisableVertexAttribArray(" + std::to_string(i) + ")");
    EXPECT_EQ(calls(), expected);
}

}  // namespace
