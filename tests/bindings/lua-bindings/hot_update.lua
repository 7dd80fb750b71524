-- Hot updates from Lua against the loopback update server. The fixture
-- lends serve(dir), fault(path, kind), url(path), pumpUntil(fn),
-- drainPool(), the folders `storage` and `legacyStorage` and the built
-- `fixtures`; the bundle holds version 1.0.0.

local files = cc.FileUtils:getInstance()

local function served(version, path)
    local f = assert(io.open(fixtures .. "server/" .. version .. "/" .. path, "rb"))
    local text = f:read("*a")
    f:close()
    return text
end

-- A manager of the bundle's manifest over the served version, and the
-- story its listener hears: one line per event, byte progress left out.
local function watched()
    local m = cc.AssetsManagerEx:create("project.manifest", storage)
    m:retain()
    m:setVersionPath(url(""))
    local w = {manager = m, story = {}, events = {}}
    w.listener = cc.EventListenerAssetsManagerEx:create(m, function(e)
        expect_eq(tolua.type(e), "cc.EventAssetsManagerEx")
        expect_true(e:getAssetsManagerEx() == m, "the event names its manager")
        local code, id = e:getEventCode(), e:getAssetId()
        w.events[#w.events + 1] = {code = code, id = id, percent = e:getPercent(),
                                   byFile = e:getPercentByFile(), count = e:getTotalCount(),
                                   message = e:getMessage()}
        if code == 5 and id ~= "" then return end
        w.story[#w.story + 1] = code .. (id ~= "" and " " .. id or "")
    end)
    cc.Director:getInstance():getEventDispatcher():addEventListenerWithFixedPriority(w.listener, 1)
    function w.done()
        local last = w.story[#w.story]
        return last == "1" or last == "2" or last == "8" or last == "9"
    end
    function w.drop()
        cc.Director:getInstance():getEventDispatcher():removeEventListener(w.listener)
        m:release()
    end
    return w
end

local function contains(list, value)
    for _, v in ipairs(list) do if v == value then return true end end
    return false
end

case("AnUpdateReachesTheFiles", function()
    expect_true(serve("server/v2"))
    local w = watched()
    local m = w.manager
    expect_eq(m:getLocalManifest():getVersion(), "1.0.0")
    expect_eq(files:getStringFromFile("scripts/main.lua"), served("v1", "scripts/main.lua"))
    m:update()
    expect_true(pumpUntil(w.done), "the update ends")
    -- A newer version on both manifests, then each asset, then the end.
    expect_eq(w.story[1], "3")
    for _, asset in ipairs({"img/icon.png", "pack.zip", "scripts/main.lua"}) do
        expect_true(contains(w.story, "6 " .. asset), asset .. " updated")
    end
    expect_eq(w.story[#w.story], "8")
    local last = w.events[#w.events]
    expect_eq(last.count, 3, "three files to update")
    expect_eq(last.byFile, 100, "every file done")
    expect_eq(m:getState(), 10, "up to date")
    expect_eq(m:getLocalManifest():getVersion(), "2.0.0")
    expect_true(m:getRemoteManifest() == nil)
    -- The downloaded files come first in the search paths: checked,
    -- unpacked and read through the file utilities.
    expect_eq(files:fullPathForFilename("scripts/main.lua"), storage .. "scripts/main.lua")
    expect_eq(files:getStringFromFile("scripts/main.lua"), served("v2", "scripts/main.lua"))
    expect_eq(files:getStringFromFile("pack/sub/b.txt"), "pack b, version 2\n")
    expect_eq(files:getSearchPaths()[1], storage)
    -- The updated image is the one a sprite loads.
    expect_eq(files:fullPathForFilename("img/icon.png"), storage .. "img/icon.png")
    local sprite = cc.Sprite:create("img/icon.png")
    expect_true(sprite ~= nil, "the updated image loads")
    expect_eq(sprite:getContentSize().width, 4)
    -- Once current, a check says so.
    w.story = {}
    m:checkUpdate()
    expect_eq(table.concat(w.story, " "), "4")
    w.drop()
end)

-- setVerifyCallback takes no Lua function: the manager keeps its own digest
-- check, so an altered asset is refused.
case("AnAlteredAssetIsRefusedWhateverTheScriptVerifies", function()
    expect_true(serve("server/v2"))
    expect_true(fault("/scripts/main.lua", "alter"))
    local w = watched()
    w.manager:setVerifyCallback(function() return true end)
    w.manager:update()
    expect_true(pumpUntil(w.done), "the update ends")
    expect_true(contains(w.story, "7 scripts/main.lua"), "the altered asset failed")
    expect_eq(w.story[#w.story], "9")
    for _, e in ipairs(w.events) do
        if e.code == 7 then expect_eq(e.message, "Asset file verification failed after downloaded") end
    end
    expect_eq(w.manager:getState(), 11, "failed")
    expect_eq(files:getStringFromFile("scripts/main.lua"), served("v1", "scripts/main.lua"))
    w.drop()
end)

-- The single-package manager reports through its Lua delegate: 0 progress,
-- 1 success, 2 error.
case("TheLegacyManagerReportsToItsHandlers", function()
    expect_true(serve("legacy"))
    local a = cc.AssetsManager:new(url("/package.zip"), url("/version.txt"), legacyStorage)
    a:retain()
    local heard, progress = {}, {}
    a:setDelegate(function(percent) progress[#progress + 1] = percent end, 0)
    a:setDelegate(function(...) heard[#heard + 1] = "success" .. select("#", ...) end, 1)
    a:setDelegate(function(code) heard[#heard + 1] = "error " .. code end, 2)
    expect_true(a:checkUpdate())
    expect_true(pumpUntil(function() return #heard > 0 end), "the update ends")
    expect_eq(table.concat(heard, " "), "success0")
    expect_eq(progress[#progress], 100)
    expect_eq(a:getVersion(), "2")
    expect_eq(files:getStringFromFile("res/readme.txt"), "legacy package, version 2\n")
    -- The same version again is an error (already current).
    heard = {}
    expect_true(a:checkUpdate())
    expect_true(pumpUntil(function() return #heard > 0 end))
    expect_eq(table.concat(heard, " "), "error 2")
    a:deleteVersion()
    a:release()
end)

-- A manager made by create holds callbacks of its own until a script gives
-- it a delegate; the manager dies cleanly either way.
case("ADelegateReplacesTheCreatedOne", function()
    local a = cc.AssetsManager:create("p", "v", legacyStorage, 0, 0, 0)
    a:setDelegate(print, 0)
    local b = cc.AssetsManager:create("p", "v", legacyStorage, 0, 0, 0)
    expect_true(a ~= nil and b ~= nil)
end)

-- The Lua delegate lives in the manager's user object: replacing that takes
-- the delegate off the manager, which then reports to no one.
case("AReplacedUserObjectTakesTheDelegateAlong", function()
    expect_true(serve("legacy"))
    local a = cc.AssetsManager:new(url("/package.zip"), url("/version.txt"), legacyStorage)
    a:retain()
    local heard = 0
    a:setDelegate(function() heard = heard + 1 end, 1)
    a:setUserObject(nil)
    drainPool()
    expect_true(a:checkUpdate())
    expect_true(pumpUntil(function() return a:getVersion() == "2" end), "the update ends")
    expect_eq(heard, 0)
    a:deleteVersion()
    a:release()
end)
