#include "editor-support/studio/readers/GameMapReader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "base/MathBase.h"
#include "editor-support/studio/ObjectFactory.h"
#include "editor-support/studio/csb_generated.h"
#include "editor-support/studio/readers/NodeReader.h"
#include "editor-support/studio/readers/ReaderResources.h"
#include "files/FileUtils.h"
#include "text/Label.h"
#include "tilemaps/TMXMapInfo.h"
#include "tilemaps/TMXTiledMap.h"

namespace studio {

namespace gamemapreader {

constexpr uint32_t kGidMask = 0x1FFFFFFFu;  // the flip flags are the top three bits

// Tiles per row or column of a layer size; a damaged size counts as none.
uint32_t cellsOf(float extent) {
    if (!std::isfinite(extent) || extent <= 0) return 0;
    return extent >= 4294967295.0f ? UINT32_MAX : cairn::saturatingCast<uint32_t>(extent);
}

// A layer shows a tile of some tileset when one of its GIDs reaches the
// smallest first GID of them all: a tile at or above any tileset's first
// GID is at or above the smallest.
bool layerShowsTile(const cairn::TMXLayerInfo& layer, uint32_t lowestFirstGid) {
    const uint32_t width = cellsOf(layer._layerSize.width);
    const uint32_t height = cellsOf(layer._layerSize.height);
    if (!layer._tiles || width == 0 || height == 0) return false;
    // Never past the array the parser made, whatever size the file claims.
    const uint64_t cells = std::min<uint64_t>(uint64_t(width) * height, layer._tileCount);
    const uint32_t* tiles = layer._tiles;
    // Blocks without an early exit inside, so the test runs on whole
    // vectors; a large map stops at the block of its first tile.
    constexpr uint64_t kBlock = 512;
    for (uint64_t start = 0; start < cells; start += kBlock) {
        const uint64_t end = std::min(cells, start + kBlock);
        uint32_t found = 0;
        for (uint64_t i = start; i < end; ++i) {
            const uint32_t gid = tiles[i];
            found |= static_cast<uint32_t>(gid != 0) & static_cast<uint32_t>((gid & kGidMask) >= lowestFirstGid);
        }
        if (found) return true;
    }
    return false;
}

}  // namespace gamemapreader

flatbuffers::Offset<flatbuffers::Table> GameMapReader::buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                           flatbuffers::FlatBufferBuilder* builder) {
    if (!objectData || !builder) return {};
    auto nodeOptions = nodeoptions::buildFromCsd(objectData, builder, false);
    const readerresources::CsdFileAndBlend read = readerresources::readFileAndBlend(objectData, builder, false);
    auto file = readerresources::writeResource(builder, read.file);
    auto options = cairn::CreateCSBGameMapOptionsTable(*builder, nodeOptions, file);
    return flatbuffers::Offset<flatbuffers::Table>(options.o);
}

void GameMapReader::applyOptions(cairn::Node* node, const flatbuffers::Table* table) {
    const auto* options = optionsFor(table, node);
    if (!options) return;
    if (NodeReader* base = NodeReader::getInstance())
        base->applyOptions(node, reinterpret_cast<const flatbuffers::Table*>(options->nodeOptions()));
}

bool GameMapReader::checkLayers(const cairn::TMXMapInfo& info, std::string* badLayer) {
    if (badLayer) badLayer->clear();
    if (info.getLayers().empty()) return false;
    bool anyTileset = false;
    uint32_t lowestFirstGid = UINT32_MAX;
    for (const cairn::TMXTilesetInfo* tileset : info.getTilesets()) {
        if (!tileset) continue;
        anyTileset = true;
        lowestFirstGid = std::min(lowestFirstGid, static_cast<uint32_t>(tileset->_firstGid));
    }
    for (const cairn::TMXLayerInfo* layer : info.getLayers()) {
        if (!layer || !layer->_visible) continue;
        if (!anyTileset || !gamemapreader::layerShowsTile(*layer, lowestFirstGid)) {
            if (badLayer) *badLayer = layer->_name;
            return false;
        }
    }
    return true;
}

cairn::Node* GameMapReader::createNodeFromOptions(const flatbuffers::Table* table) {
    const auto* options = optionsOf(table);
    const cairn::CSBResourceData* file = options ? options->fileNameData() : nullptr;
    const std::string path = file ? readerresources::text(file->path()) : std::string();
    const int type = file ? file->resourceType() : 0;
    // A map the parser refuses is treated as a missing one.
    cairn::TMXMapInfo* info = type == 0 && !path.empty() && cairn::FileUtils::getInstance()->isFileExist(path)
                                  ? cairn::TMXMapInfo::create(path)
                                  : nullptr;
    if (!info) {
        cairn::Node* node = cairn::Node::create();
        if (node) applyOptions(node, table);
        return node;
    }
    std::string badLayer;
    if (!checkLayers(*info, &badLayer)) {
        cairn::Node* node = cairn::Node::create();
        if (!node) return nullptr;
        applyOptions(node, table);
        if (cairn::Label* label = cairn::Label::create()) {
            label->setString("Some error of gid are in TMX Layer '" + badLayer + "'");
            node->setScale(1.0f);
            node->addChild(label);
        }
        return node;
    }
    cairn::TMXTiledMap* map = cairn::TMXTiledMap::create(path);
    if (!map) return nullptr;
    // The map's own size wins over the one stored in the scene.
    const cairn::Size size = map->getContentSize();
    applyOptions(map, table);
    map->setContentSize(size);
    return map;
}

CAIRN_REGISTER_STUDIO_TYPE(GameMapReader, "GameMapReader");

}  // namespace studio
