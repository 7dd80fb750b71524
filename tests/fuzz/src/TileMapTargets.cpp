// Tile maps: the TMX parser (with external tilesets beside the map, so a
// map may name itself), reading every cell each layer claims to hold, then
// the map node built from the file and from the same text given inline, as
// a game gets either, with a look at each layer's corner cells. The
// tileset image the seeds name is in the scratch folder: without it no
// layer is built, and the map stops at its first tileset.
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "base/AutoreleasePool.h"
#include "image/Image.h"
#include "tilemaps/TMXMapInfo.h"
#include "tilemaps/TMXTiledMap.h"

using namespace cairn;

namespace {

void tmxWriteTilesetImage() {
    static bool written = false;
    if (written) return;
    written = true;
    std::vector<unsigned char> pixels(32 * 32 * 4, 200);
    Image* image = new Image();
    if (image->initWithRawData(pixels.data(), static_cast<int64_t>(pixels.size()), 32, 32, 8))
        image->saveToFile(fuzz::scratchDir() + "tiles.png", false);
    image->release();
}

void tmxTouchMap(TMXTiledMap* map) {
    if (!map) return;
    volatile uint32_t sum = static_cast<uint32_t>(map->getLayerNum());
    for (Node* child : map->getChildren()) {
        auto* layer = dynamic_cast<TMXLayer*>(child);
        if (!layer) continue;
        const Size& cells = layer->getLayerSize();
        const Vec2 corners[] = {{0, 0}, {cells.width - 1, cells.height - 1}, {cells.width, 0}, {-1, 0}};
        for (const Vec2& at : corners) {
            sum = sum + layer->getTileGIDAt(at);
            layer->getTileAt(at);
        }
    }
    for (TMXObjectGroup* group : map->getObjectGroups()) group->getObject("");
    map->getProperty("");
}

}  // namespace

// What a map at its budgets builds (TMXMapInfo.h): 2^19 tiles of some 220
// bytes in a classic layer (its quad and indices, 108 bytes, the stand-in
// of the GL table that does nothing for GL's copy of the quads, 96, and its
// place in the atlas order) and 2^21 cells of 4 bytes, about 120 MB. Each
// map goes before the next is made.
CAIRN_FUZZ_MEMORY_BOUND(tmx, 64.0, int64_t(128) << 20);

CAIRN_FUZZ_TARGET(tmx) {
    fuzz::setUpEngine();
    tmxWriteTilesetImage();
    const std::string path = fuzz::writeScratchFile("fuzz.tmx", data, size);
    AutoreleasePool* pool = PoolManager::getInstance()->getCurrentPool();
    TMXMapInfo* info = TMXMapInfo::create(path);
    if (!info) return;
    volatile uint32_t sum = 0;
    for (TMXLayerInfo* layer : info->getLayers()) {
        for (uint32_t i = 0; layer->_tiles && i < layer->_tileCount; ++i) sum = sum + layer->_tiles[i];
        tmxTilesetForLayer(layer, info);
    }
    for (TMXTilesetInfo* tileset : info->getTilesets()) tileset->getRectForGID(sum);
    for (TMXObjectGroup* group : info->getObjectGroups()) group->getObject("");
    pool->clear();
    tmxTouchMap(TMXTiledMap::create(path));
    pool->clear();
    const std::string text(reinterpret_cast<const char*>(data), size);
    tmxTouchMap(TMXTiledMap::createWithXML(text, fuzz::scratchDir()));
    pool->clear();
}
