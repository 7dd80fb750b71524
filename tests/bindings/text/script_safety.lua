-- Text nodes whose inner nodes a script takes away.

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
