-- lsqlite3 against database files in the temporary directory `dir`.
local m = require("lsqlite3")

local function fresh(name) return assert(sqlite3.open(dir .. name)) end

-- A small table t(id, name) holding ids 1, 2, 3.
local function sample()
    local db = sqlite3.open_memory()
    expect_eq(db:exec("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT); " ..
                      "INSERT INTO t VALUES (1, 'one'), (2, 'two'), (3, 'three')"), sqlite3.OK)
    return db
end

local function column(db, sql, ...)
    local out = {}
    for v in db:urows(sql, ...) do out[#out + 1] = tostring(v) end
    return table.concat(out, ",")
end

case("LoadingSetsTheGlobalAndAReadonlyTable", function()
    expect_eq(sqlite3, m)
    expect_eq(package.loaded.sqlite3, m)
    expect_eq(package.loaded.lsqlite3, m)
    expect_eq(getmetatable(m), m)
    expect_eq(type(m.__newindex), "function")
    expect_error("attempt to change readonly table", function() sqlite3.foo = 1 end)
    sqlite3.OK = 0
    expect_eq(sqlite3.lversion(), "0.9.5")
    expect_true(sqlite3.version():match("^3%.%d+%.%d+"))
    expect_eq(sqlite3.complete("SELECT 1"), false)
    expect_eq(sqlite3.complete("SELECT 1;"), true)

    local constants = {OK = 0, ERROR = 1, ABORT = 4, BUSY = 5, INTERRUPT = 9, CANTOPEN = 14, CONSTRAINT = 19,
                       MISUSE = 21, FORMAT = 24, RANGE = 25, NOTADB = 26, ROW = 100, DONE = 101, INTEGER = 1,
                       FLOAT = 2, TEXT = 3, BLOB = 4, NULL = 5, CREATE_INDEX = 1, DELETE = 9, INSERT = 18,
                       UPDATE = 23, SAVEPOINT = 32, OPEN_READONLY = 1, OPEN_READWRITE = 2, OPEN_CREATE = 4,
                       OPEN_URI = 64, OPEN_MEMORY = 128, OPEN_NOMUTEX = 32768, OPEN_FULLMUTEX = 65536,
                       OPEN_SHAREDCACHE = 131072, OPEN_PRIVATECACHE = 262144}
    for name, value in pairs(constants) do expect_eq(sqlite3[name], value, name) end
    expect_eq(sqlite3.AUTH, nil)
    -- A global table of that name, when there is one, receives the module.
    local loaded = package.loaded.sqlite3
    package.loaded.sqlite3 = nil
    sqlite3 = {mine = 1}
    local again = package.preload.lsqlite3()
    expect_eq(again, sqlite3)
    expect_eq(again.mine, 1)
    expect_eq(type(again.open), "function")
    expect_eq(again.OK, 0)
    expect_eq(package.loaded.sqlite3, again)
    sqlite3 = loaded
    package.loaded.sqlite3 = loaded

    local db = sample()
    local s = db:prepare("SELECT 1")
    local members = {
        [sqlite3] = "open open_memory open_ptr backup_init temp_directory version lversion complete __newindex",
        [db] = "isopen last_insert_rowid changes total_changes errcode error_code errmsg error_message interrupt " ..
            "db_filename create_function create_aggregate create_collation load_extension trace progress_handler " ..
            "busy_timeout busy_handler update_hook commit_hook rollback_hook prepare rows urows nrows exec " ..
            "execute close close_vm get_ptr __tostring __gc",
        [s] = "isopen step reset finalize columns bind bind_values bind_names bind_blob bind_parameter_count " ..
            "bind_parameter_name get_value get_values get_name get_names get_type get_types get_uvalues " ..
            "get_unames get_utypes get_named_values get_named_types rows urows nrows last_insert_rowid idata " ..
            "inames itypes data type __tostring __gc",
    }
    for object, names in pairs(members) do
        for name in names:gmatch("%S+") do expect_eq(type(object[name]), "function", name) end
    end
    expect_eq(db.close, getmetatable(db).close)
    db:create_function("probe", 0, function(ctx)
        for name in ("user_data get_aggregate_data set_aggregate_data aggregate_count result result_null " ..
                     "result_number result_double result_int result_text result_blob result_error __tostring")
            :gmatch("%S+") do
            expect_eq(type(ctx[name]), "function", name)
        end
        expect_true(tostring(ctx):match("^sqlite function context %(.+%)$"))
    end)
    db:exec("SELECT probe()")
    db:close()
end)

-- Every Lua number binds as a double, as Lua 5.1 numbers have no integer
-- kind; column affinity still makes whole numbers integers.
case("NumbersBindAsDoubles", function()
    local db = fresh("numbers.db")
    local s = db:prepare("SELECT ?/2, typeof(?)")
    s:bind_values(5, 5)
    expect_eq(s:step(), sqlite3.ROW)
    expect_eq(s:get_value(0), 2.5)
    expect_eq(s:get_value(1), "real")
    s:finalize()

    db:exec("CREATE TABLE t (a, b INTEGER)")
    s = db:prepare("INSERT INTO t VALUES (?, ?)")
    s:bind_values(5, 5)
    expect_eq(s:step(), sqlite3.DONE)
    s:finalize()
    expect_eq(column(db, "SELECT typeof(a) || ',' || typeof(b) FROM t"), "real,integer")
    local seen
    db:exec("SELECT a FROM t", function(_, _, values) seen = values[1] return 0 end)
    expect_eq(seen, "5.0")
    -- Comparisons are unaffected.
    expect_eq(column(db, "SELECT b FROM t WHERE b = ?", 5), "5")

    local traced = {}
    db:trace(function(udata, sql) traced[#traced + 1] = udata .. sql end, ">")
    s = db:prepare("SELECT ?")
    s:bind(1, 5)
    s:step()
    s:finalize()
    db:trace(nil)
    db:exec("SELECT 2")
    expect_eq(table.concat(traced, "|"), ">SELECT 5.0")
    db:close()
end)

-- Every kind of value a script stores comes back as the same Lua value from
-- another connection to the file, with the storage class SQLite gave it.
case("ValuesRoundTripThroughAFile", function()
    local db = fresh("types.db")
    expect_eq(db:exec("CREATE TABLE t (id INTEGER PRIMARY KEY, v)"), sqlite3.OK)
    local blob = "\0a\0\255\0"
    local rows = {
        {"real", 42, 42},
        {"real", -9007199254740992, -9007199254740992},
        {"integer", true, 1},
        {"integer", false, 0},
        {"real", 1.5, 1.5},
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
    expect_eq(insert:last_insert_rowid(), #rows + 1)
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
    expect_eq(db:db_filename("main"):sub(-8), "types.db")
    expect_eq(db:db_filename("nosuch"), nil)
    expect_eq(select("#", db:db_filename("nosuch")), 1)
    expect_eq(db:close(), sqlite3.OK)
    local memory = sqlite3.open_memory()
    expect_eq(memory:db_filename("main"), "")
    expect_error("bad argument #2 to 'db_filename' (string expected, got no value)",
                 function() memory.db_filename(memory) end)
    memory:close()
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
    expect_eq(column(db, "SELECT name FROM t"), hostile)
    db:close()
end)

case("ParametersBindByPositionAndName", function()
    local db = sqlite3.open_memory()
    local s = db:prepare("SELECT :a, $b, @c, ?5")
    expect_eq(s:bind_parameter_count(), 5)
    local names = {}
    for i = 1, 5 do names[i] = tostring(s:bind_parameter_name(i)) end
    expect_eq(table.concat(names, " "), ":a $b @c nil nil")
    -- ':' and '$' names come from the table by name, the others by number,
    -- through the table's metatable.
    expect_eq(s:bind_names({a = 1, b = 2, [3] = "three", [4] = "four"}), sqlite3.OK)
    expect_eq(s:step(), sqlite3.ROW)
    expect_eq(select("#", s:get_uvalues()), 4)
    local a, b, c, d = s:get_uvalues()
    expect_eq(a .. "," .. b .. "," .. c .. "," .. tostring(d), "1,2,three,nil")
    s:reset()
    expect_eq(s:bind_names(setmetatable({}, {__index = function(_, k) return "<" .. k .. ">" end})), sqlite3.OK)
    s:step()
    expect_eq(table.concat(s:get_values(), ","), "<a>,<b>,<3>,<5>")
    s:reset()
    expect_eq(s:bind_values(5, 4, 3, 2, 1), sqlite3.OK)
    s:step()
    expect_eq(table.concat(s:get_values(), ","), "5,4,3,1")
    s:reset()
    -- Bindings stay over a reset.
    expect_eq(s:bind(5, "x"), sqlite3.OK)
    s:step()
    expect_eq(s:get_value(3), "x")
    expect_eq(s:get_value(0), 5)
    s:reset()

    for _, n in ipairs({0, 6, -1, 1e300, -1e300, 0 / 0, math.huge}) do
        expect_error("bind index out of range [1..5]", function() s:bind(n, 1) end, n)
        expect_error("bind index out of range [1..5]", function() s:bind_parameter_name(n) end, n)
        expect_eq(s:bind_blob(n, "b"), sqlite3.RANGE, n)
    end
    expect_error("index (1) - invalid data type for bind (table)", function() s:bind(1, {}) end)
    expect_error("index (2) - invalid data type for bind (function)", function() s:bind(2, print) end)
    expect_error("incorrect number of parameters to bind (2 given, 5 to bind)", function() s:bind_values(1, 2) end)
    expect_error("index (5) - invalid data type for bind (table)", function() s:bind_values(1, 2, 3, 4, {}) end)
    expect_error("index (1) - invalid data type for bind (table)", function() s:bind_names({a = {}}) end)
    expect_error("bad argument #1 to 'bind_names' (table expected, got string)", function() s:bind_names("a") end)
    expect_error("bad argument #1 to 'bind' (number expected, got string)", function() s:bind("one", 1) end)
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
    expect_eq(table.concat(s:inames(), ","), "id,label,raw,id * 2")
    local types = s:get_types()
    expect_eq(types[1] .. "," .. types[2] .. "," .. types[3], "INTEGER,VARCHAR(10),BLOB")
    expect_eq(types[4], nil)
    expect_eq(s:itypes()[2], "VARCHAR(10)")
    expect_eq(select("#", s:get_unames()), 4)
    expect_eq(select(2, s:get_unames()), "label")
    expect_eq(select(2, s:get_utypes()), "VARCHAR(10)")
    local named = s:get_named_types()
    expect_eq(named.label .. "," .. tostring(named["id * 2"]), "VARCHAR(10),nil")
    expect_eq(s:type().raw, "BLOB")

    -- No row yet: values raise, and so do single names (checked against the
    -- columns of the current row).
    for _, getter in ipairs({"get_value", "get_values", "get_named_values", "get_uvalues", "idata", "data"}) do
        expect_error("misuse of function", function() s[getter](s, 0) end, getter)
    end
    expect_error("index out of range [0..-1]", function() s:get_name(0) end)
    expect_error("index out of range [0..-1]", function() s:get_type(0) end)

    expect_eq(s:step(), sqlite3.ROW)
    expect_eq(s:get_value(0), 7)
    expect_eq(s:get_value(2), "\0\255")
    expect_eq(s:get_value(3), 14)
    expect_eq(s:get_name(1), "label")
    expect_eq(s:get_type(2), "BLOB")
    expect_eq(s:get_type(3), nil)
    local row = s:get_named_values()
    expect_eq(row.label .. row["id * 2"], "seven14")
    expect_eq(s:data().id, 7)
    expect_eq(s:idata()[2], "seven")
    local id, label, raw, double = s:get_uvalues()
    expect_eq(id .. label .. #raw .. double, "7seven214")
    for _, n in ipairs({-1, 4, 1e300, 0 / 0}) do
        expect_error("index out of range [0..3]", function() s:get_value(n) end, n)
        expect_error("index out of range [0..3]", function() s:get_name(n) end, n)
    end
    expect_eq(s:step(), sqlite3.DONE)
    expect_error("misuse of function", function() s:get_value(0) end)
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
    expect_eq(column(db, "SELECT name FROM t WHERE id > 1"), "two,three")
    -- urows: a NULL first column ends the for loop, as Lua stops at nil.
    expect_eq(column(db, "SELECT note FROM t ORDER BY id"), "")

    -- Parameters: positional, one table by name or number, or an error.
    local function count(iter, ...)
        local n = 0
        for _ in iter(db, ...) do n = n + 1 end
        return n
    end
    expect_eq(count(db.rows, "SELECT * FROM t WHERE id >= ? ORDER BY id", 2), 2)
    expect_eq(count(db.rows, "SELECT * FROM t WHERE id >= ? ORDER BY id", {2}), 2)
    expect_eq(count(db.nrows, "SELECT * FROM t WHERE id >= :low ORDER BY id", {low = 2}), 2)
    expect_eq(count(db.urows, "SELECT id FROM t WHERE id BETWEEN ? AND ?", 1, 2), 2)
    expect_eq(count(db.urows, "SELECT id FROM t WHERE id BETWEEN :lo AND ?2", {lo = 2, [2] = 3}), 2)
    expect_eq(count(db.rows, "SELECT * FROM t"), 3)
    expect_error("Required either 1 parameters or a single table, got 2.",
                 function() db:rows("SELECT * FROM t WHERE id >= ?", 1, 2) end)
    expect_error("Required either 0 parameters or a single table, got 1.", function() db:rows("SELECT 1", 5) end)
    expect_error("index (1) - invalid data type for bind (function)", function() db:rows("SELECT ?", print) end)

    -- The iterator comes with its statement; after the end it is closed.
    local it, vm = db:rows("SELECT id FROM t WHERE id = 1")
    expect_true(tostring(vm):match("^sqlite virtual machine"))
    expect_eq(it(vm)[1], 1)
    expect_eq(it(vm), nil)
    expect_eq(vm:isopen(), false)
    expect_error("attempt to use closed sqlite virtual machine", function() it(vm) end)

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
    expect_eq(select(2, s:rows()), s)
    s:finalize()

    -- Loops left with break keep their statements until close_vm.
    local kept = db:prepare("SELECT 1")
    local vms = {}
    for _ = 1, 3 do
        local _, v = db:urows("SELECT id FROM t")
        v:step()
        vms[#vms + 1] = v
    end
    db:close_vm(true)
    for i, v in ipairs(vms) do expect_eq(v:isopen(), false, i) end
    expect_eq(kept:isopen(), true)
    db:close_vm()
    expect_eq(kept:isopen(), false)

    -- A failure part-way through raises the database's message, bare.
    local ok, err = pcall(function()
        for _ in db:urows("SELECT abs(x) FROM (SELECT 1 AS x UNION ALL SELECT -9223372036854775808)") do end
    end)
    expect_eq(ok, false)
    expect_eq(err, "integer overflow")
    expect_error('near "SELEC": syntax error', function() db:nrows("SELEC 1") end)
    expect_error("no such table: nowhere", function() db:nrows("SELECT v FROM nowhere") end)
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
    local it, vm = reader:urows("SELECT v FROM t")
    expect_eq(it(vm), 1)
    expect_eq(db:exec("INSERT INTO t VALUES (4)"), sqlite3.BUSY)
    expect_eq(reader:close(), sqlite3.OK)
    expect_eq(db:exec("INSERT INTO t VALUES (4)"), sqlite3.OK)
    expect_eq(pending:isopen(), false)
    expect_eq(vm:isopen(), false)
    expect_error("attempt to use closed sqlite virtual machine", function() it(vm) end)
    expect_eq(db:close(), sqlite3.OK)
end)

case("ExecRunsItsCallbackPerRow", function()
    local db = sqlite3.open_memory()
    expect_eq(db:exec("CREATE TABLE t (a, b, c); INSERT INTO t VALUES (1, 'x', 5.0), (2, NULL, 7)"), sqlite3.OK)
    local seen = {}
    local rc = db:execute("SELECT a, b, c FROM t ORDER BY a; SELECT 42 AS z", function(udata, ncols, values, names)
        seen[#seen + 1] = udata .. ncols .. table.concat(names, "") ..
                          tostring(values[1]) .. tostring(values[2]) .. tostring(values[3])
        return 0
    end, ">")
    expect_eq(rc, sqlite3.OK)
    -- One values table for the whole call, the names of its first row.
    expect_eq(table.concat(seen, ","), ">3abc1x5.0,>3abc2nil7,>1abc42nil7")

    -- Anything but a zero result stops: nothing, true, a string that is no
    -- number, an error.
    for _, result in ipairs({function() end, function() return true end, function() return "go" end,
                             function() return 1 end, function() error("callback failed") end}) do
        local calls = 0
        rc = db:exec("SELECT a FROM t", function()
            calls = calls + 1
            return result()
        end)
        expect_eq(rc, sqlite3.ABORT)
        expect_eq(calls, 1)
    end
    expect_eq(db:exec("SELECT 1", function() return "0" end), sqlite3.OK)
    expect_eq(db:exec("SELECT 1", function() end), sqlite3.ABORT)
    expect_eq(db:exec("INSERT INTO t VALUES (4, 'w', 0)"), sqlite3.OK)
    expect_eq(db:exec("SELECT 1", nil), sqlite3.OK)
    expect_error("bad argument #2 to 'exec' (function expected, got table)", function() db:exec("SELECT 1", {}) end)
    expect_eq(db:exec("SELEC 1", function() return 0 end), sqlite3.ERROR)
    db:close()
end)

case("ErrorsAreCodesAndMessages", function()
    local db = sqlite3.open_memory()
    expect_eq(db:exec("SELEC nonsense"), sqlite3.ERROR)
    expect_eq(db:errcode(), sqlite3.ERROR)
    expect_eq(db:error_code(), sqlite3.ERROR)
    expect_eq(db:errmsg(), 'near "SELEC": syntax error')
    expect_eq(db:error_message(), 'near "SELEC": syntax error')
    local s, code, extra = db:prepare("SELEC x")
    expect_eq(s, nil)
    expect_eq(code, sqlite3.ERROR)
    expect_eq(extra, nil)
    expect_eq(select("#", db:prepare("SELECT * FROM nowhere")), 2)
    expect_eq(db:errmsg(), "no such table: nowhere")
    -- A text with no statement gives a closed statement.
    for _, sql in ipairs({"", "   ", "-- nothing"}) do
        local empty, tail = db:prepare(sql)
        expect_eq(empty:isopen(), false, sql)
        expect_eq(tail, "", sql)
        expect_error_with("attempt to use closed sqlite virtual machine", function() empty:step() end)
    end
    local first, rest = db:prepare("SELECT 1; SELECT 2")
    expect_eq(rest, " SELECT 2")
    first:finalize()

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
    s = db:prepare("INSERT INTO t VALUES (1, 'again')")
    expect_eq(s:step(), sqlite3.CONSTRAINT)
    expect_eq(s:finalize(), sqlite3.CONSTRAINT)

    local results = {sqlite3.open(dir .. "no/such/dir/x.db")}
    expect_eq(#results, 3)
    expect_eq(results[1], nil)
    expect_eq(results[2], sqlite3.CANTOPEN)
    expect_eq(results[3], "unable to open database file")
    -- Flags: read-only cannot create; the flag bits go to SQLite as given.
    local ro = {sqlite3.open(dir .. "absent.db", sqlite3.OPEN_READONLY)}
    expect_eq(ro[2], sqlite3.CANTOPEN)
    local made = assert(sqlite3.open(dir .. "flags.db", sqlite3.OPEN_READWRITE + sqlite3.OPEN_CREATE))
    made:exec("CREATE TABLE x (v)")
    made:close()
    local reading = assert(sqlite3.open(dir .. "flags.db", sqlite3.OPEN_READONLY))
    expect_eq(reading:exec("INSERT INTO x VALUES (1)"), sqlite3.READONLY)
    reading:close()
    for _, flags in ipairs({0, -1, 0 / 0, 1e300, 3}) do
        local bad = {sqlite3.open(dir .. "flags.db", flags)}
        if bad[1] then bad[1]:close() else expect_eq(type(bad[2]), "number", flags) end
    end
    db:close()
end)

-- A closed database and a closed statement refuse every use with an
-- error; close and finalize may be repeated.
case("UseAfterCloseAndFinalize", function()
    local db = sqlite3.open_memory()
    local s = db:prepare("SELECT 7")
    expect_true(tostring(db):match("^sqlite database %(.+%)$"))
    expect_true(tostring(s):match("^sqlite virtual machine %(.+%)$"))
    expect_eq(db:close(), sqlite3.OK)
    expect_eq(db:close(), sqlite3.OK)
    expect_eq(db:isopen(), false)
    expect_eq(s:isopen(), false)
    expect_eq(tostring(db), "sqlite database (closed)")
    expect_eq(tostring(s), "sqlite virtual machine (closed)")
    expect_error("calling 'exec' on bad self (attempt to use closed sqlite database)", function() db:exec("x") end)
    expect_error("bad argument #1 to 'exec' (attempt to use closed sqlite database)",
                 function() local exec = db.exec exec(db, "x") end)
    for name, method in pairs(getmetatable(db)) do
        if type(method) == "function" and not ({isopen = 1, close = 1, __gc = 1, __tostring = 1})[name] then
            local err = error_of(method, db, "SELECT 1", print)
            expect_true(err and err:find("attempt to use closed sqlite database", 1, true), name .. ": " ..
                        tostring(err))
        end
    end
    for name, method in pairs(getmetatable(s)) do
        if type(method) == "function" and not ({isopen = 1, __gc = 1, __tostring = 1})[name] then
            local err = error_of(method, s, 1, "x")
            expect_true(err and err:find("attempt to use closed sqlite virtual machine", 1, true),
                        name .. ": " .. tostring(err))
        end
    end

    local other = sqlite3.open_memory()
    local t = other:prepare("SELECT 1")
    expect_eq(t:finalize(), sqlite3.OK)
    expect_error("calling 'finalize' on bad self (attempt to use closed sqlite virtual machine)",
                 function() t:finalize() end)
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
    local it, vm = sqlite3.open_memory():urows("SELECT 8 UNION ALL SELECT 9")
    for _ = 1, 20 do sqlite3.open_memory():prepare("SELECT 1") end
    collectgarbage()
    collectgarbage()
    expect_eq(s:step(), sqlite3.ROW)
    expect_eq(s:get_value(0), 7)
    expect_eq(it(vm), 8)
    collectgarbage()
    expect_eq(it(vm), 9)
    expect_eq(it(vm), nil)
end)

case("CountsAndRowids", function()
    local db = fresh("counts.db")
    db:exec("CREATE TABLE t (id INTEGER PRIMARY KEY, v)")
    expect_eq(db:last_insert_rowid(), 0)
    expect_eq(db:exec("INSERT INTO t (v) VALUES (1), (2), (3)"), sqlite3.OK)
    expect_eq(db:changes(), 3)
    expect_eq(db:last_insert_rowid(), 3)
    db:exec("INSERT INTO t (id, v) VALUES (4000000000, 4)")
    expect_eq(db:last_insert_rowid(), 4000000000)
    db:exec("UPDATE t SET v = v + 1 WHERE id < 3")
    expect_eq(db:changes(), 2)
    expect_eq(db:total_changes(), 6)
    db:close()
end)

case("HooksSeeChangesCommitsAndRollbacks", function()
    local db = fresh("hooks.db")
    db:exec("CREATE TABLE t (id INTEGER PRIMARY KEY, v)")
    local log = {}
    local function note(...) log[#log + 1] = table.concat({...}, " ") end
    db:update_hook(function(udata, op, dbname, tablename, rowid) note(udata, op, dbname, tablename, rowid) end, "u")
    db:commit_hook(function(udata) note("commit", udata) end, "c")
    db:rollback_hook(function(udata) note("rollback", tostring(udata)) end)
    db:exec("INSERT INTO t VALUES (5, 'a')")
    db:exec("UPDATE t SET v = 'b' WHERE id = 5")
    db:exec("DELETE FROM t WHERE id = 5")
    db:exec("BEGIN; INSERT INTO t VALUES (6, 'x'); ROLLBACK")
    expect_eq(table.concat(log, "|"), "u 18 main t 5|commit c|u 23 main t 5|commit c|u 9 main t 5|commit c|" ..
              "u 18 main t 6|rollback nil")
    expect_eq(sqlite3.INSERT .. sqlite3.UPDATE .. sqlite3.DELETE, "18239")

    -- A truthy commit hook, 0 included, turns the commit into a rollback.
    for _, answer in ipairs({0, true, "no"}) do
        log = {}
        db:commit_hook(function() return answer end)
        expect_eq(db:exec("INSERT INTO t VALUES (7, 'refused')"), sqlite3.CONSTRAINT, answer)
        expect_eq(table.concat(log, "|"), "u 18 main t 7|rollback nil", answer)
    end
    -- One that raises lets the commit go ahead; errors in the others are
    -- ignored.
    log = {}
    db:commit_hook(function() error("commit hook failed") end)
    db:update_hook(function() error("update hook failed") end)
    db:rollback_hook(function() error("rollback hook failed") end)
    expect_eq(db:exec("INSERT INTO t VALUES (8, 'kept')"), sqlite3.OK)
    expect_eq(db:exec("BEGIN; INSERT INTO t VALUES (9, 'gone'); ROLLBACK"), sqlite3.OK)
    -- Removed with nil or no function.
    db:commit_hook(function() return false end)
    db:update_hook(nil)
    db:rollback_hook()
    db:commit_hook()
    expect_eq(db:exec("INSERT INTO t VALUES (10, 'plain')"), sqlite3.OK)
    expect_eq(column(db, "SELECT id FROM t ORDER BY id"), "8,10")

    for _, name in ipairs({"update_hook", "commit_hook", "rollback_hook", "trace", "busy_handler"}) do
        expect_error_with("(function expected, got table)", function() db[name](db, {}) end, name)
        expect_eq(select("#", db[name](db, function() end)), 0, name)
        db[name](db, nil)
    end
    db:close()
end)

case("ProgressBusyAndTimeout", function()
    local db = sample()
    -- Lua truthiness: 0 interrupts.
    db:progress_handler(1, function() return 0 end)
    expect_eq(db:exec("SELECT 1"), sqlite3.INTERRUPT)
    expect_eq(db:errmsg(), "interrupted")
    db:progress_handler(1, function() error("progress failed") end)
    expect_eq(db:exec("SELECT 1"), sqlite3.INTERRUPT)
    local calls = 0
    db:progress_handler(1, function(udata) calls = calls + udata end, 1)
    expect_eq(db:exec("SELECT count(*) FROM t"), sqlite3.OK)
    expect_true(calls > 0)
    db:progress_handler()
    expect_eq(db:exec("SELECT 1"), sqlite3.OK)
    expect_error("bad argument #2 to 'progress_handler' (function expected, got no value)",
                 function() db:progress_handler(5) end)
    db:interrupt()
    db:close()

    -- A second connection meets the first one's lock.
    local owner = fresh("busy.db")
    owner:exec("CREATE TABLE t (v); BEGIN EXCLUSIVE; INSERT INTO t VALUES (1)")
    local other = fresh("busy.db")
    local tries = {}
    other:busy_handler(function(udata, n)
        tries[#tries + 1] = udata .. n
        return n < 2
    end, "try")
    expect_eq(other:exec("INSERT INTO t VALUES (2)"), sqlite3.BUSY)
    expect_eq(table.concat(tries, ","), "try0,try1,try2")
    tries = {}
    other:busy_handler(function(_, n) tries[#tries + 1] = n error("busy failed") end)
    expect_eq(other:exec("INSERT INTO t VALUES (2)"), sqlite3.BUSY)
    expect_eq(#tries, 1)
    -- The timed handler replaces the Lua one.
    other:busy_timeout(1)
    tries = {}
    expect_eq(other:exec("INSERT INTO t VALUES (2)"), sqlite3.BUSY)
    expect_eq(#tries, 0)
    other:busy_timeout(0)
    owner:exec("COMMIT")
    expect_eq(other:exec("INSERT INTO t VALUES (2)"), sqlite3.OK)
    owner:close()
    other:close()
end)

case("FunctionsAndTheirContext", function()
    local db = sample()
    expect_eq(db:create_function("f", 1, function(c, x) c:result(x) end), true)
    expect_eq(column(db, "SELECT f(1)"), "1")
    expect_eq(column(db, "SELECT typeof(f(1))"), "real")
    expect_eq(column(db, "SELECT f('t') || (f(NULL) IS NULL)"), "t1")

    local kept
    db:create_function("kinds", -1, function(c, ...)
        kept = c
        local out = {}
        for i = 1, select("#", ...) do out[i] = type((select(i, ...))) end
        c:result_text(table.concat(out, " ") .. " " .. tostring(c:user_data()))
    end, "ud")
    expect_eq(column(db, "SELECT kinds(1, 2.5, 'x', x'00', NULL)"), "number number string string nil ud")
    -- The context is valid only inside its call.
    expect_error("bad argument #1 to 'result' (invalid sqlite context)", function() kept.result(kept, 1) end)
    expect_eq(tostring(kept), "sqlite function context (closed)")

    local cases = {
        {function(c) c:result_int(3.9) end, "3", "integer"},
        {function(c) c:result_int(-3.9) end, "-3", "integer"},
        {function(c) c:result_int(2 ^ 32 + 5) end, "5", "integer"},
        {function(c) c:result_int(0 / 0) end, "0", "integer"},
        {function(c) c:result_number(2) end, "2.0", "real"},
        {function(c) c:result_double(0.5) end, "0.5", "real"},
        {function(c) c:result_text(12) end, "12", "text"},
        {function(c) c:result_blob("\0b") end, 2, "blob"},
        {function(c) c:result_null() end, nil, "null"},
        {function() end, nil, "null"},
        {function(c) c:result("first") c:result(2) end, "2.0", "real"},
    }
    for i, c in ipairs(cases) do
        db:create_function("r", 0, c[1])
        local s = db:prepare("SELECT CASE typeof(r()) WHEN 'blob' THEN length(r()) ELSE CAST(r() AS TEXT) END, " ..
                             "typeof(r())")
        expect_eq(s:step(), sqlite3.ROW, i)
        expect_eq(s:get_value(0), c[2], i)
        expect_eq(s:get_value(1), c[3], i)
        s:finalize()
    end

    -- Failures reach the statement as its error text.
    local failures = {
        {function(c) c:result(true) end, "invalid result type boolean"},
        {function(c) c:result({}) end, "invalid result type table"},
        {function() error("boom") end, "boom"},
        {function(c) c:result_error("refused") end, "refused"},
        {function(c) c:get_aggregate_data() end, "attempt to call aggregate method from scalar function"},
        {function(c) c:set_aggregate_data(1) end, "attempt to call aggregate method from scalar function"},
        {function(c) c:aggregate_count() end, "attempt to call aggregate method from scalar function"},
    }
    for i, f in ipairs(failures) do
        db:create_function("bad", 0, f[1])
        expect_error(f[2], function() column(db, "SELECT bad()") end, i)
        local s = db:prepare("SELECT bad()")
        expect_eq(s:step(), sqlite3.ERROR, i)
        expect_true(db:errmsg():find(f[2], 1, true), db:errmsg())
        s:finalize()
    end
    -- A function may query its own connection.
    db:create_function("names", 0, function(c) c:result(column(db, "SELECT name FROM t ORDER BY id")) end)
    expect_eq(column(db, "SELECT names()"), "one,two,three")
    -- It cannot step or reset the statement running it; finalizing it
    -- closes it once the step is over.
    local s
    db:create_function("self", 0, function(c)
        c:result(select(2, pcall(s.step, s)) .. "|" .. select(2, pcall(s.reset, s)))
        s:finalize()
    end)
    s = db:prepare("SELECT self()")
    s:step()
    expect_eq(s:isopen(), false)

    expect_eq(db:create_function("toomany", 1000, function() end), false)
    expect_error("bad argument #3 to 'create_function' (function expected, got no value)",
                 function() db:create_function("g", 1) end)
    expect_error("bad argument #2 to 'create_function' (number expected, got string)",
                 function() db:create_function("g", "x", print) end)
    db:close()
end)

case("AggregatesKeepStatePerGroup", function()
    local db = sample()
    db:exec("CREATE TABLE g (k, v); INSERT INTO g VALUES ('a', 1), ('a', 2), ('b', 10), ('a', 3)")
    local finals = {}
    expect_eq(db:create_aggregate("total", 1, function(c, v)
        c:set_aggregate_data((c:get_aggregate_data() or 0) + v)
    end, function(c)
        finals[#finals + 1] = tostring(c:get_aggregate_data()) .. "/" .. c:aggregate_count() .. "/" ..
                              tostring(c:user_data())
        c:result(c:get_aggregate_data() or -1)
    end, "agg"), true)
    expect_eq(column(db, "SELECT total(v) FROM g GROUP BY k ORDER BY k"), "6,10")
    expect_eq(table.concat(finals, ","), "6/3/agg,10/1/agg")
    -- A group with no rows runs only the final step, with fresh data.
    finals = {}
    expect_eq(column(db, "SELECT total(v) FROM g WHERE k = 'none'"), "-1")
    expect_eq(table.concat(finals, ","), "nil/0/agg")

    db:create_aggregate("cnt", 0, function(c) c:set_aggregate_data((c:get_aggregate_data() or 0) + 1) end,
                        function(c) c:result_int(c:get_aggregate_data() or 0) end)
    expect_eq(column(db, "SELECT cnt() FROM t"), "3")
    -- A result set in a step means nothing; the final step's counts.
    db:create_aggregate("last", 1, function(c, v)
        c:result_text("step " .. v)
        c:result_blob("x")
        c:result(v)
        c:set_aggregate_data(v)
    end, function(c) c:result(c:get_aggregate_data()) end)
    expect_eq(column(db, "SELECT last(v) FROM g GROUP BY k ORDER BY k"), "3,10")
    db:create_aggregate("refuse", 1, function(c) c:result_error("no rows wanted") end, function() end)
    expect_error("no rows wanted", function() column(db, "SELECT refuse(v) FROM g") end)
    db:create_aggregate("badstep", 1, function() error("step failed") end, function() end)
    expect_error("step failed", function() column(db, "SELECT badstep(v) FROM g") end)
    db:create_aggregate("badfinal", 1, function() end, function() error("final failed") end)
    expect_error("final failed", function() column(db, "SELECT badfinal(v) FROM g") end)
    expect_error("bad argument #4 to 'create_aggregate' (function expected, got no value)",
                 function() db:create_aggregate("x", 1, print) end)
    -- A statement left in the middle of its groups runs the open group's
    -- final step when it is finalized.
    finals = {}
    local s = db:prepare("SELECT total(v) FROM g GROUP BY k")
    expect_eq(s:step(), sqlite3.ROW)
    expect_eq(s:finalize(), sqlite3.OK)
    expect_true(#finals >= 1)
    db:close()
end)

case("CollationsOrderText", function()
    local db = sample()
    db:create_collation("REV", function(a, b) return a < b and 1 or a > b and -1 or 0 end)
    expect_eq(column(db, "SELECT id FROM t ORDER BY CAST(id AS TEXT) COLLATE REV"), "3,2,1")
    expect_eq(column(db, "SELECT name FROM t ORDER BY name COLLATE rev"), "two,three,one")
    -- Only the sign of the whole part counts; other answers and errors are
    -- "equal", which leaves the rows in table order.
    for _, answer in ipairs({0.5, -0.9, "x", false, nil}) do
        db:create_collation("ODD", function() return answer end)
        expect_eq(column(db, "SELECT id FROM t ORDER BY name COLLATE ODD, id"), "1,2,3", tostring(answer))
    end
    db:create_collation("ODD", function() error("no order") end)
    expect_eq(column(db, "SELECT id FROM t ORDER BY name COLLATE ODD, id DESC"), "3,2,1")
    db:create_collation("NUM", function(a, b) return tostring(#a - #b) end)
    expect_eq(column(db, "SELECT name FROM t ORDER BY name COLLATE NUM, id"), "one,two,three")
    -- Removed with nil.
    db:create_collation("REV", nil)
    expect_error("no such collation sequence: REV", function() column(db, "SELECT 1 ORDER BY 'a' COLLATE REV") end)
    expect_error("create_collation: function or nil expected", function() db:create_collation("X", 1) end)
    expect_eq(select("#", db:create_collation("Y", function() return 0 end)), 0)
    db:close()
end)

case("BackupCopiesADatabase", function()
    local source = sample()
    local target = sqlite3.open_memory()
    local b = sqlite3.backup_init(target, "main", source, "main")
    expect_eq(b:step(-1), sqlite3.DONE)
    expect_eq(b:remaining(), 0)
    expect_eq(b:pagecount(), 2)
    expect_eq(b:finish(), sqlite3.OK)
    -- Finished, it no longer keeps its databases.
    local weak = setmetatable({sqlite3.open_memory(), sqlite3.open_memory()}, {__mode = "v"})
    local held = sqlite3.backup_init(weak[1], "main", weak[2], "main")
    held:step(-1)
    held:finish()
    collectgarbage()
    collectgarbage()
    expect_eq(next(weak), nil)
    expect_error("bad argument #1 to 'step' (attempt to use closed sqlite database backup)",
                 function() local step = b.step step(b, 1) end)
    expect_error("calling 'remaining' on bad self (attempt to use closed sqlite database backup)",
                 function() b:remaining() end)
    expect_eq(column(target, "SELECT name FROM t ORDER BY id"), "one,two,three")

    -- Page by page into a file, read back by another connection.
    for i = 1, 200 do source:exec("INSERT INTO t (name) VALUES ('" .. string.rep("x", 100) .. i .. "')") end
    local file = fresh("backup.db")
    b = sqlite3.backup_init(file, "main", source, "main")
    local steps = 0
    while b:step(1) == sqlite3.OK do steps = steps + 1 end
    expect_eq(b:remaining(), 0)
    expect_eq(steps + 1, b:pagecount())
    expect_true(steps > 3)
    expect_eq(b:finish(), sqlite3.OK)
    file:close()
    file = fresh("backup.db")
    expect_eq(column(file, "SELECT count(*) FROM t"), "203")
    file:close()

    -- Failure gives no value at all; the reason is the target's.
    expect_eq(select("#", sqlite3.backup_init(source, "main", source, "main")), 0)
    expect_eq(source:errmsg(), "source and destination must be distinct")
    expect_eq(select("#", sqlite3.backup_init(target, "nosuch", source, "main")), 0)
    expect_error("bad argument #2 to 'backup_init' (string expected, got no value)",
                 function() sqlite3.backup_init(target) end)
    expect_error(true, function() sqlite3.backup_init(target, "main", {}, "main") end)

    -- A backup whose database closed is finished; one collected unfinished
    -- lets go of its databases.
    b = sqlite3.backup_init(target, "main", source, "main")
    expect_eq(b:step(1), sqlite3.OK)
    target:close()
    expect_error("calling 'step' on bad self (attempt to use closed sqlite database backup)", function() b:step(1) end)
    local spare = sqlite3.open_memory()
    b = sqlite3.backup_init(spare, "main", source, "main")
    b:step(1)
    b = nil
    collectgarbage()
    collectgarbage()
    expect_eq(source:exec("INSERT INTO t (name) VALUES ('after')"), sqlite3.OK)
    source:close()
    spare:close()
end)

-- The keepers of a database's callbacks go with it: closed or collected,
-- nothing it was handed stays reachable from the registry.
case("CallbacksAreReleasedWithTheirDatabase", function()
    local weak = setmetatable({}, {__mode = "k"})
    local function keep(v)
        weak[v] = true
        return v
    end
    local function install(db)
        db:update_hook(keep(function() end), keep({}))
        db:commit_hook(keep(function() end), keep({}))
        db:rollback_hook(keep(function() end), keep({}))
        db:trace(keep(function() end), keep({}))
        db:busy_handler(keep(function() end), keep({}))
        db:progress_handler(100, keep(function() end), keep({}))
        db:create_function("f", 0, keep(function(c) c:result(1) end), keep({}))
        db:create_aggregate("a", 0, keep(function() end), keep(function() end), keep({}))
        db:create_collation("C", keep(function() return 0 end))
        db:exec("CREATE TABLE t (v); INSERT INTO t VALUES (f())")
    end
    local db = sqlite3.open_memory()
    install(db)
    -- Replacing a handler or function lets the old one go.
    db:update_hook(keep(function() end))
    db:create_function("f", 0, keep(function() end))
    db:close()
    db = nil
    install(sqlite3.open_memory())
    collectgarbage()
    collectgarbage()
    expect_eq(next(weak), nil)
end)

-- A database closed from inside any of its own callbacks: the statement
-- under way stops, nothing crashes, and the file is left intact.
case("ClosedInsideItsOwnCallback", function()
    local kinds = {
        update = function(db, close) db:update_hook(close) return db:exec("INSERT INTO t VALUES (2)") end,
        commit = function(db, close) db:commit_hook(close) return db:exec("INSERT INTO t VALUES (2)") end,
        rollback = function(db, close)
            db:rollback_hook(close)
            return db:exec("BEGIN; INSERT INTO t VALUES (2); ROLLBACK")
        end,
        trace = function(db, close) db:trace(close) return db:exec("INSERT INTO t VALUES (2)") end,
        progress = function(db, close) db:progress_handler(1, close) return db:exec("INSERT INTO t VALUES (2)") end,
        -- The work under way stops instead of running on unwatched.
        unbounded = function(db, close)
            db:progress_handler(1, close)
            expect_eq(db:exec("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) " ..
                              "SELECT count(*) FROM n"), sqlite3.INTERRUPT)
            db:exec("INSERT INTO t VALUES (2)")
        end,
        exec = function(db, close) return db:exec("SELECT v FROM t; INSERT INTO t VALUES (2)", close) end,
        -- exec's later statements do not run on the closed database.
        execRest = function(db, close)
            db:update_hook(close)
            expect_eq(db:exec("INSERT INTO t VALUES (2); INSERT INTO t VALUES (3); INSERT INTO t VALUES (4)"),
                      sqlite3.INTERRUPT)
        end,
        functionStep = function(db, close)
            db:create_function("f", 0, close)
            local s = db:prepare("INSERT INTO t VALUES (f())")
            local rc = s:step()
            expect_eq(s:isopen(), false)
            return rc
        end,
        iterator = function(db, close)
            db:create_function("f", 1, close)
            local n = 0
            for _ in db:rows("SELECT f(v) FROM t UNION ALL SELECT f(2)") do n = n + 1 end
            return n
        end,
        aggregate = function(db, close)
            db:create_aggregate("a", 1, close, close)
            return column(db, "SELECT a(v) FROM t")
        end,
        aggregateFinal = function(db, close)
            db:create_aggregate("a", 1, function() end, close)
            return column(db, "SELECT a(v) FROM t")
        end,
        collation = function(db, close)
            db:create_collation("C", close)
            db:exec("INSERT INTO t VALUES (3)")
            return column(db, "SELECT v FROM t ORDER BY CAST(v AS TEXT) COLLATE C")
        end,
    }
    for name, run in pairs(kinds) do
        local path = dir .. "closing-" .. name .. ".db"
        local db = assert(sqlite3.open(path))
        db:exec("CREATE TABLE t (v); INSERT INTO t VALUES (1)")
        local held = db:prepare("SELECT v FROM t")
        local closes = 0
        local ok, err = pcall(run, db, function()
            closes = closes + 1
            expect_eq(db:close(), sqlite3.OK, name)
            expect_eq(db:isopen(), false, name)
        end)
        expect_true(ok or tostring(err):find("closed", 1, true), name .. ": " .. tostring(err))
        expect_true(closes > 0, name)
        expect_eq(db:isopen(), false, name)
        expect_eq(held:isopen(), false, name)
        expect_error("calling 'exec' on bad self (attempt to use closed sqlite database)",
                     function() db:exec("SELECT 1") end, name)
        collectgarbage()
        -- The file is released and intact.
        local again = assert(sqlite3.open(path))
        expect_eq(again:exec("INSERT INTO t VALUES (9)"), sqlite3.OK, name)
        local rows = column(again, "SELECT count(*) FROM t") + 0
        expect_true(rows >= 2, name)
        if name == "execRest" then expect_true(rows <= 3, rows) end
        again:close()
    end
end)

-- SQLite forbids using a connection from inside its busy, progress,
-- update, commit and rollback handlers: such calls raise in the handler.
case("HandlersCannotRunSqlOnTheirConnection", function()
    local db = sample()
    local other = sqlite3.open_memory()
    local errors = {}
    db:update_hook(function()
        for _, call in ipairs({function() db:exec("SELECT 1") end, function() db:prepare("SELECT 1") end,
                               function() db:rows("SELECT 1") end,
                               function() db:create_function("x", 0, print) end}) do
            local ok, err = pcall(call)
            errors[#errors + 1] = ok and "ran" or err:match("cannot run SQL") and "refused" or err
        end
        -- Another connection is free to use.
        errors[#errors + 1] = tostring(other:exec("SELECT 1"))
    end)
    db:exec("INSERT INTO t (name) VALUES ('four')")
    expect_eq(table.concat(errors, ","), "refused,refused,refused,refused,0")
    db:update_hook()
    -- The trace handler may.
    local traced = {}
    db:trace(function(_, sql)
        if sql == "SELECT 1" then traced[#traced + 1] = column(db, "SELECT count(*) FROM t") end
    end)
    db:exec("SELECT 1")
    expect_eq(table.concat(traced, ","), "4")
    db:close()
    other:close()
end)

case("OpenPtrSharesTheConnection", function()
    local db = sample()
    local ptr = db:get_ptr()
    expect_eq(type(ptr), "userdata")
    local twin = sqlite3.open_ptr(ptr)
    expect_eq(column(twin, "SELECT count(*) FROM t"), "3")
    twin:exec("INSERT INTO t (name) VALUES ('four')")
    expect_eq(column(db, "SELECT count(*) FROM t"), "4")
    local s = db:prepare("SELECT 1")
    expect_eq(twin:close(), sqlite3.OK)
    expect_eq(db:isopen(), false)
    expect_eq(s:isopen(), false)
    expect_error("calling 'exec' on bad self (attempt to use closed sqlite database)", function() db:exec("x") end)
    -- A pointer this module does not hold open is refused.
    expect_error("bad argument #1 to 'open_ptr' (not a valid SQLite3 pointer)", function() sqlite3.open_ptr(ptr) end)
    expect_error_with("userdata expected, got table", function() sqlite3.open_ptr({}) end)
    expect_error(true, function() sqlite3.open_ptr(db) end)
    -- Collecting either object closes the connection for the other.
    local first = sample()
    local second = sqlite3.open_ptr(first:get_ptr())
    second = nil
    collectgarbage()
    collectgarbage()
    expect_eq(first:isopen(), false)
    -- One collected while SQLite runs its function for the other: the
    -- statement stops, and the function is never called without its owner.
    local host = sample()
    local guest = sqlite3.open_ptr(host:get_ptr())
    local calls = 0
    guest:create_function("collect", 0, function(c)
        calls = calls + 1
        collectgarbage()
        collectgarbage()
        c:result(1)
    end)
    guest = nil
    expect_eq(pcall(column, host, "SELECT collect() FROM t"), true)
    expect_eq(calls, 1)
    expect_eq(host:isopen(), false)
end)

case("TempDirectoryAndExtensions", function()
    local before = sqlite3.temp_directory()
    expect_eq(sqlite3.temp_directory(dir), before)
    expect_eq(sqlite3.temp_directory(), dir)
    expect_eq(sqlite3.temp_directory(nil), dir)
    expect_eq(sqlite3.temp_directory(), nil)
    if before then sqlite3.temp_directory(before) end

    -- No native code is loaded on a script's word.
    local db = sqlite3.open_memory()
    local ok, msg = db:load_extension(dir .. "anything.so")
    expect_eq(ok, false)
    expect_eq(type(msg), "string")
    expect_eq(db:load_extension(), true)
    expect_error(true, function() column(db, "SELECT load_extension('x')") end)
    db:close()
end)

-- Every method, on a live and on a closed or finished object, with
-- arguments of every wrong kind: errors and failure values, no crash.
case("HostileArgumentsNeverCrash", function()
    local noop = function() end
    local hostile = {{}, {nil}, {0 / 0}, {1e300}, {-1e300}, {math.huge}, {-1}, {0}, {"x"}, {{}}, {noop}, {true},
                     {1, 0 / 0}, {1, {}}, {1, "\0"}, {"SELECT 1", 1}, {"SELECT 1", noop, {}}, {"SELECT ?", {}},
                     {"main", -1}, {"f", -1, noop}, {1, noop, 2}, {"SELECT ?", 1, 2, 3}, {"f", -1, noop, noop}}
    -- The method's own name is also tried as its first argument: a file
    -- name for sqlite3.open, so it is made inside `dir`.
    local function sweep(methods, make)
        for name, method in pairs(methods) do
            if type(method) == "function" then
                for _, args in ipairs(hostile) do
                    local target, db = make()
                    local results = {pcall(method, target, unpack(args, 1, 4))}
                    for _, r in ipairs(results) do
                        if type(r) == "function" then for _ = 1, 3 do pcall(r, results[3]) end end
                    end
                    pcall(method, dir .. name, unpack(args, 1, 4))
                    pcall(db.exec, db, "SELECT f(1), a(2) FROM t ORDER BY a COLLATE f; INSERT INTO t VALUES (3)")
                    db:close()
                end
            end
        end
    end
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
    local function backup(finished)
        return function()
            local db = liveDb()
            local b = sqlite3.backup_init(sqlite3.open_memory(), "main", db, "main")
            if finished then b:finish() end
            return b, db
        end
    end
    local probe = sqlite3.open_memory()
    local ctxMethods
    probe:create_function("ctx", 0, function(c) ctxMethods = getmetatable(c) end)
    probe:exec("SELECT ctx()")
    local dbMethods = getmetatable(probe)
    local stmtMethods = getmetatable(probe:prepare("SELECT 1"))
    local backupMethods = getmetatable(sqlite3.backup_init(sqlite3.open_memory(), "main", probe, "main"))
    probe:close()
    sweep(dbMethods, liveDb)
    sweep(dbMethods, closedDb)
    sweep(stmtMethods, liveStmt(false))
    sweep(stmtMethods, liveStmt(true))
    sweep(stmtMethods, finalizedStmt)
    sweep(backupMethods, backup(false))
    sweep(backupMethods, backup(true))
    sweep(sqlite3, liveDb)
    sqlite3.temp_directory(nil)
    -- Context methods inside a call and after it.
    for name, method in pairs(ctxMethods) do
        if type(method) == "function" then
            for _, args in ipairs(hostile) do
                local db = liveDb()
                local kept
                db:create_function("h", 0, function(c)
                    kept = c
                    pcall(method, c, unpack(args, 1, 4))
                end)
                db:create_aggregate("g", 0, function(c) pcall(method, c, unpack(args, 1, 4)) end,
                                    function(c) pcall(method, c, unpack(args, 1, 4)) end)
                pcall(db.exec, db, "SELECT h(), g() FROM t")
                pcall(method, kept, unpack(args, 1, 4))
                db:close()
            end
        end
    end
    for _, args in ipairs({{}, {nil}, {{}}, {print}, {true}}) do
        expect_error(true, function() sqlite3.open(unpack(args, 1, 1)) end)
    end
    collectgarbage()
end)
