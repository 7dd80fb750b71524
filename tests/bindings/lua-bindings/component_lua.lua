-- Components whose behaviour is a Lua script, made from Lua. The test
-- writes the component scripts into the folder `dir`; a.lua answers
-- hello() with "a", b.luac (the bytecode of a like table) with "b"; their
-- update, onEnter and onExit add to `calls`, `entered` and `exited`.

case("LuaConstructorStoresItsTableToo", function()
    local c = cc.ComponentLua:new(dir .. "a.lua")
    expect_true(type(c:getScriptObject()) == "table" and c:getScriptObject().hello ~= nil, "the script's table")
    expect_eq(c:hello(), "a")
end)

case("EachComponentRunsItsOwnScript", function()
    local director = cc.Director:getInstance()
    local a = cc.ComponentLua:create(dir .. 'a.lua')
    local b = cc.ComponentLua:create(dir .. 'b.lua')
    a:setName('a') b:setName('b')
    local node = cc.Node:create() node:addComponent(a) node:addComponent(b)
    director:getRunningScene():addChild(node)
    expect_eq(table.concat(entered, ','), "cc.ComponentLua")
    director:mainLoop(0.25)
    director:mainLoop(0.5)
    expect_eq(table.concat(calls, ','), "a 0.25,b 0.25,a 0.5,b 0.5")

    -- Keys are running numbers in the order the scripts loaded (the count is
    -- the process's, so earlier tests may have used some); the tables are
    -- the scripts' own.
    local ka, kb
    for k, v in pairs(debug.getregistry().component) do
        if v == a:getScriptObject() then ka = k end
        if v == b:getScriptObject() then kb = k end
    end
    expect_true(type(ka) == 'string' and tonumber(kb) == tonumber(ka) + 1)
    -- Helpers are methods of their own component; bound names stay bound.
    expect_eq(a:hello() .. b:hello(), "ab")
    expect_true(a:getOwner() == node)
    expect_eq(rawget(cc.ComponentLua, 'hello'), nil)

    node:removeFromParent()
    expect_eq(exited, 1)
    -- A dead component's table leaves the registry.
    node, a, b = nil, nil, nil
    collectgarbage()
    drainPool()
    director:mainLoop(0.1)
    expect_eq(debug.getregistry().component[ka], nil)
end)
