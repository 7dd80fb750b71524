-- The C functions of "protobuf.c" called directly: handles and their
-- lifetimes, readers, writers, the callback decoder, patterns, registration
-- and what each does with bad arguments. Descriptor sets are read from the
-- folder FIXTURES names (tests/fixtures/pbc).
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
local function env(...)
    local P = c._env_new()
    for _, name in ipairs({...}) do c._env_register(P, read(name)) end
    return P
end
-- Light userdata: a null one, and one whose pointer value is 5 (how fixed32
-- values travel), which is no handle.
local NULL = c._rmessage_int32(c._rmessage_new(c._env_new(), "google.protobuf.FieldOptions", ""), "ctype", 0)
local FIVE = (function()
    local P = c._env_new()
    c._env_register(P, read("chk.pb"))
    return c._rmessage_int32(c._rmessage_new(P, "chk.Item", "\61\5\0\0\0"), "f", 0)
end)()

case("EveryHandleIsChecked", function()
    local P = env("chk.pb")
    local r = c._rmessage_new(P, "chk.Item", "")
    local w = c._wmessage_new(P, "chk.Item")
    local p = c._pattern_new(P, "chk.Item", "@id %d")
    -- Each function with a handle first, and the handle kind it wants.
    local wants = {
        _env_register = P, _env_type = P, _env_enum_id = P, _last_error = P, _rmessage_new = P, _wmessage_new = P,
        _pattern_new = P, _decode = P,
        _rmessage_delete = r, _rmessage_integer = r, _rmessage_int32 = r, _rmessage_int64 = r, _rmessage_int52 = r,
        _rmessage_uint52 = r, _rmessage_real = r, _rmessage_string = r, _rmessage_message = r, _rmessage_size = r,
        _wmessage_integer = w, _wmessage_real = w, _wmessage_string = w, _wmessage_message = w, _wmessage_int32 = w,
        _wmessage_int64 = w, _wmessage_int52 = w, _wmessage_uint52 = w, _wmessage_buffer = w,
        _wmessage_buffer_string = w,
        _pattern_pack = p, _pattern_unpack = p,
    }
    local others = {P, r, w, p}
    for name, own in pairs(wants) do
        local fn = c[name]
        local bad = {nil, 5, "x", {}, NULL}
        for i = 1, 5 do expect_error_with("userdata 1 is nil", function() fn(bad[i], "id", 0) end, name) end
        for _, other in ipairs(others) do
            if other ~= own then expect_error_with("userdata 1 is not a live", function() fn(other, "id", 0) end, name) end
        end
        -- A light userdata that is no handle (a fixed32 value) and a full userdata.
        expect_error_with("userdata 1 is not a live", function() fn(FIVE, "id", 0) end, name)
        expect_error_with("userdata 1 is not a live", function() fn(io.stdout, "id", 0) end, name)
    end
    -- The deletes take anything without a word, as a null handle is nothing to free.
    local bad = {nil, 5, NULL, FIVE, P, r}
    for i = 1, 6 do
        c._wmessage_delete(bad[i])
        c._pattern_delete(bad[i])
    end
    expect_eq(c._rmessage_integer(r, "kind", 0), 1)
    expect_error_with("not a protobuf.c cleanup object", function() c._add_pattern({}, p) end)
    expect_error_with("userdata 2 is not a live pattern", function() c._add_pattern(c._gc(c._env_new()), r) end)
    expect_error_with("userdata 2 is not a live rmessage", function() c._add_rmessage(c._gc(c._env_new()), p) end)
end)

case("FreedHandlesAreRefusedAndTheEnvTakesItsObjectsAlong", function()
    local P = env("chk.pb")
    local r = c._rmessage_new(P, "chk.Item", unhex("2A 02 08 07"))
    local sub = c._rmessage_message(r, "kids", 0)
    expect_eq(c._rmessage_integer(sub, "id", 0), 7)
    c._rmessage_delete(sub)  -- a sub-reader belongs to its parent
    expect_eq(c._rmessage_integer(sub, "id", 0), 7)
    c._rmessage_delete(r)
    expect_error_with("userdata 1 is not a live rmessage", function() c._rmessage_integer(r, "id", 0) end)
    expect_error_with("userdata 1 is not a live rmessage", function() c._rmessage_integer(sub, "id", 0) end)
    expect_error_with("userdata 1 is not a live rmessage", function() c._rmessage_delete(r) end)

    local w = c._wmessage_new(P, "chk.Item")
    local ws = c._wmessage_message(w, "kids")
    c._wmessage_delete(ws)  -- likewise a sub-writer
    c._wmessage_integer(ws, "id", 3)
    expect_eq(hex(c._wmessage_buffer_string(w)), "2A 02 08 03")
    c._wmessage_delete(w)
    c._wmessage_delete(w)
    expect_error_with("not a live wmessage", function() c._wmessage_integer(ws, "id", 3) end)

    -- The cleanup object frees what it was given, then the env and all
    -- made from it.
    local Q = env("chk.pb")
    local gc = c._gc(Q)
    local kept = c._rmessage_new(Q, "chk.Item", "")
    local pat = c._pattern_new(Q, "chk.Item", "@id %d")
    local loose = c._wmessage_new(Q, "chk.Item")
    c._add_rmessage(gc, kept)
    c._add_pattern(gc, pat)
    gc = nil
    collectgarbage()
    collectgarbage()
    expect_error_with("not a live environment", function() c._env_type(Q, "chk.Item") end)
    expect_error_with("not a live rmessage", function() c._rmessage_size(kept, "id") end)
    expect_error_with("not a live pattern", function() c._pattern_pack(pat, "i", 4, 1) end)
    expect_error_with("not a live wmessage", function() c._wmessage_buffer(loose) end)
    -- Two cleanup objects for one env free it once.
    local R = c._env_new()
    local g1, g2 = c._gc(R), c._gc(R)
    g1, g2 = nil, nil
    collectgarbage()
    collectgarbage()
    expect_error_with("not a live environment", function() c._last_error(R) end)
    -- A cleanup object may not be finalized by hand.
    expect_eq(getmetatable(c._gc(c._env_new())), false)
end)

-- A cleanup object collected while a call of the module runs (here inside
-- _decode's callback) frees its env when that call returns, and a call that
-- raises does not hold frees back afterwards.
case("FreesWaitForTheCallThatIsRunning", function()
    local P = env("chk.pb")
    local gc = c._gc(P)
    local seen = {}
    local ok = c._decode(P, function(name, bytes)
        gc = nil
        collectgarbage()
        collectgarbage()
        seen[#seen + 1] = c._env_type(P, name, "id")
        return bytes
    end, {}, "chk.Item", unhex("2A 02 08 07 2A 00 08 01"))
    expect_eq(ok, true)
    expect_eq(table.concat(seen, ","), "1,1")
    expect_error_with("not a live environment", function() c._env_type(P, "chk.Item") end)

    local Q = env("chk.pb")
    local w = c._wmessage_new(Q, "chk.Item")
    expect_error_with("Write string error : Z", function() c._wmessage_string(w, "kind", "Z") end)
    local g = c._gc(Q)
    g = nil
    collectgarbage()
    collectgarbage()
    expect_error_with("not a live environment", function() c._env_type(Q, "chk.Item") end)
end)

case("ReadersGiveValuesDefaultsAndSubReaders", function()
    local P = env("all.pb")
    local r = c._rmessage_new(P, "chk.Item", unhex("08 96 01 22 02 05 06 30 03 3D 05 00 00 00 62 01 61 62 00 2A 02 08 02"))
    expect_eq(c._rmessage_integer(r, "id", 0), 150)
    expect_eq(c._rmessage_size(r, "id"), 1)
    expect_eq(c._rmessage_size(r, "vals"), 2)
    expect_eq(c._rmessage_integer(r, "vals", 1), 6)
    expect_eq(c._rmessage_integer(r, "vals", 2), 0, "past the end: the default")
    expect_eq(c._rmessage_integer(r, "vals", -1), 0)
    expect_eq(c._rmessage_integer(r, "vals", 0 / 0), 0)
    expect_eq(c._rmessage_int52(r, "s", 0), -2)
    expect_eq(hex(c._wmessage_buffer_string((function()
        local w = c._wmessage_new(P, "chk.Item")
        c._wmessage_int32(w, "f", c._rmessage_int32(r, "f", 0))
        return w
    end)())), "3D 05 00 00 00")
    expect_eq(c._rmessage_string(r, "tags", 1), "")
    expect_eq(c._rmessage_string(r, "tags", "x"), "a", "a non-number index counts as 0")
    expect_eq(c._rmessage_string(r, "name", 0), "none")
    expect_eq(c._rmessage_string(r, "kind", 0), "B")
    expect_eq(c._rmessage_integer(r, "kind", 0), 1)
    expect_eq(c._rmessage_integer(r, "flag", 0), 0)
    expect_eq(c._rmessage_real(r, "d", 0), 0)
    expect_eq(c._rmessage_uint52(r, "u", 0), 0)
    expect_eq(c._rmessage_size(r, "kids"), 1)
    expect_eq(c._rmessage_integer(c._rmessage_message(r, "kids", 0), "id", 0), 2)
    -- An absent sub-message gives the type's default reader.
    local d = c._rmessage_message(r, "kids", 5)
    expect_true(d ~= NULL)
    expect_eq(c._rmessage_string(d, "name", 0), "none")
    expect_eq(c._rmessage_message(d, "kids", 0), c._rmessage_message(c._rmessage_new(P, "chk.Item", ""), "kids", 0))
    -- Unknown names read as zeros; a sub-message of one is a null handle.
    expect_eq(c._rmessage_integer(r, "zz", 0), 0)
    expect_eq(c._rmessage_string(r, "zz", 0), "")
    expect_eq(c._rmessage_real(r, "zz", 0), 0)
    expect_eq(c._rmessage_size(r, "zz"), 0)
    expect_eq(hex(c._rmessage_int64(r, "zz", 0)), "00 00 00 00 00 00 00 00")
    expect_eq(c._rmessage_message(r, "zz", 0), NULL)
    expect_eq(c._last_error(P), "Invalid key for sub-message")
    expect_eq(c._rmessage_message(r, "id", 0), NULL)

    local i = c._rmessage_new(P, "chk.ext.Holder.Inner",
        unhex("08 FF FF FF FF 0F 11 01 02 00 00 00 00 00 80 1D FE FF FF FF 22 04 00 00 80 3F 38 80 80 80 80 80 80 80 10 40 03"))
    expect_eq(c._rmessage_string(i, "mode", 0), "OFF")
    expect_eq(c._rmessage_integer(i, "mode", 0), -1)
    expect_eq(hex(c._rmessage_int64(i, "big", 0)), "01 02 00 00 00 00 00 80")
    expect_eq(c._rmessage_integer(i, "sf", 0), -2)
    expect_eq(c._rmessage_real(i, "pf", 0), 1)
    expect_eq(c._rmessage_real(i, "fl", 0), 1.5)
    expect_eq(c._rmessage_uint52(i, "u64", 0), 2 ^ 53)
    expect_eq(c._rmessage_integer(i, "s32", 0), -2)
    expect_eq(c._rmessage_string(c._rmessage_new(P, "chk.ext.Holder.Inner", ""), "mode", 0), "ON")
    expect_error_with("number expected", function() c._rmessage_integer(r, "id") end)
    expect_error_with("string expected", function() c._rmessage_integer(r, nil, 0) end)
end)

case("ReaderCreationFailsOnlyOnBrokenData", function()
    local P = env("chk.pb")
    expect_eq(select("#", c._rmessage_new(P, "nope", "")), 0)
    expect_eq(c._last_error(P), "Proto not found")
    expect_eq(c._last_error(P), "")
    for _, bad in ipairs({"\255\255", "\8\128", "\18\5ab", "\11", unhex("80 80 80 80 10 00")}) do
        expect_eq(select("#", c._rmessage_new(P, "chk.Item", bad)), 0, hex(bad))
        expect_eq(c._last_error(P), "rmessage decode context error", hex(bad))
    end
    -- A field of the wrong kind is skipped with a word, the rest is read.
    local rows = {
        {"11 00 00 00 00 00 00 00 00 08 05", "rmessage decode data error"},
        {"65 00 00 00 00 08 05", "rmessage decode repeated data error"},
        {"22 01 80 08 05", "Unpack packed field error"},
        {"2A 01 80 08 05", "rmessage decode data error"},
        {"25 00 00 00 00 08 05", "rmessage decode packed data error"},
    }
    for _, row in ipairs(rows) do
        local r = c._rmessage_new(P, "chk.Item", unhex(row[1]))
        expect_eq(c._rmessage_integer(r, "id", 0), 5, row[1])
        expect_eq(c._last_error(P), row[2], row[1])
    end
    -- Nesting past the bound skips the too deep sub-message.
    local deep = ""
    for _ = 1, 150 do deep = "\42" .. string.char(#deep < 128 and #deep or 0x80 + #deep % 128) ..
        (#deep < 128 and "" or string.char(math.floor(#deep / 128))) .. deep end
    local r = c._rmessage_new(P, "chk.Item", deep)
    expect_true(r ~= nil)
    expect_eq(c._last_error(P), "rmessage decode data error")
    expect_error_with("userdata 3 is nil", function() c._rmessage_new(P, "chk.Item", 5) end)
    expect_error_with("userdata 3 is nil", function() c._rmessage_new(P, "chk.Item", nil) end)
    expect_error_with("userdata 3 is nil", function() c._rmessage_new(P, "chk.Item", NULL, 0) end)
    expect_error_with("not a buffer", function() c._rmessage_new(P, "chk.Item", FIVE, 0) end)
    expect_error_with("number expected", function() c._rmessage_new(P, "chk.Item", c._env_new()) end)
end)

case("WritersEncodeByDeclaredTypeAndOmitDefaults", function()
    local P = env("all.pb")
    local function bytes(typename, fill)
        local w = c._wmessage_new(P, typename)
        fill(w)
        local s = c._wmessage_buffer_string(w)
        c._wmessage_delete(w)
        return hex(s)
    end
    expect_eq(bytes("chk.Item", function(w)
        c._wmessage_integer(w, "id", 1)
        c._wmessage_integer(w, "vals", 1)
        local k = c._wmessage_message(w, "kids")
        c._wmessage_integer(k, "id", 2)
        c._wmessage_integer(w, "vals", 300)
        c._wmessage_string(w, "name", "x")
    end), "08 01 12 01 78 22 03 01 AC 02 2A 02 08 02")
    local rows = {
        {"kind", c._wmessage_integer, 1, ""},  -- the default, by number
        {"kind", c._wmessage_string, "B", ""},  -- and by name
        {"kind", c._wmessage_string, "A", "18 00"},
        {"id", c._wmessage_real, 1.5, ""},  -- the wrong writer writes nothing
        {"d", c._wmessage_integer, 1, ""},
        {"d", c._wmessage_real, 0, ""},
        {"d", c._wmessage_real, -0.5, "41 00 00 00 00 00 00 E0 BF"},
        {"s", c._wmessage_int52, -1, "30 01"},
        {"s", c._wmessage_integer, -1, "30 01"},
        {"big", c._wmessage_int52, 2 ^ 63, "50 80 80 80 80 80 80 80 80 80 01"},
        {"big", c._wmessage_int52, 0 / 0, ""},
        {"u", c._wmessage_uint52, 2 ^ 32 + 1, "58 01"},
        {"u", c._wmessage_integer, -1, "58 FF FF FF FF 0F"},
        {"f", c._wmessage_int64, "\7\0\0\0\0\0\0\0", "3D 07 00 00 00"},
        {"id", c._wmessage_integer, 1 / 0, "08 00"},
        {"zz", c._wmessage_integer, 1, ""},
        {"zz", c._wmessage_real, 1, ""},
        {"tags", c._wmessage_string, 5, "62 01 35"},  -- a number as its text
        {"name", c._wmessage_string, "none", ""},
    }
    for i, row in ipairs(rows) do
        expect_eq(bytes("chk.Item", function(w) row[2](w, row[1], row[3]) end), row[4], i)
    end
    expect_eq(bytes("chk.ext.Holder.Inner", function(w)
        c._wmessage_real(w, "pf", 1)
        c._wmessage_real(w, "pf", 2)
        c._wmessage_int32(w, "sf", c._rmessage_int32(c._rmessage_new(P, "chk.ext.Holder.Inner", unhex("1D FF FF FF FF")), "sf", 0))
        c._wmessage_int64(w, "big", c._rmessage_int32(c._rmessage_new(P, "chk.Item", unhex("3D 09 00 00 00")), "f", 0))
        c._wmessage_uint52(w, "u64", 2 ^ 53)
        c._wmessage_string(w, "raw", "")
    end), "1D FF FF FF FF 11 09 00 00 00 00 00 00 00 38 80 80 80 80 80 80 80 10 22 08 00 00 80 3F 00 00 00 40")

    local w = c._wmessage_new(P, "chk.Item")
    c._wmessage_integer(w, "zz", 1)
    expect_eq(c._last_error(P), "wmessage_interger query key error")
    c._wmessage_real(w, "zz", 1)
    expect_eq(c._last_error(P), "wmessage_real query key error")
    expect_error_with("Write string error : q", function() c._wmessage_string(w, "zz", "q") end)
    expect_eq(c._last_error(P), "wmessage_string query key error")
    expect_error_with("Write string error : Z", function() c._wmessage_string(w, "kind", "Z") end)
    expect_eq(c._last_error(P), "wmessage_string invalid enum")
    expect_eq(c._wmessage_message(w, "zz"), NULL)
    expect_eq(c._last_error(P), "wmessage_message query key error")
    expect_error_with("userdata 1 is nil", function() c._wmessage_integer(c._wmessage_message(w, "id"), "id", 1) end)
    expect_error_with("Need a lightuserdata for int32", function() c._wmessage_int32(w, "f", 5) end)
    expect_error_with("Need an 8 length string for int64", function() c._wmessage_int64(w, "f", "abc") end)
    expect_error_with("Need an int64 type", function() c._wmessage_int64(w, "f", {}) end)
    expect_error_with("negative number : -1.5 passed to unsigned field", function() c._wmessage_uint52(w, "u", -1.5) end)
    expect_error_with("number expected", function() c._wmessage_integer(w, "id", "x") end)
    expect_error_with("string expected", function() c._wmessage_string(w, "name", nil) end)
    expect_eq(c._wmessage_new(P, "nope"), nil)

    -- A buffer taken twice is the same bytes; its pointer lives with the writer.
    c._wmessage_integer(w, "vals", 1)
    c._wmessage_message(w, "kids")
    local s1 = c._wmessage_buffer_string(w)
    local p, n = c._wmessage_buffer(w)
    local p2, n2 = c._wmessage_buffer(w)
    expect_eq(hex(s1), "22 01 01 2A 00")
    expect_eq(n, 5)
    expect_eq(n2, 5)
    local t = {}
    expect_eq(c._decode(P, function() return "sub" end, t, "chk.Item", p2, n2), true)
    expect_eq(t.vals[1], 1)
    expect_error_with("not a buffer", function() c._decode(P, print, {}, "chk.Item", p2, n2 + 1) end)
    c._wmessage_delete(w)
    expect_error_with("not a buffer", function() c._decode(P, print, {}, "chk.Item", p2, n2) end)

    -- Nesting past the bound raises rather than growing without end.
    local top = c._wmessage_new(P, "chk.Item")
    local at = top
    expect_error_with("nested deeper than", function()
        for _ = 1, 200 do at = c._wmessage_message(at, "kids") end
    end)
    expect_eq(#c._wmessage_buffer_string(top) > 100, true)
    c._wmessage_delete(top)
end)

case("DecodeStoresFieldsThroughTheCallback", function()
    local P = env("chk.pb")
    local calls = {}
    local t = {vals = "old", tags = {"kept?"}}
    local ok = c._decode(P, function(name, bytes)
        calls[#calls + 1] = name .. ":" .. hex(bytes)
        return #calls
    end, t, "chk.Item", unhex("08 01 22 02 01 02 2A 02 08 02 18 02 20 03 2A 00 18 07 3D 00 00 00 00 62 00 12 01 61"))
    expect_eq(ok, true)
    expect_eq(t.id, 1)
    expect_eq(table.concat(t.vals, ","), "1,2,3")
    expect_eq(table.concat(t.kids, ","), "1,2")
    expect_eq(table.concat(calls, " "), "chk.Item:08 02 chk.Item:")
    expect_eq(t.kind, "C", "an undefined enum number stores nothing")
    expect_eq(t.f, NULL)
    expect_eq(#t.tags, 1)
    expect_eq(t.tags[1], "")
    expect_eq(t.name, "a")
    expect_eq(t.d, nil, "defaults are not stored")
    -- A raising callback raises out of _decode.
    expect_error_with("from the callback", function()
        c._decode(P, function() error("from the callback") end, {}, "chk.Item", "\42\0")
    end)
    local partial = {}
    expect_eq(c._decode(P, print, partial, "chk.Item", "\8\5\8\128"), false)
    expect_eq(partial.id, 5)
    expect_eq(c._last_error(P), "decode context error")
    expect_eq(c._decode(P, print, {}, "nope", ""), false)
    expect_eq(c._last_error(P), "Proto not found")
    expect_eq(c._decode(P, print, {}, "chk.Item", "\17\0\0\0\0\0\0\0\0"), false)
    expect_eq(c._decode(P, print, {}, "chk.Item", ""), true)
    expect_error_with("bad argument #2", function() c._decode(P, "f", {}, "chk.Item", "") end)
    expect_error_with("bad argument #3", function() c._decode(P, print, "t", "chk.Item", "") end)
    expect_error_with("bad argument #4", function() c._decode(P, print, {}, nil, "") end)
    expect_error_with("userdata 5 is nil", function() c._decode(P, print, {}, "chk.Item", 5) end)
    expect_error_with("userdata 5 is nil", function() c._decode(P, print, {}, "chk.Item", NULL, 1) end)
    expect_error_with("not a buffer", function() c._decode(P, print, {}, "chk.Item", FIVE, 1) end)
    expect_error_with("bad length", function() c._decode(P, print, {}, "chk.Item", FIVE, -1) end)
    expect_error_with("number expected", function() c._decode(P, print, {}, "chk.Item", FIVE) end)
end)

case("RegistrationPassesAndFailures", function()
    local chk, ext = read("chk.pb"), read("ext.pb")
    local P = c._env_new()
    expect_error_with("register fail", function() c._env_register(P, ext) end)
    expect_eq(c._last_error(P), "register dependency error")
    c._env_register(P, chk)
    c._env_register(P, ext)
    expect_eq(c._env_type(P, "chk.ext.Holder"), true)
    -- One set with the dependent file first takes two passes.
    local Q = c._env_new()
    c._env_register(Q, ext .. chk)
    expect_eq(c._env_type(Q, "chk.Item", "chk.ext.notes"), 133)
    local rows = {
        {"", "register empty"},
        {"\18\0", "register empty"},
        {"\10\2\8\128", "register open fail"},
        {"\10\5\34\3\10\1", "register open google.protobuf.FileDescriptorSet fail"},
        {"\9" .. ("\0"):rep(8), "register open google.protobuf.FileDescriptorSet fail"},
        {"\10\4\26\2xx", "register dependency error"},  -- depends on a file nobody gives
    }
    for _, row in ipairs(rows) do
        local R = c._env_new()
        expect_error_with("register fail", function() c._env_register(R, row[1]) end, hex(row[1]))
        expect_eq(c._last_error(R), row[2], hex(row[1]))
        expect_eq(c._env_type(R, "google.protobuf.FileDescriptorSet"), true)
    end
    expect_error_with("bad argument #2", function() c._env_register(P, {}) end)
    -- A file with odd but readable entries registers what it can.
    local odd = c._env_new()
    c._env_register(odd, unhex("0A 1A 0A 01 78 22 15 0A 01 4D 12 07 0A 01 61 18 00 28 05 12 07 0A 01 62 18 01 28 0B"))
    expect_eq(c._env_type(odd, "M"), true)
    expect_eq(c._env_type(odd, "M", "a"), 0, "number 0 is no field")
    expect_eq(c._env_type(odd, "M", "b"), 6)
    expect_eq(select(2, c._env_type(odd, "M", "b")), "")
    expect_eq(c._rmessage_message(c._rmessage_new(odd, "M", "\10\0"), "b", 0), NULL)
    expect_eq(c._env_type(odd, "M", 5), 0)
    expect_error_with("bad argument #2", function() c._env_type(odd, nil) end)
    expect_error_with("bad argument #3", function() c._env_type(odd, "M", {}) end)
    expect_error_with("bad argument #3", function() c._env_enum_id(odd, "M", nil) end)
end)

case("PatternsAtTheCLevel", function()
    local P = env("all.pb")
    local rows = {
        {"nope", "@id %d", "Pattern new can't find proto"},
        {"chk.Item", "@zz %d", "Pattern @new query none exist field"},
        {"chk.Item", "@id %q", "Pattern @new use an invalid ctype"},
        {"chk.Item", "@id", "Pattern @new use an invalid ctype"},
        {"chk.Item", "id %d", "Pattern @new use an invalid ctype"},
        {"chk.Item", "@id %s", "Pattern @new ctype check error"},
        {"chk.Item", "@vals %d", "Pattern @new ctype check error"},
        {"chk.Item", "@id %a", "Pattern @new ctype check error"},
        {"chk.Item", "@d %d", "Pattern @new ctype check error"},
        {"chk.Item", "@name %F", "Pattern @new ctype check error"},
    }
    for _, row in ipairs(rows) do
        expect_error_with("create patten " .. row[1] .. " (" .. row[2] .. ") failed",
            function() c._pattern_new(P, row[1], row[2]) end)
        expect_eq(c._last_error(P), row[3], row[2])
    end
    local p = c._pattern_new(P, "chk.Item", "@id %d  name %s vals %a")
    expect_eq(hex(c._pattern_pack(p, "isI", 0, 3, "x", {1, 2})), "08 03 12 01 78 22 02 01 02")
    expect_error_with("unknown format q", function() c._pattern_pack(p, "qsI", 0, 3, "x", {}) end)
    expect_error_with("4 formats for a pattern of 3 fields", function() c._pattern_pack(p, "isIi", 0, 3, "x", {}, 1) end)
    expect_error_with("number expected", function() c._pattern_pack(p, "isI", 0, 3, "x", {1, "y"}) end)
    expect_error_with("string expected", function() c._pattern_pack(p, "isI", 0, 3, nil, {}) end)
    expect_error_with("need table for array type", function() c._pattern_pack(p, "isI", 0, 3, "x", "y") end)
    local a, b, v = c._pattern_unpack(p, "isI", 0, unhex("08 03 20 05 22 01 06"))
    expect_eq(a, 3)
    expect_eq(b, "none")
    expect_eq(table.concat(v, ","), "5,6")
    expect_eq(select("#", c._pattern_unpack(p, "isI", 0, "\18\1")), 0)
    expect_eq(c._last_error(P), "Pattern unpack open context error")
    expect_eq(select("#", c._pattern_unpack(p, "isI", 0, "\9\0\0\0\0\0\0\0\0")), 3, "a number of another wire type is skipped")
    expect_eq(select("#", c._pattern_unpack(p, "isI", 0, "\21\0\0\0\0")), 0)
    expect_eq(c._last_error(P), "Pattern unpack field error")
    expect_error_with("Need a userdata", function() c._pattern_unpack(p, "isI", 0, 5) end)
    expect_error_with("unknown format", function() c._pattern_unpack(p, "i\0I", 0, "") end)

    -- Every letter, through a pattern over the inner message.
    local q = c._pattern_new(P, "chk.ext.Holder.Inner", "@mode %d big %D sf %d pf %a fl %F raw %s u64 %D s32 %d")
    local sf = c._rmessage_int32(c._rmessage_new(P, "chk.ext.Holder.Inner", unhex("1D FE FF FF FF")), "sf", 0)
    local packed = c._pattern_pack(q, "ixpRrsui", 0, -1, "\1\0\0\0\0\0\0\0", sf, {1, 2}, 1.5, "\0", 2 ^ 53, -2)
    expect_eq(hex(packed), "08 FF FF FF FF 0F 11 01 00 00 00 00 00 00 00 1D FE FF FF FF " ..
        "22 08 00 00 80 3F 00 00 00 40 32 01 00 38 80 80 80 80 80 80 80 10 40 03")
    local m, big, s, pf, fl, raw, u64, s32 = c._pattern_unpack(q, "ixpRrsui", 0, packed)
    expect_eq(m, -1)
    expect_eq(big, "\1\0\0\0\0\0\0\0")
    expect_eq(s, sf)
    expect_eq(table.concat(pf, ","), "1,2")
    expect_eq(fl, 1.5)
    expect_eq(raw, "\0")
    expect_eq(u64, 2 ^ 53)
    expect_eq(s32, -2)
    m, big, s, pf, fl = c._pattern_unpack(q, "ixpRr", 0, "")
    expect_eq(m, 1)
    expect_eq(big, ("\0"):rep(8))
    expect_eq(s, NULL)
    expect_eq(#pf, 0)
    expect_eq(fl, 1.5)
    expect_error_with("Need an 8 length string for int64", function() c._pattern_pack(q, "ix", 0, 1, "short") end)

    -- Slices live as long as their tables; a dropped one is refused.
    local h = c._pattern_new(P, "chk.Item", "@kids %a")
    local kids = c._pattern_unpack(h, "M", 0, unhex("2A 02 08 09"))
    local ptr, len = kids[1][1], kids[1][2]
    expect_eq(hex(c._pattern_pack(h, "M", 0, {{ptr, len}})), "2A 02 08 09")
    expect_error_with("slice protobuf.c holds", function() c._pattern_pack(h, "M", 0, {{ptr, len + 1}}) end)
    kids = nil
    for _ = 1, 3 do collectgarbage() end
    expect_error_with("slice protobuf.c holds", function() c._pattern_pack(h, "M", 0, {{ptr, len}}) end)
    expect_error_with("not a buffer", function() c._pattern_unpack(h, "M", 0, ptr, len) end)
    c._pattern_delete(h)
    expect_error_with("not a live pattern", function() c._pattern_unpack(h, "M", 0, "") end)
end)
