-- Scenes of layers, sheet sprites, batches, clipping and draw nodes built
-- through the bindings inside the shell, read back, and drawn for a few
-- frames. Run by cairn-app --test.
-- A failure names the file and line of the check.
local check = dofile(debug.getinfo(1, "S").source:match("^@?(.*/)") .. "support/checks.lua")

-- The demo's own sheet: four 32 x 32 frames in a row, found from this
-- file's path (the build tree may be anywhere).
local demoRes = debug.getinfo(1, "S").source:match("^@?(.*/)") .. "../../examples/demo/res/"
local sheet = demoRes .. "sheet.plist"
local cache = cc.SpriteFrameCache:getInstance()
cache:addSpriteFrames(sheet)
check(cache:isSpriteFramesWithFileLoaded(sheet), "the sheet is loaded")
local ring = cache:getSpriteFrame("ring.png")
check(ring ~= nil and cache:getSpriteFrame("nothing.png") == nil, "frames by name")
local r = ring:getRect()
check(r.x == 96 and r.y == 0 and r.width == 32 and r.height == 32, "the ring's rectangle in the sheet")

local director = cc.Director:getInstance()
local scene = cc.Scene:create()
local layer = cc.LayerColor:create({r = 10, g = 20, b = 30, a = 200}, 100, 50)
scene:addChild(layer)
local c = layer:getColor()
check(c.r == 10 and c.g == 20 and c.b == 30 and layer:getOpacity() == 200, "the layer's colour and opacity")
check(layer:getContentSize().width == 100 and layer:getContentSize().height == 50, "the layer's size")
local gradient = cc.LayerGradient:create({r = 255, g = 0, b = 0, a = 255}, {r = 0, g = 0, b = 255, a = 128})
local ec = gradient:getEndColor()
check(ec.b == 255 and gradient:getEndOpacity() == 128 and gradient:getStartColor().r == 255, "gradient colours")
gradient:setEndOpacity(300)
check(gradient:getEndOpacity() == 44, "opacities keep their low 8 bits")

-- Sprites share the sheet's texture; a batch holds them as its children.
local batch = cc.SpriteBatchNode:create(demoRes .. "sheet.png")
local names = {"disc.png", "square.png", "triangle.png", "ring.png"}
for i, name in ipairs(names) do
    local s = cc.Sprite:createWithSpriteFrameName(name)
    s:setTag(i)
    batch:addChild(s)
end
scene:addChild(batch)
check(batch:getChildrenCount() == 4, "four batch children")
local tri = batch:getChildByTag(3)
check(tri:getTexture() == batch:getTexture() and tri:getBatchNode() == batch, "batched sprites share the texture")
check(tri:getTextureRect().x == 64, "the triangle's texture rectangle")
check(tri:setFlippedX(true) == tri and tri:isFlippedX() and not tri:isFlippedY(), "flips")
local textures = director:getTextureCache()
check(textures:getTextureFilePath(tri:getTexture()):match("sheet%.png$") ~= nil, "the texture's file")

-- A clipped draw node and a render texture.
local stencil = cc.DrawNode:create()
stencil:drawSolidRect({x = 0, y = 0}, {x = 20, y = 20}, {r = 1, g = 1, b = 1, a = 1})
local clip = cc.ClippingNode:create(stencil)
clip:setInverted(true)
check(clip:getStencil() == stencil and clip:isInverted() and not clip:hasContent(), "the clipping node")
clip:addChild(cc.DrawNode:create(0.5))
check(clip:hasContent() and clip:getChildren()[1]:getLineWidth() == 0.5, "the clipped draw node")
scene:addChild(clip)
local rect = cc.ClippingRectangleNode:create({x = 1, y = 2, width = 3, height = 4})
rect:setClippingEnabled(false)
check(rect:getClippingRegion().height == 4 and not rect:isClippingEnabled(), "the clipping rectangle")
local rt = cc.RenderTexture:create(16, 16)
rt:setClearColor({r = 1, g = 0, b = 0, a = 1})
local cc4 = rt:getClearColor()
check(cc4.r == 1 and cc4.g == 0 and cc4.a == 1 and rt:getSprite() ~= nil, "the render texture")
scene:addChild(rt)

director:runWithScene(scene)
local frames = 0
local entry
entry = director:getScheduler():scheduleScriptFunc(function()
    frames = frames + 1
    if frames == 2 then
        director:getScheduler():unscheduleScriptEntry(entry)
        check(director:getRunningScene() == scene and batch:isRunning(), "the scene runs")
    end
end, 0, false)
