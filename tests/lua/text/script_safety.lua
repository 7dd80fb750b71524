-- Text nodes whose inner nodes a script takes away.

local director = cc.Director:getInstance()
local function frames(n)
    for _ = 1, n or 2 do director:mainLoop(1 / 60) end
    collectgarbage()
end

case("LabelBMFontKeepsItsLabelPastRemoveAllChildren", function()
    local label = cc.LabelBMFont:create()
    label:retain()
    label:removeAllChildren()
    frames()
    label:setString("abc")
    label:setWidth(40)
    expect_true(label:getString() == "abc")
    label:getContentSize()
    label:release()
end)
