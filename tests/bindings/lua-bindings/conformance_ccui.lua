-- The widget modules' rules on "ccui" objects. `dir` holds img.png.

case("NilForAnObjectParameterPassesNull", function()
    local widget = ccui.Widget:create()
    expect_eq(widget:setLayoutParameter(nil), widget)
    expect_eq(widget:getLayoutParameter(), nil)
    local layout = ccui.Layout:create()
    expect_eq(layout:addChild(nil), layout)
    expect_eq(layout:getChildrenCount(), 0)
    expect_eq(ccui.Helper:seekWidgetByName(nil, "x"), nil)
end)

case("NewRunsNoInit", function()
    local anchor = ccui.Widget:new():getAnchorPoint()
    expect_eq(anchor.x .. "," .. anchor.y, "0,0")
    local button = ccui.Button:new()
    expect_eq(button:getVirtualRenderer(), nil)
    expect_true(button:init(dir .. "img.png"))
    expect_true(button:getVirtualRenderer() ~= nil)
end)

case("RenderFileResultsReturnTheReceiver", function()
    local button = ccui.Button:create(dir .. "img.png")
    expect_true(button:getNormalFile() == button)
    local image = ccui.ImageView:create(dir .. "img.png")
    expect_true(image:getRenderFile() == image)
end)

case("CountTexts", function()
    local widget = ccui.Widget:create()
    expect_eq(error_of(function() widget:setEnabled() end),
              "ccui.Widget:setEnabled has wrong number of arguments: 0, was expecting 1 \n")
    expect_eq(error_of(function() ccui.Widget:new(1) end),
              "ccui.Widget:Widget has wrong number of arguments: 1, was expecting 0 \n")
end)

case("TheFirstOfTwoMatchingTriesWins", function()
    -- A number converts both as a percentage and as a texture kind; the
    -- percentage comes first, so the bar is at 1 % from a local file.
    local bar = ccui.LoadingBar:create(dir .. "img.png", 1)
    expect_eq(bar:getPercent(), 1)
    expect_eq(bar:getRenderFile() == bar, true)
end)

case("EditBoxCreateForms", function()
    local size = {width = 60, height = 20}
    local function sprite() return ccui.Scale9Sprite:create(dir .. "img.png") end
    for _, c in ipairs({
        {"file", function() return ccui.EditBox:create(size, dir .. "img.png") end},
        {"file and kind", function() return ccui.EditBox:create(size, dir .. "img.png", 0) end},
        {"sprite", function() return ccui.EditBox:create(size, sprite()) end},
        {"normal and pressed sprites", function() return ccui.EditBox:create(size, sprite(), sprite()) end},
        {"three sprites", function() return ccui.EditBox:create(size, sprite(), sprite(), nil) end},
    }) do
        expect_eq(tolua.type(c[2]()), "ccui.EditBox", c[1])
    end
    -- A box needs its normal sprite whatever else it is given.
    expect_eq(ccui.EditBox:create(size, nil, sprite()), nil)
    expect_eq(error_of(function() ccui.EditBox:create(size, sprite(), {}) end),
              "ccui.EditBox:create has wrong number of arguments: 3, was expecting 2")
    expect_eq(error_of(function() ccui.EditBox:create(size, sprite(), sprite(), sprite(), sprite()) end),
              "ccui.EditBox:create has wrong number of arguments: 5, was expecting 2")
end)
