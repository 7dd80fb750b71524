-- One row kept in an SQLite file of the data folder, and one saved game
-- encoded and decoded with protobuf (res/demo.proto, made into res/demo.desc
-- by res/make_proto.py). Results go to the log.
local M = {}

local function storeVisit()
    local sqlite3 = require("lsqlite3")
    local path = cc.FileUtils:getInstance():getWritablePath() .. "demo.db"
    local db, code, message = sqlite3.open(path)
    if not db then
        return "sqlite open failed: " .. tostring(code) .. " " .. tostring(message)
    end
    db:exec("CREATE TABLE IF NOT EXISTS visits (id INTEGER PRIMARY KEY, note TEXT)")
    local insert = db:prepare("INSERT INTO visits (note) VALUES (?)")
    insert:bind_values("demo started")
    insert:step()
    insert:finalize()
    local id = db:last_insert_rowid()
    local note
    for row in db:nrows("SELECT note FROM visits ORDER BY id DESC LIMIT 1") do note = row.note end
    db:close()
    return "visit " .. id .. ": " .. tostring(note)
end

local function roundTripSave()
    local pb = require("protobuf.c")
    local desc = cc.HelperFunc:getFileData("res/demo.desc")
    if not desc then return "no res/demo.desc" end
    local ok, err = pb.register(desc)
    if not ok then return "protobuf: " .. err end
    local bytes = assert(pb.encode("demo.Save", {player = "cairn", level = 3, scores = {10, 20, 30}}))
    local save = assert(pb.decode("demo.Save", bytes))
    return string.format("save of %d bytes: %s level %d, scores %s", #bytes, save.player, save.level,
                         table.concat(save.scores, ","))
end

function M.run()
    for _, step in ipairs({storeVisit, roundTripSave}) do
        local ok, result = pcall(step)
        release_print("cairn demo: " .. tostring(result))
        if not ok then break end
    end
end

return M
