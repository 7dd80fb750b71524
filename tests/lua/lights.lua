-- The 3D lights through the bindings: defaults, kinds, float narrowing,
-- the spot cone's cosines, flags, and the argument errors. Run by
-- cairn-app --test. A failure names the file and line of the check.
local check, expect_error = dofile(debug.getinfo(1, "S").source:match("^@?(.*/)") .. "support/checks.lua")

local function f32(x)
    -- The single-precision value of x, through a float field of the engine.
    local light = cc.PointLight:new()
    light:setRange(x)
    return light:getRange()
end

-- Defaults of "new" and the kinds.
local kinds = {{cc.DirectionLight, 0}, {cc.PointLight, 1}, {cc.SpotLight, 2}, {cc.AmbientLight, 3}}
for _, k in ipairs(kinds) do
    local light = k[1]:new()
    check(light:getIntensity() == 1 and light:getLightFlag() == 1 and light:isEnabled() == true, "defaults")
    check(light:getLightType() == k[2], "light type " .. k[2])
end
check(tolua.type(cc.SpotLight:new()) == "cc.SpotLight", "pushed under its class")

-- Numbers are stored as floats.
local p = cc.PointLight:create({x = 1, y = 2, z = 3}, {r = 10, g = 20, b = 30}, 50)
check(p:getRange() == 50 and p:getPosition3D().z == 3 and p:getColor().g == 20, "point light create")
check(p:setRange(100.25) == p and p:getRange() == 100.25, "an exact float range")
p:setIntensity(0.1)
check(p:getIntensity() ~= 0.1 and math.abs(p:getIntensity() - 0.10000000149011612) < 1e-15, "intensity narrowed")
check(p:setLightFlag(-1) == p and p:getLightFlag() == -1, "flag -1")
check(p:setEnabled(false) == p and p:isEnabled() == false, "disabled")

-- Spot cones keep their cosines.
local s = cc.SpotLight:create({x = 0, y = 0, z = -1}, {x = 0, y = 0, z = 0}, {r = 255, g = 255, b = 255}, 0.5, 1, 20)
check(math.abs(s:getCosInnerAngle() - f32(math.cos(0.5))) < 1e-7, "cosine of the inner angle")
check(math.abs(s:getCosOuterAngle() - f32(math.cos(1))) < 1e-7, "cosine of the outer angle")
check(s:getRange() == 20 and s:getInnerAngle() == 0.5 and s:getOuterAngle() == 1, "spot settings")
s:setInnerAngle(0)
check(s:getCosInnerAngle() == 1, "inner angle 0")
s:setOuterAngle(math.pi / 2)
check(math.abs(s:getCosOuterAngle()) < 1e-6, "outer angle pi/2")

-- Direction as rotation.
local d = cc.DirectionLight:create({x = 0, y = 2, z = -2}, {r = 1, g = 2, b = 3})
local rot = d:getRotation3D()
check(math.abs(rot.x - 45) < 1e-4 and math.abs(rot.y) < 1e-4, "direction (0, 2, -2) is a 45 degree turn")
local dir = d:getDirection()
check(math.abs(dir.y - math.sqrt(0.5)) < 1e-5 and math.abs(dir.z + math.sqrt(0.5)) < 1e-5, "direction back")
local w = d:getDirectionInWorld()
check(math.abs(w.y - dir.y) < 1e-6, "no parent: world direction is the local one")
check(cc.AmbientLight:create({r = 4, g = 5, b = 6}):getColor().b == 6, "ambient colour")

-- Argument errors.
expect_error("cc.PointLight:create has wrong number of arguments: 2, was expecting 3", function()
    cc.PointLight:create({x = 0, y = 0, z = 0}, {r = 0, g = 0, b = 0})
end)
expect_error("was expecting 6", function() cc.SpotLight:create() end)
expect_error("was expecting 1", function() cc.AmbientLight:create() end)
expect_error("was expecting 0", function() p:getRange(1) end)
expect_error("was expecting 1", function() p:setIntensity() end)
expect_error("cc.DirectionLight:DirectionLight", function() cc.DirectionLight:new(1) end)
expect_error("invalid arguments in function 'lua_cairn_SpotLight_setInnerAngle'", function() s:setInnerAngle("x") end)
expect_error("invalid arguments in function 'lua_cairn_PointLight_create'", function()
    cc.PointLight:create(1, 2, 3)
end)
