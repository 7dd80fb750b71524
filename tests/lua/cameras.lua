-- The camera background brushes through the bindings: the kinds and their
-- types, the factories and their defaults, the class chain, the camera's own
-- brush and its removal, the sky-box overloads and their errors, and brushes
-- that draw nothing. Run by cairn-app --test. A failure names the file and
-- line of the check.
local check, expect_error = dofile(debug.getinfo(1, "S").source:match("^@?(.*/)") .. "support/checks.lua")

local here = debug.getinfo(1, "S").source:match("^@?(.*/)")
local function face(name) return here .. "../fixtures/3d/sky_" .. name .. ".png" end
local faces = {face("px"), face("nx"), face("py"), face("ny"), face("pz"), face("nz")}
local unpack = unpack or table.unpack

-- A camera starts with a depth brush; removing it leaves none.
local cam = cc.Camera:new()
local own = cam:getBackgroundBrush()
check(own ~= nil and tolua.type(own) == "cc.CameraBackgroundDepthBrush", "the camera's own brush")
check(own:getBrushType() == 1 and cam:isBrushValid() == true, "a valid depth brush")
check(cam:setBackgroundBrush(nil) == cam, "setBackgroundBrush returns the camera")
check(cam:getBackgroundBrush() == nil and cam:isBrushValid() == false, "no brush")
check(cam:clearBackground() == cam, "clearing without a brush draws nothing")

-- The four kinds, their Lua types and the virtual calls through the base.
local sky = cc.CameraBackgroundBrush:createSkyboxBrush(unpack(faces))
check(sky ~= nil, "the sky-box brush from the six fixture faces")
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
    check(brush ~= nil, "brush " .. i)
    check(brush:getBrushType() == kind and cc.CameraBackgroundBrush.getBrushType(brush) == kind, "type of " .. i)
    check(tolua.type(brush) == lua, ("brush %d is a %s, not %s"):format(i, lua, tolua.type(brush)))
    check(brush:isValid() == true, "valid " .. i)
    check(cam:setBackgroundBrush(brush) == cam and cam:getBackgroundBrush() == brush, "set on the camera " .. i)
    check(cam:clearBackground() == cam and brush:drawBackground(cam) == brush, "drawn " .. i)
end

-- What the classes take from their base chain.
local colour = cc.CameraBackgroundColorBrush:create({r = 0, g = 0, b = 1, a = 1}, 0)
check(colour:setDepth(0.25) == colour and colour:setColor({r = 1, g = 1, b = 1, a = 1}) == colour, "colour setters")
check(cc.CameraBackgroundColorBrush.createNoneBrush ~= nil and cc.CameraBackgroundSkyBoxBrush.createDepthBrush ~= nil,
    "the static factories through the chain")
check(cc.CameraBackgroundDepthBrush.setColor == nil, "no colour on the depth brush")

-- The sky-box brush's own switches.
local bare = cc.CameraBackgroundSkyBoxBrush:create()
check(bare:isActived() == true, "active after create")
check(bare:setActived(false) == bare and bare:isActived() == false and bare:isValid() == false, "switched off")
cam:setBackgroundBrush(bare)
check(cam:isBrushValid() == false, "the camera asks the brush")
check(bare:setTextureValid(false) == bare and bare:setTexture(nil) == bare, "texture flag and a nil texture")
-- No camera: an active sky draws nothing.
check(sky:drawBackground(nil) == sky, "drawBackground(nil)")

-- Made by "new": no drawing state until init, and nothing drawn before it.
for _, name in ipairs({"CameraBackgroundBrush", "CameraBackgroundDepthBrush", "CameraBackgroundColorBrush",
    "CameraBackgroundSkyBoxBrush"}) do
    local b = cc[name]:new()
    check(tolua.type(b) == "cc." .. name, "new " .. name)
    check(b:drawBackground(cam) == b, "an uninitialised brush draws nothing")
    check(b:init() == true, "init")
    check(b:drawBackground(cam) == b, "drawn once initialised")
end
check(cc.CameraBackgroundDepthBrush:new():getBrushType() == 1 and cc.CameraBackgroundBrush:new():getBrushType() == 0,
    "types of new brushes")

-- Argument errors.
expect_error("cc.CameraBackgroundSkyBoxBrush:create has wrong number of arguments: 1, was expecting 6",
    function() cc.CameraBackgroundSkyBoxBrush:create(faces[1]) end, true)
expect_error("cc.CameraBackgroundSkyBoxBrush:create has wrong number of arguments: 6, was expecting 6",
    function() cc.CameraBackgroundSkyBoxBrush:create(faces[1], faces[2], faces[3], faces[4], faces[5], {}) end, true)
expect_error("invalid arguments in function 'lua_cairn_CameraBackgroundBrush_createSkyboxBrush'",
    function() cc.CameraBackgroundBrush:createSkyboxBrush(faces[1], faces[2], faces[3], faces[4], faces[5], {}) end)
expect_error("cc.CameraBackgroundBrush:createSkyboxBrush has wrong number of arguments: 1, was expecting 6\n ",
    function() cc.CameraBackgroundBrush:createSkyboxBrush(faces[1]) end, true)
expect_error("cc.CameraBackgroundBrush:createDepthBrush has wrong number of arguments: 2, was expecting 0\n ",
    function() cc.CameraBackgroundBrush:createDepthBrush(1, 2) end, true)
expect_error("invalid arguments in function 'lua_cairn_CameraBackgroundBrush_createDepthBrush'",
    function() cc.CameraBackgroundBrush:createDepthBrush("deep") end)
expect_error("was expecting 2", function() cc.CameraBackgroundBrush:createColorBrush({r = 1, g = 0, b = 0, a = 1}) end)
expect_error("was expecting 1", function() cc.CameraBackgroundDepthBrush:create() end)
expect_error("cc.CameraBackgroundBrush:getBrushType has wrong number of arguments: 1, was expecting 0 \n",
    function() own:getBrushType(1) end, true)
expect_error("invalid arguments in function 'lua_cairn_Camera_setBackgroundBrush'",
    function() cam:setBackgroundBrush(cc.Node:create()) end)
expect_error("invalid arguments in function 'lua_cairn_CameraBackgroundSkyBoxBrush_setTexture'",
    function() bare:setTexture(cc.Node:create()) end)
expect_error("cc.CameraBackgroundBrush:CameraBackgroundBrush", function() cc.CameraBackgroundBrush:new(1) end)

-- Missing faces: no brush.
check(cc.CameraBackgroundBrush:createSkyboxBrush(faces[1], "no/such.png", faces[3], faces[4], faces[5], faces[6])
    == nil, "a face that does not load")
