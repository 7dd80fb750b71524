-- How wrappers find and test their receiver and object arguments: methods
-- found up the class chain, objects of other classes, fields stored on
-- objects, the class metamethods called by hand, and the collectors of
-- records that Lua owns. The error text of each call is checked, "" when it
-- succeeds. The test lends `png`, the path of a fixture image.

-- cc.LayerGradient is three registrations below cc.Node, cc.Sprite one.
case("SubclassesRegisteredAfterTheirBaseAnswerTheBaseMethods", function()
    node = cc.Node:create()
    sprite = cc.Sprite:create()
    grad = cc.LayerGradient:create()
    for i, c in ipairs({
        {function() assert(sprite:setPosition(3, 4) == sprite) end, ""},
        {function() local x, y = sprite:getPosition() assert(x == 3 and y == 4) end, ""},
        {function() cc.Node.setPosition(sprite, 5, 6) assert(sprite:getPositionX() == 5) end, ""},
        {function() assert(grad:setTag(7) == grad and grad:getTag() == 7 and grad:getReferenceCount() >= 1) end, ""},
        {function() node:addChild(grad) assert(grad:getParent() == node) end, ""},
        {function() node:addChild(sprite, 1) assert(node:getChildrenCount() == 2) end, ""},
        -- A method a subclass registers under a base's name hides the base's.
        {function() assert(cc.Sprite.setTexture ~= cc.Node.setTexture) end, ""},
    }) do
        expect_eq(error_of(c[1]) or "", c[2], "case " .. i)
    end
end)

case("ObjectsOfOtherClassesAreRefused", function()
    node = cc.Node:create()
    tex = cc.Director:getInstance():getTextureCache():addImage(png)
    image = cc.Image:new()
    director = cc.Director:getInstance()
    for i, c in ipairs({
        {function() cc.Node.setPosition(image, 1, 2) end, "invalid 'self' in function 'lua_cairn_Node_setPosition': expected cc.Node, got cc.Image"},
        {function() cc.Sprite.setFlippedX(node, true) end, "invalid 'self' in function 'lua_cairn_Sprite_setFlippedX': expected cc.Sprite, got cc.Node"},
        -- A class without a bound base answers nothing of cc.Ref's.
        {function() cc.Ref.retain(director) end, "invalid 'self' in function 'lua_cairn_Ref_retain': expected cc.Ref, got cc.Director"},
        {function() cc.Node.setTag(io.stdout, 1) end, "invalid 'self' in function 'lua_cairn_Node_setTag': expected cc.Node, got userdata"},
        {function() cc.Node.setTag({}, 1) end, "invalid 'cobj' in function 'lua_cairn_Node_setTag'"},
        {function() node:setParent(director) end, "invalid arguments in function 'lua_cairn_Node_setParent'"},
        {function() node:setParent(io.stdout) end, "invalid arguments in function 'lua_cairn_Node_setParent'"},
        {function() node:addChild(image) end, "cc.Node:addChild has wrong number of arguments: 1, was expecting 3 \n"},
        {function() node:setParent(nil) assert(node:getParent() == nil) end, ""},
    }) do
        expect_eq(error_of(c[1]) or "", c[2], "case " .. i)
    end
    expect_eq(node:getChildrenCount(), 0)
end)

case("FieldsStoredOnObjectsComeBeforeTheirMethods", function()
    for i, c in ipairs({
        {function() node = cc.Node:create() node.score = 5 assert(node.score == 5) end, ""},
        {function() assert(cc.Director:getInstance():getRunningScene() == nil or true) end, ""},
        {function() node.getTag = function() return 99 end assert(node:getTag() == 99) end, ""},
        {function() assert(cc.Node.getTag(node) == -1) end, ""},
        {function() assert(node.nothing == nil and node[1] == nil) end, ""},
        -- An object with fields stays the same object of the same class,
        -- however it comes back to Lua and whatever it is passed to.
        {function() child = cc.Sprite:create() child.hp = 3 parent = cc.Node:create() parent:addChild(child, 0, 9) end, ""},
        {function() local again = parent:getChildByTag(9) assert(again == child and again.hp == 3) end, ""},
        {function() assert(parent:getChildren()[1].hp == 3 and tolua.type(child) == 'cc.Sprite') end, ""},
        {function() cc.Node.setPosition(child, 1, 2) child:setFlippedX(true) assert(child:getPositionX() == 1) end, ""},
        {function() assert(getmetatable(child) ~= cc.Sprite and tolua.type(child) == 'cc.Sprite') end, ""},
        {function() cc.Sprite.setFlippedX(cc.Node:create(), true) end, "invalid 'self' in function 'lua_cairn_Sprite_setFlippedX': expected cc.Sprite, got cc.Node"},
        {function() parent:removeChild(child) assert(parent:getChildrenCount() == 0 and child.hp == 3) end, ""},
        -- Without fields again, the object goes back to its class's lookup.
        {function() tolua.setpeer(child, nil) assert(child.hp == nil and getmetatable(child) == cc.Sprite) end, ""},
        -- A peer with a metatable of its own, as class helpers set up.
        {function() tolua.setpeer(node, setmetatable({}, {__index = {hello = function() return 'hi' end}})) assert(node:hello() == 'hi' and node:getTag() == -1) end, ""},
    }) do
        expect_eq(error_of(c[1]) or "", c[2], "case " .. i)
    end
end)

-- Every class table's metamethods, called by hand with nothing, with
-- values of every kind and with objects of other classes, raise a Lua error
-- or do nothing.
case("ClassMetamethodsCalledByHandNeverReachBadMemory", function()
    expect_eq(error_of(function()
        local node = cc.Node:create()
        local info = cc.PolygonInfo:new()
        local values = {nil, 1, 'x', {}, true, node, info, io.stdout, function() end, 0/0}
        local events = {'__index', '__newindex', '__gc', '__call', '__eq', '__lt', '__le', '__add', '__sub',
                        '__mul', '__div', '__unm', '__len', '__concat', '__tostring'}
        local count = 0
        for name, cls in pairs(cc) do
            if type(cls) == 'table' then
                for _, e in ipairs(events) do
                    local f = rawget(cls, e)
                    if type(f) == 'function' then
                        pcall(f)
                        for i = 1, 10 do
                            pcall(f, values[i])
                            pcall(f, values[i], 'getTag')
                            pcall(f, values[i], 'k', values[(i % 10) + 1])
                        end
                        count = count + 1
                    end
                end
            end
        end
        assert(count > 100, count)
        -- The record went with a collector called by hand; the node has none.
        assert(node:getTag() == -1 and not pcall(info.getVertCount, info))
    end), nil)
    for i, c in ipairs({
        {function() getmetatable(cc.Node).__newindex(io.stdout, 'k', 1) end, "__newindex: expected an object or a class table, a key and a value"},
        {function() getmetatable(cc.Node).__newindex(cc.Node:create()) end, "__newindex: expected an object or a class table, a key and a value"},
        {function() assert(not pcall(getmetatable(cc.Node).__index) and not pcall(getmetatable(cc.Node).__index, 5, 'x')) end, ""},
        -- A class table as the receiver never makes progress up its chain:
        -- refused at a small depth, and refusing it leaves nothing behind, so
        -- ordinary assignments keep working however often it happens.
        {function() local f = rawget(cc.Sprite, '__newindex'); for i = 1, 300 do local ok, e = pcall(f, cc.Sprite, 'k' .. i, i); assert(ok or e:find('too deep'), e) end; local n = cc.Node:create(); n.score = 7; assert(n.score == 7); cc.Node.helper = function() return 3 end; assert(cc.Sprite:create().helper() == 3) end, ""},
    }) do
        expect_eq(error_of(c[1]) or "", c[2], "case " .. i)
    end
end)

case("CollectorsRunOnceAndOnlyOnWhatLuaOwns", function()
    info = cc.PolygonInfo:new()
    info.filename = 'a.png'
    node = cc.Node:create()
    gc = getmetatable(info).__gc
    collector = rawget(cc.PolygonInfo, '.collector')
    pool = cc.AsyncTaskPool:getInstance()
    for i, c in ipairs({
        {function() assert(info.filename == 'a.png') end, ""},
        -- Not a record, or not one Lua owns: nothing happens.
        {function() collector(node) gc(node) gc() gc(5) collector() assert(node:getTag() == -1) end, ""},
        {function() rawget(cc.AsyncTaskPool, '.collector')(pool) rawget(cc.AsyncTaskPool, '.collector')(node) end, ""},
        {function() assert(cc.AsyncTaskPool:getInstance() == pool) end, ""},
        {function() rawget(cc.PolygonInfo, '.set').filename(node, 'x') end, "invalid 'self' in function 'lua_cairn_PolygonInfo_filename_set': expected cc.PolygonInfo, got cc.Node"},
        {function() rawget(cc.PolygonInfo, '.get').rect(pool) end, "invalid 'self' in function 'lua_cairn_PolygonInfo_rect_get': expected cc.PolygonInfo, got cc.AsyncTaskPool"},
        {function() gc(info) gc(info) collector(info) end, ""},
        {function() info:getArea() end, "invalid 'cobj' in function 'lua_cairn_PolygonInfo_getArea'"},
        {function() info.filename = 'b' end, "invalid 'cobj' in function 'lua_cairn_PolygonInfo_filename_set'"},
        -- A record made after the first one was freed has its own userdata.
        {function() fresh = cc.PolygonInfo:new() assert(fresh ~= info and fresh:getVertCount() == 0) end, ""},
    }) do
        expect_eq(error_of(c[1]) or "", c[2], "case " .. i)
    end
    fresh, info = nil, nil
    collectgarbage()
    collectgarbage()
end)
