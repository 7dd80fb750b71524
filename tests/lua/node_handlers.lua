-- Node events, Lua updates and script timers driven through frames of the
-- Director, run by cairn-app --test.
-- A failure names the file and line of the check.
local function check(cond, what)
    if cond then return end
    local at = debug.getinfo(2, "Sl")
    test_fail(("tests/lua/%s:%d: %s"):format(at.source:match("[^/]*$"), at.currentline, tostring(what)))
end

local director = cc.Director:getInstance()
local scheduler = director:getScheduler()
local dt = 0.125  -- exact in binary, so timer sums are exact too

-- "enter" and "exit" (and the rest of the sequence) reach the node's handler.
local events = {}
local scene = cc.Scene:create()
local node = cc.Node:create()
node:retain()  -- it leaves its parent and comes back
node:registerScriptHandler(function(event) events[#events + 1] = event end)
scene:addChild(node)
director:runWithScene(scene)
director:mainLoop(dt)
check(table.concat(events, ",") == "enter,enterTransitionFinish", "enter events: " .. table.concat(events, ","))
events = {}
node:removeFromParent()
check(table.concat(events, ",") == "exitTransitionStart,exit,cleanup", "exit events: " .. table.concat(events, ","))

-- A replaced handler is the only one called; an unregistered one is not.
local second = 0
node:registerScriptHandler(function() second = second + 1 end)
scene:addChild(node)
check(second == 2 and #events == 3, "the second handler replaced the first")
node:unregisterScriptHandler()
node:removeFromParent()
check(second == 2, "no handler after unregisterScriptHandler")

-- A script timer fires every interval and stops when unscheduled.
local fired = {}
local frame = 0
local id = scheduler:scheduleScriptFunc(function(elapsed) fired[#fired + 1] = {frame, elapsed} end, 0.25, false)
check(type(id) == "number" and id > 0, "scheduleScriptFunc returns an entry id")
for i = 1, 8 do
    frame = i
    director:mainLoop(dt)
end
check(#fired >= 3, "the timer fired " .. #fired .. " times in 8 frames of 1/8 s")
for i = 2, #fired do
    check(fired[i][1] - fired[i - 1][1] == 2, "a quarter of a second between calls")
    check(fired[i][2] == 0.25, "each call gets the interval as elapsed time: " .. fired[i][2])
end
local count = #fired
scheduler:unscheduleScriptEntry(id)
for i = 1, 8 do director:mainLoop(dt) end
check(#fired == count, "no call after unscheduleScriptEntry")

-- A Lua update runs every frame of a running node until unscheduled.
scene:addChild(node)
local updates = 0
node:scheduleUpdateWithPriorityLua(function(delta) updates = updates + 1 end, 0)
director:mainLoop(dt)
director:mainLoop(dt)
check(updates == 2, "two frames, two updates: " .. updates)
node:unscheduleUpdate()
director:mainLoop(dt)
check(updates == 2, "no update after unscheduleUpdate")

-- Handlers go with their node: once the node is gone, nothing holds the
-- handler's function any more.
local watch = setmetatable({}, {__mode = "k"})
do
    local doomed = cc.Node:create()
    local token = {}
    watch[token] = true
    doomed:registerScriptHandler(function() return token end)
    scene:addChild(doomed)
    doomed:removeFromParent()
end
director:mainLoop(dt)  -- the frame's pool drain destroys the node
collectgarbage()
collectgarbage()
check(next(watch) == nil, "the dead node's handler was released")
node:release()
