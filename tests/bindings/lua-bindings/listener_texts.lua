-- The handler-taking functions of the widgets, the edit box and the menu
-- item: the texts of wrong calls, a receiver that is gone, a handler that
-- is no function, and a handler that stays with its widget and goes with
-- it. The fixture is the one of ui_events.lua.

local function file(name) return dir .. "/" .. name end

local function listenerCount(fn, cls, argc)
    return "'" .. fn .. "' function of " .. cls .. " has wrong number of arguments: " .. argc ..
               ", was expecting 1\n"
end

-- Each listener with a widget that has it.
local listeners = {
    {"ccui.Widget", "addTouchEventListener", function() return ccui.Button:create(file("bg.png")) end},
    {"ccui.Widget", "addClickEventListener", function() return ccui.Button:create(file("bg.png")) end},
    {"ccui.CheckBox", "addEventListener", function() return ccui.CheckBox:create(file("bg.png"), file("ball.png")) end},
    {"ccui.RadioButton", "addEventListener",
     function() return ccui.RadioButton:create(file("bg.png"), file("ball.png")) end},
    {"ccui.RadioButtonGroup", "addEventListener", function() return ccui.RadioButtonGroup:create() end},
    {"ccui.Slider", "addEventListener", function() return ccui.Slider:create() end},
    {"ccui.TextField", "addEventListener", function() return ccui.TextField:create() end},
    {"ccui.ScrollView", "addEventListener", function() return ccui.ScrollView:create() end},
    {"ccui.ListView", "addEventListener", function() return ccui.ListView:create() end},
    {"ccui.ListView", "addScrollViewEventListener", function() return ccui.ListView:create() end},
    {"ccui.PageView", "addEventListener", function() return ccui.PageView:create() end},
}

case("ListenerTexts", function()
    for _, l in ipairs(listeners) do
        local cls, fn, make = l[1], l[2], l[3]
        local short = cls:match("%.(%w+)$")
        local widget = make()
        local f = widget[fn]
        local name = cls .. ":" .. fn
        -- The count is tested before the receiver.
        expect_error(listenerCount(fn, short, 0), function() f(widget) end, name)
        expect_error(listenerCount(fn, short, 2), function() f(widget, print, print) end, name)
        expect_error(listenerCount(fn, short, 0), function() f(nil) end, name)
        expect_error("invalid 'cobj' in function 'lua_cairn_" .. short .. "_" .. fn .. "'",
                     function() f(nil, print) end, name)
        -- No results; a value that is no function installs nothing that runs.
        expect_eq(select("#", f(widget, 7)), 0, name)
        expect_eq(select("#", f(widget, function() end)), 0, name)
    end
end)

case("EditBoxHandlerTexts", function()
    local box = ccui.EditBox:create({width = 100, height = 20}, file("bg.png"))
    local function count(fn, argc, expected)
        return "ccui.EditBox:" .. fn .. " function of EditBox  has wrong number of arguments: " .. argc ..
                   ", was expecting " .. expected .. "\n"
    end
    expect_error(count("registerScriptEditBoxHandler", 2, 1),
                 function() box:registerScriptEditBoxHandler(print, print) end)
    expect_error(count("unregisterScriptEditBoxHandler", 1, 0), function() box:unregisterScriptEditBoxHandler(1) end)
    expect_error("invalid 'cobj' in function 'lua_cairn_EditBox_registerScriptEditBoxHandler'",
                 function() ccui.EditBox.registerScriptEditBoxHandler(nil, print) end)
    expect_error("invalid 'cobj' in function 'lua_cairn_EditBox_unregisterScriptEditBoxHandler'",
                 function() ccui.EditBox.unregisterScriptEditBoxHandler(nil) end)
    -- The box keeps the id it was given; anything but a function is none.
    expect_eq(select("#", box:registerScriptEditBoxHandler(function() end)), 0)
    expect_true(box:getScriptEditBoxHandler() ~= 0, "a function gets an id")
    expect_eq(select("#", box:unregisterScriptEditBoxHandler()), 0)
    expect_eq(box:getScriptEditBoxHandler(), 0)
    box:registerScriptEditBoxHandler("not a function")
    expect_eq(box:getScriptEditBoxHandler(), 0)
end)

case("TapHandlerTexts", function()
    local item = cc.MenuItemFont:create("Go")
    expect_error("cc.MenuItem:registerScriptTapHandler: argument #1 is not a function",
                 function() item:registerScriptTapHandler(42) end)
    expect_error("cc.MenuItem:registerScriptTapHandler: argument #1 is not a function",
                 function() item:registerScriptTapHandler(nil) end)
    expect_error(wrong_count("cc.MenuItem:registerScriptTapHandler", 2, 1) .. "\n",
                 function() item:registerScriptTapHandler(print, print) end)
    expect_error("invalid 'cobj' in function 'lua_cairn_MenuItem_registerScriptTapHandler'",
                 function() cc.MenuItem.registerScriptTapHandler(nil, print) end)
    expect_error("invalid 'cobj' in function 'lua_cairn_MenuItem_unregisterScriptTapHandler'",
                 function() cc.MenuItem.unregisterScriptTapHandler(nil) end)
    expect_eq(select("#", item:registerScriptTapHandler(function() end)), 0)
    expect_eq(select("#", item:unregisterScriptTapHandler()), 0)
end)

-- The widget holds the handler: the function lives as long as the widget,
-- whatever the script drops, and is let go with it.
case("AListenerGoesWithItsWidget", function()
    local gone = setmetatable({}, {__mode = "k"})
    local button = ccui.Button:create(file("bg.png"))
    button:retain()
    do
        local handler = function() end
        gone[handler] = true
        button:addClickEventListener(handler)
    end
    frames()
    expect_eq(next(gone) ~= nil, true, "kept while the widget lives")
    button:release()
    button = nil
    frames()
    expect_eq(next(gone), nil, "released with the widget")
end)

case("VideoAndWebViewHandlerTexts", function()
    local player, web = ccexp.VideoPlayer:create(), ccexp.WebView:create()
    expect_error(static("ccexp.VideoPlayer:addEventListener", 0, 1), function() player:addEventListener() end)
    expect_error("invalid 'cobj' in function 'lua_cairn_experimental_video_VideoPlayer_addEventListener'",
                 function() ccexp.VideoPlayer.addEventListener(nil, print) end)
    expect_eq(select("#", player:addEventListener(function() end)), 0)
    for _, fn in ipairs({"setOnShouldStartLoading", "setOnDidFinishLoading", "setOnDidFailLoading"}) do
        expect_error(static("ccexp.WebView:" .. fn, 2, 1), function() web[fn](web, print, print) end, fn)
        expect_error("invalid 'cobj' in function 'lua_cairn_experimental_webview_WebView_" .. fn .. "'",
                     function() web[fn](nil, print) end, fn)
        expect_eq(select("#", web[fn](web, function() end)), 0, fn)
    end
    -- A value that is no function replaces the handler with one that
    -- answers nothing, which cancels.
    web:setOnShouldStartLoading(function() return true end)
    expect_eq(askToLoad(web, "https://example.org/"), true)
    web:setOnShouldStartLoading(42)
    expect_eq(askToLoad(web, "https://example.org/"), false)
end)
