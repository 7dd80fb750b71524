-- The network module and the analytics stand-ins as the launch leaves them,
-- and the demo bundle run with every way onto the network trapped: it must
-- not take one. Run by cairn-app --test.
local check = dofile(debug.getinfo(1, "S").source:match("^@?(.*/)") .. "support/checks.lua")

-- Everything the network module brings, with no search path to fall back on.
package.path, package.cpath = "", ""
check(type(cc.XMLHttpRequest) == "table" and type(cc.HTTPRequest) == "table", "request classes registered")
check(type(cc.Network.createHTTPRequest) == "function", "cc.Network.createHTTPRequest")
check(cc.kCCHTTPRequestStateFailed == 5 and cc.kCCHTTPRequestMethodPOST == 1, "request constants")
local socket = require("socket")
check(type(socket.connect) == "function", "require 'socket' from the built-in modules")
check(require("socket.url").escape("x y") == "x%20y", "require 'socket.url'")

-- The analytics stand-ins take anything and do nothing.
local function results(...) return select("#", ...), ... end
local n, v = results(TDGAAccount:setAccount("player-7"))
check(n == 1 and v == "player-7", "setAccount with a text returns it")
n = results(TDGAAccount:setAccount())
check(n == 0, "setAccount with nothing returns nothing")
n, v = results(TDGAAccount:setAccount(42))
check(n == 1 and v == 42, "setAccount with a number returns it")
n = results(TDGAAccount:setAccount({}))
check(n == 0, "setAccount with a table returns nothing")
for _, call in ipairs({
    function() return TDGAAccount:setGender(1) end,
    function() return TDGAAccount:setAccountName("n") end,
    function() return TDGAAccount:setAge("not a number") end,
    function() return TDGAAccount:setAccountType() end,
    function() return TDGAAccount:setGameServer({}, {}) end,
    function() return TDGAAccount:setLevel(0 / 0) end,
    function() return TDGAMission:onBegin("m1") end,
    function() return TDGAMission:onCompleted(nil) end,
    function() return TDGAMission:onFailed("m1") end,
    function() return TDGAMission:onFailed("m1", "cause") end,
    function() return TDGAMission.onFailed() end,
}) do
    local ok, count = pcall(function() return select("#", call()) end)
    check(ok and count == 0, "a stand-in call neither raises nor returns: " .. tostring(count))
end

-- The demo bundle, with every way onto the network replaced by a trap.
local touched = {}
local function trap(name)
    return function()
        touched[#touched + 1] = name
        error("the demo went onto the network through " .. name)
    end
end
rawset(cc.HTTPRequest, "createWithUrl", trap("cc.HTTPRequest.createWithUrl"))
rawset(cc.Network, "createHTTPRequest", trap("cc.Network.createHTTPRequest"))
rawset(cc.XMLHttpRequest, "new", trap("cc.XMLHttpRequest.new"))
for _, f in ipairs({"create", "createByAProtocol", "createByProtocolArray"}) do
    rawset(cc.WebSocket, f, trap("cc.WebSocket." .. f))
end
for name in pairs(package.preload) do
    if name:match("^socket") or name:match("^mime") then
        package.preload[name] = trap("require '" .. name .. "'")
        package.loaded[name] = nil
    end
end
-- The source tree from this file's own path, which the build gives: the
-- working directory is wherever the build tree happens to be.
local demo = debug.getinfo(1, "S").source:match("^@?(.*/)") .. "../../examples/demo/"
cc.FileUtils:getInstance():addSearchPath(demo)
cc.FileUtils:getInstance():addSearchPath(demo .. "src/")
package.path = demo .. "src/?.lua"
local ok, err = pcall(dofile, demo .. "src/main.lua")
check(ok, "the demo's entry script runs: " .. tostring(err))
check(#touched == 0, "the demo stays off the network: " .. table.concat(touched, ", "))
