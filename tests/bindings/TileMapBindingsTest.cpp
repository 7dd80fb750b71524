// Tile maps from Lua: the parsed records of "cc", the classic layer and
// map with the hand-written GID functions, the atlas, and "ccexp"'s fast
// map and layer.
#include <string>

#include "bindings/BindingsTestSupport.h"
#include "support/TestSupport.h"

namespace cairn {
namespace bindingstest {
namespace {

// Gives the scripts a global dir with the fixture folder. It ends in a slash, so that a script
// only appends a file name.
class TileMapBindingsTest : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        ASSERT_EQ(run("dir = '" + test::fixturePath("tilemaps") + "/'"), "");
    }
};

TEST_F(TileMapBindingsTest, ParsedRecords) {
    // An unknown name answers with an empty table, not nil: next(nil) would raise an error instead
    // of returning nil.
    EXPECT_EQ(eval("g = cc.TMXObjectGroup:new()", "next(g:getObject('door'))"), "nil");
    // getObject hands out a copy. Writing 9 into d leaves the stored record at 3, as a second
    // getObject shows.
    ASSERT_EQ(run("g:setObjects({{name = 'door', x = 3}}) d = g:getObject('door') d.x = 9"), "");
    EXPECT_EQ(eval("", "d.name .. ' ' .. g:getObject('door').x"), "door 3");

    // c1 is the count before the map info holds the group, so the checks below compare differences
    // and do not depend on who else holds it.
    ASSERT_EQ(run("m = cc.TMXMapInfo:new() g1 = cc.TMXObjectGroup:new() g2 = cc.TMXObjectGroup:new()"
                  "g1:setGroupName('one') g2:setGroupName('two') c1 = g1:getReferenceCount()"),
              "");
    // 42 is no object and is skipped without a gap, so g2 moves up to index 2.
    ASSERT_EQ(run("m:setObjectGroups({g1, 42, g2})"), "");
    EXPECT_EQ(eval("gs = m:getObjectGroups()", "#gs .. ' ' .. gs[1]:getGroupName() .. ' ' .. gs[2]:getGroupName()"),
              "2 one two");
    // The map info holds one reference to each group, and the table returned to Lua adds none.
    EXPECT_EQ(eval("", "tolua.type(gs[1]) .. ' ' .. (g1:getReferenceCount() - c1)"), "cc.TMXObjectGroup 1");
    // Replacing the list releases the old groups, which brings the difference back from 1 to 0.
    EXPECT_EQ(eval("m:setObjectGroups({})", "#m:getObjectGroups() .. ' ' .. (g1:getReferenceCount() - c1)"), "0 0");
    EXPECT_EQ(run("m:setObjectGroups(5)"), "invalid arguments in function 'lua_cairn_TMXMapInfo_setObjectGroups'");

    // The key goes in as the string '5' and has to come back as a string, since tp[5] and tp['5']
    // are different entries in Lua. next(tp, k) being nil shows that it is the only one.
    ASSERT_EQ(run("m:setTileProperties({['5'] = {kind = 'water'}}) tp = m:getTileProperties()"), "");
    EXPECT_EQ(eval("k = next(tp)", "type(k) .. ' ' .. k .. ' ' .. tp['5'].kind .. ' ' .. tostring(next(tp, k))"),
              "string 5 water nil");
    EXPECT_EQ(eval("m:setParentGID(-1)", "m:getParentGID()"), "-1");
    EXPECT_EQ(eval("", "cc.TMXMapInfo:create(dir .. 'missing.tmx')"), "nil");
    // A map info offers scripts no reference counting, whereas an object group does.
    EXPECT_EQ(eval("", "tostring(m.retain) .. ' ' .. tostring(m.getReferenceCount)"), "nil nil");
    EXPECT_EQ(eval("", "type(g1.retain)"), "function");

    ASSERT_EQ(run("info = cc.TMXMapInfo:create(dir .. 'ortho_csv.tmx')"), "");
    EXPECT_EQ(eval("", "info:getMapSize().width .. ' ' .. #info:getLayers() .. ' ' .. #info:getTilesets()"), "4 1 1");
    // No layer has loaded the image yet, so its width is unknown: one row.
    EXPECT_EQ(eval("r = info:getTilesets()[1]:getRectForGID(6)", "r.x .. ',' .. r.y .. ',' .. r.width"), "160,0,32");
    EXPECT_EQ(run("info:createWithXML('<map/>')"),
              "cc.TMXMapInfo:createWithXML has wrong number of arguments: 1, was expecting 2\n ");
}

TEST_F(TileMapBindingsTest, ClassicLayerAndMap) {
    ASSERT_EQ(run("map = cc.TMXTiledMap:create(dir .. 'ortho_csv.tmx') layer = map:getLayer('ground')"), "");
    EXPECT_EQ(eval("", "tolua.type(layer) .. ' ' .. map:getLayerNum()"), "cc.TMXLayer 1");
    EXPECT_EQ(eval("", "map:getLayer('nothing')"), "nil");
    EXPECT_EQ(eval("", "map:getObjectGroup('nothing')"), "nil");
    EXPECT_EQ(eval("", "map:setMapOrientation(2):getMapOrientation()"), "2");
    EXPECT_EQ(eval("", "cc.TMXTiledMap:create(dir .. 'missing.tmx')"), "nil");

    // Cell (0, 3) holds GID 3 with the horizontal flag.
    EXPECT_EQ(eval("gid, flags = layer:getTileGIDAt({x = 0, y = 3}, 0)", "gid .. ' ' .. flags"), "3 2147483648");
    // The flags are reported only when a second argument is passed. Without it the same cell gives
    // 0, though its horizontal flag is set.
    EXPECT_EQ(eval("gid, flags = layer:getTileGIDAt({x = 0, y = 3})", "gid .. ' ' .. flags"), "3 0");
    // Arguments that do not convert give no results at all and raise no error, which select('#')
    // tells apart from nil.
    EXPECT_EQ(eval("", "select('#', layer:getTileGIDAt({}, {}))"), "0");
    EXPECT_EQ(run("layer:getTileGIDAt()"),
              "cc.TMXLayer:getTileGIDAt has wrong number of arguments: 0, was expecting 1 \n");
    EXPECT_EQ(eval("layer:setTileGID(7, {x = 1, y = 2})", "layer:getTileGIDAt({x = 1, y = 2})"), "7");
    // 0x40000000 is 1073741824. select(2, ...) skips the GID and leaves the flags.
    EXPECT_EQ(
        eval("layer:setTileGID(2, {x = 1, y = 2}, 0x40000000)", "select(2, layer:getTileGIDAt({x = 1, y = 2}, 0))"),
        "1073741824");
    // A GID of the wrong type falls through to the count message, so it reads 2 against 2.
    EXPECT_EQ(run("layer:setTileGID({}, {x = 1, y = 1})"),
              "cc.TMXLayer:setTileGID has wrong number of arguments: 2, was expecting 2 \n");
    EXPECT_EQ(eval("", "tolua.type(layer:getTileAt({x = 0, y = 0}))"), "cc.Sprite");
    // This cell lies inside the map but is empty. The next check is outside it, and both answer
    // nil.
    EXPECT_EQ(eval("", "layer:getTileAt({x = 2, y = 2})"), "nil");
    EXPECT_EQ(eval("", "layer:getTileAt({x = 99, y = -5})"), "nil");

    // Setting the tile set that the layer already holds must leave its count alone, neither
    // leaking a reference nor giving up the layer's own.
    ASSERT_EQ(run("ts = layer:getTileSet() c = ts:getReferenceCount() layer:setTileSet(ts)"), "");
    EXPECT_EQ(eval("", "ts:getReferenceCount() - c"), "0");
    EXPECT_EQ(eval("layer:setTileSet(nil)", "layer:getTileSet()"), "nil");
    EXPECT_EQ(eval("", "cc.TMXLayer:create(nil, cc.TMXLayerInfo:new(), cc.TMXMapInfo:new())"), "nil");

    EXPECT_EQ(run("layer:setTiles({})"), "Table's len equal 0");
    // The table must cover the layer exactly: 4 by 4 cells need 16 GIDs. An empty table has a text
    // of its own.
    EXPECT_EQ(run("layer:setTiles({1, 2, 3})"), "cc.TMXLayer:setTiles: the table holds 3 GIDs, the layer has 16 cells");
    // The right length but two bad entries: NaN for the second cell and a string for the third.
    ASSERT_EQ(run("t = {} for i = 1, 16 do t[i] = i end t[2] = 0/0 t[3] = 'x' layer:setTiles(t)"), "");
    // Cells run row by row, so (x, y) is entry x + 4y + 1. (0, 0) reads t[1] = 1, (1, 0) reads the
    // NaN as 0 and (3, 3) reads t[16] = 16, joined as "1016".
    EXPECT_EQ(eval("",
                   "layer:getTileGIDAt({x = 0, y = 0}) .. layer:getTileGIDAt({x = 1, y = 0}) .. "
                   "layer:getTileGIDAt({x = 3, y = 3})"),
              "1016");
    // After releaseMap the cells are gone, and a lookup answers 0 where it gave 1 before.
    EXPECT_EQ(eval("layer:releaseMap()", "layer:getTileGIDAt({x = 0, y = 0})"), "0");
}

// Layers made by scripts from one parsed layer: the first takes its cells,
// the next gets none, and nothing is freed twice.
TEST_F(TileMapBindingsTest, LayersFromOneLayerInfo) {
    ASSERT_EQ(run("info = cc.TMXMapInfo:create(dir .. 'ortho_csv.tmx') ts = info:getTilesets()[1] "
                  "li = info:getLayers()[1] a = cc.TMXLayer:create(ts, li, info) b = cc.TMXLayer:create(ts, li, info) "
                  "f = ccexp.TMXLayer:create(ts, li, info)"),
              "");
    // Cell (1, 0) is 2 in the first layer alone. The second classic layer and the fast one, made
    // later from the same record, read 0.
    EXPECT_EQ(eval("",
                   "a:getTileGIDAt({x = 1, y = 0}) .. ' ' .. b:getTileGIDAt({x = 1, y = 0}) .. ' ' .. "
                   "f:getTileGIDAt({x = 1, y = 0})"),
              "2 0 0");
}

TEST_F(TileMapBindingsTest, TileMapAtlas) {
    ASSERT_EQ(run("a = cc.TileMapAtlas:create(dir .. 'atlas_tiles.png', dir .. 'map_raw.tga', 16, 16)"), "");
    EXPECT_EQ(eval("c = a:getTileAt({x = 1, y = 0})", "c.r .. ',' .. c.g .. ',' .. c.b"), "5,7,9");
    // Reads back the red value just written over the 5 of the file.
    EXPECT_EQ(eval("a:setTile({r = 9, g = 0, b = 0}, {x = 1, y = 0})", "a:getTileAt({x = 1, y = 0}).r"), "9");
    // Neither 1e300 nor NaN fits an integer coordinate, yet the call must answer with a colour and
    // not fail.
    EXPECT_EQ(eval("", "a:getTileAt({x = 1e300, y = 0/0}).r"), "0");
    EXPECT_EQ(eval("", "cc.TileMapAtlas:create(dir .. 'atlas_tiles.png', dir .. 'missing.tga', 16, 16)"), "nil");
    EXPECT_EQ(run("a:setTile({r = 1})"),
              "cc.TileMapAtlas:setTile has wrong number of arguments: 1, was expecting 2 \n");
}

TEST_F(TileMapBindingsTest, FastMapAndLayer) {
    // rawget looks in the class table itself, so an inherited new would not count.
    EXPECT_EQ(eval("", "rawget(ccexp.TMXTiledMap, 'new')"), "nil");
    ASSERT_EQ(run("map = ccexp.TMXTiledMap:create(dir .. 'ortho_base64.tmx') layer = map:getLayer('ground')"), "");
    EXPECT_EQ(eval("", "tolua.type(map) .. ' ' .. tolua.type(layer)"), "ccexp.TMXTiledMap ccexp.TMXLayer");
    EXPECT_EQ(eval("", "map:getLayer('nothing')"), "nil");
    EXPECT_EQ(eval("", "map:getObjectGroup('nothing')"), "nil");
    EXPECT_EQ(eval("", "ccexp.TMXTiledMap:createWithXML('', '')"), "nil");

    // Cell (1, 3) holds GID 4 with the diagonal and horizontal flags.
    EXPECT_EQ(eval("gid, flags = layer:getTileGIDAt({x = 1, y = 3}, 0)", "gid .. ' ' .. flags"), "4 -1610612736");
    // Again the flags need the second argument. With it, diagonal 0x20000000 plus horizontal
    // 0x80000000 is 0xA0000000, which this layer reports as a signed number: 2684354560 -
    // 4294967296 = -1610612736.
    EXPECT_EQ(eval("gid, flags = layer:getTileGIDAt({x = 1, y = 3})", "gid .. ' ' .. flags"), "4 0");
    EXPECT_EQ(run("layer:getTileGIDAt({}, 1, 2)"),
              "ccexp.TMXLayer:getTileGIDAt has wrong number of arguments: 3, was expecting 1 \n");
    EXPECT_EQ(eval("", "select('#', layer:getTileGIDAt('x'))"), "0");
    EXPECT_EQ(eval("layer:setTileGID(6, {x = 1, y = 2})", "layer:getTileGIDAt({x = 1, y = 2})"), "6");
    // The horizontal flag is written in its signed form here, -2147483648, where the classic layer
    // reports 2147483648. Scripts cannot compare flags of the two layers directly.
    EXPECT_EQ(
        eval("layer:setTileGID(5, {x = 1, y = 2}, -2147483648)", "select(2, layer:getTileGIDAt({x = 1, y = 2}, 0))"),
        "-2147483648");
    EXPECT_EQ(eval("layer:setProperties({})", "next(layer:getProperties())"), "nil");
    ASSERT_EQ(run("ts = layer:getTileSet() c = ts:getReferenceCount() layer:setTileSet(ts)"), "");
    EXPECT_EQ(eval("", "ts:getReferenceCount() - c"), "0");
    EXPECT_EQ(eval("", "tolua.type(layer:getTileAt({x = 0, y = 0}))"), "cc.Sprite");
    EXPECT_EQ(eval("", "layer:getTileAt({x = -1, y = 0})"), "nil");
    EXPECT_EQ(eval("", "ccexp.TMXLayer:create(nil, cc.TMXLayerInfo:new(), cc.TMXMapInfo:new())"), "nil");
    // The wrapper named here says experimental, although scripts know the class as ccexp.TMXLayer.
    EXPECT_EQ(run("ccexp.TMXLayer:create(1, 2, 3)"),
              "invalid arguments in function 'lua_cairn_experimental_TMXLayer_create'");
    EXPECT_EQ(run("layer:setTileGID({}, {x = 1, y = 1})"),
              "ccexp.TMXLayer:setTileGID has wrong number of arguments: 2, was expecting 2 \n");
}

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
