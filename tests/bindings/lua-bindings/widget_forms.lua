-- The calling forms of the scroll, list, page, rich text, nine-slice, edit
-- box, layout component, tab and "ccexp" classes: which form a call
-- reaches, the documented texts of wrong calls, and the script handlers of
-- the rich text, the tab control, the video player and the web view. The
-- fixture is the one of ui_events.lua (also textElement(element), the text
-- element's fields as one string, and askToLoad(web, url)).

local function file(name) return dir .. "/" .. name end

-- The message of a failing call, without the position in front.
local function failure(f)
    local ok, err = pcall(f)
    if ok then return "no error" end
    return (tostring(err):gsub("^[^:]*:%d+: ", ""))
end

case("EveryClassIsRegistered", function()
    local names = {"Widget", "Layout", "RelativeBox", "AbstractCheckButton", "CheckBox", "TextAtlas", "TextBMFont",
                   "LoadingBar", "TextField", "Scale9Sprite", "Slider", "RichElement", "RichElementCustomNode", "VBox",
                   "RadioButtonGroup", "TabControl", "ScrollView", "ListView", "TabHeader", "RichElementNewLine",
                   "LayoutComponent", "Button", "LayoutParameter", "LinearLayoutParameter", "RadioButton",
                   "ImageView", "HBox", "RichElementText", "PageView", "Helper", "EditBox", "Text", "RichText",
                   "RichElementImage", "RelativeLayoutParameter"}
    local missing = {}
    for _, n in ipairs(names) do
        if type(ccui[n]) ~= "table" then missing[#missing + 1] = n end
    end
    for _, n in ipairs({"VideoPlayer", "WebView", "TMXTiledMap"}) do
        if type(ccexp[n]) ~= "table" then missing[#missing + 1] = "ccexp." .. n end
    end
    expect_eq(table.concat(missing, " "), "", "classes missing")
    -- Their own tables: a base's "new" stays reachable through the base.
    expect_eq(rawget(ccui.Helper, "new"), nil, "the helper has no new")
    expect_eq(rawget(ccui.TabHeader, "new"), nil)
    expect_eq(rawget(ccui.TabControl, "new"), nil)
    expect_eq(type(rawget(ccui.PageView, "new")), "function")
    expect_eq(tolua.type(ccui.PageView:create():clone()), "ccui.PageView")
end)

case("WrongCallsRaiseTheirDocumentedTexts", function()
    local scroll = ccui.ScrollView:create()
    local view = ccui.ListView:create()
    local pages = ccui.PageView:create()
    local edit = ccui.EditBox:create({width = 50, height = 20}, file("bg.png"))
    local rich = ccui.RichText:create()
    local web = ccexp.WebView:create()
    local cases = {
        {member("ccui.ScrollView:scrollToTop", 1, 2), function() scroll:scrollToTop(0.5) end},
        {static("ccui.ScrollView:create", 1, 0), function() ccui.ScrollView:create(1) end},
        {member("ccui.ListView:scrollToItem", 1, 3), function() view:scrollToItem(2) end},
        {member("ccui.ListView:scrollToItem", 3, 3), function() view:scrollToItem(2, true, {x = 0, y = 0}) end},
        {member("ccui.ListView:setPadding", 3, 4), function() view:setPadding(1, 2, 3) end},
        {invalid("lua_cairn_ui_ListView_changeItemLast"), function() view:changeItemLast("x") end},
        {member("ccui.PageView:scrollToItem", 3, 1), function() pages:scrollToItem(2, {x = 0, y = 0}, {x = 0, y = 0}) end},
        {static("ccui.Helper:seekWidgetByTag", 1, 2), function() ccui.Helper:seekWidgetByTag(pages) end},
        {member("ccui.RichElementText:init", 7, 8),
         function() ccui.RichElementText:new():init(1, {r = 0, g = 0, b = 0}, 255, "a", "f", 12, 0) end},
        {static("ccui.RichElementText:create", 15, 6),
         function() ccui.RichElementText:create(1, {}, 1, "a", "f", 1, 0, "", {}, 1, {}, {}, 1, {}, 9) end},
        {invalid("lua_cairn_ui_RichElementCustomNode_create"),
         function() ccui.RichElementCustomNode:create(1, {r = 0, g = 0, b = 0}, 255, 5) end},
        {member("ccui.RichText:removeElement", 1, 1), function() rich:removeElement("x") end},
        {wrong_count("ccui.HBox:create", 1, 0), function() ccui.HBox:create("x") end},
        {wrong_count("ccui.Scale9Sprite:create", 4, 1), function() ccui.Scale9Sprite:create("a", {}, {}, 1) end},
        {invalid("lua_cairn_ui_EditBox_keyboardWillShow"), function() edit:keyboardWillShow({}) end},
        {member("ccui.EditBox:keyboardDidHide", 0, 1), function() edit:keyboardDidHide() end},
        {"ccui.EditBox:registerScriptEditBoxHandler function of EditBox  has wrong number of arguments: 0, was expecting 1\n",
         function() edit:registerScriptEditBoxHandler() end},
        {member("ccui.RichElementText:setLinkCallBack", 1, 2),
         function() ccui.RichElementText:new():setTouchCallBack(function() end) end},
        {static("ccui.LayoutComponent:bindLayoutComponent", 0, 1), function() ccui.LayoutComponent:bindLayoutComponent() end},
        {invalid("lua_cairn_ui_LayoutComponent_bindLayoutComponent"),
         function() ccui.LayoutComponent:bindLayoutComponent(3) end},
        {wrong_count("ccui.TabHeader:create", 5, 6), function() ccui.TabHeader:create("a", "b", "c", "d", "e") end},
        {member("ccui.TabControl:setSelectTab", 1, 1), function() ccui.TabControl:create():setSelectTab("x") end},
        {member("ccexp.WebView:loadURL", 2, 1), function() web:loadURL("http://a", "x") end},
        {invalid("lua_cairn_experimental_video_VideoPlayer_seekTo"), function() ccexp.VideoPlayer:create():seekTo("x") end},
        {static("ccexp.VideoPlayer:addEventListener", 0, 1), function() ccexp.VideoPlayer:create():addEventListener() end},
        {"'addEventListener' function of ListView has wrong number of arguments: 2, was expecting 1\n",
         function() view:addEventListener(1, 2) end},
    }
    for i, c in ipairs(cases) do expect_eq(failure(c[2]), c[1], "case " .. i) end
    -- The hand-written functions test their receiver like the generated ones.
    expect_true(failure(function() ccui.Widget.addTouchEventListener(nil, function() end) end):find("invalid 'cobj'", 1,
                                                                                                     true))
    expect_true(failure(function() ccui.LayoutParameter.setMargin({}, {left = 1}) end):find("invalid 'cobj'", 1, true))
    expect_true(failure(function() ccui.Slider.addEventListener(ccui.Button:create(), function() end) end) ~= "no error",
                "a button is no slider")
end)

case("ListItemsAndScrollForms", function()
    local view = ccui.ListView:create()
    view:setContentSize({width = 100, height = 100})
    local a, b = ccui.Button:create(), ccui.Text:create()
    view:pushBackCustomItem(a)
    view:pushBackCustomItem(unregisteredWidget())
    view:pushBackCustomItem(b)
    local items = view:getItems()
    expect_eq(#items, 2, "the unregistered item is skipped")
    expect_true(items[1] == a and items[2] == b, "without a gap")
    expect_eq(view:getItem(99), nil)
    view:changeItemLast(0)
    expect_true(view:getItem(2) == a, "the first item went last")
    view:changeItemLast(7)
    expect_true(view:getItem(2) == a, "an index outside changes nothing")
    -- Both forms reach the list; no error is all a script can see.
    expect_true(view:scrollToItem(2, {x = 0.5, y = 0.5}, {x = 0.5, y = 0.5}) == view)
    expect_true(view:scrollToItem(2, {x = 0.5, y = 0.5}, {x = 0.5, y = 0.5}, 0.3) == view)
    view:pushBackCustomItem(nil)
    expect_eq(#view:getItems(), 2, "nil adds nothing")

    local pages = ccui.PageView:create()
    expect_true(pages:scrollToItem(2) == pages and pages:scrollToItem(2, 0.3) == pages)
    pages:setIndicatorEnabled(true)
    expect_eq(pages:getIndicatorEnabled(), true)
    pages:setIndicatorSelectedIndexOpacity(511)
    expect_eq(pages:getIndicatorSelectedIndexOpacity(), 255)
    pages:setIndicatorSelectedIndexOpacity(256)
    expect_eq(pages:getIndicatorSelectedIndexOpacity(), 0)
    local scroll = ccui.ScrollView:create()
    scroll:setScrollBarEnabled(true)
    scroll:setScrollBarOpacity(300)
    expect_eq(scroll:getScrollBarOpacity(), 44)
    expect_true(scroll:getInnerContainer() == scroll:getInnerContainer())
    expect_eq(tolua.type(ccui.ScrollView:createInstance()), "ccui.ScrollView")
end)

case("HelperFunctions", function()
    local r = ccui.Helper:restrictCapInsetRect({x = 3, y = 4, width = 50, height = 5}, {width = 20, height = 40})
    expect_eq(("%g %g %g %g"):format(r.x, r.y, r.width, r.height), "10 4 1 5")
    r = ccui.Helper:restrictCapInsetRect({x = 3, y = 4, width = 50, height = 5}, {width = 0, height = 40})
    expect_eq(("%g %g %g %g"):format(r.x, r.y, r.width, r.height), "0 4 0 5")
    local scene = cc.Scene:create()
    local node = cc.Node:create()
    node:setName("plain")
    local holder = cc.Node:create()
    holder:addChild(node)
    scene:addChild(holder)
    expect_true(ccui.Helper:seekWidgetByName(scene, "plain") == node, "a plain node anywhere below")
    expect_eq(ccui.Helper:seekWidgetByTag(nil, 3), nil)
    expect_eq(ccui.Helper:getSubStringOfUTF8String("h\195\169llo", 1, 2), "\195\169l")
end)

case("RichElementsAndTheirDefaults", function()
    local black = {r = 0, g = 0, b = 0}
    local t = ccui.RichElementText:create(7, {r = 1, g = 2, b = 3}, 300, "text", "Arial", 12)
    expect_eq(tolua.type(t), "ccui.RichElementText")
    expect_eq(textElement(t), "opacity 44 flags 0 url '' outline 255,255,255 -1 shadow 0,0,0 2,-2 0 glow 255,255,255")
    expect_eq(t:equalType(0), true)
    local img = ccui.RichElementImage:create(1, black, 255, "a.png")
    expect_eq(img:equalType(1), true)
    expect_eq(img:equalType(0), false)
    local bare = ccui.RichElement:new()
    expect_eq(bare:equalType(3), true, "a bare element is a new line")
    local rich = ccui.RichText:create()
    rich:pushBackElement(nil)
    rich:insertElement(nil, 0)
    rich:pushBackElement(bare)
    rich:pushBackElement(t)
    rich:formatText()
    rich:removeElement(t)
    rich:removeElement(0)
    rich:removeElement(nil)
    expect_eq(rich:stringWithColor4B({r = 1, g = 2, b = 3}):lower(), "#010203ff")
    expect_eq(tolua.type(ccui.HBox:create()), "ccui.HBox")
    expect_eq(tolua.type(ccui.VBox:create({width = 100, height = 50})), "ccui.VBox")
end)

case("RichTextUrlHandlers", function()
    local opened = {}
    local rich = ccui.RichText:createWithXML("<font>x</font>", {}, function(url) opened[#opened + 1] = url end)
    expect_eq(tolua.type(rich), "ccui.RichText")
    rich:openUrl("myapp://shop")
    expect_eq(table.concat(opened, " "), "myapp://shop", "the script's handler decides")
    local plain = ccui.RichText:createWithXML("<font>x</font>", {})
    plain:openUrl("myapp://shop")
    expect_eq(#opened, 1, "without one the web-only default")
    expect_eq(ccui.RichText:createWithXML("<font", {}, function() end), nil, "markup that does not parse")
    local other = ccui.RichText:create()
    expect_eq(other:initWithXML("<font>y</font>", {}, function(url) opened[#opened + 1] = "init " .. url end), true)
    other:openUrl("a://b")
    expect_eq(opened[2], "init a://b")

    -- Link callbacks of text elements get their parameter.
    drainPool()
    collectgarbage()
    local before = handlerCount()
    do
        local r = ccui.RichText:createWithXML("<font>x</font>", {}, function() end)
        expect_eq(handlerCount(), before + 1)
        r = nil
    end
    drainPool()
    collectgarbage()
    expect_eq(handlerCount(), before, "the open-url handler goes with its rich text")
end)

case("NineSliceAndEditBoxForms", function()
    local s = ccui.Scale9Sprite:create({x = 2, y = 2, width = 10, height = 4}, file("bg.png"))
    expect_eq(tolua.type(s), "ccui.Scale9Sprite")
    local c = s:getCapInsets()
    expect_eq(("%g %g"):format(c.x, c.width), "2 10", "cap insets, then file")
    local f = ccui.Scale9Sprite:create(file("bg.png"), {x = 0, y = 0, width = 16, height = 8})
    expect_eq(f:getOriginalSize().width, 16, "file, then rect")
    s:setInsetLeft(3)
    s:setInsetRight(4)
    c = s:getCapInsets()
    expect_eq(("%g %g"):format(c.x, c.width), "3 25", "32 wide, less 3 and 4")
    expect_true(s:getSprite() == s)

    local size = {width = 60, height = 20}
    local fromFile = ccui.EditBox:create(size, file("bg.png"))
    expect_eq(tolua.type(fromFile), "ccui.EditBox")
    expect_eq(tolua.type(ccui.EditBox:create(size, ccui.Scale9Sprite:create(file("bg.png")))), "ccui.EditBox")
    expect_eq(ccui.EditBox:create(size, nil), nil, "no sprite, no box")
    local made = ccui.EditBox:new()
    expect_eq(made:initWithSizeAndBackgroundSprite(size, nil), false)
    expect_eq(made:initWithSizeAndBackgroundSprite(size, ccui.Scale9Sprite:create(file("bg.png"))), true)
    fromFile:setFontColor({r = 255, g = 0, b = 0})
    local col = fromFile:getFontColor()
    expect_eq(("%d %d %d %d"):format(col.r, col.g, col.b, col.a), "255 0 0 255")
end)

case("LayoutComponentBinding", function()
    local node = cc.Node:create()
    local first = ccui.LayoutComponent:bindLayoutComponent(node)
    expect_eq(tolua.type(first), "ccui.LayoutComponent")
    expect_true(ccui.LayoutComponent:bindLayoutComponent(node) == first, "one component per node")
    expect_eq(ccui.LayoutComponent:bindLayoutComponent(nil), nil)
    first:setPosition({x = 10})
    expect_eq(first:getPosition().y, 0)
end)

case("TabChangedListener", function()
    local control = ccui.TabControl:create()
    for i = 1, 2 do
        control:insertTab(i - 1, ccui.TabHeader:create("t" .. i, file("bg.png"), file("ball.png")), ccui.Layout:create())
    end
    control:insertTab(0, nil, ccui.Layout:create())
    expect_eq(control:getTabCount(), 2, "a null header inserts nothing")
    local got = {}
    expect_true(control:setTabChangedEventListener(function(index, kind) got[#got + 1] = index .. ":" .. kind end)
                    == control)
    control:setSelectTab(1)
    control:setSelectTab(control:getTabHeader(0))
    expect_eq(table.concat(got, " "), "1:0 0:0")
    control:setTabChangedEventListener(false)
    control:setSelectTab(1)
    expect_eq(#got, 2, "a value that is not a function silences the control")
end)

-- A "ccexp" call whose native result is discarded (none, or a callback that
-- has no script form) answers one value, its receiver; the handler setters
-- answer nothing.
case("DiscardedResultsAnswerTheReceiver", function()
    local web = ccexp.WebView:create()
    local player = ccexp.VideoPlayer:create()
    local calls = {
        {web, "getOnJSCallback"},
        {web, "setOpacityWebView", 0.5},
        {web, "loadHTMLString", "<p>a</p>"},
        {web, "loadHTMLString", "<p>a</p>", "file:///base/"},
        {web, "goForward"},
        {web, "goBack"},
        {web, "setScalesPageToFit", true},
        {web, "loadFile", "page.html"},
        {web, "loadURL", "https://a"},
        {web, "loadURL", "https://a", true},
        {web, "setBounces", false},
        {web, "evaluateJS", "1 + 1"},
        {web, "setBackgroundTransparent"},
        {web, "stopLoading"},
        {web, "reload"},
        {web, "setJavascriptInterfaceScheme", "game"},
        {player, "play"},
        {player, "setKeepAspectRatioEnabled", true},
        {player, "stop"},
        {player, "setFullScreenEnabled", false},
        {player, "setFileName", "intro.mp4"},
        {player, "setURL", "https://v"},
        {player, "onPlayEvent", 1},
        {player, "seekTo", 1.5},
        {web, "setOnShouldStartLoading", function() return true end, none = true},
        {web, "setOnDidFinishLoading", function() end, none = true},
        {web, "setOnDidFailLoading", function() end, none = true},
        {player, "addEventListener", function() end, none = true},
    }
    for _, c in ipairs(calls) do
        local receiver, name = c[1], c[2]
        local results = {n = 0}
        local function keep(...) results = {n = select("#", ...), ...} end
        keep(receiver[name](receiver, unpack(c, 3)))
        local what = tolua.type(receiver) .. ":" .. name .. "/" .. (#c - 2)
        if c.none then
            expect_eq(results.n, 0, what)
        else
            expect_eq(results.n, 1, what)
            expect_true(rawequal(results[1], receiver), what .. " answers its receiver")
        end
    end
    expect_eq(web:getOpacityWebView(), 0.5, "the calls reached the web view")
    expect_eq(player:getURL(), "https://v", "and the player")
end)

case("VideoAndWebViewHandlers", function()
    local player = ccexp.VideoPlayer:create()
    local got
    player:addEventListener(function(sender, kind) got = {sender, kind} end)
    player:onPlayEvent(2)
    expect_true(got and got[1] == player, "the player")
    expect_eq(got[2], 2)

    local web = ccexp.WebView:create()
    local asked = {}
    web:setOnShouldStartLoading(function(sender, url)
        asked[#asked + 1] = tolua.type(sender) .. " " .. url
        return url:sub(1, 8) == "https://"
    end)
    expect_eq(askToLoad(web, "https://a"), true)
    expect_eq(askToLoad(web, "http://b"), false, "false cancels")
    expect_eq(table.concat(asked, ";"), "ccexp.WebView https://a;ccexp.WebView http://b")
    web:setOnShouldStartLoading(function() end)
    expect_eq(askToLoad(web, "https://a"), false, "no answer cancels too")
end)
