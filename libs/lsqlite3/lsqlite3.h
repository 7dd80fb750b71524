#pragma once
// SQLite 3 for Lua 5.1 (module "lsqlite3").
//
// Module
//   lsqlite3.open(path)          -> db, or nil, code, message
//   lsqlite3.open_memory()       -> db, or nil, code, message
//   lsqlite3.version()           -> the SQLite library's version text
//   lsqlite3.<CODE>              the result codes: OK, ERROR, BUSY, ... ROW, DONE
//   lsqlite3.<TYPE>              the value types: INTEGER, FLOAT, TEXT, BLOB, NULL
//
// Database
//   db:exec(sql[, fn[, udata]])  -> code; fn(udata, ncols, values, names) per
//                                   row (values as texts, NULL as a hole), a
//                                   non-zero number result stops the query with
//                                   ABORT; an error in fn is raised again once
//                                   SQLite has returned
//   db:prepare(sql)              -> statement, or nil, code, message
//   db:nrows(sql)  db:rows(sql)  db:urows(sql)
//                                iterators over rows as tables by column name,
//                                as arrays, and as separate values; bad SQL
//                                and failed steps raise
//   db:errcode()  db:errmsg()  db:last_insert_rowid()  db:changes()
//   db:total_changes()  db:isopen()  db:close() -> code
//
// Statement (parameters count from 1, result columns from 0)
//   stmt:bind(n[, value])  stmt:bind_blob(n, bytes)      -> code
//   stmt:bind_values(...)        -> code; one value per parameter
//   stmt:bind_names(table)       -> code; ":name", "@name", "$name" from
//                                   table.name, "?" and "?N" from table[N]
//   stmt:bind_parameter_count()  stmt:bind_parameter_name(n) -> name or nil
//   stmt:step() -> code   stmt:reset() -> code   stmt:finalize() -> code
//   stmt:columns()  stmt:isopen()
//   stmt:get_value(n)  stmt:get_values()  stmt:get_named_values()
//   stmt:get_name(n)   stmt:get_names()   stmt:get_type(n)  stmt:get_types()
//   stmt:get_uvalues()  stmt:get_unames()  stmt:get_utypes()
//   stmt:nrows()  stmt:rows()  stmt:urows()
//                                iterators over the statement's rows; at the
//                                end the statement is reset, bindings kept
//
// Values bind as: nil as NULL, booleans as 1 and 0, whole numbers up to 2^53
// as integers and other numbers as floats, strings as text (bind_blob: as a
// blob). Tables, functions and other types are an argument error. Columns
// come back as numbers (integers past 2^53 as the nearest double), strings
// (text and blobs, zero bytes kept) or nil. Types are the declared types of
// the columns, nil for expressions. Values reach SQL only as bound
// parameters, never spliced into the text.
//
// A value read with no current row is nil (get_values: an empty table). An
// index out of range is RANGE from bind, nil from bind_parameter_name and an
// argument error from get_value, get_name and get_type. Using a closed
// database or a finalized statement raises; close and finalize may be called
// again and give OK.
//
// Lifetime: a statement keeps its database object alive, so the collector
// never closes a database under a statement the script still holds. Closing
// the database finalizes all its statements (those of unfinished iterators
// too), so the file is released at once; they then fail as finalized. A
// close from inside an exec callback takes effect when exec returns.
struct lua_State;

extern "C" int luaopen_lsqlite3(lua_State* L);
