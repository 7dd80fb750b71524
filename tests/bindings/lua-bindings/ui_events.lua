-- Widget events reaching Lua handlers: touches injected through the GL
-- view, frames stepped by the Director. The fixture lends touch(phase, id,
-- x, y) in scene coordinates, stepFrame(), drainPool(), handlerCount() (the
-- Lua functions handler ids hold), imeType(text), typeInto(box, text),
-- pressReturn(box) and the folder `dir` with bg.png (32 x 16), ball.png and
-- bar.png.

local function file(name) return dir .. "/" .. name end

-- A running scene holding `widget` at (x, y), entered by one frame.
local function stage(widget, x, y)
    local scene = cc.Scene:create()
    widget:setPosition({x = x, y = y})
    scene:addChild(widget)
    cc.Director:getInstance():runWithScene(scene)
    stepFrame()
    return scene
end

local function tap(x, y, id)
    touch("began", id or 1, x, y)
    touch("ended", id or 1, x, y)
end

-- A drag in `steps` moves, a frame after each.
local function drag(id, x0, y0, x1, y1, steps)
    touch("began", id, x0, y0)
    for i = 1, steps do
        touch("moved", id, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps)
        stepFrame()
    end
    touch("ended", id, x1, y1)
end

case("ButtonTouchAndClickHandlers", function()
    local button = ccui.Button:create(file("bg.png"))
    stage(button, 100, 100)
    local got, clicks = {}, 0
    button:addTouchEventListener(function(sender, kind)
        got[#got + 1] = tolua.type(sender) .. ":" .. kind
        expect_true(sender == button, "the sender is the button itself")
    end)
    button:addClickEventListener(function(sender)
        clicks = clicks + 1
        expect_eq(tolua.type(sender), "ccui.Button")
    end)
    touch("began", 1, 100, 100)
    touch("moved", 1, 102, 101)
    touch("ended", 1, 102, 101)
    expect_eq(table.concat(got, " "), "ccui.Button:0 ccui.Button:1 ccui.Button:2")
    expect_eq(clicks, 1, "one click")
    -- A handler that is not a function is installed and does nothing.
    button:addTouchEventListener(42)
    tap(100, 100)
    expect_eq(#got, 3)
end)

case("CheckBoxRadioButtonAndGroup", function()
    local box = ccui.CheckBox:create(file("bg.png"), file("ball.png"))
    local scene = stage(box, 50, 50)
    local boxArgs
    box:addEventListener(function(...) boxArgs = {select("#", ...), ...} end)
    tap(50, 50)
    expect_eq(boxArgs[1], 2, "sender and kind")
    expect_eq(boxArgs[3], 0, "selected")
    tap(50, 50)
    expect_eq(boxArgs[3], 1, "unselected")

    local group = ccui.RadioButtonGroup:create()
    scene:addChild(group)
    local radios = {}
    for i = 1, 2 do
        radios[i] = ccui.RadioButton:create(file("bg.png"), file("ball.png"))
        radios[i]:setPosition({x = 200 + 50 * i, y = 200})
        scene:addChild(radios[i])
        group:addRadioButton(radios[i])
    end
    local groupArgs, radioArgs
    group:addEventListener(function(...) groupArgs = {select("#", ...), ...} end)
    radios[2]:addEventListener(function(...) radioArgs = {select("#", ...), ...} end)
    tap(300, 200)
    expect_eq(groupArgs[1], 3, "button, index and kind")
    expect_true(groupArgs[2] == radios[2], "the selected button")
    expect_eq(tolua.type(groupArgs[2]), "ccui.RadioButton")
    expect_eq(groupArgs[3], 1)
    expect_eq(groupArgs[4], 0)
    expect_eq(radioArgs[1], 2, "button and kind")
    expect_eq(tolua.type(radioArgs[2]), "ccui.RadioButton")
end)

case("SliderDownChangedUp", function()
    local slider = ccui.Slider:create()
    slider:loadBarTexture(file("bar.png"))
    slider:loadSlidBallTextures(file("ball.png"))
    slider:loadProgressBarTexture(file("bar.png"))
    stage(slider, 240, 160)
    local kinds = {}
    slider:addEventListener(function(sender, kind)
        expect_true(sender == slider)
        kinds[#kinds + 1] = kind
    end)
    touch("began", 1, 240, 160)
    touch("moved", 1, 260, 160)
    touch("ended", 1, 260, 160)
    expect_eq(table.concat(kinds, ","), "1,0,0,2")
    expect_true(slider:getPercent() > 50, "the ball followed: " .. slider:getPercent())
end)

-- A vertical list of `n` items 40 high in a 100 x 120 view at (100, 100).
local function list(n)
    local view = ccui.ListView:create()
    view:setDirection(1)
    view:setContentSize({width = 100, height = 120})
    view:setBounceEnabled(false)
    for i = 1, n do
        local item = ccui.Layout:create()
        item:setContentSize({width = 100, height = 40})
        item:setTouchEnabled(true)
        view:pushBackCustomItem(item)
    end
    return view
end

case("ListItemEventsApartFromScrollEvents", function()
    local view = list(10)
    stage(view, 100, 100)
    local items, scrolls = {}, {}
    view:addEventListener(function(sender, kind)
        expect_true(sender == view)
        items[#items + 1] = kind
    end)
    view:addScrollViewEventListener(function(sender, kind) scrolls[#scrolls + 1] = kind end)
    -- The top item of the view, at the top of its box.
    tap(150, 200)
    expect_eq(table.concat(items, ","), "0,1", "a tap selects: start, end")
    expect_eq(view:getCurSelectedIndex(), 0)
    expect_eq(#scrolls, 0, "a tap does not scroll")
    -- A handler run from inside a script's call leaves that call's own
    -- values in place: the setter still returns its receiver.
    expect_true(view:setCurSelectedIndex(2) == view, "the receiver comes back")
    expect_eq(table.concat(items, ","), "0,1,1")

    items, scrolls = {}, {}
    drag(2, 150, 120, 150, 200, 4)
    expect_eq(table.concat(items, ","), "0", "a drag ends no selection")
    local seen = {}
    for _, k in ipairs(scrolls) do seen[k] = true end
    expect_true(seen[9] and seen[4], "container moved and scrolling: " .. table.concat(scrolls, ","))
    expect_true(view:getInnerContainerPosition().y > -280, "the list moved")
end)

case("OnePageTurn", function()
    local pages = ccui.PageView:create()
    pages:setContentSize({width = 100, height = 100})
    for i = 1, 3 do
        local page = ccui.Layout:create()
        page:setContentSize({width = 100, height = 100})
        pages:addPage(page)
    end
    stage(pages, 100, 100)
    local turns = {}
    pages:addEventListener(function(sender, kind) turns[#turns + 1] = kind end)
    drag(1, 180, 150, 110, 150, 4)
    for _ = 1, 60 do stepFrame() end
    expect_eq(table.concat(turns, ","), "0", "one turn event")
    expect_eq(pages:getCurrentPageIndex(), 1)
end)

case("TextFieldAttachInsertDelete", function()
    local field = ccui.TextField:create("type here", "Arial", 20)
    stage(field, 240, 160)
    local kinds = {}
    field:addEventListener(function(sender, kind)
        expect_true(sender == field)
        kinds[#kinds + 1] = kind
    end)
    tap(240, 160)
    stepFrame()
    imeType("hi")
    stepFrame()
    expect_eq(table.concat(kinds, ","), "0,2", "attached, then inserted")
    expect_eq(field:getString(), "hi")
end)

case("EditBoxScriptHandler", function()
    local box = ccui.EditBox:create({width = 100, height = 30}, file("bg.png"))
    box:setInputMode(6)
    stage(box, 240, 160)
    local got = {}
    box:registerScriptEditBoxHandler(function(name, sender)
        expect_true(sender == box)
        got[#got + 1] = name
    end)
    tap(240, 160)
    typeInto(box, "a")
    pressReturn(box)
    expect_eq(table.concat(got, " "), "began changed ended return")
    expect_eq(box:getText(), "a")
    expect_true(box:getScriptEditBoxHandler() > 0)
    box:unregisterScriptEditBoxHandler()
    expect_eq(box:getScriptEditBoxHandler(), 0)
end)

case("MarginTable", function()
    local p = ccui.LinearLayoutParameter:create()
    local m = p:getMargin()
    expect_eq(m.left + m.top + m.right + m.bottom, 0, "a fresh parameter")
    p:setMargin({left = 5})
    m = p:getMargin()
    expect_eq(("%g %g %g %g"):format(m.left, m.top, m.right, m.bottom), "5 0 0 0")
    p:setMargin({left = 1, top = "x", right = 3, bottom = 4})
    m = p:getMargin()
    expect_eq(("%g %g %g %g"):format(m.left, m.top, m.right, m.bottom), "1 0 3 4", "a non-number reads as 0")
    local ok, err = pcall(p.setMargin, p)
    expect_eq(ok, false)
    expect_true(err:find("'setMargin' function of LayoutParameter has wrong number of arguments: 0, was expecting 1",
                         1, true), err)
end)

case("FocusHandlerGetsNilForNoWidget", function()
    local w = ccui.Widget:create()
    w:setFocusEnabled(true)
    stage(w, 10, 10)
    local listener = cc.EventListenerFocus:create()
    expect_eq(tolua.type(listener), "cc.EventListenerFocus")
    local got = {}
    listener:registerScriptHandler(function(lost, gained)
        got[#got + 1] = tostring(lost == nil) .. "," .. tostring(gained == w)
    end)
    local copy = listener:clone()
    local dispatcher = cc.Director:getInstance():getEventDispatcher()
    dispatcher:addEventListenerWithFixedPriority(listener, 1)
    dispatcher:addEventListenerWithFixedPriority(copy, 2)
    w:dispatchFocusEvent(nil, w)
    expect_eq(table.concat(got, " "), "true,true true,true", "the listener and its copy")
    dispatcher:removeEventListener(listener)
    dispatcher:removeEventListener(copy)
end)

case("HandlersGoWithTheirWidgets", function()
    drainPool()
    collectgarbage()
    local before = handlerCount()
    do
        local button = ccui.Button:create()
        local slider = ccui.Slider:create()
        local view = ccui.ListView:create()
        local element = ccui.RichElementText:create(1, {r = 0, g = 0, b = 0}, 255, "a", "Arial", 12)
        local player = ccexp.VideoPlayer:create()
        local web = ccexp.WebView:create()
        local tabs = ccui.TabControl:create()
        button:addTouchEventListener(function() end)
        button:addClickEventListener(function() end)
        slider:addEventListener(function() end)
        view:addEventListener(function() end)
        view:addScrollViewEventListener(function() end)
        element:setTouchCallBack(function() end, "p")
        player:addEventListener(function() end)
        web:setOnShouldStartLoading(function() end)
        web:setOnDidFinishLoading(function() end)
        tabs:setTabChangedEventListener(function() end)
        expect_eq(handlerCount(), before + 10)
    end
    drainPool()
    collectgarbage()
    expect_eq(handlerCount(), before, "every handler released with its widget")
end)

case("RichTextLinkCallsItsHandler", function()
    local rich = ccui.RichText:create()
    rich:setTouchEnabled(true)
    local link = ccui.RichElementText:create(1, {r = 255, g = 255, b = 255}, 255, "a link", "DejaVu Sans", 20)
    local got = {}
    link:setTouchCallBack(function(...) got = {select("#", ...), ...} end, "shop")
    rich:pushBackElement(link)
    stage(rich, 240, 160)
    stepFrame()
    local size = rich:xxgetRealSize()
    expect_true(size.width > 0, "formatted")
    tap(240, 160)
    expect_eq(got[1], 1, "one value")
    expect_eq(got[2], "shop", "the element's parameter")
end)
