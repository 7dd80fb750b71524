/*
 * Binds SQLite to Lua: scripts open databases, step statements, define SQL functions, collations
 * and hooks, and run backups. A database object points to a connection record that several objects
 * can share, and keeps lists of its statements, functions and collations. Calls that may come back
 * into Lua are bracketed by enter and leave, which note the running Lua thread and hold back
 * finalizing and closing until the outermost call ends. Callbacks find their thread through that
 * record and run Lua in protected mode. Registry references keep handlers alive, and environment
 * tables keep databases alive for their statements and backups.
 */
#include "lsqlite3/lsqlite3.h"

#include <sqlite3.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "base/MathBase.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace lsqlite3_cpp {

// Names of the metatables in the Lua registry; luaL_checkudata compares against them, so a
// userdata of another kind raises an error instead of being cast.
const char kDbType[] = "sqlite3 db";
const char kStmtType[] = "sqlite3 stmt";
const char kCtxType[] = "sqlite3 ctx";
const char kBackupType[] = "sqlite3 backup";
const char kVersion[] = "0.9.5";

const char kClosedDb[] = "attempt to use closed sqlite database";
const char kClosedStmt[] = "attempt to use closed sqlite virtual machine";
const char kClosedBackup[] = "attempt to use closed sqlite database backup";
// Raised by checkUsable while hookDepth is above zero; the trace handler does not raise that
// count.
const char kInHook[] = "the database cannot run SQL from inside its own busy, progress, update, commit or rollback handler";

struct Stmt;
struct Func;
struct Coll;

// One SQLite connection, shared by the objects that open_ptr made of it.
// `depth` counts the calls into SQLite on this connection that may call
// back into Lua: while it is above zero nothing may be finalized or closed
// under SQLite's feet, so statements go to `pending` and a close is
// remembered until the outermost call returns.
struct Conn {
    sqlite3* handle = nullptr;  // null once really closed
    bool closed = false;        // closed for scripts (maybe not yet for SQLite)
    // Set by closeDb when SQLite is running; leave does the close once depth is back to zero.
    bool closePending = false;
    int depth = 0;
    int hookDepth = 0;  // handlers running that SQLite forbids to touch the connection
    // Number of Db objects pointing here; dbGc deletes the record when it drops to zero.
    int wrappers = 0;
    lua_State* L = nullptr;  // the thread whose call into SQLite runs now
    // Handles whose Stmt has already let go of them; leave finalizes them from the back.
    std::vector<sqlite3_stmt*> pending;
    // Functions and collations of an object collected while SQLite still
    // runs on the connection; SQLite holds them until the close.
    std::vector<Func*> orphanFuncs;
    std::vector<Coll*> orphanColls;
};

// Connections open in this process, so that open_ptr never hands SQLite a
// pointer it did not make. Never destroyed: a Lua state may close after
// static destructors ran.
std::mutex& liveMutex() {
    static auto* mutex = new std::mutex();
    return *mutex;
}
// Keyed by the raw handle; openWith adds an entry and forgetLive removes it, both under liveMutex.
std::map<sqlite3*, Conn*>& live() {
    static auto* connections = new std::map<sqlite3*, Conn*>();
    return *connections;
}

// The values before kHookCount index hookFn and hookUd, so kHookCount has to stay last.
enum Hook { kBusy, kProgress, kTrace, kUpdate, kCommit, kRollback, kHookCount };

// Lives inside a Lua userdata and owns its Func and Coll records. The statement list is just links
// between userdata that Lua owns, so finalizeStmt must unlink a statement before its memory goes.
struct Db {
    Conn* conn;            // null once this object let go of it (collected)
    const void* registry;  // of the Lua state that made it: its callbacks run only there
    Stmt* statements;
    Func* funcs;
    Coll* colls;
    // Registry references; zero or below means that nothing is stored.
    int hookFn[kHookCount];
    int hookUd[kHookCount];
};

struct Stmt {
    sqlite3_stmt* stmt;  // null once closed
    // Set while the statement is in the owner's list, which is also while stmt is non-null;
    // helpers therefore read owner without a test of its own once stmt has been checked.
    Db* owner;
    Stmt* prev;
    Stmt* next;
    bool hasRow;    // the last step returned ROW
    bool internal;  // made by db:rows/urows/nrows
    // A count raised around the step; above zero, checkRunnable refuses to step or reset the
    // statement again.
    int running;    // inside its own sqlite3_step
};

struct Func {
    // Null once the Db was collected while SQLite still held this record; runFunc then does not
    // enter Lua.
    Db* d;
    int fnRef;     // scalar function, or the aggregate's step
    int finalRef;  // LUA_NOREF for a scalar function
    int udRef;
    // Together with the name, compared without case, this identifies the record that a new
    // registration replaces.
    int nargs;
    std::string name;
    Func* next;
};

struct Coll {
    Db* d;
    int fnRef;
    std::string name;
    Coll* next;
};

// The function context handed to Lua; valid only while `c` is set.
struct Ctx {
    // Set for the length of one callback and cleared by runFunc, so an object the script kept is
    // refused by checkCtx afterwards.
    sqlite3_context* c;
    Func* f;
    int count;  // step calls of this group
    bool aggregate;
    bool stepping;  // inside an aggregate's step, where a result means nothing
};

// SQLite's per-group memory of an aggregate: the group's ctx object.
struct Agg {
    // SQLite hands out this memory zero-filled, and usable references are above zero, so 0 can
    // stand for none.
    int ctxRef;  // 0 before the first step
};

struct Backup {
    sqlite3_backup* bk;  // null once finished
    // Plain pointers; the backup's environment table is what keeps both userdata from being
    // collected.
    Db* target;
    Db* source;
};

// A number from a script as an int, without a conversion C leaves undefined.
int clampInt(double v, int ifNaN) { return v != v ? ifNaN : cairn::saturatingCast<int>(v); }

// Truncated toward zero, then the low 32 bits, as a C conversion to int
// gives on the usual machines; NaN and infinities give 0.
int wrapInt32(double v) { return static_cast<int32_t>(static_cast<uint32_t>(cairn::wrappingBits(v))); }

void pushRef(lua_State* L, int ref) {
    // luaL_ref returns LUA_REFNIL, a negative value, for nil, so a handler registered without user
    // data gets nil here.
    if (ref > 0)
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    else
        lua_pushnil(L);
}

void unref(lua_State* L, int& ref) {
    // Without a Lua state the slot is not released, but the field is still reset. A second call on
    // the same field does nothing.
    if (ref > 0 && L) luaL_unref(L, LUA_REGISTRYINDEX, ref);
    ref = LUA_NOREF;
}

// False for an object that let go of its connection and for one whose connection was closed
// through another object sharing it.
bool isOpen(const Db* d) { return d->conn && !d->conn->closed; }

void unlink(Stmt* s) {
    // Does nothing for a statement already out of the list, so finalizeStmt can be called again on
    // a closed one.
    if (!s->owner) return;
    if (s->prev)
        s->prev->next = s->next;
    else
        s->owner->statements = s->next;
    if (s->next) s->next->prev = s->prev;
    s->owner = nullptr;
    s->prev = s->next = nullptr;
}

// SQLite holds raw pointers to these records, so the callers run this once the handle is gone.
// Each list head moves on before its record is deleted.
void releaseFuncs(Db* d, lua_State* L) {
    while (d->funcs) {
        Func* f = d->funcs;
        d->funcs = f->next;
        unref(L, f->fnRef);
        unref(L, f->finalRef);
        unref(L, f->udRef);
        delete f;
    }
    while (d->colls) {
        Coll* c = d->colls;
        d->colls = c->next;
        unref(L, c->fnRef);
        delete c;
    }
}

void forgetLive(sqlite3* handle) {
    std::lock_guard<std::mutex> lock(liveMutex());
    live().erase(handle);
}

// sqlite3_close_v2 accepts a connection that still has unfinalized statements and frees it when
// the last of them goes. The orphaned records are deleted after it, as SQLite keeps pointers to
// them until the close.
int reallyClose(Conn* c) {
    const int rc = sqlite3_close_v2(c->handle);
    forgetLive(c->handle);
    c->handle = nullptr;
    for (Func* f : c->orphanFuncs) delete f;
    for (Coll* k : c->orphanColls) delete k;
    c->orphanFuncs.clear();
    c->orphanColls.clear();
    return rc;
}

// A call into SQLite that may call back: callbacks run in the thread `L`
// of that call (the one before is restored after, for nested calls).
struct Guard {
    Conn* c;
    // Thread of the enclosing call into SQLite, or null at the outermost one.
    lua_State* saved;
};

// Each enter needs its leave on the same path. A Lua error jumping out between them would leave
// depth raised and L pointing at the wrong thread, which is why callbacks run under lua_cpcall.
Guard enter(Conn* c, lua_State* L) {
    Guard g{c, c->L};
    c->L = L;
    ++c->depth;
    return g;
}

// Finishes what was put off while SQLite was running: finalizing (which may
// run an aggregate's final step, and so more Lua) and closing.
void leave(Db* d, const Guard& g) {
    Conn* c = g.c;
    if (--c->depth == 0) {
        // Depth is raised again while draining, so a statement finalized by Lua code that runs
        // here joins pending and is picked up by this loop instead of starting a nested cleanup.
        ++c->depth;
        while (!c->pending.empty()) {
            sqlite3_stmt* h = c->pending.back();
            c->pending.pop_back();
            sqlite3_finalize(h);
        }
        --c->depth;
        // Closing comes after the pending statements, since those still belong to the connection.
        if (c->closePending) {
            c->closePending = false;
            reallyClose(c);
        }
        // With the handle gone, the records of d can be released. This uses c->L and so has to
        // come before the restore below.
        if (d && d->conn == c && !c->handle) releaseFuncs(d, c->L);
    }
    c->L = g.saved;
}

// The thread a callback of `d` may run Lua in, or null: none when the
// database is closed, or when the call into SQLite came from another Lua
// state (an open_ptr object there), whose registry does not hold `d`'s
// callbacks.
lua_State* callbackState(const Db* d) {
    // Coroutines of one Lua state share the registry, so a call made from one of them passes;
    // comparing the threads themselves would turn it away.
    const Conn* c = d->conn;
    if (!c || c->closed || !c->L) return nullptr;
    if (lua_topointer(c->L, LUA_REGISTRYINDEX) != d->registry) return nullptr;
    return c->L;
}

int finalizeStmt(Stmt* s, lua_State* L) {
    sqlite3_stmt* h = s->stmt;
    Db* d = s->owner;
    // The object is cleared and unlinked before SQLite is called, so Lua code run by the finalize
    // finds it closed and cannot finalize the handle twice.
    s->stmt = nullptr;
    s->hasRow = false;
    unlink(s);
    if (!h) return SQLITE_OK;
    Conn* c = d ? d->conn : nullptr;
    if (c && c->depth > 0) {
        // SQLite is running, so the handle waits for the outermost leave, and OK is returned
        // without knowing the real result.
        c->pending.push_back(h);
        return SQLITE_OK;
    }
    if (!c) return sqlite3_finalize(h);
    const Guard g = enter(c, L);
    const int rc = sqlite3_finalize(h);
    leave(d, g);
    return rc;
}

void clearHooks(Db* d, lua_State* L) {
    for (int i = 0; i < kHookCount; ++i) {
        unref(L, d->hookFn[i]);
        unref(L, d->hookUd[i]);
    }
}

// A nonzero answer makes SQLite interrupt the statement; closeDb installs this after a close from
// inside a callback.
int interruptAlways(void*) { return 1; }

// Closes the connection for every object of it; this object's statements
// are finalized and its callbacks released.
int closeDb(Db* d, lua_State* L) {
    Conn* c = d->conn;
    if (!c) return SQLITE_OK;
    // Another object of the connection may have closed it already; then just this object's own
    // statements, hooks and functions are cleaned up.
    const bool first = !c->closed;
    // Set before the cleanup starts, since callbackState reads it: Lua callbacks stop at once,
    // even for the finalizes below.
    c->closed = true;
    if (first && c->handle) {
        sqlite3* h = c->handle;
        // SQLite forgets the hooks first; their registry references are released after that by
        // clearHooks.
        sqlite3_busy_handler(h, nullptr, nullptr);
        sqlite3_progress_handler(h, 0, nullptr, nullptr);
        sqlite3_trace(h, nullptr, nullptr);
        sqlite3_update_hook(h, nullptr, nullptr);
        sqlite3_commit_hook(h, nullptr, nullptr);
        sqlite3_rollback_hook(h, nullptr, nullptr);
    }
    clearHooks(d, L);
    while (d->statements) finalizeStmt(d->statements, L);
    // Stays OK when the close is put off, as its result is not known yet.
    int rc = SQLITE_OK;
    if (first && c->handle) {
        if (c->depth > 0) {
            // Closed from inside a callback: SQLite lets go once it returns,
            // and the work under way stops at its next chance instead of
            // running on, unwatched, on a database the script has closed.
            c->closePending = true;
            sqlite3_interrupt(c->handle);
            // exec goes on to its next statement once one stops; that one
            // stops at its first step.
            sqlite3_progress_handler(c->handle, 1, interruptAlways, nullptr);
        } else
            rc = reallyClose(c);
    }
    // While a put-off close is waiting, the handle is still set and the records stay; leave or
    // dbGc deals with them later.
    if (!c->handle) releaseFuncs(d, L);
    return rc;
}

// Raises for a userdata of another type, but accepts a closed database.
Db* toDb(lua_State* L, int index) {
    return static_cast<Db*>(luaL_checkudata(L, index, kDbType));
}

Db* checkDb(lua_State* L, int index) {
    Db* d = toDb(L, index);
    // luaL_argerror does not return, so callers can use conn->handle without a test.
    if (!isOpen(d)) luaL_argerror(L, index, kClosedDb);
    return d;
}

// What SQLite forbids inside the handlers that may not touch their
// connection.
void checkUsable(lua_State* L, Db* d) {
    // Reads conn directly, so it has to follow checkDb or checkStmt, which make sure there is an
    // open one.
    if (d->conn->hookDepth > 0) luaL_error(L, kInHook);
}

Stmt* checkStmt(lua_State* L, int index) {
    auto* s = static_cast<Stmt*>(luaL_checkudata(L, index, kStmtType));
    // A close through another object of the connection leaves this statement's handle behind; it
    // is finalized here on its next use and then reported as closed.
    if (s->stmt && !isOpen(s->owner)) finalizeStmt(s, L);
    if (!s->stmt) luaL_argerror(L, index, kClosedStmt);
    return s;
}

// A statement about to run SQL: not inside a forbidding handler, and not
// already inside its own step (a function of its own calling it again).
Stmt* checkRunnable(lua_State* L, int index) {
    // Comes first because it guarantees an owner for the next line.
    Stmt* s = checkStmt(L, index);
    checkUsable(L, s->owner);
    if (s->running) luaL_error(L, "the statement is running (called from one of its own SQL functions)");
    return s;
}

void pushSqlValue(lua_State* L, sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            // Lua numbers are doubles, so integers beyond 2^53 may lose their low digits.
            lua_pushnumber(L, static_cast<double>(sqlite3_value_int64(v)));
            break;
        case SQLITE_FLOAT:
            lua_pushnumber(L, sqlite3_value_double(v));
            break;
        case SQLITE_TEXT:
            // The length is passed on, so zero bytes inside the text survive.
            lua_pushlstring(L, reinterpret_cast<const char*>(sqlite3_value_text(v)),
                            static_cast<size_t>(sqlite3_value_bytes(v)));
            break;
        case SQLITE_BLOB: {
            const void* blob = sqlite3_value_blob(v);
            // SQLite returns a null pointer for an empty blob; it becomes an empty string, not
            // nil.
            lua_pushlstring(L, blob ? static_cast<const char*>(blob) : "", static_cast<size_t>(sqlite3_value_bytes(v)));
            break;
        }
        default:
            lua_pushnil(L);
            break;
    }
}

void pushColumn(lua_State* L, sqlite3_stmt* stmt, int i) { pushSqlValue(L, sqlite3_column_value(stmt, i)); }

// Binds the Lua value at `index` to parameter `n`: every number as a double,
// since Lua 5.1 numbers have no integer kind. Raises for other types.
int bindValue(lua_State* L, sqlite3_stmt* stmt, int n, int index) {
    // An absent argument and nil both bind NULL; true binds 1 and false binds 0.
    switch (lua_type(L, index)) {
        case LUA_TNONE:
        case LUA_TNIL:
            return sqlite3_bind_null(stmt, n);
        case LUA_TBOOLEAN:
            return sqlite3_bind_int(stmt, n, lua_toboolean(L, index));
        case LUA_TNUMBER:
            return sqlite3_bind_double(stmt, n, lua_tonumber(L, index));
        case LUA_TSTRING: {
            size_t len = 0;
            const char* s = lua_tolstring(L, index, &len);
            // SQLITE_TRANSIENT makes SQLite copy the text, so Lua may collect the string after the
            // bind.
            return sqlite3_bind_text64(stmt, n, s, len, SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        default:
            return luaL_error(L, "index (%d) - invalid data type for bind (%s)", n, luaL_typename(L, index));
    }
}

// Binds every parameter from the table at `t`, as stmt:bind_names does.
int bindNames(lua_State* L, Stmt* s, int t) {
    // t has to be an absolute index, because values are pushed while it is in use. A key missing
    // from the table gives nil and so binds NULL.
    const int n = sqlite3_bind_parameter_count(s->stmt);
    for (int i = 1; i <= n; ++i) {
        const char* name = sqlite3_bind_parameter_name(s->stmt, i);
        // ':id' and '$id' look up "id"; other parameters, such as '?' or '@id', look up their
        // number, so the second one reads t[2].
        if (name && (name[0] == ':' || name[0] == '$'))
            lua_getfield(L, t, name + 1);
        else {
            lua_pushinteger(L, i);
            lua_gettable(L, t);
        }
        // An __index function may have closed the statement meanwhile.
        if (!s->stmt) return luaL_error(L, kClosedStmt);
        const int rc = bindValue(L, s->stmt, i, -1);
        lua_pop(L, 1);
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}

// ---------------------------------------------------------------- callbacks
//
// Every callback builds its arguments and calls Lua inside lua_cpcall, so
// no error (a bad value, running out of memory) unwinds through SQLite's
// frames. It also raises the connection's depth, so that a close or a
// finalize from inside it is put off until SQLite has returned.

struct HookCall {
    // Carries one callback's arguments into hookBody and its answer back, since lua_cpcall passes
    // a single pointer. a is the SQL text for trace and the database name for update, where b is
    // the table name.
    Db* d;
    Hook hook;
    int tries;
    int op;
    const char* a;
    const char* b;
    double rowid;
    bool truthy;
};

int hookBody(lua_State* L) {
    auto* h = static_cast<HookCall*>(lua_touserdata(L, 1));
    Db* d = h->d;
    // The function goes first, then the user data, which is the first argument of each handler; n
    // therefore starts at 1.
    pushRef(L, d->hookFn[h->hook]);
    pushRef(L, d->hookUd[h->hook]);
    int n = 1;
    switch (h->hook) {
        case kBusy:
            lua_pushinteger(L, h->tries);
            n = 2;
            break;
        case kTrace:
            lua_pushstring(L, h->a);
            n = 2;
            break;
        case kUpdate:
            lua_pushinteger(L, h->op);
            lua_pushstring(L, h->a);
            lua_pushstring(L, h->b);
            lua_pushnumber(L, h->rowid);
            n = 5;
            break;
        default:
            break;
    }
    lua_call(L, n, 1);
    h->truthy = lua_toboolean(L, -1) != 0;
    return 0;
}

// kRaised is kept apart from kNotRun because progressCallback stops the query on an error, while
// the busy and commit callbacks treat both as a false answer.
enum HookRun { kNotRun, kRan, kRaised };

HookRun runHook(HookCall& h) {
    // Shared path of the hooks: find the thread, raise the counts, run hookBody in protected mode,
    // then undo both. conn is read after callbackState has shown that it is set.
    Db* d = h.d;
    lua_State* L = callbackState(d);
    // Also covers a hook whose reference was released while SQLite still has the callback
    // installed.
    if (!L || d->hookFn[h.hook] <= 0) return kNotRun;
    Conn* c = d->conn;
    // Trace does not count toward hookDepth, so checkUsable lets a trace handler use the
    // connection.
    const bool guarded = h.hook != kTrace;
    const Guard g = enter(c, L);
    if (guarded) ++c->hookDepth;
    // On failure lua_cpcall leaves one error object, popped below so that the Lua stack is back to
    // where it was; the message is dropped.
    const int status = lua_cpcall(L, hookBody, &h);
    if (guarded) --c->hookDepth;
    if (status != 0) lua_pop(L, 1);
    leave(d, g);
    return status != 0 ? kRaised : kRan;
}

int busyCallback(void* p, int tries) {
    HookCall h{static_cast<Db*>(p), kBusy, tries, 0, nullptr, nullptr, 0, false};
    // False, an error or a missing handler gives 0, and SQLite then stops retrying and reports
    // BUSY.
    return runHook(h) == kRan && h.truthy;
}

int progressCallback(void* p) {
    HookCall h{static_cast<Db*>(p), kProgress, 0, 0, nullptr, nullptr, 0, false};
    const HookRun r = runHook(h);
    // Nonzero interrupts the running statement; a handler that raised an error does so too.
    return r == kRaised || (r == kRan && h.truthy);
}

void traceCallback(void* p, const char* sql) {
    HookCall h{static_cast<Db*>(p), kTrace, 0, 0, sql, nullptr, 0, false};
    runHook(h);
}

void updateCallback(void* p, int op, const char* dbName, const char* table, sqlite3_int64 rowid) {
    // The rowid goes through a double, so ids beyond 2^53 may arrive rounded.
    HookCall h{static_cast<Db*>(p), kUpdate, 0, op, dbName, table, static_cast<double>(rowid), false};
    runHook(h);
}

int commitCallback(void* p) {
    HookCall h{static_cast<Db*>(p), kCommit, 0, 0, nullptr, nullptr, 0, false};
    // A true answer makes SQLite roll back instead of committing; an error counts as false and the
    // commit goes ahead.
    return runHook(h) == kRan && h.truthy;
}

void rollbackCallback(void* p) {
    HookCall h{static_cast<Db*>(p), kRollback, 0, 0, nullptr, nullptr, 0, false};
    runHook(h);
}

// Lives on dbExec's stack for the whole call; its references are released there once SQLite has
// returned, whatever the outcome.
struct ExecCall {
    Db* d;
    int fnRef;
    int udRef;
    int valuesRef;
    int namesRef;
    int ncols;
    char** values;
    char** names;
    int result;
};

// The values table is one object for the whole exec call and the names
// table is made at its first row: scripts see what the library gives them.
int execBody(lua_State* L) {
    auto* e = static_cast<ExecCall*>(lua_touserdata(L, 1));
    // Stack order for the call below: function, then user data, column count, values table and
    // names table, which makes four arguments.
    pushRef(L, e->fnRef);
    pushRef(L, e->udRef);
    lua_pushinteger(L, e->ncols);
    // The registry reference carries the table from row to row, so a script that wants to keep a
    // row has to copy it.
    if (e->valuesRef <= 0) {
        lua_createtable(L, e->ncols, 0);
        lua_pushvalue(L, -1);
        e->valuesRef = luaL_ref(L, LUA_REGISTRYINDEX);
    } else {
        pushRef(L, e->valuesRef);
    }
    for (int i = 0; i < e->ncols; ++i) {
        // NULL is stored as nil explicitly, because the table still holds the previous row's
        // values.
        if (e->values[i])
            lua_pushstring(L, e->values[i]);
        else
            lua_pushnil(L);
        lua_rawseti(L, -2, i + 1);
    }
    if (e->namesRef <= 0) {
        lua_createtable(L, e->ncols, 0);
        for (int i = 0; i < e->ncols; ++i) {
            lua_pushstring(L, e->names[i] ? e->names[i] : "");
            lua_rawseti(L, -2, i + 1);
        }
        lua_pushvalue(L, -1);
        e->namesRef = luaL_ref(L, LUA_REGISTRYINDEX);
    } else {
        pushRef(L, e->namesRef);
    }
    lua_call(L, 4, 1);
    // A number (or a numeric string) is the answer, 0 going on; anything
    // else stops the query.
    e->result = lua_isnumber(L, -1) ? (lua_tonumber(L, -1) == 0 ? 0 : 1) : 1;
    return 0;
}

int execCallback(void* p, int ncols, char** values, char** names) {
    auto* e = static_cast<ExecCall*>(p);
    Db* d = e->d;
    lua_State* L = callbackState(d);
    // No usable Lua thread, for instance after a close, stops the query.
    if (!L) return 1;
    Conn* c = d->conn;
    e->ncols = ncols;
    e->values = values;
    e->names = names;
    // Preset to stop; execBody overwrites it with the handler's answer.
    e->result = 1;
    const Guard g = enter(c, L);
    const int status = lua_cpcall(L, execBody, e);
    if (status != 0) lua_pop(L, 1);
    leave(d, g);
    // Nonzero makes sqlite3_exec return ABORT. A handler that raised an error or closed the
    // database stops the query whatever it answered.
    return status != 0 || c->closed ? 1 : e->result;
}

void newCtx(lua_State* L, Func* f, bool aggregate) {
    // The SQLite pointer starts out null and is set by funcBody for each call.
    auto* x = static_cast<Ctx*>(lua_newuserdata(L, sizeof(Ctx)));
    *x = Ctx{nullptr, f, 0, aggregate, false};
    luaL_getmetatable(L, kCtxType);
    lua_setmetatable(L, -2);
    // An aggregate's environment holds its data, at [1].
    if (aggregate) {
        lua_createtable(L, 1, 0);
        lua_setfenv(L, -2);
    }
}

enum FuncPhase { kScalar, kStep, kFinal };

struct FuncCall {
    Func* f;
    sqlite3_context* c;
    int argc;
    sqlite3_value** argv;
    FuncPhase phase;
    // runFunc reads it even after a Lua error, which is why it travels through this struct and not
    // through a return value.
    Ctx* ctx;  // the context object, once made
};

int funcBody(lua_State* L) {
    // Serves scalar, step and final calls alike: find or make the context object, push the
    // function, then the context and the SQL arguments. In the final phase argc is 0, so the
    // function gets just the context.
    auto* fc = static_cast<FuncCall*>(lua_touserdata(L, 1));
    Func* f = fc->f;
    if (fc->phase == kScalar) {
        newCtx(L, f, false);
    } else {
        // Asking for 0 bytes in the final phase allocates nothing: a group without rows gives
        // null, and a fresh context with count 0 is used for that one call.
        auto* a = static_cast<Agg*>(sqlite3_aggregate_context(fc->c, fc->phase == kStep ? sizeof(Agg) : 0));
        if (fc->phase == kStep && !a) return luaL_error(L, "out of memory");
        if (a && a->ctxRef > 0) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, a->ctxRef);
        } else {
            newCtx(L, f, true);
            if (a) {
                lua_pushvalue(L, -1);
                // The reference keeps the same context object across the rows of a group, along
                // with its data and count; runFunc releases it after the final step.
                a->ctxRef = luaL_ref(L, LUA_REGISTRYINDEX);
            }
        }
    }
    const int ctxIndex = lua_gettop(L);
    fc->ctx = static_cast<Ctx*>(lua_touserdata(L, ctxIndex));
    fc->ctx->c = fc->c;
    // While this is set, resultTarget returns null, so results set by a step are ignored.
    fc->ctx->stepping = fc->phase == kStep;
    if (fc->phase == kStep) ++fc->ctx->count;
    pushRef(L, fc->phase == kFinal ? f->finalRef : f->fnRef);
    lua_pushvalue(L, ctxIndex);
    // Lua guarantees a C function just 20 free slots, and SQL functions can take more arguments
    // than that.
    luaL_checkstack(L, fc->argc, "too many arguments");
    for (int i = 0; i < fc->argc; ++i) pushSqlValue(L, fc->argv[i]);
    // No results are taken from the call; the function answers through the context's result
    // methods, and SQLite gives NULL if it sets none.
    lua_call(L, fc->argc + 1, 0);
    return 0;
}

void runFunc(sqlite3_context* c, int argc, sqlite3_value** argv, FuncPhase phase) {
    // Registered with the function by registerFunction; the record is how a callback finds its
    // database, references and Lua state.
    auto* f = static_cast<Func*>(sqlite3_user_data(c));
    Db* d = f->d;
    // A step that cannot run stays silent, because the group's final call comes through here too
    // and reports the error.
    if (!d) {
        if (phase != kStep) sqlite3_result_error(c, "the Lua function cannot run here", -1);
        return;
    }
    Conn* conn = d->conn;
    lua_State* L = callbackState(d);
    if (!L) {
        // The database was closed meanwhile (or the call came from another
        // Lua state): no Lua, only the group's context let go.
        L = conn ? conn->L : nullptr;
        // The registry check matters: a reference number from one Lua state would release an
        // unrelated slot in another.
        if (phase == kFinal && L && lua_topointer(L, LUA_REGISTRYINDEX) == d->registry) {
            auto* a = static_cast<Agg*>(sqlite3_aggregate_context(c, 0));
            if (a) unref(L, a->ctxRef);
        }
        if (phase != kStep) sqlite3_result_error(c, "the Lua function cannot run here", -1);
        return;
    }
    FuncCall fc{f, c, argc, argv, phase, nullptr};
    const Guard g = enter(conn, L);
    const int status = lua_cpcall(L, funcBody, &fc);
    // Expires the context at once, also after an error; the object itself may live on in a script
    // variable or in the group's reference.
    if (fc.ctx) fc.ctx->c = nullptr;
    if (status != 0) {
        // SQLite copies the message, so the Lua string can be popped afterwards. An error object
        // without a string form gets a fixed text.
        size_t len = 0;
        const char* msg = lua_tolstring(L, -1, &len);
        if (msg)
            sqlite3_result_error(c, msg, static_cast<int>(len > INT_MAX ? INT_MAX : len));
        else
            sqlite3_result_error(c, "error in a Lua function", -1);
        lua_pop(L, 1);
    }
    // After the final call, failed or not, the group's context is let go; a can be null when no
    // step ran.
    if (phase == kFinal) {
        auto* a = static_cast<Agg*>(sqlite3_aggregate_context(c, 0));
        if (a) unref(L, a->ctxRef);
    }
    leave(d, g);
}

void scalarCallback(sqlite3_context* c, int argc, sqlite3_value** argv) { runFunc(c, argc, argv, kScalar); }
void stepCallback(sqlite3_context* c, int argc, sqlite3_value** argv) { runFunc(c, argc, argv, kStep); }
void finalCallback(sqlite3_context* c) { runFunc(c, 0, nullptr, kFinal); }

// The lengths travel with the pointers, since SQLite does not promise that the strings it compares
// end in a zero.
struct CollCall {
    Coll* coll;
    int la;
    const void* a;
    int lb;
    const void* b;
    int result;
};

int collBody(lua_State* L) {
    auto* cc = static_cast<CollCall*>(lua_touserdata(L, 1));
    pushRef(L, cc->coll->fnRef);
    lua_pushlstring(L, static_cast<const char*>(cc->a), static_cast<size_t>(cc->la));
    lua_pushlstring(L, static_cast<const char*>(cc->b), static_cast<size_t>(cc->lb));
    lua_call(L, 2, 1);
    if (lua_isnumber(L, -1)) {
        // Truncated to an integer: only its sign counts.
        const double v = lua_tonumber(L, -1);
        // -0.5 gives 0 and -3 gives -1; NaN fails both tests and counts as equal. An answer that
        // is not a number leaves the preset 0.
        cc->result = v <= -1 ? -1 : v >= 1 ? 1 : 0;
    }
    return 0;
}

int collCallback(void* p, int la, const void* a, int lb, const void* b) {
    auto* coll = static_cast<Coll*>(p);
    Db* d = coll->d;
    lua_State* L = d ? callbackState(d) : nullptr;
    // SQLite offers no way to report an error from a comparison, so two strings compare equal when
    // Lua cannot run or raises an error.
    if (!L) return 0;
    CollCall cc{coll, la, a, lb, b, 0};
    const Guard g = enter(d->conn, L);
    if (lua_cpcall(L, collBody, &cc) != 0) {
        lua_pop(L, 1);
        cc.result = 0;
    }
    leave(d, g);
    return cc.result;
}

// ------------------------------------------------------------------ module

Db* newDb(lua_State* L, Conn* c) {
    // The fields are filled before the metatable is set, so __gc finds a complete object even if a
    // later allocation here raises an error.
    auto* d = static_cast<Db*>(lua_newuserdata(L, sizeof(Db)));
    *d = Db{nullptr, lua_topointer(L, LUA_REGISTRYINDEX), nullptr, nullptr, nullptr, {}, {}};
    for (int i = 0; i < kHookCount; ++i) d->hookFn[i] = d->hookUd[i] = LUA_NOREF;
    luaL_getmetatable(L, kDbType);
    lua_setmetatable(L, -2);
    // The environment holds the database itself and becomes its
    // statements' environment: a statement keeps its database alive.
    lua_createtable(L, 1, 0);
    lua_pushvalue(L, -2);
    lua_rawseti(L, -2, 1);
    lua_setfenv(L, -2);
    if (c) {
        d->conn = c;
        // Counts this object in, so the record lives until the last object using it is collected.
        ++c->wrappers;
    }
    return d;
}

int openWith(lua_State* L, const char* path, int flags) {
    // The object and the record come before the connection, so that
    // running out of memory cannot leak an open handle.
    Db* d = newDb(L, nullptr);
    auto* c = new Conn();
    d->conn = c;
    c->wrappers = 1;
    // Marked closed until the open succeeds; if it fails, collecting the object frees the record
    // without trying to close a handle.
    c->closed = true;
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path, &db, flags, nullptr);
    // On success the database pushed by newDb is the one result; on failure the script gets nil,
    // the code and the message.
    if (rc == SQLITE_OK) {
        {
            std::lock_guard<std::mutex> lock(liveMutex());
            live()[db] = c;
        }
        c->handle = db;
        c->closed = false;
        return 1;
    }
    lua_pushnil(L);
    lua_pushinteger(L, rc);
    // The message belongs to the handle and is copied into Lua before the close; db is null when
    // SQLite could not even allocate it.
    lua_pushstring(L, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    // SQLite can return a handle along with an error, so a failed open still has to be closed;
    // null is accepted.
    sqlite3_close_v2(db);
    return 3;
}

// The flags a script may pass; mOpen masks other bits away.
const int kOpenFlags = SQLITE_OPEN_READONLY | SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI |
                       SQLITE_OPEN_MEMORY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_SHAREDCACHE |
                       SQLITE_OPEN_PRIVATECACHE;

int mOpen(lua_State* L) {
    const char* path = luaL_checkstring(L, 1);
    const int flags = lua_isnoneornil(L, 2) ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                                            : clampInt(luaL_checknumber(L, 2), 0) & kOpenFlags;
    return openWith(L, path, flags);
}

int mOpenMemory(lua_State* L) { return openWith(L, ":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE); }

int mOpenPtr(lua_State* L) {
    luaL_checktype(L, 1, LUA_TLIGHTUSERDATA);
    // The pointer is just compared with the known handles, not followed, so an unknown one ends in
    // an argument error.
    auto* handle = static_cast<sqlite3*>(lua_touserdata(L, 1));
    Conn* c = nullptr;
    {
        std::lock_guard<std::mutex> lock(liveMutex());
        auto it = live().find(handle);
        if (it != live().end()) c = it->second;
    }
    if (!c || c->closed || !c->handle) return luaL_argerror(L, 1, "not a valid SQLite3 pointer");
    // The new object shares the connection but has its own lists of statements, functions and hook
    // references; closing either object closes both.
    newDb(L, c);
    return 1;
}

int mVersion(lua_State* L) {
    lua_pushstring(L, sqlite3_libversion());
    return 1;
}

int mLversion(lua_State* L) {
    lua_pushstring(L, kVersion);
    return 1;
}

int mComplete(lua_State* L) {
    lua_pushboolean(L, sqlite3_complete(luaL_checkstring(L, 1)));
    return 1;
}

int mTempDirectory(lua_State* L) {
    // Called without arguments this just reads the setting; an explicit nil clears it. The old
    // value is returned in both cases.
    const bool set = lua_gettop(L) > 0;
    const char* dir = set ? luaL_optstring(L, 1, nullptr) : nullptr;
    if (sqlite3_temp_directory)
        lua_pushstring(L, sqlite3_temp_directory);
    else
        lua_pushnil(L);
    if (set) {
        // SQLite expects this global to be memory it can release with sqlite3_free, hence
        // sqlite3_mprintf. The old value is already copied into Lua by the time it is freed.
        char* copy = dir ? sqlite3_mprintf("%s", dir) : nullptr;
        if (dir && !copy) return luaL_error(L, "out of memory");
        sqlite3_free(sqlite3_temp_directory);
        sqlite3_temp_directory = copy;
    }
    return 1;
}

int mBackupInit(lua_State* L) {
    Db* target = checkDb(L, 1);
    const char* targetName = luaL_checkstring(L, 2);
    Db* source = checkDb(L, 3);
    const char* sourceName = luaL_checkstring(L, 4);
    checkUsable(L, target);
    checkUsable(L, source);
    // Created before the backup itself, so running out of memory cannot leave a backup handle
    // without an owner.
    auto* b = static_cast<Backup*>(lua_newuserdata(L, sizeof(Backup)));
    *b = Backup{nullptr, target, source};
    luaL_getmetatable(L, kBackupType);
    lua_setmetatable(L, -2);
    // Slots 1 and 2 hold the two database objects; endBackup swaps the table for an empty one to
    // let them go.
    lua_createtable(L, 2, 0);
    lua_pushvalue(L, 1);
    lua_rawseti(L, -2, 1);
    lua_pushvalue(L, 3);
    lua_rawseti(L, -2, 2);
    lua_setfenv(L, -2);
    b->bk = sqlite3_backup_init(target->conn->handle, targetName, source->conn->handle, sourceName);
    // On failure nothing is returned; SQLite leaves the error on the target connection, where
    // errcode and errmsg can read it.
    if (!b->bk) return 0;
    return 1;
}

// Installed as __newindex of the module table, which is its own metatable.
int mReadonly(lua_State* L) { return luaL_error(L, "attempt to change readonly table"); }

// ---------------------------------------------------------------- database

int dbIsopen(lua_State* L) {
    // Uses toDb, so asking a closed database gives false instead of an error.
    lua_pushboolean(L, isOpen(toDb(L, 1)));
    return 1;
}
int dbLastInsertRowid(lua_State* L) {
    // Converted to a double, so a rowid beyond 2^53 may be rounded.
    lua_pushnumber(L, static_cast<double>(sqlite3_last_insert_rowid(checkDb(L, 1)->conn->handle)));
    return 1;
}
int dbChanges(lua_State* L) {
    lua_pushinteger(L, sqlite3_changes(checkDb(L, 1)->conn->handle));
    return 1;
}
int dbTotalChanges(lua_State* L) {
    lua_pushinteger(L, sqlite3_total_changes(checkDb(L, 1)->conn->handle));
    return 1;
}
int dbErrcode(lua_State* L) {
    lua_pushinteger(L, sqlite3_errcode(checkDb(L, 1)->conn->handle));
    return 1;
}
int dbErrmsg(lua_State* L) {
    lua_pushstring(L, sqlite3_errmsg(checkDb(L, 1)->conn->handle));
    return 1;
}
int dbInterrupt(lua_State* L) {
    sqlite3_interrupt(checkDb(L, 1)->conn->handle);
    return 0;
}
int dbDbFilename(lua_State* L) {
    Db* d = checkDb(L, 1);
    const char* name = luaL_checkstring(L, 2);
    // SQLite answers null for a name that is not attached, and the script gets nil.
    const char* file = sqlite3_db_filename(d->conn->handle, name);
    if (file)
        lua_pushstring(L, file);
    else
        lua_pushnil(L);
    return 1;
}
int dbGetPtr(lua_State* L) {
    // open_ptr takes this light userdata; holding it does not keep the connection open.
    lua_pushlightuserdata(L, checkDb(L, 1)->conn->handle);
    return 1;
}

int dbExec(lua_State* L) {
    // Runs the statements of the text one after another. With a function as argument 3, that
    // function is called once per row and can stop the run. The result code is returned, not
    // raised, also when the handler failed.
    Db* d = checkDb(L, 1);
    const char* sql = luaL_checkstring(L, 2);
    checkUsable(L, d);
    Conn* c = d->conn;
    if (lua_isnoneornil(L, 3)) {
        // SQL functions, hooks and collations can still call Lua during a plain exec, so this path
        // needs the guard too.
        const Guard g = enter(c, L);
        const int rc = sqlite3_exec(c->handle, sql, nullptr, nullptr, nullptr);
        leave(d, g);
        lua_pushinteger(L, rc);
        return 1;
    }
    luaL_checktype(L, 3, LUA_TFUNCTION);
    // Leaves exactly four slots: an absent user data becomes nil and extra arguments are dropped.
    lua_settop(L, 4);
    ExecCall e{d, LUA_NOREF, LUA_NOREF, LUA_NOREF, LUA_NOREF, 0, nullptr, nullptr, 0};
    lua_pushvalue(L, 3);
    e.fnRef = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pushvalue(L, 4);
    e.udRef = luaL_ref(L, LUA_REGISTRYINDEX);
    const Guard g = enter(c, L);
    const int rc = sqlite3_exec(c->handle, sql, execCallback, &e, nullptr);
    leave(d, g);
    // Also reached when the handler failed, because its errors come back as a result code and not
    // as a Lua error that would jump past the releases.
    unref(L, e.fnRef);
    unref(L, e.udRef);
    unref(L, e.valuesRef);
    unref(L, e.namesRef);
    lua_pushinteger(L, rc);
    return 1;
}

// Prepares the first statement of `sql`. Pushes the statement and returns
// OK (the statement closed when the text holds none), or pushes nothing and
// returns SQLite's code.
int prepareInto(lua_State* L, Db* d, int dbIndex, const char* sql, size_t len, bool internal, const char** tail) {
    // The length goes to SQLite as an int and must not turn negative, which would mean text up to
    // the first zero.
    if (len > static_cast<size_t>(INT_MAX)) return luaL_error(L, "statement text too long");
    // The object exists, closed, before the handle does, so a memory error here leaks nothing.
    auto* s = static_cast<Stmt*>(lua_newuserdata(L, sizeof(Stmt)));
    *s = Stmt{nullptr, nullptr, nullptr, nullptr, false, internal, 0};
    luaL_getmetatable(L, kStmtType);
    lua_setmetatable(L, -2);
    // Sharing the database's environment keeps the Db alive as long as this statement, so owner
    // stays valid.
    lua_getfenv(L, dbIndex);
    lua_setfenv(L, -2);
    Conn* c = d->conn;
    sqlite3_stmt* h = nullptr;
    const Guard g = enter(c, L);
    const int rc = sqlite3_prepare_v2(c->handle, sql, static_cast<int>(len), &h, tail);
    leave(d, g);
    if (!isOpen(d)) {
        // A busy handler closed the database while the schema was read.
        if (h) sqlite3_finalize(h);
        return luaL_error(L, kClosedDb);
    }
    if (rc != SQLITE_OK) {
        if (h) sqlite3_finalize(h);
        lua_pop(L, 1);
        return rc;
    }
    // h is null for empty text or a comment; the object then stays closed and outside the list.
    if (h) {
        s->stmt = h;
        s->owner = d;
        // Put at the head, so a close or close_vm meets the newest statement first.
        s->next = d->statements;
        if (s->next) s->next->prev = s;
        d->statements = s;
    }
    return SQLITE_OK;
}

int dbPrepare(lua_State* L) {
    Db* d = checkDb(L, 1);
    size_t len = 0;
    const char* sql = luaL_checklstring(L, 2, &len);
    checkUsable(L, d);
    const char* tail = nullptr;
    // The script gets the statement and the unread rest of the text, or nil and the code.
    const int rc = prepareInto(L, d, 1, sql, len, false, &tail);
    if (rc != SQLITE_OK) {
        lua_pushnil(L);
        lua_pushinteger(L, rc);
        return 2;
    }
    // For "SELECT 1; SELECT 2" the tail is " SELECT 2", ready for the next prepare. tail points
    // into sql, which stays valid because it is still argument 2 on the stack.
    if (tail && tail >= sql && tail <= sql + len)
        lua_pushlstring(L, tail, static_cast<size_t>(sql + len - tail));
    else
        lua_pushliteral(L, "");
    return 2;
}

enum RowKind { kNamed, kArray, kUnpacked };

int pushRow(lua_State* L, sqlite3_stmt* stmt, RowKind kind) {
    // sqlite3_data_count is 0 without a current row; a table then comes out empty and the unpacked
    // form returns nothing.
    const int n = sqlite3_data_count(stmt);
    if (kind == kUnpacked) {
        luaL_checkstack(L, n, "too many columns");
        for (int i = 0; i < n; ++i) pushColumn(L, stmt, i);
        return n;
    }
    // The array part or the hash part is sized in advance for n entries, depending on the kind.
    lua_createtable(L, kind == kArray ? n : 0, kind == kNamed ? n : 0);
    for (int i = 0; i < n; ++i) {
        if (kind == kNamed) {
            const char* name = sqlite3_column_name(stmt, i);
            lua_pushstring(L, name ? name : "");
            pushColumn(L, stmt, i);
            // Two columns with the same name share a key and the later one wins; a NULL column
            // leaves its key absent.
            lua_rawset(L, -3);
        } else {
            pushColumn(L, stmt, i);
            lua_rawseti(L, -2, i + 1);
        }
    }
    return 1;
}

// One step of a statement, counted as running so that its own functions
// cannot finalize or step it underneath SQLite.
int stepStmt(lua_State* L, Stmt* s) {
    // Copied because finalizeStmt clears the owner, and Lua code run by the step may finalize s.
    // The handle outlives that too: it waits in pending until leave.
    Db* d = s->owner;
    Conn* c = d->conn;
    sqlite3_stmt* h = s->stmt;
    // No row while it runs: its own functions read nothing stale.
    s->hasRow = false;
    ++s->running;
    const Guard g = enter(c, L);
    const int rc = sqlite3_step(h);
    leave(d, g);
    --s->running;
    // Closed during the step (through another object of the connection):
    // closed here too, which lets SQLite free the connection.
    if (s->stmt && !isOpen(d)) finalizeStmt(s, L);
    // rc can be ROW although the statement was finalized from its own function; there is no row to
    // read then.
    s->hasRow = rc == SQLITE_ROW && s->stmt != nullptr;
    return rc;
}

// Iterator: upvalue 1 the statement, 2 the row kind. Statements of the db
// iterators are finalized at the end, the script's own are reset.
int rowIterator(lua_State* L) {
    // Set by pushIterator, so the type is known; the arguments a for loop passes are ignored.
    auto* s = static_cast<Stmt*>(lua_touserdata(L, lua_upvalueindex(1)));
    const auto kind = static_cast<RowKind>(lua_tointeger(L, lua_upvalueindex(2)));
    if (s->stmt && !isOpen(s->owner)) finalizeStmt(s, L);
    if (!s->stmt) return luaL_error(L, kClosedStmt);
    checkUsable(L, s->owner);
    if (s->running) return luaL_error(L, "the statement is running (called from one of its own SQL functions)");
    const int rc = stepStmt(L, s);
    // Closed from inside one of its own callbacks: the loop ends.
    if (!s->stmt) return 0;
    if (rc == SQLITE_ROW) return pushRow(L, s->stmt, kind);
    // The message is copied before the statement is finalized or reset, since it is reached
    // through that statement. The error is raised at the end, after the cleanup.
    if (rc != SQLITE_DONE) lua_pushstring(L, sqlite3_errmsg(sqlite3_db_handle(s->stmt)));
    if (s->internal) {
        finalizeStmt(s, L);
    } else {
        Db* d = s->owner;
        Conn* c = d->conn;
        const Guard g = enter(c, L);
        // The reset lets the script run its own statement again; SQLite keeps the bindings.
        sqlite3_reset(s->stmt);
        leave(d, g);
    }
    if (rc != SQLITE_DONE) return lua_error(L);
    return 0;
}

void pushIterator(lua_State* L, int stmtIndex, RowKind kind) {
    // The closure holds the statement as an upvalue, which keeps it from being collected in the
    // middle of a loop; it is pushed again as the loop's state value. stmtIndex must be absolute,
    // since values are pushed before its second use.
    lua_pushvalue(L, stmtIndex);
    lua_pushinteger(L, kind);
    lua_pushcclosure(L, rowIterator, 2);
    lua_pushvalue(L, stmtIndex);
}

int dbRowsOf(lua_State* L, RowKind kind) {
    // Shared by rows, nrows and urows. The statement is marked internal, so the iterator finalizes
    // it at the end; a loop left early keeps it open until it is collected or the database runs
    // close or close_vm.
    Db* d = checkDb(L, 1);
    size_t len = 0;
    const char* sql = luaL_checklstring(L, 2, &len);
    checkUsable(L, d);
    // Counted before the statement is pushed: with two values after the SQL this is 4 - 2 = 2.
    const int given = lua_gettop(L) - 2;
    if (prepareInto(L, d, 1, sql, len, true, nullptr) != SQLITE_OK)
        return luaL_error(L, "%s", sqlite3_errmsg(d->conn->handle));
    const int stmtIndex = lua_gettop(L);
    auto* s = static_cast<Stmt*>(lua_touserdata(L, stmtIndex));
    // Without extra arguments the parameters stay unbound, which SQLite reads as NULL.
    if (given > 0 && s->stmt) {
        int rc = SQLITE_OK;
        // A single table binds by name; otherwise value i sits at index i + 2, behind the database
        // and the SQL.
        if (given == 1 && lua_istable(L, 3)) {
            rc = bindNames(L, s, 3);
        } else {
            const int count = sqlite3_bind_parameter_count(s->stmt);
            if (given != count) {
                finalizeStmt(s, L);
                return luaL_error(L, "Required either %d parameters or a single table, got %d.", count, given);
            }
            for (int i = 1; i <= given && rc == SQLITE_OK; ++i) rc = bindValue(L, s->stmt, i, i + 2);
        }
        if (rc != SQLITE_OK) {
            // Finalized before the error is raised, since the script never gets hold of this
            // statement and it would otherwise wait for the garbage collector.
            finalizeStmt(s, L);
            return luaL_error(L, "%s", sqlite3_errstr(rc));
        }
    }
    pushIterator(L, stmtIndex, kind);
    return 2;
}
int dbRows(lua_State* L) { return dbRowsOf(L, kArray); }
int dbNrows(lua_State* L) { return dbRowsOf(L, kNamed); }
int dbUrows(lua_State* L) { return dbRowsOf(L, kUnpacked); }

int dbClose(lua_State* L) {
    Db* d = toDb(L, 1);
    if (!isOpen(d)) {
        // Closed through another object: this one may still have statements and references of its
        // own to release. Closing again returns OK.
        if (d->conn) closeDb(d, L);
        lua_pushinteger(L, SQLITE_OK);
        return 1;
    }
    lua_pushinteger(L, closeDb(d, L));
    return 1;
}

int dbCloseVm(lua_State* L) {
    Db* d = checkDb(L, 1);
    // With a true argument just the statements made by the database's row iterators go. In the
    // loop, next is read first because finalizeStmt cuts the links.
    const bool temponly = lua_toboolean(L, 2) != 0;
    Stmt* s = d->statements;
    while (s) {
        Stmt* next = s->next;
        if (!temponly || s->internal) finalizeStmt(s, L);
        s = next;
    }
    return 0;
}

int dbGc(lua_State* L) {
    Db* d = toDb(L, 1);
    Conn* c = d->conn;
    // The metatable is its own __index, so a script can call this by hand; the later collection
    // then finds conn null and stops here.
    if (!c) return 0;
    // Collecting one object closes the connection for the others that share it, like an explicit
    // close.
    closeDb(d, L);
    clearHooks(d, L);
    if (!c->handle) {
        releaseFuncs(d, L);
    } else {
        // SQLite is running on the connection for another object of it and
        // may still call these: they outlive this object, knowing no Lua.
        for (Func* f = d->funcs; f; f = f->next) {
            f->d = nullptr;
            unref(L, f->fnRef);
            unref(L, f->finalRef);
            unref(L, f->udRef);
            // Pushing f leaves its next link intact, so the loop can go on; reallyClose deletes
            // the records later.
            c->orphanFuncs.push_back(f);
        }
        for (Coll* k = d->colls; k; k = k->next) {
            k->d = nullptr;
            unref(L, k->fnRef);
            c->orphanColls.push_back(k);
        }
        d->funcs = nullptr;
        d->colls = nullptr;
    }
    // A call into SQLite always holds an object of its connection, so the
    // last one goes only when none runs.
    d->conn = nullptr;
    if (--c->wrappers == 0) delete c;
    return 0;
}

int dbToString(lua_State* L) {
    Db* d = toDb(L, 1);
    if (isOpen(d))
        lua_pushfstring(L, "sqlite database (%p)", static_cast<void*>(d));
    else
        lua_pushliteral(L, "sqlite database (closed)");
    return 1;
}

// Stores the handler at `fnIndex` (nil or absent removes it) and its udata.
// Returns false when the handler was removed.
bool setHook(lua_State* L, Db* d, Hook hook, int fnIndex) {
    // The old handler goes first. Until the caller has changed the SQLite callback, runHook finds
    // no reference and skips the call.
    unref(L, d->hookFn[hook]);
    unref(L, d->hookUd[hook]);
    if (lua_isnoneornil(L, fnIndex)) return false;
    luaL_checktype(L, fnIndex, LUA_TFUNCTION);
    lua_pushvalue(L, fnIndex);
    d->hookFn[hook] = luaL_ref(L, LUA_REGISTRYINDEX);
    // The user data sits right behind the function; nil becomes LUA_REFNIL, which pushRef turns
    // back into nil.
    lua_pushvalue(L, fnIndex + 1);
    d->hookUd[hook] = luaL_ref(L, LUA_REGISTRYINDEX);
    return true;
}

// Checks the handler argument before anything changes.
void checkHandler(lua_State* L, int index) {
    if (!lua_isnoneornil(L, index)) luaL_checktype(L, index, LUA_TFUNCTION);
}

int dbBusyHandler(lua_State* L) {
    Db* d = checkDb(L, 1);
    checkHandler(L, 2);
    const bool on = setHook(L, d, kBusy, 2);
    // The handler gets its user data and the number of earlier tries, and a true answer retries.
    // SQLite keeps d as a raw pointer, so closeDb takes the hook out before the object goes.
    sqlite3_busy_handler(d->conn->handle, on ? busyCallback : nullptr, on ? d : nullptr);
    return 0;
}

int dbBusyTimeout(lua_State* L) {
    Db* d = checkDb(L, 1);
    const int ms = clampInt(luaL_checknumber(L, 2), 0);
    // SQLite has one busy handler per connection and the timeout replaces it, so the Lua one is
    // released.
    unref(L, d->hookFn[kBusy]);
    unref(L, d->hookUd[kBusy]);
    sqlite3_busy_timeout(d->conn->handle, ms);
    return 0;
}

int dbProgressHandler(lua_State* L) {
    Db* d = checkDb(L, 1);
    if (lua_isnoneornil(L, 2)) {
        setHook(L, d, kProgress, 2);
        sqlite3_progress_handler(d->conn->handle, 0, nullptr, nullptr);
        return 0;
    }
    // n is roughly the number of SQLite virtual machine instructions between calls; below 1, which
    // NaN also leads to, SQLite turns the handler off.
    const int n = clampInt(luaL_checknumber(L, 2), 0);
    // Both arguments are checked before setHook runs, so a bad call leaves the old handler in
    // place.
    luaL_checktype(L, 3, LUA_TFUNCTION);
    setHook(L, d, kProgress, 3);
    sqlite3_progress_handler(d->conn->handle, n, progressCallback, d);
    return 0;
}

int dbTrace(lua_State* L) {
    Db* d = checkDb(L, 1);
    checkHandler(L, 2);
    const bool on = setHook(L, d, kTrace, 2);
    // The handler gets its user data and the SQL text; its answer and its errors are ignored.
    sqlite3_trace(d->conn->handle, on ? traceCallback : nullptr, on ? d : nullptr);
    return 0;
}

int dbUpdateHook(lua_State* L) {
    Db* d = checkDb(L, 1);
    checkHandler(L, 2);
    const bool on = setHook(L, d, kUpdate, 2);
    // The handler gets its user data, the operation code, the database name, the table name and
    // the rowid; its answer is ignored.
    sqlite3_update_hook(d->conn->handle, on ? updateCallback : nullptr, on ? d : nullptr);
    return 0;
}

int dbCommitHook(lua_State* L) {
    Db* d = checkDb(L, 1);
    checkHandler(L, 2);
    const bool on = setHook(L, d, kCommit, 2);
    sqlite3_commit_hook(d->conn->handle, on ? commitCallback : nullptr, on ? d : nullptr);
    return 0;
}

int dbRollbackHook(lua_State* L) {
    Db* d = checkDb(L, 1);
    checkHandler(L, 2);
    const bool on = setHook(L, d, kRollback, 2);
    // The handler gets just its user data, and its answer cannot stop the rollback.
    sqlite3_rollback_hook(d->conn->handle, on ? rollbackCallback : nullptr, on ? d : nullptr);
    return 0;
}

// Registers a function or aggregate. The record replaces one of the same
// name and argument count only once SQLite accepted it (SQLite refuses while
// statements of the connection run, so the old one is never in use).
int registerFunction(lua_State* L, bool aggregate) {
    Db* d = checkDb(L, 1);
    const char* name = luaL_checkstring(L, 2);
    // SQLite takes -1 as any number of arguments. NaN becomes INT_MIN, a count SQLite refuses.
    const int nargs = clampInt(luaL_checknumber(L, 3), INT_MIN);
    luaL_checktype(L, 4, LUA_TFUNCTION);
    // A scalar function has its user data at 5; an aggregate has step, final and user data at 4, 5
    // and 6.
    const int udIndex = aggregate ? 6 : 5;
    if (aggregate) luaL_checktype(L, 5, LUA_TFUNCTION);
    checkUsable(L, d);
    // SQLite stores this address and runFunc reads it back, so the record must stay where it is
    // while it is registered.
    auto* f = new Func{d, LUA_NOREF, LUA_NOREF, LUA_NOREF, nargs, name, nullptr};
    lua_pushvalue(L, 4);
    f->fnRef = luaL_ref(L, LUA_REGISTRYINDEX);
    if (aggregate) {
        lua_pushvalue(L, 5);
        f->finalRef = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    lua_pushvalue(L, udIndex);
    f->udRef = luaL_ref(L, LUA_REGISTRYINDEX);
    const int rc = aggregate ? sqlite3_create_function(d->conn->handle, name, nargs, SQLITE_UTF8, f, nullptr,
                                                       stepCallback, finalCallback)
                             : sqlite3_create_function(d->conn->handle, name, nargs, SQLITE_UTF8, f, scalarCallback,
                                                       nullptr, nullptr);
    // The old record is untouched at this point and keeps working; just the new one is undone, and
    // the script gets false.
    if (rc != SQLITE_OK) {
        unref(L, f->fnRef);
        unref(L, f->finalRef);
        unref(L, f->udRef);
        delete f;
        lua_pushboolean(L, 0);
        return 1;
    }
    // Walking with a pointer to the link unlinks the head like any other record. sqlite3_stricmp
    // follows SQLite, where function names ignore case.
    for (Func** p = &d->funcs; *p; p = &(*p)->next) {
        Func* old = *p;
        if (old->nargs == nargs && sqlite3_stricmp(old->name.c_str(), name) == 0) {
            *p = old->next;
            unref(L, old->fnRef);
            unref(L, old->finalRef);
            unref(L, old->udRef);
            delete old;
            break;
        }
    }
    // Linked after the search, or the loop would find and delete the new record.
    f->next = d->funcs;
    d->funcs = f;
    lua_pushboolean(L, 1);
    return 1;
}
int dbCreateFunction(lua_State* L) { return registerFunction(L, false); }
int dbCreateAggregate(lua_State* L) { return registerFunction(L, true); }

int dbCreateCollation(lua_State* L) {
    Db* d = checkDb(L, 1);
    const char* name = luaL_checkstring(L, 2);
    // nil, or no argument at all, removes the collation.
    if (!lua_isnoneornil(L, 3) && !lua_isfunction(L, 3))
        return luaL_error(L, "create_collation: function or nil expected");
    checkUsable(L, d);
    Coll* c = nullptr;
    int rc;
    if (lua_isfunction(L, 3)) {
        c = new Coll{d, LUA_NOREF, name, nullptr};
        lua_pushvalue(L, 3);
        c->fnRef = luaL_ref(L, LUA_REGISTRYINDEX);
        rc = sqlite3_create_collation(d->conn->handle, name, SQLITE_UTF8, c, collCallback);
    } else {
        rc = sqlite3_create_collation(d->conn->handle, name, SQLITE_UTF8, nullptr, nullptr);
    }
    // Nothing is returned on success or failure, so a script has to look at errcode to learn how
    // it went.
    if (rc != SQLITE_OK) {
        if (c) {
            unref(L, c->fnRef);
            delete c;
        }
        return 0;
    }
    // Runs for a removal as well; c is null then and the old record goes without a successor.
    for (Coll** p = &d->colls; *p; p = &(*p)->next) {
        Coll* old = *p;
        if (sqlite3_stricmp(old->name.c_str(), name) == 0) {
            *p = old->next;
            unref(L, old->fnRef);
            delete old;
            break;
        }
    }
    if (c) {
        c->next = d->colls;
        d->colls = c;
    }
    return 0;
}

// Native code is never loaded on a script's word.
int dbLoadExtension(lua_State* L) {
    // A closed database raises an error here, before the arguments are looked at.
    checkDb(L, 1);
    if (lua_isnoneornil(L, 2)) {
        lua_pushboolean(L, 1);
        return 1;
    }
    luaL_checkstring(L, 2);
    lua_pushboolean(L, 0);
    lua_pushliteral(L, "loading extensions is disabled");
    return 2;
}

// --------------------------------------------------------------- statement

int stmtIsopen(lua_State* L) {
    auto* s = static_cast<Stmt*>(luaL_checkudata(L, 1, kStmtType));
    // owner is read just when stmt is set, as a closed statement has none.
    lua_pushboolean(L, s->stmt != nullptr && isOpen(s->owner));
    return 1;
}

int stmtStep(lua_State* L) {
    Stmt* s = checkRunnable(L, 1);
    // The code goes back as it is: ROW, DONE or an error number. Errors are not raised here,
    // unlike in the iterators.
    lua_pushinteger(L, stepStmt(L, s));
    return 1;
}

int stmtReset(lua_State* L) {
    Stmt* s = checkRunnable(L, 1);
    Db* d = s->owner;
    Conn* c = d->conn;
    // The column values end with the reset, so the getters must refuse until the next step gives a
    // row.
    s->hasRow = false;
    const Guard g = enter(c, L);
    // sqlite3_reset repeats the error of the last step, so a code other than OK does not mean that
    // the reset itself failed.
    const int rc = sqlite3_reset(s->stmt);
    leave(d, g);
    lua_pushinteger(L, rc);
    return 1;
}

int stmtFinalize(lua_State* L) {
    // A second finalize raises an error, as the statement is closed by then; collection goes
    // through stmtGc, which does not.
    Stmt* s = checkStmt(L, 1);
    lua_pushinteger(L, finalizeStmt(s, L));
    return 1;
}

int stmtGc(lua_State* L) {
    auto* s = static_cast<Stmt*>(luaL_checkudata(L, 1, kStmtType));
    // If the database's own __gc ran first, the handle is already null and this does nothing. In
    // the other order the statement unlinks itself here.
    finalizeStmt(s, L);
    return 0;
}

int stmtColumns(lua_State* L) {
    lua_pushinteger(L, sqlite3_column_count(checkStmt(L, 1)->stmt));
    return 1;
}

int stmtLastInsertRowid(lua_State* L) {
    Stmt* s = checkStmt(L, 1);
    // Belongs to the connection: the last insert may have come from another statement.
    lua_pushnumber(L, static_cast<double>(sqlite3_last_insert_rowid(s->owner->conn->handle)));
    return 1;
}

// Parameter number `arg`, checked against the statement's parameters.
int checkParam(lua_State* L, Stmt* s, int arg) {
    const double v = luaL_checknumber(L, arg);
    const int count = sqlite3_bind_parameter_count(s->stmt);
    // Tested as a double before the cast, so NaN and huge values fail. With two parameters 2.9
    // passes and becomes 2, while 0.5 and 3 raise an error.
    if (!(v >= 1 && v < static_cast<double>(count) + 1))
        luaL_error(L, "bind index out of range [1..%d]", count);
    return static_cast<int>(v);
}

int stmtBind(lua_State* L) {
    Stmt* s = checkStmt(L, 1);
    const int n = checkParam(L, s, 2);
    lua_pushinteger(L, bindValue(L, s->stmt, n, 3));
    return 1;
}

int stmtBindBlob(lua_State* L) {
    Stmt* s = checkStmt(L, 1);
    // Unlike in bind, the index is not checked here: SQLite answers RANGE for a bad one, NaN
    // included, and the script gets that code.
    const int n = clampInt(luaL_checknumber(L, 2), 0);
    size_t len = 0;
    const char* bytes = luaL_checklstring(L, 3, &len);
    lua_pushinteger(L, sqlite3_bind_blob64(s->stmt, n, bytes, len, SQLITE_TRANSIENT));
    return 1;
}

int stmtBindValues(lua_State* L) {
    Stmt* s = checkStmt(L, 1);
    const int given = lua_gettop(L) - 1;
    const int count = sqlite3_bind_parameter_count(s->stmt);
    // nil values count as long as they are written out: bind_values(1, nil) gives 2.
    if (given != count)
        return luaL_error(L, "incorrect number of parameters to bind (%d given, %d to bind)", given, count);
    for (int i = 1; i <= given; ++i) {
        const int rc = bindValue(L, s->stmt, i, i + 1);
        // Parameters bound before the failing one keep their new values.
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
    lua_pushinteger(L, bindNames(L, s, 2));
    return 1;
}

int stmtBindParameterCount(lua_State* L) {
    lua_pushinteger(L, sqlite3_bind_parameter_count(checkStmt(L, 1)->stmt));
    return 1;
}

int stmtBindParameterName(lua_State* L) {
    Stmt* s = checkStmt(L, 1);
    const char* name = sqlite3_bind_parameter_name(s->stmt, checkParam(L, s, 2));
    // '?' and '?3' both report nil; SQLite itself has no name for a plain '?'.
    if (name && name[0] != '?')
        lua_pushstring(L, name);
    else
        lua_pushnil(L);
    return 1;
}

// Value getters need the row the last step made.
Stmt* checkRow(lua_State* L) {
    Stmt* s = checkStmt(L, 1);
    // There is no row before the first step, after DONE, after an error or after a reset.
    if (!s->hasRow) luaL_error(L, "misuse of function");
    return s;
}

// Column number `arg`, checked against the columns of the current row.
int checkColumn(lua_State* L, Stmt* s, int arg) {
    const double v = luaL_checknumber(L, arg);
    const int count = sqlite3_data_count(s->stmt);
    // Column numbers start at 0. With three columns 2.9 passes and becomes 2, while -0.5 and 3
    // raise an error. Without a row the count is 0 and no index passes.
    if (!(v >= 0 && v < static_cast<double>(count))) luaL_error(L, "index out of range [0..%d]", count - 1);
    return static_cast<int>(v);
}

int stmtGetValue(lua_State* L) {
    Stmt* s = checkRow(L);
    pushColumn(L, s->stmt, checkColumn(L, s, 2));
    return 1;
}
int stmtGetValues(lua_State* L) { return pushRow(L, checkRow(L)->stmt, kArray); }
int stmtGetNamedValues(lua_State* L) { return pushRow(L, checkRow(L)->stmt, kNamed); }
int stmtGetUvalues(lua_State* L) { return pushRow(L, checkRow(L)->stmt, kUnpacked); }

int stmtGetName(lua_State* L) {
    Stmt* s = checkStmt(L, 1);
    // checkColumn counts the columns of the current row, so a row is needed here, unlike in
    // get_names.
    lua_pushstring(L, sqlite3_column_name(s->stmt, checkColumn(L, s, 2)));
    return 1;
}
int stmtGetType(lua_State* L) {
    Stmt* s = checkStmt(L, 1);
    // An expression has no declared type; SQLite returns null and lua_pushstring turns that into
    // nil.
    lua_pushstring(L, sqlite3_column_decltype(s->stmt, checkColumn(L, s, 2)));
    return 1;
}

enum TextKind { kNames, kTypes, kNamedTypes };

// Names or declared types of every result column, row or no row; a column
// without a declared type (an expression) leaves nil.
int pushColumnTexts(lua_State* L, TextKind what, bool unpacked) {
    sqlite3_stmt* stmt = checkStmt(L, 1)->stmt;
    const int n = sqlite3_column_count(stmt);
    // Unpacked texts stay on the stack as n results, which needs the room checked first; otherwise
    // one table is returned.
    if (unpacked)
        luaL_checkstack(L, n, "too many columns");
    else
        lua_createtable(L, what == kNamedTypes ? 0 : n, what == kNamedTypes ? n : 0);
    for (int i = 0; i < n; ++i) {
        if (what == kNamedTypes) {
            const char* name = sqlite3_column_name(stmt, i);
            lua_pushstring(L, name ? name : "");
            // A missing type stores nil, so that column's key is absent from the table.
            lua_pushstring(L, sqlite3_column_decltype(stmt, i));
            lua_rawset(L, -3);
            continue;
        }
        lua_pushstring(L, what == kTypes ? sqlite3_column_decltype(stmt, i) : sqlite3_column_name(stmt, i));
        if (!unpacked) lua_rawseti(L, -2, i + 1);
    }
    return unpacked ? n : 1;
}
int stmtGetNames(lua_State* L) { return pushColumnTexts(L, kNames, false); }
int stmtGetTypes(lua_State* L) { return pushColumnTexts(L, kTypes, false); }
int stmtGetUnames(lua_State* L) { return pushColumnTexts(L, kNames, true); }
int stmtGetUtypes(lua_State* L) { return pushColumnTexts(L, kTypes, true); }
int stmtGetNamedTypes(lua_State* L) { return pushColumnTexts(L, kNamedTypes, false); }

int stmtRowsOf(lua_State* L, RowKind kind) {
    checkStmt(L, 1);
    // The iterator goes on from where the statement stands, without a reset first, and resets it
    // when the rows end.
    pushIterator(L, 1, kind);
    return 2;
}
int stmtRows(lua_State* L) { return stmtRowsOf(L, kArray); }
int stmtNrows(lua_State* L) { return stmtRowsOf(L, kNamed); }
int stmtUrows(lua_State* L) { return stmtRowsOf(L, kUnpacked); }

int stmtToString(lua_State* L) {
    auto* s = static_cast<Stmt*>(luaL_checkudata(L, 1, kStmtType));
    if (s->stmt && isOpen(s->owner))
        lua_pushfstring(L, "sqlite virtual machine (%p)", static_cast<void*>(s));
    else
        lua_pushliteral(L, "sqlite virtual machine (closed)");
    return 1;
}

// ----------------------------------------------------------------- context

Ctx* checkCtx(lua_State* L) {
    auto* x = static_cast<Ctx*>(luaL_checkudata(L, 1, kCtxType));
    if (!x->c) luaL_argerror(L, 1, "invalid sqlite context");
    return x;
}

Ctx* checkAggregate(lua_State* L) {
    Ctx* x = checkCtx(L);
    // The data methods need the environment table that newCtx gives to aggregates alone.
    if (!x->aggregate) luaL_error(L, "attempt to call aggregate method from scalar function");
    return x;
}

// SQLite keeps a value set inside an aggregate's step and never frees it,
// so the result methods only check their arguments there; result_error
// still fails the statement.
sqlite3_context* resultTarget(Ctx* x) { return x->stepping ? nullptr : x->c; }

int ctxResult(lua_State* L) {
    sqlite3_context* c = resultTarget(checkCtx(L));
    // Booleans, tables and other types raise an error, inside a step as well, since the type is
    // looked at even when c is null.
    switch (lua_type(L, 2)) {
        case LUA_TNONE:
        case LUA_TNIL:
            if (c) sqlite3_result_null(c);
            break;
        case LUA_TNUMBER:
            if (c) sqlite3_result_double(c, lua_tonumber(L, 2));
            break;
        case LUA_TSTRING: {
            size_t len = 0;
            const char* s = lua_tolstring(L, 2, &len);
            if (c) sqlite3_result_text64(c, s, len, SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        default:
            return luaL_error(L, "invalid result type %s", luaL_typename(L, 2));
    }
    return 0;
}
int ctxResultNull(lua_State* L) {
    sqlite3_context* c = resultTarget(checkCtx(L));
    if (c) sqlite3_result_null(c);
    return 0;
}
int ctxResultNumber(lua_State* L) {
    sqlite3_context* c = resultTarget(checkCtx(L));
    const double v = luaL_checknumber(L, 2);
    if (c) sqlite3_result_double(c, v);
    return 0;
}
int ctxResultInt(lua_State* L) {
    sqlite3_context* c = resultTarget(checkCtx(L));
    // Wraps instead of clamping: 4294967301 becomes 5.
    const int v = wrapInt32(luaL_checknumber(L, 2));
    if (c) sqlite3_result_int(c, v);
    return 0;
}
int ctxResultText(lua_State* L) {
    sqlite3_context* c = resultTarget(checkCtx(L));
    size_t len = 0;
    const char* s = luaL_checklstring(L, 2, &len);
    if (c) sqlite3_result_text64(c, s, len, SQLITE_TRANSIENT, SQLITE_UTF8);
    return 0;
}
int ctxResultBlob(lua_State* L) {
    sqlite3_context* c = resultTarget(checkCtx(L));
    size_t len = 0;
    const char* s = luaL_checklstring(L, 2, &len);
    // SQLite copies the bytes, so the Lua string may be collected after the call.
    if (c) sqlite3_result_blob64(c, s, len, SQLITE_TRANSIENT);
    return 0;
}
int ctxResultError(lua_State* L) {
    Ctx* x = checkCtx(L);
    size_t len = 0;
    const char* s = luaL_checklstring(L, 2, &len);
    // Takes x->c directly, past resultTarget, so an error reported in a step reaches SQLite. The
    // length is capped because SQLite takes an int.
    sqlite3_result_error(x->c, s, static_cast<int>(len > INT_MAX ? INT_MAX : len));
    return 0;
}
int ctxUserData(lua_State* L) {
    pushRef(L, checkCtx(L)->f->udRef);
    return 1;
}
int ctxGetAggregateData(lua_State* L) {
    checkAggregate(L);
    lua_getfenv(L, 1);
    // Gives nil until set_aggregate_data has stored something for this group.
    lua_rawgeti(L, -1, 1);
    return 1;
}
int ctxSetAggregateData(lua_State* L) {
    checkAggregate(L);
    // Turns a missing value into nil, which clears the data, and drops extra arguments.
    lua_settop(L, 2);
    lua_getfenv(L, 1);
    lua_pushvalue(L, 2);
    lua_rawseti(L, -2, 1);
    return 0;
}
int ctxAggregateCount(lua_State* L) {
    // In the final step this is the number of step calls the group had, 0 for a group without
    // rows.
    lua_pushinteger(L, checkAggregate(L)->count);
    return 1;
}
int ctxToString(lua_State* L) {
    auto* x = static_cast<Ctx*>(luaL_checkudata(L, 1, kCtxType));
    if (x->c)
        lua_pushfstring(L, "sqlite function context (%p)", static_cast<void*>(x));
    else
        lua_pushliteral(L, "sqlite function context (closed)");
    return 1;
}

// ------------------------------------------------------------------ backup

// A finished backup lets go of its databases.
void endBackup(lua_State* L, Backup* b) {
    b->bk = nullptr;
    b->target = b->source = nullptr;
    // The old environment held the databases; the empty one lets them be collected. The backup
    // must be at stack index 1.
    lua_newtable(L);
    lua_setfenv(L, 1);
}

// A backup whose database was closed is finished on its next use.
Backup* checkBackup(lua_State* L) {
    auto* b = static_cast<Backup*>(luaL_checkudata(L, 1, kBackupType));
    // target and source are set as long as bk is, so bk is tested before they are read.
    if (b->bk && (!isOpen(b->target) || !isOpen(b->source))) {
        sqlite3_backup_finish(b->bk);
        endBackup(L, b);
    }
    if (!b->bk) luaL_argerror(L, 1, kClosedBackup);
    return b;
}

int backupStep(lua_State* L) {
    Backup* b = checkBackup(L);
    // NaN gives -1, and a negative count copies the remaining pages in one step.
    const int pages = clampInt(luaL_checknumber(L, 2), -1);
    checkUsable(L, b->target);
    checkUsable(L, b->source);
    Conn* t = b->target->conn;
    Conn* s = b->source->conn;
    // Both connections are entered, as SQLite may call back through either. They are left in
    // reverse order, which restores L correctly when both are the same connection.
    const Guard gt = enter(t, L);
    const Guard gs = enter(s, L);
    const int rc = sqlite3_backup_step(b->bk, pages);
    leave(b->source, gs);
    leave(b->target, gt);
    lua_pushinteger(L, rc);
    return 1;
}
int backupRemaining(lua_State* L) {
    // SQLite refreshes this count during a step, so it does not follow changes made to the source
    // afterwards.
    lua_pushinteger(L, sqlite3_backup_remaining(checkBackup(L)->bk));
    return 1;
}
int backupPagecount(lua_State* L) {
    lua_pushinteger(L, sqlite3_backup_pagecount(checkBackup(L)->bk));
    return 1;
}
int backupFinish(lua_State* L) {
    Backup* b = checkBackup(L);
    const Guard gt = enter(b->target->conn, L);
    const Guard gs = enter(b->source->conn, L);
    // Finishing before a step has returned DONE is allowed; SQLite then rolls back what was
    // written to the target.
    const int rc = sqlite3_backup_finish(b->bk);
    leave(b->source, gs);
    leave(b->target, gt);
    endBackup(L, b);
    lua_pushinteger(L, rc);
    return 1;
}
int backupGc(lua_State* L) {
    auto* b = static_cast<Backup*>(luaL_checkudata(L, 1, kBackupType));
    // Looks at neither target nor source, whose objects may be going in the same collection.
    if (b->bk) sqlite3_backup_finish(b->bk);
    b->bk = nullptr;
    return 0;
}

// Methods are found through the metatable itself, as the library does.
void newMetatable(lua_State* L, const char* type, const luaL_Reg* methods) {
    luaL_newmetatable(L, type);
    // With a null name luaL_register fills the table on top of the stack.
    luaL_register(L, nullptr, methods);
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
}

}  // namespace lsqlite3_cpp

extern "C" int luaopen_lsqlite3(lua_State* L) {
    using namespace lsqlite3_cpp;
    // Some functions are listed under two names. __gc and __tostring sit among the methods because
    // one table serves as both metatable and method table.
    static const luaL_Reg dbMethods[] = {{"isopen", dbIsopen},
                                         {"last_insert_rowid", dbLastInsertRowid},
                                         {"changes", dbChanges},
                                         {"total_changes", dbTotalChanges},
                                         {"errcode", dbErrcode},
                                         {"error_code", dbErrcode},
                                         {"errmsg", dbErrmsg},
                                         {"error_message", dbErrmsg},
                                         {"interrupt", dbInterrupt},
                                         {"db_filename", dbDbFilename},
                                         {"create_function", dbCreateFunction},
                                         {"create_aggregate", dbCreateAggregate},
                                         {"create_collation", dbCreateCollation},
                                         {"load_extension", dbLoadExtension},
                                         {"trace", dbTrace},
                                         {"progress_handler", dbProgressHandler},
                                         {"busy_timeout", dbBusyTimeout},
                                         {"busy_handler", dbBusyHandler},
                                         {"update_hook", dbUpdateHook},
                                         {"commit_hook", dbCommitHook},
                                         {"rollback_hook", dbRollbackHook},
                                         {"prepare", dbPrepare},
                                         {"rows", dbRows},
                                         {"urows", dbUrows},
                                         {"nrows", dbNrows},
                                         {"exec", dbExec},
                                         {"execute", dbExec},
                                         {"close", dbClose},
                                         {"close_vm", dbCloseVm},
                                         {"get_ptr", dbGetPtr},
                                         {"__tostring", dbToString},
                                         {"__gc", dbGc},
                                         {nullptr, nullptr}};
    static const luaL_Reg stmtMethods[] = {{"isopen", stmtIsopen},
                                           {"step", stmtStep},
                                           {"reset", stmtReset},
                                           {"finalize", stmtFinalize},
                                           {"columns", stmtColumns},
                                           {"bind", stmtBind},
                                           {"bind_values", stmtBindValues},
                                           {"bind_names", stmtBindNames},
                                           {"bind_blob", stmtBindBlob},
                                           {"bind_parameter_count", stmtBindParameterCount},
                                           {"bind_parameter_name", stmtBindParameterName},
                                           {"get_value", stmtGetValue},
                                           {"get_values", stmtGetValues},
                                           {"get_name", stmtGetName},
                                           {"get_names", stmtGetNames},
                                           {"get_type", stmtGetType},
                                           {"get_types", stmtGetTypes},
                                           {"get_uvalues", stmtGetUvalues},
                                           {"get_unames", stmtGetUnames},
                                           {"get_utypes", stmtGetUtypes},
                                           {"get_named_values", stmtGetNamedValues},
                                           {"get_named_types", stmtGetNamedTypes},
                                           {"rows", stmtRows},
                                           {"urows", stmtUrows},
                                           {"nrows", stmtNrows},
                                           {"last_insert_rowid", stmtLastInsertRowid},
                                           {"idata", stmtGetValues},
                                           {"inames", stmtGetNames},
                                           {"itypes", stmtGetTypes},
                                           {"data", stmtGetNamedValues},
                                           {"type", stmtGetNamedTypes},
                                           {"__tostring", stmtToString},
                                           {"__gc", stmtGc},
                                           {nullptr, nullptr}};
    static const luaL_Reg ctxMethods[] = {{"user_data", ctxUserData},
                                          {"get_aggregate_data", ctxGetAggregateData},
                                          {"set_aggregate_data", ctxSetAggregateData},
                                          {"aggregate_count", ctxAggregateCount},
                                          {"result", ctxResult},
                                          {"result_null", ctxResultNull},
                                          {"result_number", ctxResultNumber},
                                          {"result_double", ctxResultNumber},
                                          {"result_int", ctxResultInt},
                                          {"result_text", ctxResultText},
                                          {"result_blob", ctxResultBlob},
                                          {"result_error", ctxResultError},
                                          {"__tostring", ctxToString},
                                          {nullptr, nullptr}};
    static const luaL_Reg backupMethods[] = {{"step", backupStep},
                                             {"remaining", backupRemaining},
                                             {"pagecount", backupPagecount},
                                             {"finish", backupFinish},
                                             {"__gc", backupGc},
                                             {nullptr, nullptr}};
    static const luaL_Reg moduleFunctions[] = {{"open", mOpen},
                                               {"open_memory", mOpenMemory},
                                               {"open_ptr", mOpenPtr},
                                               {"backup_init", mBackupInit},
                                               {"temp_directory", mTempDirectory},
                                               {"version", mVersion},
                                               {"lversion", mLversion},
                                               {"complete", mComplete},
                                               {"__newindex", mReadonly},
                                               {nullptr, nullptr}};
    newMetatable(L, kDbType, dbMethods);
    newMetatable(L, kStmtType, stmtMethods);
    newMetatable(L, kCtxType, ctxMethods);
    newMetatable(L, kBackupType, backupMethods);

    // Registered as "sqlite3": the global and package.loaded.sqlite3 (an
    // existing global table of that name receives the functions). Raw sets
    // throughout, since the table guards its absent keys once it is its own
    // metatable.
    lua_getglobal(L, "package");
    // This block leaves a single value on the stack: what package.loaded holds under the name, or
    // nil.
    const bool hasPackage = lua_istable(L, -1);
    if (hasPackage) {
        lua_getfield(L, -1, "loaded");
        if (lua_istable(L, -1))
            lua_getfield(L, -1, "sqlite3");
        else
            lua_pushnil(L);
        lua_remove(L, -2);
    } else {
        lua_pushnil(L);
    }
    lua_remove(L, -2);
    // Without a table there, the global of that name is tried, and a new table is made as the last
    // resort.
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_getglobal(L, "sqlite3");
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_newtable(L);
        }
    }
    // Absolute index of the module table, which stays valid while keys and values are pushed on
    // top of it.
    const int m = lua_gettop(L);
    for (const luaL_Reg* r = moduleFunctions; r->name; ++r) {
        lua_pushstring(L, r->name);
        lua_pushcfunction(L, r->func);
        lua_rawset(L, m);
    }
    const struct {
        const char* name;
        int value;
    } constants[] = {
        {"OK", SQLITE_OK},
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
        {"NULL", SQLITE_NULL},
        {"CREATE_INDEX", SQLITE_CREATE_INDEX},
        {"CREATE_TABLE", SQLITE_CREATE_TABLE},
        {"CREATE_TEMP_INDEX", SQLITE_CREATE_TEMP_INDEX},
        {"CREATE_TEMP_TABLE", SQLITE_CREATE_TEMP_TABLE},
        {"CREATE_TEMP_TRIGGER", SQLITE_CREATE_TEMP_TRIGGER},
        {"CREATE_TEMP_VIEW", SQLITE_CREATE_TEMP_VIEW},
        {"CREATE_TRIGGER", SQLITE_CREATE_TRIGGER},
        {"CREATE_VIEW", SQLITE_CREATE_VIEW},
        {"DELETE", SQLITE_DELETE},
        {"DROP_INDEX", SQLITE_DROP_INDEX},
        {"DROP_TABLE", SQLITE_DROP_TABLE},
        {"DROP_TEMP_INDEX", SQLITE_DROP_TEMP_INDEX},
        {"DROP_TEMP_TABLE", SQLITE_DROP_TEMP_TABLE},
        {"DROP_TEMP_TRIGGER", SQLITE_DROP_TEMP_TRIGGER},
        {"DROP_TEMP_VIEW", SQLITE_DROP_TEMP_VIEW},
        {"DROP_TRIGGER", SQLITE_DROP_TRIGGER},
        {"DROP_VIEW", SQLITE_DROP_VIEW},
        {"INSERT", SQLITE_INSERT},
        {"PRAGMA", SQLITE_PRAGMA},
        {"READ", SQLITE_READ},
        {"SELECT", SQLITE_SELECT},
        {"TRANSACTION", SQLITE_TRANSACTION},
        {"UPDATE", SQLITE_UPDATE},
        {"ATTACH", SQLITE_ATTACH},
        {"DETACH", SQLITE_DETACH},
        {"ALTER_TABLE", SQLITE_ALTER_TABLE},
        {"REINDEX", SQLITE_REINDEX},
        {"ANALYZE", SQLITE_ANALYZE},
        {"CREATE_VTABLE", SQLITE_CREATE_VTABLE},
        {"DROP_VTABLE", SQLITE_DROP_VTABLE},
        {"FUNCTION", SQLITE_FUNCTION},
        {"SAVEPOINT", SQLITE_SAVEPOINT},
        {"OPEN_READONLY", SQLITE_OPEN_READONLY},
        {"OPEN_READWRITE", SQLITE_OPEN_READWRITE},
        {"OPEN_CREATE", SQLITE_OPEN_CREATE},
        {"OPEN_URI", SQLITE_OPEN_URI},
        {"OPEN_MEMORY", SQLITE_OPEN_MEMORY},
        {"OPEN_NOMUTEX", SQLITE_OPEN_NOMUTEX},
        {"OPEN_FULLMUTEX", SQLITE_OPEN_FULLMUTEX},
        {"OPEN_SHAREDCACHE", SQLITE_OPEN_SHAREDCACHE},
        {"OPEN_PRIVATECACHE", SQLITE_OPEN_PRIVATECACHE},
    };
    for (const auto& c : constants) {
        lua_pushstring(L, c.name);
        lua_pushinteger(L, c.value);
        lua_rawset(L, m);
    }
    // As its own metatable the table uses its __newindex to reject new keys. Keys already present
    // can still be assigned, since Lua calls __newindex just for absent ones.
    lua_pushvalue(L, m);
    lua_setmetatable(L, m);
    lua_pushvalue(L, m);
    lua_setglobal(L, "sqlite3");
    lua_getglobal(L, "package");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "loaded");
        if (lua_istable(L, -1)) {
            lua_pushvalue(L, m);
            lua_setfield(L, -2, "sqlite3");
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    // Drops what the package lookup left on the stack, so the module table is on top as the one
    // result.
    lua_settop(L, m);
    return 1;
}
