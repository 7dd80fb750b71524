-- Layers, multiplexers, clipping nodes, draw nodes, render textures and
-- parallax nodes from Lua: the forms each function takes, what they leave in
-- the engine, and the documented texts of the wrong ones.

-- The first bytes of a file: PNG or JPEG, and a PNG's colour type.
local function fileKind(path)
    local f = io.open(path, "rb")
    if not f then return "none" end
    local b = f:read(26)
    f:close()
    if not b or #b < 26 then return "none" end
    if b:byte(1) == 0xFF and b:byte(2) == 0xD8 then return "jpeg" end
    if b:byte(1) == 0x89 and b:sub(2, 2) == "P" then return b:byte(26) == 6 and "png-rgba" or "png-rgb" end
    return "other"
end

case("ColourAndGradientLayers", function()
    local l = cc.LayerColor:create({r = 1, g = 2, b = 3, a = 4}, 30, 40)
    expect_eq(l:getColor().g .. " " .. l:getOpacity() .. " " .. l:getContentSize().height, "2 4 40")
    -- A colour table without alpha is opaque.
    expect_eq(cc.LayerColor:create({r = 9, g = 9, b = 9}):getOpacity(), 255)
    l = cc.LayerColor:create()
    l:changeWidthAndHeight(7, 8)
    l:changeWidth(9)
    expect_eq(l:getContentSize().width .. "x" .. l:getContentSize().height, "9x8")
    l = cc.LayerColor:create()
    l:setBlendFunc({src = 1, dst = 771})
    expect_eq(l:getBlendFunc().src .. "," .. l:getBlendFunc().dst, "1,771")
    expect_error(wrong_count("cc.LayerColor:create", 2, 1), function() cc.LayerColor:create(1, 2) end)

    local g = cc.LayerGradient:create({r = 255, g = 0, b = 0, a = 255}, {r = 0, g = 0, b = 255, a = 100}, {x = 1, y = 0})
    expect_eq(g:getStartColor().r .. " " .. g:getEndColor().b .. " " .. g:getEndOpacity() .. " " .. g:getVector().x,
              "255 255 100 1")
    g:setStartOpacity(300)
    expect_eq(g:getStartOpacity(), 44)
    g:setCompressedInterpolation(false)
    expect_eq(g:isCompressedInterpolation(), false)
    expect_error(wrong_count("cc.LayerGradient:create", 4, 3), function() cc.LayerGradient:create({}, {}, {}, {}) end)

    -- Every colour table converts as four bytes; a number reaches no form.
    local rg = cc.LayerRadialGradient:create({r = 1, g = 2, b = 3, a = 4}, {r = 5, g = 6, b = 7, a = 8}, 50,
                                             {x = 10, y = 20}, 0.5)
    expect_eq(rg:getRadius() .. " " .. rg:getCenter().y .. " " .. rg:getExpand() .. " " .. rg:getEndColor().a .. " " ..
              rg:getStartColor3B().b, "50 20 0.5 8 3")
    rg:setStartColor({r = 9, g = 9, b = 9})
    expect_eq(rg:getStartOpacity(), 255)
    expect_error(member("cc.LayerRadialGradient:setStartColor", 1, 1), function() rg:setStartColor(5) end)
    expect_error(wrong_count("cc.LayerRadialGradient:create", 1, 5), function() cc.LayerRadialGradient:create(1) end)
    expect_eq(tolua.type(cc.LayerRadialGradient:create()), "cc.LayerRadialGradient")
end)

case("MultiplexersSwitchBetweenLayers", function()
    local a, b = cc.Layer:create(), cc.Layer:create()
    local m = cc.LayerMultiplex:create(a)
    m:addLayer(b)
    m:switchTo(1)
    expect_eq(b:getParent() == m and a:getParent() == nil, true)
    m:switchTo(0, true)
    expect_eq(a:getParent() == m, true)
    -- Layers as separate arguments; nil holes are skipped, other objects
    -- refused.
    local m2 = cc.LayerMultiplex:create(cc.Layer:create(), nil, cc.LayerColor:create())
    expect_eq(m2:getChildrenCount() .. tolua.type(m2:getChildren()[1]), "1cc.Layer")
    expect_error("cc.LayerMultiplex:create has wrong number of arguments: 0, was expecting 1\n",
                 function() cc.LayerMultiplex:create() end)
    expect_error("error in tolua_cairn_LayerMultiplex_create \n",
                 function() cc.LayerMultiplex:create(cc.Node:create()) end)
    expect_error("invalid arguments in function 'lua_cairn_LayerMultiplex_initWithArray'",
                 function() m:initWithArray(5) end)
    expect_error(member("cc.LayerMultiplex:switchTo", 1, 1), function() m:switchTo("x") end)
end)

case("ClippingNodes", function()
    local c = cc.ClippingNode:create(nil)
    expect_eq(tostring(c:getStencil()) .. tolua.type(c), "nilcc.ClippingNode")
    local st = cc.DrawNode:create()
    c = cc.ClippingNode:create(st)
    expect_eq(c:getStencil() == st and tolua.type(c:getStencil()), "cc.DrawNode")
    c:setAlphaThreshold(0.25)
    c:setInverted(true)
    expect_eq(c:getAlphaThreshold() .. tostring(c:isInverted()) .. tostring(c:hasContent()), "0.25truefalse")
    expect_error(wrong_count("cc.ClippingNode:create", 2, 0), function() cc.ClippingNode:create(1, 2) end)

    local r = cc.ClippingRectangleNode:create({x = 1, y = 2, width = 30, height = 40})
    r:setClippingEnabled(false)
    expect_eq(tostring(r:isClippingEnabled()) .. r:getClippingRegion().width .. r:getClippingRegion().y, "false302")
    expect_eq(tolua.type(cc.ClippingRectangleNode:create()), "cc.ClippingRectangleNode")
    expect_error(wrong_count("cc.ClippingRectangleNode:create", 2, 1), function() cc.ClippingRectangleNode:create(1, 2) end)
end)

case("DrawNodesCollectShapes", function()
    expect_eq(cc.DrawNode:create():getLineWidth() .. " " .. cc.DrawNode:create(0.5):getLineWidth(), "2 0.5")
    local d = cc.DrawNode:create()
    local white = {r = 1, g = 1, b = 1, a = 1}
    d:drawRect({x = 0, y = 0}, {x = 10, y = 10}, white)
    d:drawRect({x = 0, y = 0}, {x = 10, y = 0}, {x = 10, y = 10}, {x = 0, y = 10}, white)
    d:drawSolidRect({x = 0, y = 0}, {x = 10, y = 10}, white)
    d:drawDot({x = 5, y = 5}, 2, white)
    d:drawPoint({x = 1, y = 1}, 4, white)
    -- Two outlines of four lines each; a filled rectangle (2 triangles) and
    -- a dot (2 triangles); one point.
    local lines, triangles, points = drawNodeCounts(d)
    expect_eq(lines, 16)
    expect_eq(triangles, 12)
    expect_eq(points, 1)
    d:clear()
    lines, triangles, points = drawNodeCounts(d)
    expect_eq(lines + triangles + points, 0)

    -- The two forms of each shape with two forms; the same curve twice.
    d:drawCircle({x = 0, y = 0}, 5, 0, 8, false, white)
    d:drawCircle({x = 0, y = 0}, 5, 0, 8, true, 2, 1, white)
    d:drawSolidCircle({x = 0, y = 0}, 5, 0, 8, white)
    d:drawSolidCircle({x = 0, y = 0}, 5, 0, 8, 1, 2, white)
    lines, triangles = drawNodeCounts(d)
    expect_true(lines > 0, lines)
    expect_true(triangles > 0, triangles)
    d:clear()
    d:drawQuadBezier({x = 0, y = 0}, {x = 5, y = 9}, {x = 10, y = 0}, 6, white)
    expect_eq((drawNodeCounts(d)), 12)
    d:clear()
    -- The older name draws the same curve.
    d:drawQuadraticBezier({x = 0, y = 0}, {x = 5, y = 9}, {x = 10, y = 0}, 6, white)
    expect_eq((drawNodeCounts(d)), 12)

    expect_error(member("cc.DrawNode:drawRect", 4, 3),
                 function() d:drawRect({x = 0, y = 0}, {x = 1, y = 1}, {x = 2, y = 2}, white) end)
    expect_error(member("cc.DrawNode:drawRect", 3, 3), function() d:drawRect({x = 0, y = 0}, {x = 1, y = 1}, 5) end)
    expect_error(member("cc.DrawNode:drawCircle", 5, 8), function() d:drawCircle({x = 0, y = 0}, 5, 0, 8, white) end)
    expect_error(member("cc.DrawNode:drawSolidCircle", 6, 7),
                 function() d:drawSolidCircle({x = 0, y = 0}, 5, 0, 8, 1, white) end)
    expect_error("invalid arguments in function 'lua_cairn_DrawNode_drawLine'",
                 function() d:drawLine({x = 0, y = 0}, 5, white) end)
    expect_error("invalid arguments in function 'lua_cairn_DrawNode_onDraw'", function() d:onDraw({1, 2, 3}, 0) end)
    expect_error("invalid arguments in function 'lua_cairn_DrawNode_create'", function() cc.DrawNode:create({}) end)
    expect_error("cc.DrawNode:create has wrong number of arguments: 2, was expecting 0\n ",
                 function() cc.DrawNode:create(1, 2) end)
end)

case("RenderTexturesAndTheirSaveForms", function()
    local rt = cc.RenderTexture:create(8, 8)
    rt:retain()
    expect_eq(tolua.type(rt:getSprite()) .. tolua.type(cc.RenderTexture:create(8, 8, 2)), "cc.Spritecc.RenderTexture")
    expect_error(wrong_count("cc.RenderTexture:create", 1, 2), function() cc.RenderTexture:create(64) end)
    rt:setClearColor({r = 1, g = 0, b = 0.5, a = 1})
    expect_eq(rt:getClearColor().r .. rt:getClearColor().g .. rt:getClearColor().b .. rt:getClearColor().a, "100.51")
    rt:setClearDepth(0.5)
    rt:setClearStencil(3)
    rt:setClearFlags(16384)
    rt:setAutoDraw(true)
    expect_eq(rt:getClearDepth() .. rt:getClearStencil() .. rt:getClearFlags() .. tostring(rt:isAutoDraw()),
              "0.5316384true")
    rt:beginWithClear(0, 0, 0, 1)
    rt:endToLua()
    rt:begin()
    rt:endToLua()
    expect_error(member("cc.RenderTexture:beginWithClear", 3, 6), function() rt:beginWithClear(0, 0, 0) end)
    expect_eq(rt["end"], nil)

    -- The script owns the image it is given.
    local img = rt:newImage()
    expect_eq(img:getWidth() .. tolua.type(img) .. img:getReferenceCount(), "8cc.Image1")
    img:release()
    rt:newImage(false):release()
    expect_error("invalid arguments in function 'lua_cairn_RenderTexture_newImage'", function() rt:newImage({}) end)
    expect_error(member("cc.RenderTexture:newImage", 2, 0), function() rt:newImage(true, 1) end)

    -- The forms by count: a number second is an explicit format (the engine
    -- writes by the name's extension either way), a boolean the alpha
    -- choice; a function is never called.
    local called = false
    local ok = rt:saveToFile("lbt_a.png") and rt:saveToFile("lbt_b.png", 0) and rt:saveToFile("lbt_c.png", false) and
                   rt:saveToFile("lbt_d.png", 0, false) and
                   rt:saveToFile("lbt_e.png", true, function() called = true end) and
                   rt:saveToFile("lbt_f.png", 1, true, function() called = true end)
    expect_eq(ok, true)
    local director = cc.Director:getInstance()
    director:mainLoop(1 / 60)
    director:mainLoop(1 / 60)
    expect_eq(called, false)
    local base = cc.FileUtils:getInstance():getWritablePath()
    local files = {
        {"lbt_a.png", "png-rgba"}, {"lbt_b.png", "png-rgba"}, {"lbt_c.png", "png-rgb"},
        {"lbt_d.png", "png-rgb"},  {"lbt_e.png", "png-rgba"}, {"lbt_f.png", "png-rgba"},
    }
    for _, f in ipairs(files) do
        expect_eq(fileKind(base .. f[1]), f[2], f[1])
        os.remove(base .. f[1])
    end
    expect_error(member("cc.RenderTexture:saveToFile", 0, 1), function() rt:saveToFile() end)
    expect_error(member("cc.RenderTexture:saveToFile", 2, 1), function() rt:saveToFile("x.png", {}) end)
    rt:release()
end)

case("ParallaxChildrenTakeRatiosAndOffsets", function()
    local p, c = cc.ParallaxNode:create(), cc.Node:create()
    p:addChild(c, 1, {x = 0.5, y = 0}, {x = 10, y = 20})
    expect_eq(c:getParent() == p and c:getPositionX() .. "," .. c:getPositionY(), "10,20")
    expect_error(member("cc.ParallaxNode:addChild", 2, 4), function() p:addChild(cc.Node:create(), 1) end)
    p:removeAllChildrenWithCleanup(true)
    expect_eq(p:getChildrenCount(), 0)
end)
