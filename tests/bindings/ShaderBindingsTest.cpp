// Shader programs, program states and the program cache from Lua, on Mesa:
// uniform arrays from flat tables reach GL with the values the script gave,
// the descriptions and counts read back, and the wrong forms report their
// documented texts.
#include <string>

#include "bindings/GLBindingsTestSupport.h"
#include "platform/os/GL.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace cairn {
namespace bindingstest {
namespace {

// A program whose fragment stage reads every uniform kind the array setters
// reach, so that all of them stay active after linking.
const char* const kShaderBindingsProgram = R"(
    vs = [[
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying vec2 v_tc;
void main() { gl_Position = a_position; v_tc = a_texCoord; }
]]
    fs = [[
uniform ivec2 u_iv2[2];
uniform ivec3 u_iv3;
uniform ivec4 u_iv4;
uniform mat2 u_m2;
uniform mat3 u_m3;
uniform mat4 u_m4;
uniform float u_f;
uniform int u_i;
uniform vec4 u_v4;
varying vec2 v_tc;
void main() {
  float i = float(u_iv2[0].x + u_iv2[1].y + u_iv3.z + u_iv4.w);
  gl_FragColor = vec4(i + u_m2[1][1] + u_m3[2][2] + u_m4[3][3] + u_f + float(u_i) + v_tc.x, u_v4.y, 0.0, 1.0);
}
]]
    p = cc.GLProgram:createWithByteArrays(vs, fs)
    p:retain()
    p:use()
    function loc(name) return p:getUniform(name).location end
)";

std::string member(const char* name, int argc, int expected) {
    return std::string(name) + " has wrong number of arguments: " + std::to_string(argc) + ", was expecting " +
           std::to_string(expected) + " \n";
}

class ShaderBindingsTest : public GLBindingsTest {
protected:
    void SetUp() override {
        GLBindingsTest::SetUp();
        ASSERT_EQ(run(kShaderBindingsProgram), "");
        lua_getglobal(L, "p");
        program = static_cast<GLProgram*>(tolua_tousertype(L, -1, nullptr));
        lua_settop(L, 0);
        ASSERT_NE(program, nullptr);
        ASSERT_NE(program->getProgram(), 0u);
    }
    void TearDown() override {
        run("p:release()");
        GLBindingsTest::TearDown();
    }
    std::vector<GLint> ints(const char* name, int n) {
        std::vector<GLint> out(static_cast<size_t>(n));
        glGetUniformiv(program->getProgram(), program->getUniformLocation(name), out.data());
        return out;
    }
    std::vector<GLfloat> floats(const char* name, int n) {
        std::vector<GLfloat> out(static_cast<size_t>(n));
        glGetUniformfv(program->getProgram(), program->getUniformLocation(name), out.data());
        return out;
    }
    GLProgram* program = nullptr;
};

TEST_F(ShaderBindingsTest, UniformArraysFromFlatTablesReachGL) {
    // Two vectors from one flat table; the setter returns the program.
    EXPECT_EQ(eval("", "p:setUniformLocationWith2iv(loc('u_iv2'), {1, 2, 3, 4}, 2) == p"), "true");
    EXPECT_EQ(ints("u_iv2[0]", 2), (std::vector<GLint>{1, 2}));
    EXPECT_EQ(ints("u_iv2[1]", 2), (std::vector<GLint>{3, 4}));

    // Elements are truncated toward zero; missing and non-number ones read 0.
    ASSERT_EQ(run("p:setUniformLocationWith3iv(loc('u_iv3'), {7.9, -2.5}, 1)"), "");
    EXPECT_EQ(ints("u_iv3", 3), (std::vector<GLint>{7, -2, 0}));
    ASSERT_EQ(run("p:setUniformLocationWith4iv(loc('u_iv4'), {1, 'x', 3, 4, 99}, 1)"), "");
    EXPECT_EQ(ints("u_iv4", 4), (std::vector<GLint>{1, 0, 3, 4}));

    // A 2x2 matrix of three numbers takes 0 as its fourth.
    ASSERT_EQ(run("p:setUniformLocationWithMatrix2fv(loc('u_m2'), {1.5, 2, 3}, 1)"), "");
    EXPECT_EQ(floats("u_m2", 4), (std::vector<GLfloat>{1.5f, 2, 3, 0}));
    ASSERT_EQ(run("p:setUniformLocationWithMatrix3fv(loc('u_m3'), {1,2,3,4,5,6,7,8,9}, 1)"), "");
    EXPECT_EQ(floats("u_m3", 9), (std::vector<GLfloat>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    ASSERT_EQ(
        run("local t = {} for i = 1, 16 do t[i] = i / 2 end p:setUniformLocationWithMatrix4fv(loc('u_m4'), t, 1)"), "");
    EXPECT_EQ(floats("u_m4", 16)[15], 8.0f);

    // Count 0 changes nothing and still returns the program.
    EXPECT_EQ(eval("", "p:setUniformLocationWith3iv(loc('u_iv3'), {}, 0) == p"), "true");
    EXPECT_EQ(ints("u_iv3", 3), (std::vector<GLint>{7, -2, 0}));

    // One to four floats after the location.
    ASSERT_EQ(run("p:setUniformLocationF32(loc('u_f'), 0.5)"), "");
    EXPECT_EQ(floats("u_f", 1), (std::vector<GLfloat>{0.5f}));
    ASSERT_EQ(run("p:setUniformLocationF32(loc('u_v4'), 1, 2, 3, 4)"), "");
    EXPECT_EQ(floats("u_v4", 4), (std::vector<GLfloat>{1, 2, 3, 4}));
    ASSERT_EQ(run("p:setUniformLocationI32(loc('u_i'), 5)"), "");
    EXPECT_EQ(ints("u_i", 1)[0], 5);
}

TEST_F(ShaderBindingsTest, WrongFormsReportTheirTexts) {
    struct Case {
        const char* code;
        std::string expected;
    } cases[] = {
        {"p:setUniformLocationWith4iv('here', {1,2,3,4}, 1)",
         "Parse params error in the lua_cairn_GLProgram_setUniformLocationWith4iv"},
        {"p:setUniformLocationWithMatrix3fv(0, {1}, 'many')",
         "Parse params error in the lua_cairn_GLProgram_setUniformLocationWithMatrix3fv"},
        // A count GL cannot take is refused like an allocation that failed.
        {"p:setUniformLocationWithMatrix3fv(0, {1}, 2^31)",
         "Allocate matrixArry in the lua_cairn_GLProgram_setUniformLocationWithMatrix3fv failed!"},
        {"p:setUniformLocationWith2iv(0, {1}, 2^31)",
         "Allocate intArray in the lua_cairn_GLProgram_setUniformLocationWith2iv failed!"},
        {"p:setUniformLocationWith2iv(0, {1, 2})", member("cc.GLProgram:setUniformLocationWith2iv", 2, 3)},
        {"p:setUniformLocationF32(0)",
         " cc.GLProgram:setUniformLocationF32 has wrong number of arguments: 1, was "
         "expecting 2\n"},
        {"p:setUniformLocationF32(0, 1, 2, 3, 4, 5)",
         " cc.GLProgram:setUniformLocationF32 has wrong number of arguments: 6, was expecting 2\n"},
        {"p:getUniform()", member("cc.GLProgram:getUniform:getUniform", 0, 1)},
        {"p:getProgram(1)", "cc.GLProgram:getProgram has wrong number of arguments: 1, was expecting 0\n"},
        {"cc.GLProgram:create('a.vsh')", "cc.GLProgram:create wrong number of arguments: 1, was expecting 2\n"},
        {"p:setUniformLocationI32(1)", member("cc.GLProgram:setUniformLocationWith1i", 1, 2)},
        {"p:setUniformLocationI32(1, {})",
         "invalid arguments in function 'lua_cairn_GLProgram_setUniformLocationWith1i'"},
        {"cc.GLProgram:createWithByteArrays(vs, fs, '', '', '')",
         "cc.GLProgram:createWithByteArrays has wrong number of arguments: 5, was expecting 4"},
        {"p:initWithFilenames('a', 'b', {})", member("cc.GLProgram:initWithFilenames", 3, 4)},
        {"cc.GLProgramState:getOrCreateWithGLProgramName('a', nil, 1)",
         "cc.GLProgramState:getOrCreateWithGLProgramName has wrong number of arguments: 3, was expecting 1"},
        {"cc.GLProgramState:create(p):setUniformFloatv(0, 1, nil)", member("cc.GLProgramState:setUniformFloatv", 3, 3)},
        {"cc.GLProgramState:create(p):setVertexAttribPointer('a_position', 2)",
         member("cc.GLProgramState:setVertexAttribPointer", 2, 6)},
        // A texture is no program.
        {"cc.GLProgram.use(cc.Texture2D:new())", ""},
    };
    for (const auto& c : cases) {
        std::string got = run(c.code);
        if (c.expected.empty())
            EXPECT_NE(got, "") << c.code;
        else
            EXPECT_EQ(got, c.expected) << c.code;
    }
}

TEST_F(ShaderBindingsTest, DescriptionsProgramNamesAndCreation) {
    EXPECT_EQ(eval("local u = p:getUniform('u_iv2')", "u.size .. ' ' .. u.type .. ' ' .. u.name"),
              "2 " + std::to_string(GL_INT_VEC2) + " u_iv2");
    EXPECT_EQ(eval("", "p:getUniform('u_missing')"), "nil");
    EXPECT_EQ(eval("local a = p:getVertexAttrib('a_texCoord')", "a.index .. ' ' .. a.size .. ' ' .. a.name"),
              std::to_string(GLProgram::VERTEX_ATTRIB_TEX_COORD) + " 1 a_texCoord");
    EXPECT_EQ(eval("", "p:getVertexAttrib('a_normal')"), "nil");
    EXPECT_EQ(eval("", "p:getProgram()"), std::to_string(program->getProgram()));
    EXPECT_EQ(eval("", "p:getAttribLocation('a_position')"), std::to_string(GLProgram::VERTEX_ATTRIB_POSITION));
    EXPECT_EQ(eval("", "p:getAttribLocation('a_nothing')"), "-1");

    // Files that do not compile still give a program object; the factory
    // functions give nil instead.
    EXPECT_EQ(eval("", "tolua.type(cc.GLProgram:create('missing.vsh', 'missing.fsh'))"), "cc.GLProgram");
    EXPECT_EQ(eval("", "cc.GLProgram:createWithByteArrays('not glsl', fs)"), "nil");
    EXPECT_EQ(eval("", "cc.GLProgram:new():initWithByteArrays('not glsl', fs)"), "false");
    // A source ends at its first zero byte: the rest is never compiled.
    EXPECT_EQ(eval("", "cc.GLProgram:createWithByteArrays(vs .. '\\0 garbage', fs) ~= nil"), "true");
}

TEST_F(ShaderBindingsTest, ProgramStatesFromLua) {
    ASSERT_EQ(run("s = cc.GLProgramState:create(p)"), "");
    EXPECT_EQ(eval("", "s:getGLProgram() == p"), "true");
    EXPECT_EQ(eval("", "s:getUniformCount() > 0 and s:getVertexAttribCount() == 2"), "true");
    // A number, or a string that reads as one, is a location; other strings
    // are names.
    ASSERT_EQ(run("s:setUniformFloat(loc('u_f'), 0.25); s:setUniformVec4('u_v4', {x = 1, y = 2, z = 3, w = 4})"), "");
    ASSERT_EQ(run("s:setUniformInt(tostring(loc('u_i')), 9)"), "");
    ASSERT_EQ(run("s:applyGLProgram({1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1}) s:applyUniforms()"), "");
    EXPECT_EQ(floats("u_f", 1)[0], 0.25f);
    EXPECT_EQ(floats("u_v4", 4), (std::vector<GLfloat>{1, 2, 3, 4}));
    EXPECT_EQ(ints("u_i", 1)[0], 9);

    // The vector-array setters reach the engine only with a null array; with
    // a count that array is refused, so nothing is read from it later.
    ASSERT_EQ(run("s:setUniformVec2v(loc('u_f'), 2, nil) s:setUniformVec4v('u_v4', 1, nil)"), "");
    ASSERT_EQ(run("s:applyUniforms()"), "");
    EXPECT_EQ(floats("u_v4", 4), (std::vector<GLfloat>{1, 2, 3, 4}));

    ASSERT_EQ(run("s:setVertexAttribPointer('a_texCoord', 2, 5126, false, 16, 8)"), "");
    EXPECT_EQ(eval("", "s:getVertexAttribsFlags()"), std::to_string(1 << GLProgram::VERTEX_ATTRIB_TEX_COORD));
    EXPECT_EQ(eval("", "select('#', s:setVertexAttribPointer('a_texCoord', 2, 5126, false, 16, {}))"), "0");

    EXPECT_EQ(eval("", "tolua.type(s:clone()) .. tostring(s:clone() ~= s)"), "cc.GLProgramStatetrue");
    EXPECT_EQ(
        eval("", "cc.GLProgramState:getOrCreateWithGLProgram(p) == cc.GLProgramState:getOrCreateWithGLProgram(p)"),
        "true");
    EXPECT_EQ(eval("", "cc.GLProgramState:getOrCreateWithGLProgramName('no such program')"), "nil");
    EXPECT_EQ(eval("", "cc.GLProgramState:create(nil)"), "nil");
    // nil is no program to switch to.
    EXPECT_EQ(eval("s:setGLProgram(nil)", "s:getGLProgram() == p"), "true");
    // A node binding needs a node.
    ASSERT_EQ(run("n = cc.Node:create() s:setNodeBinding(n) s:setNodeBinding(nil)"), "");
    EXPECT_EQ(eval("", "s:getNodeBinding() == n"), "true");
}

TEST_F(ShaderBindingsTest, TheProgramCache) {
    EXPECT_EQ(eval("", "tolua.type(cc.GLProgramCache:getInstance():getGLProgram('ShaderPositionTextureColor'))"),
              "cc.GLProgram");
    EXPECT_EQ(eval("", "cc.GLProgramCache:getInstance():getGLProgram('no such key')"), "nil");
    const int before = program->getReferenceCount();
    ASSERT_EQ(run("cc.GLProgramCache:getInstance():addGLProgram(p, 'mine')"), "");
    EXPECT_EQ(program->getReferenceCount(), before + 1);
    ASSERT_EQ(run("cc.GLProgramCache:getInstance():addGLProgram(p, 'mine')"), "");
    EXPECT_EQ(program->getReferenceCount(), before + 1);
    EXPECT_EQ(eval("", "cc.GLProgramCache:getInstance():getGLProgram('mine') == p"), "true");
    // A cache of its own starts empty and leaves the shared one alone.
    EXPECT_EQ(eval("local c = cc.GLProgramCache:new()",
                   "tostring(c:getGLProgram('mine')) .. tostring(c ~= cc.GLProgramCache:getInstance())"),
              "niltrue");
    EXPECT_EQ(eval("", "cc.GLProgramCache:getInstance():getGLProgram('mine') == p"), "true");
    EXPECT_EQ(run("cc.GLProgramCache:getInstance():addGLProgram(p)"), member("cc.GLProgramCache:addGLProgram", 1, 2));
}

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
