#pragma once
// SQLite 3 for Lua 5.1 (module "lsqlite3").
//
//   lsqlite3.open(path)          -> db, or nil, code, message
//   lsqlite3.open_memory()       -> db, or nil, code, message
//   lsqlite3.<CODE>              the result codes: OK, ERROR, BUSY, ... ROW, DONE
//   db:exec(sql[, fn[, udata]])  -> code; fn(udata, ncols, values, names) per
//                                   row, a non-zero result stops the query
//   db:prepare(sql)              -> statement, or nil, code, message
//   db:nrows(sql)  db:rows(sql)  db:urows(sql)
//                                iterators over rows as tables by column name,
//                                as arrays, and as separate values; bad SQL
//                                raises
//   db:errcode()  db:errmsg()  db:last_insert_rowid()  db:close() -> code
//   stmt:bind_values(...)        -> code; nil, booleans, numbers and strings
//   stmt:bind_names(table)       -> code; ":name", "@name", "$name" from
//                                   table.name, "?N" from table[N]
//   stmt:step() -> code   stmt:get_values()   stmt:get_named_values()
//   stmt:reset() -> code  stmt:finalize() -> code
//
// Values reach SQL only as bound parameters, never spliced into the text.
// Integers past 2^53 come back as the nearest double. Handles the script
// drops are closed by the collector; a database closed while statements
// live stays open underneath until the last of them is finalised.
struct lua_State;

extern "C" int luaopen_lsqlite3(lua_State* L);
