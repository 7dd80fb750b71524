-- Table views fed by Lua and controls, driven by touches through the GL view
-- and stepped frames. The fixture lends touch(phase, id, x, y) in scene
-- coordinates, stepFrame() and the folder `dir` of the control images.

local function file(name) return dir .. "/" .. name end

local function stage(node)
    local scene = cc.Scene:create()
    scene:addChild(node)
    cc.Director:getInstance():runWithScene(scene)
    stepFrame()
    return scene
end

-- A drag in `steps` moves, a frame after each.
local function drag(x, y0, y1, steps)
    touch("began", 1, x, y0)
    for i = 1, steps do
        touch("moved", 1, x, y0 + (y1 - y0) * i / steps)
        stepFrame()
    end
    touch("ended", 1, x, y1)
end

-- A 100 x 100 table view at the origin, fed `rows` rows by Lua handlers;
-- `made` counts the cells the handler had to make.
local function fedTable(rows, height, width)
    local t = cc.TableView:create({width = 100, height = 100})
    local stats = {made = 0, recycled = 0}
    t:registerScriptHandler(function() return rows end, 8)
    t:registerScriptHandler(function() return height, width end, 6)
    t:registerScriptHandler(function(view, idx)
        local cell = view:dequeueCell()
        if not cell then
            cell = cc.TableViewCell:new()
            stats.made = stats.made + 1
        end
        return cell
    end, 7)
    t:setDelegate()
    t:registerScriptHandler(function(view, cell)
        expect_eq(tolua.type(cell), "cc.TableViewCell")
        stats.recycled = stats.recycled + 1
    end, 5)
    return t, stats
end

case("ALongTableRecyclesItsCells", function()
    local t, stats = fedTable(10000, 10, 100)
    stage(t)
    t:reloadData()
    expect_eq(t:getContainer():getContentSize().height, 100000, "10,000 rows of 10")
    local before = t:getContentOffset().y
    for _ = 1, 3 do drag(50, 10, 90, 8) end
    for _ = 1, 30 do stepFrame() end
    expect_true(t:getContentOffset().y > before + 100, "the drags scrolled the rows")
    expect_true(stats.recycled > 0, "cells left the view and were recycled")
    expect_true(stats.made <= 13, "cells are reused, not made anew: " .. stats.made)
    expect_true(t:getContainer():getChildrenCount() <= 13, "only the rows in view are attached")
end)

case("ATapHighlightsUnhighlightsAndTouches", function()
    local t = fedTable(20, 10, 100)
    stage(t)
    t:reloadData()
    local got = {}
    local function note(kind) return function(view, a) got[#got + 1] = kind .. ":" .. tolua.type(a) end end
    t:registerScriptHandler(note(24), 3)
    t:registerScriptHandler(note(25), 4)
    t:registerScriptHandler(note(23), 2)
    t:registerScriptHandler(note(70), 9)
    t:registerScriptHandler(note(72), 11)
    touch("began", 1, 50, 55)
    touch("ended", 1, 50, 55)
    expect_eq(table.concat(got, " "),
              "24:cc.TableViewCell 70:cc.Touch 25:cc.TableViewCell 23:cc.TableViewCell 72:cc.Touch")
    -- Type 9 is kind 70: unregistering it leaves the other handlers.
    got = {}
    t:unregisterScriptHandler(9)
    touch("began", 1, 50, 55)
    touch("ended", 1, 50, 55)
    expect_eq(table.concat(got, " "), "24:cc.TableViewCell 25:cc.TableViewCell 23:cc.TableViewCell 72:cc.Touch")
    -- Types that name no event register nothing.
    for _, type in ipairs({13, -1, 2147483647, -2147483648, 0 / 0}) do
        t:registerScriptHandler(function() got[#got + 1] = "?" end, type)
        t:unregisterScriptHandler(type)
    end
    got = {}
    touch("began", 1, 50, 55)
    touch("ended", 1, 50, 55)
    expect_eq(#got, 4)
end)

-- The size handler answers height first: 40, 100 is a row 40 high and 100
-- wide; 40 alone is 40 high and 0 wide.
case("CellSizesAreHeightThenWidth", function()
    local t = fedTable(5, 40, 100)
    t:setDirection(0)
    stage(t)
    t:reloadData()
    expect_eq(t:getContainer():getContentSize().width, 500, "columns 100 wide")
    t:setDirection(1)
    t:reloadData()
    expect_eq(t:getContainer():getContentSize().height, 200, "rows 40 high")
    t:registerScriptHandler(function() return 40 end, 6)
    t:setDirection(0)
    t:reloadData()
    expect_eq(t:getContainer():getContentSize().width, 0, "no width")
end)

case("ControlHandlersHearATap", function()
    local label = cc.Label:create()
    local button = cc.ControlButton:create(label, ccui.Scale9Sprite:create(file("thumb20x20.png")))
    button:setPreferredSize({width = 60, height = 40})
    button:setPosition({x = 200, y = 150})
    stage(button)
    local got = {}
    button:registerControlEventHandler(function(control, event)
        expect_true(control == button, "the control itself")
        got[#got + 1] = event
    end, 0x21)
    touch("began", 1, 200, 150)
    touch("ended", 1, 200, 150)
    expect_eq(table.concat(got, " "), "1 32")
    got = {}
    button:unregisterControlEventHandler(0x21)
    touch("began", 1, 200, 150)
    touch("ended", 1, 200, 150)
    expect_eq(table.concat(got, " "), "32", "only the touch-down handler is gone")
end)

-- The demo's panel (examples/demo/src/extension_panel.lua): its controls
-- move the marker, its table holds 30 rows and marks the tapped one.
case("TheDemoPanelMovesItsMarker", function()
    local panel = require("extension_panel").add(cc.Node:create(), 0, 0, 148, 104)
    panel:removeFromParent()
    stage(panel)
    local function named(name) return panel:getChildByName(name) end
    local slider, stepper, switch = named("ext.slider"), named("ext.stepper"), named("ext.switch")
    local marker = named("ext.marker")
    local function at() return math.floor(marker:getPositionX() + 0.5) end
    -- The track runs from x 60 to 140.
    expect_eq(at(), 84, "the slider starts at 30")
    slider:setValue(80)
    expect_eq(at(), 124)
    expect_eq(stepper:getValue(), 80, "the stepper follows the slider")
    stepper:setValue(10)
    expect_eq(at(), 68, "the slider follows the stepper")
    switch:setOn(false)
    expect_true(not marker:isVisible(), "the switch hides the marker")
    switch:setOn(true)
    expect_true(marker:isVisible())
    touch("began", 1, 100, 16)
    touch("ended", 1, 100, 16)
    expect_eq(at(), 60, "the button sends it back to the start")

    local t = named("ext.table")
    expect_eq(t:getContainer():getContentSize().height, 30 * 18, "30 rows")
    touch("began", 1, 20, 87)
    touch("ended", 1, 20, 87)
    local cell = t:cellAtIndex(0)
    expect_eq(cell:getChildByName("text"):getString(), "1")
    expect_eq(cell:getChildByName("bg"):getColor().r, 250, "the tapped row stands out")
    expect_eq(t:cellAtIndex(1):getChildByName("bg"):getColor().r, 46)
end)
