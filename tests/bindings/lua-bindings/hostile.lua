-- Scripts that hand the bindings what no well-behaved game would: tables
-- that hold themselves, containers asked to hold themselves, objects of the
-- wrong kind where nodes are expected, and counts and sizes far out of
-- range. The error text of each call is checked, "" when it succeeds. The
-- test lends `png`, the path of a small image file.

case("TablesThatHoldThemselvesFailTheirConversion", function()
    loop = {}
    loop.again = loop
    loop[1] = loop
    for i, call in ipairs({
        function() cc.AnimationCache:getInstance():addAnimationsWithDictionary(loop, 'x.plist') end,
        function()
            cc.AnimationFrame:create(cc.SpriteFrame:create('none.png', {x = 0, y = 0, width = 1, height = 1}), 1, loop)
        end,
        function() cc.FileUtils:getInstance():setFilenameLookupDictionary(loop) end,
    }) do
        local err
        local lines = logged(function() err = error_of(call) end)
        expect_true((err and err:find("invalid arguments", 1, true)) or lines:find("contains itself", 1, true),
                    "call " .. i .. ": " .. tostring(err))
    end
    expect_eq(error_of(function() cc.FileUtils:getInstance():setFilenameLookupDictionary({a = 'b'}) end), nil)
end)

case("LayerMultiplexRefusesToHoldItself", function()
    local lines = logged(function()
        outer = cc.Layer:create()
        inner = cc.Layer:create()
        m = cc.LayerMultiplex:create(inner)
        outer:addChild(m)
        expect_eq(m:initWithArray({m}) or m:initWithArray({inner, outer}), false)
        m:addLayer(outer)
        m:addLayer(m)
        m:switchTo(1)
        expect_true(#m:getChildren() == 1 and m:getChildren()[1] == inner)
    end)
    expect_true(lines:find("LayerMultiplex: refused", 1, true), lines)
    outer:removeChild(m)
end)

case("FindChildrenTakesOnlyNodes", function()
    root = cc.Node:create()
    c = cc.Node:create()
    c:setName('c')
    root:addChild(c)
    expect_eq(#cc.utils:findChildren(root, 'c') .. tostring(cc.utils.findChild(root, 'c') == c), "1true")
    expect_eq(#cc.utils:findChildren(nil, 'c'), 0)
    expect_error("cc.utils:findChildren: argument #2 is not a cc.Node",
                 function() cc.utils:findChildren(cc.Director:getInstance(), 'c') end)
    expect_error("cc.utils.findChild: argument #1 is not a cc.Node",
                 function() cc.utils.findChild(cc.FileUtils:getInstance(), 'c') end)
    expect_error("cc.utils.findChild: argument #1 is not a cc.Node", function() cc.utils.findChild({}, 'c') end)
end)

-- Counts, sizes and indexes are bounded before anything is allocated.
case("CountsAndIndexesFromScriptsAreBounded", function()
    batch = cc.SpriteBatchNode:create(png)
    sprite = cc.Sprite:create()
    draw = cc.DrawNode:create()
    tex = cc.Director:getInstance():getTextureCache():addImage(png)
    atlas = cc.AtlasNode:new()
    p = {x = 0, y = 0}
    c = {r = 1, g = 1, b = 1, a = 1}
    for i, t in ipairs({
        {function() cc.RenderTexture:create(2^53, 64) end,
         "cc.RenderTexture:create: argument #1 is out of range (1 to 8192)"},
        {function() cc.RenderTexture:create(64, -1) end,
         "cc.RenderTexture:create: argument #2 is out of range (1 to 8192)"},
        {function() batch:reserveCapacity(2^53) end,
         "cc.SpriteBatchNode:reserveCapacity: argument #1 is out of range (0 to 65536)"},
        {function() batch:insertQuadFromSprite(sprite, 2^53) end,
         "cc.SpriteBatchNode:insertQuadFromSprite: argument #2 is out of range (0 to 65535)"},
        {function() cc.SpriteBatchNode:create(png, 0/0) end,
         "cc.SpriteBatchNode:create: argument #2 is out of range (0 to 65536)"},
        {function() draw:drawSolidCircle(p, 1, 0, 2^53, c) end,
         "cc.DrawNode:drawSolidCircle: argument #4 is out of range (0 to 65536)"},
        {function() draw:drawSolidCircle(p, 1, 0, -1, 1, 1, c) end,
         "cc.DrawNode:drawSolidCircle: argument #4 is out of range (0 to 65536)"},
        {function() draw:drawCubicBezier(p, p, p, p, -5, c) end,
         "cc.DrawNode:drawCubicBezier: argument #5 is out of range (0 to 65536)"},
        {function() draw:drawCubicBezier(p, p, p, p, 1e12, c) end,
         "cc.DrawNode:drawCubicBezier: argument #5 is out of range (0 to 65536)"},
        {function() atlas:initWithTexture(tex, 0, 16, 4) end,
         "cc.AtlasNode:initWithTexture: argument #2 is out of range (1 to 4096)"},
        {function() atlas:initWithTexture(tex, 16, 16, 2^31) end,
         "cc.AtlasNode:initWithTexture: argument #4 is out of range (0 to 65536)"},
        -- Within the bounds the calls go through.
        {function()
            batch:reserveCapacity(64)
            draw:drawSolidCircle(p, 1, 0, 16, c)
            draw:drawCubicBezier(p, p, p, p, 8, c)
        end, ""},
        {function() assert(cc.RenderTexture:create(8, 8) ~= nil) end, ""},
    }) do
        expect_eq(error_of(t[1]) or "", t[2], "case " .. i)
    end
end)
