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

-- Each widget keeps the renderers it made, whatever a script takes away:
-- removal, then setters, a frame and a clone.
case("WidgetsKeepTheirRenderersPastRemoval", function()
    local widgets = {
        {"Button", function() return ccui.Button:create() end, function(w)
            w:resetDisabledRender()
            w:setTitleText("go")
            w:setScale9Enabled(true)
        end},
        {"ImageView", function() return ccui.ImageView:create() end, function(w) w:setScale9Enabled(true) end},
        {"LoadingBar", function() return ccui.LoadingBar:create() end, function(w) w:setPercent(50) end},
        {"Slider", function() return ccui.Slider:create() end, function(w) w:setPercent(30) end},
        {"Text", function() return ccui.Text:create("abc", "", 12) end, function(w) w:setString("de") end},
        {"TextBMFont", function() return ccui.TextBMFont:create() end, function(w) w:setString("de") end},
        {"TextAtlas", function() return ccui.TextAtlas:create() end, function(w) w:setString("12") end},
        -- siblings no crash report named
        {"Layout", function()
            local l = ccui.Layout:create()
            l:setBackGroundColorType(2)
            l:setBackGroundImageScale9Enabled(true)
            return l
        end, function(w) w:setBackGroundColorType(1) end},
        {"ScrollView", function() return ccui.ScrollView:create() end, function(w) w:setScrollBarEnabled(true) end},
        {"PageView", function() return ccui.PageView:create() end, function(w) w:setIndicatorEnabled(true) end},
        {"TextField", function() return ccui.TextField:create() end, function(w)
            w:setString("de")
            w:setPlaceHolder("p")
            w:setFontSize(14)
        end},
        {"TabControl", function()
            local t = ccui.TabControl:create()
            t:insertTab(0, ccui.TabHeader:create(), ccui.Layout:create())
            t:insertTab(1, ccui.TabHeader:create(), ccui.Layout:create())
            return t
        end, function(w)
            w:setSelectTab(1)
            w:setHeaderWidth(30)
            w:removeTab(0)
        end},
    }
    for _, removal in ipairs({"removeAllProtectedChildren", "removeAllChildren"}) do
        for _, entry in ipairs(widgets) do
            local w = entry[2]()
            w:retain()
            w[removal](w)
            frames(1)
            entry[3](w)
            w:setContentSize({width = 10, height = 10})
            w:setBright(false)
            w:clone()
            frames(1)
            expect_true(w:getVirtualRenderer() ~= nil, entry[1] .. " after " .. removal)
            w:release()
        end
    end
end)

case("ListViewRefusesItselfAndItsAncestors", function()
    local lv = ccui.ListView:create()
    lv:insertCustomItem(lv, 0)
    lv:pushBackCustomItem(lv)
    local holder = ccui.Layout:create()
    holder:addChild(lv)
    lv:insertCustomItem(holder, 0)
    expect_eq(#lv:getItems(), 0)
    lv:pushBackCustomItem(ccui.Widget:create())
    expect_eq(#lv:getItems(), 1)
    lv:removeAllChildren()
    frames(1)
end)

case("EditBoxAndVideoSizesThatAreNoNumber", function()
    ccui.EditBox:create({width = 10, height = 0 / 0}, ccui.Scale9Sprite:create())
    ccui.EditBox:create({width = 10, height = 2 ^ 40}, ccui.Scale9Sprite:create())
    local director = cc.Director:getInstance()
    local scene = director:getRunningScene()
    if not scene then
        scene = cc.Scene:create()
        director:runWithScene(scene)
    end
    if ccexp and ccexp.VideoPlayer then
        local v = ccexp.VideoPlayer:create()
        scene:addChild(v)
        v:setContentSize({width = 0 / 0, height = math.huge})
        frames(1)
        v:removeFromParent()
    end
    frames(1)
end)

case("TabControlKeepsItsHeadersAndContainers", function()
    local tabs = ccui.TabControl:create()
    tabs:retain()
    for i = 0, 1 do tabs:insertTab(i, ccui.TabHeader:create(), ccui.Layout:create()) end
    tabs:removeAllProtectedChildren()
    frames()
    tabs:setSelectTab(1)
    tabs:setHeaderWidth(40)
    expect_eq(tabs:getTabCount(), 2)
    -- The control itself, or an ancestor, cannot be one of its tabs.
    local holder = ccui.Layout:create()
    holder:addChild(tabs)
    local said = logged(function() tabs:insertTab(0, ccui.TabHeader:create(), holder) end)
    expect_eq(tabs:getTabCount(), 2, "a tab holding the control is refused")
    -- The node's refusal is the one line; the control adds none of its own.
    expect_true(said:find("one of its ancestors", 1, true) ~= nil, said)
    expect_true(said:find("TabControl", 1, true) == nil, said)
    tabs:release()
    frames()
end)

-- A container whose last reference one of its items holds (as the item's
-- user object, a node's under it, or the target of the item's action) goes
-- on with its removal once that item is gone, and ends with it.
case("ContainersOutliveRemovingWhatHeldThem", function()
    local containers = {
        {"Layout", function() return ccui.Layout:create() end},
        {"ScrollView", function() return ccui.ScrollView:create() end},
        {"ListView", function() return ccui.ListView:create() end},
        {"PageView", function() return ccui.PageView:create() end},
    }
    local holders = {
        {"item", function(c, item) item:setUserObject(c) end},
        {"under the item", function(c, item)
            local n = cc.Node:create()
            n:setUserObject(c)
            item:addChild(n)
        end},
        {"by an item's action", function(c, item) item:runAction(cc.TargetedAction:create(c, cc.DelayTime:create(100))) end},
    }
    local removals = {
        {"removeAllChildren", function(c) c:removeAllChildren() end},
        {"removeChild", function(c, item) c:removeChild(item) end},
        {"removeFromParent", function(_, item) item:removeFromParent() end},
        {"removeAllItems", function(c)
            if c.removeAllItems then c:removeAllItems() elseif c.removeAllPages then c:removeAllPages()
            else c:removeAllChildren(true) end
        end},
    }
    for _, container in ipairs(containers) do
        for _, holder in ipairs(holders) do
            for _, removal in ipairs(removals) do
                local what = container[1] .. ", held " .. holder[1] .. ", " .. removal[1]
                local c = container[2]()
                c:retain()
                local item = ccui.Layout:create()
                if c.addPage then c:addPage(item) else c:addChild(item) end
                holder[2](c, item)
                frames(1)
                c:release()
                removal[2](c, item)
                if removal[1] == "removeFromParent" and c.getItems and pcall(c.getChildrenCount, c) then
                    -- A list still lists an item taken from its inner
                    -- container; its own removal lets go of it.
                    c:removeAllChildren()
                end
                expect_error_with("invalid 'cobj'", function() c:getChildrenCount() end, what)
            end
        end
    end
    frames(1)
end)

-- Listeners go through a node's dispatcher without a test for one: nil
-- leaves the node with the one it had.
case("NodesKeepTheirEventDispatcher", function()
    local dispatcher = cc.Director:getInstance():getEventDispatcher()
    local nodes = {cc.Node:create(), cc.Layer:create(), ccui.Widget:create(), ccui.Button:create()}
    for i, n in ipairs(nodes) do
        local said = logged(function() n:setEventDispatcher(nil) end)
        expect_true(said:find("a null event dispatcher is refused", 1, true) ~= nil, said)
        expect_true(n:getEventDispatcher() == dispatcher, "node " .. i)
        if n.setTouchEnabled then
            n:setTouchEnabled(true)
            n:setTouchEnabled(false)
        end
    end
    frames(1)
end)

-- Widths a script hands over saturate to the int range; what setWidth
-- computes from them (the old width over the new one, plus one) stays in it.
case("TextSetWidthFromSaturatedWidths", function()
    local big = 2 ^ 31
    local steps = {
        {label = "INT_MAX then 1", first = function(t) t:setWidth(big - 1) end, width = 1},
        {label = "inf then 1", first = function(t) t:setWidth(math.huge) end, width = 1},
        {label = "2^53 then 1", first = function(t) t:setWidth(2 ^ 53) end, width = 1},
        {label = "area 1e30 then 1", first = function(t) t:setTextAreaSize({width = 1e30, height = 10}) end, width = 1},
        {label = "INT_MAX then -1", first = function(t) t:setWidth(big - 1) end, width = -1},
        {label = "INT_MAX then -2^31", first = function(t) t:setWidth(big - 1) end, width = -big},
        {label = "INT_MAX then 0", first = function(t) t:setWidth(big - 1) end, width = 0},
        {label = "INT_MAX then NaN", first = function(t) t:setWidth(big - 1) end, width = 0 / 0},
        {label = "-inf then -2^31", first = function(t) t:setWidth(-math.huge) end, width = -big},
        {label = "250 then 100", first = function(t) t:setWidth(250) end, width = 100},
    }
    for _, step in ipairs(steps) do
        local text = ccui.Text:create("under the line", "", 12)
        text:retain()
        text:getVirtualRenderer():enableUnderline()
        step.first(text)
        frames(1)
        text:setWidth(step.width)
        frames(1)
        local area = text:getTextAreaSize()
        expect_true(area.width == area.width, step.label .. ": the width is a number")
        expect_true(text:getVirtualRenderer():getStringNumLines() >= 0, step.label)
        text:release()
    end
end)

-- setParent(nil) on a widget's inner node is refused, and the widget holds
-- it still: the widget may not go under that node (the walks of the tree
-- would go round for ever).
case("WidgetNeverGoesUnderANodeItHolds", function()
    local director = cc.Director:getInstance()
    local adoptions = {
        {"a list view into its own container", function()
            local list = ccui.ListView:create()
            local inner = list:getInnerContainer()
            inner:setParent(nil)
            list:pushBackCustomItem(list)
            list:addChild(list)
            list:insertCustomItem(list, 0)
            return list, inner
        end},
        {"a widget under its protected child", function()
            local button = ccui.Button:create()
            local renderer = button:getVirtualRenderer()
            renderer:setParent(nil)
            renderer:addChild(button)
            return button, renderer
        end},
    }
    for _, adoption in ipairs(adoptions) do
        local holder, held = adoption[2]()
        expect_true(holder:getParent() ~= held, adoption[1])
        holder:retain()
        holder:setCascadeOpacityEnabled(true)
        held:setCascadeOpacityEnabled(true)
        holder:setOpacity(10)
        holder:setColor({r = 1, g = 2, b = 3})
        local s = cc.Scene:create()
        if director:getRunningScene() then director:replaceScene(s) else director:runWithScene(s) end
        s:addChild(holder)
        frames()
        holder:removeFromParent()
        holder:release()
    end
end)
