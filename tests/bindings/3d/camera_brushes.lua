-- The camera background brushes through the bindings: the kinds and their
-- types, the factories and their defaults, the class chain, the camera's own
-- brush and its removal, the sky-box overloads and their errors, and brushes
-- that draw nothing. The test lends `fixtures`, the fixture folder.

local unpack = unpack or table.unpack
local function faces()
    local out = {}
    for _, name in ipairs({"px", "nx", "py", "ny", "pz", "nz"}) do out[#out + 1] = fixtures .. "3d/sky_" .. name .. ".png" end
    return out
end

-- A camera starts with a depth brush; removing it leaves none.
case("CameraOwnBrushAndItsRemoval", function()
    local cam = cc.Camera:new()
    local own = cam:getBackgroundBrush()
    expect_true(own ~= nil and tolua.type(own) == "cc.CameraBackgroundDepthBrush", "the camera's own brush")
    expect_true(own:getBrushType() == 1 and cam:isBrushValid() == true, "a valid depth brush")
    expect_eq(cam:setBackgroundBrush(nil), cam, "setBackgroundBrush returns the camera")
    expect_true(cam:getBackgroundBrush() == nil and cam:isBrushValid() == false, "no brush")
    expect_eq(cam:clearBackground(), cam, "clearing without a brush draws nothing")
end)

-- The four kinds, their Lua types and the virtual calls through the base.
case("KindsTypesAndVirtualCalls", function()
    local cam = cc.Camera:new()
    local sky = cc.CameraBackgroundBrush:createSkyboxBrush(unpack(faces()))
    expect_true(sky ~= nil, "the sky-box brush from the six fixture faces")
    local kinds = {
        {cc.CameraBackgroundBrush:createNoneBrush(), 0, "cc.CameraBackgroundBrush"},
        {cc.CameraBackgroundBrush:createDepthBrush(0.5), 1, "cc.CameraBackgroundDepthBrush"},
        {cc.CameraBackgroundBrush:createDepthBrush(), 1, "cc.CameraBackgroundDepthBrush"},
        {cc.CameraBackgroundBrush:createColorBrush({r = 1, g = 0, b = 0, a = 1}, 0), 2, "cc.CameraBackgroundColorBrush"},
        {cc.CameraBackgroundColorBrush:create({r = 0, g = 1, b = 0, a = 0.5}, 1), 2, "cc.CameraBackgroundColorBrush"},
        {cc.CameraBackgroundDepthBrush:create(1), 1, "cc.CameraBackgroundDepthBrush"},
        {sky, 3, "cc.CameraBackgroundSkyBoxBrush"},
        {cc.CameraBackgroundSkyBoxBrush:create(), 3, "cc.CameraBackgroundSkyBoxBrush"},
    }
    for i, k in ipairs(kinds) do
        local brush, kind, lua = k[1], k[2], k[3]
        if expect_true(brush ~= nil, "brush " .. i) then
            expect_true(brush:getBrushType() == kind and cc.CameraBackgroundBrush.getBrushType(brush) == kind,
                        "type of " .. i)
            expect_eq(tolua.type(brush), lua, "brush " .. i)
            expect_eq(brush:isValid(), true, "valid " .. i)
            expect_true(cam:setBackgroundBrush(brush) == cam and cam:getBackgroundBrush() == brush,
                        "set on the camera " .. i)
            expect_true(cam:clearBackground() == cam and brush:drawBackground(cam) == brush, "drawn " .. i)
        end
    end
end)

-- What the classes take from their base chain.
case("BaseChain", function()
    local colour = cc.CameraBackgroundColorBrush:create({r = 0, g = 0, b = 1, a = 1}, 0)
    expect_true(colour:setDepth(0.25) == colour and colour:setColor({r = 1, g = 1, b = 1, a = 1}) == colour,
                "colour setters")
    expect_true(cc.CameraBackgroundColorBrush.createNoneBrush ~= nil
                and cc.CameraBackgroundSkyBoxBrush.createDepthBrush ~= nil, "the static factories through the chain")
    expect_eq(cc.CameraBackgroundDepthBrush.setColor, nil, "no colour on the depth brush")
end)

-- The sky-box brush's own switches; with no camera an active sky draws
-- nothing.
case("SkyBoxSwitches", function()
    local cam = cc.Camera:new()
    local bare = cc.CameraBackgroundSkyBoxBrush:create()
    expect_eq(bare:isActived(), true, "active after create")
    expect_true(bare:setActived(false) == bare and bare:isActived() == false and bare:isValid() == false,
                "switched off")
    cam:setBackgroundBrush(bare)
    expect_eq(cam:isBrushValid(), false, "the camera asks the brush")
    expect_true(bare:setTextureValid(false) == bare and bare:setTexture(nil) == bare,
                "texture flag and a nil texture")
    local sky = cc.CameraBackgroundBrush:createSkyboxBrush(unpack(faces()))
    expect_eq(sky:drawBackground(nil), sky, "drawBackground(nil)")
end)

-- Made by "new": no drawing state until init, and nothing drawn before it.
case("NewBrushesDrawNothingBeforeInit", function()
    local cam = cc.Camera:new()
    for _, name in ipairs({"CameraBackgroundBrush", "CameraBackgroundDepthBrush", "CameraBackgroundColorBrush",
        "CameraBackgroundSkyBoxBrush"}) do
        local b = cc[name]:new()
        expect_eq(tolua.type(b), "cc." .. name, "new " .. name)
        expect_eq(b:drawBackground(cam), b, "an uninitialised brush draws nothing")
        expect_eq(b:init(), true, "init")
        expect_eq(b:drawBackground(cam), b, "drawn once initialised")
    end
    expect_true(cc.CameraBackgroundDepthBrush:new():getBrushType() == 1
                and cc.CameraBackgroundBrush:new():getBrushType() == 0, "types of new brushes")
end)

case("ArgumentErrors", function()
    local f = faces()
    local cam = cc.Camera:new()
    local own = cam:getBackgroundBrush()
    local bare = cc.CameraBackgroundSkyBoxBrush:create()
    expect_error("cc.CameraBackgroundSkyBoxBrush:create has wrong number of arguments: 1, was expecting 6",
        function() cc.CameraBackgroundSkyBoxBrush:create(f[1]) end)
    expect_error("cc.CameraBackgroundSkyBoxBrush:create has wrong number of arguments: 6, was expecting 6",
        function() cc.CameraBackgroundSkyBoxBrush:create(f[1], f[2], f[3], f[4], f[5], {}) end)
    expect_error_with("invalid arguments in function 'lua_cairn_CameraBackgroundBrush_createSkyboxBrush'",
        function() cc.CameraBackgroundBrush:createSkyboxBrush(f[1], f[2], f[3], f[4], f[5], {}) end)
    expect_error("cc.CameraBackgroundBrush:createSkyboxBrush has wrong number of arguments: 1, was expecting 6\n ",
        function() cc.CameraBackgroundBrush:createSkyboxBrush(f[1]) end)
    expect_error("cc.CameraBackgroundBrush:createDepthBrush has wrong number of arguments: 2, was expecting 0\n ",
        function() cc.CameraBackgroundBrush:createDepthBrush(1, 2) end)
    expect_error_with("invalid arguments in function 'lua_cairn_CameraBackgroundBrush_createDepthBrush'",
        function() cc.CameraBackgroundBrush:createDepthBrush("deep") end)
    expect_error_with("was expecting 2",
        function() cc.CameraBackgroundBrush:createColorBrush({r = 1, g = 0, b = 0, a = 1}) end)
    expect_error_with("was expecting 1", function() cc.CameraBackgroundDepthBrush:create() end)
    expect_error("cc.CameraBackgroundBrush:getBrushType has wrong number of arguments: 1, was expecting 0 \n",
        function() own:getBrushType(1) end)
    expect_error_with("invalid arguments in function 'lua_cairn_Camera_setBackgroundBrush'",
        function() cam:setBackgroundBrush(cc.Node:create()) end)
    expect_error_with("invalid arguments in function 'lua_cairn_CameraBackgroundSkyBoxBrush_setTexture'",
        function() bare:setTexture(cc.Node:create()) end)
    expect_error_with("cc.CameraBackgroundBrush:CameraBackgroundBrush", function() cc.CameraBackgroundBrush:new(1) end)
end)

-- Missing faces: no brush.
case("AFaceThatDoesNotLoadGivesNoBrush", function()
    local f = faces()
    expect_eq(cc.CameraBackgroundBrush:createSkyboxBrush(f[1], "no/such.png", f[3], f[4], f[5], f[6]), nil)
end)
