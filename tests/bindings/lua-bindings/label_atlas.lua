-- cc.LabelAtlas from Lua: its creator is _create (there is no create; the
-- errors name the engine's create), the forms tried by argument count, and
-- hostile arguments. The test lends `fixtures`, the fixture folder.

local function font(name) return fixtures .. "fonts/" .. name end

case("CreatorsAndText", function()
    -- Its own table has no create; the atlas node's is inherited.
    expect_eq(rawget(cc.LabelAtlas, "create"), nil)
    expect_eq(tolua.type(cc.LabelAtlas:_create()), "cc.LabelAtlas")
    expect_eq(cc.LabelAtlas:_create():getString(), "")
    local a = cc.LabelAtlas:_create("0123", font("charmap.png"), 16, 16, 48)
    expect_eq(tolua.type(a) .. " " .. a:getString() .. " " .. a:getQuadsToDraw(), "cc.LabelAtlas 0123 4")
    expect_eq(a:setString("01\0" .. "2"), a)
    expect_eq(#a:getString(), 4, "pushed with its length")
    expect_eq(a:getContentSize().width, 64)
    expect_eq(tolua.type(cc.LabelAtlas:_create("01", font("charmap.plist"))), "cc.LabelAtlas")
    expect_eq(cc.LabelAtlas:_create("01", font("charmap_missing.plist")), nil)
    expect_eq(cc.LabelAtlas:_create("01", font("missing.png"), 16, 16, 48), nil)
    expect_eq(tolua.type(cc.LabelAtlas:new()), "cc.LabelAtlas")

    -- Five arguments: the file form first, then the texture form.
    local b, t = cc.LabelAtlas:_create(), a:getTexture()
    expect_eq(b:initWithString("9", font("charmap.png"), 16, 16, 48), true)
    expect_eq(b:initWithString("9", t, 8, 8, 48), true)
    expect_eq(b:initWithString("9", nil, 8, 8, 48), false, "nil is an empty file name")
    expect_eq(b:initWithString("9", font("charmap.plist")), true)
end)

case("WrongForms", function()
    for _, c in ipairs({
        {function() cc.LabelAtlas:_create(1) end,
         "cc.LabelAtlas:create has wrong number of arguments: 1, was expecting 2"},
        {function() cc.LabelAtlas:_create({}, {}) end,
         "cc.LabelAtlas:create has wrong number of arguments: 2, was expecting 2"},
        {function() cc.LabelAtlas:_create():initWithString("x") end,
         "cc.LabelAtlas:initWithString has wrong number of arguments: 1, was expecting 5 \n"},
        {function() cc.LabelAtlas:_create():initWithString("x", {}, 1, 2, 3) end,
         "cc.LabelAtlas:initWithString has wrong number of arguments: 5, was expecting 5 \n"},
        {function() cc.LabelAtlas:_create():setString({}) end,
         "invalid arguments in function 'lua_cairn_LabelAtlas_setString'"},
        {function() cc.LabelAtlas.getString(cc.Node:create()) end,
         "invalid 'self' in function 'lua_cairn_LabelAtlas_getString': expected cc.LabelAtlas, got cc.Node"},
    }) do
        expect_error(c[2], c[1])
    end
    -- Hostile values reach the engine as numbers it can survive.
    expect_eq(error_of(function()
        local a = cc.LabelAtlas:_create("12", font("charmap.png"), 16, 16, 0 / 0)
        a:setString(string.rep("7", 3000))
        cc.LabelAtlas:_create("12", font("charmap.png"), -1, 2 ^ 40, 2 ^ 53)
        cc.LabelAtlas:_create():setString(nil)
    end), nil)
end)
