// The GL records between Lua and the engine, and value containers built
// from tables that hold themselves or nest without end.
#include <string>

#include "LuaTestSupport.h"
#include "TestSupport.h"
#include "renderer/GLProgram.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"

namespace cairn {
namespace luatest {
namespace {

// Converts records and tables between Lua and the engine's types and checks both the outcome and
// the balance of the Lua stack. push evaluates an expression and leaves its value on the stack for
// a conversion to read; holds takes a converted value off the stack and tests it with a Lua
// condition. The container tests show that cycles and extreme nesting are refused with a log
// entry, while shared tables and moderate depth convert.
class LuaRecordConversionsTest : public LuaEngineTest {
protected:
    void push(const std::string& expr) {
        ASSERT_EQ(luaL_loadstring(L, ("return " + expr).c_str()), 0) << expr;
        // Asking for one result means exactly one value is left, nil if the expression gives none,
        // so on an empty stack the value is at index 1.
        lua_call(L, 0, 1);
    }
    // Evaluates `condition` with the value at the top of the stack as `v`.
    bool holds(const std::string& condition) {
        // Setting the global pops the value, so after the call the stack is one shorter than
        // before.
        lua_setglobal(L, "v");
        std::string code = "return " + condition;
        EXPECT_EQ(luaL_loadstring(L, code.c_str()), 0) << code;
        lua_call(L, 0, 1);
        bool ok = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
        return ok;
    }
};

TEST_F(LuaRecordConversionsTest, TexParamsReadTheirFourFields) {
    struct Case {
        const char* lua;
        bool ok;
        GLuint minFilter, magFilter, wrapS, wrapT;
    };
    // Missing, negative and non-numeric fields read as 0; 2^40 is limited to the largest 32-bit
    // value and 7.9 is cut to 7. A value that is no table fails and leaves the record alone.
    const Case cases[] = {
        {"{minFilter = 9729, magFilter = 9728, wrapS = 33071, wrapT = 10497}", true, 9729, 9728, 33071, 10497},
        {"{minFilter = 9729}", true, 9729, 0, 0, 0},
        {"{minFilter = -3, magFilter = 'x', wrapS = 2^40, wrapT = 7.9}", true, 0, 0, 4294967295u, 7},
        {"5", false, 1, 1, 1, 1},
        {"nil", false, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        push(c.lua);
        int top = lua_gettop(L);
        // Starting from ones tells a field written as 0 from one that was not touched.
        Texture2D::TexParams params{1, 1, 1, 1};
        EXPECT_EQ(luaval_to_texparams(L, -1, &params), c.ok) << c.lua;
        EXPECT_EQ(lua_gettop(L), top) << c.lua;
        EXPECT_EQ(params.minFilter, c.minFilter) << c.lua;
        EXPECT_EQ(params.magFilter, c.magFilter) << c.lua;
        EXPECT_EQ(params.wrapS, c.wrapS) << c.lua;
        EXPECT_EQ(params.wrapT, c.wrapT) << c.lua;
        lua_settop(L, 0);
    }
    Texture2D::TexParams params{};
    EXPECT_FALSE(luaval_to_texparams(nullptr, 1, &params));
    push("{}");
    EXPECT_FALSE(luaval_to_texparams(L, 1, nullptr));
}

TEST_F(LuaRecordConversionsTest, UniformsAndAttributesBecomeTables) {
    Uniform uniform;
    uniform.location = 3;
    uniform.size = 4;
    uniform.type = GL_FLOAT_VEC4;
    // The length of 8 covers "u_tint", the zero byte and the "x" after it, all of which must reach
    // Lua.
    uniform.name = std::string("u_tint\0x", 8);
    uniform_to_luaval(L, uniform);
    ASSERT_EQ(lua_gettop(L), 1);
    EXPECT_TRUE(holds("v.location == 3 and v.size == 4 and v.type == 0x8B52 and v.name == 'u_tint\\0x'"));

    VertexAttrib attrib;
    attrib.index = 2;
    attrib.size = 1;
    attrib.type = GL_FLOAT_VEC2;
    attrib.name = "a_texCoord";
    vertexattrib_to_luaval(L, attrib);
    ASSERT_EQ(lua_gettop(L), 1);
    EXPECT_TRUE(holds("v.index == 2 and v.size == 1 and v.type == 0x8B50 and v.name == 'a_texCoord'"));

    // Without a Lua state both calls must simply return.
    uniform_to_luaval(nullptr, uniform);
    vertexattrib_to_luaval(nullptr, attrib);
}

TEST_F(LuaRecordConversionsTest, TablesThatHoldThemselvesAreRefused) {
    struct Case {
        const char* lua;
        bool isArray;  // only then does the vector conversion walk it
    };
    // The last two tables hold no cycle: they nest 200 levels deep and are refused for that alone,
    // whereas 40 levels convert further down.
    const Case cyclic[] = {
        {"(function() local t = {} t.self = t return t end)()", false},
        {"(function() local t = {a = {b = {}}} t.a.b.back = t return t end)()", false},
        {"(function() local t = {1, 2} t[3] = t return t end)()", true},
        {"(function() local t = {} t[1] = {k = t} return t end)()", true},
        {"(function() local t = {} local c = t for i = 1, 200 do c.n = {} c = c.n end return t end)()", false},
        {"(function() local t = {} local c = t for i = 1, 200 do c[1] = {} c = c[1] end return t end)()", true},
    };
    for (const Case& c : cyclic) {
        // A new capture for each case, so an entry logged by an earlier one cannot satisfy the
        // check.
        test::LogCapture logs;
        push(c.lua);
        ValueMap map;
        ValueVector vector;
        Value value;
        EXPECT_FALSE(luaval_to_ccvaluemap(L, 1, &map)) << c.lua;
        // A table without array entries gives the vector conversion nothing to follow, so it
        // succeeds there; it fails only where the cycle or depth lies under an index.
        EXPECT_EQ(luaval_to_ccvaluevector(L, 1, &vector), !c.isArray) << c.lua;
        EXPECT_FALSE(luaval_to_ccvalue(L, 1, &value)) << c.lua;
        EXPECT_EQ(lua_gettop(L), 1) << c.lua;
        EXPECT_TRUE(logs.contains("Lua conversion")) << c.lua;
        lua_settop(L, 0);
    }

    // One table reached twice along different paths is no cycle.
    push("(function() local s = {x = 1} return {a = s, b = {s, s}} end)()");
    ValueMap map;
    ASSERT_TRUE(luaval_to_ccvaluemap(L, 1, &map));
    EXPECT_EQ(map["a"].asValueMap().at("x").asInt(), 1);
    EXPECT_EQ(map["b"].asValueVector().size(), 2u);
    lua_settop(L, 0);

    // Nesting that real data uses converts.
    push("(function() local t = {} local c = t for i = 1, 40 do c.n = {} c = c.n end c.leaf = 'y' return t end)()");
    map.clear();
    ASSERT_TRUE(luaval_to_ccvaluemap(L, 1, &map));
    const ValueMap* level = &map;
    // Each step goes one level down, so after 40 steps level is the innermost table, the one with
    // the leaf. at() throws if a level was lost.
    for (int i = 0; i < 40; ++i) level = &level->at("n").asValueMap();
    EXPECT_EQ(level->at("leaf").asString(), "y");
}

}  // namespace
}  // namespace luatest
}  // namespace cairn
