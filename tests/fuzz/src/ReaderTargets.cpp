// Readers of outside input reached from the engine's own entry points:
// TrueType fonts into the glyph atlas, the user-defaults store and its
// legacy file, incoming WebSocket messages on their way to a script, tile
// maps from inline XML, the TGA tile-map atlas, terrain height maps, script
// archives and the key-value component's file.
#include <sys/stat.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "3d/Terrain.h"
#include "base/ZipUtils.h"
#include "director/Director.h"
#include "core/Scheduler.h"
#include "core/UserDefault.h"
#include "editor-support/studio/ComAttribute.h"
#include "network/WebSocketTesting.h"
#include "image/Image.h"
#include "platform/Bundle.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"
#include "text/FontAtlas.h"
#include "text/FontFreeType.h"
#include "tilemaps/TMXLayer.h"
#include "tilemaps/TMXTiledMap.h"
#include "tilemaps/TileMapAtlas.h"

using namespace cairn;

namespace {

// A broken invariant (a value the user saved gone, a message delivered
// other than it arrived) is a fault even when nothing crashed.
[[noreturn]] void readerTargetsFail(const std::string& what) {
    const std::string text = "reader targets: " + what + "\n";
    if (write(STDERR_FILENO, text.data(), text.size()) < 0) std::abort();
    std::abort();
}

std::string readerTargetsReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::string("\x01missing");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A 32 x 32 RGBA image in the scratch folder, for the tiles the maps name.
void readerTargetsWriteImage(const std::string& name) {
    std::vector<unsigned char> pixels(32 * 32 * 4, 200);
    Image* image = new Image();
    if (image->initWithRawData(pixels.data(), static_cast<int64_t>(pixels.size()), 32, 32, 8))
        image->saveToFile(fuzz::scratchDir() + name, false);
    image->release();
}

void readerTargetsMakeDirectories(const std::string& directory) {
    for (size_t slash = directory.find('/', 1); slash != std::string::npos; slash = directory.find('/', slash + 1))
        mkdir(directory.substr(0, slash).c_str(), 0700);
    mkdir(directory.c_str(), 0700);
}

LuaStack* readerTargetsLua() {
    static LuaStack* stack = nullptr;
    if (!stack) {
        LuaEngine* engine = LuaEngine::getInstance();
        ScriptEngineManager::getInstance()->setScriptEngine(engine);
        stack = engine->getLuaStack();
    }
    return stack;
}

}  // namespace

// FreeType parses the face; it is Debian's build and not instrumented, so
// the coverage that guides this target is the engine's own: the face
// set-up, glyph bitmaps (plain, outlined, distance maps), kerning and
// the atlas pages the glyphs are packed into. The first byte picks the
// size and the rendering; the rest is the font file.
// A hinted glyph runs the font's programs in FreeType's interpreter,
// whose working memory (twilight and glyph zones, stack, storage,
// function and instruction tables) is sized by the font's maxp counts,
// 16 bits each, whatever the file's length: with every count at its
// largest it is 10 MB on a 64-bit build. The constant holds that beside
// the default's 4 MB, which the engine's own atlas pages and glyph
// bitmaps stay within.
CAIRN_FUZZ_MEMORY_BOUND(truetype, 64.0, int64_t(14) << 20);

CAIRN_FUZZ_TARGET(truetype) {
    if (size < 2) return;
    const uint8_t options = data[0];
    const float fontSize = static_cast<float>(6 + (options & 0x1F) * 3);
    const bool distanceField = (options & 0x20) != 0;
    const float outline = (options & 0x40) ? 1.0f + static_cast<float>(options >> 7) : 0.0f;
    const std::string path = fuzz::writeScratchFile("fuzz.ttf", data + 1, size - 1);
    FontFreeType* font = FontFreeType::create(path, fontSize, GlyphCollection::DYNAMIC, nullptr, distanceField, outline);
    if (!font) return;
    static const std::u32string kText = U"Aa Wg,.!0129\u00c5\u00e9\u00df\u0416\u03a9\u6f22\u5b57\U0001F600\uFFFD\t";
    int letters = 0;
    int* kerning = font->getHorizontalKerningForTextUTF32(kText, letters);
    delete[] kerning;
    font->getFontAscender();
    FontAtlas* atlas = font->createFontAtlas();
    if (!atlas) return;
    atlas->prepareLetterDefinitions(kText);
    // A second pass finds every letter already packed.
    atlas->prepareLetterDefinitions(kText);
    atlas->release();
}

// The input is the store's file (its length in the first two bytes) and
// then the legacy file. Whatever either holds, a value read once reads the
// same after the store is written out and loaded again, a legacy entry
// with text reads as that text, and a store that could not be read is
// kept byte for byte beside the new one.
CAIRN_FUZZ_TARGET(user_defaults) {
    if (size < 2) return;
    const size_t storeSize = std::min(size - 2, static_cast<size_t>(data[0] | (data[1] << 8)));
    const std::string store(reinterpret_cast<const char*>(data) + 2, storeSize);
    const std::string legacy(reinterpret_cast<const char*>(data) + 2 + storeSize, size - 2 - storeSize);

    UserDefault::destroyInstance();
    const std::string storePath = UserDefault::getStoreFilePath();
    const std::string asidePath = storePath + ".unreadable";
    const std::string legacyPath = os::cachesDirectory() + "UserDefault.xml";
    std::remove(storePath.c_str());
    std::remove(asidePath.c_str());
    std::remove(legacyPath.c_str());
    readerTargetsMakeDirectories(os::appDataDirectory());
    readerTargetsMakeDirectories(os::cachesDirectory());
    if (!store.empty()) {
        std::ofstream(storePath, std::ios::binary) << store;
    }
    if (!legacy.empty()) {
        std::ofstream(legacyPath, std::ios::binary) << legacy;
    }

    // The keys the legacy file holds, read the way the store reads them.
    std::vector<std::pair<std::string, const char*>> keys;
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (!legacy.empty() && doc.Parse(legacy.data(), legacy.size()) == tinyxml2::XML_SUCCESS && doc.RootElement()) {
        for (auto* e = doc.RootElement()->FirstChildElement(); e && keys.size() < 8; e = e->NextSiblingElement()) {
            bool seen = false;
            for (const auto& k : keys) seen = seen || k.first == e->Name();
            if (seen) continue;
            const tinyxml2::XMLText* text = e->FirstChild() ? e->FirstChild()->ToText() : nullptr;
            keys.emplace_back(e->Name(), text ? text->Value() : nullptr);
        }
    }
    keys.emplace_back("fuzz", nullptr);

    UserDefault* defaults = UserDefault::getInstance();
    if (!store.empty() && readerTargetsReadFile(storePath) != store && readerTargetsReadFile(asidePath) != store)
        readerTargetsFail("the unreadable store was not kept");

    static const std::string kUnset = "\x01unset";
    std::vector<std::string> first;
    for (const auto& key : keys) {
        first.push_back(defaults->getStringForKey(key.first.c_str(), kUnset));
        if (key.second && first.back() != key.second)
            readerTargetsFail("legacy key '" + key.first + "' read as '" + first.back() + "'");
    }
    UserDefault::destroyInstance();
    defaults = UserDefault::getInstance();
    for (size_t i = 0; i < keys.size(); ++i) {
        const std::string again = defaults->getStringForKey(keys[i].first.c_str(), kUnset);
        if (again != first[i])
            readerTargetsFail("key '" + keys[i].first + "' was '" + first[i] + "', then '" + again + "'");
    }
    // The other kinds read what is there (and migrate any later duplicate).
    for (const auto& key : keys) {
        defaults->getBoolForKey(key.first.c_str());
        defaults->getIntegerForKey(key.first.c_str());
        defaults->getDoubleForKey(key.first.c_str());
        defaults->getDataForKey(key.first.c_str());
    }
    UserDefault::destroyInstance();
}

namespace {

// One socket for the process, made by a script as a game makes one; its
// worker is held, so the connection never starts and the pieces come from
// here. The message handler keeps what it got in globals.
network::WebSocket* readerTargetsSocket() {
    static network::WebSocket* socket = nullptr;
    if (socket) return socket;
    lua_State* L = readerTargetsLua()->getLuaState();
    tolua_web_socket_open(L);
    register_web_socket_manual(L);
    network::testing::holdWorker(true);
    static const char kScript[] = R"(
fuzzSocket = cc.WebSocket:create("ws://127.0.0.1:9/")
fuzzSocket:registerScriptHandler(function(v)
    fuzzCount = fuzzCount + 1
    if type(v) == "table" then fuzzLength = #v; fuzzKind = "binary" else fuzzLength = #v; fuzzKind = "text" end
end, 1)
fuzzCount = 0
)";
    if (luaL_dostring(L, kScript) != 0) readerTargetsFail(std::string("socket script: ") + lua_tostring(L, -1));
    lua_getglobal(L, "fuzzSocket");
    socket = static_cast<network::WebSocket*>(tolua_tousertype(L, -1, nullptr));
    lua_settop(L, 0);
    if (!socket) readerTargetsFail("no socket");
    return socket;
}

lua_Integer readerTargetsGlobal(lua_State* L, const char* name) {
    lua_getglobal(L, name);
    const lua_Integer v = lua_tointeger(L, -1);
    lua_pop(L, 1);
    return v;
}

}  // namespace

// libwebsockets parses the frames; what reaches the engine is a run of
// pieces, each with the library's word on whether it ends the message.
// The engine joins them, enforces its size cap and hands each whole
// message to the script. Input: the cap's exponent, then records of a
// flag byte (1: ends a message, 2: binary), a length byte and the bytes.
CAIRN_FUZZ_TARGET(websocket_message) {
    if (size < 1) return;
    network::WebSocket* socket = readerTargetsSocket();
    lua_State* L = readerTargetsLua()->getLuaState();
    network::testing::setMaxMessageSize(static_cast<size_t>(1) << (4 + data[0] % 12));
    const size_t cap = network::testing::maxMessageSize();
    std::vector<std::pair<size_t, bool>> expected;
    size_t joined = 0;
    bool refused = false;
    size_t at = 1;
    while (at + 2 <= size && !refused) {
        const uint8_t flags = data[at];
        size_t length = data[at + 1];
        if (flags & 4) length *= 64;  // long pieces, to reach the cap
        at += 2;
        std::string piece;
        for (size_t i = 0; i < length; ++i) piece += static_cast<char>(at + i < size ? data[at + i] : 'x');
        at += std::min(length, size - at);
        const bool ends = (flags & 1) != 0;
        const int answer = network::testing::receiveForTesting(*socket, piece.data(), piece.size(), ends,
                                                                   (flags & 2) != 0);
        if (joined + piece.size() > cap) {
            if (answer != -1) readerTargetsFail("a message past the cap was taken");
            refused = true;
            joined = 0;
            continue;
        }
        if (answer != 0) readerTargetsFail("a piece within the cap was refused");
        joined += piece.size();
        if (ends) {
            expected.emplace_back(joined, (flags & 2) != 0);
            joined = 0;
        }
    }
    // Ends what is left over, so the next input starts a new message.
    if (!refused) {
        network::testing::receiveForTesting(*socket, nullptr, 0, true, false);
        expected.emplace_back(joined, false);
    }
    luaL_dostring(L, "fuzzCount = 0 fuzzLength = -1");
    lua_settop(L, 0);
    Director::getInstance()->getScheduler()->update(0.0f);
    lua_settop(L, 0);
    if (readerTargetsGlobal(L, "fuzzCount") != static_cast<lua_Integer>(expected.size()))
        readerTargetsFail("messages delivered: " + std::to_string(readerTargetsGlobal(L, "fuzzCount")) + " of " +
                          std::to_string(expected.size()));
    if (!expected.empty() && readerTargetsGlobal(L, "fuzzLength") != static_cast<lua_Integer>(expected.back().first))
        readerTargetsFail("the last message arrived with another length");
    lua_gc(L, LUA_GCCOLLECT, 0);
}

// A map given as XML text, tilesets looked up in the resource folder; the
// map and its layers are built and every cell the layers claim is read.
CAIRN_FUZZ_TARGET(tmx_inline) {
    static bool tiles = false;
    if (!tiles) {
        tiles = true;
        readerTargetsWriteImage("tiles.png");
    }
    const std::string xml(reinterpret_cast<const char*>(data), size);
    TMXTiledMap* map = TMXTiledMap::createWithXML(xml, fuzz::scratchDir());
    if (!map) return;
    map->getDescription();
    for (Node* child : map->getChildren()) {
        auto* layer = dynamic_cast<TMXLayer*>(child);
        if (!layer) continue;
        const Size& s = layer->getLayerSize();
        const int w = std::min(static_cast<int>(s.width), 64);
        const int h = std::min(static_cast<int>(s.height), 64);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) layer->getTileGIDAt(Vec2(static_cast<float>(x), static_cast<float>(y)));
        if (w > 0 && h > 0) {
            const Vec2 last(static_cast<float>(w - 1), static_cast<float>(h - 1));
            layer->getTileAt(last);
            layer->setTileGID(1, last);
            layer->removeTileAt(Vec2(0, 0));
        }
        layer->getTileGIDAt(Vec2(-1, -1));
        layer->getTileGIDAt(Vec2(s.width, s.height));
    }
}

// The map is a TGA file (parsed by the engine's own TGA reader); the last
// eight bytes of the input, when there are more than 18, give the cells
// read and written afterwards, inside the map or past its edges.
CAIRN_FUZZ_TARGET(tile_map_atlas) {
    static bool tiles = false;
    if (!tiles) {
        tiles = true;
        readerTargetsWriteImage("atlas_tiles.png");
    }
    if (size < 1) return;
    const uint8_t tileSide = static_cast<uint8_t>(1 + (data[0] & 15));
    const std::string path = fuzz::writeScratchFile("fuzz_map.tga", data + 1, size - 1);
    TileMapAtlas* atlas = TileMapAtlas::create(fuzz::scratchDir() + "atlas_tiles.png", path, tileSide, tileSide);
    if (!atlas) return;
    const uint8_t* tail = size >= 27 ? data + size - 8 : nullptr;
    for (int i = 0; tail && i < 8; i += 2) {
        const Vec2 cell(static_cast<float>(static_cast<int8_t>(tail[i])), static_cast<float>(static_cast<int8_t>(tail[i + 1])));
        const Color3B was = atlas->getTileAt(cell);
        atlas->setTile(Color3B(static_cast<uint8_t>(was.r + 1), was.g, was.b), cell);
    }
    atlas->setTile(Color3B(1, 2, 3), Vec2(1e9f, 1e9f));
    atlas->getTileAt(Vec2(-0.5f, 0.25f));
    atlas->updateAtlasValues();
}

// The height map is decoded by Debian's libpng (uninstrumented): a raw
// form builds a PNG here from the input's pixels, so that the engine's own
// code (the size rules, chunk tiling, vertices, normals, height look-ups)
// sees arbitrary heights and sizes. Byte 0: the form and the chunk side;
// byte 1: the map's height and scale. Raw form: then the width and height
// less one, then the pixels (grey, repeated as needed).
CAIRN_FUZZ_TARGET(terrain_height_map) {
    if (size < 3) return;
    const bool raw = (data[0] & 1) != 0;
    Terrain::TerrainData terrainData;
    terrainData._chunkSize = Size(static_cast<float>(8 * (1 + ((data[0] >> 1) & 7))),
                                  static_cast<float>(8 * (1 + ((data[0] >> 4) & 7))));
    terrainData._mapHeight = static_cast<float>(data[1] & 15) - 4.0f;
    terrainData._mapScale = 0.05f * static_cast<float>(1 + (data[1] >> 4));
    terrainData._detailMapAmount = 0;
    terrainData._heightMapSrc = fuzz::scratchDir() + "height.png";
    if (raw) {
        if (size < 5) return;
        const int w = 1 + data[2] % 129;
        const int h = 1 + data[3] % 129;
        const uint8_t* pixels = data + 4;
        const size_t count = size - 4;
        std::vector<unsigned char> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        for (size_t i = 0; i < rgba.size() / 4; ++i) {
            const unsigned char v = pixels[i % count];
            rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = v;
            rgba[i * 4 + 3] = 255;
        }
        Image* image = new Image();
        const bool saved = image->initWithRawData(rgba.data(), static_cast<int64_t>(rgba.size()), w, h, 8) &&
                           image->saveToFile(terrainData._heightMapSrc, false);
        image->release();
        if (!saved) return;
    } else {
        fuzz::writeScratchFile("height.png", data + 2, size - 2);
    }
    Terrain* terrain = Terrain::create(terrainData, (data[0] & 0x80) ? Terrain::SKIRT : Terrain::STITCH);
    if (!terrain) return;
    const Size s = terrain->getTerrainSize();
    Vec3 normal;
    for (float f : {-1.0f, 0.0f, 0.37f, 0.5f, 1.0f, 2.0f}) {
        terrain->getHeight(f * s.width * terrainData._mapScale, f * s.height * terrainData._mapScale, &normal);
        terrain->getNormal(static_cast<int>(f * s.width), static_cast<int>(f * s.height));
        terrain->getImageHeight(static_cast<int>(f * s.width) - 1, static_cast<int>(f * s.height));
    }
    terrain->getHeightData();
    terrain->chooseChunkLODs(Vec3(0, 10, 0));
}

// A script archive as LuaStack::loadChunksFromZIP takes it: a zip (or an
// enciphered one, when it starts with the sign), each entry compiled into
// package.preload and never run. LuaJIT trusts bytecode, which only ever
// comes from the game's own packages, so archives holding any are skipped.
CAIRN_FUZZ_TARGET(lua_zip) {
    ZipFile* zip = ZipFile::createWithBuffer(data, size);
    if (zip) {
        bool bytecode = false;
        for (std::string entry = zip->getFirstFilename(); !entry.empty() && !bytecode;
             entry = zip->getNextFilename()) {
            ssize_t entrySize = 0;
            unsigned char* bytes = zip->getFileData(entry, &entrySize);
            size_t skip = entrySize >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
            bytecode = bytes && entrySize > static_cast<ssize_t>(skip) && bytes[skip] == 0x1B;
            std::free(bytes);
        }
        delete zip;
        if (bytecode) return;
    }
    LuaStack* stack = readerTargetsLua();
    static bool kept = false;
    if (!kept) {
        kept = true;
        luaL_dostring(stack->getLuaState(),
                      "fuzzPreloadKept = {} for k in pairs(package.preload) do fuzzPreloadKept[k] = true end");
        lua_settop(stack->getLuaState(), 0);
    }
    const std::string path = fuzz::writeScratchFile("scripts.zip", data, size);
    stack->loadChunksFromZIP(path.c_str());
    lua_State* L = stack->getLuaState();
    if (lua_gettop(L) != 0) readerTargetsFail("loadChunksFromZIP left the stack unbalanced");
    // What one archive put in package.preload goes before the next.
    luaL_dostring(L,
                  "for k in pairs(package.preload) do if not fuzzPreloadKept[k] then package.preload[k] = nil end end");
    lua_settop(L, 0);
}

// The key-value component's JSON file: parsed as a scene record names it,
// then every member read as each kind a script may ask for.
CAIRN_FUZZ_TARGET(studio_components) {
    const std::string path = fuzz::writeScratchFile("attributes.json", data, size);
    studio::ComAttribute* com = studio::ComAttribute::create();
    if (!com || !com->parse(path)) return;
    // The member names, found by their quotes and colon rather than by a
    // second JSON parse: the harness keeps no JSON reader of its own that
    // the linker could pick over the component's.
    std::vector<std::string> keys;
    const char* text = reinterpret_cast<const char*>(data);
    for (size_t i = 0; i < size && keys.size() < 32; ++i) {
        if (text[i] != '"') continue;
        size_t end = i + 1;
        while (end < size && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
        if (end >= size) break;
        size_t after = end + 1;
        while (after < size && (text[after] == ' ' || text[after] == '\t' || text[after] == '\n' || text[after] == '\r'))
            ++after;
        if (after < size && text[after] == ':') keys.emplace_back(text + i + 1, end - i - 1);
        i = end;
    }
    if (keys.empty()) keys.emplace_back("a");
    for (const std::string& key : keys) {
        com->getInt(key, 1);
        com->getFloat(key, 1.0f);
        com->getBool(key, true);
        com->getString(key, "d");
    }
    com->setInt("a", 1);
    com->getString("a");
}
