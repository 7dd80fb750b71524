// Shader programs, program states and the program cache from Lua, on Mesa:
// uniform arrays from flat tables reach GL with the values the script gave,
// the descriptions and counts read back, and the wrong forms report their
// documented texts. Most of the scripts are in tests/bindings/lua-bindings/shaders.lua.
#include <string>

#include "LuaScenario.h"
#include "GLBindingsTestSupport.h"
#include "platform/GL.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace cairn {
namespace bindingstest {
namespace {

const char* const kShaderScenarios = "lua-bindings/shaders.lua";


class ShaderBindingsTest : public GLBindingsTest {
protected:
    void SetUp() override {
        GLBindingsTest::SetUp();
        test::runLuaScenario(L, kShaderScenarios, "BuildProgram");
        lua_getglobal(L, "p");
        program = static_cast<GLProgram*>(tolua_tousertype(L, -1, nullptr));
        lua_settop(L, 0);
        ASSERT_NE(program, nullptr);
        ASSERT_NE(program->getProgram(), 0u);
        test::setLuaFunction(L, "uniformInts", [this](lua_State* S) {
            const std::vector<GLint> values = ints(luaL_checkstring(S, 1), static_cast<int>(luaL_checkinteger(S, 2)));
            lua_createtable(S, static_cast<int>(values.size()), 0);
            for (size_t i = 0; i < values.size(); ++i) {
                lua_pushinteger(S, values[i]);
                lua_rawseti(S, -2, static_cast<int>(i + 1));
            }
            return 1;
        });
        test::setLuaFunction(L, "uniformFloats", [this](lua_State* S) {
            const std::vector<GLfloat> values =
                floats(luaL_checkstring(S, 1), static_cast<int>(luaL_checkinteger(S, 2)));
            lua_createtable(S, static_cast<int>(values.size()), 0);
            for (size_t i = 0; i < values.size(); ++i) {
                lua_pushnumber(S, values[i]);
                lua_rawseti(S, -2, static_cast<int>(i + 1));
            }
            return 1;
        });
        lua_pushinteger(L, 1 << GLProgram::VERTEX_ATTRIB_TEX_COORD);
        lua_setglobal(L, "texCoordFlag");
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

CAIRN_LUA_SCENARIOS(ShaderBindingsTest, kShaderScenarios);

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

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
