-- Armatures from a script: asynchronous loads report their progress, a
-- playing movement reaches its Lua handlers, and a replaced handler is
-- released. The test lends `fixtures`, the fixture folder.

local director = cc.Director:getInstance()
local manager = ccs.ArmatureDataManager:getInstance()

-- Three loads in flight: each handler hears the share done when its file is.
case("AsyncLoadsReportTheirShare", function()
    local progress = {}
    for _, name in ipairs({"hero.xml", "hero_v2.xml", "hero.csb"}) do
        manager:addArmatureFileInfoAsync(fixtures .. "armature/" .. name, function(p) progress[#progress + 1] = p end)
    end
    wait_until(function() return #progress == 3 end, function() director:mainLoop(1 / 60) end)
    expect_eq(#progress, 3, "three progress reports")
    table.sort(progress)
    local want = {1 / 3, 2 / 3, 1}
    for i = 1, 3 do
        expect_true(math.abs((progress[i] or -1) - want[i]) < 1e-6, ("report %d: %s"):format(i, tostring(progress[i])))
    end
    expect_eq(select("#", pcall(manager.addArmatureFileInfoAsync, manager, "a")), 2, "one argument is a count error")
end)

local function playing()
    manager:addArmatureFileInfo(fixtures .. "armature/hero.ExportJson")
    local armature = ccs.Armature:create("hero")
    local scene = cc.Scene:create()
    if armature then scene:addChild(armature) end
    director:runWithScene(scene)
    return armature
end

-- A movement that plays once: start (0) then complete (1), with the
-- armature and the movement's name; the frame event carries four values.
case("MovementAndFrameEventsReachTheirHandlers", function()
    local armature = playing()
    if not expect_true(armature ~= nil, "the armature from its data") then return end
    local anim = armature:getAnimation()
    local movements, frames = {}, {}
    anim:setMovementEventCallFunc(function(a, kind, id) movements[#movements + 1] = {a, kind, id} end)
    anim:setFrameEventCallFunc(function(...) frames[#frames + 1] = {n = select("#", ...), ...} end)
    anim:play("run")
    for _ = 1, 120 do director:mainLoop(1 / 60) end
    expect_true(#movements >= 2, "start and complete, got " .. #movements)
    expect_true(movements[1] and movements[1][1] == armature and movements[1][2] == 0 and movements[1][3] == "run",
                "the start event")
    expect_true(movements[2] and movements[2][2] == 1 and movements[2][3] == "run", "the complete event")
    expect_true(#frames >= 1, "the frame event fired")
    local f = frames[1] or {}
    expect_true(f.n == 4 and tolua.type(f[1]) == "ccs.Bone" and f[2] == "hit" and type(f[3]) == "number"
                and type(f[4]) == "number", "bone, event, origin and current index")
end)

-- A replaced handler is let go once the wrapper that carried it is.
case("ReplacedMovementHandlerIsReleased", function()
    local armature = playing()
    if not expect_true(armature ~= nil, "the armature from its data") then return end
    local anim = armature:getAnimation()
    local weak = setmetatable({}, {__mode = "k"})
    do
        local h = function() end
        weak[h] = true
        anim:setMovementEventCallFunc(h)
    end
    director:mainLoop(1 / 60)
    anim:setMovementEventCallFunc(function() end)
    director:mainLoop(1 / 60)
    collectgarbage()
    collectgarbage()
    expect_eq(next(weak), nil, "the replaced movement handler is released")
end)
