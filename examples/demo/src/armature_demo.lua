-- The studio runtime in the demo: a two-bone armature (res/armature.ExportJson
-- and its sheet, made by res/make_armature.py) swinging in a loop, its loops
-- counted by a Lua movement handler, and two discs moved by an action
-- timeline whose key frames are built here. Deterministic at a fixed frame
-- rate, like the rest of the scene.

local M = {}

local LOOP_COMPLETE = 2

local function addSwinger(scene, x, y)
    ccs.ArmatureDataManager:getInstance():addArmatureFileInfo("res/armature.ExportJson")
    local swinger = ccs.Armature:create("swinger")
    if not swinger then
        release_print("cairn demo: no armature data")
        return
    end
    swinger:setPosition(x, y)
    swinger:setScale(0.8)
    scene:addChild(swinger)
    local loops = 0
    swinger:getAnimation():setMovementEventCallFunc(function(armature, kind, movement)
        if kind == LOOP_COMPLETE then
            loops = loops + 1
            release_print(("cairn demo: %s looped %d times"):format(movement, loops))
        end
    end)
    swinger:getAnimation():play("swing")
end

-- One timeline per disc, found through the action tag of the disc's
-- extension component: position key frames at 0, 30 and 60 (tweened), a
-- scale key frame at 0 and 30.
local function keyedDisc(scene, action, tag, x, y, dx)
    local disc = cc.Sprite:createWithSpriteFrameName("disc.png")
    disc:setPosition(x, y)
    disc:setScale(0.6)
    local data = ccs.ComExtensionData:create()
    data:setActionTag(tag)
    disc:addComponent(data)
    scene:addChild(disc)

    local moves = ccs.Timeline:create()
    moves:setActionTag(tag)
    for i, at in ipairs({0, 30, 60}) do
        local f = ccs.PositionFrame:create()
        f:setFrameIndex(at)
        f:setPosition({x = x + (i == 2 and dx or 0), y = y})
        moves:addFrame(f)
    end
    action:addTimeline(moves)

    local scales = ccs.Timeline:create()
    scales:setActionTag(tag)
    for i, at in ipairs({0, 30}) do
        local f = ccs.ScaleFrame:create()
        f:setFrameIndex(at)
        f:setScale(i == 1 and 0.3 or 0.6)
        scales:addFrame(f)
    end
    action:addTimeline(scales)
end

local function addKeyedDiscs(scene, x, y)
    local holder = cc.Node:create()
    scene:addChild(holder)
    local action = ccs.ActionTimeline:create()
    action:setDuration(60)
    keyedDisc(holder, action, 1, x, y, 56)
    keyedDisc(holder, action, 2, x + 56, y - 22, -56)
    holder:runAction(action)
    action:gotoFrameAndPlay(0, true)
end

-- The armature stands at (x, y); the discs move between (dx, dy) and 56
-- points to its right.
function M.add(scene, x, y, dx, dy)
    if not ccs or not ccs.Armature then return end
    addSwinger(scene, x, y)
    addKeyedDiscs(scene, dx, dy)
end

return M
