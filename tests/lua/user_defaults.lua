-- User defaults from Lua: typed values survive a flush and a new instance;
-- an object kept from before destroyInstance is refused, not followed into
-- freed memory. Run by cairn-app --test (with a fresh data directory).
-- A failure names the file and line of the check.
local function check(cond, what)
    if cond then return end
    local at = debug.getinfo(2, "Sl")
    test_fail(("tests/lua/%s:%d: %s"):format(at.source:match("[^/]*$"), at.currentline, tostring(what)))
end

local ud = cc.UserDefault:getInstance()
check(tolua.type(ud) == "cc.UserDefault", "the singleton is a cc.UserDefault")
check(cc.UserDefault:getInstance() == ud, "getInstance gives the same object")

-- Missing keys give the type's default or the one passed.
check(ud:getIntegerForKey("missing") == 0 and ud:getIntegerForKey("missing", 7) == 7, "integer defaults")
check(ud:getStringForKey("missing") == "" and ud:getBoolForKey("missing") == false, "string and bool defaults")

ud:setIntegerForKey("level", 42)
ud:setBoolForKey("sound", true)
ud:setFloatForKey("volume", 0.5)
ud:setDoubleForKey("score", 1234.5678)
ud:setStringForKey("name", "pilot")
ud:setStringForKey("gone", "x")
ud:deleteValueForKey("gone")
ud:flush()

cc.UserDefault:destroyInstance()
local ok, err = pcall(function() return ud:getIntegerForKey("level") end)
check(not ok and tostring(err):find("invalid 'cobj'", 1, true) ~= nil, "a stale object is refused: " .. tostring(err))

local fresh = cc.UserDefault:getInstance()
check(fresh:getIntegerForKey("level") == 42, "integer round trip")
check(fresh:getBoolForKey("sound", false) == true, "bool round trip")
check(fresh:getFloatForKey("volume") == 0.5, "float round trip")
check(fresh:getDoubleForKey("score") == 1234.5678, "double round trip")
check(fresh:getStringForKey("name") == "pilot", "string round trip")
check(fresh:getStringForKey("gone", "none") == "none", "deleted key")

-- The getters' overload sets report a key that does not convert as a count.
local ok2, err2 = pcall(function() return fresh:getBoolForKey({}) end)
check(not ok2 and tostring(err2):find("cc.UserDefault:getBoolForKey has wrong number of arguments: 1, was expecting 1", 1, true) ~= nil,
      "a table as key: " .. tostring(err2))
check(fresh:getIntegerForKey(5, 3) == 3, "a number as key reads the key '5'")
