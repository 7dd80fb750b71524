-- Actions built from Lua and run by the Director at fixed frame times; the
-- results are read back through the bindings.

local director = cc.Director:getInstance()
local kDt = 0.25

-- A running scene and a node on it; actions started on the node take their
-- first (zero) step in the frame after runAction.
local function stage(node)
    local scene = cc.Scene:create()
    node = node or cc.Node:create()
    -- Held by the scene before the frame drains the pool it was made in.
    scene:addChild(node)
    director:runWithScene(scene)
    director:mainLoop(kDt)
    return node, scene
end

local function frames(n)
    for _ = 1, n do director:mainLoop(kDt) end
end

local function xyz(v) return string.format("%g,%g,%g", v.x, v.y, v.z or 0) end

case("MovesReachTheirPositions", function()
    local node = stage()
    node:runAction(cc.MoveBy:create(1, {x = 10, y = 20}))
    frames(3)  -- the zero step, then half of the second
    expect_eq(xyz(node:getPosition3D()), "5,10,0", "half way")
    frames(2)
    expect_eq(xyz(node:getPosition3D()), "10,20,0", "a table {x, y} moves in the plane")
    node:runAction(cc.MoveTo:create(0.5, {x = 1, y = 2, z = 3}))
    frames(3)
    expect_eq(xyz(node:getPosition3D()), "1,2,3")
    local by = cc.MoveBy:new()
    expect_eq(by:initWithDuration(0.5, {x = -1, y = 0}), true)
    node:runAction(by)
    frames(3)
    expect_eq(xyz(node:getPosition3D()), "0,2,3")
    expect_eq(tolua.type(node:runAction(cc.MoveTo:create(1, {x = 0, y = 0}))), "cc.MoveTo")
end)

case("RotateToForms", function()
    local node = stage()
    local function rotated(action)
        node:setRotation3D({x = 0, y = 0, z = 0})
        node:runAction(action)
        frames(3)
        return node:getRotationSkewX() .. "," .. node:getRotationSkewY() .. " " .. xyz(node:getRotation3D())
    end
    expect_eq(rotated(cc.RotateTo:create(0.5, 90)), "90,90 0,0,90", "one angle for X and Y")
    expect_eq(rotated(cc.RotateTo:create(0.5, 10, 20)), "10,20 0,0,10")
    expect_eq(rotated(cc.RotateTo:create(0.5, {x = 30, y = 0, z = 0})), "0,0 30,0,0", "a table is the 3D form")
    local to = cc.RotateTo:new()
    expect_eq(to:initWithDuration(0.5, {x = 0, y = 45, z = 0}), true)
    expect_eq(rotated(to), "0,0 0,45,0")
end)

case("SequenceFromNewAndInit", function()
    local node = stage()
    local a, b = cc.MoveBy:create(0.5, {x = 4, y = 0}), cc.MoveBy:create(0.5, {x = 0, y = 6})
    local seq = cc.Sequence:new()
    expect_eq(seq:init({a, "x", b}), true, "values that are not actions are skipped")
    expect_eq(seq:getDuration(), 1)
    expect_eq(cc.Sequence:new():init({}), false)
    expect_error("invalid arguments in function 'lua_cairn_Sequence_init'", function() seq:init(5) end)
    expect_eq(seq:getAmplitudeRate(), 0)
    node:runAction(seq)
    frames(3)
    expect_eq(xyz(node:getPosition3D()), "4,0,0", "the first half is the first action")
    frames(2)
    expect_eq(xyz(node:getPosition3D()), "4,6,0")
    expect_eq(node:getNumberOfRunningActions(), 0)
end)

case("EasesAndTheirParameters", function()
    local node = stage()
    local move = cc.MoveBy:create(1, {x = 10, y = 0})
    local ease = cc.EaseIn:create(move, 2.5)
    expect_eq(ease:getRate(), 2.5)
    expect_eq(ease:getInnerAction(), move)
    expect_eq(ease:getDuration(), 1)
    node:runAction(ease)
    frames(3)
    expect_near(node:getPositionX(), 10 * 0.5 ^ 2.5, 1e-4, "eased progress at half time")
    expect_eq(ease:setRate(3):getRate(), 3)

    local elastic = cc.EaseElasticOut:create(move)
    expect_eq(elastic:getPeriod(), 0.30000001192092896, "the default period, read back from a float")
    expect_eq(cc.EaseElasticOut:create(move, 0.3):getPeriod(), elastic:getPeriod())
    expect_eq(cc.EaseSineIn:create(nil), nil)
    expect_eq(cc.EaseBezierAction:create(move):setBezierParamer(0, 0.5, 0.5, 1) ~= nil, true)
    expect_eq(tolua.type(cc.EaseBounceIn:create(move)), "cc.EaseBounceIn")
end)

case("NarrowedNumbersAndBoundedCounts", function()
    local node = stage()
    node:setOpacity(0)
    node:runAction(cc.FadeTo:create(0.5, 300))
    frames(3)
    expect_eq(node:getOpacity(), 44, "only the low byte of an opacity reaches the engine")
    node:setColor({r = 0, g = 0, b = 0})
    node:runAction(cc.TintBy:create(0.5, 70000, 0, 0))
    frames(3)
    -- 70000 keeps its low 16 bits (4464); the tint adds them to red 0 as a
    -- byte.
    expect_eq(node:getColor().r, 4464 % 256)
    local instant = cc.Place:create({x = 1, y = 1})
    expect_error("cc.Repeat:create: argument #2 is out of range (0 to 1000000)",
                 function() cc.Repeat:create(instant, 4294967295) end)
    expect_error("cc.Repeat:initWithAction: argument #2 is out of range (0 to 1000000)",
                 function() cc.Repeat:new():initWithAction(instant, 1e300) end)
    expect_eq(cc.Repeat:create(nil, 3), nil)
    expect_eq(cc.RepeatForever:create(nil), nil)
    expect_eq(cc.JumpBy:create(1, {x = 0, y = 0}, 50, -1), nil)
end)

case("ProgressToFillsATimer", function()
    local timer = cc.ProgressTimer:create(cc.Sprite:create())
    stage(timer)
    expect_eq(timer:getType(), 0)
    timer:runAction(cc.ProgressTo:create(1, 80))
    frames(3)
    expect_near(timer:getPercentage(), 40, 1e-4, "half way")
    frames(2)
    expect_near(timer:getPercentage(), 80, 1e-4)
    timer:setPercentage(150)
    expect_eq(timer:getPercentage(), 100)
    timer:setMidpoint({x = 2, y = -1})
    local m = timer:getMidpoint()
    expect_eq(m.x .. "," .. m.y, "1,0")
    expect_eq(cc.ProgressTimer:create(nil), nil)
    expect_eq(cc.ProgressTimer:new():getSprite(), nil)
    -- nil passes null: the timer lets its sprite go.
    expect_eq(timer:setSprite(nil):getSprite(), nil)
end)

case("Waves3DDeformsTheNodeGrid", function()
    local grid = cc.NodeGrid:create()
    grid:addChild(cc.Sprite:create())
    stage(grid)
    expect_eq(grid:getGrid(), nil)
    local waves = cc.Waves3D:create(1, {width = 4, height = 4}, 2, 10)
    expect_eq(waves:getAmplitudeRate(), 1)
    grid:runAction(waves)
    frames(3)
    local g = grid:getGrid()
    expect_eq(tolua.type(g), "cc.Grid3D")
    expect_eq(g:isActive(), true)
    local size = g:getGridSize()
    expect_eq(size.width .. "x" .. size.height, "4x4")
    expect_eq(gridVerticesMoved(grid), true, "the effect moved vertices off their original places")
    expect_eq(tolua.type(waves:getGrid()), "cc.Grid3D", "a running effect makes fresh grids")
    expect_eq(waves:getGrid() ~= g, true)
end)

case("CallFuncPassesItsDataOnce", function()
    local node = stage()
    local calls = {}
    local data = {k = 1}
    local f = function(...) calls[#calls + 1] = {n = select("#", ...), ...} end
    node:runAction(cc.Repeat:create(cc.CallFunc:create(f, data), 2))
    frames(2)
    expect_eq(#calls, 2)
    expect_eq(calls[1].n .. " " .. tostring(calls[1][1] == node) .. " " .. tostring(calls[1][2] == data), "2 true true")
    expect_eq(calls[2].n .. " " .. tostring(calls[2][1] == node), "1 true", "the data goes with the first call only")
    calls = {}
    node:runAction(cc.CallFunc:create(f, 5))
    frames(2)
    expect_eq(calls[1] and calls[1].n, 1, "data that is not a table is not passed")
    expect_error("cc.CallFunc:create has wrong number of arguments: 0, was expecting 1\n", function()
        cc.CallFunc:create()
    end)
end)

case("CloneCallsAfterTheOriginalIsGone", function()
    local node = stage()
    local calls = 0
    local original = cc.CallFunc:create(function(target)
        expect_eq(target, node)
        calls = calls + 1
    end)
    local seq = cc.Sequence:new()
    seq:init({cc.DelayTime:create(0.5), original})
    node:runAction(seq:clone())
    frames(1)
    -- Nobody held the originals: they went with the frame's pool.
    expect_true(error_of(function() original:execute() end), "the original is gone")
    frames(4)
    expect_eq(calls, 1, "the clone calls the function on its own handler")
    local fresh = cc.CallFunc:new()
    expect_eq(fresh:execute(), fresh, "a call-function action without a function calls nothing")
    expect_eq(fresh:getTargetCallback(), nil)
    expect_eq(fresh:setTargetCallback(node):getTargetCallback(), node)
    expect_eq(fresh:setTargetCallback(nil):getTargetCallback(), nil)
end)

-- One table of (call, error): the texts a script sees for misuse.
case("MisuseErrors", function()
    local move = cc.MoveBy:create(1, {x = 1, y = 0})
    local size = {width = 15, height = 10}
    local node = cc.ProtectedNode:create()
    local child = cc.Node:create()
    node:addProtectedChild(child)
    local calls = {
        {function() cc.Shake:create(0.5) end, "cc.Shake:create has wrong number of arguments: 1, was expecting 2"},
        {function() cc.ActionFloat:create(1, 0, 100) end,
         "cc.ActionFloat:create has wrong number of arguments: 3, was expecting 4\n "},
        {function() cc.Waves3D:create(2, size, 5) end,
         "cc.Waves3D:create has wrong number of arguments: 3, was expecting 4\n "},
        {function() cc.TurnOffTiles:create(1, 2) end,
         "cc.TurnOffTiles:create has wrong number of arguments: 2, was expecting 2"},
        {function() cc.BezierBy:new():initWithDuration(1, {}) end,
         "invalid arguments in function 'lua_cairn_BezierBy_initWithDuration'"},
        {function() cc.BezierTo:new():initWithDuration(1) end,
         "cc.BezierTo:initWithDuration has wrong number of arguments: 1, was expecting 2 \n"},
        {function() cc.EaseElasticIn:create(move, "x") end,
         "invalid arguments in function 'lua_cairn_EaseElasticIn_create'"},
        {function() cc.EaseElasticIn:create(move, 1, 2) end,
         "cc.EaseElasticIn:create has wrong number of arguments: 3, was expecting 1\n "},
        {function() cc.RemoveSelf:create(true, 1) end,
         "cc.RemoveSelf:create has wrong number of arguments: 2, was expecting 0\n "},
        {function() node:removeProtectedChild(child, "yes") end,
         "invalid arguments in function 'lua_cairn_ProtectedNode_removeProtectedChild'"},
        {function() node:addProtectedChild(child, "a") end,
         "cc.ProtectedNode:addProtectedChild has wrong number of arguments: 2, was expecting 3 \n"},
        {function() cc.MoveBy:create(1, 5) end, "cc.MoveBy:create has wrong number of arguments: 2, was expecting 2"},
        {function() cc.ActionCamera:new():setEye(1, 2) end,
         "cc.ActionCamera:setEye has wrong number of arguments: 2, was expecting 1 \n"},
        {function() cc.Grid3D:create(1, 2, 3, 4, 5) end,
         "cc.Grid3D:create has wrong number of arguments: 5, was expecting 4"},
    }
    for i, c in ipairs(calls) do
        expect_eq(error_of(c[1]), c[2], "call " .. i)
    end
    expect_eq(cc.ActionFloat:create(1, 0, 100, function() end) ~= nil, true, "the fourth argument is counted only")
    expect_eq(cc.Shake:create(0.5, 4):getDuration(), 0.5)
end)

case("GridsAndProtectedChildren", function()
    local grid = cc.NodeGrid:create({x = 10, y = 20, width = 100, height = 50})
    local r = grid:getGridRect()
    expect_eq(r.x .. "," .. r.y .. "," .. r.width .. "," .. r.height, "10,20,100,50")
    local r0 = cc.NodeGrid:create():getGridRect()
    expect_eq(r0.x + r0.y + r0.width + r0.height, 0)
    local g = cc.Grid3D:create({width = 10, height = 10})
    expect_eq(tolua.type(g), "cc.Grid3D")
    expect_eq(grid:setGrid(g):getGrid(), g, "the same Lua object comes back")
    expect_eq(grid:setGrid(nil):getGrid(), nil)
    expect_eq(tolua.type(cc.TiledGrid3D:create({width = 2, height = 3}, {x = 0, y = 0, width = 8, height = 8})),
              "cc.TiledGrid3D")
    expect_eq(tolua.type(cc.GridBase:create({width = 4, height = 4})), "cc.GridBase")
    expect_eq(tolua.type(cc.Grid3D:create({width = 2, height = 2}, nil, false)), "cc.Grid3D", "a grid without a texture")
    g:setReuseGrid(2.9)
    expect_eq(g:getReuseGrid(), 2)

    local parent = cc.ProtectedNode:create()
    local a, b, c = cc.Node:create(), cc.Sprite:create(), cc.Node:create()
    parent:addProtectedChild(a)
    parent:addProtectedChild(b, 5, 7)
    parent:addProtectedChild(c, 2)
    expect_eq(parent:getProtectedChildByTag(7), b)
    expect_eq(tolua.type(parent:getProtectedChildByTag(7)), "cc.Sprite")
    expect_eq(b:getLocalZOrder() .. " " .. c:getLocalZOrder(), "5 2")
    expect_eq(parent:addProtectedChild(nil), parent, "nil is not adopted")
    parent:removeProtectedChild(nil)
    parent:removeProtectedChild(a, nil)
    expect_eq(a:getParent(), nil)
    parent:removeProtectedChildByTag(7)
    expect_eq(parent:getProtectedChildByTag(7), nil)
end)

-- Calls the engine would take into a missing node grid, target, point array
-- or tile array answer orderly instead.
case("UnstartedAndOutOfRangeCalls", function()
    local grid = cc.NodeGrid:create()
    grid:addChild(cc.Sprite:create())
    stage(grid)
    local waves = cc.Waves3D:create(1, {width = 4, height = 4}, 2, 10)
    expect_eq(waves:getGrid(), nil, "no node grid yet")
    local r = waves:getGridRect()
    expect_eq(r.x + r.y + r.width + r.height, 0)
    local shuffle = cc.ShuffleTiles:create(1, {width = 4, height = 4}, 3)
    local d = shuffle:getDelta({width = 1, height = 1})
    expect_eq(d.width .. "," .. d.height, "0,0")
    local fade = cc.FadeOutTRTiles:create(1, {width = 4, height = 4})
    expect_eq(fade:turnOnTile({x = 1, y = 1}), fade)
    expect_eq(fade:turnOffTile({x = 99, y = -5}), fade)
    expect_eq(fade:transformTile({x = 1, y = 1}, 0.5), fade)
    local off = cc.TurnOffTiles:create(1, {width = 4, height = 4})
    expect_eq(off:turnOffTile({x = 2, y = 2}), off)

    -- Started on a node grid, positions outside the grid are ignored.
    grid:runAction(shuffle)
    grid:runAction(fade)
    frames(2)
    expect_eq(fade:turnOffTile({x = 1e9, y = -1e9}), fade)
    local far = shuffle:getDelta({width = 1e9, height = 7})
    expect_eq(far.width .. "," .. far.height, "0,0")

    local camera = cc.ActionCamera:new()
    expect_eq(camera:setEye({x = 1, y = 2, z = 3}), camera, "no target: the eye is stored, nothing is moved")
    expect_eq(xyz(camera:setUp({x = 0, y = 0, z = 1}):getUp()), "0,0,1")
    expect_eq(camera:setCenter({x = 1, y = 1, z = 1}), camera)
    local spline = cc.CardinalSplineTo:new()
    expect_eq(spline:updatePosition({x = 1, y = 2}), spline)
    expect_eq(spline:getPoints(), nil)
    expect_eq(spline:initWithDuration(1, nil, 0), false, "a spline needs points")
    local node = cc.Node:create()
    grid:getParent():addChild(node)
    node:runAction(spline)
    frames(2)
    expect_eq(xyz(node:getPosition3D()), "0,0,0", "a spline without points moves nothing")

    local move = cc.MoveBy:create(1, {x = 1, y = 0})
    expect_eq(cc.TargetedAction:create(node, nil), nil, "nothing to run on the target")
    expect_eq(cc.Speed:create(move, 2):setInnerAction(nil):getInnerAction(), nil)
    expect_eq(cc.Speed:create(nil, 2), nil)
    expect_eq(move:startWithTarget(nil):getTarget(), nil)
    expect_true(cc.Grid3D:new():initWithSize({width = 2, height = 2}, nil, true), "a grid without a texture")
    local manager = cc.ActionManager:new()
    expect_eq(manager:addAction(move, nil, false), manager)
    expect_eq(manager:removeAction(nil), manager)
    expect_eq(#manager:pauseAllRunningActions(), 0)
end)

case("NoFunctionOfTheseClassesWaits", function()
    local waiting = {}
    for _, name in ipairs(unboundFunctions()) do
        local class = name:match("^(cc%.[%w]+):")
        if class and (class:find("Action") or class:find("Ease") or class:find("Grid") or class:find("Tiles")
                      or class:find("Progress") or class:find("Protected") or class == "cc.Speed"
                      or class == "cc.Follow") then
            waiting[#waiting + 1] = name
        end
    end
    expect_eq(table.concat(waiting, " "), "")
end)
