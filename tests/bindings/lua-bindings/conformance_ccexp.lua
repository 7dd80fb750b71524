-- The family's rules on "ccexp" objects: the fast tile map and its layer.
-- `fixtures` is tests/fixtures/.

local function map()
    local m = ccexp.TMXTiledMap:create(fixtures .. "tilemaps/objects.tmx")
    expect_eq(tolua.type(m), "ccexp.TMXTiledMap")
    return m
end

case("NilForAnObjectParameterPassesNull", function()
    local layer = map():getLayer("ground")
    expect_eq(tolua.type(layer), "ccexp.TMXLayer")
    expect_eq(layer:setupTileSprite(nil, {x = 0, y = 0}, 1), layer)
    expect_eq(ccexp.TMXLayer:create(nil, nil, nil), nil, "a layer needs its tile set and infos")
    local bare = ccexp.TMXLayer:new()
    expect_eq(bare:setTileSet(nil), bare)
    expect_eq(bare:getTileSet(), nil)
end)

case("ValueResultsAreOneValue", function()
    local m = map()
    expect_eq(m:getPropertiesForGID(5).solid, "true")
    -- Listed without properties: an empty map, a table like any other.
    expect_eq(type(m:getPropertiesForGID(6)), "table")
    expect_eq(next(m:getPropertiesForGID(6)), nil)
    -- The empty value has no Lua form: nil, never the argument passed.
    expect_eq(m:getPropertiesForGID(999), nil)
    expect_eq(m:getProperty("author"), "us")
    expect_eq(m:getProperty("absent"), nil)
    expect_eq(m:getLayer("ground"):getProperty("absent"), nil)
end)

case("CountTexts", function()
    local m = map()
    expect_eq(error_of(function() m:getPropertiesForGID() end), member("ccexp.TMXTiledMap:getPropertiesForGID", 0, 1))
    local layer = m:getLayer("ground")
    expect_eq(error_of(function() layer:setTileGID(1) end), member("ccexp.TMXLayer:setTileGID", 1, 2))
end)
