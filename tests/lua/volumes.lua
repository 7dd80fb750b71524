-- Boxes and rays through the bindings: constructors, fields read as copies,
-- the operations and what they return, the corner list of an oriented box,
-- the arguments refused (nil boxes and point storage), and the collector.
-- Run by cairn-app --test. A failure names the file and line of the check.
local check, expect_error = dofile(debug.getinfo(1, "S").source:match("^@?(.*/)") .. "support/checks.lua")

local function near(v, x, y, z)
    return math.abs(v.x - x) < 1e-5 and math.abs(v.y - y) < 1e-5 and math.abs(v.z - z) < 1e-5
end

local function translate(x, y, z)
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}
end

-- Axis-aligned boxes.
local empty = cc.AABB:new()
check(tolua.type(empty) == "cc.AABB" and empty:isEmpty() == true, "a new box is empty")
local box = cc.AABB:new({x = -1, y = -1, z = -1}, {x = 1, y = 2, z = 3})
check(box:isEmpty() == false and near(box:getCenter(), 0, 0.5, 1), "a box from min and max")
check(box:containPoint({x = 0, y = 1.5, z = 2.5}) == true and box:containPoint({x = 2, y = 0, z = 0}) == false,
    "containPoint")
local min = box._min
min.x = 100
check(box._min.x == -1, "a field reads as a copy")
box._min = {x = -2, y = -2, z = -2}
check(near(box._min, -2, -2, -2), "a field is written from a table")
box._min = "not a point"
check(near(box._min, -2, -2, -2), "a value that does not convert leaves the field")
check(select("#", box:set({x = 0, y = 0, z = 0}, {x = 1, y = 1, z = 1})) == 0 and near(box._max, 1, 1, 1),
    "set returns nothing")
check(select("#", box:transform(translate(10, 0, 0))) == 0 and near(box._min, 10, 0, 0), "transform returns nothing")
check(select("#", box:set({x = 5, y = 5, z = 5}, 7)) == 0 and near(box._min, 10, 0, 0),
    "set with an argument that does not convert changes nothing")
check(box:reset() == box and box:isEmpty(), "reset returns the receiver")
check(select("#", box:containPoint(7)) == 0, "containPoint without a point returns nothing")

-- Oriented boxes.
local unit = cc.OBB:new(cc.AABB:new({x = -1, y = -1, z = -1}, {x = 1, y = 1, z = 1}))
check(tolua.type(unit) == "cc.OBB" and near(unit._extents, 1, 1, 1) and near(unit._xAxis, 1, 0, 0), "a box from an AABB")
check(unit:containPoint({x = 0.5, y = 0, z = 0}) and not unit:containPoint({x = 1.5, y = 0, z = 0}), "OBB containPoint")
local far = cc.OBB:new()
check(select("#", far:set({x = 10, y = 0, z = 0}, {x = 1, y = 0, z = 0}, {x = 0, y = 1, z = 0}, {x = 0, y = 0, z = 1},
    {x = 1, y = 1, z = 1})) == 0 and near(far._center, 10, 0, 0), "OBB set returns nothing")
check(unit:intersects(far) == false, "boxes apart")
far:transform(translate(-9, 0, 0))
check(near(far._center, 1, 0, 0) and unit:intersects(far) == true, "boxes that overlap after a transform")
check(far:reset() == far, "OBB reset returns the receiver")

-- Corners: the eight come first; longer tables keep their tail, shorter
-- ones still get all eight.
local ten = {}
for i = 1, 10 do ten[i] = {x = i, y = i, z = i} end
local corners = unit:getCorners(ten)
check(#corners == 10 and near(corners[9], 9, 9, 9) and near(corners[10], 10, 10, 10), "ten entries come back")
for i = 1, 8 do
    local c = corners[i]
    check(math.abs(math.abs(c.x) - 1) < 1e-5 and math.abs(math.abs(c.y) - 1) < 1e-5 and math.abs(math.abs(c.z) - 1) < 1e-5,
        "corner " .. i)
end
check(ten[1].x == 1, "the table passed in is left as it was")
local short = unit:getCorners({{x = 0, y = 0, z = 0}})
check(#short == 8, "a table of one entry gets eight corners")
check(#unit:getCorners({false, "x", 3}) == 8, "entries that are not points are zero points")

-- Rays.
local ray = cc.Ray:new({x = -5, y = 0, z = 0}, {x = 1, y = 0, z = 0})
check(tolua.type(ray) == "cc.Ray" and near(ray._direction, 1, 0, 0), "a ray")
local hit, distance = ray:intersects(unit)
check(hit == true and math.abs(distance - 4) < 1e-4, "a ray hits the box at distance 4")
check(select("#", ray:set({x = -5, y = 5, z = 0}, {x = 1, y = 0, z = 0})) == 0 and ray:intersects(unit) == false,
    "a ray past the box")
check(select("#", ray:transform(translate(0, -5, 0))) == 0 and near(ray._origin, -5, 0, 0), "Ray transform")
check(cc.Ray:new()._origin.x == 0, "a default ray")

-- Exact error texts.
local errors = {
    {"cc.OBB:OBB has wrong number of arguments: 3, was expecting 2 \n", function() cc.OBB:new(1, 2, 3) end},
    {"cc.OBB:OBB has wrong number of arguments: 1, was expecting 2 \n", function() cc.OBB:new({}) end},
    {"cc.AABB:AABB has wrong number of arguments: 1, was expecting 0 \n", function() cc.AABB:new({}) end},
    {"cc.AABB:AABB has wrong number of arguments: 2, was expecting 0 \n", function() cc.AABB:new({}, 5) end},
    {"cc.Ray:Ray has wrong number of arguments: 1, was expecting 0 \n", function() cc.Ray:new(1) end},
    {"cc.AABB:reset has wrong number of arguments: 1, was expecting 0 \n", function() box:reset(1) end},
    {"cc.AABB:set has wrong number of arguments: 1, was expecting 2 \n", function() box:set({}) end},
    {"cc.AABB:transform has wrong number of arguments: 0, was expecting 1 \n", function() box:transform() end},
    {"cc.AABB:updateMinMax has wrong number of arguments: 1, was expecting 2 \n", function() box:updateMinMax(nil) end},
    {"cc.OBB:set has wrong number of arguments: 4, was expecting 5 \n", function() unit:set({}, {}, {}, {}) end},
    {"cc.OBB:getCorners has wrong number of arguments: 0, was expecting 1 \n", function() unit:getCorners() end},
    {"cc.Ray:intersects has wrong number of arguments: 2, was expecting 1 \n", function() ray:intersects(unit, 1) end},
    {"Table's len equal 0", function() unit:getCorners({}) end},
    -- Nil boxes and nil point storage would be read or written through.
    {"invalid arguments in function 'lua_cairn_3d_OBB_intersects'", function() unit:intersects(nil) end},
    {"invalid arguments in function 'lua_cairn_3d_Ray_intersects'", function() ray:intersects(nil) end},
    {"invalid arguments in function 'lua_cairn_3d_AABB_getCorners'", function() box:getCorners(nil) end},
    {"invalid arguments in function 'lua_cairn_3d_AABB_updateMinMax'", function() box:updateMinMax(nil, 4) end},
    {"invalid arguments in function 'lua_cairn_3d_OBB_constructor'", function() cc.OBB:new(nil, 8) end},
    {"invalid arguments in function 'lua_cairn_3d_OBB_constructor'", function() cc.OBB:new(nil) end},
    -- A receiver of another class is refused before the engine is reached.
    {"lua_cairn_3d_OBB_getCorners", function() cc.OBB.getCorners(box, ten) end},
    {"invalid 'cobj' in function 'lua_cairn_3d_AABB_isEmpty'", function() cc.AABB.isEmpty(nil) end},
}
for _, e in ipairs(errors) do expect_error(e[1], e[2]) end
check(select("#", box:getCorners({})) == 0 and select("#", unit:intersects(box)) == 0,
    "storage and boxes of the wrong kind convert to nothing")

-- Lua owns what "new" made: collecting many leaves nothing behind (the
-- leak checker of the sanitizer build sees a missed delete).
for _ = 1, 200 do
    cc.AABB:new()
    cc.OBB:new()
    cc.Ray:new()
end
collectgarbage()
collectgarbage()
