-- Text nodes whose inner nodes a script takes away, and values at the limits
-- of their types.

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

case("LabelsKeepTheirInnerNodesPastRemoveAllChildren", function()
    local l = cc.LabelTTF:create("abc", "", 12)
    l:retain()
    l:removeAllChildren()
    frames()
    l:setDimensions({width = 10, height = 10})
    l:setString("de")
    expect_eq(l:getString(), "de")
    l:release()
    -- a sibling: the underline a label draws with
    local u = cc.Label:createWithSystemFont("abc", "", 12)
    u:retain()
    u:enableUnderline()
    u:removeAllChildren()
    frames()
    u:setString("underlined")
    u:disableEffect()
    frames()
    u:release()
end)

-- A character map's first character may be any int; the cell a character
-- picks is its distance from it, taken modulo 256.
case("LabelAtlasStartCharAtTheIntLimits", function()
    for _, start in ipairs({-2 ^ 31, 2 ^ 31 - 1, 2 ^ 53, -math.huge, 0 / 0, 48}) do
        local label = cc.LabelAtlas:_create("0129", fixtures .. "images/grey16.png", 4, 4, start)
        expect_true(label ~= nil, tostring(start))
        label:retain()
        label:setString("~ 0")
        frames(1)
        expect_eq(label:getString(), "~ 0")
        label:release()
    end
end)
