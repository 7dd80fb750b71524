-- The demo's widget panel, to click in the window: two nine-sliced, titled
-- buttons (one counts its clicks into a text, the other resets the count),
-- a slider driving a loading bar and a percent text, and a list of 20 items
-- with a scroll bar whose tapped item is highlighted. Its images are frames
-- of the sheet (res/make_sheet.py). Widgets carry names ("ui.count",
-- "ui.countButton", "ui.slider", "ui.bar", "ui.percent", "ui.list") so that
-- tests can find them.

local M = {}

local PLIST = 1 -- texture kind: a sprite frame of the loaded sheet
local ITEM, ITEM_ON = {r = 46, g = 62, b = 104}, {r = 250, g = 170, b = 60}

local function text(parent, s, size, x, y, name)
    local t = ccui.Text:create(s, "DejaVu Sans", size)
    t:setPosition({x = x, y = y})
    if name then t:setName(name) end
    parent:addChild(t)
    return t
end

local function button(parent, title, x, y, name)
    local b = ccui.Button:create("button.png", "button_down.png", "", PLIST)
    b:setScale9Enabled(true)
    b:setCapInsets({x = 10, y = 10, width = 12, height = 12})
    b:setContentSize({width = 66, height = 28})
    b:setTitleText(title)
    b:setTitleFontName("DejaVu Sans")
    b:setTitleFontSize(14)
    b:setPosition({x = x, y = y})
    b:setName(name)
    parent:addChild(b)
    return b
end

local function addButtons(panel, w, h)
    local count = text(panel, "0", 18, w / 2, h - 54, "ui.count")
    local clicks = 0
    button(panel, "Count", 40, h - 20, "ui.countButton"):addClickEventListener(function()
        clicks = clicks + 1
        count:setString(tostring(clicks))
    end)
    button(panel, "Reset", w - 40, h - 20, "ui.resetButton"):addClickEventListener(function()
        clicks = 0
        count:setString("0")
    end)
end

local function addSliderAndBar(panel, w, y)
    local bar = ccui.LoadingBar:create("fill.png", PLIST, 50)
    bar:setScale9Enabled(true)
    bar:setCapInsets({x = 10, y = 10, width = 12, height = 12})
    bar:setContentSize({width = w - 20, height = 12})
    bar:setPosition({x = w / 2, y = y - 24})
    bar:setName("ui.bar")
    local track = ccui.ImageView:create("track.png", PLIST)
    track:setScale9Enabled(true)
    track:setCapInsets({x = 10, y = 10, width = 12, height = 12})
    track:setContentSize({width = w - 16, height = 16})
    track:setPosition(bar:getPosition())
    panel:addChild(track)
    panel:addChild(bar)
    local percent = text(panel, "50%", 12, w / 2, y - 42, "ui.percent")

    local slider = ccui.Slider:create()
    slider:loadBarTexture("track.png", PLIST)
    slider:loadProgressBarTexture("fill.png", PLIST)
    slider:loadSlidBallTextures("knob.png", "knob.png", "", PLIST)
    slider:setScale9Enabled(true)
    slider:setCapInsets({x = 10, y = 10, width = 12, height = 12})
    slider:setContentSize({width = w - 20, height = 12})
    slider:setPercent(50)
    slider:setPosition({x = w / 2, y = y})
    slider:setName("ui.slider")
    slider:addEventListener(function(sender, kind)
        if kind ~= 0 then return end
        local p = slider:getPercent()
        bar:setPercent(p)
        percent:setString(p .. "%")
    end)
    panel:addChild(slider)
end

local function addList(panel, w, h)
    local list = ccui.ListView:create()
    list:setDirection(1)
    list:setContentSize({width = w - 12, height = h})
    list:setPosition({x = 6, y = 6})
    list:setItemsMargin(2)
    list:setScrollBarEnabled(true)
    list:setScrollBarColor({r = 250, g = 236, b = 200})
    list:setScrollBarWidth(4)
    list:setScrollBarAutoHideEnabled(false)
    list:setName("ui.list")
    for i = 1, 20 do
        local item = ccui.Layout:create()
        item:setContentSize({width = w - 22, height = 22})
        item:setBackGroundColorType(1)
        item:setBackGroundColor(ITEM)
        item:setTouchEnabled(true)
        local label = text(item, "Item " .. i, 12, (w - 22) / 2, 11)
        label:setTouchEnabled(false)
        list:pushBackCustomItem(item)
    end
    -- The tapped item stands out; the others go back to the plain colour.
    list:addEventListener(function(sender, kind)
        if kind ~= 1 then return end
        local selected = list:getCurSelectedIndex()
        for i, item in ipairs(list:getItems()) do item:setBackGroundColor(i - 1 == selected and ITEM_ON or ITEM) end
    end)
    panel:addChild(list)
end

-- The panel, `w` x `h`, with its lower left corner at (x, y).
function M.add(parent, x, y, w, h)
    local panel = ccui.Layout:create()
    panel:setContentSize({width = w, height = h})
    panel:setBackGroundColorType(1)
    panel:setBackGroundColor({r = 16, g = 24, b = 48})
    panel:setBackGroundColorOpacity(200)
    panel:setPosition({x = x, y = y})
    panel:setName("ui.panel")
    addButtons(panel, w, h)
    addSliderAndBar(panel, w, h - 84)
    addList(panel, w, h - 138)
    parent:addChild(panel)
    return panel
end

return M
