-- The old global names: value classes, CCArray and CCString, the old label
-- classes, the kmGL functions and the cast that takes old type names.
-- `fnt` is a bitmap-font fixture; matrixTop() gives the Director's
-- model-view top as 16 numbers.

local function ferror(name)
    return "error in function '" .. name .. "'."
end
local function starts(text, prefix) return type(text) == "string" and text:sub(1, #prefix) == prefix end

case("ValueClassesMakeTables", function()
    local p = CCPoint(3, 4)
    expect_eq(p.x .. " " .. p.y, "3 4")
    local z = CCPoint:new()
    expect_eq(z.x .. " " .. z.y, "0 0")
    local r = CCRect:new(1, 2, 3, 4)
    expect_eq(r.x .. r.y .. r.width .. r.height, "1234")
    local s = CCSize:new_local(5, 6)
    expect_eq(s.width .. " " .. s.height, "5 6")
    expect_true(starts(error_of(function() CCPoint:new("a") end), ferror("new")))
    expect_true(starts(error_of(function() CCSize.new(5) end), ferror("new")))
end)

case("ArraysCountFromZeroAndRefuseIndicesOutside", function()
    local a = CCArray:create()
    local n1, n2, n3 = cc.Node:create(), cc.Node:create(), cc.Node:create()
    a:addObject(n1)
    a:addObject(n2)
    expect_eq(a:count(), 2)
    expect_eq(a:objectAtIndex(0), n1)
    expect_eq(tolua.type(a:objectAtIndex(0)), "cc.Node")
    expect_eq(a:objectAtIndex(2), nil)
    expect_eq(a:objectAtIndex(-1), nil)
    expect_eq(a:indexOfObject(n2), 1)
    expect_eq(a:indexOfObject(n3), 2 ^ 32 - 1)
    expect_eq(a:lastObject(), n2)
    expect_eq(a:containsObject(n1), true)

    a:insertObject(n3, 2)
    expect_eq(a:objectAtIndex(2), n3)
    a:exchangeObjectAtIndex(0, 2)
    expect_eq(a:objectAtIndex(0), n3)
    a:replaceObjectAtIndex(1, n1)
    expect_eq(a:count() .. " " .. a:indexOfObject(n2), "3 " .. (2 ^ 32 - 1))
    local b = CCArray:create()
    b:addObjectsFromArray(a)
    expect_eq(b:isEqualToArray(a), true)
    b:reverseObjects()
    expect_eq(b:objectAtIndex(0), n1)

    -- Mutators given an index outside the array raise instead of writing.
    for _, bad in ipairs({
        function() a:insertObject(n2, 4) end,
        function() a:removeObjectAtIndex(3) end,
        function() a:fastRemoveObjectAtIndex(2 ^ 31) end,
        function() a:exchangeObjectAtIndex(0, 3) end,
        function() a:replaceObjectAtIndex(-1, n2) end,
    }) do
        expect_true(error_of(bad) ~= nil)
    end
    expect_eq(a:count(), 3)
    expect_true(starts(error_of(function() a:removeObjectAtIndex(7) end), ferror("removeObjectAtIndex")))
    expect_true(starts(error_of(function() a:objectAtIndex("x") end), ferror("objectAtIndex")))
    expect_true(starts(error_of(function() a:addObject(5) end), ferror("addObject")))
    expect_true(starts(error_of(function() CCArray.count(cc.Node:create()) end), ferror("count")))
    expect_error(true, function() CCArray:createWithCapacity(2 ^ 40) end)
    expect_error(true, function() CCArray:createWithCapacity(-1) end)
    expect_eq(CCArray:createWithCapacity(20):capacity(), 20)

    -- Removing with release false leaves the object to the frame's pool.
    local kept = cc.Node:create()
    kept:retain()
    local c = CCArray:createWithObject(kept)
    c:removeLastObject(false)
    expect_eq(c:count(), 0)
    expect_eq(kept:getReferenceCount(), 3)
    kept:release()
    a:removeLastObject()
    expect_eq(a:count(), 2)
    a:removeAllObjects()
    expect_eq(a:count(), 0)
end)

case("StringsReadTheirValues", function()
    local s = CCString:create("42.5")
    expect_eq(tolua.type(s), "CCString")
    expect_eq(s:intValue() .. " " .. s:doubleValue() .. " " .. s:length(), "42 42.5 4")
    expect_eq(s:getCString(), "42.5")
    expect_eq(s:compare("42.5"), 0)
    expect_eq(s:isEqual(CCString:create("42.5")), true)
    expect_eq(CCString:createWithData("abcdef", 4):getCString(), "abcd")
    expect_true(starts(error_of(function() CCString:createWithData("abc", 4) end), ferror("createWithData")))
    expect_true(starts(error_of(function() CCString:createWithData("abc", -1) end), ferror("createWithData")))
    expect_true(starts(error_of(function() s:compare() end), ferror("compare")))
end)

case("MatrixFunctionsAndTheirTests", function()
    local m = {}
    for i = 1, 16 do m[i] = i end
    kmGLPushMatrix()
    kmGLLoadMatrix(m)
    local top = matrixTop()
    expect_eq(top[1] .. " " .. top[16], "1 16")
    -- A longer table's rest is not read; a shorter one keeps the identity.
    local long = {}
    for i = 1, 40 do long[i] = 2 end
    kmGLLoadMatrix(long)
    expect_eq(matrixTop()[16], 2)
    kmGLLoadMatrix({5})
    top = matrixTop()
    expect_eq(top[1] .. " " .. top[6] .. " " .. top[2], "5 1 0")
    kmGLTranslatef(1, 2, 3)
    expect_eq(matrixTop()[13] .. " " .. matrixTop()[14], "5 2")
    kmGLPopMatrix()
    expect_true(starts(error_of(function() kmGLLoadMatrix({1, "x"}) end), ferror("kmGLLoadMatrix")))
    expect_true(starts(error_of(function() kmGLLoadMatrix("x") end), ferror("kmGLLoadMatrix")))
    expect_true(starts(error_of(function() kmGLTranslatef(1, 2) end), ferror("kmGLTranslatef")))
end)

case("CastTakesOldNamesAndChecksTheObject", function()
    local sprite = cc.Sprite:create()
    local node = cc.Node:create()
    expect_eq(tolua.type(tolua.cast(node, "Node")), "cc.Node")
    expect_eq(tolua.cast(node, "cc.Node"), node)
    -- Old value names skip the prefix rule; a node is no point.
    expect_eq(tolua.cast(node, "CCPoint"), nil)
    -- A cast never retypes an object as what it is not.
    expect_eq(tolua.cast(node, "cc.Sprite"), nil)
    expect_eq(tolua.type(node), "cc.Node")
    expect_eq(tolua.cast(sprite, "cc.Node"), sprite)
    expect_eq(tolua.cast(sprite, "CCNode"), nil)
    expect_eq(tolua.cast(5, "cc.Node"), nil)
    expect_eq(tolua.cast(sprite, "NoSuchClass"), nil)
end)

case("OldLabelClasses", function()
    local t = cc.LabelTTF:create("text", "Arial", 20)
    local d = t:getDimensions()
    expect_eq(d.width .. " " .. d.height, "0 0")
    expect_eq(t:getHorizontalAlignment() .. " " .. t:getVerticalAlignment(), "1 0")
    local fresh = cc.LabelTTF:new()
    expect_eq(fresh:initWithString("text", "Arial", 20), true)
    expect_eq(fresh:getHorizontalAlignment(), 0)
    expect_eq(select("#", t:setString("other")), 0)
    expect_eq(t:getString(), "other")
    expect_eq(select("#", t:setFontSize(30)), 0)
    expect_eq(t:getFontSize(), 30)

    expect_eq(select("#", t:enableStroke({r = 255, g = 0, b = 0}, 2)), 0)
    expect_eq(select("#", t:enableShadow({width = 2, height = -2}, 0.5, 1, false)), 0)
    expect_eq(select("#", t:disableShadow()), 0)
    expect_eq(type(t:getTextDefinition().fontName), "string")
    expect_eq(error_of(function() t:setBlendFunc(5) end):find("invalid arguments in function 'lua_cairn_LabelTTF_setBlendFunc'", 1, true) ~= nil, true)
    expect_eq(error_of(function() t:setString() end), member("cc.LabelTTF:setString", 0, 1))

    local b = cc.LabelBMFont:create()
    expect_eq(tolua.type(b), "cc.LabelBMFont")
    expect_eq(error_of(function() cc.LabelBMFont:create("x") end), wrong_count("cc.LabelBMFont:create", 1, 2))
    expect_eq(select("#", b:getLetter("a")), 0)
    local f = cc.LabelBMFont:create("ab", fnt)
    expect_true(f ~= nil)
    expect_eq(f:getString(), "ab")
    expect_eq(select("#", f:setString("abc")), 0)
    expect_eq(select("#", f:setBlendFunc({src = 1, dst = 0})), 0)
    expect_eq(f:getBlendFunc().src, 1)
    local bad = error_of(function() f:setBlendFunc("x") end)
    expect_eq(bad and bad:find("invalid arguments in function 'lua_cairn_LabelBMFont_setBlendFunc'", 1, true) ~= nil, true, bad)
    expect_eq(cc.LabelBMFont:create("x", "missing.fnt"), nil)
end)
