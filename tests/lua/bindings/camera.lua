-- Cameras from Lua: how they are made, their narrowed depth and flag, the
-- default up vector, the viewport functions that take no argument, and the
-- camera a scene brings with it.

local function member(name, argc, expected)
    return name .. " has wrong number of arguments: " .. argc .. ", was expecting " .. expected .. " \n"
end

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
