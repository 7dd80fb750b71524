-- User defaults and the file utilities from Lua, in a fresh data directory:
-- typed values survive a flush and a new instance, an object kept from
-- before destroyInstance is refused rather than followed into freed memory,
-- and search paths changed from Lua are what files resolve with.

case("MissingKeysGiveTheTypesDefaultOrTheOnePassed", function()
    local ud = cc.UserDefault:getInstance()
    expect_eq(tolua.type(ud), "cc.UserDefault")
    expect_true(cc.UserDefault:getInstance() == ud, "getInstance gives the same object")
    expect_eq(ud:getIntegerForKey("missing"), 0)
    expect_eq(ud:getIntegerForKey("missing", 7), 7)
    expect_eq(ud:getStringForKey("missing"), "")
    expect_eq(ud:getBoolForKey("missing"), false)
end)

case("TypedValuesSurviveAFlushAndANewInstance", function()
    local ud = cc.UserDefault:getInstance()
    ud:setIntegerForKey("level", 42)
    ud:setBoolForKey("sound", true)
    ud:setFloatForKey("volume", 0.5)
    ud:setDoubleForKey("score", 1234.5678)
    ud:setStringForKey("name", "pilot")
    ud:setStringForKey("gone", "x")
    ud:deleteValueForKey("gone")
    ud:flush()

    cc.UserDefault:destroyInstance()
    expect_error_with("invalid 'cobj'", function() return ud:getIntegerForKey("level") end, "a stale object")

    local fresh = cc.UserDefault:getInstance()
    expect_eq(fresh:getIntegerForKey("level"), 42)
    expect_eq(fresh:getBoolForKey("sound", false), true)
    expect_eq(fresh:getFloatForKey("volume"), 0.5)
    expect_eq(fresh:getDoubleForKey("score"), 1234.5678)
    expect_eq(fresh:getStringForKey("name"), "pilot")
    expect_eq(fresh:getStringForKey("gone", "none"), "none", "a deleted key")
end)

case("AKeyThatDoesNotConvertIsReportedAsACount", function()
    local ud = cc.UserDefault:getInstance()
    expect_error_with("cc.UserDefault:getBoolForKey has wrong number of arguments: 1, was expecting 1",
                      function() return ud:getBoolForKey({}) end, "a table as key")
    expect_eq(ud:getIntegerForKey(5, 3), 3, "a number as key reads the key '5'")
end)

-- Two folders of the writable path, each with its own probe.txt.
local function twoFolders()
    local fu = cc.FileUtils:getInstance()
    local root = fu:getWritablePath()
    expect_eq(root:sub(-1), "/", "the writable path ends with a slash: " .. root)
    expect_true(fu:createDirectory(root .. "first/") and fu:createDirectory(root .. "second/"), "folders made")
    expect_true(fu:writeStringToFile("from first", root .. "first/probe.txt"), "first file written")
    expect_true(fu:writeStringToFile("from second", root .. "second/probe.txt"), "second file written")
    return fu, root
end

case("SearchPathsChangedFromLuaAreWhatFilesResolveWith", function()
    local fu, root = twoFolders()
    expect_eq(tolua.type(fu), "cc.FileUtils")
    expect_true(cc.FileUtils:getInstance() == fu, "one cc.FileUtils userdata")

    expect_true(not fu:isFileExist("probe.txt"), "not found before its folder is searched")
    fu:addSearchPath(root .. "first/")
    expect_true(fu:isFileExist("probe.txt"), "found once searched")
    expect_eq(fu:getStringFromFile("probe.txt"), "from first")
    local paths = fu:getSearchPaths()
    expect_eq(paths[#paths], root .. "first/", "addSearchPath appends")

    fu:addSearchPath(root .. "second/", true)
    expect_eq(fu:getSearchPaths()[1], root .. "second/", "front = true puts the path first")
    -- Resolved names stay cached until the cache is purged.
    expect_eq(fu:getStringFromFile("probe.txt"), "from first", "the cached resolution holds")
    fu:purgeCachedEntries()
    expect_eq(fu:getStringFromFile("probe.txt"), "from second", "the front path wins once the cache is purged")

    fu:setSearchPaths({root .. "first/"})
    expect_eq(fu:getSearchPaths()[1], root .. "first/", "setSearchPaths replaces the list")
    expect_eq(fu:getStringFromFile("probe.txt"), "from first")
    expect_eq(#fu:getOriginalSearchPaths(), 1, "the original list is the one given")
    expect_eq(fu:fullPathForFilename("probe.txt"), root .. "first/probe.txt", "full path from the search path")
end)

case("FileUtilsFormsParticularToTheseBindings", function()
    local fu, root = twoFolders()
    expect_eq(fu:renameFile(root .. "first/", "probe.txt", "moved.txt"), true, "three strings: the folder form")
    expect_eq(fu:renameFile(root .. "first/moved.txt", root .. "first/probe.txt"), true, "two paths")
    expect_eq(fu:getOffsetData("x", 1, 2), 2, "getOffsetData leaves the last argument as its result")
    expect_eq(fu:getFileSize(root .. "first/probe.txt"), 10, "file size")
    expect_error_with("cc.FileUtils:removeFile has wrong number of arguments: 1, was expecting 1",
                      function() return fu:removeFile({}) end, "a table as path")
    expect_true(fu.loadFilenameLookupDictionaryFromFile == nil and fu.loadFilenameLookup ~= nil,
                "the lookup loader's Lua name")
end)

-- tests/fixtures/files/zeros.bin holds "ab", a zero byte, "cd", two zero
-- bytes and "ef": the text read stops at the first zero, the data keeps all.
case("WholeFileReads", function()
    local fu = cc.FileUtils:getInstance()
    local file = fixtures .. "files/zeros.bin"
    local data = fu:getDataFromFile(file)
    expect_eq(#data, 9)
    expect_eq(data, "ab\0cd\0\0ef")
    expect_eq(fu:getStringFromFile(file), "ab")
    expect_eq(fu:getDataFromFile("no/such/file.bin"), nil, "no data: nil")
    expect_eq(fu:getStringFromFile("no/such/file.bin"), "", "unreadable: the empty string")
    fu:addSearchPath(fixtures .. "files/")
    expect_eq(#fu:getDataFromFile("zeros.bin") .. " " .. fu:getStringFromFile("zeros.bin"), "9 ab",
              "names resolve through the search paths")

    for _, name in ipairs({"getStringFromFile", "getDataFromFile"}) do
        local text = "cc.FileUtils:" .. name .. " has wrong number of arguments: %d, was expecting 1\n"
        local calls = {
            {0, function() return fu[name](fu) end},
            {2, function() return fu[name](fu, file, function() end) end},
            {1, function() return fu[name](fu, nil) end},
            {1, function() return fu[name](fu, {}) end},
            {1, function() return fu[name](fu, true) end},
        }
        for _, c in ipairs(calls) do
            expect_error(text:format(c[1]), c[2], name)
        end
    end
end)
