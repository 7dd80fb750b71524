-- The family's rules on studio ("ccs") objects.

case("ActionObjectBindsItsNodeFunctions", function()
    local action = ccs.ActionObject:new()
    -- No Lua object of the node type exists: only nil converts, as null.
    expect_eq(action:addActionNode(nil), action)
    expect_eq(action:removeActionNode(nil), action)
    expect_eq(error_of(function() action:addActionNode(cc.Node:create()) end),
              "invalid arguments in function 'lua_cairn_studio_ActionObject_addActionNode'")
    expect_eq(error_of(function() action:removeActionNode() end),
              "ccs.ActionObject:removeActionNode has wrong number of arguments: 0, was expecting 1 \n")
end)

case("NilForAnObjectParameterPassesNull", function()
    local action = ccs.ActionObject:new()
    expect_eq(action:play(nil), action)
    expect_eq(ccs.ActionFrame:new():getAction(1, nil) ~= false, true)
end)

case("TheFirstOfTwoMatchingTriesWins", function()
    -- nil converts both as a skin name and as a skin node; the name comes
    -- first, so the skins named "" show and the others hide.
    local bone = ccs.BoneNode:create()
    local plain, named = cc.Node:create(), cc.Node:create()
    named:setName("b")
    bone:addSkin(plain, false)
    bone:addSkin(named, true)
    expect_eq(bone:displaySkin(nil, true), bone)
    expect_eq(plain:isVisible(), true)
    expect_eq(named:isVisible(), false)
end)
