// Tile maps: the TMX parser (with external tilesets beside the map, so a
// map may name itself), reading every cell each layer claims to hold.
#include <string>

#include "FuzzTarget.h"
#include "tilemaps/TMXMapInfo.h"
#include "tilemaps/TMXTiledMap.h"

using namespace cairn;

CAIRN_FUZZ_TARGET(tmx) {
    fuzz::setUpEngine();
    const std::string path = fuzz::writeScratchFile("fuzz.tmx", data, size);
    TMXMapInfo* info = TMXMapInfo::create(path);
    if (!info) return;
    volatile uint32_t sum = 0;
    for (TMXLayerInfo* layer : info->getLayers()) {
        for (uint32_t i = 0; layer->_tiles && i < layer->_tileCount; ++i) sum = sum + layer->_tiles[i];
        tmxTilesetForLayer(layer, info);
    }
    for (TMXTilesetInfo* tileset : info->getTilesets()) tileset->getRectForGID(sum);
    for (TMXObjectGroup* group : info->getObjectGroups()) group->getObject("");
}
