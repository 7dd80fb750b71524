/*
 * Converts a sprite element of a .csd file into a FlatBuffers options table, and applies such a
 * table to a node. buildOptionsFromCsd is the writing half. createNodeFromOptions is the reading
 * half: it makes a blank sprite and hands it to applyOptions, which first lets NodeReader set the
 * shared node options and then sets texture, blend, tint and flips.
 */
#include "editor-support/studio/readers/SpriteReader.h"

#include <new>

#include "editor-support/studio/ObjectFactory.h"
#include "editor-support/studio/csb_generated.h"
#include "editor-support/studio/readers/NodeReader.h"
#include "editor-support/studio/readers/ReaderResources.h"
#include "files/FileUtils.h"
#include "scene2d/Sprite.h"
#include "scene2d/SpriteFrameCache.h"

namespace studio {

namespace spritereader {}

flatbuffers::Offset<flatbuffers::Table> SpriteReader::buildOptionsFromCsd(const tinyxml2::XMLElement* objectData,
                                                                          flatbuffers::FlatBufferBuilder* builder) {
    if (!objectData || !builder) return {};
    auto nodeOptions = nodeoptions::buildFromCsd(objectData, builder, false);
    // The node options, and the file table below, are finished before the sprite table is begun,
    // because FlatBuffers can't build one table inside another. The blend is passed by pointer and
    // so needs no offset of its own.
    const readerresources::CsdFileAndBlend read = readerresources::readFileAndBlend(objectData, builder, true);
    auto file = readerresources::writeResource(builder, read.file);
    auto options = cairn::CreateCSBSpriteOptionsTable(*builder, nodeOptions, file, &read.blend);
    return flatbuffers::Offset<flatbuffers::Table>(options.o);
}

void SpriteReader::applyOptions(cairn::Node* node, const flatbuffers::Table* table) {
    const auto* options = optionsFor(table, node);
    if (!options) return;
    const cairn::CSBNodeOptionsTable* nodeOptions = options->nodeOptions();
    if (NodeReader* base = NodeReader::getInstance())
        base->applyOptions(node, reinterpret_cast<const flatbuffers::Table*>(nodeOptions));
    auto* sprite = dynamic_cast<cairn::Sprite*>(node);
    if (sprite) {
        const cairn::CSBResourceData* file = options->fileNameData();
        const std::string path = file ? readerresources::text(file->path()) : std::string();
        // A missing file entry reads as type 0 with an empty path, so neither branch below changes
        // the sprite.
        const int type = file ? file->resourceType() : 0;
        // What cannot be found keeps the blank texture the sprite was made
        // with; the rest of the options still apply.
        if (type == 0) {
            if (!path.empty() && cairn::FileUtils::getInstance()->isFileExist(path)) sprite->setTexture(path);
        } else if (type == 1) {
            cairn::SpriteFrameCache* frames = cairn::SpriteFrameCache::getInstance();
            if (cairn::SpriteFrame* frame = frames ? frames->getSpriteFrameByName(path) : nullptr)
                sprite->setSpriteFrame(frame);
        }
        if (const cairn::CSBBlendFunc* blend = options->blendFunc())
            sprite->setBlendFunc(
                cairn::BlendFunc{static_cast<unsigned>(blend->src()), static_cast<unsigned>(blend->dst())});
    }
    // A missing colour counts as opaque white, which skips both setters and keeps what the node
    // has. With (255, 255, 255, 128) the opacity is set and the tint left alone.
    const cairn::CSBColor color =
        nodeOptions && nodeOptions->color() ? *nodeOptions->color() : cairn::CSBColor(255, 255, 255, 255);
    if (color.a() != 255) node->setOpacity(color.a());
    if (color.r() != 255 || color.g() != 255 || color.b() != 255)
        node->setColor(cairn::Color3B(color.r(), color.g(), color.b()));
    // Flips are switched on here but not off: a false flag leaves the sprite's state as it was.
    if (sprite && nodeOptions) {
        if (nodeOptions->flipX()) sprite->setFlippedX(true);
        if (nodeOptions->flipY()) sprite->setFlippedY(true);
    }
}

cairn::Node* SpriteReader::createNodeFromOptions(const flatbuffers::Table* options) {
    cairn::Sprite* sprite = cairn::Sprite::create();
    if (!sprite) return nullptr;
    applyOptions(sprite, options);
    return sprite;
}

CAIRN_REGISTER_STUDIO_TYPE(SpriteReader, "SpriteReader");

}  // namespace studio
