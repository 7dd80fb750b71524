// The readers of the scripts' modules: protobuf descriptor sets and
// messages ("protobuf.c", both its table functions and pbc's C functions),
// lpack's string.unpack, and lsqlite3 driven by SQL text.
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "FuzzTarget.h"
#include "lpack/lpack.h"
#include "lsqlite3/lsqlite3.h"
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

// Input: one byte of format length, the format, then the data. The data is
// read from the start, then from a position its first byte gives (as a
// signed number, so before the start and past the end too); what the first
// read gave is packed again with the same format.
CAIRN_FUZZ_TARGET(lpack) {
    if (size < 1) return;
    const size_t formatSize = std::min<size_t>(data[0], size - 1);
    const char* format = reinterpret_cast<const char*>(data + 1);
    const char* bytes = format + formatSize;
    const size_t byteCount = size - 1 - formatSize;
    ScriptLibState s;
    lua_State* L = s.L;
    luaopen_pack(L);
    lua_getglobal(L, "string");
    const int str = lua_gettop(L);
    lua_getfield(L, str, "unpack");
    lua_pushlstring(L, bytes, byteCount);
    lua_pushlstring(L, format, formatSize);
    if (lua_pcall(L, 2, LUA_MULTRET, 0) == 0) {
        // The next position passes the end by two at most (a 'z' without
        // its terminator).
        const double next = lua_tonumber(L, str + 1);
        if (!(next >= 1 && next <= static_cast<double>(byteCount) + 2)) std::abort();
        const int values = lua_gettop(L) - str - 1;
        lua_getfield(L, str, "pack");
        lua_pushlstring(L, format, formatSize);
        for (int i = 0; i < values; ++i) lua_pushvalue(L, str + 2 + i);
        lua_pcall(L, values + 1, 1, 0);
    }
    lua_settop(L, str);
    const double init = byteCount ? static_cast<double>(static_cast<int8_t>(bytes[0])) : 0.5;
    lua_getfield(L, str, "unpack");
    lua_pushlstring(L, bytes, byteCount);
    lua_pushlstring(L, format, formatSize);
    lua_pushnumber(L, init);
    if (lua_pcall(L, 3, LUA_MULTRET, 0) != 0) return;
    const double next = lua_tonumber(L, str + 1);
    const double start = std::trunc(init);
    if (start >= 1 && start <= static_cast<double>(byteCount) + 1) {
        if (!(next >= start && next <= static_cast<double>(byteCount) + 2)) std::abort();
    } else if (next != start || lua_gettop(L) != str + 1) {
        std::abort();  // nothing fits: the position itself, no values
    }
}

namespace {

// Drives lsqlite3 with the fuzzed SQL: every callback kind installed (each
// may close the database, as the mode byte picks), the text run through
// exec, prepare/step and the row iterators, then backed up.
const char kSqliteDriver[] = R"lua(
local sql, mode, limit = ...
local db = sqlite3.open_memory()
limit(db:get_ptr())
local closeAt = mode % 16
local function maybe(kind)
    if kind == closeAt and db:isopen() then db:close() end
end
local ops = 0
db:progress_handler(50, function()
    ops = ops + 1
    maybe(10)
    return ops > 400
end)
db:update_hook(function(_, op, name, tablename, rowid) maybe(1) end)
db:commit_hook(function() maybe(2) return mode >= 128 end)
db:rollback_hook(function() maybe(3) end)
db:trace(function(_, text) maybe(4) end)
db:create_function("f", -1, function(c, ...) maybe(5) c:result((...)) end)
db:create_function("e", 1, function(c, x) error(x) end)
db:create_function("i", 1, function(c, x) c:result_int(tonumber(x) or 0) end)
db:create_aggregate("g", -1, function(c, x)
    c:set_aggregate_data(x)
    maybe(6)
end, function(c)
    c:result(c:get_aggregate_data())
    maybe(7)
end)
db:create_collation("c", function(a, b)
    maybe(8)
    return #a - #b
end)
-- A second object of the connection whose function collects it.
if mode % 32 >= 16 then
    local twin = sqlite3.open_ptr(db:get_ptr())
    twin:create_function("h", -1, function(c, ...)
        collectgarbage()
        c:result((...))
    end)
end
db:exec("CREATE TABLE t (a, b INTEGER, c TEXT); INSERT INTO t VALUES (1, 2, 'x'), (NULL, 3.5, x'00ff')")
if db:isopen() then db:exec(sql, function(_, n, values, names) maybe(9) return 0 end) end
local rest = sql
while db:isopen() and #rest > 0 do
    local s, tail = db:prepare(rest)
    if not s then break end
    if s:isopen() then
        for p = 1, s:bind_parameter_count() do s:bind(p, p % 2 == 0 and p or tostring(p)) end
        local rows = 0
        while rows < 50 and s:isopen() and s:step() == sqlite3.ROW and s:isopen() do
            s:get_values()
            s:get_named_values()
            s:get_uvalues()
            s:get_names()
            s:get_types()
            rows = rows + 1
        end
        if s:isopen() then s:finalize() end
    end
    if tail == rest then break end
    rest = tail
end
if db:isopen() then
    local n = 0
    for row in db:nrows(sql) do
        n = n + 1
        if n > 50 then break end
    end
end
if db:isopen() then
    pcall(function()
        for row in db:rows(sql, {a = "x", b = 2, [1] = 1.5, [3] = true}) do end
    end)
    db:close_vm(true)
end
if db:isopen() then
    local copy = sqlite3.open_memory()
    local b = sqlite3.backup_init(copy, "main", db, "main")
    if b then
        b:step(-1)
        b:finish()
    end
    copy:close()
end
db:close()
)lua";

// Keeps one fuzzed statement from taking the run's memory or time, and the
// database in memory.
int limitConnection(lua_State* L) {
    auto* db = static_cast<sqlite3*>(lua_touserdata(L, 1));
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 1 << 16);
    sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, 1 << 16);
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    return 0;
}

}  // namespace

// Input: a mode byte (bits 0-3: which callback closes the database; bit 4:
// a second object of the connection; bit 7: the commit hook refuses), then
// SQL text.
CAIRN_FUZZ_TARGET(lsqlite3) {
    if (size < 1) return;
    std::string sql(reinterpret_cast<const char*>(data + 1), size - 1);
    // Statements that write files or change the process: not the binding's
    // to vouch for.
    std::string lower = sql;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* word : {"attach", "vacuum", "pragma", "load_extension"})
        if (lower.find(word) != std::string::npos) return;
    ScriptLibState s;
    lua_State* L = s.L;
    luaopen_lsqlite3(L);
    lua_settop(L, 0);
    if (luaL_loadbuffer(L, kSqliteDriver, sizeof kSqliteDriver - 1, "=lsqlite3_driver") != 0) std::abort();
    lua_pushlstring(L, sql.data(), sql.size());
    lua_pushinteger(L, data[0]);
    lua_pushcfunction(L, limitConnection);
    // Errors (SQL the iterators refuse, bindings SQLite rejects) are
    // answers; only a crash is a fault.
    lua_pcall(L, 3, 0, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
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
local formats_by_kind = {"%d", "%F", "%d", "%d", "%s", "%s", "%D", "%d", "%s", "%D", "%D"}
for _, name in ipairs(types) do
    local t = {}
    assert(type(c._decode(P, sub, t, name, msg)) == "boolean")
    local r = c._rmessage_new(P, name, msg)
    if r then
        walk(r, name, 0)
        c._rmessage_delete(r)
    end
    -- A pattern of every field, unpacked and packed again.
    local layout, letters = {}, {}
    for _, f in ipairs(fields[name] or {}) do
        local code = c._env_type(P, name, f)
        local k = code % 128
        if single[k] then
            layout[#layout + 1] = f .. " " .. (code > 128 and "%a" or formats_by_kind[k])
            letters[#letters + 1] = code > 128 and single[k]:upper() or single[k]
        end
    end
    local ok, p = pcall(c._pattern_new, P, name, "@" .. table.concat(layout, " "))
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
