-- Boxes and rays through the bindings: constructors, fields read as copies,
-- the operations and what they return, the corner list of an oriented box,
-- the arguments refused (nil boxes and point storage), and the collector.

local function translate(x, y, z)
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}
end

local function unitObb()
    return cc.OBB:new(cc.AABB:new({x = -1, y = -1, z = -1}, {x = 1, y = 1, z = 1}))
end

case("AxisAlignedBoxes", function()
    local empty = cc.AABB:new()
    expect_true(tolua.type(empty) == "cc.AABB" and empty:isEmpty() == true, "a new box is empty")
    local box = cc.AABB:new({x = -1, y = -1, z = -1}, {x = 1, y = 2, z = 3})
    expect_true(box:isEmpty() == false and near(box:getCenter(), {x = 0, y = 0.5, z = 1}, 1e-5), "a box from min and max")
    expect_true(box:containPoint({x = 0, y = 1.5, z = 2.5}) == true and box:containPoint({x = 2, y = 0, z = 0}) == false,
        "containPoint")
    local min = box._min
    min.x = 100
    expect_eq(box._min.x, -1, "a field reads as a copy")
    box._min = {x = -2, y = -2, z = -2}
    expect_true(near(box._min, {x = -2, y = -2, z = -2}, 1e-5), "a field is written from a table")
    box._min = "not a point"
    expect_true(near(box._min, {x = -2, y = -2, z = -2}, 1e-5), "a value that does not convert leaves the field")
    expect_true(select("#", box:set({x = 0, y = 0, z = 0}, {x = 1, y = 1, z = 1})) == 0 and near(box._max, {x = 1, y = 1, z = 1}, 1e-5),
        "set returns nothing")
    expect_true(select("#", box:transform(translate(10, 0, 0))) == 0 and near(box._min, {x = 10, y = 0, z = 0}, 1e-5),
        "transform returns nothing")
    expect_true(select("#", box:set({x = 5, y = 5, z = 5}, 7)) == 0 and near(box._min, {x = 10, y = 0, z = 0}, 1e-5),
        "set with an argument that does not convert changes nothing")
    expect_true(select("#", box:transform("no matrix")) == 0 and near(box._min, {x = 10, y = 0, z = 0}, 1e-5),
        "transform with no matrix changes nothing")
    expect_true(box:reset() == box and box:isEmpty(), "reset returns the receiver")
    expect_eq(select("#", box:containPoint(7)), 0, "containPoint without a point returns nothing")
    expect_true(logged(function() box:set({}, 7) end):find("cc.AABB:set: an argument does not convert", 1, true),
        "the call not made is logged")
end)

case("OrientedBoxes", function()
    local unit = unitObb()
    expect_true(tolua.type(unit) == "cc.OBB" and near(unit._extents, {x = 1, y = 1, z = 1}, 1e-5) and near(unit._xAxis, {x = 1, y = 0, z = 0}, 1e-5),
        "a box from an AABB")
    expect_true(unit:containPoint({x = 0.5, y = 0, z = 0}) and not unit:containPoint({x = 1.5, y = 0, z = 0}),
        "OBB containPoint")
    local far = cc.OBB:new()
    expect_true(select("#", far:set({x = 10, y = 0, z = 0}, {x = 1, y = 0, z = 0}, {x = 0, y = 1, z = 0},
        {x = 0, y = 0, z = 1}, {x = 1, y = 1, z = 1})) == 0 and near(far._center, {x = 10, y = 0, z = 0}, 1e-5), "OBB set returns nothing")
    expect_eq(unit:intersects(far), false, "boxes apart")
    far:transform(translate(-9, 0, 0))
    expect_true(near(far._center, {x = 1, y = 0, z = 0}, 1e-5) and unit:intersects(far) == true, "boxes that overlap after a transform")
    expect_true(far:reset() == far, "OBB reset returns the receiver")
    expect_eq(select("#", unit:containPoint("x")), 0, "OBB containPoint without a point returns nothing")
end)

-- The eight come first; longer tables keep their tail, shorter ones still
-- get all eight.
case("OrientedBoxCorners", function()
    local unit = unitObb()
    local ten = {}
    for i = 1, 10 do ten[i] = {x = i, y = i, z = i} end
    local corners = unit:getCorners(ten)
    expect_true(#corners == 10 and near(corners[9], {x = 9, y = 9, z = 9}, 1e-5) and near(corners[10], {x = 10, y = 10, z = 10}, 1e-5), "ten entries come back")
    for i = 1, 8 do
        local c = corners[i]
        expect_true(math.abs(math.abs(c.x) - 1) < 1e-5 and math.abs(math.abs(c.y) - 1) < 1e-5
            and math.abs(math.abs(c.z) - 1) < 1e-5, "corner " .. i)
    end
    expect_eq(ten[1].x, 1, "the table passed in is left as it was")
    expect_eq(#unit:getCorners({{x = 0, y = 0, z = 0}}), 8, "a table of one entry gets eight corners")
    expect_eq(#unit:getCorners({false, "x", 3}), 8, "entries that are not points are zero points")
    expect_eq(select("#", unit:getCorners(5)), 0, "no table, nothing back")
end)

case("Rays", function()
    local unit = unitObb()
    local ray = cc.Ray:new({x = -5, y = 0, z = 0}, {x = 1, y = 0, z = 0})
    expect_true(tolua.type(ray) == "cc.Ray" and near(ray._direction, {x = 1, y = 0, z = 0}, 1e-5), "a ray")
    local hit, distance = ray:intersects(unit)
    expect_true(hit == true and math.abs(distance - 4) < 1e-4, "a ray hits the box at distance 4")
    expect_true(select("#", ray:set({x = -5, y = 5, z = 0}, {x = 1, y = 0, z = 0})) == 0 and ray:intersects(unit) == false,
        "a ray past the box")
    expect_true(select("#", ray:transform(translate(0, -5, 0))) == 0 and near(ray._origin, {x = -5, y = 0, z = 0}, 1e-5), "Ray transform")
    expect_eq(cc.Ray:new()._origin.x, 0, "a default ray")
    ray._origin = {x = 1, y = 2, z = 3}
    expect_true(near(ray._origin, {x = 1, y = 2, z = 3}, 1e-5), "a ray's field is written from a table")
end)

case("ErrorTexts", function()
    local box = cc.AABB:new()
    local unit = unitObb()
    local ray = cc.Ray:new()
    local exact = {
        {member("cc.OBB:OBB", 3, 2), function() cc.OBB:new(1, 2, 3) end},
        {member("cc.OBB:OBB", 1, 2), function() cc.OBB:new({}) end},
        {member("cc.OBB:OBB", 1, 2), function() cc.OBB:new(ray) end},
        {member("cc.OBB:OBB", 2, 2), function() cc.OBB:new({}, 8) end},
        {member("cc.AABB:AABB", 1, 0), function() cc.AABB:new({}) end},
        {member("cc.AABB:AABB", 2, 0), function() cc.AABB:new({}, 5) end},
        {member("cc.Ray:Ray", 1, 0), function() cc.Ray:new(1) end},
        {member("cc.AABB:reset", 1, 0), function() box:reset(1) end},
        {member("cc.AABB:set", 1, 2), function() box:set({}) end},
        {member("cc.AABB:transform", 0, 1), function() box:transform() end},
        {member("cc.AABB:updateMinMax", 1, 2), function() box:updateMinMax(nil) end},
        {member("cc.OBB:set", 4, 5), function() unit:set({}, {}, {}, {}) end},
        {member("cc.OBB:getCorners", 0, 1), function() unit:getCorners() end},
        {member("cc.Ray:intersects", 2, 1), function() ray:intersects(unit, 1) end},
        {"Table's len equal 0", function() unit:getCorners({}) end},
        -- Nil boxes and nil point storage would be read or written through.
        {"invalid arguments in function 'lua_cairn_3d_OBB_intersects'", function() unit:intersects(nil) end},
        {"invalid arguments in function 'lua_cairn_3d_Ray_intersects'", function() ray:intersects(nil) end},
        {"invalid arguments in function 'lua_cairn_3d_AABB_getCorners'", function() box:getCorners(nil) end},
        {"invalid arguments in function 'lua_cairn_3d_AABB_updateMinMax'", function() box:updateMinMax(nil, 4) end},
        {"invalid arguments in function 'lua_cairn_3d_OBB_constructor'", function() cc.OBB:new(nil, 8) end},
        {"invalid arguments in function 'lua_cairn_3d_OBB_constructor'", function() cc.OBB:new(nil) end},
    }
    for i, e in ipairs(exact) do expect_eq(error_of(e[2]), e[1], "error " .. i) end
    -- A receiver of another class is refused before the engine is reached.
    local ten = {}
    for i = 1, 10 do ten[i] = {x = i, y = i, z = i} end
    expect_error_with("lua_cairn_3d_OBB_getCorners", function() cc.OBB.getCorners(box, ten) end)
    expect_error_with("invalid 'cobj' in function 'lua_cairn_3d_AABB_isEmpty'", function() cc.AABB.isEmpty(nil) end)
    expect_true(select("#", box:getCorners({})) == 0 and select("#", unit:intersects(box)) == 0
        and select("#", box:updateMinMax({}, 4)) == 0 and select("#", ray:intersects(box)) == 0,
        "storage and boxes of the wrong kind convert to nothing")
end)

-- Lua owns what "new" made: collecting many leaves nothing behind (the leak
-- checker of the sanitizer build sees a missed delete).
case("LuaCollectsWhatNewMade", function()
    for _ = 1, 200 do
        cc.AABB:new()
        cc.OBB:new()
        cc.Ray:new()
    end
    collectgarbage()
    collectgarbage()
    expect_true(cc.AABB:new():isEmpty(), "new still works after the collection")
end)
