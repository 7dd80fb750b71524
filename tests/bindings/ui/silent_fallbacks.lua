-- What the README lists among the things no error tells a script's author:
-- a widget made from a picture that is not there is made all the same,
-- 0 x 0, and a font name the system does not know still gives a label, in
-- the default font. Neither says a word.

case("AWidgetFromAMissingPictureIsEmptyAndSaysNothing", function()
    for name, make in pairs({
        Button = function() return ccui.Button:create("res/no-such-picture.png") end,
        ImageView = function() return ccui.ImageView:create("res/no-such-picture.png") end,
        LoadingBar = function() return ccui.LoadingBar:create("res/no-such-picture.png") end,
        CheckBox = function() return ccui.CheckBox:create("res/no-such-picture.png", "res/no-such-picture.png") end,
    }) do
        local widget
        local said = logged(function() widget = make() end)
        expect_true(widget ~= nil, name .. " is made")
        if widget then
            local size = widget:getContentSize()
            expect_true(size.width == 0 and size.height == 0, name .. " is " .. size.width .. " x " .. size.height)
        end
        expect_eq(said, "", name .. " logs nothing")
    end
end)

case("AnUnknownFontNameGivesALabelInTheDefaultFont", function()
    local made = {}
    local said = logged(function()
        for i, font in ipairs({"No Such Font Anywhere", "Another Font Nobody Has"}) do
            local label = cc.Label:createWithSystemFont("Score 10", font, 24)
            made[i] = label and label:getContentSize().width or -1
        end
    end)
    expect_true(made[1] > 0, "a label with text: " .. made[1])
    expect_eq(made[2], made[1], "both names fall back to the same font")
    expect_eq(said, "", "nothing is logged")
end)
