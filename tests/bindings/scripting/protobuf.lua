-- "protobuf.c" as a script uses it: encode and decode against the reference
-- bytes of tests/fixtures/protobuf (made by make_fixtures.py there, whose
-- folder FIXTURES names), bytes that are no message, and tables that do not
-- fit their type. The fixture (ScriptLibsTest.cpp) opens the module.
local pb = require "protobuf.c"

local function fixture(name)
    local f = assert(io.open(FIXTURES .. name, "rb"))
    local s = f:read("*a")
    f:close()
    return s
end

assert(pb.register(fixture("fixture.desc")))

-- Every result of a call, as tostring gives it, joined by "|".
local function joined(...)
    local out = {}
    for i = 1, select("#", ...) do out[i] = tostring((select(i, ...))) end
    return table.concat(out, "|")
end

local function player()
    return {
        name = "Aria", level = 12,
        items = {{id = 1, name = "torch", element = "FIRE"}, {id = 2}},
        scores = {10, -3, 2000000}, deltas = {-1, 64, -65},
        friend = {name = "Bo", level = 3},
    }
end

case("EncodesTheReferenceBytesAndDecodesThemBack", function()
    expect_eq(joined(pb.encode("fixture.Player", player())), fixture("player.bin"))
    local p = pb.decode(".fixture.Player", fixture("player.bin"))
    expect_eq(joined(p.name, p.level, #p.items, p.items[1].name, p.items[1].element, p.items[2].element,
                     p.items[2].name, table.concat(p.scores, ","), table.concat(p.deltas, ","), p.friend.name,
                     #p.friend.items, p.stats),
              "Aria|12|2|torch|FIRE|WATER||10,-3,2000000|-1,64,-65|Bo|0|nil")

    local function scalars()
        return {d = 2.5, f = -0.75, i64 = -9007199254740992, u64 = 9007199254740992,
                i32 = -2147483648, fx64 = 123456789012, fx32 = 4294967295, b = true, s = "h\195\169llo",
                by = "\0\1\255", u32 = 4000000000, sfx32 = -5, sfx64 = -6000000000, si32 = -2147483648,
                si64 = -9007199254740991}
    end
    expect_eq(joined(pb.encode("fixture.Scalars", scalars())), fixture("scalars.bin"))
    local got = pb.decode("fixture.Scalars", fixture("scalars.bin"))
    local function differing()
        for k, v in pairs(scalars()) do if got[k] ~= v then return k, got[k] end end
        return "same", got.level
    end
    expect_eq(joined(differing()), "same|7")

    -- proto3: zero values are left out, except where presence is explicit.
    local inventory = {owner = "Cai", gold = 0,
        slots = {{kind = "KIND_SWORD", count = 1, weights = {1.5, 0.25}}, {kind = "KIND_NONE", count = 0}},
        ids = {1, -2, 300}, bonus = 0, code = 0, locked = false, notes = {"a", ""}}
    expect_eq(joined(pb.encode("fixture.v3.Inventory", inventory)), fixture("inventory.bin"))
    local i = pb.decode("fixture.v3.Inventory", fixture("inventory.bin"))
    expect_eq(joined(i.owner, i.gold, i.locked, i.bonus, i.code, i.label, i.slots[1].kind, i.slots[2].kind,
                     table.concat(i.slots[1].weights, ","), table.concat(i.ids, ","), #i.notes),
              "Cai|0|false|0|0||KIND_SWORD|KIND_NONE|1.5,0.25|1,-2,300|2")
end)

-- The error text of a decode, or "decoded".
local function decode_error(type, bytes)
    local t, e = pb.decode(type, bytes)
    return tostring(t == nil and e or "decoded")
end

case("MalformedBytesGiveNilAndAMessage", function()
    -- Player.friend (field 6) around the message before, a hundred deep.
    local deep = ""
    for _ = 1, 100 do
        local n = #deep
        deep = "\50" .. string.char(n % 128 + (n > 127 and 128 or 0)) ..
               (n > 127 and string.char(math.floor(n / 128)) or "") .. deep
    end
    for _, c in ipairs({
        {"truncated varint", "\40\128", "varint"},
        {"length past the end", "\74\5ab", "past the end"},
        {"eleven-byte varint", "\40" .. ("\255"):rep(10) .. "\1", "varint"},
        {"tenth byte too large", "\40" .. ("\255"):rep(9) .. "\2", "varint"},
        {"wrong wire type", "\72\1", "wrong wire type"},
        {"truncated fixed64", "\49\1\2", "truncated"},
        {"field number zero", "\0\1", "field number"},
        {"unknown group", "\163\6", "group"},
        {"value past 2^53", fixture("big_u64.bin"), "fit"},
    }) do
        local e = decode_error("fixture.Scalars", c[2])
        expect_true(e:find(c[3], 1, true), c[1] .. ": " .. e)
    end
    expect_true(decode_error("fixture.Player", deep):find("deeper", 1, true))
    -- Unknown fields are skipped; the known ones still read.
    expect_eq(decode_error("fixture.Scalars", "\160\6\7\40\5"), "decoded")
    expect_eq(joined(pb.decode("fixture.Scalars", "\160\6\7\40\5").i32), "5")
    expect_true(decode_error("fixture.Nothing", ""):find("unknown message type", 1, true))
end)

case("TablesThatDoNotFitTheTypeAreRefused", function()
    local looped = {name = "x"}
    looped.friend = looped
    for _, c in ipairs({
        {{name = "x", level = "high"}, "level"},
        {{level = 1}, "required"},
        {{name = "x", level = 1.5}, "whole number"},
        {{name = "x", level = 2147483648}, "whole number"},
        {{name = "x", items = {{id = 1, element = "AIR"}}}, "AIR"},
        {{name = "x", scores = 5}, "array"},
        {{name = "x", friend = "Bo"}, "table expected"},
        {looped, "deeper"},
    }) do
        local r = joined(pb.encode("fixture.Player", c[1]))
        expect_eq(r:sub(1, 4), "nil|", c[2])
        expect_true(r:find(c[2], 1, true), c[2] .. ": " .. r)
    end
    expect_eq(joined(pb.encode("fixture.Scalars", {u64 = -1})):sub(1, 3), "nil")
    expect_eq(joined(pb.encode("fixture.Scalars", {si64 = 1 / 0})):sub(1, 3), "nil")
    expect_eq(joined(pb.encode(nil, {})):sub(1, 3), "nil")

    -- A set that fails to register leaves the registered types as they were.
    for _, bad in ipairs({"\10\5\34\3\10\1", "\10", "garbage"}) do
        expect_eq(joined(pb.register(bad)):sub(1, 4), "nil|")
    end
    expect_eq(joined(pb.encode("fixture.Player", player())), fixture("player.bin"))
end)
