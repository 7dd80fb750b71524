-- Sprites, frames, sheets, animations and batches built from Lua and read
-- back: rectangles, flips, textures, batch children, and the documented
-- texts of the wrong forms. The test writes disc.png (32 x 32, an opaque
-- disc), sheet.png and sheet.plist (frames a.png 16 x 16 and b.png, rotated)
-- into the folder `dir`; `cache` is the sprite frame cache.

case("SpritesFromFilesTexturesAndRects", function()
    local s = cc.Sprite:create(dir .. "disc.png")
    local r = s:getTextureRect()
    expect_eq(r.x .. "," .. r.y .. "," .. r.width .. "," .. r.height, "0,0,32,32")
    expect_eq(s:getTexture() == cc.Director:getInstance():getTextureCache():addImage(dir .. "disc.png"), true)
    expect_eq(tolua.type(cc.Sprite:create()), "cc.Sprite")
    local p = cc.Sprite:create(dir .. "disc.png", {x = 8, y = 4, width = 10, height = 12})
    expect_eq(p:getContentSize().width .. "x" .. p:getContentSize().height, "10x12")
    expect_eq(cc.Sprite:create(dir .. "missing.png"), nil)

    -- Setters return the sprite, so calls chain.
    expect_eq(s:setFlippedX(true):setFlippedY(false) == s, true)
    expect_eq(tostring(s:isFlippedX()) .. tostring(s:isFlippedY()), "truefalse")
    s:setAtlasIndex(5)
    expect_eq(s:getAtlasIndex(), 5)
    s:setTextureAtlas(nil)
    expect_eq(s:getTextureAtlas(), nil)
    s:setTextureRect({x = 1, y = 2, width = 3, height = 4}, true, {width = 4, height = 3})
    expect_eq(tostring(s:isTextureRectRotated()) .. s:getTextureRect().width, "true3")

    -- Textures: an unrotated and a rotated sprite of one rectangle.
    local t = s:getTexture()
    r = {x = 0, y = 0, width = 8, height = 16}
    local a, b = cc.Sprite:createWithTexture(t, r), cc.Sprite:createWithTexture(t, r, true)
    expect_eq(tostring(a:isTextureRectRotated()) .. tostring(b:isTextureRectRotated()), "falsetrue")
    s:setTexture(nil)
    expect_eq(s:getTexture() ~= t, true)
    s:setTexture(dir .. "disc.png")
    expect_eq(s:getTexture() == t, true)

    expect_error(member("cc.Sprite:setTextureRect", 2, 1),
                 function() s:setTextureRect({x = 0, y = 0, width = 1, height = 1}, true) end)
    expect_error(member("cc.Sprite:setTextureRect", 3, 1),
                 function() s:setTextureRect({x = 0, y = 0, width = 1, height = 1}, true, 5) end)
    expect_error(member("cc.Sprite:initWithTexture", 1, 3), function() s:initWithTexture(cc.Node:create()) end)
    expect_error("cc.Sprite:createWithTexture has wrong number of arguments: 1, was expecting 1",
                 function() cc.Sprite:createWithTexture(cc.Node:create()) end)
    expect_error("cc.Sprite:create has wrong number of arguments: 1, was expecting 2", function() cc.Sprite:create({}) end)
    expect_error("cc.Sprite:create has wrong number of arguments: 3, was expecting 2",
                 function() cc.Sprite:create(1, 2, 3) end)
    expect_error("invalid arguments in function 'lua_cairn_Sprite_setDisplayFrameWithAnimationName'",
                 function() s:setDisplayFrameWithAnimationName("walk", {}) end)
    expect_error("cc.Sprite:createWithSpriteFrameName has wrong number of arguments: 0, was expecting 1\n ",
                 function() cc.Sprite:createWithSpriteFrameName() end)
    expect_error("invalid arguments in function 'lua_cairn_Sprite_initWithPolygon'", function() s:initWithPolygon(5) end)
    expect_error(member("cc.Sprite:setPolygonInfo", 0, 1), function() s:setPolygonInfo() end)
    expect_error(true, function() cc.Sprite.setFlippedX(cc.Node:create(), true) end)
end)

case("BlendFunctionsAsTwoNumbersOrATable", function()
    local s = cc.Sprite:create(dir .. "disc.png")
    expect_eq(select("#", s:setBlendFunc(1, 771)), 0)
    expect_eq(s:getBlendFunc().src .. "," .. s:getBlendFunc().dst, "1,771")
    expect_eq(s:setBlendFunc({src = 770, dst = 1}) == s, true)
    expect_eq(s:getBlendFunc().src .. "," .. s:getBlendFunc().dst, "770,1")
    -- A source that is no number changes nothing and raises nothing.
    s:setBlendFunc({}, 5)
    s:setBlendFunc("x", 5)
    expect_eq(s:getBlendFunc().src, 770)
    expect_error(member("cc.Sprite:setBlendFunc", 0, 1), function() s:setBlendFunc() end)
    expect_error("invalid arguments in function 'lua_cairn_Sprite_setBlendFunc'", function() s:setBlendFunc(5) end)
    -- The same pair on the other classes that take one.
    local objs = {cc.SpriteBatchNode:create(dir .. "disc.png"), cc.LayerColor:create(), cc.DrawNode:create(),
                  cc.AtlasNode:create(dir .. "disc.png", 8, 8, 4)}
    local out = ""
    for _, o in ipairs(objs) do
        o:setBlendFunc(1, 0)
        out = out .. o:getBlendFunc().dst
    end
    expect_eq(out, "0000")
end)

case("SheetsFramesAndAnimations", function()
    cache:addSpriteFrames(dir .. "sheet.plist")
    expect_eq(cache:isSpriteFramesWithFileLoaded(dir .. "sheet.plist"), true)
    expect_eq(cache:getSpriteFrame("missing.png"), nil)
    local fa, fb = cache:getSpriteFrame("a.png"), cache:getSpriteFrame("b.png")
    local r = fb:getRect()
    expect_eq(r.x .. "," .. r.width .. "," .. r.height .. tostring(fb:isRotated()), "16,8,16true")
    local o = fb:getOriginalSize()
    expect_eq(o.width .. "x" .. o.height, "16x8")

    -- A sprite shows a frame, by object or by name.
    local s = cc.Sprite:createWithSpriteFrameName("a.png")
    expect_eq(s:getSpriteFrame():getRect().width .. tostring(s:isFrameDisplayed(fa)), "16true")
    s:setSpriteFrame("b.png")
    expect_eq(tostring(s:isFrameDisplayed(fb)) .. tostring(s:isTextureRectRotated()), "truetrue")
    s:setSpriteFrame(fa)
    expect_eq(s:isFrameDisplayed(fa), true)
    expect_eq(cc.Sprite:createWithSpriteFrameName("missing.png"), nil)

    -- Frames of our own.
    local f = cc.SpriteFrame:create(dir .. "disc.png", {x = 2, y = 2, width = 8, height = 8})
    expect_eq(f:getRect().width .. " " .. tostring(f:getTexture() ~= nil), "8 true")
    expect_error("cc.SpriteFrame:create has wrong number of arguments: 1, was expecting 2",
                 function() cc.SpriteFrame:create(dir .. "disc.png") end)
    cache:addSpriteFrame(f, "mine")
    expect_eq(cache:getSpriteFrame("mine") == f, true)

    -- Animations of the sheet's frames.
    local anim = cc.Animation:createWithSpriteFrames({fa, fb}, 0.5)
    expect_eq(#anim:getFrames() .. " " .. anim:getDuration() .. " " .. anim:getLoops(), "2 1 1")
    expect_eq(anim:getFrames()[2]:getSpriteFrame() == fb, true)
    local fr = cc.AnimationFrame:create(fa, 3, {tag = "x"})
    expect_eq(fr:getDelayUnits() .. fr:getUserInfo().tag, "3x")
    local a2 = cc.Animation:create({cc.AnimationFrame:create(fa, 2, {})}, 0.25)
    expect_eq(a2:getDuration() .. " " .. a2:getLoops(), "0.5 1")
    -- An element of another class refuses the array; other values are skipped.
    expect_error("invalid arguments in function 'lua_cairn_Animation_createWithSpriteFrames'",
                 function() cc.Animation:createWithSpriteFrames({fa, cc.Node:create()}) end)
    expect_eq(#cc.Animation:createWithSpriteFrames({fa, 5, fb}):getFrames(), 2)
    cc.AnimationCache:getInstance():addAnimation(anim, "walk")
    expect_eq(cc.AnimationCache:getInstance():getAnimation("walk") == anim, true)
    expect_eq(cc.AnimationCache:new() ~= cc.AnimationCache:getInstance(), true)
    expect_eq(cc.AnimationCache:getInstance():init(), true)
    s:setDisplayFrameWithAnimationName("walk", 1)
    expect_eq(s:isFrameDisplayed(fb), true)
end)

case("BatchNodesHoldTheirSprites", function()
    local batch = cc.SpriteBatchNode:create(dir .. "disc.png")
    local t = batch:getTexture()
    for i = 1, 3 do
        local s = cc.Sprite:createWithTexture(t)
        s:setTag(i)
        batch:addChild(s)
    end
    expect_eq(batch:getChildrenCount() .. " " .. tolua.type(batch:getChildByTag(2)), "3 cc.Sprite")
    expect_eq(batch:getChildByTag(2):getBatchNode() == batch, true)
    expect_eq(batch:getChildByTag(3):getAtlasIndex(), 2)
    local d = batch:getDescendants()
    expect_eq(#d .. tostring(d[3] == batch:getChildByTag(3)), "3true")
    expect_error(member("cc.SpriteBatchNode:getDescendants", 1, 0), function() batch:getDescendants(1) end)
    expect_eq(cc.SpriteBatchNode:create(dir .. "missing.png"), nil)
    expect_error("cc.SpriteBatchNode:create has wrong number of arguments: 0, was expecting 1\n ",
                 function() cc.SpriteBatchNode:create() end)
    batch:removeChildAtIndex(0, true)
    expect_eq(batch:getChildrenCount(), 2)
    -- Only nil reaches the atlas setter, and the batch draws from its atlas:
    -- it keeps the one it has.
    batch:setTextureAtlas(nil)
    batch:addChild(cc.Sprite:createWithTexture(t))
    expect_eq(batch:getChildrenCount() .. " " .. tostring(batch:getTexture() == t), "3 true")
    expect_eq(batch:getTextureAtlas(), nil)
    cc.Director:getInstance():mainLoop(1 / 60)
end)

case("PolygonOutlinesBelongToLua", function()
    local info = cc.AutoPolygon:generatePolygon(dir .. "disc.png")
    expect_eq(tolua.type(info) .. " " .. tostring(info:getTrianglesCount() > 2), "cc.PolygonInfo true")
    expect_eq(info.rect.width .. " " .. info:getRect().height, "32 32")
    local p = cc.Sprite:create(info)
    expect_eq(tolua.type(p), "cc.Sprite")
    expect_eq(p:initWithPolygon(info), true)

    -- Fields: a table for the rectangle, a string or a number for the name.
    info.rect = {x = 1, y = 2, width = 3, height = 4}
    info.filename = 5
    expect_eq(info:getRect().x .. info:getRect().height .. info:getFilename(), "145")
    info.filename = {}
    info.rect = 7
    expect_eq(info.filename .. "|" .. info.rect.width, "|0")

    expect_error("invalid arguments in function 'lua_cairn_PolygonInfo_setQuad'", function() info:setQuad({}) end)
    expect_error("cc.PolygonInfo:setQuad has wrong number of arguments: 0, was expecting 1 \n",
                 function() info:setQuad() end)
    expect_error("cc.PolygonInfo:PolygonInfo has wrong number of arguments: 1, was expecting 0 \n",
                 function() cc.PolygonInfo:new(1) end)
    expect_error("invalid arguments in function 'lua_cairn_AutoPolygon_constructor'", function() cc.AutoPolygon:new({}) end)
    expect_error("cc.AutoPolygon:generatePolygon has wrong number of arguments: 0, was expecting 1\n ",
                 function() cc.AutoPolygon:generatePolygon() end)
    expect_eq(error_of(function() cc.AutoPolygon:generatePolygon(dir, {}) end), nil)
    expect_error("invalid arguments in function 'lua_cairn_AutoPolygon_generatePolygon'",
                 function() cc.AutoPolygon:generatePolygon(dir, 5) end)
    -- Collected with their userdata (the sanitizer build sees a leak or a
    -- double free here).
    info, p = nil, nil
    local q = cc.PolygonInfo:new()
    q = nil
    collectgarbage()
end)
