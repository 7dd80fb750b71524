#include "lsqlite3/lsqlite3.h"

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <string>

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace lsqlite3_cpp {

const char kDbType[] = "sqlite3 db";
const char kStmtType[] = "sqlite3 stmt";

struct Db {
    sqlite3* db;
};
struct Stmt {
    sqlite3_stmt* stmt;
};

Db* checkDb(lua_State* L, int index) {
    auto* d = static_cast<Db*>(luaL_checkudata(L, index, kDbType));
    if (!d->db) luaL_argerror(L, index, "attempt to use a closed sqlite database");
    return d;
}

Stmt* checkStmt(lua_State* L, int index) {
    auto* s = static_cast<Stmt*>(luaL_checkudata(L, index, kStmtType));
    if (!s->stmt) luaL_argerror(L, index, "attempt to use a finalized statement");
    return s;
}

void pushColumn(lua_State* L, sqlite3_stmt* stmt, int i) {
    switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_INTEGER:
            lua_pushnumber(L, static_cast<double>(sqlite3_column_int64(stmt, i)));
            break;
        case SQLITE_FLOAT:
            lua_pushnumber(L, sqlite3_column_double(stmt, i));
            break;
        case SQLITE_TEXT:
            lua_pushlstring(L, reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                            static_cast<size_t>(sqlite3_column_bytes(stmt, i)));
            break;
        case SQLITE_BLOB: {
            const void* blob = sqlite3_column_blob(stmt, i);
            lua_pushlstring(L, blob ? static_cast<const char*>(blob) : "",
                            static_cast<size_t>(sqlite3_column_bytes(stmt, i)));
            break;
        }
        default:
            lua_pushnil(L);
            break;
    }
}

// Binds the Lua value at `index` to parameter `n`. Other types are an
// argument error, raised by the caller once nothing is held.
int bindValue(lua_State* L, sqlite3_stmt* stmt, int n, int index, bool& badType) {
    switch (lua_type(L, index)) {
        case LUA_TNONE:
        case LUA_TNIL:
            return sqlite3_bind_null(stmt, n);
        case LUA_TBOOLEAN:
            return sqlite3_bind_int(stmt, n, lua_toboolean(L, index));
        case LUA_TNUMBER: {
            const double v = lua_tonumber(L, index);
            if (std::floor(v) == v && std::fabs(v) <= 9007199254740992.0)
                return sqlite3_bind_int64(stmt, n, static_cast<sqlite3_int64>(v));
            return sqlite3_bind_double(stmt, n, v);
        }
        case LUA_TSTRING: {
            size_t len = 0;
            const char* s = lua_tolstring(L, index, &len);
            return sqlite3_bind_text64(stmt, n, s, len, SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        default:
            badType = true;
            return SQLITE_MISUSE;
    }
}

void pushDb(lua_State* L, sqlite3* db) {
    auto* d = static_cast<Db*>(lua_newuserdata(L, sizeof(Db)));
    d->db = db;
    luaL_getmetatable(L, kDbType);
    lua_setmetatable(L, -2);
}

int openResult(lua_State* L, sqlite3* db, int rc) {
    if (rc == SQLITE_OK) {
        pushDb(L, db);
        return 1;
    }
    lua_pushnil(L);
    lua_pushinteger(L, rc);
    lua_pushstring(L, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_close_v2(db);
    return 3;
}

int open(lua_State* L) {
    const char* path = luaL_checkstring(L, 1);
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    return openResult(L, db, rc);
}

int openMemory(lua_State* L) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    return openResult(L, db, rc);
}

// exec's row callback runs the Lua function protected: an error must not
// unwind through SQLite's frames. It stops the query instead.
struct ExecContext {
    lua_State* L;
    int fn;
    int udata;
};

int execRow(void* p, int ncols, char** values, char** names) {
    auto* ctx = static_cast<ExecContext*>(p);
    lua_State* L = ctx->L;
    if (!lua_checkstack(L, 8)) return 1;
    lua_pushvalue(L, ctx->fn);
    lua_pushvalue(L, ctx->udata);
    lua_pushinteger(L, ncols);
    lua_createtable(L, ncols, 0);
    lua_createtable(L, ncols, 0);
    for (int i = 0; i < ncols; ++i) {
        if (values[i]) {
            lua_pushstring(L, values[i]);
            lua_rawseti(L, -3, i + 1);
        }
        lua_pushstring(L, names[i] ? names[i] : "");
        lua_rawseti(L, -2, i + 1);
    }
    if (lua_pcall(L, 4, 1, 0) != 0) {
        lua_pop(L, 1);
        return 1;
    }
    const int stop = lua_isnumber(L, -1) ? (lua_tonumber(L, -1) != 0) : 0;
    lua_pop(L, 1);
    return stop;
}

int dbExec(lua_State* L) {
    Db* d = checkDb(L, 1);
    const char* sql = luaL_checkstring(L, 2);
    int rc;
    if (lua_isfunction(L, 3)) {
        lua_settop(L, 4);
        ExecContext ctx{L, 3, 4};
        rc = sqlite3_exec(d->db, sql, execRow, &ctx, nullptr);
    } else {
        rc = sqlite3_exec(d->db, sql, nullptr, nullptr, nullptr);
    }
    lua_pushinteger(L, rc);
    return 1;
}

// Prepares the first statement of `sql`; pushes it, or nil, code, message.
int prepareInto(lua_State* L, sqlite3* db, const char* sql, size_t len) {
    auto* s = static_cast<Stmt*>(lua_newuserdata(L, sizeof(Stmt)));
    s->stmt = nullptr;
    luaL_getmetatable(L, kStmtType);
    lua_setmetatable(L, -2);
    const int rc = sqlite3_prepare_v2(db, sql, static_cast<int>(len), &s->stmt, nullptr);
    if (rc != SQLITE_OK || !s->stmt) {
        if (s->stmt) sqlite3_finalize(s->stmt);
        s->stmt = nullptr;
        lua_pop(L, 1);
        lua_pushnil(L);
        lua_pushinteger(L, rc == SQLITE_OK ? SQLITE_MISUSE : rc);
        lua_pushstring(L, rc == SQLITE_OK ? "no statement in the text" : sqlite3_errmsg(db));
        return 3;
    }
    return 1;
}

int dbPrepare(lua_State* L) {
    Db* d = checkDb(L, 1);
    size_t len = 0;
    const char* sql = luaL_checklstring(L, 2, &len);
    if (len > 1000000000) return luaL_argerror(L, 2, "statement text too long");
    return prepareInto(L, d->db, sql, len);
}

enum RowKind { kNamed, kArray, kUnpacked };

// Iterator body: upvalue 1 the statement, 2 the row kind.
int rowIterator(lua_State* L) {
    auto* s = static_cast<Stmt*>(lua_touserdata(L, lua_upvalueindex(1)));
    const int kind = static_cast<int>(lua_tointeger(L, lua_upvalueindex(2)));
    if (!s || !s->stmt) return 0;
    const int rc = sqlite3_step(s->stmt);
    if (rc == SQLITE_DONE) {
        sqlite3_finalize(s->stmt);
        s->stmt = nullptr;
        return 0;
    }
    if (rc != SQLITE_ROW) {
        const std::string message = sqlite3_errmsg(sqlite3_db_handle(s->stmt));
        sqlite3_finalize(s->stmt);
        s->stmt = nullptr;
        return luaL_error(L, "sqlite step failed: %s", message.c_str());
    }
    const int n = sqlite3_column_count(s->stmt);
    if (kind == kUnpacked) {
        luaL_checkstack(L, n, "too many columns");
        for (int i = 0; i < n; ++i) pushColumn(L, s->stmt, i);
        return n;
    }
    lua_createtable(L, kind == kArray ? n : 0, kind == kNamed ? n : 0);
    for (int i = 0; i < n; ++i) {
        if (kind == kNamed) {
            const char* name = sqlite3_column_name(s->stmt, i);
            lua_pushstring(L, name ? name : "");
            pushColumn(L, s->stmt, i);
            lua_rawset(L, -3);
        } else {
            pushColumn(L, s->stmt, i);
            lua_rawseti(L, -2, i + 1);
        }
    }
    return 1;
}

int rowsOf(lua_State* L, RowKind kind) {
    Db* d = checkDb(L, 1);
    size_t len = 0;
    const char* sql = luaL_checklstring(L, 2, &len);
    if (len > 1000000000) return luaL_argerror(L, 2, "statement text too long");
    if (prepareInto(L, d->db, sql, len) != 1) return luaL_error(L, "%s", lua_tostring(L, -1));
    lua_pushinteger(L, kind);
    lua_pushcclosure(L, rowIterator, 2);
    return 1;
}
int dbNrows(lua_State* L) { return rowsOf(L, kNamed); }
int dbRows(lua_State* L) { return rowsOf(L, kArray); }
int dbUrows(lua_State* L) { return rowsOf(L, kUnpacked); }

int dbErrcode(lua_State* L) {
    lua_pushinteger(L, sqlite3_errcode(checkDb(L, 1)->db));
    return 1;
}
int dbErrmsg(lua_State* L) {
    lua_pushstring(L, sqlite3_errmsg(checkDb(L, 1)->db));
    return 1;
}
int dbLastInsertRowid(lua_State* L) {
    lua_pushnumber(L, static_cast<double>(sqlite3_last_insert_rowid(checkDb(L, 1)->db)));
    return 1;
}
int dbClose(lua_State* L) {
    auto* d = static_cast<Db*>(luaL_checkudata(L, 1, kDbType));
    int rc = SQLITE_OK;
    if (d->db) rc = sqlite3_close_v2(d->db);
    d->db = nullptr;
    lua_pushinteger(L, rc);
    return 1;
}
int dbGc(lua_State* L) {
    auto* d = static_cast<Db*>(luaL_checkudata(L, 1, kDbType));
    if (d->db) sqlite3_close_v2(d->db);
    d->db = nullptr;
    return 0;
}
int dbToString(lua_State* L) {
    auto* d = static_cast<Db*>(luaL_checkudata(L, 1, kDbType));
    lua_pushfstring(L, d->db ? "sqlite database (%p)" : "sqlite database (closed)", static_cast<void*>(d));
    return 1;
}

int stmtBindValues(lua_State* L) {
    Stmt* s = checkStmt(L, 1);
    const int given = lua_gettop(L) - 1;
    if (given != sqlite3_bind_parameter_count(s->stmt))
        return luaL_error(L, "bind_values: %d values for %d parameters", given, sqlite3_bind_parameter_count(s->stmt));
    for (int i = 1; i <= given; ++i) {
        bool bad = false;
        const int rc = bindValue(L, s->stmt, i, i + 1, bad);
        if (bad) return luaL_argerror(L, i + 1, "nil, boolean, number or string expected");
        if (rc != SQLITE_OK) {
            lua_pushinteger(L, rc);
            return 1;
        }
    }
    lua_pushinteger(L, SQLITE_OK);
    return 1;
}

int stmtBindNames(lua_State* L) {
    Stmt* s = checkStmt(L, 1);
    luaL_checktype(L, 2, LUA_TTABLE);
    const int n = sqlite3_bind_parameter_count(s->stmt);
    for (int i = 1; i <= n; ++i) {
        const char* name = sqlite3_bind_parameter_name(s->stmt, i);
        if (name && (name[0] == ':' || name[0] == '@' || name[0] == '$'))
            lua_getfield(L, 2, name + 1);
        else
            lua_rawgeti(L, 2, i);
        bool bad = false;
        const int rc = bindValue(L, s->stmt, i, -1, bad);
        lua_pop(L, 1);
        if (bad) return luaL_error(L, "bind_names: parameter %d is not nil, a boolean, a number or a string", i);
        if (rc != SQLITE_OK) {
            lua_pushinteger(L, rc);
            return 1;
        }
    }
    lua_pushinteger(L, SQLITE_OK);
    return 1;
}

int stmtStep(lua_State* L) {
    lua_pushinteger(L, sqlite3_step(checkStmt(L, 1)->stmt));
    return 1;
}
int stmtGetValues(lua_State* L) {
    Stmt* s = checkStmt(L, 1);
    const int n = sqlite3_data_count(s->stmt);
    lua_createtable(L, n, 0);
    for (int i = 0; i < n; ++i) {
        pushColumn(L, s->stmt, i);
        lua_rawseti(L, -2, i + 1);
    }
    return 1;
}
int stmtGetNamedValues(lua_State* L) {
    Stmt* s = checkStmt(L, 1);
    const int n = sqlite3_data_count(s->stmt);
    lua_createtable(L, 0, n);
    for (int i = 0; i < n; ++i) {
        const char* name = sqlite3_column_name(s->stmt, i);
        lua_pushstring(L, name ? name : "");
        pushColumn(L, s->stmt, i);
        lua_rawset(L, -3);
    }
    return 1;
}
int stmtReset(lua_State* L) {
    lua_pushinteger(L, sqlite3_reset(checkStmt(L, 1)->stmt));
    return 1;
}
int stmtFinalize(lua_State* L) {
    auto* s = static_cast<Stmt*>(luaL_checkudata(L, 1, kStmtType));
    int rc = SQLITE_OK;
    if (s->stmt) rc = sqlite3_finalize(s->stmt);
    s->stmt = nullptr;
    lua_pushinteger(L, rc);
    return 1;
}
int stmtGc(lua_State* L) {
    auto* s = static_cast<Stmt*>(luaL_checkudata(L, 1, kStmtType));
    if (s->stmt) sqlite3_finalize(s->stmt);
    s->stmt = nullptr;
    return 0;
}

void newMetatable(lua_State* L, const char* type, const luaL_Reg* methods, lua_CFunction gc) {
    luaL_newmetatable(L, type);
    lua_newtable(L);
    luaL_register(L, nullptr, methods);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, gc);
    lua_setfield(L, -2, "__gc");
    lua_pop(L, 1);
}

}  // namespace lsqlite3_cpp

extern "C" int luaopen_lsqlite3(lua_State* L) {
    using namespace lsqlite3_cpp;
    static const luaL_Reg dbMethods[] = {
        {"exec", dbExec},   {"prepare", dbPrepare}, {"nrows", dbNrows},   {"rows", dbRows},
        {"urows", dbUrows}, {"errcode", dbErrcode}, {"errmsg", dbErrmsg}, {"last_insert_rowid", dbLastInsertRowid},
        {"close", dbClose}, {nullptr, nullptr}};
    static const luaL_Reg stmtMethods[] = {{"bind_values", stmtBindValues},
                                           {"bind_names", stmtBindNames},
                                           {"step", stmtStep},
                                           {"get_values", stmtGetValues},
                                           {"get_named_values", stmtGetNamedValues},
                                           {"reset", stmtReset},
                                           {"finalize", stmtFinalize},
                                           {nullptr, nullptr}};
    newMetatable(L, kDbType, dbMethods, dbGc);
    luaL_getmetatable(L, kDbType);
    lua_pushcfunction(L, dbToString);
    lua_setfield(L, -2, "__tostring");
    lua_pop(L, 1);
    newMetatable(L, kStmtType, stmtMethods, stmtGc);

    lua_newtable(L);
    lua_pushcfunction(L, open);
    lua_setfield(L, -2, "open");
    lua_pushcfunction(L, openMemory);
    lua_setfield(L, -2, "open_memory");
    const struct {
        const char* name;
        int code;
    } codes[] = {{"OK", SQLITE_OK},
                 {"ERROR", SQLITE_ERROR},
                 {"INTERNAL", SQLITE_INTERNAL},
                 {"PERM", SQLITE_PERM},
                 {"ABORT", SQLITE_ABORT},
                 {"BUSY", SQLITE_BUSY},
                 {"LOCKED", SQLITE_LOCKED},
                 {"NOMEM", SQLITE_NOMEM},
                 {"READONLY", SQLITE_READONLY},
                 {"INTERRUPT", SQLITE_INTERRUPT},
                 {"IOERR", SQLITE_IOERR},
                 {"CORRUPT", SQLITE_CORRUPT},
                 {"NOTFOUND", SQLITE_NOTFOUND},
                 {"FULL", SQLITE_FULL},
                 {"CANTOPEN", SQLITE_CANTOPEN},
                 {"PROTOCOL", SQLITE_PROTOCOL},
                 {"EMPTY", SQLITE_EMPTY},
                 {"SCHEMA", SQLITE_SCHEMA},
                 {"TOOBIG", SQLITE_TOOBIG},
                 {"CONSTRAINT", SQLITE_CONSTRAINT},
                 {"MISMATCH", SQLITE_MISMATCH},
                 {"MISUSE", SQLITE_MISUSE},
                 {"NOLFS", SQLITE_NOLFS},
                 {"FORMAT", SQLITE_FORMAT},
                 {"RANGE", SQLITE_RANGE},
                 {"NOTADB", SQLITE_NOTADB},
                 {"ROW", SQLITE_ROW},
                 {"DONE", SQLITE_DONE}};
    for (const auto& c : codes) {
        lua_pushinteger(L, c.code);
        lua_setfield(L, -2, c.name);
    }
    return 1;
}
