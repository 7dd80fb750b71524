-- The 3D motion streak through its Lua class: made, swept, tinted, reset and
-- drawn on a 64x64 scene whose node coordinates are pixels. The test gives
-- show(node), frame(), pixel(x, y) and `white`, a white texture's path.

local function colour_at(x, y)
    local r, g, b = pixel(x, y)
    return ("%d,%d,%d"):format(r, g, b)
end

-- Roughly (r, g, b): within 3 of each.
local function expect_colour(x, y, r, g, b, note)
    local pr, pg, pb = pixel(x, y)
    expect_true(math.abs(pr - r) <= 3 and math.abs(pg - g) <= 3 and math.abs(pb - b) <= 3,
                ("%s: (%d, %d) is %s, expected %d,%d,%d"):format(note, x, y, colour_at(x, y), r, g, b))
end

-- Heads one a frame from `from`, `step` apart, `count` of them.
local function sweep(streak, from, step, count)
    for k = 0, count - 1 do
        streak:setPosition3D({x = from.x + step.x * k, y = from.y + step.y * k, z = 0})
        frame()
    end
end

case("MadeTintedResetAndDrawnAlongItsSweepAxis", function()
    local streak = cc.MotionStreak3D:create(0.25, 0, 10, {r = 255, g = 0, b = 0}, white)
    if not expect_true(streak ~= nil, "created from a texture path") then return end
    expect_eq(tolua.type(streak), "cc.MotionStreak3D")
    expect_true(streak:getTexture() ~= nil and streak:getStroke() == 10, "texture and stroke")
    local axis = streak:getSweepAxis()
    expect_eq(("%g %g %g"):format(axis.x, axis.y, axis.z), "0 1 0", "the default sweep axis")
    show(streak)

    -- Heads along x: the width lies along y, 5 pixels to either side.
    sweep(streak, {x = 8, y = 32}, {x = 4, y = 0}, 13)
    for _, x in ipairs({12, 32, 52}) do expect_colour(x, 32, 255, 0, 0, "on the strip") end
    expect_colour(32, 35, 255, 0, 0, "within the stroke")
    expect_colour(32, 42, 0, 0, 0, "beyond the stroke")
    expect_colour(60, 32, 0, 0, 0, "ahead of the head")

    -- The tint recolours the recorded points at once.
    expect_eq(streak:tintWithColor({r = 0, g = 255, b = 0}), streak)
    frame()
    expect_colour(32, 32, 0, 255, 0, "tinted")

    -- Reset empties the ribbon.
    expect_eq(streak:reset(), streak)
    frame()
    for _, x in ipairs({12, 32, 52}) do expect_colour(x, 32, 0, 0, 0, "after the reset") end

    -- Along x, stored normalised: heads along y now lie in a band along x.
    expect_eq(streak:setSweepAxis({x = 3, y = 0, z = 0}), streak)
    axis = streak:getSweepAxis()
    expect_eq(("%g %g %g"):format(axis.x, axis.y, axis.z), "1 0 0", "the axis normalised")
    sweep(streak, {x = 32, y = 8}, {x = 0, y = 4}, 13)
    expect_colour(32, 32, 0, 255, 0, "on the new strip")
    expect_colour(35, 32, 0, 255, 0, "across it, within the stroke")
    expect_colour(32, 60, 0, 0, 0, "ahead of the new head")
    expect_colour(44, 32, 0, 0, 0, "beyond the stroke along the axis")
end)

-- "new" leaves the streak without trail storage: nothing draws and nothing
-- fails until initWithFade, which gives it storage.
case("NewStreakHasNoTrailUntilInitWithFade", function()
    local streak = cc.MotionStreak3D:new()
    show(streak)
    sweep(streak, {x = 8, y = 32}, {x = 4, y = 0}, 4)
    expect_colour(12, 32, 0, 0, 0, "no trail storage")
    expect_eq(streak:initWithFade(0.25, 0, 10, {r = 0, g = 0, b = 255}, white), true)
    sweep(streak, {x = 8, y = 32}, {x = 4, y = 0}, 13)
    expect_colour(32, 32, 0, 0, 255, "drawn once initialised")
    expect_error_with("cc.MotionStreak3D:create has wrong number of arguments: 4, was expecting 5",
                      function() cc.MotionStreak3D:create(1, 0, 10, {r = 0, g = 0, b = 0}) end)
end)
