// The Lua modules of libs/: lpack's string.pack and string.unpack, lsqlite3
// and "protobuf.c".
#include <string>
#include <vector>

#include "LuaScenario.h"
#include "LuaTestSupport.h"
#include "TestSupport.h"
#include "protobuf/Protobuf.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"

namespace cairn {
namespace luatest {
namespace {

// Drives the pack, sqlite and protobuf modules from Lua and compares their results with expected
// text or with reference files. ScriptLibsTest registers the modules and offers results, which
// runs a chunk and joins what it returns; the scenario scripts and the derived fixtures build on
// it. ProtobufTest also registers a descriptor set before each test, because encoding and decoding
// look message types up by name. Failures of the protobuf functions are expected as nil plus a
// message, not as Lua errors.
class ScriptLibsTest : public LuaEngineTest {
protected:
    void SetUp() override {
        LuaEngineTest::SetUp();
        register_extra_lua_extensions(L);
    }
    // Runs a chunk; its results joined by "|", nil as "nil".
    std::string results(const std::string& code) {
        // A chunk that does not compile is not called. Either failure leaves its message on top of
        // the stack, and it comes back as text, so a failing chunk shows up as a mismatch in the
        // caller's comparison.
        if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, LUA_MULTRET, 0) != 0) {
            std::string e = lua_tostring(L, -1);
            lua_settop(L, 0);
            return "error: " + e;
        }
        std::string out;
        // Results occupy the indexes from 1 to n only if the stack was empty before the chunk ran.
        const int n = lua_gettop(L);
        for (int i = 1; i <= n; ++i) {
            if (i > 1) out += "|";
            lua_getglobal(L, "tostring");
            lua_pushvalue(L, i);
            // Turns a copy into text, so the result itself stays in place and the indexes still to
            // be visited do not shift.
            lua_call(L, 1, 1);
            size_t len = 0;
            const char* s = lua_tolstring(L, -1, &len);
            // Appending by length keeps zero bytes, so encoded messages can be compared byte for
            // byte.
            out.append(s, len);
            lua_pop(L, 1);
        }
        lua_settop(L, 0);
        return out;
    }
    void setBytes(const char* name, const std::string& bytes) {
        lua_pushlstring(L, bytes.data(), bytes.size());
        lua_setglobal(L, name);
    }
    test::TempDir dir;
};

// The lpack scenarios (scripting/lpack.lua).
CAIRN_LUA_SCENARIOS(ScriptLibsTest, "scripting/lpack.lua");

// The lsqlite3 scenarios (scripting/lsqlite3.lua): the global `dir` names a
// fresh temporary directory, ending with "/", for their database files.
class SqliteScriptTest : public ScriptLibsTest {
protected:
    void SetUp() override {
        ScriptLibsTest::SetUp();
        // Needs the Lua state that the base SetUp provides, and must be set before a scenario
        // reads it.
        setBytes("dir", dir.path());
    }
};
CAIRN_LUA_SCENARIOS(SqliteScriptTest, "scripting/lsqlite3.lua");

std::string fixture(const std::string& name) {
    return test::readFile(std::string(CAIRN_SOURCE_DIR) + "/tests/fixtures/protobuf/" + name);
}

class ProtobufTest : public ScriptLibsTest {
protected:
    void SetUp() override {
        ScriptLibsTest::SetUp();
        luaopen_protobuf_c(L);
        // Opening the module directly may leave values on the stack, which results would count as
        // its own.
        lua_settop(L, 0);
        setBytes("desc", fixture("fixture.desc"));
        // The assert makes a descriptor set that does not register fail here, not later as an
        // unknown type.
        run("pb = require 'protobuf.c'; assert(pb.register(desc))");
    }
    // Gives the error message, or "decoded" if decoding worked. A type name is pasted into the Lua
    // source, while the bytes go through a global and need no escaping.
    std::string decodeError(const std::string& type, const std::string& bytes) {
        setBytes("bytes", bytes);
        return results("local t, e = pb.decode('" + type + "', bytes) return t == nil and e or 'decoded'");
    }
};

// Lua source, not data: it is pasted into encode calls, and both the round trip and the check
// after failed registrations expect the bytes of player.bin from it.
const char kPlayerTable[] = R"({
    name = 'Aria', level = 12,
    items = {{id = 1, name = 'torch', element = 'FIRE'}, {id = 2}},
    scores = {10, -3, 2000000}, deltas = {-1, 64, -65},
    friend = {name = 'Bo', level = 3}})";

TEST_F(ProtobufTest, EncodesTheReferenceBytesAndDecodesThemBack) {
    EXPECT_EQ(results(std::string("return pb.encode('fixture.Player', ") + kPlayerTable + ")"), fixture("player.bin"));
    setBytes("player", fixture("player.bin"));
    // The second item sets only its id, so its element reads as WATER and its name as empty, which
    // leaves two bars side by side in the expected text. An absent list has length 0, and the
    // absent stats reads as nil.
    EXPECT_EQ(results(R"(
        local p = pb.decode('.fixture.Player', player)
        return p.name, p.level, #p.items, p.items[1].name, p.items[1].element, p.items[2].element,
               p.items[2].name, table.concat(p.scores, ','), table.concat(p.deltas, ','), p.friend.name,
               #p.friend.items, p.stats
    )"),
              "Aria|12|2|torch|FIRE|WATER||10,-3,2000000|-1,64,-65|Bo|0|nil");

    // Holds limits such as the smallest 32-bit integer and values up to 2^53 in size, which a Lua
    // number still represents exactly.
    const std::string scalars = R"({d = 2.5, f = -0.75, i64 = -9007199254740992, u64 = 9007199254740992,
        i32 = -2147483648, fx64 = 123456789012, fx32 = 4294967295, b = true, s = 'h\195\169llo',
        by = '\0\1\255', u32 = 4000000000, sfx32 = -5, sfx64 = -6000000000, si32 = -2147483648,
        si64 = -9007199254740991})";
    EXPECT_EQ(results("return pb.encode('fixture.Scalars', " + scalars + ")"), fixture("scalars.bin"));
    setBytes("scalars", fixture("scalars.bin"));
    // Compares each field that was set and returns the first that differs with its decoded value.
    // The level was not set, yet reads as 7.
    EXPECT_EQ(results(R"(
        local want = )" +
                      scalars + R"(
        local got = pb.decode('fixture.Scalars', scalars)
        for k, v in pairs(want) do if got[k] ~= v then return k, got[k] end end
        return 'same', got.level
    )"),
              "same|7");

    // proto3: zero values are left out, except where presence is explicit.
    const std::string inventory = R"({owner = 'Cai', gold = 0,
        slots = {{kind = 'KIND_SWORD', count = 1, weights = {1.5, 0.25}}, {kind = 'KIND_NONE', count = 0}},
        ids = {1, -2, 300}, bonus = 0, code = 0, locked = false, notes = {'a', ''}})";
    EXPECT_EQ(results("return pb.encode('fixture.v3.Inventory', " + inventory + ")"), fixture("inventory.bin"));
    setBytes("inventory", fixture("inventory.bin"));
    // gold, locked, bonus and code were set to zero or false and read back as such. The label was
    // not set and reads as empty, hence the two bars before KIND_SWORD.
    EXPECT_EQ(results(R"(
        local i = pb.decode('fixture.v3.Inventory', inventory)
        return i.owner, i.gold, i.locked, i.bonus, i.code, i.label, i.slots[1].kind, i.slots[2].kind,
               table.concat(i.slots[1].weights, ','), table.concat(i.ids, ','), #i.notes
    )"),
              "Cai|0|false|0|0||KIND_SWORD|KIND_NONE|1.5,0.25|1,-2,300|2");
}

TEST_F(ProtobufTest, MalformedBytesGiveNilAndAMessage) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    std::string deep;
    for (int i = 0; i < 100; ++i) {
        // Player.friend (field 6) around the message before.
        std::string inner = deep;
        deep = "\x32";
        // Writes the length as a varint: seven low bits first, with the top bit set if a second
        // byte follows. A length of 128 becomes 0x80 0x01. Two bytes are enough, since 100 levels
        // add at most 3 bytes each.
        deep.push_back(static_cast<char>((inner.size() & 0x7f) | (inner.size() > 127 ? 0x80 : 0)));
        if (inner.size() > 127) deep.push_back(static_cast<char>(inner.size() >> 7));
        deep += inner;
    }
    // Each message text is only a fragment to be found in the error. In the length case the
    // literal is split before "ab", as the hex escape would otherwise take those letters for
    // digits.
    const std::vector<Case> cases = {
        {"truncated varint", "\x28\x80", "varint"},
        {"length past the end",
         "\x4a\x05"
         "ab",
         "past the end"},
        {"eleven-byte varint", "\x28" + std::string(10, '\xff') + "\x01", "varint"},
        {"tenth byte too large", "\x28" + std::string(9, '\xff') + "\x02", "varint"},
        {"wrong wire type", "\x48\x01", "wrong wire type"},
        {"truncated fixed64", "\x31\x01\x02", "truncated"},
        {"field number zero", std::string("\x00\x01", 2), "field number"},
        {"unknown group", "\xa3\x06", "group"},
        {"value past 2^53", fixture("big_u64.bin"), "fit"},
    };
    for (const Case& c : cases) {
        const std::string e = decodeError("fixture.Scalars", c.bytes);
        EXPECT_NE(e.find(c.message), std::string::npos) << c.what << ": " << e;
    }
    // Each level is well formed, so it is the depth alone that is refused.
    EXPECT_NE(decodeError("fixture.Player", deep).find("deeper"), std::string::npos);
    // Unknown fields are skipped; the known ones still read.
    EXPECT_EQ(decodeError("fixture.Scalars", "\xa0\x06\x07\x28\x05"), "decoded");
    // The first two bytes are the tag of field 100 as a varint, whose value 7 is skipped; 0x28 is
    // the tag of field 5, whose value 5 must still arrive.
    setBytes("bytes", "\xa0\x06\x07\x28\x05");
    EXPECT_EQ(results("return pb.decode('fixture.Scalars', bytes).i32"), "5");
    EXPECT_NE(decodeError("fixture.Nothing", "").find("unknown message type"), std::string::npos);
}

TEST_F(ProtobufTest, TablesThatDoNotFitTheTypeAreRefused) {
    // Each table is paired with a fragment of the message it must cause. 2147483648 is one past
    // the largest signed 32-bit value, and the player who is his own friend must end at the depth
    // limit instead of recursing forever.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{name = 'x', level = 'high'}", "level"},
        {"{level = 1}", "required"},
        {"{name = 'x', level = 1.5}", "whole number"},
        {"{name = 'x', level = 2147483648}", "whole number"},
        {"{name = 'x', items = {{id = 1, element = 'AIR'}}}", "AIR"},
        {"{name = 'x', scores = 5}", "array"},
        {"{name = 'x', friend = 'Bo'}", "table expected"},
        {"(function() local p = {name = 'x'} p.friend = p return p end)()", "deeper"},
    };
    for (const auto& c : cases) {
        const std::string r = results("local b, e = pb.encode('fixture.Player', " + c.first + ") return b, e");
        // The prefix proves that the bytes are nil and that a second result follows.
        EXPECT_EQ(r.substr(0, 4), "nil|") << c.first;
        EXPECT_NE(r.find(c.second), std::string::npos) << c.first << ": " << r;
    }
    // An unsigned field has no room for -1; the infinity from 1/0 below and a nil type name must
    // likewise give nil and not raise an error.
    EXPECT_EQ(results("return pb.encode('fixture.Scalars', {u64 = -1})").substr(0, 3), "nil");
    EXPECT_EQ(results("return pb.encode('fixture.Scalars', {si64 = 1/0})").substr(0, 3), "nil");
    EXPECT_EQ(results("return pb.encode(nil, {})").substr(0, 3), "nil");

    // A set that fails to register leaves the registered types as they were.
    for (const std::string& bad :
         {std::string("\x0a\x05\x22\x03\x0a\x01"), std::string("\x0a"), std::string("garbage")}) {
        setBytes("bad", bad);
        EXPECT_EQ(results("return pb.register(bad)").substr(0, 4), "nil|");
    }
    // Encoding the reference player once more proves that its types are still registered and
    // unchanged.
    EXPECT_EQ(results(std::string("return pb.encode('fixture.Player', ") + kPlayerTable + ")"), fixture("player.bin"));
}

}  // namespace
}  // namespace luatest
}  // namespace cairn
