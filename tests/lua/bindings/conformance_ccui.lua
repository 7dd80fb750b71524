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
