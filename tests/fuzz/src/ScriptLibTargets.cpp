// The binary readers of the scripts' modules: protobuf descriptor sets and
// messages ("protobuf.c", both its table functions and pbc's C functions),
// and lpack's string.unpack.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "FuzzTarget.h"
#include "lpack/lpack.h"
#include "protobuf/Protobuf.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"
}

namespace {

// A fresh state per input, so that nothing one input registers leaks into
// the next.
struct ScriptLibState {
    lua_State* L = luaL_newstate();
    ScriptLibState() { luaL_openlibs(L); }
    ~ScriptLibState() { lua_close(L); }
};

const char* const kScriptLibMessageTypes[] = {"fixture.Player", "fixture.Scalars", "fixture.Item",
                                              "fixture.v3.Inventory", "fixture.v3.Inventory.Slot"};

// Arguments: the module, the descriptor set, a type name, the message.
const char kPbcDecoders[] = R"(
local c, desc, name, msg = ...
local P = c._env_new()
local gc = c._gc(P)
c._env_register(P, desc)
local budget = 500
local function sub(tn, bytes)
    budget = budget - 1
    if budget < 0 then return bytes end
    local t = {}
    c._decode(P, sub, t, tn, bytes)
    return t
end
assert(type(c._decode(P, sub, {}, name, msg)) == "boolean")
local r = c._rmessage_new(P, name, msg)
if r then
    c._add_rmessage(gc, r)
    for _, f in ipairs({"name", "level", "items", "friend", "id", "d", "f", "s", "by", "u64", "owner", "slots"}) do
        local code = c._env_type(P, name, f)
        for i = 0, c._rmessage_size(r, f) do
            c._rmessage_integer(r, f, i)
            c._rmessage_real(r, f, i)
            c._rmessage_string(r, f, i)
            c._rmessage_int64(r, f, i)
            c._rmessage_int32(r, f, i)
            c._rmessage_uint52(r, f, i)
            if code % 128 == 6 then c._rmessage_size(c._rmessage_message(r, f, i), "name") end
        end
    end
end
local p = c._pattern_new(P, name, "@name %s")
c._add_pattern(gc, p)
c._pattern_pack(p, "s", 0, c._pattern_unpack(p, "s", 0, msg))
)";

}  // namespace

// Input: a 2-byte little-endian length, that many bytes of descriptor set,
// one byte choosing the message type, then the message.
CAIRN_FUZZ_TARGET(protobuf) {
    if (size < 3) return;
    const size_t descriptorSize = std::min<size_t>(data[0] | (size_t(data[1]) << 8), size - 2);
    const uint8_t* descriptor = data + 2;
    const uint8_t* rest = descriptor + descriptorSize;
    const size_t restSize = size - 2 - descriptorSize;

    cairn::pb::Registry registry;
    std::string error;
    const bool registered = registry.addFileDescriptorSet(descriptor, descriptorSize, error);
    if (!registered && error.empty()) std::abort();  // a failure always says why
    if (restSize < 1) return;

    ScriptLibState s;
    lua_State* L = s.L;
    luaopen_protobuf_c(L);
    const int module = lua_gettop(L);
    const char* type = kScriptLibMessageTypes[rest[0] % 5];

    // pbc's readers of the same message: the callback decoder, a reader
    // and a pattern of the type's first fields.
    if (luaL_loadstring(L, kPbcDecoders) != 0) std::abort();
    lua_pushvalue(L, module);
    lua_pushlstring(L, reinterpret_cast<const char*>(descriptor), descriptorSize);
    lua_pushstring(L, type);
    lua_pushlstring(L, reinterpret_cast<const char*>(rest + 1), restSize - 1);
    lua_pcall(L, 4, 0, 0);
    lua_settop(L, module);
    if (!registered) return;
    lua_getfield(L, module, "register");
    lua_pushlstring(L, reinterpret_cast<const char*>(descriptor), descriptorSize);
    lua_call(L, 1, 1);
    if (!lua_toboolean(L, -1)) std::abort();  // the same bytes registered above
    lua_pop(L, 1);

    lua_getfield(L, module, "decode");
    lua_pushstring(L, type);
    lua_pushlstring(L, reinterpret_cast<const char*>(rest + 1), restSize - 1);
    lua_call(L, 2, 2);
    if (lua_isnil(L, -2)) {
        if (!lua_isstring(L, -1)) std::abort();
        return;
    }
    // What decoded encodes again, or is refused with a message.
    lua_getfield(L, module, "encode");
    lua_pushstring(L, type);
    lua_pushvalue(L, -4);
    lua_call(L, 2, 2);
    if (lua_isnil(L, -2) && !lua_isstring(L, -1)) std::abort();
}

// Input: one byte of format length, the format, then the data.
CAIRN_FUZZ_TARGET(lpack) {
    if (size < 1) return;
    const size_t formatSize = std::min<size_t>(data[0], size - 1);
    ScriptLibState s;
    lua_State* L = s.L;
    luaopen_pack(L);
    lua_getglobal(L, "string");
    lua_getfield(L, -1, "unpack");
    lua_pushlstring(L, reinterpret_cast<const char*>(data + 1 + formatSize), size - 1 - formatSize);
    lua_pushlstring(L, reinterpret_cast<const char*>(data + 1), formatSize);
    if (lua_pcall(L, 2, LUA_MULTRET, 0) != 0) return;
    // The next position never passes the end by more than one.
    const double next = lua_tonumber(L, 2);
    if (!(next >= 1 && next <= static_cast<double>(size - formatSize))) std::abort();
}

namespace {

// Arguments: the module, the descriptor set, the message. The types and
// fields come from the descriptor itself, read as a message.
const char kPbcModuleScript[] = R"(
local c, desc, msg = ...
local P = c._env_new()
local gc = c._gc(P)
pcall(c._env_register, P, desc)
local types, fields = {}, {}
local function collect(prefix, m, depth)
    if depth > 6 or #types > 12 then return end
    local name = prefix .. c._rmessage_string(m, "name", 0)
    types[#types + 1] = name
    local list = {}
    for i = 0, math.min(c._rmessage_size(m, "field"), 24) - 1 do
        list[#list + 1] = c._rmessage_string(c._rmessage_message(m, "field", i), "name", 0)
    end
    fields[name] = list
    for i = 0, math.min(c._rmessage_size(m, "nested_type"), 6) - 1 do
        collect(name .. ".", c._rmessage_message(m, "nested_type", i), depth + 1)
    end
end
local set = c._rmessage_new(P, "google.protobuf.FileDescriptorSet", desc)
if set then
    for i = 0, math.min(c._rmessage_size(set, "file"), 4) - 1 do
        local f = c._rmessage_message(set, "file", i)
        local package = c._rmessage_string(f, "package", 0)
        for j = 0, math.min(c._rmessage_size(f, "message_type"), 8) - 1 do
            collect(package ~= "" and package .. "." or "", c._rmessage_message(f, "message_type", j), 0)
        end
    end
    c._rmessage_delete(set)
end
types[#types + 1] = "google.protobuf.FileDescriptorSet"
fields["google.protobuf.FileDescriptorSet"] = {"file"}

local budget = 400
local function sub(tn, bytes)
    budget = budget - 1
    if budget < 0 then return bytes end
    local t = {}
    c._decode(P, sub, t, tn, bytes)
    return t
end
local getters = {
    [1] = c._rmessage_integer, [2] = c._rmessage_real, [3] = c._rmessage_integer, [4] = c._rmessage_string,
    [5] = c._rmessage_string, [7] = c._rmessage_int64, [8] = c._rmessage_int32, [9] = c._rmessage_string,
    [10] = c._rmessage_int52, [11] = c._rmessage_uint52,
}
local function walk(r, name, depth)
    budget = budget - 1
    if depth > 5 or budget < 0 or not fields[name] then return end
    for _, f in ipairs(fields[name]) do
        local code, subtype = c._env_type(P, name, f)
        for i = 0, math.min(c._rmessage_size(r, f), 8) do
            if code % 128 == 6 then
                local s = c._rmessage_message(r, f, i)
                if subtype and fields[subtype] then walk(s, subtype, depth + 1) end
            elseif getters[code % 128] then
                getters[code % 128](r, f, i)
            end
        end
    end
end
local single = {"i", "r", "b", "i", "s", "m", "x", "p", "s", "d", "u"}
local specs = {"%d", "%F", "%d", "%d", "%s", "%s", "%D", "%d", "%s", "%D", "%D"}
for _, name in ipairs(types) do
    local t = {}
    assert(type(c._decode(P, sub, t, name, msg)) == "boolean")
    local r = c._rmessage_new(P, name, msg)
    if r then
        walk(r, name, 0)
        c._rmessage_delete(r)
    end
    -- A pattern of every field, unpacked and packed again.
    local spec, letters = {}, {}
    for _, f in ipairs(fields[name] or {}) do
        local code = c._env_type(P, name, f)
        local k = code % 128
        if single[k] then
            spec[#spec + 1] = f .. " " .. (code > 128 and "%a" or specs[k])
            letters[#letters + 1] = code > 128 and single[k]:upper() or single[k]
        end
    end
    local ok, p = pcall(c._pattern_new, P, name, "@" .. table.concat(spec, " "))
    if ok then
        c._add_pattern(gc, p)
        local format = table.concat(letters)
        local values = {c._pattern_unpack(p, format, 0, msg)}
        if #values > 0 then pcall(c._pattern_pack, p, format, 0, unpack(values, 1, #letters)) end
    end
    -- What decoded is written again through a writer.
    local w = c._wmessage_new(P, name)
    if w then
        for k, v in pairs(t) do
            local code = c._env_type(P, name, k)
            if code == 1 or code == 3 then pcall(c._wmessage_integer, w, k, v == true and 1 or v == false and 0 or v)
            elseif code == 2 then pcall(c._wmessage_real, w, k, v)
            elseif code == 4 or code == 5 or code == 9 then pcall(c._wmessage_string, w, k, v)
            elseif code == 6 then c._wmessage_message(w, k)
            elseif code == 7 then pcall(c._wmessage_int64, w, k, v)
            elseif code == 8 then pcall(c._wmessage_int32, w, k, v)
            elseif code == 10 then pcall(c._wmessage_int52, w, k, v)
            elseif code == 11 then pcall(c._wmessage_uint52, w, k, v) end
        end
        local ptr, n = c._wmessage_buffer(w)
        c._decode(P, sub, {}, name, ptr, n)
        c._wmessage_delete(w)
    end
end
)";

}  // namespace

// Input: a 2-byte little-endian length, that many bytes of descriptor set,
// then the message, run through pbc's C functions by a script.
CAIRN_FUZZ_TARGET(pbc) {
    if (size < 2) return;
    const size_t descriptorSize = std::min<size_t>(data[0] | (size_t(data[1]) << 8), size - 2);
    ScriptLibState s;
    lua_State* L = s.L;
    luaopen_protobuf_c(L);
    if (luaL_loadstring(L, kPbcModuleScript) != 0) std::abort();
    lua_pushvalue(L, -2);
    lua_pushlstring(L, reinterpret_cast<const char*>(data + 2), descriptorSize);
    lua_pushlstring(L, reinterpret_cast<const char*>(data + 2 + descriptorSize), size - 2 - descriptorSize);
    // Lua errors are answers; only a crash or a sanitizer report is a find.
    lua_pcall(L, 3, 0, 0);
}
