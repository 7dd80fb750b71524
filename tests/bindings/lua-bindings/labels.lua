-- cc.Label from Lua: creators and their forms, the defaults of the effect
-- calls and the members two wrappers write. The test lends `dir` (the font
-- fixtures), `font` (a TrueType file) and ttf(text), a TrueType label of
-- size 20.

case("CreatorsAndForms", function()
    -- The class registers no constructor of its own (Node's is inherited).
    expect_eq(rawget(cc.Label, "new"), nil)
    expect_eq(type(rawget(cc.Label, "createWithTTF")), "function", "from the hand-written layer")
    expect_eq(tolua.type(cc.Label:create()), "cc.Label")
    expect_eq(tolua.type(cc.Label:createWithSystemFont("hi", "Sans", 12)), "cc.Label")
    expect_eq(cc.Label:createWithBMFont(dir .. "missing.fnt", "x"), nil)
    expect_eq(tolua.type(cc.Label:createWithBMFont(dir .. "text_lf.fnt", "x")), "cc.Label")

    -- Four arguments: the texture form first (nil is no texture), then the file.
    local t = cc.Director:getInstance():getTextureCache():addImage(dir .. "charmap.png")
    expect_eq(tolua.type(cc.Label:createWithCharMap(t, 16, 16, 48)), "cc.Label")
    expect_eq(cc.Label:createWithCharMap(dir .. "charmap.png", 16, 16, 48):getLabelType(), 2)
    expect_eq(cc.Label:createWithCharMap(dir .. "charmap.plist"):getLabelType(), 2)
    expect_eq(cc.Label:create():setCharMap(nil, 1, 2, 3), false)
    expect_eq(cc.Label:create():setCharMap(dir .. "charmap.png", 16, 16, 48), true)
    expect_eq(cc.Label:create():setCharMap(t, 16, 16, 48), true)

    expect_eq(cc.Label:create():initWithTTF({fontFilePath = font, fontSize = 10}, "a"), true)
    expect_eq(cc.Label:create():initWithTTF("a", font, 10), true)

    for _, c in ipairs({
        {function() cc.Label:createWithCharMap() end,
         "cc.Label:createWithCharMap has wrong number of arguments: 0, was expecting 1"},
        {function() cc.Label:createWithBMFont("x") end,
         "cc.Label:createWithBMFont has wrong number of arguments: 1, was expecting 2\n "},
        {function() cc.Label:create():initWithTTF("a") end,
         "cc.Label:initWithTTF has wrong number of arguments: 1, was expecting 3 \n"},
        {function() cc.Label:create():enableOutline() end,
         "cc.Label:enableOutline has wrong number of arguments: 0, was expecting 1 \n"},
        {function() cc.Label:create():enableShadow(5) end, "invalid arguments in function 'lua_cairn_Label_enableShadow'"},
        {function() cc.Label:create():setAlignment() end,
         "cc.Label:setAlignment has wrong number of arguments: 0, was expecting 1 \n"},
    }) do
        expect_error(c[2], c[1])
    end
end)

case("EffectsAlignmentsAndMembers", function()
    local l = ttf("hello")
    l:enableShadow()
    local c, o = l:getShadowColor(), l:getShadowOffset()
    expect_eq(c.r .. c.g .. c.b .. c.a .. " " .. o.width .. "," .. o.height .. " " .. l:getShadowBlurRadius(), "0001 2,-2 0")
    expect_eq(error_of(function() l:enableOutline({r = 255, g = 0, b = 0, a = 255}) end), nil)

    -- Without an argument it turns off every effect, as effect 8 does.
    local a, b = ttf("x"), ttf("x")
    for _, k in ipairs({a, b}) do
        k:enableShadow()
        k:enableOutline({r = 1, g = 1, b = 1, a = 255}, 2)
    end
    a:disableEffect()
    b:disableEffect(8)
    expect_eq(tostring(a:isShadowEnabled()) .. a:getLabelEffectType() .. a:getOutlineSize(),
              tostring(b:isShadowEnabled()) .. b:getLabelEffectType() .. b:getOutlineSize())
    expect_eq(a:isShadowEnabled(), false)

    l:setDimensions(100, 50)
    l:setWidth(80)
    l:setHeight(40)
    l:setWidth(70)
    expect_eq(l:getWidth() .. "x" .. l:getHeight(), "70x40")
    l:setAlignment(2, 1)
    l:setAlignment(0)
    l:setVerticalAlignment(2)
    l:setHorizontalAlignment(1)
    expect_eq(l:getHorizontalAlignment() .. l:getVerticalAlignment() .. l:getTextAlignment(), "121")

    -- Written straight into the label: no relayout takes the count back.
    local n = ttf("one line")
    n:updateContent()
    n:setCurrNumLines(3)
    expect_eq(n:getStringNumLines(), 3)
    expect_eq(n:setVisibleShadow(true):setVisibleShadow(false), n)

    -- With the system-font switch on, a TrueType label's first update
    -- schedules the delayed outline and shadow, unless the script said no.
    local d = cc.Director:getInstance()
    d:setUseSystemFont(true)
    local plain, quiet = ttf("a"), ttf("a")
    quiet:setVisibleShadow(true)
    quiet:setVisibleShadow(false)
    plain:updateContent()
    quiet:updateContent()
    d:setUseSystemFont(false)
    expect_eq(plain:getNumberOfRunningActions() .. " " .. quiet:getNumberOfRunningActions(), "1 0")

    -- Style keys in a config table are not read.
    local s = cc.Label:create()
    s:setTTFConfig({fontFilePath = font, fontSize = 20, italics = true, bold = true})
    s:setString("x")
    expect_eq(s:getLabelEffectType(), ttf("x"):getLabelEffectType())
    expect_eq(s:getTTFConfig().fontSize .. " " .. s:getTTFConfig().glyphs, "20 1")

    -- The atlas has no Lua class: nil, never the label itself.
    n:updateContent()
    expect_eq(n:getFontAtlas(), nil)
    expect_eq(select("#", n:getFontAtlas()), 1)
end)
