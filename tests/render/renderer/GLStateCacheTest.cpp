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

}  // namespace
