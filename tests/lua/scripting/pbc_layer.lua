-- "protobuf.c" as a game reaches it through pbc's Lua layer (ours, in
-- pbc/protobuf.lua), on descriptor sets protoc made from the .proto files in
-- the folder FIXTURES names (tests/fixtures/pbc). Expected bytes are worked
-- out by hand from the wire format.
local pb = require "protobuf"
local c = require "protobuf.c"

local function read(name)
    local f = assert(io.open(FIXTURES .. name, "rb"))
    local s = f:read("*a")
    f:close()
    return s
end
local function hex(s)
    return (s:gsub(".", function(ch) return ("%02X "):format(ch:byte()) end):gsub(" $", ""))
end
local function unhex(h)
    return (h:gsub("%s", ""):gsub("..", function(b) return string.char(tonumber(b, 16)) end))
end

pb.register(read("chk.pb"))

-- One direct field each (encode writes direct fields in pairs order), with
-- packed values and sub-messages after them.
case("EncodeWritesTheBytesWorkedOutByHand", function()
    local fixed5 = pb.decode("chk.Item", unhex("3D 05 00 00 00")).f
    local rows = {
        {{id = 1}, "08 01"},
        {{id = 150}, "08 96 01"},
        {{id = -1}, "08 FF FF FF FF FF FF FF FF FF 01"},
        {{id = 0}, "08 00"},  -- required: written even when zero
        {{id = 2.7}, "08 02"},
        {{id = -2.7}, "08 FE FF FF FF FF FF FF FF FF 01"},
        {{id = 2 ^ 32 + 5}, "08 05"},
        {{id = 1, name = "none"}, "08 01"},  -- optionals equal to their defaults
        {{id = 1, kind = "B"}, "08 01"},
        {{id = 1, flag = false}, "08 01"},
        {{name = ""}, "12 00"},
        {{kind = "A"}, "18 00"},
        {{s = -2}, "30 03"},
        {{s = 63}, "30 7E"},
        {{f = fixed5}, "3D 05 00 00 00"},
        {{d = 1.5}, "41 00 00 00 00 00 00 F8 3F"},
        {{flag = true}, "48 01"},
        {{big = -1}, "50 FF FF FF FF FF FF FF FF FF 01"},
        {{u = 4294967295}, "58 FF FF FF FF 0F"},
        {{u = 2 ^ 32 + 5}, "58 05"},
        {{tags = {"a", ""}}, "62 01 61 62 00"},
        {{id = 1, vals = {1, 300}}, "08 01 22 03 01 AC 02"},
        {{id = 1, kids = {{id = 2}}}, "08 01 2A 02 08 02"},
        {{id = 1, kids = {{id = 2, kids = {{id = 3}}}, {id = 4}}, vals = {5}},
         "08 01 22 01 05 2A 06 08 02 2A 02 08 03 2A 02 08 04"},
        {{vals = {}}, ""},
    }
    for i, row in ipairs(rows) do expect_eq(hex(pb.encode("chk.Item", row[1])), row[2], i) end
end)

case("DecodeGivesPresentFieldsAndDefaults", function()
    local t = pb.decode("chk.Item", "")
    expect_eq(t.id, 0)
    expect_eq(t.name, "none")
    expect_eq(t.kind, "B")
    expect_eq(#t.vals, 0)
    expect_eq(#t.kids, 0)
    expect_true(rawget(t, "vals") ~= nil, "an absent repeated field is stored on first read")
    expect_true(t.vals == t.vals)
    expect_eq(t.s, 0)
    expect_eq(type(t.f), "userdata")
    expect_eq(tostring(t.f), "userdata: NULL")
    expect_eq(t.d, 0)
    expect_eq(t.flag, false)
    expect_eq(t.big, 0)
    expect_eq(t.u, 0)

    expect_eq(pb.decode("chk.Item", "\8\150\1").id, 150)
    local r = pb.decode("chk.Item", pb.encode("chk.Item", {id = 7, kids = {{id = 8, name = "k"}}, vals = {9}}))
    expect_eq(r.id, 7)
    expect_eq(r.kids[1].id, 8)
    expect_eq(r.kids[1].name, "k")
    expect_eq(r.kids[1].kind, "B")
    expect_eq(r.vals[1], 9)

    local rows = {
        {"30 03", "s", -2},
        {"50 FF FF FF FF FF FF FF FF FF 01", "big", -1},
        {"58 FF FF FF FF 0F", "u", 4294967295},
        {"41 00 00 00 00 00 00 F8 3F", "d", 1.5},
        {"48 02", "flag", true},
        {"08 FF FF FF FF 0F", "id", -1},  -- a negative int32 in five bytes
        {"18 02", "kind", "C"},
        {"18 09", "kind", "B"},  -- a number the enum does not define is dropped
        {"12 00 12 01 78", "name", "x"},  -- the last occurrence wins
        {"90 03 07 08 05", "id", 5},  -- an unknown field is skipped
    }
    for i, row in ipairs(rows) do
        expect_eq(pb.decode("chk.Item", unhex(row[1]))[row[2]], row[3], i)
    end
    -- fixed32 travels as the pointer value of a light userdata.
    local f = pb.decode("chk.Item", unhex("3D FF FF FF FF")).f
    expect_eq(type(f), "userdata")
    expect_eq(hex(pb.encode("chk.Item", {f = f})), "3D FF FF FF FF")
    -- Repeated scalars are read packed and unpacked, whatever was declared.
    expect_eq(table.concat(pb.decode("chk.Item", unhex("20 01 22 02 02 03 20 04")).vals, ","), "1,2,3,4")
    expect_eq(table.concat(pb.decode("chk.Item", unhex("62 01 61 62 00")).tags, "|"), "a|")
end)

case("SubMessagesStayLazyUntilRead", function()
    local t = pb.decode("chk.Item", unhex("08 01 2A 04 08 02 12 00"))
    local kid = rawget(t, "kids")[1]
    expect_eq(rawget(kid, 1), "chk.Item")
    expect_eq(hex(rawget(kid, 2)), "08 02 12 00")
    expect_eq(kid.id, 2)
    expect_eq(rawget(kid, 1), nil)
    expect_eq(kid.name, "")
    expect_eq(kid.kind, "B")

    t = pb.decode("chk.Item", unhex("2A 06 2A 04 2A 02 08 05"))
    pb.extract(t)
    expect_eq(rawget(rawget(rawget(t, "kids")[1], "kids")[1], "kids")[1].id, 5)
    expect_eq(rawget(rawget(rawget(rawget(t, "kids")[1], "kids")[1], "kids")[1], 1), nil)

    local d = pb.default("chk.Item", {kids = {{id = 3}}})
    expect_eq(d.name, "none")
    expect_eq(d.kids[1].kind, "B")
    expect_eq(d.kids[1].id, 3)
end)

case("BadDataAndUnknownNames", function()
    local rows = {
        {"nope", "", "Proto not found"},
        {"chk.Item", "\255\255", "decode context error"},
        {"chk.Item", "\8\128", "decode context error"},  -- truncated varint
        {"chk.Item", "\8" .. ("\255"):rep(10) .. "\1", "decode context error"},  -- eleven bytes
        {"chk.Item", "\18\5ab", "decode context error"},  -- length past the end
        {"chk.Item", "\17" .. ("\0"):rep(8), "decode context error"},  -- a string as 64 bits
        {"chk.Item", "\11\12", "decode context error"},  -- a group
        {"chk.Item", unhex("80 80 80 80 10 00"), "decode context error"},  -- a key past 32 bits
        {"chk.Item", unhex("22 02 AC"), "decode context error"},  -- a packed record cut inside
    }
    for i, row in ipairs(rows) do
        local ok, e = pb.decode(row[1], row[2])
        expect_eq(ok, false, i)
        expect_eq(e, row[3], i)
    end
    -- A lazy sub-message whose bytes are bad fails when it is read.
    local t = pb.decode("chk.Item", "\42\2\8\128")
    expect_error(true, function() return t.kids[1].id end)

    expect_error_with("nosuch", function() return pb.decode("chk.Item", "").nosuch end)
    expect_error(true, function() return pb.decode("chk.Item", "")[1] end)
    expect_error_with("Write string error : Z", function() pb.encode("chk.Item", {kind = "Z"}) end)
    expect_error_with("Write string error : 2", function() pb.encode("chk.Item", {kind = 2}) end)
    expect_error_with("zz", function() pb.encode("chk.Item", {zz = 1}) end)
    expect_error_with("negative number : -1 passed to unsigned field", function() pb.encode("chk.Item", {u = -1}) end)
    expect_error_with("negative number : -1.5 passed to unsigned field",
        function() pb.encode("chk.Item", {u = -1.5}) end)
    expect_error_with("Need a lightuserdata for int32", function() pb.encode("chk.Item", {f = 5}) end)
    expect_error_with("nope", function() pb.encode("nope", {}) end)
    expect_error_with("number expected", function() pb.encode("chk.Item", {id = "x"}) end)
    expect_error_with("string expected", function() pb.encode("chk.Item", {name = {}}) end)
end)

case("RegisterChecksAndEnums", function()
    expect_eq(pb.check("chk.Item"), true)
    expect_eq(pb.check("nope"), false)
    expect_eq(pb.check("chk.Item", "id"), true)
    expect_eq(pb.check("chk.Item", "zz"), false)
    local P = pb._env()
    local rows = {
        {"kind", 4, "chk.Kind"}, {"kids", 134, "chk.Item"}, {"vals", 129}, {"u", 11}, {"f", 8}, {"s", 10},
        {"id", 1}, {"name", 5}, {"d", 2}, {"flag", 3}, {"big", 10}, {"tags", 133}, {"zz", 0},
    }
    for _, row in ipairs(rows) do
        local code, name = c._env_type(P, "chk.Item", row[1])
        expect_eq(code, row[2], row[1])
        expect_eq(name, row[3], row[1])
        expect_eq(select("#", c._env_type(P, "chk.Item", row[1])), row[3] and 2 or 1, row[1])
    end
    expect_eq(pb.enum_id("chk.Kind", "C"), 2)
    expect_eq(select("#", pb.enum_id("chk.Kind", "Z")), 0)
    expect_eq(select("#", pb.enum_id("chk.Nope", "A")), 0)

    pb.register(read("chk.pb"))  -- again: nothing changes
    expect_eq(hex(pb.encode("chk.Item", {id = 1, vals = {1, 300}})), "08 01 22 03 01 AC 02")
    expect_error_with("register fail", function() pb.register("\255\255\255") end)
    expect_eq(pb.lasterror(), "register open google.protobuf.FileDescriptorSet fail")
    expect_eq(pb.lasterror(), "")
    expect_error_with("bad argument #2", function() pb.register(nil) end)
end)

-- The second file extends the first and holds the kinds chk.Item lacks.
case("ExtensionsAndTheOtherKinds", function()
    pb.register_file(FIXTURES .. "all.pb")
    local P = pb._env()
    expect_eq(c._env_type(P, "chk.Item", "chk.ext.Holder.score"), 1)
    expect_eq(c._env_type(P, "chk.Item", "chk.ext.notes"), 133)
    expect_eq(c._env_type(P, "chk.ext.Holder.Inner", "big"), 7)
    expect_eq(c._env_type(P, "chk.ext.Holder.Inner", "sf"), 8)
    expect_eq(c._env_type(P, "chk.ext.Holder.Inner", "pf"), 130)
    expect_eq(c._env_type(P, "chk.ext.Holder.Inner", "raw"), 9)
    expect_eq(c._env_type(P, "chk.ext.Holder.Inner", "u64"), 11)
    expect_eq(hex(pb.encode("chk.Item", {["chk.ext.Holder.score"] = 7})), "A0 06 07")
    expect_eq(pb.decode("chk.Item", unhex("A0 06 07"))["chk.ext.Holder.score"], 7)
    expect_eq(pb.enum_id("chk.ext.Holder.Inner.Mode", "OFF"), -1)

    local sfMinus1 = pb.decode("chk.ext.Holder.Inner", unhex("1D FF FF FF FF")).sf
    local rows = {
        {{mode = "OFF"}, "08 FF FF FF FF 0F"},
        {{mode = "ON"}, ""},
        {{modes = {"ON", "OFF"}}, "48 01 48 FF FF FF FF 0F"},
        -- packed floats: four-byte elements back to back
        {{pf = {1, 2}}, "22 08 00 00 80 3F 00 00 00 40"},
        {{fl = 1.5}, ""},
        {{fl = 2}, "2D 00 00 00 40"},
        {{fl = 1e300}, "2D 00 00 80 7F"},
        {{raw = ""}, ""},
        {{raw = "\0"}, "32 01 00"},
        {{u64 = 2 ^ 53}, "38 80 80 80 80 80 80 80 10"},
        {{s32 = -1}, "40 01"},
        {{big = "\1\0\0\0\0\0\0\0"}, "11 01 00 00 00 00 00 00 00"},
        {{sf = sfMinus1}, "1D FF FF FF FF"},
    }
    for i, row in ipairs(rows) do expect_eq(hex(pb.encode("chk.ext.Holder.Inner", row[1])), row[2], i) end
    expect_eq(hex(pb.encode("chk.ext.Holder", {inners = {{mode = "OFF"}, {}}})), "12 06 08 FF FF FF FF 0F 12 00")

    local t = pb.decode("chk.ext.Holder.Inner", unhex("08 FF FF FF FF FF FF FF FF FF 01 11 01 00 00 00 00 00 00 00"))
    expect_eq(t.mode, "OFF")
    expect_eq(t.big, "\1\0\0\0\0\0\0\0")
    expect_eq(t.fl, 1.5)
    expect_eq(table.concat(pb.decode("chk.ext.Holder.Inner", unhex("22 08 00 00 80 3F 00 00 00 40 25 00 00 40 40")).pf,
        ","), "1,2,3")
    local e = pb.decode("chk.ext.Holder.Inner", "")
    expect_eq(e.mode, "ON")
    expect_eq(e.big, ("\0"):rep(8))
    expect_eq(e.raw, "")
    expect_eq(pb.decode("chk.ext.Holder", "").inner.mode, "ON")
end)

case("PatternsPackAndUnpack", function()
    expect_eq(hex(pb.pack("chk.Item id name kind vals", 1, "x", 2, {1, 300})), "08 01 12 01 78 18 02 22 03 01 AC 02")
    expect_eq(hex(pb.pack("chk.Item id name kind", 1, "none", 1)), "08 01")
    expect_eq(hex(pb.pack("chk.Item id", 0)), "08 00")
    expect_eq(hex(pb.pack("chk.Item kids id", {pb.pack("chk.Item id", 2)}, 1)), "08 01 2A 02 08 02")
    expect_eq(hex(pb.pack("chk.Item kind id", 2, 1)), "08 01 18 02")
    expect_eq(hex(pb.pack("chk.Item tags flag s", {"a", ""}, 0, -2)), "30 03 48 01 62 01 61 62 00")
    expect_eq(hex(pb.pack("chk.Item vals", {})), "")
    expect_eq(hex(pb.pack("chk.Item d u big", 1.5, 2 ^ 32 + 5, -1)),
        "41 00 00 00 00 00 00 F8 3F 50 FF FF FF FF FF FF FF FF FF 01 58 05")

    local a, b, k, v = pb.unpack("chk.Item id name kind vals", "")
    expect_eq(a, 0)
    expect_eq(b, "none")
    expect_eq(k, 1)
    expect_eq(#v, 0)
    a, b, k, v = pb.unpack("chk.Item id name kind vals", unhex("08 01 12 01 78 18 02 22 03 01 AC 02"))
    expect_eq(a, 1)
    expect_eq(b, "x")
    expect_eq(k, 2)
    expect_eq(table.concat(v, ","), "1,300")
    expect_eq(select("#", pb.unpack("chk.Item id", "\255\255")), 0)
    -- A non-repeated sint64 unpacks; unknown and unnamed fields are skipped.
    local s, flag = pb.unpack("chk.Item s flag", unhex("08 05 30 03 90 03 07 48 01"))
    expect_eq(s, -2)
    expect_eq(flag, true)

    -- Sub-messages unpack as {pointer, length} slices that unpack and decode.
    local kids, id = pb.unpack("chk.Item kids id", unhex("08 01 2A 02 08 02 2A 02 08 03"))
    expect_eq(id, 1)
    expect_eq(#kids, 2)
    expect_eq(kids[2][2], 2)
    expect_eq(pb.unpack("chk.Item id", kids[1][1], kids[1][2]), 2)
    expect_eq(pb.decode("chk.Item", kids[2][1], kids[2][2]).id, 3)
    expect_eq(hex(pb.pack("chk.Item kids", kids)), "2A 02 08 02 2A 02 08 03")
    pb.register(read("all.pb"))
    local inner = pb.unpack("chk.ext.Holder inner", "")
    expect_eq(tostring(inner[1]), "userdata: NULL")
    expect_eq(inner[2], 0)

    -- The layer's assert on code 0.
    local ok, e = pcall(pb.pack, "chk.Item nosuch", 1)
    expect_eq(ok, false)
    expect_true(tostring(e):match(": 0$") ~= nil, e)
    expect_error_with("need table for array type", function() pb.pack("chk.Item vals", 5) end)
    expect_error_with("number expected", function() pb.pack("chk.Item id", "x") end)
    expect_error_with("number expected", function() pb.pack("chk.Item id") end)
    expect_eq(c._pattern_size("iisI"), 88)
end)

case("ADescriptorSetDecodesAsAMessage", function()
    local set = pb.decode("google.protobuf.FileDescriptorSet", read("chk.pb"))
    local file = set.file[1]
    expect_eq(file.name, "chk.proto")
    expect_eq(file.package, "chk")
    local item = file.message_type[1]
    expect_eq(item.field[1].label, "LABEL_REQUIRED")
    expect_eq(item.field[1].type, "TYPE_INT32")
    expect_eq(item.field[3].type_name, ".chk.Kind")
    expect_eq(item.field[3].default_value, "B")
    expect_eq(item.field[4].options.packed, true)
    expect_eq(item.field[2].options.packed, false)
    expect_eq(item.extension_range[1].start, 100)
    expect_eq(file.enum_type[1].value[3].name, "C")
    expect_eq(file.options.optimize_for, "SPEED")
    expect_eq(file.message_type[2], nil)
end)

case("AWritersBufferReachesDecodeAsAPointer", function()
    expect_eq(pb.encode("chk.Item", {id = 42}, function(p, n) return pb.decode("chk.Item", p, n).id end), 42)
    expect_eq(pb.encode("chk.Item", {id = 42}, function(p, n, extra) return type(p) .. n .. extra end, "!"),
        "userdata2!")
    -- Once the layer has deleted the writer, its pointer is refused.
    local kept, len = pb.encode("chk.Item", {id = 42}, function(p, n) return p, n end), 2
    expect_error_with("not a buffer", function() pb.decode("chk.Item", kept, len) end)
end)

case("TheModuleIsTheGlobalsField", function()
    expect_true(protobuf.c == package.loaded["protobuf.c"])
    expect_true(protobuf == pb)
    expect_true(package.loaded.protobuf == pb)
    local names = {}
    for k in pairs(c) do
        if k:sub(1, 1) == "_" then names[#names + 1] = k end
    end
    expect_eq(#names, 37)
end)
