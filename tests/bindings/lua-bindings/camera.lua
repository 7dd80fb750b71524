-- Cameras from Lua: how they are made, their narrowed depth and flag, the
-- default up vector, the viewport functions that take no argument, and the
-- camera a scene brings with it; then the 3D lights.

local function sameMatrix(a, b)
    if #a ~= 16 or #b ~= 16 then return false end
    for i = 1, 16 do
        if math.abs(a[i] - b[i]) > 1e-5 then return false end
    end
    return true
end

case("MadeByNewAndTheCreates", function()
    local cam = cc.Camera:new()
    expect_eq(tolua.type(cam), "cc.Camera")
    expect_eq(cam:getDepth(), -1)
    expect_eq(cam:getCameraFlag(), 1)
    expect_eq(cc.Camera:create():getDepth(), 0)
    expect_eq(cc.Camera:createPerspective(60, 1.5, 1, 1000):getType(), 1)
    local ortho = cc.Camera:createOrthographic(960, 640, 1, 1000)
    expect_eq(ortho:getType(), 2)
    expect_eq(ortho:getNearPlane() .. " " .. ortho:getFarPlane(), "1 1000")
    expect_error(member("cc.Camera:Camera", 1, 0), function() cc.Camera:new(1) end)
end)

case("DepthAndFlagKeepTheirLowBits", function()
    local cam = cc.Camera:new()
    local cases = {
        {200, -56}, {-1, -1}, {127, 127}, {128, -128}, {256 + 3, 3},
    }
    for _, c in ipairs(cases) do
        expect_eq(cam:setDepth(c[1]), cam)
        expect_eq(cam:getDepth(), c[2], "depth " .. c[1])
    end
    for _, c in ipairs({{65536 + 4, 4}, {-1, 65535}, {0, 0}, {65535, 65535}}) do
        cam:setCameraFlag(c[1])
        expect_eq(cam:getCameraFlag(), c[2], "flag " .. c[1])
    end
end)

case("LookAtTakesTheUnitYAsDefaultUp", function()
    local a, b = cc.Camera:create(), cc.Camera:create()
    a:setPosition3D({x = 10, y = 20, z = 300})
    b:setPosition3D({x = 10, y = 20, z = 300})
    expect_eq(a:lookAt({x = 0, y = 0, z = 0}), a)
    b:lookAt({x = 0, y = 0, z = 0}, {x = 0, y = 1, z = 0})
    expect_true(sameMatrix(a:getViewMatrix(), b:getViewMatrix()))
    b:lookAt({x = 0, y = 0, z = 0}, {x = 1, y = 0, z = 0})
    expect_true(not sameMatrix(a:getViewMatrix(), b:getViewMatrix()), "another up vector turns the view")
    expect_error(member("cc.Camera:lookAt", 0, 1), function() a:lookAt() end)
    expect_error("invalid arguments in function 'lua_cairn_Camera_lookAt'", function() a:lookAt(5) end)
end)

case("ViewportsTakeNoArgument", function()
    local cam = cc.Camera:new()
    expect_eq(cc.Camera:getDefaultViewport(), cc.Camera)
    expect_error("invalid arguments in function 'lua_cairn_Camera_setViewport'", function() cam:setViewport({}) end)
    expect_error(member("cc.Camera:setViewport", 0, 1), function() cam:setViewport() end)
    expect_error("invalid arguments in function 'lua_cairn_Camera_setDefaultViewport'",
                 function() cc.Camera:setDefaultViewport({}) end)
    expect_eq(cam:setFrameBufferObject(nil), cam)
    expect_error("invalid arguments in function 'lua_cairn_Camera_setFrameBufferObject'",
                 function() cam:setFrameBufferObject(cc.Node:create()) end)
end)

case("AScenesCameraReachesLua", function()
    local director = cc.Director:getInstance()
    local scene = cc.Scene:create()
    scene:addChild(cc.Node:create())
    local cam = scene:getDefaultCamera()
    expect_eq(tolua.type(cam), "cc.Camera")
    expect_eq(cam:getParent(), scene)
    -- The camera is one of the children, so the array has no hole.
    local children = scene:getChildren()
    expect_eq(#children, scene:getChildrenCount())
    local found = false
    for _, c in ipairs(children) do found = found or c == cam end
    expect_true(found, "the default camera is among the scene's children")

    director:runWithScene(scene)
    director:mainLoop(1 / 60)
    expect_eq(cc.Camera:getDefaultCamera(), cam)
    expect_eq(cc.Camera:getVisitingCamera(), nil)
    -- The default set-up puts a point of the window plane at its own
    -- coordinates.
    local p = cam:projectGL({x = 10, y = 20, z = 0})
    expect_true(math.abs(p.x - 10) < 1e-3 and math.abs(p.y - 20) < 1e-3, p.x .. "," .. p.y)
    local size = director:getWinSize()
    local q = cam:project({x = 10, y = 20, z = 0})
    expect_true(math.abs(q.y - (size.height - 20)) < 1e-3, q.y)

    -- A camera added by the script joins the scene; removed, it leaves.
    local extra = cc.Camera:createOrthographic(size.width, size.height, -1, 1)
    scene:addChild(extra)
    expect_eq(#scene:getChildren(), scene:getChildrenCount())
    extra:removeFromParent()
    expect_eq(cc.Camera:getDefaultCamera(), cam)
end)

-- The 3D lights: defaults, kinds, float narrowing, the spot cone's
-- cosines, flags, and the argument errors.

local function f32(x)
    -- The single-precision value of x, through a float field of the engine.
    local light = cc.PointLight:new()
    light:setRange(x)
    return light:getRange()
end

-- Defaults of "new" and the kinds.
case("LightsOfEachKindStartWithTheirDefaults", function()
    local kinds = {{cc.DirectionLight, 0}, {cc.PointLight, 1}, {cc.SpotLight, 2}, {cc.AmbientLight, 3}}
    for _, k in ipairs(kinds) do
        local light = k[1]:new()
        expect_true(light:getIntensity() == 1 and light:getLightFlag() == 1 and light:isEnabled() == true, "defaults")
        expect_true(light:getLightType() == k[2], "light type " .. k[2])
    end
    expect_true(tolua.type(cc.SpotLight:new()) == "cc.SpotLight", "pushed under its class")
end)

-- Numbers are stored as floats.
case("LightNumbersAreStoredAsFloats", function()
    local p = cc.PointLight:create({x = 1, y = 2, z = 3}, {r = 10, g = 20, b = 30}, 50)
    expect_true(p:getRange() == 50 and p:getPosition3D().z == 3 and p:getColor().g == 20, "point light create")
    expect_true(p:setRange(100.25) == p and p:getRange() == 100.25, "an exact float range")
    p:setIntensity(0.1)
    expect_true(p:getIntensity() ~= 0.1 and math.abs(p:getIntensity() - 0.10000000149011612) < 1e-15, "intensity narrowed")
    expect_true(p:setLightFlag(-1) == p and p:getLightFlag() == -1, "flag -1")
    expect_true(p:setEnabled(false) == p and p:isEnabled() == false, "disabled")
end)

-- Spot cones keep their cosines.
case("SpotConesKeepTheirCosines", function()
    local s = cc.SpotLight:create({x = 0, y = 0, z = -1}, {x = 0, y = 0, z = 0}, {r = 255, g = 255, b = 255}, 0.5, 1, 20)
    expect_true(math.abs(s:getCosInnerAngle() - f32(math.cos(0.5))) < 1e-7, "cosine of the inner angle")
    expect_true(math.abs(s:getCosOuterAngle() - f32(math.cos(1))) < 1e-7, "cosine of the outer angle")
    expect_true(s:getRange() == 20 and s:getInnerAngle() == 0.5 and s:getOuterAngle() == 1, "spot settings")
    s:setInnerAngle(0)
    expect_true(s:getCosInnerAngle() == 1, "inner angle 0")
    s:setOuterAngle(math.pi / 2)
    expect_true(math.abs(s:getCosOuterAngle()) < 1e-6, "outer angle pi/2")
end)

-- Direction as rotation.
case("ADirectionLightsDirectionIsItsRotation", function()
    local d = cc.DirectionLight:create({x = 0, y = 2, z = -2}, {r = 1, g = 2, b = 3})
    local rot = d:getRotation3D()
    expect_true(math.abs(rot.x - 45) < 1e-4 and math.abs(rot.y) < 1e-4, "direction (0, 2, -2) is a 45 degree turn")
    local dir = d:getDirection()
    expect_true(math.abs(dir.y - math.sqrt(0.5)) < 1e-5 and math.abs(dir.z + math.sqrt(0.5)) < 1e-5, "direction back")
    local w = d:getDirectionInWorld()
    expect_true(math.abs(w.y - dir.y) < 1e-6, "no parent: world direction is the local one")
    expect_true(cc.AmbientLight:create({r = 4, g = 5, b = 6}):getColor().b == 6, "ambient colour")
end)

-- Argument errors.
case("LightArgumentErrors", function()
    local p = cc.PointLight:create({x = 1, y = 2, z = 3}, {r = 10, g = 20, b = 30}, 50)
    local s = cc.SpotLight:create({x = 0, y = 0, z = -1}, {x = 0, y = 0, z = 0}, {r = 255, g = 255, b = 255}, 0.5, 1, 20)
    expect_error_with("cc.PointLight:create has wrong number of arguments: 2, was expecting 3", function()
        cc.PointLight:create({x = 0, y = 0, z = 0}, {r = 0, g = 0, b = 0})
    end)
    expect_error_with("was expecting 6", function() cc.SpotLight:create() end)
    expect_error_with("was expecting 1", function() cc.AmbientLight:create() end)
    expect_error_with("was expecting 0", function() p:getRange(1) end)
    expect_error_with("was expecting 1", function() p:setIntensity() end)
    expect_error_with("cc.DirectionLight:DirectionLight", function() cc.DirectionLight:new(1) end)
    expect_error_with("invalid arguments in function 'lua_cairn_SpotLight_setInnerAngle'", function() s:setInnerAngle("x") end)
    expect_error_with("invalid arguments in function 'lua_cairn_PointLight_create'", function()
        cc.PointLight:create(1, 2, 3)
    end)
end)
