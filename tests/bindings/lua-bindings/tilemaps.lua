-- Tile maps from Lua: the parsed records of "cc", the classic layer and map
-- with the hand-written GID functions, the atlas, and "ccexp"'s fast map and
-- layer. The test lends dir, the folder of the tile map fixtures.

case("ParsedRecords", function()
    local g = cc.TMXObjectGroup:new()
    expect_eq(next(g:getObject("door")), nil)
    g:setObjects({{name = "door", x = 3}})
    local d = g:getObject("door")
    d.x = 9
    expect_eq(d.name .. " " .. g:getObject("door").x, "door 3", "an object reads as a copy")

    local m, g1, g2 = cc.TMXMapInfo:new(), cc.TMXObjectGroup:new(), cc.TMXObjectGroup:new()
    g1:setGroupName("one")
    g2:setGroupName("two")
    local c1 = g1:getReferenceCount()
    m:setObjectGroups({g1, 42, g2})
    local gs = m:getObjectGroups()
    expect_eq(#gs .. " " .. gs[1]:getGroupName() .. " " .. gs[2]:getGroupName(), "2 one two")
    expect_eq(tolua.type(gs[1]) .. " " .. (g1:getReferenceCount() - c1), "cc.TMXObjectGroup 1")
    m:setObjectGroups({})
    expect_eq(#m:getObjectGroups() .. " " .. (g1:getReferenceCount() - c1), "0 0")
    expect_error("invalid arguments in function 'lua_cairn_TMXMapInfo_setObjectGroups'",
                 function() m:setObjectGroups(5) end)

    m:setTileProperties({["5"] = {kind = "water"}})
    local tp = m:getTileProperties()
    local k = next(tp)
    expect_eq(type(k) .. " " .. k .. " " .. tp["5"].kind .. " " .. tostring(next(tp, k)), "string 5 water nil")
    m:setParentGID(-1)
    expect_eq(m:getParentGID(), -1)
    expect_eq(cc.TMXMapInfo:create(dir .. "missing.tmx"), nil)
    expect_eq(tostring(m.retain) .. " " .. tostring(m.getReferenceCount), "nil nil")
    expect_eq(type(g1.retain), "function")

    local info = cc.TMXMapInfo:create(dir .. "ortho_csv.tmx")
    expect_eq(info:getMapSize().width .. " " .. #info:getLayers() .. " " .. #info:getTilesets(), "4 1 1")
    -- No layer has loaded the image yet, so its width is unknown: one row.
    local r = info:getTilesets()[1]:getRectForGID(6)
    expect_eq(r.x .. "," .. r.y .. "," .. r.width, "160,0,32")
    expect_error("cc.TMXMapInfo:createWithXML has wrong number of arguments: 1, was expecting 2\n ",
                 function() info:createWithXML("<map/>") end)
end)

case("ClassicLayerAndMap", function()
    local map = cc.TMXTiledMap:create(dir .. "ortho_csv.tmx")
    local layer = map:getLayer("ground")
    expect_eq(tolua.type(layer) .. " " .. map:getLayerNum(), "cc.TMXLayer 1")
    expect_eq(map:getLayer("nothing"), nil)
    expect_eq(map:getObjectGroup("nothing"), nil)
    expect_eq(map:setMapOrientation(2):getMapOrientation(), 2)
    expect_eq(cc.TMXTiledMap:create(dir .. "missing.tmx"), nil)

    -- Cell (0, 3) holds GID 3 with the horizontal flag.
    local gid, flags = layer:getTileGIDAt({x = 0, y = 3}, 0)
    expect_eq(gid .. " " .. flags, "3 2147483648")
    gid, flags = layer:getTileGIDAt({x = 0, y = 3})
    expect_eq(gid .. " " .. flags, "3 0")
    expect_eq(select("#", layer:getTileGIDAt({}, {})), 0)
    expect_error("cc.TMXLayer:getTileGIDAt has wrong number of arguments: 0, was expecting 1 \n",
                 function() layer:getTileGIDAt() end)
    layer:setTileGID(7, {x = 1, y = 2})
    expect_eq(layer:getTileGIDAt({x = 1, y = 2}), 7)
    layer:setTileGID(2, {x = 1, y = 2}, 0x40000000)
    expect_eq(select(2, layer:getTileGIDAt({x = 1, y = 2}, 0)), 1073741824)
    expect_error("cc.TMXLayer:setTileGID has wrong number of arguments: 2, was expecting 2 \n",
                 function() layer:setTileGID({}, {x = 1, y = 1}) end)
    expect_eq(tolua.type(layer:getTileAt({x = 0, y = 0})), "cc.Sprite")
    expect_eq(layer:getTileAt({x = 2, y = 2}), nil)
    expect_eq(layer:getTileAt({x = 99, y = -5}), nil)

    local ts = layer:getTileSet()
    local c = ts:getReferenceCount()
    layer:setTileSet(ts)
    expect_eq(ts:getReferenceCount() - c, 0, "setting the same tile set keeps its count")
    layer:setTileSet(nil)
    expect_eq(layer:getTileSet(), nil)
    expect_eq(cc.TMXLayer:create(nil, cc.TMXLayerInfo:new(), cc.TMXMapInfo:new()), nil)

    expect_error("Table's len equal 0", function() layer:setTiles({}) end)
    expect_error("cc.TMXLayer:setTiles: the table holds 3 GIDs, the layer has 16 cells",
                 function() layer:setTiles({1, 2, 3}) end)
    local t = {}
    for i = 1, 16 do t[i] = i end
    t[2] = 0 / 0
    t[3] = "x"
    layer:setTiles(t)
    expect_eq(layer:getTileGIDAt({x = 0, y = 0}) .. layer:getTileGIDAt({x = 1, y = 0}) ..
              layer:getTileGIDAt({x = 3, y = 3}), "1016")
    layer:releaseMap()
    expect_eq(layer:getTileGIDAt({x = 0, y = 0}), 0)
end)

-- Layers made by scripts from one parsed layer: the first takes its cells,
-- the next gets none, and nothing is freed twice.
case("LayersFromOneLayerInfo", function()
    local info = cc.TMXMapInfo:create(dir .. "ortho_csv.tmx")
    local ts, li = info:getTilesets()[1], info:getLayers()[1]
    local a = cc.TMXLayer:create(ts, li, info)
    local b = cc.TMXLayer:create(ts, li, info)
    local f = ccexp.TMXLayer:create(ts, li, info)
    expect_eq(a:getTileGIDAt({x = 1, y = 0}) .. " " .. b:getTileGIDAt({x = 1, y = 0}) .. " " ..
              f:getTileGIDAt({x = 1, y = 0}), "2 0 0")
end)

-- A layer that holds no tile, as large as a layer may claim: both kinds
-- read it as empty, and a tile set from the script reads back.
case("EmptyLayerTakesATile", function()
    local xml = '<map width="2048" height="2048" tilewidth="32" tileheight="32">' ..
                '<tileset firstgid="1" tilewidth="32" tileheight="32"><image source="tiles.png"/></tileset>' ..
                '<layer name="e" width="2048" height="2048"><data></data></layer></map>'
    expect_eq(cc.TMXTiledMap:createWithXML(xml, dir):getChildrenCount(), 0)
    for _, kind in ipairs({cc.TMXLayer, ccexp.TMXLayer}) do
        local info = cc.TMXMapInfo:createWithXML(xml, dir)
        local layer = kind:create(info:getTilesets()[1], info:getLayers()[1], info)
        layer:setupTiles()
        expect_eq(layer:getTileGIDAt({x = 2047, y = 2047}) .. " " .. tostring(layer:getTileAt({x = 5, y = 5})), "0 nil")
        layer:setTileGID(6, {x = 2047, y = 2047}, 0x40000000)
        local gid, flags = layer:getTileGIDAt({x = 2047, y = 2047}, 0)
        expect_eq(gid .. " " .. flags .. " " .. layer:getTileGIDAt({x = 2046, y = 2047}), "6 1073741824 0")
    end
end)

case("TileMapAtlas", function()
    local a = cc.TileMapAtlas:create(dir .. "atlas_tiles.png", dir .. "map_raw.tga", 16, 16)
    local c = a:getTileAt({x = 1, y = 0})
    expect_eq(c.r .. "," .. c.g .. "," .. c.b, "5,7,9")
    a:setTile({r = 9, g = 0, b = 0}, {x = 1, y = 0})
    expect_eq(a:getTileAt({x = 1, y = 0}).r, 9)
    expect_eq(a:getTileAt({x = 1e300, y = 0 / 0}).r, 0)
    expect_eq(cc.TileMapAtlas:create(dir .. "atlas_tiles.png", dir .. "missing.tga", 16, 16), nil)
    expect_error("cc.TileMapAtlas:setTile has wrong number of arguments: 1, was expecting 2 \n",
                 function() a:setTile({r = 1}) end)
end)

case("FastMapAndLayer", function()
    expect_eq(rawget(ccexp.TMXTiledMap, "new"), nil)
    local map = ccexp.TMXTiledMap:create(dir .. "ortho_base64.tmx")
    local layer = map:getLayer("ground")
    expect_eq(tolua.type(map) .. " " .. tolua.type(layer), "ccexp.TMXTiledMap ccexp.TMXLayer")
    expect_eq(map:getLayer("nothing"), nil)
    expect_eq(map:getObjectGroup("nothing"), nil)
    expect_eq(ccexp.TMXTiledMap:createWithXML("", ""), nil)

    -- Cell (1, 3) holds GID 4 with the diagonal and horizontal flags.
    local gid, flags = layer:getTileGIDAt({x = 1, y = 3}, 0)
    expect_eq(gid .. " " .. flags, "4 -1610612736")
    gid, flags = layer:getTileGIDAt({x = 1, y = 3})
    expect_eq(gid .. " " .. flags, "4 0")
    expect_error("ccexp.TMXLayer:getTileGIDAt has wrong number of arguments: 3, was expecting 1 \n",
                 function() layer:getTileGIDAt({}, 1, 2) end)
    expect_eq(select("#", layer:getTileGIDAt("x")), 0)
    layer:setTileGID(6, {x = 1, y = 2})
    expect_eq(layer:getTileGIDAt({x = 1, y = 2}), 6)
    layer:setTileGID(5, {x = 1, y = 2}, -2147483648)
    expect_eq(select(2, layer:getTileGIDAt({x = 1, y = 2}, 0)), -2147483648)
    layer:setProperties({})
    expect_eq(next(layer:getProperties()), nil)
    local ts = layer:getTileSet()
    local c = ts:getReferenceCount()
    layer:setTileSet(ts)
    expect_eq(ts:getReferenceCount() - c, 0, "setting the same tile set keeps its count")
    expect_eq(tolua.type(layer:getTileAt({x = 0, y = 0})), "cc.Sprite")
    expect_eq(layer:getTileAt({x = -1, y = 0}), nil)
    expect_eq(ccexp.TMXLayer:create(nil, cc.TMXLayerInfo:new(), cc.TMXMapInfo:new()), nil)
    expect_error("invalid arguments in function 'lua_cairn_experimental_TMXLayer_create'",
                 function() ccexp.TMXLayer:create(1, 2, 3) end)
    expect_error("ccexp.TMXLayer:setTileGID has wrong number of arguments: 2, was expecting 2 \n",
                 function() layer:setTileGID({}, {x = 1, y = 1}) end)
end)
