// The TMX parser: every encoding, the record values, external tilesets, and
// the malformed documents it refuses.
#include "TileMapTestSupport.h"
#include "tilemaps/TMXMapInfo.h"

namespace cairn {
namespace {

using tiletest::cellsOf;
using tiletest::csvData;
using tiletest::mapXML;

// Has no state of its own: each test parses its own document, from a file or from a string, and
// reads the records that come out.
class TMXMapInfoTest : public tiletest::TileMapGLTest {};

// The 4 x 4 cells that the fixture files share. The last row carries flip bits, which the parser
// has to leave in the cell; taking them apart is left to the users of the array.
const std::vector<uint32_t> kFixtureCells = {
    1, 2, 3, 4, 5, 6, 7, 8, 0, 1, 0, 2, 3 | 0x80000000u, 4 | 0xA0000000u, 5 | 0x40000000u, 0};

TEST_F(TMXMapInfoTest, EveryEncodingGivesTheSameCells) {
    // The same map with its cells as elements, base64, zlib, gzip and CSV, and once with its
    // tileset in a file of its own.
    for (const char* name :
         {"ortho_xml.tmx", "ortho_base64.tmx", "ortho_zlib.tmx", "ortho_gzip.tmx", "ortho_csv.tmx", "external.tmx"}) {
        SCOPED_TRACE(name);
        TMXMapInfo* info = TMXMapInfo::create(name);
        ASSERT_NE(info, nullptr);
        // Asserted, not just expected, because at(0) follows.
        ASSERT_EQ(info->getLayers().size(), 1);
        EXPECT_EQ(cellsOf(info->getLayers().at(0)), kFixtureCells);
        EXPECT_TRUE(info->getMapSize().equals(Size(4, 4)));
        ASSERT_EQ(info->getTilesets().size(), 1);
        const TMXTilesetInfo* tileset = info->getTilesets().at(0);
        EXPECT_EQ(tileset->_firstGid, 1);
        // Two names are kept: the one written in the file and the one resolved against the
        // directory, which is what can be loaded.
        EXPECT_EQ(tileset->_originSourceImage, "tiles.png");
        EXPECT_EQ(tileset->_sourceImage, tiletest::fixtureDir() + "/tiles.png");
    }
}

TEST_F(TMXMapInfoTest, ExternalTilesetTakesTheMapsFirstGid) {
    TMXMapInfo* info = TMXMapInfo::create("external.tmx");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getExternalTilesetFileName(), "tiles.tsx");
    // The TSX's own firstgid (40) is ignored; its tile 2 is GID 3.
    EXPECT_EQ(info->getTilesets().at(0)->_firstGid, 1);
    // Tile ids in a tileset count from 0, so the id is added to the map's first GID: 1 + 2 = 3.
    // With the file's own 40 the entry would sit at 42.
    ASSERT_EQ(info->getTileProperties().count(3), 1u);
    EXPECT_EQ(info->getTileProperties().at(3).asValueMap().at("kind").asString(), "water");
}

TEST_F(TMXMapInfoTest, MapLayerAndObjectValues) {
    TMXMapInfo* info = TMXMapInfo::create("objects.tmx");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getProperties().at("title").asString(), "first");
    EXPECT_EQ(info->getTileProperties().at(5).asValueMap().at("solid").asString(), "true");
    // A tile element without properties still gets an entry, an empty one, so at(6) finds it.
    EXPECT_TRUE(info->getTileProperties().at(6).asValueMap().empty());

    ASSERT_EQ(info->getObjectGroups().size(), 1);
    TMXObjectGroup* group = info->getObjectGroups().at(0);
    // The group's offset is in pixels and is part of the positions its objects report.
    EXPECT_EQ(group->getPositionOffset(), Vec2(64, 0));
    EXPECT_EQ(group->getProperty("group").asString(), "yes");
    const ValueMap door = group->getObject("door");
    EXPECT_FLOAT_EQ(door.at("x").asFloat(), 74.0f);
    // TMX measures y down from the top, the record up from the bottom to the object's lower edge:
    // map height 4 * 32, less y and the object's height, gives 32.
    EXPECT_FLOAT_EQ(door.at("y").asFloat(), 4 * 32 - 64 - 32);
    // The GID stays text, though the object's position is read as numbers; code that wants a
    // number has to convert it.
    EXPECT_EQ(door.at("gid").getType(), Value::Type::STRING);
    EXPECT_EQ(door.at("locked").asString(), "0");  // the last of two values stays
    const ValueMap wall = group->getObject("wall");
    const ValueVector& points = wall.at("points").asValueVector();
    ASSERT_EQ(points.size(), 3u);
    // Points are stored as integers and in the order of the file. A y of -16 shows that they may
    // go below zero, so they must not be kept unsigned.
    const int want[3][2] = {{64, 0}, {96, 0}, {96, -16}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(points[i].asValueMap().at("x").getType(), Value::Type::INTEGER);
        EXPECT_EQ(points[i].asValueMap().at("x").asInt(), want[i][0]);
        EXPECT_EQ(points[i].asValueMap().at("y").asInt(), want[i][1]);
    }
    // An open line goes under a key of its own, "polylinePoints", and not under the "points" of a
    // closed polygon.
    EXPECT_EQ(group->getObject("path").at("polylinePoints").asValueVector().size(), 2u);
    // An unknown name gives an empty map instead of an error, so emptiness is the test for a
    // missing object.
    EXPECT_TRUE(group->getObject("nobody").empty());
}

TEST_F(TMXMapInfoTest, AttributeEdgeCases) {
    TMXMapInfo* info = TMXMapInfo::createWithXML(
        "<map orientation=\"Isometric\" width=\"10\" height=\"10\" tilewidth=\"32\" tileheight=\"32\">"
        "<layer name=\"a\" width=\"1\" height=\"1\"/><layer name=\"b\" visible=\"0\" opacity=\"0.5\"/>"
        "<objectgroup name=\"g\"><object x=\"10\" y=\"64\" height=\"32\" gid=\"7\"/></objectgroup></map>",
        tiletest::fixtureDir());
    ASSERT_NE(info, nullptr);
    // Names are matched with their case: "Isometric" with a capital is not taken for "isometric",
    // and the value is 0.
    EXPECT_EQ(info->getOrientation(), 0);
    EXPECT_TRUE(info->getLayers().at(0)->_visible);
    // Without the attributes a layer is visible and fully opaque.
    EXPECT_EQ(info->getLayers().at(0)->_opacity, 255);
    EXPECT_FALSE(info->getLayers().at(1)->_visible);
    // 0.5 * 255 = 127.5 is cut to 127, not rounded up.
    EXPECT_EQ(info->getLayers().at(1)->_opacity, 127);
    const ValueMap& object = info->getObjectGroups().at(0)->getObjects().at(0).asValueMap();
    EXPECT_FLOAT_EQ(object.at("x").asFloat(), 10.0f);
    // The map is 10 * 32 = 320 high, so y = 320 - 64 - 32 = 224. The group has no offset here, and
    // x stays 10.
    EXPECT_FLOAT_EQ(object.at("y").asFloat(), 224.0f);
    EXPECT_EQ(object.at("gid").asString(), "7");
}

TEST_F(TMXMapInfoTest, CellTextsOfEachEncoding) {
    struct Case {
        const char* what;
        std::string data;
        int width, height;
        std::vector<uint32_t> cells;
    };
    const std::string gzipUnderZlib =  // gzip bytes of the cells 1, 2, 3, 4
        "<data encoding=\"base64\" compression=\"zlib\">H4sIAAAAAAACA2NkYGBgAmJmIGYBYgDv1AWvEAAAAA==</data>";
    // Tile elements are lenient where the other encodings are not: a fifth element for 4 cells is
    // dropped, and a missing fourth leaves its cell 0. The CSV cases end their lines with a comma,
    // with and without carriage returns, which must not add an empty cell.
    const Case cases[] = {
        {"five tile elements into 2 x 2",
         "<data><tile gid=\"1\"/><tile gid=\"2\"/><tile gid=\"3\"/><tile gid=\"4\"/>"
         "<tile gid=\"5\"/></data>",
         2,
         2,
         {1, 2, 3, 4}},
        {"three tile elements", "<data><tile gid=\"1\"/><tile gid=\"2\"/><tile gid=\"3\"/></data>", 2, 2, {1, 2, 3, 0}},
        {"gzip under zlib", gzipUnderZlib, 2, 2, {1, 2, 3, 4}},
        {"csv with a trailing comma", "<data encoding=\"csv\">\n1,2,\n3,4\n</data>", 2, 2, {1, 2, 3, 4}},
        {"csv with CR LF", "<data encoding=\"csv\">\r\n1,2,\r\n3,4\r\n</data>", 2, 2, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMXMapInfo* info = TMXMapInfo::createWithXML(mapXML(c.data, c.width, c.height), tiletest::fixtureDir());
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(cellsOf(info->getLayers().at(0)), c.cells);
    }
}

TEST_F(TMXMapInfoTest, EachLayerReadsItsOwnEncoding) {
    // The three layers use base64, CSV and plain elements in turn. An encoding left over from the
    // layer before would make the next one misread its data.
    const std::string xml =
        "<map width=\"2\" height=\"1\" tilewidth=\"32\" tileheight=\"32\">"
        "<layer name=\"a\" width=\"2\" height=\"1\"><data encoding=\"base64\">AQAAAAIAAAA=</data></layer>"
        "<layer name=\"b\" width=\"2\" height=\"1\"><data encoding=\"csv\">7,8</data></layer>"
        "<layer name=\"c\" width=\"2\" height=\"1\"><data><tile gid=\"9\"/></data></layer></map>";
    TMXMapInfo* info = TMXMapInfo::createWithXML(xml, "");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(cellsOf(info->getLayers().at(0)), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(cellsOf(info->getLayers().at(1)), (std::vector<uint32_t>{7, 8}));
    // One tile element for two cells: the second cell has to be 0 and not something from layer
    // "b".
    EXPECT_EQ(cellsOf(info->getLayers().at(2)), (std::vector<uint32_t>{9, 0}));
}

TEST_F(TMXMapInfoTest, RectForGID) {
    // Filled in by hand, without a document, since the rectangle depends on these five fields
    // alone.
    TMXTilesetInfo tileset;
    tileset._tileSize = Size(32, 32);
    tileset._spacing = 2;
    tileset._margin = 1;
    tileset._imageSize = Size(137, 137);
    tileset._firstGid = 1;
    // (137 - 2 * 1 + 2) / (32 + 2) gives 4 columns. GID 6 is tile 5, so column 1 of row 1, and
    // both coordinates are 1 + 1 * (32 + 2) = 35.
    EXPECT_TRUE(tileset.getRectForGID(6).equals(Rect(35, 35, 32, 32)));
    // The flip bit has to go before the tile number is worked out, or the row would lie far
    // outside the image.
    EXPECT_TRUE(tileset.getRectForGID(6 | 0x80000000u).equals(Rect(35, 35, 32, 32)));
}

// Data that does not fill its layer, and elements that name a record that
// is not there: the layer keeps no cells, and the log says why.
TEST_F(TMXMapInfoTest, MalformedLayersAreRefusedWithALogLine) {
    struct Case {
        const char* what;
        std::string xml;
        const char* logged;
    };
    // The first three cases decode well but hold too little. In the last two the size itself is
    // wrong: 100000 x 100000 is 10^10 cells, which overflows 32 bits, so the size has to be
    // checked before it is multiplied in a narrow type or allocated.
    const Case cases[] = {
        {"short base64", mapXML("<data encoding=\"base64\">AQAAAAIAAAA=</data>"), "fewer cells"},
        {"short zlib", mapXML("<data encoding=\"base64\" compression=\"zlib\">eJxjZGBgAAAACAAC</data>"), "fewer cells"},
        {"short csv", mapXML(csvData({1, 2, 3})), "fewer cells"},
        {"undecodable base64", mapXML("<data encoding=\"base64\">A===</data>"), "refused"},
        {"unknown compression", mapXML("<data encoding=\"base64\" compression=\"zstd\">AQAAAA==</data>"),
         "unknown compression"},
        {"unknown encoding", mapXML("<data encoding=\"hex\">01</data>"), "unknown encoding"},
        {"huge size", mapXML(csvData({1}), 100000, 100000), "out of range"},
        {"negative size", mapXML(csvData({1}), -4, 4), "out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh capture for each case, so that a line logged by an earlier one cannot satisfy
        // the check.
        test::LogCapture capture;
        TMXMapInfo* info = TMXMapInfo::createWithXML(c.xml, tiletest::fixtureDir());
        // A bad layer does not spoil the document: the layer's record stays in the list, without
        // cells.
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->getLayers().at(0)->_tiles, nullptr);
        // The count goes to 0 together with the pointer, so code that loops up to the count never
        // touches the missing array.
        EXPECT_EQ(info->getLayers().at(0)->_tileCount, 0u);
        EXPECT_TRUE(capture.contains(c.logged)) << capture.lines().size() << " lines";
    }
}

TEST_F(TMXMapInfoTest, ElementsWithoutTheirRecordAreIgnored) {
    test::LogCapture capture;
    // Elements that stand where nothing is open to receive them: cells outside a layer, a tile,
    // image and offset outside a tileset, an object outside a group, and shapes without an object.
    // Taking the last record of a list that is still empty would fail here.
    TMXMapInfo* info = TMXMapInfo::createWithXML(
        "<map width=\"2\" height=\"2\"><data encoding=\"csv\">1,2,3,4</data><tile id=\"3\"/><image source=\"x.png\"/>"
        "<tileoffset x=\"1\"/><object x=\"1\"/><polygon points=\"1,1\"/>"
        "<objectgroup name=\"g\"><polyline points=\"1,1\"/><property name=\"p\" value=\"1\"/></objectgroup>"
        "<layer name=\"l\" width=\"2\" height=\"2\"><data encoding=\"base64\">AQAAAAIAAAADAAAABAAAAA==</data>"
        "<tile gid=\"9\"/></layer></map>",
        "");
    ASSERT_NE(info, nullptr);
    // The stray elements must not create the record they lack, either.
    EXPECT_TRUE(info->getTilesets().empty());
    EXPECT_TRUE(info->getObjectGroups().at(0)->getObjects().empty());
    // The stray tile element of an encoded layer writes nothing.
    EXPECT_EQ(cellsOf(info->getLayers().at(0)), (std::vector<uint32_t>{1, 2, 3, 4}));
    // The parser speaks only of the limits it keeps.
    EXPECT_TRUE(capture.lines().empty()) << capture.lines().size() << " lines";
}

TEST_F(TMXMapInfoTest, BrokenDocumentsGiveNoMapInfo) {
    test::LogCapture capture;
    EXPECT_EQ(TMXMapInfo::createWithXML("", ""), nullptr);
    EXPECT_EQ(TMXMapInfo::create("no_such_map.tmx"), nullptr);
    // The layer element is still open when the map closes, so the document is not well formed and
    // the parse fails as a whole.
    EXPECT_EQ(TMXMapInfo::createWithXML("<map width=\"2\"><layer></map>", ""), nullptr);
    // The text shows that the XML parser reported the fault; how many lines it wrote is left open.
    EXPECT_TRUE(capture.contains("SAXParser"));
}

TEST_F(TMXMapInfoTest, UnreadableFilesAreNotReported) {
    test::TempDir dir;
    // The map file itself is readable; the tileset it refers to is not there.
    ASSERT_TRUE(
        dir.write("lost.tmx", "<map width=\"1\" height=\"1\"><tileset firstgid=\"1\" source=\"absent.tsx\"/></map>"));
    test::LogCapture capture;
    // A missing map gives null, while a missing tileset gives a map info without that tileset.
    // Callers get no log line in either case and have to look at the result.
    EXPECT_EQ(TMXMapInfo::create(dir.path() + "no_such_map.tmx"), nullptr);
    TMXMapInfo* info = TMXMapInfo::create(dir.path() + "lost.tmx");
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->getTilesets().empty());
    EXPECT_TRUE(capture.lines().empty()) << capture.lines().size() << " lines";
}

TEST_F(TMXMapInfoTest, SelfNamingTilesetStopsAtTheNestingBound) {
    test::TempDir dir;
    // The tileset file refers to itself, so following the reference without a bound would recurse
    // until the stack ran out.
    ASSERT_TRUE(dir.write("loop.tsx", "<tileset firstgid=\"1\" source=\"loop.tsx\"/>"));
    ASSERT_TRUE(
        dir.write("loop.tmx", "<map width=\"1\" height=\"1\"><tileset firstgid=\"1\" source=\"loop.tsx\"/></map>"));
    test::LogCapture capture;
    TMXMapInfo* info = TMXMapInfo::create(dir.path() + "loop.tmx");
    ASSERT_NE(info, nullptr);
    // Reaching the bound drops the tileset but keeps the map, and no half-read record is left
    // behind.
    EXPECT_TRUE(info->getTilesets().empty());
    EXPECT_TRUE(capture.contains("nests deeper"));
}

// One budget for the cells the map's layers hold: layers are read until the
// next array would pass it; that layer keeps no cells (logged) and the
// smaller layers after it still read. A layer without a tile holds no
// array, in every encoding; uncompressed it costs nothing whatever size it
// claims, compressed its inflation counts.
TEST_F(TMXMapInfoTest, TheMapsCellsShareOneBudget) {
    // The sizes below are worked out from 2^21 cells; if the limit changes, this line fails first
    // and says why.
    ASSERT_EQ(TMXMapInfo::kMaxMapCells, 1u << 21);
    // Writes one layer element; the data comes in whole, so a layer can hold two data elements or
    // another encoding.
    auto layer = [](const char* name, int w, int h, const std::string& data) {
        return std::string("<layer name=\"") + name + "\" width=\"" + std::to_string(w) + "\" height=\"" +
               std::to_string(h) + "\">" + data + "</layer>";
    };
    // 1024 x 1024 twice is exactly the budget; 2048 x 2048 with a tile is
    // past it, and empty it holds nothing.
    const std::string xml = "<map width=\"4\" height=\"4\" tilewidth=\"8\" tileheight=\"8\">" +
                            layer("empty", 2048, 2048, "<data></data>") +
                            layer("huge", 2048, 2048, "<data><tile gid=\"0\"/><tile gid=\"1\"/></data>") +
                            layer("a", 1024, 1024,
                                  "<data><tile gid=\"7\"/></data>"
                                  "<data><tile gid=\"0\"/><tile gid=\"2\"/></data>") +
                            layer("b", 1024, 1024, "<data><tile gid=\"3\"/></data>") +
                            layer("c", 1, 1, "<data encoding=\"csv\">5</data>") +
                            layer("d", 2, 1, "<data encoding=\"csv\">0,0</data>") +
                            layer("e", 2, 1, "<data encoding=\"base64\">AAAAAAAAABA=</data>") +
                            layer("f", 2, 1, "<data encoding=\"base64\" compression=\"zlib\">eJxjYIAAAAAIAAE=</data>") +
                            layer("g", 2, 1, "<data><tile gid=\"0\"/><tile/></data>") + "</map>";
    test::LogCapture log;
    TMXMapInfo* info = TMXMapInfo::createWithXML(xml, "");
    ASSERT_NE(info, nullptr);
    const auto& layers = info->getLayers();
    ASSERT_EQ(layers.size(), 9u);
    // The cells value is the layer's _tileCount. It keeps the claimed size even when no array is
    // made, and 0 marks a refused layer.
    struct Want {
        const char* name;
        bool array;
        uint32_t cells;
    };
    // The running total: "empty" is free and "huge" with 2^22 cells is refused without being
    // charged. "a" and "b" take 2^20 each and fill the budget, so a single cell in "c" is too
    // many. "d", "e" and "g" hold no tile and pass, while "f" is charged for inflating its 2
    // cells.
    const Want wants[] = {{"empty", false, 1u << 22},
                          {"huge", false, 0},
                          {"a", true, 1u << 20},
                          {"b", true, 1u << 20},
                          {"c", false, 0},
                          {"d", false, 2},
                          {"e", false, 2},
                          {"f", false, 0},
                          {"g", false, 2}};
    for (ssize_t i = 0; i < layers.size(); ++i) {
        SCOPED_TRACE(wants[i].name);
        EXPECT_EQ(layers.at(i)->_name, wants[i].name);
        // A null array with a non-zero count is a valid state, so readers have to test the pointer
        // as well as the count.
        EXPECT_EQ(layers.at(i)->_tiles != nullptr, wants[i].array);
        EXPECT_EQ(layers.at(i)->_tileCount, wants[i].cells);
    }
    // A second data element replaces the first's cells, and its cost.
    EXPECT_EQ(layers.at(2)->_tiles[0], 0u);
    // The 2 comes from the second data element. Had both elements been charged, "a" alone would
    // have used 2^21 cells and "b" would have been refused.
    EXPECT_EQ(layers.at(2)->_tiles[1], 2u);
    EXPECT_EQ(layers.at(3)->_tiles[0], 3u);
    // Compared as a whole, in document order, which also shows that the layers without a tile are
    // passed over in silence.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "TMXMapInfo: layer 'huge' (2048 x 2048) refused: its cells would take the map past "
                               "its budget of 2^21 cells",
                               "TMXMapInfo: layer 'c' (1 x 1) refused: its cells would take the map past its "
                               "budget of 2^21 cells",
                               "TMXMapInfo: layer 'f' (2 x 1) refused: its cells would take the map past its "
                               "budget of 2^21 cells"}));
}

// Inflated cells count whatever they hold, and stay counted when their
// layer goes; tiles have a budget of their own, which a refused layer
// gives back.
TEST_F(TMXMapInfoTest, InflationAndTilesCountAgainstTheBudgets) {
    // The second limit is 2^19 = 524288 tiles, a quarter of the cell limit; the cases below are
    // built around that number.
    ASSERT_EQ(TMXMapInfo::kMaxMapTiles, 1u << 19);
    auto layer = [](const char* name, int w, int h, const std::string& data) {
        return std::string("<layer name=\"") + name + "\" width=\"" + std::to_string(w) + "\" height=\"" +
               std::to_string(h) + "\">" + data + "</layer>";
    };
    struct Want {
        const char* name;
        bool array;
        uint32_t cells;
    };
    struct Case {
        const char* what;
        std::string layers;
        std::vector<Want> wants;
        std::vector<std::string> refusals;
    };
    // Two layers of these 2^20 zeros use up the cell budget without a single tile.
    const std::vector<uint32_t> empty(1024 * 1024, 0);
    // Exactly 2^19 tiles, which must still be accepted when nothing else has been charged for
    // tiles.
    const std::vector<uint32_t> full(1024 * 512, 1);
    // 1024 * 513 = 525312 cells, of which the first 1023 stay 0, leaving 524289 tiles: one more
    // than allowed.
    std::vector<uint32_t> tooMany(1024 * 513, 0);
    std::fill(tooMany.begin() + 1023, tooMany.end(), 3);  // one tile past the budget
    // In the second case "over" is refused, and "t0" fits only because the tiles of "over" were
    // given back. The one tile of "t1" is then too many, while "t2" has none. The cells inflated
    // there, 525312 + 524288, stay below 2^21, so the tile limit is the one that speaks.
    const Case cases[] = {
        {"empty compressed layers",
         layer("e0", 1024, 1024, tiletest::zlibData(empty)) + layer("e1", 1024, 1024, tiletest::zlibData(empty)) +
             layer("e2", 1, 1, tiletest::zlibData({0})) + layer("x", 2, 1, csvData({0, 0})) +
             layer("y", 1, 1, csvData({4})),
         {{"e0", false, 1u << 20}, {"e1", false, 1u << 20}, {"e2", false, 0}, {"x", false, 2}, {"y", false, 0}},
         {"TMXMapInfo: layer 'e2' (1 x 1) refused: its cells would take the map past its budget of 2^21 cells",
          "TMXMapInfo: layer 'y' (1 x 1) refused: its cells would take the map past its budget of 2^21 cells"}},
        {"tiles",
         layer("over", 1024, 513, tiletest::zlibData(tooMany)) + layer("t0", 1024, 512, tiletest::zlibData(full)) +
             layer("t1", 2, 1, csvData({0, 2})) + layer("t2", 2, 1, csvData({0, 0})),
         {{"over", false, 0}, {"t0", true, 1024 * 512}, {"t1", false, 0}, {"t2", false, 2}},
         {"TMXMapInfo: layer 'over' (1024 x 513) refused: its tiles would take the map past its budget of 2^19 "
          "tiles",
          "TMXMapInfo: layer 't1' (2 x 1) refused: its tiles would take the map past its budget of 2^19 tiles"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The capture lives for one case, so the refusals compared at the end are those of this
        // document.
        test::LogCapture log;
        TMXMapInfo* info = TMXMapInfo::createWithXML(
            "<map width=\"4\" height=\"4\" tilewidth=\"8\" tileheight=\"8\">" + c.layers + "</map>", "");
        ASSERT_NE(info, nullptr);
        const auto& layers = info->getLayers();
        // Ends the test on a mismatch, because the loop uses the layer's index for wants too.
        ASSERT_EQ(layers.size(), static_cast<ssize_t>(c.wants.size()));
        for (ssize_t i = 0; i < layers.size(); ++i) {
            const Want& want = c.wants[static_cast<size_t>(i)];
            SCOPED_TRACE(want.name);
            EXPECT_EQ(layers.at(i)->_name, want.name);
            EXPECT_EQ(layers.at(i)->_tiles != nullptr, want.array);
            EXPECT_EQ(layers.at(i)->_tileCount, want.cells);
        }
        // The order of the lines matters as well: a layer is judged by what the layers before it
        // have used up.
        EXPECT_EQ(log.lines(), c.refusals);
    }
}

}  // namespace
}  // namespace cairn
