-- Menus and menu items from Lua. The test lends touch(phase, x, y) (GL
-- coordinates of a 480 x 320 view) and frame().

local function square(size)
    local image = cc.Sprite:create()
    image:setTextureRect({x = 0, y = 0, width = size, height = size})
    return cc.MenuItemSprite:create(image, nil)
end

case("TapHandlerGetsTagAndItemOnATouch", function()
    local a, b = square(40), square(40)
    a:setTag(7)
    local menu = cc.Menu:create(a, b, 5, "x", cc.Node:create())
    expect_eq(menu:getChildrenCount(), 2, "only the menu items are taken")
    a:setPosition(-50, 0)
    b:setPosition(50, 0)
    local scene = cc.Scene:create()
    scene:addChild(menu)
    cc.Director:getInstance():runWithScene(scene)
    frame()
    local got = {}
    a:registerScriptTapHandler(function(tag, item) got[#got + 1] = tag .. " " .. tostring(item == a) end)
    touch("began", 190, 160)
    touch("ended", 190, 160)
    expect_eq(table.concat(got, ";"), "7 true")
    a:unregisterScriptTapHandler()
    touch("began", 190, 160)
    touch("ended", 190, 160)
    expect_eq(#got, 1)
end)

case("ToggleAndLayouts", function()
    local a, b, c = square(30), square(30), square(30)
    local toggle = cc.MenuItemToggle:create(a, b, 3, c)
    expect_eq(toggle:getSelectedIndex(), 0)
    expect_true(toggle:getSelectedItem() == a)
    toggle:setSubItems({5, "x", b})
    expect_eq(toggle:getSelectedIndex(), 0, "the index is not touched")
    expect_true(toggle:getSelectedItem() == b)

    local menu = cc.Menu:create(square(30), square(30), square(30))
    menu:alignItemsInColumns(2, 1)
    local p = menu:getChildren()
    local function at(i) return p[i]:getPositionX() .. "," .. p[i]:getPositionY() end
    expect_eq(at(1) .. " " .. at(2) .. " " .. at(3), "-80,17 80,17 0,-18")
    menu:alignItemsInRows(3)
    expect_eq(at(2), "0,-100", "one column of 100: y = 100 - 40 - 160")
end)

case("ItemFunctions", function()
    expect_eq(cc.MenuItemFont:getFontSize(), 32)
    expect_eq(cc.MenuItemFont:getFontName(), "Marker Felt")
    local atlas = cc.MenuItemAtlasFont:new()
    -- 300 narrowed to a character is 44, the code of ","
    expect_eq(atlas:initWithString(",", "no-such-map.png", 8, 8, 300, nil), true)
    local label = cc.MenuItemLabel:new()
    expect_eq(label:initWithLabel(cc.Node:create(), function() error("never native") end), true)
    label:activate()
    expect_eq(label:isEnabled(), true)
    local font = cc.MenuItemFont:create("Go")
    expect_eq(font:getFontSizeObj() .. " " .. font:getFontNameObj(), "32 Marker Felt")
    expect_eq(font:getString(), "Go")
    -- Names and texts that are no strings are no text, not an error.
    expect_eq(cc.MenuItemFont:create({}):getString(), "")
    expect_eq(cc.MenuItemFont:create(7):getString(), "7")
    expect_eq(tolua.type(cc.MenuItemImage:create(true, {}, print)), "cc.MenuItemImage")
end)

case("Errors", function()
    local item, toggle, menu = square(1), cc.MenuItemToggle:create(square(1)), cc.Menu:create()
    -- The hand-written creators and handlers: no blank before the line feed.
    local manual = {
        {"cc.MenuItem:registerScriptTapHandler", 0, 1, function() item:registerScriptTapHandler() end},
        {"cc.MenuItem:unregisterScriptTapHandler", 1, 0, function() item:unregisterScriptTapHandler(1) end},
        {"cc.MenuItemImage:create", 1, 0, function() cc.MenuItemImage:create("a.png") end},
        {"cc.MenuItemImage:create", 4, 0, function() cc.MenuItemImage:create("a", "b", "c", "d") end},
        {"cc.MenuItemLabel:create", 0, 1, function() cc.MenuItemLabel:create() end},
        {"cc.MenuItemFont:create", 2, 1, function() cc.MenuItemFont:create("a", "b") end},
        {"cc.MenuItemSprite:create", 1, 3, function() cc.MenuItemSprite:create(cc.Node:create()) end},
        {"cc.MenuItemSprite:create", 4, 3, function() cc.MenuItemSprite:create(nil, nil, nil, nil) end},
        {"cc.MenuItemToggle:create", 0, 1, function() cc.MenuItemToggle:create() end},
    }
    for _, c in ipairs(manual) do
        expect_error(string.format("%s has wrong number of arguments: %d, was expecting %d\n", c[1], c[2], c[3]), c[4],
                     c[1])
    end
    -- Called without its class table there is not even a self slot.
    expect_error("create wrong number of arguments: -1, was expecting 0\n", function() cc.Menu.create() end)
    expect_error("'alignItemsInRows' has wrong number of arguments in tolua_cairn_Menu_alignItemsInRows: 0, " ..
                 "was expecting 1\n", function() menu:alignItemsInRows() end)
    expect_error("'alignItemsInColumns' has wrong number of arguments in tolua_cairn_Menu_alignItemsInColumns: 0, " ..
                 "was expecting 1\n", function() menu:alignItemsInColumns() end)

    -- The generated functions: members end in a blank and a line feed,
    -- the font item's statics in a line feed and a blank.
    local generated = {
        {"cc.MenuItem:activate has wrong number of arguments: 1, was expecting 0 \n", function() item:activate(1) end},
        {"cc.MenuItemAtlasFont:initWithString has wrong number of arguments: 5, was expecting 6 \n",
         function() cc.MenuItemAtlasFont:new():initWithString("1", "x.png", 8, 8, 48) end},
        {"cc.MenuItemToggle:setSubItems has wrong number of arguments: 0, was expecting 1 \n",
         function() toggle:setSubItems() end},
        {"cc.Menu:alignItemsVerticallyWithPadding has wrong number of arguments: 0, was expecting 1 \n",
         function() menu:alignItemsVerticallyWithPadding() end},
        {"cc.MenuItemFont:setFontSize has wrong number of arguments: 0, was expecting 1\n ",
         function() cc.MenuItemFont:setFontSize() end},
        {"cc.MenuItemFont:getFontName has wrong number of arguments: 1, was expecting 0\n ",
         function() cc.MenuItemFont:getFontName("x") end},
        {"invalid arguments in function 'lua_cairn_MenuItemToggle_setSubItems'", function() toggle:setSubItems(5) end},
        {"invalid arguments in function 'lua_cairn_Menu_initWithArray'", function() menu:initWithArray(5) end},
        {"invalid arguments in function 'lua_cairn_MenuItemToggle_setSelectedIndex'",
         function() toggle:setSelectedIndex("x") end},
    }
    for _, c in ipairs(generated) do expect_error(c[1], c[2]) end
end)

case("NewItemsStayDisabledUntilInit", function()
    local fresh = cc.MenuItem:new()
    expect_eq(fresh:isEnabled(), false)
    local tapped = 0
    fresh:registerScriptTapHandler(function() tapped = tapped + 1 end)
    fresh:activate()
    expect_eq(tapped, 0, "a disabled item ignores activate")
    fresh:setEnabled(true):activate()
    expect_eq(tapped, 1)

    local normal = cc.Sprite:create()
    local sprite = cc.MenuItemSprite:new()
    expect_eq(sprite:initWithNormalSprite(normal, nil, nil, 5), true)
    expect_true(sprite:getNormalImage() == normal)
    expect_eq(sprite:getSelectedImage(), nil)
    expect_eq(sprite:getDisabledImage(), nil)
    expect_eq(sprite:isEnabled(), true)

    -- The disabled colour is stored; a label already disabled keeps its look.
    local label = cc.MenuItemLabel:create(cc.Label:createWithSystemFont("x", "DejaVu Sans", 12))
    label:setEnabled(false)
    local before = label:getColor()
    label:setDisabledColor({r = 1, g = 2, b = 3})
    local stored, now = label:getDisabledColor(), label:getColor()
    expect_eq(stored.r .. stored.g .. stored.b, "123")
    expect_eq(now.r .. now.g .. now.b, before.r .. before.g .. before.b)

    -- An empty list leaves the toggle with nothing to select or show.
    local toggle = cc.MenuItemToggle:create(square(10), square(10))
    toggle:setSelectedIndex(1)
    toggle:setSubItems({})
    expect_eq(toggle:getSelectedIndex(), 1, "the stored index, unchecked")
    expect_eq(toggle:getSelectedItem(), nil)
    toggle:activate()
    toggle:setSelectedIndex(0)
    expect_eq(toggle:getSelectedItem(), nil)
end)
