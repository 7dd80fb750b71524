-- Scripts that hand the bindings what no well-behaved game would: tables
-- that hold themselves, containers asked to hold themselves, objects of the
-- wrong kind where nodes are expected, counts and sizes far out of range,
-- releases beyond the script's retains, destroyed objects as arguments, and
-- every constructor with LuaJIT's compiler off and on. The error text of
-- each call is checked, "" when it succeeds. The test lends `png`, the path
-- of a small image file.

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

local function frame() cc.Director:getInstance():mainLoop(1 / 60) end

case("ReleasesBeyondTheScriptsRetainsAreRefused", function()
    local scene = cc.Scene:create()
    cc.Director:getInstance():runWithScene(scene)
    local node = cc.Node:create()
    scene:addChild(node)
    frame()
    local refused = "cc.Ref:release: the script releases an object it did not retain"
    expect_error(refused, function() node:release() end)
    node:retain() node:retain() node:release()
    expect_eq(node:getReferenceCount(), 2)
    expect_eq(error_of(function() node:release() end), nil)
    expect_error(refused, function() node:release() end)
    frame()
    frame()
    expect_eq(node:getParent() == scene and node:getReferenceCount(), 1)

    -- A balanced script that alone keeps an object alive still frees it.
    local kept = cc.Node:create()
    kept:retain()
    drainPool()
    kept:release()
    expect_error("invalid 'cobj' in function 'lua_cairn_Node_getParent' - KwoCrash",
                 function() return tostring(kept:getParent()) end)
end)

case("RenderTexturesOutliveTheirQueuedCommands", function()
    local lines = logged(function()
        local scene = cc.Scene:create()
        cc.Director:getInstance():runWithScene(scene)
        frame()
        -- Made in a function of its own, so that no slot of this one holds
        -- the texture once the script dropped it.
        local function drawAndDrop()
            local rt = cc.RenderTexture:create(8, 8)
            scene:addChild(rt)
            frame()  -- from here on only the scene holds the texture
            rt:begin() rt:begin() rt:beginWithClear(1, 0, 0, 1)
            rt:endToLua() rt:endToLua()
            rt:beginWithClear(0, 0, 0, 1) rt:endToLua()
            rt:removeFromParent()
        end
        drawAndDrop()
        collectgarbage()
        -- The renderer still has its commands queued for this frame.
        frame()
        frame()
    end)
    expect_true(lines:find("RenderTexture: begin while already begun", 1, true), lines)
    expect_true(lines:find("RenderTexture: end without begin", 1, true), lines)
end)

-- Engine calls that dereference their object arguments get none: nil and
-- destroyed objects are refused before the engine is reached, unless the
-- engine takes null there.
case("DestroyedObjectsAreRefusedAndNilPassesNull", function()
    local node = cc.Node:create()
    local batch = cc.SpriteBatchNode:create(png)
    local sprite = cc.Sprite:create()
    local dead = cc.Sprite:create()
    local view = cc.Director:getInstance():getOpenGLView()
    local scene = cc.Scene:create()
    local layer = cc.LayerColor:create()
    local radial = cc.LayerRadialGradient:create()
    local atlas = cc.AtlasNode:new()
    local m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}
    cc.Director:getInstance():getTextureCache():addImage(png)
    local kept = {node, batch, sprite, scene, layer, radial, atlas}
    for _, o in ipairs(kept) do o:retain() end
    drainPool()  -- `dead` goes
    expect_eq(tostring(batch ~= nil) .. tostring(pcall(dead.getTag, dead)), "truefalse")
    -- nil, and a destroyed object, pass null, which the engine answers; an
    -- object of another class is refused.
    for _, c in ipairs({
        {"node:convertTouchToNodeSpace(nil)", function() node:convertTouchToNodeSpace(nil) end, nil},
        {"node:convertTouchToNodeSpaceAR(nil)", function() node:convertTouchToNodeSpaceAR(nil) end, nil},
        {"node:convertTouchToNodeSpace(dead)", function() node:convertTouchToNodeSpace(dead) end,
         invalid("lua_cairn_Node_convertTouchToNodeSpace")},
        {"batch:appendChild(nil)", function() batch:appendChild(nil) end, nil},
        {"batch:appendChild(dead)", function() batch:appendChild(dead) end, nil},
        {"batch:atlasIndexForChild(nil, 0)", function() batch:atlasIndexForChild(nil, 0) end, nil},
        {"batch:highestAtlasIndexInChild(dead)", function() batch:highestAtlasIndexInChild(dead) end, nil},
        {"batch:lowestAtlasIndexInChild(nil)", function() batch:lowestAtlasIndexInChild(nil) end, nil},
        {"batch:rebuildIndexInOrder(dead, 0)", function() batch:rebuildIndexInOrder(dead, 0) end, nil},
        {"batch:removeSpriteFromAtlas(nil)", function() batch:removeSpriteFromAtlas(nil) end, nil},
        {"view:renderScene(scene, nil)", function() view:renderScene(scene, nil) end, nil},
        {"layer:draw(nil, m, 0)", function() layer:draw(nil, m, 0) end, nil},
        {"radial:draw(nil, m, 0)", function() radial:draw(nil, m, 0) end, nil},
        {"node:addChild(dead)", function() node:addChild(dead) end, nil},
        {"setters of nil", function()
            node:setUserObject(nil) node:setParent(nil) sprite:setBatchNode(nil) sprite:setTexture(nil)
        end, nil},
        {"node:getNodeToParentAffineTransform(nil)", function()
            assert(node:getNodeToParentAffineTransform(nil) ~= nil)
        end, nil},
    }) do
        expect_eq(error_of(c[2]), c[3], c[1])
    end
    for _, o in ipairs(kept) do o:release() end
end)

-- Every constructor and create of every class under hostile arguments,
-- once interpreted and once compiled: the outcomes must not differ.
case("ConstructorsMeanTheSameWithTheCompilerOnAndOff", function()
    local fn = function(...) return ... end
    local args = {
        {}, {1}, {-1, 2}, {0/0}, {1/0, -1/0}, {"x"}, {{}}, {true}, {nil, 3}, {2^31}, {2^53},
        {{x = 1, y = 2}}, {"", "", ""}, {fn}, {"a", fn}, {1, 2, 3, 4, 5, 6},
    }
    local names = {}
    for k, v in pairs(cc) do
        if type(v) == "table" and type(k) == "string" then names[#names + 1] = k end
    end
    table.sort(names)
    local function describe(ok, ...)
        local parts = {ok and "ok" or "error", tostring(select('#', ...))}
        for i = 1, select('#', ...) do
            local v = select(i, ...)
            parts[#parts + 1] = type(v) == "userdata" and tolua.type(v) or type(v)
        end
        return table.concat(parts, " ")
    end
    local function walk(rounds)
        local out = {}
        for _ = 1, rounds do
            for _, name in ipairs(names) do
                local cls = cc[name]
                for _, f in ipairs({"new", "create"}) do
                    local fun = cls[f]
                    if type(fun) == "function" then
                        for i, a in ipairs(args) do
                            out[#out + 1] = name .. "." .. f .. "#" .. i .. " " ..
                                describe(pcall(fun, cls, unpack(a, 1, table.maxn(a))))
                        end
                    end
                end
            end
            collectgarbage()
        end
        return table.concat(out, "\n")
    end
    jit.off()
    local off = walk(3)
    jit.on()
    jit.flush()
    local on = walk(3)
    if not expect_true(off ~= "") then return end
    expect_true(off:find("Node.create", 1, true))
    if off ~= on then
        local at = 1
        while at <= #off and at <= #on and off:byte(at) == on:byte(at) do at = at + 1 end
        local line = 1
        for i = at - 1, 1, -1 do
            if off:byte(i) == 10 then line = i + 1 break end
        end
        expect_true(false, 'first difference: off "' .. off:sub(line, line + 79) .. '" on "' ..
                    on:sub(line, line + 79) .. '"')
    end
    drainPool()
end)
