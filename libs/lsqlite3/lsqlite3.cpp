#include "lsqlite3/lsqlite3.h"

#include <sqlite3.h>

#include <cmath>

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace lsqlite3_cpp {

const char kDbType[] = "sqlite3 db";
const char kStmtType[] = "sqlite3 stmt";

struct Stmt;

// Both objects live in Lua userdata and are collected in no particular
// order, so each side unlinks itself and the pointers between them are only
// followed while both are linked.
struct Db {
    sqlite3* db;        // null once the script closed it
    Stmt* statements;   // live statements of this connection, finalized by close
    int callbacks;      // exec callbacks running on this connection
    sqlite3* deferred;  // closed from inside a callback; closed when exec returns
};

struct Stmt {
    sqlite3_stmt* stmt;  // null once finalized
    Db* owner;
    Stmt* prev;
    Stmt* next;
};

void unlink(Stmt* s) {
    if (!s->owner) return;
    if (s->prev)
        s->prev->next = s->next;
    else
        s->owner->statements = s->next;
    if (s->next) s->next->prev = s->prev;
    s->owner = nullptr;
    s->prev = s->next = nullptr;
}

int finalizeStmt(Stmt* s) {
    int rc = SQLITE_OK;
    if (s->stmt) rc = sqlite3_finalize(s->stmt);
    s->stmt = nullptr;
    unlink(s);
    return rc;
}

// A statement left unfinalized would keep the file open and locked after
// the script believed it closed, so close takes its statements with it.
int closeDb(Db* d) {
    while (d->statements) finalizeStmt(d->statements);
    sqlite3* handle = d->db;
    d->db = nullptr;
    if (!handle) return SQLITE_OK;
    // sqlite3_exec is still stepping its own statement on this handle.
    if (d->callbacks > 0) {
        d->deferred = handle;
        return SQLITE_OK;
    }
    return sqlite3_close_v2(handle);
}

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

// A parameter or column index from a Lua number. Anything that is not a
// finite number in int range becomes -1, which every caller refuses.
int toIndex(lua_State* L, int arg) {
    const double v = luaL_checknumber(L, arg);
    if (!(v > -1.0 && v < 2147483647.0)) return -1;
    return static_cast<int>(v);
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

// The userdata is made before the connection, so that running out of memory
// in Lua cannot leak an open handle. Its environment table holds the
// database itself and becomes every statement's environment: a statement
// keeps its database from the collector.
int openPath(lua_State* L, const char* path) {
    auto* d = static_cast<Db*>(lua_newuserdata(L, sizeof(Db)));
    *d = Db{nullptr, nullptr, 0, nullptr};
    luaL_getmetatable(L, kDbType);
    lua_setmetatable(L, -2);
    lua_createtable(L, 1, 0);
    lua_pushvalue(L, -2);
    lua_rawseti(L, -2, 1);
    lua_setfenv(L, -2);
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        d->db = db;
        return 1;
    }
    lua_pushnil(L);
    lua_pushinteger(L, rc);
    lua_pushstring(L, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_close_v2(db);
    return 3;
}

int open(lua_State* L) { return openPath(L, luaL_checkstring(L, 1)); }
int openMemory(lua_State* L) { return openPath(L, ":memory:"); }

int version(lua_State* L) {
    lua_pushstring(L, sqlite3_libversion());
    return 1;
}

// exec's row callback runs the Lua function protected, and builds its
// arguments inside the protection too: nothing may unwind through SQLite's
// frames. An error stops the query, stays on the stack and is raised once
// sqlite3_exec has returned.
struct ExecContext {
    lua_State* L;
    Db* d;
    int fnRef;
    int udataRef;
    int ncols;
    char** values;
    char** names;
    bool stop;
    bool failed;
};

void pushRef(lua_State* L, int ref) {
    if (ref == LUA_REFNIL)
        lua_pushnil(L);
    else
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
}

int execRowBody(lua_State* L) {
    auto* ctx = static_cast<ExecContext*>(lua_touserdata(L, 1));
    pushRef(L, ctx->fnRef);
    pushRef(L, ctx->udataRef);
    lua_pushinteger(L, ctx->ncols);
    lua_createtable(L, ctx->ncols, 0);
    lua_createtable(L, ctx->ncols, 0);
    for (int i = 0; i < ctx->ncols; ++i) {
        if (ctx->values[i]) {
            lua_pushstring(L, ctx->values[i]);
            lua_rawseti(L, -3, i + 1);
        }
        lua_pushstring(L, ctx->names[i] ? ctx->names[i] : "");
        lua_rawseti(L, -2, i + 1);
    }
    lua_call(L, 4, 1);
    ctx->stop = lua_isnumber(L, -1) && lua_tonumber(L, -1) != 0;
    return 0;
}

int execRow(void* p, int ncols, char** values, char** names) {
    auto* ctx = static_cast<ExecContext*>(p);
    ctx->ncols = ncols;
    ctx->values = values;
    ctx->names = names;
    ctx->stop = false;
    if (lua_cpcall(ctx->L, execRowBody, ctx) != 0) {
        ctx->failed = true;
        return 1;
    }
    // The callback may have closed the database.
    return ctx->stop || !ctx->d->db;
}

int dbExec(lua_State* L) {
    Db* d = checkDb(L, 1);
    const char* sql = luaL_checkstring(L, 2);
    sqlite3* handle = d->db;
    if (lua_isnoneornil(L, 3)) {
        lua_pushinteger(L, sqlite3_exec(handle, sql, nullptr, nullptr, nullptr));
        return 1;
    }
    luaL_checktype(L, 3, LUA_TFUNCTION);
    lua_settop(L, 4);
    ExecContext ctx{L, d, LUA_REFNIL, LUA_REFNIL, 0, nullptr, nullptr, false, false};
    lua_pushvalue(L, 3);
    ctx.fnRef = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pushvalue(L, 4);
    ctx.udataRef = luaL_ref(L, LUA_REGISTRYINDEX);
    ++d->callbacks;
    const int rc = sqlite3_exec(handle, sql, execRow, &ctx, nullptr);
    --d->callbacks;
    luaL_unref(L, LUA_REGISTRYINDEX, ctx.fnRef);
    luaL_unref(L, LUA_REGISTRYINDEX, ctx.udataRef);
    if (d->callbacks == 0 && d->deferred) {
        sqlite3_close_v2(d->deferred);
        d->deferred = nullptr;
    }
    if (ctx.failed) return lua_error(L);
    lua_pushinteger(L, rc);
    return 1;
}

// Prepares the first statement of `sql` on the database at `dbIndex`;
// pushes it, or nil, code, message.
int prepareInto(lua_State* L, int dbIndex, const char* sql, size_t len) {
    Db* d = checkDb(L, dbIndex);
    auto* s = static_cast<Stmt*>(lua_newuserdata(L, sizeof(Stmt)));
    *s = Stmt{nullptr, nullptr, nullptr, nullptr};
    luaL_getmetatable(L, kStmtType);
    lua_setmetatable(L, -2);
    lua_getfenv(L, dbIndex);
    lua_setfenv(L, -2);
    if (len > 1000000000) return luaL_error(L, "statement text too long");
    const int rc = sqlite3_prepare_v2(d->db, sql, static_cast<int>(len), &s->stmt, nullptr);
    if (rc != SQLITE_OK || !s->stmt) {
        if (s->stmt) sqlite3_finalize(s->stmt);
        s->stmt = nullptr;
        lua_pop(L, 1);
        lua_pushnil(L);
        lua_pushinteger(L, rc == SQLITE_OK ? SQLITE_MISUSE : rc);
        lua_pushstring(L, rc == SQLITE_OK ? "no statement in the text" : sqlite3_errmsg(d->db));
        return 3;
    }
    s->owner = d;
    s->next = d->statements;
    if (s->next) s->next->prev = s;
    d->statements = s;
    return 1;
}

int dbPrepare(lua_State* L) {
    size_t len = 0;
    const char* sql = luaL_checklstring(L, 2, &len);
    return prepareInto(L, 1, sql, len);
}

enum RowKind { kNamed, kArray, kUnpacked };

int pushRow(lua_State* L, sqlite3_stmt* stmt, int kind) {
    const int n = sqlite3_data_count(stmt);
    if (kind == kUnpacked) {
        luaL_checkstack(L, n, "too many columns");
        for (int i = 0; i < n; ++i) pushColumn(L, stmt, i);
        return n;
    }
    lua_createtable(L, kind == kArray ? n : 0, kind == kNamed ? n : 0);
    for (int i = 0; i < n; ++i) {
        if (kind == kNamed) {
            const char* name = sqlite3_column_name(stmt, i);
            lua_pushstring(L, name ? name : "");
            pushColumn(L, stmt, i);
            lua_rawset(L, -3);
        } else {
            pushColumn(L, stmt, i);
            lua_rawseti(L, -2, i + 1);
        }
    }
    return 1;
}

// Iterator body: upvalue 1 the statement, 2 the row kind, 3 true when the
// iterator made the statement itself (it is finalized at the end; the
// script's own statements are reset, ready to run again).
int rowIterator(lua_State* L) {
    auto* s = static_cast<Stmt*>(lua_touserdata(L, lua_upvalueindex(1)));
    const int kind = static_cast<int>(lua_tointeger(L, lua_upvalueindex(2)));
    const bool own = lua_toboolean(L, lua_upvalueindex(3));
    if (!s || !s->stmt) return 0;
    const int rc = sqlite3_step(s->stmt);
    if (rc == SQLITE_ROW) return pushRow(L, s->stmt, kind);
    if (rc != SQLITE_DONE) lua_pushstring(L, sqlite3_errmsg(sqlite3_db_handle(s->stmt)));
    if (own)
        finalizeStmt(s);
    else
        sqlite3_reset(s->stmt);
    if (rc != SQLITE_DONE) return lua_error(L);
    return 0;
}

void pushIterator(lua_State* L, int stmtIndex, RowKind kind, bool own) {
    lua_pushvalue(L, stmtIndex);
    lua_pushinteger(L, kind);
    lua_pushboolean(L, own);
    lua_pushcclosure(L, rowIterator, 3);
}

int rowsOf(lua_State* L, RowKind kind) {
    size_t len = 0;
    const char* sql = luaL_checklstring(L, 2, &len);
    if (prepareInto(L, 1, sql, len) != 1) return luaL_error(L, "%s", lua_tostring(L, -1));
    pushIterator(L, lua_gettop(L), kind, true);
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
int dbChanges(lua_State* L) {
    lua_pushinteger(L, sqlite3_changes(checkDb(L, 1)->db));
    return 1;
}
int dbTotalChanges(lua_State* L) {
    lua_pushinteger(L, sqlite3_total_changes(checkDb(L, 1)->db));
    return 1;
}
int dbIsopen(lua_State* L) {
    lua_pushboolean(L, static_cast<Db*>(luaL_checkudata(L, 1, kDbType))->db != nullptr);
    return 1;
}
int dbClose(lua_State* L) {
    lua_pushinteger(L, closeDb(static_cast<Db*>(luaL_checkudata(L, 1, kDbType))));
    return 1;
}
int dbGc(lua_State* L) {
    closeDb(static_cast<Db*>(luaL_checkudata(L, 1, kDbType)));
    return 0;
}
int dbToString(lua_State* L) {
    auto* d = static_cast<Db*>(luaL_checkudata(L, 1, kDbType));
    lua_pushfstring(L, d->db ? "sqlite database (%p)" : "sqlite database (closed)", static_cast<void*>(d));
    return 1;
}

int stmtBind(lua_State* L) {
    Stmt* s = checkStmt(L, 1);
    const int n = toIndex(L, 2);
    bool bad = false;
    const int rc = n < 1 ? SQLITE_RANGE : bindValue(L, s->stmt, n, 3, bad);
    if (bad) return luaL_argerror(L, 3, "nil, boolean, number or string expected");
    lua_pushinteger(L, rc);
    return 1;
}

int stmtBindBlob(lua_State* L) {
    Stmt* s = checkStmt(L, 1);
    const int n = toIndex(L, 2);
    size_t len = 0;
    const char* bytes = luaL_checklstring(L, 3, &len);
    lua_pushinteger(L, n < 1 ? SQLITE_RANGE : sqlite3_bind_blob64(s->stmt, n, bytes, len, SQLITE_TRANSIENT));
    return 1;
}

int stmtBindValues(lua_State* L) {
    Stmt* s = checkStmt(L, 1);
    const int given = lua_gettop(L) - 1;
    const int wanted = sqlite3_bind_parameter_count(s->stmt);
    if (given != wanted) return luaL_error(L, "bind_values: %d values for %d parameters", given, wanted);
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
        // An __index function may have closed the database meanwhile.
        if (!s->stmt) return luaL_error(L, "bind_names: the statement was finalized while binding");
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

int stmtBindParameterCount(lua_State* L) {
    lua_pushinteger(L, sqlite3_bind_parameter_count(checkStmt(L, 1)->stmt));
    return 1;
}
int stmtBindParameterName(lua_State* L) {
    Stmt* s = checkStmt(L, 1);
    const int n = toIndex(L, 2);
    const char* name = n < 1 ? nullptr : sqlite3_bind_parameter_name(s->stmt, n);
    if (name)
        lua_pushstring(L, name);
    else
        lua_pushnil(L);
    return 1;
}

int stmtStep(lua_State* L) {
    lua_pushinteger(L, sqlite3_step(checkStmt(L, 1)->stmt));
    return 1;
}
int stmtReset(lua_State* L) {
    lua_pushinteger(L, sqlite3_reset(checkStmt(L, 1)->stmt));
    return 1;
}
int stmtFinalize(lua_State* L) {
    lua_pushinteger(L, finalizeStmt(static_cast<Stmt*>(luaL_checkudata(L, 1, kStmtType))));
    return 1;
}
int stmtGc(lua_State* L) {
    finalizeStmt(static_cast<Stmt*>(luaL_checkudata(L, 1, kStmtType)));
    return 0;
}
int stmtIsopen(lua_State* L) {
    lua_pushboolean(L, static_cast<Stmt*>(luaL_checkudata(L, 1, kStmtType))->stmt != nullptr);
    return 1;
}
int stmtColumns(lua_State* L) {
    lua_pushinteger(L, sqlite3_column_count(checkStmt(L, 1)->stmt));
    return 1;
}
int stmtToString(lua_State* L) {
    auto* s = static_cast<Stmt*>(luaL_checkudata(L, 1, kStmtType));
    lua_pushfstring(L, s->stmt ? "sqlite statement (%p)" : "sqlite statement (finalized)", static_cast<void*>(s));
    return 1;
}

// The result column named by argument 2, counted from 0.
int checkColumn(lua_State* L, sqlite3_stmt* stmt) {
    const int n = toIndex(L, 2);
    const int count = sqlite3_column_count(stmt);
    if (n < 0 || n >= count) luaL_argerror(L, 2, lua_pushfstring(L, "column index out of range [0..%d]", count - 1));
    return n;
}

int stmtGetValue(lua_State* L) {
    Stmt* s = checkStmt(L, 1);
    const int n = checkColumn(L, s->stmt);
    if (n < sqlite3_data_count(s->stmt))
        pushColumn(L, s->stmt, n);
    else
        lua_pushnil(L);
    return 1;
}
int stmtGetName(lua_State* L) {
    Stmt* s = checkStmt(L, 1);
    lua_pushstring(L, sqlite3_column_name(s->stmt, checkColumn(L, s->stmt)));
    return 1;
}
int stmtGetType(lua_State* L) {
    Stmt* s = checkStmt(L, 1);
    lua_pushstring(L, sqlite3_column_decltype(s->stmt, checkColumn(L, s->stmt)));
    return 1;
}

int stmtGetValues(lua_State* L) { return pushRow(L, checkStmt(L, 1)->stmt, kArray); }
int stmtGetNamedValues(lua_State* L) { return pushRow(L, checkStmt(L, 1)->stmt, kNamed); }
int stmtGetUvalues(lua_State* L) { return pushRow(L, checkStmt(L, 1)->stmt, kUnpacked); }

// Names or declared types of every result column, row or no row; a column
// without a declared type (an expression) leaves nil.
int pushColumnTexts(lua_State* L, bool types, bool unpacked) {
    sqlite3_stmt* stmt = checkStmt(L, 1)->stmt;
    const int n = sqlite3_column_count(stmt);
    if (unpacked)
        luaL_checkstack(L, n, "too many columns");
    else
        lua_createtable(L, n, 0);
    for (int i = 0; i < n; ++i) {
        lua_pushstring(L, types ? sqlite3_column_decltype(stmt, i) : sqlite3_column_name(stmt, i));
        if (!unpacked) lua_rawseti(L, -2, i + 1);
    }
    return unpacked ? n : 1;
}
int stmtGetNames(lua_State* L) { return pushColumnTexts(L, false, false); }
int stmtGetTypes(lua_State* L) { return pushColumnTexts(L, true, false); }
int stmtGetUnames(lua_State* L) { return pushColumnTexts(L, false, true); }
int stmtGetUtypes(lua_State* L) { return pushColumnTexts(L, true, true); }

int stmtRowsOf(lua_State* L, RowKind kind) {
    checkStmt(L, 1);
    pushIterator(L, 1, kind, false);
    return 1;
}
int stmtNrows(lua_State* L) { return stmtRowsOf(L, kNamed); }
int stmtRows(lua_State* L) { return stmtRowsOf(L, kArray); }
int stmtUrows(lua_State* L) { return stmtRowsOf(L, kUnpacked); }

void newMetatable(lua_State* L, const char* type, const luaL_Reg* methods, lua_CFunction gc, lua_CFunction str) {
    luaL_newmetatable(L, type);
    lua_newtable(L);
    luaL_register(L, nullptr, methods);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, gc);
    lua_setfield(L, -2, "__gc");
    lua_pushcfunction(L, str);
    lua_setfield(L, -2, "__tostring");
    lua_pop(L, 1);
}

}  // namespace lsqlite3_cpp

extern "C" int luaopen_lsqlite3(lua_State* L) {
    using namespace lsqlite3_cpp;
    static const luaL_Reg dbMethods[] = {{"exec", dbExec},       {"prepare", dbPrepare},
                                         {"nrows", dbNrows},     {"rows", dbRows},
                                         {"urows", dbUrows},     {"errcode", dbErrcode},
                                         {"errmsg", dbErrmsg},   {"last_insert_rowid", dbLastInsertRowid},
                                         {"changes", dbChanges}, {"total_changes", dbTotalChanges},
                                         {"isopen", dbIsopen},   {"close", dbClose},
                                         {nullptr, nullptr}};
    static const luaL_Reg stmtMethods[] = {{"bind", stmtBind},
                                           {"bind_blob", stmtBindBlob},
                                           {"bind_values", stmtBindValues},
                                           {"bind_names", stmtBindNames},
                                           {"bind_parameter_count", stmtBindParameterCount},
                                           {"bind_parameter_name", stmtBindParameterName},
                                           {"step", stmtStep},
                                           {"reset", stmtReset},
                                           {"finalize", stmtFinalize},
                                           {"isopen", stmtIsopen},
                                           {"columns", stmtColumns},
                                           {"get_value", stmtGetValue},
                                           {"get_values", stmtGetValues},
                                           {"get_named_values", stmtGetNamedValues},
                                           {"get_uvalues", stmtGetUvalues},
                                           {"get_name", stmtGetName},
                                           {"get_names", stmtGetNames},
                                           {"get_unames", stmtGetUnames},
                                           {"get_type", stmtGetType},
                                           {"get_types", stmtGetTypes},
                                           {"get_utypes", stmtGetUtypes},
                                           {"nrows", stmtNrows},
                                           {"rows", stmtRows},
                                           {"urows", stmtUrows},
                                           {nullptr, nullptr}};
    newMetatable(L, kDbType, dbMethods, dbGc, dbToString);
    newMetatable(L, kStmtType, stmtMethods, stmtGc, stmtToString);

    lua_newtable(L);
    lua_pushcfunction(L, open);
    lua_setfield(L, -2, "open");
    lua_pushcfunction(L, openMemory);
    lua_setfield(L, -2, "open_memory");
    lua_pushcfunction(L, version);
    lua_setfield(L, -2, "version");
    const struct {
        const char* name;
        int code;
    } constants[] = {{"OK", SQLITE_OK},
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
                     {"DONE", SQLITE_DONE},
                     {"INTEGER", SQLITE_INTEGER},
                     {"FLOAT", SQLITE_FLOAT},
                     {"TEXT", SQLITE_TEXT},
                     {"BLOB", SQLITE_BLOB},
                     {"NULL", SQLITE_NULL}};
    for (const auto& c : constants) {
        lua_pushinteger(L, c.code);
        lua_setfield(L, -2, c.name);
    }
    return 1;
}
