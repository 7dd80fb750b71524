-- The demo's widget panel (examples/demo/src/ui_panel.lua) in a running
-- scene, driven by touches: the count button, the slider and its bar, and
-- the list. The fixture of ui_events.lua, and `demo`, the demo bundle.

step("Stage", function()
    package.path = demo .. "/src/?.lua;" .. package.path
    cc.SpriteFrameCache:getInstance():addSpriteFrames(demo .. "/res/sheet.plist")
    local scene = cc.Scene:create()
    panel = require("ui_panel").add(scene, 0, 0, 160, 244)
    cc.Director:getInstance():runWithScene(scene)
    stepFrame()
    find = function(name) return ccui.Helper:seekWidgetByName(panel, name) end
end)

case("CountButtonCountsClicks", function()
    local count = find("ui.count")
    expect_eq(tolua.type(count), "ccui.Text")
    expect_eq(count:getString(), "0")
    -- The count button's centre is (40, 224) in the panel at the origin.
    touch("began", 1, 40, 224)
    touch("ended", 1, 40, 224)
    expect_eq(count:getString(), "1")
    touch("began", 2, 120, 224)
    touch("ended", 2, 120, 224)
    expect_eq(count:getString(), "0", "reset")
end)

case("SliderDrivesTheBar", function()
    local slider, bar, percent = find("ui.slider"), find("ui.bar"), find("ui.percent")
    expect_eq(bar:getPercent(), 50)
    -- From the knob in the middle to near the right end of the track.
    touch("began", 1, 80, 160)
    for x = 90, 140, 10 do
        touch("moved", 1, x, 160)
        stepFrame()
    end
    touch("ended", 1, 140, 160)
    expect_true(slider:getPercent() > 80, "the slider followed: " .. slider:getPercent())
    expect_eq(bar:getPercent(), slider:getPercent(), "the bar follows")
    expect_eq(percent:getString(), slider:getPercent() .. "%")
end)

case("ListScrollsAndATapSelects", function()
    local list = find("ui.list")
    expect_eq(#list:getItems(), 20)
    local before = list:getInnerContainerPosition().y
    touch("began", 1, 80, 20)
    for y = 30, 100, 10 do
        touch("moved", 1, 80, y)
        stepFrame()
    end
    touch("ended", 1, 80, 100)
    expect_true(list:getInnerContainerPosition().y > before, "the list scrolled")
    for _ = 1, 120 do stepFrame() end
    -- A tap selects the item under it and highlights it alone. Before the
    -- scroll that point held item 2.
    touch("began", 2, 80, 60)
    touch("ended", 2, 80, 60)
    local index = list:getCurSelectedIndex()
    expect_true(index > 2, "an item further down: " .. index)
    local lit = {}
    for i, item in ipairs(list:getItems()) do
        if item:getBackGroundColor().r == 250 then lit[#lit + 1] = i - 1 end
    end
    expect_eq(table.concat(lit, ","), tostring(index), "only the tapped item is highlighted")
end)
