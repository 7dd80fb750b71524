-- A vertical layout of buttons and a radio group built through the "ccui"
-- bindings, laid out by real frames of the Director and read back.

local director = cc.Director:getInstance()

local function column()
    local c = ccui.Layout:create()
    c:setLayoutType(1)
    c:setContentSize({width = 100, height = 200})
    local buttons = {}
    for i = 1, 3 do
        local b = ccui.Button:create()
        b:ignoreContentAdaptWithSize(false)
        b:setContentSize({width = 80, height = 40})
        b:setTitleText("button " .. i)
        c:addChild(b)
        buttons[i] = b
    end
    return c, buttons
end

local function radioGroup(scene)
    local group = ccui.RadioButtonGroup:create()
    scene:addChild(group)
    local radios = {}
    for i = 1, 3 do
        radios[i] = ccui.RadioButton:create()
        group:addRadioButton(radios[i])
        scene:addChild(radios[i])
    end
    return group, radios
end

-- Radio buttons of one group: the group answers with the selected index.
case("RadioGroupSelection", function()
    expect_true(type(ccui) == "table" and type(ccui.Layout) == "table", "the ccui module is open")
    local group, radios = radioGroup(cc.Scene:create())
    group:setSelectedButton(radios[3])
    expect_true(group:getSelectedButtonIndex() == 2 and radios[3]:isSelected(), "selected by object")
    group:setSelectedButton(0)
    expect_true(group:getSelectedButtonIndex() == 0 and radios[1]:isSelected() and not radios[3]:isSelected(),
                "selected by index")
    expect_true(group:getNumberOfRadioButtons() == 3 and group:getRadioButtonByIndex(3) == nil, "the group's buttons")
end)

-- Stacked from the top, each at its centre (anchor 0.5); the selection
-- survives the frames.
case("FramesLayOutTheColumn", function()
    local scene = cc.Scene:create()
    local c, buttons = column()
    expect_eq(c:getLayoutType(), 1, "a vertical layout")
    scene:addChild(c)
    local group, radios = radioGroup(scene)
    group:setSelectedButton(radios[1])
    director:runWithScene(scene)
    director:mainLoop(1 / 60)
    director:mainLoop(1 / 60)
    local ys = {}
    for i, b in ipairs(buttons) do
        local x, y = b:getPosition()
        ys[i] = y
        expect_eq(x, 40, "button " .. i .. " at the left edge")
    end
    expect_eq(table.concat(ys, " "), "180 140 100", "stacked")
    expect_eq(group:getSelectedButtonIndex(), 0, "the selection survives the frames")
end)
