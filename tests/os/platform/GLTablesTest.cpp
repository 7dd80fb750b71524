// The dispatch table and the state calls' table travel together, and the one
// driver query every tier may make answers only for limits.
#include <gtest/gtest.h>

#include "platform/GL.h"
#include "platform/GLRecorder.h"

namespace cairn {
namespace {

TEST(GLTables, AnInstalledTableBringsItsStateCallsAndTheOneItReplacedPutsThemBack) {
    gl::Recorder recorder;
    glEnable(GL_BLEND);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    EXPECT_EQ(recorder.allTexts(), (std::vector<std::string>{"glEnable(3042)", "glDrawArrays(4, 0, 3)"}));

    recorder.clear();
    const gl::Table previous = gl::install(gl::nullTable());
    glEnable(GL_BLEND);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    EXPECT_TRUE(recorder.calls().empty()) << "the null table's state calls were not installed with it";

    // A copy of the current table keeps the state calls it came with.
    gl::install(gl::g_table);
    gl::install(previous);
    glDisable(GL_BLEND);
    EXPECT_EQ(recorder.allTexts(), (std::vector<std::string>{"glDisable(3042)"}));
}

TEST(GLTables, OnlyTheDriversLimitsAreAskedForOutsideTheRecord) {
    gl::Recorder recorder;
    struct Case {
        GLenum name;
        bool answered;
    };
    const Case cases[] = {
        {GL_MAX_TEXTURE_SIZE, true}, {GL_MAX_VIEWPORT_DIMS, true},
        {GL_STENCIL_BITS, true},     {GL_MAX_SAMPLES_EXT, true},
        {GL_VIEWPORT, false},        {GL_CURRENT_PROGRAM, false},
        {GL_BLEND, false},           {GL_ARRAY_BUFFER_BINDING, false},
    };
    for (const Case& c : cases) {
        recorder.clear();
        GLint values[2] = {-7, -7};
        EXPECT_EQ(gl::getLimit(c.name, values), c.answered) << std::hex << c.name;
        EXPECT_EQ(recorder.count("glGetIntegerv"), c.answered ? 1u : 0u) << std::hex << c.name;
        if (!c.answered) {
            EXPECT_EQ(values[0], -7) << "a refused name wrote its answer: " << std::hex << c.name;
        }
    }
}

}  // namespace
}  // namespace cairn
