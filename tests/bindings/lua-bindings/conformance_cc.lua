-- The family's rules on core ("cc") objects. `dir` holds img.png (8 x 8).

case("NilForAnObjectParameterPassesNull", function()
    local node = cc.Node:create()
    expect_eq(node:runAction(nil), nil, "no action runs, none comes back")
    expect_eq(node:getNumberOfRunningActions(), 0)
    node:setUserObject(cc.Node:create())
    expect_true(node:getUserObject() ~= nil)
    expect_eq(node:setUserObject(nil), node)
    expect_eq(node:getUserObject(), nil, "nil clears the user object")
    expect_eq(cc.Sprite:createWithSpriteFrame(nil), nil)
    local sprite = cc.Sprite:create(dir .. "img.png")
    expect_eq(sprite:isFrameDisplayed(nil), false)
    expect_eq(cc.Sprite:new():initWithSpriteFrame(nil), false)
    expect_eq(node:addChild(nil), node)
    expect_eq(node:getChildrenCount(), 0)
    -- A destroyed object passes null as nil does.
    local gone = cc.Node:create()
    node:retain()
    drainPool()
    expect_eq(node:removeChild(gone), node)
    node:release()
end)

case("TheFirstOfTwoMatchingTriesWins", function()
    -- (child, z, tag) comes before (child, z, name): "7" reads as a tag.
    local node, child = cc.Node:create(), cc.Node:create()
    node:addChild(child, 1, "7")
    expect_eq(child:getTag(), 7)
    expect_eq(child:getName(), "")
    local other = cc.Node:create()
    node:addChild(other, 1, "seven")
    expect_eq(other:getName(), "seven")
end)

case("CountTexts", function()
    local node = cc.Node:create()
    expect_eq(error_of(function() node:addChild(cc.Node:create(), 1, {}) end), member("cc.Node:addChild", 3, 3))
    expect_eq(error_of(function() cc.Node.create() end),
              "cc.Node:create has wrong number of arguments: -1, was expecting 0\n ")
end)

case("AssetsListenerInitAnswersItsOwnResult", function()
    -- init's own answer, not whether the listener could fire yet.
    local listener = cc.EventListenerAssetsManagerEx:new()
    expect_eq(listener:init(nil, function() end), true)
end)

case("AValueWithNoLuaFormIsNil", function()
    -- An absent property is the empty value: nil, not the name passed in.
    local map = cc.TMXTiledMap:create(fixtures .. "tilemaps/objects.tmx")
    expect_eq(tolua.type(map), "cc.TMXTiledMap")
    expect_eq(map:getProperty("author"), "us")
    expect_eq(map:getProperty("absent"), nil)
    expect_eq(map:getObjectGroup("things"):getProperty("group"), "yes")
    expect_eq(map:getObjectGroup("things"):getProperty("absent"), nil)
    expect_eq(map:getLayer("ground"):getProperty("absent"), nil)
end)
