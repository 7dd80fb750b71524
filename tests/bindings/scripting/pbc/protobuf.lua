-- A Lua layer over "protobuf.c" that reaches the C functions the way the Lua
-- layer games ship does: one environment and one cleanup object made at
-- load, per-type reader and writer tables built from _env_type's codes,
-- lazy sub-messages, default instances, cached patterns. The scenario files
-- beside it use it as a game's scripts would.
local c = require "protobuf.c"

local setmetatable, getmetatable, pairs, ipairs, assert, rawget, rawset =
    setmetatable, getmetatable, pairs, ipairs, assert, rawget, rawset
local concat = table.concat
local io = io

module "protobuf"

local P = c._env_new()
local GC = c._gc(P)

function lasterror() return c._last_error(P) end

-- ---- decoding

local default_meta        -- typename -> the metatable that supplies defaults
local lazy_meta = {}

local function expand(t)
    local typename, bytes = rawget(t, 1), rawget(t, 2)
    rawset(t, 1, nil)
    rawset(t, 2, nil)
    setmetatable(t, default_meta(typename))
    assert(c._decode(P, function(tn, b) return setmetatable({tn, b}, lazy_meta) end, t, typename, bytes))
end

local function lazy(typename, bytes) return setmetatable({typename, bytes}, lazy_meta) end

lazy_meta.__index = function(t, key)
    expand(t)
    return t[key]
end

-- The default instance of each type: a reader of an empty message.
local default_reader = {}
local function reader_of(typename)
    local r = default_reader[typename]
    if r == nil then
        r = c._rmessage_new(P, typename, "")
        c._add_rmessage(GC, r)
        default_reader[typename] = r
    end
    return r
end

local read_scalar = {
    [1] = function(r, k, i) return c._rmessage_integer(r, k, i) end,
    [2] = function(r, k, i) return c._rmessage_real(r, k, i) end,
    [3] = function(r, k, i) return c._rmessage_integer(r, k, i) ~= 0 end,
    [4] = function(r, k, i) return c._rmessage_string(r, k, i) end,
    [5] = function(r, k, i) return c._rmessage_string(r, k, i) end,
    [7] = function(r, k, i) return c._rmessage_int64(r, k, i) end,
    [8] = function(r, k, i) return c._rmessage_int32(r, k, i) end,
    [9] = function(r, k, i) return c._rmessage_string(r, k, i) end,
    [10] = function(r, k, i) return c._rmessage_int52(r, k, i) end,
    [11] = function(r, k, i) return c._rmessage_uint52(r, k, i) end,
}

local metas = {}
local sub_reader = {}
function default_meta(typename)
    local m = metas[typename]
    if m then return m end
    m = {}
    m.__index = function(t, key)
        local code, sub = c._env_type(P, typename, key)
        assert(code ~= 0, key)
        local r = sub_reader[typename] or reader_of(typename)
        if code == 6 then
            local s = c._rmessage_message(r, key, 0)
            sub_reader[sub] = sub_reader[sub] or s
            return setmetatable({}, default_meta(sub))
        end
        if code > 128 then
            local v = {}
            local read = read_scalar[code - 128]
            if read then
                for i = 1, c._rmessage_size(r, key) do v[i] = read(r, key, i - 1) end
            end
            rawset(t, key, v)
            return v
        end
        return read_scalar[code](r, key, 0)
    end
    metas[typename] = m
    return m
end

function decode(typename, buffer, length)
    local t = {}
    if c._decode(P, lazy, t, typename, buffer, length) then
        return setmetatable(t, default_meta(typename))
    end
    return false, c._last_error(P)
end

-- ---- encoding

local encode_message
local write_scalar = {
    [1] = c._wmessage_integer,
    [2] = c._wmessage_real,
    [3] = function(w, k, v) c._wmessage_integer(w, k, v and 1 or 0) end,
    [4] = c._wmessage_string,
    [5] = c._wmessage_string,
    [7] = c._wmessage_int64,
    [8] = c._wmessage_int32,
    [9] = c._wmessage_string,
    [10] = c._wmessage_int52,
    [11] = c._wmessage_uint52,
}

local writers = {}
local function writer_for(typename, key)
    local byKey = writers[typename]
    if not byKey then
        byKey = {}
        writers[typename] = byKey
    end
    local f = byKey[key]
    if f then return f end
    local code, sub = c._env_type(P, typename, key)
    assert(code ~= 0, key)
    local base = code > 128 and code - 128 or code
    local single = write_scalar[base]
    if base == 6 then
        single = function(w, k, v) encode_message(c._wmessage_message(w, k), sub, v) end
    end
    if code > 128 then
        f = function(w, k, v)
            for _, x in ipairs(v) do single(w, k, x) end
        end
    else
        f = single
    end
    byKey[key] = f
    return f
end

function encode_message(w, typename, t)
    for k, v in pairs(t) do writer_for(typename, k)(w, k, v) end
end

function encode(typename, t, func, ...)
    local w = assert(c._wmessage_new(P, typename), typename)
    encode_message(w, typename, t)
    if func then
        local p, n = c._wmessage_buffer(w)
        local ret = func(p, n, ...)
        c._wmessage_delete(w)
        return ret
    end
    local s = c._wmessage_buffer_string(w)
    c._wmessage_delete(w)
    return s
end

-- ---- registration and queries

function register(buffer) c._env_register(P, buffer) end

function register_file(filename)
    local f = assert(io.open(filename, "rb"))
    local buffer = f:read "*a"
    f:close()
    c._env_register(P, buffer)
end

function check(typename, field)
    if field == nil then return c._env_type(P, typename) end
    return c._env_type(P, typename, field) ~= 0
end

function enum_id(enum_type, enum_name) return c._env_enum_id(P, enum_type, enum_name) end

function extract(t)
    if getmetatable(t) == lazy_meta then expand(t) end
    local mt = getmetatable(t)
    local typename
    for name, m in pairs(metas) do
        if m == mt then typename = name end
    end
    if not typename then return end
    for k, v in pairs(t) do
        local code = c._env_type(P, typename, k)
        if code == 6 then
            extract(v)
        elseif code == 134 then
            for _, x in ipairs(v) do extract(x) end
        end
    end
end

function default(typename, t)
    setmetatable(t, default_meta(typename))
    for k, v in pairs(t) do
        local code, sub = c._env_type(P, typename, k)
        if code == 6 then
            default(sub, v)
        elseif code == 134 then
            for _, x in ipairs(v) do default(sub, x) end
        end
    end
    return t
end

-- ---- pattern mode

local pattern_single = {
    [1] = {"%d", "i"}, [2] = {"%F", "r"}, [3] = {"%d", "b"}, [4] = {"%d", "i"}, [5] = {"%s", "s"},
    [6] = {"%s", "m"}, [7] = {"%D", "x"}, [8] = {"%d", "p"}, [9] = {"%s", "s"}, [10] = {"%D", "d"},
    [11] = {"%D", "u"},
}
local pattern_array = {"I", "R", "B", "I", "S", "M", "X", "P", "S", "D", "U"}

local patterns = {}
local function pattern_of(pat)
    local cobj = patterns[pat]
    if cobj then return cobj end
    local typename, rest = pat:match("^(%S+)(.*)$")
    local layout, letters = {}, {}
    for name in rest:gmatch("%S+") do
        local code = c._env_type(P, typename, name)
        local entry = code > 128 and pattern_array[code - 128] and {"%a", pattern_array[code - 128]}
            or pattern_single[code]
        assert(entry, code)
        layout[#layout + 1] = name .. " " .. entry[1]
        letters[#letters + 1] = entry[2]
    end
    local p = c._pattern_new(P, typename, "@" .. concat(layout, " "))
    c._add_pattern(GC, p)
    local format = concat(letters)
    cobj = {p, format, c._pattern_size(format)}
    patterns[pat] = cobj
    return cobj
end

function pack(pat, ...)
    local cobj = pattern_of(pat)
    return c._pattern_pack(cobj[1], cobj[2], cobj[3], ...)
end

function unpack(pat, buffer, length)
    local cobj = pattern_of(pat)
    return c._pattern_unpack(cobj[1], cobj[2], cobj[3], buffer, length)
end

-- What the scenarios need to see from outside the layer.
function _env() return P end
function _typename_of_lazy(t) return getmetatable(t) == lazy_meta and rawget(t, 1) or nil end
