// The Lua-to-native bridge: error codes, argument and result conversions,
// function ids and calls of script globals. What a script alone can check
// is in tests/app/services/bridge.lua; the tests here read what reached the
// native side.
#include <stdexcept>

#include "Ext.h"
#include "LuaScenario.h"
#include "ServicesTestSupport.h"
#include "base/JsonParse.h"
#include "scripting/lua-bindings/manual/LuaBridgeClasses.h"
#include "scripting/lua-bindings/manual/LuaObjcBridge.h"
#include "scripting/lua-bindings/manual/LuaStack.h"

namespace cairn {
namespace servicetest {
namespace {

// Drives the bridge in both directions: scripts call a native class named Probe, and native code
// calls script functions by id or by global name. Probe's methods return fixed values of each
// declared kind, except that echo hands its arguments back and keeps a copy for the test to read.
// A function passed as an argument arrives as an integer id, which is retained on every passing
// and must be released as often. The tests at the end need no Lua state and check the hex,
// base64url and JSON helpers directly.
class BridgeTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        auto& r = NativeClassRegistry::getInstance();
        // Registered with a colon because it takes arguments, while scripts call it as plain echo.
        // Returning the same map lets one call check the conversion both ways.
        r.registerMethod("Probe", "echo:", BridgeReturn::Object, [this](ValueMap& a) {
            last = a;
            return Value(a);
        });
        r.registerMethod("Probe", "noArgs", BridgeReturn::Object,
                         [](ValueMap& a) { return Value(a.empty() ? "plain" : "had args"); });
        // Returns a value although it is declared Void, so a script can tell whether the declared
        // kind or the handler's value decides the result.
        r.registerMethod("Probe", "nothing", BridgeReturn::Void, [](ValueMap&) { return Value("ignored"); });
        r.registerMethod("Probe", "flag", BridgeReturn::Boolean, [](ValueMap&) { return Value(true); });
        r.registerMethod("Probe", "count", BridgeReturn::Integer, [](ValueMap&) { return Value(42); });
        r.registerMethod("Probe", "ratio", BridgeReturn::Float, [](ValueMap&) { return Value(0.25f); });
        r.registerMethod("Probe", "wide", BridgeReturn::Double, [](ValueMap&) { return Value(1.5); });
        // The return type is spelled out because a body that only throws would otherwise be
        // deduced as returning void.
        r.registerMethod("Probe", "boom", BridgeReturn::Void,
                         [](ValueMap&) -> Value { throw std::runtime_error("platform refused"); });
        // Answers while the script's own call is still running, so the id is called and released
        // before the method returns.
        r.registerMethod("Probe", "answerNow:", BridgeReturn::Void, [](ValueMap& a) {
            shell::answerAndRelease(a["cb"].asInt(), "now");
            return Value();
        });
    }
    void TearDown() override {
        // The registry is a singleton that outlives the test, and the echo handler holds this
        // fixture's address, so Probe has to go before the fixture does.
        NativeClassRegistry::getInstance().unregisterClass("Probe");
        ServicesTest::TearDown();
    }
    // Arguments of the latest echo call; each further call overwrites them.
    ValueMap last;
};

CAIRN_LUA_SCENARIOS(BridgeTest, "services/bridge.lua");

TEST_F(BridgeTest, TableBecomesDictionaryAndNumbersKeepTheirValue) {
    // The numbers sit where a narrower type would lose them: 16777217 is 2^24 + 1, the first whole
    // number a float cannot hold, 2147483647 is the largest 32-bit int, and 2^40 + 0.5 needs a
    // double. The key 7 arrives as the text "7".
    run("f = function() end\n"
        "r = call('Probe', 'echo', {flag = true, off = false, big = 16777217, id = 2147483647,"
        " amount = 4.99, huge = 2^40 + 0.5, neg = -3, text = 'a\"b', [7] = 'seven',"
        " nested = {deep = {x = 1}, fn = f, s = 's'}, fn = f})");
    ASSERT_EQ(last["flag"].getType(), Value::Type::BOOLEAN);
    EXPECT_TRUE(last["flag"].asBool());
    EXPECT_FALSE(last["off"].asBool());
    EXPECT_EQ(last["big"].asInt(), 16777217);
    EXPECT_EQ(last["id"].asInt(), 2147483647);
    EXPECT_EQ(last["amount"].asDouble(), 4.99);
    EXPECT_EQ(last["huge"].asDouble(), 1099511627776.5);
    EXPECT_EQ(last["neg"].asInt(), -3);
    EXPECT_EQ(last["text"].asString(), "a\"b");
    EXPECT_EQ(last["7"].asString(), "seven");
    const ValueMap& nested = last["nested"].asValueMap();
    EXPECT_EQ(nested.count("fn"), 0u) << "functions only travel at the top level";
    EXPECT_EQ(nested.at("s").asString(), "s");
    EXPECT_EQ(nested.at("deep").asValueMap().at("x").asInt(), 1);
    EXPECT_EQ(last["fn"].getType(), Value::Type::INTEGER);
    EXPECT_GT(last["fn"].asInt(), 0);

    // The dictionary comes back as a table, numbers unchanged.
    EXPECT_EQ(eval("r.big"), "16777217");
    EXPECT_EQ(eval("string.format('%.2f', r.amount)"), "4.99");
    EXPECT_EQ(eval("r.huge == 2^40 + 0.5"), "true");
    EXPECT_EQ(eval("r.nested.deep.x"), "1");
    EXPECT_EQ(eval("r.flag == true"), "true");
}

TEST_F(BridgeTest, FunctionIdsAreRetainedPerPassingAndReleasedToTheLast) {
    // g is passed under two keys in one call, which gives one id with two retains. It writes to
    // answers itself, so the test sees exactly which calls reached it.
    run("g = function(t) answers[#answers + 1] = 'g=' .. t end\n"
        "r1 = call('Probe', 'echo', {a = g, b = g})\n"
        "r2 = call('Probe', 'echo', {other = function() end})");
    int idA = std::stoi(eval("r1.a"));
    EXPECT_EQ(eval("r1.b"), std::to_string(idA)) << "one function, one id";
    EXPECT_GT(std::stoi(eval("r2.other")), idA) << "new ids count up";

    // Two retains: the first release leaves one, the second forgets it.
    EXPECT_TRUE(shell::answer(idA, "one"));
    // The result is the number of retains left: 1 here, then 0 at the second release. answer
    // itself releases nothing, so the id can still be called in between.
    EXPECT_EQ(LuaBridge::releaseLuaFunctionById(idA), 1);
    EXPECT_TRUE(shell::answer(idA, "two"));
    EXPECT_EQ(LuaBridge::releaseLuaFunctionById(idA), 0);
    EXPECT_EQ(takeAnswers(), "g=one\ng=two");

    // A forgotten or unknown id calls nothing and leaves the stack alone.
    lua_pushinteger(L, 5);
    // One value is already on the stack, so a stray pop would show as well as a stray push.
    int top = lua_gettop(L);
    EXPECT_EQ(LuaBridge::pushLuaFunctionById(idA), 0);
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_FALSE(shell::answer(idA, "three"));
    EXPECT_FALSE(shell::answer(987654, "x"));
    EXPECT_EQ(lua_gettop(L), top);
    // An unknown id also gives 0, the same result as the last release of a known one.
    EXPECT_EQ(LuaBridge::releaseLuaFunctionById(987654), 0);
    lua_settop(L, 0);
    EXPECT_EQ(answerCount(), 0);

    // Passed again later, the function gets a fresh id: ids are never reused.
    run("r3 = call('Probe', 'echo', {a = g})");
    EXPECT_GT(std::stoi(eval("r3.a")), idA);
}

TEST_F(BridgeTest, CallsOfScriptGlobals) {
    run("function G_Seven(t) return '7' end\n"
        "function G_Boom(t) error('bad') end\n"
        "function G_Echo(t) seen = t return #t end\n"
        "G_NotAFunction = 3\n"
        "function G_Huge(t) return 1e300 end\n"
        "function G_NaN(t) return 0 / 0 end\n"
        "function G_Table(t) return {} end");
    // A value left below the calls: the height must be 1 again after each case, whether it
    // returned, raised or found no function.
    lua_pushinteger(L, 1);
    // Missing globals and globals that are not functions give -1, and one that raises gives -2,
    // the negated LUA_ERRRUN. G_Echo returns the length of its text, so "hello" gives 5 and shows
    // that the argument arrived.
    const struct {
        const char* name;
        int expected;
    } cases[] = {{"G_Seven", 7},
                 {"G_Boom", -2},
                 {"G_Missing", -1},
                 {"G_NotAFunction", -1},
                 {"G_Echo", 5},
                 // Answers no int holds are clamped, not cast.
                 {"G_Huge", 2147483647},
                 {"G_NaN", 0},
                 {"G_Table", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(LuaObjcBridge::callLuaGlobalFunctionWithString(c.name, "hello"), c.expected) << c.name;
        EXPECT_EQ(lua_gettop(L), 1) << c.name;
    }
    lua_settop(L, 0);
    EXPECT_EQ(eval("seen"), "hello");
}

// A global that raises answers the negated status and nothing more: the
// store's replay judges the number, so no handler runs and nothing is
// logged. The call counts in no call depth, so an engine assertion inside
// it is not made a Lua error of it.
TEST_F(BridgeTest, ErrorsOfScriptGlobalsAreAnsweredQuietly) {
    run("function G_Boom(t) error('bad ' .. t) end\n"
        "function G_Asserts(t) asserted = assertFromNative() return 5 end\n"
        "traced = nil\n"
        "function __G__TRACKBACK__(m) traced = m end");
    // Passes on what handleAssert says about turning the assertion into a Lua error, so the script
    // can store it in asserted.
    lua_pushcfunction(L, [](lua_State* S) -> int {
        lua_pushboolean(S, LuaStack::stackOf(S)->handleAssert("native check"));
        return 1;
    });
    lua_setglobal(L, "assertFromNative");
    {
        // The capture covers the raising call and the look at traced, which stays nil because the
        // handler defined above was not run.
        test::LogCapture log;
        EXPECT_EQ(LuaObjcBridge::callLuaGlobalFunctionWithString("G_Boom", "order"), -2);
        EXPECT_EQ(eval("traced"), "nil");
        EXPECT_TRUE(log.lines().empty());
    }
    // The function still returns its 5 after the assertion, so the call was not cut short by an
    // error.
    EXPECT_EQ(LuaObjcBridge::callLuaGlobalFunctionWithString("G_Asserts", "x"), 5);
    EXPECT_EQ(eval("asserted"), "false");
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST(ExtHelpersTest, HexAndBase64url) {
    using ext::Bytes;
    // Both letter cases are read, and an odd last digit is dropped: "abc" gives the single byte
    // AB. Output is always lower case, two digits a byte.
    EXPECT_EQ(ext::hexToData("0aFf"), (Bytes{0x0A, 0xFF}));
    EXPECT_EQ(ext::hexToData("1A"), (Bytes{0x1A}));
    EXPECT_EQ(ext::hexToData("abc"), (Bytes{0xAB}));
    EXPECT_EQ(ext::hexToData(""), Bytes{});
    EXPECT_EQ(ext::dataToHex(Bytes{0x00, 0x0F, 0xA0}), "000fa0");
    EXPECT_EQ(ext::dataToHex(Bytes{}), "");

    // Encoding keeps the padding. The bytes fb ff split into the six-bit values 62, 63 and 60,
    // which become -, _ and 8, so this pair covers both characters in which the URL alphabet
    // differs from the plain one.
    const std::pair<std::string, std::string> encodings[] = {
        {"abc", "YWJj"}, {"ab", "YWI="}, {"a", "YQ=="}, {"", ""}, {"\xfb\xff", "-_8="}};
    for (const auto& e : encodings) {
        Bytes b(e.first.begin(), e.first.end());
        EXPECT_EQ(ext::base64urlEncode(b), e.second) << e.second;
        auto back = ext::base64urlDecode(e.second);
        ASSERT_TRUE(back.has_value()) << e.second;
        EXPECT_EQ(*back, b) << e.second;
    }
    EXPECT_EQ(ext::base64Encode(Bytes{0xfb, 0xff}), "+/8=");

    // A null expectation means the text is refused. Padding may be missing and white space is
    // skipped, but a lone character carries only six bits, less than a byte, and + and / do not
    // belong to this alphabet.
    const std::pair<std::string, const char*> decodings[] = {
        {"YWI", "ab"},  {"YWI=", "ab"},    {"Y W I=", "ab"},        {"Y\tW\r\nI", "ab"},
        {"Y", nullptr}, {"a+b/", nullptr}, {"YW\xc3\xa9", nullptr}, {"YWJjZA", "abcd"}};
    for (const auto& d : decodings) {
        auto out = ext::base64urlDecode(d.first);
        if (!d.second) {
            EXPECT_FALSE(out.has_value()) << d.first;
        } else {
            ASSERT_TRUE(out.has_value()) << d.first;
            EXPECT_EQ(std::string(out->begin(), out->end()), d.second) << d.first;
        }
    }
}

TEST(ExtHelpersTest, JsonTexts) {
    EXPECT_FALSE(ext::toDict("not json").has_value());
    EXPECT_FALSE(ext::toDict("[1, 2]").has_value()) << "an array is not a dictionary";
    auto empty = ext::toDict("{}");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
    // 12345678901 does not fit a 32-bit int, so it is read back as a double.
    auto d = ext::toDict("{\"a\": {\"b\": [1, 2.5, \"x\", true, null]}, \"big\": 12345678901}");
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ((*d)["big"].asDouble(), 12345678901.0);
    EXPECT_EQ((*d)["a"].asValueMap().at("b").asValueVector().at(1).asDouble(), 2.5);

    // An answer nested past the JSON limit is refused with a line that says
    // so (90,000 brackets overflowed the stack once); the limit itself reads.
    auto nested = [](unsigned levels) {
        // The outer object counts as one level, so it takes levels - 1 brackets: 3 gives {"a":
        // [[]]}. levels must be at least 1, or the unsigned subtraction wraps.
        return "{\"a\": " + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
    };
    EXPECT_TRUE(ext::toDict(nested(kJsonMaxDepth)).has_value());
    // One level past the limit checks the exact edge, and 90000 checks that the refusal comes
    // before the recursion can use up the stack.
    for (unsigned levels : {kJsonMaxDepth + 1, 90000u}) {
        test::LogCapture log;
        EXPECT_FALSE(ext::toDict(nested(levels)).has_value()) << levels;
        EXPECT_TRUE(log.contains("ext::toDict: arrays and objects nested too deeply")) << levels;
    }
    {
        // Ordinary text fails like the deep one but must stay silent, so only the depth refusal
        // leaves a line in the log.
        test::LogCapture log;
        EXPECT_FALSE(ext::toDict("plain text").has_value());
        EXPECT_TRUE(log.lines().empty()) << "a body that is not JSON is no fault";
    }

    // Values that would break a hand-made text are escaped.
    std::string text = ext::jsonObject({{"orderId", "a\"b\\c\n\x01"}, {"price", "1"}});
    EXPECT_EQ(text, "{\"orderId\":\"a\\\"b\\\\c\\n\\u0001\",\"price\":\"1\"}");
    auto back = ext::toDict(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ((*back)["orderId"].asString(), "a\"b\\c\n\x01");

    // z is listed before a, yet the text has a first: keys are sorted, so the output does not
    // depend on the map's own order. A map at the top is indented by two spaces, whereas an array
    // is written on one line, with the keys of its maps sorted too.
    ValueMap m{{"z", Value(1)}, {"a", Value("x")}};
    EXPECT_EQ(*ext::toJsonString(m), "{\n  \"a\": \"x\",\n  \"z\": 1\n}");
    EXPECT_EQ(*ext::toJsonString(ValueVector{Value(ValueMap{{"b", Value(2)}, {"a", Value(1)}}), Value("s")}),
              "[{\"a\":1,\"b\":2},\"s\"]");
    // JSON has no form for NaN, so the result is empty and must be checked before it is
    // dereferenced.
    EXPECT_FALSE(ext::toJsonString(ValueVector{Value(std::nan(""))}).has_value());
}

}  // namespace
}  // namespace servicetest
}  // namespace cairn
