-- A vertical layout of buttons and a radio group built through the "ccui"
-- bindings inside the shell, laid out by a real frame and read back. Run by
-- cairn-app --test; a failure names the file and line of the check.
local check = dofile(debug.getinfo(1, "S").source:match("^@?(.*/)") .. "support/checks.lua")

check(type(ccui) == "table" and type(ccui.Layout) == "table", "the ccui module is open at launch")

local director = cc.Director:getInstance()
local scene = cc.Scene:create()
local column = ccui.Layout:create()
column:setLayoutType(1)
column:setContentSize({width = 100, height = 200})
check(column:getLayoutType() == 1, "a vertical layout")
local buttons = {}
for i = 1, 3 do
    local b = ccui.Button:create()
    b:ignoreContentAdaptWithSize(false)
    b:setContentSize({width = 80, height = 40})
    b:setTitleText("button " .. i)
    column:addChild(b)
    buttons[i] = b
end
scene:addChild(column)

-- Radio buttons of one group: the group answers with the selected index.
local group = ccui.RadioButtonGroup:create()
scene:addChild(group)
local radios = {}
for i = 1, 3 do
    radios[i] = ccui.RadioButton:create()
    group:addRadioButton(radios[i])
    scene:addChild(radios[i])
end
group:setSelectedButton(radios[3])
check(group:getSelectedButtonIndex() == 2 and radios[3]:isSelected(), "selected by object")
group:setSelectedButton(0)
check(group:getSelectedButtonIndex() == 0 and radios[1]:isSelected() and not radios[3]:isSelected(),
      "selected by index")
check(group:getNumberOfRadioButtons() == 3 and group:getRadioButtonByIndex(3) == nil, "the group's buttons")

director:runWithScene(scene)
local frames = 0
local entry
entry = director:getScheduler():scheduleScriptFunc(function()
    frames = frames + 1
    if frames < 2 then return end
    director:getScheduler():unscheduleScriptEntry(entry)
    -- Stacked from the top, each at its centre (anchor 0.5).
    local ys = {}
    for i, b in ipairs(buttons) do
        local x, y = b:getPosition()
        ys[i] = y
        check(x == 40, "button " .. i .. " at the left edge, x " .. x)
    end
    check(ys[1] == 180 and ys[2] == 140 and ys[3] == 100, "stacked: " .. table.concat(ys, " "))
    check(group:getSelectedButtonIndex() == 0, "the selection survives the frames")
end, 0, false)
