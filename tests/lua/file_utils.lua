-- Search paths changed from Lua are what the file utilities resolve with.
-- Run by cairn-app --test (with a fresh data directory).
-- A failure names the file and line of the check.
local function check(cond, what)
    if cond then return end
    local at = debug.getinfo(2, "Sl")
    test_fail(("tests/lua/%s:%d: %s"):format(at.source:match("[^/]*$"), at.currentline, tostring(what)))
end

local fu = cc.FileUtils:getInstance()
check(tolua.type(fu) == "cc.FileUtils" and cc.FileUtils:getInstance() == fu, "one cc.FileUtils userdata")

local root = fu:getWritablePath()
check(root:sub(-1) == "/", "the writable path ends with a slash: " .. root)
check(fu:createDirectory(root .. "first/") and fu:createDirectory(root .. "second/"), "folders made")
check(fu:writeStringToFile("from first", root .. "first/probe.txt"), "first file written")
check(fu:writeStringToFile("from second", root .. "second/probe.txt"), "second file written")

check(not fu:isFileExist("probe.txt"), "not found before its folder is searched")
fu:addSearchPath(root .. "first/")
check(fu:isFileExist("probe.txt") and fu:getStringFromFile("probe.txt") == "from first", "found once searched")
local paths = fu:getSearchPaths()
check(paths[#paths] == root .. "first/", "addSearchPath appends")

fu:addSearchPath(root .. "second/", true)
check(fu:getSearchPaths()[1] == root .. "second/", "front = true puts the path first")
-- Resolved names stay cached until the cache is purged.
check(fu:getStringFromFile("probe.txt") == "from first", "the cached resolution holds")
fu:purgeCachedEntries()
check(fu:getStringFromFile("probe.txt") == "from second", "the front path wins once the cache is purged")

fu:setSearchPaths({root .. "first/"})
check(fu:getSearchPaths()[1] == root .. "first/" and fu:getStringFromFile("probe.txt") == "from first",
      "setSearchPaths replaces the list")
check(#fu:getOriginalSearchPaths() == 1, "the original list is the one given")
check(fu:fullPathForFilename("probe.txt") == root .. "first/probe.txt", "full path from the search path")

-- Forms particular to these bindings.
check(fu:renameFile(root .. "first/", "probe.txt", "moved.txt") == true, "three strings: the folder form")
check(fu:renameFile(root .. "first/moved.txt", root .. "first/probe.txt") == true, "two paths")
check(fu:getOffsetData("x", 1, 2) == 2, "getOffsetData leaves the last argument as its result")
check(fu:getFileSize(root .. "first/probe.txt") == 10, "file size")
local ok, err = pcall(function() return fu:removeFile({}) end)
check(not ok and tostring(err):find("cc.FileUtils:removeFile has wrong number of arguments: 1, was expecting 1", 1, true) ~= nil,
      "a table as path: " .. tostring(err))
check(fu.loadFilenameLookupDictionaryFromFile == nil and fu.loadFilenameLookup ~= nil, "the lookup loader's Lua name")
