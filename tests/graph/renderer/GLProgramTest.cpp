// Programs on Mesa: compile and link with the engine's prefixes, the tables
// of attributes and user uniforms, the per-location value cache that keeps
// unchanged values off GL, the built-in uniforms, and failures that are
// reported instead of handed out.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ShaderTestSupport.h"
#include "platform/GLRecorder.h"

using namespace cairn;
using namespace cairn::shadertest;

namespace {

class GLProgramTest : public ShaderGLTest {};

const char* const kGLProgramTestVert =
    "attribute vec4 a_position;\n"
    "attribute vec4 a_color;\n"
    "varying vec4 v_color;\n"
    "void main() { gl_Position = CC_MVPMatrix * a_position; v_color = a_color; }\n";

// Uses an array, a vec4, a CC_ threshold and a plain float, so every kind of
// name reaches the uniform table.
const char* const kGLProgramTestFrag =
    "uniform vec4 u_tint;\n"
    "uniform float u_weights[3];\n"
    "uniform float CC_alpha_value;\n"
    "uniform float u_scale;\n"
    "varying vec4 v_color;\n"
    "void main() {\n"
    "  float w = u_weights[0] + u_weights[1] + u_weights[2];\n"
    "  if (v_color.a < CC_alpha_value) discard;\n"
    "  gl_FragColor = v_color * u_tint * w * u_scale;\n"
    "}\n";

TEST_F(GLProgramTest, UniformAndAttributeTablesFollowTheLinkedProgram) {
    GLProgram* program = GLProgram::createWithByteArrays(kGLProgramTestVert, kGLProgramTestFrag);
    ASSERT_NE(program, nullptr);
    EXPECT_NE(program->getProgram(), 0u);

    ASSERT_NE(program->getUniform("u_weights"), nullptr) << "arrays are stored without their [0]";
    EXPECT_EQ(program->getUniform("u_weights")->size, 3);
    EXPECT_EQ(program->getUniform("u_weights")->type, static_cast<GLenum>(GL_FLOAT));
    EXPECT_EQ(program->getUniform("u_weights[0]"), nullptr);
    ASSERT_NE(program->getUniform("u_tint"), nullptr);
    EXPECT_EQ(program->getUniform("u_tint")->type, static_cast<GLenum>(GL_FLOAT_VEC4));
    EXPECT_EQ(program->getUniform("u_tint")->location, program->getUniformLocation("u_tint"));
    for (const auto& entry : program->getUniforms()) EXPECT_NE(entry.first.compare(0, 3, "CC_"), 0) << entry.first;
    // CC_ names are still reachable by location.
    EXPECT_GE(program->getUniformLocation(GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE), 0);
    EXPECT_EQ(program->getUniformLocation("u_missing"), -1);

    ASSERT_NE(program->getVertexAttrib("a_color"), nullptr);
    EXPECT_EQ(program->getVertexAttrib("a_color")->index, static_cast<GLuint>(GLProgram::VERTEX_ATTRIB_COLOR));
    EXPECT_EQ(program->getVertexAttrib("a_position")->index, static_cast<GLuint>(GLProgram::VERTEX_ATTRIB_POSITION));
    EXPECT_EQ(program->getVertexAttrib("a_texCoord"), nullptr);

    EXPECT_GE(program->getBuiltInUniformLocation(GLProgram::UNIFORM_MVP_MATRIX), 0);
    EXPECT_EQ(program->getBuiltInUniformLocation(GLProgram::UNIFORM_P_MATRIX), -1);
    // After a successful link the shader objects are gone, and so are their logs.
    EXPECT_EQ(program->getVertexShaderLog(), "");
    EXPECT_EQ(program->getFragmentShaderLog(), "");
}

// The define list and the compile-time headers are only visible through
// what compiles: each source refuses to compile without them.
TEST_F(GLProgramTest, DefineListsAndHeadersReachBothStages) {
    const char* vert =
        "#if !defined(FIRST) || SECOND != 2\n#error defines missing\n#endif\n"
        "attribute vec4 a_position; void main() { gl_Position = a_position; }\n";
    const char* frag =
        "#if !defined(FIRST) || SECOND != 2\n#error defines missing\n#endif\n"
        "void main() { gl_FragColor = vec4(1.0); }\n";
    for (const char* defines : {"FIRST;SECOND 2", "FIRST;SECOND 2;", ";;FIRST;;SECOND 2;;"}) {
        GLProgram* program = GLProgram::createWithByteArrays(vert, frag, defines);
        EXPECT_NE(program, nullptr) << defines;
    }
    EXPECT_EQ(GLProgram::createWithByteArrays(vert, frag, ""), nullptr);
    GLProgram without;
    EXPECT_FALSE(without.initWithByteArrays(vert, frag, ""));
    EXPECT_NE((without.getVertexShaderLog() + without.getFragmentShaderLog()).find("defines missing"),
              std::string::npos);

    // Headers replace the precision lines of both stages.
    const char* headerVert =
        "#ifndef FROM_HEADER\n#error no header\n#endif\n"
        "attribute vec4 a_position; void main() { gl_Position = a_position; }\n";
    const char* headerFrag =
        "#ifndef FROM_HEADER\n#error no header\n#endif\n"
        "void main() { gl_FragColor = vec4(1.0); }\n";
    EXPECT_NE(GLProgram::createWithByteArrays(headerVert, headerFrag,
                                              "#define FROM_HEADER 1\nprecision mediump float;\n", ""),
              nullptr);
}

TEST_F(GLProgramTest, BrokenShadersFailQuietlyAndKeepTheirLog) {
    const char* brokenFrag = "void main() { gl_FragColor = undeclared_thing; }\n";
    {
        test::LogCapture capture;
        EXPECT_EQ(GLProgram::createWithByteArrays(kGLProgramTestVert, brokenFrag), nullptr);
        EXPECT_EQ(GLProgram::createWithByteArrays("void main() { gl_Position = nothing; }\n", kGLProgramTestFrag),
                  nullptr);
        EXPECT_TRUE(capture.lines().empty()) << capture.lines().front();
    }

    // The object the failing init ran on keeps the log of the failing stage.
    GLProgram program;
    EXPECT_FALSE(program.initWithByteArrays(kGLProgramTestVert, brokenFrag));
    EXPECT_NE(program.getFragmentShaderLog().find("undeclared_thing"), std::string::npos);
    EXPECT_EQ(program.getVertexShaderLog(), "");

    // Each stage compiles alone, but the varyings disagree: a link failure
    // is a failure too, not a program with GL name 0.
    const char* vec2Vert =
        "attribute vec4 a_position; varying vec2 v_shared;\n"
        "void main() { v_shared = a_position.xy; gl_Position = a_position; }\n";
    const char* vec3Frag = "varying vec3 v_shared; void main() { gl_FragColor = vec4(v_shared, 1.0); }\n";
    {
        test::LogCapture capture;
        EXPECT_EQ(GLProgram::createWithByteArrays(vec2Vert, vec3Frag), nullptr);
        EXPECT_TRUE(capture.contains("does not link"));
    }
    GLProgram unlinked;
    ASSERT_TRUE(unlinked.initWithByteArrays(vec2Vert, vec3Frag));
    EXPECT_FALSE(unlinked.link());
    EXPECT_EQ(unlinked.getProgram(), 0u);
}

TEST_F(GLProgramTest, UnchangedUniformValuesMakeNoGLCall) {
    GLProgram* program = GLProgram::createWithByteArrays(kGLProgramTestVert, kGLProgramTestFrag);
    ASSERT_NE(program, nullptr);
    program->use();
    const GLint tint = program->getUniformLocation("u_tint");
    const GLint weights = program->getUniformLocation("u_weights");
    const GLint scale = program->getUniformLocation("u_scale");

    gl::Recorder rec(true);
    program->setUniformLocationWith4f(tint, 1, 2, 3, 4);
    program->setUniformLocationWith4f(tint, 1, 2, 3, 4);
    EXPECT_EQ(rec.count("glUniform4f"), 1u);
    program->setUniformLocationWith4f(tint, 1, 2, 3, 5);
    EXPECT_EQ(rec.count("glUniform4f"), 2u);
    // The cache compares bytes, whichever setter wrote them.
    const GLfloat same[4] = {1, 2, 3, 5};
    program->setUniformLocationWith4fv(tint, same, 1);
    EXPECT_EQ(rec.count("glUniform4fv"), 0u);

    // Integer 0 and float 0.0 are the same four bytes.
    program->setUniformLocationWith1i(scale, 0);
    program->setUniformLocationWith1f(scale, 0.0f);
    EXPECT_EQ(rec.count("glUniform1i"), 1u);
    EXPECT_EQ(rec.count("glUniform1f"), 0u);

    // A longer array grows the stored copy; a shorter one compares with
    // its first elements only.
    const GLfloat one[1] = {0.5f};
    const GLfloat two[2] = {0.5f, 0.25f};
    program->setUniformLocationWith1fv(weights, one, 1);
    program->setUniformLocationWith1fv(weights, two, 2);
    program->setUniformLocationWith1fv(weights, one, 1);
    program->setUniformLocationWith1fv(weights, two, 2);
    EXPECT_EQ(rec.count("glUniform1fv"), 2u);

    // Nothing is sent for a missing location or an empty or negative count.
    rec.clear();
    program->setUniformLocationWith4f(-1, 9, 9, 9, 9);
    program->setUniformLocationWith1fv(weights, two, 0);
    program->setUniformLocationWith1fv(weights, two, -4);
    program->setUniformLocationWithMatrix4fv(tint, nullptr, 1);
    EXPECT_TRUE(rec.calls().empty());

    // The values GL holds are the last ones sent.
    GLfloat held[4] = {};
    glGetUniformfv(program->getProgram(), tint, held);
    EXPECT_EQ(held[3], 5.0f);
}

TEST_F(GLProgramTest, BuiltInUniformsComeFromTheDirector) {
    const char* vert =
        "attribute vec4 a_position; varying vec4 v_mix;\n"
        "void main() { v_mix = CC_Time + CC_SinTime + CC_CosTime + CC_Random01;\n"
        "  gl_Position = CC_PMatrix * CC_MVMatrix * a_position + CC_MultiViewPMatrix[1] * a_position\n"
        "    + vec4(CC_NormalMatrix * a_position.xyz, 0.0); }\n";
    const char* frag = "varying vec4 v_mix; void main() { gl_FragColor = v_mix; }\n";
    GLProgram* program = GLProgram::createWithByteArrays(vert, frag);
    ASSERT_NE(program, nullptr);

    Director* director = Director::getInstance();
    Mat4 projection;
    Mat4::createOrthographicOffCenter(0, 64, 0, 64, -1, 1, &projection);
    director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, projection);
    Mat4 modelView;
    Mat4::createTranslation(3, 4, 5, &modelView);
    modelView.m[0] = 2.0f;  // scale x by 2, so the normal matrix has 0.5 there

    program->use();
    program->setUniformsForBuiltins(modelView);
    const GLuint name = program->getProgram();

    GLfloat p[16] = {};
    glGetUniformfv(name, program->getBuiltInUniformLocation(GLProgram::UNIFORM_P_MATRIX), p);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(p[i], projection.m[i]) << i;

    GLfloat mv[16] = {};
    glGetUniformfv(name, program->getBuiltInUniformLocation(GLProgram::UNIFORM_MV_MATRIX), mv);
    EXPECT_FLOAT_EQ(mv[12], 3.0f);

    // One projection stack: element 0 is the projection, the others identity.
    GLfloat view0[16] = {}, view1[16] = {};
    const GLint multiView = program->getBuiltInUniformLocation(GLProgram::UNIFORM_MULTIVIEW_P_MATRIX);
    glGetUniformfv(name, multiView, view0);
    glGetUniformfv(name, glGetUniformLocation(name, "CC_MultiViewPMatrix[1]"), view1);
    EXPECT_FLOAT_EQ(view0[0], projection.m[0]);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(view1[i], Mat4::IDENTITY.m[i]) << i;

    // The normal matrix ignores the translation: the inverse transpose of scale (2, 1, 1).
    GLfloat normal[9] = {};
    glGetUniformfv(name, program->getBuiltInUniformLocation(GLProgram::UNIFORM_NORMAL_MATRIX), normal);
    EXPECT_FLOAT_EQ(normal[0], 0.5f);
    EXPECT_FLOAT_EQ(normal[4], 1.0f);
    EXPECT_FLOAT_EQ(normal[8], 1.0f);

    // Time is frames times the nominal interval.
    const float t = static_cast<float>(director->getTotalFrames()) * director->getAnimationInterval();
    GLfloat time[4] = {}, sinTime[4] = {};
    glGetUniformfv(name, program->getBuiltInUniformLocation(GLProgram::UNIFORM_TIME), time);
    glGetUniformfv(name, program->getBuiltInUniformLocation(GLProgram::UNIFORM_SIN_TIME), sinTime);
    EXPECT_FLOAT_EQ(time[0], t / 10.0f);
    EXPECT_FLOAT_EQ(time[3], t * 4.0f);
    EXPECT_FLOAT_EQ(sinTime[3], std::sin(t));

    GLfloat random[4] = {};
    glGetUniformfv(name, program->getBuiltInUniformLocation(GLProgram::UNIFORM_RANDOM01), random);
    for (float r : random) {
        EXPECT_GE(r, 0.0f);
        EXPECT_LE(r, 1.0f);
    }

    // The same matrices again send only the random numbers.
    gl::Recorder rec(true);
    program->setUniformsForBuiltins(modelView);
    EXPECT_EQ(rec.count("glUniformMatrix4fv"), 0u);
    EXPECT_EQ(rec.count("glUniformMatrix3fv"), 0u);
    EXPECT_LE(rec.calls().size(), 1u);
}

TEST_F(GLProgramTest, ProgramWithoutBuiltInsSendsNothingForThem) {
    const char* vert = "attribute vec4 a_position; void main() { gl_Position = a_position; }\n";
    const char* frag = "void main() { gl_FragColor = vec4(1.0); }\n";
    GLProgram* program = GLProgram::createWithByteArrays(vert, frag);
    ASSERT_NE(program, nullptr);
    for (int i = 0; i < GLProgram::UNIFORM_MAX; ++i) EXPECT_EQ(program->getBuiltInUniformLocation(i), -1) << i;
    gl::Recorder rec(true);
    program->setUniformsForBuiltins(Mat4::IDENTITY);
    program->setUniformsForBuiltins();
    EXPECT_TRUE(rec.calls().empty());
}

TEST_F(GLProgramTest, SamplersOfTheBuiltInBlockSitOnUnitsZeroToThree) {
    const char* vert =
        "attribute vec4 a_position; varying vec2 v_uv;\n"
        "void main() { v_uv = a_position.xy; gl_Position = a_position; }\n";
    const char* frag =
        "varying vec2 v_uv; void main() { gl_FragColor = texture2D(CC_Texture0, v_uv) + "
        "texture2D(CC_Texture3, v_uv); }\n";
    GLProgram* program = GLProgram::createWithByteArrays(vert, frag);
    ASSERT_NE(program, nullptr);
    GLint unit = -1;
    glGetUniformiv(program->getProgram(), program->getBuiltInUniformLocation(GLProgram::UNIFORM_SAMPLER3), &unit);
    EXPECT_EQ(unit, 3);
    EXPECT_EQ(program->getBuiltInUniformLocation(GLProgram::UNIFORM_SAMPLER1), -1);
}

TEST_F(GLProgramTest, ProgramsFromFilesResolveTheirNames) {
    test::TempDir dir;
    ASSERT_TRUE(dir.write("plain.vsh", "attribute vec4 a_position; void main() { gl_Position = a_position; }\n"));
    ASSERT_TRUE(
        dir.write("plain.fsh", "#ifdef RED\nvoid main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n#endif\n"));
    EXPECT_NE(GLProgram::createWithFilenames(dir.file("plain.vsh"), dir.file("plain.fsh"), "RED"), nullptr);
    // Without the define the fragment stage has no main.
    test::LogCapture capture;
    EXPECT_EQ(GLProgram::createWithFilenames(dir.file("plain.vsh"), dir.file("plain.fsh")), nullptr);
    EXPECT_EQ(GLProgram::createWithFilenames(dir.file("missing.vsh"), dir.file("plain.fsh"), "RED"), nullptr);
}

TEST_F(GLProgramTest, DescriptionNamesTheGLObjects) {
    GLProgram* program = GLProgram::createWithByteArrays(kGLProgramTestVert, kGLProgramTestFrag);
    ASSERT_NE(program, nullptr);
    const std::string text = program->getDescription();
    EXPECT_EQ(text.rfind("<GLProgram = ", 0), 0u);
    EXPECT_NE(text.find("| Program = " + std::to_string(program->getProgram()) +
                        ", VertexShader = 0, "
                        "FragmentShader = 0>"),
              std::string::npos)
        << text;
}

}  // namespace
