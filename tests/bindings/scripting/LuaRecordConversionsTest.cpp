// The GL records between Lua and the engine, and value containers built
// from tables that hold themselves or nest without end.
#include <string>

#include "LuaTestSupport.h"
#include "TestSupport.h"
#include "navmesh/NavMeshAgent.h"
#include "physics2d/PhysicsContact.h"
#include "physics2d/PhysicsWorld.h"
#include "renderer/GLProgram.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"

namespace cairn {
namespace luatest {
namespace {

// Tests push a Lua expression, convert it and compare the record, or convert a record and ask
// holds() about the table. Most also check the height of the stack, because a conversion must
// leave nothing behind but its result.
class LuaRecordConversionsTest : public LuaEngineTest {
protected:
    // Leaves the value of the expression at the top of the stack.
    void push(const std::string& expr) { pushLuaValue(L, expr); }
    // Evaluates `condition` with the value at the top of the stack as `v`.
    bool holds(const std::string& condition) {
        // Setting the global pops the value. A test that still needs the table afterwards has to
        // push a copy of it first.
        lua_setglobal(L, "v");
        const std::string out = test::evalLua(L, "", "(" + condition + ") and true or false");
        EXPECT_TRUE(out == "true" || out == "false") << condition << ": " << out;
        return out == "true";
    }
};

TEST_F(LuaRecordConversionsTest, TexParamsReadTheirFourFields) {
    struct Case {
        const char* lua;
        bool ok;
        GLuint minFilter, magFilter, wrapS, wrapT;
    };
    // The third row shows the limits: -3 becomes 0, text counts as 0, 2^40 stops at the largest
    // 32-bit value and 7.9 is cut to 7. A value that is no table fails and leaves the record as it
    // was.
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
        // Starting from 1 tells a field set to 0 for want of a key from a record that was not
        // touched at all.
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
    // A null state or a null target is refused and not followed.
    EXPECT_FALSE(luaval_to_texparams(nullptr, 1, &params));
    push("{}");
    EXPECT_FALSE(luaval_to_texparams(L, 1, nullptr));
}

TEST_F(LuaRecordConversionsTest, UniformsAndAttributesBecomeTables) {
    Uniform uniform;
    uniform.location = 3;
    uniform.size = 4;
    uniform.type = GL_FLOAT_VEC4;
    // The length of 8 counts the zero byte in the middle: six letters, the zero and the x. A name
    // pushed as a C string would end after u_tint.
    uniform.name = std::string("u_tint\0x", 8);
    uniform_to_luaval(L, uniform);
    // holds() took the table off, so the second conversion starts from an empty stack again and
    // must also leave one value.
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

    // With a null state both do nothing.
    uniform_to_luaval(nullptr, uniform);
    vertexattrib_to_luaval(nullptr, attrib);
}

TEST_F(LuaRecordConversionsTest, TablesThatHoldThemselvesAreRefused) {
    struct Case {
        const char* lua;
        bool isArray;  // only then does the vector conversion walk it
    };
    // The first four hold themselves, directly or through a child. The last two have no cycle but
    // are 200 levels deep, which is refused as well.
    const Case cyclic[] = {
        {"(function() local t = {} t.self = t return t end)()", false},
        {"(function() local t = {a = {b = {}}} t.a.b.back = t return t end)()", false},
        {"(function() local t = {1, 2} t[3] = t return t end)()", true},
        {"(function() local t = {} t[1] = {k = t} return t end)()", true},
        {"(function() local t = {} local c = t for i = 1, 200 do c.n = {} c = c.n end return t end)()", false},
        {"(function() local t = {} local c = t for i = 1, 200 do c[1] = {} c = c[1] end return t end)()", true},
    };
    for (const Case& c : cyclic) {
        test::LogCapture logs;
        push(c.lua);
        ValueMap map;
        ValueVector vector;
        Value value;
        EXPECT_FALSE(luaval_to_ccvaluemap(L, 1, &map)) << c.lua;
        // The vector conversion looks at the array part only. A table with nothing but named keys
        // gives an empty vector and succeeds, even where the map conversion fails.
        EXPECT_EQ(luaval_to_ccvaluevector(L, 1, &vector), !c.isArray) << c.lua;
        EXPECT_FALSE(luaval_to_ccvalue(L, 1, &value)) << c.lua;
        // Giving up deep inside a nested table must still pop what each level had pushed.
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
    // Forty steps along n lead to the innermost table, which holds the leaf, so no level was
    // dropped.
    for (int i = 0; i < 40; ++i) level = &level->at("n").asValueMap();
    EXPECT_EQ(level->at("leaf").asString(), "y");
}

TEST_F(LuaRecordConversionsTest, LabelRecordsFromTables) {
    struct TtfCase {
        const char* lua;
        const char* path;
        float size;
        int glyphs;
        const char* custom;
        bool distanceField;
        int outline;
    };
    // Missing keys and values of the wrong type get the same defaults. The third row shows how
    // strict this is: the number 5 is no path and 1 is no true. Numbers are cut, 18.9 to 18 and
    // 2.7 to 2, and 1e300 stops at the largest int.
    const TtfCase ttf[] = {
        {"{}", "", 0, 1, "", false, 0},
        {"{fontFilePath = 'a.ttf', fontSize = 18.9, glyphs = 3, customGlyphs = 'xyz', distanceFieldEnabled = true, "
         "outlineSize = 2.7}",
         "a.ttf", 18, 3, "xyz", true, 2},
        {"{fontFilePath = 5, fontSize = 'big', glyphs = 'x', customGlyphs = 7, distanceFieldEnabled = 1, "
         "outlineSize = 1e300}",
         "", 0, 1, "", false, 2147483647},
    };
    for (const TtfCase& c : ttf) {
        push(c.lua);
        // Each field starts with a value other than its default, so one the conversion forgot
        // would show. The four style flags start as true and must stay so.
        TTFConfig config("keep.ttf", 9, GlyphCollection::ASCII, nullptr, false, 4, true, true, true, true);
        ASSERT_TRUE(luaval_to_ttfconfig(L, -1, &config)) << c.lua;
        EXPECT_EQ(lua_gettop(L), 1) << c.lua;
        EXPECT_EQ(config.fontFilePath, c.path) << c.lua;
        EXPECT_EQ(config.fontSize, c.size) << c.lua;
        EXPECT_EQ(static_cast<int>(config.glyphs), c.glyphs) << c.lua;
        // The config starts with a null pointer here, and the read replaces it with at least an
        // empty string.
        ASSERT_NE(config.customGlyphs, nullptr) << c.lua;
        EXPECT_STREQ(config.customGlyphs, c.custom) << c.lua;
        EXPECT_EQ(config.distanceFieldEnabled, c.distanceField) << c.lua;
        EXPECT_EQ(config.outlineSize, c.outline) << c.lua;
        // The style flags are not the table's to set.
        EXPECT_TRUE(config.italics && config.bold && config.underline && config.strikethrough) << c.lua;
        lua_settop(L, 0);
    }
    TTFConfig config;
    push("'not a table'");
    EXPECT_FALSE(luaval_to_ttfconfig(L, 1, &config));
    EXPECT_FALSE(luaval_to_ttfconfig(L, 1, nullptr));
    lua_settop(L, 0);

    FontDefinition def;
    // Shadow and stroke start switched on to show that an empty table turns them off and does not
    // just leave them alone.
    def._shadow._shadowEnabled = true;
    def._stroke._strokeEnabled = true;
    def._fontFillColor = Color3B(1, 2, 3);
    push("{}");
    ASSERT_TRUE(luaval_to_fontdefinition(L, 1, &def));
    EXPECT_EQ(def._fontName, "");
    EXPECT_EQ(def._fontSize, 32);
    EXPECT_EQ(def._fontFillColor, Color3B(255, 255, 255));
    EXPECT_FALSE(def._shadow._shadowEnabled);
    EXPECT_FALSE(def._stroke._strokeEnabled);
    lua_settop(L, 0);

    // The shadow's values are read whenever its key is there, even as false.
    def = FontDefinition();
    // The font name takes a number and turns it into text, unlike the font path of a TTF config.
    push("{shadowEnabled = false, shadowBlur = 3, fontName = 12}");
    ASSERT_TRUE(luaval_to_fontdefinition(L, 1, &def));
    EXPECT_FALSE(def._shadow._shadowEnabled);
    EXPECT_EQ(def._shadow._shadowBlur, 3);
    EXPECT_EQ(def._fontName, "12");
    lua_settop(L, 0);

    // A stroke switched off keeps whatever it held.
    def = FontDefinition();
    def._stroke._strokeSize = 7;
    def._stroke._strokeColor = Color3B(9, 9, 9);
    // The table's size of 3 is ignored, unlike the blur of a shadow that is switched off.
    push("{strokeEnabled = false, strokeSize = 3}");
    ASSERT_TRUE(luaval_to_fontdefinition(L, 1, &def));
    EXPECT_FALSE(def._stroke._strokeEnabled);
    EXPECT_EQ(def._stroke._strokeSize, 7);
    EXPECT_EQ(def._stroke._strokeColor, Color3B(9, 9, 9));
    lua_settop(L, 0);

    // Switched on, each gets its defaults first.
    def = FontDefinition();
    // Only opacity and stroke size are given; offset, blur and stroke colour must come from the
    // defaults, 5 by 5, 1 and blue.
    push("{shadowEnabled = true, shadowOpacity = 0.5, strokeEnabled = true, strokeSize = 2}");
    ASSERT_TRUE(luaval_to_fontdefinition(L, 1, &def));
    EXPECT_EQ(def._shadow._shadowOffset.width, 5);
    EXPECT_EQ(def._shadow._shadowOffset.height, 5);
    EXPECT_EQ(def._shadow._shadowBlur, 1);
    EXPECT_EQ(def._shadow._shadowOpacity, 0.5f);
    EXPECT_EQ(def._stroke._strokeColor, Color3B(0, 0, 255));
    EXPECT_EQ(def._stroke._strokeSize, 2);
    EXPECT_EQ(lua_gettop(L), 1);
    lua_settop(L, 0);

    push("42");
    EXPECT_FALSE(luaval_to_fontdefinition(L, 1, &def));
    EXPECT_EQ(lua_gettop(L), 1);
}

TEST_F(LuaRecordConversionsTest, LabelRecordsRoundTrip) {
    TTFConfig config("f.ttf", 24, GlyphCollection::CUSTOM, "abc", true, 1);
    ttfconfig_to_luaval(L, config);
    // holds() takes the copy, and the original stays for reading back.
    lua_pushvalue(L, -1);
    EXPECT_TRUE(holds("v.fontFilePath == 'f.ttf' and v.fontSize == 24 and v.glyphs == 3 and v.customGlyphs == 'abc' "
                      "and v.distanceFieldEnabled == true and v.outlineSize == 1"));
    TTFConfig back;
    ASSERT_TRUE(luaval_to_ttfconfig(L, -1, &back));
    EXPECT_EQ(back.fontFilePath, "f.ttf");
    EXPECT_EQ(back.fontSize, 24);
    EXPECT_EQ(back.glyphs, GlyphCollection::CUSTOM);
    EXPECT_STREQ(back.customGlyphs, "abc");
    EXPECT_TRUE(back.distanceFieldEnabled);
    lua_settop(L, 0);

    // A default config writes 0 for glyphs, while reading a table without that key gives 1, so
    // leaving the key out is not the same as the default config.
    ttfconfig_to_luaval(L, TTFConfig());
    EXPECT_TRUE(holds("v.customGlyphs == '' and v.glyphs == 0"));

    FontDefinition def;
    def._fontName = "Sans";
    def._fontSize = 20;
    def._alignment = TextHAlignment::RIGHT;
    def._vertAlignment = TextVAlignment::BOTTOM;
    def._dimensions = Size(100, 50);
    def._fontFillColor = Color3B(10, 20, 30);
    def._stroke._strokeEnabled = true;
    def._stroke._strokeColor = Color3B(1, 2, 3);
    def._stroke._strokeSize = 4;
    fontdefinition_to_luaval(L, def);
    ASSERT_EQ(lua_gettop(L), 1);
    lua_pushvalue(L, -1);
    // The alignments travel as numbers: RIGHT and BOTTOM are both 2. The shadow's fields are
    // written even though the shadow is off, here with an offset of 0.
    EXPECT_TRUE(holds("v.shadowEnabled == false and v.strokeEnabled == true and v.fontName == 'Sans' and "
                      "v.fontAlignmentH == 2 and v.fontAlignmentV == 2 and v.fontDimensions.width == 100 and "
                      "v.fontFillColor.g == 20 and v.strokeColor.b == 3 and v.strokeSize == 4 and "
                      "v.shadowOffset.width == 0"));
    FontDefinition read;
    ASSERT_TRUE(luaval_to_fontdefinition(L, -1, &read));
    EXPECT_EQ(read._fontName, "Sans");
    EXPECT_EQ(read._fontSize, 20);
    EXPECT_EQ(read._alignment, TextHAlignment::RIGHT);
    EXPECT_EQ(read._dimensions.height, 50);
    EXPECT_EQ(read._fontFillColor, Color3B(10, 20, 30));
    EXPECT_FALSE(read._shadow._shadowEnabled);
    EXPECT_TRUE(read._stroke._strokeEnabled);
    EXPECT_EQ(read._stroke._strokeColor, Color3B(1, 2, 3));
    EXPECT_EQ(read._stroke._strokeSize, 4);

    ttfconfig_to_luaval(nullptr, config);
    fontdefinition_to_luaval(nullptr, def);
}

TEST_F(LuaRecordConversionsTest, PhysicsRecords) {
    struct MaterialCase {
        const char* lua;
        float density, restitution, friction;
    } cases[] = {
        {"{}", 0, 0, 0},
        {"{density = 2, restitution = 0.5, friction = '0.25'}", 2, 0.5f, 0.25f},
        {"{density = 'x', friction = true}", 0, 0, 0},
    };
    for (const auto& c : cases) {
        push(c.lua);
        // The nines show that missing fields are set to 0 and do not keep the old value.
        PhysicsMaterial m(9, 9, 9);
        ASSERT_TRUE(luaval_to_physics_material(L, -1, &m)) << c.lua;
        EXPECT_EQ(m.density, c.density) << c.lua;
        EXPECT_EQ(m.restitution, c.restitution) << c.lua;
        EXPECT_EQ(m.friction, c.friction) << c.lua;
        lua_settop(L, 0);
    }
    PhysicsMaterial m;
    lua_pushnumber(L, 1);
    EXPECT_FALSE(luaval_to_physics_material(L, 1, &m));
    // Index 2 is past the top of the stack and is refused like the number at index 1.
    EXPECT_FALSE(luaval_to_physics_material(L, 2, &m));
    lua_settop(L, 0);

    physics_material_to_luaval(L, PhysicsMaterial(1, 0.5f, 0.25f));
    ASSERT_EQ(lua_gettop(L), 1);
    lua_pushvalue(L, -1);
    EXPECT_TRUE(holds("v.density == 1 and v.restitution == 0.5 and v.friction == 0.25"));
    ASSERT_TRUE(luaval_to_physics_material(L, -1, &m));
    EXPECT_EQ(m.restitution, 0.5f);
    lua_settop(L, 0);

    // The null shape leaves its field nil while the rest of the table is filled. The end point
    // goes under the key ended because end is a reserved word in Lua.
    PhysicsRayCastInfo info{nullptr, Vec2(1, 2), Vec2(3, 4), Vec2(5, 6), Vec2(0, 1), 0.5f, nullptr};
    physics_raycastinfo_to_luaval(L, info);
    ASSERT_EQ(lua_gettop(L), 1);
    EXPECT_TRUE(holds("v.shape == nil and v.start.x == 1 and v.ended.y == 4 and v.contact.x == 5 and "
                      "v.normal.y == 1 and v.fraction == 0.5"));

    PhysicsContactData data;
    data.count = 2;
    data.points[0] = Vec2(1, 1);
    data.points[1] = Vec2(2, 2);
    data.normal = Vec2(0, -1);
    physics_contactdata_to_luaval(L, &data);
    // Lua counts from 1, so points[2] is the record's points[1]. The table also carries the
    // record's room, 4, as POINT_MAX.
    EXPECT_TRUE(holds("#v.points == 2 and v.points[2].x == 2 and v.normal.y == -1 and v.POINT_MAX == 4"));
    // A count beyond the record's room reads no further than its points.
    data.count = 99;
    physics_contactdata_to_luaval(L, &data);
    EXPECT_TRUE(holds("#v.points == 4"));
    // A null record still pushes one value, nil, so the result count does not change.
    physics_contactdata_to_luaval(L, nullptr);
    ASSERT_EQ(lua_gettop(L), 1);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_settop(L, 0);
    physics_material_to_luaval(nullptr, m);
    physics_contactdata_to_luaval(nullptr, &data);
}

TEST_F(LuaRecordConversionsTest, NavigationRecords) {
    // Numbers only: anything else keeps the agent's default, and the two
    // ranges follow the radius just read.
    struct Case {
        const char* lua;
        float radius, maxSpeed, collisionQueryRange, pathOptimizationRange;
        int updateFlags, obstacleAvoidanceType, queryFilterType;
    } cases[] = {
        {"{}", 0.6f, 3.5f, 0.6f * 12, 0.6f * 30, 27, 3, 0},
        {"{radius = 1}", 1, 3.5f, 12, 30, 27, 3, 0},
        {"{radius = 2, collisionQueryRange = 5, maxSpeed = 6}", 2, 6, 5, 60, 27, 3, 0},
        {"{radius = '1', maxSpeed = true, pathOptimizationRange = {}}", 0.6f, 3.5f, 0.6f * 12, 0.6f * 30, 27, 3, 0},
        {"{updateFlags = 259, obstacleAvoidanceType = -1, queryFilterType = 2.9}", 0.6f, 3.5f, 0.6f * 12,
         0.6f * 30, 3, 255, 2},
    };
    for (const auto& c : cases) {
        push(c.lua);
        NavMeshAgentParam p;
        // The old 99 must not survive: a missing radius means the agent's default of 0.6, not what
        // the target held before.
        p.radius = 99;
        ASSERT_TRUE(luaval_to_navmeshagentparam(L, -1, &p)) << c.lua;
        EXPECT_FLOAT_EQ(p.radius, c.radius) << c.lua;
        EXPECT_FLOAT_EQ(p.maxSpeed, c.maxSpeed) << c.lua;
        EXPECT_FLOAT_EQ(p.collisionQueryRange, c.collisionQueryRange) << c.lua;
        EXPECT_FLOAT_EQ(p.pathOptimizationRange, c.pathOptimizationRange) << c.lua;
        // No case sets these two, so both must show their default of 2 each time.
        EXPECT_EQ(p.height, 2.0f) << c.lua;
        EXPECT_EQ(p.separationWeight, 2.0f) << c.lua;
        EXPECT_EQ(p.updateFlags, c.updateFlags) << c.lua;
        EXPECT_EQ(p.obstacleAvoidanceType, c.obstacleAvoidanceType) << c.lua;
        EXPECT_EQ(p.queryFilterType, c.queryFilterType) << c.lua;
        lua_settop(L, 0);
    }
    NavMeshAgentParam p;
    lua_pushnumber(L, 1);
    EXPECT_FALSE(luaval_to_navmeshagentparam(L, 1, &p));
    EXPECT_FALSE(luaval_to_navmeshagentparam(L, 2, &p));
    lua_settop(L, 0);

    OffMeshLinkData link{Vec3(1, 2, 3), Vec3(4, 5, 6)};
    offmeshlinkdata_to_luaval(L, link);
    // Both points sit in one table as nested tables with x, y and z, so just one value is pushed.
    ASSERT_EQ(lua_gettop(L), 1);
    EXPECT_TRUE(holds("v.startPosition.x == 1 and v.startPosition.z == 3 and v.endPosition.y == 5 and "
                      "v.endPosition.z == 6"));
    offmeshlinkdata_to_luaval(nullptr, link);
    // holds() emptied the stack, and the call with a null state must not have added to it.
    EXPECT_EQ(lua_gettop(L), 0);
}

}  // namespace
}  // namespace luatest
}  // namespace cairn
