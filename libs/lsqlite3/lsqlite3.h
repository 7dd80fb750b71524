#pragma once
// SQLite 3 for Lua 5.1: module "lsqlite3", which also sets the global
// `sqlite3` and package.loaded.sqlite3. The interface is the script library
// of that name (0.9.x line, with parametrized row iterators); what follows
// are the contracts this build adds or chooses where that interface leaves
// room.
//
// Values: every Lua number binds as a double (Lua 5.1 has no integer
// subtype), booleans as 1/0, strings as text, nil as NULL; only bind_blob
// makes a blob. Columns come back as numbers (integers past 2^53 rounded),
// strings or nil.
//
// Callbacks (exec's row function, the busy, progress, trace, update, commit
// and rollback handlers, SQL functions, aggregates and collations) run
// protected: a Lua error never unwinds through SQLite. What an error means
// is the library's rule per callback (exec aborts with ABORT, a function
// fails its statement with the Lua message, a collation compares equal,
// a commit hook lets the commit go ahead, the others are ignored).
// Callbacks run in the Lua thread whose call into the module triggered
// them. Registry references of every callback are released when the
// database closes (or is collected).
//
// SQLite forbids touching a connection from inside its busy, progress,
// update, commit and rollback handlers: while one runs, the methods that
// would run SQL on that connection (exec, prepare, the row iterators, step,
// reset, finalize, backup_init, create_function and its kin) raise instead.
// close is allowed anywhere: from inside any callback of its own database it
// marks the database and its statements closed at once, interrupts the
// statement under way and any exec would run after it (they fail with
// INTERRUPT, an INSERT, UPDATE or DELETE rolled back as SQLite does) and
// releases the connection when SQLite has returned.
//
// open_ptr takes only the pointer of a connection this module holds open;
// anything else raises. Its object shares that connection: closing or
// collecting either object closes it for both, and the other then reports
// a closed database. Both objects must be used from one OS thread.
//
// load_extension never loads native code from a script: with a file it
// returns false and a message; without one it returns true.
struct lua_State;

extern "C" int luaopen_lsqlite3(lua_State* L);
