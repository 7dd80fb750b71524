-- lsqlite3 against database files in the temporary directory `dir`.
local sqlite3 = require("lsqlite3")

local function fresh(name) return assert(sqlite3.open(dir .. name)) end

-- Every kind of value a script stores comes back as the same Lua value from
-- another connection to the file, with the storage class SQLite gave it.
case("ValuesRoundTripThroughAFile", function()
    local db = fresh("types.db")
    expect_eq(db:exec("CREATE TABLE t (id INTEGER PRIMARY KEY, v)"), sqlite3.OK)
    local blob = "\0a\0\255\0"
    local rows = {
        {"integer", 42, 42},
        {"integer", -9007199254740992, -9007199254740992},
        {"integer", true, 1},
        {"integer", false, 0},
        {"real", 1.5, 1.5},
        {"real", -0.25, -0.25},
        {"real", 1e300, 1e300},
        {"text", "caf\195\169", "caf\195\169"},
        {"text", "with\0zero", "with\0zero"},
        {"text", "", ""},
        {"null", nil, nil},
    }
    local insert = db:prepare("INSERT INTO t (id, v) VALUES (?, ?)")
    for i, row in ipairs(rows) do
        expect_eq(insert:bind(1, i), sqlite3.OK)
        expect_eq(insert:bind(2, row[2]), sqlite3.OK, i)
        expect_eq(insert:step(), sqlite3.DONE, i)
        expect_eq(insert:reset(), sqlite3.OK)
    end
    expect_eq(insert:bind(1, #rows + 1), sqlite3.OK)
    expect_eq(insert:bind_blob(2, blob), sqlite3.OK)
    expect_eq(insert:step(), sqlite3.DONE)
    expect_eq(insert:finalize(), sqlite3.OK)
    rows[#rows + 1] = {"blob", blob, blob}
    -- Past 2^53 an integer comes back as the nearest double.
    expect_eq(db:exec("INSERT INTO t VALUES (100, 9007199254740993)"), sqlite3.OK)
    rows[100] = {"integer", nil, 9007199254740992}
    expect_eq(db:close(), sqlite3.OK)

    db = fresh("types.db")
    local seen = 0
    for id, kind, v in db:urows("SELECT id, typeof(v), v FROM t ORDER BY id") do
        seen = seen + 1
        expect_eq(kind, rows[id][1], id)
        expect_eq(v, rows[id][3], id)
    end
    expect_eq(seen, #rows + 1)
    expect_eq(db:close(), sqlite3.OK)
end)

-- A text that looks like SQL is stored as data.
case("BoundTextIsNeverSql", function()
    local db = fresh("hostile.db")
    db:exec("CREATE TABLE t (name TEXT)")
    local hostile = "'); DROP TABLE t; --"
    local s = db:prepare("INSERT INTO t VALUES (?)")
    expect_eq(s:bind_values(hostile), sqlite3.OK)
    expect_eq(s:step(), sqlite3.DONE)
    s:finalize()
    local names = {}
    for row in db:nrows("SELECT name FROM t") do names[#names + 1] = row.name end
    expect_eq(#names, 1)
    expect_eq(names[1], hostile)
    db:close()
end)

case("ParametersBindByPositionAndName", function()
    local db = sqlite3.open_memory()
    local s = db:prepare("SELECT ?, :a, @b, $c, ?5")
    expect_eq(s:bind_parameter_count(), 5)
    local names = {}
    for i = 1, 5 do names[i] = tostring(s:bind_parameter_name(i)) end
    expect_eq(table.concat(names, " "), "nil :a @b $c ?5")
    expect_eq(s:bind_parameter_name(6), nil)
    expect_eq(s:bind_parameter_name(0), nil)

    expect_eq(s:bind_names({"first", a = 1, b = 2.5, c = "three", [5] = "fifth"}), sqlite3.OK)
    expect_eq(s:step(), sqlite3.ROW)
    expect_eq(table.concat(s:get_values(), ","), "first,1,2.5,three,fifth")
    s:reset()
    -- Names missing from the table bind NULL.
    expect_eq(s:bind_names({a = "only"}), sqlite3.OK)
    expect_eq(s:step(), sqlite3.ROW)
    expect_eq(s:get_value(0), nil)
    expect_eq(s:get_value(1), "only")
    s:reset()
    expect_eq(s:bind_values(5, 4, 3, 2, 1), sqlite3.OK)
    expect_eq(s:step(), sqlite3.ROW)
    expect_eq(table.concat(s:get_values(), ","), "5,4,3,2,1")
    s:reset()
    expect_eq(s:bind(3, "x"), sqlite3.OK)
    expect_eq(s:step(), sqlite3.ROW)
    expect_eq(s:get_value(2), "x")
    s:reset()

    -- Indexes out of range are RANGE, whatever the number.
    for _, n in ipairs({0, 6, -1, 1e300, -1e300, 0 / 0, math.huge}) do
        expect_eq(s:bind(n, 1), sqlite3.RANGE, n)
        expect_eq(s:bind_blob(n, "b"), sqlite3.RANGE, n)
        expect_eq(s:bind_parameter_name(n), nil, n)
    end
    -- Values SQL cannot hold, and counts that do not match, are errors.
    expect_error(true, function() s:bind(1, {}) end)
    expect_error(true, function() s:bind(1, print) end)
    expect_error(true, function() s:bind_values(1, 2) end)
    expect_error(true, function() s:bind_values(1, 2, 3, 4, {}) end)
    expect_error(true, function() s:bind_names({a = {}}) end)
    expect_error(true, function() s:bind_names("a") end)
    expect_error(true, function() s:bind("one", 1) end)
    s:finalize()
    db:close()
end)

-- What a statement tells of its result columns, with and without a row.
case("ColumnsNamesAndTypes", function()
    local db = sqlite3.open_memory()
    db:exec("CREATE TABLE t (id INTEGER, name VARCHAR(10), raw BLOB); INSERT INTO t VALUES (7, 'seven', x'00ff')")
    local s = db:prepare("SELECT id, name AS label, raw, id * 2 FROM t")
    expect_eq(s:columns(), 4)
    expect_eq(table.concat(s:get_names(), ","), "id,label,raw,id * 2")
    local types = s:get_types()
    expect_eq(types[1] .. "," .. types[2] .. "," .. types[3], "INTEGER,VARCHAR(10),BLOB")
    expect_eq(types[4], nil)
    expect_eq(select("#", s:get_unames()), 4)
    expect_eq(select(2, s:get_unames()), "label")
    expect_eq(select(2, s:get_utypes()), "VARCHAR(10)")
    expect_eq(s:get_name(1), "label")
    expect_eq(s:get_type(2), "BLOB")

    -- No row yet: values are absent, not stale.
    expect_eq(s:get_value(0), nil)
    expect_eq(next(s:get_values()), nil)
    expect_eq(next(s:get_named_values()), nil)
    expect_eq(select("#", s:get_uvalues()), 0)

    expect_eq(s:step(), sqlite3.ROW)
    expect_eq(s:get_value(0), 7)
    expect_eq(s:get_value(2), "\0\255")
    expect_eq(s:get_value(3), 14)
    local named = s:get_named_values()
    expect_eq(named.label, "seven")
    expect_eq(named["id * 2"], 14)
    local id, label, raw, double = s:get_uvalues()
    expect_eq(id .. label .. #raw .. double, "7seven214")
    expect_eq(s:step(), sqlite3.DONE)
    expect_eq(s:get_value(0), nil)

    for _, n in ipairs({-1, 4, 1e300, 0 / 0}) do
        expect_error(true, function() s:get_value(n) end, n)
        expect_error(true, function() s:get_name(n) end, n)
        expect_error(true, function() s:get_type(n) end, n)
    end
    local insert = db:prepare("INSERT INTO t VALUES (1, 'one', NULL)")
    expect_eq(insert:columns(), 0)
    expect_eq(#insert:get_names(), 0)
    insert:finalize()
    s:finalize()
    db:close()
end)

case("IteratorsOverDatabaseAndStatement", function()
    local db = fresh("iter.db")
    db:exec("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, note TEXT)")
    db:exec("INSERT INTO t VALUES (1, 'one', NULL), (2, 'two', 'b'), (3, 'three', 'c')")

    local out = {}
    for row in db:nrows("SELECT id, name, note FROM t ORDER BY id") do
        out[#out + 1] = row.id .. row.name .. tostring(row.note)
    end
    expect_eq(table.concat(out, ","), "1onenil,2twob,3threec")
    out = {}
    for row in db:rows("SELECT name, id FROM t ORDER BY id DESC") do out[#out + 1] = row[1] .. row[2] end
    expect_eq(table.concat(out, ","), "three3,two2,one1")
    out = {}
    for id, name in db:urows("SELECT id, name FROM t WHERE id > 1") do out[#out + 1] = id .. name end
    expect_eq(table.concat(out, ","), "2two,3three")
    for _ in db:nrows("SELECT * FROM t WHERE id > 9") do expect_true(false, "a row of an empty result") end

    -- A statement's iterators run it with its bindings, and again after the end.
    local s = db:prepare("SELECT name FROM t WHERE id >= ? ORDER BY id")
    s:bind(1, 2)
    for round = 1, 2 do
        out = {}
        for row in s:nrows() do out[#out + 1] = row.name end
        expect_eq(table.concat(out, ","), "two,three", round)
    end
    out = {}
    for row in s:rows() do out[#out + 1] = row[1] end
    for name in s:urows() do out[#out + 1] = name end
    expect_eq(table.concat(out, ","), "two,three,two,three")
    s:finalize()

    -- A failure part-way through raises the database's message.
    expect_error("integer overflow", function()
        for _ in db:urows("SELECT abs(x) FROM (SELECT 1 AS x UNION ALL SELECT -9223372036854775808)") do end
    end)
    expect_error("no such table: nowhere", function() for _ in db:nrows("SELECT v FROM nowhere") do end end)
    db:close()
end)

-- Closing releases the file at once, even with an iterator left half-way
-- and a statement not finalized: another connection can write to it.
case("CloseReleasesTheFile", function()
    local db = fresh("lock.db")
    db:exec("CREATE TABLE t (v); INSERT INTO t VALUES (1), (2), (3)")
    local reader = fresh("lock.db")
    local pending = reader:prepare("SELECT v FROM t")
    expect_eq(pending:step(), sqlite3.ROW)
    local it = reader:urows("SELECT v FROM t")
    expect_eq(it(), 1)
    expect_eq(db:exec("INSERT INTO t VALUES (4)"), sqlite3.BUSY)
    expect_eq(reader:close(), sqlite3.OK)
    expect_eq(db:exec("INSERT INTO t VALUES (4)"), sqlite3.OK)
    expect_eq(pending:isopen(), false)
    expect_eq(it(), nil)
    expect_eq(db:close(), sqlite3.OK)
end)

case("ExecRunsItsCallbackPerRow", function()
    local db = sqlite3.open_memory()
    expect_eq(db:exec("CREATE TABLE t (a, b); INSERT INTO t VALUES (1, 'x'), (2, NULL), (3, 'z')"), sqlite3.OK)
    local seen = {}
    local rc = db:exec("SELECT a, b FROM t ORDER BY a", function(udata, ncols, values, names)
        seen[#seen + 1] = udata .. ncols .. names[1] .. names[2] .. values[1] .. tostring(values[2])
        return 0
    end, ">")
    expect_eq(rc, sqlite3.OK)
    expect_eq(table.concat(seen, ","), ">2ab1x,>2ab2nil,>2ab3z")

    -- A non-zero result stops the query; a missing udata is nil.
    local calls = 0
    rc = db:exec("SELECT a FROM t", function(udata)
        calls = calls + 1
        expect_eq(udata, nil)
        return 1
    end)
    expect_eq(rc, sqlite3.ABORT)
    expect_eq(calls, 1)

    -- An error in the callback reaches the caller; the database goes on.
    expect_error("callback failed", function()
        db:exec("SELECT a FROM t", function() error("callback failed", 0) end)
    end)
    expect_eq(db:exec("INSERT INTO t VALUES (4, 'w')"), sqlite3.OK)
    expect_error(true, function() db:exec("SELECT 1", {}) end)

    -- Closing from inside the callback stops the query and holds.
    local s = db:prepare("SELECT 1")
    rc = db:exec("SELECT a FROM t", function()
        expect_eq(db:close(), sqlite3.OK)
        return 0
    end)
    expect_eq(rc, sqlite3.ABORT)
    expect_eq(db:isopen(), false)
    expect_eq(s:isopen(), false)
end)

case("ErrorsAreCodesAndMessages", function()
    local db = sqlite3.open_memory()
    expect_eq(db:exec("SELEC nonsense"), sqlite3.ERROR)
    expect_eq(db:errcode(), sqlite3.ERROR)
    expect_eq(db:errmsg(), 'near "SELEC": syntax error')
    local s, code, msg = db:prepare("SELECT * FROM nowhere")
    expect_eq(s, nil)
    expect_eq(code, sqlite3.ERROR)
    expect_eq(msg, "no such table: nowhere")
    s, code = db:prepare("  -- nothing")
    expect_eq(s, nil)
    expect_eq(code, sqlite3.MISUSE)

    db:exec("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT NOT NULL)")
    s = db:prepare("INSERT INTO t VALUES (?, ?)")
    s:bind_values(1, nil)
    expect_eq(s:step(), sqlite3.CONSTRAINT)
    expect_eq(db:errcode(), sqlite3.CONSTRAINT)
    expect_eq(db:errmsg(), "NOT NULL constraint failed: t.name")
    expect_eq(s:reset(), sqlite3.CONSTRAINT)
    expect_eq(s:reset(), sqlite3.OK)
    s:bind_values(1, "ok")
    expect_eq(s:step(), sqlite3.DONE)
    expect_eq(s:finalize(), sqlite3.OK)

    local none, cantopen, why = sqlite3.open(dir .. "no/such/dir/x.db")
    expect_eq(none, nil)
    expect_eq(cantopen, sqlite3.CANTOPEN)
    expect_eq(type(why), "string")
    db:close()
end)

-- A closed database and a finalized statement refuse every use with an
-- error; close and finalize may be repeated.
case("UseAfterCloseAndFinalize", function()
    local db = sqlite3.open_memory()
    local s = db:prepare("SELECT 7")
    expect_eq(db:isopen(), true)
    expect_eq(s:isopen(), true)
    expect_eq(db:close(), sqlite3.OK)
    expect_eq(db:close(), sqlite3.OK)
    expect_eq(db:isopen(), false)
    expect_eq(s:isopen(), false)
    expect_eq(tostring(db), "sqlite database (closed)")
    for _, name in ipairs({"exec", "prepare", "nrows", "rows", "urows", "errcode", "errmsg", "last_insert_rowid",
                           "changes", "total_changes"}) do
        local err = error_of(db[name], db, "SELECT 1")
        expect_true(err and err:find("closed sqlite database", 1, true), name .. ": " .. tostring(err))
    end
    for _, name in ipairs({"step", "reset", "columns", "get_value", "get_values", "get_named_values", "get_names",
                           "get_types", "get_uvalues", "bind", "bind_blob", "bind_values", "bind_names",
                           "bind_parameter_count", "bind_parameter_name", "nrows", "rows", "urows", "get_name"}) do
        local err = error_of(s[name], s, 1, "x")
        expect_true(err and err:find("finalized statement", 1, true), name .. ": " .. tostring(err))
    end
    expect_eq(s:finalize(), sqlite3.OK)
    expect_eq(tostring(s), "sqlite statement (finalized)")

    local other = sqlite3.open_memory()
    local t = other:prepare("SELECT 1")
    expect_eq(t:finalize(), sqlite3.OK)
    expect_eq(t:finalize(), sqlite3.OK)
    expect_true(error_of(t.step, t):find("finalized statement", 1, true))
    -- Methods called on the wrong object, or on nothing, are argument errors.
    expect_error(true, function() other.step(other) end)
    expect_error(true, function() t.exec(t, "SELECT 1") end)
    expect_error(true, function() other.exec(nil, "SELECT 1") end)
    expect_error(true, function() other:exec(nil) end)
    expect_error(true, function() other:prepare({}) end)
    other:close()
end)

-- The collector never closes a database under a statement still held.
case("StatementsKeepTheirDatabase", function()
    local s = sqlite3.open_memory():prepare("SELECT 7")
    local it = sqlite3.open_memory():urows("SELECT 8 UNION ALL SELECT 9")
    for _ = 1, 20 do sqlite3.open_memory():prepare("SELECT 1") end
    collectgarbage()
    collectgarbage()
    expect_eq(s:step(), sqlite3.ROW)
    expect_eq(s:get_value(0), 7)
    expect_eq(it(), 8)
    collectgarbage()
    expect_eq(it(), 9)
    expect_eq(it(), nil)
end)

case("CountsAndRowids", function()
    local db = fresh("counts.db")
    db:exec("CREATE TABLE t (id INTEGER PRIMARY KEY, v)")
    expect_eq(db:exec("INSERT INTO t (v) VALUES (1), (2), (3)"), sqlite3.OK)
    expect_eq(db:changes(), 3)
    expect_eq(db:last_insert_rowid(), 3)
    db:exec("INSERT INTO t (id, v) VALUES (4000000000, 4)")
    expect_eq(db:last_insert_rowid(), 4000000000)
    db:exec("UPDATE t SET v = v + 1 WHERE id < 3")
    expect_eq(db:changes(), 2)
    expect_eq(db:total_changes(), 6)
    expect_eq(type(sqlite3.version()), "string")
    expect_true(sqlite3.version():match("^3%.%d+"))
    expect_eq(sqlite3.INTEGER .. sqlite3.FLOAT .. sqlite3.TEXT .. sqlite3.BLOB .. sqlite3.NULL, "12345")
    expect_eq(sqlite3.OK .. sqlite3.ROW .. sqlite3.DONE, "0100101")
    db:close()
end)

-- Every method, on a live and on a closed or finalized object, with
-- arguments of every wrong kind: errors and failure values, no crash.
case("HostileArgumentsNeverCrash", function()
    local hostile = {{}, {nil}, {0 / 0}, {1e300}, {-1e300}, {math.huge}, {-1}, {0}, {"x"}, {{}}, {print}, {true},
                     {1, 0 / 0}, {1, {}}, {1, "\0"}, {"SELECT 1", 1}, {"SELECT 1", print, {}}, {"SELECT ?", {}}}
    local function sweep(methods, make)
        for name, method in pairs(methods) do
            for _, args in ipairs(hostile) do
                local target, db = make()
                local results = {pcall(method, target, unpack(args, 1, 3))}
                for _, r in ipairs(results) do
                    if type(r) == "function" then for _ = 1, 3 do pcall(r) end end
                end
                pcall(method, name, unpack(args, 1, 3))
                db:close()
            end
        end
    end
    local probe = sqlite3.open_memory()
    local dbMethods = getmetatable(probe).__index
    local stmtMethods = getmetatable(probe:prepare("SELECT 1")).__index
    probe:close()
    local function liveDb()
        local db = sqlite3.open_memory()
        db:exec("CREATE TABLE t (a); INSERT INTO t VALUES (1), (2)")
        return db, db
    end
    local function closedDb()
        local db = sqlite3.open_memory()
        db:close()
        return db, db
    end
    local function liveStmt(step)
        return function()
            local db = liveDb()
            local s = db:prepare("SELECT a, ? FROM t")
            if step then s:step() end
            return s, db
        end
    end
    local function finalizedStmt()
        local db = liveDb()
        local s = db:prepare("SELECT a FROM t")
        s:finalize()
        return s, db
    end
    sweep(dbMethods, liveDb)
    sweep(dbMethods, closedDb)
    sweep(stmtMethods, liveStmt(false))
    sweep(stmtMethods, liveStmt(true))
    sweep(stmtMethods, finalizedStmt)
    -- open takes any text as a file name; only what is not a text here.
    for _, args in ipairs({{}, {nil}, {{}}, {print}, {true}}) do
        expect_error(true, function() sqlite3.open(unpack(args, 1, 1)) end)
    end
    collectgarbage()
end)
