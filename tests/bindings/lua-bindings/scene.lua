-- A script builds a scene tree, the Director runs it, and the script reads
-- the tree back through the bindings.

local director = cc.Director:getInstance()

local function buildTree()
    local scene = cc.Scene:create()
    local root = cc.Node:create():setName("root")
    root:setTag(1)
    scene:addChild(root)
    for i = 1, 3 do
        local n = cc.Node:create()
        n:setName("n" .. i):setTag(10 + i):setPosition(i * 10, i * 20)
        root:addChild(n, 3 - i)  -- later children drawn first
    end
    root:addChild(cc.Node:create(), 0, "named")
    director:runWithScene(scene)
    built = scene
end
step("BuildTree", buildTree)

-- After two frames of the tree BuildTree made. engineChildCount() is the
-- root's child count as the engine sees it.
step("ReadTreeBack", function()
    expect_eq(director:getRunningScene() == built, true)
    local root = built:getChildByName("root")
    expect_eq(root:getTag() .. root:getName() .. root:getChildrenCount(), "1root4")
    local n = root:getChildByTag(12)
    expect_eq(n:getName() .. " " .. n:getPosition3D().x .. "," .. n:getPosition3D().y .. " " .. n:getLocalZOrder(),
              "n2 20,40 1")
    expect_eq(root:getChildByTag(12):getParent() == root and root:getParent() == built, true)
    expect_eq(root:getChildByName("named") == root:getChildren()[2], true)
    expect_eq(root:getChildByTag(11):isRunning() and tolua.type(root:getScene()), "cc.Scene")
    -- Children in the order the engine keeps them: sorted by local z order
    -- (arrival breaks ties) by the frames' visits.
    local s = ""
    for _, c in ipairs(root:getChildren()) do s = s .. c:getName() .. ";" end
    expect_eq(s, "n3;named;n2;n1;")

    -- Removal through the bindings takes effect in the engine.
    root:getChildByTag(11):removeFromParent()
    root:removeChildByTag(13, true)
    expect_eq(engineChildCount(), 2)
    root:removeAllChildren(true)
    expect_eq(engineChildCount(), 0)
    director:mainLoop(1 / 60)
    expect_eq(built:getChildByName("root"):getChildrenCount(), 0)
end)

case("SceneStackFromLua", function()
    buildTree()
    director:mainLoop(1 / 60)
    local second = cc.Scene:create()
    director:pushScene(second)
    director:mainLoop(1 / 60)
    expect_eq(director:getRunningScene() == second, true)
    director:popScene()
    director:mainLoop(1 / 60)
    expect_eq(director:getRunningScene() == built, true)
    expect_eq(director:getTotalFrames() > 0, true)
end)

-- Node events, Lua updates and script timers, driven through frames of
-- 1/8 s (exact in binary, so timer sums are exact too).
local dt = 0.125

case("NodeEventsReachTheNodesOneHandler", function()
    -- "enter" and "exit" (and the rest of the sequence) reach the handler.
    local events = {}
    local scene = cc.Scene:create()
    local node = cc.Node:create()
    node:retain()  -- it leaves its parent and comes back
    node:registerScriptHandler(function(event) events[#events + 1] = event end)
    scene:addChild(node)
    director:runWithScene(scene)
    director:mainLoop(dt)
    expect_eq(table.concat(events, ","), "enter,enterTransitionFinish", "enter events")
    events = {}
    node:removeFromParent()
    expect_eq(table.concat(events, ","), "exitTransitionStart,exit,cleanup", "exit events")

    -- A replaced handler is the only one called; an unregistered one is not.
    local second = 0
    node:registerScriptHandler(function() second = second + 1 end)
    scene:addChild(node)
    expect_true(second == 2 and #events == 3, "the second handler replaced the first")
    node:unregisterScriptHandler()
    node:removeFromParent()
    expect_eq(second, 2, "no handler after unregisterScriptHandler")
    node:release()
end)

case("AScriptTimerFiresEveryIntervalUntilUnscheduled", function()
    director:runWithScene(cc.Scene:create())
    local scheduler = director:getScheduler()
    local fired = {}
    local frame = 0
    local id = scheduler:scheduleScriptFunc(function(elapsed) fired[#fired + 1] = {frame, elapsed} end, 0.25, false)
    expect_true(type(id) == "number" and id > 0, "scheduleScriptFunc returns an entry id")
    for i = 1, 8 do
        frame = i
        director:mainLoop(dt)
    end
    expect_true(#fired >= 3, "the timer fired " .. #fired .. " times in 8 frames of 1/8 s")
    for i = 2, #fired do
        expect_eq(fired[i][1] - fired[i - 1][1], 2, "a quarter of a second between calls")
        expect_eq(fired[i][2], 0.25, "each call gets the interval as elapsed time")
    end
    local count = #fired
    scheduler:unscheduleScriptEntry(id)
    for _ = 1, 8 do director:mainLoop(dt) end
    expect_eq(#fired, count, "no call after unscheduleScriptEntry")
end)

case("ALuaUpdateRunsEveryFrameUntilUnscheduled", function()
    local scene = cc.Scene:create()
    local node = cc.Node:create()
    scene:addChild(node)
    director:runWithScene(scene)
    director:mainLoop(dt)
    local updates = 0
    node:scheduleUpdateWithPriorityLua(function() updates = updates + 1 end, 0)
    director:mainLoop(dt)
    director:mainLoop(dt)
    expect_eq(updates, 2, "two frames, two updates")
    node:unscheduleUpdate()
    director:mainLoop(dt)
    expect_eq(updates, 2, "no update after unscheduleUpdate")
end)

-- Handlers go with their node: once the node is gone, nothing holds the
-- handler's function any more.
case("ADeadNodesHandlerIsReleased", function()
    local scene = cc.Scene:create()
    director:runWithScene(scene)
    director:mainLoop(dt)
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
    expect_eq(next(watch), nil, "the dead node's handler was released")
end)

-- A scene with a physics world and a node's body as the core bindings give
-- them.
case("APhysicsWorldAndANodesBodyFromTheCoreBindings", function()
    local plain = cc.Scene:create()
    expect_eq(plain:getPhysicsWorld(), nil, "a plain scene has no world")
    expect_eq(plain:initWithPhysics(), true, "a scene takes a world")
    expect_eq(tolua.type(plain:getPhysicsWorld()), "cc.PhysicsWorld", "the world reaches scripts")

    local scene = cc.Scene:createWithPhysics()
    expect_true(scene ~= nil, "createWithPhysics makes a scene")
    scene:stepPhysicsAndNavigation(1 / 60)

    local node = cc.Node:create()
    scene:addChild(node)
    expect_eq(node:getPhysicsBody(), nil, "no body yet")
    node:setPhysicsBody(nil)
    expect_error(true, function() node:setPhysicsBody("box") end, "a string is no body")
    expect_error(true, function() node:setPhysicsBody(cc.Node:create()) end, "a node is no body")
end)
