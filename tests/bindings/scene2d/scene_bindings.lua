-- Scenes of layers, sheet sprites, batches, clipping and draw nodes built
-- through the bindings, read back, and drawn for a few frames. The test
-- lends `demo`, the demo bundle, whose sheet holds four 32 x 32 frames in a
-- row.

local function loadSheet()
    local sheet = demo .. "res/sheet.plist"
    local cache = cc.SpriteFrameCache:getInstance()
    cache:addSpriteFrames(sheet)
    return cache, sheet
end

case("SheetFramesByName", function()
    local cache, sheet = loadSheet()
    expect_true(cache:isSpriteFramesWithFileLoaded(sheet), "the sheet is loaded")
    local ring = cache:getSpriteFrame("ring.png")
    expect_true(ring ~= nil and cache:getSpriteFrame("nothing.png") == nil, "frames by name")
    local r = ring:getRect()
    expect_true(r.x == 96 and r.y == 0 and r.width == 32 and r.height == 32, "the ring's rectangle in the sheet")
end)

case("LayerColoursAndOpacities", function()
    local layer = cc.LayerColor:create({r = 10, g = 20, b = 30, a = 200}, 100, 50)
    local c = layer:getColor()
    expect_true(c.r == 10 and c.g == 20 and c.b == 30 and layer:getOpacity() == 200, "the layer's colour and opacity")
    expect_true(layer:getContentSize().width == 100 and layer:getContentSize().height == 50, "the layer's size")
    local gradient = cc.LayerGradient:create({r = 255, g = 0, b = 0, a = 255}, {r = 0, g = 0, b = 255, a = 128})
    local ec = gradient:getEndColor()
    expect_true(ec.b == 255 and gradient:getEndOpacity() == 128 and gradient:getStartColor().r == 255,
                "gradient colours")
    gradient:setEndOpacity(300)
    expect_eq(gradient:getEndOpacity(), 44, "opacities keep their low 8 bits")
end)

-- Sprites share the sheet's texture; a batch holds them as its children.
-- With a clipped draw node and a render texture the scene runs its frames.
case("BatchClippingAndRenderTextureRunInAScene", function()
    loadSheet()
    local director = cc.Director:getInstance()
    local scene = cc.Scene:create()
    scene:addChild(cc.LayerColor:create({r = 10, g = 20, b = 30, a = 200}, 100, 50))
    local batch = cc.SpriteBatchNode:create(demo .. "res/sheet.png")
    for i, name in ipairs({"disc.png", "square.png", "triangle.png", "ring.png"}) do
        local s = cc.Sprite:createWithSpriteFrameName(name)
        s:setTag(i)
        batch:addChild(s)
    end
    scene:addChild(batch)
    expect_eq(batch:getChildrenCount(), 4, "four batch children")
    local tri = batch:getChildByTag(3)
    expect_true(tri:getTexture() == batch:getTexture() and tri:getBatchNode() == batch,
                "batched sprites share the texture")
    expect_eq(tri:getTextureRect().x, 64, "the triangle's texture rectangle")
    expect_true(tri:setFlippedX(true) == tri and tri:isFlippedX() and not tri:isFlippedY(), "flips")
    local textures = director:getTextureCache()
    expect_true(textures:getTextureFilePath(tri:getTexture()):match("sheet%.png$") ~= nil, "the texture's file")

    local stencil = cc.DrawNode:create()
    stencil:drawSolidRect({x = 0, y = 0}, {x = 20, y = 20}, {r = 1, g = 1, b = 1, a = 1})
    local clip = cc.ClippingNode:create(stencil)
    clip:setInverted(true)
    expect_true(clip:getStencil() == stencil and clip:isInverted() and not clip:hasContent(), "the clipping node")
    clip:addChild(cc.DrawNode:create(0.5))
    expect_true(clip:hasContent() and clip:getChildren()[1]:getLineWidth() == 0.5, "the clipped draw node")
    scene:addChild(clip)
    local rect = cc.ClippingRectangleNode:create({x = 1, y = 2, width = 3, height = 4})
    rect:setClippingEnabled(false)
    expect_true(rect:getClippingRegion().height == 4 and not rect:isClippingEnabled(), "the clipping rectangle")
    local rt = cc.RenderTexture:create(16, 16)
    rt:setClearColor({r = 1, g = 0, b = 0, a = 1})
    local cc4 = rt:getClearColor()
    expect_true(cc4.r == 1 and cc4.g == 0 and cc4.a == 1 and rt:getSprite() ~= nil, "the render texture")
    scene:addChild(rt)

    director:runWithScene(scene)
    director:mainLoop(1 / 60)
    director:mainLoop(1 / 60)
    expect_true(director:getRunningScene() == scene and batch:isRunning(), "the scene runs")
end)
