-- Extension controls, scroll and table views and the assets managers from
-- Lua: the family texts of misuse, what calls answer, objects that ran no
-- init, foreign senders, listeners and handler kinds. The test puts the
-- control fixtures on the search path and lends spr(name), a sprite of a
-- fixture file; feed(t, rows), which makes a table view of `rows` rows of
-- 10 x 30; `size`, 100 x 100; and drainPool(), which empties the
-- autorelease pool.

-- The error text of each call ("" when it succeeds).
case("MisuseAnswersWithTheFamilyTexts", function()
    for i, c in ipairs({
        -- Overloaded statics: a count whose forms all fail is a wrong count.
        {function() cc.ControlButton:create({}, {}, {}) end, wrong_count("cc.ControlButton:create", 3, 3)},
        {function() cc.ControlButton:create(1, 2, 3, 4) end, wrong_count("cc.ControlButton:create", 4, 3)},
        {function() cc.ControlButton.create() end, wrong_count("cc.ControlButton:create", -1, 3)},
        {function() cc.ControlSlider:create('a', 'b') end, wrong_count("cc.ControlSlider:create", 2, 4)},
        {function() cc.ControlSwitch:create(spr('mask60x20.png'), spr('on50x20.png'), spr('off50x20.png'), spr('thumb20x20.png'), nil) end, wrong_count("cc.ControlSwitch:create", 5, 6)},
        {function() cc.ScrollView:create(size, 5) end, wrong_count("cc.ScrollView:create", 2, 1)},
        -- Overloaded members: the same, with the members' line end.
        {function() cc.ControlSlider:new():initWithSprites({}, spr('track60x10.png'), spr('thumb10x20.png')) end, member("cc.ControlSlider:initWithSprites", 3, 3)},
        {function() cc.ScrollView:create():setZoomScale({}) end, member("cc.ScrollView:setZoomScale", 1, 1)},
        {function() cc.ScrollView:create():setContentOffset({x = 0, y = 0}, false, 1) end, member("cc.ScrollView:setContentOffset", 3, 1)},
        -- Single forms.
        {function() cc.Control:create():setEnabled('x') end, invalid("lua_cairn_extension_Control_setEnabled")},
        {function() cc.ControlStepper:new():setValueWithSendingEvent(1, {}) end, invalid("lua_cairn_extension_ControlStepper_setValueWithSendingEvent")},
        {function() cc.ControlPotentiometer:create('a', 'b') end, static("cc.ControlPotentiometer:create", 2, 3)},
        {function() cc.ControlColourPicker:new():hueSliderValueChanged(5, 256) end, invalid("lua_cairn_extension_ControlColourPicker_hueSliderValueChanged")},
        {function() cc.AssetsManager:new('a', 'b', 'c', 'd') end, member("cc.AssetsManager:AssetsManager", 4, 0)},
        {function() cc.AssetsManager:create('a', 'b', 'c') end, static("cc.AssetsManager:create", 3, 6)},
        {function() cc.EventAssetsManagerEx:new('e', nil, 5, 0, 0, 0, 0, '', '', 0, 0, 0) end, member("cc.EventAssetsManagerEx:EventAssetsManagerEx", 12, 3)},
        {function() cc.AssetsManagerEx:new('m.manifest', 'x/'):setVerifyCallback() end, member("cc.AssetsManagerEx:setVerifyCallback", 0, 1)},
        {function() cc.TableViewCell:create(1) end, static("cc.TableViewCell:create", 1, 0)},
        -- The hand-written functions' own texts.
        {function() cc.Control:create():registerControlEventHandler(print) end, "cc.Control:registerControlEventHandler function of Control has wrong number of arguments: 1, was expecting 2\n"},
        {function() cc.Control:create():unregisterControlEventHandler() end, "cc.Control:unregisterControlEventHandler function of Control  has wrong number of arguments: 0, was expecting 1\n"},
        {function() cc.ScrollView:create():setDelegate(1) end, "'setDelegate' function of ScrollView wrong number of arguments: 1, was expecting 0\n"},
        {function() cc.ScrollView:create():registerScriptHandler(print) end, "cc.ScrollView:registerScriptHandler function of ScrollView has wrong number of arguments: 1, was expecting 2\n"},
        {function() cc.ScrollView:create():unregisterScriptHandler() end, "cc.ScrollView:unregisterScriptHandler function of ScrollView  has wrong number of arguments: 0, was expecting 1\n"},
        {function() cc.TableView:create(size):setDelegate(1) end, "'setDelegate' function of TableView wrong number of arguments: 1, was expecting 0\n"},
        {function() cc.TableView:create(size):setDataSource(1) end, "'setDataSource' function of TableView wrong number of arguments: 1, was expecting 0\n"},
        {function() cc.TableView:create() end, "'create' function of TableView wrong number of arguments: 0, was expecting 1\n"},
        {function() cc.TableView:create(size):registerScriptHandler(print) end, wrong_count("cc.TableView:registerScriptHandler", 1, 2) .. "\n"},
        {function() cc.TableView:create(size):unregisterScriptHandler() end, wrong_count("cc.TableView:unregisterScriptHandler", 0, 1) .. "\n"},
        {function() cc.AssetsManager:new():setDelegate(print) end, wrong_count("cc.AssetsManager:setDelegate", 1, 2) .. "\n"},
        {function() cc.EventListenerAssetsManagerEx:create(nil) end, member("create", 1, 2)},
        -- Calls that must go through.
        {function() cc.ControlButton.create(spr('thumb10x20.png')) end, ""},
        {function() cc.ScrollView:create(size, nil) end, ""},
        {function() cc.AssetsManager:create('a', 'b', 'c', 1, {}, 'x') end, ""},
        {function() cc.AssetsManagerEx:new('m.manifest', 'x/'):setVerifyCallback(print) end, ""},
    }) do
        expect_eq(error_of(c[1]) or "", c[2], "call " .. i)
    end
end)

case("CallsAnswerAsScriptsExpect", function()
    for _, c in ipairs({
        {"margins", function() b = cc.ControlButton:create() b:setMargins(3, 5) return b:getHorizontalOrigin() .. ' ' .. b:getVerticalMargin() end, "3 5"},
        {"a title per state", function() b = cc.ControlButton:create() b:setTitleForState('go', 1) return b:getTitleForState(1) end, "go"},
        {"a titled button", function() b = cc.ControlButton:create('hi', 'Arial', 12) return b:getCurrentTitle() end, "hi"},
        {"the label-and-sprite form of three", function() b = cc.ControlButton:create(cc.Label:createWithSystemFont('x', 'Arial', 12), ccui.Scale9Sprite:create('thumb10x20.png'), false) return tolua.type(b) end, "cc.ControlButton"},
        {"nil passes false", function() c = cc.Control:create() c:setEnabled(true) c:setEnabled(nil) return c:isEnabled() end, "false"},
        {"distance", function() p = cc.ControlPotentiometer:new() return p:distanceBetweenPointAndPoint({x = 0, y = 0}, {x = 3, y = 4}) end, "5"},
        {"angle", function() p = cc.ControlPotentiometer:new() return p:angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint({x = 0, y = 0}, {x = 0, y = 1}, {x = 0, y = 0}, {x = 1, y = 0}) end, "-90"},
        {"setOn, one boolean", function() s = cc.ControlSwitch:create(spr('mask60x20.png'), spr('on50x20.png'), spr('off50x20.png'), spr('thumb20x20.png')) s:setOn(true) return s:isOn() end, "true"},
        {"setOn, two booleans", function() s = cc.ControlSwitch:create(spr('mask60x20.png'), spr('on50x20.png'), spr('off50x20.png'), spr('thumb20x20.png')) s:setOn(false) s:setOn(true, false) return s:isOn() end, "true"},
        {"slider from three files", function() s = cc.ControlSlider:create('track60x10.png', 'progress60x10.png', 'thumb10x20.png') return tolua.type(s:getThumbSprite()) end, "cc.Sprite"},
        {"slider from three sprites", function() t = spr('thumb10x20.png') s = cc.ControlSlider:create(spr('track60x10.png'), spr('progress60x10.png'), t) return s:getThumbSprite() == t end, "true"},
        {"slider from four sprites", function() t = spr('thumb20x20.png') s = cc.ControlSlider:create(spr('track60x10.png'), spr('progress60x10.png'), spr('thumb10x20.png'), t) return s:getSelectedThumbSprite() == t end, "true"},
        {"stepper keeps doubles", function() s = cc.ControlStepper:create(spr('minus20x20.png'), spr('plus20x20.png')) s:setMaximumValue(1) s:setStepValue(0.1) s:setValue(0.1) return s:getValue() == 0.1 end, "true"},
        {"total size truncates", function() e = cc.EventAssetsManagerEx:new('e', nil, 5, 12.5, 0, 0, 12.9) return e:getTotalSize() .. ' ' .. e:getPercent() end, "12 12.5"},
        {"an event's defaults", function() e = cc.EventAssetsManagerEx:new('e', nil, 5) return table.concat({e:getEventCode(), e:getPercent(), e:getPercentByFile(), e:getTotalCount(), e:getTotalSize(), '[' .. e:getAssetId() .. e:getMessage() .. ']', e:getCURLECode(), e:getCURLMCode()}, ' ') end, "5 0 0 0 0 [] 0 0"},
        {"version path empty until set", function() m = cc.AssetsManagerEx:new('m.manifest', 'x/') return '[' .. m:getVersionPath() .. ']' end, "[]"},
        {"version path as set", function() m = cc.AssetsManagerEx:new('m.manifest', 'x/') m:setVersionPath('v/') return m:getVersionPath() end, "v/"},
        {"a new manager's state and tasks", function() m = cc.AssetsManagerEx:new('m.manifest', 'x/') return m:getState() .. ' ' .. m:getMaxConcurrentTask() end, "0 32"},
        {"a legacy manager's strings", function() a = cc.AssetsManager:new('p', 'v') return a:getPackageUrl() .. ' ' .. a:getVersionFileUrl() end, "p v"},
        {"getcolourPicker, small c", function() return type(cc.ControlColourPicker.getcolourPicker) .. ' ' .. type(cc.ControlColourPicker.getColourPicker) end, "function nil"},
        {"a table view reaches its bases", function() t = cc.TableView:create(size) return type(t.setContentOffset) .. ' ' .. type(t.setKeyboardEnabled) .. ' ' .. tolua.type(t:getContainer()) end, "function function cc.Layer"},
        {"a scroll view's start", function() v = cc.ScrollView:create() return v:getDirection() .. tostring(v:isBounceable()) .. tostring(v:isClippingToBounds()) end, "2truetrue"},
        {"view size as set", function() v = cc.ScrollView:create() v:setViewSize({width = 7, height = 9}) return v:getViewSize().width .. 'x' .. v:getViewSize().height end, "7x9"},
        {"scales stored as given", function() v = cc.ScrollView:create() v:setMinScale(0.5) v:setMaxScale(3) return v:getZoomScale() end, "1"},
        {"a cell's index", function() c = cc.TableViewCell:create() c:setIdx(4) a = c:getIdx() c:reset() return a .. ' ' .. c:getIdx() end, "4 -1"},
        {"no recycled cell", function() t = cc.TableView:create(size) return tostring(t:dequeueCell()) .. tostring(t:cellAtIndex(3)) end, "nilnil"},
        {"without a count handler no cells", function() t = cc.TableView:create(size) t:reloadData() return t:getContainer():getChildrenCount() end, "0"},
        -- 20 rows of 10 in a view of 100: the cells that show (ten and the
        -- edge of the next), from the bottom of the container (row 19) up.
        {"a fed table shows its cells", function() t = cc.TableView:create(size) feed(t, 20) t:reloadData() return t:getContainer():getChildrenCount() .. ' ' .. t:cellAtIndex(19):getIdx() .. ' ' .. tostring(t:cellAtIndex(0)) end, "11 19 nil"},
        -- The size handler answers height, then width: rows stack by the
        -- first, columns by the second.
        {"rows by the height", function() t = cc.TableView:create(size) feed(t, 20) t:reloadData() return t:getContainer():getContentSize().height end, "200"},
        {"columns by the width", function() t = cc.TableView:create(size) t:setDirection(0) feed(t, 20) t:reloadData() return t:getContainer():getContentSize().width end, "600"},
        {"one size result is the height", function() t = cc.TableView:create(size) feed(t, 20) t:registerScriptHandler(function() return 40 end, 6) t:reloadData() h = t:getContainer():getContentSize().height t:setDirection(0) t:reloadData() return h .. ' ' .. t:getContainer():getContentSize().width end, "800 0"},
    }) do
        expect_eq(tostring(c[2]()), c[3], c[1])
    end
end)

-- Objects made by "new" have run no init: every call still answers.
case("UninitialisedObjectsAnswerCalls", function()
    local t = cc.TableView:new()
    t:reloadData() t:insertCellAtIndex(0) t:removeCellAtIndex(0) t:updateCellAtIndex(0)
    t:_updateContentSize() t:setContentOffset({x = 5, y = 5}) t:scrollViewDidScroll(t)
    expect_true(t:cellAtIndex(0) == nil and t:dequeueCell() == nil, "a bare table view has no cells")
    local v = cc.ScrollView:new()
    v:setZoomScale(2) v:setContentOffsetInDuration({x = 1, y = 1}, 0.5) v:updateInset()
    expect_true(v:isNodeVisible(nil) == false and v:getContainer() == nil, "a bare scroll view has no container")
    v:pause(nil) v:resume(nil) v:setTouchEnabled(true) v:setTouchEnabled(false)
    local c = cc.TableViewCell:new() c:reset() c:setIdx(2)
    local b = cc.ControlButton:new()
    b:setTitleForState("x", 1) b:needsLayout() b:setEnabled(true) b:setHighlighted(true)
    expect_true(b:getTitleLabel() == nil and b:getBackgroundSprite() == nil, "a bare button has no parts")
    local s = cc.ControlSlider:new() s:setValue(3) s:needsLayout() s:setEnabled(true)
    local w = cc.ControlSwitch:new() w:setOn(true, true) w:setEnabled(true)
    local st = cc.ControlStepper:new() st:setValue(2) st:startAutorepeat() st:stopAutorepeat()
    st:updateLayoutUsingTouchLocation({x = 1, y = 1})
    local p = cc.ControlPotentiometer:new() p:setValue(1) p:potentiometerBegan({x = 1, y = 1})
    p:potentiometerMoved({x = 2, y = 2}) p:potentiometerEnded({x = 2, y = 2})
    local h = cc.ControlHuePicker:new() h:setHue(90) h:setHuePercentage(0.5)
    local cp = cc.ControlColourPicker:new() cp:setColor({r = 1, g = 2, b = 3}) cp:setEnabled(true)
    cp:hueSliderValueChanged(h, 256)
    cp:colourSliderValueChanged(cc.ControlSaturationBrightnessPicker:new(), 256)
    local l = cc.EventListenerAssetsManagerEx:new()
    l:init(nil, print)
    local a = cc.AssetsManager:new() a:deleteVersion()
    expect_eq(a:getVersion(), "")
end)

-- The colour picker's handlers read their sender as their own picker: a
-- sender of another class changes nothing.
case("PickerHandlersIgnoreOtherSenders", function()
    local p = cc.ControlColourPicker:create()
    local h, sb = p:getHuePicker(), p:getcolourPicker()
    if not expect_true(h and sb, "the picker has its parts") then return end
    local function colour() local c = p:getColor() return c.r .. "," .. c.g .. "," .. c.b end
    local before = colour()
    p:hueSliderValueChanged(cc.Node:create(), 256)
    p:colourSliderValueChanged(cc.Sprite:create("thumb10x20.png"), 256)
    p:hueSliderValueChanged(sb, 256)
    p:colourSliderValueChanged(h, 256)
    expect_eq(colour(), before)
    h:setHue(120)
    p:hueSliderValueChanged(h, 256)
    expect_true(colour() ~= before, "the hue picker's own change")
end)

-- A data source answer, a constructor's container and a listener's manager
-- of another class count as nil.
case("ForeignObjectsCountAsNil", function()
    local t = cc.TableView:create(size)
    feed(t, 3)
    t:registerScriptHandler(function() return cc.Sprite:create("thumb10x20.png") end, 7)
    t:reloadData()
    expect_eq(t:getContainer():getChildrenCount(), 0)
    local a = cc.DelayTime:create(1)
    local u = cc.TableView:create(size, a)
    expect_eq(tolua.type(u:getContainer()) .. tostring(u:getContainer() == a), "cc.Layerfalse")
    local l = cc.EventListenerAssetsManagerEx:create(cc.Node:create(), print)
    expect_eq(tolua.type(l) .. " " .. tostring(l:checkAvailable()), "cc.EventListenerAssetsManagerEx false")
end)

-- A count handler may claim any number: past the table's limit the reload
-- is refused with a logged line before one size is asked.
case("AClaimedCountPastTheLimitAsksNoSize", function()
    local t, sized = cc.TableView:create(size), 0
    feed(t, 20)
    t:reloadData()
    t:registerScriptHandler(function() sized = sized + 1 return 10, 30 end, 6)
    for _, rows in ipairs({2 ^ 31 - 2, 131073}) do
        t:registerScriptHandler(function() return rows end, 8)
        local lines = logged(function() t:reloadData() end)
        expect_true(lines:find("claims " .. string.format("%d", rows) .. " cells", 1, true) ~= nil, lines)
        expect_eq(sized .. " " .. t:getContainer():getChildrenCount(), "0 0")
    end
    t:registerScriptHandler(function() return 20 end, 8)
    t:reloadData()
    expect_eq(t:getContainer():getChildrenCount(), 11)
end)

-- init answers its own result; the listener it leaves has an empty
-- callback, which the dispatcher refuses.
case("ListenerInitAnswersItsOwnResult", function()
    local m = cc.AssetsManagerEx:new("m.manifest", "x/")
    local l = cc.EventListenerAssetsManagerEx:new()
    expect_eq(tostring(l:init(m, print)) .. " " .. tostring(l:checkAvailable()), "true false")
    expect_eq(cc.EventListenerAssetsManagerEx:create(m, print):checkAvailable(), true)
end)

-- One handler over several events: dropping the lowest event keeps the
-- handler for the others.
case("ControlHandlerOverSeveralEvents", function()
    local c, got = cc.Control:create(), {}
    c:registerControlEventHandler(function(ctl, e) got[#got + 1] = (ctl == c and "" or "?") .. e end, 0x21)
    c:sendActionsForControlEvents(1)
    c:sendActionsForControlEvents(32)
    expect_eq(table.concat(got, " "), "1 32")
    got = {}
    c:unregisterControlEventHandler(0x21)
    c:sendActionsForControlEvents(1)
    c:sendActionsForControlEvents(32)
    expect_eq(table.concat(got, " "), "32")
    got = {}
    c:unregisterControlEventHandler(0)
    c:unregisterControlEventHandler(0x20)
    c:sendActionsForControlEvents(1)
    c:sendActionsForControlEvents(32)
    expect_eq(table.concat(got, " "), "")
end)

-- Handler types of the table view: 0-8 are kinds 21-29, 9-12 kinds 70-73.
case("TableHandlerTypes", function()
    local t = cc.TableView:create(size)
    t:setDelegate()
    feed(t, 20)
    t:reloadData()
    local got = {}
    t:registerScriptHandler(function(tv) got[#got + 1] = tolua.type(tv) end, 0)
    t:registerScriptHandler(function() got[#got + 1] = "finished" end, 12)
    t:setContentOffset({x = 0, y = -50})
    expect_eq(table.concat(got, " "), "cc.TableView")
    got = {}
    t:scrollViewFinishedScroll(t)
    expect_eq(table.concat(got, " "), "finished")
    got = {}
    t:unregisterScriptHandler(12)
    t:unregisterScriptHandler(0)
    t:setContentOffset({x = 0, y = -60})
    t:scrollViewFinishedScroll(t)
    expect_eq(#got, 0)
    -- The scroll view's own forwarder hands its handler one empty string.
    local v, arg = cc.ScrollView:create(size), nil
    v:setDelegate()
    v:registerScriptHandler(function(...) arg = {...} end, 0)
    v:setContentOffset({x = 3, y = 0})
    expect_eq(arg and (#arg .. "[" .. arg[1] .. "]"), "1[]")
end)

case("DestroyedObjectsAreRefusedAsReceivers", function()
    local c, t = cc.Control:create(), cc.TableView:create(size)
    drainPool()
    expect_error("invalid 'cobj' in function 'lua_cairn_extension_Control_setEnabled'", function() c:setEnabled(true) end)
    expect_error("invalid 'cobj' in function 'lua_cairn_extension_Control_registerControlEventHandler'",
                 function() c:registerControlEventHandler(print, 1) end)
    expect_error("invalid 'cobj' in function 'lua_cairn_extension_TableView_setDataSource'",
                 function() t:setDataSource() end)
    expect_error("invalid 'self' in function 'lua_cairn_extension_TableView_setDelegate': expected cc.TableView, got " ..
                 "cc.Sprite", function() cc.TableView.setDelegate(cc.Sprite:create()) end)
end)

-- The forwarders live in the view's user object: replacing it from Lua
-- takes them off the view before they go.
case("ReplacedUserObjectsTakeTheForwardersAlong", function()
    local scrolled
    local t = cc.TableView:create(size) t:retain() t:setDelegate() feed(t, 20)
    t:registerScriptHandler(function() scrolled = true end, 0)
    t:setUserObject(nil)
    local v = cc.ScrollView:create(size) v:retain() v:setDelegate()
    v:registerScriptHandler(function() scrolled = true end, 0)
    v:setUserObject(cc.Node:create())
    local k = cc.TableView:create(size) k:retain() k:setUserObject(k:getUserObject())
    feed(k, 20)
    drainPool()
    scrolled = false
    t:reloadData()
    t:setContentOffset({x = 0, y = 5})
    v:setContentOffset({x = 3, y = 0})
    expect_eq(tostring(scrolled) .. ' ' .. t:getContainer():getChildrenCount(), "false 0")
    -- Setting the same user object again keeps what it holds.
    k:reloadData()
    expect_eq(k:getContainer():getChildrenCount(), 11)
    expect_eq(error_of(function() t:release() v:release() k:release() end), nil)
end)

-- The listener's Lua function lives as long as the listener.
case("ListenerHandlerGoesWithTheListener", function()
    local seen = setmetatable({}, {__mode = 'k'})
    local m = cc.AssetsManagerEx:new('m.manifest', 'x/') m:retain()
    -- Made in a function of its own, so that no slot of this one holds the handler.
    local function listen()
        local f = function() end
        seen[f] = true
        return cc.EventListenerAssetsManagerEx:create(m, f)
    end
    local l = listen() l:retain()
    collectgarbage() collectgarbage()
    expect_true(next(seen) ~= nil)
    l:release() l = nil m:release()
    drainPool()
    collectgarbage() collectgarbage()
    expect_true(next(seen) == nil)
end)
