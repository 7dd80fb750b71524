-- The widget classes of "ccui" from Lua: the documented texts of their
-- wrong calls, the values they leave in the widgets, and the records their
-- file getters answer with. The fixture writes bg.png (32 x 16), cross.png
-- and bar.png (100 x 10) into the folder `dir`.

local function file(name) return dir .. "/" .. name end

case("WrongCallsRaiseTheirDocumentedTexts", function()
    local w = ccui.Widget:create()
    local layout = ccui.Layout:create()
    local box = ccui.CheckBox:create()
    local group = ccui.RadioButtonGroup:create()
    local field = ccui.TextField:create()
    local slider = ccui.Slider:create()
    local colour = {r = 1, g = 2, b = 3}
    local cases = {
        {member("ccui.Widget:setEnabled", 0, 1), function() w:setEnabled() end},
        -- Called with a dot, the class table is missing from slot 1.
        {static("ccui.Layout:create", -1, 0), function() ccui.Layout.create() end},
        {member("ccui.Widget:hitTest", 1, 3), function() w:hitTest("x") end},
        {member("ccui.Widget:hitTest", 2, 3), function() w:hitTest({x = 1, y = 1}, cc.Camera:getDefaultCamera()) end},
        {invalid("lua_cairn_ui_Layout_setBackGroundImage"), function() layout:setBackGroundImage(file("bg.png"), "x") end},
        {member("ccui.Layout:setBackGroundColor", 2, 1), function() layout:setBackGroundColor(colour, 5) end},
        {invalid("lua_cairn_ui_Layout_setBackGroundColorOpacity"), function() layout:setBackGroundColorOpacity({}) end},
        {wrong_count("ccui.CheckBox:create", 1, 2), function() ccui.CheckBox:create(file("bg.png")) end},
        {wrong_count("ccui.RadioButton:create", 4, 2), function() ccui.RadioButton:create("a", "b", "c", "d") end},
        {member("ccui.AbstractCheckButton:loadTextures", 4, 5), function() box:loadTextures("a", "b", "c", "d") end},
        {member("ccui.RadioButtonGroup:setSelectedButton", 1, 1), function() group:setSelectedButton("x") end},
        {wrong_count("ccui.Button:create", 5, 0), function() ccui.Button:create(1, 2, 3, 4, 5) end},
        {member("ccui.Button:loadTextures", 1, 2), function() ccui.Button:create():loadTextures("n") end},
        {member("ccui.Button:setTitleAlignment", 1, 1), function() ccui.Button:create():setTitleAlignment("x") end},
        {invalid("lua_cairn_ui_LayoutParameter_copyProperties"),
         function() ccui.LayoutParameter:create():copyProperties(w) end},
        {invalid("lua_cairn_ui_LinearLayoutParameter_setGravity"),
         function() ccui.LinearLayoutParameter:create():setGravity("x") end},
        {wrong_count("ccui.Slider:create", 1, 0), function() ccui.Slider:create(file("bar.png")) end},
        {member("ccui.Slider:loadSlidBallTextures", 5, 1), function() slider:loadSlidBallTextures("a", "b", "c", 0, 1) end},
        {member("ccui.TextField:setPlaceHolderColor", 1, 1), function() field:setPlaceHolderColor(5) end},
        {wrong_count("ccui.TextField:create", 2, 0), function() ccui.TextField:create("a", "b") end},
        {wrong_count("ccui.TextBMFont:create", 1, 0), function() ccui.TextBMFont:create("a") end},
        {wrong_count("ccui.LoadingBar:create", 4, 2), function() ccui.LoadingBar:create("a", 0, 1, 2) end},
        {member("ccui.Widget:Widget", 1, 0), function() ccui.Widget:new(1) end},
        -- A receiver of another class is refused before the engine is reached.
        {true, function() ccui.Button.getTitleText(layout) end},
    }
    for i, c in ipairs(cases) do expect_error(c[1], c[2], "case " .. i) end
end)

case("DeadWidgetsAreRefused", function()
    local w = ccui.Widget:create()
    local text = ccui.Text:create("a", "", 12)
    drainPool()
    expect_error("invalid 'cobj' in function 'lua_cairn_ui_Widget_isEnabled'", function() w:isEnabled() end)
    -- The text converts before the receiver is looked at.
    expect_error(invalid("lua_cairn_ui_Text_setString"), function() text:setString({}) end)
    expect_error("invalid 'cobj' in function 'lua_cairn_ui_Text_setString' - KwoCrash",
                 function() text:setString("b") end)
    expect_error("invalid 'cobj' in function 'lua_cairn_ui_Text_setString' - KwoCrash",
                 function() ccui.Text.setString(nil, "b") end)
end)

case("ValuesCrossAsTheEngineKeepsThem", function()
    local layout = ccui.Layout:create()
    expect_eq(layout:setBackGroundColorOpacity(300), layout, "void calls chain")
    expect_eq(layout:getBackGroundColorOpacity(), 44)
    layout:setBackGroundImageOpacity(-1)
    expect_eq(layout:getBackGroundImageOpacity(), 255)
    layout:setBackGroundColor({r = 1, g = 2, b = 3}, {r = 4, g = 5, b = 6})
    expect_eq(layout:getBackGroundStartColor().g .. " " .. layout:getBackGroundEndColor().b, "2 6")

    local field = ccui.TextField:create("hold", "", 20)
    expect_eq(field:getPlaceHolder() .. " " .. field:getFontSize(), "hold 20")
    field:setCursorChar(0x17C)
    expect_eq(cursorChar(field), 0x7C)
    field:setPlaceHolderColor({r = 10, g = 20, b = 30})
    local c = field:getPlaceHolderColor()
    expect_eq(c.r .. " " .. c.g .. " " .. c.b .. " " .. c.a, "10 20 30 255")

    local text = ccui.Text:create("some words", "", 12)
    text:enableShadow()
    local sc, so = text:getShadowColor(), text:getShadowOffset()
    expect_eq(("%d %d %d %d | %g %g | %g"):format(sc.r, sc.g, sc.b, sc.a, so.width, so.height,
                                                  text:getShadowBlurRadius()), "0 0 0 255 | 2 -2 | 0")
    text:enableShadow({r = 9, g = 8, b = 7, a = 6})
    expect_eq(text:getShadowColor().r .. " " .. text:getShadowOffset().width, "9 2")

    -- The new width keeps the height. (The line count it stores is laid
    -- out again by the label's next read, so it is not read here.)
    text:setTextAreaSize({width = 250, height = 40})
    local label = text:getVirtualRenderer()
    expect_eq(text:setWidth(100), text)
    expect_eq(label:getWidth() .. " " .. label:getHeight(), "100 40")
    expect_error(invalid("lua_cairn_ui_Text_setWidth"), function() text:setWidth("x") end)
end)

case("FactoriesAndClonesComeBackWithTheirOwnTypes", function()
    local button = ccui.Button:create(file("bg.png"))
    expect_eq(tolua.type(button:clone()), "ccui.Button")
    local made = {
        {ccui.Layout, "ccui.Layout"}, {ccui.Button, "ccui.Button"}, {ccui.CheckBox, "ccui.CheckBox"},
        {ccui.RadioButton, "ccui.RadioButton"}, {ccui.ImageView, "ccui.ImageView"}, {ccui.Text, "ccui.Text"},
        {ccui.TextAtlas, "ccui.TextAtlas"}, {ccui.LoadingBar, "ccui.LoadingBar"}, {ccui.Slider, "ccui.Slider"},
        {ccui.TextField, "ccui.TextField"}, {ccui.TextBMFont, "ccui.TextBMFont"},
    }
    for _, m in ipairs(made) do expect_eq(tolua.type(m[1]:createInstance()), m[2]) end
    expect_eq(tolua.type(ccui.LinearLayoutParameter:create():clone()), "ccui.LinearLayoutParameter")
    expect_eq(tolua.type(ccui.RelativeLayoutParameter:create():createCloneInstance()), "ccui.RelativeLayoutParameter")
    expect_eq(ccui.RelativeLayoutParameter:new():getLayoutType() .. ccui.LayoutParameter:new():getLayoutType(), "20")
    expect_eq(ccui.Widget:enableDpadNavigation(false), ccui.Widget)
    expect_eq(ccui.Widget:getCurrentFocusedWidget(), nil)

    -- nil copies nothing; a parameter copies its kind's properties.
    local p = ccui.RelativeLayoutParameter:create()
    p:setRelativeName("a\0b")
    expect_eq(p:copyProperties(nil), p)
    expect_eq(p:getRelativeName(), "a\0b")
    local q = ccui.RelativeLayoutParameter:create()
    q:copyProperties(p)
    expect_eq(q:getRelativeName(), "a\0b")

    local w = ccui.Widget:create()
    expect_eq(w:setLayoutParameter(nil), w)
    expect_eq(w:getLayoutParameter(), nil)
    w:setLayoutParameter(ccui.LinearLayoutParameter:create())
    expect_eq(tolua.type(w:getLayoutParameter()), "ccui.LinearLayoutParameter")
end)

case("NewWidgetsAreOnlyConstructed", function()
    -- "new" runs no init: the bare widget keeps its constructed state.
    local bare = ccui.Widget:new()
    local anchor = bare:getAnchorPoint()
    expect_eq(anchor.x .. "," .. anchor.y, "0,0")
    expect_eq(ccui.Widget:create():getAnchorPoint().x, 0.5)
    local made, created = ccui.Button:new(), ccui.Button:create(file("bg.png"))
    expect_eq(made:getVirtualRenderer(), nil, "no renderers before init")
    expect_eq(protectedCount(made), 0)
    -- Calls on the bare widget are answered without its renderers.
    expect_eq(made:setTitleText("t"), made)
    expect_eq(made:loadTextureNormal(file("bg.png")), made)
    local text = ccui.Text:new()
    expect_eq(text:setString("abc"), text)
    -- Its init makes them, as create would.
    made = ccui.Button:new()
    expect_true(made:init(file("bg.png")))
    expect_eq(protectedCount(made), protectedCount(created), "one set of renderers")
    local size, createdSize = made:getNormalTextureSize(), created:getNormalTextureSize()
    expect_eq(size.width .. "x" .. size.height, createdSize.width .. "x" .. createdSize.height)
    local box = ccui.CheckBox:new()
    expect_true(box:init("a.png", "b.png", "c.png", "d.png", "e.png"))
end)

case("FileGettersReturnTheirReceiver", function()
    -- The texture record has no Lua form: the getter runs, the widget comes back.
    local layout = ccui.Layout:create()
    layout:setBackGroundImage(file("bg.png"))
    expect_true(layout:getRenderFile() == layout)
    local button = ccui.Button:create(file("bg.png"), file("cross.png"))
    for _, name in ipairs({"getNormalFile", "getPressedFile", "getDisabledFile"}) do
        expect_true(button[name](button) == button, name)
    end
    local box = ccui.CheckBox:create(file("bg.png"), file("cross.png"))
    for _, name in ipairs({"getBackNormalFile", "getBackPressedFile", "getBackDisabledFile", "getCrossNormalFile",
                           "getCrossDisabledFile"}) do
        expect_true(box[name](box) == box, name)
    end
    local slider = ccui.Slider:create(file("bar.png"), file("cross.png"))
    for _, name in ipairs({"getBackFile", "getProgressBarFile", "getBallNormalFile", "getBallPressedFile",
                           "getBallDisabledFile"}) do
        expect_true(slider[name](slider) == slider, name)
    end
    local image = ccui.ImageView:create(file("cross.png"))
    expect_true(image:getRenderFile() == image)
    -- Two arguments are a percentage: a bar at 1 %.
    local bar = ccui.LoadingBar:create(file("bar.png"), 1)
    expect_eq(bar:getPercent(), 1)
    expect_true(bar:getRenderFile() == bar)
end)

case("RadioGroupsTakeButtonsOrIndexes", function()
    local group = ccui.RadioButtonGroup:create()
    local buttons = {}
    for i = 1, 3 do
        buttons[i] = ccui.RadioButton:create(file("bg.png"), file("cross.png"))
        group:addRadioButton(buttons[i])
    end
    expect_eq(group:setSelectedButton(2), group)
    expect_eq(group:getSelectedButtonIndex(), 2)
    group:setSelectedButton(buttons[1])
    expect_eq(group:getSelectedButtonIndex() .. tostring(buttons[1]:isSelected()), "0true")
    group:setSelectedButtonWithoutEvent(1)
    expect_eq(group:getSelectedButtonIndex(), 1)
    expect_eq(group:getRadioButtonByIndex(group:getNumberOfRadioButtons()), nil)
    expect_eq(group:getRadioButtonByIndex(0), buttons[1])
end)

case("ButtonsReachTheirBases", function()
    expect_true(type(ccui) == "table" and type(ccui.Button) == "table")
    local b = ccui.Button:create()
    expect_eq(rawget(ccui.Button, "isEnabled"), nil)
    expect_true(b:isEnabled(), "a Widget function")
    local child = cc.Node:create()
    b:addProtectedChild(child, 0, 77)
    expect_eq(b:getProtectedChildByTag(77), child, "cc.ProtectedNode functions")
end)

case("TouchesHighlightButtons", function()
    local scene = cc.Scene:create()
    local b = ccui.Button:create(file("bg.png"))
    b:setPosition(100, 100)
    scene:addChild(b)
    cc.Director:getInstance():runWithScene(scene)
    stepFrame()
    touch("began", 100, 100)
    expect_true(b:isHighlighted(), "pressed")
    touch("ended", 100, 100)
    expect_true(not b:isHighlighted(), "released")
    expect_eq(clickSounds(), 1, "a completed click sounds once")
end)

case("AListIsNotItsOwnItemModel", function()
    -- The model is retained: a list holding itself would never be freed
    -- (the leak check at exit sees it).
    local a, b = ccui.ListView:create(), ccui.ListView:create()
    expect_eq(a:setItemModel(a), a)
    b:setItemModel(a)
    a:setItemModel(b)
    a:pushBackDefaultItem()
    expect_eq(#a:getItems(), 0, "no model was taken")
end)
