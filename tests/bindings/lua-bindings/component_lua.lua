-- Components whose behaviour is a Lua script, made from Lua. The test
-- writes the component scripts into the folder `dir`; a.lua answers
-- hello() with "a".

case("LuaConstructorStoresItsTableToo", function()
    local c = cc.ComponentLua:new(dir .. "a.lua")
    expect_true(type(c:getScriptObject()) == "table" and c:getScriptObject().hello ~= nil, "the script's table")
    expect_eq(c:hello(), "a")
end)
