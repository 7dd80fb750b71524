-- Widgets whose inner nodes a script takes away, and focus searches that
-- the containers would hand back and forth.

case("ScrollViewKeepsItsInnerContainer", function()
    local sv = ccui.ScrollView:create()
    sv:retain()
    sv:removeAllProtectedChildren()
    frames()
    sv:addChild(ccui.Widget:create())
    expect_eq(sv:getChildrenCount(), 1)
    expect_true(sv:getInnerContainer() ~= nil)
    sv:release()
end)

case("CheckBoxKeepsItsRenderers", function()
    local box = ccui.CheckBox:create()
    box:retain()
    box:removeAllProtectedChildren()
    frames()
    box:setSelected(true)
    box:setBright(false)
    box:setContentSize({width = 20, height = 20})
    expect_true(box:getRendererBackground() ~= nil and box:getRendererFrontCross() ~= nil)
    box:release()
end)

case("FocusSearchThroughAScrollViewEnds", function()
    local absolute, vertical, horizontal, down = 0, 1, 2, 3
    -- An absolute scroll view asked from itself answers itself.
    for direction = 0, 3 do
        local sv = ccui.ScrollView:create()
        sv:setLayoutType(absolute)
        expect_true(sv:findNextFocusedWidget(direction, sv) == sv, "direction " .. direction)
        expect_true(sv:findNextFocusedWidget(direction, sv:getInnerContainer()) == sv:getInnerContainer())
    end
    for _, kind in ipairs({vertical, horizontal}) do
        local sv = ccui.ScrollView:create()
        sv:setLayoutType(kind)
        sv:findNextFocusedWidget(down, sv)
        sv:findNextFocusedWidget(down, sv:getInnerContainer())
        local lone = ccui.Layout:create()
        lone:setLayoutType(kind)
        lone:findNextFocusedWidget(down, lone)
    end
end)

case("ButtonFontSizeBeyondAnIntIsHeldInRange", function()
    for _, kind in ipairs({"system", "ttf"}) do
        local b = ccui.Button:create()
        if kind == "ttf" then b:setTitleFontName("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf") end
        b:setTitleText("go")
        for _, size in ipairs({2 ^ 31, 2 ^ 53, -2 ^ 32, math.huge, -math.huge, 0 / 0}) do b:setTitleFontSize(size) end
        b:setTitleFontSize(12)
        expect_eq(b:getTitleFontSize(), 12, kind)
    end
end)
