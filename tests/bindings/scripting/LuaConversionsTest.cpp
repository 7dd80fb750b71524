// Conversions between Lua values and engine values, and the value
// containers.
#include <cmath>
#include <functional>
#include <string>

#include "LuaTestSupport.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"

namespace cairn {
namespace luatest {
namespace {

// Lets Lua itself build or inspect the values that pass through the converters: push evaluates a
// Lua expression and leaves the result on the stack for a native reader, and check evaluates a
// condition over globals that a test has set from native output. The tests work on the fixture's
// lua_State, so they address values by stack index and clear the stack with lua_settop between
// groups; a leftover value would shift absolute indices and break the checks of the stack's
// height. Many outputs start from a value that the conversion cannot give, so that a write can be
// told from no write.
class LuaConversionsTest : public LuaEngineTest {
protected:
    // Pushes the value of a Lua expression.
    void push(const std::string& expr) { pushLuaValue(L, expr); }
    // Lua source that checks the value at global `v`.
    bool check(const std::string& condition) {
        // The suffix folds whatever the condition yields into a boolean, so a nil condition
        // arrives as "false". Other text, such as an error message, fails the test here and also
        // makes check return false.
        const std::string out = test::evalLua(L, "", "(" + condition + ") and true or false");
        EXPECT_TRUE(out == "true" || out == "false") << condition << ": " << out;
        return out == "true";
    }
};

// Native -> Lua -> native for every record kind, and the Lua form checked
// by Lua itself.
TEST_F(LuaConversionsTest, RecordsRoundTrip) {
    // pushNative must leave one value on the stack, luaCheck then sees it as global `v`, and
    // readBack reads it at index -1. The lambdas capture by reference, so a case may run only
    // while the locals below are alive.
    struct Case {
        const char* what;
        std::function<void()> pushNative;
        const char* luaCheck;
        std::function<bool()> readBack;
    };
    // The fractions used here, such as 1.5 and 0.25, are exact in binary floating point, which
    // lets both the Lua conditions and the C++ checks compare with plain equality.
    const Vec2 v2(1.5f, -2);
    const Vec3 v3(1, 2, 3);
    const Vec4 v4(1, 2, 3, 4);
    const Quaternion q(0.5f, 0.25f, 0, 1);
    const Size sz(10, 20);
    const Rect rt(1, 2, 3, 4);
    const Color3B c3(1, 2, 255);
    const Color4B c4(10, 20, 30, 40);
    const Color4F c4f(0.5f, 0.25f, 1, 0);
    const BlendFunc bf{770, 771};
    AffineTransform at;
    at.a = 1;
    at.b = 2;
    at.c = 3;
    at.d = 4;
    at.tx = 5;
    at.ty = 6;
    Mat4 m;
    // Element i holds i, so in Lua's table, which counts from 1, v[1] is 0 and v[16] is 15.
    for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(i);
    const Case cases[] = {
        {"vec2", [&] { vec2_to_luaval(L, v2); }, "v.x == 1.5 and v.y == -2",
         [&] { Vec2 o; return luaval_to_vec2(L, -1, &o) && o.x == v2.x && o.y == v2.y; }},
        {"vec3", [&] { vec3_to_luaval(L, v3); }, "v.x == 1 and v.y == 2 and v.z == 3",
         [&] { Vec3 o; return luaval_to_vec3(L, -1, &o) && o.x == 1 && o.y == 2 && o.z == 3; }},
        {"vec4", [&] { vec4_to_luaval(L, v4); }, "v.w == 4",
         [&] { Vec4 o; return luaval_to_vec4(L, -1, &o) && o.x == 1 && o.w == 4; }},
        {"quaternion", [&] { quaternion_to_luaval(L, q); }, "v.x == 0.5 and v.w == 1",
         [&] { Quaternion o; return luaval_to_quaternion(L, -1, &o) && o.x == 0.5f && o.y == 0.25f && o.w == 1; }},
        {"size", [&] { size_to_luaval(L, sz); }, "v.width == 10 and v.height == 20",
         [&] { Size o; return luaval_to_size(L, -1, &o) && o.width == 10 && o.height == 20; }},
        {"rect", [&] { rect_to_luaval(L, rt); }, "v.x == 1 and v.y == 2 and v.width == 3 and v.height == 4",
         [&] { Rect o; return luaval_to_rect(L, -1, &o) && o.origin.x == 1 && o.size.height == 4; }},
        {"color3b", [&] { color3b_to_luaval(L, c3); }, "v.r == 1 and v.g == 2 and v.b == 255",
         [&] { Color3B o; return luaval_to_color3b(L, -1, &o) && o.r == 1 && o.g == 2 && o.b == 255; }},
        {"color4b", [&] { color4b_to_luaval(L, c4); }, "v.a == 40",
         [&] { Color4B o; return luaval_to_color4b(L, -1, &o) && o.r == 10 && o.a == 40; }},
        {"color4f", [&] { color4f_to_luaval(L, c4f); }, "v.r == 0.5 and v.a == 0",
         [&] { Color4F o(9, 9, 9, 9); return luaval_to_color4f(L, -1, &o) && o.g == 0.25f && o.a == 0; }},
        {"blendfunc", [&] { blendfunc_to_luaval(L, bf); }, "v.src == 770 and v.dst == 771",
         [&] { BlendFunc o{0, 0}; return luaval_to_blendfunc(L, -1, &o) && o.src == 770 && o.dst == 771; }},
        {"affinetransform", [&] { affinetransform_to_luaval(L, at); }, "v.a == 1 and v.tx == 5 and v.ty == 6",
         [&] { AffineTransform o{}; return luaval_to_affinetransform(L, -1, &o) && o.d == 4 && o.ty == 6; }},
        {"mat4", [&] { mat4_to_luaval(L, m); }, "#v == 16 and v[1] == 0 and v[16] == 15",
         [&] { Mat4 o; return luaval_to_mat4(L, -1, &o) && o.m[0] == 0 && o.m[15] == 15; }},
        {"vec2 array",
         [&] {
             Vec2 pts[] = {Vec2(1, 2), Vec2(3, 4)};
             vec2_array_to_luaval(L, pts, 2);
         },
         "#v == 2 and v[2].x == 3",
         [&] {
             // The reader hands over an array that the caller must release with delete[]. Starting
             // from null keeps that delete harmless if the read fails, and pts[1] is touched only
             // once n is known to be 2.
             Vec2* pts = nullptr;
             int n = 0;
             bool ok = luaval_to_array_of_vec2(L, -1, &pts, &n) && n == 2 && pts[1].y == 4;
             delete[] pts;
             return ok;
         }},
        {"string vector", [&] { ccvector_std_string_to_luaval(L, {"a", "b"}); }, "#v == 2 and v[2] == 'b'",
         [&] { std::vector<std::string> o; return luaval_to_std_vector_string(L, -1, &o) && o.size() == 2 && o[1] == "b"; }},
        {"float vector", [&] { std_vector_float_to_luaval(L, {0.5f, 2}); }, "#v == 2 and v[1] == 0.5",
         [&] { std::vector<float> o; return luaval_to_std_vector_float(L, -1, &o) && o.size() == 2 && o[0] == 0.5f; }},
        {"vec3 vector", [&] { std_vector_vec3_to_luaval(L, {Vec3(1, 2, 3)}); }, "#v == 1 and v[1].z == 3",
         [&] { std::vector<Vec3> o; return luaval_to_std_vector_vec3(L, -1, &o) && o.size() == 1 && o[0].z == 3; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.pushNative();
        ASSERT_EQ(lua_gettop(L), 1) << "exactly one value pushed";
        // lua_setglobal pops what it stores, so it gets a copy and the original stays at index 1
        // for readBack.
        lua_pushvalue(L, -1);
        lua_setglobal(L, "v");
        EXPECT_TRUE(check(c.luaCheck));
        EXPECT_TRUE(c.readBack());
        EXPECT_EQ(lua_gettop(L), 1) << "the reader leaves the stack as found";
        lua_settop(L, 0);
    }
}

// A record reader refuses a value that is not a table, but how it treats a missing field depends
// on the record: Vec2 fills in 0, Color4B has an opaque alpha, and AffineTransform fails.
TEST_F(LuaConversionsTest, RecordFieldsMissingOrMistyped) {
    // Starting at 9 shows that the missing y is really written as 0 and not just left alone.
    Vec2 p(9, 9);
    push("{x = 3}");
    EXPECT_TRUE(luaval_to_vec2(L, 1, &p));
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, 0);
    push("{x = 'abc', y = 2}");
    EXPECT_TRUE(luaval_to_vec2(L, -1, &p));
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 2);
    p = Vec2(9, 9);
    push("5");
    EXPECT_FALSE(luaval_to_vec2(L, -1, &p));
    EXPECT_EQ(p.x, 9) << "untouched on failure";
    // Three values are on the stack by now, so index 10 lies beyond the top. The two calls after
    // this one fail for their null state and null output; index 1 itself holds a good table.
    EXPECT_FALSE(luaval_to_vec2(L, 10, &p)) << "absent argument";
    EXPECT_FALSE(luaval_to_vec2(nullptr, 1, &p));
    EXPECT_FALSE(luaval_to_vec2(L, 1, nullptr));
    lua_settop(L, 0);

    Color4B c;
    push("{r = 300, g = -1}");
    EXPECT_TRUE(luaval_to_color4b(L, -1, &c));
    // Channels wrap to 8 bits instead of clamping: 300 - 256 = 44, and -1 becomes 255.
    EXPECT_EQ(c.r, 44);
    EXPECT_EQ(c.g, 255);
    EXPECT_EQ(c.b, 0);
    EXPECT_EQ(c.a, 255) << "alpha defaults to opaque";
    lua_settop(L, 0);

    AffineTransform at{};
    // Only ty is absent. A caller must not use the output after a failure, because it may be
    // partly filled.
    push("{a = 1, b = 2, c = 3, d = 4, tx = 5}");
    EXPECT_FALSE(luaval_to_affinetransform(L, -1, &at));
    EXPECT_EQ(at.tx, 5) << "fields before the missing one are written";
    EXPECT_EQ(lua_gettop(L), 1);
    lua_settop(L, 0);

    Mat4 m;
    // Fifteen elements are refused, while sixteen with a wrong type among them pass: 'x' at Lua
    // index 15 becomes 0 in m.m[14], and its neighbour 16 still lands in m.m[15].
    push("{1,2,3,4,5,6,7,8,9,10,11,12,13,14,15}");
    EXPECT_FALSE(luaval_to_mat4(L, -1, &m));
    push("{1,2,3,4,5,6,7,8,9,10,11,12,13,14,'x',16}");
    EXPECT_TRUE(luaval_to_mat4(L, -1, &m));
    EXPECT_EQ(m.m[14], 0);
    EXPECT_EQ(m.m[15], 16);
    lua_settop(L, 0);

    // A marker that is never dereferenced or deleted. Callers have to set both outputs beforehand,
    // since success with an empty table does not mean that they were written.
    Vec2* pts = reinterpret_cast<Vec2*>(0x1);
    int n = -7;
    push("{}");
    EXPECT_TRUE(luaval_to_array_of_vec2(L, -1, &pts, &n));
    EXPECT_EQ(n, -7) << "an empty table leaves the outputs unchanged";
    // Back to null, so that the check after the failed read shows that no array was handed out and
    // nothing is left to delete. The element 5 is not a table, and it fails the whole array.
    pts = nullptr;
    push("{{x = 1}, 5}");
    EXPECT_FALSE(luaval_to_array_of_vec2(L, -1, &pts, &n));
    EXPECT_EQ(pts, nullptr);
    lua_settop(L, 0);
}

TEST_F(LuaConversionsTest, Scalars) {
    struct Case {
        const char* expr;
        bool ok;
        long long expected;
    };
    // Fractions are cut toward zero, numeric strings count as numbers, and -1e12 stops at the
    // lowest int. Just above the int range two neighbours differ: 2147483648 gives the lowest int,
    // 2147483649 the highest.
    const Case int32Cases[] = {
        {"2147483648", true, -2147483648LL}, {"2147483649", true, 2147483647}, {"-5.7", true, -5},
        {"'12'", true, 12},                  {"-1e12", true, -2147483648LL},   {"'x'", false, 0},
        {"nil", false, 0},                   {"{}", false, 0},
    };
    for (const Case& c : int32Cases) {
        SCOPED_TRACE(c.expr);
        push(c.expr);
        int out = 123;
        EXPECT_EQ(luaval_to_int32(L, -1, &out), c.ok);
        // For the refused inputs `expected` is only filler, and the output is not compared.
        if (c.ok) {
            EXPECT_EQ(out, c.expected);
        }
        lua_settop(L, 0);
    }
    unsigned int u = 1;
    push("-3");
    // Out-of-range numbers clamp here: -3 gives 0 and 5e10 gives the highest 32-bit value. The
    // 16-bit reader below keeps the low bits instead, so 65537 - 65536 leaves 1.
    EXPECT_TRUE(luaval_to_uint32(L, -1, &u));
    EXPECT_EQ(u, 0u);
    push("5e10");
    EXPECT_TRUE(luaval_to_uint32(L, -1, &u));
    EXPECT_EQ(u, 4294967295u);
    uint16_t s16 = 0;
    push("65537");
    EXPECT_TRUE(luaval_to_uint16(L, -1, &s16));
    EXPECT_EQ(s16, 1);
    long lv = 0;
    push("-7.9");
    EXPECT_TRUE(luaval_to_long(L, -1, &lv));
    // Cut toward zero; rounding down would give -8.
    EXPECT_EQ(lv, -7);
    lua_settop(L, 0);

    // nil is accepted and reads as false, but a number is refused, even though Lua itself treats 0
    // as true.
    bool b = true;
    push("nil");
    EXPECT_TRUE(luaval_to_boolean(L, -1, &b));
    EXPECT_FALSE(b);
    push("0");
    EXPECT_FALSE(luaval_to_boolean(L, -1, &b));
    lua_settop(L, 0);

    std::string str = "old";
    // The doubled backslash leaves the escape to Lua, which builds three bytes with a NUL in the
    // middle. The expected string needs its explicit length, or it would end at that NUL.
    push("'a\\0b'");
    EXPECT_TRUE(luaval_to_std_string(L, -1, &str));
    EXPECT_EQ(str, std::string("a\0b", 3));
    push("nil");
    EXPECT_TRUE(luaval_to_std_string(L, -1, &str));
    EXPECT_EQ(str, "");
    push("12");
    EXPECT_TRUE(luaval_to_std_string(L, -1, &str));
    EXPECT_EQ(str, "12");
    // lua_tolstring turns a number on the stack into a string in place, which would confuse a
    // later reader of the same argument or a lua_next over its table; the conversion must not let
    // that show.
    EXPECT_EQ(lua_type(L, -1), LUA_TNUMBER) << "the argument keeps its type";
    push("{}");
    EXPECT_FALSE(luaval_to_std_string(L, -1, &str));
    lua_settop(L, 0);
}

TEST_F(LuaConversionsTest, ArraysAndStringMaps) {
    std::vector<std::string> strs;
    // Elements that do not convert are skipped and do not fail the list, so later ones move up:
    // 'c' is fourth in Lua but third in the result.
    push("{'a', 2, {}, 'c'}");
    EXPECT_TRUE(luaval_to_std_vector_string(L, -1, &strs));
    EXPECT_EQ(strs, (std::vector<std::string>{"a", "2", "c"}));
    std::vector<int> ints;
    push("{1.9, 'x', -2.5}");
    EXPECT_TRUE(luaval_to_std_vector_int(L, -1, &ints));
    EXPECT_EQ(ints, (std::vector<int>{1, -2}));
    EXPECT_FALSE(luaval_to_std_vector_int(L, 20, &ints)) << "beyond the top";
    std::map<std::string, std::string> map;
    // The number key 1 becomes the text "1". The entries with a boolean key or a table value are
    // dropped.
    push("{[1] = 'a', k = 2, [true] = 'skip', t = {}}");
    EXPECT_TRUE(luaval_to_std_map_string_string(L, -1, &map));
    EXPECT_EQ(map, (std::map<std::string, std::string>{{"1", "a"}, {"k", "2"}}));
    lua_settop(L, 0);
}

TEST_F(LuaConversionsTest, EngineObjects) {
    TestSprite* sprite = TestSprite::create();
    auto* other = new TestOther();
    other->autorelease();
    // These three pushes fix the layout that the indices below rely on: the sprite at 1, the
    // unrelated object at 2, nil at 3, and nothing at 4.
    object_to_luaval<TestSprite>(L, "cc.Node", sprite);
    object_to_luaval<TestOther>(L, "cc.Other", other);
    object_to_luaval<TestNode>(L, "cc.Node", nullptr);
    TestNode* out = nullptr;
    EXPECT_TRUE(luaval_to_object<TestNode>(L, 1, "cc.Node", &out));
    EXPECT_EQ(out, sprite);
    EXPECT_FALSE(luaval_to_object<TestNode>(L, 2, "cc.Node", &out)) << "an unrelated class";
    // Set to non-null first, so that the null seen afterwards must come from the reader.
    out = sprite;
    EXPECT_TRUE(luaval_to_object<TestNode>(L, 3, "cc.Node", &out));
    EXPECT_EQ(out, nullptr) << "nil gives a null object";
    EXPECT_FALSE(luaval_to_object<TestNode>(L, 4, "cc.Node", &out)) << "beyond the top";
    EXPECT_TRUE(luaval_is_usertype(L, 4, "cc.Node", 1)) << "an optional argument may be absent";

    // A table that wraps the object in ".c_instance" counts as the object.
    lua_newtable(L);
    // lua_rawset pops the key and the value, so the wrapping table ends up at index 4, the slot
    // that was absent in the checks above.
    lua_pushstring(L, ".c_instance");
    lua_pushvalue(L, 1);
    lua_rawset(L, -3);
    EXPECT_TRUE(luaval_to_object<TestNode>(L, 4, "cc.Node", &out));
    EXPECT_EQ(out, sprite);
    lua_settop(L, 0);
}

TEST_F(LuaConversionsTest, ValueContainersFromLua) {
    ValueVector vec;
    // Six elements give five values because the function has no Value form. Lua numbers arrive as
    // DOUBLE, even a whole one such as 1.
    push("{1, 'a', true, {2, 3}, {k = true}, function() end}");
    ASSERT_TRUE(luaval_to_ccvaluevector(L, -1, &vec));
    ASSERT_EQ(vec.size(), 5u);
    EXPECT_EQ(vec[0].getType(), Value::Type::DOUBLE);
    EXPECT_EQ(vec[1].asString(), "a");
    EXPECT_TRUE(vec[2].asBool());
    ASSERT_EQ(vec[3].getType(), Value::Type::VECTOR);
    EXPECT_EQ(vec[3].asValueVector()[1].asDouble(), 3);
    ASSERT_EQ(vec[4].getType(), Value::Type::MAP);
    EXPECT_TRUE(vec[4].asValueMap().at("k").asBool());
    lua_settop(L, 0);

    // Element 1 set: an array; the string keys are lost.
    Value v;
    push("{1, 2, name = 'x'}");
    EXPECT_TRUE(luaval_to_ccvalue(L, -1, &v));
    ASSERT_EQ(v.getType(), Value::Type::VECTOR);
    EXPECT_EQ(v.asValueVector().size(), 2u);
    // Element 1 nil: a map, number keys in their text form.
    push("{a = 1, [2] = 's'}");
    EXPECT_TRUE(luaval_to_ccvalue(L, -1, &v));
    ASSERT_EQ(v.getType(), Value::Type::MAP);
    EXPECT_EQ(v.asValueMap().size(), 2u);
    EXPECT_EQ(v.asValueMap().at("2").asString(), "s");
    // nil leaves the output as it was.
    push("nil");
    EXPECT_TRUE(luaval_to_ccvalue(L, -1, &v));
    EXPECT_EQ(v.getType(), Value::Type::MAP);
    lua_settop(L, 0);

    ValueMapIntKey intMap;
    // Text keys are read by their leading digits: '12abc' becomes 12, and 'x', which has none,
    // becomes 0.
    push("{['12abc'] = 1, x = 2, [7] = 'seven'}");
    EXPECT_TRUE(luaval_to_ccvaluemapintkey(L, -1, &intMap));
    EXPECT_EQ(intMap.size(), 3u);
    EXPECT_EQ(intMap.at(12).asDouble(), 1);
    EXPECT_EQ(intMap.at(0).asDouble(), 2);
    EXPECT_EQ(intMap.at(7).asString(), "seven");
    ValueMap map;
    push("5");
    EXPECT_FALSE(luaval_to_ccvaluemap(L, -1, &map));
    lua_settop(L, 0);

    // Arguments after self.
    ValueVector args;
    // This nil fills the place of self at index 1. The four arguments follow at indices 2 to 5, so
    // args[0] comes from index 2; a count of 0 is refused at the end.
    push("nil");
    push("1");
    push("'a'");
    push("{2, 3}");
    push("{k = true}");
    ASSERT_TRUE(luavals_variadic_to_ccvaluevector(L, 4, &args));
    ASSERT_EQ(args.size(), 4u);
    EXPECT_EQ(args[0].asDouble(), 1);
    EXPECT_EQ(args[1].asString(), "a");
    EXPECT_EQ(args[2].asValueVector().size(), 2u);
    EXPECT_TRUE(args[3].asValueMap().at("k").asBool());
    EXPECT_FALSE(luavals_variadic_to_ccvaluevector(L, 0, &args));
    lua_settop(L, 0);
}

TEST_F(LuaConversionsTest, ValueContainersToLua) {
    // The empty Value and the unsigned 2u push nothing, so 3 and "s" take indices 1 and 2.
    ValueVector vec{Value(3), Value(), Value("s"), Value(2u)};
    ccvaluevector_to_luaval(L, vec);
    lua_setglobal(L, "v");
    EXPECT_TRUE(check("#v == 2 and v[1] == 3 and v[2] == 's'")) << "entries without a Lua form leave no hole";

    // Integer keys are written as text, so a script finds the entry under '7' and gets nil for the
    // number 7.
    ValueMapIntKey intMap{{7, Value(true)}, {-3, Value(1.5)}};
    ccvaluemapintkey_to_luaval(L, intMap);
    lua_setglobal(L, "m");
    EXPECT_TRUE(check("m['7'] == true and m[7] == nil and m['-3'] == 1.5"));

    ValueMap inner{{"n", Value(1.25f)}};
    // The nested map and list are converted along with the outer map, while the unsigned entry "u"
    // is left out.
    ValueMap map{{"inner", Value(inner)}, {"list", Value(ValueVector{Value(1)})}, {"u", Value(5u)}};
    ccvaluemap_to_luaval(L, map);
    lua_setglobal(L, "t");
    EXPECT_TRUE(check("t.inner.n == 1.25 and t.list[1] == 1 and t.u == nil"));

    lua_settop(L, 0);
    ccvalue_to_luaval(L, Value(5u));
    EXPECT_EQ(lua_gettop(L), 0) << "an unsigned value pushes nothing";
    ccvalue_to_luaval(L, Value(std::string("a\0b", 3)));
    // EXPECT_STREQ stops at the first NUL, so only the "a" in front of it is compared.
    EXPECT_STREQ(lua_tostring(L, -1), "a");
    lua_settop(L, 0);
}

}  // namespace
}  // namespace luatest
}  // namespace cairn
