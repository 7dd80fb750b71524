-- The demo's control panel, to use in the window: a table of 30 rows fed by
-- Lua (the tapped row stands out), and a button, a slider, a switch and a
-- stepper that move a marker along a track: the slider sets where it is,
-- the stepper moves it a step, the button sends it back to the start and
-- the switch shows or hides it. Its images are frames of the sheet
-- (res/make_sheet.py), but for the switch's (res/make_switch.py). Nodes
-- carry names ("ext.table", "ext.button", "ext.slider", "ext.switch",
-- "ext.stepper", "ext.marker") so that tests can find them.

local M = {}

local ROWS = 30
local ROW, ROW_ON = {r = 46, g = 62, b = 104}, {r = 250, g = 170, b = 60}

local function frame(name) return cc.Sprite:createWithSpriteFrameName(name) end

local function addTable(panel, h)
    local rowH, rowW = 18, 44
    local tapped = -1
    local t = cc.TableView:create({width = rowW, height = h - 8})
    t:setPosition({x = 4, y = 4})
    t:setDirection(1)
    t:setVerticalFillOrder(0)
    t:setName("ext.table")
    local function paint(cell)
        cell:getChildByName("bg"):setColor(cell:getIdx() == tapped and ROW_ON or ROW)
        cell:getChildByName("text"):setString(tostring(cell:getIdx() + 1))
    end
    t:registerScriptHandler(function() return ROWS end, 8)
    t:registerScriptHandler(function() return rowH, rowW end, 6)
    t:registerScriptHandler(function(view, idx)
        local cell = view:dequeueCell()
        if not cell then
            cell = cc.TableViewCell:new()
            local bg = cc.LayerColor:create({r = 255, g = 255, b = 255, a = 255}, rowW, rowH - 2)
            bg:setName("bg")
            cell:addChild(bg)
            local text = cc.Label:createWithSystemFont("", "DejaVu Sans", 11)
            text:setPosition({x = rowW / 2, y = (rowH - 2) / 2})
            text:setName("text")
            cell:addChild(text)
        end
        cell:setIdx(idx)
        paint(cell)
        return cell
    end, 7)
    t:setDelegate()
    t:registerScriptHandler(function(view, cell)
        tapped = cell:getIdx()
        for _, c in ipairs(view:getContainer():getChildren()) do paint(c) end
    end, 2)
    t:reloadData()
    panel:addChild(t)
    return t
end

-- The middle rows of a 32 x 32 frame of the sheet whose left edge is at `x`.
local function strip(name, x)
    local s = frame(name)
    s:setTextureRect({x = x, y = 12, width = 32, height = 8})
    return s
end

local function addControls(panel, x, w, h)
    local left, right = x + 8, x + w - 8
    local track = cc.LayerColor:create({r = 90, g = 110, b = 160, a = 255}, right - left, 2)
    track:setPosition(left, h - 15)
    panel:addChild(track)
    local marker = frame("disc.png")
    marker:setScale(0.4)
    marker:setName("ext.marker")
    panel:addChild(marker)
    local function place(v) marker:setPosition(left + (right - left) * v / 100, h - 14) end

    -- A 32-wide slider stretched to the track; its knobs keep their shape.
    local stretch = (right - left) / 32
    local knob, knobOn = frame("knob.png"), frame("knob.png")
    for _, k in ipairs({knob, knobOn}) do
        k:setScaleX(0.45 / stretch)
        k:setScaleY(0.45)
    end
    local slider = cc.ControlSlider:create(strip("track.png", 192), strip("fill.png", 224), knob, knobOn)
    slider:setMinimumValue(0)
    slider:setMaximumValue(100)
    slider:setScaleX(stretch)
    slider:setPosition(x + w / 2, h - 36)
    slider:setName("ext.slider")
    panel:addChild(slider)

    local stepper = cc.ControlStepper:create(frame("square.png"), frame("triangle.png"))
    stepper:setScale(0.45)
    stepper:setMinimumValue(0)
    stepper:setMaximumValue(100)
    stepper:setStepValue(10)
    stepper:setPosition(x + w / 4 + 2, h - 60)
    stepper:setName("ext.stepper")
    panel:addChild(stepper)

    -- Images of their own (res/make_switch.py): the switch masks whole
    -- textures.
    local switch = cc.ControlSwitch:create(cc.Sprite:create("res/switch_mask.png"),
        cc.Sprite:create("res/switch_on.png"), cc.Sprite:create("res/switch_off.png"),
        cc.Sprite:create("res/switch_thumb.png"))
    switch:setPosition(x + w * 3 / 4, h - 60)
    switch:setOn(true)
    switch:setName("ext.switch")
    panel:addChild(switch)

    local button = cc.ControlButton:create(cc.Label:createWithSystemFont("Start", "DejaVu Sans", 12),
        ccui.Scale9Sprite:createWithSpriteFrameName("button.png"))
    button:setPreferredSize({width = w - 16, height = 22})
    button:setPosition(x + w / 2, 16)
    button:setName("ext.button")
    panel:addChild(button)

    -- The slider and the stepper follow each other; each setValue reports a
    -- change, so the one that follows does not answer back.
    local VALUE_CHANGED, UP_INSIDE = 256, 32
    local following = false
    local function follow(control, value)
        if following then return end
        following = true
        control:setValue(value)
        following = false
    end
    slider:registerControlEventHandler(function()
        follow(stepper, slider:getValue())
        place(slider:getValue())
    end, VALUE_CHANGED)
    stepper:registerControlEventHandler(function() follow(slider, stepper:getValue()) end, VALUE_CHANGED)
    switch:registerControlEventHandler(function() marker:setVisible(switch:isOn()) end, VALUE_CHANGED)
    button:registerControlEventHandler(function() slider:setValue(0) end, UP_INSIDE)
    slider:setValue(30)
end

-- The panel, `w` x `h`, with its lower left corner at (x, y).
function M.add(parent, x, y, w, h)
    local panel = cc.LayerColor:create({r = 16, g = 24, b = 48, a = 210}, w, h)
    panel:setPosition(x, y)
    panel:setName("ext.panel")
    addTable(panel, h)
    addControls(panel, 52, w - 52, h)
    parent:addChild(panel)
    return panel
end

return M
