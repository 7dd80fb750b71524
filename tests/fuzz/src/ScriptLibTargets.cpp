// The readers of the scripts' modules: protobuf descriptor sets and
// messages ("protobuf.c"), lpack's string.unpack, and lsqlite3 driven by
// SQL text.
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
    if (!registered || restSize < 1) return;

    ScriptLibState s;
    lua_State* L = s.L;
    luaopen_protobuf_c(L);
    const int module = lua_gettop(L);
    lua_getfield(L, module, "register");
    lua_pushlstring(L, reinterpret_cast<const char*>(descriptor), descriptorSize);
    lua_call(L, 1, 1);
    if (!lua_toboolean(L, -1)) std::abort();  // the same bytes registered above
    lua_pop(L, 1);

    const char* type = kScriptLibMessageTypes[rest[0] % 5];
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
