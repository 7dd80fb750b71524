-- Enumeration arguments: any number an int holds reaches the engine, which
-- handles values that name no enumerator by its own rule; NaN, the
-- infinities and numbers beyond an int are refused with the invalid-arguments
-- text. One rule per module table.

local not_ints = {0 / 0, math.huge, -math.huge, 2 ^ 31, -2 ^ 31 - 1, 2 ^ 53}

-- cc: a progress timer keeps a type no enumerator names, and draws nothing
-- for it.
case("CoreKeepsAnUnnamedProgressType", function()
    local timer = cc.ProgressTimer:create(cc.Sprite:create())
    expect_eq(timer:setType(5), timer)
    expect_eq(timer:getType(), 5)
    expect_eq(timer:setPercentage(50), timer, "no vertices are made for it")
    timer:setType(-2 ^ 31)
    expect_eq(timer:getType(), -2 ^ 31)
    for _, bad in ipairs(not_ints) do
        expect_error("invalid arguments in function 'lua_cairn_ProgressTimer_setType'",
                     function() timer:setType(bad) end, tostring(bad))
    end
    expect_eq(timer:getType(), -2 ^ 31, "a refused number changes nothing")
end)

-- ccui: a list view ignores a direction no enumerator names completely; the
-- scroll view below it stores any; an image kind that names no kind loads
-- nothing.
case("UiIgnoresOrStoresDirectionsAsTheClassSays", function()
    local list = ccui.ListView:create()
    list:setDirection(2)
    expect_eq(list:setDirection(7), list)
    expect_eq(list:getDirection() .. " " .. list:getLayoutType(), "2 2", "the list view ignores 7")
    list:setDirection(3)
    expect_eq(list:getDirection() .. " " .. list:getLayoutType(), "3 2", "3 changes only the direction")
    local scroll = ccui.ScrollView:create()
    scroll:setDirection(7)
    expect_eq(scroll:getDirection(), 7, "the scroll view stores it")
    local image = ccui.ImageView:create()
    image:loadTexture(fixtures .. "textures/rgb.png", 5)
    local size = image:getVirtualRendererSize()
    expect_eq(size.width .. "x" .. size.height, "0x0", "kind 5 loads nothing")
    image:loadTexture(fixtures .. "textures/rgb.png", 0)
    size = image:getVirtualRendererSize()
    expect_eq(size.width .. "x" .. size.height, "2x2", "kind 0 loads the file")
    for _, bad in ipairs(not_ints) do
        expect_error("invalid arguments in function 'lua_cairn_ui_ScrollView_setDirection'",
                     function() list:setDirection(bad) end, tostring(bad))
    end
end)

-- cc.extension: a state no enumerator names has no title of its own, so it
-- answers the normal one.
case("ExtensionStatesWithoutANameFallBackToNormal", function()
    local button = cc.ControlButton:create("normal", "DejaVu Sans", 12)
    button:setTitleForState("three", 3)
    expect_eq(button:getTitleForState(3), "three")
    expect_eq(button:getTitleForState(8), "normal")
    for _, bad in ipairs(not_ints) do
        expect_true(error_of(function() button:getTitleForState(bad) end) ~= nil, tostring(bad))
    end
end)
